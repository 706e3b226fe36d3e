#pragma once
// The main window: menu, toolbar, side panel and bottom bar; its first show runs
// the login and the menu load.
#include <QAction>
#include <QDateEdit>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <map>
#include <vector>

class Tf_menu_principal : public QMainWindow {
    Q_OBJECT
public:
    explicit Tf_menu_principal(QWidget* parent = nullptr);

    // Written by the login's "Entrar": the user entered a unit.
    bool lLogin = false;

    QLabel* lblUsuario;
    QLabel* lblColegio;
    QLabel* LBLEMP;
    QLabel* lblCiclo;
    QLabel* lfecha_server;
    QLabel* LHost;
    QLabel* LAlmacen;
    QDateEdit* fh;
    QWidget* Panel1;
    QWidget* Panel2;
    QWidget* Panel3;
    QTimer* Timer1;
    QTimer* Timer2;
    // Dashboard figures.
    QLabel* LSaldo;
    QLabel* LASaldo;
    QLabel* LSant;
    QLabel* Lactivos;
    QLabel* LSaldoven;
    QPushButton* Iup;
    QPushButton* Idown;
    QPushButton* AdvSmoothButton1;
    // Toolbar.
    QPushButton* btnAlumnos;
    QPushButton* btnPersonal;
    QPushButton* btnDatosFact;
    QPushButton* btnChecador;
    QPushButton* btnSalir;
    QPushButton* btnConciliacion;
    QPushButton* btnUnidades;

    // The menu items in table order (mainMenuItems()), separators included.
    std::vector<QAction*> items;
    QAction* item(const QString& objectName) const;
    // The first item with this caption under the given parents' captions path.
    QAction* itemByPath(const QStringList& path) const;

    // What a menu item opens, by the form class of the menu table. Each screen's
    // unit registers its own when it is created.
    void registerScreen(const QString& formClass, std::function<void()> open);
    // Opens what is registered under formClass (a screen of an upper layer that a
    // subsystem's form shows); nothing when nothing is.
    void openScreen(const QString& formClass);

    // Program arguments after the program name.
    QStringList argumentList;

public slots:
    void FormShow();
    void recargamenu();
    void fhChange(const QDate& d);
    void cambiodeunidad1Click();
    void Timer1Timer();
    void Timer2Timer();
    void AdvSmoothButton1Click();
    void IupClick();
    void IdownClick();
    void btnUnidadesClick();
    // "Registro Asistencias": runs the time-clock program and waits for it.
    void RegistroAsistencias1Click();
    void ConsultaInventarios1Click();
    // Shows the grade-scale catalogue, which no menu item carries.
    void showGradeScaleCatalogue();
    // Shows the fee-paid teachers report, which no menu item carries.
    void showFeePaidTeachersReport();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void construyeToolbar();
    void construyeMenu();
    void initialMenuState();
    void openEntry(size_t index);

    bool shown_ = false;
    std::map<QString, std::function<void()>> screens_;
    std::vector<QWidget*> toolbarFollowers_; // per item index: toolbar button enabled with it
};

extern Tf_menu_principal* f_menu_principal;

namespace core {

// Starts a program (no shell) and waits for it while the window messages keep
// being processed. Returns its exit code, or -1 when it could not be started.
int EjecutarYEsperar(const QString& program, const QStringList& arguments);

} // namespace core
