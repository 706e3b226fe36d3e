#pragma once
// Stock query of the school's ERP warehouse: every key with its stock and its
// price with tax, narrowed to articles in stock and to one line; "Imprimir"
// previews the list as shown.
#include "platform/report/layout.h"
#include "platform/ui/grid.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>

class TFRMConsultaInv : public QDialog {
    Q_OBJECT
public:
    explicit TFRMConsultaInv(QWidget* parent = nullptr);

    QLineEdit* Edit1;
    QCheckBox* CBEx;
    QCheckBox* CBLin;
    QComboBox* cbl;
    QPushButton* BitBtn1;
    ui::Grid* SG1;
    QPushButton* btnImprimir;
    QPushButton* btnSalir;
    QFrame* CP1;

    // The printed list of the grid's rows.
    report::Layout listing() const;

public slots:
    void FormShow();
    void CBLinClick();
    void BitBtn1Click();
    void btnImprimirClick();
    void btnSalirClick();

protected:
    void showEvent(QShowEvent* e) override;
};

extern TFRMConsultaInv* FRMConsultaInv;
