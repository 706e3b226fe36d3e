#pragma once
// "Ingresos": the monthly-fee payments of a date range in the session's cycle.
#include "reportkit/report_form.h"

class Tf_reporte_ingresos_mensualidades : public reports::ReportForm {
    Q_OBJECT
public:
    explicit Tf_reporte_ingresos_mensualidades(QWidget* parent = nullptr);
    QDateEdit *dtp1, *dtp2;
    static report::Layout layout(std::shared_ptr<const report::RowSource> rows, platform::Money total);

public slots:
    void FormShow() override;
    void btnImprimirClick();
};

extern Tf_reporte_ingresos_mensualidades* f_reporte_ingresos_mensualidades;
