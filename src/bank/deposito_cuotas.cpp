#include "bank/deposito_cuotas.h"
#include "billing/guardado_unico.h"
#include "core/ledger_rules.h"
#include "billing/recibos.h"
#include "core/consultas.h"
#include "platform/db/query.h"
#include "platform/errors.h"
#include <map>
#include <set>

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

// A receipt about to be written: its number, its student and what it pays.
struct ReciboCuotas {
    const GrupoCuotas* grupo = nullptr;
    int numero = 0;
    std::vector<PagoCargo> pagos;
    Money aplicado, saldoAFavor;
};

// Rows per statement of the receipts' inserts.
constexpr size_t kFilasPorReciboLote = 200;

// The students' open charges, locked, in due order per student.
std::map<qint64, std::vector<CargoAbierto>> cargosAbiertos(db::Connection& escuela, const std::vector<qint64>& matriculas)
{
    QStringList marcas;
    for (size_t i = 0; i < matriculas.size(); ++i) marcas << QStringLiteral(":m%1").arg(i);
    db::Query q(escuela);
    q.sql(QStringLiteral("SELECT idmov, ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, diferencia "
                         "FROM movimientos_edocuenta FORCE INDEX (ix_alumno_orden) WHERE ec_matricula IN (")
          + marcas.join(QStringLiteral(", ")) + QStringLiteral(") AND ") + core::cargoAbierto()
          + QStringLiteral(" ORDER BY ec_matricula, ") + core::ordenVencimiento()
          + QStringLiteral(" FOR UPDATE"));
    for (size_t i = 0; i < matriculas.size(); ++i) q.param(QStringLiteral(":m%1").arg(i), matriculas[i]);
    q.open();
    std::map<qint64, std::vector<CargoAbierto>> out;
    for (; !q.eof(); q.next())
        out[q.field("ec_matricula").integer()].push_back({q.field("idmov").integer(), q.field("ec_idconcepto").str(),
                                                          q.field("ec_concepto").str(), q.field("ec_ciclo_escolar").str(),
                                                          q.field("diferencia").money()});
    return out;
}

// What the receipts do before their numbers: AplicaSaldo per receipt (its
// charges are locked already).
void aplicaRecibos(db::Connection& escuela, const std::vector<ReciboCuotas>& recibos, const QString& ciclo)
{
    db::Query q(escuela);
    for (const ReciboCuotas& r : recibos) {
        q.sql(QStringLiteral("CALL AplicaSaldo(:m, :importe, :ciclo)"));
        q.param(":m", QString::number(r.grupo->matricula)).param(":importe", r.aplicado.plain()).param(":ciclo", ciclo);
        q.exec();
    }
}

// Once the numbers are taken: the receipt lines and ledger payment rows of the
// receipts, in their order, in multi-row inserts, and the credits left in
// cancela_recibo (which carry the receipt's number).
void escribeRecibos(db::Connection& escuela, const std::vector<ReciboCuotas>& recibos, const QString& ciclo,
                    const QDateTime& ahora)
{
    struct Fila {
        const ReciboCuotas* recibo;
        const PagoCargo* pago;
    };
    std::vector<Fila> todas;
    for (const ReciboCuotas& r : recibos)
        for (const PagoCargo& p : r.pagos) todas.push_back({&r, &p});
    db::Query q(escuela);
    for (size_t desde = 0; desde < todas.size(); desde += kFilasPorReciboLote) {
        const size_t n = std::min(kFilasPorReciboLote, todas.size() - desde);
        QStringList filasRecibo, filasMovimiento;
        for (size_t i = 0; i < n; ++i) {
            filasRecibo << QStringLiteral("(:num%1, :m%1, :id%1, :c%1, :ci%1, CURDATE(), :a%1, :mov%1)").arg(i);
            filasMovimiento
                << QStringLiteral("(:m%1, :ref%1, :c%1, :ci%1, :grado%1, CURDATE(), :a%1, 0, 0, :num%1, CURDATE(), '0')").arg(i);
        }
        const auto liga = [&](bool libro) {
            for (size_t i = 0; i < n; ++i) {
                const Fila& f = todas[desde + i];
                const QString k = QString::number(i);
                q.param(QStringLiteral(":num") + k, f.recibo->numero).param(QStringLiteral(":m") + k, f.recibo->grupo->matricula);
                q.param(QStringLiteral(":c") + k, f.pago->concepto).param(QStringLiteral(":ci") + k, f.pago->ciclo);
                q.param(QStringLiteral(":a") + k, f.pago->monto);
                if (libro) {
                    q.param(QStringLiteral(":ref") + k, f.recibo->grupo->lineas.front().referencia);
                    q.param(QStringLiteral(":grado") + k, f.recibo->grupo->grado);
                } else {
                    q.param(QStringLiteral(":id") + k, f.pago->idConcepto).param(QStringLiteral(":mov") + k, f.pago->idmov);
                }
            }
        };
        q.sql(QStringLiteral("INSERT INTO recibos (recibo, r_matricula, r_idconcepto, r_concepto, r_ciclo_escolar, r_fecha, "
                             "r_abono, r_idmov) VALUES ")
              + filasRecibo.join(QStringLiteral(", ")));
        liga(false);
        q.exec();
        q.sql(QStringLiteral("INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, "
                             "ec_grado, ec_fecha, ec_abono, aplicado, diferencia, num_recibo, fecha_aux_recargos, status) VALUES ")
              + filasMovimiento.join(QStringLiteral(", ")));
        liga(true);
        q.exec();
    }

    std::vector<const ReciboCuotas*> conSaldo;
    for (const ReciboCuotas& r : recibos)
        if (r.saldoAFavor > Money()) conSaldo.push_back(&r);
    for (size_t desde = 0; desde < conSaldo.size(); desde += kFilasPorReciboLote) {
        const size_t n = std::min(kFilasPorReciboLote, conSaldo.size() - desde);
        QStringList filas;
        for (size_t i = 0; i < n; ++i) filas << QStringLiteral("(:m%1, :num%1, :saldo%1, :obs, 'P', :fecha, :ciclo)").arg(i);
        q.sql(QStringLiteral("INSERT INTO cancela_recibo (matricula, recibo, saldo_cancelado, observaciones, status, "
                             "fecha_cancelacion, ciclo_escolar) VALUES ")
              + filas.join(QStringLiteral(", ")));
        for (size_t i = 0; i < n; ++i) {
            const ReciboCuotas& r = *conSaldo[desde + i];
            const QString k = QString::number(i);
            q.param(QStringLiteral(":m") + k, r.grupo->matricula).param(QStringLiteral(":num") + k, r.numero);
            q.param(QStringLiteral(":saldo") + k, r.saldoAFavor);
        }
        q.param(":obs", kSaldoAFavor).param(":fecha", ahora).param(":ciclo", ciclo);
        q.exec();
    }
}

std::vector<const LineaConciliar*> lineasDeGrupos(const std::vector<const GrupoCuotas*>& grupos)
{
    std::vector<const LineaConciliar*> out;
    for (const GrupoCuotas* g : grupos)
        for (const LineaConciliar& l : g->lineas) out.push_back(&l);
    return out;
}

std::vector<qint64> idsDe(const std::vector<const LineaConciliar*>& lineas)
{
    std::vector<qint64> out;
    for (const LineaConciliar* l : lineas) out.push_back(l->id);
    return out;
}

// Inside the token's transaction: the receipt number, 0 when refused.
qint64 escribeDepositoCuotas(db::Connection& escuela, const QString& bdEmpresa, const GrupoCuotas& grupo,
                             const QString& ciclo, const QDateTime& ahora, ResultadoCuotas& r)
{
    const std::vector<const LineaConciliar*> lineas = lineasDeGrupos({&grupo});

    // Lines first, then the charges, then the number: a workstation that
    // waits for lines or charges holds no number, and the counter is held
    // only for the statements that carry it and the COMMIT (the cashier's
    // order of locks).
    if (!tomaTodas(escuela, bdEmpresa, idsDe(lineas))) {
        r.estado = ResultadoCuotas::Estado::LineaTomada;
        return 0;
    }
    const std::vector<CargoAbierto> cargos = cargosAbiertos(escuela, {grupo.matricula})[grupo.matricula];
    if (cargos.empty()) {
        r.estado = ResultadoCuotas::Estado::SinCargos;
        return 0;   // rolls back the lines
    }
    ReciboCuotas recibo{&grupo, 0, repartePago(r.total, cargos), {}, {}};
    r.aplicado = Money();   // a try run again after a conflict starts afresh
    if (recibo.pagos.empty()) {
        r.estado = ResultadoCuotas::Estado::SinImporte;
        return 0;
    }
    for (const PagoCargo& p : recibo.pagos) r.aplicado += p.monto;
    r.saldoAFavor = r.total - r.aplicado;
    recibo.aplicado = r.aplicado;
    recibo.saldoAFavor = r.saldoAFavor;

    insertaMovbancos(escuela, lineas, true, ahora);
    aplicaRecibos(escuela, {recibo}, ciclo);
    recibo.numero = core::toma_folio_recibo(escuela);
    escribeRecibos(escuela, {recibo}, ciclo, ahora);
    return recibo.numero;
}

Money totalDe(const GrupoCuotas& g)
{
    Money t;
    for (const LineaConciliar& l : g.lineas) t += l.abono;
    return t;
}

// A batch that cannot be written as every one of its groups would be alone.
struct LoteRechazado {};

// Writes the batch in one transaction and answers each group's result, or
// throws (LoteRechazado, db::Error, ...) having written nothing.
std::vector<ResultadoCuotas> escribeLote(db::Connection& escuela, const QString& bdEmpresa,
                                         const std::vector<const GrupoCuotas*>& grupos, const QString& ciclo,
                                         const QDateTime& ahora)
{
    const std::vector<const LineaConciliar*> lineas = lineasDeGrupos(grupos);
    // The session that runs the transaction, marked once it is open: opening
    // may re-connect a connection that died while idle.
    db::SessionMark marca;
    std::vector<ResultadoCuotas> out(grupos.size());
    try {
        db::Transaction tx(escuela);
        marca = db::sessionMark(escuela);
        // The order of one group alone: lines, charges, numbers.
        if (!tomaTodas(escuela, bdEmpresa, idsDe(lineas))) throw LoteRechazado{};
        std::vector<qint64> matriculas;
        for (const GrupoCuotas* g : grupos) matriculas.push_back(g->matricula);
        std::map<qint64, std::vector<CargoAbierto>> cargos = cargosAbiertos(escuela, matriculas);
        std::vector<ReciboCuotas> recibos;
        for (size_t i = 0; i < grupos.size(); ++i) {
            ReciboCuotas r{grupos[i], 0, repartePago(totalDe(*grupos[i]), cargos[grupos[i]->matricula]), {}, {}};
            if (r.pagos.empty()) throw LoteRechazado{};
            for (const PagoCargo& p : r.pagos) r.aplicado += p.monto;
            r.saldoAFavor = totalDe(*grupos[i]) - r.aplicado;
            out[i].estado = ResultadoCuotas::Estado::Aplicado;
            out[i].total = totalDe(*grupos[i]);
            out[i].aplicado = r.aplicado;
            out[i].saldoAFavor = r.saldoAFavor;
            recibos.push_back(std::move(r));
        }
        insertaMovbancos(escuela, lineas, true, ahora);
        aplicaRecibos(escuela, recibos, ciclo);
        // The block of numbers last, held for the inserts that carry them.
        db::Query q(escuela);
        q.sql(QStringLiteral("UPDATE docfolios SET folio = LAST_INSERT_ID(IFNULL(folio, 1) + :n) WHERE documento = 'Recibo'"));
        q.param(":n", qint64(grupos.size()));
        if (q.exec() == 0) throw LoteRechazado{};   // alone, each one reports the missing counter
        const int primero = int(q.lastInsertId()) - int(grupos.size());
        for (size_t i = 0; i < grupos.size(); ++i) {
            recibos[i].numero = primero + int(i);
            out[i].recibo = recibos[i].numero;
        }
        escribeRecibos(escuela, recibos, ciclo, ahora);
        // Every token of the batch stored with its receipt: one saved before
        // fails the insert, and its group alone answers YaGuardado.
        QStringList filas;
        for (size_t i = 0; i < grupos.size(); ++i) filas << QStringLiteral("(:t%1, 'recibo_banco', :d%1, NOW())").arg(i);
        q.sql(QStringLiteral("INSERT INTO save_tokens (token, kind, document, saved_at) VALUES ") + filas.join(QStringLiteral(", ")));
        for (size_t i = 0; i < grupos.size(); ++i)
            q.param(QStringLiteral(":t%1").arg(i), grupos[i]->token).param(QStringLiteral(":d%1").arg(i), out[i].recibo);
        q.exec();
        try {
            tx.commit();
        } catch (const db::Error& e) {
            if (!e.isLostConnection()) throw;
            // Whether the COMMIT was applied: the old session is ended (a
            // COMMIT it still runs finishes first), then the first token read.
            db::endOldSession(escuela, marca);
            db::Query t(escuela);
            t.sql(QStringLiteral("SELECT document FROM save_tokens WHERE token = :t LOCK IN SHARE MODE"));
            t.param(":t", grupos.front()->token).open();
            if (t.eof()) throw LoteRechazado{};
            return out;
        }
    } catch (const db::Error& e) {
        if (e.isLostConnection()) {
            // Its locks must not hold up the groups tried again alone.
            try {
                db::endOldSession(escuela, marca);
            } catch (const std::exception&) {
            }
        }
        throw;
    }
    return out;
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
    r.recibo = int(billing::guardaConToken(escuela, grupo.token, QStringLiteral("recibo_banco"), r, ResultadoCuotas::Estado::Aplicado,
                                  [&](db::Connection& c) { return escribeDepositoCuotas(c, bdEmpresa, grupo, ciclo, ahora, r); })
                       .document);
    return r;
}

std::vector<SalidaCuotas> aplicaDepositosCuotas(db::Connection& escuela, const QString& bdEmpresa,
                                                const std::vector<GrupoCuotas>& grupos, const QString& ciclo,
                                                const QDateTime& ahora, size_t porLote)
{
    std::vector<SalidaCuotas> out(grupos.size());
    const auto solo = [&](size_t i) {
        try {
            out[i].resultado = aplicaDepositoCuotas(escuela, bdEmpresa, grupos[i], ciclo, ahora);
        } catch (const std::exception& e) {
            out[i].error = errors::userText(e);
        }
    };
    size_t i = 0;
    while (i < grupos.size()) {
        // A batch: the next groups with something to apply, of distinct
        // students (a student's second deposit pays what the first left).
        std::vector<size_t> lote;
        std::set<qint64> alumnos;
        for (; i < grupos.size() && lote.size() < std::max<size_t>(porLote, 1); ++i) {
            const GrupoCuotas& g = grupos[i];
            if (g.lineas.empty() || totalDe(g) <= Money()) {
                if (lote.empty()) {
                    solo(i);   // decides without the database
                    continue;
                }
                break;
            }
            if (!alumnos.insert(g.matricula).second) break;
            lote.push_back(i);
        }
        if (lote.empty()) continue;
        if (lote.size() > 1) {
            std::vector<const GrupoCuotas*> estos;
            for (size_t k : lote) estos.push_back(&grupos[k]);
            try {
                const std::vector<ResultadoCuotas> r = escribeLote(escuela, bdEmpresa, estos, ciclo, ahora);
                for (size_t k = 0; k < lote.size(); ++k) out[lote[k]].resultado = r[k];
                continue;
            } catch (const LoteRechazado&) {
            } catch (const std::exception&) {
            }
        }
        // Rolled back whole: each group of it alone, as it would be without batches.
        for (size_t k : lote) solo(k);
    }
    return out;
}

} // namespace bank
