#pragma once
// The fiscal customers report: every customer ordered by name, with RFC and
// address line, as a list with the common header. No filters, no "Salir".
#include "platform/report/row_source.h"
#include "reportkit/report_form.h"

class Tf_reporte_fiscal : public reports::ReportForm {
    Q_OBJECT
public:
    explicit Tf_reporte_fiscal(QWidget* parent = nullptr);

    QLabel* lblTodos;   // "Impresión de todos los clientes fiscales."

public slots:
    void btnImprimirClick();
};

extern Tf_reporte_fiscal* f_reporte_fiscal;

namespace reports {

// The address line of a customer's row: calle, the exterior part, the
// interior part and colonia joined by blanks ("# EXT. n", " # INT. n", each
// empty when its number is).
QString fiscalAddress(const report::Row& row);

} // namespace reports
