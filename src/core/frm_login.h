#pragma once
// The login: identifies the user against the group database, lists the units
// the user may enter and, on "Entrar", fills the session and points the school
// and company connections at the chosen unit.
#include "core/login_brake.h"
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class Tf_login : public QDialog {
    Q_OBJECT
public:
    explicit Tf_login(QWidget* parent = nullptr);

    QLineEdit* txtUser;
    QLineEdit* txtPass;
    QLabel* imgCerrado;
    QLabel* imgAbierto;
    QPushButton* btnValidar;
    QPushButton* btnCancelar;
    QComboBox* cmbEscuela;
    QPushButton* btnEntrar;
    QPushButton* btnSalir;

    bool acceso = false;
    bool entrar_sistema = false;
    // The first wait of the brake on failed "Validar" attempts (core::loginDelayMs).
    int brakeBaseMs = core::kLoginBaseDelayMs;
    // Failed "Validar" attempts in a row at this user name (and the names the
    // look-up takes for it) in this workstation's run.
    int failures(const QString& user);

public slots:
    void FormShow();
    void btnValidarClick();
    void btnEntrarClick();
    void btnCancelarClick();
    void btnSalirClick();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    // Esc belongs to the user and password boxes only: elsewhere it does nothing.
    void keyPressEvent(QKeyEvent* e) override;

private:
    void closeMainWindow();
    // The locked state: no unit to choose, "Entrar" disabled, the closed lock.
    void lockUnits();
    // Waits as long as failures in a row at one name ask before the next attempt.
    void waitForTheBrake(int failures);
    // Failed attempts in a row per brake key (core::loginBrakeKey); only the
    // right password for a name removes its count.
    QHash<QString, int> failures_;
    bool braking_ = false;
};

extern Tf_login* f_login;

namespace core {

// "Entrar": each companion file missing beside the program is announced,
// fetched and installed only when the signed record vouches for it.
void verifica_librerias();

} // namespace core
