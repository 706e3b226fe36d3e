#include "billing/recargos.h"
#include "core/ledger_rules.h"
#include "platform/db/query.h"
#include "platform/db/retry.h"
#include <QStringList>
#include <algorithm>
#include <optional>
#include <vector>

namespace {

constexpr int kConceptWidth = 150;   // movimientos_edocuenta.ec_concepto
constexpr int kUnknownColumn = 1054;

const QString kSurchargeableStudent = QStringLiteral("tipo_insc <> 'Preinscripción' AND status <> 'Baja'");

// The month's run as its row says.
struct MonthRun {
    qint64 id = 0;
    bool terminado = false;
    qint64 last = 0;   // the last student gone through (matricula)
    int alumnos = 0;
    Money cantidad;
};

// The row of the cycle's month, locked until the step commits; none when the
// month has no run.
std::optional<MonthRun> monthRun(db::Connection& c, const QString& ciclo, int mes)
{
    db::Query q(c);
    q.sql(QStringLiteral("SELECT id, terminado, ultima_matricula, num_alum_recargos, cantidad FROM recargos "
                         "WHERE ciclo_escolar = :ciclo AND mes = :mes FOR UPDATE"));
    q.param(":ciclo", ciclo).param(":mes", mes).open();
    if (q.eof()) return std::nullopt;
    return MonthRun{q.field("id").integer(), q.field("terminado").integer() != 0, q.field("ultima_matricula").integer(),
                      int(q.field("num_alum_recargos").integer()), q.field("cantidad").money()};
}

// What is owed and overdue on a surcharged fee, over e (the charge), a (its
// student) and p (the plan row of its concept and the student's level): the
// surcharge day is the plan's dia in the month of its fecha_pago, the month's
// last day when dia is past it; the surcharge, the exact decimal percentage
// rounded half away from zero, is more than nothing; and this run has not
// surcharged the charge yet.
QString surchargeAmount() { return QStringLiteral("ROUND(e.diferencia * p.porc_recargo / 100, 2)"); }

QString surchargeConditions()
{
    return QStringLiteral("e.ec_ciclo_escolar = :ciclo AND e.ec_idconcepto = CAST(p.id_cuotas_concepto AS CHAR) "
                          "COLLATE utf8mb4_spanish_ci AND p.id_nivel = a.id_nivel "
                          "AND p.ciclo_actual = :ciclo AND p.recargo = 1 AND p.fecha_pago IS NOT NULL "
                          "AND p.dia REGEXP '^[0-9]{1,2}$' AND CAST(p.dia AS UNSIGNED) >= 1 "
                          "AND p.fecha_pago - INTERVAL (DAY(p.fecha_pago) - 1) DAY "
                          "  + INTERVAL (LEAST(CAST(p.dia AS UNSIGNED), DAY(LAST_DAY(p.fecha_pago))) - 1) DAY <= :f "
                          "AND a.tipo_insc <> 'Preinscripción' AND a.status <> 'Baja' AND ")
           + core::openCharge(QStringLiteral("e"))
           + QStringLiteral(" AND e.ec_fecha < :f AND %1 > 0 AND (e.recargo_corrida IS NULL OR e.recargo_corrida <> :id)")
                 .arg(surchargeAmount());
}

QString marks(const char* prefix, size_t n)
{
    QStringList m;
    for (size_t i = 0; i < n; ++i) m << QStringLiteral(":%1%2").arg(QLatin1String(prefix)).arg(i);
    return m.join(QStringLiteral(", "));
}

void bindIds(db::Query& q, const char* prefix, const std::vector<qint64>& ids)
{
    for (size_t i = 0; i < ids.size(); ++i) q.param(QStringLiteral(":%1%2").arg(QLatin1String(prefix)).arg(i), ids[i]);
}

struct SurchargeStep {
    enum class Fin { Sigue, Terminado, YaTerminado, Vacio };
    Fin fin = Fin::Sigue;
    MonthRun run;
    qint64 since = 0;   // where the run stood when the step began
    int alumnos = 0;    // students the step went through
    int cargos = 0;     // surcharges it wrote
};

// One step, inside its transaction. `vista` is the run this press has been
// working on (0 before its first step).
SurchargeStep surchargeStep(db::Connection& c, const QString& ciclo, const QDate& fecha, const QString& usuario,
                          int perStep, qint64 vista)
{
    SurchargeStep out;
    db::Query q(c);
    const int mes = fecha.month();
    std::optional<MonthRun> run = monthRun(c, ciclo, mes);
    if (!run) {
        if (vista != 0) {
            out.fin = SurchargeStep::Fin::Vacio;   // another press ended it having surcharged nothing
            return out;
        }
        q.sql(QStringLiteral("INSERT INTO recargos (mes, num_alum_recargos, cantidad, usuario, fecha, ciclo_escolar, "
                             "terminado, ultima_matricula) VALUES (:mes, 0, 0, :u, :f, :ciclo, 0, 0)"));
        q.param(":mes", mes).param(":u", usuario).param(":f", fecha).param(":ciclo", ciclo);
        try {
            q.exec();
            MonthRun fresh;
            fresh.id = qint64(q.lastInsertId());
            run = fresh;
        } catch (const db::Error& e) {
            // Another press inserted it first (the key waited for its step to
            // commit): this one goes on with that run.
            if (!e.isDuplicateKey()) throw;
            run = monthRun(c, ciclo, mes);
            if (!run) throw;
        }
    }
    out.run = *run;
    out.since = run->last;
    if (run->terminado) {
        out.fin = SurchargeStep::Fin::YaTerminado;
        return out;
    }

    q.sql(QStringLiteral("SELECT matricula FROM alumnos WHERE matricula > :u AND ") + kSurchargeableStudent
          + QStringLiteral(" ORDER BY matricula LIMIT :n"));
    q.param(":u", run->last).param(":n", perStep).open();
    std::vector<qint64> alumnos;
    for (; !q.eof(); q.next()) alumnos.push_back(q.field("matricula").integer());
    out.alumnos = int(alumnos.size());

    int newOnes = 0;
    Money sum;
    if (!alumnos.empty()) {
        // The qualifying charges of these students, read plainly, then locked
        // by id and checked again: what another save wrote meanwhile counts.
        q.sql(QStringLiteral("SELECT e.idmov FROM alumnos a "
                             "JOIN movimientos_edocuenta e ON e.ec_matricula = a.matricula "
                             "JOIN relacion_nivel_cuotas_concepto p ON p.id_nivel = a.id_nivel "
                             "WHERE a.matricula BETWEEN :desde AND :hasta AND ")
              + surchargeConditions());
        q.param(":desde", alumnos.front()).param(":hasta", alumnos.back()).param(":ciclo", ciclo).param(":f", fecha);
        q.param(":id", run->id).open();
        std::vector<qint64> candidatos;
        for (; !q.eof(); q.next()) candidatos.push_back(q.field("idmov").integer());
        std::vector<qint64> cargos;
        if (!candidatos.empty()) {
            q.sql(QStringLiteral("SELECT idmov FROM movimientos_edocuenta WHERE idmov IN (%1) AND ").arg(marks("c", candidatos.size()))
                  + core::openCharge()
                  + QStringLiteral(" AND (recargo_corrida IS NULL OR recargo_corrida <> :id) ORDER BY idmov FOR UPDATE"));
            bindIds(q, "c", candidatos);
            q.param(":id", run->id).open();
            for (; !q.eof(); q.next()) cargos.push_back(q.field("idmov").integer());
        }
        if (!cargos.empty()) {
            const QString list = marks("k", cargos.size());
            q.sql(QStringLiteral(
                      "INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, ec_grado, "
                      "ec_fecha, fecha_aux_recargos, ec_cargo, ec_abono, saldo, diferencia, recargo_corrida) "
                      "SELECT e.ec_matricula, '0', LEFT(CONCAT('RECARGO ', e.ec_concepto), %1), :ciclo, 0, :f, '0001-01-01', "
                      "%2, 0, 0, %2, :id "
                      "FROM movimientos_edocuenta e JOIN alumnos a ON a.matricula = e.ec_matricula "
                      "JOIN relacion_nivel_cuotas_concepto p ON p.id_nivel = a.id_nivel "
                      "WHERE e.idmov IN (%3) AND ")
                      .arg(kConceptWidth)
                      .arg(surchargeAmount(), list)
                  + surchargeConditions() + QStringLiteral(" ORDER BY e.ec_matricula, e.ec_fecha, e.idmov"));
            bindIds(q, "k", cargos);
            q.param(":ciclo", ciclo).param(":f", fecha).param(":id", run->id);
            newOnes = int(q.exec());
            const qint64 firstValue = qint64(q.lastInsertId());
            // Each charge names the run that surcharged it: the row a receipt
            // paying the charge also writes.
            q.sql(QStringLiteral("UPDATE movimientos_edocuenta SET recargo_corrida = :id WHERE idmov IN (%1)").arg(list));
            bindIds(q, "k", cargos);
            q.param(":id", run->id).exec();
            if (newOnes > 0) {
                q.sql(QStringLiteral("SELECT COUNT(DISTINCT ec_matricula) AS alumnos, SUM(ec_cargo) AS total "
                                     "FROM movimientos_edocuenta WHERE idmov >= :primero AND recargo_corrida = :id "
                                     "AND ec_idconcepto = '0'"));
                q.param(":primero", firstValue).param(":id", run->id).open();
                out.run.alumnos += int(q.field("alumnos").integer());
                sum = q.field("total").money();
                out.run.cantidad += sum;
            }
        }
    }
    out.cargos = newOnes;

    const bool ultimo = int(alumnos.size()) < perStep;
    if (ultimo && out.run.alumnos == 0) {
        // Nothing surcharged in the whole run: the month stays open.
        q.sql(QStringLiteral("DELETE FROM recargos WHERE id = :id"));
        q.param(":id", run->id).exec();
        out.fin = SurchargeStep::Fin::Vacio;
        return out;
    }
    // The run's row written by every step: how far it got, its count and total.
    q.sql(QStringLiteral("UPDATE recargos SET ultima_matricula = :hasta, num_alum_recargos = :n, cantidad = :t, "
                         "terminado = :fin WHERE id = :id"));
    q.param(":hasta", alumnos.empty() ? run->last : alumnos.back()).param(":n", out.run.alumnos);
    q.param(":t", out.run.cantidad).param(":fin", ultimo ? 1 : 0).param(":id", run->id).exec();
    out.run.last = alumnos.empty() ? run->last : alumnos.back();
    out.run.terminado = ultimo;
    out.fin = ultimo ? SurchargeStep::Fin::Terminado : SurchargeStep::Fin::Sigue;
    return out;
}

// Students the run goes through in all, and those up to `hasta`.
std::pair<int, int> surchargeableStudents(db::Connection& c, qint64 upTo)
{
    db::Query q(c);
    q.sql(QStringLiteral("SELECT COUNT(*) AS total, COALESCE(SUM(matricula <= :u), 0) AS hechos FROM alumnos WHERE ")
          + kSurchargeableStudent);
    q.param(":u", upTo).open();
    return {int(q.field("total").integer()), int(q.field("hechos").integer())};
}

SurchargeRun corre(db::Connection& c, const QString& ciclo, const QDate& fecha, const QString& usuario,
                      const SurchargeSteps& steps)
{
    SurchargeRun out;
    const int perStep = std::max(1, steps.studentsPerStep);
    qint64 vista = 0;
    int total = -1, facts = 0;
    for (;;) {
        const SurchargeStep p = db::inTransaction(
            c,
            [&](db::Transaction& tx) {
                SurchargeStep r = surchargeStep(c, ciclo, fecha, usuario, perStep, vista);
                tx.commit();
                return r;
            },
            db::Isolation::ReadCommitted);
        out.cargos += p.cargos;
        switch (p.fin) {
        case SurchargeStep::Fin::YaTerminado:
            out.estado = SurchargeRun::State::YaGenerado;
            return out;
        case SurchargeStep::Fin::Vacio:
            out.estado = SurchargeRun::State::NoSurcharges;
            return out;
        case SurchargeStep::Fin::Terminado:
        case SurchargeStep::Fin::Sigue:
            break;
        }
        vista = p.run.id;
        if (steps.progressed) {
            if (total < 0) {
                const auto [t, antes] = surchargeableStudents(c, p.since);
                total = t;
                facts = p.since > 0 ? antes : 0;
            }
            facts += p.alumnos;
            steps.progressed(std::min(facts, total), total);
        }
        if (p.fin == SurchargeStep::Fin::Terminado) {
            out.estado = SurchargeRun::State::Generado;
            out.id = p.run.id;
            out.alumnos = p.run.alumnos;
            out.cantidad = p.run.cantidad;
            return out;
        }
    }
}

} // namespace

namespace billing {

SurchargeRun generateSurcharges(db::Connection& c, const QString& ciclo, const QDate& fecha, const QString& usuario,
                               const SurchargeSteps& steps)
{
    try {
        return corre(c, ciclo, fecha, usuario, steps);
    } catch (const db::Error& e) {
        if (e.code() == kUnknownColumn) throw db::Error(0, QStringLiteral("HY000"), kSurchargesWithoutColumns);
        throw;
    }
}

SurchargeRun generateSurcharges(db::Connection& c, const QString& ciclo, const QDate& fecha, const QString& usuario)
{
    return generateSurcharges(c, ciclo, fecha, usuario, SurchargeSteps{});
}

} // namespace billing
