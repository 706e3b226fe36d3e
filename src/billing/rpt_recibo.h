#pragma once
// The printed receipt of one receipt number (banded layout QuickRep1): header
// with the company, number, date, cycle and student; a line per receipt line;
// the total and the student's pending balance. Shared by the cashier and the
// receipt look-up. The cycle printed is the one passed (the session's working
// cycle), also on a reprint; the student is the receipt's own (its lines'
// r_matricula), the one passed only for a receipt without lines.
#include "platform/db/query.h"
#include "platform/money.h"
#include "platform/report/document.h"
#include "platform/report/layout.h"
#include <QDate>
#include <QString>
#include <memory>

namespace billing {

struct ReceiptHeader {
    int recibo = 0;
    QString empresa; // session empresa
    QDate fecha;     // ec_fecha of the receipt's first ledger row; invalid: not printed
    QString ciclo;   // the session's working cycle
    QString matricula;
    QString nombre; // apellidop apellidom nombres; empty: not printed
    platform::Money pendingBalance;
};

// The layout over the receipt's lines (columns r_concepto, r_abono).
report::Layout receiptLayout(std::shared_ptr<const report::RowSource> lines, const ReceiptHeader& e);

// Selects the receipt's lines into `q` (the report's detail data), reads its
// date, student and the student's pending balance on q's connection, and lays
// the receipt out. Database errors throw db::Error.
report::Document receiptDocument(db::Query& q, int receipt, const QString& enrolment, const QString& company,
                                 const QString& cycle);
// receiptDocument() shown in the print preview, maximised at 70 %; `q` is closed afterwards.
void printReceipt(db::Query& q, int receipt, const QString& enrolment, const QString& company, const QString& cycle);

} // namespace billing
