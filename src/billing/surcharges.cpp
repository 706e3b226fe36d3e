#include "billing/surcharges.h"
#include "core/ledger_rules.h"
#include "platform/db/query.h"
#include "platform/db/retry.h"
#include <QStringList>
#include <algorithm>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace {

constexpr int kConceptWidth = 150; // movimientos_edocuenta.ec_concepto
constexpr int kUnknownColumn = 1054;
constexpr int kNoSuchTable = 1146;

// A run as its row says.
struct MonthRun {
    qint64 id = 0;
    QDate fecha;   // the run's working date, which every step of it uses
    QString ciclo; // the cycle it was pressed in, which every step of it uses
    bool terminado = false;
    qint64 last = 0; // the last student gone through (matricula)
    int alumnos = 0;
    platform::Money cantidad;
};

const QString kRunColumns =
    QStringLiteral("SELECT id, fecha, ciclo_escolar, terminado, ultima_matricula, num_alum_recargos, cantidad "
                   "FROM recargos ");

// The run q found, locked until the step commits; none when there is none.
std::optional<MonthRun> lockedRun(db::Query& q)
{
    q.open();
    if (q.eof()) return std::nullopt;
    return MonthRun{q.field("id").integer(),
                    q.field("fecha").date(),
                    q.field("ciclo_escolar").str(),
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

// The first run after `afterId` left unfinished, of any cycle, other than the
// run of `mes` in `cycle`; 0 when none is. A plain read: the step locks it.
qint64 unfinishedRun(db::Connection& c, const QString& cycle, int mes, qint64 afterId)
{
    db::Query q(c);
    q.sql(QStringLiteral("SELECT id FROM recargos WHERE terminado = 0 AND NOT (ciclo_escolar = :ciclo AND mes = :mes) "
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

// The run's charges and the surcharge each draws, taken once, as the run
// begins, and kept in recargos_cargos until it ends: a payment, a change or a
// cancellation made while the run is stopped part way changes nothing its
// later steps write. A plain read (read committed): a receipt not committed
// yet when the run begins is not seen, and nothing waits on its locks. A run
// begun before the charges were kept takes them for the students it still
// has to go through.
void keepStartValues(db::Connection& c, const MonthRun& run)
{
    db::Query q(c);
    q.sql(QStringLiteral("SELECT 1 AS kept FROM recargos_cargos WHERE id_recargo = :id LIMIT 1"));
    q.param(":id", run.id).open();
    if (!q.eof()) return;
    q.sql(QStringLiteral("INSERT INTO recargos_cargos (id_recargo, ec_matricula, idmov, importe) "
                         "SELECT :id, e.ec_matricula, e.idmov, %1 FROM alumnos a "
                         "JOIN movimientos_edocuenta e ON e.ec_matricula = a.matricula "
                         "JOIN relacion_nivel_cuotas_concepto p ON p.id_nivel = a.id_nivel "
                         "WHERE a.matricula > :desde AND ")
              .arg(surchargeAmount())
          + surchargeConditions());
    q.param(":id", run.id).param(":desde", run.last).param(":ciclo", run.ciclo).param(":f", run.fecha).exec();
}

// The run's students in all, and those up to `upTo` (its progress).
std::pair<int, int> runStudents(db::Connection& c, qint64 run, qint64 upTo)
{
    db::Query q(c);
    q.sql(QStringLiteral("SELECT COUNT(DISTINCT ec_matricula) AS total, "
                         "COUNT(DISTINCT CASE WHEN ec_matricula <= :u THEN ec_matricula END) AS hechos "
                         "FROM recargos_cargos WHERE id_recargo = :id"));
    q.param(":u", upTo).param(":id", run).open();
    return {int(q.field("total").integer()), int(q.field("hechos").integer())};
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

std::vector<qint64> chargeIds(db::Query& q)
{
    std::vector<qint64> out;
    for (q.open(); !q.eof(); q.next()) out.push_back(q.field("idmov").integer());
    return out;
}

struct SurchargeStep {
    enum class End { Continues, Finished, AlreadyFinished, Empty };
    End end = End::Continues;
    MonthRun run;
    qint64 since = 0; // where the run stood when the step began
    int alumnos = 0;  // students the step went through
    int cargos = 0;   // surcharges it wrote
    int total = -1;   // the run's students, when asked for
    int before = 0;   // of them, those gone through before the step
};

// One step, inside its transaction, of the run `view` this press works on,
// or (0) of the month of `date` in `cycle`: its run goes on, or starts with
// that date and cycle.
SurchargeStep surchargeStep(db::Connection& c, const QString& cycle, const QDate& date, const QString& user,
                            const billing::SurchargeSteps& steps, qint64 view, bool countStudents)
{
    SurchargeStep out;
    db::Query q(c);
    const int perStep = std::max(1, steps.studentsPerStep);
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
            fresh.ciclo = cycle;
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
    // A step run on a later day, in a later month or cycle, is still a step of
    // this run: it writes what the run's charges drew when it began, with the
    // run's date and cycle.
    keepStartValues(c, *run);
    if (countStudents) std::tie(out.total, out.before) = runStudents(c, run->id, run->last);

    q.sql(QStringLiteral("SELECT DISTINCT ec_matricula FROM recargos_cargos WHERE id_recargo = :id "
                         "AND ec_matricula > :u ORDER BY ec_matricula LIMIT :n"));
    q.param(":id", run->id).param(":u", run->last).param(":n", perStep).open();
    std::vector<qint64> stepStudents;
    for (; !q.eof(); q.next()) stepStudents.push_back(q.field("ec_matricula").integer());
    out.alumnos = int(stepStudents.size());

    int newOnes = 0;
    if (!stepStudents.empty()) {
        // The run's charges of these students, locked by id (the rows a
        // receipt paying them locks too) unless a try of this step that
        // committed surcharged them already.
        q.sql(QStringLiteral("SELECT idmov FROM recargos_cargos WHERE id_recargo = :id "
                             "AND ec_matricula BETWEEN :desde AND :hasta"));
        q.param(":id", run->id).param(":desde", stepStudents.front()).param(":hasta", stepStudents.back());
        const std::vector<qint64> candidates = chargeIds(q);
        std::vector<qint64> cargos;
        if (!candidates.empty()) {
            q.sql(QStringLiteral("SELECT idmov FROM movimientos_edocuenta WHERE idmov IN (%1) "
                                 "AND (recargo_corrida IS NULL OR recargo_corrida <> :id) ORDER BY idmov FOR UPDATE")
                      .arg(marks("c", candidates.size())));
            bindIds(q, "c", candidates);
            q.param(":id", run->id);
            cargos = chargeIds(q);
        }
        if (!cargos.empty()) {
            const QString list = marks("k", cargos.size());
            q.sql(
                QStringLiteral(
                    "INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, ec_grado, "
                    "ec_fecha, fecha_aux_recargos, ec_cargo, ec_abono, saldo, diferencia, recargo_corrida) "
                    "SELECT e.ec_matricula, '0', LEFT(CONCAT('RECARGO ', e.ec_concepto), %1), :ciclo, 0, :f, '0001-01-01', "
                    "s.importe, 0, 0, s.importe, :id "
                    "FROM recargos_cargos s JOIN movimientos_edocuenta e ON e.idmov = s.idmov "
                    "WHERE s.id_recargo = :id AND s.idmov IN (%2) ORDER BY e.ec_matricula, e.ec_fecha, e.idmov")
                    .arg(kConceptWidth)
                    .arg(list));
            bindIds(q, "k", cargos);
            q.param(":ciclo", run->ciclo).param(":f", run->fecha).param(":id", run->id);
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
                out.run.cantidad += q.field("total").money();
            }
        }
    }
    out.cargos = newOnes;

    const bool lastStep = int(stepStudents.size()) < perStep;
    if (lastStep) {
        q.sql(QStringLiteral("DELETE FROM recargos_cargos WHERE id_recargo = :id"));
        q.param(":id", run->id).exec();
    }
    if (lastStep && out.run.alumnos == 0) {
        // Nothing surcharged in the whole run: the month stays open.
        q.sql(QStringLiteral("DELETE FROM recargos WHERE id = :id"));
        q.param(":id", run->id).exec();
        out.end = SurchargeStep::End::Empty;
        return out;
    }
    // The run's row written by every step: how far it got, its count and total.
    const qint64 upTo = stepStudents.empty() ? run->last : stepStudents.back();
    q.sql(QStringLiteral("UPDATE recargos SET ultima_matricula = :hasta, num_alum_recargos = :n, cantidad = :t, "
                         "terminado = :fin WHERE id = :id"));
    q.param(":hasta", upTo).param(":n", out.run.alumnos);
    q.param(":t", out.run.cantidad).param(":fin", lastStep ? 1 : 0).param(":id", run->id).exec();
    out.run.last = upTo;
    out.run.terminado = lastStep;
    out.end = lastStep ? SurchargeStep::End::Finished : SurchargeStep::End::Continues;
    // What the caller keeps of the run's end (its log row) goes in with it.
    if (lastStep && steps.finished) steps.finished(run->id);
    return out;
}

// Goes through one run step by step: the run `view` (0: the month of `date`).
billing::SurchargeRun runSteps(db::Connection& c, const QString& cycle, const QDate& date, const QString& user,
                               const billing::SurchargeSteps& steps, qint64 view)
{
    billing::SurchargeRun out;
    int total = -1, facts = 0;
    for (;;) {
        const bool countStudents = steps.progressed && total < 0;
        const SurchargeStep p = db::inTransaction(
            c,
            [&](db::Transaction& tx) {
                SurchargeStep r = surchargeStep(c, cycle, date, user, steps, view, countStudents);
                tx.commit();
                return r;
            },
            db::Isolation::ReadCommitted);
        out.cargos += p.cargos;
        switch (p.end) {
        case SurchargeStep::End::AlreadyFinished:
            out.state = billing::SurchargeRun::State::AlreadyGenerated;
            return out;
        case SurchargeStep::End::Empty: out.state = billing::SurchargeRun::State::NoSurcharges; return out;
        case SurchargeStep::End::Finished:
        case SurchargeStep::End::Continues: break;
        }
        view = p.run.id;
        if (steps.progressed) {
            if (total < 0) {
                total = p.total;
                facts = p.before;
            }
            facts += p.alumnos;
            steps.progressed(std::min(facts, total), total);
        }
        if (p.end == SurchargeStep::End::Finished) {
            out.state = billing::SurchargeRun::State::Generated;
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
    // A run stopped part way, in any month or cycle, is finished before the
    // month of `date` runs, or its fees would never get that run's surcharge.
    std::vector<qint64> finished;
    int cargos = 0;
    for (qint64 id = 0; (id = unfinishedRun(c, cycle, date.month(), id)) != 0;) {
        const billing::SurchargeRun earlier = runSteps(c, cycle, date, user, steps, id);
        cargos += earlier.cargos;
        if (earlier.state == billing::SurchargeRun::State::Generated) finished.push_back(id);
    }
    billing::SurchargeRun out = runSteps(c, cycle, date, user, steps, 0);
    out.cargos += cargos;
    out.finishedEarlier = std::move(finished);
    return out;
}

// A database made before the run went in steps, or before it kept its start
// values, lacks the run's columns or table. Called inside the handler of e.
[[noreturn]] void rethrowWithoutColumns(const db::Error& e)
{
    if (e.code() == kUnknownColumn || e.code() == kNoSuchTable)
        throw db::Error(0, QStringLiteral("HY000"), kSurchargesWithoutColumns);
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
