#pragma once
// "Reporte Ingreso": every ledger row of a date range (charges and payments)
// with what it took in, and the range's total.
#include "reportkit/report_form.h"

class Tfrmreporteingresos : public reports::ReportForm {
    Q_OBJECT
public:
    explicit Tfrmreporteingresos(QWidget* parent = nullptr);
    QDateEdit *dtp1, *dtp2;
    static report::Layout layout(std::shared_ptr<const report::RowSource> rows, platform::Money total);

public slots:
    void FormShow() override;
    void btnImprimirClick();
};

extern Tfrmreporteingresos* frmreporteingresos;
