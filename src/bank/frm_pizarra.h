#pragma once
// "Pizarra de Avisos": the day's three notices, written once (the day's row
// and its three audit entries in one transaction) and then only shown and
// printed (`QuickRep1`).
#include "reportkit/report_form.h"
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

class Tf_pizarra : public reports::ReportForm {
    Q_OBJECT
public:
    explicit Tf_pizarra(QWidget* parent = nullptr);
    QDateEdit* fecha2;
    QTabWidget* Pizarra;
    QPlainTextEdit* MemoKftria;
    QPlainTextEdit* MemoProv;
    QPlainTextEdit* MemoTall;
    QPushButton* bguardar;
    QPushButton* blimpia;
    QPushButton* bimprimir; // the form's print button

    static report::Layout QuickRep1(const QDate& day, const QString& cafeteria, const QString& workshops,
                                    const QString& provider);

public slots:
    void FormShow() override;
    void fecha2Change();
    void buscar_fecha();
    void blimpiaClick();
    void bguardarClick();
    void bimprimirClick();

private:
    void escribible(bool on);
};

extern Tf_pizarra* f_pizarra;
