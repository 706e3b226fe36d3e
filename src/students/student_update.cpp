#include "students/student_update.h"
#include "core/ledger_rules.h"
#include "core/validation.h"
#include "platform/db/error.h"
#include "platform/db/retry.h"
#include "platform/money.h"
#include "students/documents.h"
#include "students/student_rules.h"
#include <QHash>
#include <algorithm>
#include <vector>

namespace {

const QString kCurpTaken = QStringLiteral("La CURP ya fue registrada");

// The student's row as it was before this update.
struct Saved {
    bool exists = false;
    QString status, tipo_insc, aut_beca_sep, id_nivel, id_grado, id_grupo, id_papa, ciclo_escolar;
    QDate fecha_nacimiento;
    bool comedor = false;
    QDate fecha_comedor;
};

Saved readSaved(db::Query& q, const QString& enrolment)
{
    // Locked until the update commits: two workstations update one student in turn.
    q.sql(QStringLiteral("SELECT status, tipo_insc, aut_beca_sep, id_nivel, id_grado, id_grupo, id_papa, "
                         "ciclo_escolar, fecha_nacimiento, comedor, fecha_comedor FROM alumnos "
                         "WHERE matricula = :m FOR UPDATE"));
    q.param(":m", enrolment);
    q.open();
    Saved g;
    if (!q.eof()) {
        g.exists = true;
        g.status = q.field("status").str();
        g.tipo_insc = q.field("tipo_insc").str();
        g.aut_beca_sep = q.field("aut_beca_sep").str();
        g.id_nivel = q.field("id_nivel").str();
        g.id_grado = q.field("id_grado").str();
        g.id_grupo = q.field("id_grupo").str();
        g.id_papa = q.field("id_papa").str();
        g.ciclo_escolar = q.field("ciclo_escolar").str();
        g.fecha_nacimiento = q.field("fecha_nacimiento").date();
        g.comedor = q.field("comedor").integer() == 1;
        g.fecha_comedor = q.field("fecha_comedor").date();
    }
    q.close();
    return g;
}

std::optional<students::Rejection> checkCurp(db::Query& q, const students::StudentCapture& c)
{
    q.sql(QStringLiteral("SELECT matricula, curp, apellidop, apellidom, nombres FROM alumnos WHERE curp = :c"));
    q.param(":c", c.curp);
    q.open();
    std::optional<students::Rejection> r;
    for (; !q.eof() && !r; q.next()) {
        if (q.field("matricula").str() == c.matricula.trimmed()) continue;
        if (q.field("curp").str().trimmed().compare(kForeignCurp, Qt::CaseInsensitive) != 0)
            r = students::Rejection{kCurpTaken, 0, QStringLiteral("tcurp")};
        else if (q.field("apellidop").str() == c.apellidop && q.field("apellidom").str() == c.apellidom
                 && q.field("nombres").str() == c.nombres)
            r = students::Rejection{QStringLiteral("El Alumno ya fue dado de alta, Los nombres y apellidos ya existen"),
                                    0, QStringLiteral("tapellidop")};
    }
    q.close();
    return r;
}

std::optional<students::Rejection> checkSavings(const students::StudentCapture& c)
{
    if (!c.ahorro) return std::nullopt;
    if (c.banco_ahorro.isEmpty())
        return students::Rejection{QStringLiteral("Debe seleccionar banco de ahorrro"), 6,
                                   QStringLiteral("Comboahorro")};
    if (core::isBlank(c.clabe_ahorro))
        return students::Rejection{QStringLiteral("La clabe interbancaria del ahorro no puede estar vacia"), 6,
                                   QStringLiteral("tahorroclabe")};
    if (c.clabe_ahorro.trimmed().size() != 18)
        return students::Rejection{
            QStringLiteral("La longitud de la clabe interbancaria del ahorro debe de ser 18 digitos"), 6,
            QStringLiteral("tahorroclabe")};
    if (core::isBlank(c.titular_ahorro))
        return students::Rejection{QStringLiteral("El titular de la cuenta de ahorro no puede estar vacio"), 6,
                                   QStringLiteral("ttitular_cuenta")};
    return std::nullopt;
}

void insertHistory(db::Query& q, const QString& enrolment, const QString& status, const QDate& date,
                   const QString& user, const QString& cycle)
{
    q.sql(QStringLiteral("INSERT INTO historial_insc (matricula_alumno, status, fecha, id_usuario, ciclo_escolar) "
                         "VALUES (:m, :s, :f, :u, :c)"));
    q.param(":m", enrolment);
    q.param(":s", status);
    q.param(":f", date);
    q.param(":u", students::textOrNull(user));
    q.param(":c", cycle);
    q.exec();
}

// Takes the SEP discount off the live "MENSUALIDAD" charges of the cycle:
// discount x plan price (of the charge's own cycle) / 100 off the stored
// charge, so what the generation adjusted (halves, fractions, other
// scholarships) stays. The discount comes only off what is still owed: a
// charge is never priced below what was applied to it, so a paid month keeps
// its price and never turns into a credit. Each charge records the discount
// it actually carries (an amount), and only the difference to the new one is
// taken or given back, so turning the scholarship off and on again discounts
// once. Returns how many of the plan's charges it read.
int repriceMonthlyFees(db::Query& q, const QString& enrolment, const QString& cycle, const QString& levelId,
                       const QString& discount)
{
    const platform::Money newValue = platform::Money::parseOr0(discount); // the percentage, to two decimals
    // The plan prices of the level in that cycle (the first row of a concept).
    q.sql(QStringLiteral("SELECT id_cuotas_concepto, precio FROM relacion_nivel_cuotas_concepto "
                         "WHERE id_nivel = :n AND ciclo_actual = :c ORDER BY id"));
    q.param(":n", students::textOrNull(levelId));
    q.param(":c", cycle);
    q.open();
    QHash<QString, platform::Money> prices;
    for (; !q.eof(); q.next())
        if (!prices.contains(q.field("id_cuotas_concepto").str()))
            prices.insert(q.field("id_cuotas_concepto").str(), q.field("precio").money());
    q.close();
    // The charges are read locked, as they stand now: a payment saved
    // meanwhile on another workstation is waited for and seen, never a
    // snapshot taken before it (which would re-price a paid month below what
    // was paid).
    q.sql(QStringLiteral("SELECT idmov, ec_idconcepto, ec_cargo, aplicado, ec_descuento_sep FROM movimientos_edocuenta "
                         "WHERE ec_matricula = :m AND ec_ciclo_escolar = :c AND status <> 'C' "
                         "AND LEFT(ec_concepto, 11) = 'MENSUALIDAD' ORDER BY ")
          + core::dueOrder() + QStringLiteral(" FOR UPDATE"));
    q.param(":m", enrolment);
    q.param(":c", cycle);
    q.open();
    struct Cargo {
        QString idmov;
        platform::Money cargo, discount;
    };
    std::vector<Cargo> cargos;
    int planCharges = 0;
    for (; !q.eof(); q.next()) {
        const auto price = prices.constFind(q.field("ec_idconcepto").str());
        if (price == prices.constEnd()) continue; // no plan price: not a charge of the plan
        ++planCharges;
        const platform::Money cargo = q.field("ec_cargo").money();
        const platform::Money discountSoFar = q.field("ec_descuento_sep").money();
        const platform::Money goal = price->percentHundredths(newValue.cents());
        platform::Money part = goal - discountSoFar; // negative: a smaller discount gives back
        if (part > platform::Money())
            part = std::min(part, std::max(cargo - q.field("aplicado").money(), platform::Money()));
        if (part.isZero()) continue;
        cargos.push_back({q.field("idmov").str(), cargo - part, discountSoFar + part});
    }
    q.close();
    for (const Cargo& c : cargos) {
        q.sql(QStringLiteral(
            "UPDATE movimientos_edocuenta SET ec_cargo = :cargo, ec_descuento_sep = :d WHERE idmov = :id"));
        q.param(":cargo", c.cargo);
        q.param(":d", c.discount);
        q.param(":id", c.idmov);
        q.exec();
    }
    return planCharges;
}

void setSiblings(db::Query& q, const QString& idPadre, int n)
{
    q.sql(QStringLiteral("UPDATE datos_padres SET hermanos = :h WHERE id = :id"));
    q.param(":h", QString::number(n < 0 ? 0 : n));
    q.param(":id", idPadre.trimmed());
    q.exec();
}

} // namespace

namespace students {

QString saveCycle(const StudentCapture& c)
{
    const QString r = c.ciclo_reinscripcion.trimmed();
    return r.isEmpty() || r == kNoReEnrolmentCycle ? c.ciclo_escolar : r;
}

UpdateResult updateStudent(db::Connection& conn, const StudentCapture& c, const SaveContext& s)
{
    UpdateResult r;
    db::Query q(conn);
    const auto rejection = [&r](Rejection x) {
        r.rejection = std::move(x);
        return r;
    };
    const QString enrolment = c.matricula.trimmed();
    const QString idPadre = c.id_padre.trimmed();

    if (auto x = checkRequired(c, false)) return rejection(*x);
    if (auto x = checkDiscounts(c)) return rejection(*x);
    if (!familyExists(q, idPadre))
        return rejection({QStringLiteral("El Id del Padre de familia no existe"), 1, QStringLiteral("tid_padre")});
    if (auto x = checkCurp(q, c)) return rejection(*x);
    if (c.factura == QLatin1String("SI") && !fiscalCustomerExists(q, c.cliente_fiscal)) {
        Rejection x{QStringLiteral("El Id del Cliente Fiscal no existe"), 2, {}};
        x.activa_cliente_fiscal = true;
        return rejection(x);
    }
    if (auto x = checkSavings(c)) return rejection(*x);
    const QString cycleSaved = saveCycle(c);
    if (!hasFeePlan(q, c.nivel, cycleSaved))
        return rejection({QStringLiteral("Las cuotas del nivel no han sido generadas"), -1, {}});

    // Everything below reads and writes under one transaction, run again
    // whole when another workstation's save met this one on a lock; a refusal
    // from here on rolls back what nothing has written yet.
    const UpdateResult antes = r;
    return db::inTransaction(conn, [&](db::Transaction& tx) -> UpdateResult {
        r = antes;
        const Saved g = readSaved(q, enrolment);

        // Both families are locked, in id order, before anything else is read: the
        // first plain read fixes the transaction's snapshot, and the children
        // counted below must include what a save of a sibling committed while
        // this one waited for the lock. A family deleted since the check above
        // takes no student.
        QStringList families{idPadre};
        if (g.exists && !g.id_papa.isEmpty() && g.id_papa != idPadre) families << g.id_papa;
        std::sort(families.begin(), families.end(),
                  [](const QString& a, const QString& b) { return a.toLongLong() < b.toLongLong(); });
        for (const QString& f : families)
            if (!lockFamily(q, f) && f == idPadre)
                return rejection(
                    {QStringLiteral("El Id del Padre de familia no existe"), 1, QStringLiteral("tid_padre")});

        q.sql(QStringLiteral(
            "SELECT COUNT(*) AS n FROM historial_insc WHERE matricula_alumno = :m AND ciclo_escolar = :c"));
        q.param(":m", enrolment);
        q.param(":c", cycleSaved);
        q.open();
        const bool hasHistory = q.field("n").integer() > 0;
        q.close();
        if (hasHistory) {
            if (g.status == QLatin1String("Baja") && c.status == QLatin1String("Activo"))
                return rejection(
                    {QStringLiteral("El estatus solo puede ser Reactivar"), 0, QStringLiteral("ComboEstatus")});
            if (g.status == QLatin1String("Reactivar") && c.status == QLatin1String("Activo"))
                return rejection({QStringLiteral("El estatus solo puede ser Baja"), 0, QStringLiteral("ComboEstatus")});
        }

        // Group (the grade and level of the group shown), and the age rule when
        // the student takes another group or another birth date.
        r.done.id_grado = c.id_grado;
        r.done.id_nivel = c.id_nivel;
        if (const auto gr = readGroup(q, c.id_grupo)) {
            r.done.id_grado = gr->idgrado;
            r.done.id_nivel = gr->idnivel;
        }
        const QDate birth = fecha_nacimiento(c);
        if (c.id_grupo.trimmed() != g.id_grupo || birth != g.fecha_nacimiento)
            if (auto x = checkAgeOnSave(c, r.done.id_nivel, s.fecha_sistema)) return rejection(*x);

        // Scholarship re-pricing of the enrolment cycle shown.
        if (g.exists && g.aut_beca_sep != c.beca_sep && c.beca_sep == QLatin1String("SI")) {
            r.done.repreciados = repriceMonthlyFees(q, enrolment, c.ciclo_escolar, g.id_nivel, c.descuento_beca);
            if (r.done.repreciados > 0) {
                q.sql(QStringLiteral("CALL calculaEdocta(:m, :c)"));
                q.param(":m", enrolment);
                q.param(":c", c.ciclo_escolar);
                q.exec();
            }
        }

        if (c.factura == QLatin1String("SI")) {
            q.sql(QStringLiteral("UPDATE datos_padres SET pass_fweb = :p WHERE id = :id"));
            q.param(":p", c.pass_fact.trimmed());
            q.param(":id", idPadre);
            q.exec();
        }

        // Enrolment history.
        if (hasHistory) {
            if (g.status != c.status)
                insertHistory(q, enrolment, c.status, c.fecha_inscripcion, s.id_usuario, c.ciclo_escolar);
            if (g.tipo_insc != c.tipo_insc && c.tipo_insc == QStringLiteral("Reinscripción"))
                insertHistory(q, enrolment, c.tipo_insc, c.fecha_reinscripcion, s.id_usuario, cycleSaved);
            // A grade change within the cycle; a change of cycle leaves the ledger's grades alone.
            if (c.ciclo_escolar == g.ciclo_escolar && cycleSaved == g.ciclo_escolar && r.done.id_grado != g.id_grado) {
                q.sql(QStringLiteral("UPDATE movimientos_edocuenta SET ec_grado = :g WHERE ec_matricula = :m "
                                     "AND ec_grado <> 0 AND ec_ciclo_escolar = :c"));
                q.param(":g", textOrNull(r.done.id_grado));
                q.param(":m", enrolment);
                q.param(":c", c.ciclo_escolar);
                q.exec();
            }
        } else {
            insertHistory(q, enrolment, c.status, c.fecha_inscripcion, s.id_usuario, cycleSaved);
        }

        // The old family without the student.
        if (g.exists && g.id_papa != idPadre && !g.id_papa.isEmpty())
            setSiblings(q, g.id_papa,
                        countSiblings(q, g.id_papa, s.ciclo_sesion, "ciclo_reinsc", c.ciclo_reinscripcion, enrolment));

        // Dining: the day it was switched on stays.
        db::Value diningDate;
        if (c.comedor) {
            if (!g.comedor)
                diningDate = s.fecha_sistema;
            else if (g.fecha_comedor.isValid())
                diningDate = g.fecha_comedor;
        }

        const QString reinsc = c.ciclo_reinscripcion == kNoReEnrolmentCycle ? QString() : c.ciclo_reinscripcion;
        q.sql(QStringLiteral(
            "UPDATE alumnos SET referencia = :ref, referencia_libros = :refl, referencia_uniformes = :refu, "
            "apellidop = :apellidop, apellidom = :apellidom, nombres = :nombres, sexo = :sexo, "
            "ciudad_nacimiento = :ciudad, fecha_nacimiento = :nacimiento, curp = :curp, id_nivel = :nivel, "
            "id_grado = :grado, id_grupo = :grupo, ciclo_escolar = :ciclo, ciclo_reinsc = :reinsc, "
            "aut_beca_sep = :beca_sep, aut_beca_emp = :beca_emp, descuento_beca_sep = :desc_sep, "
            "descuento_beca_emp = :desc_emp, descripcion = :descripcion, tipo_insc = :tipo, status = :status, "
            "id_papa = :papa, estancia = :estancia, comedor = :comedor, fecha_comedor = :fecha_comedor, "
            "dias_recargos = :recargos, esc_procedencia = :procedencia, esc_publica = :publica, "
            "ult_promedio = :promedio, fecha_inscripcion = :inscripcion, fecha_reinscripcion = :reinscripcion, "
            "observaciones = :observaciones, factura = :factura, cliente_fiscal = :fiscal, "
            "ahorro_por_transferencia = :ahorro, referencia_ahorro = :clabe, banco_ahorro = :banco, "
            "titular_ahorro = :titular, folio_reloj_checador = :folio, beca_inscripcion = :beca_insc "
            "WHERE matricula = :m"));
        bindStudentData(q, c, birth, reinsc);
        q.param(":ref", c.referencia);
        q.param(":refl", c.referencia_libros);
        q.param(":refu", c.referencia_uniformes);
        q.param(":curp", c.curp);
        q.param(":nivel", textOrNull(r.done.id_nivel));
        q.param(":grado", textOrNull(r.done.id_grado));
        q.param(":ciclo", cycleSaved);
        q.param(":papa", idPadre);
        q.param(":fecha_comedor", diningDate);
        q.param(":recargos", textOrNull(c.dias_recargos));
        q.param(":inscripcion", c.fecha_inscripcion);
        q.param(":reinscripcion", c.fecha_reinscripcion);
        q.param(":ahorro", c.ahorro ? 1 : 0);
        q.param(":clabe", c.clabe_ahorro);
        q.param(":banco", c.banco_ahorro);
        q.param(":titular", c.titular_ahorro);
        q.param(":m", enrolment);
        try {
            q.exec();
        } catch (const db::Error& e) {
            // Another workstation stored the same CURP since the check.
            if (e.isDuplicateKey()) return rejection({kCurpTaken, 0, QStringLiteral("tcurp")});
            throw;
        }

        documents::writeDelivered(q, enrolment, r.done.id_nivel, c.delivered, true);
        if (c.inserta_actualiza_HClinico) c.inserta_actualiza_HClinico(enrolment);

        // Family status: dropped once none of its students is active ("Reactivar" counts as active).
        if (c.status != QLatin1String("Baja")) {
            q.sql(QStringLiteral("UPDATE datos_padres SET estatus = 'Activo' WHERE id = :id"));
            q.param(":id", idPadre);
            q.exec();
        } else {
            // A plain read: the family's lock already orders its saves, and a
            // locking read of the siblings' rows would wait on a sibling's save
            // that itself waits on the family (a deadlock).
            q.sql(QStringLiteral("SELECT 1 FROM alumnos WHERE id_papa = :id AND status <> 'Baja' LIMIT 1"));
            q.param(":id", idPadre);
            q.open();
            const bool remain = !q.eof();
            q.close();
            if (!remain) {
                q.sql(QStringLiteral("UPDATE datos_padres SET estatus = 'Baja' WHERE id = :id"));
                q.param(":id", idPadre);
                q.exec();
            }
        }

        const int siblings = countSiblings(q, idPadre, s.ciclo_sesion, "ciclo_reinsc", c.ciclo_reinscripcion);
        setSiblings(q, idPadre, siblings);
        if (siblings == 1) markRaffle(q, enrolment, s.ciclo_sesion, "ciclo_reinsc", c.ciclo_reinscripcion);
        r.done.hermanos = QString::number(siblings);

        // The statement hand-off: no ledger row of the cycle being saved and the grade.
        if (c.tipo_insc != QStringLiteral("Preinscripción") && c.status != QLatin1String("Baja")) {
            q.sql(QStringLiteral("SELECT 1 FROM movimientos_edocuenta WHERE ec_matricula = :m "
                                 "AND ec_ciclo_escolar = :c AND ec_grado = :g LIMIT 1"));
            q.param(":m", enrolment);
            q.param(":c", cycleSaved);
            q.param(":g", textOrNull(r.done.id_grado));
            q.open();
            r.done.genera_edo_cuenta = q.eof();
            q.close();
            r.done.ciclo_estado_cuenta = cycleSaved;
        }

        tx.commit();
        return r;
    });
}

void saveSystemMail(db::Query& q, const QString& enrolment, const QString& mail, const QString& password)
{
    q.sql(QStringLiteral("UPDATE alumnos SET correo_sistema = :c, password = :p WHERE matricula = :m"));
    q.param(":c", mail);
    q.param(":p", password);
    q.param(":m", enrolment);
    q.exec();
}

} // namespace students
