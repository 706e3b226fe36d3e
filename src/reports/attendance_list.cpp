/*
 * Produces a group's attendance list: the statement for its students, a separate one for the
 * total, and a layout with 25 empty boxes beside each name. Both statements take their group
 * filter from GroupCascade, so they need the same group binds. The boxes and the weekday letters
 * over them get their positions from attendance_sheet, starting from one shared left edge. The
 * total reaches the layout as a ready number and is not counted from the rows.
 */
#include "reports/attendance_list.h"
#include "reportkit/group_cascade.h"
#include "reportkit/report_header.h"
#include "reportkit/report_rows.h"
#include "reports/attendance_sheet.h"

namespace reports::attendance_list {

namespace {
// The name field ends at 81, so 1 mm stays free before the boxes. Five weeks of 20 mm and four
// gaps of 1.5 mm take 106 mm, which puts the last right edge at 188.
constexpr double kAttendanceListReportCells = 82; // mm: the first box's left edge
}

QString alumnos()
{
    return QStringLiteral("SELECT *, CONCAT_WS(' ', apellidop, apellidom, nombres) AS nombre FROM alumnos WHERE ")
           + reports::GroupCascade::groupCondition()
           + QStringLiteral(" AND tipo_insc <> :pre AND status <> :baja AND ciclo_escolar = :ciclo "
                            "ORDER BY apellidop, apellidom, nombres");
}

QString total()
{
    // The cycle test is wider than the one in alumnos(), so this number can be higher than the
    // count of rows listed. The parentheses keep the OR from bypassing the group, type and status
    // tests.
    return QStringLiteral("SELECT COUNT(*) AS total FROM alumnos WHERE ") + reports::GroupCascade::groupCondition()
           + QStringLiteral(
               " AND tipo_insc <> :pre AND status <> :baja AND (ciclo_escolar = :ciclo OR ciclo_reinsc = :ciclo)");
}

report::Layout layout(std::shared_ptr<const report::RowSource> students, const QString& group, qint64 total,
                      const core::Session& s)
{
    report::Layout l;
    l.name = QStringLiteral("Lista de Asistencia");
    l.rows = std::move(students);
    reports::frame(l, reports::schoolHeader(s, QString(), {}));
    const report::Font f = report::font(QStringLiteral("Arial"), 8);
    const report::Font b = report::font(QStringLiteral("Arial"), 8, true);
    report::Band& h = l.columnHeader;
    h.height = 17;
    h.text(QStringLiteral("lblLista"), QRectF(0, 0.5, l.page.bodyWidth(), 5),
           QStringLiteral("LISTA DE ASISTENCIA DE ") + group, report::font(QStringLiteral("Arial"), 10, true),
           Qt::AlignHCenter)
        .setWrap();
    h.line(QStringLiteral("rule1"), QPointF(0, 6.5), QPointF(l.page.bodyWidth(), 6.5));
    h.text(QStringLiteral("lblMatricula"), QRectF(0, 10, 18, 4.5), QStringLiteral("Matrícula"), b);
    h.text(QStringLiteral("lblAlumno"), QRectF(19, 10, 60, 4.5), QStringLiteral("Alumno"), b);
    attendance_sheet::letters(h, kAttendanceListReportCells, 10, b);
    h.line(QStringLiteral("rule2"), QPointF(0, 15.5), QPointF(l.page.bodyWidth(), 15.5));
    l.detail.height = 6;
    l.detail.field(QStringLiteral("matricula"), QRectF(0, 0.5, 18, 4.5), QStringLiteral("matricula"), f);
    l.detail.field(QStringLiteral("nombre"), QRectF(19, 0.5, 62, 4.5), QStringLiteral("nombre"), f).setWrap();
    // A box starts at 0.4 and is 5.2 high, so it ends at 5.6, inside the 6 mm row.
    for (int k = 1; k <= 25; ++k)
        l.detail.rect(QStringLiteral("casilla%1").arg(k), attendance_sheet::cell(k, kAttendanceListReportCells, 0.4));
    // The last text ends at 14, which leaves 16 mm of blank space under the remarks label.
    l.summary.height = 30;
    l.summary.line(QStringLiteral("rule3"), QPointF(0, 1), QPointF(l.page.bodyWidth(), 1));
    l.summary.text(QStringLiteral("total"), QRectF(0, 2.5, 60, 5), QStringLiteral("TOTAL  ") + QString::number(total),
                   b);
    l.summary.text(QStringLiteral("lblObservaciones"), QRectF(0, 9, 60, 5), QStringLiteral("OBSERVACIONES:"), b);
    return l;
}

} // namespace reports::attendance_list
