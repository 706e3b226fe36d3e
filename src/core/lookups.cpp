/*
 * Answers small questions about students, employees, months and debts, opens the search screens,
 * and hands out receipt numbers and row locks. The read-only look-ups run on queries shared
 * through dm, mainly QClass, and copy their result out before closing it, so a caller must not be
 * partway through reading the same query when it calls one. The functions that write take the
 * caller's connection instead and make their own query on it, so their changes and locks belong to
 * the caller's transaction.
 */
#include "core/lookups.h"
#include "core/conexiones.h"
#include "core/ledger_rules.h"
#include "core/screen_registry.h"
#include "platform/db/query.h"
#include <QSet>
#include <algorithm>

namespace {

// The columns of alumnos; datos_alumno names no other, since the names enter
// the statement's text.
const QSet<QString>& studentColumns()
{
    // The match is case-sensitive, and a column added to alumnos must be added here too before
    // datos_alumno will accept it.
    static const QSet<QString> c{"matricula",
                                 "apellidop",
                                 "apellidom",
                                 "nombres",
                                 "sexo",
                                 "ciudad_nacimiento",
                                 "fecha_nacimiento",
                                 "curp",
                                 "id_nivel",
                                 "id_grado",
                                 "id_grupo",
                                 "ciclo_escolar",
                                 "ciclo_reinsc",
                                 "tipo_insc",
                                 "status",
                                 "aut_beca_sep",
                                 "descuento_beca_sep",
                                 "aut_beca_emp",
                                 "descuento_beca_emp",
                                 "descripcion",
                                 "beca_inscripcion",
                                 "id_papa",
                                 "estancia",
                                 "comedor",
                                 "fecha_comedor",
                                 "comedor_generado",
                                 "dias_recargos",
                                 "esc_procedencia",
                                 "esc_publica",
                                 "ult_promedio",
                                 "fecha_inscripcion",
                                 "fecha_reinscripcion",
                                 "observaciones",
                                 "factura",
                                 "cliente_fiscal",
                                 "folio_reloj_checador",
                                 "correo_sistema",
                                 "password",
                                 "referencia",
                                 "referencia_libros",
                                 "referencia_uniformes",
                                 "referencia_antigua",
                                 "ahorro_por_transferencia",
                                 "referencia_ahorro",
                                 "banco_ahorro",
                                 "titular_ahorro",
                                 "sorteo"};
    return c;
}

// Joins three columns of the first row with single spaces, in the order a, b, c, or gives an empty
// string when no row has that id. The statement must name its parameter :id and select all three
// columns.
QString queriesFullName(db::Query& q, const QString& sql, const QString& id, const char* a, const char* b,
                        const char* c)
{
    q.sql(sql);
    q.param(":id", id);
    q.open();
    QString r;
    if (!q.eof())
        r = q.field(QString::fromLatin1(a)).str() + QLatin1Char(' ') + q.field(QString::fromLatin1(b)).str()
            + QLatin1Char(' ') + q.field(QString::fromLatin1(c)).str();
    q.close();
    return r;
}

} // namespace

namespace core {

// Returns the values as text in the order the columns were asked for. An empty list means that no
// columns were requested or that no student has this enrolment, so callers should check the size
// before indexing. A name outside studentColumns() throws before the database is used.
QStringList datos_alumno(const QString& enrolment, const QStringList& columns)
{
    for (const QString& c : columns)
        if (!studentColumns().contains(c))
            throw std::invalid_argument(
                QStringLiteral("datos_alumno: \"%1\" no es una columna de alumnos").arg(c).toStdString());
    if (columns.isEmpty()) return {};
    db::Query& q = dm->QClass;
    q.sql(QStringLiteral("SELECT %1 FROM alumnos WHERE matricula = :m").arg(columns.join(QStringLiteral(", "))));
    q.param(":m", enrolment);
    q.open();
    QStringList r;
    if (!q.eof())
        for (int i = 0; i < columns.size(); ++i) r << q.field(i).str();
    q.close();
    return r;
}

// An enrolment that is not found gives false, the same answer as a student who is still active.
bool alumno_de_baja(const QString& enrolment)
{
    db::Query& q = dm->QClass;
    q.sql(QStringLiteral("SELECT status FROM alumnos WHERE matricula = :m"));
    q.param(":m", enrolment);
    q.open();
    // Exactly "Baja": the comparison is made here, not by the database's collation.
    const bool dropped = !q.eof() && q.field("status").str() == QLatin1String("Baja");
    q.close();
    return dropped;
}

QString grado_grupo_alumno(const QString& enrolment)
{
    db::Query& q = dm->QClass;
    // These are inner joins, so a student whose group, grade or level has no matching row yields
    // nothing, and the text then holds just " de " with blanks around it. With grade "Primero",
    // group "A" and level "Primaria" it reads "Primero A de Primaria".
    q.sql(QStringLiteral("SELECT g.descripcion AS grado, gr.grupo, n.descripcion AS nivel FROM alumnos a "
                         "JOIN grupos gr ON a.id_grupo = gr.idgrupos "
                         "JOIN grados g ON a.id_grado = g.idgrados "
                         "JOIN niveles n ON a.id_nivel = n.idniveles WHERE a.matricula = :m"));
    q.param(":m", enrolment);
    q.open();
    QString grade, group, level;
    if (!q.eof()) {
        grade = q.field("grado").str();
        group = q.field("grupo").str();
        level = q.field("nivel").str();
    }
    q.close();
    return grade + QLatin1Char(' ') + group + QStringLiteral(" de ") + level;
}

QString nombre_alumno(const QString& enrolment)
{
    return queriesFullName(dm->QClass,
                           QStringLiteral("SELECT nombres, apellidop, apellidom FROM alumnos WHERE matricula = :id"),
                           enrolment, "nombres", "apellidop", "apellidom");
}

QString nombre_empleado(const QString& id)
{
    return queriesFullName(dm->QClass,
                           QStringLiteral("SELECT nombre, ap_paterno, ap_materno FROM empleados WHERE id = :id"), id,
                           "nombre", "ap_paterno", "ap_materno");
}

QString numero_mes(const QString& mes)
{
    static const QStringList months{"enero", "febrero", "marzo",      "abril",   "mayo",      "junio",
                                    "julio", "agosto",  "septiembre", "octubre", "noviembre", "diciembre"};
    const qsizetype i = months.indexOf(mes.toLower());
    // Case is ignored: "Marzo" is found at index 2 and gives "03". Text that is not a month name
    // gives an empty string.
    return i < 0 ? QString() : QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
}

const QStringList& monthNames()
{
    static const QStringList months{"ENERO", "FEBRERO", "MARZO",      "ABRIL",   "MAYO",      "JUNIO",
                                    "JULIO", "AGOSTO",  "SEPTIEMBRE", "OCTUBRE", "NOVIEMBRE", "DICIEMBRE"};
    return months;
}

// The range is tested first because at() does not accept an index outside the list: 3 gives
// "MARZO", while 0 and 13 give an empty string.
QString monthName(int mes) { return mes >= 1 && mes <= 12 ? monthNames().at(mes - 1) : QString(); }

// One open charge is enough, so the read stops at the first. openCharge() has no date test, so a
// charge that is not yet due counts as well.
bool tiene_adeudo(const QString& enrolment)
{
    db::Query& q = dm->q1;
    q.sql(
        QStringLiteral("SELECT 1 FROM movimientos_edocuenta WHERE ec_matricula = :m AND %1 LIMIT 1").arg(openCharge()));
    q.param(":m", enrolment);
    q.open();
    const bool any = !q.eof();
    q.close();
    return any;
}

QString busca_alumno() { return screens::pick(QStringLiteral("Tf_busqueda_alumnos")); }

// Types must parse as whole numbers, since they are written into the statement's text, and an
// empty list throws because "WHERE ()" is not valid SQL. A feePaid other than 1 or 2 leaves
// honorarios unfiltered.
QString teachersStatement(int feePaid, const QStringList& types)
{
    if (types.isEmpty()) throw std::invalid_argument("sentencia_maestros: sin tipos de empleado");
    QStringList cond;
    for (const QString& t : types) {
        bool ok = false;
        const int n = t.trimmed().toInt(&ok);
        if (!ok) throw std::invalid_argument(QStringLiteral("sentencia_maestros: tipo \"%1\"").arg(t).toStdString());
        cond << QStringLiteral("tipo_empleado = %1").arg(n);
    }
    // The brackets keep the OR list together, as AND binds tighter. Types "2" and "5" with feePaid
    // 1 give "(tipo_empleado = 2 OR tipo_empleado = 5) AND honorarios = 1".
    QString sql = QStringLiteral("SELECT id, clave, nombre, ap_paterno, ap_materno, tipo_empleado, honorarios, status "
                                 "FROM empleados WHERE (%1)")
                      .arg(cond.join(QStringLiteral(" OR ")));
    if (feePaid == 1)
        sql += QStringLiteral(" AND honorarios = 1");
    else if (feePaid == 2)
        sql += QStringLiteral(" AND honorarios = 0");
    return sql;
}

QString busca_maestro(int feePaid, const QStringList& types)
{
    return screens::pick(QStringLiteral("Tf_busqueda_maestros"), teachersStatement(feePaid, types));
}

QString busca_grupo() { return screens::pick(QStringLiteral("Tf_busqueda_grupo")); }

ReceiptFolioError::ReceiptFolioError()
    : errors::Refused<>(QStringLiteral("No existe el folio de recibos: capture \"Iniciar Folio Recibos en:\" en la "
                                       "Configuración General del Sistema antes de emitir recibos."))
{ }

// Reads the next receipt number without taking it or locking the row, so another workstation may
// take it first. A missing row or a NULL folio reads as 1.
int folio_recibo()
{
    db::Query& q = dm->QClass;
    q.sql(QStringLiteral("SELECT folio FROM docfolios WHERE documento = 'Recibo'"));
    q.open();
    const int folio = q.eof() || q.field("folio").isNull() ? 1 : int(q.field("folio").integer());
    q.close();
    return folio;
}

int toma_folio_recibo(db::Connection& conn)
{
    // Inside the transaction the row stays locked until the commit, and a rollback puts the
    // counter back. Outside one, a receipt that failed afterwards would leave its number used up.
    if (!conn.inTransaction())
        throw std::logic_error("toma_folio_recibo: the receipt number is taken inside the receipt's transaction");
    // One statement takes and moves the counter: the row lock serialises the
    // workstations, and the statement's own insert id carries the new value back.
    db::Query q(conn);
    q.sql(QStringLiteral("UPDATE docfolios SET folio = LAST_INSERT_ID(IFNULL(folio, 1) + 1) "
                         "WHERE documento = 'Recibo'"));
    if (q.exec() == 0) throw ReceiptFolioError();
    // The insert id is the counter after the move, so the number taken is one less: a folio of 41
    // is stored as 42 and 41 is returned. A NULL folio is stored as 2 and gives 1.
    return int(q.lastInsertId()) - 1;
}

// Takes a number as toma_folio_recibo does, but only while corridas_iniciadas still equals
// runsBegun. The test and the increment are one statement, so the count cannot change between
// them. No match gives nullopt and leaves the counter alone; a missing 'Recibo' row gives nullopt
// too, not ReceiptFolioError.
std::optional<int> toma_folio_recibo_sin_corridas(db::Connection& conn, qint64 runsBegun)
{
    if (!conn.inTransaction())
        throw std::logic_error("toma_folio_recibo: the receipt number is taken inside the receipt's transaction");
    db::Query q(conn);
    q.sql(QStringLiteral("UPDATE docfolios SET folio = LAST_INSERT_ID(IFNULL(folio, 1) + 1) "
                         "WHERE documento = 'Recibo' AND corridas_iniciadas = :runs"));
    q.param(":runs", runsBegun);
    if (q.exec() == 0) return std::nullopt;
    return int(q.lastInsertId()) - 1;
}

// Moves the counter on by one without reporting the number passed over. Unlike the functions that
// take a number, it does not require an open transaction.
void incrementa_folio_recibo(db::Connection& conn)
{
    db::Query q(conn);
    q.sql(QStringLiteral("UPDATE docfolios SET folio = IFNULL(folio, 1) + 1 WHERE documento = 'Recibo'"));
    if (q.exec() == 0) throw ReceiptFolioError();
}

// Locks the rows of the given ids by updating their turno and returns the ids that have no row; an
// empty result means that all were locked. The caller needs an open transaction, as the locks last
// only until it ends.
std::vector<qint64> takeTurns(db::Connection& conn, TurnOf of, std::vector<qint64> ids)
{
    // Sorting here and ORDER BY in the update make callers lock rows in the same order, so two
    // with overlapping ids wait for one another instead of deadlocking. Duplicates go because the
    // count of updated rows is compared with the number of ids: {7, 3, 7} becomes {3, 7}.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    if (ids.empty()) return {};
    const char* table = of == TurnOf::Student ? "alumnos" : of == TurnOf::Group ? "grupos" : "empleados";
    const char* key = of == TurnOf::Student ? "matricula" : of == TurnOf::Group ? "idgrupos" : "id";
    QStringList marks;
    for (size_t i = 0; i < ids.size(); ++i) marks << QStringLiteral(":t%1").arg(i);
    db::Query q(conn);
    q.sql(QStringLiteral("UPDATE %1 SET turno = turno + 1 WHERE %2 IN (%3) ORDER BY %2")
              .arg(QLatin1String(table), QLatin1String(key), marks.join(QStringLiteral(", "))));
    for (size_t i = 0; i < ids.size(); ++i) q.param(marks[qsizetype(i)], ids[i]);
    uint64_t taken = 0;
    try {
        taken = q.exec();
    } catch (const db::Error& e) {
        if (e.code() != 1054) throw; // a school database made before the column
        throw db::Error(
            0, QStringLiteral("HY000"),
            QStringLiteral("La base de datos de la unidad no está actualizada (falta la columna \"turno\" de "
                           "\"%1\"). Avise al administrador del sistema.")
                .arg(QLatin1String(table)));
    }
    // Adding 1 changes every row matched, so the affected count equals the rows found. For {3, 7}
    // with no row 3 the count is 1, not 2, and the read below finds which is missing.
    if (taken == ids.size()) return {};
    // Which ones are missing: read under the locks just taken, so the answer holds until the commit.
    q.sql(QStringLiteral("SELECT %2 AS id FROM %1 WHERE %2 IN (%3)")
              .arg(QLatin1String(table), QLatin1String(key), marks.join(QStringLiteral(", "))));
    for (size_t i = 0; i < ids.size(); ++i) q.param(marks[qsizetype(i)], ids[i]);
    q.open();
    // Starts with all the ids and strikes out those the read returns.
    std::vector<qint64> missing = ids;
    for (; !q.eof(); q.next())
        missing.erase(std::remove(missing.begin(), missing.end(), q.field("id").integer()), missing.end());
    return missing;
}

// True when the row exists and is now locked; false when there is no such id.
bool takeTurn(db::Connection& conn, TurnOf of, qint64 id) { return takeTurns(conn, of, {id}).empty(); }

} // namespace core
