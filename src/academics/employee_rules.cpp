/*
 * Decides whether an employee may be added or changed, and writes the row when nothing stands in
 * the way. Both add and update first pass the data through normalise, then through review, and go
 * on to checks against the database before the write. A refusal comes back as a Rejection carrying
 * the message and, for many, the tab and field to go to; std::nullopt means the row was written.
 * Adds run in a transaction and take turns on a shared row, so that the duplicate checks and the
 * insert belong together. The column list and its bindings serve both writes and have to be kept
 * in step.
 */
#include "academics/employee_rules.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/retry.h"

namespace academics::employees {

namespace {

// Builds the common form of refusal. Without a tab and field it concerns the record as a whole, as
// with a repeated RFC.
Rejection employeeRuleNotice(const QString& m, Tab p = Tab::NoTab, const QString& field = {})
{
    return {m, {}, Box::Notice, p, field};
}

// "0", "00", "0.00" and empty are no hours and no pay.
bool noValue(const QString& t)
{
    const std::optional<platform::Money> m = platform::Money::parse(t);
    // Text that Money cannot parse counts as no value as well, so it is refused along with zero
    // where hours and pay are required.
    return !m || m->isZero();
}

// Used both for the 40-hour limit and for the stored value, so the number checked is the number
// written. Empty text gives 0.
int hoursOf(const QString& t) { return t.trimmed().toInt(); }

// The adds of a school take turns on a row they all write: the "Empleados"
// row of docfolios, made on the first add. A named lock or a read lock would
// keep them apart on one server only; a written row is what a cluster's
// certification sees too, so of two adds at once on two servers one is run
// again and then finds the other's row.
void newEmployeeShift(db::Connection& c)
{
    db::Query q(c);
    // Adding one changes the row on every turn. IFNULL is needed because NULL + 1 stays NULL in
    // SQL, which would leave the row unchanged; with it a NULL folio becomes 1.
    q.sql(QStringLiteral("INSERT INTO docfolios (documento, folio) VALUES ('Empleados', 1) "
                         "ON DUPLICATE KEY UPDATE folio = IFNULL(folio, 0) + 1"));
    q.exec();
}

// The column name is placed directly in the SQL text, so it has to be a fixed name from the code,
// as in add; only the value is bound.
bool employeeExists(db::Connection& c, const QString& column, const QString& value)
{
    db::Query q(c);
    q.sql(QStringLiteral("SELECT 1 FROM empleados WHERE %1 = :v LIMIT 1").arg(column));
    q.param(":v", value);
    q.open();
    return !q.eof();
}

// Fills every placeholder of kEmployeeRuleColumns, so a column added there needs its line here.
// The extra parameters of update (:prof, :egr, :est, :id) are bound by update itself.
void bindEmployeeRules(db::Query& q, const Employee& e)
{
    q.param(":clave", e.clave);
    q.param(":tipo", e.tipo);
    q.param(":hon", e.honorarios ? 1 : 0);
    q.param(":nombre", e.nombre);
    q.param(":paterno", e.paternal);
    q.param(":materno", e.maternal);
    q.param(":rfc", e.rfc);
    q.param(":curp", e.curp);
    q.param(":imss", e.imss);
    q.param(":checador", e.id_checador);
    q.param(":status", e.alta ? 1 : 0);
    q.param(":ingreso", e.ingreso.isValid() ? db::Value(e.ingreso) : db::Value());
    // A leaving date is stored only for an employee who is not active, even if the record still
    // carries one.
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
    q.param(":horas", hoursOf(e.horas));
    q.param(":costo", platform::Money::parseOr0(e.cost));
    q.param(":hr", e.clave_hr);
}

// Written as assignments because MySQL accepts the SET form for INSERT as well as UPDATE, which
// lets add and update share one text.
const QString kEmployeeRuleColumns = QStringLiteral(
    "clave = :clave, tipo_empleado = :tipo, honorarios = :hon, nombre = :nombre, ap_paterno = :paterno, "
    "ap_materno = :materno, rfc = :rfc, curp = :curp, imss = :imss, id_checador = :checador, status = :status, "
    "ingreso = :ingreso, baja = :baja, direccion = :direccion, cp = :cp, estado = :estado, ciudad = :ciudad, "
    "tel_casa = :tel, celular = :cel, email = :email, fecha_nac = :nac, sexo = :sexo, edo_civil = :civil, "
    "tipo_sangre = :sangre, ocupacion = :ocupacion, observaciones = :obs, cedula_profesional = :cedula, "
    "horas_contratadas = :horas, costo_hora = :costo, clave_hr = :hr");

} // namespace

// For kinds 1, 2 and 3 this is the exact opposite of isFeePaid: kind 1 needs a code, kind 3 is
// paid by fee, and kind 2 goes by the flag. Any other kind gives false in both.
bool askPassword(int kind, bool feePaid) { return kind == 1 || (kind == 2 && !feePaid); }

bool isFeePaid(int kind, bool feePaid) { return kind == 3 || (kind == 2 && feePaid); }

// Returns the first refusal found, so the order of the tests decides which message appears when
// several fields are wrong. It does not touch the database itself; the clock number test goes
// through the function passed in and is skipped when that is empty. A kind 2 employee paid by fee,
// for example, may leave clave and imss blank but must have hours and a cost.
std::optional<Rejection> review(const Employee& e, Operation op, const std::function<bool(const QString&)>& clockUsed)
{
    const Tab one = Tab::EmployeeData;
    const bool code = askPassword(e.tipo, e.honorarios);
    if (code && e.clave.trimmed().isEmpty())
        return employeeRuleNotice(QStringLiteral("Favor de capturar la clave."), one, "tClave");
    if (e.nombre.trimmed().isEmpty())
        return employeeRuleNotice(QStringLiteral("Favor de capturar el nombre."), one, "tNombre");
    if (e.paternal.trimmed().isEmpty())
        return employeeRuleNotice(QStringLiteral("Favor de capturar el apellido paterno."), one, "tPaterno");
    if (e.rfc.trimmed().isEmpty()) return employeeRuleNotice(QStringLiteral("Favor de capturar el RFC."), one, "tRfc");
    if (e.curp.trimmed().isEmpty())
        return employeeRuleNotice(QStringLiteral("Favor de capturar el CURP."), one, "tCurp");
    if (code && e.imss.trimmed().isEmpty())
        return employeeRuleNotice(QStringLiteral("Favor de capturar el número de afiliación."), one, "tImss");
    // The schedule and clock number tests apply to adds alone, so update can call review without a
    // clockUsed function.
    if (op == Operation::Alta) {
        if (e.tipo == 1 && e.clave_hr.isEmpty())
            return Rejection{QStringLiteral("Selecciona el horario del empleado"),
                             QStringLiteral("Aviso - Nubra"),
                             Box::Information,
                             Tab::NoTab,
                             {}};
        const QString checador = e.id_checador.trimmed();
        if (!checador.isEmpty() && clockUsed && clockUsed(checador))
            return Rejection{QStringLiteral("Ya esta asignado ese ID Checador a otro empleado"),
                             QStringLiteral("Nubra - Aviso"),
                             Box::Information,
                             Tab::NoTab,
                             {}};
    }
    // Exactly 40 is accepted, 41 is refused. For an add without fees, normalise has already set
    // the hours to "0", so this cannot stop it.
    if (hoursOf(e.horas) > 40)
        return employeeRuleNotice(QStringLiteral("No se pueden asignar más de 40 horas."), one, "tHoras");
    // "SELECCIONAR" is treated as the list's unchosen entry, equal to an empty state.
    if (e.estado.isEmpty() || e.estado == QLatin1String("SELECCIONAR"))
        return employeeRuleNotice(QStringLiteral("Favor de seleccionar el Estado."), Tab::PersonalData, "cmbEdo");
    // One of the two numbers is enough; the refusal appears only when both are blank.
    if (e.tel_casa.trimmed().isEmpty() && e.celular.trimmed().isEmpty())
        return employeeRuleNotice(QStringLiteral("Favor de capturar algún teléfono o celular."), Tab::PersonalData,
                                  "tTel");
    if (isFeePaid(e.tipo, e.honorarios) && (noValue(e.horas) || noValue(e.cost)))
        return employeeRuleNotice(QStringLiteral("Favor de capturar las horas contratadas y el costo por hora"), one);
    return std::nullopt;
}

// Works on its own copy and returns it, leaving the caller's data as it was. It runs before review
// so that the rules judge the values that will be stored.
Employee normalise(Employee e, Operation op)
{
    // Settles the flag from the kind: kind 3 becomes true and kind 1 false whatever was given, and
    // kind 2 keeps its own. The steps below rely on the settled value.
    e.honorarios = isFeePaid(e.tipo, e.honorarios);
    if (op == Operation::Alta) {
        // Only an add blanks the fields its kind does not use. On a change, clave, horas and cost
        // stay as given.
        if (!askPassword(e.tipo, e.honorarios)) e.clave.clear();
        if (!e.honorarios) {
            e.horas = QStringLiteral("0");
            e.cost = QStringLiteral("0");
        }
    }
    // A schedule belongs to kind 1 alone, so changing an employee to another kind drops it.
    if (e.tipo != 1) e.clave_hr.clear();
    if (e.alta) e.baja = QDate();
    e.id_checador = e.id_checador.trimmed();
    return e;
}

std::optional<Rejection> add(db::Connection& c, const Employee& datum, qint64* id)
{
    const Employee e = normalise(datum);
    // Read committed: once its turn comes, the checks see the add that had it.
    return db::inTransaction(
        c,
        [&](db::Transaction& t) -> std::optional<Rejection> {
            // Comes first because the checks below only hold if no other add can insert between
            // them and the INSERT.
            newEmployeeShift(c);
            if (auto r = review(e, Operation::Alta,
                                [&](const QString& v) { return employeeExists(c, QStringLiteral("id_checador"), v); }))
                return r;
            // A kind without a code has an empty clave, which several employees may share, so the
            // duplicate test is limited to those that need one.
            if (askPassword(e.tipo, e.honorarios) && !e.clave.isEmpty()
                && employeeExists(c, QStringLiteral("clave"), e.clave))
                return employeeRuleNotice(QStringLiteral("Ya existe un usuario con esta clave."));
            if (employeeExists(c, QStringLiteral("rfc"), e.rfc))
                return employeeRuleNotice(QStringLiteral("Ya existe un usuario con este RFC."));
            db::Query q(c);
            q.sql(QStringLiteral("INSERT INTO empleados SET ") + kEmployeeRuleColumns);
            bindEmployeeRules(q, e);
            q.exec();
            // Set before the commit, so the caller should use *id only once add has returned
            // std::nullopt. If the transaction is run again, the later key replaces the earlier
            // one.
            if (id) *id = qint64(q.lastInsertId());
            // The refusals above return without reaching this commit, which is the only one here.
            t.commit();
            return std::nullopt;
        },
        db::Isolation::ReadCommitted);
}

// Tells whether a change must be refused because the employee still has subjects or groups
// assigned. Two changes count: an active employee becoming inactive, and kind 2 or 3 becoming kind
// 1. Going from 2 to 3 while active returns false without a query. savedType and insertSaved must
// describe the stored row, not the edited one.
bool lockedChange(db::Connection& c, const QString& id, int savedType, bool insertSaved, const Employee& e)
{
    const bool toDropped = insertSaved && !e.alta;
    const bool toAdministrative = (savedType == 2 || savedType == 3) && e.tipo == 1;
    if (!toDropped && !toAdministrative) return false;
    db::Query q(c);
    q.sql(QStringLiteral("SELECT EXISTS (SELECT 1 FROM relacion_maestros_asignaturas WHERE id_maestro = :a) "
                         "OR EXISTS (SELECT 1 FROM relacion_maestros_grupo WHERE id_maestro = :b) AS hay"));
    q.param(":a", id);
    q.param(":b", id);
    q.open();
    // A SELECT of EXISTS without a table always gives one row holding 0 or 1, so no eof test is
    // needed.
    return q.field("hay").integer() != 0;
}

std::optional<Rejection> update(db::Connection& c, const QString& id, const Employee& datum, int savedType,
                                bool insertSaved)
{
    const Employee e = normalise(datum, Operation::Change);
    // The rules that need only the data come first; the assignments are looked up in the database
    // once those have passed.
    if (auto r = review(e, Operation::Change)) return r;
    if (lockedChange(c, id, savedType, insertSaved, e)) return employeeRuleNotice(kAssigned);
    db::Query q(c);
    // These three columns are written only on a change; the INSERT in add leaves them to the
    // table's defaults.
    q.sql(QStringLiteral("UPDATE empleados SET ") + kEmployeeRuleColumns
          + QStringLiteral(", profesion = :prof, egresado = :egr, estudios = :est WHERE id = :id"));
    bindEmployeeRules(q, e);
    q.param(":prof", e.profesion);
    q.param(":egr", e.egresado);
    q.param(":est", e.estudios);
    q.param(":id", id);
    q.exec();
    return std::nullopt;
}

} // namespace academics::employees
