/*
 * Builds the main window and governs what the current user can do in it. The menu table, the items
 * vector and toolbarFollowers_ share one index, so building, enabling and opening an entry all
 * work by its row number. The first show queues FormShow, which runs the login and then
 * recargamenu; that reads the privileges, enables the matching entries, and sets the working date
 * and the side panel. A unit change goes through the login and recargamenu again. Two timers then
 * keep working: one keeps connections alive and refreshes the figures, the other folds the side
 * panel.
 */
#include "core/frm_menu_principal.h"
#include "core/conexiones.h"
#include "core/dashboard.h"
#include "core/frm_login.h"
#include "core/frm_update.h"
#include "core/frm_version.h"
#include "core/main_menu_items.h"
#include "core/menu_walk.h"
#include "core/sesion.h"
#include "core/system_update.h"
#include "platform/settings.h"
#include "platform/ui/builders.h"
#include "platform/ui/messages.h"
#include "platform/ui/modal.h"
#include <QApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QIcon>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QShowEvent>
#include <QVBoxLayout>

Tf_menu_principal* f_menu_principal = nullptr;

namespace { }

namespace {

// The side panel's pin, drawn here: tilted while the panel may close, upright
// (pushed in) while it is pinned open. A picture only, no caption.
QIcon pinIcon(bool pinned)
{
    QPixmap pm(20, 20);
    // A new QPixmap holds undefined pixels, so it is cleared before anything is drawn on it.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The origin moves to the centre of the 20x20 picture before the rotation, so the pin turns
    // about its middle. Tilted, the needle's tip at (0, 9) lands near (-6.4, 6.4), the lower left;
    // the other order would swing the whole pin off centre.
    p.translate(10, 10);
    if (!pinned) p.rotate(45);
    p.setPen(QPen(QColor(90, 90, 90), 1.6));
    p.drawLine(QPointF(0, 2), QPointF(0, 9)); // needle
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 40, 40));
    p.drawRect(QRectF(-4, -1, 8, 3));      // collar
    p.drawEllipse(QRectF(-3.5, -9, 7, 8)); // head
    return QIcon(pm);
}

QPushButton* pinButton(QWidget* parent, const char* name, bool pinned, const QString& tip)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(pinIcon(pinned));
    b->setIconSize(QSize(20, 20));
    b->setFlat(true);
    b->setToolTip(tip);
    return b;
}

} // namespace

Tf_menu_principal::Tf_menu_principal(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("f_menu_principal"));
    setWindowTitle(QStringLiteral("AULARIO"));

    auto* central = new QWidget(this);
    auto* v = new QVBoxLayout(central);
    v->setContentsMargins(0, 0, 0, 0);

    Panel2 = new QWidget(central);
    // Left without a layout here: construyeToolbar gives it one and fills it.
    Panel2->setObjectName(QStringLiteral("Panel2"));
    v->addWidget(Panel2);

    auto* middle = new QHBoxLayout;
    Panel3 = new QWidget(central);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    // The open width. Timer2Timer narrows the panel from it and AdvSmoothButton1Click restores the
    // same 230, so the two values go together.
    Panel3->setFixedWidth(230);
    auto* side = new QVBoxLayout(Panel3);
    auto* pins = new QHBoxLayout;
    Iup = pinButton(Panel3, "Iup", false, QStringLiteral("Fijar el panel"));
    Idown = pinButton(Panel3, "Idown", true, QStringLiteral("Soltar el panel"));
    // One pin of the pair shows at a time; IupClick and IdownClick swap them. The window starts
    // unpinned.
    Idown->hide();
    pins->addStretch();
    pins->addWidget(Iup);
    pins->addWidget(Idown);
    side->addLayout(pins);
    // Adds a title and a bold value label under it, and returns the value label for Timer1Timer to
    // fill. The starting text is the one also shown later for a count of zero.
    auto figure = [&](const QString& title, const QString& name) {
        side->addWidget(new QLabel(title, Panel3));
        QLabel* l = ui::label(Panel3, name, QStringLiteral("0.00"));
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        side->addWidget(l);
        return l;
    };
    LSaldo = figure(QStringLiteral("Saldo del ciclo"), QStringLiteral("LSaldo"));
    LASaldo = figure(QStringLiteral("Alumnos con Saldo"), QStringLiteral("LASaldo"));
    LSant = figure(QStringLiteral("Saldo antiguo matr."), QStringLiteral("LSant"));
    Lactivos = figure(QStringLiteral("Alumnos activos"), QStringLiteral("Lactivos"));
    LSaldoven = figure(QStringLiteral("Saldo Vencido"), QStringLiteral("LSaldoven"));
    lfecha_server = ui::label(Panel3, QStringLiteral("lfecha_server"));
    fh = new QDateEdit(Panel3);
    fh->setObjectName(QStringLiteral("fh"));
    fh->setCalendarPopup(true);
    // Stays hidden until recargamenu finds that the user is an administrator.
    fh->hide();
    LHost = ui::label(Panel3, QStringLiteral("LHost"));
    side->addWidget(ui::label(Panel3, QStringLiteral("lblAlmacenTitulo"), QStringLiteral("Almacen Microsip")));
    LAlmacen = ui::label(Panel3, QStringLiteral("LAlmacen"));
    side->addWidget(LAlmacen);
    side->addWidget(lfecha_server);
    side->addWidget(fh);
    side->addWidget(LHost);
    side->addStretch();
    middle->addWidget(Panel3);
    // A child of the central widget, not of Panel3, so it can still be clicked when the panel is
    // folded to one pixel.
    AdvSmoothButton1 = new QPushButton(QStringLiteral(">"), central);
    AdvSmoothButton1->setObjectName(QStringLiteral("AdvSmoothButton1"));
    AdvSmoothButton1->setFixedSize(22, 22);
    middle->addWidget(AdvSmoothButton1, 0, Qt::AlignTop);
    middle->addStretch();
    v->addLayout(middle, 1);

    Panel1 = new QWidget(central);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* bottom = new QHBoxLayout(Panel1);
    bottom->addWidget(new QLabel(QStringLiteral("BIENVENIDO:"), Panel1));
    lblUsuario = ui::label(Panel1, QStringLiteral("lblUsuario"));
    bottom->addWidget(lblUsuario);
    bottom->addWidget(new QLabel(QStringLiteral("COLEGIO:"), Panel1));
    lblColegio = ui::label(Panel1, QStringLiteral("lblColegio"));
    bottom->addWidget(lblColegio);
    bottom->addWidget(new QLabel(QStringLiteral("EMPRESA:"), Panel1));
    LBLEMP = ui::label(Panel1, QStringLiteral("LBLEMP"));
    bottom->addWidget(LBLEMP);
    bottom->addWidget(new QLabel(QStringLiteral("CICLO ESCOLAR:"), Panel1));
    lblCiclo = ui::label(Panel1, QStringLiteral("lblCiclo"));
    bottom->addWidget(lblCiclo);
    bottom->addStretch();
    v->addWidget(Panel1);
    setCentralWidget(central);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Milliseconds: a refresh every 100 seconds. Neither timer runs yet; recargamenu starts both
    // once a unit has been entered.
    Timer1->setInterval(100000);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    // Nine seconds until the panel folds. IdownClick shortens this for one round and Timer2Timer
    // puts it back.
    Timer2->setInterval(9000);
    ui::connect(Timer1, &QTimer::timeout, this, &Tf_menu_principal::Timer1Timer);
    ui::connect(Timer2, &QTimer::timeout, this, &Tf_menu_principal::Timer2Timer);
    ui::connect(fh, &QDateEdit::userDateChanged, this, &Tf_menu_principal::fhChange);
    ui::connect(Iup, &QPushButton::clicked, this, &Tf_menu_principal::IupClick);
    ui::connect(Idown, &QPushButton::clicked, this, &Tf_menu_principal::IdownClick);
    ui::connect(AdvSmoothButton1, &QPushButton::clicked, this, &Tf_menu_principal::AdvSmoothButton1Click);

    // The order matters: the toolbar looks up menu items by name and writes into
    // toolbarFollowers_, which construyeMenu sizes, and initialMenuState reads the results of
    // both.
    construyeMenu();
    construyeToolbar();
    initialMenuState();
}

void Tf_menu_principal::construyeMenu()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    const auto& table = core::mainMenuItems();
    // Slot n holds the menu that receives entries of level n. Slot 0 stays null, since level 0
    // goes on the bar itself. A submenu writes slot level + 1, so with five slots the deepest
    // submenu may be at level 3.
    std::vector<QMenu*> parents(5, nullptr);
    items.clear();
    for (size_t i = 0; i < table.size(); ++i) {
        const core::MenuEntry& e = table[i];
        // The table is in depth-first order, so a row is a submenu when the next row is deeper.
        // With levels 0, 1, 2, 1 the first two rows become menus and the last two become plain
        // items.
        const bool hasChildren = i + 1 < table.size() && table[i + 1].level > e.level;
        QAction* a = nullptr;
        // An empty caption marks a separator, placed in the current menu of its level or, where
        // there is none, on the bar.
        if (e.caption.isEmpty()) {
            a = parents[size_t(e.level)] ? parents[size_t(e.level)]->addSeparator() : bar->addSeparator();
        } else if (hasChildren) {
            QMenu* m = e.level == 0 ? bar->addMenu(e.caption) : parents[size_t(e.level)]->addMenu(e.caption);
            parents[size_t(e.level) + 1] = m;
            // A submenu is represented by its own action, so enabling or hiding it later works as
            // for a plain item.
            a = m->menuAction();
        } else {
            a = e.level == 0 ? bar->addAction(e.caption) : parents[size_t(e.level)]->addAction(e.caption);
            // The row number is captured by value; openEntry uses it to find the entry in the
            // table again. Submenus and separators get no handler.
            ui::connect(a, &QAction::triggered, this, [this, i] { openEntry(i); });
        }
        a->setObjectName(e.objectName);
        a->setVisible(!e.hidden);
        // Each row adds one action, separators and hidden rows included. Skipping one would shift
        // the rows after it, and privileges and buttons would then apply to the wrong entries.
        items.push_back(a);
    }
    // One slot per item, null where no toolbar button follows it.
    toolbarFollowers_.assign(items.size(), nullptr);
}

void Tf_menu_principal::construyeToolbar()
{
    auto* h = new QHBoxLayout(Panel2);
    auto button = [&](const QString& caption, const QString& name) {
        auto* b = new QPushButton(caption, Panel2);
        b->setObjectName(name);
        h->addWidget(b);
        return b;
    };
    btnAlumnos = button(QStringLiteral("Alumnos"), QStringLiteral("btnAlumnos"));
    btnPersonal = button(QStringLiteral("Personal"), QStringLiteral("btnPersonal"));
    btnPersonal->setToolTip(QStringLiteral("Personal del sistema"));
    btnDatosFact = button(QStringLiteral("Datos Fact"), QStringLiteral("btnDatosFact"));
    btnChecador = button(QStringLiteral("Checador"), QStringLiteral("btnChecador"));
    btnSalir = button(QStringLiteral("Salir"), QStringLiteral("btnSalir"));
    btnConciliacion = button(QStringLiteral("Conciliación"), QStringLiteral("btnConciliacion"));
    btnUnidades = button(QStringLiteral("Unidades"), QStringLiteral("btnUnidades"));
    h->addStretch();

    // A button that follows a menu item is enabled with it and acts only while it is.
    auto follow = [&](QPushButton* b, const char* itemName) {
        // The click handler below dereferences this action, and item() returns null for an unknown
        // name, so each name passed to follow must exist in the menu table.
        QAction* a = item(QString::fromLatin1(itemName));
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i] == a) toolbarFollowers_[i] = b;
        ui::connect(b, &QPushButton::clicked, this, [a] {
            if (a->isEnabled()) a->trigger();
        });
    };
    follow(btnAlumnos, "alumnos1");
    follow(btnPersonal, "personal1");
    follow(btnDatosFact, "facturacionclientes1");
    follow(btnConciliacion, "conciliacionbancos1");
    // This button can't use follow: it is enabled with one item, relojchecador1, but its click
    // runs another, RegistroAsistencias1, whose own state is checked at the click.
    QAction* clockItem = item(QStringLiteral("relojchecador1"));
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == clockItem) toolbarFollowers_[i] = btnChecador;
    ui::connect(btnChecador, &QPushButton::clicked, this, [this] {
        QAction* record = item(QStringLiteral("RegistroAsistencias1"));
        if (record && record->isEnabled()) RegistroAsistencias1Click();
    });
    ui::connect(btnSalir, &QPushButton::clicked, this, &QWidget::close);
    ui::connect(btnUnidades, &QPushButton::clicked, this, &Tf_menu_principal::btnUnidadesClick);
}

// Linear search by object name; gives the first match, or null when there is none.
QAction* Tf_menu_principal::item(const QString& objectName) const
{
    for (QAction* a : items)
        if (a->objectName() == objectName) return a;
    return nullptr;
}

QAction* Tf_menu_principal::itemByPath(const QStringList& path) const
{
    const auto& table = core::mainMenuItems();
    // Holds the captions on the way down to the current row, one per level. For a path of two
    // captions only level 1 rows are compared, using slot 0 for the parent and slot 1 for the row.
    // Deeper slots may hold captions of an earlier branch, but they are not read.
    std::vector<QString> stack(6);
    for (size_t i = 0; i < table.size(); ++i) {
        stack[size_t(table[i].level)] = table[i].caption;
        if (table[i].level + 1 != path.size()) continue;
        bool same = true;
        // Captions must match the table's text exactly, including any '&' in it.
        for (int k = 0; k < path.size() && same; ++k) same = stack[size_t(k)] == path[k];
        if (same) return items[i];
    }
    return nullptr;
}

void Tf_menu_principal::registerScreen(const QString& formClass, std::function<void()> open)
{
    // A second registration under the same class replaces the first.
    screens_[formClass] = std::move(open);
}

void Tf_menu_principal::openScreen(const QString& formClass)
{
    auto it = screens_.find(formClass);
    // An empty function is skipped as well as a missing one, because calling an empty
    // std::function throws.
    if (it != screens_.end() && it->second) it->second();
}

void Tf_menu_principal::openEntry(size_t index)
{
    const core::MenuEntry& e = core::mainMenuItems()[index];
    // These four entries are handled by the window itself, whatever form class the table gives
    // them. The rest go through the registered screens, and an entry with none registered does
    // nothing.
    if (e.objectName == QLatin1String("cambiodeunidad1")) {
        cambiodeunidad1Click();
        return;
    }
    if (e.objectName == QLatin1String("Salir1")) {
        close();
        return;
    }
    if (e.objectName == QLatin1String("RegistroAsistencias1")) {
        RegistroAsistencias1Click();
        return;
    }
    if (e.objectName == QLatin1String("ConsultaInventarios1")) {
        ConsultaInventarios1Click();
        return;
    }
    auto it = screens_.find(e.formClass);
    if (it != screens_.end() && it->second) it->second();
}

// Puts the menu back to what is available without privileges: separators and entries marked
// alwaysEnabled. recargamenu starts from this state and only adds to it, so nothing enabled for a
// previous user or unit carries over.
void Tf_menu_principal::initialMenuState()
{
    const auto& table = core::mainMenuItems();
    for (size_t i = 0; i < items.size(); ++i) {
        const core::MenuEntry& e = table[i];
        items[i]->setEnabled(e.caption.isEmpty() || e.alwaysEnabled);
        // Following buttons go off even when their item is always enabled; recargamenu switches
        // them on again for granted entries.
        if (toolbarFollowers_[i]) toolbarFollowers_[i]->setEnabled(false);
    }
    // Leaving and changing unit do not depend on privileges.
    btnSalir->setEnabled(true);
    btnUnidades->setEnabled(true);
}

void Tf_menu_principal::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QMainWindow::showEvent(e);
        if (!shown_) {
            // Set before the call is queued, so hiding and showing the window again does not run
            // the login a second time. The queued call runs after this guarded block has ended,
            // which is why it has a guard of its own.
            shown_ = true;
            // After the window is on screen, as the first show of the message loop.
            QMetaObject::invokeMethod(
                this, [this] { ui::guarded([this] { FormShow(); }); }, Qt::QueuedConnection);
        }
    });
}

void Tf_menu_principal::FormShow()
{
    sesion.version_sistema = core::release::programVersion();
    setWindowTitle(QStringLiteral("Aulario Versión ") + sesion.version_sistema);
    // Cleared before the dialog opens, so a true value afterwards can only come from this login.
    lLogin = false;
    ui::showModal(*f_login);
    if (!lLogin) return; // the login has closed the main window
    // value(0) gives an empty string when there are no arguments, so a plain start passes on. With
    // "registra" the version dialog is shown after the login and the program closes without
    // loading the menu.
    if (argumentList.value(0) == QLatin1String("registra")) {
        ui::showModal(*FVersion);
        close();
        return;
    }
    // Checked before the menu loads, using the version put in the session above.
    if (core::requiere_actualizacion(dm->query_kvr1, sesion.version_sistema)) {
        ui::notice(QStringLiteral("URGENTE!!!, Requiere actualizar su sistema "));
        ui::showModal(*Fupdate);
        if (!isVisible()) return; // the updater replaced the program and ended it
    }
    recargamenu();
}

// Loads everything that depends on the user and unit: privileges, working date, figures,
// connection text, warehouse and the date picker. The session must already be filled by the login.
void Tf_menu_principal::recargamenu()
{
    db::Query& q = dm->query_kvr1;
    q.sql(QStringLiteral("SELECT privilegio FROM privilegios WHERE id_usuario = :id ORDER BY id"));
    q.param(":id", sesion.id_usuario);
    q.open();
    QStringList rows;
    for (; !q.eof(); q.next()) rows << q.field("privilegio").str();
    q.close();

    // start() on a running timer begins its interval again, so a unit change gets the full 100 and
    // 9 seconds.
    Timer1->start();
    Timer2->start();
    initialMenuState();

    std::vector<QString> captions;
    captions.reserve(items.size());
    // The '&' that marks a shortcut letter is removed so that captions compare as plain text.
    // text() returns a copy, so the menu keeps its shortcuts. Separators stay in as empty captions
    // to keep the indexes aligned with items.
    for (QAction* a : items) captions.push_back(a->text().remove(QLatin1Char('&')));
    const std::vector<bool> on = core::menuWalk(captions, rows);
    for (size_t i = 0; i < items.size(); ++i) {
        // An entry that was not granted keeps the state initialMenuState gave it, so always
        // enabled entries stay on.
        if (!on[i]) continue;
        items[i]->setEnabled(true);
        if (toolbarFollowers_[i]) toolbarFollowers_[i]->setEnabled(true);
    }

    // The working date comes from the school's own server.
    dm->qreservado.sql(QStringLiteral("SELECT now() AS fecha_server"));
    dm->qreservado.open();
    sesion.fecha_sistema = dm->qreservado.field("fecha_server").dateTime().date();
    dm->qreservado.close();
    lfecha_server->setText(QStringLiteral("FECHA: ") + platform::shortDate(sesion.fecha_sistema));

    // Called directly so the figures appear now and not 100 seconds later. It must follow the date
    // query, because the figures are computed for sesion.fecha_sistema.
    Timer1Timer();

    const platform::Settings& s = platform::appSettings();
    // The first match wins. An empty LAN setting is ruled out so that it can't match an empty
    // server name, and "localhost" is reported as local even when it is also the configured
    // Internet server.
    if (!s.lanServer.isEmpty() && sesion.servidor == s.lanServer)
        LHost->setText(QStringLiteral("Conexión por Intranet"));
    else if (sesion.servidor == s.internetServer && sesion.servidor != QLatin1String("localhost"))
        LHost->setText(QStringLiteral("Conexión por Internet"));
    else
        LHost->setText(QStringLiteral("Conexión Local"));

    LAlmacen->setText(sesion.almacen_microsip.isEmpty() ? QStringLiteral("NO DEFINIDO") : sesion.almacen_microsip);

    q.sql(QStringLiteral("SELECT t.nombre FROM coordinacion c JOIN tipo_usuario t ON t.id = c.tipo "
                         "WHERE c.username = :username"));
    q.param(":username", sesion.username);
    q.open();
    // Only an administrator changes the working date; a user whose type has
    // no row is no administrator, whatever the picker showed before.
    const bool administrator = !q.eof() && q.field("nombre").str() == QLatin1String("Administrador");
    q.close();
    if (administrator) {
        // setDate can emit userDateChanged and so run fhChange, for a date that the session and
        // the label already have.
        QSignalBlocker block(fh);
        fh->setDate(sesion.fecha_sistema);
        fh->show();
    } else {
        fh->hide();
    }
}

// Changes the date for this session only in memory. The figures are not read again here; they
// follow at the next Timer1 tick.
void Tf_menu_principal::fhChange(const QDate& d)
{
    sesion.fecha_sistema = d;
    lfecha_server->setText(QStringLiteral("FECHA: ") + platform::shortDate(d));
}

void Tf_menu_principal::cambiodeunidad1Click()
{
    // Reset as in FormShow, although here the outcome is read from the dialog's entrar_sistema.
    lLogin = false;
    ui::showModal(*f_login);
    if (!f_login->entrar_sistema) return; // left without entering: the program ends
    recargamenu();
}

void Tf_menu_principal::Timer1Timer()
{
    // Each keep-alive on its own: one unreachable database (the survey's, say)
    // must not stop the others nor the figures, which read the school database.
    for (db::Query* k : {&dm->qreservado, &dm->qreservado2, &dm->qreservado3, &dm->qreservado4}) {
        try {
            // A small query that needs no table, enough to make each connection talk to its
            // server. A failure is logged and the loop goes on with the next one.
            k->sql(QStringLiteral("SELECT VERSION()"));
            k->open();
            k->close();
        } catch (const db::Error& e) {
            qWarning("keep-alive of %s failed: error %d", qPrintable(k->connection().name()), e.code());
        }
    }
    const auto showCharges = [this](const core::ChargesSummary& r) {
        LSaldo->setText(r.saldo.format());
        // The number of students is shown only when there are charges: 12 charges over 5 students
        // give "5", no charges give "0.00".
        LASaldo->setText(r.cargos > 0 ? QString::number(r.alumnos) : QStringLiteral("0.00"));
    };
    const auto showOldest = [this](const QString& oldestEnrolment) {
        LSant->setText(oldestEnrolment.isEmpty() ? QStringLiteral("0.00") : oldestEnrolment);
    };
    const auto showActive = [this](qint64 active) {
        Lactivos->setText(active > 0 ? QString::number(active) : QStringLiteral("0.00"));
    };
    try {
        // Two levels of try: if the single statement fails, the inner handler reads the figures
        // separately, and an error thrown there reaches the outer handler, which shows one notice.
        try {
            // Every figure in one statement.
            const core::DashboardFigures d = core::dashboardFigures(dm->QMenu, sesion.fecha_sistema, lblCiclo->text());
            showCharges(d.cargos);
            showOldest(d.cargos.cargos > 0 ? d.antigua : QString());
            showActive(d.activos);
            LSaldoven->setText(d.cargos.overdue.format());
        } catch (const db::Error&) {
            // One at a time, so a figure that cannot be read hides none of
            // those read before it.
            const core::ChargesSummary r = core::chargesSummary(dm->QMenu, sesion.fecha_sistema);
            showCharges(r);
            // Without charges the second query is skipped and the label shows "0.00". If a later
            // read throws, the labels already set keep their new values.
            showOldest(r.cargos > 0 ? core::oldestBalanceEnrolment(dm->QMenu, sesion.fecha_sistema) : QString());
            showActive(core::activeStudents(dm->QMenu, lblCiclo->text()));
            LSaldoven->setText(r.overdue.format());
        }
    } catch (const db::Error&) {
        ui::notice(QStringLiteral("Error"));
    }
}

void Tf_menu_principal::Timer2Timer()
{
    // Narrows the panel pixel by pixel to a width of 1. From 230 it starts at 200; a panel already
    // folded makes a single pass at 1.
    for (int w = qMin(200, Panel3->width()); w >= 1; --w) Panel3->setFixedWidth(w);
    // Makes the repeating timer act once per start. The interval is set back to nine seconds
    // because IdownClick may have left it at one.
    Timer2->stop();
    Timer2->setInterval(9000);
}

void Tf_menu_principal::AdvSmoothButton1Click()
{
    // Opens the panel and starts the countdown that folds it again.
    Panel3->setFixedWidth(230);
    Timer2->start();
}

void Tf_menu_principal::IupClick()
{
    Idown->show();
    Iup->hide();
    // Cancels the pending fold, so the panel stays as it is.
    Timer2->stop();
}

void Tf_menu_principal::IdownClick()
{
    Idown->hide();
    Iup->show();
    // After unpinning, the panel folds in one second instead of nine; Timer2Timer then restores
    // the usual interval.
    Timer2->setInterval(1000);
    Timer2->start();
}

void Tf_menu_principal::btnUnidadesClick()
{
    cambiodeunidad1Click();
    if (f_login->entrar_sistema) Timer1Timer();
}

namespace core {

int EjecutarYEsperar(const QString& program, const QStringList& arguments)
{
    QProcess p;
    QEventLoop loop;
    // A failed start never emits finished, so it is noted separately. It may also be reported
    // inside start(), before the loop runs, when quit() has no effect; the flag keeps that case
    // from waiting.
    bool failed = false;
    ui::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    ui::connect(&p, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) {
            failed = true;
            loop.quit();
        }
    });
    // The program's output goes to this process's own output and error streams.
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(program, arguments);
    // The window keeps repainting and the timers keep firing while we wait.
    if (!failed && p.state() != QProcess::NotRunning) loop.exec();
    // A crash also gives -1, since its exit code means nothing.
    if (failed || p.exitStatus() != QProcess::NormalExit) return -1;
    return p.exitCode();
}

} // namespace core

void Tf_menu_principal::RegistroAsistencias1Click()
{
    QAction* record = item(QStringLiteral("RegistroAsistencias1"));
    QAction* change = item(QStringLiteral("cambiodeunidad1"));
    // No second wait and no unit change while the program runs.
    const bool recordOn = record->isEnabled(), changeOn = change->isEnabled(), unitsOn = btnUnidades->isEnabled();
    // This stops the Checador toolbar button too, as its handler asks whether this item is
    // enabled. Clicks can arrive during the wait because EjecutarYEsperar runs an event loop.
    record->setEnabled(false);
    change->setEnabled(false);
    btnUnidades->setEnabled(false);
    const QString program = platform::appSettings().value(QStringLiteral("programa_checador")).toString();
    // The program runs as this account: whoever may change it, or a folder
    // or link on its way, would choose what runs. It is checked as the
    // settings file is, and started by the path checked, which only this
    // account and root may change.
    const platform::TrustedFile checked =
        program.isEmpty() ? platform::TrustedFile{}
                          : platform::checkTrustedFile(program, QStringLiteral("El programa del reloj checador"),
                                                       QStringLiteral(" y vuelva a intentarlo."));
    // The program gets one argument, the session's homoclave without surrounding spaces. When the
    // check finds no file nothing is started, and -1 leads to the messages below.
    const int code = checked.found ? core::EjecutarYEsperar(checked.resolved, {sesion.homoclave.trimmed()}) : -1;
    record->setEnabled(recordOn);
    change->setEnabled(changeOn);
    btnUnidades->setEnabled(unitsOn);
    QApplication::beep();
    // A refusal from the check explains itself and takes the place of the general notice. An exit
    // code of 0 without a refusal shows nothing.
    if (!checked.refusal.isEmpty())
        ui::error(checked.refusal, QStringLiteral("Registro Asistencias"));
    else if (code != 0)
        ui::notice(QStringLiteral("Error al cargar programa de Registro de Asistencias."));
    // Logged after each attempt, whether the program ran, failed or was refused.
    dm->log(QStringLiteral("CHECADOR"), QStringLiteral("MENU PRINCIPAL"), QStringLiteral("BAJAR ASISTENCIAS"));
}

void Tf_menu_principal::ConsultaInventarios1Click()
{
    // The query works on the unit's warehouse, so without one in the session the screen is not
    // opened.
    if (sesion.almacen_microsip.isEmpty()) {
        ui::notice(QStringLiteral("Almacen no definido en el colegio."));
        return;
    }
    // Looked up under a fixed key, not under the form class of the menu table, so the screen must
    // be registered with exactly this name.
    auto it = screens_.find(QStringLiteral("AbreConsultaInventario"));
    if (it != screens_.end() && it->second) it->second();
}
