#pragma once
// Every time clock of the school. Prints as a list; only reads.
#include "reportkit/report_form.h"

class Tf_reporte_reloj : public reports::ReportForm {
    Q_OBJECT
public:
    explicit Tf_reporte_reloj(QWidget* parent = nullptr);

public slots:
    void btnImprimirClick();
};

extern Tf_reporte_reloj* f_reporte_reloj;
