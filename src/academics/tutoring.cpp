/*
 * Writes the rows of three tutoring tables through the caller's db::Query: each write sets its SQL
 * text, binds values by placeholder name and executes. The insert and the update of a table share
 * one binding helper, so both statements must keep the same placeholder names. Tutor pairs and new
 * monthly reports answer false on a duplicate key, while a new advising file goes through a save
 * token instead.
 */
#include "academics/tutoring.h"
#include "platform/db/query.h"
#include <QStringList>

namespace academics::tutoring {

namespace {

void advisingValues(db::Query& q, const AdvisingFile& a)
{
    q.param(":matricula", a.matricula)
        .param(":alumno", a.alumno)
        .param(":maestro", a.maestro)
        .param(":problema", a.problema)
        .param(":canalizacion", a.canalizacion)
        .param(":fecha", a.fecha)
        .param(":seguimiento", a.seguimiento)
        .param(":asunto", a.asunto)
        .param(":observacion", a.observacion)
        .param(":grupo", a.grupo);
}

// One pair's statement; false on the unique key.
bool writeTutorPair(db::Query& q, const QString& sql, const TutorPair& t, const QString& id)
{
    q.sql(sql);
    q.param(":ciclo", t.ciclo).param(":tutor", t.tutor).param(":asesor", t.asesor).param(":asignatura", t.asignatura);
    // The update carries :id in its WHERE and the insert does not, so the id is bound only when
    // the text names it; addTutorPair can therefore pass an empty one.
    if (sql.contains(QLatin1String(":id"))) q.param(":id", id);
    return db::execUnlessDuplicate(q);
}

void reportValues(db::Query& q, const MonthlyReport& r)
{
    q.param(":id", r.tutoringId).param(":mes", r.mes).param(":num", r.studentCount);
    // Sections pair with columns by index alone: sections[0] is bound to :altas, sections[1] to
    // :comentarios, sections[15] to :comentarios7.
    for (int i = 0; i < kReportSections; ++i)
        q.param(QStringLiteral(":") + QLatin1String(reportColumns()[size_t(i)]), r.sections[size_t(i)]);
}

} // namespace

QString content(const AdvisingFile& a)
{
    // The 0x1f separator keeps neighbouring fields apart: without it "12" then "3" and "1" then
    // "23" would both read "123". A column added to the insert belongs here too, or two files
    // differing only in it would yield the same text.
    return QStringList{
        a.matricula,   a.alumno, a.maestro,     a.problema, a.canalizacion, a.fecha.toString(Qt::ISODate),
        a.seguimiento, a.asunto, a.observacion, a.grupo}
        .join(QChar(0x1f));
}

void addAdvising(db::Query& q, const AdvisingFile& a, const QString& token)
{
    // The insert is handed over as a callback, so db::insertOnce controls whether it runs for this
    // token; the callback works on q, whose connection is the one passed in, and returns the new
    // row's id.
    db::insertOnce(q.connection(), token, QStringLiteral("asesoria"), [&](db::Connection&) -> qint64 {
        q.sql(QStringLiteral(
            "INSERT INTO asesorias (matricula, alumno, maestro, problema, canalizacion, fecha, seguimiento, "
            "asunto, observacion, grupo) VALUES (:matricula, :alumno, :maestro, :problema, :canalizacion, "
            ":fecha, :seguimiento, :asunto, :observacion, :grupo)"));
        advisingValues(q, a);
        q.exec();
        return qint64(q.lastInsertId());
    });
}

void changeAdvising(db::Query& q, const QString& id, const AdvisingFile& a)
{
    q.sql(QStringLiteral(
        "UPDATE asesorias SET matricula = :matricula, alumno = :alumno, maestro = :maestro, "
        "problema = :problema, canalizacion = :canalizacion, fecha = :fecha, seguimiento = :seguimiento, "
        "asunto = :asunto, observacion = :observacion, grupo = :grupo WHERE idasesorias = :id"));
    advisingValues(q, a);
    q.param(":id", id).exec();
}

void removeAdvising(db::Query& q, const QString& id)
{
    q.sql(QStringLiteral("DELETE FROM asesorias WHERE idasesorias = :id"));
    q.param(":id", id).exec();
}

bool addTutorPair(db::Query& q, const TutorPair& t)
{
    return writeTutorPair(q,
                          QStringLiteral("INSERT INTO maestros_tutorias (ciclo_escolar, tutor, asesor, asignatura) "
                                         "VALUES (:ciclo, :tutor, :asesor, :asignatura)"),
                          t, QString());
}

// Moving a pair onto the key of another stored pair also gives false, so the caller must check the
// result as it does for an insert.
bool changeTutorPair(db::Query& q, const QString& id, const TutorPair& t)
{
    return writeTutorPair(
        q,
        QStringLiteral("UPDATE maestros_tutorias SET ciclo_escolar = :ciclo, tutor = :tutor, asesor = :asesor, "
                       "asignatura = :asignatura WHERE idtutorias = :id"),
        t, id);
}

void removeTutorPair(db::Query& q, const QString& id)
{
    q.sql(QStringLiteral("DELETE FROM maestros_tutorias WHERE idtutorias = :id"));
    q.param(":id", id).exec();
}

const std::array<const char*, kReportSections>& reportColumns()
{
    // The numbers in the names do not follow the position: comentarios6 comes before comentarios5
    // and comentarios8 before comentarios7. Reordering the list would put section texts under
    // other columns.
    static const std::array<const char*, kReportSections> c = {"altas",
                                                               "comentarios",
                                                               "act_realizadas",
                                                               "comentarios2",
                                                               "dificultades",
                                                               "comentarios3",
                                                               "asistencia_asesorias",
                                                               "comentarios4",
                                                               "asistencia_psicologia",
                                                               "comentarios6",
                                                               "propuestas_tutor",
                                                               "comentarios5",
                                                               "act_alternas",
                                                               "comentarios8",
                                                               "observaciones",
                                                               "comentarios7"};
    return c;
}

bool addMonthlyReport(db::Query& q, const MonthlyReport& r)
{
    QStringList cols, vals;
    for (const char* c : reportColumns()) {
        cols << QLatin1String(c);
        vals << QStringLiteral(":") + QLatin1String(c);
    }
    // Both lists come from one loop, so names and placeholders stay aligned: %1 starts "altas,
    // comentarios" and %2 ":altas, :comentarios". These names are joined into the SQL text itself,
    // unlike the values.
    q.sql(QStringLiteral("INSERT INTO informe_tutorias (idtutorias, mes, num_alumnos, %1) VALUES (:id, :mes, :num, %2)")
              .arg(cols.join(QStringLiteral(", ")), vals.join(QStringLiteral(", "))));
    reportValues(q, r);
    return db::execUnlessDuplicate(q);
}

// Pair and month only select the row and are not changed; if no row matches, nothing is written
// and the caller is not told.
void changeMonthlyReport(db::Query& q, const MonthlyReport& r)
{
    QStringList sets;
    for (const char* c : reportColumns()) sets << QLatin1String(c) + QStringLiteral(" = :") + QLatin1String(c);
    q.sql(QStringLiteral("UPDATE informe_tutorias SET num_alumnos = :num, %1 WHERE idtutorias = :id AND mes = :mes")
              .arg(sets.join(QStringLiteral(", "))));
    reportValues(q, r);
    q.exec();
}

void removeMonthlyReport(db::Query& q, const QString& tutoringId, const QString& mes)
{
    q.sql(QStringLiteral("DELETE FROM informe_tutorias WHERE idtutorias = :id AND mes = :mes"));
    q.param(":id", tutoringId).param(":mes", mes).exec();
}

} // namespace academics::tutoring
