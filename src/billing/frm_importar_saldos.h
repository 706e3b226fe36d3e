#pragma once
// Legacy balance import: the previous system's text file into the ledger. The
// first page stores the charges, the second applies the advance payments; each
// maps the legacy references by itself, so they run in either order.
#include "billing/balance_import.h"
#include "platform/ui/grid.h"
#include "platform/ui/text_import_dialog.h"
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

class Tf_importar_saldos : public QDialog {
    Q_OBJECT
public:
    explicit Tf_importar_saldos(QWidget* parent = nullptr);

    QLabel* lblTitulo;
    QTabWidget* pages;
    ui::Grid* g;
    ui::Grid* g2;
    QPushButton* AdvSmoothButton1; // "Importar"
    QPushButton* bguardar;
    QPushButton* bnuevo;
    QPushButton* bsalir;
    QPushButton* bguardar2;
    QPushButton* bnuevo2;
    QPushButton* bsalir2;
    ui::TextImportDialog* dlgImportar;

    const std::vector<billing::BalanceRow>& balanceRows() const { return rows_; }

public slots:
    void AdvSmoothButton1Click();
    void bguardarClick();
    void bguardar2Click();
    void bnuevoClick();
    void bsalirClick();

private:
    bool mapea(std::vector<qint64>* enrolmentIds);
    void fill(ui::Grid* grid);
    std::vector<billing::BalanceRow> rows_;
};

extern Tf_importar_saldos* f_importar_saldos;
