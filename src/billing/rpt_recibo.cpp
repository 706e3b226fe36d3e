/*
 * Builds a payment receipt as a banded report and shows it in the print preview. The lines are
 * selected into the caller's query, which stays open as the detail data, while a second query on
 * the same connection collects the header values. The layout step turns those values into fixed
 * text and binds only the detail columns and their sum to the rows. The caller's query therefore
 * has to stay open and unadvanced until the document is laid out, and the print entry point closes
 * it after the preview.
 */
#include "billing/rpt_recibo.h"
#include "platform/report/engine.h"
#include "platform/report/header.h"
#include "platform/report/query_rows.h"
#include "platform/report/render.h"
#include "reportkit/report_formats.h"

namespace billing {

namespace {

const QString kReceiptTitle = QStringLiteral("R E C I B O   D E   P A G O ");

// Takes the right edge instead of the left, so amounts of different lengths end on the same
// vertical: right 119.1 with width 30.0 gives a left of 89.1. The detail amount and the total both
// pass 119.1, and must change together to stay aligned.
QRectF rightEdged(double right, double top, double width, double height)
{
    return QRectF(right - width, top, width, height);
}

} // namespace

// Header values are put into the bands as finished text here, so a later change to `e` does not
// reach the layout. The detail fields are looked up by column name, so the row source must supply
// r_concepto and r_abono under exactly those names.
report::Layout receiptLayout(std::shared_ptr<const report::RowSource> lines, const ReceiptHeader& e)
{
    report::Layout l;
    l.name = QStringLiteral("Recibo %1").arg(e.recibo);
    l.page.left = l.page.right = l.page.top = l.page.bottom = 10;
    l.rows = std::move(lines);
    const report::Font f = report::font(QStringLiteral("Arial"), 10, true);

    report::Band& h = l.pageHeader; // QRBand6
    h.height = 59.3;
    h.image(QStringLiteral("logoIzquierdo"), QRectF(1.9, 0.0, 31.4, 20.0), report::leftLogo());
    h.image(QStringLiteral("logoDerecho"), QRectF(148.2, 1.1, 33.6, 16.6), report::rightLogo());
    h.text(QStringLiteral("empresa"), QRectF(1.9, 20.4, 182.9, 5.0), e.empresa,
           report::font(QStringLiteral("Arial"), 11, true), Qt::AlignHCenter);
    h.text(QStringLiteral("titulo"), QRectF(62.4, 28.0, 80.0, 6.5), kReceiptTitle,
           report::font(QStringLiteral("Arial"), 14, true));
    h.text(QStringLiteral("recibo"), QRectF(144.8, 25.7, 40.1, 4.5), QStringLiteral("Recibo: %1").arg(e.recibo), f);
    h.text(QStringLiteral("fecha"), QRectF(144.8, 30.6, 40.1, 4.5),
           e.fecha.isValid() ? QStringLiteral("Fecha: ") + reports::fecha(e.fecha) : QString(), f);
    h.text(QStringLiteral("ciclo"), QRectF(144.8, 35.5, 40.1, 4.5), QStringLiteral("Ciclo Escolar: ") + e.ciclo, f);
    h.text(QStringLiteral("alumnoEtiqueta"), QRectF(1.9, 50.6, 18.0, 4.5), QStringLiteral("ALUMNO:"), f);
    h.text(QStringLiteral("matricula"), QRectF(20.4, 50.6, 22.0, 4.5), e.matricula, f);
    h.text(QStringLiteral("nombre"), QRectF(43.1, 50.6, 145.0, 4.5), e.nombre, f);
    h.rect(QStringLiteral("raya"), QRectF(1.9, 55.6, 186.7, 0.8), 0, Qt::black);

    report::Band& d = l.detail; // QRBand5
    d.height = 4.5;
    d.field(QStringLiteral("r_concepto"), QRectF(1.9, 0.0, 85.0, 4.5), QStringLiteral("r_concepto"), f);
    d.field(QStringLiteral("r_abono"), rightEdged(119.1, 0.0, 30.0, 4.5), QStringLiteral("r_abono"), f, Qt::AlignRight,
            reports::kAmountFormat);

    // The name "total" ties this sum to the aggregate cell of the summary band below; rename both
    // or neither.
    l.sum(QStringLiteral("total"), QStringLiteral("r_abono"));
    report::Band& s = l.summary; // QRBand1
    s.height = 12.1;
    s.rect(QStringLiteral("rayaTotal"), QRectF(96.0, 0.0, 32.9, 0.4), 0, Qt::black);
    s.text(QStringLiteral("totalEtiqueta"), QRectF(86.9, 2.3, 16.0, 4.5), QStringLiteral("TOTAL $"), f);
    s.aggregate(QStringLiteral("total"), rightEdged(119.1, 2.3, 30.0, 4.5), QStringLiteral("total"), f, Qt::AlignRight,
                reports::kAmountFormat);
    s.text(QStringLiteral("saldoPendiente"), QRectF(137.2, 2.3, 52.8, 4.5),
           QStringLiteral("Saldo Pendiente: $ ") + reports::amountValue(e.pendingBalance), f);
    s.rect(QStringLiteral("rayaFinal"), QRectF(1.9, 9.1, 186.7, 0.8), 0, Qt::black);

    l.pageFooter.height = 9.8; // QRBand2, empty
    return l;
}

report::Document receiptDocument(db::Query& q, int receipt, const QString& enrolment, const QString& company,
                                 const QString& cycle)
{
    // r_matricula is not printed per line; it is selected so that the header can take the student
    // from the first row.
    q.sql(QStringLiteral("SELECT r_concepto, r_abono, r_matricula FROM recibos WHERE recibo = :n "
                         "ORDER BY id_recibo"));
    q.param(":n", receipt).open();

    ReceiptHeader e;
    e.recibo = receipt;
    e.empresa = company;
    // Reads the first row without advancing, so that line is still there for the detail band.
    e.matricula = q.eof() ? enrolment : q.field("r_matricula").str();
    // The working cycle, also on a reprint, whatever cycles the lines paid.
    e.ciclo = cycle;

    // A separate query, because reusing `q` would replace the receipt lines it holds.
    db::Query x(q.connection());
    x.sql(QStringLiteral("SELECT ec_fecha FROM movimientos_edocuenta WHERE num_recibo = :n ORDER BY idmov LIMIT 1"));
    x.param(":n", receipt).open();
    // Without a ledger row the date stays invalid, and the layout then prints an empty text in its
    // place.
    if (!x.eof()) e.fecha = x.field("ec_fecha").date();
    // The receipt names its student also after the student was dropped.
    x.sql(QStringLiteral("SELECT apellidop, apellidom, nombres FROM alumnos WHERE matricula = :m"));
    x.param(":m", e.matricula).open();
    // A missing student row or an empty apellidop leaves the name blank, even if the other name
    // columns are filled.
    if (!x.eof() && !x.field("apellidop").str().isEmpty()) {
        QStringList parts;
        // Empty parts are skipped before joining, so a student without apellidom gets one space
        // between the remaining two, not a double one.
        for (const char* c : {"apellidop", "apellidom", "nombres"})
            if (!x.field(QString::fromLatin1(c)).str().isEmpty()) parts << x.field(QString::fromLatin1(c)).str();
        e.nombre = parts.join(QLatin1Char(' '));
    }
    // What the student still owes today, over every cycle: the balance of the day of printing.
    x.sql(QStringLiteral("SELECT COALESCE(SUM(diferencia), 0) AS saldo FROM movimientos_edocuenta "
                         "WHERE ec_matricula = :m AND ec_fecha <= NOW() AND status <> 'C' AND diferencia > 0"));
    x.param(":m", e.matricula).open();
    // No eof() check is needed: a SUM without GROUP BY always returns one row, and COALESCE makes
    // it 0 when nothing is owed.
    e.pendingBalance = x.field("saldo").money();
    x.close();

    const report::Layout l = receiptLayout(std::make_shared<report::QueryRows>(q), e);
    return report::layOut(l);
}

void printReceipt(db::Query& q, int receipt, const QString& enrolment, const QString& company, const QString& cycle)
{
    // Closes `q` on every way out, including an exception from the queries, the layout or the
    // preview.
    struct Closer {
        db::Query& q;
        ~Closer() { q.close(); }
    } closer{q};
    const report::Document doc = receiptDocument(q, receipt, enrolment, company, cycle);
    report::preview(doc, report::Zoom::percentOf(70));
}

} // namespace billing
