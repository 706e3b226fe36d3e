/*
 * Creates the program's forms for the tests and fills the test server's databases with the rows
 * that screen tests start from. The forms live on from test to test, while the data is reset and
 * built anew by openTestSchool or loadDemoGroup. Users and privileges are added through one shared
 * connection to the kvr database, and they have to come after a reset, which empties the data. The
 * last two functions drive the forms themselves, as a user would.
 */
#include "support/app_fixture.h"
#include "academics/frm_asistencia_alumnos_mes.h"
#include "app/startup.h"
#include "core/conexiones.h"
#include "core/frm_login.h"
#include "core/frm_menu_principal.h"
#include "core/password_hash.h"
#include "core/sesion.h"
#include "platform/db/query.h"
#include "support/login.h"
#include "support/recorder.h"
#include "support/rows.h"
#include "support/widgets.h"
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <stdexcept>

namespace testsupport {

void createProgramForms()
{
    // The main window's global pointer tells whether the forms exist, so later calls return at
    // once.
    if (f_menu_principal) return;
    // Has to precede the creation of the forms, which are to find the test server in the settings.
    TestServer::instance().writeSettings();
    app::createForms(0);
    // Failed logins of the tests wait for no brake (its own test sets one).
    f_login->brakeBaseMs = 0;
    // Let the main window's first show happen now, with the login left at once,
    // so that no later event loop of a test runs it unattended.
    ModalScript leave;
    // Takes the messages of this first showing, so they don't end up with a test's own.
    MessageRecorder quiet;
    f_menu_principal->show();
    // Ends as soon as one modal dialog has been shown, and after 20 rounds at the latest, so it
    // can't hang when none appears.
    for (int i = 0; i < 20 && leave.shown.isEmpty(); ++i) QCoreApplication::processEvents();
}

QWidgetList programForms()
{
    QWidgetList out;
    // Qt's own windows are told apart by the Q that begins their class name. The window type then
    // leaves out popups, tool windows and tooltips, which are top-level widgets too.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != f_menu_principal && w->metaObject()->className()[0] != 'Q'
            && (w->windowType() == Qt::Dialog || w->windowType() == Qt::Window))
            out << w;
    return out;
}

namespace {
// One connection for all builders, made on the first call; its parameters are set again each time
// it is asked for.
db::Connection& group()
{
    static db::Connection c(QStringLiteral("test-kvr"), db::OnLostConnection::Rerun);
    c.setParams(TestServer::instance().fixtureParams(QStringLiteral("kvr")));
    return c;
}
} // namespace

namespace {
// A hash costs tens of milliseconds and 64 MB by design; fixtures make many
// users with few passwords, and one valid hash serves every user of a password.
QString storedHash(const QString& password)
{
    static QHash<QString, QString> made;
    auto it = made.find(password);
    if (it == made.end()) it = made.insert(password, core::hashPassword(password));
    return *it;
}
} // namespace

// An empty nombre becomes the user name in capitals, so "ana" is stored as ANA. With legacyClear
// the password goes in as given, for tests of accounts without a hash.
int addUser(const UserRow& u)
{
    db::Query q(group());
    q.sql(QStringLiteral("INSERT INTO coordinacion (nombre, username, password, tipo, coordinacion, hescuela, status) "
                         "VALUES (:nombre, :username, :password, :tipo, :coordinacion, :hescuela, :status)"));
    q.param(":nombre", u.nombre.isEmpty() ? u.username.toUpper() : u.nombre);
    q.param(":username", u.username);
    q.param(":password", u.legacyClear ? u.password : storedHash(u.password));
    q.param(":tipo", u.tipo);
    q.param(":coordinacion", u.coordinacion);
    q.param(":hescuela", u.hescuela);
    q.param(":status", u.status);
    q.exec();
    return int(q.lastInsertId());
}

void addTestGroup()
{
    // Table names without a database go to kvr, named at the end of the call. The configuration
    // row names aulario_TST itself, so that database must exist by then.
    TestServer::instance().sql(QStringLiteral(R"SQL(
INSERT INTO tipo_usuario (id, nombre, nivel) VALUES (1, 'Administrador', 1), (2, 'Supervisor', 2), (3, 'Normal', 3), (5, 'Direccion', 5);
INSERT INTO my_empresas (ID, Empresa, BD) VALUES (1, 'EMPRESA PRUEBA SC', 'brz_tst'), (2, 'EMPRESA DOS SC', 'brz_dos');
INSERT INTO colegios (id_colegio, nombre_colegio, homoclabe, FKempresa, estado_colegio, colegio, almacen_microsip)
  VALUES (1, 'COLEGIO PRUEBA', 'TST', 1, 1, 1, 'ALM-TST'), (2, 'COLEGIO DOS', 'DOS', 2, 1, 1, '');
INSERT INTO aulario_TST.configuracion_sistema (homoclave, nombre, ciclo, dominio_correo, banco, modo_cobro, ahorro, votos, cafeteria)
  VALUES ('TST', 'COLEGIO PRUEBA', '2026-2027', 'prueba.edu.mx', 'BANCOMER', 'DGB', 'AH001', 'VO001', 'CA001');
)SQL"),
                               QStringLiteral("kvr"));
}

// The order matters: the reset would wipe the group's rows if it came after them, and the data
// module is pointed at TST once the school and its company brz_tst are in place.
void openTestSchool()
{
    createProgramForms();
    TestServer::instance().resetData();
    addTestGroup();
    dm->pointAtUnit(QStringLiteral("TST"), QStringLiteral("brz_tst"));
}

// Adds one row per caption and checks neither the captions nor duplicates itself.
void addPrivileges(int userId, const QStringList& captions)
{
    db::Query q(group());
    for (const QString& c : captions) {
        q.sql(QStringLiteral("INSERT INTO privilegios (id_usuario, privilegio) VALUES (:id, :p)"));
        q.param(":id", userId);
        q.param(":p", c);
        q.exec();
    }
}

namespace {
// A file that can't be opened gives an empty text and no error.
QString fileText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A database's layout: its main file, then the files that extend it, in name order.
QString layoutText(const QString& base)
{
    const QDir dir(QStringLiteral(NUBRA_SOURCE_DIR "/schema"));
    QString sql = fileText(dir.filePath(base + ".sql"));
    // For "school" this adds every school_*.sql. The line end between files keeps a last line
    // without one from running into the next file.
    for (const QString& f : dir.entryList({base + "_*.sql"}, QDir::Files, QDir::Name))
        sql += '\n' + fileText(dir.filePath(f));
    return sql;
}
} // namespace

void loadDemoGroup(const QDate& day)
{
    TestServer& s = TestServer::instance();
    s.resetData();
    for (const auto& [school, company] :
         {std::pair{"aulario_MCE", "brz_montalbo"}, std::pair{"aulario_MNO", "brz_norte"}}) {
        // Both databases of a pair are dropped and made again, so a repeated load starts from
        // empty tables.
        for (const QString& db : {QString::fromLatin1(school), QString::fromLatin1(company)})
            s.sql(
                QStringLiteral(
                    "DROP DATABASE IF EXISTS `%1`; CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_spanish_ci;")
                    .arg(db));
        s.sql(layoutText(QStringLiteral("school")), QString::fromLatin1(school));
        s.sql(layoutText(QStringLiteral("company")), QString::fromLatin1(company));
    }
    const QDir dir(QStringLiteral(NUBRA_SOURCE_DIR "/schema"));
    // Fixes what NOW() and CURDATE() return in the session, for example 2026-09-04 09:00:00 for
    // that day. It is put before each file's text, so it holds even if each call were a session of
    // its own.
    const QString at = QStringLiteral("SET timestamp = UNIX_TIMESTAMP('%1 09:00:00');")
                           .arg(day.toString(QStringLiteral("yyyy-MM-dd")));
    for (const QString& f : dir.entryList({QStringLiteral("demo*.sql")}, QDir::Files, QDir::Name))
        s.sql(at + fileText(dir.filePath(f)));
}

void enterDemoAsAdministrator(ModalScript& modals)
{
    // Clears what an earlier login left before the new one begins.
    sesion = core::Session{};
    sesion.servidor = QStringLiteral("localhost");
    // Registered before the window is shown, because entering the main menu is what brings up the
    // login.
    modals.on(QStringLiteral("f_login"),
              logsIn(QStringLiteral("admin"), QStringLiteral("admin2026"), QStringLiteral("COLEGIO MONTALBO CENTRO")));
    f_menu_principal->show();
    f_menu_principal->FormShow();
    f_menu_principal->hide();
}

// Turns the group id into the captions the lists show. The row arrives as one text such as
// "PRIMERO SECUNDARIA|A": the part before the bar picks the grade, the part after it the group.
void searchMonthlyAttendance(db::Connection& school, int groupId, const QString& month)
{
    const QStringList g = queryRows(
        school,
        QStringLiteral("SELECT CONCAT_WS(' ', g.descripcion, n.descripcion), gr.grupo FROM grupos gr "
                       "JOIN grados g ON g.idgrados = gr.clave_grado JOIN niveles n ON n.idniveles = g.clave_nivel "
                       "WHERE gr.idgrupos = %1")
            .arg(groupId));
    // The joins are inner ones, so a group whose grade or level is missing gives no row and stops
    // here too.
    if (g.size() != 1) throw std::runtime_error("no such group in the school database");
    Tf_asistencia_alumnos_mes* f = f_asistencia_alumnos_mes;
    choose(f->ComboBox1, g[0].section('|', 0, 0));
    choose(f->ComboBox2, g[0].section('|', 1, 1));
    choose(f->ComboBox3, month);
    f->btnAltasClick();
}

} // namespace testsupport
