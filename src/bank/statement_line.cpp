#include "bank/statement_line.h"
#include "platform/db/column_widths.h"
#include <QCryptographicHash>
#include <QRegularExpression>
#include <QHash>

namespace bank {

QString mensajeError(const ErrorLinea& e)
{
    return QStringLiteral("Línea %1 del archivo: ").arg(e.linea) + e.motivo;
}

QString huellaLinea(const LineaEstado& l)
{
    // SHA-256 of the fields' UTF-8 joined by the unit separator, which cannot
    // occur in a decoded statement field; fed field by field.
    QCryptographicHash h(QCryptographicHash::Sha256);
    const QString campos[] = {
        l.fecha.toString(QStringLiteral("yyyy-MM-dd")), l.hora, l.sucursal, l.codigo, l.descripcion,
        l.cargo.plain(), l.abono.plain(), l.saldo.plain(), l.referencia, l.concepto,
    };
    bool primero = true;
    for (const QString& c : campos) {
        if (!primero) h.addData(QByteArrayView("\x1F", 1));
        primero = false;
        h.addData(c.toUtf8());
    }
    return QString::fromLatin1(h.result().toHex());
}

void asignaClaves(std::vector<LineaEstado>& lineas)
{
    QHash<QString, int> vistas;
    vistas.reserve(qsizetype(lineas.size()));
    for (LineaEstado& l : lineas) {
        const QString h = huellaLinea(l);
        const int n = ++vistas[l.cuenta + QChar(0x1F) + h];
        l.clave = h + QLatin1Char('-') + QString::number(n);
    }
}

namespace {

// DECIMAL(14,2): twelve integer digits.
constexpr int kDigitosEnteros = 12;

struct Monto {
    bool forma = false;      // optional "-", digits, optional "." and one or two decimals
    bool cabe = false;       // within DECIMAL(14,2)
    Money valor;
};

Monto leeMonto(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^(-?)([0-9]+)(?:\\.([0-9]{1,2}))?$"));
    Monto m;
    const auto r = re.match(text.trimmed());
    if (!r.hasMatch()) return m;
    m.forma = true;
    QStringView entero = r.capturedView(2);
    while (entero.size() > 1 && entero.front() == QLatin1Char('0')) entero = entero.mid(1);
    if (entero.size() > kDigitosEnteros) return m;
    const QString decimales = r.captured(3).leftJustified(2, QLatin1Char('0'));
    const qint64 cents = entero.toLongLong() * 100 + decimales.toLongLong();
    m.cabe = true;
    m.valor = Money::fromCents(r.capturedView(1).isEmpty() ? cents : -cents);
    return m;
}

} // namespace

std::optional<Money> montoEstado(const QString& text)
{
    const Monto m = leeMonto(text);
    if (!m.cabe) return std::nullopt;
    return m.valor;
}

bool montoExcedido(const QString& text)
{
    const Monto m = leeMonto(text);
    return m.forma && !m.cabe;
}

QString motivoMonto(const char* campo, const QString& text)
{
    if (montoExcedido(text))
        return QStringLiteral("el %1 \"%2\" pasa del máximo que se puede guardar (999,999,999,999.99)")
            .arg(QLatin1String(campo), text);
    return QStringLiteral("el %1 \"%2\" no es un número").arg(QLatin1String(campo), text);
}

qsizetype caracteres(QStringView s)
{
    qsizetype n = s.size();
    for (QChar c : s)
        if (c.isLowSurrogate()) --n;
    return n;
}

std::optional<QString> excedeColumna(const char* columna, const QString& valor)
{
    const int ancho = db::columnWidth(QStringLiteral("ban_movbancos_imp"), QLatin1String(columna));
    const qsizetype n = caracteres(valor);
    if (ancho <= 0 || n <= ancho) return std::nullopt;
    return QStringLiteral("el campo \"%1\" tiene %2 caracteres y admite a lo más %3")
        .arg(QLatin1String(columna)).arg(n).arg(ancho);
}

std::optional<QString> campoExcedido(const LineaEstado& l)
{
    const std::pair<const char*, const QString*> campos[] = {
        {"cuenta", &l.cuenta}, {"hora", &l.hora}, {"sucursal", &l.sucursal}, {"codigo", &l.codigo},
        {"descripcion", &l.descripcion}, {"referencia", &l.referencia}, {"concepto", &l.concepto},
    };
    for (const auto& [columna, valor] : campos)
        if (auto motivo = excedeColumna(columna, *valor)) return motivo;
    return std::nullopt;
}

QStringView sinFinDeArchivo(const QString& text)
{
    qsizetype n = text.size();
    while (n > 0 && (text[n - 1] == QChar(0x1A) || text[n - 1] == QLatin1Char('\r') || text[n - 1] == QLatin1Char('\n')))
        --n;
    return QStringView(text).left(n);
}

} // namespace bank
