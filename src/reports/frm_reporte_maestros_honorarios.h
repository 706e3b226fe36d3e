#pragma once
// Fee-paid teachers with the weekly hours of the subjects they may teach. No
// menu item carries it: the main window's showFeePaidTeachersReport
// shows it. "Mensual" only shows its two dates; the hours are weekly either way.
#include "reportkit/report_form.h"

class Tf_reporte_maestros_honorarios : public reports::ReportForm {
    Q_OBJECT
public:
    explicit Tf_reporte_maestros_honorarios(QWidget* parent = nullptr);
    reports::RadioGroup* rgstatus; // "Todos", "Activos", "No Activos"
    reports::RadioGroup* Rgtipo;   // "Semanal", "Mensual"
    QDateEdit* Date1;
    QDateEdit* Date2;
    QLabel* lblDesde;
    QLabel* lblHasta;

public slots:
    void RgtipoClick(int index);
    void btnImprimirClick();
};

extern Tf_reporte_maestros_honorarios* f_reporte_maestros_honorarios;
