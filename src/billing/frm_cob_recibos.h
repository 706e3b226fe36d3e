#pragma once
// The cashier: takes one student's payment line by line (open charges in due
// order under "Cuota", other concepts of the level under "No Cuota") and saves
// it as one receipt (billing/receipts.h); "Imprimir" previews it.
#include "billing/receipts.h"
#include "platform/ui/grid.h"
#include <QDateEdit>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

class TF_cob_recibos : public QDialog {
    Q_OBJECT
public:
    explicit TF_cob_recibos(QWidget* parent = nullptr);

    // Columns of the receipt grid StringGrid1 (row 0 is the header).
    enum Col {
        kIdColumn = 0,
        kConceptColumn,
        kChargeColumn,
        kCreditColumn,
        kBalanceColumn,
        kFeeColumn,
        kMovementIdColumn
    };
    // Columns of the open-charge list minigrid.
    enum ColCargo {
        kChargeId = 0,
        kChargeConcept,
        kChargeCharge,
        kChargeDifference,
        kChargeSelected,
        kChargeMovementId
    };

    QLineEdit* ERecibo;
    QLineEdit* Ematricula;
    QPushButton* bbuscar;
    QLineEdit* ENombre;
    QLineEdit* Egrupo;
    QDateEdit* DateTimePicker1;
    QLineEdit* EPago;
    QLineEdit* txtreferencia;
    QRadioButton* rbcuota;
    QRadioButton* rbnocuota;
    ui::Grid* StringGrid1;
    QFrame* CPanel1; // open charges
    ui::Grid* minigrid;
    QFrame* CPanel3; // other concepts
    ui::Grid* lbExtra;
    QFrame* CPanel2; // amount box
    QLineEdit* Eabono;
    QLineEdit* Etotal;
    QPushButton* btnGuardar;
    QPushButton* btnImprimir;
    QPushButton* btnLimpiar;
    QPushButton* btnSalir;

    // Number of the receipt saved last on this screen; printing uses it.
    int ult_recibo = 0;

    // The collection type the lines belong to.
    billing::ChargeKind tipo() const { return type_; }
    // The grid's lines (the entry line included), as the save reads them.
    std::vector<billing::ReceiptLine> lines() const;

public slots:
    void FormShow();
    void LimpiaForm();
    void btnLimpiarClick();
    void bbuscarClick();
    void EmatriculaKeyUp();
    void llenaMiniGrid();
    void llenaCP_Extra();
    void minigridDblClickCell(int col, int row);
    void lbExtraDblClickCell(int col, int row);
    void ActivaPanel2();
    void EabonoKeyPress();
    void StringGrid1KeyUp(int key);
    void StringGrid1ClickCell(int col, int row);
    void rbcuotaClick();
    void rbnocuotaClick();
    void btnGuardarClick();
    void btnImprimirClick();
    void btnSalirClick();
    void FormCloseQuery();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void loadStudent();
    int lastLine() const { return StringGrid1->rows() - 1; }
    void clearLines();
    void recalculaTotal();
    void markCharge(int row, bool taken);
    std::vector<bool> takenCharges() const; // the "Sel" marks of the open-charge list, from its first row
    void abreSelector();
    void changeType(billing::ChargeKind t);

    billing::ChargeKind type_ = billing::ChargeKind::Fee;
    // The student and cycle loaded, which the save uses whatever the box shows
    // by then, and the token of the receipt being built (drawn at the load).
    QString student_, cycle_, token_;
};

extern TF_cob_recibos* F_cob_recibos;
