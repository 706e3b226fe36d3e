/*
 * Checks the permission functions of core against rows written straight into the kvr test
 * database. The user is either passed in, as for permiso_catalogo, or taken from the global
 * sesion, which a test must set before it calls checkPermission, permiso_bancos or
 * valida_password. A missing row counts as a refusal, like any stored value tried here other than
 * '1'.
 */
#include "core/conexiones.h"
#include "core/password_hash.h"
#include "core/permissions.h"
#include "core/sesion.h"
#include "support/app_fixture.h"
#include "support/recorder.h"
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

class Permissions : public ::testing::Test {
protected:
    void SetUp() override
    {
        createProgramForms();
        TestServer::instance().resetData();
    }
};

TEST_F(Permissions, CatalogueRightsFollowTheUsersRow)
{
    // The values are the user id, then the flags for ALTAS, CAMBIOS and BAJAS: user 1 may add but
    // neither change nor delete.
    TestServer::instance().sql(
        QStringLiteral(
            "INSERT INTO permisos_catalogos VALUES (1, '1', '0', '0'), (2, '1', '1', '1'), (3, '0', '', '1');"),
        QStringLiteral("kvr"));
    struct Case {
        const char* user;
        const char* action;
        bool allowed;
    };
    const Case cases[] = {
        {"1", "ALTAS", true},     {"1", "CAMBIOS", false}, {"1", "BAJAS", false},   {"2", "ALTAS", true},
        {"2", "CAMBIOS", true},   {"2", "BAJAS", true},    {"3", "CAMBIOS", false}, // an empty column is not 1
        {"3", "BAJAS", true},     {"2", "altas", false},                            // actions are compared exactly
        {"2", "IMPRIMIR", false}, {"9", "ALTAS", false},                            // no row: nothing allowed
    };
    for (const auto& c : cases)
        EXPECT_EQ(core::permiso_catalogo(c.user, c.action), c.allowed) << c.user << " " << c.action;
}

TEST_F(Permissions, TheRefusalNamesTheAction)
{
    TestServer::instance().sql(QStringLiteral("INSERT INTO permisos_catalogos VALUES (7, '0', '0', '1');"),
                               QStringLiteral("kvr"));
    // checkPermission takes no user, so the one to be checked has to be in sesion first.
    sesion.id_usuario = QStringLiteral("7");
    MessageRecorder msgs;
    EXPECT_FALSE(core::checkPermission(QStringLiteral("ALTAS")));
    EXPECT_FALSE(core::checkPermission(QStringLiteral("CAMBIOS")));
    EXPECT_TRUE(core::checkPermission(QStringLiteral("BAJAS")));
    // Three calls leave two messages, because the granted BAJAS shows none. ASSERT stops the test
    // here if there are fewer, as the next lines index the list.
    ASSERT_EQ(msgs.messages.size(), 2u);
    EXPECT_EQ(msgs.messages[0].text, QStringLiteral("No tiene permiso para dar de alta"));
    EXPECT_EQ(msgs.messages[1].text, QStringLiteral("No tiene permiso para hacer cambios"));
    EXPECT_EQ(msgs.messages[0].title, QStringLiteral("Aviso"));
    EXPECT_EQ(msgs.messages[0].icon, ui::Icon::Error);
}

TEST_F(Permissions, BanksAuthorizationAndPasswordCheck)
{
    TestServer::instance().sql(QStringLiteral("INSERT INTO permisos (id, bancos) VALUES (4, '1'), (5, '0');"),
                               QStringLiteral("kvr"));
    // User 6 has no row in permisos and is refused just like user 5, whose bancos is '0'.
    for (auto [id, allowed] : {std::pair{"4", true}, {"5", false}, {"6", false}}) {
        sesion.id_usuario = QString::fromLatin1(id);
        EXPECT_EQ(core::permiso_bancos(), allowed) << id;
    }
    // The session holds the hash, not the password itself. A trailing blank, another case of the
    // first letter and a null string must each fail against it.
    sesion.password_usuario = core::hashPassword(QStringLiteral("Clave 1"));
    EXPECT_TRUE(core::valida_password(QStringLiteral("Clave 1")));
    EXPECT_FALSE(core::valida_password(QStringLiteral("Clave 1 ")));
    EXPECT_FALSE(core::valida_password(QStringLiteral("clave 1")));
    EXPECT_FALSE(core::valida_password(QString()));
}

} // namespace
