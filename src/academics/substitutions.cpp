/*
 * Reads a teacher's classes for a date, either from the timetable or from the substitutions
 * already registered, and registers or cancels them in suplencias. Both reads share the heading
 * and join fragments and fill the same Lesson, so a list from classesOfDay has the form
 * registerSubstitutions takes. Dates pass through storedDate wherever suplencias is read or
 * written, because its rows are matched by that text. Cancelling keeps the rows with status 'C',
 * which the reads and the duplicate test skip.
 */
#include "academics/substitutions.h"
#include "core/lookups.h"
#include "platform/db/query.h"
#include "platform/db/retry.h"

namespace academics::substitutions {

namespace {
// CONCAT_WS leaves out NULL parts, so a missing level shortens the heading instead of making it
// NULL. The closing blank separates it from the FROM appended by the callers.
const QString kGroupHeading =
    QStringLiteral("CONCAT_WS(' ', g.descripcion, gr.grupo, n.descripcion) AS grupo, m.materia ");
// Both queries must name their main table s. The joins are LEFT so that a row without a group or
// subject is still listed.
const QString kJoins = QStringLiteral(
    "LEFT JOIN grupos gr ON gr.idgrupos = s.id_grupo LEFT JOIN grados g ON g.idgrados = gr.clave_grado "
    "LEFT JOIN niveles n ON n.idniveles = g.clave_nivel LEFT JOIN materias m ON m.idmaterias = s.id_materia ");

// Qt numbers Monday 1 to Sunday 7 and gives 0 for an invalid date, so Saturday reads names[5],
// while Sunday and invalid dates give an empty text. The list must hold six names.
QString dia(const QDate& d, const QStringList& names)
{
    const int i = d.dayOfWeek();
    return i >= 1 && i <= 6 ? names[i - 1] : QString();
}

bool hasRecord(db::Query& q, const QString& idMaestro, const QDate& date)
{
    q.sql(QStringLiteral("SELECT 1 FROM suplencias WHERE id_maestro = :m AND fecha = :f AND status <> 'C' LIMIT 1"));
    q.param(":m", idMaestro);
    q.param(":f", storedDate(date));
    q.open();
    return !q.eof();
}
} // namespace

// 5 March 2024 becomes "2024/03/05". Capital MM is the month in Qt formats; mm would be minutes.
QString storedDate(const QDate& d) { return d.toString(QStringLiteral("yyyy/MM/dd")); }

QString nombre_tab(const QDate& d)
{
    return dia(d, {QStringLiteral("lunes"), QStringLiteral("martes"), QStringLiteral("miercoles"),
                   QStringLiteral("jueves"), QStringLiteral("viernes"), QStringLiteral("sabado")});
}

QString recordedDay(const QDate& d)
{
    return dia(d, {QStringLiteral("Lunes"), QStringLiteral("Martes"), QStringLiteral("Miercoles"),
                   QStringLiteral("Jueves"), QStringLiteral("Viernes"), QStringLiteral("Sabado")});
}

QString classDay(const QDate& d)
{
    return dia(d, {QStringLiteral("Lunes"), QStringLiteral("Martes"), QStringLiteral("Miércoles"),
                   QStringLiteral("Jueves"), QStringLiteral("Viernes"), QStringLiteral("Sábado")});
}

std::vector<Lesson> registeredLessons(db::Connection& c, const QString& idMaestro, const QDate& day)
{
    db::Query q(c);
    q.sql(QStringLiteral("SELECT s.hora_suplir, s.id_grupo, s.id_materia, ") + kGroupHeading
          + QStringLiteral("FROM suplencias s ") + kJoins
          + QStringLiteral("WHERE s.id_maestro = :m AND s.fecha = :f AND s.status <> 'C' ORDER BY s.id"));
    q.param(":m", idMaestro);
    q.param(":f", storedDate(day));
    q.open();
    std::vector<Lesson> r;
    for (; !q.eof(); q.next())
        r.push_back({recordedDay(day), q.field("hora_suplir").str(), q.field("grupo").str(), q.field("materia").str(),
                     q.field("id_grupo").str(), q.field("id_materia").str()});
    return r;
}

std::vector<Lesson> classesOfDay(db::Connection& c, const QString& idMaestro, const QDate& date)
{
    const QString tab = nombre_tab(date);
    // Without a weekday page there is nothing to match, so Sundays and invalid dates end here
    // before a query is made.
    if (tab.isEmpty()) return {};
    db::Query q(c);
    q.sql(QStringLiteral("SELECT CONCAT(s.hora_entrada, ':', s.minutos_entrada, ' - ', s.hora_salida, ':', "
                         "s.minutos_salida) AS hora, s.id_grupo, s.id_materia, ")
          + kGroupHeading + QStringLiteral("FROM relacion_grupo_horarios s ") + kJoins
          + QStringLiteral("WHERE s.id_maestro = :m AND s.nombre_tab = :t "
                           "ORDER BY s.nombre_tab, s.hora_entrada, s.minutos_entrada"));
    q.param(":m", idMaestro);
    q.param(":t", tab);
    q.open();
    std::vector<Lesson> r;
    for (; !q.eof(); q.next())
        r.push_back({classDay(date), q.field("hora").str(), q.field("grupo").str(), q.field("materia").str(),
                     q.field("id_grupo").str(), q.field("id_materia").str()});
    return r;
}

// Takes the teacher's turn, tests for a live registration, then inserts a row per lesson and
// commits them together. The turn must come before the test: otherwise two workstations could both
// find the date free and both insert. An empty list commits no rows and still answers Saved.
SubstitutionSave registerSubstitutions(db::Connection& c, const QString& idMaestro, const QString& substitute, int kind,
                                       const QDate& date, const std::vector<Lesson>& lessons)
{
    return db::inTransaction(c, [&](db::Transaction& t) -> SubstitutionSave {
        db::Query q(c);
        // The teacher's row, written, serialises two workstations registering the same teacher.
        if (!core::takeTurn(c, core::TurnOf::Employee, idMaestro.toLongLong())) return SubstitutionSave::NoTeacher;
        if (hasRecord(q, idMaestro, date)) return SubstitutionSave::AlreadyRegistered;
        for (const Lesson& k : lessons) {
            q.sql(QStringLiteral("INSERT INTO suplencias (id_maestro, suplente, tipo_suplencia, fecha, hora_suplir, "
                                 "id_grupo, id_materia) VALUES (:m, :s, :t, :f, :h, :g, :mat)"));
            q.param(":m", idMaestro);
            q.param(":s", substitute);
            q.param(":t", kind);
            q.param(":f", storedDate(date));
            q.param(":h", k.hora);
            // An empty group or subject id is stored as NULL, which the LEFT JOINs of
            // registeredLessons read back as a row with no match.
            q.param(":g", k.groupId.isEmpty() ? db::Value() : db::Value(k.groupId));
            q.param(":mat", k.subjectId.isEmpty() ? db::Value() : db::Value(k.subjectId));
            q.exec();
        }
        t.commit();
        return SubstitutionSave::Saved;
    });
}

// Once its rows carry 'C', hasRecord no longer finds them and the same teacher and date can be
// registered again.
void cancel(db::Connection& c, const QString& idMaestro, const QDate& date)
{
    db::Query q(c);
    q.sql(QStringLiteral("UPDATE suplencias SET status = 'C' WHERE id_maestro = :m AND fecha = :f"));
    q.param(":m", idMaestro);
    q.param(":f", storedDate(date));
    q.exec();
}

} // namespace academics::substitutions
