#pragma once
// Fee plan screen: for a cycle and a level, which concepts are charged, at what
// price, when each falls due and whether it draws a surcharge; and the clone of
// a whole cycle's plan into a later cycle.
#include "platform/ui/grid.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

class Tf_cuotas_relacion_nivel : public QDialog {
    Q_OBJECT
public:
    explicit Tf_cuotas_relacion_nivel(QWidget* parent = nullptr);

    QLabel* lblTitulo;
    QWidget* pDatos; // the data panel
    QComboBox* cmbCiclo;
    QComboBox* cmbConcepto;
    QComboBox* cmbNivel;
    QGroupBox* rdCuota; // "¿Es cuota?": rdCuotaSI / rdCuotaNO
    QRadioButton* rdCuotaSI;
    QRadioButton* rdCuotaNO;
    QLineEdit* tCantidad;
    QCheckBox* chkRecargo;
    QComboBox* cmbDia;
    QLineEdit* tPorc;
    QComboBox* cmbDiaAplicar;
    QComboBox* cmbMesAplicar;
    QComboBox* cmbMesNum; // hidden: month number at the month list's position
    ui::Grid* g;
    QWidget* pBotones; // the button row
    QPushButton* bEliminar;
    QPushButton* bGuardar;
    QPushButton* bLimpiar;
    QPushButton* bActualizar;
    QPushButton* bSalir;
    QPushButton* bClonar;
    // The clone panel.
    QGroupBox* pClonar;
    QComboBox* cmbciclo2;       // "Ciclo a clonar"
    QComboBox* cmbciclo3;       // "Ciclo a guardar"
    QPushButton* bClonarCuotas; // runs the clone
    QPushButton* bCerrarClonar;

    QString id_relacion;    // key of the loaded plan row; empty when none
    int renglon_activo = 1; // its grid row

public slots:
    void FormShow();
    void limpiar();
    void fillGrid();
    void cmbCicloChange();
    void rdCuotaClick();
    void chkRecargoClick();
    void cmbMesAplicarChange();
    void gDblClick();
    void bGuardarClick();
    void bActualizarClick();
    void bEliminarClick();
    void bLimpiarClick();
    void bSalirClick();
    void bClonarClick();
    void bClonarCuotasClick();
    void bCerrarClonarClick();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // The checks both saves make, in order; saving adds the due day and month.
    bool validate(bool saving);
    // Writes the controls into the plan row: a new one when id is empty.
    void writeRelation(const QString& id);
    void enableCloning(bool clonando);
};

extern Tf_cuotas_relacion_nivel* f_cuotas_relacion_nivel;
