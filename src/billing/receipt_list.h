#pragma once
// The receipt look-up's statements: one student's receipts, and the full
// list read a page at a time by receipt number with the students' names read
// apart. Each row of a list is the ledger's payment rows of one receipt.
#include <QString>

namespace billing {

// One student's receipts (:m), each with the student's name (`alumno`), by number.
QString studentReceiptsStatement();
// One page of the full list: the ledger's payment rows grouped by receipt
// number in the number's index order, dated on or before :hoy, numbers below
// :desde, newest number first, at most :n receipts. The names are read apart.
QString receiptPageStatement();
// The names of the students :a0 .. :a<n-1> (`matricula`, `alumno`).
QString studentNamesStatement(int n);

} // namespace billing
