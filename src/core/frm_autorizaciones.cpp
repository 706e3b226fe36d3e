/*
 * A modal dialog that lists users from coordinacion and edits four permission flags of the chosen
 * one. Showing the dialog or typing in the search box refills the grid; choosing a row reads its
 * flags from permisos into the check boxes. The edit button has two states, told apart by its
 * caption, and saving goes through core::saveAuthorizations. row_ remembers which row the boxes
 * were read for. The statements here share dm->query_kvr1, so each result is closed before the
 * next one starts.
 */
#include "core/frm_autorizaciones.h"
#include "core/authorizations.h"
#include "core/conexiones.h"
#include "platform/ui/builders.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "platform/ui/search_grid.h"
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

TF_Autorizaciones* F_Autorizaciones = nullptr;

namespace {
// The captions are also the edit state: btnEditarClick compares the button's text with
// kSaveCaption to choose between starting an edit and saving.
const QString kEditCaption = QStringLiteral("Editar");
const QString kSaveCaption = QStringLiteral("Guardar");
} // namespace

TF_Autorizaciones::TF_Autorizaciones(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Autorizaciones"));
    setWindowTitle(QStringLiteral("Autorizaciones Especiales"));
    setModal(true);
    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Nombre de usuario:"), this));
    txtBuscar = new QLineEdit(this);
    txtBuscar->setObjectName(QStringLiteral("txtBuscar"));
    ui::writesNoColumn(txtBuscar);
    txtBuscar->setMaxLength(100);
    top->addWidget(txtBuscar, 1);
    btnEditar = new QPushButton(kEditCaption, this);
    btnEditar->setObjectName(QStringLiteral("btnEditar"));
    // In a dialog Qt lets Enter press an auto-default button; turning this off keeps Enter in the
    // search box from starting an edit or a save.
    btnEditar->setAutoDefault(false);
    top->addWidget(btnEditar);
    AdvSmoothToggleButton5 = new QPushButton(QStringLiteral("Salir"), this);
    AdvSmoothToggleButton5->setObjectName(QStringLiteral("AdvSmoothToggleButton5"));
    AdvSmoothToggleButton5->setAutoDefault(false);
    top->addWidget(AdvSmoothToggleButton5);
    v->addLayout(top);

    auto* aut = new QGroupBox(QStringLiteral("Autorizaciones"), this);
    auto* ah = new QHBoxLayout(aut);
    CheckBajas = ui::checkBox(aut, "CheckBajas", QStringLiteral("Bajas"));
    CheckBancos = ui::checkBox(aut, "CheckBancos", QStringLiteral("Bancos"));
    CheckEspeciales = ui::checkBox(aut, "CheckEspeciales", QStringLiteral("Especiales"));
    checkrecibos = ui::checkBox(aut, "checkrecibos", QStringLiteral("Activar Recibos"));
    for (QCheckBox* c : {CheckBajas, CheckBancos, CheckEspeciales, checkrecibos}) ah->addWidget(c);
    v->addWidget(aut);

    g = new ui::Grid(this);
    g->setObjectName(QStringLiteral("g"));
    v->addWidget(g, 1);
    cabeceras();
    resize(640, 520);

    // textEdited fires for the user's typing only, so the clear() in cargaGrid does not start a
    // search.
    ui::connect(txtBuscar, &QLineEdit::textEdited, this, &TF_Autorizaciones::txtBuscarKeyUp);
    ui::connect(g, &QAbstractItemView::clicked, this, &TF_Autorizaciones::gClick);
    ui::connect(g, &ui::Grid::rowChosen, this, [this] { btnEditarClick(); });
    ui::connect(btnEditar, &QPushButton::clicked, this, &TF_Autorizaciones::btnEditarClick);
    ui::connect(AdvSmoothToggleButton5, &QPushButton::clicked, this, &TF_Autorizaciones::AdvSmoothToggleButton5Click);
}

void TF_Autorizaciones::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        // Spontaneous show events come from the window system, for example when a minimized window
        // is restored; reloading then would drop the search and any edit in progress.
        if (!e->spontaneous()) FormShow();
    });
}

void TF_Autorizaciones::FormShow() { cargaGrid(); }

void TF_Autorizaciones::cabeceras()
{
    // The Id column has width 0: it carries the key that gClick and guardar read from cell(2,
    // row).
    ui::prepareSearch(
        g, {{QStringLiteral("UserName"), 150}, {QStringLiteral("Nombre Completo"), 400}, {QStringLiteral("Id"), 0}});
    g->clearRows();
    row_ = -1;
}

void TF_Autorizaciones::enableBoxes(bool on)
{
    for (QCheckBox* c : {CheckBajas, CheckBancos, CheckEspeciales, checkrecibos}) c->setEnabled(on);
}

// Expects the caller to have set the SQL and its parameters. The old rows go, so row_ is reset
// too, and an edit under way ends without saving.
void TF_Autorizaciones::fill(db::Query& q)
{
    q.open();
    g->clearRows();
    row_ = -1;
    for (; !q.eof(); q.next())
        g->addRow(
            {q.field("username").str(),
             QStringList{q.field("nombre").str(), q.field("apellido_paterno").str(), q.field("apellido_materno").str()}
                 .join(QLatin1Char(' ')),
             q.field("id").str()});
    q.close();
    btnEditar->setText(kEditCaption);
    enableBoxes(false);
}

void TF_Autorizaciones::cargaGrid()
{
    txtBuscar->clear();
    cabeceras();
    btnEditar->setEnabled(false);
    db::Query& q = dm->query_kvr1;
    q.sql(QStringLiteral(
        "SELECT id, username, nombre, apellido_paterno, apellido_materno FROM coordinacion ORDER BY nombre"));
    fill(q);
}

void TF_Autorizaciones::txtBuscarKeyUp()
{
    db::Query& q = dm->query_kvr1;
    q.sql(QStringLiteral("SELECT id, username, nombre, apellido_paterno, apellido_materno FROM coordinacion "
                         "WHERE apellido_paterno LIKE :p1 OR apellido_materno LIKE :p2 OR nombre LIKE :p3 "
                         "OR username LIKE :p4 ORDER BY nombre"));
    // One pattern is bound to four separate names, so a match in either surname, the first name or
    // the username is enough.
    const QString p = ui::containsPattern(txtBuscar->text());
    for (const char* n : {":p1", ":p2", ":p3", ":p4"}) q.param(QString::fromLatin1(n), p);
    fill(q);
    // Only the header rows are left, so there is no user to edit.
    if (g->rows() <= g->fixedRows()) {
        for (QCheckBox* c : {CheckBajas, CheckBancos, CheckEspeciales}) c->setChecked(false);
        btnEditar->setEnabled(false);
    }
}

// Loads the flags of the grid's current row and leaves the boxes locked. It runs on a click, from
// btnEditarClick for a row not yet read, and from guardar to show the stored values again.
void TF_Autorizaciones::gClick()
{
    for (QCheckBox* c : {CheckBajas, CheckBancos, CheckEspeciales}) c->setEnabled(false);
    checkrecibos->setEnabled(false); // editing ends with another row, without saving
    btnEditar->setText(kEditCaption);
    const int row = g->row();
    row_ = row;
    if (row < g->fixedRows()) return;
    if (g->cell(0, row).isEmpty()) {
        for (QCheckBox* c : {CheckBajas, CheckBancos, CheckEspeciales}) c->setChecked(false);
        btnEditar->setEnabled(false);
        return;
    }
    db::Query& q = dm->query_kvr1;
    q.sql(QStringLiteral("SELECT bajas, bancos, especiales, recibos FROM permisos WHERE id = :id"));
    q.param(":id", g->cell(2, row));
    q.open();
    btnEditar->setEnabled(true);
    const std::pair<QCheckBox*, const char*> cols[] = {
        {CheckBajas, "bajas"}, {CheckBancos, "bancos"}, {CheckEspeciales, "especiales"}, {checkrecibos, "recibos"}};
    // A user without a permisos row shows every box unticked; otherwise a box is ticked only when
    // its column reads "1".
    for (const auto& [c, col] : cols)
        c->setChecked(!q.eof() && q.field(QString::fromLatin1(col)).str() == QLatin1String("1"));
    q.close();
}

void TF_Autorizaciones::btnEditarClick()
{
    // In the save state the grid's current row is not consulted here; guardar works from row_.
    if (btnEditar->text() == kSaveCaption) {
        btnEditar->setText(kEditCaption);
        guardar();
        return;
    }
    const int row = g->row();
    if (row < g->fixedRows()) return;
    // Without this the boxes would still hold another user's flags, and saving would give them to
    // this one. gClick also sets row_, which guardar needs.
    if (row != row_) gClick(); // a double click or Enter on a row not yet read
    if (!g->cell(0, row).isEmpty()) {
        enableBoxes(true);
        btnEditar->setText(kSaveCaption);
    } else {
        enableBoxes(false);
        for (QCheckBox* c : {CheckBajas, CheckBancos, CheckEspeciales, checkrecibos}) c->setChecked(false);
        btnEditar->setEnabled(false);
    }
}

void TF_Autorizaciones::guardar()
{
    // Uses the row whose flags were loaded, not the grid's current one, which the arrow keys may
    // have moved since. The range test covers -1, set when the grid was refilled.
    const int row = row_;
    if (row < g->fixedRows() || row >= g->rows()) return;
    const auto flag = [](QCheckBox* c) { return c->isChecked() ? 1 : 0; };
    core::saveAuthorizations(dm->query_kvr1, {g->cell(2, row), g->cell(0, row), flag(CheckBajas), flag(CheckBancos),
                                              flag(CheckEspeciales), flag(checkrecibos)});
    enableBoxes(false);
    // Reads the flags back from the database, so the boxes show what is stored for the current row
    // before the notice appears.
    gClick();
    ui::notice(QStringLiteral("Información Guardada"));
}

void TF_Autorizaciones::AdvSmoothToggleButton5Click() { close(); }
