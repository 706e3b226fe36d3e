#pragma once
// Rules of the campus services (savings, votes, cafeteria, notice board and
// their reconciliation with the bank): amounts typed in the capture dialogs,
// the cafeteria's span of a school cycle, the board's printed memo and the
// captured-versus-bank totals. No widgets; database errors throw db::Error.
#include "platform/db/connection.h"
#include "platform/money.h"
#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace bank {

// An amount typed in the savings or votes dialog: digits and one point. Text
// without digits but a point (".") and "0", "0.0" are zero. Empty text, two
// points, any other character or more than DECIMAL(12,2) holds: nullopt.
std::optional<Money> capturedAmount(const QString& text);

// The cafeteria's amount: as above, but text without a digit (".") is no
// number: nullopt.
std::optional<Money> cafeteriaAmount(const QString& text);

// The cafeteria days that belong to a cycle "2014-2015": 1 July of its first
// year to 30 June of its second. Invalid dates for a cycle without its years.
struct Period {
    QDate since, upTo;
};
Period cafeteriaPeriod(const QString& ciclo);

// The detail memo of the printed board (CR LF line breaks).
QString noticeBoardMemo(const QString& cafeteria, const QString& talleres, const QString& provider);

// The campus services compared with their bank deposits.
enum class Campus { Savings, Votes, Cafeteria };
struct Reconciliation {
    Money capturado, banco, diferencia;   // diferencia = capturado - banco
};
// The service's total of the cycle and the sum of abono of every movbancos row
// whose concept is the reference (sameReference), in one statement.
Reconciliation concilia(db::Connection& escuela, Campus service, const QString& referencia, const QString& ciclo);

// The savings report's scratch rows of one user (ahorro_tmp): the user's rows
// are replaced by lineas, numbered 1, 2, ... in order. Each statement commits
// by itself: the rows are the user's own, and two users printing at once must
// never wait on each other (in one transaction, the deletes of two users
// without rows took the same gap lock, and their inserts deadlocked).
struct SavingsLine {
    QString concepto;
    Money cantidad;
};
void writeSavingsTmp(db::Connection& escuela, const QString& usuario, const std::vector<SavingsLine>& lines);

} // namespace bank
