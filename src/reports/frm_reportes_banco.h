#pragma once
// The bank and raffle reports: deposits still waiting for reconciliation,
// student deposits by reconciliation date, book and uniform deposits applied
// or pending, and the students of a level who hold raffle tickets.
#include "reportkit/report_form.h"
#include <QLineEdit>

class TfrmReporteMovNoConciliados : public reports::ReportForm {
    Q_OBJECT
public:
    explicit TfrmReporteMovNoConciliados(QWidget* parent = nullptr);
    QString cuenta; // the school's bank account, read when shown

public slots:
    void FormShow() override;
    void btnImprimirClick();
};

class Tfrmreporteingresodiarioban : public reports::ReportForm {
    Q_OBJECT
public:
    explicit Tfrmreporteingresodiarioban(QWidget* parent = nullptr);
    QDateEdit* dtp1;
    QDateEdit* dtp2;

public slots:
    void FormShow() override;
    void btnImprimirClick();
};

class TfrmReporteSaldoPendientesLU : public reports::ReportForm {
    Q_OBJECT
public:
    explicit TfrmReporteSaldoPendientesLU(QWidget* parent = nullptr);
    reports::RadioGroup* rbTipo; // "Saldo aplicado", "Saldo pendiente por aplicar"

public slots:
    void FormShow() override;
    void btnImprimirClick();
};

class Tf_reporte_sorteo : public reports::ReportForm {
    Q_OBJECT
public:
    explicit Tf_reporte_sorteo(QWidget* parent = nullptr);
    QComboBox* ComboBox1;
    QLineEdit* txtIdNivel; // hidden: the chosen level's id

public slots:
    void FormShow() override;
    void ComboBox1Change();
    void btnImprimirClick();
};

extern TfrmReporteMovNoConciliados* frmReporteMovNoConciliados;
extern Tfrmreporteingresodiarioban* frmreporteingresodiarioban;
extern TfrmReporteSaldoPendientesLU* frmReporteSaldoPendientesLU;
extern Tf_reporte_sorteo* f_reporte_sorteo;
