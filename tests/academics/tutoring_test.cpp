/*
 * Drives the tutoring screens through their click handlers and checks the outcome in the database,
 * the widgets and the recorded messages. The Tutoring fixture adds staff and students and shows
 * the assignment screen; TutoringReport goes on from there with a stored assignment loaded into
 * the monthly report screen. Search dialogs are answered by scripts, which must be queued before
 * the click that opens the dialog, and confirmations take their reply from msgs.answers. Both
 * screens use the same assignment search, so the tests also check that a choice reaches just the
 * screen that asked.
 */
#include "academics/frm_busqueda_maestros.h"
#include "academics/frm_busqueda_maestros_de_tutorias.h"
#include "academics/frm_informe_tutorias.h"
#include "academics/frm_maestros_de_tutorias.h"
#include "platform/report/render.h"
#include "students/alumnos_fixture.h"
#include "students/frm_busqueda_alumnos.h"
#include "support/documents.h"
#include "support/printers.h"
#include <QCoreApplication>
#include <QKeyEvent>

using namespace studenttest;
using namespace testsupport;

namespace {

Tf_maestros_de_tutorias* fa() { return f_maestros_de_tutorias; }
Tf_informe_tutorias* fi() { return f_informe_tutorias; }

// Picks the row whose column `col` holds `text` and double-clicks it.
template <class Dialog> ModalScript::Action pickRow(int col, const QString& text)
{
    // The script runs later, when the dialog opens, so the column and text are captured by value.
    return [col, text](QDialog& d) {
        // The cast is unchecked: Dialog has to be the class of the form whose name the script is
        // queued under.
        auto& b = static_cast<Dialog&>(d);
        // The student search names its grid differently from the others, so the member is chosen
        // at compile time; a plain if would not compile for either kind of dialog.
        auto* g = [&b]() {
            if constexpr (std::is_same_v<Dialog, Tf_busqueda_alumnos>)
                return b.grid_alumnos;
            else
                return b.grid1;
        }();
        // Row 0 is the heading. Should several rows match, the last one stays selected, so tests
        // pick by a value found in one row.
        for (int r = 1; r < g->rows(); ++r)
            if (g->cell(col, r) == text) g->setRow(r);
        // Without a match the grid keeps its former row, and this reports it instead of letting
        // the wrong row pass as the choice.
        EXPECT_EQ(g->cell(col, g->row()), text);
        if constexpr (std::is_same_v<Dialog, Tf_busqueda_alumnos>)
            b.grid_alumnosDblClick();
        else
            b.grid1DblClick();
        return b.result();
    };
}

// Base for the tests of both screens: staff of type 3 serve as tutors and type 2 as advisers, and
// the assignments table is reached directly by its helpers.
class Tutoring : public School {
protected:
    void SetUp() override
    {
        School::SetUp();
        sql("INSERT INTO empleados (id, tipo_empleado, nombre, ap_paterno, ap_materno) VALUES"
            " (1, 3, 'LAURA', 'PEREZ', 'GOMEZ'), (2, 2, 'MARIO', 'DIAZ', 'RUIZ'), (3, 2, 'ROSA', 'LUNA', 'SOL'),"
            " (4, 3, 'IVAN', 'MORA', 'VEGA');"
            "INSERT INTO alumnos (matricula, apellidop, apellidom, nombres, id_nivel, id_grado, id_grupo) VALUES"
            " (101, 'GARCIA', 'LOPEZ', 'ANA', 2, 2, 2), (102, 'RUIZ', 'PAZ', 'LUIS', 2, 2, 2),"
            " (103, 'SOTO', 'MAR', 'EVA', 2, 2, 2)");
        // The ids are emptied before the form is shown, so that a test begins with nothing
        // selected on either screen.
        fi()->modulo.clear();
        fi()->id_tutores.clear();
        fa()->id_tutores.clear();
        ui::showModal(*fa()); // FormShow as the menu opens it
    }
    // An assignment row written as another workstation would.
    static QString addAssignment(const char* cycle, const char* tutor, const char* advisor, const char* subject)
    {
        db::Query q(dm->CONEXION_COLEGIO);
        q.sql("INSERT INTO maestros_tutorias (ciclo_escolar, tutor, asesor, asignatura) VALUES (:c, :t, :a, :s)");
        q.param(":c", cycle).param(":t", tutor).param(":a", advisor).param(":s", subject).exec();
        // Given as text, because it is compared with grid cells and with id_tutores.
        return QString::number(q.lastInsertId());
    }
    // One string per row, in order of creation. CONCAT_WS skips NULLs, so a NULL column would show
    // as a missing part, not as an empty one.
    static QStringList assignments()
    {
        db::Query q(dm->CONEXION_COLEGIO);
        q.sql("SELECT CONCAT_WS('|', ciclo_escolar, tutor, asesor, asignatura) FROM maestros_tutorias "
              "ORDER BY idtutorias")
            .open();
        QStringList l;
        for (; !q.eof(); q.next()) l << q.field(0).str();
        return l;
    }
    // Writes the names straight into the labels, skipping the searches; the school cycle stays as
    // the combo has it.
    static void fill(const char* tutor, const char* advisor, const char* subject)
    {
        fa()->ltutor->setText(QString::fromUtf8(tutor));
        fa()->lasesor->setText(QString::fromUtf8(advisor));
        fa()->tasignatura->setText(QString::fromUtf8(subject));
    }
    ModalScript modal;
};

// What may not repeat is the cycle, adviser and subject together; the tutor does not count. The
// rule is tried on a new row, on a row written behind the screen's back and on an update.
TEST_F(Tutoring, AssignmentsAreUniqueOnInsertUpdateAndAcrossWorkstations)
{
    QStringList cycles = comboItems(fa()->Combociclo_escolar);
    // Sorted because the order of the list is not what is being checked here.
    cycles.sort();
    EXPECT_EQ(cycles, (QStringList{"2025-2026", "2026-2027", "2027-2028"}));
    EXPECT_EQ(fa()->Combociclo_escolar->currentText(), "2026-2027");
    modal.on("f_busqueda_maestros", pickRow<Tf_busqueda_maestros>(0, "1"));
    fa()->btutorClick();
    modal.on("f_busqueda_maestros", pickRow<Tf_busqueda_maestros>(0, "2"));
    fa()->basesorClick();
    // No script is queued for this third search.
    fa()->basesorClick(); // left without a choice: the adviser stays
    EXPECT_EQ(fa()->ltutor->text(), "LAURA PEREZ GOMEZ");
    EXPECT_EQ(fa()->lasesor->text(), "MARIO DIAZ RUIZ");
    fa()->tasignatura->setText("MATEMATICAS");
    fa()->btnAltasClick();
    EXPECT_TRUE(msgs.last("Guardado con Éxito"));
    // A successful save empties the form, while the refusals below leave the entries in place to
    // be corrected.
    EXPECT_TRUE(fa()->ltutor->text().isEmpty());
    EXPECT_EQ(assignments(), (QStringList{"2026-2027|LAURA PEREZ GOMEZ|MARIO DIAZ RUIZ|MATEMATICAS"}));

    // Another tutor does not make it another assignment.
    fill("IVAN MORA VEGA", "MARIO DIAZ RUIZ", "MATEMATICAS");
    fa()->btnAltasClick();
    EXPECT_TRUE(msgs.last("La asignacion ya esta registrada"));
    EXPECT_EQ(msgs.messages.back().title, "Tutorías");
    EXPECT_EQ(msgs.messages.back().icon, ui::Icon::Error);
    EXPECT_EQ(fa()->ltutor->text(), "IVAN MORA VEGA");

    // Another workstation saved the pair first.
    addAssignment("2026-2027", "X", "ROSA LUNA SOL", "ESPAÑOL");
    fill("IVAN MORA VEGA", "ROSA LUNA SOL", "ESPAÑOL");
    fa()->btnAltasClick();
    EXPECT_TRUE(msgs.last("La asignacion ya esta registrada"));

    // Turning the second assignment into the first is refused as well.
    fa()->btnlimpiarClick();
    // Column 3 of this grid holds the adviser, and ROSA LUNA SOL is in one row only.
    modal.on("f_busqueda_maestros_de_tutorias", pickRow<Tf_busqueda_maestros_de_tutorias>(3, "ROSA LUNA SOL"));
    fa()->bbuscarClick();
    EXPECT_TRUE(fa()->btnActualizar->isEnabled());
    EXPECT_EQ(fa()->tasignatura->text(), "ESPAÑOL");
    fa()->lasesor->setText("MARIO DIAZ RUIZ");
    fa()->tasignatura->setText("MATEMATICAS");
    fa()->btnActualizarClick();
    EXPECT_TRUE(msgs.last("La asignacion ya esta registrada"));
    // The refused update leaves the row loaded, so changing just the subject is enough: MARIO DIAZ
    // RUIZ with CIENCIAS is a new combination.
    fa()->tasignatura->setText("CIENCIAS");
    fa()->btnActualizarClick();
    EXPECT_TRUE(msgs.last("Guardado con Éxito"));
    // Still two rows, the second with its tutor X: the update changed the loaded row and did not
    // add one.
    EXPECT_EQ(assignments(), (QStringList{"2026-2027|LAURA PEREZ GOMEZ|MARIO DIAZ RUIZ|MATEMATICAS",
                                          "2026-2027|X|MARIO DIAZ RUIZ|CIENCIAS"}));
}

// A teacher whose whole name is as long as the staff record allows (212
// letters here) is stored whole as tutor and as adviser (9 a teacher, 10 an
// adviser of the same name).
TEST_F(Tutoring, AWholeNameAsLongAsTheStaffRecordHoldsIsStoredWhole)
{
    // The name repeats 16 letters six times, 96, cut to 90; the surname repeats 7 letters nine
    // times, 63, cut to 60. Neither cut ends in a space, so trimming removes nothing and the whole
    // is 90 + 1 + 60 + 1 + 60 = 212.
    const QString given = QString(QStringLiteral("MARÍA GUADALUPE ")).repeated(6).left(90).trimmed();
    const QString surname = QString(QStringLiteral("ZÚÑIGA ")).repeated(9).left(60).trimmed();
    sql(QStringLiteral("INSERT INTO empleados (id, tipo_empleado, nombre, ap_paterno, ap_materno) VALUES "
                       "(9, 3, '%1', '%2', '%2'), (10, 2, '%1', '%2', '%2')")
            .arg(given, surname));
    const QString whole = given + ' ' + surname + ' ' + surname;
    ASSERT_EQ(whole.size(), 212);
    // Picked by id, since both staff rows carry the same name.
    modal.on("f_busqueda_maestros", pickRow<Tf_busqueda_maestros>(0, "9"));
    fa()->btutorClick();
    modal.on("f_busqueda_maestros", pickRow<Tf_busqueda_maestros>(0, "10"));
    fa()->basesorClick();
    fa()->tasignatura->setText("MATEMATICAS");
    fa()->btnAltasClick();
    EXPECT_TRUE(msgs.last("Guardado con Éxito")) << msgs.texts().join('|').toStdString();
    EXPECT_EQ(assignments(), (QStringList{"2026-2027|" + whole + '|' + whole + "|MATEMATICAS"}));
}

TEST_F(Tutoring, ChecksRightsAndDeletion)
{
    struct Case {
        const char* tutor;
        const char* advisor;
        const char* subject;
        const char* msg;
    };
    // Each row leaves out one field; the subject of three spaces shows that blanks count as empty.
    const Case cases[] = {
        {"", "MARIO DIAZ RUIZ", "MATEMATICAS", "El tutor no puede estar vacío"},
        {"LAURA PEREZ GOMEZ", "", "MATEMATICAS", "El Asesor no puede estar vacío"},
        {"LAURA PEREZ GOMEZ", "MARIO DIAZ RUIZ", "   ", "La asignatura no puede estar vacía"},
    };
    for (const Case& c : cases) {
        fill(c.tutor, c.advisor, c.subject);
        fa()->btnAltasClick();
        EXPECT_TRUE(msgs.last(QString::fromUtf8(c.msg))) << c.msg;
        EXPECT_EQ(msgs.messages.back().title, "Tutorías");
    }
    // The form is complete from here on, so the refusals that follow come from the rights alone.
    setCatalogueRights("0", "1", "0");
    fill("LAURA PEREZ GOMEZ", "MARIO DIAZ RUIZ", "MATEMATICAS");
    fa()->btnAltasClick();
    EXPECT_TRUE(msgs.last("No tiene permiso para dar de alta"));
    EXPECT_TRUE(assignments().isEmpty());

    // Written directly to the table, because the screen may not add now; searching and loading
    // still work without those rights.
    addAssignment("2026-2027", "LAURA PEREZ GOMEZ", "MARIO DIAZ RUIZ", "MATEMATICAS");
    modal.on("f_busqueda_maestros_de_tutorias", pickRow<Tf_busqueda_maestros_de_tutorias>(3, "MARIO DIAZ RUIZ"));
    fa()->bbuscarClick();
    fa()->btnBajasClick();
    EXPECT_TRUE(msgs.last("No tiene permiso para dar de baja"));
    // The new rights apply at the next click, with the same assignment still loaded.
    setCatalogueRights("1", "1", "1");
    // Answering no must change nothing: the row, the loaded adviser and the delete button all
    // remain.
    msgs.answers = {false};
    fa()->btnBajasClick();
    EXPECT_TRUE(msgs.last("¿Desea Eliminar el Registro?"));
    EXPECT_EQ(assignments().size(), 1);
    EXPECT_EQ(fa()->lasesor->text(), "MARIO DIAZ RUIZ");
    EXPECT_TRUE(fa()->btnBajas->isEnabled());
    msgs.answers = {true};
    fa()->btnBajasClick();
    EXPECT_TRUE(msgs.last("Registro Eliminado con Éxito"));
    EXPECT_TRUE(assignments().isEmpty());
    // With its row gone, nothing is loaded any more that could be deleted.
    EXPECT_FALSE(fa()->btnBajas->isEnabled());
}

TEST_F(Tutoring, SearchFiltersAndAnswersTheScreenThatAsked)
{
    const QString a1 = addAssignment("2026-2027", "LAURA PEREZ GOMEZ", "MARIO DIAZ RUIZ", "MATEMATICAS");
    const QString a2 = addAssignment("2025-2026", "IVAN MORA VEGA", "ROSA LUNA SOL", "ESPAÑOL");
    modal.on("f_busqueda_maestros_de_tutorias", [](QDialog& d) {
        auto& b = static_cast<Tf_busqueda_maestros_de_tutorias&>(d);
        // Row counts include the heading: 3 for two assignments, then 2 once the filter leaves
        // one.
        EXPECT_EQ(b.grid1->rows(), 3);
        b.tbusqueda->setText("LUNA");
        // setText does not emit textEdited, which Qt keeps for the user's typing, so the signal is
        // sent by hand to run the filter.
        emit b.tbusqueda->textEdited("LUNA");
        EXPECT_EQ(b.grid1->rows(), 2);
        EXPECT_EQ(b.grid1->cell(4, 1), "ESPAÑOL");
        b.bsalirClick();
        return b.result();
    });
    fa()->bbuscarClick();
    EXPECT_TRUE(fa()->id_tutores.isEmpty());

    // The report screen asks this time: it takes a2 with its cycle, adviser and tutor, and the
    // assignment screen must stay empty.
    modal.on("f_busqueda_maestros_de_tutorias", pickRow<Tf_busqueda_maestros_de_tutorias>(0, a2));
    fi()->bbuscarClick();
    EXPECT_TRUE(fi()->modulo.isEmpty());
    EXPECT_EQ(fi()->id_tutores, a2);
    EXPECT_EQ(fi()->lciclo_escolar->text(), "2025-2026");
    EXPECT_EQ(fi()->lasesor->text(), "ROSA LUNA SOL");
    EXPECT_EQ(fi()->ttutor->text(), "IVAN MORA VEGA");
    EXPECT_TRUE(fa()->id_tutores.isEmpty());

    modal.on("f_busqueda_maestros_de_tutorias", pickRow<Tf_busqueda_maestros_de_tutorias>(0, a1));
    fa()->bbuscarClick();
    EXPECT_EQ(fa()->id_tutores, a1);
    EXPECT_EQ(fa()->lasesor->text(), "MARIO DIAZ RUIZ");
    // The second search, asked from the assignment screen, must not replace what the report
    // already shows.
    EXPECT_EQ(fi()->id_tutores, a2);
}

// Starts with the report screen shown and one assignment loaded through the search, as a user
// would reach it.
class TutoringReport : public Tutoring {
protected:
    void SetUp() override
    {
        Tutoring::SetUp();
        // The cycle differs from the current one, 2026-2027, so a report that took its cycle from
        // the current year would show it in the printed heading.
        id = addAssignment("2025-2026", "LAURA PEREZ GOMEZ", "MARIO DIAZ RUIZ", "MATEMATICAS");
        ui::showModal(*fi());
        reopen();
    }
    // Loads the same assignment again through the search; tests call it after a save or a direct
    // change to the table.
    void reopen()
    {
        modal.on("f_busqueda_maestros_de_tutorias", pickRow<Tf_busqueda_maestros_de_tutorias>(0, id));
        fi()->bbuscarClick();
    }
    static void pickMonth(const char* m) { choose(fi()->Combomes, QString::fromLatin1(m), Qt::MatchExactly); }
    // Presses F1 in the additions memo and picks the student by enrolment. A null enrolment queues
    // no script, so the search ends without a choice. sendEvent returns after the key is handled,
    // so the memo can be read at once.
    void f1(const char* enrolment)
    {
        if (enrolment) modal.on("f_busqueda_alumnos", pickRow<Tf_busqueda_alumnos>(0, QLatin1String(enrolment)));
        QKeyEvent k(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QCoreApplication::sendEvent(fi()->Memo1, &k);
    }
    // A NULL comes back as <null>, which keeps it apart from an empty text. The row is found by
    // month alone, which is enough while a test stores one report per month. The column name is
    // put into the statement because names cannot be bound as parameters.
    static QString column(const char* col, const char* m = "Marzo")
    {
        return schoolValue(QStringLiteral("SELECT IFNULL(%1, '<null>') FROM informe_tutorias WHERE mes = '%2'")
                               .arg(QLatin1String(col), QLatin1String(m)));
    }
    // columns() and sections run in parallel, so an index in one is valid in the other. The
    // callers use the result unchecked: the name must be exactly one from that list.
    static QPlainTextEdit* section(const char* col)
    {
        const auto& c = Tf_informe_tutorias::columns();
        for (size_t i = 0; i < c.size(); ++i)
            if (QLatin1String(c[i]) == QLatin1String(col)) return fi()->sections[i];
        return nullptr;
    }
    QString id;
};

TEST_F(TutoringReport, StudentsTakenOnThroughF1)
{
    // Typing into the additions does nothing; students get in through the F1 search.
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(fi()->Memo1, &letter);
    EXPECT_TRUE(fi()->Memo1->toPlainText().isEmpty());
    f1("101");
    f1("102");
    f1(nullptr); // search left without a choice
    f1("103");
    // Compared to the letter, spacing included: one space after the first comma, two in the later
    // lines. The search without a choice adds neither a line nor a student to the count.
    EXPECT_EQ(fi()->Memo1->toPlainText(), "101, ANA GARCIA LOPEZ\n102,  LUIS RUIZ PAZ\n103,  EVA SOTO MAR");
    EXPECT_EQ(fi()->tnum_alumnos->text(), "3");

    // The checks, in order.
    struct Case {
        const char* tutor;
        bool monthChosen;
        bool additions;
        const char* msg;
    };
    const Case cases[] = {
        {"  ", true, true, "El tutor no puede estar vacío"},
        {"LAURA PEREZ GOMEZ", false, true, "El mes no puede estar vacío"},
        {"LAURA PEREZ GOMEZ", true, false, "Las altas no pueden estar vacias"},
    };
    // Kept aside, since the loop overwrites the memo.
    const QString additions = fi()->Memo1->toPlainText();
    for (const Case& c : cases) {
        fi()->ttutor->setText(QLatin1String(c.tutor));
        if (c.monthChosen)
            pickMonth("Marzo");
        else
            fi()->Combomes->setCurrentIndex(-1);
        // Set after the month, because choosing a month can reload the sections. The single space
        // stands for additions that are blank but not of zero length.
        fi()->Memo1->setPlainText(c.additions ? additions : QStringLiteral(" "));
        fi()->btnAltasClick();
        EXPECT_TRUE(msgs.last(QString::fromUtf8(c.msg))) << c.msg;
    }
    EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM informe_tutorias"), "0");
}

TEST_F(TutoringReport, SaveUpdateReloadPrintAndDelete)
{
    pickMonth("Marzo");
    EXPECT_TRUE(fi()->btnAltas->isEnabled());
    f1("101");
    // Each section gets its own column's name as text, so two sections swapped on saving, loading
    // or printing would show. comentarios2 is left out on purpose.
    for (const char* col :
         {"comentarios", "act_realizadas", "dificultades", "comentarios3", "asistencia_psicologia", "comentarios6",
          "propuestas_tutor", "comentarios5", "act_alternas", "comentarios8", "observaciones", "comentarios7"})
        section(col)->setPlainText(QStringLiteral("texto de ") + QLatin1String(col));
    fi()->btnAltasClick();
    EXPECT_TRUE(msgs.last("Guardado con Éxito"));
    EXPECT_EQ(column("num_alumnos"), "1");
    EXPECT_EQ(column("comentarios6"), "texto de comentarios6");
    // A section left blank is stored as an empty text, not as NULL, which would read <null> here.
    EXPECT_EQ(column("comentarios2"), "");

    // The same month again is refused by the key.
    reopen();
    pickMonth("Marzo");
    EXPECT_FALSE(fi()->btnAltas->isEnabled());
    EXPECT_EQ(section("comentarios8")->toPlainText(), "texto de comentarios8");
    // The handler is called although its button is disabled, so the refusal is seen to come from
    // the save itself.
    fi()->btnAltasClick();
    EXPECT_TRUE(msgs.last("La asesoria del mes seleccionado ya fue registrada"));

    // Only the alternative activities' comments change.
    section("comentarios8")->setPlainText("nuevo comentario alterno");
    fi()->btnActualizarClick();
    EXPECT_TRUE(msgs.last("Actualizado con Éxito"));
    EXPECT_EQ(column("comentarios8"), "nuevo comentario alterno");
    // Neighbouring comments are read back as well, since an update that wrote to the wrong column
    // would show there.
    EXPECT_EQ(column("comentarios3"), "texto de comentarios3");
    EXPECT_EQ(column("comentarios7"), "texto de comentarios7");

    // A NULL section shows empty, not what the screen held.
    sql("UPDATE informe_tutorias SET dificultades = NULL WHERE mes = 'Marzo'");
    reopen();
    pickMonth("Abril");
    // April has no report, so this text exists on the screen only; a load that skipped NULL
    // columns would leave it standing under March.
    section("dificultades")->setPlainText("de otro mes");
    pickMonth("Marzo");
    EXPECT_TRUE(section("dificultades")->toPlainText().isEmpty());

    // The handler collects the documents instead of showing them. It holds docs by reference, so
    // docs must outlive it.
    std::vector<report::Document> docs;
    const auto previous =
        report::setPreviewHandler([&](const report::Document& d, report::Zoom) { docs.push_back(d); });
    fi()->bimprimirClick();
    // Put back before the assertion, which may leave the test early.
    report::setPreviewHandler(previous);
    ASSERT_EQ(docs.size(), 1u);
    QStringList lines;
    for (const report::Page& p : docs[0].pages) lines += p.texts("linea");
    // A section prints as heading, text, an empty line, COMENTARIOS and its comment. The last
    // empty entry is comentarios2, never filled in.
    const QStringList expected{"* Altas(nombre completo y clave Nubra).-",
                               "101, ANA GARCIA LOPEZ",
                               "",
                               "COMENTARIOS",
                               "texto de comentarios",
                               "",
                               "* Actividades realizadas.-",
                               "texto de act_realizadas",
                               "COMENTARIOS",
                               ""};
    EXPECT_EQ(lines.mid(0, expected.size()), expected);
    // The comment columns are not numbered in the order of the sections: psychology goes with
    // comentarios6 and the alternative activities with comentarios8.
    const int psychology = int(lines.indexOf("* Asistencia al Depto de Psicología.-"));
    ASSERT_GE(psychology, 0);
    EXPECT_EQ(lines.mid(psychology, 4),
              (QStringList{"* Asistencia al Depto de Psicología.-", "texto de asistencia_psicologia", "COMENTARIOS",
                           "texto de comentarios6"}));
    const int alt = int(lines.indexOf("* Actividades alternas propuestas para el siguiente mes.-"));
    ASSERT_GE(alt, 0);
    // Counting from the heading, 1 is the text, 2 is COMENTARIOS and 3 is the comment, which must
    // be the updated one.
    EXPECT_EQ(lines.value(alt + 3), "nuevo comentario alterno");
    EXPECT_EQ(lines.last(), "texto de comentarios7");
    const report::Page& p = docs[0].pages.at(0);
    for (const char* t : {"INFORME MENSUAL DE TUTORÍA", "CICLO ESCOLAR 2025-2026", "Mes: Marzo",
                          "Tutor: LAURA PEREZ GOMEZ", "Asesor: MARIO DIAZ RUIZ", "Num. alumnos: 1"})
        EXPECT_TRUE(p.contains(QString::fromUtf8(t))) << t;

    // Declining keeps the report stored and the month chosen, so the second click below deletes
    // the same report.
    msgs.answers = {false};
    fi()->btnBajasClick();
    EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM informe_tutorias"), "1");
    EXPECT_TRUE(fi()->btnBajas->isEnabled());
    EXPECT_EQ(fi()->Combomes->currentText(), "Marzo");
    msgs.answers = {true};
    fi()->btnBajasClick();
    EXPECT_TRUE(msgs.last("Registro Eliminado con Éxito"));
    EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM informe_tutorias"), "0");
    // With the report deleted, printing ends in a notice instead of an empty document.
    fi()->bimprimirClick();
    EXPECT_TRUE(msgs.last("No existen datos para imprimir."));
}

// Paragraphs as long as a tutor writes them, up to what their columns hold,
// each typed without a new line: every letter reaches the preview and the PDF.
TEST_F(TutoringReport, LongParagraphsPrintEveryLetter)
{
    const struct {
        int length;
        const char* month;
    } cases[] = {{2000, "Marzo"}, {8000, "Abril"}, {65000, "Mayo"}};
    std::vector<report::Document> docs;
    const auto previous =
        report::setPreviewHandler([&](const report::Document& d, report::Zoom) { docs.push_back(d); });
    // Each length is saved under a month of its own, because a second report for the same month
    // would be refused.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " letters");
        reopen();
        pickMonth(c.month);
        // A report without additions is refused, so one student is needed even though the
        // paragraphs are what is tested.
        f1("101");
        // The two paragraphs have no letter in common, so what is printed of one cannot pass for
        // the other.
        const std::vector<testsupport::Typed> typed{
            {testsupport::typedText(c.length, QStringLiteral("bcdfgá"), false, unsigned(c.length)),
             QStringLiteral("bcdfgá")},
            {testsupport::typedText(c.length, QStringLiteral("hjklmé"), false, unsigned(c.length) + 1),
             QStringLiteral("hjklmé")}};
        section("comentarios")->setPlainText(typed[0].text);
        section("dificultades")->setPlainText(typed[1].text);
        fi()->btnAltasClick();
        ASSERT_TRUE(msgs.last("Guardado con Éxito"));
        // Loaded again so that what is printed comes from the stored report, which also shows a
        // paragraph cut short on saving.
        reopen();
        pickMonth(c.month);
        // Emptied in each round, so the count of one below speaks for this month alone.
        docs.clear();
        fi()->bimprimirClick();
        ASSERT_EQ(docs.size(), 1u);
        EXPECT_EQ(testsupport::typedLost(docs[0], typed, {}).toStdString(), "");
    }
    report::setPreviewHandler(previous);
}

} // namespace
