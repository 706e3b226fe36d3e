#pragma once
// The month's surcharge run: every overdue fee charge of the cycle that its
// fee plan marks as surcharged gets a new charge "RECARGO " + its concept of
// the plan's percentage of what is still owed, first in the due order; the run
// is recorded in recargos, one row per cycle and month. Amounts are Money
// (cents), each surcharge rounded half away from zero to the cent.
#include "platform/db/connection.h"
#include "platform/money.h"
#include <QDate>
#include <QString>

struct CorridaRecargos {
    enum class Estado {
        Generado,
        YaGenerado,      // the cycle's month already has its run; nothing written
        SinRecargos,     // nothing to surcharge; nothing written, the month stays open
    };
    Estado estado = Estado::SinRecargos;
    qint64 id = 0;                // the recargos row
    int cargos = 0;               // surcharges written
    int alumnos = 0;              // distinct students surcharged
    Money cantidad;               // their sum
};

// The run of the working date's month, in one transaction on `escuela`: the
// recargos row first (its UNIQUE key on cycle and month makes a second run of
// the month, from any workstation, fail as YaGenerado, also when the server
// answers their meeting there with a deadlock), then the receipt counter and
// the students locked in the receipts' order, then the qualifying
// charges read and their surcharges written by one locking insert-select, and
// the row's count and total: a few statements whatever the number of
// charges. A failure leaves nothing; db::Error is thrown.
CorridaRecargos generaRecargos(db::Connection& escuela, const QString& ciclo, const QDate& fecha,
                               const QString& usuario);

inline const QString kRecargosYaGenerados = QStringLiteral("Los recargos del mes ya fueron generados");
