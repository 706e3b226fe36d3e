#pragma once
// "Reporte Alumnos Saldo a Favor": the pending credits of cancelled receipts.
#include "reportkit/report_form.h"

class TfrmAlumSaldoFavor : public reports::ReportForm {
    Q_OBJECT
public:
    explicit TfrmAlumSaldoFavor(QWidget* parent = nullptr);
    static report::Layout layout(std::shared_ptr<const report::RowSource> rows);

public slots:
    void btnImprimirClick();
};

extern TfrmAlumSaldoFavor* frmAlumSaldoFavor;
