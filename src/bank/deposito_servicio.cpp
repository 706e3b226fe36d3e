/*
 * Takes over a batch of bank lines for one campus service in a single token-guarded save. The
 * entry point passes a callback to the token helper; the callback claims the lines, then writes
 * rows only for those it won. Both share one result object, which the callback fills by reference.
 */
#include "bank/deposito_servicio.h"
#include "billing/guardado_unico.h"
#include "platform/db/query.h"
#include <QStringList>
#include <set>

namespace bank {

namespace {

// Inside the token's transaction: the lines taken, 0 when none was left.
qint64 writeServiceDeposits(db::Connection& escuela, const QString& companyDatabase, Service servicio,
                                const std::vector<LineToReconcile>& lines, const QDateTime& fecha, ServiceResult& r)
{
    // The result outlives the callback, so a repeated run would otherwise add to the earlier sum.
    r.total = Money();
    std::vector<qint64> ids;
    for (const LineToReconcile& l : lines) ids.push_back(l.id);
    const std::vector<qint64> tomadasIds = takeLines(escuela, companyDatabase, ids);
    const std::set<qint64> taken(tomadasIds.begin(), tomadasIds.end());
    std::vector<const LineToReconcile*> estas;
    // Walking the input rather than the claimed ids keeps the caller's order and each line's full
    // data.
    for (const LineToReconcile& l : lines)
        if (taken.count(l.id)) {
            estas.push_back(&l);
            r.total += l.abono;
        }
    r.taken = int(estas.size());
    // With five lines given and three claimed, this gives 2.
    r.omitidas = int(lines.size()) - r.taken;
    // Leaves before the inserts, since a VALUES list without rows is invalid SQL.
    if (estas.empty()) return 0;
    insertBankMovements(escuela, estas, false, fecha);
    if (servicio == Service::Books || servicio == Service::Uniforms) {
        db::Query q(escuela);
        QStringList rowList;
        // Placeholders are numbered per row, as in :a0 and :a1, while :f is shared and bound once.
        for (size_t i = 0; i < estas.size(); ++i) rowList << QStringLiteral("(:a%1, :d%1, :f, :t%1, 'NC')").arg(i);
        q.sql(QStringLiteral("INSERT INTO conciliacion_libros_uniformes (referencia_alumno, referencia_deposito, fecha, "
                             "total_deposito, estatus) VALUES ")
              + rowList.join(QStringLiteral(", ")));
        for (size_t i = 0; i < estas.size(); ++i) {
            const QString k = QString::number(i);
            q.param(QStringLiteral(":a") + k, estas[i]->concepto).param(QStringLiteral(":d") + k, estas[i]->referencia);
            q.param(QStringLiteral(":t") + k, estas[i]->abono);
        }
        q.param(":f", fecha);
        q.exec();
    }
    return r.taken;
}

} // namespace

ServiceResult saveServiceDeposits(db::Connection& escuela, const QString& companyDatabase, Service servicio,
                                          const std::vector<LineToReconcile>& lines, const QDate& fechaSistema,
                                          const QString& token)
{
    ServiceResult r;
    if (lines.empty()) return r;
    const QDateTime fecha(fechaSistema, QTime(0, 0));
    billing::saveWithToken(escuela, token, QStringLiteral("deposito_servicio"), r, ServiceResult::State::Saved,
                   [&](db::Connection& c) { return writeServiceDeposits(c, companyDatabase, servicio, lines, fecha, r); });
    // The callback may have set the counts before the save failed.
    if (r.estado != ServiceResult::State::Saved) {
        r.taken = 0;
        r.omitidas = 0;
    }
    return r;
}

} // namespace bank
