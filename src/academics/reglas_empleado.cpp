/*
 * Decides whether an employee record may be saved and writes it to the empleados table. Both saves
 * take the same path: normaliza brings the record into a consistent state, revisa returns the
 * first refusal it finds, and only a record without one reaches the SQL. agrega checks and writes
 * inside one transaction, because it also looks for repeated values in other rows. actualiza
 * instead asks cambio_bloqueado whether the person still has teaching assignments. A returned
 * Rechazo means the employee was not written.
 */
#include "academics/reglas_empleado.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/retry.h"

namespace academics::empleados {

namespace {

Rechazo avisoReglasEmpleado(const QString& m, Pestana p = Pestana::Ninguna, const QString& campo = {})
{
    return {m, {}, ui::Icon::None, p, campo};
}

// "0", "00", "0.00" and empty are no hours and no pay.
bool sin_valor(const QString& t)
{
    // Text that does not parse counts as no value too, the same as zero.
    const std::optional<Money> m = Money::parse(t);
    return !m || m->isZero();
}

// toInt gives 0 for empty text and for text that is not a whole number.
int horas_de(const QString& t) { return t.trimmed().toInt(); }

// The adds of a school take turns on a row they all write: the "Empleados"
// row of docfolios, made on the first add. A named lock or a read lock would
// keep them apart on one server only; a written row is what a cluster's
// certification sees too, so of two adds at once on two servers one is run
// again and then finds the other's row.
void turnoAltaEmpleado(db::Connection& c)
{
    db::Query q(c);
    // IFNULL is needed because NULL + 1 stays NULL in SQL, so a row with a null folio would never
    // change. A folio of 4 becomes 5, and the lock this write takes is held until the transaction
    // ends.
    q.sql(QStringLiteral("INSERT INTO docfolios (documento, folio) VALUES ('Empleados', 1) "
                         "ON DUPLICATE KEY UPDATE folio = IFNULL(folio, 0) + 1"));
    q.exec();
}

bool existeReglasEmpleado(db::Connection& c, const QString& columna, const QString& valor)
{
    db::Query q(c);
    // A column name cannot be bound, so it is pasted into the SQL and callers must pass fixed
    // names only, as agrega does. The value itself is bound.
    q.sql(QStringLiteral("SELECT 1 FROM empleados WHERE %1 = :v LIMIT 1").arg(columna));
    q.param(":v", valor);
    q.open();
    return !q.eof();
}

// Binds the placeholders of kColumnasReglasEmpleado, so a column added there needs its param here.
// Invalid dates are bound as an empty db::Value. The placeholders for profesion, egresado and
// estudios belong to actualiza alone and are bound there.
void ligaReglasEmpleado(db::Query& q, const Empleado& e)
{
    q.param(":clave", e.clave);
    q.param(":tipo", e.tipo);
    q.param(":hon", e.honorarios ? 1 : 0);
    q.param(":nombre", e.nombre);
    q.param(":paterno", e.paterno);
    q.param(":materno", e.materno);
    q.param(":rfc", e.rfc);
    q.param(":curp", e.curp);
    q.param(":imss", e.imss);
    q.param(":checador", e.id_checador);
    q.param(":status", e.alta ? 1 : 0);
    q.param(":ingreso", e.ingreso.isValid() ? db::Value(e.ingreso) : db::Value());
    // The date is stored only while alta is false; for an active employee it is dropped even if
    // one was given.
    q.param(":baja", !e.alta && e.baja.isValid() ? db::Value(e.baja) : db::Value());
    q.param(":direccion", e.direccion);
    q.param(":cp", e.cp);
    q.param(":estado", e.estado);
    q.param(":ciudad", e.ciudad);
    q.param(":tel", e.tel_casa);
    q.param(":cel", e.celular);
    q.param(":email", e.email);
    q.param(":nac", e.fecha_nac.isValid() ? db::Value(e.fecha_nac) : db::Value());
    q.param(":sexo", e.sexo);
    q.param(":civil", e.edo_civil);
    q.param(":sangre", e.tipo_sangre);
    q.param(":ocupacion", e.ocupacion);
    q.param(":obs", e.observaciones);
    q.param(":cedula", e.cedula_profesional);
    q.param(":horas", horas_de(e.horas));
    q.param(":costo", Money::parseOr0(e.costo));
    q.param(":hr", e.clave_hr);
}

// MySQL takes the same assignment list in INSERT ... SET and UPDATE ... SET, so sharing it keeps
// both saves writing the same columns.
const QString kColumnasReglasEmpleado = QStringLiteral(
    "clave = :clave, tipo_empleado = :tipo, honorarios = :hon, nombre = :nombre, ap_paterno = :paterno, "
    "ap_materno = :materno, rfc = :rfc, curp = :curp, imss = :imss, id_checador = :checador, status = :status, "
    "ingreso = :ingreso, baja = :baja, direccion = :direccion, cp = :cp, estado = :estado, ciudad = :ciudad, "
    "tel_casa = :tel, celular = :cel, email = :email, fecha_nac = :nac, sexo = :sexo, edo_civil = :civil, "
    "tipo_sangre = :sangre, ocupacion = :ocupacion, observaciones = :obs, cedula_profesional = :cedula, "
    "horas_contratadas = :horas, costo_hora = :costo, clave_hr = :hr");

} // namespace

// For types 1 to 3 this is the exact opposite of es_honorarios: type 2 with the flag set needs no
// clave, type 2 without it does. For any other type both return false.
bool pide_clave(int tipo, bool honorarios) { return tipo == 1 || (tipo == 2 && !honorarios); }

// The flag decides for type 2 only: type 3 counts as honorarios whatever it says, and type 1 does
// not.
bool es_honorarios(int tipo, bool honorarios) { return tipo == 3 || (tipo == 2 && honorarios); }

// The tests run in a fixed order and the first failure is returned, so the user meets one message
// at a time. checadorUsado may be an empty function; it is called only on an add and only with a
// trimmed, non-empty value.
std::optional<Rechazo> revisa(const Empleado& e, Operacion op, const std::function<bool(const QString&)>& checadorUsado)
{
    const Pestana uno = Pestana::DatosEmpleado;
    // One condition makes both the clave and the imss number compulsory, so they can be left empty
    // together.
    const bool clave = pide_clave(e.tipo, e.honorarios);
    if (clave && e.clave.trimmed().isEmpty()) return avisoReglasEmpleado(QStringLiteral("Favor de capturar la clave."), uno, "tClave");
    if (e.nombre.trimmed().isEmpty()) return avisoReglasEmpleado(QStringLiteral("Favor de capturar el nombre."), uno, "tNombre");
    if (e.paterno.trimmed().isEmpty())
        return avisoReglasEmpleado(QStringLiteral("Favor de capturar el apellido paterno."), uno, "tPaterno");
    if (e.rfc.trimmed().isEmpty()) return avisoReglasEmpleado(QStringLiteral("Favor de capturar el RFC."), uno, "tRfc");
    if (e.curp.trimmed().isEmpty()) return avisoReglasEmpleado(QStringLiteral("Favor de capturar el CURP."), uno, "tCurp");
    if (clave && e.imss.trimmed().isEmpty())
        return avisoReglasEmpleado(QStringLiteral("Favor de capturar el número de afiliación."), uno, "tImss");
    if (op == Operacion::Alta) {
        if (e.tipo == 1 && e.clave_hr.isEmpty())
            return Rechazo{QStringLiteral("Selecciona el horario del empleado"), QStringLiteral("Aviso - Nubra"),
                           ui::Icon::Information, Pestana::Ninguna, {}};
        const QString checador = e.id_checador.trimmed();
        if (!checador.isEmpty() && checadorUsado && checadorUsado(checador))
            return Rechazo{QStringLiteral("Ya esta asignado ese ID Checador a otro empleado"),
                           QStringLiteral("Nubra - Aviso"), ui::Icon::Information, Pestana::Ninguna, {}};
    }
    // 40 passes and 41 is refused, for every type and for both operations.
    if (horas_de(e.horas) > 40) return avisoReglasEmpleado(QStringLiteral("No se pueden asignar más de 40 horas."), uno, "tHoras");
    if (e.estado.isEmpty() || e.estado == QLatin1String("SELECCIONAR"))
        return avisoReglasEmpleado(QStringLiteral("Favor de seleccionar el Estado."), Pestana::DatosPersonales, "cmbEdo");
    if (e.tel_casa.trimmed().isEmpty() && e.celular.trimmed().isEmpty())
        return avisoReglasEmpleado(QStringLiteral("Favor de capturar algún teléfono o celular."), Pestana::DatosPersonales, "tTel");
    if (es_honorarios(e.tipo, e.honorarios) && (sin_valor(e.horas) || sin_valor(e.costo)))
        return avisoReglasEmpleado(QStringLiteral("Favor de capturar las horas contratadas y el costo por hora"), uno);
    return std::nullopt;
}

Empleado normaliza(Empleado e, Operacion op)
{
    // Comes first because the steps below read the settled flag. Type 3 becomes true and type 1
    // false, and pide_clave and es_honorarios still answer as they did before.
    e.honorarios = es_honorarios(e.tipo, e.honorarios);
    // A change keeps the clave, hours and cost it was given, even when the type does not ask for
    // them.
    if (op == Operacion::Alta) {
        if (!pide_clave(e.tipo, e.honorarios)) e.clave.clear();
        if (!e.honorarios) {
            e.horas = QStringLiteral("0");
            e.costo = QStringLiteral("0");
        }
    }
    // Only type 1 keeps a schedule, the type for which revisa demands one on an add.
    if (e.tipo != 1) e.clave_hr.clear();
    if (e.alta) e.baja = QDate();
    e.id_checador = e.id_checador.trimmed();
    return e;
}

std::optional<Rechazo> agrega(db::Connection& c, const Empleado& dato, qint64* id)
{
    const Empleado e = normaliza(dato);
    // Read committed: once its turn comes, the checks see the add that had it.
    return db::inTransaction(
        c,
        [&](db::Transaction& t) -> std::optional<Rechazo> {
            // Has to precede the checks. A second add waits here until the first ends, and its
            // queries then see the row just committed; with the checks first, both could pass with
            // the same RFC.
            turnoAltaEmpleado(c);
            if (auto r = revisa(e, Operacion::Alta,
                                [&](const QString& v) { return existeReglasEmpleado(c, QStringLiteral("id_checador"), v); }))
                return r;
            // Employees who need no clave are stored with an empty one, so only a required clave
            // is compared with other rows.
            if (pide_clave(e.tipo, e.honorarios) && !e.clave.isEmpty() && existeReglasEmpleado(c, QStringLiteral("clave"), e.clave))
                return avisoReglasEmpleado(QStringLiteral("Ya existe un usuario con esta clave."));
            if (existeReglasEmpleado(c, QStringLiteral("rfc"), e.rfc))
                return avisoReglasEmpleado(QStringLiteral("Ya existe un usuario con este RFC."));
            db::Query q(c);
            q.sql(QStringLiteral("INSERT INTO empleados SET ") + kColumnasReglasEmpleado);
            ligaReglasEmpleado(q, e);
            q.exec();
            // A caller that does not need the key may pass null. The key is written before the
            // commit, so it counts only once agrega has returned without a refusal.
            if (id) *id = qint64(q.lastInsertId());
            t.commit();
            return std::nullopt;
        },
        db::Isolation::ReadCommitted);
}

// Only two changes can be blocked: from active to inactive, and from type 2 or 3 to type 1. Any
// other change returns false without a query. The stored type and state come from the caller,
// since e already holds the new ones.
bool cambio_bloqueado(db::Connection& c, const QString& id, int tipoGuardado, bool altaGuardada, const Empleado& e)
{
    const bool aBaja = altaGuardada && !e.alta;
    const bool aAdministrativo = (tipoGuardado == 2 || tipoGuardado == 3) && e.tipo == 1;
    if (!aBaja && !aAdministrativo) return false;
    db::Query q(c);
    // A row in either table is enough to block. The same id is bound under two names, one for each
    // subquery.
    q.sql(QStringLiteral("SELECT EXISTS (SELECT 1 FROM relacion_maestros_asignaturas WHERE id_maestro = :a) "
                         "OR EXISTS (SELECT 1 FROM relacion_maestros_grupo WHERE id_maestro = :b) AS hay"));
    q.param(":a", id);
    q.param(":b", id);
    q.open();
    return q.field("hay").integer() != 0;
}

std::optional<Rechazo> actualiza(db::Connection& c, const QString& id, const Empleado& dato, int tipoGuardado,
                                 bool altaGuardada)
{
    const Empleado e = normaliza(dato, Operacion::Cambio);
    if (auto r = revisa(e, Operacion::Cambio)) return r;
    // Asked after revisa, so an incomplete form is refused without querying the assignments.
    if (cambio_bloqueado(c, id, tipoGuardado, altaGuardada, e)) return avisoReglasEmpleado(kAsignado);
    db::Query q(c);
    q.sql(QStringLiteral("UPDATE empleados SET ") + kColumnasReglasEmpleado +
          QStringLiteral(", profesion = :prof, egresado = :egr, estudios = :est WHERE id = :id"));
    ligaReglasEmpleado(q, e);
    q.param(":prof", e.profesion);
    q.param(":egr", e.egresado);
    q.param(":est", e.estudios);
    q.param(":id", id);
    q.exec();
    return std::nullopt;
}

} // namespace academics::empleados
