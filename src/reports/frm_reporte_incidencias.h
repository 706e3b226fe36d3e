#pragma once
// Every incident code of the school, in key order. Prints as a list; only reads.
#include "reportkit/report_form.h"

class Tf_reporte_incidencias : public reports::ReportForm {
    Q_OBJECT
public:
    explicit Tf_reporte_incidencias(QWidget* parent = nullptr);

public slots:
    void btnImprimirClick();
};

extern Tf_reporte_incidencias* f_reporte_incidencias;
