/*
 * Builds the layout of a printed list from an already open query: a common page header with four
 * column headings, and a detail band that prints four query columns for each row.
 */
#include "academics/admin_timetable_report.h"
#include "reportkit/report_header.h"
#include "reportkit/report_rows.h"

namespace academics {

report::Layout adminTimetableLayout(db::Query& q, const core::Session& s)
{
    report::Layout l;
    const QString titleText = QStringLiteral("Reporte  Tipo Horarios Administrativos");
    l.name = titleText;
    l.rows = reports::rowsOf(q);
    report::CommonHeader h = reports::commonHeader(s, titleText,
                                                   {{QStringLiteral("CLAVE"), 0, 25},
                                                    {QStringLiteral("NOMBRE"), 30, 80},
                                                    {QStringLiteral("HR. ENTREDA"), 115, 35},
                                                    {QStringLiteral("HR. SALIDA"), 155, 35}});
    // Set before frame(), which takes the header as it stands at that call.
    h.cycleLabel = QStringLiteral("CICLO ESCOLAR:");
    reports::frame(l, h);
    const report::Font f = report::font(QStringLiteral("Arial"), 9);
    l.detail.height = 5;
    // Each field repeats the offset and width of its heading above (0/25, 30/80, 115/35, 155/35),
    // so a column has to be moved in both places.
    l.detail.field(QStringLiteral("clave"), QRectF(0, 0.5, 25, 4.5), QStringLiteral("clave"), f);
    l.detail.field(QStringLiteral("nombre"), QRectF(30, 0.5, 80, 4.5), QStringLiteral("nombre"), f);
    l.detail.field(QStringLiteral("hr_entrada"), QRectF(115, 0.5, 35, 4.5), QStringLiteral("hr_entrada"), f);
    l.detail.field(QStringLiteral("hr_salida"), QRectF(155, 0.5, 35, 4.5), QStringLiteral("hr_salida"), f);
    return l;
}

} // namespace academics
