#pragma once
// Every job position of the group, by description. Prints as a list; only reads.
#include "reportkit/report_form.h"

class Tf_reporte_puestos : public reports::ReportForm {
    Q_OBJECT
public:
    explicit Tf_reporte_puestos(QWidget* parent = nullptr);

public slots:
    void btnImprimirClick();
};

extern Tf_reporte_puestos* f_reporte_puestos;
