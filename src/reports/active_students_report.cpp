/*
 * Prepares a group's printout as three layouts: the active students, the dropped ones, and a block
 * of four totals. One statement text serves both lists, with the status comparison switched by a
 * flag, and one helper gives both the same detail line. The totals are not queried: they come from
 * the row counts of the two sources, read before those sources are moved into their layouts.
 */
#include "reports/active_students_report.h"
#include "reportkit/report_header.h"
#include "reportkit/report_rows.h"

namespace reports::active_students_report {

namespace {
const report::Font kFontActiveStudentsReport = report::font(QStringLiteral("Arial"), 9);
const report::Font kBoldActiveStudentsReport = report::font(QStringLiteral("Arial"), 9, true);

// Shared by both lists, so their rows line up. The headings are set separately in layouts() at the
// same edges, 0 and 30, and have to follow any change here.
void lines(report::Layout& l)
{
    l.detail.height = 5;
    l.detail.field(QStringLiteral("matricula"), QRectF(0, 0.5, 25, 4.5), QStringLiteral("matricula"),
                   kFontActiveStudentsReport);
    l.detail
        .field(QStringLiteral("nombreC"), QRectF(30, 0.5, 160, 4.5), QStringLiteral("nombreC"),
               kFontActiveStudentsReport)
        .setWrap();
}
} // namespace

QString alumnos(bool withdrawn)
{
    // NULLIF turns an empty name part into NULL, which CONCAT_WS skips, so a missing surname
    // leaves no stray blank at the front to upset the ORDER BY. Only the operator goes in through
    // arg(); the values stay binds. A student with a NULL status is in neither list.
    return QStringLiteral("SELECT CONCAT_WS(' ', NULLIF(apellidop, ''), NULLIF(apellidom, ''), NULLIF(nombres, '')) "
                          "AS nombreC, matricula, status FROM alumnos WHERE status %1 :baja AND id_grupo = :grupo "
                          "AND id_grado = :grado AND ciclo_escolar = :ciclo AND tipo_insc <> :pre ORDER BY nombreC")
        .arg(withdrawn ? QStringLiteral("=") : QStringLiteral("<>"));
}

std::vector<report::Layout> layouts(std::shared_ptr<const report::RowSource> active,
                                    std::shared_ptr<const report::RowSource> withdrawn, const QString& grade,
                                    const QString& group, const core::Session& s)
{
    // Must come before the moves below, which leave both pointers null and would turn the counts
    // into 0. A null source counts as 0.
    const qint64 activeCount = active ? active->rowCount() : 0;
    const qint64 droppedCount = withdrawn ? withdrawn->rowCount() : 0;
    // Sized at once because a, b and c are references into the vector: adding elements later could
    // move the storage and leave them dangling.
    std::vector<report::Layout> v(3);

    report::Layout& a = v[0];
    a.name = QStringLiteral("Reporte de Alumnos activos");
    a.rows = std::move(active);
    reports::frame(a, reports::commonHeader(
                          s, a.name, {{QStringLiteral("MATRÍCULA"), 0, 25}, {QStringLiteral("ALUMNO"), 30, 160}}));
    a.title.height = 14;
    // The grade and the group share the row: each keeps to its side.
    a.title
        .text(QStringLiteral("lblSep"), QRectF(0, 1, 130, 5), QStringLiteral("REPORTE PARA LA SEP DE ") + grade,
              kBoldActiveStudentsReport)
        .setWrap();
    a.title
        .text(QStringLiteral("lblGrupo"), QRectF(132, 1, 58, 5), QStringLiteral("GRUPO ") + group,
              kBoldActiveStudentsReport, Qt::AlignRight)
        .setWrap();
    a.title.text(QStringLiteral("subtitulo"), QRectF(0, 7.5, 190, 5), QStringLiteral("ALUMNOS ACTIVOS"),
                 kBoldActiveStudentsReport, Qt::AlignHCenter);
    lines(a);

    report::Layout& b = v[1];
    b.name = QStringLiteral("ALUMNOS BAJAS");
    b.rows = std::move(withdrawn);
    // This layout gets no common header, so its caption and column headings are drawn here in its
    // own column header band.
    b.columnHeader.height = 12;
    b.columnHeader.text(QStringLiteral("lblBajas"), QRectF(0, 1, 190, 5), QStringLiteral("ALUMNOS BAJAS"),
                        kBoldActiveStudentsReport, Qt::AlignHCenter);
    b.columnHeader.text(QStringLiteral("lblMatriculaBajas"), QRectF(0, 7, 25, 4.5), QStringLiteral("MATRICULA"),
                        kBoldActiveStudentsReport);
    b.columnHeader.text(QStringLiteral("lblAlumnoBajas"), QRectF(30, 7, 160, 4.5), QStringLiteral("ALUMNO"),
                        kBoldActiveStudentsReport);
    lines(b);
    report::setPageNumberFooter(b);

    report::Layout& c = v[2];
    c.name = QStringLiteral("INFORMACIÓN DEL GRUPO");
    report::Band& d = c.detail;
    d.height = 40;
    d.text(QStringLiteral("lblInformacion"), QRectF(0, 1, 190, 5), QStringLiteral("INFORMACIÓN DEL GRUPO"),
           kBoldActiveStudentsReport, Qt::AlignHCenter);
    d.line(QStringLiteral("rule1"), QPointF(0, 7), QPointF(190, 7));
    const QString labels[] = {QStringLiteral("TOTAL ACTIVOS"), QStringLiteral("TOTAL BAJAS"),
                              QStringLiteral("INICÍO EL GRUPO CON"), QStringLiteral("TERMINÓ EL GRUPO CON")};
    // The starting size is the active plus the dropped students, and the final size is the active
    // ones alone: 28 active and 2 dropped print 28, 2, 30 and 28. The three arrays are read by the
    // same index, so their order must agree.
    const qint64 values[] = {activeCount, droppedCount, activeCount + droppedCount, activeCount};
    const char* names[] = {"totalActivos", "totalBajas", "inicio", "termino"};
    for (int i = 0; i < 4; ++i) {
        // The lines start at 9, 15, 21 and 27; the last ends at 32, just above the rule at 34. A
        // fifth line would need that rule and the band height moved.
        const double y = 9 + 6.0 * i;
        d.text(QStringLiteral("lbl_") + QString::fromLatin1(names[i]), QRectF(0, y, 60, 5), labels[i],
               kBoldActiveStudentsReport);
        d.text(QString::fromLatin1(names[i]), QRectF(62, y, 20, 5), QString::number(values[i]),
               kFontActiveStudentsReport, Qt::AlignRight);
        if (i >= 2)
            d.text(QStringLiteral("lblAlumnos%1").arg(i), QRectF(84, y, 25, 5), QStringLiteral("ALUMNOS"),
                   kBoldActiveStudentsReport);
    }
    d.line(QStringLiteral("rule2"), QPointF(0, 34), QPointF(190, 34));
    report::setPageNumberFooter(c);
    return v;
}

} // namespace reports::active_students_report
