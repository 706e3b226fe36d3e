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
constexpr qsizetype kPiezaLectura = qsizetype(1) << 15;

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

// The value of a field of digits only (checked before), without the locale's
// number parsing: several fields of every line are read so.
int digitosFixedWidthStatement(QStringView s)
{
    int n = 0;
    for (QChar c : s) n = n * 10 + (c.unicode() - '0');
    return n;
}

// 12 integer digits and 2 decimals; an all-blank field reads 0.00. The bank's
// amounts are wider than an amount typed in a form (the store's columns are
// DECIMAL(14,2)), so the cents are read directly rather than through Money::parse.
std::optional<Money> montoFixedWidthStatement(QStringView campo)
{
    if (campo.trimmed().isEmpty()) return Money();
    if (!soloDigitosFixedWidthStatement(campo)) return std::nullopt;
    qint64 centavos = 0;
    for (QChar c : campo) centavos = centavos * 10 + (c.unicode() - '0');
    return Money::fromCents(centavos);
}

// Short fields that repeat from line to line (the account, the branch, the
// operation and its description, the hour) are kept once and shared by the
// lines that carry them, found without making a copy of the field; a file of
// unusual variety stops adding to the pool.
class Repetidos {
public:
    QString operator()(QStringView v)
    {
        if (v.isEmpty()) return v.toString();
        const size_t h = qHash(v);
        size_t i = h & (kCasillas - 1);
        for (; !casillas_[i].texto.isNull(); i = (i + 1) & (kCasillas - 1))
            if (casillas_[i].hash == h && casillas_[i].texto == v) return casillas_[i].texto;
        if (usadas_ >= kMaximo) return v.toString();
        ++usadas_;
        casillas_[i] = {h, v.toString()};
        return casillas_[i].texto;
    }

private:
    static constexpr size_t kCasillas = 8192;   // a power of two, twice the most kept
    static constexpr size_t kMaximo = 4096;
    struct Casilla {
        size_t hash = 0;
        QString texto;
    };
    std::vector<Casilla> casillas_ = std::vector<Casilla>(kCasillas);
    size_t usadas_ = 0;
};

std::optional<QString> lineaAEstado(QStringView texto, int numero, LineaEstado& l, Repetidos& repetidos)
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
    l.cuenta = repetidos(pos(1, 16).trimmed());
    const QStringView f = pos(17, 24);
    const auto num = [](QStringView v) { return digitosFixedWidthStatement(v); };
    l.fecha = soloDigitosFixedWidthStatement(f) ? QDate(num(f.mid(4, 4)), num(f.mid(2, 2)), num(f.left(2))) : QDate();
    if (!l.fecha.isValid()) return QStringLiteral("la fecha \"%1\" no es una fecha").arg(f);
    const QStringView h = pos(25, 28);
    if (!soloDigitosFixedWidthStatement(h) || num(h.left(2)) > 23 || num(h.mid(2, 2)) > 59)
        return QStringLiteral("la hora \"%1\" no es una hora").arg(h);
    const QChar hora[] = {h[0], h[1], QLatin1Char(':'), h[2], h[3]};
    l.hora = repetidos(QStringView(hora, 5));
    l.sucursal = repetidos(pos(29, 32));
    l.codigo = repetidos(pos(33, 36).trimmed());
    l.descripcion = repetidos(pos(33, 68).trimmed());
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

bool soloFinDeArchivo(QStringView s)
{
    for (QChar c : s)
        if (c != QChar(0x1A)) return false;
    return true;
}

} // namespace

EstadoAnchoFijo leeEstadoAnchoFijo(const QByteArray& bytes, text::Encoding codePage)
{
    QBuffer b;
    b.setData(bytes);
    b.open(QIODevice::ReadOnly);
    return leeEstadoAnchoFijo(b, codePage);
}

EstadoAnchoFijo leeEstadoAnchoFijo(QIODevice& in, text::Encoding codePage)
{
    EstadoAnchoFijo out;
    // Room for as many lines as the file can hold; pages never written are
    // never resident.
    if (!in.isSequential()) out.lineas.reserve(size_t(std::max<qint64>(0, in.size() - in.pos()) / (kMinima + 1) + 1));
    text::LineReader lector(in, codePage, kPiezaLectura);
    Repetidos repetidos;
    std::optional<ErrorLinea> rechazo;
    // End-of-file bytes (0x1A) at the very end of the file are no record, nor
    // are they part of the last one: a line that ends with them, and the lines
    // of nothing else after it, wait until it is known whether anything else
    // follows.
    std::optional<std::pair<QString, int>> conFin;
    std::vector<std::pair<QString, int>> soloFin;
    const auto lee = [&](QStringView texto, int numero) {
        if (rechazo || texto.trimmed().isEmpty()) return;   // a line of blanks is no record either
        LineaEstado l;
        if (auto motivo = lineaAEstado(texto, numero, l, repetidos)) {
            rechazo = ErrorLinea{numero, *motivo};
            out.lineas = {};
            return;
        }
        out.lineas.push_back(std::move(l));
    };
    const auto siguenDatos = [&] {
        if (conFin) lee(conFin->first, conFin->second);
        for (const auto& [texto, numero] : soloFin) lee(texto, numero);
        conFin.reset();
        soloFin.clear();
    };
    QStringView texto;
    while (lector.next(texto)) {
        const int numero = lector.lineNumber();
        if (soloFinDeArchivo(texto)) {
            if (!texto.isEmpty()) soloFin.emplace_back(texto.toString(), numero);
            continue;
        }
        siguenDatos();
        if (texto.back() == QChar(0x1A)) conFin.emplace(texto.toString(), numero);
        else lee(texto, numero);
    }
    if (lector.errorLine()) {
        out.lineas = {};
        out.error = ErrorLinea{lector.errorLine(), lector.error()};
        return out;
    }
    if (conFin) {
        QStringView t(conFin->first);
        while (!t.isEmpty() && t.back() == QChar(0x1A)) t.chop(1);
        lee(t, conFin->second);
    }
    if (rechazo) {
        out.error = rechazo;
        return out;
    }
    asignaClaves(out.lineas);
    return out;
}

} // namespace bank
