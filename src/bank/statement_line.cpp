#include "bank/statement_line.h"
#include "platform/db/bulk_load.h"
#include "platform/db/column_widths.h"
#include <QHash>
#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <openssl/evp.h>
#include <string>

namespace bank {

QString errorMessage(const LineError& e) { return QStringLiteral("Línea %1 del archivo: ").arg(e.textLine) + e.reason; }

namespace {

// Appends the UTF-8 of a field; the usual field, all ASCII, is copied as it is.
void appendStatementLineUtf8(std::string& b, QStringView t)
{
    const size_t n = b.size();
    for (QChar c : t) {
        if (c.unicode() >= 0x80) {
            b.resize(n);
            const QByteArray u = t.toUtf8();
            b.append(u.constData(), size_t(u.size()));
            return;
        }
        b.push_back(char(c.unicode()));
    }
}

// Money::plain(), written straight into the buffer.
void appendStatementLineAmount(std::string& b, const platform::Money& m)
{
    char buf[24];
    b.append(m.plainInto(buf));
}

// SHA-256 by the crypto library (the processor's own instructions where it
// has them), one context per thread reused from line to line: a statement of
// many lines hashes each of them.
class Sha256StatementLine {
public:
    Sha256StatementLine() : md_(EVP_MD_fetch(nullptr, "SHA256", nullptr)), ctx_(EVP_MD_CTX_new()) { }
    ~Sha256StatementLine()
    {
        EVP_MD_CTX_free(ctx_);
        EVP_MD_free(md_);
    }
    Sha256StatementLine(const Sha256StatementLine&) = delete;
    Sha256StatementLine& operator=(const Sha256StatementLine&) = delete;
    std::array<char, 32> operator()(const std::string& details)
    {
        std::array<char, 32> out{};
        unsigned int n = 0;
        if (!md_ || !ctx_ || EVP_DigestInit_ex2(ctx_, md_, nullptr) != 1
            || EVP_DigestUpdate(ctx_, details.data(), details.size()) != 1
            || EVP_DigestFinal_ex(ctx_, reinterpret_cast<unsigned char*>(out.data()), &n) != 1 || n != out.size())
            throw std::runtime_error("SHA-256 is not available");
        return out;
    }

private:
    EVP_MD* md_;
    EVP_MD_CTX* ctx_;
};

// SHA-256 of the fields' UTF-8 joined by the unit separator, which cannot
// occur in a decoded statement field; the fields are gathered in one buffer,
// reused from line to line.
std::array<char, 32> lineDigest(const StatementLine& l)
{
    thread_local std::string fields;
    thread_local Sha256StatementLine sha256;
    fields.clear();
    const QDate& f = l.fecha;
    if (char date[10]; db::isoDate(f, date)) {
        fields.append(date, 10);
    } else {
        const QByteArray t = f.toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
        fields.append(t.constData(), size_t(t.size()));
    }
    for (const QString* t : {&l.hora, &l.sucursal, &l.codigo, &l.descripcion}) {
        fields.push_back('\x1F');
        appendStatementLineUtf8(fields, *t);
    }
    for (const platform::Money* m : {&l.cargo, &l.abono, &l.saldo}) {
        fields.push_back('\x1F');
        appendStatementLineAmount(fields, *m);
    }
    for (const QString* t : {&l.referencia, &l.concepto}) {
        fields.push_back('\x1F');
        appendStatementLineUtf8(fields, *t);
    }
    return sha256(fields);
}

constexpr char kHexStatementLine[] = "0123456789abcdef";

// The stored form of a key: the fingerprint in hexadecimal, "-", the ordinal;
// without the formatting machinery, as this runs for every line of a
// statement, twice.
QString keyText(const std::array<char, 32>& fingerprint, int ordinal)
{
    char content[64 + 1 + 11];
    char* p = content;
    for (char b : fingerprint) {
        *p++ = kHexStatementLine[(uchar(b) >> 4) & 0xF];
        *p++ = kHexStatementLine[uchar(b) & 0xF];
    }
    *p++ = '-';
    char digits[11];
    int n = 0;
    uint32_t v = ordinal < 0 ? uint32_t(0) - uint32_t(ordinal) : uint32_t(ordinal);
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v);
    if (ordinal < 0) *p++ = '-';
    while (n > 0) *p++ = digits[--n];
    return QString::fromLatin1(content, qsizetype(p - content));
}

} // namespace

QString StatementLine::clave() const { return keyText(fingerprint, ordinal); }

QString ImportKey::text() const { return keyText(fingerprint, ordinal); }

std::array<char, 32> fieldsDigest(std::initializer_list<QStringView> fields)
{
    thread_local std::string joined;
    thread_local Sha256StatementLine sha256;
    joined.clear();
    bool first = true;
    for (QStringView t : fields) {
        if (!first) joined.push_back('\x1F');
        first = false;
        appendStatementLineUtf8(joined, t);
    }
    return sha256(joined);
}

std::array<char, 32> fieldsDigestOf(std::initializer_list<std::variant<QStringView, QByteArrayView>> fields)
{
    thread_local std::string joined;
    thread_local Sha256StatementLine sha256;
    joined.clear();
    bool first = true;
    for (const auto& t : fields) {
        if (!first) joined.push_back('\x1F');
        first = false;
        if (const QByteArrayView* utf8 = std::get_if<QByteArrayView>(&t))
            joined.append(utf8->data(), size_t(utf8->size()));
        else
            appendStatementLineUtf8(joined, std::get<QStringView>(t));
    }
    return sha256(joined);
}

QString TextPool::operator()(QStringView v)
{
    if (v.isEmpty()) return v.toString();
    const size_t h = qHash(v);
    size_t i = h & (kSlots - 1);
    for (; !slots_[i].content.isNull(); i = (i + 1) & (kSlots - 1))
        if (slots_[i].hash == h && slots_[i].content == v) return slots_[i].content;
    if (used_ >= kMostKept) return v.toString();
    ++used_;
    slots_[i] = {h, v.toString()};
    return slots_[i].content;
}

void assignKeys(std::vector<StatementLine>& lines)
{
    // The lines of one account and fingerprint are found by sorting (a
    // statement of many lines needs no table of its keys), the sort keeping
    // file order among equal ones.
    for (StatementLine& l : lines) l.fingerprint = lineDigest(l);
    std::vector<uint32_t> order(lines.size());
    std::iota(order.begin(), order.end(), 0u);
    const auto younger = [&](uint32_t a, uint32_t b) {
        // The lines of one account share its text: most compare no characters.
        if (lines[a].cuenta.constData() != lines[b].cuenta.constData())
            if (const int c = QString::compare(lines[a].cuenta, lines[b].cuenta); c != 0) return c < 0;
        return lines[a].fingerprint < lines[b].fingerprint;
    };
    std::stable_sort(order.begin(), order.end(), younger);
    int n = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        n = k > 0 && !younger(order[k - 1], order[k]) ? n + 1 : 1;
        lines[order[k]].ordinal = n;
    }
}

namespace {

// DECIMAL(14,2): twelve integer digits.
constexpr int kIntegerDigits = 12;

struct Amount {
    bool wellFormed = false; // optional "-", digits, optional "." and one or two decimals
    bool fits = false;       // within DECIMAL(14,2)
    platform::Money value;
};

bool asciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Optional "-", digits, optional "." and one or two decimals, blanks around
// ignored; read by hand, as every amount of a statement passes here.
Amount readAmount(QStringView text)
{
    Amount m;
    const QStringView t = text.trimmed();
    qsizetype i = 0;
    const bool negative = i < t.size() && t[i] == QLatin1Char('-');
    if (negative) ++i;
    const qsizetype from = i;
    while (i < t.size() && asciiDigit(t[i])) ++i;
    QStringView integer = t.mid(from, i - from);
    if (integer.isEmpty()) return m;
    QStringView decimals;
    if (i < t.size()) {
        if (t[i] != QLatin1Char('.')) return m;
        const qsizetype d = ++i;
        while (i < t.size() && asciiDigit(t[i])) ++i;
        decimals = t.mid(d, i - d);
        if (decimals.isEmpty() || decimals.size() > 2 || i != t.size()) return m;
    }
    m.wellFormed = true;
    while (integer.size() > 1 && integer.front() == QLatin1Char('0')) integer = integer.mid(1);
    if (integer.size() > kIntegerDigits) return m;
    qint64 cents = 0;
    for (QChar c : integer) cents = cents * 10 + (c.unicode() - '0');
    cents *= 100;
    if (!decimals.isEmpty()) cents += (decimals[0].unicode() - '0') * 10;
    if (decimals.size() > 1) cents += decimals[1].unicode() - '0';
    m.fits = true;
    m.value = platform::Money::fromCents(negative ? -cents : cents);
    return m;
}

} // namespace

std::optional<platform::Money> statementAmount(QStringView text)
{
    const Amount m = readAmount(text);
    if (!m.fits) return std::nullopt;
    return m.value;
}

bool amountExceeded(QStringView text)
{
    const Amount m = readAmount(text);
    return m.wellFormed && !m.fits;
}

QString amountReason(const char* field, QStringView text)
{
    if (amountExceeded(text))
        return QStringLiteral("el %1 \"%2\" pasa del máximo que se puede guardar (999,999,999,999.99)")
            .arg(QLatin1String(field), text);
    return QStringLiteral("el %1 \"%2\" no es un número").arg(QLatin1String(field), text);
}

qsizetype characters(QStringView s)
{
    qsizetype n = s.size();
    for (QChar c : s)
        if (c.isLowSurrogate()) --n;
    return n;
}

namespace {

std::optional<QString> statementLineExceedsWidth(const char* column, int colWidth, const QString& value)
{
    const qsizetype n = characters(value);
    if (colWidth <= 0 || n <= colWidth) return std::nullopt;
    return QStringLiteral("el campo \"%1\" tiene %2 caracteres y admite a lo más %3")
        .arg(QLatin1String(column))
        .arg(n)
        .arg(colWidth);
}

// The widths of the stored text columns, looked up once: they are checked
// for every line of a statement.
constexpr const char* kTextColumns[] = {"cuenta",      "hora",       "sucursal", "codigo",
                                        "descripcion", "referencia", "concepto"};

} // namespace

int textColumnWidth(const char* column)
{
    static const std::array<int, std::size(kTextColumns)> kWidths = [] {
        std::array<int, std::size(kTextColumns)> a{};
        for (size_t i = 0; i < a.size(); ++i)
            a[i] = db::columnWidth(QStringLiteral("ban_movbancos_imp"), QLatin1String(kTextColumns[i]));
        return a;
    }();
    for (size_t i = 0; i < kWidths.size(); ++i)
        if (std::strcmp(kTextColumns[i], column) == 0) return kWidths[i];
    return db::columnWidth(QStringLiteral("ban_movbancos_imp"), QLatin1String(column));
}

std::optional<QString> exceedsColumn(const char* column, const QString& value)
{
    return statementLineExceedsWidth(column, textColumnWidth(column), value);
}

std::optional<QString> fieldExceeded(const StatementLine& l)
{
    const QString* values[] = {&l.cuenta, &l.hora, &l.sucursal, &l.codigo, &l.descripcion, &l.referencia, &l.concepto};
    for (size_t i = 0; i < std::size(kTextColumns); ++i)
        if (auto reason = statementLineExceedsWidth(kTextColumns[i], textColumnWidth(kTextColumns[i]), *values[i]))
            return reason;
    return std::nullopt;
}

} // namespace bank
