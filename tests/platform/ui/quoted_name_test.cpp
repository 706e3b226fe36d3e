/*
 * Checks how a database name is turned into a quoted SQL identifier, first as plain text and then
 * against a running server. A table of names pairs each input with its quoted form or with a
 * refusal, and holds the yes/no check and the quoting function to the same answer. The second test
 * puts quoted names into real statements and reads the server's error to see where it thought the
 * name ended. It needs the test server, which it starts if no earlier test has done so.
 */
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/quoted_name.h"
#include "platform/errors.h"
#include "support/test_server.h"
#include <gtest/gtest.h>
#include <optional>

using testsupport::TestServer;

namespace {

struct QuotedNameCase {
    const char* name;
    QString input;
    std::optional<QString> quoted; // nullopt: refused
};

TEST(QuotedName, QuotesEveryNameTheServerCanHoldAndRefusesTheRest)
{
    // Each inner backtick is doubled and one is added at either end, so two backticks become 2 * 2
    // + 2 = 6. Other characters pass unchanged. The rows of 64 and 65 characters stand on both
    // sides of the length limit, which counts the name before quoting.
    const QuotedNameCase cases[] = {
        {"ordinary", QStringLiteral("brz_tst"), QStringLiteral("`brz_tst`")},
        {"digits and dollar", QStringLiteral("aulario_$1"), QStringLiteral("`aulario_$1`")},
        {"one backtick doubled", QStringLiteral("brz_no`existe"), QStringLiteral("`brz_no``existe`")},
        {"closing attempt", QStringLiteral("x`; DROP DATABASE kvr; --"),
         QStringLiteral("`x``; DROP DATABASE kvr; --`")},
        {"only backticks", QStringLiteral("``"), QStringLiteral("``````")},
        {"hyphen, dot and space inside", QStringLiteral("brz-norte.2 b"), QStringLiteral("`brz-norte.2 b`")},
        {"accented letters", QStringLiteral("brz_año"), QStringLiteral("`brz_año`")},
        {"quotes and backslash", QStringLiteral("a'b\"c\\d"), QStringLiteral("`a'b\"c\\d`")},
        {"64 characters", QString(64, u'a'), u'`' + QString(64, u'a') + u'`'},
        {"empty", QString(), std::nullopt},
        {"65 characters", QString(65, u'a'), std::nullopt},
        {"ends in a space", QStringLiteral("brz_tst "), std::nullopt},
        {"holds a NUL", QStringLiteral("brz") + QChar(u'\0') + QStringLiteral("tst"), std::nullopt},
    };
    for (const auto& c : cases) {
        // isDatabaseName has to accept exactly the rows that quotedName can quote, so one
        // expectation serves both functions.
        EXPECT_EQ(db::isDatabaseName(c.input), c.quoted.has_value()) << c.name;
        if (c.quoted) {
            EXPECT_EQ(db::quotedName(c.input), *c.quoted) << c.name;
            continue;
        }
        try {
            db::quotedName(c.input);
            // Reached when quotedName returns instead of throwing. An exception of another type
            // isn't caught here and fails the test as well.
            ADD_FAILURE() << c.name << ": not refused";
        } catch (const errors::Refused<std::invalid_argument>& e) {
            EXPECT_TRUE(e.text().startsWith(QStringLiteral("El nombre de la base de datos"))) << c.name;
        }
    }
}

// The server reads a quoted odd name as one identifier: a table of a missing
// database (1146, naming the whole name), never a statement cut short (a
// syntax error, 1064) nor a second statement run.
TEST(QuotedName, TheServerReadsTheQuotedNameAsOneIdentifier)
{
    auto& s = TestServer::instance();
    if (!s.running()) s.start();
    db::Connection c(QStringLiteral("quoted"), db::OnLostConnection::Report);
    c.setParams(s.params(QStringLiteral("aulario_TST")));
    db::Query q(c);
    q.sql(QStringLiteral("SELECT COUNT(*) AS n FROM %1.conceptos").arg(db::quotedName(QStringLiteral("brz_tst"))))
        .open();
    // COUNT(*) gives one row even for an empty table, so this shows that the statement ran, not
    // that there are concepts.
    EXPECT_FALSE(q.eof());
    q.close();
    // Left undoubled, the backtick in the first two would end the name at brz_tst, whose table
    // exists, and the rest would be read as a second statement or as a comment.
    for (const char* odd : {"brz_tst`.conceptos; SELECT 1 FROM `kvr", "brz_tst`.conceptos --", "brz_no`existe"}) {
        try {
            q.sql(QStringLiteral("SELECT COUNT(*) AS n FROM %1.conceptos").arg(db::quotedName(QString::fromUtf8(odd))))
                .open();
            ADD_FAILURE() << odd << ": the statement ran";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.code(), 1146) << odd << ": " << e.what();
            // The server's message shows the name as it understood it, with the backtick single
            // again, so it is compared with the raw name and not with the quoted one.
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(odd) + QStringLiteral(".conceptos")))
                << e.what();
        }
    }
}

} // namespace
