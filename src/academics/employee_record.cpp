/*
 * Stores and reads what accompanies an employee's main row: fiscal data, service events, the
 * groups taught in a cycle and the mailbox account. The functions open their own query on the
 * caller's connection, so nothing is shared between calls except the database. Fiscal data is
 * saved as insert-or-update on the employee's id, while a new event passes through db::insertOnce
 * with a token. The mailbox part starts from mailboxState, which decides what may be done;
 * proposedUser builds a user name, and saveMailbox stores the final one.
 */
#include "academics/employee_record.h"
#include "academics/assignments.h"
#include "platform/db/query.h"

namespace academics::employees {

namespace {

// Shared by the SELECT in readFiscal and the INSERT in saveFiscal. The order must match the
// placeholders written out in saveFiscal, because an INSERT pairs columns and values by position.
const QString kFiscal =
    QStringLiteral("nombre_fiscal, rfc, calle, num_int, num_ext, colonia, cp, estado, municipio, pais");

void bindFiscal(db::Query& q, const FiscalData& d)
{
    q.param(":nombre_fiscal", d.nombre_fiscal);
    q.param(":rfc", d.rfc);
    q.param(":calle", d.calle);
    q.param(":num_int", d.num_int);
    q.param(":num_ext", d.num_ext);
    q.param(":colonia", d.colonia);
    q.param(":cp", d.cp);
    q.param(":estado", d.estado);
    q.param(":municipio", d.municipio);
    q.param(":pais", d.pais);
}

// Gives an empty string when the employee has no fiscal row; saveFiscal uses it before the write
// to detect a row and afterwards to learn its id.
QString id_fiscal(db::Connection& c, const QString& employeeId)
{
    db::Query q(c);
    q.sql(QStringLiteral("SELECT id FROM empleados_fiscal WHERE id_empleado = :e"));
    q.param(":e", employeeId);
    q.open();
    return q.eof() ? QString() : q.field("id").str();
}

} // namespace

std::optional<FiscalData> readFiscal(db::Connection& c, const QString& employeeId)
{
    db::Query q(c);
    q.sql(QStringLiteral("SELECT id, %1 FROM empleados_fiscal WHERE id_empleado = :e").arg(kFiscal));
    q.param(":e", employeeId);
    q.open();
    if (q.eof()) return std::nullopt;
    // Filled by position, so the order must follow the members of FiscalData. They are all
    // QString, and a swapped pair would compile without complaint.
    return FiscalData{
        q.field("id").str(),      q.field("nombre_fiscal").str(), q.field("rfc").str(),     q.field("calle").str(),
        q.field("num_int").str(), q.field("num_ext").str(),       q.field("colonia").str(), q.field("cp").str(),
        q.field("estado").str(),  q.field("municipio").str(),     q.field("pais").str()};
}

FiscalSave saveFiscal(db::Connection& c, const QString& employeeId, FiscalData& d)
{
    // Has to be read before the write, since afterwards a row exists in either case and Inserted
    // could not be told from Updated.
    const bool habia = !id_fiscal(c, employeeId).isEmpty();
    // The unique key on id_empleado makes a second save, or two workstations
    // saving at once, update the one row.
    db::Query q(c);
    // VALUES(column) refers to the value the insert would have stored, so the update half needs no
    // further parameters.
    q.sql(QStringLiteral("INSERT INTO empleados_fiscal (id_empleado, %1) VALUES (:e, :nombre_fiscal, :rfc, :calle, "
                         ":num_int, :num_ext, :colonia, :cp, :estado, :municipio, :pais) ON DUPLICATE KEY UPDATE "
                         "nombre_fiscal = VALUES(nombre_fiscal), rfc = VALUES(rfc), calle = VALUES(calle), "
                         "num_int = VALUES(num_int), num_ext = VALUES(num_ext), colonia = VALUES(colonia), "
                         "cp = VALUES(cp), estado = VALUES(estado), municipio = VALUES(municipio), "
                         "pais = VALUES(pais)")
              .arg(kFiscal));
    q.param(":e", employeeId);
    bindFiscal(q, d);
    q.exec();
    // Reading the id back by employee works for both outcomes, whereas a last-insert id is meant
    // for a newly inserted row.
    d.id = id_fiscal(c, employeeId);
    return habia ? FiscalSave::Updated : FiscalSave::Inserted;
}

std::vector<Event> events(db::Connection& c, const QString& employeeId)
{
    db::Query q(c);
    q.sql(QStringLiteral("SELECT id, fecha_registro, ciclo_escolar, actividad, detalles FROM hoja_servicio "
                         "WHERE id_empleado = :e ORDER BY id DESC"));
    q.param(":e", employeeId);
    q.open();
    std::vector<Event> v;
    for (; !q.eof(); q.next())
        v.push_back({q.field("id").str(), q.field("fecha_registro").date(), q.field("ciclo_escolar").str(),
                     q.field("actividad").str(), q.field("detalles").str()});
    return v;
}

// The separator 0x1f is a control character not normally typed, so the field limits stay visible:
// actividad "ab" with detalles "c" gives a different text from "a" with "bc". An invalid date
// contributes an empty part.
QString content(const QString& employeeId, const Event& e)
{
    return QStringList{employeeId, e.fecha.toString(Qt::ISODate), e.ciclo, e.actividad, e.detalles}.join(QChar(0x1f));
}

// An empty e.id selects the insert, any other the update; the token matters only for the insert.
void saveEventEntry(db::Connection& c, const QString& employeeId, const Event& e, const QString& token)
{
    db::Query q(c);
    // Shared by both statements, which use the same five names. It must run after q.sql() has set
    // the text the parameters belong to.
    const auto bind = [&] {
        q.param(":e", employeeId);
        q.param(":f", e.fecha.isValid() ? db::Value(e.fecha) : db::Value());
        q.param(":c", e.ciclo);
        q.param(":a", e.actividad);
        q.param(":d", e.detalles);
    };
    if (e.id.isEmpty()) {
        db::insertOnce(c, token, QStringLiteral("hoja_servicio"), [&](db::Connection&) -> qint64 {
            q.sql(QStringLiteral(
                "INSERT INTO hoja_servicio (id_empleado, fecha_registro, ciclo_escolar, actividad, detalles) "
                "VALUES (:e, :f, :c, :a, :d)"));
            bind();
            q.exec();
            // The new row's key is handed to db::insertOnce as the result of the insert.
            return qint64(q.lastInsertId());
        });
        return;
    }
    // The condition on id_empleado means an id belonging to another employee matches no row.
    q.sql(QStringLiteral("UPDATE hoja_servicio SET fecha_registro = :f, ciclo_escolar = :c, actividad = :a, "
                         "detalles = :d WHERE id = :id AND id_empleado = :e"));
    q.param(":id", e.id);
    bind();
    q.exec();
}

QStringList cycleGroups(db::Connection& c, const QString& employeeId, const QString& cycle)
{
    db::Query q(c);
    // DISTINCT folds several assignments of the teacher to the same group into one line. The LEFT
    // JOINs keep a group whose grade or level is not found, with those fields null; a missing
    // grade also leaves the level null, as the level is reached through it. The ids are selected
    // because the ordering uses them.
    q.sql(QStringLiteral(
        "SELECT DISTINCT g.idgrupos, g.grupo, gr.idgrados, gr.descripcion AS grado, n.idniveles, n.descripcion AS nivel "
        "FROM relacion_maestros_grupo r JOIN grupos g ON g.idgrupos = r.id_grupo "
        "LEFT JOIN grados gr ON gr.idgrados = g.clave_grado LEFT JOIN niveles n ON n.idniveles = gr.clave_nivel "
        "WHERE r.id_maestro = :e AND r.ciclo_escolar = :c ORDER BY n.idniveles, gr.idgrados, g.idgrupos"));
    q.param(":e", employeeId);
    q.param(":c", cycle);
    q.open();
    QStringList v;
    for (; !q.eof(); q.next())
        v << assignments::groupText(q.field("grado").str(), q.field("grupo").str(), q.field("nivel").str());
    return v;
}

// Kind 2 is the teacher. A mailbox already present is shown as saved for either sort of employee,
// but only a teacher without one gets a proposed account and the button enabled.
MailboxState mailboxState(int kind, bool mail)
{
    if (kind != 2)
        return mail ? MailboxState{true, false, false, QStringLiteral("No es maestro pero tiene correo.")}
                    : MailboxState{false, false, false,
                                   QStringLiteral("Imposible crear correo por no ser empleado tipo maestro.")};
    return mail ? MailboxState{true, false, false, QStringLiteral("Maestro con correo.")}
                : MailboxState{false, true, true, QStringLiteral("Maestro sin correo.")};
}

QString proposedUser(const QString& homoclave, const QString& rfc, const QString& id)
{
    // The id keeps apart two employees whose RFCs begin with the same four characters. An RFC
    // shorter than four is used whole, and an empty one leaves just the code, the hyphen and the
    // id.
    return homoclave.toLower() + QLatin1Char('-') + rfc.left(4).toLower() + id;
}

void saveMailbox(db::Connection& c, const QString& employeeId, const QString& user, const QString& password)
{
    db::Query q(c);
    // User, password and the correo mark change in one statement, so the mark is not set without
    // the account it announces.
    q.sql(QStringLiteral("UPDATE empleados SET usuario = :u, password = :p, correo = 1 WHERE id = :id"));
    q.param(":u", user);
    q.param(":p", password);
    q.param(":id", employeeId);
    q.exec();
}

} // namespace academics::employees
