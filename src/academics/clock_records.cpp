/*
 * Reads a student's clock records for a range of dates and turns them into the texts shown for
 * days and times. There are two ways to read: consulta fetches the name and the whole range with
 * one joined statement, while alumno finds the student first and currentPage then reads by clock
 * number, a page at a time. Both turn the inclusive end date into an exclusive limit on the
 * following day. Each function closes its query before returning.
 */
#include "academics/clock_records.h"
#include <QTime>

namespace academics::clock_records {

QString dayName(const QDate& d)
{
    static const char* const names[] = {"Lunes", "Martes", "Miercoles", "Jueves", "Viernes", "Sabado", "Domingo"};
    if (!d.isValid()) return QString();
    // Qt numbers the days from 1 for Monday to 7 for Sunday, hence the minus one. Nine is the
    // length of "Miercoles", the longest name, so the padded names all have equal width.
    return QString::fromLatin1(names[d.dayOfWeek() - 1]).leftJustified(9, QLatin1Char(' '));
}

QString dayHour(qint64 seconds)
{
    const qint64 day = 24 * 3600;
    // The second modulo brings negative spans into the day, since % keeps the sign in C++: -3600
    // gives -3600, then 82800, shown as "23:00:00".
    return QTime(0, 0).addSecs(int(((seconds % day) + day) % day)).toString(QStringLiteral("HH:mm:ss"));
}

QString Record::exitTime() const { return hasExit() ? salida.toString(QStringLiteral("HH:mm:ss")) : QString(); }

QString Record::horas() const { return hasExit() ? dayHour(entrada.secsTo(salida)) : QString(); }

QString statement()
{
    return QStringLiteral(
        "SELECT a.apellidop, a.apellidom, a.nombres, a.matricula, a.folio_reloj_checador, m.* "
        "FROM alumnos a JOIN asistencia_movtos m ON m.idchecador = a.folio_reloj_checador "
        "WHERE a.matricula = :matricula AND a.folio_reloj_checador <> '' "
        "AND m.entrada >= :desde AND m.entrada < :limite AND (m.salida IS NULL OR m.salida < :limite) "
        "ORDER BY m.entrada");
}

Query consulta(db::Query& q, const QString& enrolment, const QDate& de, const QDate& a)
{
    Query c;
    q.sql(statement());
    q.param(":matricula", enrolment.trimmed())
        .param(":desde", de.toString(QStringLiteral("yyyy/MM/dd")))
        .param(":limite", a.addDays(1).toString(QStringLiteral("yyyy/MM/dd")));
    q.open();
    for (; !q.eof(); q.next()) {
        // The name repeats on each joined row, so it is taken once. A student without records in
        // the range yields no rows, and nombre stays empty; alumno does not depend on records for
        // the name.
        if (c.nombre.isEmpty()) {
            QStringList parts;
            for (const char* col : {"apellidop", "apellidom", "nombres"}) parts << q.field(QLatin1String(col)).str();
            c.nombre = parts.join(QLatin1Char(' '));
        }
        // A zero date reads as an invalid value: no exit.
        c.records.push_back({q.field("entrada").dateTime(), q.field("salida").dateTime()});
    }
    q.close();
    return c;
}

Student alumno(db::Query& q, const QString& enrolment)
{
    Student a;
    q.sql(QStringLiteral("SELECT apellidop, apellidom, nombres, folio_reloj_checador FROM alumnos "
                         "WHERE matricula = :matricula AND folio_reloj_checador <> ''"));
    q.param(":matricula", enrolment.trimmed()).open();
    if (!q.eof()) {
        QStringList parts;
        for (const char* col : {"apellidop", "apellidom", "nombres"}) parts << q.field(QLatin1String(col)).str();
        a.nombre = parts.join(QLatin1Char(' '));
        a.folio = q.field("folio_reloj_checador").str();
    }
    q.close();
    return a;
}

// Continues after a position instead of skipping a number of rows. The id breaks ties between
// equal entries: after (08:00:00, 15), a record at 08:00:00 with id 16 still comes, and one with
// id 15 does not. The ORDER BY must keep the same two columns, or pages would repeat or lose
// records.
QString pageStatement()
{
    return QStringLiteral("SELECT m.id, m.entrada, m.salida FROM asistencia_movtos m "
                          "WHERE m.idchecador = :folio AND m.entrada >= :desde AND m.entrada < :limite "
                          "AND (m.salida IS NULL OR m.salida < :limite) "
                          "AND (m.entrada > :despues OR (m.entrada = :despues AND m.id > :id)) "
                          "ORDER BY m.entrada, m.id LIMIT :n");
}

bool currentPage(db::Query& q, const QString& folio, const QDate& de, const QDate& a, const QDateTime& input, qint64 id,
                 int n, std::vector<Record>& out)
{
    const QString since = de.toString(QStringLiteral("yyyy/MM/dd"));
    q.sql(pageStatement());
    q.param(":folio", folio)
        .param(":desde", since)
        .param(":limite", a.addDays(1).toString(QStringLiteral("yyyy/MM/dd")))
        .param(":despues", input.isValid() ? input.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : since)
        .param(":id", input.isValid() ? id : qint64(-1))
        .param(":n", n);
    q.open();
    int rowsRead = 0;
    // Rows are appended to whatever `out` already holds, so a caller can gather successive pages
    // in one vector.
    for (; !q.eof(); q.next(), ++rowsRead)
        out.push_back({q.field("entrada").dateTime(), q.field("salida").dateTime(), q.field("id").integer()});
    q.close();
    // A full page does not prove that more follows: with 20 records and n = 10 the second page
    // also returns true, and the third comes back empty with false.
    return rowsRead == n;
}

} // namespace academics::clock_records
