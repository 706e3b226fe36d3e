#pragma once
// "Reporte Concentrado de Recargos": a month's fee in a cycle's plan, the
// surcharge a late payer owes on it and the percentage.
#include "reportkit/report_form.h"
#include "reports/decimal_text.h"

class Tf_concentrado_de_recargos : public reports::ReportForm {
    Q_OBJECT
public:
    explicit Tf_concentrado_de_recargos(QWidget* parent = nullptr);
    QComboBox* cmbCiclos;
    QComboBox* cmbMeses;
    static report::Layout QuickRep1(const QString& cycle, const QString& mes, const QString& price,
                                    const QString& percentage);

public slots:
    void FormShow() override;
    void btnImprimirClick();
};

extern Tf_concentrado_de_recargos* f_concentrado_de_recargos;
