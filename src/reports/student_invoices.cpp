/*
 * Lists the students whose factura is 'SI' with their class and RFC: alumnos() gives the SELECT,
 * and layout() sets the rows handed to it under the common header.
 */
#include "reports/student_invoices.h"
#include "reportkit/report_header.h"
#include "reportkit/report_rows.h"

namespace reports::student_invoices {

QString alumnos()
{
    // The joins are inner, so a student prints only when the level, grade, group and fiscal record
    // are all found.
    return QStringLiteral(
        "SELECT a.matricula, CONCAT_WS(' ', a.apellidop, a.apellidom, a.nombres) AS nombre, "
        "g.descripcion AS grado, gr.grupo, n.descripcion AS nivel, f.rfc FROM alumnos a "
        "JOIN niveles n ON n.idniveles = a.id_nivel JOIN grados g ON g.idgrados = a.id_grado "
        "JOIN grupos gr ON gr.idgrupos = a.id_grupo JOIN cat_datos_fiscales f ON f.id = a.cliente_fiscal "
        "WHERE a.factura = 'SI' ORDER BY a.apellidop, a.matricula");
}

report::Layout layout(std::shared_ptr<const report::RowSource> students, const core::Session& s)
{
    const QString title = QStringLiteral("Reporte de alumnos que solicitan factura");
    report::Layout l;
    l.name = title;
    l.rows = std::move(students);
    // The header and the detail fields both take x and width from here, which keeps each head over
    // its cells. RFC starts at 163 and is 27 wide, so the line ends at 190.
    const std::vector<report::Column> cols = {{QStringLiteral("MATRÍCULA"), 0, 18}, {QStringLiteral("NOMBRE"), 19, 62},
                                              {QStringLiteral("GRADO"), 82, 28},    {QStringLiteral("GRUPO"), 111, 14},
                                              {QStringLiteral("NIVEL"), 126, 36},   {QStringLiteral("RFC"), 163, 27}};
    report::CommonHeader h = reports::commonHeader(s, title, cols);
    h.cycleLabel = QStringLiteral("CICLO ESCOLAR:");
    reports::frame(l, h);
    const report::Font f = report::font(QStringLiteral("Arial"), 8);
    l.detail.height = 4.5;
    // Same order and count as cols: names[i] is both the item's name and the selected column
    // printed at cols[i].
    const char* names[] = {"matricula", "nombre", "grado", "grupo", "nivel", "rfc"};
    for (size_t i = 0; i < cols.size(); ++i)
        l.detail
            .field(QString::fromLatin1(names[i]), QRectF(cols[i].x, 0, cols[i].width, 4.5),
                   QString::fromLatin1(names[i]), f)
            .setWrap();
    return l;
}

} // namespace reports::student_invoices
