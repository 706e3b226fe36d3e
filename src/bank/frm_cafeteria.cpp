/*
 * Captures the cafeteria's income for one day at a time and lists, sums and prints what was
 * captured. TfrmCaptCafe checks the typed amount, hands the day to bank::saveCafeteria and opens
 * the query form through its global pointer. Tfrmconsultacafe lists the whole table when shown;
 * its search and report buttons both go through range, which opens the rows on dm->q1 and works
 * out their sum on dm->q2. The result on q1 is then read by list for the grid or by qr's row
 * source for the printed report, so q1 must not be reused in between.
 */
#include "bank/frm_cafeteria.h"
#include "bank/campus.h"
#include "bank/campus_ui.h"
#include "core/conexiones.h"
#include "core/sesion.h"
#include "platform/report/format.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "platform/ui/modal.h"
#include "reportkit/collection_layout.h"
#include "reportkit/report_formats.h"
#include "reportkit/report_header.h"
#include "reportkit/report_rows.h"
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

// Both pointers start null. btnConsultaClick dereferences frmconsultacafe without a check, so that
// form has to exist before the capture's Consulta button can be used.
TfrmCaptCafe* frmCaptCafe = nullptr;
Tfrmconsultacafe* frmconsultacafe = nullptr;

namespace {
const QString kCafeteriaTitle = QStringLiteral("Ingreso diario");
const QString kCafeteriaExists = QStringLiteral("Ya existe un registro de ese día.");
const QString kNoData = QStringLiteral("No hay datos para mostrar");
} // namespace

TfrmCaptCafe::TfrmCaptCafe(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCaptCafe"));
    setWindowTitle(QStringLiteral("Comedor"));
    setModal(true);
    resize(460, 360);
    auto* v = new QVBoxLayout(this);
    v->addWidget(bank::campus::band(this, QStringLiteral("Ingreso Diario Cafetería")));
    auto* f = new QFormLayout;
    dtp = new QDateEdit(this);
    dtp->setObjectName(QStringLiteral("dtp"));
    dtp->setCalendarPopup(true);
    txtIngreso = new QLineEdit(this);
    txtIngreso->setObjectName(QStringLiteral("txtIngreso"));
    ui::fitNumber(txtIngreso, QStringLiteral("cafe_captura"), QStringLiteral("cantidad"));
    mObservacion = new QPlainTextEdit(this);
    mObservacion->setObjectName(QStringLiteral("mObservacion"));
    ui::fitColumn(mObservacion, QStringLiteral("cafe_captura"), QStringLiteral("observacion"));
    f->addRow(QStringLiteral("Fecha:"), dtp);
    f->addRow(QStringLiteral("Ingreso generado:"), txtIngreso);
    f->addRow(QStringLiteral("Observaciones:"), mObservacion);
    v->addLayout(f);
    auto* b = new QHBoxLayout;
    b->addStretch();
    btnConsulta = bank::campus::button(this, "btnConsulta", QStringLiteral("Consulta"));
    btnGuardar = bank::campus::button(this, "btnGuardar", QStringLiteral("Guardar"));
    btnLimpiar = bank::campus::button(this, "btnLimpiar", QStringLiteral("Limpiar"));
    btnSalir = bank::campus::button(this, "btnSalir", QStringLiteral("Salir"));
    for (QPushButton* x : {btnConsulta, btnGuardar, btnLimpiar, btnSalir}) b->addWidget(x);
    v->addLayout(b);
    ui::connect(btnConsulta, &QPushButton::clicked, this, &TfrmCaptCafe::btnConsultaClick);
    ui::connect(btnGuardar, &QPushButton::clicked, this, &TfrmCaptCafe::btnGuardarClick);
    ui::connect(btnLimpiar, &QPushButton::clicked, this, &TfrmCaptCafe::limpiar);
    ui::connect(btnSalir, &QPushButton::clicked, this, &TfrmCaptCafe::btnSalirClick);
    limpiar();
}

// The constructor runs this too, so a fresh form already proposes today's date. After a save it
// readies the form for another day.
void TfrmCaptCafe::limpiar()
{
    dtp->setDate(QDate::currentDate());
    txtIngreso->clear();
    mObservacion->clear();
}

void TfrmCaptCafe::btnConsultaClick() { ui::showModal(*frmconsultacafe); }

// An empty, invalid or refused entry leaves the form as typed, so the user can correct it and
// press Guardar again; the fields are cleared after a successful save alone.
void TfrmCaptCafe::btnGuardarClick()
{
    if (txtIngreso->text().isEmpty()) {
        ui::info(QStringLiteral("Cantidad no puede estar vacío"), kCafeteriaTitle);
        return;
    }
    // The empty case was answered above with its own message, so an empty optional here means that
    // text was typed but is not an acceptable amount.
    const std::optional<platform::Money> quantity = bank::cafeteriaAmount(txtIngreso->text());
    if (!quantity) {
        ui::error(QStringLiteral("Cantidad no válida"), kCafeteriaTitle);
        return;
    }
    // A false result is reported as a day that already has its row. To the user this is a date
    // problem, not an amount problem.
    if (!bank::saveCafeteria(dm->q1, dtp->date(), *quantity, mObservacion->toPlainText())) {
        ui::error(kCafeteriaExists, QStringLiteral("Atención"));
        return;
    }
    ui::info(QStringLiteral("Guardado con exito"), kCafeteriaTitle);
    limpiar();
}

Tfrmconsultacafe::Tfrmconsultacafe(QWidget* parent)
    : ReportForm(QStringLiteral("frmconsultacafe"), QStringLiteral("Consulta Ingreso Comedor"),
                 QStringLiteral("Ingreso Diario Cafetería"), parent)
{
    dtp1 = reports::datePicker(QStringLiteral("dtp1"));
    dtp2 = reports::datePicker(QStringLiteral("dtp2"));
    addFilter(QStringLiteral("Desde:"), dtp1);
    addFilter(QStringLiteral("Hasta:"), dtp2);
    btnBuscar = bank::campus::button(this, "btnBuscar", QString());
    btnBuscar->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    addFilter(QString(), btnBuscar);
    auto* total = new QWidget;
    auto* h = new QHBoxLayout(total);
    h->setContentsMargins(0, 0, 0, 0);
    lblTotalCaption = bank::campus::label(total, "lblTotalCaption", QStringLiteral("Total"));
    lblTotal = bank::campus::label(total, "lblTotal");
    h->addWidget(lblTotalCaption);
    h->addWidget(lblTotal, 1);
    addFilter(QString(), total);
    // The columns follow the order in which list fills them: id, fecha, cantidad, observacion. The
    // id column has width 0, so it is carried in the grid without taking up space.
    grid = bank::campus::gridWidget(this, "grid", {QString(), QString(), QString(), QString()}, {0, 70, 50, 500});
    grid->setColAlign(2, Qt::AlignRight | Qt::AlignVCenter);
    body()->addWidget(grid, 1);
    // No second button is created: btnReporte is another name for the base form's btnImprimir,
    // with its object name and text changed. Whatever is done to one is done to the other.
    btnReporte = btnImprimir;
    btnReporte->setObjectName(QStringLiteral("btnReporte"));
    btnReporte->setText(QStringLiteral("Reporte"));
    btnLimpiar = bank::campus::button(this, "btnLimpiar", QStringLiteral("Limpiar"));
    body()->addWidget(btnLimpiar, 0, Qt::AlignRight);
    ui::connect(btnBuscar, &QPushButton::clicked, this, &Tfrmconsultacafe::btnBuscarClick);
    ui::connect(btnReporte, &QPushButton::clicked, this, &Tfrmconsultacafe::btnReporteClick);
    ui::connect(btnLimpiar, &QPushButton::clicked, this, &Tfrmconsultacafe::btnLimpiarClick);
}

void Tfrmconsultacafe::limpiar()
{
    dtp1->setDate(QDate::currentDate());
    dtp2->setDate(QDate::currentDate());
    lblTotal->clear();
    dtp1->setFocus();
    lblTotalCaption->hide();
}

// Expects q open and standing on its first row, and leaves it at the end. Row 0 is the header, so
// three records give setRows(4) and fill rows 1 to 3.
void Tfrmconsultacafe::list(db::Query& q)
{
    ui::Grid::Batch batch(*grid);
    grid->setRows(q.rowCount() + 1);
    for (int r = 1; !q.eof(); q.next(), ++r) {
        grid->setCell(0, r, q.field("id").str());
        grid->setCell(1, r, q.field("fecha").str());
        grid->setCell(2, r, q.field("cantidad").money().format());
        grid->setCell(3, r, q.field("observacion").str());
    }
}

// Lists every captured day, whatever the two dates say. The total stays empty and its caption
// hidden, because a sum is worked out for a searched range only.
void Tfrmconsultacafe::FormShow()
{
    limpiar();
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT id, fecha, cantidad, observacion FROM cafe_captura"));
    q.open();
    if (!q.eof()) list(q);
    q.close();
}

// Goes through FormShow, not just limpiar, so the grid returns to the full list along with the
// dates.
void Tfrmconsultacafe::btnLimpiarClick() { FormShow(); }

// The rows and the sum share one FROM and WHERE text, so the total cannot cover other days than
// the list. BETWEEN includes both ends: from the 3rd to the 5th takes three days.
bool Tfrmconsultacafe::range(reports::PrintRun& run, platform::Money* total)
{
    const QString where = QStringLiteral(" FROM cafe_captura WHERE fecha BETWEEN :Fecha1 AND :Fecha2");
    db::Query& q = run.statement(dm->q1, QStringLiteral("SELECT id, fecha, cantidad, observacion") + where
                                             + QStringLiteral(" ORDER BY fecha"));
    reports::bindRange(q, dtp1->date(), dtp2->date());
    // Leaves before the sum is asked for, so on false *total keeps the caller's value and lblTotal
    // is not rewritten.
    if (!run.open(q, reports::EmptyResult::notice(kNoData))) return false;
    *total = reports::totalOf(run.use(dm->q2), QStringLiteral("SELECT SUM(cantidad) AS total") + where, dtp1->date(),
                              dtp2->date());
    // Written here and not in the callers, so a search and a report both refresh the total on
    // screen.
    lblTotal->setText(QStringLiteral("$ ") + total->format());
    return true;
}

void Tfrmconsultacafe::btnBuscarClick()
{
    lblTotalCaption->show();
    reports::PrintRun run(*this);
    platform::Money total;
    if (!range(run, &total)) return;
    // Reads the result that range opened on q1; the sum ran on q2 and did not disturb it.
    list(dm->q1);
}

// Static and fed by arguments alone, so it reads no widget; the total must belong to the same
// range as rows. The amount column starts at 27 and is 30 wide, and the summary's total uses the
// same 27 and 30 to stand right below it.
report::Layout Tfrmconsultacafe::qr(std::shared_ptr<const report::RowSource> rows, platform::Money total)
{
    using namespace reports;
    report::CommonHeader h = commonHeader(sesion, QStringLiteral("Reporte de Cafetería"), {});
    h.cycleLabel = QStringLiteral("CICLO:");
    report::Layout l = collectionList(
        h,
        {{QStringLiteral("fecha"), {QStringLiteral("FECHA")}, 0, 25, Qt::AlignLeft, dateOf(QStringLiteral("fecha"))},
         {QStringLiteral("cantidad"),
          {QStringLiteral("CANTIDAD")},
          27,
          30,
          Qt::AlignRight,
          monto(QStringLiteral("cantidad"), kAmountFormat)},
         {QStringLiteral("observacion"),
          {QStringLiteral("Observaciones")},
          62,
          128,
          Qt::AlignLeft,
          content(QStringLiteral("observacion"))}},
        std::move(rows));
    const report::Font fb = report::font(QStringLiteral("Arial"), 9, true);
    // Tall enough for the texts below, which start at 1.5 and are 5 high, ending at 6.5.
    l.summary.height = 7;
    l.summary.text(QStringLiteral("lblTotal"), QRectF(0, 1.5, 25, 5), QStringLiteral("TOTAL"), fb);
    l.summary.text(QStringLiteral("total"), QRectF(27, 1.5, 30, 5), amountValue(total), fb, Qt::AlignRight);
    return l;
}

// range has to succeed first: it supplies both the open rows on q1 and the total printed in the
// summary. Without rows there is no preview.
void Tfrmconsultacafe::btnReporteClick()
{
    reports::PrintRun run(*this);
    platform::Money total;
    if (!range(run, &total)) return;
    lblTotalCaption->show();
    run.preview(qr(reports::rowsOf(dm->q1), total));
}
