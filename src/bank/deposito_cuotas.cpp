#include "bank/deposito_cuotas.h"
#include "billing/guardado_unico.h"
#include "billing/ledger_rules.h"
#include "billing/recibos.h"
#include "core/consultas.h"
#include "platform/db/query.h"

namespace bank {

std::vector<PagoCargo> repartePago(Money total, const std::vector<CargoAbierto>& cargos)
{
    std::vector<PagoCargo> out;
    Money resto = total;
    for (const CargoAbierto& c : cargos) {
        if (resto <= Money()) break;
        if (c.diferencia <= Money()) continue;
        const bool completo = c.diferencia <= resto;
        const Money parte = completo ? c.diferencia : resto;
        out.push_back({c.idmov, c.idConcepto, (completo ? kPrefijoPago : kPrefijoAbono) + c.concepto, c.ciclo, parte});
        resto -= parte;
    }
    return out;
}

namespace {

// Inside the token's transaction: the receipt number, 0 when refused.
qint64 escribeDepositoCuotas(db::Connection& escuela, const QString& bdEmpresa, const GrupoCuotas& grupo,
                             const QString& ciclo, const QDateTime& ahora, ResultadoCuotas& r)
{
    std::vector<qint64> ids;
    std::vector<const LineaConciliar*> lineas;
    for (const LineaConciliar& l : grupo.lineas) {
        ids.push_back(l.id);
        lineas.push_back(&l);
    }

    // Lines first, then the number, then the charges: a workstation that waits
    // for lines holds no number, and the number orders every receipt before
    // any of them locks ledger rows.
    if (!tomaTodas(escuela, bdEmpresa, ids)) {
        r.estado = ResultadoCuotas::Estado::LineaTomada;
        return 0;
    }
    const int numero = toma_folio_recibo(escuela);
    db::Query q(escuela);
    q.sql(QStringLiteral("SELECT idmov, ec_idconcepto, ec_concepto, ec_ciclo_escolar, diferencia "
                         "FROM movimientos_edocuenta FORCE INDEX (ix_alumno_orden) WHERE ec_matricula = :m AND ")
          + QLatin1String(kCargoAbierto) + QStringLiteral(" AND diferencia > 0 ORDER BY ")
          + QLatin1String(kOrdenVencimiento) + QStringLiteral(" FOR UPDATE"));
    q.param(":m", grupo.matricula).open();
    std::vector<CargoAbierto> cargos;
    for (; !q.eof(); q.next())
        cargos.push_back({q.field("idmov").integer(), q.field("ec_idconcepto").str(), q.field("ec_concepto").str(),
                          q.field("ec_ciclo_escolar").str(), q.field("diferencia").money()});
    if (cargos.empty()) {
        r.estado = ResultadoCuotas::Estado::SinCargos;
        return 0;   // rolls back the lines and the number
    }
    const std::vector<PagoCargo> pagos = repartePago(r.total, cargos);
    r.aplicado = Money();   // a try run again after a conflict starts afresh
    if (pagos.empty()) {
        r.estado = ResultadoCuotas::Estado::SinImporte;
        return 0;
    }
    for (const PagoCargo& p : pagos) r.aplicado += p.monto;
    r.saldoAFavor = r.total - r.aplicado;

    insertaMovbancos(escuela, lineas, true, ahora);

    QStringList recibos, movimientos;
    for (size_t i = 0; i < pagos.size(); ++i) {
        recibos << QStringLiteral("(:num, :m, :id%1, :c%1, :ci%1, CURDATE(), :a%1, :mov%1)").arg(i);
        movimientos << QStringLiteral("(:m, :ref, :c%1, :ci%1, :grado, CURDATE(), :a%1, 0, 0, :num, CURDATE(), '0')").arg(i);
    }
    const auto liga = [&] {
        q.param(":num", numero).param(":m", grupo.matricula);
        for (size_t i = 0; i < pagos.size(); ++i) {
            const QString k = QString::number(i);
            q.param(QStringLiteral(":id") + k, pagos[i].idConcepto).param(QStringLiteral(":c") + k, pagos[i].concepto);
            q.param(QStringLiteral(":ci") + k, pagos[i].ciclo).param(QStringLiteral(":a") + k, pagos[i].monto);
            q.param(QStringLiteral(":mov") + k, pagos[i].idmov);
        }
    };
    q.sql(QStringLiteral("INSERT INTO recibos (recibo, r_matricula, r_idconcepto, r_concepto, r_ciclo_escolar, r_fecha, "
                         "r_abono, r_idmov) VALUES ")
          + recibos.join(QStringLiteral(", ")));
    liga();
    q.exec();
    q.sql(QStringLiteral("INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, "
                         "ec_grado, ec_fecha, ec_abono, aplicado, diferencia, num_recibo, fecha_aux_recargos, status) VALUES ")
          + movimientos.join(QStringLiteral(", ")));
    liga();
    q.param(":ref", lineas.front()->referencia).param(":grado", grupo.grado);
    q.exec();

    q.sql(QStringLiteral("CALL AplicaSaldo(:m, :importe, :ciclo)"));
    q.param(":m", QString::number(grupo.matricula)).param(":importe", r.aplicado.plain()).param(":ciclo", ciclo);
    q.exec();

    if (r.saldoAFavor > Money()) {
        q.sql(QStringLiteral("INSERT INTO cancela_recibo (matricula, recibo, saldo_cancelado, observaciones, status, "
                             "fecha_cancelacion, ciclo_escolar) VALUES (:m, :num, :saldo, :obs, 'P', :fecha, :ciclo)"));
        q.param(":m", grupo.matricula).param(":num", numero).param(":saldo", r.saldoAFavor);
        q.param(":obs", kSaldoAFavor).param(":fecha", ahora).param(":ciclo", ciclo);
        q.exec();
    }
    return numero;
}

} // namespace

ResultadoCuotas aplicaDepositoCuotas(db::Connection& escuela, const QString& bdEmpresa, const GrupoCuotas& grupo,
                                     const QString& ciclo, const QDateTime& ahora)
{
    ResultadoCuotas r;
    if (grupo.lineas.empty()) return r;
    for (const LineaConciliar& l : grupo.lineas) r.total += l.abono;
    if (r.total <= Money()) {
        // A blank amount reads 0.00 and the second bank takes negative ones:
        // such a group pays nothing and makes no receipt.
        r.estado = ResultadoCuotas::Estado::SinImporte;
        return r;
    }
    r.recibo = int(guardaConToken(escuela, grupo.token, QStringLiteral("recibo_banco"), r, ResultadoCuotas::Estado::Aplicado,
                                  [&](db::Connection& c) { return escribeDepositoCuotas(c, bdEmpresa, grupo, ciclo, ahora, r); })
                       .document);
    return r;
}

} // namespace bank
