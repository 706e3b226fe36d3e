#pragma once
// The cafeteria's daily income: the capture (one row per day, UNIQUE fecha)
// and the query of a date range with its total and report `qr`.
#include "platform/ui/grid.h"
#include "reportkit/report_form.h"
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

class TfrmCaptCafe : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCaptCafe(QWidget* parent = nullptr);
    QDateEdit* dtp;
    QLineEdit* txtIngreso;
    QPlainTextEdit* mObservacion;
    QPushButton *btnConsulta, *btnGuardar, *btnLimpiar, *btnSalir;

public slots:
    void limpiar();
    void btnConsultaClick();
    void btnGuardarClick();
    void btnSalirClick() { reject(); }
};

class Tfrmconsultacafe : public reports::ReportForm {
    Q_OBJECT
public:
    explicit Tfrmconsultacafe(QWidget* parent = nullptr);
    QDateEdit* dtp1;
    QDateEdit* dtp2;
    QPushButton* btnBuscar;
    QLabel* lblTotalCaption; // "Total"
    QLabel* lblTotal;
    ui::Grid* grid;
    QPushButton* btnReporte; // the form's print button
    QPushButton* btnLimpiar;

    static report::Layout qr(std::shared_ptr<const report::RowSource> rows, platform::Money total);

public slots:
    void FormShow() override;
    void limpiar();
    void btnLimpiarClick();
    void btnBuscarClick();
    void btnReporteClick();

private:
    void list(db::Query& q);
    // The range's rows on q1 and their sum; false (and the notice) without rows.
    bool range(reports::PrintRun& run, platform::Money* total);
};

extern TfrmCaptCafe* frmCaptCafe;
extern Tfrmconsultacafe* frmconsultacafe;
