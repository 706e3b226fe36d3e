#include "billing/recargos.h"
#include "core/ledger_rules.h"
#include "platform/db/query.h"
#include "platform/db/retry.h"
#include <QStringList>
#include <algorithm>
#include <optional>
#include <vector>

namespace {

constexpr int kConceptWidth = 150; // movimientos_edocuenta.ec_concepto
constexpr int kUnknownColumn = 1054;

const QString kSurchargeableStudent = QStringLiteral("tipo_insc <> 'Preinscripción' AND status <> 'Baja'");

// A run as its row says.
struct MonthRun {
    qint64 id = 0;
    QDate fecha; // the run's working date, which every step of it uses
    bool terminado = false;
    qint64 last = 0; // the last student gone through (matricula)
    int alumnos = 0;
    platform::Money cantidad;
};

const QString kRunColumns =
    QStringLiteral("SELECT id, fecha, terminado, ultima_matricula, num_alum_recargos, cantidad FROM recargos ");

// The run q found, locked until the step commits; none when there is none.
std::optional<MonthRun> lockedRun(db::Query& q)
{
    q.open();
    if (q.eof()) return std::nullopt;
    return MonthRun{q.field("id").integer(),
                    q.field("fecha").date(),
                    q.field("terminado").integer() != 0,
                    q.field("ultima_matricula").integer(),
                    int(q.field("num_alum_recargos").integer()),
                    q.field("cantidad").money()};
}

// The row of the cycle's month.
std::optional<MonthRun> monthRun(db::Connection& c, const QString& cycle, int mes)
{
    db::Query q(c);
    q.sql(kRunColumns + QStringLiteral("WHERE ciclo_escolar = :ciclo AND mes = :mes FOR UPDATE"));
    q.param(":ciclo", cycle).param(":mes", mes);
    return lockedRun(q);
}

// The row of a run this press works on; none when another press removed it.
std::optional<MonthRun> runById(db::Connection& c, qint64 id)
{
    db::Query q(c);
    q.sql(kRunColumns + QStringLiteral("WHERE id = :id FOR UPDATE"));
    q.param(":id", id);
    return lockedRun(q);
}

// The first run of the cycle after `afterId` that is left unfinished in
// another month than `mes`; 0 when none is. A plain read: the step locks it.
qint64 unfinishedRun(db::Connection& c, const QString& cycle, int mes, qint64 afterId)
{
    db::Query q(c);
    q.sql(QStringLiteral("SELECT id FROM recargos WHERE ciclo_escolar = :ciclo AND terminado = 0 AND mes <> :mes "
                         "AND id > :id ORDER BY id LIMIT 1"));
    q.param(":ciclo", cycle).param(":mes", mes).param(":id", afterId).open();
    return q.eof() ? 0 : q.field("id").integer();
}

// What is owed and overdue on a surcharged fee, over e (the charge), a (its
// student) and p (the plan row of its concept and the student's level): the
// surcharge day is the plan's dia in the month of its fecha_pago, the month's
// last day when dia is past it; the charge was made before the run's day (one
// made that day is not overdue yet); the surcharge, the exact decimal
// percentage rounded half away from zero, is more than nothing; and this run
// has not surcharged the charge yet.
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
           + QStringLiteral(
                 " AND e.ec_fecha < :f AND %1 > 0 AND (e.recargo_corrida IS NULL OR e.recargo_corrida <> :id)")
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
    enum class End { Continues, Finished, AlreadyFinished, Empty };
    End end = End::Continues;
    MonthRun run;
    qint64 since = 0; // where the run stood when the step began
    int alumnos = 0;  // students the step went through
    int cargos = 0;   // surcharges it wrote
};

// One step, inside its transaction, of the run `view` this press works on,
// or (0) of the month of `date`: its run goes on, or starts with that date.
SurchargeStep surchargeStep(db::Connection& c, const QString& cycle, const QDate& date, const QString& user,
                            int perStep, qint64 view)
{
    SurchargeStep out;
    db::Query q(c);
    const int mes = date.month();
    std::optional<MonthRun> run = view != 0 ? runById(c, view) : monthRun(c, cycle, mes);
    if (!run) {
        if (view != 0) {
            out.end = SurchargeStep::End::Empty; // another press ended it having surcharged nothing
            return out;
        }
        q.sql(QStringLiteral("INSERT INTO recargos (mes, num_alum_recargos, cantidad, usuario, fecha, ciclo_escolar, "
                             "terminado, ultima_matricula) VALUES (:mes, 0, 0, :u, :f, :ciclo, 0, 0)"));
        q.param(":mes", mes).param(":u", user).param(":f", date).param(":ciclo", cycle);
        try {
            q.exec();
            MonthRun fresh;
            fresh.id = qint64(q.lastInsertId());
            fresh.fecha = date;
            run = fresh;
        } catch (const db::Error& e) {
            // Another press inserted it first (the key waited for its step to
            // commit): this one goes on with that run.
            if (!e.isDuplicateKey()) throw;
            run = monthRun(c, cycle, mes);
            if (!run) throw;
        }
    }
    out.run = *run;
    out.since = run->last;
    if (run->terminado) {
        out.end = SurchargeStep::End::AlreadyFinished;
        return out;
    }
    // A step run on a later day, or pressed in a later month, is still a step
    // of this run: its conditions and its surcharges take the run's date.
    const QDate day = run->fecha;

    q.sql(QStringLiteral("SELECT matricula FROM alumnos WHERE matricula > :u AND ") + kSurchargeableStudent
          + QStringLiteral(" ORDER BY matricula LIMIT :n"));
    q.param(":u", run->last).param(":n", perStep).open();
    std::vector<qint64> stepStudents;
    for (; !q.eof(); q.next()) stepStudents.push_back(q.field("matricula").integer());
    out.alumnos = int(stepStudents.size());

    int newOnes = 0;
    platform::Money sum;
    if (!stepStudents.empty()) {
        // The qualifying charges of these students, read plainly, then locked
        // by id and checked again: what another save wrote meanwhile counts.
        q.sql(QStringLiteral("SELECT e.idmov FROM alumnos a "
                             "JOIN movimientos_edocuenta e ON e.ec_matricula = a.matricula "
                             "JOIN relacion_nivel_cuotas_concepto p ON p.id_nivel = a.id_nivel "
                             "WHERE a.matricula BETWEEN :desde AND :hasta AND ")
              + surchargeConditions());
        q.param(":desde", stepStudents.front())
            .param(":hasta", stepStudents.back())
            .param(":ciclo", cycle)
            .param(":f", day);
        q.param(":id", run->id).open();
        std::vector<qint64> candidates;
        for (; !q.eof(); q.next()) candidates.push_back(q.field("idmov").integer());
        std::vector<qint64> cargos;
        if (!candidates.empty()) {
            q.sql(
                QStringLiteral("SELECT idmov FROM movimientos_edocuenta WHERE idmov IN (%1) AND ")
                    .arg(marks("c", candidates.size()))
                + core::openCharge()
                + QStringLiteral(" AND (recargo_corrida IS NULL OR recargo_corrida <> :id) ORDER BY idmov FOR UPDATE"));
            bindIds(q, "c", candidates);
            q.param(":id", run->id).open();
            for (; !q.eof(); q.next()) cargos.push_back(q.field("idmov").integer());
        }
        if (!cargos.empty()) {
            const QString list = marks("k", cargos.size());
            q.sql(
                QStringLiteral(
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
            q.param(":ciclo", cycle).param(":f", day).param(":id", run->id);
            newOnes = int(q.exec());
            const qint64 firstValue = qint64(q.lastInsertId());
            // Each charge names the run that surcharged it: the row a receipt
            // paying the charge also writes.
            q.sql(
                QStringLiteral("UPDATE movimientos_edocuenta SET recargo_corrida = :id WHERE idmov IN (%1)").arg(list));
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

    const bool lastStep = int(stepStudents.size()) < perStep;
    if (lastStep && out.run.alumnos == 0) {
        // Nothing surcharged in the whole run: the month stays open.
        q.sql(QStringLiteral("DELETE FROM recargos WHERE id = :id"));
        q.param(":id", run->id).exec();
        out.end = SurchargeStep::End::Empty;
        return out;
    }
    // The run's row written by every step: how far it got, its count and total.
    q.sql(QStringLiteral("UPDATE recargos SET ultima_matricula = :hasta, num_alum_recargos = :n, cantidad = :t, "
                         "terminado = :fin WHERE id = :id"));
    q.param(":hasta", stepStudents.empty() ? run->last : stepStudents.back()).param(":n", out.run.alumnos);
    q.param(":t", out.run.cantidad).param(":fin", lastStep ? 1 : 0).param(":id", run->id).exec();
    out.run.last = stepStudents.empty() ? run->last : stepStudents.back();
    out.run.terminado = lastStep;
    out.end = lastStep ? SurchargeStep::End::Finished : SurchargeStep::End::Continues;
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

// Goes through one run step by step: the run `view` (0: the month of `date`).
billing::SurchargeRun runSteps(db::Connection& c, const QString& cycle, const QDate& date, const QString& user,
                               const billing::SurchargeSteps& steps, qint64 view)
{
    billing::SurchargeRun out;
    const int perStep = std::max(1, steps.studentsPerStep);
    int total = -1, facts = 0;
    for (;;) {
        const SurchargeStep p = db::inTransaction(
            c,
            [&](db::Transaction& tx) {
                SurchargeStep r = surchargeStep(c, cycle, date, user, perStep, view);
                tx.commit();
                return r;
            },
            db::Isolation::ReadCommitted);
        out.cargos += p.cargos;
        switch (p.end) {
        case SurchargeStep::End::AlreadyFinished:
            out.estado = billing::SurchargeRun::State::AlreadyGenerated;
            return out;
        case SurchargeStep::End::Empty: out.estado = billing::SurchargeRun::State::NoSurcharges; return out;
        case SurchargeStep::End::Finished:
        case SurchargeStep::End::Continues: break;
        }
        view = p.run.id;
        if (steps.progressed) {
            if (total < 0) {
                const auto [t, antes] = surchargeableStudents(c, p.since);
                total = t;
                facts = p.since > 0 ? antes : 0;
            }
            facts += p.alumnos;
            steps.progressed(std::min(facts, total), total);
        }
        if (p.end == SurchargeStep::End::Finished) {
            out.estado = billing::SurchargeRun::State::Generated;
            out.id = p.run.id;
            out.alumnos = p.run.alumnos;
            out.cantidad = p.run.cantidad;
            return out;
        }
    }
}

billing::SurchargeRun runPress(db::Connection& c, const QString& cycle, const QDate& date, const QString& user,
                               const billing::SurchargeSteps& steps)
{
    // A month stopped part way is finished before another month runs, or its
    // fees would never get that month's surcharge.
    std::vector<qint64> finished;
    int cargos = 0;
    for (qint64 id = 0; (id = unfinishedRun(c, cycle, date.month(), id)) != 0;) {
        const billing::SurchargeRun earlier = runSteps(c, cycle, date, user, steps, id);
        cargos += earlier.cargos;
        if (earlier.estado == billing::SurchargeRun::State::Generated) finished.push_back(id);
    }
    billing::SurchargeRun out = runSteps(c, cycle, date, user, steps, 0);
    out.cargos += cargos;
    out.finishedEarlier = std::move(finished);
    return out;
}

// A database made before the run went in steps lacks the run's columns.
// Called inside the handler of e.
[[noreturn]] void rethrowWithoutColumns(const db::Error& e)
{
    if (e.code() == kUnknownColumn) throw db::Error(0, QStringLiteral("HY000"), kSurchargesWithoutColumns);
    throw;
}

} // namespace

namespace billing {

SurchargeRun generateSurcharges(db::Connection& c, const QString& cycle, const QDate& date, const QString& user,
                                const SurchargeSteps& steps)
{
    try {
        return runPress(c, cycle, date, user, steps);
    } catch (const db::Error& e) {
        rethrowWithoutColumns(e);
    }
}

SurchargeRun generateSurcharges(db::Connection& c, const QString& cycle, const QDate& date, const QString& user)
{
    return generateSurcharges(c, cycle, date, user, SurchargeSteps{});
}

std::vector<SurchargeHistoryRow> surchargeHistory(db::Connection& c)
{
    std::vector<SurchargeHistoryRow> out;
    try {
        db::Query q(c);
        q.sql(QStringLiteral("SELECT id, mes, num_alum_recargos, cantidad, terminado FROM recargos ORDER BY id"))
            .open();
        for (; !q.eof(); q.next())
            out.push_back({q.field("id").integer(), int(q.field("mes").integer()),
                           int(q.field("num_alum_recargos").integer()), q.field("cantidad").money(),
                           q.field("terminado").integer() != 0});
    } catch (const db::Error& e) {
        rethrowWithoutColumns(e);
    }
    return out;
}

} // namespace billing
