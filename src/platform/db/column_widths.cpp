/*
 * Answers size questions about schema columns from a sorted table compiled into the program. rowOf
 * finds the row by binary search, and widthOf returns its width only when the row's kind is one
 * the calling function covers, otherwise 0.
 */
#include "platform/db/column_widths.h"
#include <algorithm>
#include <cstring>
#include <iterator>

namespace db {
namespace {

struct Width {
    const char* table;
    const char* column;
    int width;
    char kind; // 'c' characters, 't' bytes of a TEXT column, 'n'/'d' whole digits of an integer/decimal
};

// Generated from schema/*.sql by schema/column_widths.py, sorted by (table, column).
constexpr Width kWidths[] = {
#include "column_widths.inc"
};

bool before(const Width& w, const QByteArray& t, const QByteArray& c)
{
    const int r = std::strcmp(w.table, t.constData());
    return r < 0 || (r == 0 && std::strcmp(w.column, c.constData()) < 0);
}

const Width* rowOf(const QString& table, const QString& column)
{
    // The search compares bytes, so it relies on the table's names being in lower case and in
    // strcmp order.
    const QByteArray t = table.toLower().toUtf8();
    const QByteArray c = column.toLower().toUtf8();
    // The 0 is only a filler for the searched value; the lambda captures the real names.
    const auto* it = std::lower_bound(std::begin(kWidths), std::end(kWidths), 0,
                                      [&](const Width& w, int) { return before(w, t, c); });
    // lower_bound may stop at the end or at the next larger name, so both names are checked again.
    return it != std::end(kWidths) && t == it->table && c == it->column ? it : nullptr;
}

int widthOf(const QString& table, const QString& column, const char* kinds)
{
    const Width* w = rowOf(table, column);
    return w && std::strchr(kinds, w->kind) ? w->width : 0;
}

} // namespace

int columnWidth(const QString& table, const QString& column) { return widthOf(table, column, "c"); }

int textColumnBytes(const QString& table, const QString& column) { return widthOf(table, column, "t"); }

int wholeDigits(const QString& table, const QString& column) { return widthOf(table, column, "nd"); }

bool isDecimalColumn(const QString& table, const QString& column)
{
    const Width* w = rowOf(table, column);
    return w && w->kind == 'd';
}

} // namespace db
