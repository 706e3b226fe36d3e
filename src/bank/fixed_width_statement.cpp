#include "bank/fixed_width_statement.h"
#include <QBuffer>
#include <QHash>
#include <algorithm>

namespace bank {

namespace {

constexpr int kMinima = 109;
constexpr int kMaxima = 153;
// Bytes read at a time. Small enough that the piece and its text are served
// from the heap and the same memory is reused from piece to piece: larger
// blocks are mapped afresh for each piece and every page of them is faulted
// in again.
constexpr qsizetype kReadPieceSize = qsizetype(1) << 15;

// One line by character (code point): a character outside the basic plane
// takes two UTF-16 units and must not shift the fields after it.
class FixedWidthStatementLine {
public:
    explicit FixedWidthStatementLine(QStringView s) : s_(s)
    {
        for (qsizetype i = 0; i < s.size(); ++i)
            if (s[i].isHighSurrogate()) {
                ini_.reserve(size_t(s.size()));
                for (qsizetype j = 0; j < s.size(); ++j)
                    if (!s[j].isLowSurrogate()) ini_.push_back(j);
                break;
            }
    }
    qsizetype size() const { return ini_.empty() ? s_.size() : qsizetype(ini_.size()); }
    // Characters from..to (1-based, inclusive); beyond the end reads as empty.
    // A view: only the fields a line keeps are copied.
    QStringView pos(int from, int to) const
    {
        if (ini_.empty()) return s_.mid(from - 1, to - from + 1);
        const auto at = [&](qsizetype c) { return c < size() ? ini_[size_t(c)] : s_.size(); };
        const qsizetype a = at(from - 1), b = at(to);
        return s_.mid(a, b - a);
    }

private:
    QStringView s_;
    std::vector<qsizetype> ini_; // UTF-16 offset of each character, when some take two units
};

bool digitsOnlyFixedWidthStatement(QStringView s)
{
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// The value of a field of digits only (checked before), without the locale's
// number parsing: several fields of every line are read so.
int digitsFixedWidthStatement(QStringView s)
{
    int n = 0;
    for (QChar c : s) n = n * 10 + (c.unicode() - '0');
    return n;
}

// 12 integer digits and 2 decimals; an all-blank field reads 0.00. The bank's
// amounts are wider than an amount typed in a form (the store's columns are
// DECIMAL(14,2)), so the cents are read directly rather than through Money::parse.
std::optional<platform::Money> fixedWidthStatementAmount(QStringView field)
{
    if (field.trimmed().isEmpty()) return platform::Money();
    if (!digitsOnlyFixedWidthStatement(field)) return std::nullopt;
    qint64 cents = 0;
    for (QChar c : field) cents = cents * 10 + (c.unicode() - '0');
    return platform::Money::fromCents(cents);
}

std::optional<QString> lineToStatement(QStringView content, int number, StatementLine& l, TextPool& pool)
{
    const FixedWidthStatementLine line(content);
    const auto pos = [&](int from, int to) { return line.pos(from, to); };
    if (line.size() < kMinima || line.size() > kMaxima)
        return QStringLiteral("la línea tiene %1 %2 y debe tener de %3 a %4")
            .arg(line.size())
            .arg(line.size() == 1 ? QStringLiteral("carácter") : QStringLiteral("caracteres"))
            .arg(kMinima)
            .arg(kMaxima);
    l.fileLine = number;
    l.cuenta = pool(pos(1, 16).trimmed());
    const QStringView f = pos(17, 24);
    const auto num = [](QStringView v) { return digitsFixedWidthStatement(v); };
    l.fecha = digitsOnlyFixedWidthStatement(f) ? QDate(num(f.mid(4, 4)), num(f.mid(2, 2)), num(f.left(2))) : QDate();
    if (!l.fecha.isValid()) return QStringLiteral("la fecha \"%1\" no es una fecha").arg(f);
    const QStringView h = pos(25, 28);
    if (!digitsOnlyFixedWidthStatement(h) || num(h.left(2)) > 23 || num(h.mid(2, 2)) > 59)
        return QStringLiteral("la hora \"%1\" no es una hora").arg(h);
    const QChar hour[] = {h[0], h[1], QLatin1Char(':'), h[2], h[3]};
    l.hora = pool(QStringView(hour, 5));
    l.sucursal = pool(pos(29, 32));
    l.codigo = pool(pos(33, 36).trimmed());
    l.descripcion = pool(pos(33, 68).trimmed());
    const auto amountValue = fixedWidthStatementAmount(pos(74, 87));
    if (!amountValue) return QStringLiteral("el importe \"%1\" no es un número").arg(pos(74, 87).toString());
    const auto balance = fixedWidthStatementAmount(pos(88, 101));
    if (!balance) return QStringLiteral("el saldo \"%1\" no es un número").arg(pos(88, 101).toString());
    if (pos(73, 73) == QLatin1String("-"))
        l.cargo = *amountValue;
    else
        l.abono = *amountValue;
    l.saldo = *balance;
    l.referencia = pos(102, 109).trimmed().toString();
    l.concepto = pos(110, 153).trimmed().toString();
    return fieldExceeded(l);
}

bool onlyEndOfFile(QStringView s)
{
    for (QChar c : s)
        if (c != QChar(0x1A)) return false;
    return true;
}

} // namespace

FixedWidthStatementResult readFixedWidthStatement(const QByteArray& bytes, text::Encoding codePage)
{
    QBuffer b;
    b.setData(bytes);
    b.open(QIODevice::ReadOnly);
    return readFixedWidthStatement(b, codePage);
}

FixedWidthStatementResult readFixedWidthStatement(QIODevice& in, text::Encoding codePage)
{
    FixedWidthStatementResult out;
    // Room for as many lines as the file can hold; pages never written are
    // never resident.
    if (!in.isSequential()) out.lines.reserve(size_t(std::max<qint64>(0, in.size() - in.pos()) / (kMinima + 1) + 1));
    text::LineReader reader(in, codePage, kReadPieceSize);
    TextPool pool;
    std::optional<LineError> rejection;
    // End-of-file bytes (0x1A) at the very end of the file are no record, nor
    // are they part of the last one: a line that ends with them, and the lines
    // of nothing else after it, wait until it is known whether anything else
    // follows.
    std::optional<std::pair<QString, int>> withEnd;
    std::vector<std::pair<QString, int>> endOnly;
    const auto readLine = [&](QStringView content, int number) {
        if (rejection || content.trimmed().isEmpty()) return; // a line of blanks is no record either
        StatementLine l;
        if (auto reason = lineToStatement(content, number, l, pool)) {
            rejection = LineError{number, *reason};
            out.lines = {};
            return;
        }
        out.lines.push_back(std::move(l));
    };
    const auto moreData = [&] {
        if (withEnd) readLine(withEnd->first, withEnd->second);
        for (const auto& [content, number] : endOnly) readLine(content, number);
        withEnd.reset();
        endOnly.clear();
    };
    QStringView content;
    while (reader.next(content)) {
        const int number = reader.lineNumber();
        if (onlyEndOfFile(content)) {
            if (!content.isEmpty()) endOnly.emplace_back(content.toString(), number);
            continue;
        }
        moreData();
        if (content.back() == QChar(0x1A))
            withEnd.emplace(content.toString(), number);
        else
            readLine(content, number);
    }
    if (reader.errorLine()) {
        out.lines = {};
        out.error = LineError{reader.errorLine(), reader.error()};
        return out;
    }
    if (withEnd) {
        QStringView t(withEnd->first);
        while (!t.isEmpty() && t.back() == QChar(0x1A)) t.chop(1);
        readLine(t, withEnd->second);
    }
    if (rejection) {
        out.error = rejection;
        return out;
    }
    assignKeys(out.lines);
    return out;
}

} // namespace bank
