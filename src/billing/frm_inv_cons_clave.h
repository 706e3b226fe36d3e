#pragma once
// Article search by key: lists the ERP keys that begin with (or contain) the
// text; a double click or Enter on a row chooses its key into InvClavArt,
// which otherwise keeps the caller's key.
#include "platform/ui/grid.h"
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

class TFrmInvConsClave : public QDialog {
    Q_OBJECT
public:
    explicit TFrmInvConsClave(QWidget* parent = nullptr);

    QString InvClavArt;

    QLineEdit* Edit1;
    QPushButton* Button1;
    QCheckBox* cBAnyPos;
    QCheckBox* CheckBox2;
    QCheckBox* CheckBox3;
    ui::Grid* sgiNV;
    QPushButton* Button2;
    QPushButton* Button3;

public slots:
    void FormShow();
    void Button1Click();
    void sgiNVDblClick();
    void Button3Click();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
};

extern TFrmInvConsClave* FrmInvConsClave;
