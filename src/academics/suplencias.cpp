/*
 * Lists a teacher's classes for a date within one school cycle, lists the substitutions registered
 * for it, and registers or cancels them. clases_del_dia reads the timetable and registradas reads
 * suplencias; both return Clase rows built from the same heading and joins, and registra writes
 * such rows back. Dates are bound as QDate values throughout. A cancelled row stays in the table
 * with status 'C' and is passed over by registradas and hay_registro.
 */
#include "academics/suplencias.h"
#include "core/consultas.h"
#include "platform/db/retry.h"
#include "platform/db/query.h"

namespace academics::suplencias {

namespace {
// The aliases g, gr, n and m come from kJoins, so the two fragments must be used together. The
// blank at the end keeps the text apart from the FROM that follows.
const QString kGrupo = QStringLiteral(
    "CONCAT_WS(' ', g.descripcion, gr.grupo, n.descripcion) AS grupo, m.materia ");
// A class whose group or subject has no matching row keeps its place in the list, because the
// joins are LEFT; inner joins would drop it.
const QString kJoins = QStringLiteral(
    "LEFT JOIN grupos gr ON gr.idgrupos = s.id_grupo LEFT JOIN grados g ON g.idgrados = gr.clave_grado "
    "LEFT JOIN niveles n ON n.idniveles = g.clave_nivel LEFT JOIN materias m ON m.idmaterias = s.id_materia ");

// dayOfWeek() counts from Monday as 1, hence the step back by one: a Wednesday is 3 and reads
// nombres[2]. Sunday (7) and an invalid date (0) give an empty text.
QString dia(const QDate& d, const QStringList& nombres)
{
    const int i = d.dayOfWeek();
    return i >= 1 && i <= 6 ? nombres[i - 1] : QString();
}

// Only rows not cancelled count, so a cancelled registration does not block a new one. LIMIT 1 is
// enough because only the presence of a row matters.
bool hay_registro(db::Query& q, const QString& idMaestro, const QDate& fecha)
{
    q.sql(QStringLiteral("SELECT 1 FROM suplencias WHERE id_maestro = :m AND fecha = :f AND status <> 'C' LIMIT 1"));
    q.param(":m", idMaestro);
    q.param(":f", fecha);
    q.open();
    return !q.eof();
}
} // namespace

QString nombre_tab(const QDate& d)
{
    return dia(d, {QStringLiteral("lunes"), QStringLiteral("martes"), QStringLiteral("miercoles"),
                   QStringLiteral("jueves"), QStringLiteral("viernes"), QStringLiteral("sabado")});
}

// Spelled without accents, unlike dia_clase, so the texts of the two lists differ on Wednesday and
// Saturday and should not be compared with each other.
QString dia_registrado(const QDate& d)
{
    return dia(d, {QStringLiteral("Lunes"), QStringLiteral("Martes"), QStringLiteral("Miercoles"),
                   QStringLiteral("Jueves"), QStringLiteral("Viernes"), QStringLiteral("Sabado")});
}

QString dia_clase(const QDate& d)
{
    return dia(d, {QStringLiteral("Lunes"), QStringLiteral("Martes"), QStringLiteral("Miércoles"),
                   QStringLiteral("Jueves"), QStringLiteral("Viernes"), QStringLiteral("Sábado")});
}

// The day text is worked out from each row's stored fecha rather than from the argument. Rows come
// in id order.
std::vector<Clase> registradas(db::Connection& c, const QString& idMaestro, const QDate& fecha)
{
    db::Query q(c);
    q.sql(QStringLiteral("SELECT s.fecha, s.hora_suplir, s.id_grupo, s.id_materia, ") + kGrupo +
          QStringLiteral("FROM suplencias s ") + kJoins +
          QStringLiteral("WHERE s.id_maestro = :m AND s.fecha = :f AND s.status <> 'C' ORDER BY s.id"));
    q.param(":m", idMaestro);
    q.param(":f", fecha);
    q.open();
    std::vector<Clase> r;
    for (; !q.eof(); q.next())
        r.push_back({dia_registrado(q.field("fecha").date()), q.field("hora_suplir").str(), q.field("grupo").str(),
                     q.field("materia").str(), q.field("id_grupo").str(), q.field("id_materia").str()});
    return r;
}

// The cycle filter keeps slots of other school years out of the list. A date without a timetable
// page returns an empty list before any query is made.
std::vector<Clase> clases_del_dia(db::Connection& c, const QString& idMaestro, const QDate& fecha,
                                  const QString& ciclo)
{
    const QString tab = nombre_tab(fecha);
    if (tab.isEmpty()) return {};
    db::Query q(c);
    q.sql(QStringLiteral("SELECT CONCAT(s.hora_entrada, ':', s.minutos_entrada, ' - ', s.hora_salida, ':', "
                         "s.minutos_salida) AS hora, s.id_grupo, s.id_materia, ") +
          kGrupo + QStringLiteral("FROM relacion_grupo_horarios s ") + kJoins +
          QStringLiteral("WHERE s.id_maestro = :m AND s.nombre_tab = :t AND s.ciclo_escolar = :c "
                         "ORDER BY s.nombre_tab, s.hora_entrada, s.minutos_entrada"));
    q.param(":m", idMaestro);
    q.param(":t", tab);
    q.param(":c", ciclo);
    q.open();
    std::vector<Clase> r;
    for (; !q.eof(); q.next())
        r.push_back({dia_clase(fecha), q.field("hora").str(), q.field("grupo").str(), q.field("materia").str(),
                     q.field("id_grupo").str(), q.field("id_materia").str()});
    return r;
}

// Returns false, with no class inserted, when the teacher already has a live registration on that
// date. The test runs after takeTurn so that a second workstation sees what the first one
// committed. The rows are committed together after the last insert, so a registration is not left
// half stored.
bool registra(db::Connection& c, const QString& idMaestro, const QString& suplente, int tipo, const QDate& fecha,
              const std::vector<Clase>& clases)
{
    return db::inTransaction(c, [&](db::Transaction& t) -> bool {
        db::Query q(c);
        // The teacher's row, written, serialises two workstations registering the same teacher.
        core::takeTurn(c, TurnOf::Employee, idMaestro.toLongLong());
        if (hay_registro(q, idMaestro, fecha)) return false;
        for (const Clase& k : clases) {
            q.sql(QStringLiteral("INSERT INTO suplencias (id_maestro, suplente, tipo_suplencia, fecha, hora_suplir, "
                                 "id_grupo, id_materia) VALUES (:m, :s, :t, :f, :h, :g, :mat)"));
            q.param(":m", idMaestro);
            q.param(":s", suplente);
            q.param(":t", tipo);
            q.param(":f", fecha);
            q.param(":h", k.hora);
            // Empty ids go in as NULL rather than as empty text.
            q.param(":g", k.idGrupo.isEmpty() ? db::Value() : db::Value(k.idGrupo));
            q.param(":mat", k.idMateria.isEmpty() ? db::Value() : db::Value(k.idMateria));
            q.exec();
        }
        t.commit();
        return true;
    });
}

// The update has no status condition, so repeating it leaves the same result, and a date without
// rows is simply left unchanged.
void cancela(db::Connection& c, const QString& idMaestro, const QDate& fecha)
{
    db::Query q(c);
    q.sql(QStringLiteral("UPDATE suplencias SET status = 'C' WHERE id_maestro = :m AND fecha = :f"));
    q.param(":m", idMaestro);
    q.param(":f", fecha);
    q.exec();
}

} // namespace academics::suplencias
