// The key rules of edits: what a typed key and a pasted text leave in the
// edit, and which refused keys are answered with a box.
#include "platform/ui/input_rules.h"
#include "support/recorder.h"
#include <QCoreApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLocale>
#include <QPlainTextEdit>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {

// sendEvent delivers the press before it returns, so callers can check the widget's text at once.
// It takes no ownership, which is why the event can live on the stack. No release follows and no
// modifier is set, even for a capital letter.
void typeKey(QWidget* w, int key, const QString& text)
{
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &e);
}

// Types each character of `keys` as a person would.
void typeText(QWidget* w, const QString& keys)
{
    for (const QChar c : keys) {
        // Qt's codes for digits and Latin letters run in sequence: '9' gives Key_0 + 9, and 'b'
        // gives Key_A + ('B' - 'A'), which is Key_B. Other characters pass their code unit, which
        // for '-' and '.' equals Qt's key code. The case of a letter travels in the event's text
        // alone.
        const int key = c.isDigit()    ? Qt::Key_0 + c.digitValue()
                        : c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A')
                                       : c.unicode();
        typeKey(w, key, QString(c));
    }
}

// One edit with one rule, followed through two stages: typing, which may raise boxes, then a
// paste, which must raise none.
struct RuleCase {
    const char* name;
    std::function<void(QLineEdit*)> rule;
    QString typed;
    QString shown;     // the edit's text after typing
    QStringList boxes; // the refusals' texts, in order
    ui::Message first; // title and icon of the first box
    QString pasted;    // inserted after typing
    QString afterPaste;
};

TEST(InputRules, TypedAndPastedTextFollowTheRuleAndOnlyTypedKeysShowTheBox)
{
    // The information case captures this by reference, so it has to stay alive while the table's
    // rules are being called.
    const ui::KeyRefusal information{ui::kNoNumbers, QStringLiteral("Vinculo 7"), ui::Icon::Information};
    // A paste that breaks the rule is refused whole, not filtered: "c2" after "ab" leaves "ab",
    // not "abc". Typing is judged key by key, so "a1b" loses just the 1. Where two digits are
    // typed, as in "x9y8", two boxes are expected.
    const RuleCase cases[] = {
        {"no digits, silent",
         [](QLineEdit* e) { ui::noDigits(e); },
         QStringLiteral("a1b"),
         QStringLiteral("ab"),
         {},
         {},
         QStringLiteral("c2"),
         QStringLiteral("ab")},
        {"no digits, silent, capitals",
         [](QLineEdit* e) { ui::noDigits(e, ui::Letters::Upper); },
         QStringLiteral("a1b"),
         QStringLiteral("AB"),
         {},
         {},
         QStringLiteral("c d"),
         QStringLiteral("ABC D")},
        {"no digits, error box",
         [](QLineEdit* e) { ui::noDigits(e, ui::Letters::Upper, ui::KeyRefusal{ui::kNoNumbers}); },
         QStringLiteral("x9y8"),
         QStringLiteral("XY"),
         {ui::kNoNumbers, ui::kNoNumbers},
         {ui::kNoNumbers, QStringLiteral("Aviso"), ui::Icon::Error},
         QStringLiteral("z7"),
         QStringLiteral("XY")},
        {"no digits, information box",
         [&](QLineEdit* e) { ui::noDigits(e, ui::Letters::Kept, information); },
         QStringLiteral("Eva3"),
         QStringLiteral("Eva"),
         {ui::kNoNumbers},
         {ui::kNoNumbers, QStringLiteral("Vinculo 7"), ui::Icon::Information},
         QStringLiteral(" Luz"),
         QStringLiteral("Eva Luz")},
        {"decimal keys, silent",
         [](QLineEdit* e) { ui::decimalKeys(e); },
         QStringLiteral("-1x.5"),
         QStringLiteral("-1.5"),
         {},
         {},
         QStringLiteral("a"),
         QStringLiteral("-1.5")},
        {"decimal keys, error box",
         [](QLineEdit* e) { ui::decimalKeys(e, ui::KeyRefusal{ui::kNoLetters}); },
         QStringLiteral("8a0"),
         QStringLiteral("80"),
         {ui::kNoLetters},
         {ui::kNoLetters, QStringLiteral("Aviso"), ui::Icon::Error},
         QStringLiteral("8"),
         QStringLiteral("808")},
    };
    for (const RuleCase& c : cases) {
        // A new recorder and a new edit for each case, so boxes and text start from nothing.
        testsupport::MessageRecorder msgs;
        QLineEdit edit;
        c.rule(&edit);
        typeText(&edit, c.typed);
        EXPECT_EQ(edit.text(), c.shown) << c.name;
        EXPECT_EQ(msgs.texts(), c.boxes) << c.name;
        // The recorder is checked as well, so a box that failed to appear is reported by the
        // comparison above instead of by indexing an empty list.
        if (!c.boxes.isEmpty() && !msgs.messages.empty()) {
            EXPECT_EQ(msgs.messages[0].title, c.first.title) << c.name;
            EXPECT_EQ(msgs.messages[0].icon, c.first.icon) << c.name;
        }
        // insert() goes in at the cursor, which typing left at the end, and sends no key event. It
        // therefore reaches the edit by the same road as pasted text.
        edit.insert(c.pasted);
        EXPECT_EQ(edit.text(), c.afterPaste) << c.name;
        EXPECT_EQ(msgs.texts(), c.boxes) << c.name << ": no box for pasted text";
    }
}

TEST(InputRules, DecimalKeysTakeTheWorkstationsSeparator)
{
    // Holds the default locale in force so that it can be put back: the default belongs to the
    // whole process, and other tests would otherwise run with German separators.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    testsupport::MessageRecorder msgs;
    QLineEdit edit;
    ui::decimalKeys(&edit, ui::KeyRefusal{ui::kNoLetters});
    // With the German default both the comma and the point are let through, so the text stays
    // "1,5.2" and no letter box appears.
    typeText(&edit, QStringLiteral("1,5.2"));
    QLocale::setDefault(before);
    EXPECT_EQ(edit.text(), QStringLiteral("1,5.2"));
    EXPECT_TRUE(msgs.messages.empty());
}

TEST(InputRules, DateBoxesRefuseTypedLettersWithTheBox)
{
    testsupport::MessageRecorder msgs;
    QDateEdit date(QDate(2026, 3, 14));
    ui::noLetters(&date, ui::KeyRefusal{ui::kNoLetters});
    // The letter must raise the one expected box and the digit none. The date itself isn't
    // compared, since the rule is about which keys are answered.
    typeKey(&date, Qt::Key_Q, QStringLiteral("q"));
    typeKey(&date, Qt::Key_1, QStringLiteral("1"));
    EXPECT_EQ(msgs.texts(), QStringList{ui::kNoLetters});
    ASSERT_FALSE(msgs.messages.empty());
    EXPECT_EQ(msgs.messages[0].icon, ui::Icon::Error);
}

TEST(InputRules, MemosTurnTypedAndPastedTextToCapitals)
{
    QPlainTextEdit memo;
    ui::upperCase(&memo);
    // insertPlainText sends no key event, so this line covers pasted text and the next one covers
    // typing.
    memo.insertPlainText(QStringLiteral("dolor de cabeza"));
    typeText(&memo, QStringLiteral("x"));
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("DOLOR DE CABEZAX"));
    // The 15 characters of "DOLOR DE CABEZA" plus the X put the cursor at 16. Replacing the memo's
    // text to capitalise it would move the cursor unless it is restored.
    EXPECT_EQ(memo.textCursor().position(), 16) << "the cursor stays after what was typed";
}

} // namespace
