#pragma once
// The test school (TST) and the group database, as the tests reach them: as
// the server's administrator (to lay out rows) and through the program's own
// connections (to read back what a form saved).
#include "platform/db/connection.h"
#include <QString>
#include <QStringList>

namespace testsupport {

// The company database of the test school TST.
inline const QString kSchoolDb = QStringLiteral("aulario_TST");

// The school cycle of the tests' working day.
inline const QString kCycle = QStringLiteral("2026-2027");

// How the administrator's session talks: utf8mb4 with the Spanish collation,
// or utf8mb4 with its default collation (what a plain "SET NAMES utf8mb4"
// gives, as the money tests' rows and triggers have always been written).
enum class Names { Spanish, Utf8mb4 };

// Statements on a database as the server's administrator (see TestServer::sql).
void adminSql(const QString& text, const QString& database, Names names = Names::Spanish);
inline void schoolSql(const QString& text, Names names = Names::Spanish) { adminSql(text, kSchoolDb, names); }

// A fresh workstation's parameters for the school database.
db::ConnectionParams schoolParams();

// Reads on the program's connection to the school (dm->CONEXION_COLEGIO) and
// to the group database (dm->CONEXION_KVR): the first column of the first row
// (`none` without a row), and every row as "a|b|c" (a NULL as `nullAs`).
QString schoolValue(const QString& select, const QString& none = QStringLiteral("<none>"));
QStringList schoolRows(const QString& select, const QString& nullAs = QString());
QString groupValue(const QString& select, const QString& none = QStringLiteral("<none>"));
QStringList groupRows(const QString& select);

} // namespace testsupport
