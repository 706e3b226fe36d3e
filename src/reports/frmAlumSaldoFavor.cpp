/*
 * Lists the rows of cancela_recibo that have status 'P', with the student's name and the amount in
 * saldo_cancelado. There are no filters to fill in: btnImprimirClick runs a fixed statement on
 * dm->q1 through a PrintRun, and layout() maps the result to six columns. The columns look fields
 * up by name, so the aliases in the SQL and the names in layout() must change together.
 */
#include "reports/frmAlumSaldoFavor.h"
#include "core/conexiones.h"
#include "core/sesion.h"
#include "platform/ui/guard.h"
#include "reportkit/collection_layout.h"
#include "reportkit/report_formats.h"
#include "reportkit/report_header.h"
#include "reportkit/report_rows.h"

TfrmAlumSaldoFavor* frmAlumSaldoFavor = nullptr;

TfrmAlumSaldoFavor::TfrmAlumSaldoFavor(QWidget* parent)
    : ReportForm(QStringLiteral("frmAlumSaldoFavor"), QStringLiteral("Reporte Alumnos Saldo a Favor"),
                 QStringLiteral("Reporte Alumnos con Saldo a Favor"), parent)
{
    ui::connect(btnImprimir, &QPushButton::clicked, this, &TfrmAlumSaldoFavor::btnImprimirClick);
}

report::Layout TfrmAlumSaldoFavor::layout(std::shared_ptr<const report::RowSource> rows)
{
    using namespace reports;
    // Every column starts a little after the one before it ends: matricula covers 0 to 20 and
    // nombre starts at 22, saldo_cancelado covers 107 to 137 and fecha_cancelacion starts at 140.
    // The last one, 169 plus 21, ends at 190, so widening a column means taking the room from
    // another.
    return collectionList(commonHeader(sesion, QStringLiteral("Reporte de Alumnos con Saldo a Favor"), {}),
                          {{QStringLiteral("matricula"),
                            {QStringLiteral("MATRICULA")},
                            0,
                            20,
                            Qt::AlignLeft,
                            content(QStringLiteral("matricula"))},
                           {QStringLiteral("nombre"),
                            {QStringLiteral("ALUMNO")},
                            22,
                            68,
                            Qt::AlignLeft,
                            content(QStringLiteral("nombre"))},
                           {QStringLiteral("recibo"),
                            {QStringLiteral("RECIBO")},
                            91,
                            15,
                            Qt::AlignLeft,
                            content(QStringLiteral("recibo"))},
                           {QStringLiteral("saldo_cancelado"),
                            {QStringLiteral("SALDO CANCELADO")},
                            107,
                            30,
                            Qt::AlignRight,
                            monto(QStringLiteral("saldo_cancelado"), kAmountFormat)},
                           {QStringLiteral("fecha_cancelacion"),
                            {QStringLiteral("FECHA"), QStringLiteral("CANCELACION")},
                            140,
                            28,
                            Qt::AlignLeft,
                            dateTime(QStringLiteral("fecha_cancelacion"))},
                           {QStringLiteral("ciclo_escolar"),
                            {QStringLiteral("CICLO ESCOLAR")},
                            169,
                            21,
                            Qt::AlignLeft,
                            content(QStringLiteral("ciclo_escolar"))}},
                          rows);
}

void TfrmAlumSaldoFavor::btnImprimirClick()
{
    reports::PrintRun run(*this);
    // The inner join leaves out a cancelled receipt whose matricula has no row in alumnos. Sorting
    // by matricula, then date, puts a student's credits together with the oldest first; id settles
    // equal dates.
    db::Query& q = run.statement(
        dm->q1, QStringLiteral(
                    "SELECT c.matricula, c.recibo, c.saldo_cancelado, c.fecha_cancelacion, c.status, c.ciclo_escolar, ")
                    + reports::kNameFirst
                    + QStringLiteral(" AS nombre FROM cancela_recibo c JOIN alumnos a ON a.matricula = c.matricula "
                                     "WHERE c.status = 'P' ORDER BY c.matricula, c.fecha_cancelacion, c.id"));
    // When open returns false the slot ends here and no layout is built.
    if (!run.open(q, reports::EmptyResult::notice(QStringLiteral("No hay datos para mostrar")))) return;
    run.preview(layout(reports::rowsOf(q)));
}
