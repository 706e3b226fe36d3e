#pragma once
// The SEP report of one group: its active students, its dropped students and
// the group's figures, three layouts printed as one document.
#include "core/sesion.h"
#include "reportkit/grade_list.h"
#include "reportkit/report_form.h"
#include "reports/active_students_report.h"

class Tf_reporte_alumnos_activos : public reports::ReportForm {
    Q_OBJECT
public:
    explicit Tf_reporte_alumnos_activos(QWidget* parent = nullptr);
    QComboBox* cmbGrado;   // "Grado :"
    QComboBox* cmbGrupo;   // "Grupo :"
    QLineEdit* txtIdGrado; // hidden
    QLineEdit* txtIdGrupo; // hidden
    reports::GradeGroupLists* lists;

public slots:
    void FormShow() override;
    void btnImprimirClick();
};

extern Tf_reporte_alumnos_activos* f_reporte_alumnos_activos;
