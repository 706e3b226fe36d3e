/*
 * Drives the advising-session screen and its list of saved files against a test school database,
 * with the dialogs answered by scripts and the messages caught in msgs. A test picks a student and
 * a teacher through the two search dialogs, fills in the other fields, and then saves, updates,
 * deletes or prints. Results are read back from the asesorias table, the audit log, the controls
 * and the captured report documents. The script for a dialog has to be registered before the call
 * that opens it. The forms are globals, so the fixture puts the advising form in a known state
 * before each test.
 */
#include "academics/frm_asesorias.h"
#include "academics/frm_busqueda_maestros.h"
#include "academics/frm_lista_asesorias.h"
#include "platform/db/column_widths.h"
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

// Reads the global pointer on each call, so nothing is kept from before the forms exist.
Tf_asesorias* advisingForm() { return f_asesorias; }
Tf_lista_asesorias* fl() { return f_lista_asesorias; }

// Builds the script for the student search: it selects the row whose first column holds the
// enrolment, double-clicks it and hands back the result that the double click left in the dialog.
ModalScript::Action pickStudent(const QString& enrolment)
{
    return [enrolment](QDialog& d) {
        auto& b = static_cast<Tf_busqueda_alumnos&>(d);
        // Row 0 holds the headings, so the search starts at 1. An enrolment that is not in the
        // grid leaves the current row as it was.
        for (int r = 1; r < b.grid_alumnos->rows(); ++r)
            if (b.grid_alumnos->cell(0, r) == enrolment) b.grid_alumnos->setRow(r);
        b.grid_alumnosDblClick();
        return b.result();
    };
}

// Students 101 and 102 in group "B" (id 6) of PRIMERO PRIMARIA, 103 in group "A"
// (id 2); teacher 2 and tutor 1.
class AdvisingSessions : public School {
protected:
    // The school's own set-up runs first because the students inserted here refer to its levels,
    // grades and groups; the form is shown last, when the data is in place.
    void SetUp() override
    {
        School::SetUp();
        // The two employees have different types, 3 and 2, and the tests pick both through the
        // teacher search, so that search has to offer either type.
        sql("INSERT INTO empleados (id, tipo_empleado, nombre, ap_paterno, ap_materno) VALUES"
            " (1, 3, 'LAURA', 'PEREZ', 'GOMEZ'), (2, 2, 'MARIO', 'DIAZ', 'RUIZ');"
            "INSERT INTO alumnos (matricula, apellidop, apellidom, nombres, id_nivel, id_grado, id_grupo) VALUES"
            " (101, 'GARCIA', 'LOPEZ', 'ANA', 2, 2, 6), (102, 'RUIZ', 'PAZ', 'LUIS', 2, 2, 6),"
            " (103, 'SOTO', 'MAR', 'EVA', 1, 1, 1)");
        // Printed on the report as "ESCUELA: COLEGIO PRUEBA", which ListLoadsFiltersAndPrints
        // looks for.
        sesion.nombre_colegio = QStringLiteral("COLEGIO PRUEBA");
        // The form is not created here, so a value left by an earlier test would otherwise carry
        // over into this one.
        advisingForm()->modulo.clear();
        ui::showModal(*advisingForm());
    }
    // Picks a student as a user does: the click opens the search dialog, and the script registered
    // just before it makes the choice.
    void chooseStudent(const char* enrolment)
    {
        modal.on("f_busqueda_alumnos", pickStudent(QLatin1String(enrolment)));
        advisingForm()->bbuscarClick();
    }
    // Picks a teacher by employee id, which is in the first column of the search grid. On the
    // advising form AdvSmoothButton2 opens this search, while the button of the same name on the
    // list prints.
    void pickTeacher(const char* id)
    {
        modal.on("f_busqueda_maestros", [id](QDialog& d) {
            auto& b = static_cast<Tf_busqueda_maestros&>(d);
            for (int r = 1; r < b.grid1->rows(); ++r)
                if (b.grid1->cell(0, r) == QLatin1String(id)) b.grid1->setRow(r);
            b.grid1DblClick();
            return b.result();
        });
        advisingForm()->AdvSmoothButton2Click();
    }
    // Fills in the required fields other than the student and the teacher, which each test
    // supplies itself. The date is fixed at 14 September 2026 so that the expected rows do not
    // depend on the day of the run.
    static void employeeFile(const char* notes = "OBSERVA")
    {
        advisingForm()->Edit4->setText("NO ENTREGA TAREAS");
        advisingForm()->Edit5->setText("PSICOLOGIA");
        advisingForm()->DateTimePicker1->setDate(QDate(2026, 9, 14));
        advisingForm()->Memo1->setPlainText("CITA CON PADRES");
        advisingForm()->Memo2->setPlainText("MATEMATICAS");
        advisingForm()->Memo3->setPlainText(QString::fromUtf8(notes));
    }
    // Returns one line per stored file, oldest id first, with the columns joined by bars, as in
    // "103|SOTO MAR EVA|LAURA PEREZ GOMEZ|2026-09-14|1|OBSERVA".
    static QStringList files()
    {
        db::Query q(dm->CONEXION_COLEGIO);
        // CONCAT_WS leaves out NULL arguments together with their separator, so a column that
        // became NULL would show up as a missing bar.
        q.sql("SELECT CONCAT_WS('|', matricula, alumno, maestro, fecha, grupo, observacion) FROM asesorias "
              "ORDER BY idasesorias")
            .open();
        QStringList l;
        for (; !q.eof(); q.next()) l << q.field(0).str();
        return l;
    }
    // Opens the list from the advising screen and double-clicks the row of the student's name.
    void checkSaved(const char* name)
    {
        modal.on("f_lista_asesorias", [name](QDialog& d) {
            auto& l = static_cast<Tf_lista_asesorias&>(d);
            // Column 3 of the list holds the student's name, and column 4 the teacher's.
            for (int r = 1; r < l.gridBusqueda->rows(); ++r)
                if (l.gridBusqueda->cell(3, r) == QLatin1String(name)) l.gridBusqueda->setRow(r);
            l.gridBusquedaDblClick();
            return l.result();
        });
        // Opening the list from this button matters: a double click loads the file into the
        // advising form only then, not when the list is opened on its own.
        advisingForm()->AdvSmoothButton1Click();
    }
    // Student 101's whole name as long as the student record allows (222
    // characters: both surnames of 60 and names of 100, a blank between each).
    QString longStudentName()
    {
        // Repeats the pattern up to the exact width. A blank in the last place is replaced by a
        // letter, since a trailing blank could be trimmed and the name would lose a character.
        const auto full = [](const QString& pattern, int width) {
            QString s = pattern.repeated(width).left(width);
            if (s.endsWith(u' ')) s[width - 1] = u'A';
            return s;
        };
        // The pattern has 7 characters, so 60 is eight repeats and the 4 letters "ZÚÑI"; the
        // maternal one has 14, so 60 is four repeats and "MONT".
        const QString paternal = full(QStringLiteral("ZÚÑIGA "), 60),
                      maternal = full(QStringLiteral("MONTES DE OCA "), 60);
        const QString given = full(QStringLiteral("MARÍA JOSÉ "), 100);
        // The arg call with three values replaces all the markers in one pass, so text put in by
        // one value is not searched for the next marker.
        sql(QStringLiteral(
                "UPDATE alumnos SET apellidop = '%1', apellidom = '%2', nombres = '%3' WHERE matricula = 101")
                .arg(paternal, maternal, given));
        return paternal + ' ' + maternal + ' ' + given;
    }
    // Opens the list, clicks its first file and prints it.
    void printFirstFileFromTheList()
    {
        modal.on("f_lista_asesorias", [](QDialog& d) {
            auto& l = static_cast<Tf_lista_asesorias&>(d);
            // Selecting the row is not enough: the click handler has to run before the print
            // button, which otherwise answers that there is nothing to print.
            l.gridBusqueda->setRow(1);
            l.gridBusquedaClick();
            l.AdvSmoothButton2Click();
            return l.result();
        });
        ui::showModal(*fl());
    }
    ModalScript modal;
};

// A text's letters without its blanks: a wrapped line ends where a blank was.
QString withoutBlanks(QString t) { return t.remove(u' '); }

// The lines of an item on one page, as one text without blanks.
QString printedWhole(const report::Page& p, const char* item)
{
    // The pieces of a wrapped text are joined in the order the page gives them. The expected text
    // must go through withoutBlanks too, or the two sides would differ at each blank.
    return withoutBlanks(p.texts(QLatin1String(item)).join(QString()));
}

// Follows the labels through three picks, then saves one file with a student from the search and
// one with a name typed by hand.
TEST_F(AdvisingSessions, StudentsPickedInTurnAndAFileSaved)
{
    chooseStudent("101");
    // modulo was empty before the search and has to be empty again after it.
    EXPECT_TRUE(advisingForm()->modulo.isEmpty());
    EXPECT_EQ(advisingForm()->Edit1->text(), "GARCIA LOPEZ ANA");
    EXPECT_EQ(advisingForm()->Edit3->text(), "6");
    EXPECT_EQ(advisingForm()->gradeGroupLabel->text(), "PRIMERO B");
    EXPECT_EQ(advisingForm()->lnivel->text(), "PRIMARIA");
    EXPECT_EQ(advisingForm()->lclave->text(), "101");
    EXPECT_EQ(advisingForm()->lciclo->text(), "2026-2027");
    // Students 101 and 102 share a group, so the group label cannot show whether the second pick
    // refreshed the screen. The wrong text put here can only disappear if lclave is written again.
    advisingForm()->lclave->setText("stale");
    chooseStudent("102"); // same group: the labels still follow the student
    EXPECT_EQ(advisingForm()->lclave->text(), "102");
    chooseStudent("103");
    EXPECT_EQ(advisingForm()->gradeGroupLabel->text(), "PRIMERO A");
    EXPECT_EQ(advisingForm()->lnivel->text(), "PREESCOLAR");

    // A pick made for another screen does not reach this one.
    modal.on("f_busqueda_alumnos", pickStudent("101"));
    // The search is shown directly, not through the advising form's button, so the form must keep
    // student 103 from the pick before.
    ui::showModal(*f_busqueda_alumnos);
    EXPECT_EQ(advisingForm()->Edit1->text(), "SOTO MAR EVA");

    pickTeacher("1");
    EXPECT_EQ(advisingForm()->Edit7->text(), "LAURA PEREZ GOMEZ");
    employeeFile();
    advisingForm()->btnAltasClick();
    EXPECT_TRUE(msgs.last("Expediente guardado !"));
    // The bar-separated 1 is the group of student 103, taken from the student record and not typed
    // on the screen.
    EXPECT_EQ(files(), (QStringList{"103|SOTO MAR EVA|LAURA PEREZ GOMEZ|2026-09-14|1|OBSERVA"}));
    EXPECT_EQ(auditLog(), (QStringList{"Catalogo Asesorias|103|ALTAS"}));
    // A successful save clears the form and sets the date back to today, so the next file starts
    // without the last student's data.
    EXPECT_TRUE(advisingForm()->Edit1->text().isEmpty());
    EXPECT_EQ(advisingForm()->DateTimePicker1->date(), QDate::currentDate());

    // A name typed without the search.
    advisingForm()->Edit1->setText("ALUMNO DE PASO");
    pickTeacher("2");
    employeeFile();
    advisingForm()->btnAltasClick();
    // Without the search there is no enrolment and no group: the line begins with a bar and has
    // two bars together before the remark. Both bars are present, so neither column is NULL.
    EXPECT_EQ(files().value(1), "|ALUMNO DE PASO|MARIO DIAZ RUIZ|2026-09-14||OBSERVA");
}

// A teacher whose whole name is as long as the staff record allows (212
// letters here) is stored whole in the file.
TEST_F(AdvisingSessions, AWholeTeacherNameAsLongAsTheStaffRecordHoldsIsStoredWhole)
{
    // The pattern has 16 characters; 90 is five repeats and the 10 characters "MARÍA GUAD", so the
    // cut does not end on a blank and trimmed removes nothing.
    const QString given = QString(QStringLiteral("MARÍA GUADALUPE ")).repeated(6).left(90).trimmed();
    const QString surname = QString(QStringLiteral("ZÚÑIGA ")).repeated(9).left(60).trimmed();
    sql(QStringLiteral("INSERT INTO empleados (id, tipo_empleado, nombre, ap_paterno, ap_materno) VALUES "
                       "(9, 3, '%1', '%2', '%2')")
            .arg(given, surname));
    const QString whole = given + ' ' + surname + ' ' + surname;
    // 90 + 1 + 60 + 1 + 60 = 212. The check guards the premise: with a shorter name the test would
    // pass without reaching the limit.
    ASSERT_EQ(whole.size(), 212);
    chooseStudent("101");
    pickTeacher("9");
    EXPECT_EQ(advisingForm()->Edit7->text(), whole);
    employeeFile();
    advisingForm()->btnAltasClick();
    EXPECT_TRUE(msgs.last("Expediente guardado !")) << msgs.texts().join('|').toStdString();
    EXPECT_EQ(files(), (QStringList{"101|GARCIA LOPEZ ANA|" + whole + "|2026-09-14|6|OBSERVA"}));
}

// A student whose whole name is as long as the student record allows (222
// characters: both surnames of 60 and names of 100, a blank between each) is
// stored whole in the file.
TEST_F(AdvisingSessions, AWholeStudentNameAsLongAsTheStudentRecordHoldsIsStoredWhole)
{
    const QString whole = longStudentName();
    ASSERT_EQ(whole.size(), 222);
    chooseStudent("101");
    EXPECT_EQ(advisingForm()->Edit1->text(), whole);
    pickTeacher("2");
    employeeFile();
    advisingForm()->btnAltasClick();
    EXPECT_TRUE(msgs.last("Expediente guardado !")) << msgs.texts().join('|').toStdString();
    EXPECT_EQ(files(), (QStringList{"101|" + whole + "|MARIO DIAZ RUIZ|2026-09-14|6|OBSERVA"}));
}

// The title lines of the screen's print and the student's line at the head
// of each page of the list's, every text as long as its column holds: the
// student's whole name (222 letters), the teacher's (212), the problem and
// the channelling. Every letter is printed, on further lines where one does
// not hold it, nothing over another text or past the printable area.
TEST_F(AdvisingSessions, TitleLinesPrintTextsAsLongAsTheirColumnsWhole)
{
    std::vector<report::Document> docs;
    // Documents sent to the preview are collected in docs instead, where their pages can be
    // examined.
    const auto previous =
        report::setPreviewHandler([&](const report::Document& d, report::Zoom) { docs.push_back(d); });
    const QString student = longStudentName();
    const QString given = QString(QStringLiteral("MARÍA GUADALUPE ")).repeated(6).left(90).trimmed();
    const QString surname = QString(QStringLiteral("ZÚÑIGA ")).repeated(9).left(60).trimmed();
    sql(QStringLiteral("INSERT INTO empleados (id, tipo_empleado, nombre, ap_paterno, ap_materno) VALUES "
                       "(9, 3, '%1', '%2', '%2')")
            .arg(given, surname));
    const QString teacher = given + ' ' + surname + ' ' + surname;
    // Repeats the words 100 times and cuts the result to the width the column has in asesorias, so
    // the test follows the column if its width changes. Trimming can take off a blank left at the
    // cut.
    const auto filled = [](const char* column, const QString& words) {
        return words.repeated(100).left(db::columnWidth(QStringLiteral("asesorias"), QLatin1String(column))).trimmed();
    };
    const QString problem = filled("problema", QStringLiteral("NO ENTREGA TAREAS NI PARTICIPA EN CLASE "));
    const QString channel = filled("canalizacion", QStringLiteral("DEPARTAMENTO DE PSICOLOGÍA Y ORIENTACIÓN "));
    // Makes sure that the problem is long enough to be a real trial of the wrapping.
    ASSERT_GT(problem.size(), 90);
    chooseStudent("101");
    pickTeacher("9");
    employeeFile();
    advisingForm()->Edit4->setText(problem);
    advisingForm()->Edit5->setText(channel);
    // The long follow-up is there for the list's print below, which has to run over more than one
    // page so that the student's line can be checked on each of them.
    advisingForm()->Memo1->setPlainText(typedText(8000, QStringLiteral("bcdfgá"), true));
    advisingForm()->btnImprimirClick();
    ASSERT_EQ(docs.size(), 1u);
    const report::Page& p = docs[0].page(0);
    EXPECT_EQ(printedWhole(p, "t0"), withoutBlanks("Nombre completo del alumno: " + student));
    EXPECT_EQ(printedWhole(p, "t4"), withoutBlanks("Maestra titular o tutor: " + teacher));
    EXPECT_EQ(printedWhole(p, "t5"), withoutBlanks("Problema: " + problem));
    EXPECT_EQ(printedWhole(p, "t6"), withoutBlanks(QStringLiteral("Canalización: ") + channel));
    // faultList turns the faults found into text, so an empty text means none, and a failure shows
    // what was found.
    EXPECT_EQ(faultList(overprints(docs[0])), QString()) << "from the screen";
    EXPECT_EQ(faultList(pastPrintable(docs[0])), QString()) << "from the screen";

    // The list's print of the file, its follow-up over pages.
    advisingForm()->btnAltasClick();
    ASSERT_TRUE(msgs.last("Expediente guardado !")) << msgs.texts().join('|').toStdString();
    docs.clear();
    printFirstFileFromTheList();
    ASSERT_EQ(docs.size(), 1u);
    ASSERT_GT(docs[0].pageCount(), 1);
    for (int i = 0; i < docs[0].pageCount(); ++i)
        EXPECT_EQ(printedWhole(docs[0].page(i), "cycle"), withoutBlanks("ALUMNO: " + student)) << "page " << i + 1;
    EXPECT_EQ(faultList(overprints(docs[0])), QString()) << "from the list";
    EXPECT_EQ(faultList(pastPrintable(docs[0])), QString()) << "from the list";
    // The handler set above refers to the local docs, so the previous one is put back before docs
    // goes away.
    report::setPreviewHandler(previous);
}

// Checks that a new file is refused when a required field holds only blanks, while an update
// stores such blanks as they are; then deletes the file, first declining and then accepting.
TEST_F(AdvisingSessions, RequiredFieldsTrimmedForAltasNotForActualizar)
{
    // field is the index into the fields array built in the loop, so the two lists must keep the
    // same order.
    struct Case {
        int field;
        const char* msg;
    };
    const Case cases[] = {
        {0, "Buscar alumno !"},
        {1, "Seleccionar maestro !"},
        {2, "Introducir problema !"},
        {3, "Introducir canalización !"},
        {4, "Introducir Seguimiento !"},
        {5, "Intriducir asunto/asignatura !"},
        {6, "Introducir observaciones  !"},
    };
    for (const Case& c : cases) {
        // Each case starts from a complete form with a single field blanked; with two fields
        // blank, the message could belong to the other one.
        advisingForm()->limpiar();
        advisingForm()->Edit1->setText("ALUMNO");
        advisingForm()->Edit7->setText("MAESTRO");
        employeeFile();
        QWidget* fields[] = {advisingForm()->Edit1, advisingForm()->Edit7, advisingForm()->Edit4, advisingForm()->Edit5,
                             advisingForm()->Memo1, advisingForm()->Memo2, advisingForm()->Memo3};
        // The array mixes line edits and plain-text memos, which have different setters. What is
        // not a QLineEdit here is one of the three memos.
        if (auto* e = qobject_cast<QLineEdit*>(fields[c.field]))
            e->setText("   ");
        else
            static_cast<QPlainTextEdit*>(fields[c.field])->setPlainText("   ");
        advisingForm()->btnAltasClick();
        EXPECT_TRUE(msgs.last(QString::fromUtf8(c.msg))) << c.msg;
        EXPECT_EQ(msgs.messages.back().title, "Asesorías");
    }
    EXPECT_TRUE(files().isEmpty());

    chooseStudent("101");
    pickTeacher("2");
    employeeFile();
    advisingForm()->btnAltasClick();
    checkSaved("GARCIA LOPEZ ANA");
    advisingForm()->Memo3->setPlainText("   ");
    msgs.answers = {true};
    advisingForm()->btnActualizarClick();
    EXPECT_TRUE(msgs.last("Expediente guardado !"));
    // The remark is stored as three blanks, the same content that btnAltasClick refused above.
    EXPECT_EQ(files(), (QStringList{"101|GARCIA LOPEZ ANA|MARIO DIAZ RUIZ|2026-09-14|6|   "}));

    checkSaved("GARCIA LOPEZ ANA");
    // Declining the deletion still clears the form and enables btnAltas again, but the row stays
    // in the table. The file therefore has to be loaded again before the second attempt.
    msgs.answers = {false};
    advisingForm()->btnBajasClick();
    EXPECT_TRUE(advisingForm()->Edit1->text().isEmpty());
    EXPECT_TRUE(advisingForm()->btnAltas->isEnabled());
    EXPECT_EQ(files().size(), 1);
    checkSaved("GARCIA LOPEZ ANA");
    msgs.answers = {true};
    advisingForm()->btnBajasClick();
    EXPECT_TRUE(msgs.last("Asesoría eliminada correctamente !"));
    EXPECT_TRUE(files().isEmpty());
    EXPECT_EQ(auditLog().last(), "Catalogo Asesorias|101|BAJAS");
}

// Covers the list opened on its own and from the advising form, its name filter, and the prints
// made from both screens.
TEST_F(AdvisingSessions, ListLoadsFiltersAndPrints)
{
    sql("INSERT INTO asesorias (idasesorias, matricula, alumno, maestro, problema, canalizacion, fecha, seguimiento,"
        " asunto, observacion, grupo) VALUES"
        " (1, '101', 'GARCIA LOPEZ ANA', 'MARIO DIAZ RUIZ', 'FALTAS', 'DIRECCION', '2026-02-03', 'SEG', 'ASU', 'OBS', '6'),"
        " (2, '103', 'SOTO MAR EVA', 'LAURA PEREZ GOMEZ', 'CONDUCTA', 'PSICOLOGIA', '2025-12-31', 'S2', 'A2', 'O2', '1')");

    // Opened from the menu, a double click loads nothing.
    modal.on("f_lista_asesorias", [](QDialog& d) {
        auto& l = static_cast<Tf_lista_asesorias&>(d);
        // Two files and the heading row.
        EXPECT_EQ(l.gridBusqueda->rows(), 3);
        l.gridBusqueda->setRow(1);
        l.gridBusquedaDblClick();
        // The double click did not close the list, and the check on Edit1 after it shows that
        // nothing was loaded either.
        EXPECT_TRUE(l.isVisible());
        // A digit is refused, letters turn to capitals.
        QKeyEvent digit(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
        // The key is sent as an event because setText would bypass the key handling that refuses
        // digits.
        QCoreApplication::sendEvent(l.Edit1, &digit);
        EXPECT_TRUE(l.Edit1->text().isEmpty());
        l.Edit1->setText("SOTO");
        // In Qt setText does not emit textEdited, so the signal is sent by hand to make the filter
        // run.
        emit l.Edit1->textEdited("SOTO");
        EXPECT_EQ(l.gridBusqueda->rows(), 2);
        EXPECT_EQ(l.gridBusqueda->cell(4, 1), "LAURA PEREZ GOMEZ");
        return l.result();
    });
    ui::showModal(*fl());
    EXPECT_TRUE(msgs.last("No puedes escribir números !"));
    EXPECT_EQ(msgs.messages.back().title, QStringLiteral("Aviso"));
    EXPECT_EQ(msgs.messages.back().icon, ui::Icon::Information);
    EXPECT_TRUE(advisingForm()->Edit1->text().isEmpty());

    checkSaved("SOTO MAR EVA");
    // Edit6 holds the id of the loaded file, the 2 of idasesorias, not the enrolment.
    EXPECT_EQ(advisingForm()->Edit6->text(), "2");
    EXPECT_EQ(advisingForm()->DateTimePicker1->date(), QDate(2025, 12, 31));
    EXPECT_EQ(advisingForm()->gradeGroupLabel->text(), "PRIMERO A");
    EXPECT_EQ(advisingForm()->Memo2->toPlainText(), "A2");
    // With a stored file on the screen, adding is disabled and printing is allowed.
    EXPECT_FALSE(advisingForm()->btnAltas->isEnabled());
    EXPECT_TRUE(advisingForm()->btnImprimir->isEnabled());

    std::vector<report::Document> docs;
    const auto previous =
        report::setPreviewHandler([&](const report::Document& d, report::Zoom) { docs.push_back(d); });
    advisingForm()->btnImprimirClick();
    ASSERT_EQ(docs.size(), 1u);
    for (const char* t : {"SISTEMA EDUCATIVO MONTALBO", "Reporte de Asesorías", "ESCUELA: COLEGIO PRUEBA",
                          "Nombre completo del alumno: SOTO MAR EVA", "Grado y grupo : PRIMERO A", "Nivel: PREESCOLAR",
                          "Clave Nubra: 103", "Maestra titular o tutor: LAURA PEREZ GOMEZ", "Ciclo escolar: 2026-2027",
                          "Problema: CONDUCTA", "Canalización: PSICOLOGIA", "Firma", "S2", "O2", "Página: 1"})
        EXPECT_TRUE(docs[0].pages.at(0).contains(QString::fromUtf8(t))) << t;

    // The list's print: without a clicked row, then with one.
    docs.clear();
    modal.on("f_lista_asesorias", [](QDialog& d) {
        auto& l = static_cast<Tf_lista_asesorias&>(d);
        l.Edit1->setText("GARCIA");
        emit l.Edit1->textEdited("GARCIA");
        // No row has been clicked yet, so this only gives the notice; it also empties the filter,
        // which brings both files back into the grid.
        l.AdvSmoothButton2Click();
        EXPECT_TRUE(l.Edit1->text().isEmpty());
        EXPECT_EQ(l.gridBusqueda->rows(), 3);
        l.gridBusqueda->setRow(1);
        l.gridBusquedaClick();
        l.AdvSmoothButton2Click();
        return l.result();
    });
    ui::showModal(*fl());
    report::setPreviewHandler(previous);
    EXPECT_TRUE(msgs.texts().contains("No existen datos para imprimir."));
    // Two presses of the print button but one document: the press without a clicked row produced
    // none.
    ASSERT_EQ(docs.size(), 1u);
    for (const char* t : {"Reporte de Asesorías", "ALUMNO: GARCIA LOPEZ ANA", "FECHA", "ASESOR", "CANALIZACIÓN",
                          "OBSERVACIÓN", "MARIO DIAZ RUIZ", "FALTAS", "DIRECCION", "SEG", "ASU", "OBS"})
        EXPECT_TRUE(docs[0].pages.at(0).contains(QString::fromUtf8(t))) << t;
}

// Follow-ups, subjects and remarks as long as users type them, up to what
// their columns hold, printed from the screen and from the list: every letter
// reaches the preview and the PDF, page after page, nothing under the footer.
TEST_F(AdvisingSessions, LongMemosPrintEveryLetterFromTheScreenAndFromTheList)
{
    // The three alphabets share no letter, so each letter found on a page can be traced to the one
    // memo it came from.
    const QString alphabets[] = {QStringLiteral("bcdfgá"), QStringLiteral("hjklmé"), QStringLiteral("npqrsñ")};
    std::vector<report::Document> docs;
    const auto previous =
        report::setPreviewHandler([&](const report::Document& d, report::Zoom) { docs.push_back(d); });
    chooseStudent("101");
    pickTeacher("2");
    employeeFile();
    // From a text of a few pages up to a very long one; the other fields keep what employeeFile
    // put there.
    for (const int length : {2000, 8000, 65000}) {
        SCOPED_TRACE(testing::Message() << length << " letters");
        std::vector<testsupport::Typed> typed;
        for (unsigned i = 0; i < 3; ++i)
            typed.push_back({testsupport::typedText(length, alphabets[i], true, unsigned(length) + i), alphabets[i]});
        advisingForm()->Memo1->setPlainText(typed[0].text);
        advisingForm()->Memo2->setPlainText(typed[1].text);
        advisingForm()->Memo3->setPlainText(typed[2].text);
        docs.clear();
        advisingForm()->btnImprimirClick();
        ASSERT_EQ(docs.size(), 1u);
        EXPECT_GT(docs[0].pageCount(), 1);
        EXPECT_EQ(testsupport::typedLost(docs[0], typed, {"page"}).toStdString(), "") << "from the screen";
        // One entry per page is expected, so a page without the date, or with it twice, fails.
        EXPECT_EQ(docs[0].texts("fecha"), QStringList(qsizetype(docs[0].pageCount()), "14/09/2026"))
            << "the session's date beside its memos on every page";

        // The table is emptied first so that this file is the first row of the list, which is the
        // one printFirstFileFromTheList prints.
        sql(QStringLiteral("DELETE FROM asesorias;"
                           "INSERT INTO asesorias (idasesorias, matricula, alumno, maestro, problema, canalizacion, "
                           "fecha, seguimiento, asunto, observacion, grupo) VALUES (1, '101', 'GARCIA LOPEZ ANA', "
                           "'MARIO DIAZ RUIZ', 'FALTAS', 'DIRECCION', '2026-02-03', '%1', '%2', '%3', '6')")
                .arg(typed[0].text, typed[1].text, typed[2].text));
        docs.clear();
        printFirstFileFromTheList();
        ASSERT_EQ(docs.size(), 1u);
        EXPECT_GT(docs[0].pageCount(), 1);
        EXPECT_EQ(testsupport::typedLost(docs[0], typed, {"page"}).toStdString(), "") << "from the list";
    }
    report::setPreviewHandler(previous);
}

} // namespace
