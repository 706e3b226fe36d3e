#pragma once
// The fiscal customers report: every customer ordered by name, with RFC and
// address line, as a list with the common header. No filters, no "Salir".
#include "platform/report/row_source.h"
#include "reportkit/report_form.h"
#include "reports/fiscal_address.h"

class Tf_reporte_fiscal : public reports::ReportForm {
    Q_OBJECT
public:
    explicit Tf_reporte_fiscal(QWidget* parent = nullptr);

    QLabel* lblTodos; // "Impresión de todos los clientes fiscales."

public slots:
    void btnImprimirClick();
};

extern Tf_reporte_fiscal* f_reporte_fiscal;
