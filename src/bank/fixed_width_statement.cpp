#include "bank/fixed_width_statement.h"

namespace bank {

namespace {

constexpr int kMinima = 109;
constexpr int kMaxima = 153;

// One line by character (code point): a character outside the basic plane
// takes two UTF-16 units and must not shift the fields after it.
class LineaFixedWidthStatement {
public:
    explicit LineaFixedWidthStatement(QStringView s) : s_(s)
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
    std::vector<qsizetype> ini_;   // UTF-16 offset of each character, when some take two units
};

bool soloDigitosFixedWidthStatement(QStringView s)
{
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// 12 integer digits and 2 decimals; an all-blank field reads 0.00. The bank's
// amounts are wider than an amount typed in a form (the store's columns are
// DECIMAL(14,2)), so the cents are read directly rather than through Money::parse.
std::optional<Money> montoFixedWidthStatement(QStringView campo)
{
    if (campo.trimmed().isEmpty()) return Money();
    if (!soloDigitosFixedWidthStatement(campo)) return std::nullopt;
    return Money::fromCents(campo.toLongLong());
}

std::optional<QString> lineaAEstado(QStringView texto, int numero, LineaEstado& l)
{
    const LineaFixedWidthStatement line(texto);
    const auto pos = [&](int from, int to) { return line.pos(from, to); };
    if (line.size() < kMinima || line.size() > kMaxima)
        return QStringLiteral("la línea tiene %1 %2 y debe tener de %3 a %4")
            .arg(line.size())
            .arg(line.size() == 1 ? QStringLiteral("carácter") : QStringLiteral("caracteres"))
            .arg(kMinima)
            .arg(kMaxima);
    l.lineaArchivo = numero;
    l.cuenta = pos(1, 16).trimmed().toString();
    const QStringView f = pos(17, 24);
    l.fecha = soloDigitosFixedWidthStatement(f) ? QDate(f.mid(4, 4).toInt(), f.mid(2, 2).toInt(), f.left(2).toInt()) : QDate();
    if (!l.fecha.isValid()) return QStringLiteral("la fecha \"%1\" no es una fecha").arg(f);
    const QStringView h = pos(25, 28);
    if (!soloDigitosFixedWidthStatement(h) || h.left(2).toInt() > 23 || h.mid(2, 2).toInt() > 59)
        return QStringLiteral("la hora \"%1\" no es una hora").arg(h);
    l.hora = h.left(2).toString() + QLatin1Char(':') + h.mid(2, 2).toString();
    l.sucursal = pos(29, 32).toString();
    l.codigo = pos(33, 36).trimmed().toString();
    l.descripcion = pos(33, 68).trimmed().toString();
    const auto importe = montoFixedWidthStatement(pos(74, 87));
    if (!importe) return QStringLiteral("el importe \"%1\" no es un número").arg(pos(74, 87).toString());
    const auto saldo = montoFixedWidthStatement(pos(88, 101));
    if (!saldo) return QStringLiteral("el saldo \"%1\" no es un número").arg(pos(88, 101).toString());
    if (pos(73, 73) == QLatin1String("-")) l.cargo = *importe;
    else l.abono = *importe;
    l.saldo = *saldo;
    l.referencia = pos(102, 109).trimmed().toString();
    l.concepto = pos(110, 153).trimmed().toString();
    return campoExcedido(l);
}

// Lines ending at CR, LF or CR LF, as views of `text`.
std::vector<QStringView> lineasDe(QStringView text)
{
    std::vector<QStringView> out;
    const QChar* p = text.data();
    const qsizetype n = text.size();
    qsizetype inicio = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] != QLatin1Char('\n') && p[i] != QLatin1Char('\r')) continue;
        out.push_back(text.mid(inicio, i - inicio));
        if (p[i] == QLatin1Char('\r') && i + 1 < n && p[i + 1] == QLatin1Char('\n')) ++i;
        inicio = i + 1;
    }
    out.push_back(text.mid(inicio));
    return out;
}

} // namespace

EstadoAnchoFijo leeEstadoAnchoFijo(const QByteArray& bytes, text::Encoding codePage)
{
    EstadoAnchoFijo out;
    const text::Decoded d = text::decode(bytes, codePage);
    if (!d.ok()) {
        out.error = ErrorLinea{d.errorLine, d.error};
        return out;
    }
    const std::vector<QStringView> lines = lineasDe(sinFinDeArchivo(d.text));
    out.lineas.reserve(lines.size());
    for (int i = 0; i < int(lines.size()); ++i) {
        if (lines[size_t(i)].trimmed().isEmpty()) continue;   // a line of blanks is no record either
        LineaEstado l;
        if (auto motivo = lineaAEstado(lines[size_t(i)], i + 1, l)) {
            out.lineas.clear();
            out.error = ErrorLinea{i + 1, *motivo};
            return out;
        }
        out.lineas.push_back(std::move(l));
    }
    asignaClaves(out.lineas);
    return out;
}

} // namespace bank
