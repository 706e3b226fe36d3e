#include "bank/concept_correction.h"
#include "platform/db/query.h"
#include "platform/db/quoted_name.h"
#include "platform/db/retry.h"

namespace bank {

CorrectionResult correctConcept(db::Connection& school, const QString& companyDatabase, const Correction& c)
{
    const QString table = db::quotedName(companyDatabase) + QStringLiteral(".ban_movbancos_imp");
    const QString t = c.moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return db::inTransaction(school, [&](db::Transaction& tx) -> CorrectionResult {
        db::Query q(school);
        q.sql(QStringLiteral("SELECT cuenta, concepto FROM ") + table
              + QStringLiteral(" WHERE id = :id AND conciliado = 0 FOR UPDATE"));
        q.param(":id", c.id).open();
        if (q.eof()) return CorrectionResult::NotPending;
        const QString account = q.field("cuenta").str();
        const QString anterior = q.field("concepto").str();
        // A line that holds the new concept already was corrected by this
        // press's earlier try (an unknown outcome pressed again) or needs no
        // change: its trail keeps the concept it held before that correction.
        if (anterior == c.newConcept) return CorrectionResult::Corrected;
        q.sql(QStringLiteral("UPDATE ") + table
              + QStringLiteral(" SET concepto = :nuevo WHERE id = :id AND conciliado = 0"));
        q.param(":nuevo", c.newConcept).param(":id", c.id).exec();
        // The trail: the previous observation, the time, the new observation and
        // the previous concept_ant, before concepto_ant itself is replaced.
        q.sql(QStringLiteral(
            "INSERT INTO movbancos_ajuste (id_ban_brz, cuenta, concepto_ant, concepto_nuevo, observacion, registro_usuario, fecha_r) "
            "VALUES (:id, :cuenta, :ant, :nuevo, :obs, :usuario, :t) "
            "ON DUPLICATE KEY UPDATE "
            "observacion = CONCAT(observacion, ' ', :t, ' ', :obs, ' ', concepto_ant), "
            "concepto_ant = :ant, concepto_nuevo = :nuevo, modifico_usuario = :usuario, fecha_m = :t"));
        q.param(":id", c.id).param(":cuenta", account).param(":ant", anterior).param(":nuevo", c.newConcept);
        q.param(":obs", c.observacion).param(":usuario", c.usuario).param(":t", t);
        q.exec();
        tx.commit();
        return CorrectionResult::Corrected;
    });
}

} // namespace bank
