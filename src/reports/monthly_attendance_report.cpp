/*
 * Supplies the statement and the page layout of a group's monthly attendance sheet. The statement
 * turns each day column into a numbered mark, and the layout prints the mark with the same number
 * inside each box. Week captions, day letters and boxes are all placed from one left edge, so they
 * stay in line.
 */
#include "reports/monthly_attendance_report.h"
#include "academics/attendance_rules.h"
#include "reportkit/report_header.h"
#include "reportkit/report_rows.h"
#include "reports/attendance_sheet.h"

namespace reports::monthly_attendance_report {

namespace {
constexpr double kMonthlyAttendanceReportCells = 82; // mm: the first box's left edge
} // namespace

// The caller must bind :grado, :grupo, :mes and :ciclo. The inner join matches id_alumno with the
// student's matricula, so a saved row without such a student is left out.
QString savedRowsSql()
{
    QString marks;
    const QStringList& c = academics::attendance::columns();
    // The column at index 0 becomes marca1, so the order of columns() decides which box a mark
    // lands in.
    for (int k = 0; k < c.size(); ++k)
        marks += QStringLiteral(", IF(m.%1 = 1, '*', '') AS marca%2").arg(c[k]).arg(k + 1);
    // CONCAT_WS skips NULL but not empty text, so NULLIF keeps an empty surname from leaving a
    // doubled blank in the name.
    return QStringLiteral("SELECT CONCAT_WS(' ', NULLIF(a.apellidop, ''), NULLIF(a.apellidom, ''), "
                          "NULLIF(a.nombres, '')) AS nombreC, a.matricula, m.id_alumno, m.id_nivel, m.id_grado, "
                          "m.id_grupo, m.idasistencia_mes, m.mes")
           + marks
           + QStringLiteral(" FROM asistencia_mes m JOIN alumnos a ON a.matricula = m.id_alumno "
                            "WHERE m.id_grado = :grado AND m.id_grupo = :grupo AND m.mes = :mes AND m.ciclo = :ciclo "
                            "ORDER BY nombreC");
}

report::Layout layout(std::shared_ptr<const report::RowSource> rows, const QString& grade, const QString& group,
                      const QString& mes, const core::Session& s)
{
    report::Layout l;
    l.name = QStringLiteral("Reporte de asistencia por mes");
    l.rows = std::move(rows);
    report::CommonHeader h = reports::commonHeader(s, l.name, {});
    h.cycle.clear(); // this report does not print the cycle
    h.cycleLabel.clear();
    reports::frame(l, h);
    const report::Font f = report::font(QStringLiteral("Arial"), 8);
    const report::Font b = report::font(QStringLiteral("Arial"), 8, true);
    report::Band& c = l.columnHeader;
    c.height = 24;
    const QString labels[] = {QStringLiteral("GRADO: ") + grade, QStringLiteral("GRUPO: ") + group,
                              QStringLiteral("MES: ") + mes};
    const char* names[] = {"lblGrado", "lblGrupo", "lblMes"};
    // The three labels start at 0, 64 and 128, each 62 wide, leaving 2 mm between them.
    for (int i = 0; i < 3; ++i) c.text(QString::fromLatin1(names[i]), QRectF(i * 64.0, 0.5, 62, 5), labels[i], b);
    // From top to bottom the band holds the labels, the week captions at 8, the letters and column
    // titles at 13 and the rule at 18.5.
    for (int w = 1; w <= 5; ++w)
        c.text(QStringLiteral("lblSemana%1").arg(w),
               attendance_sheet::currentWeek(w, kMonthlyAttendanceReportCells, 8, 4),
               QStringLiteral("Semana %1").arg(w), b, Qt::AlignHCenter);
    attendance_sheet::letters(c, kMonthlyAttendanceReportCells, 13, b);
    c.text(QStringLiteral("lblMatricula"), QRectF(0, 13, 18, 4.5), QStringLiteral("MATRICULA"), b);
    c.text(QStringLiteral("lblNombre"), QRectF(19, 13, 60, 4.5), QStringLiteral("NOMBRE"), b);
    c.line(QStringLiteral("rule"), QPointF(0, 18.5), QPointF(l.page.bodyWidth(), 18.5));
    report::Band& d = l.detail;
    d.height = 6;
    d.field(QStringLiteral("id_alumno"), QRectF(0, 0.5, 18, 4.5), QStringLiteral("id_alumno"), f);
    d.field(QStringLiteral("nombreC"), QRectF(19, 0.5, 62, 4.5), QStringLiteral("nombreC"), f).setWrap();
    // Each box is drawn whether or not it is marked. kCells must not exceed the number of
    // columns(), or a box would ask for a marca field that the statement does not select.
    for (int k = 1; k <= academics::attendance::kCells; ++k) {
        const QRectF r = attendance_sheet::cell(k, kMonthlyAttendanceReportCells, 0.4);
        d.rect(QStringLiteral("casilla%1").arg(k), r);
        d.field(QStringLiteral("marca%1").arg(k), r.adjusted(0, 0.6, 0, 0), QStringLiteral("marca%1").arg(k), b,
                Qt::AlignHCenter);
    }
    return l;
}

} // namespace reports::monthly_attendance_report
