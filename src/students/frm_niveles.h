#pragma once
// Levels catalogue: adds, changes and deletes the school's levels. Writing a key
// into the hidden Edit3 loads that level.
#include "students/structure_screen.h"
#include <QRadioButton>

class Tf_niveles : public students::StructureScreen {
    Q_OBJECT
public:
    explicit Tf_niveles(QWidget* parent = nullptr);

    QLineEdit* Edit2;           // descripcion
    QRadioButton* RadioButton1; // Activo
    QRadioButton* RadioButton2; // No activo
    QRadioButton* RadioButton3; // semestral Si
    QRadioButton* RadioButton4; // semestral No
    QRadioButton* RadioButton5; // cuatrimestral Si
    QRadioButton* RadioButton6; // cuatrimestral No
    QLineEdit* Edit1;           // calf
    QLineEdit* Edit4;           // registro_sep

protected:
    void clearFields() override;
    void showRow(const students::structure::Row& f) override;
    // Trimmed for Altas, as typed for Actualizar.
    bool validate(bool adding) override;
    students::structure::Row fieldsRow() const override;
};

extern Tf_niveles* f_niveles;
