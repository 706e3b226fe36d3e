#include "bank/delimited_statement.h"
#include <QBuffer>
#include <algorithm>
#include <numeric>
#include <string>

namespace bank {

namespace {

// Bytes read at a time, as the first bank's parser reads them.
constexpr qsizetype kDelimitedPieceSize = qsizetype(1) << 15;

// The texts of DelimitedCode, by its value.
const QString kDelimitedCodes[] = {QString(),
                                   QStringLiteral("DEP"),
                                   QStringLiteral("SPEI"),
                                   QStringLiteral("TEF"),
                                   QStringLiteral("CGO"),
                                   QStringLiteral("IVA"),
                                   QStringLiteral("COM"),
                                   QStringLiteral("INTERESES")};
const QString kZero = QStringLiteral("0");
const QString kBlankAmount = QStringLiteral("0.00");
constexpr QLatin1String kFromAccount("DE LA CUENTA ");

// The UTF-16 offset of character `n` (0-based) of `t`, counting characters
// outside the basic plane as one; t.size() beyond the end.
qsizetype offset(QStringView t, qsizetype n)
{
    qsizetype i = 0;
    for (; i < t.size() && n > 0; --n) i += t[i].isHighSurrogate() && i + 1 < t.size() ? 2 : 1;
    return i;
}

// One record made ready for its fields, into `out` (reused from record to
// record): a quoted description may hold one "/" of its own, which must not
// split it (records after the first); quotes and thousands commas go; tabs
// and "/" separate fields as "|" does; "Viejo" amounts lose "$", "$-" is 0.
void cleanRecord(QStringView t, bool quoted, bool old, QString& out)
{
    qsizetype blank = -1;
    if (quoted) {
        // The twelfth character, when there is one (offset() says the end past it).
        const qsizetype twelve = offset(t, 11);
        if (twelve < t.size() && t[twelve] == QLatin1Char('"')) {
            const qsizetype last = t.lastIndexOf(QLatin1Char('/'), offset(t, characters(t) - 2));
            blank = last > twelve ? last : twelve;
        }
    }
    out.resize(t.size());
    QChar* o = out.data();
    const char16_t* in = t.utf16();
    qsizetype k = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t c = in[i];
        // Letters and digits pass as they are; what changes (a quote, a
        // comma, a tab, "/", the blank put for a quote or "/") lies below "0".
        if (c >= u'0') {
            o[k++] = QChar(c);
            continue;
        }
        if (i == blank)
            o[k++] = QLatin1Char(' ');
        else if (c == u'\t' || c == u'/')
            o[k++] = QLatin1Char('|');
        else if (c != u'"' && c != u',')
            o[k++] = QChar(c);
    }
    if (old) {
        qsizetype w = 0;
        for (qsizetype i = 0; i < k; ++i) {
            if (o[i] != QLatin1Char('$'))
                o[w++] = o[i];
            else if (i + 1 < k && o[i + 1] == QLatin1Char('-'))
                o[w++] = QLatin1Char('0'), ++i;
        }
        k = w;
    }
    out.truncate(k);
}

// Whether the record's first field, blanks trimmed, is digits (a day): a
// record cut short, not a closing line of text.
bool beginsWithDay(QStringView content)
{
    const qsizetype bar = content.indexOf(QLatin1Char('|'));
    const QStringView first = (bar < 0 ? content : content.left(bar)).trimmed();
    if (first.isEmpty()) return false;
    for (QChar c : first)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

bool emptyRecord(QStringView content)
{
    for (QChar c : content)
        if (c != QLatin1Char('|') && !c.isSpace()) return false;
    return true;
}

// The fields of a record, at "|", empty ones included.
template <typename F> void forEachField(QStringView content, F&& f)
{
    qsizetype from = 0;
    for (;;) {
        const qsizetype bar = content.indexOf(QLatin1Char('|'), from);
        if (bar < 0) {
            f(content.sliced(from));
            return;
        }
        f(content.sliced(from, bar - from));
        from = bar + 1;
    }
}

// Appends each word of `t` after a blank, as forEachWord() finds them; a
// text whose words are one blank apart is appended whole.
void appendWords(QString& to, QStringView t)
{
    qsizetype from = 0, end = t.size();
    while (from < end && t[from] == QLatin1Char(' ')) ++from;
    while (end > from && t[end - 1] == QLatin1Char(' ')) --end;
    const QStringView words = t.sliced(from, end - from);
    if (words.isEmpty()) return;
    if (!words.contains(QLatin1String("  "))) {
        to.append(QLatin1Char(' ')).append(words);
        return;
    }
    qsizetype start = 0;
    for (qsizetype i = 0; i <= words.size(); ++i)
        if (i == words.size() || words[i] == QLatin1Char(' ')) {
            if (i > start) to.append(QLatin1Char(' ')).append(words.sliced(start, i - start));
            start = i + 1;
        }
}

// The first word of a text at blanks, and in `rest` what follows it.
QStringView firstWordOf(QStringView t, QStringView& rest)
{
    qsizetype from = 0;
    while (from < t.size() && t[from] == QLatin1Char(' ')) ++from;
    qsizetype end = from;
    while (end < t.size() && t[end] != QLatin1Char(' ')) ++end;
    rest = t.sliced(end);
    return t.sliced(from, end - from);
}

// The words of a text at blanks, empty ones skipped.
template <typename F> void forEachWord(QStringView t, F&& f)
{
    qsizetype from = 0;
    for (qsizetype i = 0; i <= t.size(); ++i)
        if (i == t.size() || t[i] == QLatin1Char(' ')) {
            if (i > from) f(t.mid(from, i - from));
            from = i + 1;
        }
}

// "yyyy-m-d" (one or two digits for month and day) as a date; anything else is no date.
QDate delimitedStatementDate(QStringView t)
{
    const auto digit = [&](qsizetype i) {
        return i < t.size() && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9');
    };
    const auto value = [&](qsizetype from, qsizetype to) {
        int n = 0;
        for (qsizetype i = from; i < to; ++i) n = n * 10 + (t[i].unicode() - '0');
        return n;
    };
    if (t.size() < 8 || !digit(0) || !digit(1) || !digit(2) || !digit(3) || t[4] != QLatin1Char('-')) return {};
    qsizetype i = 5;
    const qsizetype m0 = i;
    while (digit(i) && i - m0 < 3) ++i;
    if (i - m0 < 1 || i - m0 > 2 || i >= t.size() || t[i] != QLatin1Char('-')) return {};
    const qsizetype m1 = i++;
    const qsizetype d0 = i;
    while (digit(i) && i - d0 < 3) ++i;
    if (i - d0 < 1 || i - d0 > 2 || i != t.size()) return {};
    return QDate(value(0, 4), value(m0, m1), value(d0, i));
}

// "yyyy-MM-dd" of a date of four-digit year, into `c` (ten characters).
QStringView isoDate(const QDate& d, QChar* c)
{
    int y = 0, m = 0, n = 0;
    d.getDate(&y, &m, &n); // the calendar's parts at once: each of year(), month(), day() finds them all
    const int digits[8] = {y / 1000, y / 100 % 10, y / 10 % 10, y % 10, m / 10, m % 10, n / 10, n % 10};
    for (int i = 0, k = 0; i < 10; ++i)
        c[i] = i == 4 || i == 7 ? QLatin1Char('-') : QChar(char16_t(u'0' + digits[k++]));
    return QStringView(c, 10);
}

// Money::plain(), into the end of `room`.
QStringView plainIn(platform::Money m, QChar (&room)[32])
{
    qsizetype p = std::size(room);
    const auto put = [&](char c) { room[--p] = QLatin1Char(c); };
    const qint64 c = m.cents();
    uint64_t a = c < 0 ? uint64_t(0) - uint64_t(c) : uint64_t(c);
    put(char('0' + a % 10)), a /= 10;
    put(char('0' + a % 10)), a /= 10;
    put('.');
    do put(char('0' + a % 10)), a /= 10;
    while (a);
    if (c < 0) put('-');
    return QStringView(room + p, qsizetype(std::size(room)) - p);
}

} // namespace

const QString& DelimitedRow::codigo() const { return kDelimitedCodes[size_t(code_)]; }

void DelimitedRow::setDate(QStringView text)
{
    date_ = delimitedStatementDate(text);
    QChar room[32];
    const bool printsBack = date_.isValid() ? isoDate(date_, room) == text : text.isEmpty();
    setWritten(kDate, printsBack ? std::nullopt : std::optional<QStringView>(text));
}

void DelimitedRow::setAmount(Field f, QStringView text)
{
    const std::optional<platform::Money> v = statementAmount(text);
    const uint8_t bit = uint8_t(1u << f);
    amounts_[f - kCargo] = v.value_or(platform::Money());
    notAmounts_ = v ? uint8_t(notAmounts_ & ~bit) : uint8_t(notAmounts_ | bit);
    QChar room[32];
    const bool printsBack = v ? plainIn(*v, room) == text : text.isEmpty();
    setWritten(f, printsBack ? std::nullopt : std::optional<QStringView>(text));
}

std::optional<QStringView> DelimitedRow::written(Field f) const
{
    if (!(writtenFields_ & (1u << f))) return std::nullopt;
    qsizetype at = 0;
    for (int g = 0;; ++g) {
        if (!(writtenFields_ & (1u << g))) continue;
        const qsizetype n = qsizetype(written_[at].unicode()) << 16 | written_[at + 1].unicode();
        if (g == f) return QStringView(written_).mid(at + 2, n);
        at += 2 + n;
    }
}

void DelimitedRow::setWritten(Field f, std::optional<QStringView> text)
{
    const uint8_t bit = uint8_t(1u << f);
    if (!text && !(writtenFields_ & bit)) return; // the usual row: no text to keep
    QString out;
    for (int g = 0; g < kFields; ++g) {
        const std::optional<QStringView> t = g == f ? text : written(Field(g));
        if (!t) continue;
        out.append(QChar(char16_t(uint32_t(t->size()) >> 16))).append(QChar(char16_t(t->size() & 0xFFFF))).append(*t);
    }
    writtenFields_ = text ? uint8_t(writtenFields_ | bit) : uint8_t(writtenFields_ & ~bit);
    written_ = std::move(out);
}

QStringView DelimitedRow::textIn(Field f, QChar (&room)[32]) const
{
    if (const auto w = written(f)) return *w;
    if (f == kDate) return date_.isValid() ? isoDate(date_, room) : QStringView();
    return notAmounts_ & (1u << f) ? QStringView() : plainIn(amounts_[f - kCargo], room);
}

QString DelimitedRow::text(Field f) const
{
    QChar room[32];
    return textIn(f, room).toString();
}

std::array<char, 32> DelimitedRow::fieldsFingerprint() const
{
    QChar date[32], cargo[32], credit[32], saldo[32];
    return fieldsDigestOf({textIn(kDate, date), QStringView(codigo()), part(0), part(1), part(2), textIn(kCargo, cargo),
                           textIn(kCredit, credit), textIn(kBalance, saldo)});
}

void DelimitedRow::setTexts(QStringView descripcion, QStringView referencia, QStringView concepto)
{
    // Gathered where the rows before left their room, then kept in a piece
    // of exactly their size.
    thread_local std::string gathered;
    gathered.clear();
    uint32_t at[2] = {};
    int k = 0;
    for (QStringView t : {descripcion, referencia, concepto}) {
        if (k > 0) at[k - 1] = uint32_t(gathered.size());
        ++k;
        const size_t start = gathered.size();
        gathered.resize(start + size_t(t.size()));
        char* out = gathered.data() + start;
        const char16_t* in = t.utf16();
        qsizetype i = 0;
        for (; i < t.size() && in[i] < 0x80; ++i) out[i] = char(in[i]);
        gathered.resize(start + size_t(i));
        if (i < t.size()) {
            const QByteArray rest = t.sliced(i).toUtf8();
            gathered.append(rest.constData(), size_t(rest.size()));
        }
    }
    texts_ = QByteArray(gathered.data(), qsizetype(gathered.size()));
    referenceAt_ = at[0];
    conceptAt_ = at[1];
    // A text far past any column's width keeps no room after its row.
    if (gathered.capacity() > (size_t(1) << 16)) std::string().swap(gathered);
}

void DelimitedRow::shareTexts(TextPool& pool)
{
    if (!written_.isEmpty()) written_ = pool(written_);
}

namespace {

// A record's fields into its row. The texts that repeat from row to row (the
// date, the description, the codes) are shared.
class DelimitedRowReader {
public:
    DelimitedRowReader(FormatoDelimitado formato, int mes, int anio) : old_(formato == FormatoDelimitado::Old)
    {
        if (old_)
            datePrefix_ = QString::number(anio) + QLatin1Char('-')
                          + QStringLiteral("%1").arg(mes, 2, 10, QLatin1Char('0')) + QLatin1Char('-');
    }

    // `fieldsRead`: how many fields of the layout the record had.
    DelimitedRow operator()(QStringView content, int line, int& fieldsRead)
    {
        DelimitedRow f;
        f.fileLine = line;
        description_.resize(0);
        reference_.resize(0);
        concept_.resize(0);
        QStringView day, monthText, yearText;
        int k = 1; // the field of the layout being read
        forEachField(content, [&](QStringView c) {
            bool otherDescription = false;
            if (old_) {
                switch (k) {
                case 1: day = c.trimmed(); break;
                case 2: descriptionField(f, c, otherDescription); break;
                case 3: referenceField(f, c); break;
                case 4: f.setCargo(amount(c)); break;
                case 5: f.setCredit(amount(c)); break;
                case 6: f.setBalance(amount(c)); break;
                default: break;
                }
            } else {
                switch (k) {
                case 1: day = c.trimmed(); break;
                case 2: monthText = c.trimmed(); break;
                case 3: yearText = c.trimmed(); break;
                case 4: descriptionField(f, c, otherDescription); break;
                case 5: referenceField(f, c); break;
                case 6: f.setCargo(amount(c)); break;
                case 7: f.setCredit(amount(c)); break;
                case 8: f.setBalance(amount(c)); break;
                default: break;
                }
            }
            if (!otherDescription) ++k;
        });
        fieldsRead = k - 1;
        date_.resize(0);
        if (old_)
            date_ += datePrefix_;
        else
            date_.append(yearText).append(QLatin1Char('-')).append(monthText).append(QLatin1Char('-'));
        date_.append(day);
        const QDate d = delimitedStatementDate(date_);
        QChar iso[10];
        f.setDate(d.isValid() ? isoDate(d, iso) : QStringView(date_));
        f.setTexts(QStringView(description_).trimmed(), reference_, concept_);
        f.shareTexts(shared_);
        return f;
    }

private:
    // Kept in the room of the row before: clear() would give it back.
    static void setText(QString& to, QStringView t)
    {
        to.resize(0);
        to += t;
    }

    static QStringView amount(QStringView field)
    {
        const QStringView t = field.trimmed();
        return t.isEmpty() ? QStringView(kBlankAmount) : t;
    }

    void descriptionField(DelimitedRow& f, QStringView c, bool& otherDescription)
    {
        QStringView d = c.trimmed();
        const auto startsWith = [&](const char* p) { return d.startsWith(QLatin1String(p)); };
        if (startsWith("CE") || startsWith("CB") || startsWith("CC")) {
            d = d.mid(2).trimmed();
            f.setCode(DelimitedCode::Dep);
        }
        if (startsWith("SPEI")) f.setCode(DelimitedCode::Spei);
        if (startsWith("TEF")) f.setCode(DelimitedCode::Tef);
        if (startsWith("TRASPASO")) {
            f.setCode(DelimitedCode::Cgo);
            if (!old_) setText(description_, d);
        }
        if (startsWith("PAGO"))
            f.setCode(DelimitedCode::Dep);
        else if (startsWith("DEPOSITO"))
            f.setCode(DelimitedCode::Dep);
        setText(concept_, d);
        if (startsWith("IVA")) {
            f.setCode(DelimitedCode::Iva);
            setText(description_, d);
        }
        if (!old_ && startsWith("INTERESES")) {
            f.setCode(DelimitedCode::Interest);
            setText(description_, d);
        }
        if (startsWith("COM")) {
            if (f.code() != DelimitedCode::Com) {
                f.setCode(DelimitedCode::Com);
                setText(description_, d);
                otherDescription = true; // a commission record has two description fields
            } else {
                description_ += d;
            }
        }
    }

    void referenceField(DelimitedRow& f, QStringView field)
    {
        QStringView r = field.trimmed();
        const DelimitedCode code = f.code();
        const bool withoutReference =
            code == DelimitedCode::Iva || code == DelimitedCode::Com || (!old_ && code == DelimitedCode::Interest);
        bool first = true;
        if (old_) {
            // The last character of the field as read goes, blank or not.
            if (r.startsWith(kFromAccount)) {
                r = field.mid(field.indexOf(kFromAccount) + kFromAccount.size());
                r.chop(r.isEmpty() ? 0 : (r.size() > 1 && r.back().isLowSurrogate() ? 2 : 1));
            }
            QStringView rest;
            const QStringView firstWord = firstWordOf(r, rest);
            appendWords(description_, rest);
            if (withoutReference) {
                setText(reference_, kZero);
            } else {
                reference_.resize(0);
                for (QChar c : firstWord)
                    if (c.isDigit()) reference_ += c;
            }
            return;
        }
        QStringView firstWord;
        const qsizetype at = r.indexOf(kFromAccount);
        if (at >= 0) {
            description_.append(QLatin1Char(' ')).append(r);
            forEachWord(r.mid(at + kFromAccount.size()), [&](QStringView w) {
                if (first) firstWord = w;
                first = false;
            });
        } else {
            QStringView rest;
            firstWord = firstWordOf(r, rest);
            appendWords(description_, rest);
        }
        setText(reference_, withoutReference ? QStringView(kZero) : firstWord.trimmed());
    }

    bool old_;
    QString datePrefix_;
    QString description_, reference_, concept_, date_; // reused from row to row
    TextPool shared_;
};

// The lines of the file, each split again at "|" into records, each record
// made ready for its fields and handed on with its file line and its place
// among the records. End-of-file bytes (0x1A) and line breaks at the very end
// of the file are no part of any record: a line that ends with them, and the
// lines of nothing else after it, wait until it is known whether anything
// else follows.
class DelimitedRecords {
public:
    DelimitedRecords(QIODevice& in, text::Encoding codePage, FormatoDelimitado formato)
        : reader_(in, codePage, kDelimitedPieceSize), old_(formato == FormatoDelimitado::Old)
    { }

    // f(content, line, index) for each record, in file order; false when a
    // byte was refused (errorLine(), error()).
    template <typename F> bool read(F&& f)
    {
        std::optional<std::pair<QString, int>> withEnd;
        std::vector<std::pair<QString, int>> endOnly;
        const auto flush = [&] {
            if (withEnd) line(withEnd->first, withEnd->second, f);
            for (const auto& [content, number] : endOnly) line(content, number, f);
            withEnd.reset();
            endOnly.clear();
        };
        QStringView content;
        while (reader_.next(content)) {
            const int number = reader_.lineNumber();
            if (onlyEndOfFile(content)) {
                endOnly.emplace_back(content.toString(), number);
                continue;
            }
            flush();
            if (content.back() == QChar(0x1A))
                withEnd.emplace(content.toString(), number);
            else
                line(content, number, f);
        }
        if (reader_.errorLine()) return false;
        if (withEnd) {
            QStringView t(withEnd->first);
            while (!t.isEmpty() && t.back() == QChar(0x1A)) t.chop(1);
            line(t, withEnd->second, f);
        }
        return true;
    }

    int count() const { return count_; }
    int lastLine() const { return lastLine_; }
    int errorLine() const { return reader_.errorLine(); }
    const QString& error() const { return reader_.error(); }

private:
    static bool onlyEndOfFile(QStringView s)
    {
        for (QChar c : s)
            if (c != QChar(0x1A)) return false;
        return true;
    }

    template <typename F> void line(QStringView content, int number, F& f)
    {
        forEachField(content, [&](QStringView r) {
            cleanRecord(r, count_ >= 1, old_, clean_);
            lastLine_ = number;
            f(QStringView(clean_), number, count_++);
        });
    }

    text::LineReader reader_;
    bool old_;
    QString clean_; // the record being read
    int count_ = 0, lastLine_ = 0;
};

} // namespace

DelimitedStatementResult readDelimitedStatement(const QByteArray& bytes, text::Encoding codePage,
                                                FormatoDelimitado formato, int mes, int anio)
{
    QBuffer b;
    b.setData(bytes);
    b.open(QIODevice::ReadOnly);
    return readDelimitedStatement(b, codePage, formato, mes, anio);
}

DelimitedStatementResult readDelimitedStatement(QIODevice& in, text::Encoding codePage, FormatoDelimitado formato,
                                                int mes, int anio)
{
    DelimitedStatementResult out;
    // Room for as many rows as a file of short records can hold; pages never
    // written are never resident.
    if (!in.isSequential()) out.rows.reserve(size_t(std::max<qint64>(0, in.size() - in.pos()) / 32 + 1));
    const bool old = formato == FormatoDelimitado::Old;
    const int firstValue = old ? 9 : 1;
    const int layoutFields = old ? 6 : 8;
    DelimitedRowReader row(formato, mes, anio);
    DelimitedRecords records(in, codePage, formato);
    // The last record that is not blank, when it has fewer fields than its
    // layout and does not begin with a day, is the file's closing line: each
    // row waits for the next record that is not blank. One that begins with a
    // day was cut short and stays, an error row the user sees.
    std::optional<DelimitedRow> waiting;
    int waitingFields = 0;
    bool waitingDay = false;
    const bool read = records.read([&](QStringView content, int line, int index) {
        if (old && index == 4) {
            int n = 0;
            forEachField(content, [&](QStringView c) {
                if (!c.trimmed().isEmpty() && ++n == 2) out.cuenta = c.trimmed().toString();
            });
        }
        if (index < firstValue || emptyRecord(content)) return;
        if (waiting) out.rows.push_back(std::move(*waiting));
        waiting = row(content, line, waitingFields);
        waitingDay = beginsWithDay(content);
    });
    if (!read) {
        out = {};
        out.error = LineError{records.errorLine(), records.error()};
        return out;
    }
    if (old && records.count() < 5) {
        out = {};
        out.error = LineError{records.count() == 0 ? 1 : records.lastLine(),
                              QStringLiteral("el archivo no tiene el encabezado del formato Viejo")};
        return out;
    }
    if (waiting && (waitingFields >= layoutFields || waitingDay || waiting->date().isValid()))
        out.rows.push_back(std::move(*waiting));
    // Each row's key: the fingerprint of its fields as parsed and its
    // ordinal among the rows of the same fingerprint, in file order.
    for (DelimitedRow& f : out.rows) f.clave.fingerprint = f.fieldsFingerprint();
    std::vector<uint32_t> order(out.rows.size());
    std::iota(order.begin(), order.end(), 0u);
    const auto before = [&](uint32_t a, uint32_t b) {
        return out.rows[a].clave.fingerprint < out.rows[b].clave.fingerprint;
    };
    std::stable_sort(order.begin(), order.end(), before);
    for (size_t k = 0; k < order.size(); ++k)
        out.rows[order[k]].clave.ordinal =
            k > 0 && !before(order[k - 1], order[k]) ? out.rows[order[k - 1]].clave.ordinal + 1 : 1;
    return out;
}

std::optional<LineError> rowError(const DelimitedRow& f)
{
    const auto failure = [&](const QString& reason) { return LineError{f.fileLine, reason}; };
    const auto cargo = f.cargoValue(), credit = f.creditValue(), saldo = f.balanceValue();
    // An amount is missing when its text is empty (a value's never is).
    if ((!cargo && f.cargo().isEmpty()) || (!credit && f.abono().isEmpty()) || (!saldo && f.saldo().isEmpty()))
        return failure(QStringLiteral("el registro está incompleto"));
    if (!f.date().isValid()) return failure(QStringLiteral("la fecha \"%1\" no es una fecha").arg(f.fecha()));
    if (!cargo) return failure(amountReason("cargo", f.cargo()));
    if (!credit) return failure(amountReason("abono", f.abono()));
    if (!saldo) return failure(amountReason("saldo", f.saldo()));
    if (auto reason = exceedsColumn("codigo", f.codigo())) return failure(*reason);
    const char* columns[] = {"descripcion", "referencia", "concepto"};
    for (int i = 0; i < 3; ++i) {
        // No more characters than UTF-8 bytes: the usual text fits unread.
        if (f.part(i).size() <= textColumnWidth(columns[i])) continue;
        if (auto reason = exceedsColumn(columns[i], QString::fromUtf8(f.part(i)).trimmed())) return failure(*reason);
    }
    return std::nullopt;
}

StatementLine lineOfRow(const DelimitedRow& f, const QString& account)
{
    static const QString kHour = QStringLiteral("00:00");
    StatementLine l;
    l.fileLine = f.fileLine;
    l.cuenta = account;
    l.fecha = f.date();
    l.hora = kHour;
    l.sucursal = kZero;
    l.codigo = f.codigo();
    l.descripcion = f.descripcion().trimmed();
    l.cargo = f.cargoValue().value_or(platform::Money());
    l.abono = f.creditValue().value_or(platform::Money());
    l.saldo = f.balanceValue().value_or(platform::Money());
    l.referencia = f.referencia();
    l.concepto = f.concepto().trimmed();
    l.fingerprint = f.clave.fingerprint;
    l.ordinal = f.clave.ordinal;
    return l;
}

std::optional<RowCorrection> proposedCorrection(const DelimitedRow& row, const DelimitedRow* next)
{
    if (!next) return std::nullopt;
    const auto nextBalance = next->balanceValue();
    const auto credit = row.balanceValue();
    if (!nextBalance || !credit) return std::nullopt;
    RowCorrection c;
    c.descripcion = row.descripcion() + QLatin1Char(' ') + row.cargo();
    c.cargo = QStringLiteral("0.00");
    c.abono = row.saldo();
    c.saldo = (*nextBalance + *credit).plain();
    return c;
}

namespace {

QString digitsOnlyDelimitedStatement(const QString& s)
{
    QString out;
    for (QChar c : s)
        if (c.isDigit()) out += c;
    return out;
}

} // namespace

bool sameAccount(const QString& a, const QString& b)
{
    const QString da = digitsOnlyDelimitedStatement(a), db = digitsOnlyDelimitedStatement(b);
    return !da.isEmpty() && da == db;
}

} // namespace bank
