#pragma once
// "Consulta de Votos": the paid votes of a cycle by level or candidate, simple
// or detailed, or by a date range; five layouts.
#include "reportkit/report_form.h"

class Tf_reporte_votos : public reports::ReportForm {
    Q_OBJECT
public:
    explicit Tf_reporte_votos(QWidget* parent = nullptr);
    QComboBox* cmbCiclo;
    reports::RadioGroup* rdFiltro; // "Niveles", "Alumno", "Fecha"
    reports::RadioGroup* rdTipo;   // "Sencillo", "Detallado"
    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;

public slots:
    void FormShow() override;
    void rdFiltroClick();
    void btnGuardarClick();
};

extern Tf_reporte_votos* f_reporte_votos;
