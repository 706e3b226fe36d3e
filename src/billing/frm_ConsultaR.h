#pragma once
// Receipt look-up: lists the receipts of the ledger (all of them, or one
// student's), shows the lines of one, and reprints it. Writes nothing.
#include "billing/receipt_list.h"
#include "platform/db/query.h"
#include "platform/ui/grid.h"
#include <QDate>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Rows of the full list fetched per statement: the first screen and then
// one page each time the user scrolls near the end.
inline constexpr int kReceiptsPerPage = 500;

namespace billing {

// Feeds `grid` (9 columns of GrSr) with every receipt up to `today`, newest
// first, page by page on `c` (the first page at once); cancelled receipts in red.
void openReceiptList(ui::Grid& grid, db::Connection& c, const QDate& today, int perPage = kReceiptsPerPage);
// Fills `grid` from the open query of one student's receipts: the status
// column stays empty and nothing is drawn in red.
void fillReceiptList(ui::Grid& grid, db::Query& q);

} // namespace billing

class TFConsultaR : public QDialog {
    Q_OBJECT
public:
    explicit TFConsultaR(QWidget* parent = nullptr);

    enum Col {
        kNoColumn = 0,
        kReceiptColumn,
        kDateColumn,
        kRefColumn,
        kEnrolmentColumn,
        kStudentColumn,
        kCycleColumn,
        kTotalColumn,
        kStatusColumn
    };

    QLineEdit* Edit1;
    QPushButton* btnAlumno;
    QPushButton* btnSalir;
    ui::Grid* GrSr;
    QFrame* cp; // receipt details
    QLabel* lblRecibo;
    QLabel* lblFecha;
    QLabel* lblAlumno;
    ui::Grid* sgr;
    QLabel* lblTotal;
    QPushButton* Button2; // "X"
    QPushButton* Button3; // "Imprimir Recibo de Pago"

    // The receipt whose details are open (0: none).
    int openReceipt() const { return receipt_; }

public slots:
    void FormShow();
    void llenagrid();
    void LlenarGrid2();
    void Edit1KeyPress();
    void btnAlumnoClick();
    void GrSrDblClickCell(int col, int row);
    void Button3Click();
    void Button2Click();
    void btnSalirClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    int receipt_ = 0;
    QString enrolment_; // the open receipt's student
};

extern TFConsultaR* FConsultaR;
