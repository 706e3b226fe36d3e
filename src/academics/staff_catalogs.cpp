/*
 * Defines the staff catalogues as data and runs the same add, change and delete code over each of
 * them. A Catalogue supplies the table and column names, and the caller supplies values in the
 * same order as its columns; bindStaffCatalogues joins the two by position. The schedule functions
 * at the end add what that catalogue needs beyond this: a rule for its hours and a delete that
 * respects the employees using it. The functions that query reuse the caller's db::Query, so any
 * result it held is replaced.
 */
#include "academics/staff_catalogs.h"
#include <type_traits>
#include <variant>

namespace academics::personal {

const Catalogue kDepartmentsCatalogue{QStringLiteral("departamentos"),
                                      QStringLiteral("id"),
                                      {QStringLiteral("descripcion")},
                                      QStringLiteral("descripcion")};
const Catalogue kPositionsCatalogue{
    QStringLiteral("puestos"), QStringLiteral("id"), {QStringLiteral("descripcion")}, QStringLiteral("descripcion")};
const Catalogue kIncidentsCatalogue{QStringLiteral("incidencias"),
                                    QStringLiteral("id_incidencias"),
                                    {QStringLiteral("clave"), QStringLiteral("incidencia")},
                                    QStringLiteral("clave")};
const Catalogue kHolidaysCatalogue{QStringLiteral("fechas_inhabiles"),
                                   QStringLiteral("id_fecha"),
                                   {QStringLiteral("dia_festivo"), QStringLiteral("descripcion")},
                                   QStringLiteral("dia_festivo")};
// nombre is the unique column here, and it is also what empleados.clave_hr refers to, as the
// functions at the end show.
const Catalogue kTimetablesCatalogue{
    QStringLiteral("cat_hr_admin"),
    QStringLiteral("idHrAdmin"),
    {QStringLiteral("clave"), QStringLiteral("nombre"), QStringLiteral("hr_entrada"), QStringLiteral("hr_salida")},
    QStringLiteral("nombre")};
// The last member is empty, so insert skips the test for a repeated value and two clocks may share
// a name.
const Catalogue kClocksCatalogue{
    QStringLiteral("reloj_checador"),
    QStringLiteral("id"),
    {QStringLiteral("nombre"), QStringLiteral("ip"), QStringLiteral("puerto"), QStringLiteral("tipoReloj")},
    {}};

namespace {
void bindStaffCatalogues(db::Query& q, const Catalogue& c, const std::vector<db::Value>& values)
{
    // Placeholders run from :v0 in column order. When values is shorter than columns the rest are
    // bound as an empty db::Value, and surplus values are ignored.
    for (int i = 0; i < c.columns.size(); ++i)
        q.param(QStringLiteral(":v%1").arg(i), i < int(values.size()) ? values[size_t(i)] : db::Value());
}
} // namespace

// Needs a catalogue with a unique column, since an empty name would leave the WHERE without one;
// insert checks this before calling.
bool exists(db::Query& q, const Catalogue& c, const db::Value& value)
{
    q.sql(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = :v LIMIT 1").arg(c.table, c.unique));
    q.param(":v", value);
    q.open();
    const bool any = !q.eof();
    // Closed so that the caller can use q for its next statement, as insert does.
    q.close();
    return any;
}

QString content(const Catalogue& c, const std::vector<db::Value>& values)
{
    QStringList v{c.table};
    for (const db::Value& x : values)
        v << std::visit(
            [](const auto& d) -> QString {
                using T = std::decay_t<decltype(d)>;
                // A null gets its own mark, so it does not read the same as an empty text.
                if constexpr (std::is_same_v<T, std::monostate>)
                    return QStringLiteral("\\N");
                else if constexpr (std::is_same_v<T, qint64> || std::is_same_v<T, double>)
                    return QString::number(d);
                else if constexpr (std::is_same_v<T, QString>)
                    return d;
                else if constexpr (std::is_same_v<T, QDate> || std::is_same_v<T, QDateTime>)
                    return d.toString(Qt::ISODateWithMs);
                else
                    return QString::number(d.cents());
            },
            x.data());
    // The separator is a control character that typed text hardly contains, so "ab", "c" and "a",
    // "bc" give different results.
    return v.join(QChar(0x1f));
}

std::optional<qint64> insert(db::Query& q, const Catalogue& c, const std::vector<db::Value>& values,
                             const QString& token)
{
    // The position of the unique column among the values, or -1 when the catalogue has none.
    const qsizetype unique = c.unique.isEmpty() ? -1 : c.columns.indexOf(c.unique);
    const qint64 id = db::insertOnce(q.connection(), token, QStringLiteral("catalogo"), [&](db::Connection&) -> qint64 {
        // 0 stands for a repeated value, which becomes nullopt below. It cannot be mistaken for a
        // new row, because MySQL's generated keys start at 1.
        if (unique >= 0 && size_t(unique) < values.size() && exists(q, c, values[size_t(unique)])) return 0;
        QStringList marks;
        for (int i = 0; i < c.columns.size(); ++i) marks << QStringLiteral(":v%1").arg(i);
        q.sql(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(c.table, c.columns.join(u','), marks.join(u',')));
        bindStaffCatalogues(q, c, values);
        q.exec();
        return qint64(q.lastInsertId());
    });
    if (id == 0) return std::nullopt;
    return id;
}

// Writes each column of the catalogue, so values must be complete: one left out would overwrite
// its column with an empty db::Value. Unlike insert, it does not test the unique column.
void update(db::Query& q, const Catalogue& c, const QString& id, const std::vector<db::Value>& values)
{
    QStringList sets;
    for (int i = 0; i < c.columns.size(); ++i) sets << QStringLiteral("%1 = :v%2").arg(c.columns[i]).arg(i);
    q.sql(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :id").arg(c.table, sets.join(u','), c.id));
    bindStaffCatalogues(q, c, values);
    q.param(":id", id);
    q.exec();
}

void remove(db::Query& q, const Catalogue& c, const QString& id)
{
    q.sql(QStringLiteral("DELETE FROM %1 WHERE %2 = :id").arg(c.table, c.id));
    q.param(":id", id);
    q.exec();
}

QString timetableRule(int entryTime, int exitTime)
{
    if (entryTime == 0) return QStringLiteral("Selecciona una Hora de Entrada ");
    if (exitTime == 0) return QStringLiteral("Selecciona una Hora de Salida ");
    // Equal hours are refused too, because minutes are not seen here: 7 to 8 passes, while 7 to 7
    // does not.
    if (entryTime >= exitTime) return QStringLiteral("La hora de entrada no puede ser mayor a la de salida ");
    return {};
}

QString timetableHour(const QString& hour, const QString& minutes)
{
    return hour + u':' + minutes + QStringLiteral(":00");
}

bool assignedTimetable(db::Query& q, const QString& name)
{
    q.sql(QStringLiteral("SELECT 1 FROM empleados WHERE clave_hr = :n LIMIT 1"));
    q.param(":n", name);
    q.open();
    const bool any = !q.eof();
    q.close();
    return any;
}

bool deleteTimetable(db::Query& q, const QString& name)
{
    // The test and the delete are one statement, so there is no gap between asking and deleting.
    // The name is bound twice, once for each table.
    q.sql(QStringLiteral("DELETE FROM cat_hr_admin WHERE nombre = :n "
                         "AND NOT EXISTS (SELECT 1 FROM empleados WHERE clave_hr = :n2)"));
    q.param(":n", name);
    q.param(":n2", name);
    // No deleted row can mean two things, and the second query tells them apart: an employee uses
    // the schedule, which gives false, or no schedule has that name, which counts as done.
    return q.exec() > 0 || !assignedTimetable(q, name);
}

} // namespace academics::personal
