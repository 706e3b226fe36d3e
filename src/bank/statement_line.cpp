#include "bank/statement_line.h"
#include <QCryptographicHash>
#include <QRegularExpression>
#include <map>

namespace bank {

QString mensajeError(const ErrorLinea& e)
{
    return QStringLiteral("Línea %1 del archivo: ").arg(e.linea) + e.motivo;
}

QString huellaLinea(const LineaEstado& l)
{
    const QStringList campos = {
        l.fecha.toString(QStringLiteral("yyyy-MM-dd")), l.hora, l.sucursal, l.codigo, l.descripcion,
        l.cargo.plain(), l.abono.plain(), l.saldo.plain(), l.referencia, l.concepto,
    };
    // The unit separator cannot occur in a decoded statement field.
    return QString::fromLatin1(
        QCryptographicHash::hash(campos.join(QChar(0x1F)).toUtf8(), QCryptographicHash::Sha256).toHex());
}

void asignaClaves(std::vector<LineaEstado>& lineas)
{
    std::map<std::pair<QString, QString>, int> vistas;
    for (LineaEstado& l : lineas) {
        const QString h = huellaLinea(l);
        const int n = ++vistas[{l.cuenta, h}];
        l.clave = h + QLatin1Char('-') + QString::number(n);
    }
}

std::optional<Money> montoEstado(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^-?[0-9]{1,12}(\\.[0-9]{1,2})?$"));
    const QString t = text.trimmed();
    if (!re.match(t).hasMatch()) return std::nullopt;
    return Money::parse(t);
}

} // namespace bank
