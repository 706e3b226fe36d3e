/*
 * Keeps the administrative schedules of the cat_hr_admin table through one modal dialog. Opening
 * the dialog clears the text fields and loads the grid, and a successful save or an attempted
 * delete loads it again so that the list follows the table. Saving takes its values from the input
 * fields, while deleting takes the schedule's name from the current grid row. The database work
 * behind saving and deleting sits in academics::personal, and the handlers here turn its results
 * into messages. Loading, saving, deleting and printing share the query dm->q1, so one use has to
 * finish before the next begins.
 */
#include "academics/frm_horarios_admin.h"
#include "academics/staff_catalogs.h"
#include "core/conexiones.h"
#include "core/permissions.h"
#include "core/sesion.h"
#include "platform/db/error.h"
#include "platform/report/engine.h"
#include "platform/report/render.h"
#include "platform/ui/builders.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "platform/ui/search_grid.h"
#include "reportkit/report_header.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

Tf_horarios_admin* f_horarios_admin = nullptr;

namespace {
const QString kAdminTimetableTitle = QStringLiteral("Aviso - Nubra");

// "00" up to `upTo`, two digits each.
QStringList adminHours(int upTo)
{
    // The bound is included: 23 gives the 24 entries "00" to "23", and 59 gives 60. An entry's
    // index therefore equals its number.
    QStringList l;
    for (int i = 0; i <= upTo; ++i) l << QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    return l;
}

QStringList adminTimetableRow(const db::Query& q)
{
    // Keeps the hour and minute of a stored time, so "08:30:00" becomes "08:30". A shorter or
    // empty value passes through unchanged.
    const auto hour = [&](const char* c) { return q.field(c).str().left(5); };
    // The order must match the headings given to prepareSearch in the constructor, because
    // btnEliminarClick reads the id from column 0 and the name from column 2.
    return {q.field("idHrAdmin").str(), q.field("clave").str(), q.field("nombre").str(), hour("hr_entrada"),
            hour("hr_salida")};
}
} // namespace

Tf_horarios_admin::Tf_horarios_admin(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_horarios_admin"));
    setWindowTitle(QStringLiteral("Horarios Administrativos"));
    setModal(true);
    resize(560, 460);
    auto* v = new QVBoxLayout(this);
    lblTitulo = new QLabel(QStringLiteral("Tipo de Horarios Administrativo"), this);
    v->addWidget(lblTitulo);
    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("Clave:"), this), 0, 0);
    txt_clave = ui::lineEdit(this, "txt_clave");
    ui::upperCase(txt_clave);
    ui::fitColumn(txt_clave, QStringLiteral("cat_hr_admin"), QStringLiteral("clave"));
    g->addWidget(txt_clave, 0, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Nombre:"), this), 1, 0);
    txt_nombre = ui::lineEdit(this, "txt_nombre");
    ui::upperCase(txt_nombre);
    ui::fitColumn(txt_nombre, QStringLiteral("cat_hr_admin"), QStringLiteral("nombre"));
    g->addWidget(txt_nombre, 1, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("HR. Entrada:"), this), 2, 0);
    cmbHrEntrada = ui::pickList(this, "cmbHrEntrada", adminHours(23));
    cmbMinEntrada = ui::pickList(this, "cmbMinEntrada", adminHours(59));
    g->addWidget(cmbHrEntrada, 2, 1);
    g->addWidget(new QLabel(QStringLiteral(":"), this), 2, 2);
    g->addWidget(cmbMinEntrada, 2, 3);
    g->addWidget(new QLabel(QStringLiteral("HR.Salida:"), this), 3, 0);
    cmbHrSalida = ui::pickList(this, "cmbHrSalida", adminHours(23));
    cmbMinSalida = ui::pickList(this, "cmbMinSalida", adminHours(59));
    g->addWidget(cmbHrSalida, 3, 1);
    g->addWidget(new QLabel(QStringLiteral(":"), this), 3, 2);
    g->addWidget(cmbMinSalida, 3, 3);
    v->addLayout(g);
    grid_Horarios = new ui::Grid(this);
    grid_Horarios->setObjectName(QStringLiteral("grid_Horarios"));
    ui::prepareSearch(grid_Horarios, {{QStringLiteral("ID"), 40},
                                      {QStringLiteral("CLAVE"), 60},
                                      {QStringLiteral("NOMBRE"), 200},
                                      {QStringLiteral("HR.ENTRADA"), 90},
                                      {QStringLiteral("HR.SALIDA"), 90}});
    v->addWidget(grid_Horarios, 1);
    // buttonRow fills the four button pointers, so the connects below must come after it.
    v->addLayout(ui::buttonRow(this, {{&btnGuardar, "btnGuardar", QStringLiteral("Guardar")},
                                      {&btnEliminar, "btnEliminar", QStringLiteral("Eliminar")},
                                      {&btnImprimir, "btnImprimir", QStringLiteral("Imprimir")},
                                      {&btnSalir, "btnSalir", QStringLiteral("Salir")}}));
    ui::connect(btnGuardar, &QPushButton::clicked, this, &Tf_horarios_admin::btnGuardarClick);
    ui::connect(btnEliminar, &QPushButton::clicked, this, &Tf_horarios_admin::btnEliminarClick);
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tf_horarios_admin::btnImprimirClick);
    ui::connect(btnSalir, &QPushButton::clicked, this, &QDialog::close);
}

void Tf_horarios_admin::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        // A spontaneous show comes from the window system, for example when a minimized window is
        // restored. Skipping it keeps half-typed text that FormShow would clear.
        if (!e->spontaneous()) FormShow();
    });
}

void Tf_horarios_admin::FormShow()
{
    txt_clave->clear();
    txt_nombre->clear();
    txt_clave->setFocus();
    cargaGrid();
}

void Tf_horarios_admin::cargaGrid()
{
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT idHrAdmin, clave, nombre, hr_entrada, hr_salida FROM cat_hr_admin"));
    q.open();
    // Each grid row is built by adminTimetableRow, so every field that function names has to be in
    // the SELECT above.
    ui::fillSearch(grid_Horarios, q, adminTimetableRow);
}

void Tf_horarios_admin::btnGuardarClick()
{
    if (!core::checkPermission(QStringLiteral("ALTAS"))) return;
    // Returns nothing, which lets a check show its message, move the focus and leave the handler
    // in one return statement.
    const auto failure = [](const QString& content, QWidget* focus) {
        ui::info(content, kAdminTimetableTitle);
        focus->setFocus();
    };
    const QString code = txt_clave->text().trimmed();
    const QString name = txt_nombre->text().trimmed();
    if (code.isEmpty()) return failure(QStringLiteral("Introduce una clave para el horario"), txt_clave);
    if (name.isEmpty()) return failure(QStringLiteral("Introduce el nombre del horario "), txt_nombre);
    // The lists hold two-digit text, so "07" reaches the rule as 7.
    const int he = cmbHrEntrada->currentText().toInt();
    const int hs = cmbHrSalida->currentText().toInt();
    const QString rule = academics::personal::timetableRule(he, hs);
    // An empty text means the hours are accepted. Otherwise the focus goes to the entry hour when
    // that is 0 and to the exit hour in other cases: a refusal of 0 and 15 points to the entry,
    // one of 16 and 8 to the exit.
    if (!rule.isEmpty()) return failure(rule, he == 0 ? cmbHrEntrada : cmbHrSalida);
    const auto& c = academics::personal::kTimetablesCatalogue;
    const std::vector<db::Value> values{
        code, name, academics::personal::timetableHour(cmbHrEntrada->currentText(), cmbMinEntrada->currentText()),
        academics::personal::timetableHour(cmbHrSalida->currentText(), cmbMinSalida->currentText())};
    // The token is requested for content built from the same values that are inserted. On a false
    // result the typed fields stay as they are, ready to be corrected.
    if (!academics::personal::insert(dm->q1, c, values, saveToken_.forContent(academics::personal::content(c, values))))
        return failure(QStringLiteral("Ya esta registrado el nombre del horario "), txt_nombre);
    // Reached only when insert has returned true; after a refusal or an exception the token is not
    // settled.
    saveToken_.settle();
    ui::info(QStringLiteral("Registro Guardado Exitosamente "), kAdminTimetableTitle);
    txt_clave->clear();
    txt_nombre->clear();
    // Index 0 is "00" in all four lists. This c belongs to the loop and hides the catalogue c
    // above.
    for (QComboBox* c : {cmbHrEntrada, cmbMinEntrada, cmbHrSalida, cmbMinSalida}) c->setCurrentIndex(0);
    txt_clave->setFocus();
    cargaGrid();
}

void Tf_horarios_admin::btnEliminarClick()
{
    if (!core::checkPermission(QStringLiteral("BAJAS"))) return;
    const int r = grid_Horarios->row();
    // The assignment check and the delete both find the schedule by this name, not by its id.
    const QString name = r >= 1 ? grid_Horarios->cell(2, r) : QString();
    if (grid_Horarios->cell(0, r).isEmpty()) return;
    const QString assigned = QStringLiteral("el Horario esta asignado no se puede Eliminar");
    // Checking first spares the user a question whose "yes" would be refused anyway.
    if (academics::personal::assignedTimetable(dm->q2, name)) return ui::info(assigned, kAdminTimetableTitle);
    if (!ui::ask(QStringLiteral("¿Desea Eliminar el horario?"), kAdminTimetableTitle)) return;
    try {
        // An employee given the schedule since the question keeps it.
        if (!academics::personal::deleteTimetable(dm->q1, name)) ui::info(assigned, kAdminTimetableTitle);
    } catch (const db::Error&) {
        ui::info(QStringLiteral("Surgio Un Error No Se Elimino el registro"), kAdminTimetableTitle);
    }
    // Runs after a delete, a refusal and a database error alike, so the grid shows what the table
    // holds now. A "no" to the question has already returned.
    cargaGrid();
}

void Tf_horarios_admin::btnImprimirClick()
{
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT clave, nombre, hr_entrada, hr_salida FROM cat_hr_admin"));
    q.open();
    // Tested before the layout is built, so an empty table gives a message instead of a report
    // without rows.
    if (q.eof()) {
        q.close();
        ui::info(QStringLiteral("NO existen registros para mostrar"), kAdminTimetableTitle);
        return;
    }
    // The layout is built from the open query, so q is closed only after the pages are laid out
    // and the preview call has returned.
    const report::Layout l = academics::adminTimetableLayout(q, sesion);
    report::preview(report::layOut(l));
    q.close();
}
