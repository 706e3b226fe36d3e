#pragma once
// The group's companies (my_empresas): each names its own database "brz_" + a
// typed name. Add, change and delete; a company schools point to stays.
#include "platform/ui/grid.h"
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

class TfrmRazonSocial : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRazonSocial(QWidget* parent = nullptr);

    QLineEdit *txtEmpresa, *txtCalle, *txtNumExt, *txtNumInt, *txtCP, *txtColonia, *txtLocalidad, *txtPais, *txtRFC,
        *txtBD;
    QComboBox *cmbEstado, *cmbCiudad;
    QPushButton *btnGuardar, *btnActualizar, *btnEliminar, *btnCancelar, *btnSalir;
    ui::Grid* gridRazonSocial;
    int id_empresa = 0;

public slots:
    void FormShow();
    void gridRazonSocialDblClickCell(int col, int row);
    void cmbEstadoChange();
    void btnGuardarClick();
    void btnActualizarClick();
    void btnEliminarClick();
    void btnCancelarClick();
    void btnSalirClick();

public:
    void recargarGrid();
    void estado_municipio();
    void LimpiarCampos();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void load(int id);
    bool checkRequired(bool withDatabase);
    bool companyLoaded();
    void stateLoaded();
};

extern TfrmRazonSocial* frmRazonSocial;
