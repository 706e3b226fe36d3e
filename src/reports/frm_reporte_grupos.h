#pragma once
// The groups report: every group ordered by grade, or the groups of one
// grade, each with its grade and level, as a list with the common header.
#include "reportkit/report_form.h"
#include <QLineEdit>

class Tf_reporte_grupos : public reports::ReportForm {
    Q_OBJECT
public:
    explicit Tf_reporte_grupos(QWidget* parent = nullptr);

    reports::RadioGroup* rgTipo; // "Todos", "Grado"
    QComboBox* cmbGrado;         // every grade as "<grade> <level>"
    QLineEdit* txtIdGrado;       // hidden: idgrados of the chosen grade

public slots:
    void FormShow() override;
    void rgTipoClick(int index);
    void cmbGradoChange(int index);
    void btnImprimirClick();

private:
    void gradeBackToPlaceholder();
};

extern Tf_reporte_grupos* f_reporte_grupos;
