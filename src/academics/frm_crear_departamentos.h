#pragma once
// Departments of the school group (group database). The search dialog loads a
// department by writing into edDescripcion and the hidden Edit3.
#include "students/catalog_screen.h"
#include <QLineEdit>

class Tf_crear_departamentos : public students::CatalogScreen {
    Q_OBJECT
public:
    explicit Tf_crear_departamentos(QWidget* parent = nullptr);

    QLineEdit* edDescripcion;
    QLineEdit* Edit3; // hidden id of the department on screen
    QPushButton* btnBuscar;
    QPushButton* btnLimpiar;
    QPushButton* btnImprimir;

    // What the search dialog does with a chosen row.
    void choose(const QString& id, const QString& description);

public slots:
    void FormShow() override;
    void limpiar();
    void btnImprimirClick();
    void btnBuscarClick();

protected:
    bool checks(bool adding) override;
    std::optional<QString> write(students::CatalogWrite w) override;
};

extern Tf_crear_departamentos* f_crear_departamentos;
