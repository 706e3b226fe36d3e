#pragma once
// "Cancelación de Pagos/Cuotas/Recibos": one student's charges marked cancelled
// or active again, a receipt cancelled (its money kept as a balance), and a
// pending balance applied under a new receipt. The writes are the functions of
// billing/cancellations.h; the screen asks the questions and shows the messages.
#include "platform/ui/grid.h"
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <map>
#include <vector>

class Tf_cancelaciones : public QDialog {
    Q_OBJECT
public:
    explicit Tf_cancelaciones(QWidget* parent = nullptr);

    enum Page { pCuotas = 0, pRecibos, pSaldos };
    // Columns of g ("Cancelar Cuotas").
    enum FeeColumn {
        kFeeCancel = 0,
        kFeeReference,
        kFeeDescription,
        kFeeDate,
        kFeeCharge,
        kFeeCredit,
        kFeeMovementId,
        kFeeRemarks
    };
    // Columns of g2 ("Cancelar Recibos").
    enum ReceiptColumn {
        kReceiptCancel = 0,
        kReceiptNumber,
        kReceiptDate,
        kReceiptReference,
        kReceiptEnrolment,
        kReceiptStudent,
        kReceiptCycle,
        kReceiptTotal,
        kReceiptMovementId
    };
    // Columns of g3 ("Saldos Pendientes").
    enum BalanceColumn {
        kBalanceId = 0,
        kBalanceEnrolment,
        kBalanceStudent,
        kBalanceReceipt,
        kBalanceAmount,
        kBalanceStatus,
        kBalanceDate
    };

    QTabWidget* PageControl1;
    // One student box, name panel, grade panel and cycle box per page.
    QLineEdit *tmatricula, *tmatricula2, *tmatricula3;
    QPushButton *bbuscar_alumno, *bbuscar_alumno2, *AdvSmoothButton1;
    QLabel *palumno, *palumno2, *palumno3;
    QLabel *pgrado, *pgrado2, *pgrado3;
    QComboBox *Combociclo_escolar, *Combociclo_escolar2, *Combociclo_escolar3;

    ui::Grid* g;
    QLabel *pcargo, *pabono;
    QPushButton *bguardar, *bimprimir, *blimpiar, *bsalir;
    QFrame* pobservaciones; // the note panel of "Observaciones"
    QPlainTextEdit* mobservaciones;
    QPushButton* Button2;

    ui::Grid* g2;
    QPushButton *bimprimir2, *blimpiar2, *bsalir2;

    ui::Grid* g3;
    QPushButton *bimprimir3, *blimpiar3, *AdvSmoothButton10;

    // Receipt details.
    QFrame* cp;
    QLabel *lrecibo, *lfecha, *lmatricula, *lalumno, *ltotal;
    ui::Grid* sgr;
    QPlainTextEdit* Memo1;
    QPushButton *bcancelar, *bcerrar;

    QString matricula_alumno; // the student chosen by the last search

    // Whether the charge of row `row` of g is ticked ("Can/Act").
    bool isMarked(int row) const;

public slots:
    void FormShow();
    void bbuscar_alumnoClick();
    void bbuscar_alumno2Click();
    void AdvSmoothButton1Click();
    void tmatriculaKeyPress(); // Enter in the first page's student box
    void consulta_alumno();
    void llena_grid_movimientos();
    void llena_grid_recibos();
    void llena_grid_saldos_pendientes();
    void bguardarClick();
    void gDblClickCell(int col, int row);
    void Button2Click();
    void g2DblClickCell(int col, int row);
    void bcerrarClick();
    void bcancelarClick();
    void g3DblClickCell(int col, int row);
    void blimpiarClick();
    void bsalirClick();
    void AdvSmoothButton10Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void findStudent();
    void mark(int row, bool on);
    void enablePages(bool on);
    QString ciclo(QComboBox* c) const { return c->currentText(); }

    int rowNote_ = -1;                        // the row whose note is being edited
    QString receiptEnrolment_;                // the student of the receipt in the panel
    QString cancellationToken_;               // the money-save token of the receipt in the panel
    std::map<qint64, QString> balanceTokens_; // one per pending balance listed, by its id
};

extern Tf_cancelaciones* f_cancelaciones;
