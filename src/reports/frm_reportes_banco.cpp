/*
 * Holds four report forms: unreconciled bank movements, bank income by reconciliation date, book
 * and uniform deposits, and students with raffle tickets. They all print the same way: a PrintRun
 * prepares the statement, the filter values are bound, the query is opened, and collectionList
 * turns its rows into a layout for the preview. The two bank movement reports also run a SUM over
 * the same condition and add it with bankReportsTotal. The forms work on the shared queries of dm,
 * so rows and sum use different query objects.
 */
#include "reports/frm_reportes_banco.h"
#include "core/conexiones.h"
#include "core/sesion.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "reportkit/collection_layout.h"
#include "reportkit/report_formats.h"
#include "reportkit/report_header.h"
#include "reportkit/report_rows.h"
#include <QDateTime>

TfrmReporteMovNoConciliados* frmReporteMovNoConciliados = nullptr;
Tfrmreporteingresodiarioban* frmreporteingresodiarioban = nullptr;
TfrmReporteSaldoPendientesLU* frmReporteSaldoPendientesLU = nullptr;
Tf_reporte_sorteo* f_reporte_sorteo = nullptr;

namespace {

const QString kNoDataMessage = QStringLiteral("No hay datos para mostrar");
// NULL (and so empty) when any of the three parts has no value.
const QString kBankReportsFullName = QStringLiteral("CONCAT(a.nombres, ' ', a.apellidop, ' ', a.apellidom)");

// The heading list is empty because the callers give their headings along with the columns they
// pass to collectionList.
report::CommonHeader withCycle(const QString& title)
{
    report::CommonHeader h = reports::commonHeader(sesion, title, {});
    h.cycleLabel = QStringLiteral("CICLO:");
    return h;
}

// x and width describe the box of the amount. The label is 28 wide and ends 2 before it: with x =
// 96 it runs from 66 to 94. So x must be at least 30 to keep the label inside the left edge.
void bankReportsTotal(report::Layout& l, double x, double width, platform::Money sum)
{
    const report::Font fb = report::font(QStringLiteral("Arial"), 9, true);
    l.summary.height = 7;
    l.summary.text(QStringLiteral("lblTotal"), QRectF(x - 30, 1.5, 28, 5), QStringLiteral("TOTAL"), fb, Qt::AlignRight);
    l.summary.text(QStringLiteral("total"), QRectF(x, 1.5, width, 5), reports::amountValue(sum), fb, Qt::AlignRight);
}

} // namespace

TfrmReporteMovNoConciliados::TfrmReporteMovNoConciliados(QWidget* parent)
    : ReportForm(QStringLiteral("frmReporteMovNoConciliados"), QStringLiteral("Reporte de Movimientos No Conciliados"),
                 QStringLiteral("Reporte de Movimientos No Conciliados"), parent)
{
    ui::connect(btnImprimir, &QPushButton::clicked, this, &TfrmReporteMovNoConciliados::btnImprimirClick);
}

// Looks up the account of the session's school and keeps it in cuenta, which btnImprimirClick
// binds in both of its statements. The form must therefore have been shown before it prints.
void TfrmReporteMovNoConciliados::FormShow()
{
    db::Query& q = dm->query_kvr1;
    q.sql(QStringLiteral("SELECT cuenta FROM colegios WHERE homoclabe = :h"));
    q.param(":h", sesion.homoclave);
    q.open();
    cuenta = q.field("cuenta").str();
    q.close();
}

void TfrmReporteMovNoConciliados::btnImprimirClick()
{
    using namespace reports;
    PrintRun run(*this);
    // Shared by the list and the sum, so that the total covers the same movements as the rows.
    // Because <> is not true for NULL, a row with no value in abono or conciliado is left out of
    // both.
    const QString where =
        QStringLiteral(" FROM ban_movbancos_imp WHERE cuenta = :cuenta AND abono <> 0 AND conciliado <> 1");
    // The id comes last in the order to settle movements with the same date and time, which keeps
    // their sequence the same from one print to the next.
    db::Query& q =
        run.statement(dm->QBrz, QStringLiteral("SELECT fecha, hora, codigo, descripcion, abono, referencia, concepto")
                                    + where + QStringLiteral(" ORDER BY fecha, hora, id"));
    q.param(":cuenta", cuenta);
    if (!run.open(q, EmptyResult::notice(kNoDataMessage))) return;
    // A second query object is needed because the rows of q are not read until rowsOf below;
    // reusing QBrz here would replace them with the sum. The parameter has to be bound again,
    // since this is a separate statement.
    db::Query& t = run.statement(dm->QBrz2, QStringLiteral("SELECT SUM(abono) AS total") + where);
    t.param(":cuenta", cuenta);
    t.open();
    const platform::Money sum = t.field("total").money();
    // Each column gives its name, heading lines, left edge, width, alignment and the function that
    // makes its cell. The columns run from 0 to 190 with small gaps: the description ends at 95
    // and the amount starts at 96.
    report::Layout l = collectionList(
        withCycle(QStringLiteral("Reporte de Movimientos No Conciliados")),
        {{QStringLiteral("fecha"), {QStringLiteral("FECHA")}, 0, 18, Qt::AlignLeft, dateOf(QStringLiteral("fecha"))},
         {QStringLiteral("hora"), {QStringLiteral("HORA")}, 19, 10, Qt::AlignLeft, content(QStringLiteral("hora"))},
         {QStringLiteral("codigo"),
          {QStringLiteral("CODIGO")},
          30,
          14,
          Qt::AlignLeft,
          content(QStringLiteral("codigo"))},
         {QStringLiteral("descripcion"),
          {QStringLiteral("DESCRIPCION")},
          45,
          50,
          Qt::AlignLeft,
          content(QStringLiteral("descripcion"))},
         {QStringLiteral("abono"),
          {QStringLiteral("ABONO")},
          96,
          22,
          Qt::AlignRight,
          monto(QStringLiteral("abono"), kAmountFormat)},
         {QStringLiteral("referencia"),
          {QStringLiteral("REFERENCIA")},
          120,
          25,
          Qt::AlignLeft,
          content(QStringLiteral("referencia"))},
         {QStringLiteral("concepto"),
          {QStringLiteral("CONCEPTO")},
          146,
          44,
          Qt::AlignLeft,
          content(QStringLiteral("concepto"))}},
        rowsOf(q));
    // 96 and 22 are the left edge and width of the ABONO column above, so the total stands under
    // its amounts.
    bankReportsTotal(l, 96, 22, sum);
    run.preview(l);
}

Tfrmreporteingresodiarioban::Tfrmreporteingresodiarioban(QWidget* parent)
    : ReportForm(QStringLiteral("frmreporteingresodiarioban"), QStringLiteral("Ingreso Diario Banco"),
                 QStringLiteral("Busqueda por fecha de conciliación"), parent)
{
    dtp1 = reports::datePicker(QStringLiteral("dtp1"));
    dtp2 = reports::datePicker(QStringLiteral("dtp2"));
    addFilter(QStringLiteral("Desde:"), dtp1);
    addFilter(QStringLiteral("Hasta:"), dtp2);
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tfrmreporteingresodiarioban::btnImprimirClick);
}

// Both ends on today make the current day the default range, since the last day counts in full.
void Tfrmreporteingresodiarioban::FormShow()
{
    reports::today(dtp1);
    reports::today(dtp2);
}

// Movements are chosen by reconciliation date but sorted by their own date and time, so the
// reconciliation column need not be in order. The inner join leaves out a movement whose matricula
// belongs to no student, from the list and from the total alike.
void Tfrmreporteingresodiarioban::btnImprimirClick()
{
    using namespace reports;
    PrintRun run(*this);
    // The whole last day: up to the start of the day after it.
    const QString where =
        QStringLiteral(" FROM movbancos m JOIN alumnos a ON a.matricula = m.matricula "
                       "WHERE m.fecha_conciliacion >= :Fecha1 AND m.fecha_conciliacion < :Fecha2 + INTERVAL 1 DAY");
    db::Query& q = run.statement(
        dm->q1, QStringLiteral("SELECT m.fecha, m.hora, m.descripcion, m.concepto, m.matricula, ")
                    + kBankReportsFullName + QStringLiteral(" AS alumno, m.referencia, m.fecha_conciliacion, m.abono")
                    + where + QStringLiteral(" ORDER BY m.fecha, m.hora, m.id"));
    // The end is exclusive and one day later: Monday to Wednesday takes everything from Monday
    // 00:00 up to, but not including, Thursday 00:00. A movement reconciled on Wednesday at 18:30
    // is therefore listed.
    bindRange(q, dtp1->date(), dtp2->date());
    if (!run.open(q, EmptyResult::notice(kNoDataMessage))) return;
    // Takes the same condition and dates as the list, so that the total matches the rows. It runs
    // on dm->q3 because q still holds the rows that rowsOf reads below.
    const platform::Money sum =
        totalOf(run.use(dm->q3), QStringLiteral("SELECT SUM(m.abono) AS total") + where, dtp1->date(), dtp2->date());
    // The column holds date and time but only the date is printed. The pattern is 19 characters
    // long (10 for the date, a space, 8 for the time), so left(19) drops fractions of a second
    // that would make the parsing fail. Text that does not match, an empty value included, gives
    // an empty cell.
    const CellMaker reconciliation = [](const report::Row& r) {
        const QDateTime t = QDateTime::fromString(r.field(QStringLiteral("fecha_conciliacion")).str().left(19),
                                                  QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return t.isValid() ? platform::shortDate(t.date()) : QString();
    };
    report::Layout l = collectionList(
        withCycle(QStringLiteral("Reporte de Ingreso Diario Banco")),
        // Nine columns whose texts need more than an upright page's width: across the page.
        {{QStringLiteral("fecha"), {QStringLiteral("FECHA")}, 0, 20, Qt::AlignLeft, dateOf(QStringLiteral("fecha"))},
         {QStringLiteral("hora"), {QStringLiteral("HORA")}, 22, 14, Qt::AlignLeft, content(QStringLiteral("hora"))},
         {QStringLiteral("descripcion"),
          {QStringLiteral("DESCRIPCIÓN")},
          38,
          46,
          Qt::AlignLeft,
          content(QStringLiteral("descripcion"))},
         {QStringLiteral("concepto"),
          {QStringLiteral("CONCEPTO")},
          86,
          26,
          Qt::AlignLeft,
          content(QStringLiteral("concepto"))},
         {QStringLiteral("matricula"),
          {QStringLiteral("MATRICULA")},
          114,
          22,
          Qt::AlignLeft,
          content(QStringLiteral("matricula"))},
         {QStringLiteral("alumno"),
          {QStringLiteral("ALUMNO")},
          138,
          72,
          Qt::AlignLeft,
          content(QStringLiteral("alumno"))},
         {QStringLiteral("referencia"),
          {QStringLiteral("REFERENCIA")},
          212,
          24,
          Qt::AlignLeft,
          content(QStringLiteral("referencia"))},
         {QStringLiteral("fecha_conciliacion"),
          {QStringLiteral("FECHA"), QStringLiteral("CONCILIACIÓN")},
          238,
          24,
          Qt::AlignLeft,
          reconciliation},
         {QStringLiteral("abono"),
          {QStringLiteral("ABONO")},
          262,
          15,
          Qt::AlignRight,
          monto(QStringLiteral("abono"), kAmountFormat)}},
        rowsOf(q), Headings::EveryPage, 0, QStringLiteral("Página:"), QPageLayout::Landscape);
    // The box is wider than the ABONO column, 20 against 15, to make room for a larger sum. Both
    // end at 277 (257 + 20 and 262 + 15) and are right-aligned, so the figures line up.
    bankReportsTotal(l, 257, 20, sum);
    run.preview(l);
}

TfrmReporteSaldoPendientesLU::TfrmReporteSaldoPendientesLU(QWidget* parent)
    : ReportForm(QStringLiteral("frmReporteSaldoPendientesLU"),
                 QStringLiteral("Reporte de saldos pendientes de Libros y Uniformes"),
                 QStringLiteral("Reporte de Saldos Pendientes de Libros y Uniformes"), parent)
{
    // Index 0 is the applied balance and index 1 the pending one; btnImprimirClick tests only for
    // 0.
    rbTipo = new reports::RadioGroup(QStringLiteral("rbTipo"), QStringLiteral("Busqueda por:"),
                                     {QStringLiteral("Saldo aplicado"), QStringLiteral("Saldo pendiente por aplicar")});
    addFilterRow(rbTipo);
    ui::connect(btnImprimir, &QPushButton::clicked, this, &TfrmReporteSaldoPendientesLU::btnImprimirClick);
}

// Leaves no kind selected at each showing, so the check in btnImprimirClick asks for a deliberate
// choice.
void TfrmReporteSaldoPendientesLU::FormShow() { rbTipo->setItemIndex(-1); }

void TfrmReporteSaldoPendientesLU::btnImprimirClick()
{
    using namespace reports;
    PrintRun run(*this);
    if (!run.check(rbTipo->itemIndex() >= 0, rbTipo, QStringLiteral("Seleccionar tipo reporte !"),
                   QStringLiteral("Reporte Concilición libros y uniformes")))
        return;
    // Selects both the status that is bound ("C" or "NC") and the title, so the heading always
    // agrees with the rows.
    const bool applied = rbTipo->itemIndex() == 0;
    // The student is found by either the book or the uniform reference. A subquery with LIMIT 1
    // keeps one row per deposit even if several students match, taking the lowest matricula, where
    // a join would repeat the deposit. If no student matches, the deposit is still listed, without
    // a name. The text put in for %1 uses the alias a, so the subquery must keep that alias for
    // alumnos.
    db::Query& q = run.statement(
        dm->q1,
        QStringLiteral("SELECT c.referencia_alumno, c.referencia_deposito, c.fecha, c.total_deposito, "
                       "(SELECT %1 FROM alumnos a WHERE a.referencia_libros = c.referencia_alumno "
                       "OR a.referencia_uniformes = c.referencia_alumno ORDER BY a.matricula LIMIT 1) AS alumno "
                       "FROM conciliacion_libros_uniformes c WHERE c.estatus = :e ORDER BY c.id")
            .arg(kBankReportsFullName));
    q.param(":e", applied ? QStringLiteral("C") : QStringLiteral("NC"));
    if (!run.open(q, {QStringLiteral("No existen datos !"), QStringLiteral("Aviso")})) return;
    report::Layout l = collectionList(
        withCycle(applied ? QStringLiteral("Reporte de Saldo Aplicado de Libros y Uniformes")
                          : QStringLiteral("Reporte de Saldo Pendiente por aplicar de Libros y Uniformes")),
        {{QStringLiteral("referencia_alumno"),
          {QStringLiteral("REFERENCIA ALUMNO")},
          0,
          35,
          Qt::AlignLeft,
          content(QStringLiteral("referencia_alumno"))},
         {QStringLiteral("alumno"),
          {QStringLiteral("ALUMNO")},
          36,
          60,
          Qt::AlignLeft,
          content(QStringLiteral("alumno"))},
         {QStringLiteral("referencia_deposito"),
          {QStringLiteral("REFERENCIA DEPOSITO")},
          97,
          35,
          Qt::AlignLeft,
          content(QStringLiteral("referencia_deposito"))},
         {QStringLiteral("fecha"), {QStringLiteral("FECHA")}, 133, 25, Qt::AlignLeft, dateOf(QStringLiteral("fecha"))},
         {QStringLiteral("total_deposito"),
          {QStringLiteral("TOTAL DEPOSITO")},
          159,
          31,
          Qt::AlignRight,
          monto(QStringLiteral("total_deposito"), kAmountFormat)}},
        rowsOf(q));
    run.preview(l);
}

Tf_reporte_sorteo::Tf_reporte_sorteo(QWidget* parent)
    : ReportForm(QStringLiteral("f_reporte_sorteo"), QStringLiteral("Reporte Sorteo"),
                 QStringLiteral("   Alumnos con boletos"), parent)
{
    ComboBox1 = new QComboBox;
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    reports::pickOnly(ComboBox1, QStringLiteral("Seleccione un nivel"));
    addFilter(QStringLiteral("Grupo:"), ComboBox1);
    // Holds the id of the chosen level, written by ComboBox1Change and read when printing; the
    // combo box itself only has the descriptions.
    txtIdNivel = new QLineEdit(this);
    txtIdNivel->setObjectName(QStringLiteral("txtIdNivel"));
    ui::writesNoColumn(txtIdNivel);
    txtIdNivel->hide();
    ui::connect(ComboBox1, &QComboBox::activated, this, &Tf_reporte_sorteo::ComboBox1Change);
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tf_reporte_sorteo::btnImprimirClick);
}

// Offers only the levels with status '1'. The id is cleared together with the refill, so that a
// level from an earlier showing is not printed while the list shows no such choice.
void Tf_reporte_sorteo::FormShow()
{
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT descripcion FROM niveles WHERE status = '1'"));
    q.open();
    QStringList levels;
    for (; !q.eof(); q.next()) levels << q.field("descripcion").str();
    q.close();
    reports::setItems(ComboBox1, levels);
    txtIdNivel->clear();
}

// Turns the chosen description into the level's id. Only the first row is read, so descriptions
// have to be unique among the levels for the id to be the one meant.
void Tf_reporte_sorteo::ComboBox1Change()
{
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT idniveles FROM niveles WHERE descripcion = :d"));
    q.param(":d", ComboBox1->currentText());
    q.open();
    txtIdNivel->setText(q.field("idniveles").str());
    q.close();
}

void Tf_reporte_sorteo::btnImprimirClick()
{
    using namespace reports;
    PrintRun run(*this);
    // Lists students of the level who have sorteo '1' and are neither pre-enrolled nor withdrawn.
    // As <> is not true for NULL, a student without a tipo_insc or status is left out as well. The
    // sort uses the alias grupo, so students are ordered by the printed group label and then by
    // matricula.
    db::Query& q = run.statement(
        dm->q2,
        QStringLiteral("SELECT a.matricula, ") + kNameSurnames + QStringLiteral(" AS alumno, ") + kGroupLabel
            + QStringLiteral(" AS grupo FROM alumnos a") + kGroupJoin
            + QStringLiteral(" WHERE a.id_nivel = :nivel AND a.sorteo = '1' AND a.tipo_insc <> 'Preinscripción' "
                             "AND a.status <> 'Baja' ORDER BY grupo, a.matricula"));
    // Without a chosen level a default db::Value is bound, not the 0 that toLongLong would make of
    // empty text.
    q.param(":nivel", txtIdNivel->text().isEmpty() ? db::Value() : db::Value(txtIdNivel->text().toLongLong()));
    if (!run.open(q)) return;
    report::CommonHeader h = commonHeader(sesion, QStringLiteral("Reporte Sorteo - Alumnos con boleto"), {});
    // Label and value are both emptied, so that neither is left standing alone in the header; this
    // list is not tied to a cycle in its query.
    h.cycleLabel.clear();
    h.cycle.clear();
    report::Layout l = collectionList(h,
                                      {{QStringLiteral("alumno"),
                                        {QStringLiteral("ALUMNO")},
                                        0,
                                        100,
                                        Qt::AlignLeft,
                                        content(QStringLiteral("alumno"))},
                                       {QStringLiteral("grupo"),
                                        {QStringLiteral("GRUPO")},
                                        102,
                                        88,
                                        Qt::AlignLeft,
                                        content(QStringLiteral("grupo"))}},
                                      rowsOf(q));
    run.preview(l);
}
