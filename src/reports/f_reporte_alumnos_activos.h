#pragma once
// The SEP report of one group: its active students, its dropped students and
// the group's figures, three layouts printed as one document.
#include "core/sesion.h"
#include "reportkit/grade_list.h"
#include "reportkit/report_form.h"

class Tf_reporte_alumnos_activos : public reports::ReportForm {
    Q_OBJECT
public:
    explicit Tf_reporte_alumnos_activos(QWidget* parent = nullptr);
    QComboBox* cmbGrado;     // "Grado :"
    QComboBox* cmbGrupo;     // "Grupo :"
    QLineEdit* txtIdGrado;   // hidden
    QLineEdit* txtIdGrupo;   // hidden
    reports::GradeGroupLists* lists;

public slots:
    void FormShow() override;
    void btnImprimirClick();
};

extern Tf_reporte_alumnos_activos* f_reporte_alumnos_activos;

namespace reports::active_students_report {
// The students of the group (:grado, :grupo, :ciclo, :pre, :baja): the active
// ones, or the dropped ones.
QString alumnos(bool bajas);
// The three layouts, in printing order.
std::vector<report::Layout> layouts(std::shared_ptr<const report::RowSource> activos,
                                    std::shared_ptr<const report::RowSource> bajas, const QString& grado,
                                    const QString& grupo, const Session& s);
} // namespace reports::active_students_report
