#pragma once
// Job positions of the school group (group database), listed on the form's
// own grid; a double click loads one for change or delete.
#include "platform/ui/grid.h"
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class Tfrm_puestos : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_puestos(QWidget* parent = nullptr);

    QLabel* lblTitulo;
    QLineEdit* Edit1;          // position
    QLineEdit* Edit2;          // filter
    QLineEdit* Edit3;          // hidden id of the position on screen
    ui::Grid* gridBusqueda;
    QPushButton* btnBajas;
    QPushButton* btnAltas;
    QPushButton* btnActualizar;
    QPushButton* btnLimpiar;
    QPushButton* btnSalir;
    QPushButton* btnImprimir;

public slots:
    void FormShow();
    void limpiar();
    void cargaGrid();
    void Edit2Change();
    void gridBusquedaDblClick();
    void btnAltasClick();
    void btnActualizarClick();
    void btnBajasClick();
    void btnImprimirClick();

protected:
    void showEvent(QShowEvent* e) override;
};

extern Tfrm_puestos* frm_puestos;
