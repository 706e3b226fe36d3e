#pragma once
// The concept correction of a pending statement line: the line's concept and
// its movbancos_ajuste record change together, in one transaction on the
// school connection (the company table named by its database). Only a pending
// line is changed; the record keeps a trail built from the stored values. A
// line that holds the new concept already is left as it is (Corrected): a
// press after an unknown outcome never turns its trail into new -> new.
// Database errors throw db::Error and leave nothing written.
#include "platform/db/connection.h"
#include <QDateTime>
#include <QString>

namespace bank {

enum class CorrectionResult { Corrected, NotPending };

struct Correction {
    qint64 id = 0; // ban_movbancos_imp.id
    QString newConcept;
    QString observacion;
    QString usuario;  // session username
    QDateTime moment; // the workstation clock
};

CorrectionResult correctConcept(db::Connection& school, const QString& companyDatabase, const Correction& c);

inline const QString kLineAlreadyReconciled =
    QStringLiteral("La línea ya fue conciliada; su concepto no se puede corregir.");

} // namespace bank
