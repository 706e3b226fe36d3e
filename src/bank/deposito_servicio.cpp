#include "bank/deposito_servicio.h"
#include "billing/guardado_unico.h"
#include "platform/db/query.h"
#include <QStringList>
#include <set>

namespace bank {

namespace {

// Inside the token's transaction: the lines taken, 0 when none was left.
qint64 escribeDepositosServicio(db::Connection& escuela, const QString& bdEmpresa, Servicio servicio,
                                const std::vector<LineaConciliar>& lineas, const QDateTime& fecha, ResultadoServicio& r)
{
    r.total = Money();
    std::vector<qint64> ids;
    for (const LineaConciliar& l : lineas) ids.push_back(l.id);
    const std::vector<qint64> tomadasIds = tomaLineas(escuela, bdEmpresa, ids);
    const std::set<qint64> tomadas(tomadasIds.begin(), tomadasIds.end());
    std::vector<const LineaConciliar*> estas;
    for (const LineaConciliar& l : lineas)
        if (tomadas.count(l.id)) {
            estas.push_back(&l);
            r.total += l.abono;
        }
    r.tomadas = int(estas.size());
    r.omitidas = int(lineas.size()) - r.tomadas;
    if (estas.empty()) return 0;
    insertaMovbancos(escuela, estas, false, fecha);
    if (servicio == Servicio::Libros || servicio == Servicio::Uniformes) {
        db::Query q(escuela);
        QStringList filas;
        for (size_t i = 0; i < estas.size(); ++i) filas << QStringLiteral("(:a%1, :d%1, :f, :t%1, 'NC')").arg(i);
        q.sql(QStringLiteral("INSERT INTO conciliacion_libros_uniformes (referencia_alumno, referencia_deposito, fecha, "
                             "total_deposito, estatus) VALUES ")
              + filas.join(QStringLiteral(", ")));
        for (size_t i = 0; i < estas.size(); ++i) {
            const QString k = QString::number(i);
            q.param(QStringLiteral(":a") + k, estas[i]->concepto).param(QStringLiteral(":d") + k, estas[i]->referencia);
            q.param(QStringLiteral(":t") + k, estas[i]->abono);
        }
        q.param(":f", fecha);
        q.exec();
    }
    return r.tomadas;
}

} // namespace

ResultadoServicio guardaDepositosServicio(db::Connection& escuela, const QString& bdEmpresa, Servicio servicio,
                                          const std::vector<LineaConciliar>& lineas, const QDate& fechaSistema,
                                          const QString& token)
{
    ResultadoServicio r;
    if (lineas.empty()) return r;
    const QDateTime fecha(fechaSistema, QTime(0, 0));
    billing::guardaConToken(escuela, token, QStringLiteral("deposito_servicio"), r, ResultadoServicio::Estado::Guardado,
                   [&](db::Connection& c) { return escribeDepositosServicio(c, bdEmpresa, servicio, lineas, fecha, r); });
    if (r.estado != ResultadoServicio::Estado::Guardado) {
        r.tomadas = 0;
        r.omitidas = 0;
    }
    return r;
}

} // namespace bank
