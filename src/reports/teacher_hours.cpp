/*
 * Lists teachers with their status and, on request, their class hours. teacherHoursStatement()
 * chooses the teachers by fee kind and status; teacherHoursLayout() expects a query with that
 * statement's columns and prints one line per row, with a line count at the end.
 */
#include "reports/teacher_hours.h"
#include "reportkit/report_header.h"
#include "reportkit/report_rows.h"

namespace reports {

QString teacherHoursStatement(int feePaid, int status)
{
    // Indexed by status: 2 adds the condition e.status = 0, while 0 adds nothing. A value outside
    // 0 to 2, such as 7, falls back to entry 0 and so lists both states.
    static const char* const states[] = {"", " AND e.status = 1", " AND e.status = 0"};
    // The hours are summed apart, per teacher, so that no employee column is
    // selected beside an aggregate (a server with ONLY_FULL_GROUP_BY refuses
    // that); a teacher without a subject is not listed.
    return QStringLiteral("SELECT e.*, CONCAT_WS(' ', e.ap_paterno, e.ap_materno, e.nombre) AS nombre_maestro, h.total "
                          "FROM empleados e JOIN (SELECT r.id_maestro, CAST(SUM(m.horas) AS SIGNED) AS total "
                          "FROM relacion_maestros_asignaturas r JOIN materias m ON m.idmaterias = r.id_asignatura "
                          "GROUP BY r.id_maestro) h ON h.id_maestro = e.id "
                          "WHERE e.tipo_empleado = 2 AND e.honorarios = %1%2 ORDER BY nombre_maestro, e.id")
        .arg(feePaid)
        .arg(QLatin1String(states[status >= 0 && status <= 2 ? status : 0]));
}

report::Layout teacherHoursLayout(const core::Session& s, db::Query& q, const QString& keyColumn, bool withHours)
{
    report::Layout l;
    const QString titleText = QStringLiteral("Reporte de maestros y horas clase");
    l.name = titleText;
    l.rows = rowsOf(q);
    std::vector<report::Column> cols = {
        {QStringLiteral("Clave"), 0, 25}, {QStringLiteral("Maestros"), 30, 90}, {QStringLiteral("Estatus"), 125, 25}};
    // Only the printed column depends on withHours; the statement selects total either way. The
    // matching field below repeats this position and alignment.
    if (withHours) cols.push_back({QStringLiteral("Horas Clase"), 155, 30, Qt::AlignCenter});
    frame(l, schoolHeader(s, titleText, cols, s.fecha_sistema), QString());
    const report::Font f = report::font(QStringLiteral("Arial"), 9);
    l.detail.height = 5;
    l.detail.field(QStringLiteral("clave"), QRectF(0, 0.5, 25, 4.5), keyColumn, f);
    l.detail.field(QStringLiteral("maestro"), QRectF(30, 0.5, 90, 4.5), QStringLiteral("nombre_maestro"), f).setWrap();
    // Left empty here because the word is set for each row in beforePrint, which finds the item by
    // this name.
    l.detail.text(QStringLiteral("estatus"), QRectF(125, 0.5, 25, 4.5), QString(), f);
    if (withHours)
        l.detail.field(QStringLiteral("total"), QRectF(155, 0.5, 30, 4.5), QStringLiteral("total"), f, Qt::AlignCenter);
    // The status code is compared as text: "1" prints Activo and any other text prints Baja.
    l.detail.beforePrint = [](report::BandContext& c) {
        c.item(QStringLiteral("estatus"))
            .setText(c.field(QStringLiteral("status")).str() == QLatin1String("1") ? QStringLiteral("Activo")
                                                                                   : QStringLiteral("Baja"));
    };
    // The summary aggregate refers to this counter by name, so both must keep "lineas".
    l.count(QStringLiteral("lineas"));
    l.summary.height = 7;
    l.summary.text(QStringLiteral("capTotal"), QRectF(30, 1, 30, 5), QStringLiteral("TOTAL"),
                   report::font(QStringLiteral("Arial"), 9, true));
    l.summary.aggregate(QStringLiteral("lineas"), QRectF(60, 1, 20, 5), QStringLiteral("lineas"), f, Qt::AlignLeft);
    return l;
}

} // namespace reports
