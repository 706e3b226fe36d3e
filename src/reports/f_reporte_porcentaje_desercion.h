#pragma once
// The desertion between a chosen cycle and the one before it.
#include "reports/population.h"

class Tf_reporte_porcentaje_desercion : public reports::CycleFiguresForm {
    Q_OBJECT
public:
    explicit Tf_reporte_porcentaje_desercion(QWidget* parent = nullptr);

public slots:
    void btnImprimirClick();
};

extern Tf_reporte_porcentaje_desercion* f_reporte_porcentaje_desercion;
