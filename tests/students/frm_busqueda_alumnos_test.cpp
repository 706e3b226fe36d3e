/*
 * Drives the student search and the group search as their callers do, with a script that acts
 * inside the dialog while it is shown modally. The student tests hand an action to the fixture's
 * helper, which opens the dialog through the same lookup the program uses and returns its answer.
 * Grid contents are read from global dialog objects that outlive each showing, so the flags left
 * by one showing can be checked after it ends. The last two tests register answer targets that
 * point at local variables, and must withdraw them before those go out of scope.
 */
#include "core/conexiones.h"
#include "core/lookups.h"
#include "core/sesion.h"
#include "students/frm_busqueda_alumnos.h"
#include "students/frm_busqueda_grupo.h"
#include "support/app_fixture.h"
#include "support/recorder.h"
#include "support/school_db.h"
#include <QCoreApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

class StudentSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        openTestSchool();
        sesion.ciclo_escolar = QStringLiteral("2026-2027");
        // Each row has a job. Student 5 points at group 99, which has no row. Grade 2 is inactive
        // inside an active level, while grade 3 is active inside the inactive level 2, so a filter
        // on grades or on levels alone gives a wrong group list.
        schoolSql(QStringLiteral(
            "INSERT INTO niveles (idniveles, descripcion, status) VALUES (1, 'PRIMARIA', '1'), (2, 'SECUNDARIA', '0');"
            "INSERT INTO grados (idgrados, descripcion, clave_nivel, status) VALUES "
            "  (1, 'PRIMERO', 1, '1'), (2, 'SEGUNDO', 1, '0'), (3, 'TERCERO', 2, '1');"
            "INSERT INTO grupos (idgrupos, grupo, clave_grado) VALUES (1, 'A', 1), (2, 'B', 2), (3, 'C', 3);"
            "INSERT INTO alumnos (matricula, apellidop, apellidom, nombres, status, ciclo_escolar, id_nivel, id_grado, id_grupo) VALUES "
            "  (3, 'PEREZ', 'LUNA', 'ANA', 'Activo', '2026-2027', 1, 1, 1),"
            "  (1, 'SOTO', 'GARCIA', 'LUIS', 'Baja', '2025-2026', 1, 1, 1),"
            "  (2, 'RUIZ', 'PEREZ', 'EVA', 'Reactivar', '2025-2026', 1, 2, 2),"
            "  (4, 'MORA', 'DIAZ', 'PEDRO', 'Activo', '2026-2027', 2, 3, 3),"
            "  (5, 'SIN', 'GRUPO', 'OMAR', 'Activo', '2026-2027', 1, 1, 99)"));
    }
    // Reads the enrolment column from row 1 on, because row 0 holds the titles. Grid calls take
    // the column first and the row second.
    static QStringList enrolments()
    {
        QStringList l;
        const ui::Grid* g = f_busqueda_alumnos->grid_alumnos;
        for (int r = 1; r < g->rows(); ++r) l << g->cell(0, r);
        return l;
    }
    static QColor color(int row) { return f_busqueda_alumnos->grid_alumnos->cellColor(2, row); }
    // Shows the dialog as busca_alumno does; the action runs while it is shown.
    QString pick(std::function<void(Tf_busqueda_alumnos&)> action)
    {
        // The script is local to one call, so every pick has its own handler, found by the
        // dialog's name.
        ModalScript modal;
        modal.on("f_busqueda_alumnos", [action](QDialog& d) {
            auto& f = static_cast<Tf_busqueda_alumnos&>(d);
            action(f);
            // Actions that choose or leave have already closed the dialog; those that only look at
            // it have not, and need closing here for the modal call to return.
            if (f.isVisible()) f.close();
            return f.result();
        });
        return core::busca_alumno();
    }
    MessageRecorder msgs;
};

TEST_F(StudentSearch, ListsEveryStudentWithItsGroupInMatriculaOrder)
{
    pick([](Tf_busqueda_alumnos& f) {
        // The rows were inserted as 3, 1, 2, 4, 5, so this also proves the sorting.
        EXPECT_EQ(enrolments(), (QStringList{"1", "2", "3", "4"})) << "a student without its group row is not listed";
        QStringList row;
        // Row 3 is student 3, since the sorted enrolments 1 to 4 fall on the rows of the same
        // number. Both surnames share one column.
        for (int c = 0; c < 8; ++c) row << f.grid_alumnos->cell(c, 3);
        EXPECT_EQ(row, (QStringList{"3", "PEREZ LUNA", "ANA", "Activo", "1", "PRIMERO", "A", "PRIMARIA"}));
        // Column 4 carries the group id: hidden from the user, but still readable from the row.
        EXPECT_TRUE(f.grid_alumnos->isColumnHidden(4));
        EXPECT_EQ(f.grid_alumnos->cell(0, 0), QStringLiteral("Matrícula"));
        // Student 1 is both Baja and of another cycle, so red has to win over blue.
        EXPECT_EQ(color(1), QColor(Qt::red)) << "Baja, whatever its cycle";
        EXPECT_EQ(color(2), QColor(Qt::blue)) << "another cycle";
        EXPECT_EQ(color(3), QColor(Qt::black)) << "this cycle";
    });
}

TEST_F(StudentSearch, FiltersBySurnamesOrNamesAsTyped)
{
    struct Case {
        const char* typed;
        QStringList found;
    };
    const Case cases[] = {
        {"pere", {"2", "3"}}, // first surname of 3, second surname of 2
        {"so", {"1"}},        // first surname
        {"garc", {"1"}},      // second surname
        {"ped", {"4"}},       // first names
        {"a", {"1", "2", "3", "4"}},
        {"zz", {}},
        {"%", {}}, // the pattern's own characters are plain text
    };
    // Each case gets a showing of its own, so no filter carries over to the next.
    for (const auto& c : cases) {
        pick([&](Tf_busqueda_alumnos& f) {
            f.tbusqueda->clear();
            f.tbusqueda->insert(QString::fromUtf8(c.typed));
            // The key release is what runs the search. Its letter is the same in every case,
            // because the filter works on the whole text of the box and not on the key.
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            QCoreApplication::sendEvent(f.tbusqueda, &release);
            EXPECT_EQ(f.tbusqueda->text(), QString::fromUtf8(c.typed).toUpper());
            EXPECT_EQ(enrolments(), c.found) << c.typed;
            // The title row is the extra one: "pere" gives 3 rows, and "zz" leaves just the
            // titles.
            EXPECT_EQ(f.grid_alumnos->rows(), int(c.found.size()) + 1);
        });
    }
    pick([](Tf_busqueda_alumnos& f) {
        f.tbusqueda->setText(QString());
        f.tbusqueda->insert(QStringLiteral("ruiz"));
        // Calls the handler directly, without a key event.
        f.tbusquedaKeyUp();
        ASSERT_EQ(enrolments(), QStringList{"2"});
        // Student 2 belongs to 2025-2026 and is blue in the unfiltered list, so black here shows
        // the difference between the two listings.
        EXPECT_EQ(color(1), QColor(Qt::black)) << "the filtered list does not mark another cycle";
        EXPECT_EQ(f.grid_alumnos->cellColor(0, 1), QColor(Qt::black));
        f.tbusqueda->setText(QStringLiteral("SOTO"));
        f.tbusquedaKeyUp();
        // Row 1 is now student 1: the Baja colour, unlike the cycle colour, survives filtering.
        EXPECT_EQ(color(1), QColor(Qt::red));
    });
}

// "a" typed, then Backspace: the emptied filter lists every student again,
// and as a filtered list it marks no student of another cycle in blue.
TEST_F(StudentSearch, AnEmptiedFilterListsEveryoneWithoutTheCycleColour)
{
    pick([](Tf_busqueda_alumnos& f) {
        ASSERT_EQ(color(2), QColor(Qt::blue));
        // Sends both halves of a keystroke: the press edits the text, the release runs the filter
        // on the result.
        const auto key = [&f](Qt::Key k, const QString& t) {
            QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, t);
            QCoreApplication::sendEvent(f.tbusqueda, &press);
            QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, t);
            QCoreApplication::sendEvent(f.tbusqueda, &release);
        };
        key(Qt::Key_A, QStringLiteral("a"));
        ASSERT_EQ(f.tbusqueda->text(), QStringLiteral("A"));
        key(Qt::Key_Backspace, QString());
        ASSERT_TRUE(f.tbusqueda->text().isEmpty());
        EXPECT_EQ(enrolments(), (QStringList{"1", "2", "3", "4"}));
        EXPECT_EQ(color(1), QColor(Qt::red)) << "Baja";
        EXPECT_EQ(color(2), QColor(Qt::black)) << "another cycle, in the filtered list";
        EXPECT_EQ(color(3), QColor(Qt::black));
    });
}

TEST_F(StudentSearch, FlagsTellAChoiceFromACancel)
{
    // Expected state after one way of leaving: the two flags, and the enrolment that the lookup
    // returns.
    struct Case {
        const char* name;
        std::function<void(Tf_busqueda_alumnos&)> act;
        bool salir, salir2;
        QString answer;
    };
    const Case cases[] = {
        {"Salir",
         [](Tf_busqueda_alumnos& f) {
             // Leaving through Salir still returns the current row's enrolment, here "2", so a
             // caller must look at the flags and not at the answer to know whether a student was
             // chosen.
             f.grid_alumnos->setRow(2);
             f.bsalirClick();
         },
         true, false, "2"},
        {"close box",
         [](Tf_busqueda_alumnos& f) {
             f.grid_alumnos->setRow(3);
             f.close();
         },
         true, false, "3"},
        {"double click",
         [](Tf_busqueda_alumnos& f) {
             f.grid_alumnos->setRow(4);
             f.grid_alumnosDblClick();
         },
         false, true, "4"},
        {"title row is no choice",
         [](Tf_busqueda_alumnos& f) {
             // With no current cell a double click must neither close the dialog nor set the
             // choice flag; Salir then returns an empty answer.
             f.grid_alumnos->setCurrent(-1, -1);
             f.grid_alumnosDblClick();
             EXPECT_TRUE(f.isVisible());
             EXPECT_FALSE(f.salir2);
             f.bsalirClick();
         },
         true, false, ""},
    };
    // The order of the cases matters. The double click follows two exits that set salir, and is
    // followed by a case that needs salir2 false again, so flags left over from an earlier showing
    // would fail here.
    for (const auto& c : cases) {
        const QString answer = pick(c.act);
        EXPECT_EQ(f_busqueda_alumnos->salir, c.salir) << c.name;
        EXPECT_EQ(f_busqueda_alumnos->salir2, c.salir2) << c.name;
        EXPECT_EQ(answer, c.answer) << c.name;
    }
}

TEST_F(StudentSearch, AnswersTheWaitingFormsInOrderWhileTheirRequestIsSet)
{
    // Two stand-ins of waiting forms: a request word each, and the fields the
    // pick fills. The dialog never clears a request.
    struct WaitNotice {
        QString modulo;
        QString edit1, edit2, edit3;
        int times = 0;
    };
    WaitNotice candidates, tutoring;
    QStringList order;
    // Builds the callback for one form. It stays silent unless the form's request word is set,
    // then takes the names, enrolment and group id from the chosen row. It holds the form and the
    // order list by reference.
    auto answerFor = [&order](WaitNotice& e, const char* word, const char* name) {
        return [&e, &order, word, name](const QStringList& row) {
            if (e.modulo != QLatin1String(word)) return;
            order << QString::fromLatin1(name);
            ++e.times;
            e.edit1 = row[1] + QLatin1Char(' ') + row[2];
            e.edit2 = row[0];
            e.edit3 = row[4];
        };
    };
    // Advising is registered first yet must answer second, so the order checked below cannot come
    // from the order of registration.
    students::registerStudentAnswer(students::StudentWaiter::Advising, answerFor(tutoring, "asesorias", "asesorias"));
    students::registerStudentAnswer(students::StudentWaiter::Candidates,
                                    answerFor(candidates, "candidatos", "candidatos"));

    // The candidates form asks, shows the dialog and withdraws its request at once.
    candidates.modulo = QStringLiteral("candidatos");
    tutoring.modulo = QStringLiteral("asesorias");
    pick([](Tf_busqueda_alumnos& f) {
        f.grid_alumnos->setRow(2);
        f.grid_alumnosDblClick();
    });
    // The form clears its own request. The tutoring one stays set, which is why it answers the
    // next pick as well.
    candidates.modulo.clear();
    EXPECT_EQ(order, (QStringList{"candidatos", "asesorias"}));
    EXPECT_EQ(candidates.edit1, QStringLiteral("RUIZ PEREZ EVA"));
    EXPECT_EQ(candidates.edit2, QStringLiteral("2"));
    EXPECT_EQ(candidates.edit3, QStringLiteral("2")) << "the student's group id";
    EXPECT_EQ(tutoring.modulo, QStringLiteral("asesorias"));

    // The next pick answers only the form still asking.
    pick([](Tf_busqueda_alumnos& f) {
        f.grid_alumnos->setRow(4);
        f.grid_alumnosDblClick();
    });
    // Still 1, and still student 2, although its callback remains registered: the cleared word
    // alone keeps it quiet.
    EXPECT_EQ(candidates.times, 1);
    EXPECT_EQ(candidates.edit2, QStringLiteral("2"));
    EXPECT_EQ(tutoring.times, 2);
    EXPECT_EQ(tutoring.edit2, QStringLiteral("4"));

    // Leaving without a choice answers nobody.
    pick([](Tf_busqueda_alumnos& f) { f.bsalirClick(); });
    EXPECT_EQ(tutoring.times, 2);

    // Empty callbacks replace the two that refer to this test's locals, which would otherwise
    // dangle in later tests.
    students::registerStudentAnswer(students::StudentWaiter::Advising, {});
    students::registerStudentAnswer(students::StudentWaiter::Candidates, {});
}

// The group search answering the student record (request word "grupo").
TEST_F(StudentSearch, GroupPickForTheStudentRecordHoldsForOneShowing)
{
    QString modulo, groupId;
    // The dialog reads and writes these two strings through the pointers, so they must stay alive
    // until the registration is withdrawn at the end.
    students::registerStudentGroupCard(&modulo, &groupId);
    // Unlike the student helper, this one does not close the dialog, so each action ends with a
    // choice or with the leaving button.
    auto display = [](std::function<void(Tf_busqueda_grupo&)> act) {
        ModalScript modal;
        modal.on("f_busqueda_grupo", [act](QDialog& d) {
            auto& f = static_cast<Tf_busqueda_grupo&>(d);
            act(f);
            return f.result();
        });
        ui::showModal(*f_busqueda_grupo);
    };
    auto ids = [](const Tf_busqueda_grupo& f) {
        QStringList l;
        for (int r = 1; r < f.gridBusqueda->rows(); ++r) l << f.gridBusqueda->cell(4, r);
        return l;
    };

    modulo = QStringLiteral("grupo");
    display([&](Tf_busqueda_grupo& f) {
        EXPECT_TRUE(f.studentMode());
        // Group 2 drops out through its inactive grade, group 3 through its inactive level.
        EXPECT_EQ(ids(f), QStringList{"1"}) << "only groups of active grades and levels";
        f.Edit1->setText(QStringLiteral("SEG")); // the grade's name, an inactive one
        // A search without results leaves one blank row, not an empty grid.
        EXPECT_EQ(ids(f), QStringList{""});
        f.Edit1->setText(QStringLiteral("PRI"));
        EXPECT_EQ(ids(f), QStringList{"1"});
        f.gridBusqueda->setRow(1);
        f.gridBusquedaDblClick();
    });
    EXPECT_EQ(groupId, QStringLiteral("1"));
    EXPECT_TRUE(modulo.isEmpty());

    // Cleared on every close, also without a choice.
    modulo = QStringLiteral("grupo");
    groupId.clear();
    display([](Tf_busqueda_grupo& f) { f.AdvSmoothButton7Click(); });
    EXPECT_TRUE(modulo.isEmpty());
    EXPECT_TRUE(groupId.isEmpty());

    // Without the request the dialog is the catalogue's search: every group.
    display([&](Tf_busqueda_grupo& f) {
        EXPECT_FALSE(f.studentMode());
        EXPECT_EQ(ids(f), (QStringList{"1", "2", "3"}));
        f.Edit1->setText(QStringLiteral("SECUN")); // the level's name in this mode
        // Group 3 belongs to the inactive level, which this mode lists all the same.
        EXPECT_EQ(ids(f), QStringList{"3"});
        f.gridBusqueda->setRow(1);
        f.gridBusquedaDblClick();
    });
    // A row was double clicked, but with no request set the student record's group must stay
    // untouched.
    EXPECT_TRUE(groupId.isEmpty());
    students::registerStudentGroupCard(nullptr, nullptr);
}

} // namespace
