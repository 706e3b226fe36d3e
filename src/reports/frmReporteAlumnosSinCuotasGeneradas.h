#pragma once
// "Reporte de alumnos sin cuotas generadas": enrolled, active students
// without any ledger row.
#include "reportkit/report_form.h"

class TfrmReporteAlumnosSinCuotasGeneradas : public reports::ReportForm {
    Q_OBJECT
public:
    explicit TfrmReporteAlumnosSinCuotasGeneradas(QWidget* parent = nullptr);
    static report::Layout layout(std::shared_ptr<const report::RowSource> rows);

public slots:
    void btnImprimirClick();
};

extern TfrmReporteAlumnosSinCuotasGeneradas* frmReporteAlumnosSinCuotasGeneradas;
