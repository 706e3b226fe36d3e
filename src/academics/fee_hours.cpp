/*
 * Works out what a fee-paid teacher is owed for a period and lays it out as rows of text cells.
 * fetchHours reads the timetable slots, then the logged classes, and hands both to calculate,
 * which does no database work. columna serves both checkPeriod and calculate, so the limit on a
 * period and the cells its dates fall into follow from the same arithmetic. Neither calculate nor
 * fetchHours calls checkPeriod; a caller that wants the refusal asks for it first.
 */
#include "academics/fee_hours.h"
#include "core/text_routines.h"
#include "platform/db/query.h"
#include <map>

namespace academics::fee_hours {

namespace {
const QString kFeePaidHoursMask = QStringLiteral("999,999.99");
const QStringList kDays = {QStringLiteral("lunes"),  QStringLiteral("martes"),  QStringLiteral("miercoles"),
                           QStringLiteral("jueves"), QStringLiteral("viernes"), QStringLiteral("sabado")};
} // namespace

QString checkPeriod(const QDate& a, const QDate& b)
{
    const QDate since = qMin(a, b);
    const QDate upTo = qMax(a, b);
    // The limit is on the difference between the dates: the 1st to the 17th is 16 and passes this
    // test, the 1st to the 18th does not.
    if (since.daysTo(upTo) > 16) return QStringLiteral("El período no debe de ser mayor a 16 días");
    // A long period from a Saturday or Sunday reaches a fourth week, which has no columns.
    if (columna(since, upTo) >= 30) return QStringLiteral("El período no debe pasar de tres semanas");
    return {};
}

// dayOfWeek is 1 on Monday, so a Monday start gives 9. A Wednesday start gives 8 + 3 = 11, and the
// Monday five days later 16, the first column of week 2.
int columna(const QDate& start, const QDate& d) { return 8 + start.dayOfWeek() + int(start.daysTo(d)); }

// Cells 0 and 1 hold subject and group, 2 to 7 the slots per weekday, 8 their sum, 9 to 29 the
// dates with the week totals, 30 the pay and 31 the subject id.
Outcome calculate(const QDate& since, const QDate& upTo, const std::vector<ScheduledSubject>& scheduled,
                  const std::vector<GivenClasses>& given, platform::Money hourCost)
{
    Outcome r;
    std::map<QString, size_t> rowOf;
    for (const ScheduledSubject& p : scheduled) {
        QStringList f;
        for (int i = 0; i < kColumns; ++i) f << QString();
        f[0] = p.materia;
        f[1] = p.grupo;
        int currentWeek = 0;
        for (int d = 0; d < 6; ++d) {
            if (p.perDay[d]) f[2 + d] = QString::number(p.perDay[d]);
            currentWeek += p.perDay[d];
        }
        f[8] = QStringLiteral("%1").arg(currentWeek, 2);
        f[31] = p.subjectId;
        rowOf[p.subjectId] = r.rows.size();
        r.rows.push_back(f);
    }
    // Classes given, grouped by subject id in the rows' order of arrival.
    std::map<QString, std::vector<const GivenClasses*>> bySubject;
    std::vector<QString> order;
    for (const GivenClasses& d : given) {
        if (d.fecha < since || d.fecha > upTo) continue;
        if (!bySubject.count(d.subjectId)) order.push_back(d.subjectId);
        bySubject[d.subjectId].push_back(&d);
    }
    for (const QString& id : order) {
        const auto& list = bySubject[id];
        // Without slots there is no group to show, so cell 1 stays blank and the weekly sum is 0.
        if (!rowOf.count(id)) {
            QStringList f;
            for (int i = 0; i < kColumns; ++i) f << QString();
            f[0] = list.front()->materia;
            f[8] = QStringLiteral("%1").arg(0, 2);
            f[31] = id;
            rowOf[id] = r.rows.size();
            r.rows.push_back(f);
        }
        // Taken after the push_back above, which may move the rows and would leave an earlier
        // reference dangling.
        QStringList& f = r.rows[rowOf[id]];
        int weeks[3] = {0, 0, 0};
        for (const GivenClasses* d : list) {
            const int col = columna(since, d->fecha);
            // A class skipped here enters neither a week total nor the pay.
            if (col < 9 || col > 28 || (col - 8) % 7 == 0) continue; // Sundays and beyond week 3
            f[col] = QString::number(f[col].toInt() + d->lessons);
            // Columns 9 to 14 give index 0, 16 to 21 give 1 and 23 to 28 give 2.
            weeks[(col - 9) / 7] += d->lessons;
        }
        f[15] = QString::number(weeks[0]);
        f[22] = QString::number(weeks[1]);
        f[29] = QString::number(weeks[2]);
        // Weeks of 4, 5 and 0 classes pay nine times hourCost. A subject with slots but no classes
        // never gets here, so its totals and pay stay blank.
        const platform::Money payment = hourCost.times(weeks[0] + weeks[1] + weeks[2]);
        f[30] = core::formato_mascara(kFeePaidHoursMask, payment);
        r.total += payment;
    }
    return r;
}

Outcome fetchHours(db::Connection& c, const QString& idMaestro, QDate a, QDate b, platform::Money hourCost)
{
    // BETWEEN matches nothing when its bounds are reversed.
    if (b < a) std::swap(a, b);
    db::Query q(c);
    q.sql(QStringLiteral(
        "SELECT h.id_materia, m.materia, h.nombre_tab, COUNT(*) AS clases, "
        "MIN(CONCAT(IFNULL(g.descripcion, ''), 'o \"', IFNULL(gr.grupo, ''), '\" ', IFNULL(n.descripcion, ''))) AS grupo "
        "FROM relacion_grupo_horarios h JOIN materias m ON m.idmaterias = h.id_materia "
        "LEFT JOIN grupos gr ON gr.idgrupos = h.id_grupo LEFT JOIN grados g ON g.idgrados = gr.clave_grado "
        "LEFT JOIN niveles n ON n.idniveles = g.clave_nivel "
        "WHERE h.id_maestro = :m "
        "GROUP BY h.id_materia, m.materia, h.nombre_tab ORDER BY m.materia, h.id_materia, h.nombre_tab"));
    q.param(":m", idMaestro);
    q.open();
    std::vector<ScheduledSubject> scheduled;
    for (; !q.eof(); q.next()) {
        const QString id = q.field("id_materia").str();
        // The ORDER BY keeps the rows of one subject id together, so comparing with the last entry
        // is enough. The group text is that of the subject's first row.
        if (scheduled.empty() || scheduled.back().subjectId != id) {
            scheduled.push_back({id, q.field("materia").str(), q.field("grupo").str()});
        }
        // A day name outside kDays gives -1; the subject keeps its row, but those slots are not
        // counted.
        const int day = int(kDays.indexOf(q.field("nombre_tab").str()));
        if (day >= 0) scheduled.back().perDay[day] += int(q.field("clases").integer());
    }
    if (scheduled.empty()) return {};
    q.sql(QStringLiteral(
        "SELECT l.id_materia, MIN(m.materia) AS materia, l.fecha, COUNT(*) AS clases FROM log_asistencia l "
        "LEFT JOIN materias m ON m.idmaterias = l.id_materia "
        "WHERE l.id_maestro = :m AND l.fecha BETWEEN :a AND :b AND l.incidencia = 'TRAB' "
        "GROUP BY l.id_materia, l.fecha ORDER BY l.id_materia, l.fecha"));
    q.param(":m", idMaestro);
    q.param(":a", a);
    q.param(":b", b);
    q.open();
    std::vector<GivenClasses> given;
    for (; !q.eof(); q.next())
        given.push_back({q.field("id_materia").str(), q.field("materia").str(), q.field("fecha").date(),
                         int(q.field("clases").integer())});
    return calculate(a, b, scheduled, given, hourCost);
}

} // namespace academics::fee_hours
