#pragma once
// The students per grade of each level in a chosen or typed cycle (A4 landscape).
#include "reports/population.h"

class Tf_reporte_por_grado : public reports::ReportForm {
    Q_OBJECT
public:
    explicit Tf_reporte_por_grado(QWidget* parent = nullptr);
    QComboBox* cmbCiclo; // every cycle; takes typed text

public slots:
    void FormShow() override;
    void btnImprimirClick();
};

extern Tf_reporte_por_grado* f_reporte_por_grado;
