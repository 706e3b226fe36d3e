#pragma once
// The concept correction of a pending statement line: the line's concept and
// its movbancos_ajuste record change together, in one transaction on the
// school connection (the company table named by its database). Only a pending
// line is changed; the record keeps a trail built from the stored values.
// Database errors throw db::Error and leave nothing written.
#include "platform/db/connection.h"
#include <QDateTime>
#include <QString>

namespace bank {

enum class ResultadoCorreccion { Corregido, NoPendiente };

struct Correccion {
    qint64 id = 0;              // ban_movbancos_imp.id
    QString conceptoNuevo;
    QString observacion;
    QString usuario;            // session username
    QDateTime momento;          // the workstation clock
};

ResultadoCorreccion corrigeConcepto(db::Connection& escuela, const QString& bdEmpresa, const Correccion& c);

inline const QString kLineaYaConciliada =
    QStringLiteral("La línea ya fue conciliada; su concepto no se puede corregir.");

} // namespace bank
