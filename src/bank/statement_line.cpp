#include "bank/statement_line.h"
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

std::optional<Money> montoEstado(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^-?[0-9]{1,12}(\\.[0-9]{1,2})?$"));
    const QString t = text.trimmed();
    if (!re.match(t).hasMatch()) return std::nullopt;
    return Money::parse(t);
}

} // namespace bank
