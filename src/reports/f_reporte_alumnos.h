#pragma once
// The counts of the current cycle's students by status: one line of figures.
#include "reports/population.h"

class Tf_reporte_alumnos : public reports::ReportForm {
    Q_OBJECT
public:
    explicit Tf_reporte_alumnos(QWidget* parent = nullptr);
    QRadioButton* rbConteo; // "Conteo de alumnos por estatus", checked at show

public slots:
    void FormShow() override;
    void btnImprimirClick();
};

extern Tf_reporte_alumnos* f_reporte_alumnos;
