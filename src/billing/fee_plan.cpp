/*
 * Reads, copies, writes and deletes rows of relacion_nivel_cuotas_concepto through bound
 * parameters. A clone looks at the target cycle, loads the source cycle into memory, works out new
 * due dates and writes the lot with a single multi-row INSERT. Saving one row picks INSERT or
 * UPDATE by whether an id is given and then binds the same values to either. Nothing is kept
 * between calls: cloning makes its own query on the connection, while save and delete run on the
 * caller's.
 */
#include "billing/fee_plan.h"
#include "billing/charge_generation.h"
#include "core/lookups.h"
#include "platform/db/query.h"

namespace billing {

ClonePlanResult clonePlan(db::Connection& school, const QString& source, const QString& target, int* rows)
{
    // Zeroed before the first exit, so a caller that passes rows reads 0 on every result but
    // Cloned.
    if (rows) *rows = 0;
    db::Query q(school);
    q.sql(QStringLiteral("SELECT 1 FROM relacion_nivel_cuotas_concepto WHERE ciclo_actual = :c LIMIT 1"));
    q.param(":c", target).open();
    // This look spares the reading of the source; it cannot see rows added after it, which the
    // duplicate check on the INSERT answers with the same result.
    if (!q.eof()) return ClonePlanResult::TargetHasRows;

    q.sql(QStringLiteral(
        "SELECT id_cuotas_concepto, id_nivel, es_cuota, precio, dia_aplicar, mes_aplicar, recargo, "
        "porc_recargo, dia, mes1 FROM relacion_nivel_cuotas_concepto WHERE ciclo_actual = :c ORDER BY id"));
    q.param(":c", source).open();
    // Besides naming the result, this keeps the INSERT from being built with nothing after VALUES,
    // which is not valid SQL.
    if (q.eof()) return ClonePlanResult::SourceEmpty;

    struct Tuple {
        QString concepto, nivel, es_cuota, precio, dia_aplicar, mes_aplicar, recargo, porc, dia;
        // Held as a value, not text, so that a NULL in the source is bound as NULL again.
        db::Value mes1;
        QDate fecha;
    };
    std::vector<Tuple> tuples;
    for (; !q.eof(); q.next()) {
        Tuple t{q.field("id_cuotas_concepto").str(),
                q.field("id_nivel").str(),
                q.field("es_cuota").str(),
                q.field("precio").str(),
                q.field("dia_aplicar").str(),
                q.field("mes_aplicar").str(),
                q.field("recargo").str(),
                q.field("porc_recargo").str(),
                q.field("dia").str(),
                q.field("mes1").isNull() ? db::Value() : db::Value(q.field("mes1").integer()),
                QDate()};
        // The plan screen's own rule: a day the month lacks in the target cycle
        // (the 31st of February, the 29th of a common year) makes no due date.
        const int month = core::numero_mes(t.mes_aplicar).toInt();
        // toInt gives 0 for text that is no number, so a row without a due month keeps an invalid
        // fecha and is bound as NULL.
        if (month > 0) t.fecha = planDueDate(target, month, t.dia_aplicar.toInt());
        tuples.push_back(std::move(t));
    }

    QString sql = QStringLiteral(
        "INSERT INTO relacion_nivel_cuotas_concepto (id_cuotas_concepto, id_nivel, es_cuota, precio, dia_aplicar, "
        "mes_aplicar, fecha_pago, recargo, porc_recargo, dia, mes1, ciclo_actual) VALUES ");
    // Two rows give "(:k0, :n0, ..., :ciclo),(:k1, :n1, ..., :ciclo)": each row has its own
    // numbered names, while :ciclo is shared and bound once.
    for (size_t i = 0; i < tuples.size(); ++i) {
        if (i) sql += QLatin1Char(',');
        sql += QStringLiteral("(:k%1, :n%1, :e%1, :p%1, :da%1, :ma%1, :f%1, :r%1, :pr%1, :d%1, :m%1, :ciclo)").arg(i);
    }
    q.sql(sql);
    q.param(":ciclo", target);
    // The prefixes and the index must match the names written into the text above; a column added
    // there needs its bind here.
    for (size_t i = 0; i < tuples.size(); ++i) {
        const Tuple& t = tuples[i];
        const QString n = QString::number(i);
        q.param(":k" + n, t.concepto);
        q.param(":n" + n, t.nivel);
        q.param(":e" + n, t.es_cuota);
        q.param(":p" + n, t.precio);
        q.param(":da" + n, t.dia_aplicar);
        q.param(":ma" + n, t.mes_aplicar);
        q.param(":f" + n, t.fecha.isValid() ? db::Value(t.fecha) : db::Value());
        q.param(":r" + n, t.recargo);
        q.param(":pr" + n, t.porc);
        q.param(":d" + n, t.dia);
        q.param(":m" + n, t.mes1);
    }
    if (!db::execUnlessDuplicate(q)) return ClonePlanResult::TargetHasRows;
    if (rows) *rows = int(tuples.size());
    return ClonePlanResult::Cloned;
}

void savePlanRow(db::Query& q, const QString& id, const PlanRow& r)
{
    // Names are resolved inside the statement. A subquery that finds no row yields NULL, so an
    // unknown concept or an inactive level arrives as a NULL key instead of stopping the save
    // here.
    const QString feeConcept = QStringLiteral("(SELECT id FROM cuotas_concepto WHERE concepto = :concepto)");
    const QString level = QStringLiteral("(SELECT idniveles FROM niveles WHERE descripcion = :nivel AND status = 1)");
    if (id.isEmpty())
        q.sql(QStringLiteral("INSERT INTO relacion_nivel_cuotas_concepto (id_cuotas_concepto, id_nivel, es_cuota, "
                             "precio, dia_aplicar, mes_aplicar, fecha_pago, recargo, porc_recargo, dia, ciclo_actual) "
                             "VALUES (%1, %2, :es_cuota, :precio, :dia_aplicar, :mes_aplicar, :fecha_pago, :recargo, "
                             ":porc, :dia, :ciclo)")
                  .arg(feeConcept, level));
    else
        q.sql(QStringLiteral("UPDATE relacion_nivel_cuotas_concepto SET id_cuotas_concepto = %1, id_nivel = %2, "
                             "es_cuota = :es_cuota, precio = :precio, dia_aplicar = :dia_aplicar, "
                             "mes_aplicar = :mes_aplicar, fecha_pago = :fecha_pago, recargo = :recargo, "
                             "porc_recargo = :porc, dia = :dia, ciclo_actual = :ciclo WHERE id = :id")
                  .arg(feeConcept, level));
    // Both statements use these names, so one set of binds serves them; :id exists in the UPDATE
    // alone and is bound only then.
    q.param(":concepto", r.concepto);
    q.param(":nivel", r.nivel);
    q.param(":es_cuota", r.isFee);
    q.param(":precio", r.precio);
    q.param(":dia_aplicar", r.applyDay);
    q.param(":mes_aplicar", r.applyMonth);
    q.param(":fecha_pago", r.paymentDate.isValid() ? db::Value(r.paymentDate) : db::Value());
    q.param(":recargo", r.recargo);
    q.param(":porc", r.surchargePercent);
    q.param(":dia", r.dia);
    q.param(":ciclo", r.ciclo);
    if (!id.isEmpty()) q.param(":id", id);
    q.exec();
}

void removePlanRow(db::Query& q, const QString& id)
{
    // An id that no row has deletes nothing and is no error.
    q.sql(QStringLiteral("DELETE FROM relacion_nivel_cuotas_concepto WHERE id = :id"));
    q.param(":id", id);
    q.exec();
}

} // namespace billing
