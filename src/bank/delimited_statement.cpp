#include "bank/delimited_statement.h"
#include <QCryptographicHash>
#include <QRegularExpression>
#include <map>

namespace bank {

namespace {

struct Registro {
    QString texto;
    int linea = 0;
};

// Records: every line of the file split again at "|", each keeping its file line.
std::vector<Registro> registros(const QString& text)
{
    static const QRegularExpression salto(QStringLiteral("\r\n|\r|\n"));
    std::vector<Registro> out;
    const QStringList lines = text.split(salto);
    for (int i = 0; i < lines.size(); ++i)
        for (const QString& r : lines[i].split(QLatin1Char('|')))
            out.push_back({r, i + 1});
    return out;
}

// The UTF-16 offset of character `n` (0-based) of `t`, counting characters
// outside the basic plane as one; t.size() beyond the end.
qsizetype desplazamiento(const QString& t, qsizetype n)
{
    qsizetype i = 0;
    for (; i < t.size() && n > 0; --n) i += t[i].isHighSurrogate() && i + 1 < t.size() ? 2 : 1;
    return i;
}

// A quoted description may hold one "/" of its own, which must not split it.
void limpia(std::vector<Registro>& regs, FormatoDelimitado formato)
{
    for (size_t i = 1; i < regs.size(); ++i) {
        QString& t = regs[i].texto;
        const qsizetype n = caracteres(t);
        if (n < 12) continue;
        const qsizetype doce = desplazamiento(t, 11);
        if (t[doce] != QLatin1Char('"')) continue;
        const qsizetype ultima = t.lastIndexOf(QLatin1Char('/'), desplazamiento(t, n - 2));
        if (ultima > doce) t[ultima] = QLatin1Char(' ');
        else t[doce] = QLatin1Char(' ');
    }
    for (Registro& r : regs) {
        QString& t = r.texto;
        t.remove(QLatin1Char('"')).remove(QLatin1Char(','));
        t.replace(QLatin1Char('\t'), QLatin1Char('|')).replace(QLatin1Char('/'), QLatin1Char('|'));
        if (formato == FormatoDelimitado::Viejo) t.replace(QStringLiteral("$-"), QStringLiteral("0")).remove(QLatin1Char('$'));
    }
}

QString soloDigitosDelimitedStatement(const QString& s)
{
    QString out;
    for (QChar c : s)
        if (c.isDigit()) out += c;
    return out;
}

void campoDescripcion(FilaDelimitada& f, QString d, FormatoDelimitado formato, bool& otraDescripcion)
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
        if (formato == FormatoDelimitado::Nuevo) f.descripcion = d;
    }
    if (empieza("PAGO")) f.codigo = QStringLiteral("DEP");
    else if (empieza("DEPOSITO")) f.codigo = QStringLiteral("DEP");
    f.concepto = d;
    if (empieza("IVA")) {
        f.codigo = QStringLiteral("IVA");
        f.descripcion = d;
    }
    if (formato == FormatoDelimitado::Nuevo && empieza("INTERESES")) {
        f.codigo = QStringLiteral("INTERESES");
        f.descripcion = d;
    }
    if (empieza("COM")) {
        if (f.codigo != QLatin1String("COM")) {
            f.codigo = QStringLiteral("COM");
            f.descripcion = d;
            otraDescripcion = true;   // a commission record has two description fields
        } else {
            f.descripcion += d;
        }
    }
}

void campoReferencia(FilaDelimitada& f, const QString& campo, FormatoDelimitado formato)
{
    static const QString deLaCuenta = QStringLiteral("DE LA CUENTA ");
    QString r = campo.trimmed();
    const bool sinReferencia = f.codigo == QLatin1String("IVA") || f.codigo == QLatin1String("COM")
                               || (formato == FormatoDelimitado::Nuevo && f.codigo == QLatin1String("INTERESES"));
    QStringList palabras;
    if (formato == FormatoDelimitado::Viejo) {
        // The last character of the field as read goes, blank or not.
        if (r.startsWith(deLaCuenta)) {
            r = campo.mid(campo.indexOf(deLaCuenta) + 13);
            r.chop(r.isEmpty() ? 0 : (r.size() > 1 && r.back().isLowSurrogate() ? 2 : 1));
        }
        palabras = r.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        f.referencia = sinReferencia ? QStringLiteral("0") : (palabras.isEmpty() ? QString() : soloDigitosDelimitedStatement(palabras[0]));
        for (qsizetype i = 1; i < palabras.size(); ++i) f.descripcion += QLatin1Char(' ') + palabras[i];
        return;
    }
    const qsizetype at = r.indexOf(deLaCuenta);
    if (at >= 0) {
        f.descripcion += QLatin1Char(' ') + r;
        palabras = r.mid(at + deLaCuenta.size()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    } else {
        palabras = r.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (qsizetype i = 1; i < palabras.size(); ++i) f.descripcion += QLatin1Char(' ') + palabras[i];
    }
    f.referencia = sinReferencia ? QStringLiteral("0") : (palabras.isEmpty() ? QString() : palabras[0].trimmed());
}

QString montoDelimitedStatement(const QString& campo)
{
    const QString t = campo.trimmed();
    return t.isEmpty() ? QStringLiteral("0.00") : t;
}

QDate fechaDeDelimitedStatement(const QString& texto)
{
    static const QRegularExpression re(QStringLiteral("^([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})$"));
    const auto m = re.match(texto);
    if (!m.hasMatch()) return {};
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

// One record into a row; the fields in order of the layout. `leidos`: how
// many fields of the layout the record had.
FilaDelimitada filaDelimitedStatement(const Registro& reg, FormatoDelimitado formato, int mes, int anio, int* leidos = nullptr)
{
    FilaDelimitada f;
    f.lineaArchivo = reg.linea;
    const QStringList campos = reg.texto.split(QLatin1Char('|'));
    const bool viejo = formato == FormatoDelimitado::Viejo;
    QString dia, mesTexto, anioTexto;
    int k = 1;   // the field of the layout being read
    for (const QString& c : campos) {
        bool otraDescripcion = false;
        if (viejo) {
            switch (k) {
            case 1: dia = c.trimmed(); break;
            case 2: campoDescripcion(f, c, formato, otraDescripcion); break;
            case 3: campoReferencia(f, c, formato); break;
            case 4: f.cargo = montoDelimitedStatement(c); break;
            case 5: f.abono = montoDelimitedStatement(c); break;
            case 6: f.saldo = montoDelimitedStatement(c); break;
            default: break;
            }
        } else {
            switch (k) {
            case 1: dia = c.trimmed(); break;
            case 2: mesTexto = c.trimmed(); break;
            case 3: anioTexto = c.trimmed(); break;
            case 4: campoDescripcion(f, c, formato, otraDescripcion); break;
            case 5: campoReferencia(f, c, formato); break;
            case 6: f.cargo = montoDelimitedStatement(c); break;
            case 7: f.abono = montoDelimitedStatement(c); break;
            case 8: f.saldo = montoDelimitedStatement(c); break;
            default: break;
            }
        }
        if (!otraDescripcion) ++k;
    }
    if (leidos) *leidos = k - 1;
    if (viejo) f.fecha = QString::number(anio) + QLatin1Char('-') + QStringLiteral("%1").arg(mes, 2, 10, QLatin1Char('0'))
                         + QLatin1Char('-') + dia;
    else f.fecha = anioTexto + QLatin1Char('-') + mesTexto + QLatin1Char('-') + dia;
    if (const QDate d = fechaDeDelimitedStatement(f.fecha); d.isValid()) f.fecha = d.toString(QStringLiteral("yyyy-MM-dd"));
    f.descripcion = f.descripcion.trimmed();
    f.concepto = f.concepto.trimmed();
    return f;
}

bool registroVacio(const QString& texto)
{
    for (const QString& c : texto.split(QLatin1Char('|')))
        if (!c.trimmed().isEmpty()) return false;
    return true;
}

} // namespace

EstadoDelimitado leeEstadoDelimitado(const QByteArray& bytes, text::Encoding codePage, FormatoDelimitado formato,
                                     int mes, int anio)
{
    EstadoDelimitado out;
    const text::Decoded d = text::decode(bytes, codePage);
    if (!d.ok()) {
        out.error = ErrorLinea{d.errorLine, d.error};
        return out;
    }
    std::vector<Registro> regs = registros(sinFinDeArchivo(d.text).toString());
    limpia(regs, formato);
    size_t primero = 1;
    if (formato == FormatoDelimitado::Viejo) {
        if (regs.size() < 5) {
            out.error = ErrorLinea{regs.empty() ? 1 : regs.back().linea,
                                   QStringLiteral("el archivo no tiene el encabezado del formato Viejo")};
            return out;
        }
        QStringList campos;
        for (const QString& c : regs[4].texto.split(QLatin1Char('|')))
            if (!c.trimmed().isEmpty()) campos << c.trimmed();
        out.cuenta = campos.size() > 1 ? campos[1] : QString();
        primero = 9;
    }
    size_t ultimo = regs.size();
    for (size_t i = regs.size(); i > primero; --i)
        if (!registroVacio(regs[i - 1].texto)) {
            ultimo = i - 1;
            break;
        }
    const int camposFormato = formato == FormatoDelimitado::Viejo ? 6 : 8;
    std::map<QString, int> vistas;
    for (size_t i = primero; i < regs.size(); ++i) {
        if (registroVacio(regs[i].texto)) continue;
        int leidos = 0;
        FilaDelimitada f = filaDelimitedStatement(regs[i], formato, mes, anio, &leidos);
        // A closing line ("Total de movimientos: 1") is no movement.
        if (i == ultimo && leidos < camposFormato && !fechaDeDelimitedStatement(f.fecha).isValid()) continue;
        const QStringList campos = {f.fecha, f.codigo, f.descripcion, f.referencia, f.concepto, f.cargo, f.abono, f.saldo};
        const QString h = QString::fromLatin1(
            QCryptographicHash::hash(campos.join(QChar(0x1F)).toUtf8(), QCryptographicHash::Sha256).toHex());
        f.clave = h + QLatin1Char('-') + QString::number(++vistas[h]);
        out.filas.push_back(std::move(f));
    }
    return out;
}

std::optional<ErrorLinea> errorFila(const FilaDelimitada& f)
{
    const auto falla = [&](const QString& motivo) { return ErrorLinea{f.lineaArchivo, motivo}; };
    if (f.cargo.isEmpty() || f.abono.isEmpty() || f.saldo.isEmpty())
        return falla(QStringLiteral("el registro está incompleto"));
    if (!fechaDeDelimitedStatement(f.fecha).isValid()) return falla(QStringLiteral("la fecha \"%1\" no es una fecha").arg(f.fecha));
    if (!montoEstado(f.cargo)) return falla(motivoMonto("cargo", f.cargo));
    if (!montoEstado(f.abono)) return falla(motivoMonto("abono", f.abono));
    if (!montoEstado(f.saldo)) return falla(motivoMonto("saldo", f.saldo));
    const std::pair<const char*, const QString*> textos[] = {
        {"codigo", &f.codigo}, {"descripcion", &f.descripcion}, {"referencia", &f.referencia}, {"concepto", &f.concepto},
    };
    for (const auto& [columna, valor] : textos)
        if (auto motivo = excedeColumna(columna, valor->trimmed())) return falla(*motivo);
    return std::nullopt;
}

LineaEstado lineaDeFila(const FilaDelimitada& f, const QString& cuenta)
{
    LineaEstado l;
    l.lineaArchivo = f.lineaArchivo;
    l.cuenta = cuenta;
    l.fecha = fechaDeDelimitedStatement(f.fecha);
    l.hora = QStringLiteral("00:00");
    l.sucursal = QStringLiteral("0");
    l.codigo = f.codigo;
    l.descripcion = f.descripcion.trimmed();
    l.cargo = montoEstado(f.cargo).value_or(Money());
    l.abono = montoEstado(f.abono).value_or(Money());
    l.saldo = montoEstado(f.saldo).value_or(Money());
    l.referencia = f.referencia;
    l.concepto = f.concepto.trimmed();
    l.ponClave(f.clave);
    return l;
}

std::optional<CorreccionFila> propuestaCorreccion(const FilaDelimitada& filaDelimitedStatement, const FilaDelimitada* siguiente)
{
    if (!siguiente) return std::nullopt;
    const auto saldoSiguiente = montoEstado(siguiente->saldo);
    const auto abono = montoEstado(filaDelimitedStatement.saldo);
    if (!saldoSiguiente || !abono) return std::nullopt;
    CorreccionFila c;
    c.descripcion = filaDelimitedStatement.descripcion + QLatin1Char(' ') + filaDelimitedStatement.cargo;
    c.cargo = QStringLiteral("0.00");
    c.abono = filaDelimitedStatement.saldo;
    c.saldo = (*saldoSiguiente + *abono).plain();
    return c;
}

bool mismaCuenta(const QString& a, const QString& b)
{
    const QString da = soloDigitosDelimitedStatement(a), db = soloDigitosDelimitedStatement(b);
    return !da.isEmpty() && da == db;
}

} // namespace bank
