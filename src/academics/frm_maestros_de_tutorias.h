#pragma once
// Tutoring assignments: a tutor paired, for one cycle, with an adviser and a
// subject. Unique on cycle, adviser and subject (the schema's key says so on
// insert and on update). The search dialog answers the chosen key into id_tutores.
#include "students/catalog_screen.h"
#include <QComboBox>
#include <QLineEdit>

class Tf_maestros_de_tutorias : public students::CatalogScreen {
    Q_OBJECT
public:
    explicit Tf_maestros_de_tutorias(QWidget* parent = nullptr);

    QLabel* ltutor;
    QPushButton* btutor;
    QLabel* lasesor;
    QPushButton* basesor;
    QComboBox* Combociclo_escolar;
    QLineEdit* tasignatura;
    QPushButton* bbuscar;
    QPushButton* btnlimpiar;

    QString id_tutores; // key of the assignment a search loaded

public slots:
    void FormShow() override;
    void carga_ciclo_actual();
    void btutorClick();
    void basesorClick();
    void bbuscarClick();
    void btnlimpiarClick();
    void btnSalirClick();

protected:
    bool checks(bool adding) override;
    std::optional<QString> write(students::CatalogWrite w) override;
    void afterWrite(students::CatalogWrite w) override;
};

extern Tf_maestros_de_tutorias* f_maestros_de_tutorias;
