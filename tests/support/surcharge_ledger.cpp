#include "support/surcharge_ledger.h"
#include "support/rows.h"

namespace testsupport {

QStringList surchargeLedgerFaults(db::Connection& c)
{
    struct Check {
        const char* fault;
        const char* count;
    };
    // A surcharge is a charge (ec_cargo <> 0) of concept id "0" that names its
    // run (recargo_corrida) and, by its concept, the fee it surcharges: each
    // student owes one charge of each fee concept. A pending balance's payment
    // rows carry the concept id of the line they pay ("0" on a surcharge) and
    // no charge; a cancelled receipt's lines applied nothing.
    const Check checks[] = {
        {"charges surcharged more than once by one run",
         "SELECT COUNT(*) FROM (SELECT 1 FROM movimientos_edocuenta WHERE ec_idconcepto = '0' AND ec_cargo <> 0 "
         "GROUP BY ec_matricula, ec_concepto, recargo_corrida HAVING COUNT(*) > 1) x"},
        {"runs whose count or total differ from their rows, or left unfinished",
         "SELECT COUNT(*) FROM recargos r WHERE r.terminado = 0 "
         "OR r.num_alum_recargos <> (SELECT COUNT(DISTINCT e.ec_matricula) FROM movimientos_edocuenta e "
         "WHERE e.recargo_corrida = r.id AND e.ec_idconcepto = '0') "
         "OR r.cantidad <> (SELECT IFNULL(SUM(e.ec_cargo), 0) FROM movimientos_edocuenta e "
         "WHERE e.recargo_corrida = r.id AND e.ec_idconcepto = '0')"},
        {"fees paid in full while a surcharge of theirs is owed",
         "SELECT COUNT(DISTINCT f.idmov) FROM movimientos_edocuenta f JOIN movimientos_edocuenta s "
         "ON s.ec_matricula = f.ec_matricula AND s.ec_idconcepto = '0' AND s.ec_cargo <> 0 "
         "AND s.ec_concepto = LEFT(CONCAT('RECARGO ', f.ec_concepto), 150) AND s.diferencia > 0 "
         "WHERE f.ec_idconcepto <> '0' AND f.ec_cargo <> 0 AND f.diferencia = 0 AND f.status <> 'C'"},
        // A sale's charge cancelled with its receipt keeps what it was born with.
        {"charges applied other than their receipt lines say",
         "SELECT COUNT(*) FROM movimientos_edocuenta WHERE ec_cargo <> 0 "
         "AND NOT (recibo_venta IS NOT NULL AND status = 'C') AND aplicado <> "
         "(SELECT IFNULL(SUM(r_abono), 0) FROM recibos WHERE r_idmov = idmov AND status <> 'C')"},
        {"receipt numbers with a gap, told twice, or the counter not one past the last",
         "SELECT COUNT(*) FROM (SELECT COUNT(DISTINCT recibo) AS n, IFNULL(MIN(recibo), 1) AS first, "
         "IFNULL(MAX(recibo), 0) AS last, COUNT(DISTINCT recibo, r_matricula) AS told FROM recibos) x "
         "WHERE x.first <> 1 OR x.last - x.first + 1 <> x.n OR x.told <> x.n "
         "OR (SELECT IFNULL(folio, 1) FROM docfolios WHERE documento = 'Recibo') <> x.last + 1"},
    };
    QStringList faults;
    for (const Check& k : checks) {
        const QString n = queryValue(c, QString::fromLatin1(k.count));
        if (n != QLatin1String("0")) faults << n + QLatin1Char(' ') + QLatin1String(k.fault);
    }
    return faults;
}

} // namespace testsupport
