#pragma once
// Every department of the group, by description. Prints as a list; only reads.
#include "reportkit/report_form.h"

class Tf_reporte_departamentos : public reports::ReportForm {
    Q_OBJECT
public:
    explicit Tf_reporte_departamentos(QWidget* parent = nullptr);

public slots:
    void btnImprimirClick();
};

extern Tf_reporte_departamentos* f_reporte_departamentos;
