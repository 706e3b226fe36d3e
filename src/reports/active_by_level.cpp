/*
 * Provides the statements, the parameter values and the layout of a per-level count of pupils by
 * group. The caller runs grupos() with the values from bind() and hands the rows to layout(),
 * which places five count columns and adds their totals. The aliases in the statement, the names
 * in kCounts and the order of the headings have to agree, because the layout pairs them by name
 * and index.
 */
#include "reports/active_by_level.h"
#include "platform/report/fonts.h"
#include "platform/report/header.h"
#include "reportkit/report_header.h"
#include "reportkit/report_rows.h"
#include <algorithm>

namespace reports::active_by_level {

namespace {
// Same order as `heads` in layout(); each name is also a column alias in grupos().
const char* const kCounts[] = {"preinscritos", "activos", "despues", "bajas", "Termino"};
}

QString enrolmentDate()
{
    return QStringLiteral("SELECT r.fecha_pago FROM relacion_nivel_cuotas_concepto r "
                          "JOIN niveles n ON r.id_nivel = n.idniveles "
                          "JOIN cuotas_concepto c ON r.id_cuotas_concepto = c.id "
                          "WHERE n.descripcion = :nivel AND c.concepto = 'INSCRIPCIÓN' AND r.ciclo_actual = :ciclo");
}

// A comparison yields 1 or 0, so each SUM counts the matching pupils. The cycle filter sits inside
// the subquery and the join is a LEFT JOIN, so a group without pupils still prints, with zeros
// from COALESCE. A group with 30 activos and 4 bajas gives a Termino of 26; `despues` is a part of
// activos, not an addition to them.
QString grupos()
{
    // Drops count only among the enrolled, so "Terminó" never goes below 0.
    return QStringLiteral(
        "SELECT CONCAT_WS(' ', g.descripcion, gr.grupo, n.descripcion) AS grupo, "
        "COALESCE(c.preinscritos, 0) AS preinscritos, COALESCE(c.activos, 0) AS activos, "
        "COALESCE(c.despues, 0) AS despues, COALESCE(c.bajas, 0) AS bajas, "
        "COALESCE(c.activos, 0) - COALESCE(c.bajas, 0) AS Termino "
        "FROM niveles n JOIN grados g ON g.clave_nivel = n.idniveles JOIN grupos gr ON gr.clave_grado = g.idgrados "
        "LEFT JOIN (SELECT id_grupo, SUM(tipo_insc <> :pre) AS activos, "
        "SUM(status = :baja AND tipo_insc <> :pre) AS bajas, "
        "SUM(fecha_inscripcion > :tarde AND tipo_insc <> :pre) AS despues, "
        "SUM(tipo_insc = :PRE) AS preinscritos "
        "FROM alumnos WHERE ciclo_escolar = :ciclo AND referencia <> '' GROUP BY id_grupo) c ON c.id_grupo = gr.idgrupos "
        "WHERE n.descripcion = :nivel AND n.status = 1 ORDER BY g.clave_nivel, gr.clave_grado, gr.grupo");
}

void bind(db::Query& q, const QString& level, const QString& cycle, const QDate& late)
{
    q.param(QStringLiteral(":nivel"), level);
    q.param(QStringLiteral(":ciclo"), cycle);
    q.param(QStringLiteral(":tarde"), late);
    q.param(QStringLiteral(":pre"), QStringLiteral("Preinscripción"));
    q.param(QStringLiteral(":PRE"), QStringLiteral("PREINSCRIPCIÓN"));
    q.param(QStringLiteral(":baja"), QStringLiteral("Baja"));
}

report::Layout layout(std::shared_ptr<const report::RowSource> groups, const QString& level, const core::Session& s)
{
    report::Layout l;
    l.name = QStringLiteral("Reporte de Alumnos por Nivel");
    const QString heads[] = {QStringLiteral("Preinscritos"), QStringLiteral("Inscritos"),
                             QStringLiteral("Inscritos después"), QStringLiteral("Bajas"), QStringLiteral("Terminó")};
    // Each count's column as wide as its heading ("Inscritos después" would
    // print over "Inscritos" in an even share); the group's name takes the rest.
    const report::Font hf = report::CommonHeader().headingFont;
    constexpr double kWidthActiveByLevel = 190, kGap = 2;
    double colWidth[5], x[5];
    double accounts = 0;
    for (int i = 0; i < 5; ++i) {
        // At least 22 mm, or the heading's width plus 1 mm. If all five stay at 22, they take 5 x
        // 24 = 120 mm with their gaps and leave 70 for the group's name.
        colWidth[i] = std::max(22.0, report::textWidthMm(hf, heads[i]) + 1);
        accounts += colWidth[i] + kGap;
    }
    const double group = kWidthActiveByLevel - accounts;
    // Each column starts one gap after the previous one ends. In that case the starts are 72, 96,
    // 120, 144 and 168, and the last column ends exactly at 190.
    for (int i = 0; i < 5; ++i) x[i] = i == 0 ? group + kGap : x[i - 1] + colWidth[i - 1] + kGap;
    std::vector<report::Column> cols{{QStringLiteral("Grupo"), 0, group}};
    for (int i = 0; i < 5; ++i) cols.push_back({heads[i], x[i], colWidth[i], Qt::AlignRight});
    reports::frame(l, reports::commonHeader(s, l.name, cols));
    const report::Font f = report::font(QStringLiteral("Arial"), 9);
    const report::Font b = report::font(QStringLiteral("Arial"), 9, true);
    l.title.height = 7;
    l.title.text(QStringLiteral("lblSep"), QRectF(0, 1, 190, 5), QStringLiteral("Reporte para la SEP de ") + level, b)
        .setWrap();
    l.detail.height = 5;
    l.detail.field(QStringLiteral("grupo"), QRectF(0, 0.5, group, 4.5), QStringLiteral("grupo"), f).setWrap();
    // Whole-number totals, summed over the rows in the summary.
    qint64 totals[5] = {};
    // Has to run before `groups` is moved into the layout below, which leaves the pointer empty.
    // Without a row source the totals stay 0.
    if (groups)
        for (int r = 0; r < groups->rowCount(); ++r)
            for (int i = 0; i < 5; ++i)
                totals[i] += report::Row(groups.get(), r).field(QString::fromLatin1(kCounts[i])).integer();
    l.rows = std::move(groups);
    l.summary.height = 7;
    l.summary.line(QStringLiteral("rule"), QPointF(0, 0.5), QPointF(190, 0.5));
    l.summary.text(QStringLiteral("lblTotales"), QRectF(0, 1.5, group, 5), QStringLiteral("TOTALES"), b);
    // Detail cells and totals reuse the x and width of the headings, so all three line up on the
    // right edge.
    for (int i = 0; i < 5; ++i) {
        const QString name = QString::fromLatin1(kCounts[i]);
        l.detail.field(name, QRectF(x[i], 0.5, colWidth[i], 4.5), name, f, Qt::AlignRight);
        l.summary.text(QStringLiteral("total_") + name, QRectF(x[i], 1.5, colWidth[i], 5), QString::number(totals[i]),
                       b, Qt::AlignRight);
    }
    return l;
}

} // namespace reports::active_by_level
