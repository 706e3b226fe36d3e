/*
 * Runs the job positions screen: an edit field on top, and below it a search grid filled from
 * puestos. Choosing a grid row copies its key into the hidden Edit3 and switches the buttons from
 * adding to changing or deleting. The CatalogScreen overrides check the field, do the write by
 * that key, then reload and clear. Loading, filtering and writing all use dm->query_kvr1, so the
 * rows of one statement must be consumed before the next one starts.
 */
#include "academics/puestos.h"
#include "academics/staff_catalogs.h"
#include "core/conexiones.h"
#include "core/frm_menu_principal.h"
#include "platform/ui/builders.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "platform/ui/modal.h"
#include "platform/ui/search_grid.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

Tfrm_puestos* frm_puestos = nullptr;

namespace {
const QString kPositionsTitle = QStringLiteral("Puestos");
const QString kPositionsModule = QStringLiteral("Catalogo Puestos");
// The order is fixed by the grid: the key goes to column 0 and the description to column 1, where
// gridBusquedaDblClick reads them back.
QStringList positionRow(const db::Query& q) { return {q.field("id").str(), q.field("descripcion").str()}; }
} // namespace

// The clear callback only captures this here. The fields it works on are created in the body
// below, so it must not run before the constructor has finished.
Tfrm_puestos::Tfrm_puestos(QWidget* parent)
    : students::CatalogScreen({.clear = [this] { limpiar(); },
                               .added = {QStringLiteral("Puesto insertado correctamente !"), kPositionsTitle},
                               .changed = {QStringLiteral("Puesto modificado correctamente !"), kPositionsTitle},
                               .deleted = {QStringLiteral("Puesto eliminado correctamente !"), kPositionsTitle},
                               .askChange = {QStringLiteral("¿Desea modificar el puesto?"), kPositionsTitle},
                               .askDelete = {QStringLiteral("¿Desea eliminar el puesto?"), kPositionsTitle},
                               .logModule = kPositionsModule,
                               .clearOnNo = false},
                              parent)
{
    setObjectName(QStringLiteral("frm_puestos"));
    setWindowTitle(kPositionsTitle);
    resize(600, 480);
    auto* v = titled(QStringLiteral("   Puestos"), false);
    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("Puesto :"), this), 0, 0);
    Edit1 = ui::lineEdit(this, "Edit1");
    ui::upperCase(Edit1);
    ui::fitColumn(Edit1, QStringLiteral("puestos"), QStringLiteral("descripcion"));
    g->addWidget(Edit1, 0, 1);
    Edit3 = ui::lineEdit(this, "Edit3");
    Edit3->hide();
    ui::writesNoColumn(Edit3); // the loaded row's key
    v->addLayout(g);
    auto* cashDesk = new QGroupBox(QStringLiteral("Búsqueda"), this);
    auto* cv = new QVBoxLayout(cashDesk);
    auto* ch = new QHBoxLayout;
    ch->addWidget(new QLabel(QStringLiteral("Descripción :"), cashDesk));
    Edit2 = ui::lineEdit(cashDesk, "Edit2");
    ui::upperCase(Edit2);
    Edit2->setMaxLength(100);
    ui::writesNoColumn(Edit2);
    ch->addWidget(Edit2, 1);
    cv->addLayout(ch);
    gridBusqueda = new ui::Grid(cashDesk);
    gridBusqueda->setObjectName(QStringLiteral("gridBusqueda"));
    // Column 0 has no title and zero width: the key travels with its row without being shown.
    ui::prepareSearch(gridBusqueda, {{QString(), 0}, {QStringLiteral("Puesto"), 500}});
    cv->addWidget(gridBusqueda, 1);
    v->addWidget(cashDesk, 1);
    v->addLayout(ui::buttonRow(this, {{&btnBajas, "btnBajas", QStringLiteral("Bajas")},
                                      {&btnAltas, "btnAltas", QStringLiteral("Altas")},
                                      {&btnActualizar, "btnActualizar", QStringLiteral("Actualizar")},
                                      {&btnLimpiar, "btnLimpiar", QStringLiteral("Limpiar")},
                                      {&btnSalir, "btnSalir", QStringLiteral("Salir")},
                                      {&btnImprimir, "btnImprimir", QStringLiteral("Imprimir")}}));
    // textChanged also fires when code changes the text, and gridBusquedaDblClick relies on that
    // to refill the grid by clearing Edit2.
    ui::connect(Edit2, &QLineEdit::textChanged, this, &Tfrm_puestos::Edit2Change);
    ui::connect(gridBusqueda, &ui::Grid::rowChosen, this, &Tfrm_puestos::gridBusquedaDblClick);
    // This and the button connections below must come after buttonRow, which is given the
    // addresses of the button pointers to fill.
    connectFlowButtons();
    setRefusalFocus(Edit1);
    ui::connect(btnLimpiar, &QPushButton::clicked, this, &Tfrm_puestos::limpiar);
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tfrm_puestos::btnImprimirClick);
    ui::connect(btnSalir, &QPushButton::clicked, this, &QDialog::close);
}

void Tfrm_puestos::FormShow()
{
    cargaGrid();
    limpiar();
}

// Returns the form to adding: no key in Edit3, only Altas enabled among the three write buttons.
// The search text and the grid stay as they are.
void Tfrm_puestos::limpiar()
{
    Edit1->clear();
    Edit3->clear();
    btnAltas->setEnabled(true);
    btnActualizar->setEnabled(false);
    btnBajas->setEnabled(false);
    Edit1->setFocus();
}

// Loads the whole catalogue whatever Edit2 holds; Edit2Change is the filtered counterpart and must
// select the same two fields for positionRow.
void Tfrm_puestos::cargaGrid()
{
    db::Query& q = dm->query_kvr1;
    q.sql(QStringLiteral("SELECT id, descripcion FROM puestos ORDER BY descripcion"));
    q.open();
    ui::fillSearch(gridBusqueda, q, positionRow);
}

void Tfrm_puestos::Edit2Change()
{
    db::Query& q = dm->query_kvr1;
    q.sql(QStringLiteral("SELECT id, descripcion FROM puestos WHERE descripcion LIKE :t ORDER BY descripcion"));
    // The typed text reaches the statement only as a bound pattern, never as part of the SQL.
    q.param(":t", ui::containsPattern(Edit2->text()));
    q.open();
    ui::fillSearch(gridBusqueda, q, positionRow);
}

void Tfrm_puestos::gridBusquedaDblClick()
{
    const int r = gridBusqueda->row();
    // Data rows start at 1, so row 0 or a negative row gives an empty id and the choice is
    // ignored, as is a row without a key.
    const QString id = r >= 1 ? gridBusqueda->cell(0, r) : QString();
    if (id.isEmpty()) return;
    // Both cells must be copied before Edit2 is cleared: clearing a non-empty filter runs
    // Edit2Change, which refills the grid, and row r may then hold another position.
    Edit1->setText(gridBusqueda->cell(1, r));
    Edit3->setText(id);
    btnAltas->setEnabled(false);
    btnBajas->setEnabled(true);
    btnActualizar->setEnabled(true);
    Edit2->clear(); // lists every position again
}

// The same rule serves adding and changing, so the argument is unused. Text made only of blanks is
// refused, since write trims it to nothing.
bool Tfrm_puestos::checks(bool)
{
    if (!Edit1->text().trimmed().isEmpty()) return true;
    ui::error(QStringLiteral("Introducir puesto !"), kPositionsTitle);
    Edit1->setFocus();
    return false;
}

std::optional<QString> Tfrm_puestos::write(students::CatalogWrite w)
{
    const QString d = Edit1->text().trimmed();
    switch (w) {
    case students::CatalogWrite::Add: {
        const auto& c = academics::personal::kPositionsCatalogue;
        const std::vector<db::Value> values{d};
        // The token is derived from the catalogue and the values being stored. A false result is
        // reported as an existing position, and the empty optional returned then tells the caller
        // that nothing was written; the typed text stays for correction.
        if (!academics::personal::insert(dm->query_kvr1, c, values,
                                         addToken(academics::personal::content(c, values)))) {
            ui::error(QStringLiteral("Ya existe el puesto, favor de corregirlo."), QStringLiteral("Atención"));
            Edit1->setFocus();
            return std::nullopt;
        }
        return d;
    }
    // Edit3 holds a key here because this class enables Actualizar and Bajas only after
    // gridBusquedaDblClick has filled it, and limpiar empties it and disables both together.
    case students::CatalogWrite::Change: {
        academics::personal::update(dm->query_kvr1, academics::personal::kPositionsCatalogue, Edit3->text(), {d});
        return d;
    }
    case students::CatalogWrite::Delete: {
        academics::personal::remove(dm->query_kvr1, academics::personal::kPositionsCatalogue, Edit3->text());
        // The row is deleted by key alone; the text on screen serves only as the returned
        // description.
        return Edit1->text();
    }
    }
    return std::nullopt;
}

// The grid is reloaded first so that it shows the write; limpiar then drops the old key and leaves
// the focus in Edit1 for the next entry.
void Tfrm_puestos::afterWrite(students::CatalogWrite)
{
    cargaGrid();
    limpiar();
}

void Tfrm_puestos::btnImprimirClick() { f_menu_principal->openScreen(QStringLiteral("Tf_reporte_puestos")); }
