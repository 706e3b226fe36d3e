#pragma once
// The students who ask for invoices (any cycle and status) with their fiscal
// customer's RFC; a student without a fiscal customer row is left out.
#include "core/sesion.h"
#include "reportkit/report_form.h"
#include "reports/student_invoices.h"

class Tf_reporte_alumnos_facturas : public reports::ReportForm {
    Q_OBJECT
public:
    explicit Tf_reporte_alumnos_facturas(QWidget* parent = nullptr);

public slots:
    void btnImprimirClick();
};

extern Tf_reporte_alumnos_facturas* f_reporte_alumnos_facturas;
