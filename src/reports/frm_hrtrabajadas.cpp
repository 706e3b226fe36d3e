/*
 * Previews worked hours for a date range, either for everyone in a category or for one person
 * picked in the grid. The radio buttons unlock the filters step by step and refill the grid
 * through fillGrid; on printing, choice() collects their state and ht::decide turns it, with the
 * dates, into a report or a message. Reports by dates use two queries, people in dm->q1 and their
 * entries in dm->q2, tied together by the person's code. Reports on one person need only dm->q1,
 * which fillGrid uses as well and closes once the grid is loaded.
 */
#include "reports/frm_hrtrabajadas.h"
#include "core/conexiones.h"
#include "core/sesion.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "reportkit/report_rows.h"
#include <QHBoxLayout>

Tfm_hrtrabajadas* fm_hrtrabajadas = nullptr;

namespace ht = reports::hours_worked;

namespace {
// The index must belong to an existing button, because the pointer is used at once. The captions
// given to the group decide which button each index means.
QRadioButton* named(reports::RadioGroup* g, int i, const char* name)
{
    QRadioButton* b = g->button(i);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}
} // namespace

Tfm_hrtrabajadas::Tfm_hrtrabajadas(QWidget* parent)
    : ReportForm(QStringLiteral("fm_hrtrabajadas"), QStringLiteral("Reporte De Horas Trabajadas "),
                 QStringLiteral("Reporte Horas Trabajadas de Maestros"), parent)
{
    gb_empleados = new reports::RadioGroup(QStringLiteral("gb_empleados"), QStringLiteral("Empleados"),
                                           {QStringLiteral("Honorarios"), QStringLiteral("Nomina")});
    rb_honorarios = named(gb_empleados, 0, "rb_honorarios");
    rb_nomina = named(gb_empleados, 1, "rb_nomina");
    gp_tipoEmp = new reports::RadioGroup(QStringLiteral("gp_tipoEmp"), QStringLiteral("Tipo Empleado"),
                                         {QStringLiteral("Administrativo"), QStringLiteral("Maestro")});
    rb_admin = named(gp_tipoEmp, 0, "rb_admin");
    rb_maestro = named(gp_tipoEmp, 1, "rb_maestro");
    gb_opciones = new reports::RadioGroup(QStringLiteral("gb_opciones"), QStringLiteral("Tipo de Reporte"),
                                          {QStringLiteral("Fechas"), QStringLiteral("Nombre")});
    rb_fechas = named(gb_opciones, 0, "rb_fechas");
    rb_nombre = named(gb_opciones, 1, "rb_nombre");
    auto* groups = new QWidget;
    auto* h = new QHBoxLayout(groups);
    h->setContentsMargins(0, 0, 0, 0);
    for (QWidget* g : std::initializer_list<QWidget*>{gb_empleados, gp_tipoEmp, gb_opciones}) h->addWidget(g);
    addFilterRow(groups);
    dtpDesde = reports::datePicker(QStringLiteral("dtpDesde"));
    lblDesde = addFilter(QStringLiteral("Desde:"), dtpDesde);
    dtpHasta = reports::datePicker(QStringLiteral("dtpHasta"));
    lblHasta = addFilter(QStringLiteral("Hasta:"), dtpHasta);
    txt_nombre = new QLineEdit;
    txt_nombre->setObjectName(QStringLiteral("txt_nombre"));
    ui::writesNoColumn(txt_nombre);
    txt_nombre->setMaxLength(100);
    lblNombre = addFilter(QStringLiteral("Nombre:"), txt_nombre);
    gridMaestros = new ui::Grid(this);
    gridMaestros->setObjectName(QStringLiteral("gridMaestros"));
    gridMaestros->setCols(3);
    gridMaestros->setHeaders({QStringLiteral("ID"), QStringLiteral("NOMBRE"), QStringLiteral("APELLIDO")});
    const int widths[] = {64, 125, 151};
    for (int i = 0; i < 3; ++i) gridMaestros->setColWidth(i, widths[i]);
    gridMaestros->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridMaestros->setSelectionMode(QAbstractItemView::SingleSelection);
    gridMaestros->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridMaestros->setMinimumSize(360, 180);
    body()->addWidget(gridMaestros);

    // Qt emits clicked for a user's click but not for setChecked, so checking a button from code
    // does not run these slots or their queries.
    ui::connect(rb_honorarios, &QRadioButton::clicked, this, &Tfm_hrtrabajadas::rb_honorariosClick);
    ui::connect(rb_nomina, &QRadioButton::clicked, this, &Tfm_hrtrabajadas::rb_nominaClick);
    ui::connect(rb_admin, &QRadioButton::clicked, this, &Tfm_hrtrabajadas::rb_adminClick);
    ui::connect(rb_maestro, &QRadioButton::clicked, this, &Tfm_hrtrabajadas::rb_maestroClick);
    ui::connect(rb_fechas, &QRadioButton::clicked, this, &Tfm_hrtrabajadas::rb_fechasClick);
    ui::connect(rb_nombre, &QRadioButton::clicked, this, &Tfm_hrtrabajadas::rb_nombreClick);
    // textEdited reports typing only. Clearing the box from code, as FormShow does, therefore
    // starts no search.
    ui::connect(txt_nombre, &QLineEdit::textEdited, this, &Tfm_hrtrabajadas::txt_nombreChange);
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tfm_hrtrabajadas::btnImprimirClick);
}

void Tfm_hrtrabajadas::FormShow()
{
    // The session's date comes first; the computer's clock serves only when that date is not
    // valid.
    const QDate today = sesion.fecha_sistema.isValid() ? sesion.fecha_sistema : QDate::currentDate();
    for (QDateEdit* d : {dtpDesde, dtpHasta}) {
        const QSignalBlocker block(d);
        // The limit is moved before the date is set. Otherwise a form shown again days later would
        // still hold its old maximum and could not take the new date. On 10 May the limit becomes
        // 11 May and both pickers show 10 May.
        d->setMaximumDate(today.addDays(1));
        d->setDate(today);
    }
    for (reports::RadioGroup* g : {gb_empleados, gp_tipoEmp, gb_opciones}) g->setItemIndex(-1);
    // Only gb_empleados stays open, so the user has to start there; its two click slots unlock
    // what comes next.
    for (QWidget* w : std::initializer_list<QWidget*>{gb_opciones, gp_tipoEmp}) w->setEnabled(false);
    enableFilters(false, false);
    txt_nombre->clear();
    gridMaestros->clearRows();
    honorarios.clear();
}

void Tfm_hrtrabajadas::enableFilters(bool dates, bool name)
{
    for (QWidget* w : std::initializer_list<QWidget*>{dtpDesde, dtpHasta, lblDesde, lblHasta}) w->setEnabled(dates);
    for (QWidget* w : std::initializer_list<QWidget*>{txt_nombre, lblNombre, gridMaestros}) w->setEnabled(name);
}

// Fee-paid staff go straight to the report type, so the employee type is locked. The grid is
// filled at once, though it stays disabled until rb_nombreClick.
void Tfm_hrtrabajadas::rb_honorariosClick()
{
    honorarios = QStringLiteral("1");
    gb_opciones->setEnabled(true);
    gp_tipoEmp->setEnabled(false);
    Carga_GRID(honorarios);
}

// Payroll needs one step more: the report type is cleared and locked until an employee type is
// clicked.
void Tfm_hrtrabajadas::rb_nominaClick()
{
    honorarios = QStringLiteral("0");
    gb_opciones->setItemIndex(-1);
    gb_opciones->setEnabled(false);
    gp_tipoEmp->setEnabled(true);
    // Without a report type nothing below it is offered.
    enableFilters(false, false);
    Carga_GRID(honorarios);
}

void Tfm_hrtrabajadas::rb_adminClick()
{
    gb_opciones->setEnabled(true);
    // This condition has no parameter, and the empty name tells fillGrid to bind nothing. The
    // selector is still "0" here, because gp_tipoEmp is opened only by rb_nominaClick.
    fillGrid(QStringLiteral("tipo_empleado = 1"), QString(), QString());
}

// Runs the same query as rb_nominaClick, which brings that list back after rb_adminClick has
// narrowed the grid.
void Tfm_hrtrabajadas::rb_maestroClick()
{
    gb_opciones->setEnabled(true);
    honorarios = QStringLiteral("0");
    Carga_GRID(honorarios);
}

void Tfm_hrtrabajadas::rb_fechasClick() { enableFilters(true, false); }

// A report on one person is limited by the date range too, so the pickers stay enabled beside the
// name box and the grid.
void Tfm_hrtrabajadas::rb_nombreClick()
{
    enableFilters(true, true);
    txt_nombre->setFocus();
}

void Tfm_hrtrabajadas::txt_nombreChange(const QString& content)
{
    // INSTR returns the position of the text counted from 1, or 0 when it is absent: "ana" in
    // "Mariana" gives 5, a match. The typed text replaces the grid's earlier condition instead of
    // adding to it.
    fillGrid(QStringLiteral("(INSTR(nombre, :t) > 0 OR INSTR(ap_paterno, :t) > 0 OR INSTR(ap_materno, :t) > 0)"),
             QStringLiteral(":t"), content);
}

void Tfm_hrtrabajadas::Carga_GRID(const QString& selector)
{
    fillGrid(QStringLiteral("honorarios = :h"), QStringLiteral(":h"), selector);
}

// The condition is pasted into the SQL, so callers must pass fixed text there and send anything
// typed through the parameter. The id has to stay in the first column, where btnImprimirClick
// reads it back. CONCAT_WS skips a NULL surname, so one surname alone leaves no stray space.
void Tfm_hrtrabajadas::fillGrid(const QString& where, const QString& param, const QString& value)
{
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT id, nombre, CONCAT_WS(' ', ap_paterno, ap_materno) AS apellido FROM empleados WHERE ")
          + where + QStringLiteral(" ORDER BY id"));
    if (!param.isEmpty()) q.param(param, value);
    q.open();
    ui::Grid::Batch batch(*gridMaestros);
    gridMaestros->clearRows();
    for (; !q.eof(); q.next())
        gridMaestros->addRow({q.field(QStringLiteral("id")).str(), q.field(QStringLiteral("nombre")).str(),
                              q.field(QStringLiteral("apellido")).str()});
    q.close();
}

// Reads which buttons are checked, whether or not their group is enabled at the time.
ht::Choice Tfm_hrtrabajadas::choice() const
{
    ht::Choice e;
    e.honorarios = rb_honorarios->isChecked();
    e.payroll = rb_nomina->isChecked();
    e.administrative = rb_admin->isChecked();
    e.maestro = rb_maestro->isChecked();
    e.dates = rb_fechas->isChecked();
    e.nombre = rb_nombre->isChecked();
    return e;
}

void Tfm_hrtrabajadas::btnImprimirClick()
{
    const ht::Decision d = ht::decide(choice(), dtpDesde->date(), dtpHasta->date());
    // Without a report there is only a message to show, and the method ends before any print run
    // or query starts.
    if (!d.reporte) {
        if (d.error)
            ui::error(d.messageText, ht::kNoticeTitle);
        else
            ui::info(d.messageText, ht::kNoticeTitle);
        return;
    }
    const ht::Report r = *d.reporte;
    // Together the two flags select one of four statements. TeachersByDates sets both,
    // StaffByDates only byDate, UnMaestro only forTeachers, and the remaining case neither, which
    // leads to employeeRecords.
    const bool forTeachers = r == ht::Report::TeachersByDates || r == ht::Report::UnMaestro;
    const bool byDate = r == ht::Report::TeachersByDates || r == ht::Report::StaffByDates;
    reports::PrintRun run(*this);
    db::Query& q = run.statement(dm->q1, byDate ? (forTeachers ? ht::teachersOfDates() : ht::staffOfDates())
                                                : (forTeachers ? ht::lessonsOfTeacher() : ht::employeeRecords()));
    reports::bindRange(q, dtpDesde->date(), dtpHasta->date());
    if (byDate && forTeachers) q.param(QStringLiteral(":honorarios"), honorarios.toInt());
    if (!byDate) {
        // A row above fixedRows is a heading, not a person, so it yields no id. The cell call
        // takes the column first: 0 is the ID column.
        const int gridRow = gridMaestros->row();
        const QString id = gridRow >= gridMaestros->fixedRows() ? gridMaestros->cell(0, gridRow) : QString();
        q.param(QStringLiteral(":id"), id.isEmpty() ? db::Value() : db::Value(id));
    }
    q.open();
    if (q.isEmpty()) {
        ui::info(ht::kNoInformation, ht::kNoticeTitle);
        return;
    }
    if (!byDate) {
        run.preview(ht::dePersona(r, reports::rowsOf(q), sesion));
        return;
    }
    // The people in q1 are still needed as the outer rows, so their entries must run on a separate
    // query object, with the same dates and the same selector.
    db::Query& entries = run.statement(dm->q2, forTeachers ? ht::lessonsOfDates() : ht::recordsOfDates());
    reports::bindRange(entries, dtpDesde->date(), dtpHasta->date());
    if (forTeachers) entries.param(QStringLiteral(":honorarios"), honorarios.toInt());
    entries.open();
    // Both results carry the code under the same column name, hence its double use below: the
    // entries with code 12 are listed under person 12.
    const QString code = forTeachers ? QStringLiteral("id_maestro") : QStringLiteral("id_empleado");
    run.preview(ht::byDates(r, reports::rowsOf(q), reports::childrenByKey(entries, code, code), sesion));
}
