// The school office under load, through the program's own saves, each worker
// on a connection and thread of its own, as each workstation is:
//   - receipts (saveReceipt) by 1, 10, 25 and 50 cashiers at once over a
//     school of 3,000 students: p50, p99, receipts per second and the ratio to
//     one cashier's rate;
//   - the mixed office: 30 cashiers, 10 student updates (updateStudent) and
//     5 grade captures (saveGrades) at once, without a surcharge run, with the
//     month's surcharge run (generateSurcharges), and with five runs at once
//     (five months' runs, each its own press), started a third of the way in:
//     the receipt p99 and the longest wait of any save.
// Every save is timed from its call to its return; what the screen reads
// before it (the open charge, the student, his subjects) is not. Each worker
// saves one after another with no pause, so the figures are the office at its
// busiest. Every configuration starts from the same data and runs for a fixed
// time; all are printed side by side at the end, each with the machine's load.
// After each configuration the ledger is checked (charges surcharged more than
// once by a run, run totals against their rows, fees paid in full owing a
// surcharge, receipt numbers without a gap): any fault is printed and the
// bench fails. Then, per configuration, the longest receipt and the receipt
// counter's hold per receipt (p50, p99, longest): what every other cashier
// waits for while one holds it; and how full the server's redo log ran. Starts its own private database server, as
// the tests do.
//
// Run: build/bench/bench_office_load [--quick | --long | --seconds N]
// (15 s per configuration by default; --long 60 s; --quick 2 s, to see that it runs)
#include "academics/grade_capture.h"
#include "academics/grade_rules.h"
#include "billing/receipts.h"
#include "billing/surcharges.h"
#include "memoria.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/statements.h"
#include "students/student_update.h"
#include "support/surcharge_ledger.h"
#include "support/test_server.h"
#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

const QString kCycle = QStringLiteral("2026-2027");
const QString kSchool = QStringLiteral("aulario_TST");
constexpr int kStudents = 3000;
constexpr int kSubjectsPerGrade = 12;
// The surcharge run's working date: August to October are overdue (up to
// three surcharges per student, about 9,000 in all). Five runs at once are the
// runs of five months, October to February, each on a workstation of its own.
const QDate kSurchargeDate(2026, 10, 15);
constexpr int kRunsTogether = 5;

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

double pct(std::vector<double> v, double p)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

QString load()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("?");
    return QString::fromLatin1(f.readAll().split(' ').value(0));
}

void sql(const QString& text) { testsupport::TestServer::instance().sql(text, kSchool); }

// The school: 3 levels, 6 grades, 12 groups, 12 subjects per grade assigned
// to every group of it, the 11 monthly fees of the cycle (August to June, due
// on the 5th, surcharged from the 10th at 10 %), 3,000 active students, each
// of a family of his own and enrolled in the cycle.
void buildSchool()
{
    auto& server = testsupport::TestServer::instance();
    server.resetData();
    server.sql(
        QStringLiteral(
            "INSERT INTO my_empresas (ID, Empresa, BD) VALUES (1, 'EMPRESA', 'brz_tst');"
            "INSERT INTO colegios (id_colegio, nombre_colegio, homoclabe, FKempresa) VALUES (1, 'C', 'TST', 1);"),
        QStringLiteral("kvr"));
    sql(QStringLiteral(R"SQL(
INSERT INTO niveles (idniveles, descripcion, status, semestral, calf) VALUES
  (1, 'PRIMARIA', '1', '0', '6'), (2, 'SECUNDARIA', '1', '0', '6'), (3, 'PREPARATORIA', '1', '0', '6');
INSERT INTO grados (idgrados, descripcion, clave_nivel, status) SELECT seq, CONCAT('GRADO ', seq), 1 + (seq - 1) DIV 2, '1' FROM seq_1_to_6;
INSERT INTO grupos (idgrupos, grupo, clave_grado) SELECT seq, IF(seq % 2 = 0, 'A', 'B'), 1 + (seq - 1) DIV 2 FROM seq_1_to_12;
INSERT INTO materias (idmaterias, materia, clave_grado, tipo)
  SELECT (g.seq - 1) * 12 + m.seq, CONCAT('MATERIA ', m.seq), g.seq, IF(m.seq % 4 = 0, '0', '1') FROM seq_1_to_6 g, seq_1_to_12 m;
INSERT INTO relacion_maestros_grupo (id_maestro, id_grupo, id_materia, ciclo_escolar)
  SELECT m.seq, g.seq, ((1 + (g.seq - 1) DIV 2) - 1) * 12 + m.seq, '2026-2027' FROM seq_1_to_12 g, seq_1_to_12 m;
INSERT INTO cuotas_concepto (id, concepto, orden) SELECT seq, CONCAT('MENSUALIDAD ', ELT(seq, 'AGOSTO', 'SEPTIEMBRE', 'OCTUBRE',
  'NOVIEMBRE', 'DICIEMBRE', 'ENERO', 'FEBRERO', 'MARZO', 'ABRIL', 'MAYO', 'JUNIO')), seq FROM seq_1_to_11;
INSERT INTO relacion_nivel_cuotas_concepto (id_cuotas_concepto, id_nivel, precio, fecha_pago, mes_aplicar, recargo, porc_recargo, dia, ciclo_actual)
  SELECT c.seq, n.seq, 1000, '2026-08-05' + INTERVAL (c.seq - 1) MONTH, SUBSTRING((SELECT concepto FROM cuotas_concepto WHERE id = c.seq), 13),
  1, 10, '10', '2026-2027' FROM seq_1_to_11 c, seq_1_to_3 n;
INSERT INTO datos_padres (id, pa_nombre, ma_nombre, hermanos, estatus) SELECT seq, CONCAT('PADRE ', seq), CONCAT('MADRE ', seq), '1', 'Activo'
  FROM seq_1_to_3000;
INSERT INTO alumnos (matricula, apellidop, apellidom, nombres, sexo, ciudad_nacimiento, fecha_nacimiento, curp, id_nivel, id_grado,
  id_grupo, ciclo_escolar, tipo_insc, status, aut_beca_sep, id_papa, fecha_inscripcion, fecha_reinscripcion, referencia)
  SELECT seq, 'APELLIDO', 'MATERNO', CONCAT('ALUMNO ', seq), 'Masculino', 'SONORA', '2015-03-05', CONCAT('CURP', LPAD(seq, 14, '0')),
  1 + ((seq - 1) % 12) DIV 4, 1 + ((seq - 1) % 12) DIV 2, 1 + (seq - 1) % 12, '2026-2027', 'Inscripción', 'Activo', 'NO', seq,
  '2026-08-01', '2026-08-01', CONCAT('TST', seq) FROM seq_1_to_3000;
INSERT INTO historial_insc (matricula_alumno, status, fecha, id_usuario, ciclo_escolar)
  SELECT seq, 'Activo', '2026-08-01', 1, '2026-2027' FROM seq_1_to_3000;
INSERT INTO docfolios (id, documento, folio) VALUES (1, 'Recibo', 1);
)SQL"));
}

// Each configuration starts from the same ledger: every student owes the 11
// fees and `extra` later charges of no surcharge (so that a long run of many
// cashiers never runs out of charges to pay), nothing paid, no receipt, run,
// grade or update kept from the configuration before.
void reset(int extra)
{
    sql(QStringLiteral(
            "TRUNCATE TABLE movimientos_edocuenta; TRUNCATE TABLE recibos; TRUNCATE TABLE recargos; TRUNCATE TABLE recargos_cargos; "
            "TRUNCATE TABLE captura_calificaciones; TRUNCATE TABLE save_tokens; TRUNCATE TABLE documentos_alumnos; "
            "DELETE FROM historial_insc WHERE id > %1; UPDATE docfolios SET folio = 1 WHERE id = 1; "
            "UPDATE alumnos SET observaciones = ''; "
            "INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, ec_grado, ec_fecha, "
            "fecha_aux_recargos, ec_cargo, diferencia, status) "
            "SELECT a.seq, c.seq, (SELECT concepto FROM cuotas_concepto WHERE id = c.seq), '2026-2027', 1 + ((a.seq - 1) % 12) DIV 2, "
            "'2026-08-05' + INTERVAL (c.seq - 1) MONTH, '2026-08-05' + INTERVAL (c.seq - 1) MONTH, 1000, 1000, '0' "
            "FROM seq_1_to_3000 a, seq_1_to_11 c;")
            .arg(kStudents));
    if (extra > 0)
        sql(QStringLiteral(
                "INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, ec_grado, ec_fecha, "
                "fecha_aux_recargos, ec_cargo, diferencia, status) "
                "SELECT a.seq, 100 + c.seq, CONCAT('COLEGIATURA ', c.seq), '2026-2027', 1 + ((a.seq - 1) % 12) DIV 2, "
                "'2027-07-01' + INTERVAL c.seq DAY, '2027-07-01' + INTERVAL c.seq DAY, 1000, 1000, '0' "
                "FROM seq_1_to_3000 a, seq_1_to_%1 c;")
                .arg(extra));
    sql(QStringLiteral("ANALYZE TABLE movimientos_edocuenta, alumnos"));
}

// The receipt counter's hold, as each cashier's thread sees it (through the
// connections' statement watch): from the answer of the statement that takes
// the number to the answer of the COMMIT that frees it; a try rolled back
// after it (refused, a deadlock) is not counted.
thread_local std::vector<double>* counterHolds = nullptr;
thread_local std::optional<Clock::time_point> counterTaken;

void watchCounter(const QString& text)
{
    if (!counterHolds) return;
    if (text.startsWith(QLatin1String("UPDATE docfolios SET folio"))) {
        counterTaken = Clock::now();
        return;
    }
    if (!counterTaken) return;
    if (text == QLatin1String("COMMIT"))
        counterHolds->push_back(std::chrono::duration<double, std::milli>(Clock::now() - *counterTaken).count());
    if (text == QLatin1String("COMMIT") || text == QLatin1String("ROLLBACK")) counterTaken.reset();
}

// The saves of one kind, gathered from every worker of that kind.
struct Series {
    std::mutex m;
    std::vector<double> ms;
    std::vector<double> holds; // the counter's, per receipt (receipts only)
    int refused = 0, failed = 0;
    std::string firstFailure;
    void add(const std::vector<double>& v, int refusedCount, int failedCount, const std::string& failure,
             const std::vector<double>& held = {})
    {
        std::lock_guard<std::mutex> l(m);
        ms.insert(ms.end(), v.begin(), v.end());
        holds.insert(holds.end(), held.begin(), held.end());
        refused += refusedCount;
        failed += failedCount;
        if (firstFailure.empty()) firstFailure = failure;
    }
    double maximum() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

db::ConnectionParams params() { return testsupport::TestServer::instance().params(kSchool); }

// One cashier: pays the first open charge of each of its students in turn
// (the students s with s mod n == k) until the time is up.
void cashierLoop(int k, int n, Clock::time_point fin, Series* out)
{
    db::Connection conn(QStringLiteral("cajero%1").arg(k), db::OnLostConnection::Report);
    conn.setParams(params());
    db::Query q(conn);
    std::vector<double> v, held;
    counterHolds = &held;
    int refusedCount = 0, failedCount = 0;
    std::string failure;
    std::vector<qint64> mine;
    for (int s = 1 + k; s <= kStudents; s += n) mine.push_back(s);
    size_t i = 0, idle = 0;
    while (Clock::now() < fin && idle < mine.size()) {
        const qint64 m = mine[i++ % mine.size()];
        // What the cashier's list shows once the student is loaded (which
        // writes first what a run under way owes him, as the screen does).
        billing::writeOwedSurchargesNow(conn, m);
        q.sql(QStringLiteral("SELECT idmov, ec_idconcepto, ec_concepto, diferencia FROM movimientos_edocuenta WHERE "
                             "ec_matricula = :m AND ec_cargo <> 0 AND diferencia > 0 AND status <> 'C' "
                             "ORDER BY fecha_aux_recargos, ec_idconcepto, idmov LIMIT 1"));
        q.param(":m", m).open();
        if (q.eof()) {
            ++idle;
            continue;
        }
        idle = 0;
        billing::ReceiptLine l{q.field("ec_idconcepto").str(), q.field("ec_concepto").str(),
                               q.field("diferencia").money(), q.field("diferencia").money(),
                               q.field("idmov").integer()};
        q.close();
        const Clock::time_point t0 = Clock::now();
        try {
            const billing::SavedReceipt g =
                billing::saveReceipt(conn, {m, kCycle, kCash, billing::ChargeKind::Fee, {l}});
            if (g.state != billing::SavedReceipt::State::Saved) ++refusedCount;
        } catch (const std::exception& e) {
            if (failure.empty()) failure = e.what();
            ++failedCount;
        }
        v.push_back(msSince(t0));
    }
    counterHolds = nullptr;
    out->add(v, refusedCount, failedCount, failure, held);
}

// The student form's capture of student m as stored, with another remark.
students::StudentCapture capture(int m, int round)
{
    students::StudentCapture c;
    const int group = 1 + (m - 1) % 12, grade = 1 + (group - 1) / 2, level = 1 + (group - 1) / 4;
    c.matricula = QString::number(m);
    c.apellidop = QStringLiteral("APELLIDO");
    c.apellidom = QStringLiteral("MATERNO");
    c.nombres = QStringLiteral("ALUMNO %1").arg(m);
    c.curp = QStringLiteral("CURP%1").arg(m, 14, 10, QLatin1Char('0'));
    c.dia = QStringLiteral("05");
    c.mes = QStringLiteral("03");
    c.ano = QStringLiteral("2015");
    c.sexo = QStringLiteral("Masculino");
    c.ciudad_nacimiento = QStringLiteral("SONORA");
    c.grupo = group % 2 == 0 ? QStringLiteral("A") : QStringLiteral("B");
    c.nivel = level == 1   ? QStringLiteral("PRIMARIA")
              : level == 2 ? QStringLiteral("SECUNDARIA")
                           : QStringLiteral("PREPARATORIA");
    c.id_grupo = QString::number(group);
    c.id_grado = QString::number(grade);
    c.id_nivel = QString::number(level);
    c.ciclo_escolar = kCycle;
    c.ciclo_reinscripcion = kNoReEnrolmentCycle;
    c.tipo_insc = QStringLiteral("Inscripción");
    c.status = QStringLiteral("Activo");
    c.beca_sep = QStringLiteral("NO");
    c.id_padre = QString::number(m);
    c.fecha_inscripcion = c.fecha_reinscripcion = QDate(2026, 8, 1);
    c.factura = QStringLiteral("NO");
    c.referencia = QStringLiteral("TST%1").arg(m);
    c.observaciones = QStringLiteral("ACTUALIZACION %1").arg(round);
    return c;
}

// One office worker updating students (spread over the whole school) until the time is up.
void updater(int k, Clock::time_point fin, Series* out)
{
    db::Connection conn(QStringLiteral("alumnos%1").arg(k), db::OnLostConnection::Report);
    conn.setParams(params());
    const students::SaveContext ctx{QStringLiteral("1"), kCycle, QStringLiteral("TST"), QDate(2026, 10, 15)};
    std::vector<double> v;
    int refusedCount = 0, failedCount = 0;
    std::string failure;
    for (int i = 0; Clock::now() < fin; ++i) {
        const int m = 1 + (k * 797 + i * 61) % kStudents;
        const students::StudentCapture c = capture(m, i);
        const Clock::time_point t0 = Clock::now();
        try {
            const students::UpdateResult r = students::updateStudent(conn, c, ctx);
            if (r.rejection) {
                if (failure.empty()) failure = r.rejection->content.toStdString();
                ++refusedCount;
            }
        } catch (const std::exception& e) {
            if (failure.empty()) failure = e.what();
            ++failedCount;
        }
        v.push_back(msSince(t0));
    }
    out->add(v, refusedCount, failedCount, failure);
}

// One teacher's capture: each student's grades (his group's subjects or his
// saved ones, the bimesters filled), saved as a set, until the time is up.
void gradeCapturer(int k, Clock::time_point fin, Series* out)
{
    using namespace academics::grading;
    db::Connection conn(QStringLiteral("calificaciones%1").arg(k), db::OnLostConnection::Report);
    conn.setParams(params());
    db::Query q(conn);
    std::vector<double> v;
    int refusedCount = 0, failedCount = 0;
    std::string failure;
    for (int i = 0; Clock::now() < fin; ++i) {
        const int m = 1 + (k * 600 + i) % kStudents;
        try {
            const auto al = readStudent(q, QString::number(m));
            if (!al) {
                ++refusedCount;
                continue;
            }
            Rows g = readSavedGrades(q, al->matricula, kCycle);
            if (g.isBlank()) g = subjectList(q, al->groupId, kCycle);
            int n = 0;
            for (QStringList& f : g.official) {
                f[kDiagnosticColumn] = Hundredths::fromCount(700 + (m + n + i) % 300).content();
                for (int b = kTerm1Column; b < kTerm1Column + 3; ++b)
                    f[b] = Hundredths::fromCount(500 + (m * 7 + n * 13 + b + i) % 501).content();
                ++n;
            }
            for (QStringList& f : g.supplementary) f[kDiagnosticColumn] = QStringLiteral("9.00");
            recomputeAverages(g.official);
            const Clock::time_point t0 = Clock::now();
            if (saveGrades(conn, *al, kCycle, g) != Saved::Saved) ++refusedCount;
            v.push_back(msSince(t0));
        } catch (const std::exception& e) {
            if (failure.empty()) failure = e.what();
            ++failedCount;
        }
    }
    out->add(v, refusedCount, failedCount, failure);
}

struct Outcome {
    QString name;
    int seconds = 0;
    Series receipts, studentUpdates, gradeCaptures;
    double surchargesMs = -1; // the longest surcharge run's own time; -1: none
    int surcharges = 0;       // surcharges written by every run
    std::mutex m;
    std::string surchargeFailure;
    QString loadEnd;
    QStringList ledgerFaults; // what the ledger holds wrong after the configuration
    // The redo log's fill (checkpoint age over the log's size), sampled every
    // 100 ms: the highest, and the share of samples at 75 % or more, where
    // the server flushes in haste and commits may wait for it.
    double logFullest = 0, logHighShare = 0;
};

// Samples the redo log's fill until `fin` into r.
void sampleRedoLog(Outcome& r, Clock::time_point fin)
{
    db::Connection c(QStringLiteral("muestreo"), db::OnLostConnection::Report);
    c.setParams(params());
    db::Query q(c);
    q.sql(QStringLiteral("SELECT (SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS WHERE VARIABLE_NAME = "
                         "'INNODB_CHECKPOINT_AGE') / @@innodb_log_file_size AS f"));
    int samples = 0, high = 0;
    while (Clock::now() < fin) {
        q.open();
        const double f = q.field("f").str().toDouble();
        q.close();
        r.logFullest = std::max(r.logFullest, f);
        ++samples;
        high += f >= 0.75;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    r.logHighShare = samples ? double(high) / samples : 0;
}

// One configuration: `cashiers` cashiers, `updaters` student updates and
// `gradeCapturers` grade captures at once for `seconds`; `runs` surcharge
// runs (each a month of its own, from October on) start a third of the way in.
void runOnce(Outcome& r, int seconds, int extra, int cashiers, int updaters, int gradeCapturers, int runs)
{
    reset(extra);
    r.seconds = seconds;
    const Clock::time_point start = Clock::now();
    const Clock::time_point fin = start + std::chrono::seconds(seconds);
    std::vector<std::thread> threads;
    threads.emplace_back(sampleRedoLog, std::ref(r), fin);
    for (int k = 0; k < cashiers; ++k) threads.emplace_back(cashierLoop, k, cashiers, fin, &r.receipts);
    for (int k = 0; k < updaters; ++k) threads.emplace_back(updater, k, fin, &r.studentUpdates);
    for (int k = 0; k < gradeCapturers; ++k) threads.emplace_back(gradeCapturer, k, fin, &r.gradeCaptures);
    for (int k = 0; k < runs; ++k)
        threads.emplace_back([&r, start, seconds, k] {
            db::Connection conn(QStringLiteral("recargos%1").arg(k), db::OnLostConnection::Report);
            conn.setParams(params());
            std::this_thread::sleep_until(start + std::chrono::milliseconds(seconds * 1000 / 3));
            const Clock::time_point t0 = Clock::now();
            int charges = 0;
            std::string failure;
            try {
                charges =
                    billing::generateSurcharges(conn, kCycle, kSurchargeDate.addMonths(k), QStringLiteral("bench"))
                        .written;
            } catch (const std::exception& e) {
                failure = e.what();
            }
            const double ms = msSince(t0);
            std::lock_guard<std::mutex> l(r.m);
            r.surcharges += charges;
            r.surchargesMs = std::max(r.surchargesMs, ms);
            if (r.surchargeFailure.empty()) r.surchargeFailure = failure;
        });
    for (std::thread& h : threads) h.join();
    r.loadEnd = load();
    db::Connection conn(QStringLiteral("libro"), db::OnLostConnection::Report);
    conn.setParams(params());
    r.ledgerFaults = testsupport::surchargeLedgerFaults(conn);
}

void printFailures(const char* what, const Series& s)
{
    if (s.failed || s.refused)
        std::printf("    %s: %d refused, %d failed%s%s\n", what, s.refused, s.failed,
                    s.firstFailure.empty() ? "" : "; first: ", s.firstFailure.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int seconds = 15;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--quick"))
            seconds = 2;
        else if (!std::strcmp(argv[i], "--long"))
            seconds = 60;
        else if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc)
            seconds = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: %s [--quick | --long | --seconds N]\n", argv[0]);
            return 2;
        }
    }
    // Later charges enough for 2,000 receipts a second, past the 11 fees.
    const int extra = std::max(1, seconds * 2000 / kStudents + 2 - 11);
    bench::printLoad("at the start");
    db::setStatementWatch(watchCounter);
    buildSchool();

    const int cashiers[] = {1, 10, 25, 50};
    std::vector<std::unique_ptr<Outcome>> cashDesk;
    for (int n : cashiers) {
        cashDesk.push_back(std::make_unique<Outcome>());
        runOnce(*cashDesk.back(), seconds, extra, n, 0, 0, 0);
        std::fprintf(stderr, "%d cashier(s) done\n", n);
    }
    Outcome sin, con, five;
    runOnce(sin, seconds, extra, 30, 10, 5, 0);
    std::fprintf(stderr, "mixed office done\n");
    runOnce(con, seconds, extra, 30, 10, 5, 1);
    std::fprintf(stderr, "mixed office with the surcharge run done\n");
    runOnce(five, seconds, extra, 30, 10, 5, kRunsTogether);
    std::fprintf(stderr, "mixed office with five surcharge runs done\n");

    std::printf("\nreceipts (guardaRecibo), %d students, %d s per configuration:\n", kStudents, seconds);
    std::printf("  %8s %9s %9s %9s %11s %13s %6s\n", "cashiers", "receipts", "p50 ms", "p99 ms", "receipts/s",
                "x 1 cashier", "load");
    const double one = cashDesk.front()->receipts.ms.size() / double(seconds);
    for (size_t i = 0; i < cashDesk.size(); ++i) {
        const Outcome& r = *cashDesk[i];
        const double rate = r.receipts.ms.size() / double(seconds);
        std::printf("  %8d %9zu %9.1f %9.1f %11.1f %13.2f %6s\n", cashiers[i], r.receipts.ms.size(),
                    pct(r.receipts.ms, 0.5), pct(r.receipts.ms, 0.99), rate, one > 0 ? rate / one : 0,
                    qPrintable(r.loadEnd));
    }
    for (size_t i = 0; i < cashDesk.size(); ++i)
        printFailures(qPrintable(QStringLiteral("%1 cashier(s), receipts").arg(cashiers[i])), cashDesk[i]->receipts);

    std::printf("\nmixed office: 30 cashiers, 10 student updates, 5 grade captures, %d s each:\n", seconds);
    std::printf("  %-26s %9s %9s %9s %11s %17s %17s %13s %22s %6s\n", "", "receipts", "p50 ms", "p99 ms", "receipts/s",
                "updates (p99 ms)", "grades (p99 ms)", "longest ms", "surcharge runs", "load");
    for (Outcome* r : {&sin, &con, &five}) {
        const double longest =
            std::max({r->receipts.maximum(), r->studentUpdates.maximum(), r->gradeCaptures.maximum()});
        const char* which = longest == r->receipts.maximum()         ? "receipt"
                            : longest == r->studentUpdates.maximum() ? "update"
                                                                     : "grades";
        char run[64] = "-";
        if (r->surchargesMs >= 0) std::snprintf(run, sizeof run, "%d in %.0f ms", r->surcharges, r->surchargesMs);
        std::printf("  %-26s %9zu %9.1f %9.1f %11.1f %9zu (%5.0f) %9zu (%5.0f) %6.0f %-6s %22s %6s\n",
                    r == &sin   ? "without surcharge run"
                    : r == &con ? "with surcharge run"
                                : "with five runs at once",
                    r->receipts.ms.size(), pct(r->receipts.ms, 0.5), pct(r->receipts.ms, 0.99),
                    r->receipts.ms.size() / double(seconds), r->studentUpdates.ms.size(),
                    pct(r->studentUpdates.ms, 0.99), r->gradeCaptures.ms.size(), pct(r->gradeCaptures.ms, 0.99),
                    longest, which, run, qPrintable(r->loadEnd));
    }
    for (Outcome* r : {&sin, &con, &five}) {
        const char* n = r == &sin ? "without run" : r == &con ? "with run" : "with five runs";
        printFailures(qPrintable(QStringLiteral("%1, receipts").arg(QLatin1String(n))), r->receipts);
        printFailures(qPrintable(QStringLiteral("%1, student updates").arg(QLatin1String(n))), r->studentUpdates);
        printFailures(qPrintable(QStringLiteral("%1, grade captures").arg(QLatin1String(n))), r->gradeCaptures);
        if (!r->surchargeFailure.empty())
            std::printf("    %s, surcharge run failed: %s\n", n, r->surchargeFailure.c_str());
    }
    std::printf("\nthe receipt counter, per configuration: the longest receipt, and the counter's hold per receipt "
                "(from the number taken to the COMMIT answered):\n");
    std::printf("  %-26s %9s %11s %12s %12s %12s %14s %12s\n", "", "receipts", "longest ms", "hold p50 ms",
                "hold p99 ms", "hold max ms", "redo log max", "log >= 75%");
    const auto counter = [](const QString& name, const Outcome& r) {
        const double longestHold =
            r.receipts.holds.empty() ? 0.0 : *std::max_element(r.receipts.holds.begin(), r.receipts.holds.end());
        std::printf("  %-26s %9zu %11.0f %12.2f %12.2f %12.1f %13.0f%% %11.0f%%\n", qPrintable(name),
                    r.receipts.ms.size(), r.receipts.maximum(), pct(r.receipts.holds, 0.5), pct(r.receipts.holds, 0.99),
                    longestHold, 100 * r.logFullest, 100 * r.logHighShare);
    };
    for (size_t i = 0; i < cashDesk.size(); ++i)
        counter(QStringLiteral("%1 cashier(s)").arg(cashiers[i]), *cashDesk[i]);
    counter(QStringLiteral("without surcharge run"), sin);
    counter(QStringLiteral("with surcharge run"), con);
    counter(QStringLiteral("with five runs at once"), five);
    std::printf("goals: receipt p99 < 100 ms with 50 cashiers and 50 cashiers faster than one; mixed office with one "
                "surcharge run and with five at once: receipt p99 < 500 ms and no save waiting more than 1,000 ms\n");
    std::printf("\nledger after each configuration:\n");
    int faulty = 0;
    const auto ledger = [&faulty](const QString& name, const Outcome& r) {
        faulty += !r.ledgerFaults.isEmpty();
        std::printf("  %-26s %s\n", qPrintable(name),
                    r.ledgerFaults.isEmpty() ? "whole" : qPrintable(r.ledgerFaults.join(QStringLiteral("; "))));
    };
    for (size_t i = 0; i < cashDesk.size(); ++i) ledger(QStringLiteral("%1 cashier(s)").arg(cashiers[i]), *cashDesk[i]);
    ledger(QStringLiteral("without surcharge run"), sin);
    ledger(QStringLiteral("with surcharge run"), con);
    ledger(QStringLiteral("with five runs at once"), five);
    bench::printLoad("at the end");
    return faulty == 0 ? 0 : 1;
}
