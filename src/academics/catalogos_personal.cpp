/*
 * Builds and runs the SQL that tests, inserts, updates and deletes rows of the staff catalogues,
 * with a Catalogo value supplying the table and column names. Values travel separately as
 * parameters :v0, :v1 and so on, numbered by position in columnas, so the caller's vector must
 * follow that order. Schedules get extra functions: one checks the chosen hours, one builds the
 * time text, and two look at the employees who name a schedule before it goes. Nothing is cached
 * here; the functions work through the db::Query they are handed and replace its SQL text.
 */
#include "academics/catalogos_personal.h"

namespace academics::personal {

const Catalogo kDepartamentos{QStringLiteral("departamentos"), QStringLiteral("id"),
                              {QStringLiteral("descripcion")}, QStringLiteral("descripcion")};
const Catalogo kPuestos{QStringLiteral("puestos"), QStringLiteral("id"), {QStringLiteral("descripcion")},
                        QStringLiteral("descripcion")};
const Catalogo kIncidencias{QStringLiteral("incidencias"), QStringLiteral("id_incidencias"),
                            {QStringLiteral("clave"), QStringLiteral("incidencia")}, QStringLiteral("clave")};
const Catalogo kFechasInhabiles{QStringLiteral("fechas_inhabiles"), QStringLiteral("id_fecha"),
                                {QStringLiteral("dia_festivo"), QStringLiteral("descripcion")},
                                QStringLiteral("dia_festivo")};
// Employees refer to a schedule by nombre, not by idHrAdmin, which is why nombre is the column
// tested for repeats and the one borra_horario deletes by.
const Catalogo kHorarios{QStringLiteral("cat_hr_admin"), QStringLiteral("idHrAdmin"),
                         {QStringLiteral("clave"), QStringLiteral("nombre"), QStringLiteral("hr_entrada"),
                          QStringLiteral("hr_salida")},
                         QStringLiteral("nombre")};
// With unica empty there is no column for existe to compare, so existe must not be called with
// this catalogue.
const Catalogo kRelojes{QStringLiteral("reloj_checador"), QStringLiteral("id"),
                        {QStringLiteral("nombre"), QStringLiteral("ip"), QStringLiteral("puerto"),
                         QStringLiteral("tipoReloj")},
                        {}};

namespace {
// Binds one parameter per column, whatever the size of valores: missing trailing values get a
// default db::Value and surplus ones are ignored. With four columns and three values, :v3 gets the
// default. The SQL must already be set and use the same numbering.
void ligaCatalogosPersonal(db::Query& q, const Catalogo& c, const std::vector<db::Value>& valores)
{
    for (int i = 0; i < c.columnas.size(); ++i)
        q.param(QStringLiteral(":v%1").arg(i), i < int(valores.size()) ? valores[size_t(i)] : db::Value());
}
} // namespace

bool existe(db::Query& q, const Catalogo& c, const db::Value& valor)
{
    // Only the presence of a row matters, so a constant is selected and the search stops at the
    // first match.
    q.sql(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = :v LIMIT 1").arg(c.tabla, c.unica));
    q.param(":v", valor);
    q.open();
    const bool hay = !q.eof();
    q.close();
    return hay;
}

qint64 inserta(db::Query& q, const Catalogo& c, const std::vector<db::Value>& valores)
{
    QStringList marcas;
    for (int i = 0; i < c.columnas.size(); ++i) marcas << QStringLiteral(":v%1").arg(i);
    // Both lists come from the same columnas in the same order, so each column lines up with its
    // marker: for kPuestos this gives "INSERT INTO puestos (descripcion) VALUES (:v0)".
    q.sql(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(c.tabla, c.columnas.join(u','), marcas.join(u',')));
    ligaCatalogosPersonal(q, c, valores);
    q.exec();
    return q.lastInsertId();
}

void actualiza(db::Query& q, const Catalogo& c, const QString& id, const std::vector<db::Value>& valores)
{
    QStringList sets;
    // For kIncidencias the list becomes "clave = :v0,incidencia = :v1"; the numbers must match
    // those ligaCatalogosPersonal binds.
    for (int i = 0; i < c.columnas.size(); ++i) sets << QStringLiteral("%1 = :v%2").arg(c.columnas[i]).arg(i);
    q.sql(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :id").arg(c.tabla, sets.join(u','), c.id));
    ligaCatalogosPersonal(q, c, valores);
    q.param(":id", id);
    q.exec();
}

void borra(db::Query& q, const Catalogo& c, const QString& id)
{
    q.sql(QStringLiteral("DELETE FROM %1 WHERE %2 = :id").arg(c.tabla, c.id));
    q.param(":id", id);
    q.exec();
}

QString regla_horario(int horaEntrada, int horaSalida)
{
    if (horaEntrada == 0) return QStringLiteral("Selecciona una Hora de Entrada ");
    if (horaSalida == 0) return QStringLiteral("Selecciona una Hora de Salida ");
    // Equal hours are refused too: 7 and 7 fails, 7 and 8 passes. Minutes play no part, so an exit
    // must fall in a later hour than the entry.
    if (horaEntrada >= horaSalida) return QStringLiteral("La hora de entrada no puede ser mayor a la de salida ");
    return {};
}

QString hora_horario(const QString& hora, const QString& minutos)
{
    return hora + u':' + minutos + QStringLiteral(":00");
}

bool horario_asignado(db::Query& q, const QString& nombre)
{
    q.sql(QStringLiteral("SELECT 1 FROM empleados WHERE clave_hr = :n LIMIT 1"));
    q.param(":n", nombre);
    q.open();
    const bool hay = !q.eof();
    q.close();
    return hay;
}

bool borra_horario(db::Query& q, const QString& nombre)
{
    // The test for employees sits inside the DELETE, so no separate check has to be trusted to
    // still hold when the rows go.
    q.sql(QStringLiteral("DELETE FROM cat_hr_admin WHERE nombre = :n "
                         "AND NOT EXISTS (SELECT 1 FROM empleados WHERE clave_hr = :n2)"));
    q.param(":n", nombre);
    q.param(":n2", nombre);
    // Zero deleted rows can mean that an employee names the schedule or that no schedule has that
    // name. The second query tells them apart: a name nobody uses gives true even when there was
    // nothing to delete.
    return q.exec() > 0 || !horario_asignado(q, nombre);
}

} // namespace academics::personal
