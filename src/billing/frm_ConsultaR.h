#pragma once
// Receipt look-up: lists the receipts of the ledger (all of them, or one
// student's), shows the lines of one, and reprints it. Writes nothing.
#include "platform/db/query.h"
#include "platform/ui/grid.h"
#include <QDate>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// The statement of the full list: the ledger's payment rows grouped by
// receipt number, dated on or before :hoy, newest number first, with the
// student's name joined in (one statement, no look-up per receipt).
QString sentenciaListaRecibos();
// Fills `grid` (9 columns of GrSr) from the open query of sentenciaListaRecibos()
// or of one student's receipts; `conStatus`: the status column filled and
// cancelled receipts drawn in red.
void llenaListaRecibos(ui::Grid& grid, db::Query& q, bool conStatus);

class TFConsultaR : public QDialog {
    Q_OBJECT
public:
    explicit TFConsultaR(QWidget* parent = nullptr);

    enum Col { cNo = 0, cRecibo, cFecha, cRef, cMatricula, cAlumno, cCiclo, cTotal, cStatus };

    QLineEdit* Edit1;
    QPushButton* btnAlumno;
    QPushButton* btnSalir;
    ui::Grid* GrSr;
    QFrame* cp;                 // receipt details
    QLabel* lblRecibo;
    QLabel* lblFecha;
    QLabel* lblAlumno;
    ui::Grid* sgr;
    QLabel* lblTotal;
    QPushButton* Button2;       // "X"
    QPushButton* Button3;       // "Imprimir Recibo de Pago"

    // The receipt whose details are open (0: none).
    int reciboAbierto() const { return recibo_; }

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
    int recibo_ = 0;
    QString matricula_;         // the open receipt's student
};

extern TFConsultaR* FConsultaR;
