#include "bank/statement_import.h"
#include "platform/db/query.h"
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <stdexcept>

namespace bank {

namespace {

// Rows per multi-row statement: 13 placeholders a row stays far below the
// server's limit of 65,535 per statement.
constexpr size_t kFilasPorSentencia = 250;

EscuelaEstado escuela(const db::Query& q)
{
    EscuelaEstado e;
    e.idColegio = q.field("id_colegio").str();
    e.nombre = q.field("nombre_colegio").str();
    e.cuenta = q.field("cuenta").str();
    e.homoclave = q.field("homoclabe").str().toUpper();
    e.bdEmpresa = q.field("BD").str();
    return e;
}

const QString kEscuelas = QStringLiteral(
    "SELECT c.id_colegio, c.nombre_colegio, c.cuenta, c.homoclabe, e.BD "
    "FROM colegios c JOIN my_empresas e ON e.ID = c.FKempresa ");

} // namespace

bool nombreBdValido(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_$]{1,64}$"));
    return re.match(name).hasMatch();
}

QString bdCitada(const QString& name)
{
    if (!nombreBdValido(name)) throw std::invalid_argument("database name is not an identifier");
    return QLatin1Char('`') + name + QLatin1Char('`');
}

std::optional<EscuelaEstado> escuelaDeCuenta(db::Connection& grupo, const QString& cuenta)
{
    db::Query q(grupo);
    q.sql(kEscuelas + QStringLiteral("WHERE c.cuenta = :cuenta ORDER BY c.id_colegio LIMIT 1"));
    q.param(":cuenta", cuenta).open();
    if (q.eof()) return std::nullopt;
    return escuela(q);
}

std::vector<EscuelaEstado> escuelasDelBanco(db::Connection& grupo, const QString& banco)
{
    db::Query q(grupo);
    q.sql(kEscuelas + QStringLiteral("WHERE c.colegio = 1 AND c.estado_colegio = 1 AND c.banco_cuenta = :banco "
                                     "ORDER BY c.nombre_colegio"));
    q.param(":banco", banco).open();
    std::vector<EscuelaEstado> out;
    for (; !q.eof(); q.next()) out.push_back(escuela(q));
    return out;
}

std::optional<EscuelaEstado> escuelaDeArchivo(const std::vector<EscuelaEstado>& escuelas, const QString& nombreArchivo)
{
    QString digitos;
    for (QChar c : QFileInfo(nombreArchivo).completeBaseName())
        if (c.isDigit()) digitos += c;
    if (digitos.isEmpty()) return std::nullopt;
    std::optional<EscuelaEstado> hallada;
    for (const EscuelaEstado& e : escuelas) {
        if (!e.cuenta.trimmed().endsWith(digitos)) continue;
        if (hallada) return std::nullopt;
        hallada = e;
    }
    return hallada;
}

QStringList cuentasDeEmpresa(db::Connection& grupo, const QString& bd)
{
    db::Query q(grupo);
    q.sql(QStringLiteral("SELECT c.cuenta FROM colegios c JOIN my_empresas e ON e.ID = c.FKempresa WHERE e.BD = :bd"));
    q.param(":bd", bd).open();
    QStringList out;
    for (; !q.eof(); q.next()) out << q.field("cuenta").str();
    return out;
}

void apuntaEmpresa(db::Connection& c, const db::ConnectionParams& base, const QString& bd)
{
    if (!nombreBdValido(bd)) throw std::invalid_argument("database name is not an identifier");
    db::ConnectionParams p = base;
    p.database = bd;
    c.setParams(p);
}

std::vector<bool> lineasGuardadas(db::Connection& empresa, const std::vector<LineaEstado>& lineas)
{
    std::vector<bool> out(lineas.size(), false);
    QSet<QString> guardadas;
    db::Query q(empresa);
    for (size_t desde = 0; desde < lineas.size(); desde += kFilasPorSentencia) {
        const size_t hasta = std::min(lineas.size(), desde + kFilasPorSentencia);
        QStringList marcas;
        for (size_t i = desde; i < hasta; ++i) marcas << QStringLiteral("(:c%1, :k%1)").arg(i - desde);
        q.sql(QStringLiteral("SELECT cuenta, clave_importacion FROM ban_movbancos_imp WHERE (cuenta, clave_importacion) IN (")
              + marcas.join(QStringLiteral(", ")) + QLatin1Char(')'));
        for (size_t i = desde; i < hasta; ++i)
            q.param(QStringLiteral(":c%1").arg(i - desde), lineas[i].cuenta)
                .param(QStringLiteral(":k%1").arg(i - desde), lineas[i].clave);
        q.open();
        for (; !q.eof(); q.next())
            guardadas.insert(q.field("cuenta").str() + QChar(0x1F) + q.field("clave_importacion").str());
    }
    for (size_t i = 0; i < lineas.size(); ++i)
        out[i] = guardadas.contains(lineas[i].cuenta + QChar(0x1F) + lineas[i].clave);
    return out;
}

int conciliadoInicial(const LineaEstado& l, bool aplicarSaldos)
{
    return aplicarSaldos && l.cargo.isZero() ? 0 : 1;
}

ResultadoGuardado guardaLineas(db::Connection& empresa, const std::vector<LineaEstado>& lineas, bool aplicarSaldos)
{
    ResultadoGuardado out;
    if (lineas.empty()) return out;
    db::Transaction tx(empresa);
    db::Query q(empresa);
    try {
        for (size_t desde = 0; desde < lineas.size(); desde += kFilasPorSentencia) {
            const size_t hasta = std::min(lineas.size(), desde + kFilasPorSentencia);
            QStringList filas;
            for (size_t i = desde; i < hasta; ++i)
                filas << QStringLiteral("(:a%1, :f%1, :h%1, :s%1, :o%1, :d%1, :c%1, :b%1, :l%1, :r%1, :n%1, :x%1, :k%1)")
                             .arg(i - desde);
            q.sql(QStringLiteral("INSERT INTO ban_movbancos_imp (cuenta, fecha, hora, sucursal, codigo, descripcion, cargo, "
                                 "abono, saldo, referencia, concepto, conciliado, clave_importacion) VALUES ")
                  + filas.join(QStringLiteral(", ")));
            for (size_t i = desde; i < hasta; ++i) {
                const LineaEstado& l = lineas[i];
                const QString n = QString::number(i - desde);
                q.param(QStringLiteral(":a") + n, l.cuenta).param(QStringLiteral(":f") + n, l.fecha);
                q.param(QStringLiteral(":h") + n, l.hora).param(QStringLiteral(":s") + n, l.sucursal);
                q.param(QStringLiteral(":o") + n, l.codigo).param(QStringLiteral(":d") + n, l.descripcion.trimmed());
                q.param(QStringLiteral(":c") + n, l.cargo).param(QStringLiteral(":b") + n, l.abono);
                q.param(QStringLiteral(":l") + n, l.saldo).param(QStringLiteral(":r") + n, l.referencia);
                q.param(QStringLiteral(":n") + n, l.concepto.trimmed());
                q.param(QStringLiteral(":x") + n, conciliadoInicial(l, aplicarSaldos));
                q.param(QStringLiteral(":k") + n, l.clave);
            }
            q.exec();
            out.filas += int(hasta - desde);
        }
    } catch (const db::Error& e) {
        if (e.code() != 1062) throw;
        out.estado = ResultadoGuardado::Estado::Duplicado;
        out.filas = 0;
        return out;   // the transaction rolls back on leaving
    }
    tx.commit();
    return out;
}

} // namespace bank
