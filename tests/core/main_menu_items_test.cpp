/*
 * Drives the main window without a user: which menu items and buttons a user's privileges enable,
 * what the items start, how the side panel's timer behaves, and which figures the dashboard shows.
 * The MenuItems tests grant privileges to the session's user and call recargamenu, which applies
 * them, before they look at or trigger an item. The Dashboard tests write charges and students
 * straight into the unit's database and call the timer handler themselves. Both fixtures collect
 * the program's notices in msgs. Settings, form objects and databases are shared between tests, so
 * a test that changes them puts them back.
 */
#include "core/conexiones.h"
#include "core/frm_menu_principal.h"
#include "core/main_menu_items.h"
#include "core/sesion.h"
#include "support/app_fixture.h"
#include "support/recorder.h"
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace testsupport;

namespace {

class MenuItems : public ::testing::Test {
protected:
    void SetUp() override
    {
        openTestSchool();
        sesion.homoclave = QStringLiteral("TST");
        sesion.username = QStringLiteral("ana");
        // The session carries the same id that addPrivileges writes to, so rows added in a test
        // count at the next recargamenu.
        userId = addUser({.username = "ana", .password = "pw", .nombre = {}});
        sesion.id_usuario = QString::number(userId);
    }
    // Pairs each table entry with the window's item at the same index, so the table and items must
    // keep the same order and length. Entries without a caption are skipped. The result reports
    // each item's own flag, even where the menu above it is disabled.
    QStringList enabledItems() const
    {
        QStringList out;
        const auto& table = core::mainMenuItems();
        for (size_t i = 0; i < table.size(); ++i)
            if (!table[i].caption.isEmpty() && f_menu_principal->items[i]->isEnabled()) out << table[i].caption;
        return out;
    }
    // Counts the audit rows of the time-clock action. Tests compare it before and after a trigger,
    // since a row is written whether the program succeeds or fails.
    qint64 auditRows()
    {
        db::Query q(dm->CONEXION_COLEGIO);
        q.sql(QStringLiteral("SELECT COUNT(*) AS n FROM log WHERE modulo = 'CHECADOR' AND documento = 'MENU PRINCIPAL' "
                             "AND tipo_mov = 'BAJAR ASISTENCIAS'"))
            .open();
        return q.field("n").integer();
    }
    // Writes a small shell script that saves its arguments to "<path>.args" and ends with the
    // given exit code. The .args file proves that the program ran and shows what it was given.
    QString standIn(const QString& name, int exitCode)
    {
        const QString path = TestServer::instance().dir() + "/" + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral("#!/bin/sh\necho \"$@\" > '%1.args'\nexit %2\n").arg(path).arg(exitCode).toUtf8());
        f.close();
        // Needs the execute bit to start. Nobody but the owner may write to it, because a program
        // that others may change is refused before it runs.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }
    int userId = 0;
    MessageRecorder msgs;
};

TEST_F(MenuItems, CaptionsAreThePrivilegeKeysLetterForLetter)
{
    QStringList captions;
    for (const auto& e : core::mainMenuItems()) captions << e.caption;
    // Trailing blanks and odd spellings are part of the key. Tidying a caption would cut the item
    // off from the privilege rows stored under the old text, and its users would lose it.
    for (const char* c : {"Reportes Facturación ", "Alumnos ", "Histrorial Clinico", "Padres de Fam.",
                          "Comparativo Inicio,Termino y Bajas", "Importar Saldos aulario-nubra",
                          "Recibos Libros y Uniformes - Microsip"})
        EXPECT_TRUE(captions.contains(QString::fromUtf8(c))) << c;
    EXPECT_FALSE(captions.contains(QStringLiteral("Reportes Facturación")));
    // The item is still in the menu tree but hidden, so looking it up by path must keep working.
    EXPECT_FALSE(f_menu_principal->itemByPath({"Operaciones", "Sorteo"})->isVisible());
    EXPECT_EQ(f_menu_principal->menuBar()->objectName(), QStringLiteral("MainMenu1"));
}

TEST_F(MenuItems, AUserWithoutRowsGetsOnlyTheAlwaysEnabledItems)
{
    f_menu_principal->recargamenu();
    // These need no privilege row. The list is compared in table order, so moving an entry in the
    // table also changes the expected result.
    EXPECT_EQ(enabledItems(), (QStringList{"Alumnos Preinscritos", "Fecha", "Suplencias", "Reporte Referencias",
                                           "Referencias a Excel", "Alumnos con Saldo a Favor"}));
    EXPECT_FALSE(f_menu_principal->itemByPath({"Reportes"})->isEnabled());
    // Only the substitutions report is free; the screen that writes substitutions needs its row.
    EXPECT_TRUE(f_menu_principal->itemByPath({"Reportes", "Reporte Maestros", "Suplencias"})->isEnabled());
    EXPECT_FALSE(
        f_menu_principal->itemByPath({"Operaciones", "Control Escolar", "Ctrl. Maestros", "Suplencias"})->isEnabled());
    // Two items carry the caption "Suplencias", so the tests find them by path. The grant names
    // every level down to the item.
    addPrivileges(userId, {"Operaciones", "Control Escolar", "Ctrl. Maestros", "Suplencias"});
    f_menu_principal->recargamenu();
    EXPECT_TRUE(
        f_menu_principal->itemByPath({"Operaciones", "Control Escolar", "Ctrl. Maestros", "Suplencias"})->isEnabled());
    for (QPushButton* b : {f_menu_principal->btnAlumnos, f_menu_principal->btnPersonal, f_menu_principal->btnDatosFact,
                           f_menu_principal->btnChecador, f_menu_principal->btnConciliacion})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    // Leaving the program and changing unit must stay possible for a user with no privileges for
    // any screen.
    EXPECT_TRUE(f_menu_principal->btnSalir->isEnabled());
    EXPECT_TRUE(f_menu_principal->btnUnidades->isEnabled());
}

TEST_F(MenuItems, ToolbarButtonsFollowTheirItems)
{
    int opened = 0;
    // Puts a counter in place of the real screen, so the test sees each opening without a window.
    f_menu_principal->registerScreen(QStringLiteral("Tf_alumnos"), [&] { ++opened; });
    addPrivileges(userId,
                  {"Catálogos", "Alumnos", "Facturación clientes", "Operaciones", "Cobranza", "Conciliación Bancos"});
    f_menu_principal->recargamenu();
    EXPECT_TRUE(f_menu_principal->btnAlumnos->isEnabled());
    EXPECT_TRUE(f_menu_principal->btnDatosFact->isEnabled());
    EXPECT_TRUE(f_menu_principal->btnConciliacion->isEnabled());
    EXPECT_FALSE(f_menu_principal->btnPersonal->isEnabled());
    EXPECT_TRUE(f_menu_principal->itemByPath({"Operaciones", "Cobranza", "Conciliación Bancos"})->isEnabled());
    // The button and the menu item lead to the same registered screen: the click makes the count
    // 1, the trigger makes it 2.
    f_menu_principal->btnAlumnos->click();
    EXPECT_EQ(opened, 1);
    f_menu_principal->item("alumnos1")->trigger();
    EXPECT_EQ(opened, 2);
    // The registered function refers to the local opened. It is removed before that variable goes
    // out of scope, or a later opening would write to a dead reference.
    f_menu_principal->registerScreen(QStringLiteral("Tf_alumnos"), {});
}

TEST_F(MenuItems, TheTimeClockButtonActsOnlyWhileItsMenuItemIsEnabled)
{
    const QString ok = standIn("checador_ok", 0);
    TestServer::instance().writeSettings({"programa_checador=" + ok});
    // This privilege enables the toolbar button, but the action belongs to another item, "Registro
    // Asistencias". The first click therefore has to do nothing: no audit row and no .args file.
    addPrivileges(userId, {"Catálogos", "Reloj checador"});
    f_menu_principal->recargamenu();
    ASSERT_TRUE(f_menu_principal->btnChecador->isEnabled());
    f_menu_principal->btnChecador->click();
    EXPECT_EQ(auditRows(), 0);
    EXPECT_FALSE(QFile::exists(ok + ".args"));

    addPrivileges(userId, {"Operaciones", "Control Escolar", "Registro Asistencias"});
    f_menu_principal->recargamenu();
    // With both privileges the same click goes through: one audit row, no notice, and the script
    // has run.
    f_menu_principal->btnChecador->click();
    EXPECT_EQ(auditRows(), 1);
    EXPECT_TRUE(msgs.messages.empty());
    QFile args(ok + ".args");
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    // The unit's homoclave is the only argument passed. echo ends its line with a newline, hence
    // trimmed(). Reading the file straight after the click also relies on the click waiting for
    // the program.
    EXPECT_EQ(args.readAll().trimmed(), QByteArray("TST"));
    EXPECT_TRUE(f_menu_principal->item("RegistroAsistencias1")->isEnabled());
    TestServer::instance().writeSettings();
}

TEST_F(MenuItems, AFailedTimeClockRunIsReportedAndAudited)
{
    addPrivileges(userId, {"Operaciones", "Control Escolar", "Registro Asistencias"});
    f_menu_principal->recargamenu();
    struct Case {
        const char* name;
        QString program;
    };
    // A failing exit code, a path that does not exist and a missing setting are different faults
    // inside, but the user gets the same notice for each.
    const Case cases[] = {
        {"exits with 1", standIn("checador_falla", 1)},
        {"missing program", TestServer::instance().dir() + "/no_existe"},
        {"no program set", QString()},
    };
    qint64 expected = 0;
    for (const auto& c : cases) {
        // An unset program is tested by leaving the key out altogether, not by writing an empty
        // value.
        TestServer::instance().writeSettings(c.program.isEmpty() ? QStringList{}
                                                                 : QStringList{"programa_checador=" + c.program});
        msgs.clear();
        f_menu_principal->item("RegistroAsistencias1")->trigger();
        EXPECT_EQ(msgs.texts(), QStringList{"Error al cargar programa de Registro de Asistencias."}) << c.name;
        // Each attempt adds exactly one audit row, even where no program could be started, so the
        // count has to go 1, 2, 3.
        EXPECT_EQ(auditRows(), ++expected) << c.name;
    }
    TestServer::instance().writeSettings();
}

TEST_F(MenuItems, MenuItemsOpenTheirScreensModally)
{
    addPrivileges(userId, {"Operaciones", "Cobranza", "Movimientos"});
    f_menu_principal->recargamenu();
    // No handler is set for the dialog, yet its name is still noted in shown. The list must hold
    // this one form, so a second dialog would fail the test.
    ModalScript modal;
    f_menu_principal->itemByPath({"Operaciones", "Cobranza", "Movimientos"})->trigger();
    EXPECT_EQ(modal.shown, QStringList{"f_mvtos"});
}

TEST_F(MenuItems, StockQueryNeedsAWarehouse)
{
    addPrivileges(userId, {"Operaciones", "Libros y Uniformes", "Consulta Inventarios"});
    f_menu_principal->recargamenu();
    // The item is enabled by its privilege, but without a warehouse in the session it stops at a
    // notice.
    sesion.almacen_microsip.clear();
    f_menu_principal->item("ConsultaInventarios1")->trigger();
    EXPECT_EQ(msgs.texts(), QStringList{"Almacen no definido en el colegio."});
}

TEST_F(MenuItems, SidePanelClosesAfterItsIntervalUnlessPinned)
{
    // The pins are pictures without a caption.
    for (QPushButton* pin : {f_menu_principal->Iup, f_menu_principal->Idown}) {
        EXPECT_TRUE(pin->text().isEmpty()) << pin->objectName().toStdString();
        EXPECT_FALSE(pin->icon().isNull()) << pin->objectName().toStdString();
    }
    f_menu_principal->recargamenu();
    // Loading the menu starts the countdown: the panel closes after 9 seconds unless it is pinned.
    EXPECT_EQ(f_menu_principal->Timer2->interval(), 9000);
    EXPECT_TRUE(f_menu_principal->Timer2->isActive());
    // Pinning stops the timer and swaps the pins. isVisibleTo asks whether the button would show
    // if the main window were shown, so the check does not depend on the window being on screen.
    f_menu_principal->IupClick();
    EXPECT_FALSE(f_menu_principal->Timer2->isActive());
    EXPECT_TRUE(f_menu_principal->Idown->isVisibleTo(f_menu_principal));
    // Unpinning closes the panel after 1 second instead of the full 9.
    f_menu_principal->IdownClick();
    EXPECT_EQ(f_menu_principal->Timer2->interval(), 1000);
    // Calls the handler directly instead of waiting a second. It shrinks the panel to 1 pixel,
    // stops the timer and sets the interval back to 9000 for the next opening.
    f_menu_principal->Timer2Timer();
    EXPECT_EQ(f_menu_principal->Panel3->width(), 1);
    EXPECT_FALSE(f_menu_principal->Timer2->isActive());
    EXPECT_EQ(f_menu_principal->Timer2->interval(), 9000);
    // Opening the panel by hand restores the width of 230 and starts the countdown again.
    f_menu_principal->AdvSmoothButton1Click();
    EXPECT_EQ(f_menu_principal->Panel3->width(), 230);
    EXPECT_TRUE(f_menu_principal->Timer2->isActive());
    // A pinned panel is started again by the next menu load.
    f_menu_principal->IupClick();
    f_menu_principal->recargamenu();
    EXPECT_TRUE(f_menu_principal->Timer2->isActive());
}

class Dashboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        createProgramForms();
        TestServer::instance().resetData();
        dm->pointAtUnit(QStringLiteral("TST"), QStringLiteral("brz_tst"));
        // A fixed working date keeps "due" and "overdue" independent of the day the tests run. The
        // cycle goes into the label because the refresh takes it from there.
        sesion.fecha_sistema = QDate(2026, 10, 15);
        f_menu_principal->lblCiclo->setText(QStringLiteral("2026-2027"));
    }
    // Inserts one charge and derives the paid part, so the row stays consistent: an amount of
    // 1500.00 with a difference of 500.00 gives aplicado 1000.00. Amounts are passed as text and
    // reach the statement without rounding. The default status "0" marks an ordinary charge, "C" a
    // cancelled one.
    void charge(int enrolment, const char* date, const char* amount, const char* difference, const char* status = "0")
    {
        TestServer::instance().sql(
            QStringLiteral(
                "INSERT INTO movimientos_edocuenta (ec_matricula, ec_concepto, ec_ciclo_escolar, ec_fecha, fecha_aux_recargos, "
                "ec_cargo, aplicado, diferencia, status) VALUES (%1, 'MENSUALIDAD', '2026-2027', '%2', '%2', %3, %3 - %4, %4, '%5')")
                .arg(enrolment)
                .arg(date)
                .arg(amount)
                .arg(difference)
                .arg(status),
            QStringLiteral("aulario_TST"));
    }
    // The order matters to every comparison below: first the amount owed, second the number of
    // students who owe, fourth the active students, fifth the overdue amount.
    QStringList figures() const
    {
        auto* m = f_menu_principal;
        return {m->LSaldo->text(), m->LASaldo->text(), m->LSant->text(), m->Lactivos->text(), m->LSaldoven->text()};
    }
    MessageRecorder msgs;
};

TEST_F(Dashboard, NoChargesShowZeroEverywhere)
{
    f_menu_principal->Timer1Timer();
    // With nothing to count, even the figures that otherwise show whole numbers, such as "2", read
    // "0.00".
    EXPECT_EQ(figures(), (QStringList{"0.00", "0.00", "0.00", "0.00", "0.00"}));
    EXPECT_TRUE(msgs.messages.empty());
}

TEST_F(Dashboard, FiguresCountOpenChargesDueByTheWorkingDate)
{
    charge(10, "2026-09-05", "1500.00", "1500.00");
    charge(10, "2026-10-05", "1500.00", "500.00");
    charge(11, "2026-08-05", "2000.00", "2000.00", "C"); // cancelled: not debt
    charge(12, "2026-10-15", "1200.50", "1200.50");      // due today: counted, not overdue
    charge(13, "2026-11-05", "1500.00", "1500.00");      // not yet due
    charge(14, "2026-07-05", "900.00", "0.00");          // paid
    charge(15, "2026-09-01", "0.00", "0.00", "");        // a payment row
    // Only A and B count as active. C is a preinscription, D has left and E belongs to another
    // cycle.
    TestServer::instance().sql(
        QStringLiteral(
            "INSERT INTO alumnos (apellidop, nombres, ciclo_escolar, status, tipo_insc) VALUES "
            "('A', 'A', '2026-2027', 'Activo', 'Inscripción'), ('B', 'B', '2026-2027', 'Activo', 'Reinscripción'),"
            "('C', 'C', '2026-2027', 'Activo', 'Preinscripción'), ('D', 'D', '2026-2027', 'Baja', 'Inscripción'),"
            "('E', 'E', '2025-2026', 'Activo', 'Inscripción')"),
        QStringLiteral("aulario_TST"));
    f_menu_principal->Timer1Timer();
    // Owed: 1500.00 + 500.00 + 1200.50 = 3,200.50, from students 10 and 12. Overdue leaves out the
    // charge due on the 15th itself: 1500.00 + 500.00 = 2,000.00.
    EXPECT_EQ(figures(), (QStringList{"3,200.50", "2", "10", "2", "2,000.00"}));

    // Moving the working date back takes the later charges out at the next refresh.
    sesion.fecha_sistema = QDate(2026, 9, 30);
    f_menu_principal->Timer1Timer();
    // On 30 September just the charge of 5 September is due, so one student owes 1,500.00, all of
    // it overdue. The active count stays at 2 because it does not depend on the date.
    EXPECT_EQ(figures(), (QStringList{"1,500.00", "1", "10", "2", "1,500.00"}));

    // Without a cycle no student counts as active.
    f_menu_principal->lblCiclo->setText(QStringLiteral("SIN CICLO ESCOLAR"));
    f_menu_principal->Timer1Timer();
    // The label then holds a notice instead of a cycle. It matches no student, and the figure
    // falls back to "0.00".
    EXPECT_EQ(f_menu_principal->Lactivos->text(), QStringLiteral("0.00"));
}

TEST_F(Dashboard, ADatabaseErrorShowsErrorAndTheProgramGoesOn)
{
    charge(10, "2026-09-05", "100.00", "100.00");
    // Renaming the students' table makes one query of the refresh fail while the charges can still
    // be read.
    TestServer::instance().sql(QStringLiteral("RENAME TABLE alumnos TO alumnos_x"), QStringLiteral("aulario_TST"));
    f_menu_principal->Timer1Timer();
    EXPECT_EQ(msgs.texts(), QStringList{"Error"});
    EXPECT_EQ(msgs.messages[0].title, QString());
    EXPECT_EQ(f_menu_principal->LSaldo->text(), QStringLiteral("100.00")); // written before the failure
    // The name is put back before the second refresh, which must then run without a notice: one
    // failure does not stop later refreshes.
    TestServer::instance().sql(QStringLiteral("RENAME TABLE alumnos_x TO alumnos"), QStringLiteral("aulario_TST"));
    msgs.clear();
    f_menu_principal->Timer1Timer();
    EXPECT_TRUE(msgs.messages.empty());
}

// The survey database gone (its keep-alive fails): the figures still come
// from the school database, without the "Error" notice.
TEST_F(Dashboard, FiguresAreComputedWhateverTheOtherConnectionsDo)
{
    auto& s = TestServer::instance();
    charge(10, "2026-09-05", "100.00", "100.00");
    s.sql(QStringLiteral("DROP DATABASE encuestaorvanta"));
    // Closing the connection makes its next use reconnect, and that fails because the database is
    // gone.
    dm->qreservado4.connection().close();
    f_menu_principal->Timer1Timer();
    // The survey database is rebuilt with its schema before the results are checked, since other
    // tests share the server.
    s.sql(QStringLiteral("CREATE DATABASE encuestaorvanta CHARACTER SET utf8mb4 COLLATE utf8mb4_spanish_ci"));
    s.sql(QStringLiteral("SOURCE " NUBRA_SOURCE_DIR "/schema/survey.sql"), QStringLiteral("encuestaorvanta"));
    EXPECT_TRUE(msgs.messages.empty()) << msgs.texts().join(" | ").toStdString();
    // No students were inserted, so the active count reads "0.00" while the debt figures are
    // complete.
    EXPECT_EQ(figures(), (QStringList{"100.00", "1", "10", "0.00", "100.00"}));
}

} // namespace

namespace {

// The time-clock program runs as the user: one that another account may
// change, or reach through a folder it may change, is refused with the
// reason and the fix, and never started (the stand-in leaves a mark when it
// runs); an own program is started by the path checked, links followed.
TEST_F(MenuItems, ATimeClockProgramOthersMayChangeIsRefusedAndNeverRun)
{
    // Giving a file to another account takes root. As root the test also owns whatever it creates,
    // so uid 0 stands for the user's own account below.
    if (::geteuid() != 0) GTEST_SKIP() << "another account's program takes root";
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    addPrivileges(userId, {"Operaciones", "Control Escolar", "Registro Asistencias"});
    f_menu_principal->recargamenu();
    QTemporaryDir base;
    // Each script writes to the same mark file when it runs, so the file's absence proves that
    // nothing was started.
    const QString b = base.path(), mark = b + QStringLiteral("/corrio");
    const QString me = QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
    // Writes a script that records the path it was started by ($0) and its arguments. The mode is
    // set with chmod because the umask would trim it at creation, and gid_t(-1) leaves the group
    // alone. A failed ASSERT in here leaves the lambda, not the test.
    const auto put = [&](const QString& path, mode_t mode, uid_t owner) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\necho \"$0 $*\" > '%1'\n").arg(mark).toUtf8());
        f.close();
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), owner, gid_t(-1)), 0);
    };
    const auto folder = [](const QString& path, mode_t mode, uid_t owner) {
        ASSERT_TRUE(QDir().mkpath(path));
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), owner, gid_t(-1)), 0);
    };
    // The refusals share this opening and the ending below; each case adds its own reason and the
    // command that cures it.
    const QString opener = QStringLiteral("El programa del reloj checador %1 ");
    const QString again = QStringLiteral(" y vuelva a intentarlo.");
    struct Case {
        const char* name;
        QString program;
        // Run by the loop after the clean-up, not while the table is built, so each case finds
        // only its own files.
        std::function<void()> make;
        QString refusal; // empty: run
    };
    const QString foreignProgram = b + "/propia/ajeno", openProgram = b + "/propia/abierto",
                  inForeign = b + "/ajena/checador", inOpen = b + "/abierta/checador";
    const Case cases[] = {
        {"a program another account owns", foreignProgram,
         [&] {
             // The folder is the user's own and closed to others, so the program's owner is the
             // one possible reason for the refusal.
             folder(b + "/propia", 0755, 0);
             put(foreignProgram, 0755, nobody->pw_uid);
         },
         opener.arg(foreignProgram)
             + QStringLiteral("es de otra cuenta del equipo (nobody), que puede cambiarlo: no se usa. Hágalo de la "
                              "cuenta que abre el programa (chown %1 %2)")
                   .arg(me, foreignProgram)
             + again},
        {"root's program of mode 777", openProgram,
         [&] {
             // Here the owner is right, but mode 0777 lets every account rewrite the program.
             folder(b + "/propia", 0755, 0);
             put(openProgram, 0777, 0);
         },
         opener.arg(openProgram)
             + QStringLiteral("lo pueden cambiar otros usuarios del equipo: no se usa. Quite ese permiso para que "
                              "solo su dueño lo cambie (chmod go-w %1)")
                   .arg(openProgram)
             + again},
        {"a program in another account's folder", inForeign,
         [&] {
             // The program itself is root's with mode 0755. The owner of a folder can still swap
             // the files in it, whatever their own mode, so the folder has to be checked too.
             folder(b + "/ajena", 0755, nobody->pw_uid);
             put(inForeign, 0755, 0);
         },
         opener.arg(inForeign)
             + QStringLiteral("está en la carpeta %1, que es de otra cuenta del equipo (nobody) y puede cambiarlo: no "
                              "se usa. Haga la carpeta de la cuenta que abre el programa (chown %2 %1)")
                   .arg(b + "/ajena", me)
             + again},
        {"a program in a 0777 folder", inOpen,
         [&] {
             // Same idea with the folder's mode: in a 0777 folder any account can replace the
             // program.
             folder(b + "/abierta", 0777, 0);
             put(inOpen, 0755, 0);
         },
         opener.arg(inOpen)
             + QStringLiteral("está en la carpeta %1, que pueden cambiar otros usuarios del equipo: no se usa. Quite "
                              "ese permiso para que solo su dueño la cambie (chmod go-w %1), o lleve el archivo a una "
                              "carpeta suya,")
                   .arg(b + "/abierta")
             + again},
        {"an own program reached through an own link",
         b + "/atajo/checador",
         [&] {
             // The program is configured through the link "atajo", which points to "propia". Both
             // are the user's own, so it runs, and the mark must show the path under "propia".
             folder(b + "/propia", 0755, 0);
             put(b + "/propia/checador", 0700, 0);
             QFile::link(b + "/propia", b + "/atajo");
         },
         {}},
    };
    qint64 audited = auditRows();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* sub : {"/propia", "/ajena", "/abierta"}) QDir(b + sub).removeRecursively();
        // Removes the link itself, not the folder it points to. The mark goes as well, so a run in
        // one case cannot be mistaken for a run in the next.
        QFile::remove(b + "/atajo");
        QFile::remove(mark);
        c.make();
        TestServer::instance().writeSettings({"programa_checador=" + c.program});
        msgs.clear();
        f_menu_principal->item("RegistroAsistencias1")->trigger();
        // A refused attempt is audited just like one that ran: one row per trigger.
        EXPECT_EQ(auditRows(), ++audited);
        QFile ran(mark);
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(msgs.messages.empty()) << msgs.texts().join('\n').toStdString();
            ASSERT_TRUE(ran.open(QIODevice::ReadOnly));
            // Started by the path checked, the link followed.
            EXPECT_EQ(ran.readAll().trimmed(), (b + "/propia/checador TST").toUtf8());
        } else {
            EXPECT_FALSE(ran.exists()) << "the program ran";
            // Joining the notices checks their number as well as the text: a second one would add
            // a line and break the match.
            EXPECT_EQ(msgs.texts().join('\n').toStdString(), c.refusal.toStdString());
            // The checks above do not stop the test when they fail, so messages[0] is read only if
            // there is one.
            if (!msgs.messages.empty()) {
                EXPECT_EQ(msgs.messages[0].title, QStringLiteral("Registro Asistencias"));
            }
        }
    }
    TestServer::instance().writeSettings();
}

} // namespace
