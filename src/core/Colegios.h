/*
 * Declares two Qt dialogs that keep their input widgets as public members, so other code can read
 * and fill them directly, and that take button, text and list events through public slots. The two
 * extern pointers at the end give the rest of the program one shared handle to each dialog.
 */
#pragma once
// The group's schools (colegios): load by name, add (seeding the company
// database), change and delete; and the school search dialog.
#include "core/school_setup.h"
#include "platform/db/error.h"
#include "platform/ui/grid.h"
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

class TfrmColegios : public QDialog {
    Q_OBJECT
public:
    explicit TfrmColegios(QWidget* parent = nullptr);

    // None of these pointers has an initial value here, so the constructor must set each one
    // before a slot or method reads it.
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5, *Edit6, *Edit7, *Edit8, *Edit9, *Edit10, *Edit11, *Edit12,
        *Edit13, *Edit14, *Edit15, *Edit16, *Edit17, *Edit18, *tCuenta;
    QComboBox *ComboBox1, *ComboBox2, *ComboBox3, *ComboBox4, *cmbBanco;
    QRadioButton *rdbActivo, *rdbNoActivo;
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3, *BitBtn4, *BitBtn5, *BitBtn6;

public slots:
    void FormShow();
    void Edit1Change();
    void ComboBox1Change();
    void ComboBox3Change();
    void ComboBox4Change();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void BitBtn6Click();
    void BitBtn1Click();

public:
    void limpiar();

protected:
    // Qt calls this at every show of the dialog, so work started here repeats when a hidden window
    // is opened again.
    void showEvent(QShowEvent* e) override;

private:
    bool verificaCampos();
    bool isDuplicate(const db::Error& e);
    void newState();
    core::SchoolColumns columns(bool withName) const;
    bool limpiando_ = false;
};

class TfrmBusqueda_colegio : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBusqueda_colegio(QWidget* parent = nullptr);

    QLineEdit* Edit1;
    QPushButton *BitBtn1, *BitBtn2;
    ui::Grid* gridBusqueda;

public slots:
    void FormShow();
    void Edit1Change();
    void BitBtn1Click();
    void BitBtn2Click();
    void gridBusquedaDblClick(int col, int row);

public:
    void recargarGrid();

protected:
    void showEvent(QShowEvent* e) override;
};

extern TfrmColegios* frmColegios;
extern TfrmBusqueda_colegio* frmBusqueda_colegio;
