#include "billing/recargos.h"
#include "billing/ledger_rules.h"
#include "platform/db/query.h"
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <vector>

namespace {

// Rows per multi-row insert: few statements, well under the server's limits.
constexpr size_t kFilasPorInsert = 1000;
constexpr int kAnchoConcepto = 150;   // movimientos_edocuenta.ec_concepto

struct Recargo {
    qint64 matricula;
    QString concepto;
    Money importe;
};

} // namespace

Money montoRecargo(Money diferencia, const QString& porcentaje)
{
    static const QRegularExpression re(QStringLiteral("^\\s*([+-]?)(\\d*)(?:\\.(\\d*))?\\s*$"));
    const QRegularExpressionMatch m = re.match(porcentaje);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty())) return Money();
    // The percentage as an exact fraction: digits / 10^decimals.
    const QString decimales = m.captured(3).left(12);
    __int128 num = 0;
    for (QChar ch : m.captured(2) + decimales) num = num * 10 + (ch.unicode() - '0');
    __int128 den = 100;
    for (int i = 0; i < decimales.size(); ++i) den *= 10;
    if (m.captured(1) == QLatin1String("-")) num = -num;
    const __int128 p = __int128(diferencia.cents()) * num;
    const __int128 q = (p < 0 ? -p : p);
    __int128 r = (q + den / 2) / den;   // half away from zero
    if (p < 0) r = -r;
    return Money::fromCents(int64_t(r));
}

CorridaRecargos generaRecargos(db::Connection& c, const QString& ciclo, const QDate& fecha, const QString& usuario)
{
    CorridaRecargos out;
    db::Transaction tx(c);
    db::Query q(c);
    // The run's row first: a second run of the month waits here for the
    // first to end and then fails on the key, so two runs never both write.
    q.sql(QStringLiteral("INSERT INTO recargos (mes, num_alum_recargos, cantidad, usuario, fecha, ciclo_escolar) "
                         "VALUES (:mes, 0, 0, :u, :f, :ciclo)"));
    q.param(":mes", fecha.month()).param(":u", usuario).param(":f", fecha).param(":ciclo", ciclo);
    try {
        q.exec();
    } catch (const db::Error& e) {
        if (!e.isDuplicateKey()) throw;
        out.estado = CorridaRecargos::Estado::YaGenerado;
        return out;
    }
    out.id = qint64(q.lastInsertId());

    // What is owed and overdue on a surcharged fee: the surcharge day is the
    // plan's dia in the month of its fecha_pago, the month's last day when dia
    // is past it. The locking read sees every payment committed before it and
    // holds the charges until the run commits.
    q.sql(QStringLiteral(
              "SELECT e.idmov, e.ec_matricula, e.ec_concepto, e.diferencia, p.porc_recargo "
              "FROM relacion_nivel_cuotas_concepto p "
              "JOIN alumnos a ON a.id_nivel = p.id_nivel "
              "JOIN movimientos_edocuenta e ON e.ec_matricula = a.matricula AND e.ec_ciclo_escolar = :ciclo "
              " AND e.ec_idconcepto = CAST(p.id_cuotas_concepto AS CHAR) COLLATE utf8mb4_spanish_ci "
              "WHERE p.ciclo_actual = :ciclo AND p.recargo = 1 AND p.fecha_pago IS NOT NULL "
              " AND p.dia REGEXP '^[0-9]{1,2}$' AND CAST(p.dia AS UNSIGNED) >= 1 "
              " AND p.fecha_pago - INTERVAL (DAY(p.fecha_pago) - 1) DAY "
              "   + INTERVAL (LEAST(CAST(p.dia AS UNSIGNED), DAY(LAST_DAY(p.fecha_pago))) - 1) DAY <= :f "
              " AND a.tipo_insc <> 'Preinscripción' AND a.status <> 'Baja' AND ")
          + cargoAbiertoDe(QStringLiteral("e")) +
          QStringLiteral(" AND e.diferencia > 0 AND e.ec_fecha < :f "
                         "ORDER BY e.ec_matricula, e.ec_fecha, e.idmov FOR UPDATE"));
    q.param(":ciclo", ciclo).param(":f", fecha).open();
    std::vector<Recargo> recargos;
    recargos.reserve(size_t(q.rowCount()));
    QSet<qint64> alumnos;
    for (; !q.eof(); q.next()) {
        const Money importe = montoRecargo(q.field("diferencia").money(), q.field("porc_recargo").str());
        if (!(importe > Money())) continue;
        const qint64 m = q.field("ec_matricula").integer();
        recargos.push_back({m, (QStringLiteral("RECARGO ") + q.field("ec_concepto").str()).left(kAnchoConcepto), importe});
        alumnos.insert(m);
        out.cantidad += importe;
    }
    q.close();
    if (recargos.empty()) return out;   // rolled back: the month stays open

    for (size_t from = 0; from < recargos.size(); from += kFilasPorInsert) {
        const size_t to = std::min(recargos.size(), from + kFilasPorInsert);
        QStringList filas;
        for (size_t i = from; i < to; ++i)
            filas << QStringLiteral("(:m%1, '0', :c%1, :ciclo, 0, :f, '0001-01-01', :a%1, 0, 0, :a%1)").arg(i - from);
        q.sql(QStringLiteral("INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, "
                             "ec_ciclo_escolar, ec_grado, ec_fecha, fecha_aux_recargos, ec_cargo, ec_abono, saldo, "
                             "diferencia) VALUES ") + filas.join(QStringLiteral(", ")));
        q.param(":ciclo", ciclo).param(":f", fecha);
        for (size_t i = from; i < to; ++i) {
            const QString n = QString::number(i - from);
            q.param(QStringLiteral(":m") + n, recargos[i].matricula);
            q.param(QStringLiteral(":c") + n, recargos[i].concepto);
            q.param(QStringLiteral(":a") + n, recargos[i].importe);
        }
        q.exec();
    }
    q.sql(QStringLiteral("UPDATE recargos SET num_alum_recargos = :n, cantidad = :t WHERE id = :id"));
    q.param(":n", int(alumnos.size())).param(":t", out.cantidad).param(":id", out.id).exec();
    tx.commit();
    out.estado = CorridaRecargos::Estado::Generado;
    out.cargos = int(recargos.size());
    out.alumnos = int(alumnos.size());
    return out;
}
