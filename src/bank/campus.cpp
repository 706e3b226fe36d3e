/*
 * Database work and text building for savings, votes, cafeteria takings, candidates and the notice
 * board of a school. Typed amounts pass through one parser with two variants, and reconcile sets
 * the captured sums against the bank's deposits. The writers take the caller's query and close it
 * when done, so that it can be used again. Repeats are caught in two ways: savings and votes go
 * through db::saveOnce with a token, while candidates, cafeteria days and boards rely on the
 * duplicate-key error of the database.
 */
#include "bank/campus.h"
#include "bank/reconciliation.h"
#include "billing/charge_generation.h"
#include "platform/db/error.h"
#include "platform/db/retry.h"
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStringList>

namespace bank {

namespace {

// Turns typed text into an amount, or nothing when it is empty, has a sign, a separator or a
// letter, or is too large. pointIsZero decides about a lone ".", the one text that fits the
// pattern without holding a digit.
std::optional<platform::Money> cantidad(const QString& text, bool pointIsZero)
{
    static const QRegularExpression wellFormed(QStringLiteral("^[0-9]*\\.?[0-9]*$"));
    if (text.isEmpty() || !wellFormed.match(text).hasMatch()) return std::nullopt;
    if (!text.contains(QRegularExpression(QStringLiteral("[0-9]")))) {
        if (pointIsZero) return platform::Money();
        return std::nullopt;
    }
    // Completes a number with a bare point at either end before parsing: ".5" becomes "0.5" and
    // "5." becomes "5.0".
    QString t = text;
    if (t.startsWith(QLatin1Char('.'))) t.prepend(QLatin1Char('0'));
    if (t.endsWith(QLatin1Char('.'))) t.append(QLatin1Char('0'));
    // Text with more than two decimals would be rounded by Money::parse; the
    // dialogs' validators take two at most, so this only guards pasted text.
    // The savings and cafeteria amounts are DECIMAL(12,2).
    const std::optional<platform::Money> m = platform::Money::parse(t);
    // The limit is 9,999,999,999.99, ten digits and two decimals, the largest value a
    // DECIMAL(12,2) column takes; 10000000000 is refused here instead of failing in the database.
    if (m && *m > platform::Money::fromCents(999'999'999'999)) return std::nullopt;
    return m;
}

} // namespace

// A lone "." counts as zero here, while an empty text is still no amount.
std::optional<platform::Money> capturedAmount(const QString& text) { return cantidad(text, true); }

// A lone "." is no amount here, so the caller can tell it from a typed 0.
std::optional<platform::Money> cafeteriaAmount(const QString& text) { return cantidad(text, false); }

// Runs from 1 July to 30 June. If the cycle puts July in 2020 and June in 2021, the period is
// 2020-07-01 to 2021-06-30. A year of 0 for either month gives an empty Period.
Period cafeteriaPeriod(const QString& cycle)
{
    const int start = billing::cycleYearOfMonth(cycle, 7), fin = billing::cycleYearOfMonth(cycle, 6);
    if (start == 0 || fin == 0) return {};
    return {QDate(start, 7, 1), QDate(fin, 6, 30)};
}

// Each heading is followed by a blank line and its text, and two blank lines part the sections.
// The line ends are CR LF.
QString noticeBoardMemo(const QString& cafeteria, const QString& workshops, const QString& provider)
{
    const QString n = QStringLiteral("\r\n");
    return QStringLiteral("* CAFETERÍA .-") + n + n + cafeteria + n + n + n + QStringLiteral("* TALLERES .-") + n + n
           + workshops + n + n + n + QStringLiteral("* PROVEEDORA") + QStringLiteral(" .-") + n + n + provider;
}

// Compares what the school captured for a service with what the bank received under its reference.
// Both sums come from a single statement, and COALESCE turns a sum over no rows into 0 instead of
// NULL.
Reconciliation reconcile(db::Connection& school, Campus service, const QString& reference, const QString& cycle)
{
    QString capturedSql;
    // A new Campus value needs its own case, because without one the captured part of the
    // statement below would be left empty.
    switch (service) {
    case Campus::Savings:
        capturedSql =
            QStringLiteral("SELECT COALESCE(SUM(cantidad), 0) FROM ahorro_captura WHERE ciclo_escolar = :ciclo");
        break;
    case Campus::Votes:
        capturedSql = QStringLiteral("SELECT COALESCE(SUM(cantidad), 0) FROM votos WHERE ciclo_escolar = :ciclo");
        break;
    case Campus::Cafeteria:
        capturedSql =
            QStringLiteral("SELECT COALESCE(SUM(cantidad), 0) FROM cafe_captura WHERE fecha BETWEEN :desde AND :hasta");
        break;
    }
    db::Query q(school);
    q.sql(QStringLiteral("SELECT (%1) AS capturado, (SELECT COALESCE(SUM(abono), 0) FROM movbancos WHERE %2) AS banco")
              .arg(capturedSql, sqlSameReference(QStringLiteral("concepto"), QStringLiteral(":referencia"))));
    // The parameters must match the SELECT chosen above: the cafeteria is summed by date, so its
    // cycle is turned into a period, while the other two filter by the cycle itself.
    if (service == Campus::Cafeteria) {
        const Period p = cafeteriaPeriod(cycle);
        q.param(":desde", p.since).param(":hasta", p.upTo);
    } else {
        q.param(":ciclo", cycle);
    }
    bindSameReference(q, QStringLiteral(":referencia"), reference);
    q.open();
    Reconciliation c;
    c.capturado = q.field("capturado").money();
    c.banco = q.field("banco").money();
    // Positive when more was captured than deposited: 1500.00 against 1200.00 gives 300.00.
    c.diferencia = c.capturado - c.banco;
    return c;
}

// Replaces the user's rows in the working table; rows of other users are not touched. An empty
// list therefore just clears them.
void writeSavingsTmp(db::Connection& school, const QString& user, const std::vector<SavingsLine>& lines)
{
    db::Query w(school);
    w.sql(QStringLiteral("DELETE FROM ahorro_tmp WHERE id_usuario = :u"));
    w.param(":u", user);
    w.exec();
    if (lines.empty()) return;
    QStringList values;
    // Numbered placeholders let one INSERT carry all lines: the first becomes "(:c1, :m1, :u, 1)".
    // The last number goes into orden and keeps the order of the list.
    for (size_t i = 0; i < lines.size(); ++i) values << QStringLiteral("(:c%1, :m%1, :u, %1)").arg(i + 1);
    w.sql(QStringLiteral("INSERT INTO ahorro_tmp (concepto, cantidad, id_usuario, orden) VALUES ")
          + values.join(QStringLiteral(", ")));
    for (size_t i = 0; i < lines.size(); ++i)
        w.param(QStringLiteral(":c%1").arg(i + 1), lines[i].concepto)
            .param(QStringLiteral(":m%1").arg(i + 1), lines[i].cantidad);
    w.param(":u", user);
    w.exec();
}

void clearSavingsTmp(db::Query& q, const QString& user)
{
    q.sql(QStringLiteral("DELETE FROM ahorro_tmp WHERE id_usuario = :u"));
    q.param(":u", user);
    q.exec();
    q.close();
}

// Stores the deposits with one INSERT, run inside db::saveOnce under the caller's token, and adds
// one log entry for the whole group.
db::SaveOutcome::State saveSavings(db::Query& q, const std::vector<SavingsDeposit>& deposits, const QString& cycle,
                                   const QString& group, const core::AuditLog& log, const QString& token)
{
    // Closes the query on an exception as well, so the caller gets it back ready for use.
    const auto closed = qScopeGuard([&q] { q.close(); });
    return db::saveOnce(q.connection(), token, QStringLiteral("ahorro"),
                        [&](db::Connection&) -> qint64 {
                            QStringList values;
                            for (size_t i = 0; i < deposits.size(); ++i)
                                values << QStringLiteral("(:m%1, CURDATE(), :c%1, :ciclo)").arg(i);
                            q.sql(QStringLiteral(
                                      "INSERT INTO ahorro_captura (id_alumno, fecha, cantidad, ciclo_escolar) VALUES ")
                                  + values.join(QStringLiteral(", ")));
                            for (size_t i = 0; i < deposits.size(); ++i) {
                                q.param(QStringLiteral(":m%1").arg(i), deposits[i].matricula.toLongLong());
                                // parseOr0 stores 0 for a text that is no amount, so amounts have
                                // to be checked before they get here.
                                q.param(QStringLiteral(":c%1").arg(i), platform::Money::parseOr0(deposits[i].cantidad));
                            }
                            q.param(":ciclo", cycle);
                            q.exec();
                            const qint64 first = qint64(q.lastInsertId());
                            q.close();
                            log(QStringLiteral("Catalogo Captura de Ahorro"), group, QStringLiteral("ALTAS"));
                            return first;
                        })
        .state;
}

// Joins the group and the pairs "matricula=cantidad" with the control character 0x1F, which typed
// text hardly contains, so neighbouring parts do not run together. The same deposits in another
// order give another text.
QString savingsContent(const QString& group, const std::vector<SavingsDeposit>& deposits)
{
    QStringList parts{group};
    for (const SavingsDeposit& d : deposits) parts << d.matricula + QLatin1Char('=') + d.cantidad;
    return parts.join(QLatin1Char('\x1f'));
}

CandidateAdd addCandidate(db::Query& q, const Candidate& c, const QString& currentCycle)
{
    // Closed on every way out, a refusal of the server included.
    const auto closed = qScopeGuard([&q] { q.close(); });
    q.sql(QStringLiteral("SELECT COUNT(*) AS n FROM candidatos WHERE nombre = :n AND ciclo_escolar = :c"));
    q.param(":n", c.nombre).param(":c", currentCycle);
    q.open();
    // Answers the usual repeat without trying the INSERT. Another workstation may still add the
    // name after this count, which is why a duplicate key below also yields Exists.
    if (q.field("n").integer() > 0) return CandidateAdd::Exists;
    q.sql(QStringLiteral("INSERT INTO candidatos (nombre, grado, grupo, nivel, ciclo_escolar, matricula) "
                         "VALUES (:n, :gd, :gr, :nv, :c, :m)"));
    q.param(":n", c.nombre).param(":gd", c.grado).param(":gr", c.grupo).param(":nv", c.nivel);
    q.param(":c", c.ciclo).param(":m", c.matricula);
    return db::execUnlessDuplicate(q) ? CandidateAdd::Added : CandidateAdd::Exists;
}

// Test and deletion are one statement, so a vote already stored protects its candidate without a
// separate query. False means that nothing was deleted: the candidate has votes or does not exist.
bool removeCandidate(db::Query& q, qint64 enrolment)
{
    q.sql(QStringLiteral("DELETE FROM candidatos WHERE matricula = :m "
                         "AND NOT EXISTS (SELECT 1 FROM votos v WHERE v.matricula = :m)"));
    q.param(":m", enrolment);
    const uint64_t deleted = q.exec();
    q.close();
    return deleted != 0;
}

// Inserts the counts one by one inside db::saveOnce, with a log entry for each candidate. The id
// handed back is that of the first row, kept while first is still 0.
db::SaveOutcome::State saveVotes(db::Query& q, const std::vector<VoteCount>& votes, const QString& cycle,
                                 const core::AuditLog& log, const QString& token)
{
    // Nothing to store counts as saved, and the token is not used.
    if (votes.empty()) return db::SaveOutcome::State::Saved;
    const auto closed = qScopeGuard([&q] { q.close(); });
    return db::saveOnce(
               q.connection(), token, QStringLiteral("votos"),
               [&](db::Connection&) -> qint64 {
                   qint64 first = 0;
                   for (const VoteCount& v : votes) {
                       q.sql(QStringLiteral(
                           "INSERT INTO votos (nombre, matricula, grupo, grado, nivel, ciclo_escolar, cantidad, fecha) "
                           "VALUES (:n, :m, :gr, :gd, :nv, :c, :q, NOW())"));
                       q.param(":n", v.nombre).param(":m", v.matricula);
                       q.param(":gr", v.grupo).param(":gd", v.grado);
                       q.param(":nv", v.nivel).param(":c", cycle);
                       q.param(":q", platform::Money::parseOr0(v.cantidad));
                       q.exec();
                       if (first == 0) first = qint64(q.lastInsertId());
                       q.close();
                       log(QStringLiteral("Catalogo Votos"), v.nombre, QStringLiteral("ALTAS"));
                   }
                   return first;
               })
        .state;
}

// Same layout as savingsContent, without a group in front: 12 with 30 votes and 15 with 8 give
// "12=30" and "15=8", joined by 0x1F.
QString votesContent(const std::vector<VoteCount>& votes)
{
    QStringList parts;
    for (const VoteCount& v : votes) parts << QString::number(v.matricula) + QLatin1Char('=') + v.cantidad;
    return parts.join(QLatin1Char('\x1f'));
}

bool saveCafeteria(db::Query& q, const QDate& date, const platform::Money& quantity, const QString& note)
{
    // The day's UNIQUE key is the check, so two workstations cannot both save it.
    q.sql(QStringLiteral("INSERT INTO cafe_captura (fecha, cantidad, observacion) VALUES (:f, :c, :o)"));
    q.param(":f", date).param(":c", quantity).param(":o", note);
    // False means that the day already has its row, which stays as it is; other errors leave as
    // exceptions.
    const bool saved = db::execUnlessDuplicate(q);
    q.close();
    return saved;
}

// Stores the day's three texts and logs each of them before the commit, so an exception from the
// log also keeps the commit from being reached. Returns false when the key is already taken; any
// other database error goes on to the caller.
bool saveNoticeBoard(db::Query& q, const QDate& date, const QString& cafeteria, const QString& taller,
                     const QString& prov, const core::AuditLog& log)
{
    constexpr int kDocumentName = 100; // a memo (TEXT) is named in the log by its first 100 characters
    try {
        db::inTransaction(q.connection(), [&](db::Transaction& t) {
            q.sql(QStringLiteral("INSERT INTO pizarra (fecha, cafeteria, taller, prov) VALUES (:f, :c, :t, :p)"));
            q.param(":f", date).param(":c", cafeteria).param(":t", taller).param(":p", prov);
            q.exec();
            q.close();
            for (const QString& doc : {cafeteria, taller, prov})
                log(QStringLiteral("Catalogo Pizarra"), doc.left(kDocumentName), QStringLiteral("ALTAS"));
            t.commit();
        });
    } catch (const db::Error& e) {
        // An exec that throws skips the close inside the transaction, so the query is closed here
        // before the error is passed on or turned into false.
        q.close();
        // A board written meanwhile on another workstation.
        if (!e.isDuplicateKey()) throw;
        return false;
    }
    return true;
}

} // namespace bank
