/*
 * Drives the catalogue screen for non-working days, one row of fechas_inhabiles at a time. The
 * screen has two states: limpiar leaves it blank and ready to add, while choose loads a row picked
 * in the search dialog and switches it to change or delete. The hidden Edit3 carries the loaded
 * row's key from choose to write. The base class supplies the flow buttons, and this class
 * supplies the validation in checks and the database work in write.
 */
#include "academics/frm_dias_inhabiles.h"
#include "academics/frm_busqueda_fechas_inhabiles.h"
#include "academics/staff_catalogs.h"
#include "core/conexiones.h"
#include "core/frm_menu_principal.h"
#include "platform/ui/builders.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "platform/ui/modal.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

Tf_dias_inhabiles* f_dias_inhabiles = nullptr;

namespace {
const QString kHolidaysTitle = QStringLiteral("Dias Inhabiles");
const QString kHolidaysModule = QStringLiteral("Catalogo Dias Inhabiles");
// 5 March 2024 becomes 2024-03-05; write returns the day in this form.
QString iso(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }
} // namespace

// The clear callback captures this before the widgets exist, so it must not run until the
// constructor body has created them: limpiar dereferences them.
Tf_dias_inhabiles::Tf_dias_inhabiles(QWidget* parent)
    : students::CatalogScreen({.clear = [this] { limpiar(); },
                               .added = {QStringLiteral("Fecha capturada correctamente !"), kHolidaysTitle},
                               .changed = {QStringLiteral("Fecha modificada correctamente !"), kHolidaysTitle},
                               .deleted = {QStringLiteral("Fecha eliminada correctamente !"), kHolidaysTitle},
                               .askChange = {QStringLiteral("¿Desea modificar la Fecha?"), kHolidaysTitle},
                               .askDelete = {QStringLiteral("¿Desea eliminar la fecha seleccionada?"), kHolidaysTitle},
                               .logModule = kHolidaysModule,
                               .askChangeFirst = false},
                              parent)
{
    setObjectName(QStringLiteral("f_dias_inhabiles"));
    setWindowTitle(QStringLiteral("Días Inhábiles"));
    auto* v = titled(QStringLiteral("     Días Inhábiles"), false);
    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("Descripción"), this), 0, 0);
    edDescripcion = ui::lineEdit(this, "edDescripcion");
    ui::upperCase(edDescripcion);
    ui::fitColumn(edDescripcion, QStringLiteral("fechas_inhabiles"), QStringLiteral("descripcion"));
    g->addWidget(edDescripcion, 0, 1);
    btnBuscar = ui::button(this, "btnBuscar", QStringLiteral("..."));
    g->addWidget(btnBuscar, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Fecha"), this), 1, 0);
    dtpFecha = new QDateEdit(this);
    dtpFecha->setObjectName(QStringLiteral("dtpFecha"));
    dtpFecha->setCalendarPopup(true);
    g->addWidget(dtpFecha, 1, 1);
    Edit3 = ui::lineEdit(this, "Edit3");
    Edit3->hide();
    ui::writesNoColumn(Edit3); // the loaded row's key
    v->addLayout(g);
    // buttonRow receives the addresses of the button members, so the connections below have to
    // come after it.
    v->addLayout(ui::buttonRow(this, {{&btnAltas, "btnAltas", QStringLiteral("Altas")},
                                      {&btnBajas, "btnBajas", QStringLiteral("Bajas")},
                                      {&btnActualizar, "btnActualizar", QStringLiteral("Actualizar")},
                                      {&btnLimpiar, "btnLimpiar", QStringLiteral("Limpiar")},
                                      {&btnSalir, "btnSalir", QStringLiteral("Salir")},
                                      {&btnImprimir, "btnImprimir", QStringLiteral("Imprimir")}}));
    connectFlowButtons();
    ui::connect(btnLimpiar, &QPushButton::clicked, this, &Tf_dias_inhabiles::limpiar);
    ui::connect(btnSalir, &QPushButton::clicked, this, &Tf_dias_inhabiles::btnSalirClick);
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tf_dias_inhabiles::btnImprimirClick);
    ui::connect(btnBuscar, &QPushButton::clicked, this, &Tf_dias_inhabiles::btnBuscarClick);
    limpiar();
}

// Sets only focus and date. The key and description are reset by limpiar, which btnSalirClick runs
// before closing.
void Tf_dias_inhabiles::FormShow()
{
    edDescripcion->setFocus();
    dtpFecha->setDate(QDate::currentDate());
}

// Returns to adding: an empty key goes with Altas enabled and the two buttons that need a loaded
// row disabled.
void Tf_dias_inhabiles::limpiar()
{
    edDescripcion->clear();
    Edit3->clear();
    dtpFecha->setDate(QDate::currentDate());
    btnAltas->setEnabled(true);
    btnActualizar->setEnabled(false);
    btnBajas->setEnabled(false);
    edDescripcion->setFocus();
}

// Mirror of limpiar: the key is set, and Altas goes off so that the loaded day is not added a
// second time.
void Tf_dias_inhabiles::choose(const QString& id, const QString& description, const QDate& date)
{
    Edit3->setText(id);
    edDescripcion->setText(description);
    dtpFecha->setDate(date);
    btnBajas->setEnabled(true);
    btnActualizar->setEnabled(true);
    btnAltas->setEnabled(false);
}

// The argument is ignored, so one rule serves every operation. A description made of blanks trims
// to nothing and is refused.
bool Tf_dias_inhabiles::checks(bool)
{
    if (!edDescripcion->text().trimmed().isEmpty()) return true;
    ui::error(QStringLiteral("Introducir una Descripcion !"), kHolidaysTitle);
    edDescripcion->setFocus();
    return false;
}

std::optional<QString> Tf_dias_inhabiles::write(students::CatalogWrite w)
{
    const QDate day = dtpFecha->date();
    switch (w) {
    case students::CatalogWrite::Add: {
        const auto& c = academics::personal::kHolidaysCatalogue;
        // Date first, then description; the update below uses the same order. The token is
        // computed from these same values, so both must come from one vector.
        const std::vector<db::Value> values{day, edDescripcion->text().trimmed()};
        // A false result is reported as a date already registered, and nullopt tells the caller
        // that nothing was added.
        if (!academics::personal::insert(dm->q1, c, values, addToken(academics::personal::content(c, values)))) {
            ui::error(QStringLiteral("Esta fecha ya esta dada de alta!"), kHolidaysTitle);
            edDescripcion->clear();
            edDescripcion->setFocus();
            return std::nullopt;
        }
        return iso(day);
    }
    case students::CatalogWrite::Change: {
        academics::personal::update(dm->q1, academics::personal::kHolidaysCatalogue, Edit3->text(),
                                    {day, edDescripcion->text().trimmed()});
        return iso(day);
    }
    case students::CatalogWrite::Delete: {
        academics::personal::remove(dm->q1, academics::personal::kHolidaysCatalogue, Edit3->text());
        return iso(dtpFecha->date());
    }
    }
    // Reached only if w is none of the three operations, since each case returns.
    return std::nullopt;
}

void Tf_dias_inhabiles::btnSalirClick()
{
    limpiar();
    close();
}

void Tf_dias_inhabiles::btnImprimirClick()
{
    f_menu_principal->openScreen(QStringLiteral("Tf_reporte_dias_inhabiles"));
}

void Tf_dias_inhabiles::btnBuscarClick()
{
    // The choice is read after the dialog has been shown; without one the screen keeps what it
    // had.
    ui::showModal(*f_busqueda_fechas_inhabiles);
    if (f_busqueda_fechas_inhabiles->choice) {
        const QStringList& row = f_busqueda_fechas_inhabiles->chosenRow();
        // QStringList::value gives an empty string for a missing column, so a short row cannot
        // index out of range. The day must be in ISO form to parse.
        choose(row.value(Tf_busqueda_fechas_inhabiles::kIdColumn),
               row.value(Tf_busqueda_fechas_inhabiles::kDescriptionColumn),
               QDate::fromString(row.value(Tf_busqueda_fechas_inhabiles::kDayColumn), Qt::ISODate));
    }
}
