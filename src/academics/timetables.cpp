/*
 * Loads a group's assignments and slots and a teacher's slots in other groups, and replaces a
 * group's timetable in one transaction. saveTimetable does not rely on the hours shown on screen:
 * it takes the turns of the group and its teachers, reads the assignments again, applies checkSave
 * and checkTeacher, then deletes the old slots and inserts the new ones. The turns must come
 * before the reads, or another save could change what was just checked. Refusals come back as a
 * Saved with false and a notice, while other database errors are thrown.
 */
#include "academics/timetables.h"
#include "core/lookups.h"
#include "platform/db/error.h"
#include "platform/db/retry.h"
#include <algorithm>
#include <map>
#include <set>

namespace academics::timetable {

namespace {

// Needs empleados under the alias e in the query it is joined to.
const QString kTimetablesName = QStringLiteral("CONCAT(e.ap_paterno, ' ', e.ap_materno, ' ', e.nombre)");

Slot cell(const db::Query& q)
{
    Slot c;
    c.id_maestro = q.field("id_maestro").str();
    c.id_materia = q.field("id_materia").str();
    c.hora_entrada = q.field("hora_entrada").str();
    c.minutos_entrada = q.field("minutos_entrada").str();
    c.hora_salida = q.field("hora_salida").str();
    c.minutos_salida = q.field("minutos_salida").str();
    c.dia = q.field("nombre_tab").str();
    c.materia = q.field("materia").str();
    // Only groupCells selects the teacher's name; the queries for a teacher's week lack the
    // column, and maestro stays empty there.
    if (q.hasColumn(QStringLiteral("maestro"))) c.maestro = q.field("maestro").str();
    return c;
}

// ":t0, :t1, ..." for the ids, bound by bindTimetables().
QString timetableMarks(size_t n)
{
    // Three ids give ":t0, :t1, :t2". The numbering must match bindTimetables, and no ids give an
    // empty text.
    QStringList m;
    for (size_t i = 0; i < n; ++i) m << QStringLiteral(":t%1").arg(i);
    return m.join(QStringLiteral(", "));
}
void bindTimetables(db::Query& q, const std::vector<qint64>& ids)
{
    for (size_t i = 0; i < ids.size(); ++i) q.param(QStringLiteral(":t%1").arg(i), ids[i]);
}

// The teachers' slots of the cycle in the other groups, as committed now: a
// plain read, since the save holds those teachers' rows (see saveTimetable).
std::map<QString, std::vector<Slot>> weeks(db::Query& q, const std::vector<qint64>& ids, const QString& groupId,
                                           const QString& cycle)
{
    std::map<QString, std::vector<Slot>> r;
    // IN () with nothing inside is not valid SQL, so an empty list is answered before the query is
    // built.
    if (ids.empty()) return r;
    q.sql(QStringLiteral("SELECT h.*, m.materia FROM relacion_grupo_horarios h "
                         "LEFT JOIN materias m ON m.idmaterias = h.id_materia "
                         "WHERE h.ciclo_escolar = :c AND h.id_grupo <> :g AND h.id_maestro IN (")
          + timetableMarks(ids.size()) + QStringLiteral(")"));
    bindTimetables(q, ids);
    q.param(":c", cycle);
    q.param(":g", groupId);
    q.open();
    for (; !q.eof(); q.next()) {
        Slot s = cell(q);
        // Grouping by teacher lets checkWeeks compare each new slot with its own teacher's rows
        // only.
        r[s.id_maestro].push_back(s);
    }
    q.close();
    return r;
}

// Returns the first notice in the order of the cells. The map is not const because weeks[...] adds
// an empty week for a teacher without slots elsewhere, and that week passes every test.
QString checkWeeks(const std::vector<Slot>& cells, std::map<QString, std::vector<Slot>>& weeks)
{
    for (const Slot& s : cells)
        if (QString m = checkTeacher(s, weeks[s.id_maestro]); !m.isEmpty()) return m;
    return {};
}

using Par = std::pair<QString, QString>;

} // namespace

std::vector<Assignment> groupAssignments(db::Query& q, const QString& groupId, const QString& cycle)
{
    q.sql(QStringLiteral("SELECT r.id_maestro, r.id_materia, ") + kTimetablesName
          + QStringLiteral(" AS maestro, CONCAT(g.descripcion, ' - ', m.materia) AS asignatura, m.materia, m.horas "
                           "FROM relacion_maestros_grupo r "
                           "JOIN empleados e ON e.id = r.id_maestro "
                           "JOIN materias m ON m.idmaterias = r.id_materia "
                           "JOIN grados g ON g.idgrados = m.clave_grado "
                           "WHERE r.id_grupo = :g AND r.ciclo_escolar = :c"));
    q.param(":g", groupId);
    q.param(":c", cycle);
    q.open();
    std::vector<Assignment> v;
    for (; !q.eof(); q.next()) {
        Assignment a;
        a.id_maestro = q.field("id_maestro").str();
        a.id_materia = q.field("id_materia").str();
        a.maestro = q.field("maestro").str();
        a.asignatura = q.field("asignatura").str();
        a.materia = q.field("materia").str();
        a.horas = q.field("horas").str();
        // Starts at the full weekly hours, since the placed slots are not read here; hoursLeft()
        // gives the balance once the cells are known.
        a.hoursLeft = wholeHours(a.horas);
        v.push_back(a);
    }
    q.close();
    return v;
}

// Days come out in alphabetical order of nombre_tab, "jueves" before "lunes", and by entry time
// within a day. For page order use dayPosition.
std::vector<Slot> groupCells(db::Query& q, const QString& groupId, const QString& cycle)
{
    q.sql(QStringLiteral("SELECT h.*, m.materia, ") + kTimetablesName
          + QStringLiteral(" AS maestro FROM relacion_grupo_horarios h "
                           "JOIN empleados e ON e.id = h.id_maestro "
                           "JOIN materias m ON m.idmaterias = h.id_materia "
                           "WHERE h.id_grupo = :g AND h.ciclo_escolar = :c "
                           "ORDER BY h.nombre_tab, h.hora_entrada, h.minutos_entrada"));
    q.param(":g", groupId);
    q.param(":c", cycle);
    q.open();
    std::vector<Slot> v;
    for (; !q.eof(); q.next()) v.push_back(cell(q));
    q.close();
    return v;
}

// The excluded group is the one being edited: its stored slots would otherwise clash with the same
// slots on screen.
std::vector<Slot> teacherWeek(db::Query& q, const QString& id_maestro, const QString& cycle, const QString& exceptGroup)
{
    q.sql(QStringLiteral("SELECT h.*, m.materia FROM relacion_grupo_horarios h "
                         "LEFT JOIN materias m ON m.idmaterias = h.id_materia "
                         "WHERE h.id_maestro = :t AND h.ciclo_escolar = :c AND h.id_grupo <> :g"));
    q.param(":t", id_maestro);
    q.param(":c", cycle);
    q.param(":g", exceptGroup);
    q.open();
    std::vector<Slot> v;
    for (; !q.eof(); q.next()) v.push_back(cell(q));
    q.close();
    return v;
}

// Recognises the unique key by its name inside the database's message, so renaming either key in
// the schema means changing it here too. An empty answer means some other key, and the caller then
// rethrows the error.
QString duplicateKeyNotice(const QString& errorMessage)
{
    if (errorMessage.contains(QLatin1String("uk_grupo_entrada")))
        return QStringLiteral("Ya existe ese horario de entrada.");
    // Ends where checkTeacher would add the day and subject. saveTimetable relies on this text
    // being the exact beginning of that fuller notice.
    if (errorMessage.contains(QLatin1String("uk_maestro_entrada")))
        return QStringLiteral("El maestro ya tiene una asignatura con este horario de entrada el dia: ");
    return {};
}

// The screen's assignments must match the stored ones exactly, and the cells become the group's
// whole timetable for the cycle. Both successful exits commit; each refusal returns before a
// commit. Saving no cells also succeeds if the checks pass, and clears what was stored.
Saved saveTimetable(db::Connection& c, const QString& groupId, const QString& cycle,
                    const std::vector<Assignment>& screen, const std::vector<Slot>& cells)
{
    // Every writer of a group's assignments or slots writes the group's row
    // first (takeTurn), and every writer of a teacher's slots that teacher's
    // row: those rows alone serialise the saves that could meet, so the rest is read
    // plainly as committed now, and no gap locks tie unrelated groups together.
    return db::inTransaction(
        c,
        [&](db::Transaction& tx) -> Saved {
            db::Query q(c);

            // Saves of one group wait for each other here, on the group's row they write.
            if (!core::takeTurn(c, core::TurnOf::Group, groupId.toLongLong())) return {false, kGroupGone};

            // Every teacher whose week this save may change, locked in id order, so that
            // two groups' saves sharing a teacher run one after the other.
            std::set<qint64> maestros;
            // The set sorts the ids as numbers and drops repeats, which gives takeTurns the same
            // order in every save. Two saves locking shared teachers in different orders could
            // deadlock.
            for (const Assignment& a : screen) maestros.insert(a.id_maestro.toLongLong());
            for (const Slot& s : cells) maestros.insert(s.id_maestro.toLongLong());
            // Teachers who have slots stored now but none on screen count too, because the DELETE
            // below changes their weeks as well.
            q.sql(QStringLiteral(
                "SELECT DISTINCT id_maestro FROM relacion_grupo_horarios WHERE id_grupo = :g AND ciclo_escolar = :c"));
            q.param(":g", groupId);
            q.param(":c", cycle);
            q.open();
            for (; !q.eof(); q.next()) maestros.insert(q.field("id_maestro").integer());
            const std::vector<qint64> ids(maestros.begin(), maestros.end());
            // Any id in the answer ends the save with the notice that a teacher is gone.
            if (!core::takeTurns(c, core::TurnOf::Employee, ids).empty()) return {false, kTeacherGone};

            // The assignments and their hours as they stand now.
            q.sql(QStringLiteral("SELECT r.id_maestro, r.id_materia, m.horas FROM relacion_maestros_grupo r "
                                 "JOIN materias m ON m.idmaterias = r.id_materia "
                                 "WHERE r.id_grupo = :g AND r.ciclo_escolar = :c"));
            q.param(":g", groupId);
            q.param(":c", cycle);
            q.open();
            // Keyed by teacher and subject, the pair that identifies an assignment within this
            // group and cycle.
            std::map<Par, QString> hours;
            for (; !q.eof(); q.next())
                hours[{q.field("id_maestro").str(), q.field("id_materia").str()}] = q.field("horas").str();
            const QString cambiaron = QStringLiteral("Las asignaciones del grupo cambiaron. Vuelva a cargar el grupo.");
            std::set<Par> onScreen;
            std::vector<Assignment> refreshed;
            for (const Assignment& a : screen) {
                const auto it = hours.find({a.id_maestro, a.id_materia});
                if (it == hours.end()) return {false, cambiaron};
                // A set counts a pair listed twice on screen once, so a repeat cannot hide a
                // missing assignment in the size comparison below.
                onScreen.insert(it->first);
                Assignment b = a;
                b.horas = it->second;
                // The balance is worked out again from the stored hours and the cells being saved.
                // If a subject went from 4 to 5 hours while the screen was open, four cells now
                // leave 1 and checkSave refuses.
                b.hoursLeft = hoursLeft(b, cells);
                refreshed.push_back(b);
            }
            // Each pair on screen was found in hours, so equal sizes mean equal sets. A smaller
            // set means an assignment was added after the group was loaded.
            if (onScreen.size() != hours.size()) return {false, cambiaron};
            // A slot for a pair that is not assigned would escape hoursLeft, which counts only the
            // cells of known assignments.
            for (const Slot& s : cells)
                if (!hours.count({s.id_maestro, s.id_materia})) return {false, cambiaron};
            if (QString m = checkSave(refreshed); !m.isEmpty()) return {false, m};

            // The group's own stored slots are left out, since they are about to be replaced and
            // must not clash with the new ones.
            auto others = weeks(q, ids, groupId, cycle);
            if (QString m = checkWeeks(cells, others); !m.isEmpty()) return {false, m};

            // The old rows go first; otherwise a slot kept at the same entry time would meet its
            // own earlier row in the unique keys.
            q.sql(QStringLiteral("DELETE FROM relacion_grupo_horarios WHERE id_grupo = :g AND ciclo_escolar = :c"));
            q.param(":g", groupId);
            q.param(":c", cycle);
            q.exec();
            // An INSERT needs at least one row of values, so an empty timetable is committed here
            // with the deletion alone. checkSave lets it through only when no assignment still has
            // hours to place.
            if (cells.empty()) {
                tx.commit();
                return {true, QStringLiteral("No existen datos para guardar. Favor de asignar horarios.")};
            }

            QStringList values;
            // arg() replaces every %1 with the index, so slot 2 gives ":t2, :m2, :he2" and so on.
            // :g and :c carry no number because all rows share them and they are bound once.
            for (size_t i = 0; i < cells.size(); ++i)
                values << QStringLiteral("(:g, :t%1, :m%1, :he%1, :me%1, :hs%1, :ms%1, :d%1, :c)").arg(i);
            q.sql(QStringLiteral("INSERT INTO relacion_grupo_horarios (id_grupo, id_maestro, id_materia, hora_entrada, "
                                 "minutos_entrada, hora_salida, minutos_salida, nombre_tab, ciclo_escolar) VALUES ")
                  + values.join(QStringLiteral(", ")));
            q.param(":g", groupId);
            q.param(":c", cycle);
            for (size_t i = 0; i < cells.size(); ++i) {
                const Slot& s = cells[i];
                const QString n = QString::number(i);
                // These names must follow the pattern built above, with the same index for the
                // same cell.
                q.param(":t" + n, s.id_maestro);
                q.param(":m" + n, s.id_materia);
                q.param(":he" + n, s.hora_entrada);
                q.param(":me" + n, s.minutos_entrada);
                q.param(":hs" + n, s.hora_salida);
                q.param(":ms" + n, s.minutos_salida);
                q.param(":d" + n, s.dia);
            }
            // The unique keys have the last word on entry times, even after the checks above. Only
            // a duplicate on one of the two known keys becomes a notice.
            try {
                q.exec();
            } catch (const db::Error& e) {
                QString notice = e.isDuplicateKey() ? duplicateKeyNotice(e.message()) : QString();
                if (notice.isEmpty()) throw;
                // Only the teacher's notice lacks its ending; the group's is already complete.
                if (notice.startsWith(QLatin1String("El maestro"))) {
                    // Name the stored slot that took the entry, when it can be seen now.
                    auto now = weeks(q, ids, groupId, cycle);
                    const QString m = checkWeeks(cells, now);
                    // The second check may find nothing or stop at a different rule. Its text is
                    // used only if it continues the same notice; otherwise the short one stands.
                    if (m.startsWith(notice)) notice = m;
                }
                return {false, notice};
            }
            tx.commit();
            return {true, QStringLiteral("Se guardo la información.")};
        },
        db::Isolation::ReadCommitted);
}

} // namespace academics::timetable
