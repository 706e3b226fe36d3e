#pragma once
// Groups catalogue: adds, changes and deletes the groups of each grade. Writing a
// key into the hidden Edit3 loads that group.
#include "students/structure_screen.h"
#include <QComboBox>

class Tf_grupos : public students::StructureScreen {
    Q_OBJECT
public:
    explicit Tf_grupos(QWidget* parent = nullptr);

    QLineEdit* Edit1;     // grupo
    QComboBox* ComboBox1; // grade, shown as its description and its level's
    QLineEdit* Edit2;     // hidden key of the chosen grade

public slots:
    void fillGrades();
    void ComboBox1Change(int index);

protected:
    void fillLists() override { fillGrades(); }
    void clearFields() override;
    void showRow(const students::structure::Row& f) override;
    bool validate(bool adding) override;
    students::structure::Row fieldsRow() const override;
};

extern Tf_grupos* f_grupos;
