// The privileges and authorizations screens against the real database and menu.
#include "core/conexiones.h"
#include "core/frm_autorizaciones.h"
#include "core/frm_menu_principal.h"
#include "core/frm_privilegios_usuarios.h"
#include "core/menu_principal_items.h"
#include "core/permisos.h"
#include "core/sesion.h"
#include "support/app_fixture.h"
#include "support/recorder.h"
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

QString uno(const QString& sql)
{
    db::Query q(dm->CONEXION_KVR);
    q.sql(sql).open();
    return q.eof() ? QStringLiteral("<none>") : q.field(0).str();
}

// Two users take part: admin, who is the session user and holds a rights row, and usuario, whose
// privileges are edited. Keeping them apart lets a test change the edited user's rows without
// losing the right to save.
class Privilegios : public ::testing::Test {
protected:
    void SetUp() override
    {
        createProgramForms();
        TestServer::instance().resetData();
        addTestGroup();
        dm->apuntaUnidad(QStringLiteral("TST"), QStringLiteral("brz_tst"));
        admin = addUser({.username = "jefe", .password = "clave-jefe", .tipo = 1, .nombre = {}});
        // The three values after the id are nuevo, editar and eliminar, in the order the tests
        // later read back with CONCAT. Without this row btnAltasClick refuses to save, as
        // RefusalsWriteNothing shows for a user lacking one.
        TestServer::instance().sql(QStringLiteral("INSERT INTO permisos_catalogos VALUES (%1, '1', '1', '1')").arg(admin),
                                   QStringLiteral("kvr"));
        sesion.id_usuario = QString::number(admin);
        usuario = addUser({.username = "lperez", .password = "clave-lperez", .nombre = {}});
        // Comes after both users are inserted, because elige looks for them in the grid without
        // loading it again.
        f_privilegios_usuarios->FormShow();
    }
    // Picks a user as the operator would, by a double click on the row whose column 0 holds the
    // id. An id that isn't listed records a failure but doesn't stop the test, which goes on with
    // whatever the form held before.
    void elige(int id)
    {
        auto* g = f_privilegios_usuarios->gridBusqueda;
        // Row 0 is the heading, so the search starts at 1.
        for (int r = 1; r < g->rows(); ++r)
            if (g->cell(0, r) == QString::number(id)) return f_privilegios_usuarios->gridBusquedaDblClick(0, r);
        ADD_FAILURE() << "no user " << id;
    }
    // Ticked nodes as "parent > caption" paths, in display order.
    QStringList marcados()
    {
        QStringList out;
        for (QTreeWidgetItem* n : f_privilegios_usuarios->nodos()) {
            // Only the node's own state counts. A ticked child under an unticked parent still
            // gives "Catálogos > Alumnos", while "Catálogos" gets no entry of its own.
            if (n->checkState(0) != Qt::Checked) continue;
            QStringList path;
            for (QTreeWidgetItem* p = n; p; p = p->parent()) path.prepend(p->text(0));
            out << path.join(QStringLiteral(" > "));
        }
        return out;
    }
    int admin = 0, usuario = 0;
    MessageRecorder msgs;
};

// Rows in privilegios hold only a caption, yet "Alumnos" occurs more than once in the menu, so the
// order of the rows has to tell which one is meant. Alone it is the one under Catálogos; stored
// after "Reportes Facturación " it is the one beneath that item. The trailing space belongs to the
// caption, hence the two spaces before ">" in the expected path.
TEST_F(Privilegios, StoredRowsAreTickedAsTheMainWindowEnablesThem)
{
    struct Case {
        const char* name;
        // rows are inserted in the order given, which matters for repeated captions; ticked lists
        // the paths in display order, as marcados returns them.
        QStringList rows, ticked;
    };
    const Case cases[] = {
        {"a lone Alumnos is the first one", {"Alumnos"}, {"Catálogos > Alumnos"}},
        {"Alumnos after Reportes Facturación", {"Reportes", "Reportes Facturación ", "Alumnos"},
         {"Reportes", "Reportes > Reportes Facturación ", "Reportes > Reportes Facturación  > Alumnos"}},
        {"Alumnos and Personal under Catálogos", {"Catálogos", "Alumnos", "Personal"},
         {"Catálogos", "Catálogos > Alumnos", "Catálogos > Personal"}},
        {"a caption gone from the menu is passed over", {"Catálogos", "Caja Chica", "Niveles"},
         {"Catálogos", "Catálogos > Niveles"}},
        {"no rows", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same user serves every case, so the rows of the case before must go first.
        TestServer::instance().sql(QStringLiteral("DELETE FROM privilegios"), QStringLiteral("kvr"));
        addPrivileges(usuario, c.rows);
        f_privilegios_usuarios->limpiar();
        elige(usuario);
        EXPECT_EQ(marcados(), c.ticked);

        // The main window enables the same items for that user.
        const QString antes = sesion.id_usuario;
        // recargamenu works from the session user, so the id is swapped just for that call and put
        // back, leaving admin in the session for the next case.
        sesion.id_usuario = QString::number(usuario);
        f_menu_principal->recargamenu();
        sesion.id_usuario = antes;
        const auto& table = menu_principal_items();
        QStringList enabled;
        for (QTreeWidgetItem* n : f_privilegios_usuarios->nodos()) {
            // Each node carries its index into menu_principal_items, and the main window's items
            // use the same index. Matching by caption would confuse the repeated ones.
            const size_t i = size_t(n->data(0, Qt::UserRole + 1).toInt());
            // These entries are enabled whatever is ticked, so comparing them with the check state
            // would prove nothing.
            if (table[i].alwaysEnabled) continue;
            EXPECT_EQ(f_menu_principal->items[i]->isEnabled(), n->checkState(0) == Qt::Checked) << table[i].caption.toStdString();
        }
    }
}

// Saves the same user three times, with nothing, everything and a single child ticked, to show
// that a save replaces the stored rows instead of adding to them.
TEST_F(Privilegios, SavingReplacesEverythingStored)
{
    addPrivileges(usuario, {"Catálogos", "Alumnos"});
    TestServer::instance().sql(QStringLiteral("INSERT INTO permisos_catalogos VALUES (%1, '1', '1', '1')").arg(usuario),
                               QStringLiteral("kvr"));
    elige(usuario);
    EXPECT_TRUE(f_privilegios_usuarios->CheckBox1->isChecked());

    // Nothing ticked: no rows, but the rights row.
    f_privilegios_usuarios->AdvSmoothButton1Click();
    // The row was loaded as 1, 1, 1; clearing the first and third boxes must store 010. The rights
    // row is written even when no privilege is ticked.
    f_privilegios_usuarios->CheckBox1->setChecked(false);
    f_privilegios_usuarios->CheckBox3->setChecked(false);
    f_privilegios_usuarios->btnAltasClick();
    EXPECT_EQ(uno(QStringLiteral("SELECT COUNT(*) FROM privilegios WHERE id_usuario = %1").arg(usuario)), QStringLiteral("0"));
    EXPECT_EQ(uno(QStringLiteral("SELECT CONCAT(nuevo, editar, eliminar) FROM permisos_catalogos WHERE id_usuario = %1").arg(usuario)),
              QStringLiteral("010"));
    // Has to be an ASSERT: back() on an empty list is undefined.
    ASSERT_FALSE(msgs.messages.empty());
    EXPECT_EQ(msgs.messages.back().text, QStringLiteral("Privilegios guardados !"));
    EXPECT_EQ(msgs.messages.back().title, QStringLiteral("Privilegios de Usuarios"));
    // A save empties the form and the tree, which is why elige is called again before each later
    // step.
    EXPECT_TRUE(f_privilegios_usuarios->Edit1->text().isEmpty());
    EXPECT_EQ(f_privilegios_usuarios->check2->topLevelItemCount(), 0);

    // Everything ticked: one row per item other than separators, in menu order.
    elige(usuario);
    // Ticks every node, so the save that follows should write the whole menu.
    f_privilegios_usuarios->AdvSmoothButton4Click();
    f_privilegios_usuarios->btnAltasClick();
    QStringList esperado;
    for (const MenuEntry& e : menu_principal_items())
        if (!e.caption.isEmpty()) esperado << e.caption;
    db::Query q(dm->CONEXION_KVR);
    // Ordering by id gives the order of insertion, and loading depends on that order to tell
    // repeated captions apart.
    q.sql(QStringLiteral("SELECT privilegio FROM privilegios WHERE id_usuario = :u ORDER BY id")).param(":u", usuario).open();
    QStringList guardado;
    for (; !q.eof(); q.next()) guardado << q.field(0).str();
    EXPECT_EQ(guardado, esperado);

    // Loading again ticks every node; a child under an unticked parent is kept as such.
    elige(usuario);
    // Equal counts show that each repeated caption found its own node; if two rows fell on the
    // same node, fewer would be ticked.
    EXPECT_EQ(marcados().size(), esperado.size());
    for (QTreeWidgetItem* n : f_privilegios_usuarios->nodos()) n->setCheckState(0, Qt::Unchecked);
    f_privilegios_usuarios->nodos()[1]->setCheckState(0, Qt::Checked);   // "Alumnos" under an unticked "Catálogos"
    f_privilegios_usuarios->btnAltasClick();
    // GROUP_CONCAT joins all the user's rows, so the bare caption shows both that the child was
    // stored and that its unticked parent was not.
    EXPECT_EQ(uno(QStringLiteral("SELECT GROUP_CONCAT(privilegio) FROM privilegios WHERE id_usuario = %1").arg(usuario)),
              QStringLiteral("Alumnos"));
}

// Makes the save fail at the rights row and checks that both tables still hold what they held
// before, so whatever the save had already done must be undone.
TEST_F(Privilegios, AFailedSaveLeavesTheFormerRights)
{
    addPrivileges(usuario, {"Catálogos", "Alumnos"});
    // Inserted before the trigger exists, since the trigger would refuse this row too.
    TestServer::instance().sql(QStringLiteral("INSERT INTO permisos_catalogos VALUES (%1, '1', '0', '0')").arg(usuario),
                               QStringLiteral("kvr"));
    TestServer::instance().sql(QStringLiteral("CREATE TRIGGER falla_derechos BEFORE INSERT ON permisos_catalogos FOR EACH ROW "
                                              "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falla inyectada'"),
                               QStringLiteral("kvr"));
    elige(usuario);
    f_privilegios_usuarios->AdvSmoothButton4Click();
    EXPECT_THROW(f_privilegios_usuarios->btnAltasClick(), db::Error);
    // The trigger stays on the table until dropped and would refuse further inserts. EXPECT_THROW
    // doesn't end the test, so this line is reached even if nothing was thrown.
    TestServer::instance().sql(QStringLiteral("DROP TRIGGER falla_derechos"), QStringLiteral("kvr"));
    EXPECT_EQ(uno(QStringLiteral("SELECT GROUP_CONCAT(privilegio ORDER BY id) FROM privilegios WHERE id_usuario = %1").arg(usuario)),
              QStringLiteral("Catálogos,Alumnos"));
    EXPECT_EQ(uno(QStringLiteral("SELECT CONCAT(nuevo, editar, eliminar) FROM permisos_catalogos WHERE id_usuario = %1").arg(usuario)),
              QStringLiteral("100"));
}

// Covers the two refusals in turn: no user chosen, then a session user without a rights row.
TEST_F(Privilegios, RefusalsWriteNothing)
{
    f_privilegios_usuarios->btnAltasClick();
    EXPECT_TRUE(msgs.last(QStringLiteral("Seleccione un usuario !")));
    sesion.id_usuario = QString::number(usuario);   // no rights row
    elige(usuario);
    f_privilegios_usuarios->btnAltasClick();
    EXPECT_TRUE(msgs.last(QStringLiteral("No tiene permiso para dar de alta")));
    // The single row is the one SetUp gave admin; a save that went through would have added a
    // second for usuario.
    EXPECT_EQ(uno(QStringLiteral("SELECT COUNT(*) FROM permisos_catalogos")), QStringLiteral("1"));
}

// Both users start without a row in permisos, so each test decides what is stored. The session
// user isn't set here; a test that asks permiso_bancos sets it itself.
class Autorizaciones : public ::testing::Test {
protected:
    void SetUp() override
    {
        createProgramForms();
        TestServer::instance().resetData();
        addTestGroup();
        usuario = addUser({.username = "lperez", .password = "clave-lperez", .nombre = "LAURA"});
        otro = addUser({.username = "mruiz", .password = "clave-mruiz", .nombre = "MARIO"});
        F_Autorizaciones->FormShow();
    }
    // Here column 0 holds the username, not the id as in the privileges grid. Gives -1 when the
    // user isn't listed.
    int fila(const QString& user)
    {
        for (int r = 1; r < F_Autorizaciones->g->rows(); ++r)
            if (F_Autorizaciones->g->cell(0, r) == user) return r;
        return -1;
    }
    void elige(const QString& user)
    {
        F_Autorizaciones->g->setRow(fila(user));
        F_Autorizaciones->gClick();
    }
    // The order bajas, bancos, especiales, recibos matches the CONCAT in the queries, so {false,
    // false, true, false} on screen corresponds to "0010" in the table.
    QList<bool> cajas()
    {
        return {F_Autorizaciones->CheckBajas->isChecked(), F_Autorizaciones->CheckBancos->isChecked(),
                F_Autorizaciones->CheckEspeciales->isChecked(), F_Autorizaciones->checkrecibos->isChecked()};
    }
    int usuario = 0, otro = 0;
    MessageRecorder msgs;
};

// btnEditar has two roles: the first click unlocks the boxes and turns its caption to Guardar, the
// second saves and locks them again. A user without a row is shown with four empty boxes, and the
// save creates the row.
TEST_F(Autorizaciones, ARowIsCreatedByIdAndBancosReachesTheCheck)
{
    elige(QStringLiteral("lperez"));
    EXPECT_EQ(cajas(), (QList<bool>{false, false, false, false}));
    EXPECT_TRUE(F_Autorizaciones->btnEditar->isEnabled());
    EXPECT_FALSE(F_Autorizaciones->CheckBancos->isEnabled());
    F_Autorizaciones->btnEditarClick();
    EXPECT_EQ(F_Autorizaciones->btnEditar->text(), QStringLiteral("Guardar"));
    EXPECT_TRUE(F_Autorizaciones->CheckBancos->isEnabled());
    F_Autorizaciones->CheckBancos->setChecked(true);
    F_Autorizaciones->btnEditarClick();
    EXPECT_TRUE(msgs.last(QStringLiteral("Información Guardada")));
    // The expected text is the user's id, then "lperez", then 0100, where only bancos is set.
    EXPECT_EQ(uno(QStringLiteral("SELECT CONCAT(id, username, bajas, bancos, especiales, recibos) FROM permisos")),
              QString::number(usuario) + QStringLiteral("lperez0100"));
    EXPECT_EQ(F_Autorizaciones->btnEditar->text(), QStringLiteral("Editar"));
    EXPECT_FALSE(F_Autorizaciones->CheckBancos->isEnabled());

    sesion.id_usuario = QString::number(usuario);
    EXPECT_TRUE(permiso_bancos());
    // The other user has no row in permisos, which counts as no permission.
    sesion.id_usuario = QString::number(otro);
    EXPECT_FALSE(permiso_bancos());
}

TEST_F(Autorizaciones, AStaleRowOfTheSameNameIsNeitherShownNorChanged)
{
    // Same username but an id that belongs to no user here, with every right granted. Looking the
    // row up by name would show four ticks and then overwrite it.
    TestServer::instance().sql(QStringLiteral("INSERT INTO permisos VALUES (999, 'lperez', '1', '1', '1', '1')"), QStringLiteral("kvr"));
    elige(QStringLiteral("lperez"));
    EXPECT_EQ(cajas(), (QList<bool>{false, false, false, false}));
    F_Autorizaciones->btnEditarClick();
    F_Autorizaciones->CheckEspeciales->setChecked(true);
    F_Autorizaciones->btnEditarClick();
    EXPECT_EQ(uno(QStringLiteral("SELECT CONCAT(bajas, bancos, especiales, recibos) FROM permisos WHERE id = 999")),
              QStringLiteral("1111"));
    EXPECT_EQ(uno(QStringLiteral("SELECT CONCAT(bajas, bancos, especiales, recibos) FROM permisos WHERE id = %1").arg(usuario)),
              QStringLiteral("0010"));
    // Saving again updates the same row.
    elige(QStringLiteral("lperez"));
    EXPECT_EQ(cajas(), (QList<bool>{false, false, true, false}));
    F_Autorizaciones->btnEditarClick();
    F_Autorizaciones->checkrecibos->setChecked(true);
    F_Autorizaciones->btnEditarClick();
    // Row 999 plus the user's own: the second save updated the existing row instead of inserting a
    // third.
    EXPECT_EQ(uno(QStringLiteral("SELECT COUNT(*) FROM permisos")), QStringLiteral("2"));
    EXPECT_EQ(uno(QStringLiteral("SELECT recibos FROM permisos WHERE id = %1").arg(usuario)), QStringLiteral("1"));
}

TEST_F(Autorizaciones, AnotherRowDiscardsTicksAndAnEmptySearchDisablesEditar)
{
    elige(QStringLiteral("lperez"));
    F_Autorizaciones->btnEditarClick();
    F_Autorizaciones->CheckBajas->setChecked(true);
    // Changing row in the middle of an edit drops it: the button returns to Editar, nothing is
    // written and the box shows the new user's state.
    elige(QStringLiteral("mruiz"));
    EXPECT_EQ(F_Autorizaciones->btnEditar->text(), QStringLiteral("Editar"));
    EXPECT_EQ(uno(QStringLiteral("SELECT COUNT(*) FROM permisos")), QStringLiteral("0"));
    EXPECT_FALSE(F_Autorizaciones->CheckBajas->isChecked());

    F_Autorizaciones->txtBuscar->setText(QStringLiteral("nadie"));
    F_Autorizaciones->txtBuscarKeyUp();
    // Only the heading row is left, so there is nobody to edit.
    EXPECT_EQ(F_Autorizaciones->g->rows(), 1);
    EXPECT_FALSE(F_Autorizaciones->btnEditar->isEnabled());
    // Found inside MARIO, the nombre of mruiz, and in neither username, so the search also matches
    // in the middle of a name. Two rows are the heading and that user.
    F_Autorizaciones->txtBuscar->setText(QStringLiteral("ARI"));
    F_Autorizaciones->txtBuscarKeyUp();
    EXPECT_EQ(F_Autorizaciones->g->rows(), 2);
    EXPECT_EQ(F_Autorizaciones->g->cell(0, 1), QStringLiteral("mruiz"));
}

} // namespace
