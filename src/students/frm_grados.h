#pragma once
// Grades catalogue: adds, changes and deletes the grades of each level. Writing a
// key into the hidden Edit3 loads that grade.
#include "students/structure_screen.h"
#include <QComboBox>
#include <QRadioButton>

class Tf_grados : public students::StructureScreen {
    Q_OBJECT
public:
    explicit Tf_grados(QWidget* parent = nullptr);

    QLineEdit* Edit2;           // descripcion
    QComboBox* ComboBox1;       // level, shown by its description
    QLineEdit* Edit4;           // hidden key of the chosen level
    QRadioButton* RadioButton1; // Activo
    QRadioButton* RadioButton2; // No activo
    QRadioButton* RadioButton3; // correo Si
    QRadioButton* RadioButton4; // correo No

public slots:
    void fillLevels();
    void ComboBox1Change(int index);

protected:
    void fillLists() override { fillLevels(); }
    void clearFields() override;
    void showRow(const students::structure::Row& f) override;
    // Altas checks every field; Actualizar saves as it is.
    bool validate(bool adding) override;
    students::structure::Row fieldsRow() const override;
};

extern Tf_grados* f_grados;
