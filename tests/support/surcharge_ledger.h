#pragma once
// What a school's ledger must hold after surcharge runs, payments and screens
// met, whatever order they met in: each a text per fault, empty when none.
#include "platform/db/connection.h"
#include <QStringList>

namespace testsupport {

// Charges surcharged more than once by one run, runs whose recorded count or
// total differ from their surcharge rows (or left unfinished), fees paid in
// full while a surcharge of theirs is still owed, charges applied other than
// their receipt lines in force say, and receipt numbers with a gap or told
// twice (the counter one past the last). Surcharges are the charge rows of
// concept id "0", never the payment rows that pay them.
QStringList surchargeLedgerFaults(db::Connection& school);

} // namespace testsupport
