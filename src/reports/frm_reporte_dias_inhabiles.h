#pragma once
// Every non-working day of the school, by date. Prints as a list; only reads.
#include "reportkit/report_form.h"

class Tf_reporte_dias_inhabiles : public reports::ReportForm {
    Q_OBJECT
public:
    explicit Tf_reporte_dias_inhabiles(QWidget* parent = nullptr);

public slots:
    void btnImprimirClick();
};

extern Tf_reporte_dias_inhabiles* f_reporte_dias_inhabiles;
