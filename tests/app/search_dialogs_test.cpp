// The catalogue search dialogs as a person meets them: the whole list on
// showing, narrowed key by key as the filter is typed, a double click hands
// the row's id to the caller, "Salir" hands nothing back, and the filter
// takes no more than the column it is compared with holds.
#include "academics/frm_busqueda_calificaciones.h"
#include "academics/frm_busqueda_departamentos.h"
#include "academics/frm_busqueda_fechas_inhabiles.h"
#include "academics/frm_busqueda_maestros.h"
#include "academics/frm_busqueda_maestros_de_tutorias.h"
#include "academics/frm_busqueda_materia.h"
#include "academics/frm_busqueda_reloj_checador.h"
#include "billing/frm_busqueda_cuotas.h"
#include "billing/frm_busqueda_pagos_libros_uniformes.h"
#include "core/conexiones.h"
#include "core/lookups.h"
#include "core/sesion.h"
#include "platform/ui/modal.h"
#include "students/frm_busqueda_alumnos.h"
#include "students/frm_busqueda_grado.h"
#include "students/frm_busqueda_grupo.h"
#include "students/frm_busqueda_nivel.h"
#include "students/frm_busqueda_padres.h"
#include "support/app_fixture.h"
#include "support/recorder.h"
#include "support/school_db.h"
#include <QCoreApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Each test gets its own fixture object: SetUp seeds the tables, ids reads a grid back and types
// drives a filter box. The ids the tests expect are those of the INSERT statements, so a row added
// or renamed there changes what the tests must list.
class SearchDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        openTestSchool();
        // Must stay equal to the ciclo_escolar written into the maestros_tutorias and alumnos rows
        // below, so that the session and the seeded data speak of the same year.
        sesion.ciclo_escolar = QStringLiteral("2026-2027");
        // The rows are worded and linked so that one short text picks known ids. Group 2 belongs
        // to grade 2, which belongs to level 2, SECUNDARIA, so "secun" can find the group only
        // through its level. "soto" finds parents 1 by pa_nombre and 2 by ma_nombre, and leaves
        // out 3.
        schoolSql(QStringLiteral(
            "INSERT INTO niveles (idniveles, descripcion, status) VALUES (1, 'PRIMARIA', '1'), (2, 'SECUNDARIA', '1');"
            "INSERT INTO grados (idgrados, descripcion, clave_nivel, status) VALUES (1, 'PRIMERO', 1, '1'),"
            " (2, 'SEGUNDO', 2, '1');"
            "INSERT INTO grupos (idgrupos, grupo, clave_grado) VALUES (1, 'A', 1), (2, 'B', 2);"
            "INSERT INTO cuotas_concepto (id, concepto) VALUES (1, 'INSCRIPCION'), (2, 'SEGURO');"
            "INSERT INTO calificaciones (idcalificaciones, calificacion) VALUES (1, 'EXCELENTE'), (2, 'REGULAR');"
            "INSERT INTO materias (idmaterias, materia, clave_grado) VALUES (1, 'HISTORIA', 1), (2, 'QUIMICA', 2);"
            "INSERT INTO reloj_checador (id, nombre) VALUES (1, 'ENTRADA'), (2, 'PATIO');"
            "INSERT INTO datos_padres (id, pa_nombre, ma_nombre) VALUES (1, 'JUAN SOTO', 'ANA RUIZ'),"
            " (2, 'LUIS PAZ', 'EVA SOTO'), (3, 'PEDRO GIL', 'RITA LUNA');"
            "INSERT INTO maestros_tutorias (idtutorias, ciclo_escolar, tutor, asesor, asignatura) VALUES"
            " (1, '2026-2027', 'T1', 'ROSA LUNA', 'ESPAÑOL'), (2, '2026-2027', 'T2', 'MARIO DIAZ', 'FISICA');"
            "INSERT INTO alumnos (matricula, apellidop, apellidom, nombres, id_nivel, id_grado, id_grupo, status,"
            " ciclo_escolar) VALUES (11, 'SOTO', 'PAZ', 'ANA', 1, 1, 1, 'Activo', '2026-2027'),"
            " (12, 'GIL', 'LUNA', 'JOSE', 2, 2, 2, 'Activo', '2026-2027');"
            "INSERT INTO fechas_inhabiles (id_fecha, dia_festivo, descripcion) VALUES (1, '2026-12-25', 'NAVIDAD'),"
            " (2, '2026-11-16', 'REVOLUCION');"
            "INSERT INTO empleados (id, clave, nombre, ap_paterno, ap_materno, tipo_empleado, honorarios, status)"
            " VALUES (1, 'E1', 'LAURA', 'PEREZ', 'GOMEZ', 2, 0, 1), (2, 'E2', 'MARIO', 'DIAZ', 'RUIZ', 2, 0, 1);"));
        // VENTAS has id 1 and COMPRAS id 2, so the order 2, 1 that the test expects cannot come
        // from sorting by id.
        TestServer::instance().sql(
            QStringLiteral("INSERT INTO departamentos (id, descripcion) VALUES (1, 'VENTAS'), (2, 'COMPRAS')"),
            QStringLiteral("kvr"));
    }

    // Every id of the grid's rows, the blank row's empty one included.
    static QStringList ids(const ui::SearchDialog& d, int col)
    {
        QStringList l;
        // Row 0 holds no record, so reading starts at 1; a grid whose rows() is 1 gives an empty
        // list.
        for (int r = 1; r < d.grid()->rows(); ++r) l << d.grid()->cell(col, r);
        return l;
    }

    // Typed as a person does: press and release per character ("\b" is Backspace).
    static void types(QWidget* w, const QString& text)
    {
        // sendEvent delivers at once, so the filter has dealt with one character before the next
        // is sent, and the events can live on the stack.
        for (const QChar c : text) {
            const bool remove = c == QLatin1Char('\b');
            // Qt's key code for a letter is that of its capital, so 's' goes out as Key_S while
            // the event's text stays "s", which is what the edit inserts.
            const int key = remove ? int(Qt::Key_Backspace) : int(c.toUpper().unicode());
            const QString t = remove ? QString() : QString(c);
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, t);
            QCoreApplication::sendEvent(w, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, t);
            QCoreApplication::sendEvent(w, &release);
        }
    }

    // As a member it exists before SetUp runs and lasts through the whole test body.
    MessageRecorder msgs;
};

struct TextSearchCase {
    const char* name;
    // A function rather than a pointer value: the global is read when the case runs, and its own
    // class converts to the common base.
    ui::SearchDialog* (*dialog)();
    int idColumn;
    QStringList all;   // ids of the whole list, in its order
    const char* typed; // in lower case: the filter turns it to capitals or compares without case
    QStringList found; // ids left after typing
    int maxLength;     // the width of the column compared
};

// Every case shows the same dialog object twice. The first showing ends in a choice and the second
// in leaving, which proves that neither the typed text nor the earlier choice survives into the
// next showing.
TEST_F(SearchDialogs, FilterAsTypedHandsTheChosenIdBackAndNothingOnSalir)
{
    const TextSearchCase cases[] = {
        {"nivel", []() -> ui::SearchDialog* { return f_busqueda_nivel; }, 4, {"1", "2"}, "secun", {"2"}, 60},
        {"grado", []() -> ui::SearchDialog* { return f_busqueda_grado; }, 4, {"1", "2"}, "prim", {"1"}, 60},
        {"grupo", []() -> ui::SearchDialog* { return f_busqueda_grupo; }, 4, {"1", "2"}, "secun", {"2"}, 60},
        {"cuotas", []() -> ui::SearchDialog* { return f_busqueda_cuotas; }, 5, {"1", "2"}, "seg", {"2"}, 100},
        {"calificaciones",
         []() -> ui::SearchDialog* { return f_busqueda_calificaciones; },
         0,
         {"1", "2"},
         "regu",
         {"2"},
         20},
        {"departamentos",
         []() -> ui::SearchDialog* { return f_busqueda_departamentos; },
         0,
         {"2", "1"},
         "vent",
         {"1"},
         100},
        {"materia", []() -> ui::SearchDialog* { return f_busqueda_materia; }, 4, {"1", "2"}, "quim", {"2"}, 100},
        {"reloj", []() -> ui::SearchDialog* { return f_busqueda_reloj_checador; }, 0, {"1", "2"}, "pat", {"2"}, 60},
        {"padres",
         []() -> ui::SearchDialog* { return f_busqueda_padres; },
         0,
         {"1", "2", "3"},
         "soto",
         {"1", "2"},
         150},
        {"tutorias",
         []() -> ui::SearchDialog* { return f_busqueda_maestros_de_tutorias; },
         0,
         {"1", "2"},
         "luna",
         {"1"},
         222},
        {"alumnos", []() -> ui::SearchDialog* { return f_busqueda_alumnos; }, 0, {"11", "12"}, "luna", {"12"}, 100},
    };
    for (const TextSearchCase& c : cases) {
        SCOPED_TRACE(c.name);
        ui::SearchDialog& d = *c.dialog();
        // Fatal on purpose, since the steps below dereference the filter box.
        ASSERT_TRUE(d.filterEdit());
        EXPECT_EQ(d.filterEdit()->maxLength(), c.maxLength);

        ModalScript modal;
        // The script has to be registered before showModal, under the dialog's object name.
        // Capturing c by reference is sound because the showing ends within the same loop turn.
        modal.on(d.objectName(), [&c](QDialog& shown) {
            auto& s = static_cast<ui::SearchDialog&>(shown);
            EXPECT_EQ(ids(s, c.idColumn), c.all);
            types(s.filterEdit(), QString::fromUtf8(c.typed));
            EXPECT_EQ(ids(s, c.idColumn), c.found);
            // Nothing matches: one blank row, or none, and a click there chooses nothing.
            types(s.filterEdit(), QStringLiteral("qqq"));
            // The letters are added to the text already there, so the filter now holds, for
            // example, "secunqqq".
            const QStringList none = ids(s, c.idColumn);
            EXPECT_TRUE(none.isEmpty() || none == QStringList{QString()}) << none.join(',').toStdString();
            // The signal is emitted directly, in place of a real double click, so the row is made
            // current first as a click would do.
            s.grid()->setRow(1);
            emit s.grid()->rowChosen(0, 1);
            EXPECT_TRUE(s.isVisible()) << "a row without an id is not a choice";
            // Emptied, the filter lists everything again.
            s.filterEdit()->selectAll();
            // With everything selected one Backspace empties the box, and it does so through the
            // key events that typing uses, not through a call to clear().
            types(s.filterEdit(), QStringLiteral("\b"));
            EXPECT_EQ(ids(s, c.idColumn), c.all);
            // Narrowing again makes row 1 the first id of found: for "soto" that is parent 1, for
            // "vent" department 1, which stood second in the whole list.
            types(s.filterEdit(), QString::fromUtf8(c.typed));
            s.grid()->setRow(1);
            emit s.grid()->rowChosen(0, 1);
            return s.result();
        });
        ui::showModal(d);
        EXPECT_TRUE(d.choice);
        // The choice is read after the dialog has closed, so the id and the row's values must
        // outlive the showing.
        EXPECT_EQ(d.chosenId(), c.found.first());
        EXPECT_EQ(d.chosenRow().value(c.idColumn), c.found.first());

        modal.on(d.objectName(), [](QDialog& shown) {
            auto& s = static_cast<ui::SearchDialog&>(shown);
            EXPECT_TRUE(s.filterEdit()->text().isEmpty()) << "a new showing starts from the whole list";
            // A row is made current before leaving, so the checks below show that a mere selection
            // does not count as a choice.
            s.grid()->setRow(1);
            s.exitButton()->click();
            return s.result();
        });
        ui::showModal(d);
        // choice was true after the first showing, so this fails if a new showing does not reset
        // it.
        EXPECT_FALSE(d.choice);
        EXPECT_TRUE(d.chosenId().isEmpty());
    }
    // Covers all the cases together: neither an unmatched filter nor a click on a blank row may
    // raise a message.
    EXPECT_TRUE(msgs.messages.empty());
}

// The three that do not filter by a typed text: by a date, by moving to a
// name, and not at all; each still hands back only what was chosen.
TEST_F(SearchDialogs, DateNameAndUnfilteredSearchesHandBackTheirChoice)
{
    ModalScript modal;
    modal.on("f_busqueda_fechas_inhabiles", [](QDialog& shown) {
        auto& s = static_cast<Tf_busqueda_fechas_inhabiles&>(shown);
        EXPECT_EQ(ids(s, 0), (QStringList{"1", "2"}));
        s.dtpFecha->setDate(QDate(2026, 11, 16));
        // Emitted by hand because setDate signals nothing when the box already holds that date;
        // the filter is thus sure to run.
        emit s.dtpFecha->userDateChanged(s.dtpFecha->date());
        EXPECT_EQ(ids(s, 0), QStringList{"2"});
        s.gridBusqueda->setRow(1);
        s.gridBusquedaDblClick();
        return s.result();
    });
    ui::showModal(*f_busqueda_fechas_inhabiles);
    // Only holiday 2 falls on 2026-11-16, so row 1 of the narrowed grid is id 2 although it was
    // row 2 of the full list.
    EXPECT_EQ(f_busqueda_fechas_inhabiles->chosenId(), QStringLiteral("2"));
    EXPECT_EQ(f_busqueda_fechas_inhabiles->chosenRow().value(Tf_busqueda_fechas_inhabiles::kDayColumn),
              QStringLiteral("2026-11-16"));

    modal.on("f_busqueda_maestros", [](QDialog& shown) {
        auto& s = static_cast<Tf_busqueda_maestros&>(shown);
        // Of LAURA and MARIO only the second contains "ma", so the current row must become 2 while
        // both ids stay listed.
        types(s.tbusqueda, QStringLiteral("ma"));
        EXPECT_EQ(ids(s, 0), (QStringList{"1", "2"})) << "the name moves the selection, never hides a row";
        EXPECT_EQ(s.grid1->row(), 2);
        s.grid1DblClick();
        return s.result();
    });
    EXPECT_EQ(core::busca_maestro(0, {QStringLiteral("2")}), QStringLiteral("2"));
    modal.on("f_busqueda_maestros", [](QDialog& shown) {
        static_cast<Tf_busqueda_maestros&>(shown).bsalirClick();
        return shown.result();
    });
    // The arguments are those of the call that returned "2", so the empty result shows that the id
    // comes from the choice and is not the argument handed back.
    EXPECT_TRUE(core::busca_maestro(0, {QStringLiteral("2")}).isEmpty());

    modal.on("f_busqueda_pagos_libros_uniformes", [](QDialog& shown) {
        auto& s = static_cast<Tf_busqueda_pagos_libros_uniformes&>(shown);
        EXPECT_FALSE(s.filterEdit()) << "no filter row";
        EXPECT_EQ(s.g->rows(), 1) << "no pending deposit, no row";
        // With no data row a double click has nothing to choose, and the dialog must stay open
        // until btnsalirClick.
        s.gDblClick();
        EXPECT_TRUE(s.isVisible());
        s.btnsalirClick();
        return s.result();
    });
    // Set before the showing, so that the dialog already has it when it opens.
    f_busqueda_pagos_libros_uniformes->tipo = QStringLiteral("Libros");
    ui::showModal(*f_busqueda_pagos_libros_uniformes);
    // Both flags are expected to be false once the dialog is left with nothing picked.
    EXPECT_FALSE(f_busqueda_pagos_libros_uniformes->salir);
    EXPECT_FALSE(f_busqueda_pagos_libros_uniformes->choice);
}

} // namespace
