/*
 * Maintains the incidencias table through a modal dialog that is either adding a row or working on
 * a chosen one. The member incidentId holds that state: it is empty while adding, is set by
 * choosing a grid row, and is emptied by limpiar. Saving is enabled only in the first state, and
 * changing or deleting needs the second. After each successful write the handlers reload the grid
 * and clear the fields, so the screen returns to adding. Printing is handed to another screen
 * through the main menu.
 */
#include "academics/frm_incidencias.h"
#include "academics/staff_catalogs.h"
#include "core/conexiones.h"
#include "core/frm_menu_principal.h"
#include "core/permissions.h"
#include "platform/ui/builders.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "platform/ui/modal.h"
#include "platform/ui/search_grid.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

TForm_incidencias* Form_incidencias = nullptr;

namespace {
const QString kIncidentsTitle = QStringLiteral("Nubra - Aviso");
QStringList incidentRow(const db::Query& q)
{
    // Same order as the grid headings in the constructor. grid_incidenciaDblClick relies on it
    // when it reads the id, the key and the description from columns 0, 1 and 2.
    return {q.field("id_incidencias").str(), q.field("clave").str(), q.field("incidencia").str()};
}
} // namespace

TForm_incidencias::TForm_incidencias(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form_incidencias"));
    setWindowTitle(QStringLiteral("Incidencias"));
    setModal(true);
    resize(540, 460);
    auto* v = new QVBoxLayout(this);
    lblTitulo = new QLabel(QStringLiteral("Catalogo de Incidencias"), this);
    v->addWidget(lblTitulo);
    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("Clave:"), this), 0, 0);
    txt_clave = ui::lineEdit(this, "txt_clave");
    ui::upperCase(txt_clave);
    ui::fitColumn(txt_clave, QStringLiteral("incidencias"), QStringLiteral("clave"));
    g->addWidget(txt_clave, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Incidencia:"), this), 1, 0);
    txt_incidencia = ui::lineEdit(this, "txt_incidencia");
    ui::upperCase(txt_incidencia);
    ui::fitColumn(txt_incidencia, QStringLiteral("incidencias"), QStringLiteral("incidencia"));
    g->addWidget(txt_incidencia, 1, 1);
    v->addLayout(g);
    grid_incidencia = new ui::Grid(this);
    grid_incidencia->setObjectName(QStringLiteral("grid_incidencia"));
    ui::prepareSearch(grid_incidencia,
                      {{QStringLiteral("ID"), 64}, {QStringLiteral("CLAVE"), 84}, {QStringLiteral("INCIDENCIA"), 330}});
    v->addWidget(grid_incidencia, 1);
    // The button pointers are filled here, so the connects that use them have to follow.
    v->addLayout(ui::buttonRow(this, {{&btnGuardar, "btnGuardar", QStringLiteral("Guardar")},
                                      {&btnActualizar, "btnActualizar", QStringLiteral("Actualizar")},
                                      {&btnEliminar, "btnEliminar", QStringLiteral("Eliminar")},
                                      {&btnLimpiar, "btnLimpiar", QStringLiteral("Limpiar")},
                                      {&btnSalir, "btnSalir", QStringLiteral("Salir")},
                                      {&btnImprimir, "btnImprimir", QStringLiteral("Imprimir")}}));
    ui::connect(grid_incidencia, &ui::Grid::rowChosen, this, &TForm_incidencias::grid_incidenciaDblClick);
    ui::connect(btnGuardar, &QPushButton::clicked, this, &TForm_incidencias::btnGuardarClick);
    ui::connect(btnActualizar, &QPushButton::clicked, this, &TForm_incidencias::btnActualizarClick);
    ui::connect(btnEliminar, &QPushButton::clicked, this, &TForm_incidencias::btnEliminarClick);
    ui::connect(btnLimpiar, &QPushButton::clicked, this, &TForm_incidencias::limpiar);
    ui::connect(btnImprimir, &QPushButton::clicked, this, &TForm_incidencias::btnImprimirClick);
    ui::connect(btnSalir, &QPushButton::clicked, this, &QDialog::close);
}

void TForm_incidencias::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        // Only a show requested by the program resets the form. One sent by the window system,
        // such as a restore after minimizing, would otherwise drop the chosen incident and the
        // typed text.
        if (!e->spontaneous()) FormShow();
    });
}

void TForm_incidencias::FormShow()
{
    cargaGrid();
    // Comes last so that the dialog opens in the adding state with the focus in the key field.
    limpiar();
}

void TForm_incidencias::limpiar()
{
    // Emptying the id goes together with enabling the key field and the save button below. If only
    // one side changed, a save could be offered while a row is still chosen.
    incidentId.clear();
    txt_clave->clear();
    txt_incidencia->clear();
    txt_clave->setEnabled(true);
    btnGuardar->setEnabled(true);
    txt_clave->setFocus();
}

void TForm_incidencias::cargaGrid()
{
    // Reopens the shared dm->q1, so the write handlers call this only after their own statement on
    // it has finished.
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT id_incidencias, clave, incidencia FROM incidencias"));
    q.open();
    ui::fillSearch(grid_incidencia, q, incidentRow);
}

void TForm_incidencias::grid_incidenciaDblClick()
{
    const int r = grid_incidencia->row();
    // Rows below 1 count as no choice, and the empty id then leaves the form untouched.
    const QString id = r >= 1 ? grid_incidencia->cell(0, r) : QString();
    if (id.isEmpty()) return;
    incidentId = id;
    txt_clave->setText(grid_incidencia->cell(1, r));
    txt_incidencia->setText(grid_incidencia->cell(2, r));
    // With a row chosen, saving it again as a new one is blocked and its key can't be edited. Both
    // stay so until limpiar runs.
    btnGuardar->setEnabled(false);
    txt_clave->setEnabled(false);
}

namespace {
// Shared by saving and changing. It stops at the first missing field, shows the message, puts the
// focus there and returns false, so the caller only has to leave.
bool checkRequired(TForm_incidencias& f)
{
    // Trimmed before the test, so a key made only of spaces counts as missing.
    if (f.txt_clave->text().trimmed().isEmpty()) {
        ui::error(QStringLiteral("Introduce Clave de La Incidencia"), kIncidentsTitle);
        f.txt_clave->setFocus();
        return false;
    }
    if (f.txt_incidencia->text().trimmed().isEmpty()) {
        ui::error(QStringLiteral("Introduce La Incidencia"), kIncidentsTitle);
        f.txt_incidencia->setFocus();
        return false;
    }
    return true;
}
} // namespace

void TForm_incidencias::btnGuardarClick()
{
    if (!core::checkPermission(QStringLiteral("ALTAS"))) return;
    if (!checkRequired(*this)) return;
    const QString code = txt_clave->text().trimmed();
    const auto& c = academics::personal::kIncidentsCatalogue;
    // Key first, then description; btnActualizarClick passes its values in the same order for the
    // same catalogue.
    const std::vector<db::Value> values{code, txt_incidencia->text().trimmed()};
    // A false result is reported as a key already in use. The fields keep their text so that the
    // user can correct the key and save again.
    if (!academics::personal::insert(dm->q1, c, values,
                                     saveToken_.forContent(academics::personal::content(c, values)))) {
        ui::error(QStringLiteral("Ya Existe La Clave de La Incidencia"), kIncidentsTitle);
        return;
    }
    // The token is settled only once the row is known to be in; a refusal returns before this
    // line.
    saveToken_.settle();
    ui::info(QStringLiteral("Incidencia Registrada Exitosamente"), kIncidentsTitle);
    cargaGrid();
    // The full limpiar isn't needed: the save button is enabled only while no incident is chosen,
    // so incidentId is already empty and the key field enabled.
    txt_clave->clear();
    txt_incidencia->clear();
    txt_clave->setFocus();
}

void TForm_incidencias::btnActualizarClick()
{
    if (!core::checkPermission(QStringLiteral("CAMBIOS"))) return;
    // The permission is checked first, so a user without it gets no further message about the
    // selection.
    if (incidentId.isEmpty()) {
        ui::error(QStringLiteral("Selecciona Incidencia a Modificar"), kIncidentsTitle);
        return;
    }
    if (!checkRequired(*this)) return;
    // The row is found by incidentId. The key sent along is the one loaded from the grid, because
    // its field is disabled while a row is chosen.
    academics::personal::update(dm->q1, academics::personal::kIncidentsCatalogue, incidentId,
                                {txt_clave->text().trimmed(), txt_incidencia->text().trimmed()});
    ui::info(QStringLiteral("Incidencia Actualizada Exitosamente"), kIncidentsTitle);
    cargaGrid();
    limpiar();
}

void TForm_incidencias::btnEliminarClick()
{
    if (!core::checkPermission(QStringLiteral("BAJAS"))) return;
    if (incidentId.isEmpty()) {
        ui::error(QStringLiteral("Selecciona La Incidencia a Eliminar"), kIncidentsTitle);
        return;
    }
    // Asked only when there is something to delete; a "no" leaves the incident chosen and its text
    // in the fields.
    if (!ui::ask(QStringLiteral("¿Desea Eliminar La Incidencia?"), kIncidentsTitle)) return;
    academics::personal::remove(dm->q1, academics::personal::kIncidentsCatalogue, incidentId);
    ui::info(QStringLiteral("Incidencia Eliminada Exitosamente"), kIncidentsTitle);
    cargaGrid();
    // Drops incidentId, which would otherwise still name the deleted row and let a second delete
    // or change go ahead with it.
    limpiar();
}

// Makes no use of the chosen incident: the report screen is opened by name and receives nothing
// from this form.
void TForm_incidencias::btnImprimirClick() { f_menu_principal->openScreen(QStringLiteral("Tf_reporte_incidencias")); }
