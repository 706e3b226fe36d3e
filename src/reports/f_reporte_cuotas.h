#pragma once
// "Reporte de Cuotas": the fee plan of a cycle, of one level or of all.
#include "reportkit/report_form.h"

class Tf_reporte_cuotas : public reports::ReportForm {
    Q_OBJECT
public:
    explicit Tf_reporte_cuotas(QWidget* parent = nullptr);
    QComboBox* cmbNivel;
    QComboBox* cmbCicloEscolar;
    // nivel: the chosen level's text or "TODOS".
    static report::Layout layout(std::shared_ptr<const report::RowSource> rows, const QString& level);

public slots:
    void FormShow() override;
    void btnImprimirClick();
};

extern Tf_reporte_cuotas* f_reporte_cuotas;
