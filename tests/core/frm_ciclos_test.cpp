/*
 * Drives the school-cycle screen and the core functions behind it against a test database. SetUp
 * stores two cycles and two users with opposite permissions, then shows the form; the tests feed
 * it by key events or setText and read back the recorded messages, the grid and the stored cycles.
 * The key events pass through the field's own filter, while setText goes round it, which is how
 * misshapen text reaches the save button's checks.
 */
#include "core/conexiones.h"
#include "core/cycles.h"
#include "core/frm_ciclos.h"
#include "core/sesion.h"
#include "support/app_fixture.h"
#include "support/recorder.h"
#include <QCoreApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

class Cycles : public ::testing::Test {
protected:
    void SetUp() override
    {
        createProgramForms();
        TestServer::instance().resetData();
        // User 30 holds only the first flag and user 31 only the other two. Adding a cycle depends
        // on the first, so 30 can save and 31 is refused.
        TestServer::instance().sql(
            QStringLiteral("INSERT INTO permisos_catalogos VALUES (30, '1', '0', '0'), (31, '0', '1', '1')"),
            QStringLiteral("kvr"));
        // The rows go in newest first while the tests expect the grid oldest first.
        TestServer::instance().sql(QStringLiteral("INSERT INTO cat_ciclos (ciclo) VALUES ('2025-2026'), ('2024-2025')"),
                                   QStringLiteral("aulario"));
        sesion.id_usuario = QStringLiteral("30");
        f_ciclos->FormShow();
    }
    static QStringList list()
    {
        // The grid takes the column before the row, and row 0 holds the heading, so the cycles
        // start at row 1.
        QStringList l;
        for (int r = 1; r < f_ciclos->g->rows(); ++r) l << f_ciclos->g->cell(0, r);
        return l;
    }
    static void typeText(const QString& content)
    {
        // For letters, digits and the hyphen the upper-case character's code equals the Qt key
        // code, so each event carries a matching key and text.
        for (const QChar ch : content) {
            QKeyEvent e(QEvent::KeyPress, ch.toUpper().unicode(), Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(f_ciclos->tciclo, &e);
        }
    }
    static void enter()
    {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::sendEvent(f_ciclos->tciclo, &e);
    }
    MessageRecorder msgs;
};

TEST_F(Cycles, ListsTheCyclesAndAddsANewOneWithEnter)
{
    EXPECT_EQ(f_ciclos->g->cell(0, 0), QStringLiteral("CICLO ESCOLAR"));
    EXPECT_EQ(list(), (QStringList{"2024-2025", "2025-2026"}));
    typeText(QStringLiteral("20a26-20b27x")); // letters never reach the field
    EXPECT_EQ(f_ciclos->tciclo->text(), QStringLiteral("2026-2027"));
    enter();
    // Stops here unless exactly one message was recorded, because the next lines index
    // messages[0].
    ASSERT_EQ(msgs.messages.size(), 1u);
    EXPECT_EQ(msgs.messages[0].text, QStringLiteral("Se guardo la información."));
    EXPECT_EQ(msgs.messages[0].title, QStringLiteral("Aulario"));
    EXPECT_EQ(msgs.messages[0].icon, ui::Icon::None);
    EXPECT_EQ(list(), (QStringList{"2024-2025", "2025-2026", "2026-2027"}));
    EXPECT_TRUE(f_ciclos->tciclo->text().isEmpty());
    EXPECT_EQ(core::cycleList(dm->q4, true).first(), QStringLiteral("2026-2027"))
        << "newest first for the other screens";
}

TEST_F(Cycles, RefusesEmptyMisshapenAndRepeatedCycles)
{
    const QString wellFormed = QStringLiteral("El ciclo debe escribirse como dos años seguidos unidos por un guion, "
                                              "por ejemplo 2026-2027.");
    struct Case {
        const char* content;
        QString messageText;
    };
    // Several wrong values keep the nine characters of a good cycle: "202-20277" has its hyphen
    // one place early and "-2026-207" starts with one. "2026-2028" has the right shape but skips a
    // year, so both shape and sequence are checked.
    const Case cases[] = {
        {"", QStringLiteral("Favor de capturar el ciclo.")},
        {"2025-2026", QStringLiteral("Ya existe este ciclo registrado.")},
        {"2026", wellFormed},
        {"2026-2026", wellFormed},
        {"2026-2028", wellFormed},
        {"2027-2026", wellFormed},
        {"202-20277", wellFormed},
        {"20262027", wellFormed},
        {"2026--2027", wellFormed},
        {"-2026-207", wellFormed},
    };
    for (const auto& c : cases) {
        f_ciclos->tciclo->setText(QString::fromLatin1(c.content));
        msgs.clear();
        f_ciclos->btnGuardarClick();
        ASSERT_EQ(msgs.messages.size(), 1u) << c.content;
        EXPECT_EQ(msgs.messages[0].text, c.messageText) << c.content;
        EXPECT_TRUE(msgs.messages[0].title.isEmpty()) << c.content;
    }
    // None of the refusals stored a row, the repeated cycle included.
    EXPECT_EQ(list(), (QStringList{"2024-2025", "2025-2026"}));

    // The cycle typed here is well formed and new, so the missing permission is the only reason
    // left to refuse it.
    sesion.id_usuario = QStringLiteral("31");
    f_ciclos->tciclo->setText(QStringLiteral("2030-2031"));
    msgs.clear();
    f_ciclos->btnGuardarClick();
    EXPECT_EQ(msgs.texts(), QStringList{"No tiene permiso para dar de alta"});
    EXPECT_EQ(core::cycleList(dm->q4, false).size(), 2);
}

TEST_F(Cycles, TheUniqueKeyAnswersLikeTheCheck)
{
    // Stored by another workstation between the check and the insert: the key refuses it.
    EXPECT_EQ(core::addCycle(dm->q4, QStringLiteral("2030-2031")), core::NewCycle::Saved);
    EXPECT_THROW(TestServer::instance().sql(QStringLiteral("INSERT INTO cat_ciclos (ciclo) VALUES ('2030-2031')"),
                                            QStringLiteral("aulario")),
                 std::exception);
    // The row is already there, so addCycle reports Duplicate as a result, whereas the raw INSERT
    // above throws.
    EXPECT_EQ(core::addCycle(dm->q4, QStringLiteral("2030-2031")), core::NewCycle::Duplicate);
    // 1999-2000 and 2099-2100 cross a century, where comparing only the last two digits (99 and
    // 00) would not find consecutive years.
    for (const char* c : {"2014-2015", "1999-2000", "2099-2100"})
        EXPECT_TRUE(core::validCycle(QString::fromLatin1(c))) << c;
}

} // namespace
