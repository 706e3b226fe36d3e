#include "bank/deposito_servicio.h"
#include "platform/db/query.h"
#include <QStringList>
#include <set>

namespace bank {

ResultadoServicio guardaDepositosServicio(db::Connection& escuela, const QString& bdEmpresa, Servicio servicio,
                                          const std::vector<LineaConciliar>& lineas, const QDate& fechaSistema)
{
    ResultadoServicio r;
    if (lineas.empty()) return r;
    std::vector<qint64> ids;
    for (const LineaConciliar& l : lineas) ids.push_back(l.id);
    const QDateTime fecha(fechaSistema, QTime(0, 0));

    db::Transaction tx(escuela);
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
    if (estas.empty()) return r;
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
    tx.commit();
    return r;
}

} // namespace bank
