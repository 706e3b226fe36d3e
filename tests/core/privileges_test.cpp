// The privileges and authorizations screens against the real database and menu.
#include "core/conexiones.h"
#include "core/frm_autorizaciones.h"
#include "core/frm_menu_principal.h"
#include "core/frm_privilegios_usuarios.h"
#include "core/main_menu_items.h"
#include "core/permissions.h"
#include "core/sesion.h"
#include "support/app_fixture.h"
#include "support/recorder.h"
#include "support/school_db.h"
#include <QMap>
#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <set>

using namespace testsupport;

namespace {

// Opens the privileges screen with two users: admin, who is logged in and does the saving, and
// user, whose rights are edited. Tests that check the main window put user in sesion for a moment
// and then put admin back.
class Privileges : public ::testing::Test {
protected:
    void SetUp() override
    {
        openTestSchool();
        admin = addUser({.username = "jefe", .password = "clave-jefe", .tipo = 1, .nombre = {}});
        // Without this row admin's saves would be refused with "No tiene permiso para dar de
        // alta", as RefusalsWriteNothing shows for a user who has none.
        TestServer::instance().sql(
            QStringLiteral("INSERT INTO permisos_catalogos VALUES (%1, '1', '1', '1')").arg(admin),
            QStringLiteral("kvr"));
        sesion.id_usuario = QString::number(admin);
        user = addUser({.username = "lperez", .password = "clave-lperez", .nombre = {}});
        f_privilegios_usuarios->FormShow();
    }
    // Loads a user into the form by calling the grid's double click handler with column 0 and the
    // row found. Column 0 holds the id as text, and the search begins at row 1, below the heading.
    // An unknown id is reported as a failure but does not end the test.
    void pickUser(int id)
    {
        auto* g = f_privilegios_usuarios->gridBusqueda;
        for (int r = 1; r < g->rows(); ++r)
            if (g->cell(0, r) == QString::number(id)) return f_privilegios_usuarios->gridBusquedaDblClick(0, r);
        ADD_FAILURE() << "no user " << id;
    }
    // Ticked nodes as "parent > caption" paths, in display order.
    QStringList tickedPaths()
    {
        QStringList out;
        for (QTreeWidgetItem* n : f_privilegios_usuarios->nodes()) {
            if (n->checkState(0) != Qt::Checked) continue;
            QStringList path;
            // Climbing from the node to the root and prepending gives the path from the top down.
            // Captions keep their trailing blank, so "Reportes Facturación " followed by the
            // separator shows two blanks before the ">".
            for (QTreeWidgetItem* p = n; p; p = p->parent()) path.prepend(p->text(0));
            out << path.join(QStringLiteral(" > "));
        }
        return out;
    }
    int admin = 0, user = 0;
    // As a member it exists before SetUp runs and until the test ends, so msgs.messages may hold
    // more than the last step produced. The tests therefore look at the last message.
    MessageRecorder msgs;
};

// Loads stored rows into the tree and compares the ticks with the expected paths, then with the
// items the main window enables from the same rows. A caption alone does not name an item: a lone
// Alumnos means the one under Catálogos, but after "Reportes Facturación " it means the one below
// that submenu.
TEST_F(Privileges, StoredRowsAreTickedAsTheMainWindowEnablesThem)
{
    struct Case {
        const char* name;
        QStringList rows, ticked;
    };
    const Case cases[] = {
        {"a lone Alumnos is the first one", {"Alumnos"}, {"Catálogos > Alumnos"}},
        {"Alumnos after Reportes Facturación",
         {"Reportes", "Reportes Facturación ", "Alumnos"},
         {"Reportes", "Reportes > Reportes Facturación ", "Reportes > Reportes Facturación  > Alumnos"}},
        {"Alumnos and Personal under Catálogos",
         {"Catálogos", "Alumnos", "Personal"},
         {"Catálogos", "Catálogos > Alumnos", "Catálogos > Personal"}},
        {"a caption gone from the menu is passed over",
         {"Catálogos", "Caja Chica", "Niveles"},
         {"Catálogos", "Catálogos > Niveles"}},
        {"no rows", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows left by the case before would join this case's rows and change where the walk goes.
        TestServer::instance().sql(QStringLiteral("DELETE FROM privilegios"), QStringLiteral("kvr"));
        addPrivileges(user, c.rows);
        f_privilegios_usuarios->limpiar();
        pickUser(user);
        EXPECT_EQ(tickedPaths(), c.ticked);

        // The main window enables the same items for that user.
        const QString before = sesion.id_usuario;
        // recargamenu takes no user and works for the one in sesion. The id is put back at once,
        // so the next case runs as admin again.
        sesion.id_usuario = QString::number(user);
        f_menu_principal->recargamenu();
        sesion.id_usuario = before;
        const auto& table = core::mainMenuItems();
        QStringList enabled;
        for (QTreeWidgetItem* n : f_privilegios_usuarios->nodes()) {
            // The node carries its index in core::mainMenuItems() under Qt::UserRole + 1. The same
            // index finds the item in f_menu_principal->items, so twins are compared one to one
            // and not by caption.
            const size_t i = size_t(n->data(0, Qt::UserRole + 1).toInt());
            // Such an item is enabled whatever the rows say, so its state tells nothing about the
            // tick.
            if (table[i].alwaysEnabled) continue;
            EXPECT_EQ(f_menu_principal->items[i]->isEnabled(), n->checkState(0) == Qt::Checked)
                << table[i].caption.toStdString();
        }
    }
}

// Saves an empty tree, a full tree and a single child for the same user, and reads the tables
// after each save. The rows found must be those of the last save alone, with nothing left from the
// two seeded here.
TEST_F(Privileges, SavingReplacesEverythingStored)
{
    addPrivileges(user, {"Catálogos", "Alumnos"});
    TestServer::instance().sql(QStringLiteral("INSERT INTO permisos_catalogos VALUES (%1, '1', '1', '1')").arg(user),
                               QStringLiteral("kvr"));
    pickUser(user);
    EXPECT_TRUE(f_privilegios_usuarios->CheckBox1->isChecked());

    // Nothing ticked: no rows, but the rights row.
    f_privilegios_usuarios->AdvSmoothButton1Click();
    // With the first and third boxes cleared and the second left as loaded, nuevo, editar and
    // eliminar read 0, 1 and 0, hence "010" below.
    f_privilegios_usuarios->CheckBox1->setChecked(false);
    f_privilegios_usuarios->CheckBox3->setChecked(false);
    f_privilegios_usuarios->btnAltasClick();
    EXPECT_EQ(groupValue(QStringLiteral("SELECT COUNT(*) FROM privilegios WHERE id_usuario = %1").arg(user)),
              QStringLiteral("0"));
    EXPECT_EQ(groupValue(
                  QStringLiteral("SELECT CONCAT(nuevo, editar, eliminar) FROM permisos_catalogos WHERE id_usuario = %1")
                      .arg(user)),
              QStringLiteral("010"));
    ASSERT_FALSE(msgs.messages.empty());
    EXPECT_EQ(msgs.messages.back().text, QStringLiteral("Privilegios guardados !"));
    EXPECT_EQ(msgs.messages.back().title, QStringLiteral("Privilegios de Usuarios"));
    // A save empties the form, user and tree included. That is why the user has to be picked again
    // before the next save.
    EXPECT_TRUE(f_privilegios_usuarios->Edit1->text().isEmpty());
    EXPECT_EQ(f_privilegios_usuarios->check2->topLevelItemCount(), 0);

    // Everything ticked: one row per item other than separators, in menu order.
    pickUser(user);
    f_privilegios_usuarios->AdvSmoothButton4Click();
    f_privilegios_usuarios->btnAltasClick();
    QStringList expected;
    // Separators have an empty caption and get no row, so they are left out of the expected list.
    for (const core::MenuEntry& e : core::mainMenuItems())
        if (!e.caption.isEmpty()) expected << e.caption;
    db::Query q(dm->CONEXION_KVR);
    // The ids give the order in which the rows were written. It must be menu order, since the walk
    // looks for a caption after the previous match and would miss one stored too early.
    q.sql(QStringLiteral("SELECT privilegio FROM privilegios WHERE id_usuario = :u ORDER BY id"))
        .param(":u", user)
        .open();
    QStringList saved;
    for (; !q.eof(); q.next()) saved << q.field(0).str();
    EXPECT_EQ(saved, expected);

    // Loading again ticks every node; ticking a child under an unticked parent
    // ticks the parent too, as the main window needs it to reach the child.
    pickUser(user);
    EXPECT_EQ(tickedPaths().size(), expected.size());
    for (QTreeWidgetItem* n : f_privilegios_usuarios->nodes()) n->setCheckState(0, Qt::Unchecked);
    EXPECT_TRUE(tickedPaths().isEmpty());
    f_privilegios_usuarios->nodes()[1]->setCheckState(0, Qt::Checked); // "Alumnos" under an unticked "Catálogos"
    EXPECT_EQ(tickedPaths(), (QStringList{"Catálogos", "Catálogos > Alumnos"}));
    f_privilegios_usuarios->btnAltasClick();
    // The parent is stored before the child although only the child was ticked by hand, so the
    // walk passes Catálogos on its way to Alumnos.
    EXPECT_EQ(
        groupValue(QStringLiteral("SELECT GROUP_CONCAT(privilegio ORDER BY id) FROM privilegios WHERE id_usuario = %1")
                       .arg(user)),
        QStringLiteral("Catálogos,Alumnos"));
}

// The tree never shows what the main window would not apply: ticking an item
// ticks its submenus, and a twin the walk cannot tell apart comes with it.
// What is ticked, what is stored, the tree loaded again and the main window's
// menu for that user all agree.
class PrivilegeTree : public Privileges {
protected:
    // Ticks, table entries and main window items are all addressed by this index, as captions
    // repeat.
    static size_t indexOf(QTreeWidgetItem* n) { return size_t(n->data(0, Qt::UserRole + 1).toInt()); }
    // Gives nullptr for an index without a node, such as that of a separator.
    QTreeWidgetItem* node(size_t i)
    {
        for (QTreeWidgetItem* n : f_privilegios_usuarios->nodes())
            if (indexOf(n) == i) return n;
        return nullptr;
    }
    std::vector<bool> treeTicks()
    {
        // The vector is as long as the menu table, not the tree. Entries without a node stay
        // false, so two snapshots can be compared with == and indexed like the table.
        std::vector<bool> m(core::mainMenuItems().size(), false);
        for (QTreeWidgetItem* n : f_privilegios_usuarios->nodes()) m[indexOf(n)] = n->checkState(0) == Qt::Checked;
        return m;
    }
    // Gives the test an unticked tree with the user loaded. Only the privilegios rows are removed;
    // admin's rights row stays, because checkAgreement needs it to save.
    void start()
    {
        TestServer::instance().sql(QStringLiteral("DELETE FROM privilegios"), QStringLiteral("kvr"));
        f_privilegios_usuarios->limpiar();
        pickUser(user);
    }
    void click(size_t i)
    {
        QTreeWidgetItem* n = node(i);
        // ASSERT leaves this function only. The caller goes on, with the failure already recorded.
        ASSERT_TRUE(n);
        n->setCheckState(0, n->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
    // Saves the tree as it stands and checks the four views of it.
    void checkAgreement()
    {
        const auto& table = core::mainMenuItems();
        // The ticks are copied before the save, because the save clears the tree. This copy is
        // what the stored rows, the reloaded tree and the main window are compared with.
        const std::vector<bool> seen = treeTicks();
        QStringList ticked;
        // Going through the table by index puts the captions in menu order, the order in which the
        // rows are expected back.
        for (size_t i = 0; i < table.size(); ++i)
            if (seen[i]) ticked << table[i].caption;
        f_privilegios_usuarios->btnAltasClick();
        db::Query q(dm->CONEXION_KVR);
        q.sql(QStringLiteral("SELECT privilegio FROM privilegios WHERE id_usuario = :u ORDER BY id"))
            .param(":u", user)
            .open();
        QStringList saved;
        for (; !q.eof(); q.next()) saved << q.field(0).str();
        EXPECT_EQ(saved, ticked);
        // Builds the ticks anew from the stored rows. A row that the walk gave to a twin would
        // show here as a tick at another index.
        pickUser(user);
        EXPECT_EQ(treeTicks(), seen) << "the tree loaded again";
        const QString before = sesion.id_usuario;
        // The menu is rebuilt for the edited user, then admin returns to sesion so that further
        // saves are allowed. The items keep the state they got from recargamenu, which lets
        // callers look at them afterwards.
        sesion.id_usuario = QString::number(user);
        f_menu_principal->recargamenu();
        sesion.id_usuario = before;
        for (size_t i = 0; i < table.size(); ++i) {
            // A hidden item (the raffle menu) never reads as enabled, whatever its row.
            if (table[i].caption.isEmpty() || table[i].alwaysEnabled || table[i].hidden) continue;
            EXPECT_EQ(f_menu_principal->items[i]->isEnabled(), bool(seen[i]))
                << i << " " << table[i].caption.toStdString();
        }
    }
};

// Ticks, on a fresh tree, one item at a time among those whose caption occurs more than once, and
// checks that this very item is granted. Storing the bare caption would not do: the walk would
// stop at the first twin, so the rows of the parents have to lead it to the right one.
TEST_F(PrivilegeTree, EveryRepeatedCaptionGrantsTheItemTicked)
{
    const auto& table = core::mainMenuItems();
    QMap<QString, int> captionCount;
    for (const core::MenuEntry& e : table)
        if (!e.caption.isEmpty()) ++captionCount[e.caption];
    int repeated = 0;
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i].caption.isEmpty() || captionCount[table[i].caption] < 2) continue;
        SCOPED_TRACE(testing::Message() << i << " " << table[i].caption.toStdString());
        ++repeated;
        start();
        click(i);
        EXPECT_TRUE(treeTicks()[i]);
        checkAgreement();
    }
    // Guards against a loop that checks nothing: if the menu lost its repeated captions, the test
    // would otherwise pass without a single click.
    EXPECT_GE(repeated, 10);

    // The items named in the report of the fault.
    struct Case {
        // path is the item to tick, also is an ancestor that must come enabled with it, and no is
        // an item that must stay disabled, such as a twin elsewhere in the menu.
        QStringList path, also, no;
    };
    const Case cases[] = {
        {{"Reportes", "Reportes Facturación ", "Alumnos"},
         {"Reportes", "Reportes Facturación "},
         {"Catálogos", "Alumnos"}},
        {{"Sistema", "Usuarios", "Usuarios"}, {"Sistema", "Usuarios"}, {"Sistema", "Usuarios", "Privilegios"}},
        {{"Operaciones", "Votos", "Conciliación"},
         {"Operaciones", "Votos"},
         {"Operaciones", "Ahorro Escolar", "Conciliación"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.join(" > ").toStdString());
        start();
        QAction* a = f_menu_principal->itemByPath(c.path);
        ASSERT_TRUE(a);
        const auto& items = f_menu_principal->items;
        // The position of the action in items is also its index in the menu table, which is what
        // click expects. The ASSERT above rules out a null action.
        click(size_t(std::find(items.begin(), items.end(), a) - items.begin()));
        // Must come before the three checks below, as it saves the ticks and rebuilds the main
        // menu for the user.
        checkAgreement();
        EXPECT_TRUE(f_menu_principal->itemByPath(c.path)->isEnabled());
        EXPECT_TRUE(f_menu_principal->itemByPath(c.also)->isEnabled());
        EXPECT_FALSE(f_menu_principal->itemByPath(c.no)->isEnabled());
    }
}

// Clicks items at random in 30 fresh trees and checks the tree after each click and the four views
// at the end of each round. It reaches mixtures of parents, children and twins that the fixed
// cases do not list.
TEST_F(PrivilegeTree, RandomTicksAgreeWithTheMainWindow)
{
    const auto& table = core::mainMenuItems();
    std::vector<size_t> nodes;
    // Separators are left out because they have no node to click.
    for (size_t i = 0; i < table.size(); ++i)
        if (!table[i].caption.isEmpty()) nodes.push_back(i);
    // A fixed seed gives the same clicks in each run, so a failing round can be repeated. The
    // numbers are reduced with % because the standard distributions may differ from one library to
    // another.
    std::mt19937 random(33);
    for (int s = 0; s < 30; ++s) {
        SCOPED_TRACE(s);
        start();
        // Items ticked by a click and not unticked since. Ticks that merely came along with
        // another item are not recorded.
        std::set<size_t> wanted;
        // Between 1 and 25 clicks; the same item may be drawn more than once and is then toggled
        // back.
        const int clicks = 1 + int(random() % 25);
        for (int k = 0; k < clicks; ++k) {
            const size_t i = nodes[random() % nodes.size()];
            // Read before the click, since the click inverts the state: an unticked item is to end
            // up ticked, and a ticked one unticked.
            const bool mark = !treeTicks()[i];
            click(i);
            const std::vector<bool> seen = treeTicks();
            EXPECT_EQ(seen[i], mark) << "the item clicked shows what was asked";
            if (mark) {
                // Ticking only adds: nothing ticked before is lost.
                wanted.insert(i);
                for (size_t q : wanted)
                    if (!seen[q]) ADD_FAILURE() << "ticked item lost: " << table[q].caption.toStdString();
            } else {
                // Unticking one item may untick others with it, so those no longer shown as ticked
                // leave the set. erase returns the next iterator, which keeps the loop valid.
                for (auto it = wanted.begin(); it != wanted.end();) it = seen[*it] ? std::next(it) : wanted.erase(it);
            }
        }
        checkAgreement();
    }
}

// A save writes to two tables, and a failure in the rights table must leave the privileges as they
// were too. The trigger makes that second write fail.
TEST_F(Privileges, AFailedSaveLeavesTheFormerRights)
{
    addPrivileges(user, {"Catálogos", "Alumnos"});
    TestServer::instance().sql(QStringLiteral("INSERT INTO permisos_catalogos VALUES (%1, '1', '0', '0')").arg(user),
                               QStringLiteral("kvr"));
    // The trigger rejects each INSERT into permisos_catalogos. The save is expected to run into it
    // even though the user already has a row there.
    TestServer::instance().sql(
        QStringLiteral("CREATE TRIGGER falla_derechos BEFORE INSERT ON permisos_catalogos FOR EACH ROW "
                       "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falla inyectada'"),
        QStringLiteral("kvr"));
    pickUser(user);
    // With everything ticked, a save that was kept in part would show up as far more captions than
    // the two stored before.
    f_privilegios_usuarios->AdvSmoothButton4Click();
    EXPECT_THROW(f_privilegios_usuarios->btnAltasClick(), db::Error);
    // EXPECT_THROW does not end the test when it fails, so the trigger is dropped in either case.
    TestServer::instance().sql(QStringLiteral("DROP TRIGGER falla_derechos"), QStringLiteral("kvr"));
    EXPECT_EQ(
        groupValue(QStringLiteral("SELECT GROUP_CONCAT(privilegio ORDER BY id) FROM privilegios WHERE id_usuario = %1")
                       .arg(user)),
        QStringLiteral("Catálogos,Alumnos"));
    // "100" is the row inserted above, so the former rights were not lost on the way to the new
    // ones.
    EXPECT_EQ(groupValue(
                  QStringLiteral("SELECT CONCAT(nuevo, editar, eliminar) FROM permisos_catalogos WHERE id_usuario = %1")
                      .arg(user)),
              QStringLiteral("100"));
}

TEST_F(Privileges, RefusalsWriteNothing)
{
    // No user has been picked yet. Admin may save, so the refusal comes from the missing choice
    // and not from the rights.
    f_privilegios_usuarios->btnAltasClick();
    EXPECT_TRUE(msgs.last(QStringLiteral("Seleccione un usuario !")));
    sesion.id_usuario = QString::number(user); // no rights row
    pickUser(user);
    f_privilegios_usuarios->btnAltasClick();
    EXPECT_TRUE(msgs.last(QStringLiteral("No tiene permiso para dar de alta")));
    // The one row is admin's, written in SetUp.
    EXPECT_EQ(groupValue(QStringLiteral("SELECT COUNT(*) FROM permisos_catalogos")), QStringLiteral("1"));
}

// Opens the authorizations screen with two users who have no row in permisos yet. A test picks a
// user by name, and btnEditarClick then serves twice: the first call unlocks the boxes, the second
// saves them.
class Authorizations : public ::testing::Test {
protected:
    void SetUp() override
    {
        createProgramForms();
        TestServer::instance().resetData();
        addTestGroup();
        user = addUser({.username = "lperez", .password = "clave-lperez", .nombre = "LAURA"});
        other = addUser({.username = "mruiz", .password = "clave-mruiz", .nombre = "MARIO"});
        F_Autorizaciones->FormShow();
    }
    // Column 0 holds the user name here, not the id as in the privileges grid. Row 0 is the
    // heading, and -1 means the name is not listed.
    int rowOf(const QString& user)
    {
        for (int r = 1; r < F_Autorizaciones->g->rows(); ++r)
            if (F_Autorizaciones->g->cell(0, r) == user) return r;
        return -1;
    }
    void pickUser(const QString& user)
    {
        // gClick takes no row, so the current row has to be set before it is called.
        F_Autorizaciones->g->setRow(rowOf(user));
        F_Autorizaciones->gClick();
    }
    QList<bool> boxes()
    {
        // Same order as the columns bajas, bancos, especiales and recibos, so {false, false, true,
        // false} corresponds to "0010" in the table.
        return {F_Autorizaciones->CheckBajas->isChecked(), F_Autorizaciones->CheckBancos->isChecked(),
                F_Autorizaciones->CheckEspeciales->isChecked(), F_Autorizaciones->checkrecibos->isChecked()};
    }
    int user = 0, other = 0;
    MessageRecorder msgs;
};

TEST_F(Authorizations, ARowIsCreatedByIdAndBancosReachesTheCheck)
{
    pickUser(QStringLiteral("lperez"));
    EXPECT_EQ(boxes(), (QList<bool>{false, false, false, false}));
    // Picking a user allows editing, but the boxes stay locked until Editar is pressed.
    EXPECT_TRUE(F_Autorizaciones->btnEditar->isEnabled());
    EXPECT_FALSE(F_Autorizaciones->CheckBancos->isEnabled());
    F_Autorizaciones->btnEditarClick();
    EXPECT_EQ(F_Autorizaciones->btnEditar->text(), QStringLiteral("Guardar"));
    EXPECT_TRUE(F_Autorizaciones->CheckBancos->isEnabled());
    F_Autorizaciones->CheckBancos->setChecked(true);
    F_Autorizaciones->btnEditarClick();
    EXPECT_TRUE(msgs.last(QStringLiteral("Información Guardada")));
    // The id and name are followed by the four flags: "lperez0100" means that bancos alone is set.
    EXPECT_EQ(
        groupValue(QStringLiteral("SELECT CONCAT(id, username, bajas, bancos, especiales, recibos) FROM permisos")),
        QString::number(user) + QStringLiteral("lperez0100"));
    EXPECT_EQ(F_Autorizaciones->btnEditar->text(), QStringLiteral("Editar"));
    EXPECT_FALSE(F_Autorizaciones->CheckBancos->isEnabled());

    // Follows the saved flag to the function that reads it: the edited user is allowed, while the
    // other, still without a row, is refused.
    sesion.id_usuario = QString::number(user);
    EXPECT_TRUE(core::permiso_bancos());
    sesion.id_usuario = QString::number(other);
    EXPECT_FALSE(core::permiso_bancos());
}

// Rows in permisos belong to a user by id, and the name stored in them does not count. A row with
// the same name and another id must neither fill the boxes nor be overwritten.
TEST_F(Authorizations, AStaleRowOfTheSameNameIsNeitherShownNorChanged)
{
    TestServer::instance().sql(QStringLiteral("INSERT INTO permisos VALUES (999, 'lperez', '1', '1', '1', '1')"),
                               QStringLiteral("kvr"));
    pickUser(QStringLiteral("lperez"));
    EXPECT_EQ(boxes(), (QList<bool>{false, false, false, false}));
    F_Autorizaciones->btnEditarClick();
    F_Autorizaciones->CheckEspeciales->setChecked(true);
    F_Autorizaciones->btnEditarClick();
    EXPECT_EQ(
        groupValue(QStringLiteral("SELECT CONCAT(bajas, bancos, especiales, recibos) FROM permisos WHERE id = 999")),
        QStringLiteral("1111"));
    EXPECT_EQ(
        groupValue(
            QStringLiteral("SELECT CONCAT(bajas, bancos, especiales, recibos) FROM permisos WHERE id = %1").arg(user)),
        QStringLiteral("0010"));
    // Saving again updates the same row.
    pickUser(QStringLiteral("lperez"));
    EXPECT_EQ(boxes(), (QList<bool>{false, false, true, false}));
    F_Autorizaciones->btnEditarClick();
    F_Autorizaciones->checkrecibos->setChecked(true);
    F_Autorizaciones->btnEditarClick();
    // Two rows are the stale one and the user's own; a second save that inserted again would make
    // three.
    EXPECT_EQ(groupValue(QStringLiteral("SELECT COUNT(*) FROM permisos")), QStringLiteral("2"));
    EXPECT_EQ(groupValue(QStringLiteral("SELECT recibos FROM permisos WHERE id = %1").arg(user)), QStringLiteral("1"));
}

TEST_F(Authorizations, AnotherRowDiscardsTicksAndAnEmptySearchDisablesEditar)
{
    pickUser(QStringLiteral("lperez"));
    F_Autorizaciones->btnEditarClick();
    // Ticked but not saved: the next pick must drop it, leave edit mode and write nothing.
    F_Autorizaciones->CheckBajas->setChecked(true);
    pickUser(QStringLiteral("mruiz"));
    EXPECT_EQ(F_Autorizaciones->btnEditar->text(), QStringLiteral("Editar"));
    EXPECT_EQ(groupValue(QStringLiteral("SELECT COUNT(*) FROM permisos")), QStringLiteral("0"));
    EXPECT_FALSE(F_Autorizaciones->CheckBajas->isChecked());

    F_Autorizaciones->txtBuscar->setText(QStringLiteral("nadie"));
    // setText does not produce a key event, so the handler that runs the search is called by hand.
    F_Autorizaciones->txtBuscarKeyUp();
    // One row is the heading alone, so there is no user left to edit.
    EXPECT_EQ(F_Autorizaciones->g->rows(), 1);
    EXPECT_FALSE(F_Autorizaciones->btnEditar->isEnabled());
    // Matches inside MARIO, the nombre of mruiz, whose user name does not contain it. LAURA and
    // lperez do not match, which leaves the heading and one user.
    F_Autorizaciones->txtBuscar->setText(QStringLiteral("ARI"));
    F_Autorizaciones->txtBuscarKeyUp();
    EXPECT_EQ(F_Autorizaciones->g->rows(), 2);
    EXPECT_EQ(F_Autorizaciones->g->cell(0, 1), QStringLiteral("mruiz"));
}

} // namespace
