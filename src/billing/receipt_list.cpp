#include "billing/receipt_list.h"
#include <QStringList>

namespace billing {

namespace {

// What one list row shows of a group of payment rows.
const QString kGroupColumns =
    QStringLiteral("m.num_recibo, MIN(m.ec_fecha) AS ec_fecha, MIN(m.ec_idconcepto) AS ec_idconcepto, "
                   "MIN(m.ec_matricula) AS ec_matricula, MIN(m.ec_ciclo_escolar) AS ec_ciclo_escolar, "
                   "SUM(m.ec_abono) AS total, MAX(m.status) AS status");

QString withName(const QString& grouped, const QString& order)
{
    return QStringLiteral("SELECT g.*, CONCAT(a.nombres, ' ', a.apellidop, ' ', a.apellidom) AS alumno FROM (")
           + grouped + QStringLiteral(") g LEFT JOIN alumnos a ON a.matricula = g.ec_matricula ORDER BY ") + order;
}

} // namespace

QString studentReceiptsStatement()
{
    return withName(QStringLiteral("SELECT ") + kGroupColumns
                        + QStringLiteral(" FROM movimientos_edocuenta m WHERE m.ec_matricula = :m "
                                         "AND m.num_recibo IS NOT NULL GROUP BY m.num_recibo"),
                    QStringLiteral("g.num_recibo"));
}

QString receiptPageStatement()
{
    // In the order of ix_recibo, read backwards: a page stops after its last
    // group instead of grouping and sorting the whole ledger first.
    return QStringLiteral("SELECT ") + kGroupColumns
           + QStringLiteral(" FROM movimientos_edocuenta m FORCE INDEX (ix_recibo) "
                            "WHERE m.num_recibo <> 0 AND m.num_recibo < :desde AND m.ec_fecha <= :hoy "
                            "GROUP BY m.num_recibo ORDER BY m.num_recibo DESC LIMIT :n");
}

QString studentNamesStatement(int n)
{
    QStringList marks;
    for (int i = 0; i < n; ++i) marks << QStringLiteral(":a%1").arg(i);
    return QStringLiteral("SELECT matricula, CONCAT(nombres, ' ', apellidop, ' ', apellidom) AS alumno FROM alumnos "
                          "WHERE matricula IN (")
           + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace billing
