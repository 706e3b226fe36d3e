#pragma once
// The families with children in the current cycle (not dropped, not
// pre-enrolled): the general list, or each family with its children (one
// statement: every child joined to its family, ordered by family). Second
// header style, waiting panel.
#include "core/sesion.h"
#include "reportkit/report_form.h"
#include "reportkit/report_rows.h"
#include "reports/parents_report.h"

class Tf_reporte_padres_familia : public reports::ReportForm {
    Q_OBJECT
public:
    explicit Tf_reporte_padres_familia(QWidget* parent = nullptr);
    QRadioButton* rbGeneral; // "Todos los padres de familia activos", chosen at show
    QRadioButton* rbDetalle; // "A detalle con hijos"

public slots:
    void FormShow() override;
    void btnImprimirClick();
};

extern Tf_reporte_padres_familia* f_reporte_padres_familia;
