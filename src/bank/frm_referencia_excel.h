#pragma once
// "Referencias a Excel": the bank references of one group of the current
// cycle, listed and written to "Referencia alumnos .xls" in the current
// folder, which is then handed to the desktop's spreadsheet program.
#include "platform/ui/grid.h"
#include "reportkit/group_cascade.h"
#include <QComboBox>
#include <QDialog>
#include <QPushButton>

class TfrmReferenciaExcel : public QDialog {
    Q_OBJECT
public:
    explicit TfrmReferenciaExcel(QWidget* parent = nullptr);

    QComboBox* comboniveles;
    QComboBox* Combogrados;
    QComboBox* Combogrupos;
    reports::GroupCascade* cascade; // holds id_niveles, id_grados, id_grupos
    ui::Grid* g1;
    QPushButton* BtnBuscar;
    QPushButton* btnExcel;
    QPushButton* bsalir;

    // The file's name, in the program's current folder.
    static QString dataFile();

public slots:
    void FormShow();
    void BtnBuscarClick();
    void btnExcelClick();
    void bsalirClick() { reject(); }

protected:
    void showEvent(QShowEvent* e) override;
};

extern TfrmReferenciaExcel* frmReferenciaExcel;
