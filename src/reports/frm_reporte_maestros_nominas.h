#pragma once
// Salaried teachers with the weekly hours of the subjects they may teach.
#include "reportkit/report_form.h"

class Tf_reporte_maestros_nominas : public reports::ReportForm {
    Q_OBJECT
public:
    explicit Tf_reporte_maestros_nominas(QWidget* parent = nullptr);
    reports::RadioGroup* rgstatus; // "Todos", "Activos", "No Activos"

public slots:
    void btnImprimirClick();
};

extern Tf_reporte_maestros_nominas* f_reporte_maestros_nominas;
