#include "billing/recargos.h"
#include "core/ledger_rules.h"
#include "platform/db/query.h"

namespace {
constexpr int kAnchoConcepto = 150;   // movimientos_edocuenta.ec_concepto
constexpr int kDeadlock = 1213;       // ER_LOCK_DEADLOCK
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
        // Two runs of the month meet on that key; when the server breaks the
        // meeting as a deadlock, the other run is the one going on: it did
        // the month, as when the key says so.
        if (!e.isDuplicateKey() && e.code() != kDeadlock) throw;
        out.estado = CorridaRecargos::Estado::YaGenerado;
        return out;
    }
    out.id = qint64(q.lastInsertId());

    // The locks in the order every money save takes them: the receipt counter
    // first (receipts, bank deposits and balance applications then wait for
    // the run before they lock any charge), then the students in matricula
    // order (the student update locks its student before its charges). So the
    // run never holds a charge another save waits for while it waits for one
    // of theirs.
    q.sql(QStringLiteral("SELECT folio FROM docfolios WHERE documento = 'Recibo' FOR UPDATE"));
    q.open();
    q.close();
    q.sql(QStringLiteral("SELECT matricula FROM alumnos FORCE INDEX (PRIMARY) "
                         "WHERE tipo_insc <> 'Preinscripción' AND status <> 'Baja' ORDER BY matricula FOR UPDATE"));
    q.open();
    q.close();

    // What is owed and overdue on a surcharged fee: the surcharge day is the
    // plan's dia in the month of its fecha_pago, the month's last day when dia
    // is past it. The insert's read is a locking read: it sees every payment
    // committed before it and holds the charges until the run commits. Each
    // surcharge is the exact decimal percentage rounded half away from zero.
    const QString importe = QStringLiteral("ROUND(e.diferencia * p.porc_recargo / 100, 2)");
    q.sql(QStringLiteral(
              "INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, ec_grado, "
              "ec_fecha, fecha_aux_recargos, ec_cargo, ec_abono, saldo, diferencia) "
              "SELECT e.ec_matricula, '0', LEFT(CONCAT('RECARGO ', e.ec_concepto), %1), :ciclo, 0, :f, '0001-01-01', "
              "%2, 0, 0, %2 "
              "FROM relacion_nivel_cuotas_concepto p "
              "JOIN alumnos a ON a.id_nivel = p.id_nivel "
              "JOIN movimientos_edocuenta e ON e.ec_matricula = a.matricula AND e.ec_ciclo_escolar = :ciclo "
              " AND e.ec_idconcepto = CAST(p.id_cuotas_concepto AS CHAR) COLLATE utf8mb4_spanish_ci "
              "WHERE p.ciclo_actual = :ciclo AND p.recargo = 1 AND p.fecha_pago IS NOT NULL "
              " AND p.dia REGEXP '^[0-9]{1,2}$' AND CAST(p.dia AS UNSIGNED) >= 1 "
              " AND p.fecha_pago - INTERVAL (DAY(p.fecha_pago) - 1) DAY "
              "   + INTERVAL (LEAST(CAST(p.dia AS UNSIGNED), DAY(LAST_DAY(p.fecha_pago))) - 1) DAY <= :f "
              " AND a.tipo_insc <> 'Preinscripción' AND a.status <> 'Baja' AND ")
              .arg(kAnchoConcepto)
              .arg(importe) +
          cargoAbierto(QStringLiteral("e")) +
          QStringLiteral(" AND e.ec_fecha < :f AND %1 > 0 "
                         "ORDER BY e.ec_matricula, e.ec_fecha, e.idmov").arg(importe));
    q.param(":ciclo", ciclo).param(":f", fecha);
    const uint64_t escritos = q.exec();
    if (escritos == 0) return out;   // rolled back: the month stays open
    const qint64 primero = qint64(q.lastInsertId());

    // The run's own rows: this transaction's surcharges from its first id on.
    q.sql(QStringLiteral("SELECT COUNT(DISTINCT ec_matricula) AS alumnos, SUM(ec_cargo) AS total FROM movimientos_edocuenta "
                         "WHERE idmov >= :primero AND ec_idconcepto = '0' AND ec_fecha = :f AND fecha_aux_recargos = '0001-01-01'"));
    q.param(":primero", primero).param(":f", fecha).open();
    out.alumnos = int(q.field("alumnos").integer());
    out.cantidad = q.field("total").money();
    out.cargos = int(escritos);
    q.sql(QStringLiteral("UPDATE recargos SET num_alum_recargos = :n, cantidad = :t WHERE id = :id"));
    q.param(":n", out.alumnos).param(":t", out.cantidad).param(":id", out.id).exec();
    tx.commit();
    out.estado = CorridaRecargos::Estado::Generado;
    return out;
}
