/*
 * Claims the pending deposit lines of one service and books those it won, in one transaction
 * guarded by the save token. saveServiceDeposits passes billing::saveWithToken a lambda around
 * writeServiceDeposits, which fills the caller's ServiceResult by reference. Claiming comes before
 * the inserts, so a line that was not claimed gets no rows.
 */
#include "bank/service_deposits.h"
#include "billing/save_once.h"
#include "platform/db/query.h"
#include <QStringList>
#include <set>

namespace bank {

namespace {

// Inside the token's transaction: the lines taken, 0 when none was left.
qint64 writeServiceDeposits(db::Connection& school, const QString& companyDatabase, Service service,
                            const std::vector<LineToReconcile>& lines, const QDateTime& date, ServiceResult& r)
{
    // The total grows by += below, so it restarts at zero should the save run this again with the
    // same r.
    r.total = platform::Money();
    std::vector<qint64> ids;
    for (const LineToReconcile& l : lines) ids.push_back(l.id);
    const std::vector<qint64> takenIds = takeLines(school, companyDatabase, ids);
    const std::set<qint64> taken(takenIds.begin(), takenIds.end());
    // Points into the caller's vector, which must stay unchanged until the inserts are done.
    std::vector<const LineToReconcile*> these;
    for (const LineToReconcile& l : lines)
        if (taken.count(l.id)) {
            these.push_back(&l);
            r.total += l.abono;
        }
    r.taken = int(these.size());
    // With 5 lines asked for and 3 claimed, taken is 3 and skipped 2.
    r.skipped = int(lines.size()) - r.taken;
    if (these.empty()) return 0;
    insertBankMovements(school, these, false, date);
    if (service == Service::Books || service == Service::Uniforms) {
        db::Query q(school);
        QStringList values;
        // Two lines give "(:a0, :d0, :f, :t0, 'NC'), (:a1, :d1, :f, :t1, 'NC')"; the shared :f is
        // bound once.
        for (size_t i = 0; i < these.size(); ++i) values << QStringLiteral("(:a%1, :d%1, :f, :t%1, 'NC')").arg(i);
        q.sql(
            QStringLiteral("INSERT INTO conciliacion_libros_uniformes (referencia_alumno, referencia_deposito, fecha, "
                           "total_deposito, estatus) VALUES ")
            + values.join(QStringLiteral(", ")));
        for (size_t i = 0; i < these.size(); ++i) {
            const QString k = QString::number(i);
            q.param(QStringLiteral(":a") + k, these[i]->concepto).param(QStringLiteral(":d") + k, these[i]->referencia);
            q.param(QStringLiteral(":t") + k, these[i]->abono);
        }
        q.param(":f", date);
        q.exec();
    }
    return r.taken;
}

} // namespace

ServiceResult saveServiceDeposits(db::Connection& school, const QString& companyDatabase, Service service,
                                  const std::vector<LineToReconcile>& lines, const QDate& systemDate,
                                  const QString& token)
{
    ServiceResult r;
    if (lines.empty()) return r;
    const QDateTime date(systemDate, QTime(0, 0));
    billing::saveWithToken(
        school, token, QStringLiteral("deposito_servicio"), r, ServiceResult::State::Saved,
        [&](db::Connection& c) { return writeServiceDeposits(c, companyDatabase, service, lines, date, r); });
    // The lambda may have set the counts before the transaction failed.
    if (r.state != ServiceResult::State::Saved) {
        r.taken = 0;
        r.skipped = 0;
    }
    return r;
}

} // namespace bank
