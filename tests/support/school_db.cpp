/*
 * Sends test SQL by two routes: statements that lay out rows go through the test server, reads
 * through the connections held by dm, which must exist before any read.
 */
#include "support/school_db.h"
#include "core/conexiones.h"
#include "support/rows.h"
#include "support/test_server.h"

namespace testsupport {

void adminSql(const QString& text, const QString& database, Names names)
{
    // SET NAMES goes ahead in the same text, so that it is in force when the statements after it
    // run.
    TestServer::instance().sql(names == Names::Utf8mb4 ? QStringLiteral("SET NAMES utf8mb4;\n") + text : text,
                               database);
}

db::ConnectionParams schoolParams() { return TestServer::instance().params(kSchoolDb); }

QString schoolValue(const QString& select, const QString& none)
{
    return queryValue(dm->CONEXION_COLEGIO, select, none);
}
QStringList schoolRows(const QString& select, const QString& nullAs)
{
    return queryRows(dm->CONEXION_COLEGIO, select, QLatin1Char('|'), nullAs);
}
QString groupValue(const QString& select, const QString& none) { return queryValue(dm->CONEXION_KVR, select, none); }
QStringList groupRows(const QString& select) { return queryRows(dm->CONEXION_KVR, select); }

} // namespace testsupport
