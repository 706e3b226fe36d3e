#pragma once
// Non-working days of the school. The search dialog loads a day by writing
// into the hidden Edit3, edDescripcion and dtpFecha.
#include "students/catalog_screen.h"
#include <QDateEdit>
#include <QLineEdit>

class Tf_dias_inhabiles : public students::CatalogScreen {
    Q_OBJECT
public:
    explicit Tf_dias_inhabiles(QWidget* parent = nullptr);

    QLineEdit* edDescripcion;
    QDateEdit* dtpFecha;
    QLineEdit* Edit3; // hidden id of the day on screen
    QPushButton* btnBuscar;
    QPushButton* btnLimpiar;
    QPushButton* btnImprimir;

    void choose(const QString& id, const QString& description, const QDate& date);

public slots:
    void FormShow() override;
    void limpiar();
    void btnSalirClick();
    void btnImprimirClick();
    void btnBuscarClick();

protected:
    bool checks(bool adding) override;
    std::optional<QString> write(students::CatalogWrite w) override;
};

extern Tf_dias_inhabiles* f_dias_inhabiles;
