/*
 * Edits the menu and catalogue rights of one user. Choosing a grid row puts the user's id into the
 * hidden Edit1, and the change of that text makes Edit1Change build the menu tree and tick what is
 * stored. A tick made by hand goes through check2ItemChanged, which works out the whole tree
 * again. Each node carries its position in core::mainMenuItems(), the link between the tree and
 * the vectors of flags. Guardar passes the ticked captions on in tree order and then empties the
 * form; an empty Edit1 means that no user is chosen.
 */
#include "core/frm_privilegios_usuarios.h"
#include "core/conexiones.h"
#include "core/main_menu_items.h"
#include "core/permissions.h"
#include "core/privileges.h"
#include "platform/ui/builders.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "platform/ui/search_grid.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

Tf_privilegios_usuarios* f_privilegios_usuarios = nullptr;

namespace {
const QString kUserRightsTitle = QStringLiteral("Privilegios de Usuarios");
// An item data role, not a column: the nodes keep their menu-table index under it in column 0.
constexpr int kIndexColumn = Qt::UserRole + 1;
} // namespace

Tf_privilegios_usuarios::Tf_privilegios_usuarios(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_privilegios_usuarios"));
    setWindowTitle(kUserRightsTitle);
    setModal(true);
    auto* h = new QHBoxLayout(this);

    auto* left = new QVBoxLayout;
    auto* users = new QGroupBox(QStringLiteral("Usuarios del Sistema"), this);
    auto* uv = new QVBoxLayout(users);
    auto* sh = new QHBoxLayout;
    sh->addWidget(new QLabel(QStringLiteral("Nombre del usuario :"), users));
    Edit2 = new QLineEdit(users);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setMaxLength(40);
    ui::writesNoColumn(Edit2);
    sh->addWidget(Edit2, 1);
    uv->addLayout(sh);
    gridBusqueda = new ui::Grid(users);
    gridBusqueda->setObjectName(QStringLiteral("gridBusqueda"));
    // The first column has width 0 and carries the id; gridBusquedaDblClick reads the three cells
    // by these positions.
    ui::prepareSearch(gridBusqueda,
                      {{QString(), 0}, {QStringLiteral("Nombre del usuario"), 200}, {QStringLiteral("Username"), 200}});
    uv->addWidget(gridBusqueda, 1);
    left->addWidget(users, 1);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->hide();
    ui::writesNoColumn(Edit1); // the picked user's key

    auto* sel = new QGridLayout;
    sel->addWidget(new QLabel(QStringLiteral("Nombre:"), this), 0, 0);
    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    sel->addWidget(Label4, 0, 1);
    sel->addWidget(new QLabel(QStringLiteral("Usuario:"), this), 1, 0);
    Label6 = new QLabel(this);
    Label6->setObjectName(QStringLiteral("Label6"));
    sel->addWidget(Label6, 1, 1);
    left->addLayout(sel);

    auto* cat = new QGroupBox(QStringLiteral("Permisos para catálogos"), this);
    auto* cv = new QHBoxLayout(cat);
    CheckBox1 = ui::checkBox(cat, "CheckBox1", QStringLiteral("Nuevo Registro"));
    CheckBox2 = ui::checkBox(cat, "CheckBox2", QStringLiteral("Editar Registro"));
    CheckBox3 = ui::checkBox(cat, "CheckBox3", QStringLiteral("Eliminar Registro"));
    for (QCheckBox* c : {CheckBox1, CheckBox2, CheckBox3}) cv->addWidget(c);
    left->addWidget(cat);

    // The row of buttons fills the member pointers through their addresses, so it has to come
    // before the connections below.
    left->addLayout(ui::buttonRow(this, {{&AdvSmoothButton4, "AdvSmoothButton4", QStringLiteral("Seleccionar todos")},
                                         {&AdvSmoothButton1, "AdvSmoothButton1", QStringLiteral("Quitar todo")},
                                         {&btnAltas, "btnAltas", QStringLiteral("Guardar")},
                                         {&btnLimpiar, "btnLimpiar", QStringLiteral("Limpiar")},
                                         {&btnSalir, "btnSalir", QStringLiteral("Salir")}}));
    h->addLayout(left, 1);

    check2 = new QTreeWidget(this);
    check2->setObjectName(QStringLiteral("check2"));
    check2->setHeaderHidden(true);
    check2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    h->addWidget(check2, 1);
    resize(980, 620);

    ui::connect(Edit1, &QLineEdit::textChanged, this, &Tf_privilegios_usuarios::Edit1Change);
    ui::connect(Edit2, &QLineEdit::textChanged, this, &Tf_privilegios_usuarios::Edit2Change);
    ui::connect(gridBusqueda, &ui::Grid::rowChosen, this, &Tf_privilegios_usuarios::gridBusquedaDblClick);
    ui::connect(btnAltas, &QPushButton::clicked, this, &Tf_privilegios_usuarios::btnAltasClick);
    ui::connect(btnLimpiar, &QPushButton::clicked, this, &Tf_privilegios_usuarios::btnLimpiarClick);
    ui::connect(btnSalir, &QPushButton::clicked, this, &Tf_privilegios_usuarios::btnSalirClick);
    ui::connect(AdvSmoothButton1, &QPushButton::clicked, this, &Tf_privilegios_usuarios::AdvSmoothButton1Click);
    ui::connect(AdvSmoothButton4, &QPushButton::clicked, this, &Tf_privilegios_usuarios::AdvSmoothButton4Click);
    ui::connect(check2, &QTreeWidget::itemChanged, this, &Tf_privilegios_usuarios::check2ItemChanged);
}

void Tf_privilegios_usuarios::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        // A spontaneous event comes from the window system, for example on restoring a minimised
        // window; reloading then would drop the chosen user and unsaved ticks.
        if (!e->spontaneous()) FormShow();
    });
}

void Tf_privilegios_usuarios::FormShow()
{
    limpiar();
    // Needed even after limpiar(): clearing an Edit2 that is already empty emits no textChanged,
    // so on a first show nothing else would fill the grid.
    recargarGrid();
}

namespace {
// Turns the current record into one grid row in the column order id, full name, username. An empty
// name part still leaves its separator, so "PEREZ", "" and "ANA" give two blanks between the
// words.
QStringList userRow(const db::Query& q)
{
    return {
        q.field("id").str(),
        QStringList{q.field("apellido_paterno").str(), q.field("apellido_materno").str(), q.field("nombre").str()}.join(
            ' '),
        q.field("username").str()};
}
} // namespace

void Tf_privilegios_usuarios::recargarGrid()
{
    db::Query& q = dm->query_kvr1;
    q.sql(QStringLiteral(
        "SELECT id, apellido_paterno, apellido_materno, nombre, username FROM coordinacion ORDER BY id"));
    q.open();
    ui::fillSearch(gridBusqueda, q, userRow);
}

void Tf_privilegios_usuarios::Edit2Change() { Usuarios(); }

void Tf_privilegios_usuarios::Usuarios()
{
    db::Query& q = dm->query_kvr1;
    q.sql(QStringLiteral("SELECT id, apellido_paterno, apellido_materno, nombre, username FROM coordinacion "
                         "WHERE username LIKE :p ORDER BY id"));
    q.param(":p", ui::containsPattern(Edit2->text()));
    q.open();
    ui::fillSearch(gridBusqueda, q, userRow);
}

void Tf_privilegios_usuarios::gridBusquedaDblClick(int, int row)
{
    // Header rows carry no user, so a choice there is ignored.
    if (row < gridBusqueda->fixedRows()) return;
    Label4->setText(gridBusqueda->cell(1, row));
    Label6->setText(gridBusqueda->cell(2, row));
    const QString id = gridBusqueda->cell(0, row);
    // QLineEdit emits textChanged only when the text really differs, so setting the same id would
    // not reload anything.
    if (Edit1->text() == id)
        Edit1Change(); // the same user again: load afresh
    else
        Edit1->setText(id);
}

// Rebuilds the tree from the menu table, all boxes unticked. parents[n] is the latest node of
// level n, so levels 0, 1, 1, 0 give one top node with two children and then a second top node. An
// entry of level n must therefore follow one of level n - 1, and levels must stay below 8.
void Tf_privilegios_usuarios::VerificaMenu()
{
    // Setting text, data or check state on a node emits itemChanged, which would run
    // check2ItemChanged on a half-built tree.
    const QSignalBlocker block(check2);
    check2->clear();
    const auto& table = core::mainMenuItems();
    std::vector<QTreeWidgetItem*> parents(8, nullptr);
    for (size_t i = 0; i < table.size(); ++i) {
        const core::MenuEntry& e = table[i];
        // Skipped entries still count in i, so the stored index is the place in the table and not
        // the place in the tree.
        if (e.caption.isEmpty()) continue;
        QString caption = e.caption;
        // Removes the first ampersand only: "&Archivo" becomes "Archivo". btnAltasClick saves this
        // text, so the saved captions lack it too.
        const qsizetype amp = caption.indexOf(QLatin1Char('&'));
        if (amp >= 0) caption.remove(amp, 1);
        auto* node = e.level == 0 ? new QTreeWidgetItem(check2) : new QTreeWidgetItem(parents[size_t(e.level) - 1]);
        node->setText(0, caption);
        node->setData(0, kIndexColumn, int(i));
        node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        node->setCheckState(0, Qt::Unchecked);
        parents[size_t(e.level)] = node;
    }
}

QList<QTreeWidgetItem*> Tf_privilegios_usuarios::nodes() const
{
    QList<QTreeWidgetItem*> out;
    // The iterator visits a parent before its children and siblings from top to bottom, which is
    // also the order of the menu table.
    for (QTreeWidgetItemIterator it(check2); *it; ++it) out << *it;
    return out;
}

void Tf_privilegios_usuarios::Edit1Change()
{
    const QString id = Edit1->text().trimmed();
    if (id.isEmpty()) return;
    VerificaMenu();
    check2->expandAll();
    // One flag for each menu-table entry, looked up below by the index kept in the node.
    const std::vector<bool> on = core::markedRights(core::readRights(dm->CONEXION_KVR, id.toInt()));
    {
        // Exactly what the main window enables for the stored rows.
        const QSignalBlocker block(check2);
        for (QTreeWidgetItem* n : nodes())
            if (on[size_t(n->data(0, kIndexColumn).toInt())]) n->setCheckState(0, Qt::Checked);
    }

    // Cleared first, because a user without a row in permisos_catalogos would otherwise keep the
    // boxes of the user shown before.
    for (QCheckBox* c : {CheckBox1, CheckBox2, CheckBox3}) c->setChecked(false);
    db::Query& q = dm->query_kvr1;
    q.sql(QStringLiteral("SELECT nuevo, editar, eliminar FROM permisos_catalogos WHERE id_usuario = :id"));
    q.param(":id", id);
    q.open();
    if (!q.eof()) {
        CheckBox1->setChecked(q.field("nuevo").str() == QLatin1String("1"));
        CheckBox2->setChecked(q.field("editar").str() == QLatin1String("1"));
        CheckBox3->setChecked(q.field("eliminar").str() == QLatin1String("1"));
    }
    q.close();
}

void Tf_privilegios_usuarios::markAll(bool on)
{
    // Without the block each changed node would start check2ItemChanged, which rewrites the whole
    // tree in the middle of this loop.
    const QSignalBlocker block(check2);
    for (QTreeWidgetItem* n : nodes()) n->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

// Runs after a box was changed by hand. The item already holds its new state, so the vector read
// from the tree includes it; core::markRight then gives the state of all entries, and the tree is
// written back from that.
void Tf_privilegios_usuarios::check2ItemChanged(QTreeWidgetItem* item, int)
{
    // The rows are told apart only by their order, so a box is never left in
    // a state the main window's walk would not apply: the whole tree takes
    // the state this change leads to (submenus ticked, twins along).
    const QList<QTreeWidgetItem*> all = nodes();
    // Sized by the menu table, not by the tree: entries without a caption have no node and stay
    // false.
    std::vector<bool> antes(core::mainMenuItems().size(), false);
    for (QTreeWidgetItem* n : all) antes[size_t(n->data(0, kIndexColumn).toInt())] = n->checkState(0) == Qt::Checked;
    const std::vector<bool> m =
        core::markRight(antes, size_t(item->data(0, kIndexColumn).toInt()), item->checkState(0) == Qt::Checked);
    // Writing the states back would otherwise call this slot again for each node that changes.
    const QSignalBlocker block(check2);
    for (QTreeWidgetItem* n : all)
        n->setCheckState(0, m[size_t(n->data(0, kIndexColumn).toInt())] ? Qt::Checked : Qt::Unchecked);
}

void Tf_privilegios_usuarios::AdvSmoothButton4Click() { markAll(true); }
void Tf_privilegios_usuarios::AdvSmoothButton1Click() { markAll(false); }

void Tf_privilegios_usuarios::btnAltasClick()
{
    if (!core::checkPermission(QStringLiteral("ALTAS"))) return;
    const QString id = Edit1->text().trimmed();
    if (id.isEmpty()) {
        ui::error(QStringLiteral("Seleccione un usuario !"), kUserRightsTitle);
        Edit2->setFocus();
        return;
    }
    // Captions alone are passed on, without indexes, so their order matters; nodes() supplies them
    // from top to bottom, and entries with equal captions appear once for each ticked node.
    QStringList captions;
    for (QTreeWidgetItem* n : nodes())
        if (n->checkState(0) == Qt::Checked) captions << n->text(0);
    core::saveRights(dm->CONEXION_KVR, id.toInt(), captions,
                     {CheckBox1->isChecked(), CheckBox2->isChecked(), CheckBox3->isChecked()});
    // Comes after the save, so a save that throws leaves neither a log entry nor the success
    // message.
    dm->log(QStringLiteral("Catalogo Privilegios de Usuarios"), id, QStringLiteral("ALTAS"));
    ui::info(QStringLiteral("Privilegios guardados !"), kUserRightsTitle);
    limpiar();
}

void Tf_privilegios_usuarios::limpiar()
{
    {
        // Keeps Edit1Change from running; it would return at once on the empty id anyway.
        const QSignalBlocker block(Edit1);
        Edit1->clear();
    }
    Label4->clear();
    Label6->clear();
    Edit2->clear(); // lists every user again
    // With no nodes left, the buttons that tick or untick everything have no effect until a user
    // is chosen.
    check2->clear();
    for (QCheckBox* c : {CheckBox1, CheckBox2, CheckBox3}) c->setChecked(false);
}

void Tf_privilegios_usuarios::btnLimpiarClick() { limpiar(); }

void Tf_privilegios_usuarios::btnSalirClick()
{
    // Closing hides the dialog and does not destroy it here, so the tree can still be emptied
    // afterwards; FormShow resets the rest on the next show.
    close();
    check2->clear();
}
