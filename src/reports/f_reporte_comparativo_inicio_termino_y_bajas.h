#pragma once
// Start, finish and drops per level of a chosen cycle.
#include "reports/population.h"

class Tf_reporte_comparativo_inicio_termino_y_bajas : public reports::CycleFiguresForm {
    Q_OBJECT
public:
    explicit Tf_reporte_comparativo_inicio_termino_y_bajas(QWidget* parent = nullptr);

public slots:
    void btnImprimirClick();
};

extern Tf_reporte_comparativo_inicio_termino_y_bajas* f_reporte_comparativo_inicio_termino_y_bajas;
