#pragma once
// The login: identifies the user against the group database, lists the units
// the user may enter and, on "Entrar", fills the session and points the school
// and company connections at the chosen unit.
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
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
};

extern Tf_login* f_login;
