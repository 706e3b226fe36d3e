// Savings capture and the savings reports.
#include "bank/campus.h"
#include "bank/campus_fixture.h"
#include "bank/frm_ahorro_captura.h"
#include "bank/frm_ahorro_consulta.h"
#include "platform/ui/grid.h"
#include "platform/ui/input_rules.h"
#include "students/frm_busqueda_alumnos.h"
#include "support/forced_deadlock.h"
#include <QKeyEvent>
#include <latch>
#include <memory>
#include <thread>

using namespace banktest;

namespace {

// Drives the savings capture form and the savings query form the way a user would, by calling
// their handlers and sending key events, then checks the grid, the messages, the printed documents
// and the database rows. Scripted handlers stand in for the person at modal dialogs, so they have
// to be registered before the call that opens the dialog. One fixture opens the capture form with
// a group chosen; the other seeds deposits across two school cycles for the reports. Tests without
// a form check the parsing of amount texts and the concurrent writing of scratch rows from two
// connections.
void pressKey(QWidget* w, int key, const QString& text)
{
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &e);
}

// Fixture for the capture form. Both helpers call the form's handlers directly, and capture()
// expects the form that screen() returns, with a group already loaded in its grid.
class Savings : public CampusTest {
protected:
    Tf_ahorro_captura* screen()
    {
        // The group is looked up by its text, so a change in the list's order does not matter. The
        // change handler then fills the grid with that group's students.
        Tf_ahorro_captura* f = openForm(f_ahorro_captura);
        f->cmbGrupo->setCurrentIndex(f->cmbGrupo->findText(QStringLiteral("PRIMERO A PRIMARIA")));
        f->cmbGrupoChange();
        return f;
    }
    // Types the keys into the amount dialog of the grid row, as a person does.
    void capture(Tf_ahorro_captura* f, int row, const QString& keys)
    {
        // The row is set first because the double click carries no position of its own; the amount
        // ends up in the row selected here.
        f->g->setRow(row);
        testsupport::ModalScript modal;
        // Registered before the double click below, which opens the dialog and runs this script in
        // it. The value returned at the end is the dialog's result as the keys left it.
        modal.on(QStringLiteral("f_ahorro_captura_cantidad"), [&](QDialog& d) {
            auto* c = static_cast<Tf_ahorro_captura_cantidad*>(&d);
            c->FormShow();
            for (QChar k : keys) {
                // A newline in the test string becomes Return and a backspace character becomes
                // Backspace. Other characters go with key code 0 and just their text, so the
                // dialog has to judge them by the text.
                if (k == QLatin1Char('\n'))
                    pressKey(c->tCantidad, Qt::Key_Return, QStringLiteral("\r"));
                else if (k == QLatin1Char('\b'))
                    pressKey(c->tCantidad, Qt::Key_Backspace, QString());
                else
                    pressKey(c->tCantidad, 0, QString(k));
            }
            return c->result();
        });
        f->gDblClickCell();
    }
};

// Two users printing the savings report at once, neither with scratch rows
// yet (200 pairs): neither waits on nor deadlocks with the other, and each
// reads back exactly its own lines.
TEST_F(Savings, TwoUsersWritingTheirScratchRowsAtOnceNeverMeet)
{
    const db::ConnectionParams p = testsupport::TestServer::instance().params(QStringLiteral("aulario_TST"));
    std::vector<std::unique_ptr<db::Connection>> workstations;
    // One connection per simulated user, kept for all the rounds, so the two writers are separate
    // sessions for the server.
    for (int i = 0; i < 2; ++i) {
        workstations.push_back(
            std::make_unique<db::Connection>(QStringLiteral("estacion%1").arg(i), db::OnLostConnection::Report));
        workstations.back()->setParams(p);
    }
    int failures = 0, foreign = 0;
    QString firstError;
    for (int par = 0; par < 200; ++par) {
        // A latch cannot be reset, so each round makes its own.
        std::latch output(2);
        // Each thread touches just its own element of these arrays, and the main thread reads them
        // after the joins, so no lock is needed.
        QString errors[2];
        QStringList read[2];
        std::thread threads[2];
        for (int i = 0; i < 2; ++i)
            threads[i] = std::thread([&, i] {
                // No user number repeats: round 0 uses 1000 and 1001, round 199 uses 1398 and
                // 1399. Every write is therefore a user's first.
                const QString user = QString::number(1000 + 2 * par + i);
                // The user number in the text and the one-cent difference (1.00 and 2.00 against
                // 1.01 and 2.01) make a line read by the wrong user visible.
                const std::vector<bank::SavingsLine> lines = {
                    {QStringLiteral("A ") + user, platform::Money::fromCents(100 + i)},
                    {QStringLiteral("B ") + user, platform::Money::fromCents(200 + i)}};
                // Waits until both threads have their lines built, so that the writes start as
                // close together as possible.
                output.arrive_and_wait();
                // An exception leaving a thread's function would end the whole test program, so
                // the error is kept as text and counted after the join.
                try {
                    bank::writeSavingsTmp(*workstations[i], user, lines);
                    db::Query q(*workstations[i]);
                    q.sql(QStringLiteral(
                        "SELECT concepto, cantidad FROM ahorro_tmp WHERE id_usuario = :u ORDER BY orden"));
                    q.param(":u", user).open();
                    for (; !q.eof(); q.next()) read[i] << q.field("concepto").str() + "=" + q.field("cantidad").str();
                } catch (const db::Error& e) {
                    errors[i] = e.message();
                }
            });
        for (auto& h : threads) h.join();
        for (int i = 0; i < 2; ++i) {
            const QString user = QString::number(1000 + 2 * par + i);
            // A thread that failed counts as a failure and not also as foreign lines, since its
            // list may be incomplete.
            if (!errors[i].isEmpty()) {
                ++failures;
                if (firstError.isEmpty()) firstError = errors[i];
            } else if (read[i]
                       != QStringList{
                           QStringLiteral("A %1=%2").arg(user, platform::Money::fromCents(100 + i).plain()),
                           QStringLiteral("B %1=%2").arg(user, platform::Money::fromCents(200 + i).plain())}) {
                ++foreign;
            }
        }
    }
    EXPECT_EQ(failures, 0) << firstError.toStdString();
    EXPECT_EQ(foreign, 0);
    // 200 rounds of two users with two lines each make 800 rows, so no writer removed another
    // user's lines.
    EXPECT_EQ(intValue(QStringLiteral("aulario_TST"), QStringLiteral("SELECT COUNT(*) FROM ahorro_tmp")), 800);
}

TEST(SavingsRules, AmountTexts)
{
    // An empty optional means the text is refused, which is different from an accepted zero.
    struct Case {
        const char* content;
        std::optional<qint64> cents;
        // The two parsers differ in one case here: a lone "." is zero for the savings capture and
        // refused for the cafeteria.
        std::optional<qint64> cafe;
    };
    // The upper limit lies between 9999999999.99, accepted as 999999999999 cents, and 10000000000,
    // refused. Such amounts do not fit in 32 bits.
    const Case cases[] = {
        {"0", 0, 0},
        {"0.0", 0, 0},
        {".", 0, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"12.5", 1250, 1250},
        {"7.", 700, 700},
        {".25", 25, 25},
        {"1.2.3", std::nullopt, std::nullopt},
        {"9999999999.99", 999999999999, 999999999999},
        {"10000000000", std::nullopt, std::nullopt},
        {"-5", std::nullopt, std::nullopt},
        {"5a", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto m = bank::capturedAmount(QString::fromUtf8(c.content));
        EXPECT_EQ(m.has_value(), c.cents.has_value()) << c.content;
        // The check above does not stop the test when it fails, so both sides are tested again
        // before they are dereferenced.
        if (m && c.cents) {
            EXPECT_EQ(m->cents(), *c.cents) << c.content;
        }
        const auto k = bank::cafeteriaAmount(QString::fromUtf8(c.content));
        EXPECT_EQ(k.has_value(), c.cafe.has_value()) << c.content;
        if (k && c.cafe) {
            EXPECT_EQ(k->cents(), *c.cafe) << c.content;
        }
    }
}

TEST_F(Savings, GroupListAndDialogKeys)
{
    Tf_ahorro_captura* f = openForm(f_ahorro_captura);
    // Groups of inactive levels are not offered; the id list runs parallel.
    QStringList groups;
    for (int i = 0; i < f->cmbGrupo->count(); ++i) groups << f->cmbGrupo->itemText(i);
    EXPECT_EQ(groups, (QStringList{"SELECCIONAR", "PRIMERO A PRIMARIA", "PRIMERO B PRIMARIA", "SEGUNDO A PRIMARIA",
                                   "PRIMERO A SECUNDARIA"}));
    EXPECT_FALSE(f->btnGuardar->isEnabled());
    // With the first entry, "SELECCIONAR", still chosen, the double click has to answer with a
    // message instead of the amount dialog.
    f->gDblClickCell();
    EXPECT_TRUE(messages.last("Seleccione un grupo"));

    // A group without students: headers and one empty row, nothing to save.
    f->cmbGrupo->setCurrentIndex(4);
    f->cmbGrupoChange();
    // Index 4 in the visible list is "PRIMERO A SECUNDARIA", and the same index in the id list has
    // to give that group's id.
    EXPECT_EQ(f->cmbGrupoID->currentText(), "200");
    EXPECT_EQ(f->g->rows(), 2);
    EXPECT_FALSE(f->btnGuardar->isEnabled());
    f->gDblClickCell();
    EXPECT_TRUE(messages.last("No existen registros"));

    f = screen();
    EXPECT_TRUE(f->btnGuardar->isEnabled());
    // The heading row and two students. The test stops here on a mismatch because the following
    // lines read rows 1 and 2.
    ASSERT_EQ(f->g->rows(), 3); // a dropped student is listed too
    // cell() takes the column first and then the row: this is the name in row 2, and the next line
    // is the amount in row 1.
    EXPECT_EQ(f->g->cell(1, 2), "NUÑEZ DIAZ JOSÉ");
    EXPECT_EQ(f->g->cell(2, 1), "0.00");

    struct Case {
        const char* keys;
        const char* cell;
    };
    // The cases run on the same row one after another, so each also shows that new typing replaces
    // the earlier amount: "3x" after 15.50 gives 3.00, with nothing left of the old text.
    const Case cases[] = {
        {"15.5\n", "15.50"},                                         // Enter commits
        {"3x", "3.00"},                                              // any other key commits what was typed
        {"0.0\n", "0.00"},   {".\n", "0.00"}, {"12.345\n", "12.34"}, // a third decimal cannot be typed
    };
    // Row 2 is checked after each entry as well, to show that an amount goes to the selected row
    // alone.
    for (const Case& c : cases) {
        capture(f, 1, QString::fromUtf8(c.keys));
        EXPECT_EQ(f->g->cell(2, 1), QString::fromUtf8(c.cell)) << c.keys;
        EXPECT_EQ(f->g->cell(2, 2), "0.00");
    }
    // An empty amount is refused and the dialog stays open.
    messages.clear();
    // Four backspaces are enough to empty "0.00", so Return meets an empty text. The row keeps its
    // earlier amount.
    capture(f, 2, QStringLiteral("\b\b\b\b\n"));
    EXPECT_TRUE(messages.last(ui::kBadAmount));
    EXPECT_EQ(f->g->cell(2, 2), "0.00");

    // Going back to the first entry has to empty the grid and disable saving again, as with a
    // group that has no students.
    f->cmbGrupo->setCurrentIndex(0);
    f->cmbGrupoChange();
    EXPECT_EQ(f->g->rows(), 2);
    EXPECT_FALSE(f->btnGuardar->isEnabled());
}

TEST_F(Savings, SaveWritesTheCapturedRowsAndOneLogRowOrNothing)
{
    Tf_ahorro_captura* f = screen();
    // All amounts are still zero, so the save is refused and not even a log row is written.
    f->btnGuardarClick();
    EXPECT_TRUE(messages.last("No hay cantidades por guardar."));
    EXPECT_EQ(intValue(QStringLiteral("aulario_TST"), QStringLiteral("SELECT COUNT(*) FROM log")), 0);

    capture(f, 2, QStringLiteral("40\n"));
    f->btnGuardarClick();
    EXPECT_TRUE(messages.last("Se guardo el ahorro."));
    // In a SELECT list "fecha = CURDATE()" is a comparison that yields 1 when the deposit is dated
    // today, so the expected text needs no date. Student 1, left at zero, gets no row.
    EXPECT_EQ(
        schoolRows(QStringLiteral("SELECT id_alumno, fecha = CURDATE(), cantidad, ciclo_escolar FROM ahorro_captura")),
        QStringList{"2|1|40.00|2026-2027"});
    EXPECT_EQ(schoolRows(QStringLiteral("SELECT usuario, modulo, documento, tipo_mov FROM log")),
              QStringList{"banco|Catalogo Captura de Ahorro|PRIMERO A PRIMARIA|ALTAS"});
    // A successful save sets the amounts back to zero, so a second click would not store them
    // twice.
    EXPECT_EQ(f->g->cell(2, 2), "0.00");

    // A failure in the log leaves no row and the amounts on screen.
    capture(f, 1, QStringLiteral("10\n"));
    capture(f, 2, QStringLiteral("20\n"));
    // The trigger makes every insert into the log fail, which forces the save to fail although the
    // amounts themselves are valid.
    schoolSql(QStringLiteral("CREATE TRIGGER falla_log BEFORE INSERT ON log FOR EACH ROW "
                             "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falla inyectada';"));
    EXPECT_THROW(f->btnGuardarClick(), db::Error);
    schoolSql(QStringLiteral("DROP TRIGGER falla_log;"));
    // The one row is from the first save; the 10.00 and 20.00 were rolled back.
    EXPECT_EQ(intValue(QStringLiteral("aulario_TST"), QStringLiteral("SELECT COUNT(*) FROM ahorro_captura")), 1);
    EXPECT_EQ(f->g->cell(2, 1), "10.00");
    EXPECT_EQ(f->g->cell(2, 2), "20.00");
    // A transaction left open here would take in the statements of the next save.
    EXPECT_FALSE(dm->CONEXION_COLEGIO.inTransaction());
    // With the trigger gone, the same amounts are saved from the screen without being typed again.
    f->btnGuardarClick();
    EXPECT_EQ(schoolRows(QStringLiteral("SELECT id_alumno, cantidad FROM ahorro_captura ORDER BY id")),
              (QStringList{"2|40.00", "1|10.00", "2|20.00"}));

    // Without the right nothing is asked of the database.
    sql(QStringLiteral("UPDATE permisos_catalogos SET nuevo = '0';"), QStringLiteral("kvr"));
    capture(f, 1, QStringLiteral("5\n"));
    f->btnGuardarClick();
    EXPECT_TRUE(messages.last("No tiene permiso para dar de alta"));
    // Still the three rows of the earlier saves; the 5.00 was not stored.
    EXPECT_EQ(intValue(QStringLiteral("aulario_TST"), QStringLiteral("SELECT COUNT(*) FROM ahorro_captura")), 3);
}

// The save ended once by the server as a deadlock's victim runs again whole:
// its rows and its log row once, told as saved.
TEST_F(Savings, ASaveEndedByADeadlockRunsAgainWhole)
{
    Tf_ahorro_captura* f = screen();
    capture(f, 1, QStringLiteral("10\n"));
    capture(f, 2, QStringLiteral("20\n"));
    {
        // The inner block ends this object's life before the results are checked.
        testsupport::ForcedDeadlock deadlock(QStringLiteral("aulario_TST"), QStringLiteral("ahorro_captura"),
                                             QStringLiteral("INSERT"));
        EXPECT_EQ(deadlock.around([f] { f->btnGuardarClick(); }), 1) << "the save met one deadlock";
    }
    EXPECT_TRUE(messages.last("Se guardo el ahorro."));
    // InnoDB rolls back the victim's whole transaction, so repeating just the failed insert could
    // lose an earlier row. Both amounts present once shows that the save was repeated from its
    // start.
    EXPECT_EQ(schoolRows(QStringLiteral("SELECT id_alumno, cantidad FROM ahorro_captura ORDER BY id")),
              (QStringList{"1|10.00", "2|20.00"}));
    EXPECT_EQ(schoolRows(QStringLiteral("SELECT modulo, documento FROM log")),
              QStringList{"Catalogo Captura de Ahorro|PRIMERO A PRIMARIA"});
    EXPECT_FALSE(dm->CONEXION_COLEGIO.inTransaction());
}

// Fixture for the query form, with deposits placed on the edges that matter: two cycles, both ends
// of a date range and a student who changed group.
class SavingsReport : public CampusTest {
protected:
    void SetUp() override
    {
        CampusTest::SetUp();
        // Student 1 changed from group 100 to 110 during the cycle: all of his
        // savings count under his current group and level.
        schoolSql(QStringLiteral("UPDATE alumnos SET id_grupo = 110, id_grado = 11 WHERE matricula = 1;"
                                 "INSERT INTO ahorro_captura (id_alumno, fecha, cantidad, ciclo_escolar) VALUES"
                                 " (1, '2026-09-01', 100.00, '2026-2027'), (1, '2026-09-30', 50.50, '2026-2027'),"
                                 " (2, '2026-09-15', 1000.00, '2026-2027'), (2, '2026-08-31', 7.00, '2026-2027'),"
                                 " (2, '2025-10-01', 30.00, '2025-2026'), (3, '2026-10-01', 5.00, '2026-2027');"));
    }
    // Filter 0 is by level, 1 by group, 2 by student and 3 by date; kind 0 is simple and 1
    // detailed. The filter's handler runs before the kind is set because it may change the kind
    // itself. A negative kind keeps what the handler chose.
    Tf_ahorro_consulta* queryForm(int filter, int kind)
    {
        Tf_ahorro_consulta* f = openForm(f_ahorro_consulta);
        f->cmbCiclo->setCurrentIndex(f->cmbCiclo->findText(QStringLiteral("2026-2027")));
        f->rdFiltro->setItemIndex(filter);
        f->rdFiltroClick();
        if (kind >= 0) f->rdTipo->setItemIndex(kind);
        return f;
    }
};

TEST_F(SavingsReport, TheSixVariants)
{
    // The form's cycle list has to contain "2026-2027" when queryForm() looks it up, so the cycles
    // go in before any form is opened.
    sql(QStringLiteral("INSERT INTO cat_ciclos (ciclo) VALUES ('2025-2026'), ('2026-2027');"),
        QStringLiteral("aulario"));
    // The labels are compared with "concepto" in simple reports and with "etiqueta" in detailed
    // ones.
    struct Case {
        const char* name;
        int filter, kind;
        QStringList labels, lines, totals;
    };
    // PRIMARIA adds 100.00 + 50.50 + 1000.00 + 7.00 + 5.00 = 1162.50; the 30.00 of the other cycle
    // stays out. By group, SEGUNDO A holds 150.50 of student 1 plus 5.00 of student 3, that is
    // 155.50. Detail by level lists single deposits, detail by group one sum per student, and
    // places without savings show a zero line.
    const Case cases[] = {
        {"NIVEL - SENCILLO", 0, 0, {"PRIMARIA", "SECUNDARIA"}, {"1162.50", "0.00"}, {"TOTAL:  $1162.50"}},
        {"GRUPO - SENCILLO",
         1,
         0,
         {"PRIMERO A PRIMARIA", "PRIMERO B PRIMARIA", "SEGUNDO A PRIMARIA", "PRIMERO A SECUNDARIA"},
         {"1007.00", "0.00", "155.50", "0.00"},
         {"TOTAL:  $1162.50"}},
        {"NIVEL - DETALLADO",
         0,
         1,
         {"PRIMARIA", "SECUNDARIA"},
         {"$7.00 ", "$100.00 ", "$1,000.00 ", "$50.50 ", "$5.00 ", "$0.00 "},
         {"1,162.50", "0.00"}},
        {"GRUPO - DETALLADO",
         1,
         1,
         {"PRIMERO A PRIMARIA", "PRIMERO B PRIMARIA", "SEGUNDO A PRIMARIA", "PRIMERO A SECUNDARIA"},
         {"$1,007.00 ", "$0.00 ", "$150.50 ", "$5.00 ", "$0.00 "},
         {"1,007.00", "0.00", "155.50", "0.00"}},
    };
    for (const Case& c : cases) {
        previews.docs.clear();
        Tf_ahorro_consulta* f = queryForm(c.filter, c.kind);
        f->btnImprimirClick();
        // Stops the test if no document was produced, since back() on an empty list is undefined.
        ASSERT_EQ(previews.docs.size(), 1u) << c.name;
        const report::Document& d = previews.docs.back();
        EXPECT_EQ(d.texts("reportePor"), QStringList{QStringLiteral("REPORTE POR: ") + c.name});
        EXPECT_EQ(d.texts("cycle"), QStringList{"CICLO: 2026-2027"}) << c.name;
        EXPECT_EQ(d.title, "Reporte de Ahorro Escolar") << c.name << ": the preview window's title";
        if (c.kind == 0) {
            EXPECT_EQ(d.texts("concepto"), c.labels) << c.name;
            EXPECT_EQ(d.texts("cantidad"), c.lines) << c.name;
            // The screen's grid shows the same totals, and the user's scratch rows hold them.
            EXPECT_EQ(f->g->cell(2, 1), c.lines.at(0));
            EXPECT_EQ(intValue(QStringLiteral("aulario_TST"),
                               QStringLiteral("SELECT COUNT(*) FROM ahorro_tmp WHERE id_usuario = '1'")),
                      c.labels.size());
        } else {
            EXPECT_EQ(d.texts("etiqueta"), c.labels) << c.name;
            EXPECT_EQ(d.texts("cantidad"), c.lines) << c.name;
        }
        EXPECT_EQ(d.texts("total"), c.totals) << c.name;
    }
    // "Grupo" + "Detallado" dates a student's line with his latest deposit.
    EXPECT_EQ(previews.docs.back().texts("fdeposito").value(2), platform::shortDate(QDate(2026, 9, 30)));
    // Detailed prints leave no scratch rows of the user.
    EXPECT_EQ(intValue(QStringLiteral("aulario_TST"), QStringLiteral("SELECT COUNT(*) FROM ahorro_tmp")), 0);

    // "Alumno": every cycle's deposits, the student picked in the search.
    previews.docs.clear();
    Tf_ahorro_consulta* f = queryForm(2, -1);
    // No kind was passed, so the detailed one was chosen by the filter's handler.
    EXPECT_EQ(f->rdTipo->itemIndex(), 1);
    f->btnImprimirClick();
    EXPECT_TRUE(messages.last("Seleccione al alumno."));
    testsupport::ModalScript modal;
    // Plays the user in the search dialog: it selects the second student and double-clicks, which
    // has to bring the id and name back to the form.
    modal.on(QStringLiteral("f_busqueda_alumnos"), [](QDialog& d) {
        auto* b = static_cast<Tf_busqueda_alumnos*>(&d);
        b->FormShow();
        b->grid_alumnos->setRow(2);
        b->grid_alumnosDblClick();
        return 1;
    });
    f->btnAlumnoClick();
    EXPECT_FALSE(f->buscar_alumno);
    EXPECT_EQ(f->lblID->text(), "2");
    EXPECT_EQ(f->tMatricula->text(), "NUÑEZ DIAZ JOSÉ");
    f->btnImprimirClick();
    // A single document also shows that the print refused for lack of a student opened no preview.
    ASSERT_EQ(previews.docs.size(), 1u);
    EXPECT_EQ(previews.docs[0].texts("etiqueta"), QStringList{"NUÑEZ DIAZ JOSÉ"});
    // The deposits come in date order across cycles: October 2025, then August and September 2026,
    // adding up to 1,037.00.
    EXPECT_EQ(previews.docs[0].texts("cantidad"), (QStringList{"$30.00 ", "$7.00 ", "$1,000.00 "}));
    EXPECT_EQ(previews.docs[0].texts("total"), QStringList{"1,037.00"});
    // Enter on a typed matricula puts the name in its place.
    f->tMatricula->setText(QStringLiteral("3"));
    f->tMatriculaKeyPress();
    EXPECT_EQ(f->tMatricula->text(), "RUIZ SOTO LUIS");

    // "Fecha": both ends of the range included, one block per student.
    previews.docs.clear();
    f = queryForm(3, -1);
    // Both limits are deposit days: 7.00 on 31 August and 50.50 on 30 September would be missing
    // if either end were left out. The 5.00 of 1 October falls outside.
    f->DateTimePicker1->setDate(QDate(2026, 8, 31));
    f->DateTimePicker2->setDate(QDate(2026, 9, 30));
    f->btnImprimirClick();
    ASSERT_EQ(previews.docs.size(), 1u);
    const report::Document& d = previews.docs[0];
    EXPECT_EQ(d.texts("nombre"), (QStringList{"PEREZ LOPEZ ANA", "NUÑEZ DIAZ JOSÉ"}));
    EXPECT_EQ(d.texts("grupo"), (QStringList{"SEGUNDO A PRIMARIA", "PRIMERO A PRIMARIA"}));
    EXPECT_EQ(d.texts("cantidad"), (QStringList{"100.00 ", "50.50 ", "7.00 ", "1,000.00 "}));
    EXPECT_EQ(d.texts("total"), (QStringList{"TOTAL:  $150.50", "TOTAL:  $1,007.00"}));
    // A range without deposits prints nothing and says nothing.
    previews.docs.clear();
    messages.clear();
    // January 2027 has no deposits. The messages were cleared just before, so the empty list below
    // speaks for this print alone.
    f->DateTimePicker1->setDate(QDate(2027, 1, 1));
    f->DateTimePicker2->setDate(QDate(2027, 1, 31));
    f->btnImprimirClick();
    EXPECT_TRUE(previews.docs.empty());
    EXPECT_TRUE(messages.messages.empty());
}

} // namespace
