#pragma once
// How Query hands bound values to the client library. Text values are written
// back to back into one buffer (no allocation per value). A multi-row INSERT
// whose rows are alike ("INSERT ... VALUES (?, ?), (?, ?), ...") is sent as its
// one-row statement with the values in column arrays, executed once for every
// row (the server's bulk execute): the server prepares a handful of
// placeholders instead of thousands and the statement stays atomic.
#include "platform/db/value.h"
#include <QByteArray>
#include <mysql.h>
#include <optional>
#include <string>
#include <vector>

namespace db::detail {

struct Bound {
    std::vector<MYSQL_BIND> binds;
    std::string text;           // every text value, back to back
    std::vector<size_t> textAt; // per value: where its text starts
    std::vector<unsigned long> lengths;
    std::vector<long long> ints;
    std::vector<double> dbls;
    std::vector<char*> texts;     // column arrays: each row's text
    std::vector<char> indicators; // column arrays: STMT_INDICATOR_NULL or NONE
};

// One bind per value.
void bindValues(Bound& b, const std::vector<const Value*>& values);

struct BulkInsert {
    QByteArray oneRow; // the statement with its first row only
    int rows = 0;
    int perRow = 0;
};

// The one-row form of a multi-row INSERT whose rows are the same text of
// placeholders and literals, holding `params` placeholders in all; nothing
// for any other statement.
std::optional<BulkInsert> bulkInsertShape(const QByteArray& positional, int params);

// Column arrays for a bulk execute of `rows` rows (values row by row). False,
// binding nothing, when a column mixes numbers and text.
bool bindColumns(Bound& b, const std::vector<const Value*>& values, int rows, int perRow);

// Whether the server runs an array of rows in one execute.
bool bulkSupported(MYSQL* m);

} // namespace db::detail
