#pragma once
// The saved monthly attendance of one group and month in the current cycle:
// a line per student with the 25 boxes of the month's school weeks, a "*" in
// each box the capture screen ticked.
#include "core/sesion.h"
#include "reportkit/grade_list.h"
#include "reportkit/report_form.h"
#include "reports/monthly_attendance_report.h"

class Tf_reporte_asistencia_mes : public reports::ReportForm {
    Q_OBJECT
public:
    explicit Tf_reporte_asistencia_mes(QWidget* parent = nullptr);
    QComboBox* cmbGrado;   // "Grado :"
    QComboBox* cmbGrupo;   // "Grupo :"
    QComboBox* cmbMes;     // "Mes :"
    QLineEdit* txtIdGrado; // hidden
    QLineEdit* txtIdGrupo; // hidden
    reports::GradeGroupLists* lists;

public slots:
    void FormShow() override;
    void btnImprimirClick();

private:
    void limpiar();
};

extern Tf_reporte_asistencia_mes* f_reporte_asistencia_mes;
