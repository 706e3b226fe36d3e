/*
 * Lists one student's invoice requests under a block with the student's data. The statement
 * supplies the rows, the layout places them in six columns, and a hook run before each row prints
 * turns the stored state code into a coloured word. The aliases of the statement are the field
 * names the layout asks for.
 */
#include "reports/request_detail.h"
#include "core/lookups.h"
#include "reportkit/report_header.h"
#include "reportkit/report_rows.h"

namespace reports::request_detail {

QString requests()
{
    // The left join keeps requests that have no invoice yet, with folio and fechaEmision null; a
    // request with several invoices appears once for each. Descending state puts 3 before 1 before
    // 0, and the latest year and month come first within each state.
    return QStringLiteral("SELECT s.id, s.estado, s.recibo, s.fecha, s.year, s.mes, f.folio, f.fecha AS fechaEmision "
                          "FROM solicitudes s JOIN registro r ON s.matricula = r.usuario AND r.homo = :homo "
                          "LEFT JOIN facturas f ON f.id_solicitud = s.id "
                          "WHERE s.matricula = :matricula ORDER BY s.estado DESC, s.year DESC, s.mes DESC");
}

std::pair<QString, QColor> stateWord(const QString& e)
{
    if (e == QLatin1String("3")) return {QStringLiteral("EN PROCESO"), QColor(Qt::darkGreen)};
    if (e == QLatin1String("1")) return {QStringLiteral("EMITIDA"), QColor(Qt::black)};
    if (e == QLatin1String("0")) return {QStringLiteral("CANCELADA"), QColor(Qt::red)};
    return {e, QColor(Qt::black)};
}

report::Layout layout(std::shared_ptr<const report::RowSource> requests, const Student& a)
{
    report::Layout l;
    l.name = QStringLiteral("REPORTE DETALLES DE SOLICITUDES DE FACTURA POR ALUMNO");
    l.page.size = QPageSize::Letter;
    l.rows = std::move(requests);
    // An empty session is passed because the header is not meant to show session data; the school
    // and cycle labels are cleared to match.
    report::CommonHeader h = reports::commonHeader(core::Session{}, l.name, {});
    h.schoolLabel.clear();
    h.cycleLabel.clear();
    reports::frame(l, h);
    const report::Font f = report::font(QStringLiteral("Arial"), 8);
    const report::Font b = report::font(QStringLiteral("Arial"), 8, true);
    report::Band& t = l.title;
    // The four student lines start 5 mm apart and end at 20.5 mm, and the column headings take 25
    // to 29.5 mm, so 32 holds both.
    t.height = 32;
    const QString labels[] = {QStringLiteral("NOMBRE DEL ALUMNO:"), QStringLiteral("MATRÍCULA:"),
                              QStringLiteral("GRADO, GRUPO Y NIVEL:"), QStringLiteral("ESCUELA:")};
    const QString values[] = {a.nombre, a.matricula, a.gradeGroup, a.escuela};
    const char* names[] = {"nombre", "matricula", "gradoGrupo", "escuela"};
    for (int i = 0; i < 4; ++i) {
        t.text(QStringLiteral("lbl_") + QString::fromLatin1(names[i]), QRectF(0, 1 + 5.0 * i, 45, 4.5), labels[i], b);
        t.text(QString::fromLatin1(names[i]), QRectF(46, 1 + 5.0 * i, 140, 4.5), values[i], f).setWrap();
    }
    const double xs[] = {0, 32, 60, 100, 130, 160};
    const QString heads[] = {QStringLiteral("ESTADO"),    QStringLiteral("RECIBO"), QStringLiteral("FECHA SOLICITUD:"),
                             QStringLiteral("SOLICITUD"), QStringLiteral("FOLIO"),  QStringLiteral("FECHA DE EMISIÓN")};
    for (int i = 0; i < 6; ++i) t.text(QStringLiteral("heading%1").arg(i), QRectF(xs[i], 25, 30, 4.5), heads[i], b);
    // Same order as `heads`, since both are placed by the same index into `xs`.
    const char* cols[] = {"estado", "recibo", "fecha", "id", "folio", "fechaEmision"};
    l.detail.height = 4.5;
    for (int i = 0; i < 6; ++i)
        l.detail.field(QString::fromLatin1(cols[i]), QRectF(xs[i], 0, 30, 4.5), QString::fromLatin1(cols[i]), f);
    // The estado field is laid out with the raw code; this replaces its text and sets its colour
    // for the row about to print.
    l.detail.beforePrint = [](report::BandContext& c) {
        const report::Cell e = c.field(QStringLiteral("estado"));
        const auto [word, colour] = stateWord(e.str());
        c.item(QStringLiteral("estado")).setText(word).setColor(colour);
    };
    return l;
}

} // namespace reports::request_detail
