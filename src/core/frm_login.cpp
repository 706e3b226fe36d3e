/*
 * Checks the user, offers the units he may enter and switches the session and the connections to
 * the chosen one. Validar must come first: it verifies the password, fills the session's user
 * fields and unlocks the unit list and Entrar. Entrar then checks the libraries, reads the unit
 * and its configuration, and only after that changes anything shared. The dialog ends through
 * done, which closes the main window unless entrar_sistema was set by a completed entry. Failed
 * attempts are counted per name in failures_ and make the next attempt for that name wait.
 */
#include "core/frm_login.h"
#include "core/conexiones.h"
#include "core/frm_menu_principal.h"
#include "core/frm_update.h"
#include "core/login_brake.h"
#include "core/password_hash.h"
#include "core/sesion.h"
#include "core/system_update.h"
#include "core/user_accounts.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include <QEventLoop>
#include <QGridLayout>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

Tf_login* f_login = nullptr;

namespace core {

// Reports the rejected libraries and downloads the missing ones, one after another, each with its
// own progress window. The turn is held until the function returns; if it is not granted, nothing
// is checked.
void verifica_librerias()
{
    const UpdateTurn turn;
    if (!turn.granted()) return;
    const LibraryCheck check = missingLibraries();
    if (!check.rejected.isEmpty()) ui::error(librariesNotice(check.rejected), QStringLiteral("Aviso"));
    std::unique_ptr<net::Ftp> ftp;
    for (const QString& name : check.missing) {
        ui::notice(QStringLiteral("URGENTE!!!, Requiere actualizar unas Librerias ") + name);
        // Created at the first missing library and reused for the rest, so a complete installation
        // opens no FTP session.
        if (!ftp) ftp = std::make_unique<net::Ftp>(ftpDownloads(sesion.servidor));
        ProgressWindow progressWindow(nullptr, name);
        fetchLibrary(*ftp, dm->query_kvr1, name, progressWindow.progress());
    }
}

} // namespace core

namespace {
const QString kChooseUnitPrompt = QStringLiteral("SELECCIONE LA UNIDAD");
const QString kChooseUnit = QStringLiteral("SELECCIONA UNIDAD");
} // namespace

Tf_login::Tf_login(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_login"));
    setWindowTitle(QStringLiteral("BIENVENIDO"));
    setModal(true);

    auto* v = new QVBoxLayout(this);
    auto* g1 = new QGroupBox(QStringLiteral("Introduzca usuario y contraseña"), this);
    auto* grid = new QGridLayout(g1);
    grid->addWidget(new QLabel(QStringLiteral("USUARIO:"), g1), 0, 0);
    txtUser = new QLineEdit(g1);
    txtUser->setObjectName(QStringLiteral("txtUser"));
    ui::writesNoColumn(txtUser);
    grid->addWidget(txtUser, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("CONTRASEÑA:"), g1), 1, 0);
    txtPass = new QLineEdit(g1);
    txtPass->setObjectName(QStringLiteral("txtPass"));
    ui::writesNoColumn(txtPass);
    txtPass->setEchoMode(QLineEdit::Password);
    txtPass->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // "*"
    grid->addWidget(txtPass, 1, 1);
    imgCerrado = new QLabel(g1);
    imgCerrado->setObjectName(QStringLiteral("imgCerrado"));
    imgCerrado->setPixmap(style()->standardIcon(QStyle::SP_DialogCancelButton).pixmap(32));
    imgAbierto = new QLabel(g1);
    imgAbierto->setObjectName(QStringLiteral("imgAbierto"));
    imgAbierto->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(32));
    grid->addWidget(imgCerrado, 0, 2, 2, 1);
    // Both pictures share one grid cell. The code shows one and hides the other, so the lock
    // appears to open once the user is validated.
    grid->addWidget(imgAbierto, 0, 2, 2, 1);
    btnValidar = new QPushButton(QStringLiteral("Validar"), g1);
    btnValidar->setObjectName(QStringLiteral("btnValidar"));
    // Enter in the two text boxes is handled by eventFilter. Of the four buttons only Entrar keeps
    // the auto-default behaviour, and it stays disabled until a user is validated.
    btnValidar->setAutoDefault(false);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), g1);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setAutoDefault(false);
    grid->addWidget(btnValidar, 2, 1);
    grid->addWidget(btnCancelar, 2, 2);
    v->addWidget(g1);

    auto* g2 = new QGroupBox(QStringLiteral("Seleccione la unidad"), this);
    auto* g2l = new QVBoxLayout(g2);
    cmbEscuela = new QComboBox(g2);
    cmbEscuela->setObjectName(QStringLiteral("cmbEscuela"));
    cmbEscuela->setEditable(false);
    g2l->addWidget(cmbEscuela);
    v->addWidget(g2);

    auto* buttons = new QHBoxLayout;
    btnEntrar = new QPushButton(QStringLiteral("Entrar"), this);
    btnEntrar->setObjectName(QStringLiteral("btnEntrar"));
    btnSalir = new QPushButton(QStringLiteral("Salir"), this);
    btnSalir->setObjectName(QStringLiteral("btnSalir"));
    btnSalir->setAutoDefault(false);
    buttons->addWidget(btnEntrar);
    buttons->addWidget(btnSalir);
    v->addLayout(buttons);

    ui::connect(btnValidar, &QPushButton::clicked, this, &Tf_login::btnValidarClick);
    ui::connect(btnCancelar, &QPushButton::clicked, this, &Tf_login::btnCancelarClick);
    ui::connect(btnEntrar, &QPushButton::clicked, this, &Tf_login::btnEntrarClick);
    ui::connect(btnSalir, &QPushButton::clicked, this, &Tf_login::btnSalirClick);
    txtUser->installEventFilter(this);
    txtPass->installEventFilter(this);

    cmbEscuela->addItem(kChooseUnitPrompt);
    cmbEscuela->setEnabled(false);
    btnEntrar->setEnabled(false);
    imgAbierto->hide();
}

// Swallows Escape, which QDialog would take as a rejection; done would then close the main window
// as well. In the two text boxes eventFilter catches the key earlier and uses it to cancel the
// attempt.
void Tf_login::keyPressEvent(QKeyEvent* e)
{
    ui::guarded([&] {
        if (e->key() == Qt::Key_Escape) {
            e->accept();
            return;
        }
        QDialog::keyPressEvent(e);
    });
}

// Gives the user and password boxes their own keys: Enter validates and Escape cancels. Returning
// true ends the event there, so the same key press does not go on to the box or to the dialog's
// default button.
bool Tf_login::eventFilter(QObject* o, QEvent* e)
{
    return ui::guarded(
        [&] {
            if ((o == txtUser || o == txtPass) && e->type() == QEvent::KeyPress) {
                const int key = static_cast<QKeyEvent*>(e)->key();
                if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                    btnValidarClick();
                    return true;
                }
                if (key == Qt::Key_Escape) {
                    btnCancelarClick();
                    return true;
                }
            }
            return QDialog::eventFilter(o, e);
        },
        true);
}

void Tf_login::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        if (e->spontaneous()) return;
        // Centred on the screen, at start (main window not yet maximised) as at a unit change.
        adjustSize();
        // Half the window size is taken from the centre of the area free of task bars. With a free
        // area of 1920 x 1040 at the origin and a window of 400 x 300, the centre is (959, 519)
        // and the window goes to (759, 369).
        if (QScreen* s = screen()) move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
        FormShow();
    });
}

// Each showing by the program starts as not validated, also when the dialog is reused for a unit
// change. With entrar_sistema false again, leaving it without entering closes the main window.
void Tf_login::FormShow()
{
    lockUnits();
    acceso = false;
    entrar_sistema = false;
}

// Runs one login attempt: wait for the brake, compare the password, find the user's units, and
// only then write the session and unlock the list. Each early return leaves the session's user
// fields as they were.
void Tf_login::btnValidarClick()
{
    if (txtUser->text().isEmpty()) {
        ui::notice(QStringLiteral("Favor de escribir su Usuario"));
        txtUser->setFocus();
        return;
    }
    if (txtPass->text().isEmpty()) {
        ui::notice(QStringLiteral("Favor de escribir su Password"));
        txtPass->setFocus();
        return;
    }
    // An attempt during the brake's wait (Enter in a box) is not another one.
    if (braking_) return;
    const QString user = txtUser->text().trimmed();
    const QString pass = txtPass->text().trimmed();
    db::Query& q = dm->query_kvr1;
    const QString brakeKey = core::loginBrakeKey(q, user);
    // The wait comes before the password is compared, so after failures even the right password is
    // delayed. A name without failures has the value 0 in the map.
    waitForTheBrake(failures_.value(brakeKey));

    // Rows with status 0 cannot log in. The loop allows for several rows with the same user name:
    // the first one by id whose password matches is the account used.
    q.sql(QStringLiteral("SELECT id, nombre, username, password, tipo, coordinacion, hescuela "
                         "FROM coordinacion WHERE username = :username AND status <> 0 ORDER BY id"));
    q.param(":username", user);
    q.open();
    bool found = false, legacy = false, hashed = false;
    QString stored;
    for (; !q.eof(); q.next()) {
        stored = q.field("password").str();
        // Remembers whether a hash was met in the rows read so far, because that decides below if
        // the cost of a check has still to be spent.
        hashed = hashed || core::isPasswordHash(stored);
        if (core::verifyPassword(stored, pass, &legacy)) {
            found = true;
            break;
        }
    }
    // An unknown user costs the same hash check as a known one: the time
    // taken does not tell which user names exist.
    if (!hashed) core::spendPasswordCheck(pass);
    if (!found) {
        q.close();
        ++failures_[brakeKey];
        acceso = false;
        ui::notice(QStringLiteral("Usuario o contraseña incorrectas."));
        txtUser->setFocus();
        return;
    }
    // The loop stopped on the matching row without moving on, so the fields are still those of
    // this account. They are copied before the close, because the query is used again for the
    // password change.
    const QString id = q.field("id").str();
    const QString name = q.field("nombre").str();
    const QString username = q.field("username").str();
    const QString kind = q.field("tipo").str();
    const qint64 coordination = q.field("coordinacion").integer();
    const QString hescuela = q.field("hescuela").str();
    q.close();

    if (legacy) {
        // A password still stored in clear is replaced by its hash at its first use.
        stored = core::hashPassword(pass);
        core::replacePassword(q, id, stored);
    }
    // Only this name's right password lifts its brake: another account's
    // login says nothing of this one's password.
    failures_.remove(brakeKey);

    QStringList units;
    db::Query& u = dm->query_kvr2;
    // Users whose coordinacion is not 1 get the one unit named by their hescuela, provided it is
    // active. The others get a list of units to choose from.
    if (coordination != 1) {
        u.sql(
            QStringLiteral("SELECT nombre_colegio FROM colegios WHERE homoclabe = :homoclabe AND estado_colegio = 1"));
        u.param(":homoclabe", hescuela);
        u.open();
        const bool none = u.eof();
        if (!none) units << u.field("nombre_colegio").str();
        u.close();
        if (none) {
            // No unit to enter: nothing of an earlier "Validar" (its list, its
            // "Entrar") stays for this user, and the session keeps none of his.
            acceso = false;
            lockUnits();
            txtUser->clear();
            txtPass->clear();
            txtUser->setFocus();
            return;
        }
    } else {
        // Kind 5 also sees units whose estado_colegio is 0, sorted ahead of those with 1 and
        // marked with a prefix. A unit "Norte" in state 0 is listed as "* - Norte", and
        // btnEntrarClick reads the state back from that mark, so both places must use the same
        // text.
        if (kind != QLatin1String("5"))
            u.sql(QStringLiteral("SELECT nombre_colegio, estado_colegio FROM colegios "
                                 "WHERE estado_colegio = 1 AND colegio = 1 ORDER BY nombre_colegio"));
        else
            u.sql(QStringLiteral("SELECT nombre_colegio, estado_colegio FROM colegios "
                                 "WHERE colegio = 1 ORDER BY estado_colegio, nombre_colegio"));
        u.open();
        for (; !u.eof(); u.next()) {
            const QString schoolName = u.field("nombre_colegio").str();
            units << (u.field("estado_colegio").str() == QLatin1String("0") ? QStringLiteral("* - ") + schoolName
                                                                            : schoolName);
        }
        u.close();
    }

    acceso = true;
    sesion.id_usuario = id;
    sesion.nombre_usuario = name;
    sesion.username = username;
    // This is the stored form of the password, not the typed one; after a replacement above it is
    // already the new hash.
    sesion.password_usuario = stored;
    sesion.id_tipo_usuario = kind;
    f_menu_principal->lblUsuario->setText(name);

    cmbEscuela->clear();
    cmbEscuela->addItem(kChooseUnit);
    cmbEscuela->addItems(units);
    // Index 0 is the prompt, so 1 preselects the first unit. With an empty list nothing is
    // selected, and btnEntrarClick refuses any index that is not above 0.
    cmbEscuela->setCurrentIndex(units.isEmpty() ? -1 : 1);
    cmbEscuela->setEnabled(true);
    btnEntrar->setEnabled(true);
    imgCerrado->hide();
    imgAbierto->show();
    btnEntrar->setFocus();
}

// Returns the failures counted for a name, trimmed and turned into a key in the same way as in
// btnValidarClick, so both look at the same counter.
int Tf_login::failures(const QString& user)
{
    return failures_.value(core::loginBrakeKey(dm->query_kvr1, user.trimmed()));
}

// Puts the unit part back to how it is before a validation: closed lock, only the prompt in the
// list, and Entrar disabled. The typed user and password are left for the caller to clear.
void Tf_login::lockUnits()
{
    imgCerrado->show();
    imgAbierto->hide();
    cmbEscuela->clear();
    cmbEscuela->addItem(kChooseUnitPrompt);
    cmbEscuela->setCurrentIndex(0);
    cmbEscuela->setEnabled(false);
    btnEntrar->setEnabled(false);
}

// Holds the attempt in a local event loop until the timer ends it. The delay follows from the
// number of failures and brakeBaseMs; a result of 0 or less returns at once. The flag braking_
// must be reset at the end, or btnValidarClick would turn away every later attempt.
void Tf_login::waitForTheBrake(int failures)
{
    const int wait = core::loginDelayMs(failures, brakeBaseMs);
    if (wait <= 0) return;
    // The window keeps painting; its buttons wait with the attempt.
    braking_ = true;
    const bool enabled = btnValidar->isEnabled();
    btnValidar->setEnabled(false);
    QEventLoop loop;
    QTimer::singleShot(wait, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    btnValidar->setEnabled(enabled);
    braking_ = false;
}

// Enters the chosen unit in stages: library check, choice of unit, reading of its data, and
// finally the switch of session, connections and labels. The reading stages use local variables,
// so leaving early changes nothing of the unit in use.
void Tf_login::btnEntrarClick()
{
    // A second "Entrar" while the library check downloads does nothing.
    if (core::updateInProgress()) return;
    {
        const bool enabled = btnEntrar->isEnabled();
        btnEntrar->setEnabled(false);
        // Gives Entrar its earlier state back when the block is left, also if the library check
        // ends with an exception.
        const auto reenable = qScopeGuard([&] { btnEntrar->setEnabled(enabled); });
        core::verifica_librerias();
    }
    if (cmbEscuela->currentIndex() <= 0) {
        ui::notice(QStringLiteral("Favor de seleccionar la escuela"));
        cmbEscuela->setFocus();
        return;
    }
    f_menu_principal->lLogin = acceso;

    QString name = cmbEscuela->currentText();
    // Undoes the mark set by btnValidarClick: "* - Norte" becomes the name "Norte" with state 0,
    // while a name without the mark keeps state 1. Both values go into the query, so a unit is
    // found only in the state in which it was listed.
    int state = 1;
    if (name.startsWith(QLatin1String("* -"))) {
        state = 0;
        name.remove(QRegularExpression(QStringLiteral("\\* - "), QRegularExpression::CaseInsensitiveOption));
    }

    // Everything of the new unit is read first; the session and the connections
    // change only when all of it was read, so a failed change keeps the old unit.
    db::Query& q = dm->query_kvr1;
    q.sql(QStringLiteral("SELECT c.id_colegio, c.nombre_colegio, c.homoclabe, c.almacen_microsip, "
                         "e.Empresa, e.BD FROM colegios c JOIN my_empresas e ON c.FKempresa = e.ID "
                         "WHERE c.nombre_colegio = :nombre AND c.estado_colegio = :estado"));
    q.param(":nombre", name);
    q.param(":estado", state);
    q.open();
    QString schoolId, schoolName, homoclave, warehouse, company, companyDatabase;
    if (!q.eof()) {
        schoolId = q.field("id_colegio").str();
        schoolName = q.field("nombre_colegio").str();
        homoclave = q.field("homoclabe").str();
        warehouse = q.field("almacen_microsip").str();
        company = q.field("Empresa").str();
        companyDatabase = q.field("BD").str();
    }
    q.close();

    bool hasConfiguration = false;
    QString cycle, domain, savings, votos, cafeteria, mode;
    {
        // A separate connection reads the new unit's database while dm still points at the old
        // one. The block closes it before the switch; the query is declared after the connection
        // and is therefore destroyed before it.
        db::Connection school(QStringLiteral("unidad"), db::OnLostConnection::Rerun);
        school.setParams(dm->parameters(Tdm::schoolDatabase(homoclave)));
        db::Query c(school);
        c.sql(QStringLiteral("SELECT ciclo, dominio_correo, ahorro, votos, cafeteria, modo_cobro "
                             "FROM configuracion_sistema ORDER BY id LIMIT 1"));
        c.open();
        if (!c.eof()) {
            hasConfiguration = true;
            cycle = c.field("ciclo").str();
            domain = c.field("dominio_correo").str();
            savings = c.field("ahorro").str();
            votos = c.field("votos").str();
            cafeteria = c.field("cafeteria").str();
            mode = c.field("modo_cobro").str();
        }
    }

    sesion.id_colegio = schoolId;
    sesion.nombre_colegio = schoolName;
    sesion.homoclave = homoclave;
    sesion.empresa = company;
    sesion.bd_empresa = companyDatabase;
    sesion.almacen_microsip = warehouse;
    // From here on the shared connections belong to the new unit. All reads for the change are
    // done by now, so nothing below depends on the old one.
    dm->pointAtUnit(homoclave, companyDatabase);
    f_menu_principal->lblColegio->setText(schoolName);
    f_menu_principal->LBLEMP->setText(company);

    // Without a configuration row these values are empty strings, which also removes those of the
    // previous unit from the session.
    sesion.ciclo_escolar = cycle;
    sesion.dominio_correo = domain;
    sesion.referencia_ahorro = savings;
    sesion.referencia_votos = votos;
    sesion.referencia_cafeteria = cafeteria;
    sesion.modo_cobro = mode;
    f_menu_principal->lblCiclo->setText(hasConfiguration ? cycle : QStringLiteral("SIN CICLO ESCOLAR"));

    if (f_menu_principal->lLogin) {
        // Must be set before accept, which runs done at once; with the flag still false, done
        // would close the main window the user has just been let into.
        entrar_sistema = true;
        accept();
    } else {
        closeMainWindow();
        reject();
    }
}

// Drops the current attempt and any unlocked unit list, but keeps the dialog open for another
// user. The failure counters stay as they are.
void Tf_login::btnCancelarClick()
{
    lockUnits();
    txtUser->clear();
    txtPass->clear();
    txtUser->setFocus();
}

void Tf_login::btnSalirClick()
{
    closeMainWindow();
    reject();
}

// Accepting, rejecting and closing the window from its title bar all pass through here, so leaving
// without a completed entry closes the main window whichever way was taken.
void Tf_login::done(int r)
{
    ui::guarded([&] {
        QDialog::done(r);
        if (!entrar_sistema) closeMainWindow();
    });
}

void Tf_login::closeMainWindow()
{
    // The check lets the dialog be dismissed even when there is no main window to close.
    if (f_menu_principal) f_menu_principal->close();
}
