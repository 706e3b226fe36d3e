#pragma once
// The inscriptions per grade of each level in a chosen cycle.
#include "reports/population.h"

class Tf_reporte_comparativo_inscripciones : public reports::CycleFiguresForm {
    Q_OBJECT
public:
    explicit Tf_reporte_comparativo_inscripciones(QWidget* parent = nullptr);

public slots:
    void btnImprimirClick();
};

extern Tf_reporte_comparativo_inscripciones* f_reporte_comparativo_inscripciones;
