#pragma once
// Subject catalogue: adds, changes and deletes each grade's subjects. Writing an
// id into the hidden Edit3 loads that subject (how the subject search answers).
#include "students/catalog_screen.h"
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

class Tf_materias : public students::CatalogScreen {
    Q_OBJECT
public:
    explicit Tf_materias(QWidget* parent = nullptr);

    QLineEdit* Edit1;           // clave
    QLineEdit* Edit2;           // materia
    QComboBox* ComboBox1;       // grade label
    QRadioButton* RadioButton1; // Activo
    QRadioButton* RadioButton2; // No activo
    QRadioButton* RadioButton3; // Oficial
    QRadioButton* RadioButton4; // Complementaria
    QLineEdit* Edit5;           // horas
    QLineEdit* Edit3;           // hidden id of the loaded subject
    QLineEdit* Edit4;           // hidden id of the chosen grade
    QPushButton* btnBuscar;
    QPushButton* btnLimpiar;
    QPushButton* bimprimir;

public slots:
    void FormShow() override;
    void limpiar();
    void ComboBox1Change(int index);
    void Edit3Change();
    void btnLimpiarClick();
    void bimprimirClick();
    void btnSalirClick();
    void btnBuscarClick();

protected:
    bool checks(bool adding) override;
    std::optional<QString> write(students::CatalogWrite w) override;
};

extern Tf_materias* f_materias;
