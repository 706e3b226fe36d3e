/*
 * Modal dialog that lists fee-paid employees, fetches the hours of the selected one for a period
 * and prints them with their total cost. Each time the program shows it, the employee list is
 * reloaded and the period goes back to today. A consult first checks the period, then passes the
 * id and hourly rate read from the selected row to academics::fee_hours and fills the second grid
 * with the rows returned. The report runs no query for the hours: it prints what the grids and the
 * total box hold. Clicking an employee, or entering the search box or a date, discards the fetched
 * hours and disables printing.
 */
#include "academics/frm_honorarios_horas.h"
#include "academics/fee_hours.h"
#include "core/conexiones.h"
#include "core/sesion.h"
#include "core/text_routines.h"
#include "platform/report/engine.h"
#include "platform/report/render.h"
#include "platform/ui/input_rules.h"
#include "reportkit/report_form.h"
#include "reportkit/report_header.h"
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

// The constructor does not set this pointer; it stays null until the code that creates the form
// assigns it.
TForm_Honorarios_Horas* Form_Honorarios_Horas = nullptr;

namespace {
const QString kFeePaidHoursFormMask = QStringLiteral("999,999.99");

// Names the grid columns by position, c0, c1 and so on. The report's fields and its hours sum
// refer to these names, so moving a grid column means changing the numbers in BotonImprimirClick
// too.
QStringList reportColumns()
{
    QStringList c;
    for (int i = 0; i < academics::fee_hours::kColumns; ++i) c << QStringLiteral("c%1").arg(i);
    return c;
}
} // namespace

TForm_Honorarios_Horas::TForm_Honorarios_Horas(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form_Honorarios_Horas"));
    setWindowTitle(QStringLiteral("Honorarios"));
    setModal(true);
    resize(1150, 640);
    auto* v = new QVBoxLayout(this);
    auto* h = new QHBoxLayout;
    h->addWidget(new QLabel(QStringLiteral("Período del"), this));
    dFecIni = reports::datePicker(QStringLiteral("dFecIni"), this);
    h->addWidget(dFecIni);
    h->addWidget(new QLabel(QStringLiteral("al"), this));
    dFecFin = reports::datePicker(QStringLiteral("dFecFin"), this);
    h->addWidget(dFecFin);
    h->addWidget(new QLabel(QStringLiteral("Empleado"), this));
    cBuscar = new QLineEdit(this);
    cBuscar->setObjectName(QStringLiteral("cBuscar"));
    ui::writesNoColumn(cBuscar);
    ui::upperCase(cBuscar);
    cBuscar->setMaxLength(100);
    h->addWidget(cBuscar, 1);
    BtnConsultar = new QPushButton(QStringLiteral("Consultar horas"), this);
    BtnConsultar->setObjectName(QStringLiteral("BtnConsultar"));
    h->addWidget(BtnConsultar);
    v->addLayout(h);
    GridEmpleados = new ui::Grid(this);
    GridEmpleados->setObjectName(QStringLiteral("GridEmpleados"));
    GridEmpleados->setCols(4);
    GridEmpleados->setHeaders(
        {QStringLiteral("Empleado"), QStringLiteral("Puesto"), QStringLiteral("ID"), QStringLiteral("Costo X hora")});
    for (auto [c, w] : {std::pair{0, 385}, {1, 317}, {2, 84}, {3, 78}}) GridEmpleados->setColWidth(c, w);
    GridEmpleados->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->addWidget(GridEmpleados, 1);
    GridHorarios = new ui::Grid(this);
    GridHorarios->setObjectName(QStringLiteral("GridHorarios"));
    GridHorarios->setCols(academics::fee_hours::kColumns);
    // The headings come to 32: subject and group (0 and 1), four blocks of seven (2 to 29), then
    // cost and subject id (30 and 31). The widths below and the report use these positions as
    // literals.
    QStringList cab = {QStringLiteral("Materia"), QStringLiteral("Grupo")};
    const QStringList days = {"L", "M", "M", "J", "V", "S", "Tot"};
    for (int s = 0; s < 4; ++s) cab << days;
    cab << QStringLiteral("Costo x hr") << QStringLiteral("IdMateria");
    GridHorarios->setHeaders(cab);
    GridHorarios->setColWidth(0, 122);
    GridHorarios->setColWidth(1, 117);
    // Picks out the "Tot" column that closes each block of seven: c = 8, 15, 22 and 29 make (c -
    // 1) % 7 zero and get the wider 25, while the day columns get 20.
    for (int c = 2; c < 30; ++c) GridHorarios->setColWidth(c, (c - 1) % 7 == 0 ? 25 : 20);
    GridHorarios->setColWidth(30, 66);
    GridHorarios->setColWidth(31, 3);
    GridHorarios->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->addWidget(GridHorarios, 1);
    auto* b = new QHBoxLayout;
    b->addWidget(new QLabel(QStringLiteral("Costo total"), this));
    nCostoTotal = new QLineEdit(this);
    nCostoTotal->setObjectName(QStringLiteral("nCostoTotal"));
    nCostoTotal->setReadOnly(true);
    b->addWidget(nCostoTotal);
    b->addStretch(1);
    BotonImprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    BotonImprimir->setObjectName(QStringLiteral("BotonImprimir"));
    b->addWidget(BotonImprimir);
    btnSalir = new QPushButton(QStringLiteral("Salir"), this);
    btnSalir->setObjectName(QStringLiteral("btnSalir"));
    b->addWidget(btnSalir);
    v->addLayout(b);
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter in a date field
    // would press one of them. Enter in the search box is handled by eventFilter instead.
    for (QPushButton* x : {BtnConsultar, BotonImprimir, btnSalir}) x->setAutoDefault(false);
    BotonImprimir->setEnabled(false);

    ui::connect(BtnConsultar, &QPushButton::clicked, this, &TForm_Honorarios_Horas::BtnConsultarClick);
    ui::connect(BotonImprimir, &QPushButton::clicked, this, &TForm_Honorarios_Horas::BotonImprimirClick);
    ui::connect(btnSalir, &QPushButton::clicked, this, &QDialog::close);
    ui::connect(GridEmpleados, &ui::Grid::cellClick, this, &TForm_Honorarios_Horas::GridEmpleadosClick);
    ui::connect(GridEmpleados, &ui::Grid::rowChosen, this, &TForm_Honorarios_Horas::BtnConsultarClick);
    // These three fields share one filter: a focus change in any of them clears the result, but
    // only cBuscar has its keys examined.
    for (QWidget* w : std::initializer_list<QWidget*>{cBuscar, dFecIni, dFecFin}) w->installEventFilter(this);
}

void TForm_Honorarios_Horas::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        // Spontaneous show events come from the window system, for example when a minimized window
        // is restored. Skipping them keeps the period, the selection and the fetched hours.
        if (!e->spontaneous()) FormShow();
    });
}

bool TForm_Honorarios_Horas::eventFilter(QObject* o, QEvent* e)
{
    return ui::guarded(
        [&] {
            // Entering a criterion means it may be about to change, so the hours fetched under the
            // old one are dropped at once.
            if (e->type() == QEvent::FocusIn) GridEmpleadosClick();
            if (o == cBuscar && e->type() == QEvent::KeyPress) {
                auto* k = static_cast<QKeyEvent*>(e);
                if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                    BtnConsultarClick();
                    // Returning true consumes the Enter key, so neither the line edit nor the
                    // dialog acts on it after the consult.
                    return true;
                }
                const QString t = k->text();
                // Keys such as Backspace or the arrows carry no single printable character, so
                // they skip the search and only edit the text.
                if (t.size() == 1 && t[0].isPrint()) {
                    // Quick search: the first name beginning with the text plus the key.
                    const QString sought = (cBuscar->text() + t).toUpper().trimmed();
                    // The filter runs before the line edit receives the key, so the new character
                    // is added by hand: with "GAR" in the box, pressing "c" looks for "GARC". Row
                    // 0 holds the headings, hence the start at 1. With no match the selection
                    // stays where it was.
                    for (int r = 1; r < GridEmpleados->rows(); ++r)
                        if (GridEmpleados->cell(0, r).trimmed().startsWith(sought)) {
                            GridEmpleados->setRow(r);
                            break;
                        }
                }
            }
            // The typed key goes on to the line edit from here; without this the search would move
            // but the text would not appear.
            return QDialog::eventFilter(o, e);
        },
        true);
}

void TForm_Honorarios_Horas::FormShow()
{
    reports::today(dFecIni);
    reports::today(dFecFin);
    // This query object belongs to the shared data module, so it is closed as soon as the grid is
    // filled.
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT id, CONCAT_WS(' ', ap_paterno, ap_materno, nombre) AS empleado, ocupacion, costo_hora "
                         "FROM empleados WHERE status = 1 AND honorarios = 1"));
    q.open();
    {
        ui::Grid::Batch batch(*GridEmpleados);
        // One row more than the result, because row 0 is the heading. With no employees only that
        // row remains, and TraeHoras then finds no id.
        GridEmpleados->setRows(q.rowCount() + 1);
        for (int r = 1; !q.eof(); q.next(), ++r) {
            GridEmpleados->setCell(0, r, q.field("empleado").str());
            GridEmpleados->setCell(1, r, q.field("ocupacion").str());
            // TraeHoras reads the id from column 2 and the rate from column 3 of the selected row,
            // so both positions must match there.
            GridEmpleados->setCell(2, r, q.field("id").str());
            GridEmpleados->setCell(3, r, core::numero_a_texto_dec(9, 2, q.field("costo_hora").money()));
        }
    }
    q.close();
    GridHorarios->clearRows();
    nCostoTotal->clear();
    BotonImprimir->setEnabled(false);
    cBuscar->setFocus();
}

// Also called by eventFilter on focus, not just by a click. Grid, total and print button are reset
// together so that a discarded result cannot be printed.
void TForm_Honorarios_Horas::GridEmpleadosClick()
{
    GridHorarios->clearRows();
    nCostoTotal->clear();
    BotonImprimir->setEnabled(false);
}

void TForm_Honorarios_Horas::BtnConsultarClick()
{
    // An empty text means the period is accepted. Otherwise the text is shown as the reason and
    // nothing is fetched, leaving the present grid untouched.
    const QString refusal = academics::fee_hours::checkPeriod(dFecIni->date(), dFecFin->date());
    if (!refusal.isEmpty()) {
        core::alerta(refusal);
        return;
    }
    TraeHoras();
}

void TForm_Honorarios_Horas::TraeHoras()
{
    const int r = GridEmpleados->row();
    // Row 0 is the heading and a lower number means no selection; both give an empty id, which
    // ends the method before any fetch.
    const QString id = r >= 1 ? GridEmpleados->cell(2, r) : QString();
    if (id.isEmpty()) return;
    // The rate is taken back from the cell's text, so the format FormShow writes must remain one
    // that parseOr0 can read.
    const platform::Money cost = platform::Money::parseOr0(GridEmpleados->cell(3, r));
    const academics::fee_hours::Outcome res =
        academics::fee_hours::fetchHours(dm->CONEXION_COLEGIO, id, dFecIni->date(), dFecFin->date(), cost);
    // Cleared only after the fetch has returned, so an exception thrown by the fetch leaves the
    // earlier rows on screen.
    GridHorarios->clearRows();
    if (res.rows.empty()) return;
    {
        ui::Grid::Batch batch(*GridHorarios);
        for (const QStringList& f : res.rows) GridHorarios->addRow(f);
    }
    nCostoTotal->setText(core::formato_mascara(kFeePaidHoursFormMask, res.total));
    // The only place that enables printing, reached when the fetch returned at least one row.
    BotonImprimir->setEnabled(true);
}

void TForm_Honorarios_Horas::BotonImprimirClick()
{
    // Name, position and rate come from the row selected at the moment of printing; without a
    // selected row those three items are printed blank.
    const int r = GridEmpleados->row();
    report::Layout l;
    const QString titleText = QStringLiteral("Reporte de Horas de Honorarios");
    l.name = titleText;
    l.rows = reports::gridRows(*GridHorarios, reportColumns());
    report::CommonHeader h = reports::commonHeader(sesion, titleText, {});
    h.cycleLabel = QStringLiteral("CICLO:");
    reports::frame(l, h);
    const report::Font f = report::font(QStringLiteral("Arial"), 7);
    const report::Font fb = report::font(QStringLiteral("Arial"), 8, true);
    l.title.height = 16;
    l.title.text(QStringLiteral("capNombre"), QRectF(0, 0, 90, 4), QStringLiteral("Nombre"), fb);
    l.title.text(QStringLiteral("capPuesto"), QRectF(95, 0, 60, 4), QStringLiteral("Puesto"), fb);
    l.title.text(QStringLiteral("capCosto"), QRectF(160, 0, 30, 4), QStringLiteral("Costo por Hora"), fb);
    l.title.text(QStringLiteral("nombre"), QRectF(0, 4.5, 90, 4), r >= 1 ? GridEmpleados->cell(0, r) : QString(), f);
    l.title.text(QStringLiteral("puesto"), QRectF(95, 4.5, 60, 4), r >= 1 ? GridEmpleados->cell(1, r) : QString(), f);
    l.title.text(QStringLiteral("costo"), QRectF(160, 4.5, 30, 4), r >= 1 ? GridEmpleados->cell(3, r) : QString(), f);
    // Column heads: subject, group, four blocks of days and total, then pay and
    // hours; together they fill the 190 mm between the margins.
    const double x0 = 44, step = 4.0;
    l.title.text(QStringLiteral("hMateria"), QRectF(0, 11, 22, 4), QStringLiteral("Materia"), fb);
    l.title.text(QStringLiteral("hGrupo"), QRectF(22, 11, 22, 4), QStringLiteral("Grupo"), fb);
    const QStringList days = {"L", "M", "M", "J", "V", "S", "Tot"};
    // Each column is 4 mm wide from x = 44, after two 22 mm columns. For c = 9 the head sits at 44
    // + 7 * 4 = 72 and (9 - 2) % 7 = 0 gives "L", the start of the second block.
    for (int c = 2; c < 30; ++c)
        l.title.text(QStringLiteral("h%1").arg(c), QRectF(x0 + (c - 2) * step, 11, step, 4), days[(c - 2) % 7], fb,
                     Qt::AlignCenter);
    // The 28 narrow columns end at 44 + 112 = 156; adding 14 and 20 for the last two reaches 190.
    const double xs = x0 + 28 * step;
    l.title.text(QStringLiteral("hSuma"), QRectF(xs, 11, 14, 4), QStringLiteral("Suma"), fb);
    l.title.text(QStringLiteral("hHoras"), QRectF(xs + 14, 11, 20, 4), QStringLiteral("Hrs Semanales"), fb);
    l.detail.height = 4.5;
    l.detail.field(QStringLiteral("materia"), QRectF(0, 0.3, 22, 4), QStringLiteral("c0"), f);
    l.detail.field(QStringLiteral("grupo"), QRectF(22, 0.3, 22, 4), QStringLiteral("c1"), f);
    for (int c = 2; c < 30; ++c)
        l.detail.field(QStringLiteral("d%1").arg(c), QRectF(x0 + (c - 2) * step, 0.3, step, 4),
                       QStringLiteral("c%1").arg(c), f, Qt::AlignCenter);
    l.detail.field(QStringLiteral("suma"), QRectF(xs, 0.3, 14, 4), QStringLiteral("c30"), f, Qt::AlignRight);
    // Left empty here because no grid column holds this figure; the detail hook below writes it
    // for each row.
    l.detail.text(QStringLiteral("horas"), QRectF(xs + 14, 0.3, 20, 4), QString(), f, Qt::AlignCenter);
    // Both hooks capture this counter by value as a shared pointer, so they work on the same
    // number and it lives as long as the layout holds them.
    auto total = std::make_shared<int>(0);
    // Runs for each detail row, writing the row's hours and adding them to the counter. An empty
    // cell counts as 0, because toInt returns 0 for text that is not a whole number.
    l.detail.beforePrint = [total](report::BandContext& c) {
        const int hours = c.field(QStringLiteral("c15")).str().toInt() + c.field(QStringLiteral("c22")).str().toInt()
                          + c.field(QStringLiteral("c29")).str().toInt();
        *total += hours;
        c.item(QStringLiteral("horas")).setText(QString::number(hours));
    };
    l.summary.height = 10;
    l.summary.text(QStringLiteral("capHoras"), QRectF(100, 2, 30, 4), QStringLiteral("Horas Totales:"), fb);
    l.summary.text(QStringLiteral("horasTotales"), QRectF(130, 2, 20, 4), QString(), fb);
    // Reuses the text already formatted in the total box, so paper and screen show the same
    // amount.
    l.summary.text(QStringLiteral("costoTotal"), QRectF(100, 6, 90, 4),
                   QStringLiteral("Costo Total: ") + QStringLiteral("$") + nCostoTotal->text(), fb);
    // The sum is complete only once the detail rows have been laid out, so it is written when the
    // summary band is about to print, not while the layout is being built.
    l.summary.beforePrint = [total](report::BandContext& c) {
        c.item(QStringLiteral("horasTotales")).setText(QString::number(*total));
    };
    // The running sum starts again with each run.
    *total = 0;
    report::preview(report::layOut(l));
    *total = 0;
}
