#pragma once
// What every reconciliation write shares: the classified line it takes over,
// the claim of lines by id (a line is taken once, whoever is first), and the
// movbancos rows of the lines taken. All of it runs on the school connection,
// inside the caller's transaction; the company table is named by its database.
#include "platform/db/connection.h"
#include "platform/money.h"
#include <QDate>
#include <QDateTime>
#include <QString>
#include <vector>

namespace bank {

struct LineToReconcile {
    qint64 id = 0; // ban_movbancos_imp.id
    QString cuenta;
    QDate fecha;
    QString hora, sucursal, codigo, descripcion;
    platform::Money abono;
    QString referencia;   // the bank's reference
    QString concepto;     // the depositor's reference ("Ref. Banco")
    qint64 matricula = 0; // the student of a books, uniforms or fee deposit
    qint64 grado = 0;     // that student's id_grado
};

// Locks the lines that are still pending and marks them reconciled; returns the
// ids so taken (the others were taken by someone else).
std::vector<qint64> takeLines(db::Connection& school, const QString& companyDatabase, const std::vector<qint64>& ids);
// Marks all the lines reconciled when every one of them is still pending; false
// when one was taken already (the caller rolls its transaction back).
bool takeAll(db::Connection& school, const QString& companyDatabase, const std::vector<qint64>& ids);
// One movbancos row per line (cargo and saldo empty), conciliado and aplicado
// "1"; `withEnrolmentId` writes the line's student.
void insertBankMovements(db::Connection& school, const std::vector<const LineToReconcile*>& lines, bool withEnrolmentId,
                         const QDateTime& reconciliationDate);

} // namespace bank
