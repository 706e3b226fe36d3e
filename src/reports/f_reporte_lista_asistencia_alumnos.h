#pragma once
// The blank attendance sheet of one group: its students of the current cycle
// (not dropped, not pre-enrolled), 25 empty boxes each, and a total.
#include "core/sesion.h"
#include "reportkit/cascade_form.h"
#include "reports/attendance_list.h"

class Tf_reporte_lista_asistencia_alumnos : public reports::CascadeReportForm {
    Q_OBJECT
public:
    explicit Tf_reporte_lista_asistencia_alumnos(QWidget* parent = nullptr);

public slots:
    void btnImprimirClick();
};

extern Tf_reporte_lista_asistencia_alumnos* f_reporte_lista_asistencia_alumnos;
