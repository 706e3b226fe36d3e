/*
 * Checks the employee search that `core::busca_maestro` opens as a modal dialog, returning the
 * chosen id or an empty string. Each test first registers a script that plays the user inside the
 * dialog and then makes the call, which runs the script and comes back with the result. The
 * scripts read the grid, move its selection, type in the filter and leave by a double click, the
 * exit button or the close box.
 */
#include "academics/frm_busqueda_maestros.h"
#include "core/conexiones.h"
#include "core/lookups.h"
#include "support/app_fixture.h"
#include "support/recorder.h"
#include <QCoreApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

class TeacherSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        openTestSchool();
        // The five rows vary the type (1 to 3), the fee flag and the status, so each filter and
        // each translated column has something to tell apart. Employee 5 has status 0, a dropped
        // one.
        TestServer::instance().sql(
            QStringLiteral(
                "INSERT INTO empleados (id, clave, tipo_empleado, honorarios, nombre, ap_paterno, ap_materno, status) VALUES "
                "(1, 'A01', 1, 0, 'LAURA', 'VEGA', 'RIOS', 1),"
                "(2, 'M02', 2, 0, 'CARLOS', 'MENDOZA', '', 1),"
                "(3, '', 2, 1, 'CAROLINA', 'LOPEZ', 'DIAZ', 1),"
                "(4, '', 3, 1, 'JORGE', 'RAMIREZ', 'SOTO', 1),"
                "(5, 'M05', 2, 0, 'CARMEN', 'HERRERA', 'DIAZ', 0)"),
            QStringLiteral("aulario_TST"));
    }
    QStringList gridRow(int r) const
    {
        QStringList l;
        for (int c = 0; c < 6; ++c) l << f_busqueda_maestros->grid1->cell(c, r);
        return l;
    }
    // A character typed into the filter, as the keyboard delivers it.
    void type(QChar ch)
    {
        // The key code is the upper-case letter while the text stays as typed, so "c" arrives in
        // lower case and the filter itself has to show "C".
        QKeyEvent press(QEvent::KeyPress, ch.toUpper().unicode(), Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(f_busqueda_maestros->tbusqueda, &press);
    }
    MessageRecorder msgs;
};

TEST_F(TeacherSearch, ListsTheCallersStatementInItsColumns)
{
    ModalScript modal;
    QList<QStringList> shown;
    // The rows are copied inside the script because the grid is emptied when the dialog is left
    // without a choice.
    modal.on("f_busqueda_maestros", [&](QDialog& d) {
        auto& f = static_cast<Tf_busqueda_maestros&>(d);
        for (int r = 1; r < f.grid1->rows(); ++r) shown << gridRow(r);
        f.bsalirClick();
        return f.result();
    });
    core::busca_maestro(3, {"1", "2", "3"});
    ASSERT_EQ(shown.size(), 5);
    EXPECT_EQ(shown[0], (QStringList{"1", "A01", "LAURA VEGA RIOS", "Administrativo", "NO", "ACTIVO"}));
    // The name joins three parts with blanks, so an empty `ap_materno` leaves one at the end.
    EXPECT_EQ(shown[1], (QStringList{"2", "M02", "CARLOS MENDOZA ", "MAESTRO", "NO", "ACTIVO"}));
    EXPECT_EQ(shown[2], (QStringList{"3", "", "CAROLINA LOPEZ DIAZ", "MAESTRO", "SI", "ACTIVO"}));
    EXPECT_EQ(shown[3], (QStringList{"4", "", "JORGE RAMIREZ SOTO", "TUTOR", "SI", "ACTIVO"}));
    EXPECT_EQ(shown[4], (QStringList{"5", "M05", "CARMEN HERRERA DIAZ", "MAESTRO", "NO", "BAJA"}));
    EXPECT_TRUE(f_busqueda_maestros->grid1->isColumnHidden(0));

    struct Case {
        int selector;
        QStringList kinds;
        QStringList ids;
    };
    // The kinds limit the employee type and the selector limits the fee flag. Type 2 gives
    // employees 2, 3 and 5; selector 1 keeps the fee-paid 3, selector 2 keeps 2 and 5, and
    // selector 3 does not filter by fee. Adding type 3 brings in the tutor, 4.
    const Case cases[] = {
        {1, {"2"}, {"3"}},      // fee-paid teachers only
        {2, {"2"}, {"2", "5"}}, // salaried teachers only, dropped ones too
        {3, {"3", "2"}, {"2", "3", "4", "5"}},
    };
    for (const auto& c : cases) {
        QStringList ids;
        // Registered again in each pass, because the script writes to the `ids` of that pass.
        modal.on("f_busqueda_maestros", [&](QDialog& d) {
            auto& f = static_cast<Tf_busqueda_maestros&>(d);
            for (int r = 1; r < f.grid1->rows(); ++r) ids << f.grid1->cell(0, r);
            f.bsalirClick();
            return f.result();
        });
        core::busca_maestro(c.selector, c.kinds);
        EXPECT_EQ(ids, c.ids) << c.selector;
    }
}

TEST_F(TeacherSearch, ADoubleClickChoosesAndLeavingDoesNot)
{
    ModalScript modal;
    modal.on("f_busqueda_maestros", [](QDialog& d) {
        auto& f = static_cast<Tf_busqueda_maestros&>(d);
        f.grid1->setRow(5); // a dropped teacher can be chosen
        f.grid1DblClick();
        return f.result();
    });
    EXPECT_EQ(core::busca_maestro(3, {"1", "2", "3"}), QStringLiteral("5"));

    modal.on("f_busqueda_maestros", [](QDialog& d) {
        auto& f = static_cast<Tf_busqueda_maestros&>(d);
        f.grid1->setRow(3);
        f.bsalirClick();
        return f.result();
    });
    EXPECT_EQ(core::busca_maestro(3, {"1", "2", "3"}), QString());
    // Left without a choice: the grid keeps only an empty row.
    EXPECT_EQ(f_busqueda_maestros->grid1->rows(), 2);
    EXPECT_EQ(f_busqueda_maestros->grid1->cell(0, 1), QString());

    modal.on("f_busqueda_maestros", [](QDialog& d) {
        auto& f = static_cast<Tf_busqueda_maestros&>(d);
        // A row is selected, yet closing the window still counts as no choice: only the double
        // click returns an id.
        f.grid1->setRow(2);
        f.close(); // the window's close box
        return f.result();
    });
    EXPECT_EQ(core::busca_maestro(3, {"1", "2", "3"}), QString());

    modal.on("f_busqueda_maestros", [](QDialog& d) {
        auto& f = static_cast<Tf_busqueda_maestros&>(d);
        EXPECT_EQ(f.grid1->rows(), 1); // no employee of that type
        // With no employee row to choose, a double click does nothing and the dialog stays open.
        f.grid1DblClick();
        EXPECT_TRUE(f.isVisible());
        f.bsalirClick();
        return f.result();
    });
    EXPECT_EQ(core::busca_maestro(3, {"9"}), QString());
}

TEST_F(TeacherSearch, QuickSearchMovesTheSelectionByTheNamesBeginning)
{
    ModalScript modal;
    modal.on("f_busqueda_maestros", [this](QDialog& d) {
        auto& f = static_cast<Tf_busqueda_maestros&>(d);
        f.grid1->setRow(1);
        // The typed letters are matched against the start of the name. "C", "CA" and "CAR" all fit
        // CARLOS in row 2; only "CARO" goes on to CAROLINA in row 3.
        type('c');
        EXPECT_EQ(f.grid1->row(), 2) << "C: CARLOS is the first";
        type('a');
        type('r');
        type('o');
        EXPECT_EQ(f.tbusqueda->text(), QStringLiteral("CARO"));
        EXPECT_EQ(f.grid1->row(), 3) << "CARO: CAROLINA";
        type('x');
        EXPECT_EQ(f.grid1->row(), 3) << "no match keeps the selection";
        QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
        QCoreApplication::sendEvent(f.tbusqueda, &back);
        EXPECT_EQ(f.grid1->row(), 3) << "backspace does not move";
        // Row 0 plus the five employees: the quick search moves the selection and does not filter.
        EXPECT_EQ(f.grid1->rows(), 6) << "nothing is hidden";
        f.grid1DblClick();
        return f.result();
    });
    EXPECT_EQ(core::busca_maestro(3, {"1", "2", "3"}), QStringLiteral("3"));
}

} // namespace
