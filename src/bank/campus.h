#pragma once
// Rules of the campus services (savings, votes, cafeteria, notice board and
// their reconciliation with the bank): amounts typed in the capture dialogs,
// the cafeteria's span of a school cycle, the board's printed memo and the
// captured-versus-bank totals. No widgets; database errors throw db::Error.
#include "core/audit_log.h"
#include "platform/db/query.h"
#include "platform/db/save_token.h"
#include "platform/money.h"
#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace bank {

// An amount typed in the savings or votes dialog: digits and one point. Text
// without digits but a point (".") and "0", "0.0" are zero. Empty text, two
// points, any other character or more than DECIMAL(12,2) holds: nullopt.
std::optional<platform::Money> capturedAmount(const QString& text);

// The cafeteria's amount: as above, but text without a digit (".") is no
// number: nullopt.
std::optional<platform::Money> cafeteriaAmount(const QString& text);

// The cafeteria days that belong to a cycle "2014-2015": 1 July of its first
// year to 30 June of its second. Invalid dates for a cycle without its years.
struct Period {
    QDate since, upTo;
};
Period cafeteriaPeriod(const QString& cycle);

// The detail memo of the printed board (CR LF line breaks).
QString noticeBoardMemo(const QString& cafeteria, const QString& workshops, const QString& provider);

// The campus services compared with their bank deposits.
enum class Campus { Savings, Votes, Cafeteria };
struct Reconciliation {
    platform::Money capturado, banco, diferencia; // diferencia = capturado - banco
};
// The service's total of the cycle and the sum of abono of every movbancos row
// whose concept is the reference (sameReference), in one statement.
Reconciliation reconcile(db::Connection& school, Campus service, const QString& reference, const QString& cycle);

// The savings report's scratch rows of one user (ahorro_tmp): the user's rows
// are replaced by lineas, numbered 1, 2, ... in order. Each statement commits
// by itself: the rows are the user's own, and two users printing at once must
// never wait on each other (in one transaction, the deletes of two users
// without rows took the same gap lock, and their inserts deadlocked).
struct SavingsLine {
    QString concepto;
    platform::Money cantidad;
};
void writeSavingsTmp(db::Connection& school, const QString& user, const std::vector<SavingsLine>& lines);
// Empties the user's scratch rows (one statement), closing q after.
void clearSavingsTmp(db::Query& q, const QString& user);

// The day's savings capture: one amount per student (matricula and the amount
// as typed, "" or no number saving 0.00), stored with today's date and the
// cycle in one INSERT, and its audit entry (document: the group) in the same
// transaction on q's connection, under the capture's token (db::saveOnce):
// re-run whole after a conflict, stored once however often it is pressed.
struct SavingsDeposit {
    QString matricula, cantidad;
};
db::SaveOutcome::State saveSavings(db::Query& q, const std::vector<SavingsDeposit>& deposits, const QString& cycle,
                                   const QString& group, const core::AuditLog& log, const QString& token);
// What identifies one savings capture for its token: the group and its amounts.
QString savingsContent(const QString& group, const std::vector<SavingsDeposit>& deposits);

// A student put up for the vote of the cycle, as the candidates screen holds him.
struct Candidate {
    QString nombre;
    int grado = 0, grupo = 0, nivel = 0;
    QString ciclo;
    qint64 matricula = 0;
};
enum class CandidateAdd { Added, Exists };
// Exists when the name is a candidate of `currentCycle` already, or the
// matricula is one (the unique key, also when another workstation added him a
// moment before): nothing written. q is closed after.
CandidateAdd addCandidate(db::Query& q, const Candidate& c, const QString& currentCycle);
// Deletes the candidate in one statement while no vote names him, so a vote
// saved meanwhile elsewhere keeps him; false when one does (nothing deleted).
bool removeCandidate(db::Query& q, qint64 enrolment);

// One row of the votes capture.
struct VoteCount {
    QString nombre;
    qint64 matricula = 0, grupo = 0, grado = 0, nivel = 0;
    QString cantidad; // as typed
};
// Every row and its audit entry, or nothing, in one transaction on q's
// connection under the capture's token (db::saveOnce: re-run whole after a
// conflict, and a capture pressed again after an unknown outcome is stored
// once). Saved at once, writing nothing, when there is no vote.
db::SaveOutcome::State saveVotes(db::Query& q, const std::vector<VoteCount>& votes, const QString& cycle,
                                 const core::AuditLog& log, const QString& token);
// What identifies one votes capture for its token: each candidate's amount.
QString votesContent(const std::vector<VoteCount>& votes);

// The day's cafeteria income. False when that day is saved already (the
// table's unique key, also from another workstation): nothing written.
bool saveCafeteria(db::Query& q, const QDate& date, const platform::Money& quantity, const QString& note);

// The day's notice board and one audit entry per memo (its first 100
// characters), in one transaction on q's connection. False when that day's
// board exists already (nothing written); q is closed after.
bool saveNoticeBoard(db::Query& q, const QDate& date, const QString& cafeteria, const QString& taller,
                     const QString& prov, const core::AuditLog& log);

} // namespace bank
