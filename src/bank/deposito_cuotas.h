#pragma once
// One student's fee deposits (a group of lines with one concept) turned into
// one numbered receipt, in one transaction on the school connection: the lines
// are claimed (all of them, or nothing is written), the student's open charges
// locked and paid in due order from the deposit total (AplicaSaldo called with
// what the charges took), and only then the number taken with
// toma_folio_recibo, the receipt lines and ledger payment rows written and
// what no charge took kept as the student's pending credit in cancela_recibo.
// Exact cents throughout.
// It runs under the group's token (db::saveOnce): never written twice, and a
// COMMIT whose answer was lost is looked up.
// Database errors throw db::Error and leave nothing written; without the
// counter row FolioReciboError (core/consultas.h).
#include "bank/deposito_lineas.h"
#include "platform/db/save_token.h"
#include <QStringList>

namespace bank {

struct GrupoCuotas {
    QString concepto;                    // the deposits' reference ("Ref. Banco")
    qint64 matricula = 0;                // the student the classification found
    qint64 grado = 0;                    // the student's id_grado, for the payment rows
    std::vector<LineaConciliar> lineas;
    // Drawn when "Conciliar" classifies the group; every try of it passes it.
    QString token = db::newSaveToken();
};

// One payment of the receipt: a charge paid in full ("PAGO ") or in part ("ABONO ").
struct PagoCargo {
    qint64 idmov = 0;
    QString idConcepto, concepto, ciclo;
    Money monto;
};

// How R pays the open charges given in due order (their diferencia).
struct CargoAbierto {
    qint64 idmov = 0;
    QString idConcepto, concepto, ciclo;
    Money diferencia;
};
std::vector<PagoCargo> repartePago(Money total, const std::vector<CargoAbierto>& cargos);

struct ResultadoCuotas {
    enum class Estado {
        Aplicado,
        SinCargos,      // the student owes nothing: nothing written, the lines stay pending
        SinImporte,     // the deposits add up to 0.00 or less: nothing to apply, nothing written
        LineaTomada,    // another workstation took one of the lines: nothing written
        YaGuardado,     // this group's token was saved before (recibo = its number): nothing written
        NoGuardado,     // the connection was lost and nothing was written; the lines stay pending
        Desconocido,    // lost, and the look-up failed too; saving again is safe
    };
    Estado estado = Estado::SinCargos;
    int recibo = 0;
    Money total;          // the deposits
    Money aplicado;       // what the charges took
    Money saldoAFavor;    // the credit left in cancela_recibo
};

inline const QString kSaldoAFavor = QStringLiteral("Saldo a favor de depósito bancario");

ResultadoCuotas aplicaDepositoCuotas(db::Connection& escuela, const QString& bdEmpresa, const GrupoCuotas& grupo,
                                     const QString& ciclo, const QDateTime& ahora);

// One group's outcome in aplicaDepositosCuotas: its result, or the error that
// rolled its save back (then nothing of it is written and `error` says why).
struct SalidaCuotas {
    ResultadoCuotas resultado;
    QString error;
};

inline constexpr size_t kGruposPorLote = 50;

// The groups, in their order, applied as aplicaDepositoCuotas applies each one
// alone, with up to `porLote` groups of distinct students in one transaction
// (one claim of their lines, one locked read of their charges, AplicaSaldo
// per group, then one block of receipt numbers, every token stored). A batch in which
// any group declines or fails is rolled back whole and its groups are applied
// one by one, so each outcome, number and error is the one it has alone.
// Element i answers groups[i].
std::vector<SalidaCuotas> aplicaDepositosCuotas(db::Connection& escuela, const QString& bdEmpresa,
                                                const std::vector<GrupoCuotas>& grupos, const QString& ciclo,
                                                const QDateTime& ahora, size_t porLote = kGruposPorLote);

} // namespace bank
