#include "core/frm_menu_principal.h"
#include "core/conexiones.h"
#include "core/frm_login.h"
#include "core/menu_principal_items.h"
#include "core/menu_walk.h"
#include "core/sesion.h"
#include "platform/settings.h"
#include "platform/ui/modal.h"
#include <QHBoxLayout>
#include <QMenuBar>
#include <QShowEvent>
#include <QVBoxLayout>

Tf_menu_principal* f_menu_principal = nullptr;

namespace {
QLabel* label(QWidget* parent, const QString& name, const QString& text = QString())
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}
}

Tf_menu_principal::Tf_menu_principal(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("f_menu_principal"));
    setWindowTitle(QStringLiteral("AULARIO"));

    auto* central = new QWidget(this);
    auto* v = new QVBoxLayout(central);
    v->setContentsMargins(0, 0, 0, 0);

    Panel2 = new QWidget(central);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    new QHBoxLayout(Panel2);
    v->addWidget(Panel2);

    auto* middle = new QHBoxLayout;
    Panel3 = new QWidget(central);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFixedWidth(230);
    auto* side = new QVBoxLayout(Panel3);
    lfecha_server = label(Panel3, QStringLiteral("lfecha_server"));
    fh = new QDateEdit(Panel3);
    fh->setObjectName(QStringLiteral("fh"));
    fh->setCalendarPopup(true);
    fh->hide();
    LHost = label(Panel3, QStringLiteral("LHost"));
    side->addWidget(label(Panel3, QStringLiteral("lblAlmacenTitulo"), QStringLiteral("Almacen Microsip")));
    LAlmacen = label(Panel3, QStringLiteral("LAlmacen"));
    side->addWidget(LAlmacen);
    side->addWidget(lfecha_server);
    side->addWidget(fh);
    side->addWidget(LHost);
    side->addStretch();
    middle->addWidget(Panel3);
    middle->addStretch();
    v->addLayout(middle, 1);

    Panel1 = new QWidget(central);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* bottom = new QHBoxLayout(Panel1);
    bottom->addWidget(new QLabel(QStringLiteral("BIENVENIDO:"), Panel1));
    lblUsuario = label(Panel1, QStringLiteral("lblUsuario"));
    bottom->addWidget(lblUsuario);
    bottom->addWidget(new QLabel(QStringLiteral("COLEGIO:"), Panel1));
    lblColegio = label(Panel1, QStringLiteral("lblColegio"));
    bottom->addWidget(lblColegio);
    bottom->addWidget(new QLabel(QStringLiteral("EMPRESA:"), Panel1));
    LBLEMP = label(Panel1, QStringLiteral("LBLEMP"));
    bottom->addWidget(LBLEMP);
    bottom->addWidget(new QLabel(QStringLiteral("CICLO ESCOLAR:"), Panel1));
    lblCiclo = label(Panel1, QStringLiteral("lblCiclo"));
    bottom->addWidget(lblCiclo);
    bottom->addStretch();
    v->addWidget(Panel1);
    setCentralWidget(central);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100000);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(9000);
    connect(Timer1, &QTimer::timeout, this, &Tf_menu_principal::Timer1Timer);
    connect(Timer2, &QTimer::timeout, this, &Tf_menu_principal::Timer2Timer);
    connect(fh, &QDateEdit::userDateChanged, this, &Tf_menu_principal::fhChange);

    construyeMenu();
    estadoInicialMenu();
}

void Tf_menu_principal::construyeMenu()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    const auto& table = menu_principal_items();
    std::vector<QMenu*> parents(5, nullptr);
    items.clear();
    for (size_t i = 0; i < table.size(); ++i) {
        const MenuEntry& e = table[i];
        const bool hasChildren = i + 1 < table.size() && table[i + 1].level > e.level;
        QAction* a = nullptr;
        if (e.caption.isEmpty()) {
            a = parents[size_t(e.level)] ? parents[size_t(e.level)]->addSeparator() : bar->addSeparator();
        } else if (hasChildren) {
            QMenu* m = e.level == 0 ? bar->addMenu(e.caption) : parents[size_t(e.level)]->addMenu(e.caption);
            parents[size_t(e.level) + 1] = m;
            a = m->menuAction();
        } else {
            a = e.level == 0 ? bar->addAction(e.caption) : parents[size_t(e.level)]->addAction(e.caption);
            connect(a, &QAction::triggered, this, [this, i] { abre(i); });
        }
        a->setObjectName(e.objectName);
        a->setVisible(!e.hidden);
        items.push_back(a);
    }
    toolbarFollowers_.assign(items.size(), nullptr);
}

QAction* Tf_menu_principal::item(const QString& objectName) const
{
    for (QAction* a : items)
        if (a->objectName() == objectName) return a;
    return nullptr;
}

QAction* Tf_menu_principal::itemByPath(const QStringList& path) const
{
    const auto& table = menu_principal_items();
    std::vector<QString> stack(6);
    for (size_t i = 0; i < table.size(); ++i) {
        stack[size_t(table[i].level)] = table[i].caption;
        if (table[i].level + 1 != path.size()) continue;
        bool same = true;
        for (int k = 0; k < path.size() && same; ++k) same = stack[size_t(k)] == path[k];
        if (same) return items[i];
    }
    return nullptr;
}

void Tf_menu_principal::registraPantalla(const QString& formClass, std::function<void()> abrir)
{
    pantallas_[formClass] = std::move(abrir);
}

void Tf_menu_principal::abre(size_t index)
{
    const MenuEntry& e = menu_principal_items()[index];
    if (e.objectName == QLatin1String("cambiodeunidad1")) { cambiodeunidad1Click(); return; }
    if (e.objectName == QLatin1String("Salir1")) { close(); return; }
    auto it = pantallas_.find(e.formClass);
    if (it != pantallas_.end() && it->second) it->second();
}

void Tf_menu_principal::estadoInicialMenu()
{
    const auto& table = menu_principal_items();
    for (size_t i = 0; i < items.size(); ++i) {
        const MenuEntry& e = table[i];
        items[i]->setEnabled(e.caption.isEmpty() || e.alwaysEnabled);
        if (toolbarFollowers_[i]) toolbarFollowers_[i]->setEnabled(false);
    }
}

void Tf_menu_principal::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (!shown_) {
        shown_ = true;
        // After the window is on screen, as the first show of the message loop.
        QMetaObject::invokeMethod(this, &Tf_menu_principal::FormShow, Qt::QueuedConnection);
    }
}

void Tf_menu_principal::FormShow()
{
    sesion.version_sistema = QStringLiteral("1.2014.08.08");
    setWindowTitle(QStringLiteral("Aulario Versión ") + sesion.version_sistema);
    lLogin = false;
    ui::showModal(*f_login);
    if (!lLogin) return;   // the login has closed the main window
    recargamenu();
}

void Tf_menu_principal::recargamenu()
{
    db::Query& q = dm->query_kvr1;
    q.sql(QStringLiteral("SELECT privilegio FROM privilegios WHERE id_usuario = :id ORDER BY id"));
    q.param(":id", sesion.id_usuario);
    q.open();
    QStringList rows;
    for (; !q.eof(); q.next()) rows << q.field("privilegio").str();
    q.close();

    Timer1->start();
    Timer2->start();
    estadoInicialMenu();

    std::vector<QString> captions;
    captions.reserve(items.size());
    for (QAction* a : items) captions.push_back(a->text().remove(QLatin1Char('&')));
    const std::vector<bool> on = menu_walk(captions, rows);
    for (size_t i = 0; i < items.size(); ++i) {
        if (!on[i]) continue;
        items[i]->setEnabled(true);
        if (toolbarFollowers_[i]) toolbarFollowers_[i]->setEnabled(true);
    }

    // The working date comes from the school's own server.
    dm->qreservado.sql(QStringLiteral("SELECT now() AS fecha_server"));
    dm->qreservado.open();
    sesion.fecha_sistema = dm->qreservado.field("fecha_server").dateTime().date();
    dm->qreservado.close();
    lfecha_server->setText(QStringLiteral("FECHA: ") + fechaCorta(sesion.fecha_sistema));

    Timer1Timer();

    const Settings& s = appSettings();
    if (!s.servidorLan.isEmpty() && sesion.servidor == s.servidorLan)
        LHost->setText(QStringLiteral("Conexión por Intranet"));
    else if (sesion.servidor == s.servidorInternet && sesion.servidor != QLatin1String("localhost"))
        LHost->setText(QStringLiteral("Conexión por Internet"));
    else
        LHost->setText(QStringLiteral("Conexión Local"));

    LAlmacen->setText(sesion.almacen_microsip.isEmpty() ? QStringLiteral("NO DEFINIDO") : sesion.almacen_microsip);

    q.sql(QStringLiteral("SELECT t.nombre FROM coordinacion c JOIN tipo_usuario t ON t.id = c.tipo "
                         "WHERE c.username = :username"));
    q.param(":username", sesion.username);
    q.open();
    if (!q.eof()) {
        if (q.field("nombre").str() == QLatin1String("Administrador")) {
            QSignalBlocker block(fh);
            fh->setDate(sesion.fecha_sistema);
            fh->show();
        } else {
            fh->hide();
        }
    }
    q.close();
}

void Tf_menu_principal::fhChange(const QDate& d)
{
    sesion.fecha_sistema = d;
    lfecha_server->setText(QStringLiteral("FECHA: ") + fechaCorta(d));
}

void Tf_menu_principal::cambiodeunidad1Click()
{
    lLogin = false;
    ui::showModal(*f_login);
    if (!f_login->entrar_sistema) return;   // left without entering: the program ends
    recargamenu();
}

void Tf_menu_principal::Timer1Timer()
{
}

void Tf_menu_principal::Timer2Timer()
{
}
