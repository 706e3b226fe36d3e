#include "bank/delimited_statement.h"
#include <QCryptographicHash>
#include <QRegularExpression>
#include <map>

namespace bank {

namespace {

struct Record {
    QString content;
    int textLine = 0;
};

// Records: every line of the file split again at "|", each keeping its file line.
std::vector<Record> records(const QString& text)
{
    static const QRegularExpression jump(QStringLiteral("\r\n|\r|\n"));
    std::vector<Record> out;
    const QStringList lines = text.split(jump);
    for (int i = 0; i < lines.size(); ++i)
        for (const QString& r : lines[i].split(QLatin1Char('|')))
            out.push_back({r, i + 1});
    return out;
}

// The UTF-16 offset of character `n` (0-based) of `t`, counting characters
// outside the basic plane as one; t.size() beyond the end.
qsizetype offset(const QString& t, qsizetype n)
{
    qsizetype i = 0;
    for (; i < t.size() && n > 0; --n) i += t[i].isHighSurrogate() && i + 1 < t.size() ? 2 : 1;
    return i;
}

// A quoted description may hold one "/" of its own, which must not split it.
void limpia(std::vector<Record>& regs, FormatoDelimitado formato)
{
    for (size_t i = 1; i < regs.size(); ++i) {
        QString& t = regs[i].content;
        const qsizetype n = characters(t);
        if (n < 12) continue;
        const qsizetype doce = offset(t, 11);
        if (t[doce] != QLatin1Char('"')) continue;
        const qsizetype last = t.lastIndexOf(QLatin1Char('/'), offset(t, n - 2));
        if (last > doce) t[last] = QLatin1Char(' ');
        else t[doce] = QLatin1Char(' ');
    }
    for (Record& r : regs) {
        QString& t = r.content;
        t.remove(QLatin1Char('"')).remove(QLatin1Char(','));
        t.replace(QLatin1Char('\t'), QLatin1Char('|')).replace(QLatin1Char('/'), QLatin1Char('|'));
        if (formato == FormatoDelimitado::Old) t.replace(QStringLiteral("$-"), QStringLiteral("0")).remove(QLatin1Char('$'));
    }
}

QString digitsOnlyDelimitedStatement(const QString& s)
{
    QString out;
    for (QChar c : s)
        if (c.isDigit()) out += c;
    return out;
}

void descriptionField(DelimitedRow& f, QString d, FormatoDelimitado formato, bool& otherDescription)
{
    d = d.trimmed();
    const auto empieza = [&](const char* p) { return d.startsWith(QLatin1String(p)); };
    if (empieza("CE") || empieza("CB") || empieza("CC")) {
        d = d.mid(2).trimmed();
        f.codigo = QStringLiteral("DEP");
    }
    if (empieza("SPEI")) f.codigo = QStringLiteral("SPEI");
    if (empieza("TEF")) f.codigo = QStringLiteral("TEF");
    if (empieza("TRASPASO")) {
        f.codigo = QStringLiteral("CGO");
        if (formato == FormatoDelimitado::New) f.descripcion = d;
    }
    if (empieza("PAGO")) f.codigo = QStringLiteral("DEP");
    else if (empieza("DEPOSITO")) f.codigo = QStringLiteral("DEP");
    f.concepto = d;
    if (empieza("IVA")) {
        f.codigo = QStringLiteral("IVA");
        f.descripcion = d;
    }
    if (formato == FormatoDelimitado::New && empieza("INTERESES")) {
        f.codigo = QStringLiteral("INTERESES");
        f.descripcion = d;
    }
    if (empieza("COM")) {
        if (f.codigo != QLatin1String("COM")) {
            f.codigo = QStringLiteral("COM");
            f.descripcion = d;
            otherDescription = true;   // a commission record has two description fields
        } else {
            f.descripcion += d;
        }
    }
}

void referenceField(DelimitedRow& f, const QString& field, FormatoDelimitado formato)
{
    static const QString fromAccount = QStringLiteral("DE LA CUENTA ");
    QString r = field.trimmed();
    const bool withoutReference = f.codigo == QLatin1String("IVA") || f.codigo == QLatin1String("COM")
                               || (formato == FormatoDelimitado::New && f.codigo == QLatin1String("INTERESES"));
    QStringList words;
    if (formato == FormatoDelimitado::Old) {
        // The last character of the field as read goes, blank or not.
        if (r.startsWith(fromAccount)) {
            r = field.mid(field.indexOf(fromAccount) + 13);
            r.chop(r.isEmpty() ? 0 : (r.size() > 1 && r.back().isLowSurrogate() ? 2 : 1));
        }
        words = r.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        f.referencia = withoutReference ? QStringLiteral("0") : (words.isEmpty() ? QString() : digitsOnlyDelimitedStatement(words[0]));
        for (qsizetype i = 1; i < words.size(); ++i) f.descripcion += QLatin1Char(' ') + words[i];
        return;
    }
    const qsizetype at = r.indexOf(fromAccount);
    if (at >= 0) {
        f.descripcion += QLatin1Char(' ') + r;
        words = r.mid(at + fromAccount.size()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    } else {
        words = r.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (qsizetype i = 1; i < words.size(); ++i) f.descripcion += QLatin1Char(' ') + words[i];
    }
    f.referencia = withoutReference ? QStringLiteral("0") : (words.isEmpty() ? QString() : words[0].trimmed());
}

QString delimitedStatementAmount(const QString& field)
{
    const QString t = field.trimmed();
    return t.isEmpty() ? QStringLiteral("0.00") : t;
}

QDate delimitedStatementDate(const QString& content)
{
    static const QRegularExpression re(QStringLiteral("^([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})$"));
    const auto m = re.match(content);
    if (!m.hasMatch()) return {};
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

// One record into a row; the fields in order of the layout. `leidos`: how
// many fields of the layout the record had.
DelimitedRow delimitedStatementRow(const Record& reg, FormatoDelimitado formato, int mes, int anio, int* readOnes = nullptr)
{
    DelimitedRow f;
    f.fileLine = reg.textLine;
    const QStringList campos = reg.content.split(QLatin1Char('|'));
    const bool old = formato == FormatoDelimitado::Old;
    QString dia, monthText, yearText;
    int k = 1;   // the field of the layout being read
    for (const QString& c : campos) {
        bool otherDescription = false;
        if (old) {
            switch (k) {
            case 1: dia = c.trimmed(); break;
            case 2: descriptionField(f, c, formato, otherDescription); break;
            case 3: referenceField(f, c, formato); break;
            case 4: f.cargo = delimitedStatementAmount(c); break;
            case 5: f.abono = delimitedStatementAmount(c); break;
            case 6: f.saldo = delimitedStatementAmount(c); break;
            default: break;
            }
        } else {
            switch (k) {
            case 1: dia = c.trimmed(); break;
            case 2: monthText = c.trimmed(); break;
            case 3: yearText = c.trimmed(); break;
            case 4: descriptionField(f, c, formato, otherDescription); break;
            case 5: referenceField(f, c, formato); break;
            case 6: f.cargo = delimitedStatementAmount(c); break;
            case 7: f.abono = delimitedStatementAmount(c); break;
            case 8: f.saldo = delimitedStatementAmount(c); break;
            default: break;
            }
        }
        if (!otherDescription) ++k;
    }
    if (readOnes) *readOnes = k - 1;
    if (old) f.fecha = QString::number(anio) + QLatin1Char('-') + QStringLiteral("%1").arg(mes, 2, 10, QLatin1Char('0'))
                         + QLatin1Char('-') + dia;
    else f.fecha = yearText + QLatin1Char('-') + monthText + QLatin1Char('-') + dia;
    if (const QDate d = delimitedStatementDate(f.fecha); d.isValid()) f.fecha = d.toString(QStringLiteral("yyyy-MM-dd"));
    f.descripcion = f.descripcion.trimmed();
    f.concepto = f.concepto.trimmed();
    return f;
}

bool emptyRecord(const QString& content)
{
    for (const QString& c : content.split(QLatin1Char('|')))
        if (!c.trimmed().isEmpty()) return false;
    return true;
}

} // namespace

DelimitedStatementResult readDelimitedStatement(const QByteArray& bytes, text::Encoding codePage, FormatoDelimitado formato,
                                     int mes, int anio)
{
    DelimitedStatementResult out;
    const text::Decoded d = text::decode(bytes, codePage);
    if (!d.ok()) {
        out.error = LineError{d.errorLine, d.error};
        return out;
    }
    std::vector<Record> regs = records(withoutEndOfFile(d.text).toString());
    limpia(regs, formato);
    size_t firstValue = 1;
    if (formato == FormatoDelimitado::Old) {
        if (regs.size() < 5) {
            out.error = LineError{regs.empty() ? 1 : regs.back().textLine,
                                   QStringLiteral("el archivo no tiene el encabezado del formato Viejo")};
            return out;
        }
        QStringList campos;
        for (const QString& c : regs[4].content.split(QLatin1Char('|')))
            if (!c.trimmed().isEmpty()) campos << c.trimmed();
        out.cuenta = campos.size() > 1 ? campos[1] : QString();
        firstValue = 9;
    }
    size_t ultimo = regs.size();
    for (size_t i = regs.size(); i > firstValue; --i)
        if (!emptyRecord(regs[i - 1].content)) {
            ultimo = i - 1;
            break;
        }
    const int camposFormato = formato == FormatoDelimitado::Old ? 6 : 8;
    std::map<QString, int> vistas;
    for (size_t i = firstValue; i < regs.size(); ++i) {
        if (emptyRecord(regs[i].content)) continue;
        int readOnes = 0;
        DelimitedRow f = delimitedStatementRow(regs[i], formato, mes, anio, &readOnes);
        // A closing line ("Total de movimientos: 1") is no movement.
        if (i == ultimo && readOnes < camposFormato && !delimitedStatementDate(f.fecha).isValid()) continue;
        const QStringList campos = {f.fecha, f.codigo, f.descripcion, f.referencia, f.concepto, f.cargo, f.abono, f.saldo};
        const QString h = QString::fromLatin1(
            QCryptographicHash::hash(campos.join(QChar(0x1F)).toUtf8(), QCryptographicHash::Sha256).toHex());
        f.clave = h + QLatin1Char('-') + QString::number(++vistas[h]);
        out.rowList.push_back(std::move(f));
    }
    return out;
}

std::optional<LineError> rowError(const DelimitedRow& f)
{
    const auto failure = [&](const QString& reason) { return LineError{f.fileLine, reason}; };
    if (f.cargo.isEmpty() || f.abono.isEmpty() || f.saldo.isEmpty())
        return failure(QStringLiteral("el registro está incompleto"));
    if (!delimitedStatementDate(f.fecha).isValid()) return failure(QStringLiteral("la fecha \"%1\" no es una fecha").arg(f.fecha));
    if (!statementAmount(f.cargo)) return failure(amountReason("cargo", f.cargo));
    if (!statementAmount(f.abono)) return failure(amountReason("abono", f.abono));
    if (!statementAmount(f.saldo)) return failure(amountReason("saldo", f.saldo));
    const std::pair<const char*, const QString*> texts[] = {
        {"codigo", &f.codigo}, {"descripcion", &f.descripcion}, {"referencia", &f.referencia}, {"concepto", &f.concepto},
    };
    for (const auto& [columna, valor] : texts)
        if (auto reason = exceedsColumn(columna, valor->trimmed())) return failure(*reason);
    return std::nullopt;
}

StatementLine lineOfRow(const DelimitedRow& f, const QString& cuenta)
{
    StatementLine l;
    l.fileLine = f.fileLine;
    l.cuenta = cuenta;
    l.fecha = delimitedStatementDate(f.fecha);
    l.hora = QStringLiteral("00:00");
    l.sucursal = QStringLiteral("0");
    l.codigo = f.codigo;
    l.descripcion = f.descripcion.trimmed();
    l.cargo = statementAmount(f.cargo).value_or(Money());
    l.abono = statementAmount(f.abono).value_or(Money());
    l.saldo = statementAmount(f.saldo).value_or(Money());
    l.referencia = f.referencia;
    l.concepto = f.concepto.trimmed();
    l.setKey(f.clave);
    return l;
}

std::optional<RowCorrection> proposedCorrection(const DelimitedRow& delimitedStatementRow, const DelimitedRow* next)
{
    if (!next) return std::nullopt;
    const auto nextBalance = statementAmount(next->saldo);
    const auto abono = statementAmount(delimitedStatementRow.saldo);
    if (!nextBalance || !abono) return std::nullopt;
    RowCorrection c;
    c.descripcion = delimitedStatementRow.descripcion + QLatin1Char(' ') + delimitedStatementRow.cargo;
    c.cargo = QStringLiteral("0.00");
    c.abono = delimitedStatementRow.saldo;
    c.saldo = (*nextBalance + *abono).plain();
    return c;
}

bool sameAccount(const QString& a, const QString& b)
{
    const QString da = digitsOnlyDelimitedStatement(a), db = digitsOnlyDelimitedStatement(b);
    return !da.isEmpty() && da == db;
}

} // namespace bank
