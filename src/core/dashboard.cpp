#include "core/dashboard.h"
#include "core/ledger_rules.h"

namespace core {

ChargesSummary chargesSummary(db::Query& q, const QDate& today)
{
    q.sql(QStringLiteral("SELECT COALESCE(SUM(diferencia), 0) AS saldo, COUNT(DISTINCT ec_matricula) AS alumnos, "
                         "COALESCE(SUM(CASE WHEN ec_fecha < :hoy THEN diferencia ELSE 0 END), 0) AS vencido, "
                         "COUNT(*) AS cargos FROM movimientos_edocuenta WHERE ec_fecha <= :hoy AND ")
          + openCharge());
    q.param(":hoy", today);
    q.open();
    ChargesSummary r;
    r.saldo = q.field("saldo").money();
    r.alumnos = q.field("alumnos").integer();
    r.overdue = q.field("vencido").money();
    r.cargos = q.field("cargos").integer();
    q.close();
    return r;
}

QString oldestBalanceEnrolment(db::Query& q, const QDate& today)
{
    // The open charges in date order (the generated column abierto and its
    // index): the first entry is the answer, nothing is sorted.
    const QString orden = QStringLiteral(" ORDER BY ec_fecha, idmov LIMIT 1");
    q.sql(QStringLiteral("SELECT ec_matricula FROM movimientos_edocuenta WHERE abierto = 1 AND ec_fecha <= :hoy AND ")
          + openCharge() + orden);
    q.param(":hoy", today);
    try {
        q.open();
    } catch (const db::Error& e) {
        if (e.code() != 1054) throw;
        // A school database made before the column: the same rule, sorted.
        q.sql(QStringLiteral("SELECT ec_matricula FROM movimientos_edocuenta WHERE ec_fecha <= :hoy AND ") + openCharge()
              + orden);
        q.param(":hoy", today);
        q.open();
    }
    const QString m = q.eof() ? QString() : q.field("ec_matricula").str();
    q.close();
    return m;
}

qint64 activeStudents(db::Query& q, const QString& ciclo)
{
    q.sql(QStringLiteral("SELECT COUNT(*) AS n FROM alumnos WHERE ciclo_escolar = :ciclo AND status = 'Activo' "
                         "AND tipo_insc <> 'Preinscripción'"));
    q.param(":ciclo", ciclo);
    q.open();
    const qint64 n = q.field("n").integer();
    q.close();
    return n;
}

} // namespace core
