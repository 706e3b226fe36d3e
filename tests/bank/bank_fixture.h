/*
 * Resets the test server and fills the global session before each test, and reads back what the
 * code under test wrote. SetUp runs in a fixed order: data reset, test group, account updates on
 * the rows of schools 1 and 2, then dm and sesion, so a derived fixture must call it before adding
 * rows of its own. The readers go through connections cached per database, apart from the ones dm
 * holds.
 */
#pragma once
// The bank tests' common ground: the test group with a Santander and a
// Bancomer account, a session on COLEGIO PRUEBA (company brz_tst), and
// helpers to read rows back.
#include "core/conexiones.h"
#include "core/sesion.h"
#include "platform/db/query.h"
#include "support/app_fixture.h"
#include "support/recorder.h"
#include "support/rows.h"
#include "support/school_db.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace banktest {

using testsupport::TestServer;

inline const QString kAccountTst = QStringLiteral("65501234567");   // COLEGIO PRUEBA, Santander
inline const QString kSecondAccount = QStringLiteral("0445566778"); // COLEGIO DOS, Bancomer

inline void sql(const QString& text, const QString& db)
{
    testsupport::adminSql(text, db, testsupport::Names::Utf8mb4);
}

inline db::Connection& connection(const QString& database)
{
    // One connection per database is kept until the process ends. The map holds pointers, so a
    // reference handed out stays valid when another database is added.
    static std::map<QString, std::unique_ptr<db::Connection>> cs;
    auto& c = cs[database];
    if (!c) {
        c = std::make_unique<db::Connection>(QStringLiteral("test-") + database, db::OnLostConnection::Rerun);
        c->setParams(TestServer::instance().params(database));
    }
    return *c;
}

inline QStringList databaseRows(const QString& database, const QString& text)
{
    return testsupport::queryRows(connection(database), text);
}

inline int intValue(const QString& database, const QString& text)
{
    // No row at all reads as 0, the same as a count of zero or text that is not a number.
    return databaseRows(database, text).value(0).toInt();
}

// One first-bank statement line; `amountValue` in cents, as the file writes it.
inline QString santanderLine(const QString& account, const QString& hour, QChar sign, const QString& amountValue,
                             const QString& ref, const QString& feeConcept)
{
    // Fixed columns: an amount of "125050" becomes 00000000125050, which is 1,250.50.
    // leftJustified pads but does not cut, so an account over 16 characters would shift every
    // later column.
    return account.leftJustified(16) + QStringLiteral("05032026") + hour + QStringLiteral("0123")
           + QStringLiteral("DEPO DEPOSITO").leftJustified(36) + QStringLiteral("    ") + sign
           + amountValue.rightJustified(14, QLatin1Char('0')) + QStringLiteral("00000001250000") + ref.leftJustified(8)
           + feeConcept;
}

class BankTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::createProgramForms();
        TestServer::instance().resetData();
        testsupport::addTestGroup();
        sql(QStringLiteral("UPDATE colegios SET cuenta = '%1', banco_cuenta = 'SANTANDER' WHERE id_colegio = 1;"
                           "UPDATE colegios SET cuenta = '%2', banco_cuenta = 'BANCOMER' WHERE id_colegio = 2;"
                           "INSERT INTO permisos_catalogos VALUES (1, '1', '0', '0');")
                .arg(kAccountTst, kSecondAccount),
            QStringLiteral("kvr"));
        dm->pointAtUnit(QStringLiteral("TST"), QStringLiteral("brz_tst"));
        // Starting from an empty Session drops what an earlier test set, such as a service
        // reference.
        sesion = core::Session{};
        sesion.id_usuario = QStringLiteral("1");
        sesion.username = QStringLiteral("banco");
        sesion.id_colegio = QStringLiteral("1");
        sesion.homoclave = QStringLiteral("TST");
        sesion.empresa = QStringLiteral("EMPRESA PRUEBA SC");
        sesion.bd_empresa = QStringLiteral("brz_tst");
        sesion.ciclo_escolar = QStringLiteral("2026-2027");
        sesion.fecha_sistema = QDate(2026, 3, 10);
    }

    QString dataFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir_.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // The QFile closes as it leaves scope, so the bytes are on disk before the caller opens
        // the path.
        return path;
    }

    testsupport::MessageRecorder messages;
    QTemporaryDir dir_;
};

} // namespace banktest
