#pragma once
// The campus deposits (savings, votes, books, uniforms, cafeteria) of one
// service taken over in one transaction on the school connection: each line
// still pending is claimed, gets its movbancos row (dated the working date at
// 00:00:00) and, for books and uniforms, its conciliacion_libros_uniformes row
// "NC". A line another workstation took already is skipped. It runs under
// the save's token (db::saveOnce): a COMMIT whose answer was lost is looked
// up, and a try again with the same token never writes twice.
#include "bank/deposit_lines.h"
#include "platform/db/save_token.h"

namespace bank {

enum class Service { SavingsLines, Votes, Books, Uniforms, Cafeteria };

struct ServiceResult {
    enum class State {
        Saved,               // the lines still pending were taken (perhaps none)
        AlreadySavedReceipt, // this token's save was written before: nothing written now
        NotSaved,            // the connection was lost and nothing was written
        Unknown,             // lost, and the look-up failed too; saving again is safe
    };
    State state = State::Saved;
    int taken = 0;
    int skipped = 0;       // taken by someone else before
    platform::Money total; // of the lines taken
};

ServiceResult saveServiceDeposits(db::Connection& school, const QString& companyDatabase, Service service,
                                  const std::vector<LineToReconcile>& lines, const QDate& systemDate,
                                  const QString& token = db::newSaveToken());

} // namespace bank
