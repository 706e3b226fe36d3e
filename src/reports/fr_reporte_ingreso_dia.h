#pragma once
// "Reporte Ingreso Escuela": the receipt lines of one day, cancelled ones included.
#include "reportkit/report_form.h"

class Tfr_reporte_ingreso_dia : public reports::ReportForm {
    Q_OBJECT
public:
    explicit Tfr_reporte_ingreso_dia(QWidget* parent = nullptr);
    QDateEdit* dateTP1;
    // The layout over the day's lines.
    static report::Layout layout(std::shared_ptr<const report::RowSource> rows);

public slots:
    void FormShow() override;
    void btnImprimirClick();
};

extern Tfr_reporte_ingreso_dia* fr_reporte_ingreso_dia;
