#pragma once
// The legacy balance file: a pure reader (bytes and split options in, rows of
// 9 columns with their line numbers or the first error naming its line out),
// and the two writers of the import screen, each one transaction.
#include "platform/db/connection.h"
#include "platform/money.h"
#include "platform/text_decoder.h"
#include <QDate>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

// Rows dated before this day are charges; from it on, advance payments.
inline const QDate kBalanceCutoff{2014, 9, 1};

namespace billing {

struct ImportOptions {
    enum class Mode { Delimitado, Positions, Automatic };
    Mode mode = Mode::Automatic;
    QChar delimitador = QLatin1Char('\t');
    std::vector<int> positions; // start of each column (0-based), fixed positions
    // "Start import in fixed cells": the file's first line lands in the title
    // row and is not read as data.
    bool fixedCells = false;
};

struct BalanceRow {
    int textLine = 0;      // line of the file, 1-based
    QStringList gridCells; // the 9 columns as read
    QDate fecha;           // column 4
    platform::Money monto; // column 5
    QDate auxDate;         // column 6
    int cuota = 0;         // column 7
    bool advance() const { return fecha >= kBalanceCutoff; }
};

struct BalanceReading {
    std::vector<BalanceRow> rows;
    int errorLine = 0; // 0: read
    QString error;     // "Línea N del archivo: " and the reason
    bool ok() const { return errorLine == 0; }
};

BalanceReading readBalanceFile(const QByteArray& bytes, const ImportOptions& o, text::Encoding codePage);

// The student of each row by its legacy reference (column 0), in one statement
// per thousand references. A reference of no student: std::nullopt and `missingOne`.
std::optional<std::vector<qint64>> mapReferences(db::Connection& school, const std::vector<BalanceRow>& rows,
                                                 QString* missingOne);

// Stores the charges (rows before the cut-off) in one transaction: of n
// identical rows only those beyond the ones stored already are inserted, in
// multi-row statements. Returns the rows inserted.
int saveImportedCharges(db::Connection& school, const std::vector<BalanceRow>& rows,
                        const std::vector<qint64>& enrolmentIds);

struct AppliedAdvances {
    QStringList withoutMovements; // students without any ledger row, in order
    int reduced = 0;              // charges reduced
    int credits = 0;              // pending credits written
    int repeated = 0;             // advances applied by an earlier run
};

// Applies the advances (rows from the cut-off) in one transaction: each one is
// recorded once; a "COLEGIATURA (...) ANTPO." reduces the "MENSUALIDAD" charge of
// its month and cycle (not a cancelled one) by at most what it still owes; the
// rest, an advance of another concept, or one without its charge becomes a
// pending credit in cancela_recibo.
AppliedAdvances applyAdvances(db::Connection& school, const std::vector<BalanceRow>& rows,
                              const std::vector<qint64>& enrolmentIds);

// The "MENSUALIDAD" text an advance text reduces; empty for any other text.
QString advanceMonthlyFee(const QString& feeConcept);

} // namespace billing
