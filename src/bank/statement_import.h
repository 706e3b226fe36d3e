#pragma once
// What both banks' imports share: the school that owns the file's account, the
// duplicate test by import key, and the save. The save runs on a connection of
// the import screen's own, pointed at the file's company database; the shared
// company connection is never re-pointed. Database errors throw db::Error.
#include "bank/statement_line.h"
#include "platform/db/connection.h"
#include "platform/db/save_token.h"
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace bank {

struct SchoolStatement {
    QString schoolId;
    QString nombre;
    QString cuenta;
    QString homoclave;
    QString companyDatabase; // my_empresas.BD of the school's company
};

// The school (any status) whose colegios.cuenta is `account`, with its company database.
std::optional<SchoolStatement> schoolOfAccount(db::Connection& group, const QString& account);
// The active schools of a bank ("SANTANDER", "BANCOMER"), by name.
std::vector<SchoolStatement> bankSchools(db::Connection& group, const QString& bank);
// The one school of `schools` whose account ends with the digits of the file
// name (without its extension); std::nullopt when none or more than one does.
std::optional<SchoolStatement> schoolOfFile(const std::vector<SchoolStatement>& schools, const QString& fileName);
// The accounts of every school whose company database is `bd`.
QStringList companyAccounts(db::Connection& group, const QString& bd);

// Points `c` at the company database `bd` (checked) of the program's server.
void pointAtCompany(db::Connection& c, const db::ConnectionParams& base, const QString& bd);

// Lines made when they are read: `count` of them, line(i) the i-th (0-based),
// so that a statement's rows need not be held as lines beside them. Read in
// order, and again when a save runs again.
struct LineSource {
    size_t count = 0;
    std::function<StatementLine(size_t)> line;
    // The i-th line's account and import key alone, where they come cheaper
    // than the whole line (the duplicate test needs no more); empty: line(i)'s.
    std::function<std::pair<QString, ImportKey>(size_t)> key = {};
};
// The lines of a vector (which must outlive the source).
LineSource linesOf(const std::vector<StatementLine>& lines);
// The lines of `lines` at the given places, in that order (`at` is copied;
// `lines` must outlive the source).
LineSource linesAt(const LineSource& lines, std::vector<size_t> at);

// For each line, whether its import key is stored already (by account and key).
std::vector<bool> savedLines(db::Connection& company, const LineSource& lines);
std::vector<bool> savedLines(db::Connection& company, const std::vector<StatementLine>& lines);

// conciliado of a line: with "Aplicar saldos en Nubra" a deposit waits (0) and a
// charge does not (1); without it nothing waits.
int initiallyReconciled(const StatementLine& l, bool applyBalances);

struct SaveResult {
    enum class State {
        Saved,
        Duplicate,           // another workstation stored some of them meanwhile: nothing stored
        AlreadySavedReceipt, // this token's save was stored before (rowsStored = its rows): nothing stored now
        NotSaved,            // the connection was lost and nothing was stored
        Unknown,             // lost, and the look-up failed too; saving again is safe
    };
    State state = State::Saved;
    int rowsStored = 0;     // rows stored
    bool afterLoss = false; // the outcome was learned after a lost connection
};
// Stores the lines in one transaction (the server's bulk path, else bounded
// multi-row inserts); the key keeps a line from being stored twice. When
// another workstation stored some of them meanwhile (duplicate key), nothing
// is stored: State::Duplicate. Runs under `token` (db::saveOnce, the
// company database's save_tokens): a COMMIT whose answer was lost is looked
// up, and a save tried again with the same token never stores twice.
SaveResult saveLines(db::Connection& company, const LineSource& lines, bool applyBalances,
                     const QString& token = db::newSaveToken());
SaveResult saveLines(db::Connection& company, const std::vector<StatementLine>& lines, bool applyBalances,
                     const QString& token = db::newSaveToken());

// The notice for a file read without error that holds no movement (empty, a
// heading only, blank lines).
inline const QString kNoMovements = QStringLiteral("El archivo no contiene movimientos.");

// Messages of the outcomes other than Saved.
inline const QString kSavedByAnother =
    QStringLiteral("Otra estación guardó algunas de estas líneas mientras tanto; no se guardó nada. "
                   "Las líneas ya guardadas se marcaron; vuelva a guardar las demás.");
inline const QString kLinesAlreadySaved =
    QStringLiteral("Estas líneas ya estaban guardadas; no se guardaron de nuevo.");
inline const QString kLinesNotSaved =
    QStringLiteral("Se perdió la conexión con el servidor y las líneas no se guardaron. Vuelva a guardarlas.");
inline const QString kLinesUnknown =
    QStringLiteral("El servidor no confirmó si las líneas se guardaron. "
                   "Vuelva a guardarlas: si ya estaban guardadas no se guardarán dos veces.");
inline const QString kLinesSavedAfterLoss =
    QStringLiteral("Se perdió la conexión con el servidor, pero las líneas sí se guardaron.");

} // namespace bank
