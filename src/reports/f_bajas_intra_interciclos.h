#pragma once
// The drops of a chosen cycle and of the one before it, with their percentages.
#include "reports/population.h"

class Tf_bajas_intra_interciclos : public reports::CycleFiguresForm {
    Q_OBJECT
public:
    explicit Tf_bajas_intra_interciclos(QWidget* parent = nullptr);

public slots:
    void btnImprimirClick();
};

extern Tf_bajas_intra_interciclos* f_bajas_intra_interciclos;
