#include "billing/surcharges.h"
#include "core/audit_log.h"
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
constexpr int kDeadlock = 1213;

// A run as its row says.
struct MonthRun {
    qint64 id = 0;
    QDate fecha;           // the run's working date, which every step of it uses
    QString ciclo_escolar; // the cycle it was pressed in, which every step of it uses
    bool terminado = false;
    qint64 ultima_matricula = 0; // the last student gone through
    int num_alum_recargos = 0;
    platform::Money cantidad;
    std::optional<qint64> folio_inicio; // none: its start values are not kept yet
    bool vigente = false;               // its kept surcharges are owed
};

const QString kRunColumns =
    QStringLiteral("SELECT id, fecha, ciclo_escolar, terminado, ultima_matricula, num_alum_recargos, cantidad, "
                   "folio_inicio, vigente FROM recargos ");

// The run q found, locked until the step commits; none when there is none.
std::optional<MonthRun> lockedRun(db::Query& q)
{
    q.open();
    if (q.eof()) return std::nullopt;
    MonthRun run{q.field("id").integer(),
                 q.field("fecha").date(),
                 q.field("ciclo_escolar").str(),
                 q.field("terminado").integer() != 0,
                 q.field("ultima_matricula").integer(),
                 int(q.field("num_alum_recargos").integer()),
                 q.field("cantidad").money(),
                 std::nullopt,
                 q.field("vigente").integer() != 0};
    if (!q.field("folio_inicio").isNull()) run.folio_inicio = q.field("folio_inicio").integer();
    return run;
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

// Where presses of any months meet before one keeps anything: the first
// transaction of a press writes the one row of recargos_turno before it
// inserts or reads its month's run, and holds it until it commits, having
// kept that run's start values. A press that comes second waits here (on a
// cluster, one of two such transactions is certified against the other and
// runs again), then finds the first's run committed and unfinished.
void takeTurn(db::Connection& c)
{
    db::Query q(c);
    q.sql(QStringLiteral("INSERT INTO recargos_turno (id, inicios) VALUES (1, 1) "
                         "ON DUPLICATE KEY UPDATE inicios = inicios + 1"))
        .exec();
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
                 " AND e.ec_fecha < :f AND %1 > 0 AND (e.recargo_corrida IS NULL OR e.recargo_corrida <> :id) "
                 "AND NOT EXISTS (SELECT 1 FROM movimientos_edocuenta s WHERE s.recargo_de = e.idmov "
                 "AND s.recargo_corrida = :id)")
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

std::vector<qint64> chargeIds(db::Query& q)
{
    std::vector<qint64> out;
    for (q.open(); !q.eof(); q.next()) out.push_back(q.field("idmov").integer());
    return out;
}

// The qualifying charges of a run's students after `desde` (the :id, :desde,
// :ciclo and :f parameters), over e, a and p.
QString qualifyingCharges()
{
    return QStringLiteral("FROM alumnos a JOIN movimientos_edocuenta e ON e.ec_matricula = a.matricula "
                          "JOIN relacion_nivel_cuotas_concepto p ON p.id_nivel = a.id_nivel "
                          "WHERE a.matricula > :desde AND ")
           + surchargeConditions();
}

void bindRun(db::Query& q, const MonthRun& run)
{
    q.param(":id", run.id).param(":desde", run.ultima_matricula).param(":ciclo", run.ciclo_escolar);
    q.param(":f", run.fecha);
}

// Keeps each qualifying charge of the run and the surcharge it draws now.
QString keptCharges()
{
    return QStringLiteral("INSERT INTO recargos_cargos (id_recargo, ec_matricula, idmov, importe) "
                          "SELECT :id, e.ec_matricula, e.idmov, %1 ")
               .arg(surchargeAmount())
           + qualifyingCharges();
}

// The receipt counter's next number (a NULL folio counts as 1); none
// without a counter.
std::optional<qint64> nextReceipt(db::Connection& c)
{
    db::Query q(c);
    q.sql(QStringLiteral("SELECT IFNULL(folio, 1) AS folio FROM docfolios WHERE documento = 'Recibo'")).open();
    if (q.eof()) return std::nullopt;
    return q.field("folio").integer();
}

// The runs begun, as the receipt counter's row counts them; -1 without a counter.
qint64 runsBegun(db::Connection& c)
{
    db::Query q(c);
    q.sql(QStringLiteral("SELECT corridas_iniciadas FROM docfolios WHERE documento = 'Recibo'")).open();
    return q.eof() ? -1 : q.field("corridas_iniciadas").integer();
}

// The run's charges and the surcharge each draws, taken once, as the run
// begins, and kept in recargos_cargos until it ends: a payment, a change or a
// cancellation made while the run is stopped part way changes nothing its
// later steps write. Read without locks (read committed), so nothing waits
// for the read, however long it takes, and the run holds no lock a payment
// takes. The receipt number the read began at goes on the run's row. Until
// makeOwed, in a transaction of its own, nothing reads the kept rows. Returns
// whether they wait for it: with nothing kept, or no receipt counter (no
// payment can be made), they are owed at once. A run begun before the charges
// were kept takes them for the students it still has to go through.
bool keepStartValues(db::Connection& c, const MonthRun& run)
{
    const std::optional<qint64> next = nextReceipt(c);
    const bool counter = next.has_value();
    const qint64 folio = next.value_or(0);
    db::Query q(c);
    q.sql(keptCharges());
    bindRun(q, run);
    const bool kept = q.exec() > 0;
    const bool waits = counter && kept;
    q.sql(QStringLiteral("UPDATE recargos SET folio_inicio = :folio, vigente = :owed WHERE id = :id"));
    q.param(":folio", folio).param(":owed", waits ? 0 : 1).param(":id", run.id).exec();
    return waits;
}

// The students paid by receipts numbered from `since` on (every payment
// takes a number; a number below the counter's committed value belongs to a
// committed payment).
std::vector<qint64> paidSince(db::Connection& c, qint64 since)
{
    db::Query q(c);
    q.sql(QStringLiteral("SELECT DISTINCT r_matricula FROM recibos WHERE recibo >= :desde"));
    q.param(":desde", since).open();
    std::vector<qint64> paid;
    for (; !q.eof(); q.next()) paid.push_back(q.field("r_matricula").integer());
    return paid;
}

// Keeps the run's `paid` students afresh, from what they owe now.
void keepPaidAfresh(db::Connection& c, const MonthRun& run, const std::vector<qint64>& paid)
{
    if (paid.empty()) return;
    db::Query q(c);
    // By the run's own key: the rows another run's transaction is writing for
    // these students (by their index) are never read, so never waited for.
    q.sql(QStringLiteral("DELETE s FROM recargos_cargos s FORCE INDEX (PRIMARY) WHERE s.id_recargo = :id "
                         "AND s.ec_matricula IN (%1)")
              .arg(marks("p", paid.size())));
    bindIds(q, "p", paid);
    q.param(":id", run.id).exec();
    q.sql(keptCharges() + QStringLiteral(" AND a.matricula IN (%1)").arg(marks("p", paid.size())));
    bindRun(q, run);
    bindIds(q, "p", paid);
    q.exec();
}

// Students paid since the read began, past which the run catches up before
// it begins, so the transaction that holds the receipt counter keeps few.
constexpr int kPaidToCatchUp = 20;

// While the run's start values wait to be owed: the students paid since the
// read began, kept afresh without the counter (the read's mark moving on to
// the counter's committed value, read first), while many were.
bool caughtUp(db::Connection& c, const MonthRun& run)
{
    const qint64 since = run.folio_inicio.value_or(0);
    const qint64 folio = nextReceipt(c).value_or(since);
    const std::vector<qint64> paid = paidSince(c, since);
    if (int(paid.size()) <= kPaidToCatchUp) return true;
    keepPaidAfresh(c, run, paid);
    db::Query q(c);
    q.sql(QStringLiteral("UPDATE recargos SET folio_inicio = :folio WHERE id = :id"));
    q.param(":folio", folio).param(":id", run.id).exec();
    return false;
}

// The moment the run begins: a short transaction that writes the receipt
// counter's row first (its count of runs begun; the row every payment writes
// before it commits), so every payment that took a number before has
// committed and every later one finds the count moved (runBeganMeanwhile).
// The students paid since the run's read began are kept afresh, and the kept
// surcharges are owed from here. On a cluster the counter's row certifies
// one of a payment and this against the other, and that one runs again.
void makeOwed(db::Connection& c, const MonthRun& run)
{
    db::Query q(c);
    q.sql(QStringLiteral("UPDATE docfolios SET corridas_iniciadas = corridas_iniciadas + 1 WHERE documento = 'Recibo'"))
        .exec();
    keepPaidAfresh(c, run, paidSince(c, run.folio_inicio.value_or(0)));
    q.sql(QStringLiteral("UPDATE recargos SET vigente = 1 WHERE id = :id"));
    q.param(":id", run.id).exec();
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

// A kept charge of a run and the surcharge it drew when the run began.
struct KeptCharge {
    qint64 idmov = 0;
    platform::Money importe;
};

// The kept charges `q` reads (idmov, importe).
std::vector<KeptCharge> keptRows(db::Query& q)
{
    std::vector<KeptCharge> out;
    for (q.open(); !q.eof(); q.next()) out.push_back({q.field("idmov").integer(), q.field("importe").money()});
    return out;
}

// Of the run's kept charges, those it has not surcharged yet, locked by id
// (the rows a payment of them locks too). A charge marked with the run was
// surcharged by it; one marked since by another run is looked up by the
// run's key on its surcharge rows, once the charges are locked. The rule: a
// run's surcharge of a charge is written once, by a writer holding the
// charge, and seen by every later writer whatever its isolation, with no
// lock besides the charges. The look-up is a plain read: in a step (read
// committed) a statement of its own, which sees what any writer before
// committed; in a payment (repeatable read, which its range locks on the
// student's charges need) it reads the transaction's snapshot, which may be
// older than a surcharge committed while the payment waited for the charge.
// The key then refuses the insert (it checks the latest rows) and
// writeSurcharges runs the save again whole, on a new snapshot. A locking
// look-up would lock the key's gap where a surcharge not found goes, and so
// hold up the run's surcharges of other students' charges. The key also
// refuses what a writer on another node may still write (one of the two is
// certified against the other).
std::vector<KeptCharge> chargesToSurcharge(db::Connection& c, qint64 run, const std::vector<KeptCharge>& kept)
{
    if (kept.empty()) return {};
    std::vector<qint64> ids;
    for (const KeptCharge& k : kept) ids.push_back(k.idmov);
    db::Query q(c);
    q.sql(QStringLiteral("SELECT idmov FROM movimientos_edocuenta WHERE idmov IN (%1) "
                         "AND (recargo_corrida IS NULL OR recargo_corrida <> :id) ORDER BY idmov FOR UPDATE")
              .arg(marks("c", ids.size())));
    bindIds(q, "c", ids);
    q.param(":id", run);
    std::vector<qint64> locked = chargeIds(q);
    if (!locked.empty()) {
        q.sql(QStringLiteral("SELECT recargo_de AS idmov FROM movimientos_edocuenta WHERE recargo_de IN (%1) "
                             "AND recargo_corrida = :id")
                  .arg(marks("c", locked.size())));
        bindIds(q, "c", locked);
        q.param(":id", run);
        const std::vector<qint64> surcharged = chargeIds(q);
        std::erase_if(
            locked, [&](qint64 id) { return std::find(surcharged.begin(), surcharged.end(), id) != surcharged.end(); });
    }
    std::vector<KeptCharge> out;
    for (const KeptCharge& k : kept)
        if (std::find(locked.begin(), locked.end(), k.idmov) != locked.end()) out.push_back(k);
    return out;
}

// The surcharges of the locked `charges` of the run, from what each drew when
// the run began, with the run's own date and cycle; each charge then names
// the run that surcharged it (the row a payment of the charge also writes).
// The one writer of a run's surcharges, for its steps and for the payments
// that collect them first. It reads only the charges, which the caller holds:
// the kept amounts come from a plain read (they never change once the run has
// begun), so a payment takes no lock on kept rows or on the run's row, which
// a run beginning or stepping holds. Returns how many it wrote.
int writeSurcharges(db::Connection& c, const MonthRun& run, const std::vector<KeptCharge>& charges)
{
    if (charges.empty()) return 0;
    std::vector<qint64> ids;
    QStringList amounts;
    for (size_t i = 0; i < charges.size(); ++i) {
        ids.push_back(charges[i].idmov);
        amounts << QStringLiteral("WHEN :k%1 THEN :i%1").arg(i);
    }
    const QString list = marks("k", ids.size());
    const QString amount = QStringLiteral("CAST(CASE e.idmov %1 END AS DECIMAL(12,2))").arg(amounts.join(u' '));
    db::Query q(c);
    q.sql(
        QStringLiteral(
            "INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, ec_grado, "
            "ec_fecha, fecha_aux_recargos, ec_cargo, ec_abono, saldo, diferencia, recargo_corrida, recargo_de) "
            "SELECT e.ec_matricula, '0', LEFT(CONCAT('RECARGO ', e.ec_concepto), %1), :ciclo, 0, :f, "
            "'0001-01-01', %2, 0, 0, %2, :id, e.idmov FROM movimientos_edocuenta e WHERE e.idmov IN (%3) "
            "ORDER BY e.ec_matricula, e.ec_fecha, e.idmov")
            .arg(kConceptWidth)
            .arg(amount, list));
    bindIds(q, "k", ids);
    for (size_t i = 0; i < charges.size(); ++i) q.param(QStringLiteral(":i%1").arg(i), charges[i].importe);
    q.param(":id", run.id).param(":ciclo", run.ciclo_escolar).param(":f", run.fecha);
    int written = 0;
    try {
        written = int(q.exec());
    } catch (const db::Error& e) {
        // The run's surcharge of a held charge, committed after the snapshot
        // of a payment's look-up (see chargesToSurcharge): told as the server
        // tells a deadlock, so the save runs again whole and pays it first.
        if (e.isDuplicateKey() && e.message().contains(QLatin1String("uk_recargo_de_corrida")))
            throw db::Error(kDeadlock, QStringLiteral("40001"), db::conflictText());
        throw;
    }
    q.sql(QStringLiteral("UPDATE movimientos_edocuenta SET recargo_corrida = :id WHERE idmov IN (%1)").arg(list));
    bindIds(q, "k", ids);
    q.param(":id", run.id).exec();
    return written;
}

struct SurchargeStep {
    enum class End { Continues, Finished, AlreadyFinished, Empty };
    End end = End::Continues;
    MonthRun run;
    int studentsDone = 0;  // students the step went through
    int written = 0;       // surcharges it wrote
    int total = -1;        // the run's students, when asked for
    int before = 0;        // of them, those gone through before the step
    bool began = false;    // it kept the run's start values or made them owed, and went no further
    qint64 otherFirst = 0; // a run of another month left unfinished, to finish first: nothing written
};

// One step, inside its transaction, of the run `view` this press works on,
// or (0) of the month of `date` in `cycle`: its run goes on, or starts with
// that date and cycle.
SurchargeStep surchargeStep(db::Connection& c, const QString& cycle, const QDate& date, const QString& user,
                            const billing::SurchargeSteps& steps, qint64 view, bool countStudents, bool mayCatchUp)
{
    SurchargeStep out;
    db::Query q(c);
    const int perStep = std::max(1, steps.studentsPerStep);
    const int mes = date.month();
    if (view == 0) {
        // The press's first step: at most one run keeps at a time, and a
        // month's run begins only once every other run is finished.
        takeTurn(c);
        out.otherFirst = unfinishedRun(c, cycle, mes, 0);
        if (out.otherFirst != 0) return out;
    }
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
            fresh.ciclo_escolar = cycle;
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
    if (run->terminado) {
        out.end = SurchargeStep::End::AlreadyFinished;
        return out;
    }
    // A step run on a later day, in a later month or cycle, is still a step of
    // this run: it writes what the run's charges drew when it began, with the
    // run's date and cycle. The run begins in two transactions before its
    // first step: the long read of its start values holds no lock a payment
    // takes, and the short one that makes them owed holds the receipt counter.
    if (!run->folio_inicio && keepStartValues(c, *run)) {
        out.began = true;
        return out;
    }
    if (run->folio_inicio && !run->vigente) {
        if (!mayCatchUp || caughtUp(c, *run)) makeOwed(c, *run);
        out.began = true;
        return out;
    }
    if (countStudents) std::tie(out.total, out.before) = runStudents(c, run->id, run->ultima_matricula);

    q.sql(QStringLiteral("SELECT DISTINCT ec_matricula FROM recargos_cargos WHERE id_recargo = :id "
                         "AND ec_matricula > :u ORDER BY ec_matricula LIMIT :n"));
    q.param(":id", run->id).param(":u", run->ultima_matricula).param(":n", perStep).open();
    std::vector<qint64> stepStudents;
    for (; !q.eof(); q.next()) stepStudents.push_back(q.field("ec_matricula").integer());
    out.studentsDone = int(stepStudents.size());

    if (!stepStudents.empty()) {
        // The run's charges of these students, unless a try of this step that
        // committed, or a payment that collected them first, surcharged them.
        q.sql(QStringLiteral("SELECT idmov, importe FROM recargos_cargos WHERE id_recargo = :id "
                             "AND ec_matricula BETWEEN :desde AND :hasta"));
        q.param(":id", run->id).param(":desde", stepStudents.front()).param(":hasta", stepStudents.back());
        out.written = writeSurcharges(c, *run, chargesToSurcharge(c, run->id, keptRows(q)));
        // The step's students' surcharges of the run, whoever wrote them.
        q.sql(QStringLiteral("SELECT COUNT(DISTINCT ec_matricula) AS surcharged, SUM(ec_cargo) AS total "
                             "FROM movimientos_edocuenta WHERE ec_matricula BETWEEN :desde AND :hasta "
                             "AND recargo_corrida = :id AND ec_idconcepto = '0'"));
        q.param(":desde", stepStudents.front()).param(":hasta", stepStudents.back()).param(":id", run->id).open();
        out.run.num_alum_recargos += int(q.field("surcharged").integer());
        out.run.cantidad += q.field("total").money();
    }

    const bool lastStep = int(stepStudents.size()) < perStep;
    if (lastStep) {
        q.sql(QStringLiteral("DELETE FROM recargos_cargos WHERE id_recargo = :id"));
        q.param(":id", run->id).exec();
    }
    if (lastStep && out.run.num_alum_recargos == 0) {
        // Nothing surcharged in the whole run: the month stays open.
        q.sql(QStringLiteral("DELETE FROM recargos WHERE id = :id"));
        q.param(":id", run->id).exec();
        out.end = SurchargeStep::End::Empty;
        return out;
    }
    // The run's row written by every step: how far it got, its count and total.
    const qint64 upTo = stepStudents.empty() ? run->ultima_matricula : stepStudents.back();
    q.sql(QStringLiteral("UPDATE recargos SET ultima_matricula = :hasta, num_alum_recargos = :n, cantidad = :t, "
                         "terminado = :fin WHERE id = :id"));
    q.param(":hasta", upTo).param(":n", out.run.num_alum_recargos);
    q.param(":t", out.run.cantidad).param(":fin", lastStep ? 1 : 0).param(":id", run->id).exec();
    out.run.ultima_matricula = upTo;
    out.run.terminado = lastStep;
    out.end = lastStep ? SurchargeStep::End::Finished : SurchargeStep::End::Continues;
    // The run's log row goes in with its last step, through the run's own
    // connection: a run is logged when it is finished, and only then. This
    // ties the entry to the run's rows on purpose, where the audit log
    // otherwise stands apart from what it records.
    if (lastStep)
        core::writeAuditEntry(c, user, QStringLiteral("Genera Recargos"), QString::number(run->id),
                              QStringLiteral("ALTAS"));
    return out;
}

// How far a run has got, as its row says.
struct RunProgress {
    qint64 ultima_matricula = 0;
    bool terminado = false;
    bool begun = false; // its start values kept, or owed
    bool operator==(const RunProgress&) const = default;
};

// The run's progress, a plain read; none when the run's row is gone.
std::optional<RunProgress> progressOf(db::Connection& c, qint64 id)
{
    db::Query q(c);
    q.sql(QStringLiteral("SELECT ultima_matricula, terminado, folio_inicio IS NOT NULL AND vigente = 1 AS begun "
                         "FROM recargos WHERE id = :id"));
    q.param(":id", id).open();
    if (q.eof()) return std::nullopt;
    return RunProgress{q.field("ultima_matricula").integer(), q.field("terminado").integer() != 0,
                       q.field("begun").integer() != 0};
}

// Goes through one run step by step: the run `view` (0: the month of `date`);
// none when the month's run must wait for another run to finish first.
std::optional<billing::SurchargeRun> runSteps(db::Connection& c, const QString& cycle, const QDate& date,
                                              const QString& user, const billing::SurchargeSteps& steps, qint64 view)
{
    billing::SurchargeRun out;
    int total = -1, done = 0, catchUps = 0;
    // How far the run had got when a step of this press last lost every try
    // (none once one of its steps went through).
    std::optional<RunProgress> seen;
    // Whether a step of this press went through on the run: a run this press
    // worked on is generated by it, whichever press wrote its last step; only
    // a run finished before this press did anything to it is AlreadyGenerated.
    bool worked = false;
    for (;;) {
        const bool countStudents = steps.progressed && total < 0;
        // Payments that never let the run catch up still give way to it.
        constexpr int kCatchUpsAtMost = 4;
        SurchargeStep p;
        try {
            p = db::inTransaction(
                c,
                [&](db::Transaction& tx) {
                    SurchargeStep r =
                        surchargeStep(c, cycle, date, user, steps, view, countStudents, catchUps < kCatchUpsAtMost);
                    if (r.otherFirst == 0) tx.commit();
                    return r;
                },
                db::Isolation::ReadCommitted);
        } catch (const db::Error& e) {
            // Two presses stepping one run on two nodes of a cluster: one's
            // step is certified against the other's every time. The press that
            // lost every try goes on from where the other got to; only a
            // conflict that met no step of the run is told.
            if (!db::isConflict(e) || view == 0) throw;
            const std::optional<RunProgress> now = progressOf(c, view);
            if (now && now == seen) throw;
            seen = now;
            continue;
        }
        if (p.otherFirst != 0) return std::nullopt;
        seen.reset();
        out.written += p.written;
        if (p.began) {
            worked = true;
            ++catchUps;
            view = p.run.id;
            continue;
        }
        switch (p.end) {
        case SurchargeStep::End::AlreadyFinished:
            if (!worked) {
                out.state = billing::SurchargeRun::State::AlreadyGenerated;
                return out;
            }
            // Another press wrote the last step of this press's run.
            out.state = billing::SurchargeRun::State::Generated;
            out.id = p.run.id;
            out.num_alum_recargos = p.run.num_alum_recargos;
            out.cantidad = p.run.cantidad;
            return out;
        case SurchargeStep::End::Empty: out.state = billing::SurchargeRun::State::NoSurcharges; return out;
        case SurchargeStep::End::Finished:
        case SurchargeStep::End::Continues: break;
        }
        view = p.run.id;
        worked = true;
        if (steps.progressed) {
            if (total < 0) {
                total = p.total;
                done = p.before;
            }
            done += p.studentsDone;
            steps.progressed(std::min(done, total), total);
        }
        if (p.end == SurchargeStep::End::Finished) {
            out.state = billing::SurchargeRun::State::Generated;
            out.id = p.run.id;
            out.num_alum_recargos = p.run.num_alum_recargos;
            out.cantidad = p.run.cantidad;
            return out;
        }
    }
}

billing::SurchargeRun runPress(db::Connection& c, const QString& cycle, const QDate& date, const QString& user,
                               const billing::SurchargeSteps& steps)
{
    // A run stopped part way, or under way on another workstation, in any
    // month or cycle, is finished before the month of `date` runs, or its
    // fees would never get that run's surcharge; a run another press begins
    // meanwhile is found by the month's first step (takeTurn), and finished too.
    std::vector<qint64> finished;
    int written = 0;
    for (;;) {
        for (qint64 id = 0; (id = unfinishedRun(c, cycle, date.month(), id)) != 0;) {
            const std::optional<billing::SurchargeRun> earlier = runSteps(c, cycle, date, user, steps, id);
            written += earlier->written;
            if (earlier->state == billing::SurchargeRun::State::Generated) finished.push_back(id);
        }
        std::optional<billing::SurchargeRun> out = runSteps(c, cycle, date, user, steps, 0);
        if (!out) continue;
        out->written += written;
        out->finishedEarlier = std::move(finished);
        return *out;
    }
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

OwedSurcharges writeOwedSurcharges(db::Connection& c, const std::vector<qint64>& students)
{
    OwedSurcharges out(-1, students);
    if (students.empty()) {
        out.runsBegun = runsBegun(c);
        return out;
    }
    // One plain read, of one moment: the count of runs begun and what the
    // runs begun by then keep for the students (a run's beginning writes both
    // at once), so a run that begins after it moves the count past this one.
    // Always a row: the count's, with no kept charge when none is kept.
    db::Query q(c);
    q.sql(QStringLiteral("SELECT (SELECT corridas_iniciadas FROM docfolios WHERE documento = 'Recibo') AS begun, "
                         "s.id_recargo, s.idmov, s.importe, r.fecha, r.ciclo_escolar FROM (SELECT 1 AS one) o "
                         "LEFT JOIN (recargos_cargos s JOIN recargos r ON r.id = s.id_recargo AND r.vigente = 1) "
                         "ON s.ec_matricula IN (%1) ORDER BY s.id_recargo, s.idmov")
              .arg(marks("m", students.size())));
    bindIds(q, "m", students);
    std::vector<std::pair<MonthRun, std::vector<KeptCharge>>> kept; // per run, in the order the runs began
    for (q.open(); !q.eof(); q.next()) {
        if (!q.field("begun").isNull()) out.runsBegun = q.field("begun").integer();
        if (q.field("id_recargo").isNull()) continue;
        const qint64 run = q.field("id_recargo").integer();
        if (kept.empty() || kept.back().first.id != run) {
            MonthRun begun;
            begun.id = run;
            begun.fecha = q.field("fecha").date();
            begun.ciclo_escolar = q.field("ciclo_escolar").str();
            kept.push_back({begun, {}});
        }
        kept.back().second.push_back({q.field("idmov").integer(), q.field("importe").money()});
    }
    q.close();
    for (const auto& [run, charges] : kept)
        out.written += writeSurcharges(c, run, chargesToSurcharge(c, run.id, charges));
    return out;
}

bool runBeganMeanwhile(db::Connection& c, const OwedSurcharges& read)
{
    // The payment wrote the counter's row: a plain read shows it as written
    // over its latest version, with no lock besides the one it holds.
    if (runsBegun(c) == read.runsBegun || read.students.empty()) return false;
    db::Query q(c);
    // Whether it keeps any of these students: the committed rows, latest, of
    // any run (a run still keeping its rows, which holds them, has not begun).
    q.sql(QStringLiteral("SELECT 1 AS kept FROM recargos_cargos WHERE ec_matricula IN (%1) LIMIT 1 "
                         "LOCK IN SHARE MODE SKIP LOCKED")
              .arg(marks("m", read.students.size())));
    bindIds(q, "m", read.students);
    q.open();
    const bool kept = !q.eof();
    q.close();
    return kept;
}

void rerunIfRunBeganMeanwhile(db::Connection& c, const OwedSurcharges& read)
{
    // Told as the server tells a deadlock: the caller's save runs again whole.
    if (runBeganMeanwhile(c, read)) throw db::Error(kDeadlock, QStringLiteral("40001"), db::conflictText());
}

int writeOwedSurchargesNow(db::Connection& c, qint64 student)
{
    db::Query q(c);
    q.sql(QStringLiteral("SELECT 1 AS kept FROM recargos_cargos WHERE ec_matricula = :m LIMIT 1"));
    q.param(":m", student).open();
    const bool kept = !q.eof();
    q.close();
    if (!kept) return 0;
    return db::inTransaction(c, [&](db::Transaction& tx) {
        const int written = writeOwedSurcharges(c, {student}).written;
        tx.commit();
        return written;
    });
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
