/*
 * Replaces or empties one user's scratch timetable rows; a replacement is a delete followed by a
 * single insert that carries all the lines.
 */
#include "reports/group_timetable_scratch.h"
#include "platform/db/query.h"
#include <QStringList>

namespace reports {

void writeGroupTimetablesTmp(db::Connection& school, const QString& user,
                             const std::vector<GroupTimetableRow>& timetables)
{
    db::Query q(school);
    q.sql(QStringLiteral("DELETE FROM grupo_horarios_tmp WHERE id_usuario = :u"));
    q.param(":u", user);
    q.exec();
    // The old rows are already gone here; an INSERT without any value group would not be valid
    // SQL.
    if (timetables.empty()) return;
    QStringList values;
    for (size_t r = 0; r < timetables.size(); ++r) {
        QStringList marks;
        for (size_t c = 0; c < 8; ++c) marks << QStringLiteral(":c%1_%2").arg(r).arg(c);
        values << QStringLiteral("(") + marks.join(QStringLiteral(", ")) + QStringLiteral(", :u)");
    }
    q.sql(QStringLiteral("INSERT INTO grupo_horarios_tmp (entrada, salida, lunes, martes, miercoles, jueves, "
                         "viernes, sabado, id_usuario) VALUES ")
          + values.join(QStringLiteral(", ")));
    q.param(":u", user);
    for (size_t r = 0; r < timetables.size(); ++r)
        for (size_t c = 0; c < 8; ++c) q.param(QStringLiteral(":c%1_%2").arg(r).arg(c), timetables[r][c]);
    q.exec();
}

void clearGroupTimetablesTmp(db::Query& q, const QString& user)
{
    q.sql(QStringLiteral("DELETE FROM grupo_horarios_tmp WHERE id_usuario = :u"));
    q.param(":u", user);
    q.exec();
}

} // namespace reports
