#pragma once
// Users of the group (coordinacion): list, create, change and delete, keeping
// each user's mailbox and DERUNA account in step on the web panel. Passwords
// are stored as hashes; a loaded user's field holds a masked stand-in.
#include "core/user_accounts.h"
#include "core/users_panel.h"
#include "platform/db/query.h"
#include "platform/ui/grid.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

class Tf_usuarios : public QDialog {
    Q_OBJECT
public:
    explicit Tf_usuarios(QWidget* parent = nullptr);

    QLineEdit *txtApellidoP, *txtApellidoM, *txtNombre, *txtUser, *txtPass;
    QComboBox *cmbDepto, *cmbPuesto, *cmbDominio, *cmbEscuela;
    QCheckBox *chkCorreo, *chkMensajero, *chkDeruna, *chkControl, *chkCoordinacion;
    QLineEdit *txtHomo, *txtUsEmail, *txtTel, *txtExt, *txtIP, *txtBuscar;
    QListWidget* lstTipo;
    QGroupBox* rdbEstado;
    QRadioButton *rdbActivado, *rdbDesactivado;
    ui::Grid* g;
    QPushButton *btnGuardar, *btnEliminar, *btnLimpiar, *btnActualizar, *btnSalir;

    QString dominio; // the stored mail domain, for the removal requests

public slots:
    void FormShow();
    void btnGuardarClick();
    void btnActualizarClick();
    void btnEliminarClick();
    void btnLimpiarClick();
    void btnSalirClick();
    void gDblClick(int col, int row);
    void txtBuscarKeyUp();
    void txtUserChange();
    void chkCorreoClick();
    void chkControlClick();
    void chkCoordinacionClick();

public:
    void cargar_combos();
    void cargar_grid();
    void cabeceras();
    void crear_correo();
    void eliminar_correo();
    void elimina_deruna();

protected:
    void showEvent(QShowEvent* e) override;

private:
    enum class PressedButton { Save, Update };
    bool validate(PressedButton b);
    bool typedPassword() const;
    core::UserAccount account();
    void fillGrid(db::Query& q);
    void sendToPanel(core::PanelRequest p, const net::FormFields& campos);
    bool passwordEdited_ = false;
};

extern Tf_usuarios* f_usuarios;
