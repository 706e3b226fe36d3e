// The fitting of a form's texts: it runs when a text or a size changes, gives
// the text its room (or, past the screen, a tooltip), and leaves the form at
// rest afterwards, shown or closed.
#include "platform/ui/fit.h"
#include "support/layout_requests.h"
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSignalBlocker>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// One of the program's forms (its class is not one of Qt's).
class PanelForm : public QDialog {
    Q_OBJECT
public:
    PanelForm()
    {
        setWindowTitle(QStringLiteral("Cobranza"));
        auto* v = new QVBoxLayout(this);
        panel = new QWidget(this);
        auto* h = new QHBoxLayout(panel);
        h->addWidget(new QLabel(QStringLiteral("Alumno:"), panel));
        name = new QLabel(QStringLiteral("PAULA RUIZ"), panel);
        h->addWidget(name);
        v->addWidget(panel);
        charge = new QLineEdit(this);
        charge->setReadOnly(true);
        v->addWidget(charge);
    }
    QWidget* panel;
    QLabel* name;
    QLineEdit* charge;
};

// The layout requests of `turns` turns of the event loop, after it settled.
int requestsAtRest(int turns = 50)
{
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    return testsupport::layoutRequestsOver(turns);
}

// A label of a panel that takes a longer text asks its panel for a layout;
// the fitting then gives it its room once and asks for nothing more, so the
// program rests with the form shown and after it is closed. A read-only box
// whose text is wider than the screen gives up the excess for its tooltip
// (the fitting tries the narrowings that do not help and takes them back),
// and the form rests as well.
TEST(TextFitting, AFormRestsOnceItsChangedTextsAreFitted)
{
    const QString wide = QString(90, u'W'), tooWide = QString(300, u'W');
    PanelForm f;
    f.show();
    EXPECT_EQ(requestsAtRest(), 0) << "shown";
    f.name->setText(wide);
    EXPECT_EQ(requestsAtRest(), 0) << "after a longer label";
    EXPECT_GE(f.name->width(), f.name->sizeHint().width()) << "the label took its room";
    f.charge->setText(tooWide);
    EXPECT_EQ(requestsAtRest(), 0) << "after a box wider than the screen";
    EXPECT_LE(f.frameGeometry().width(), f.screen()->availableGeometry().width());
    EXPECT_EQ(f.charge->toolTip(), tooWide) << "cut by the screen: whole as its tooltip";
    f.hide();
    EXPECT_EQ(requestsAtRest(), 0) << "closed";
    // A form closed and shown again is fitted to its texts as they are then.
    f.charge->setText(QStringLiteral("INSCRIPCIÓN"));
    f.show();
    EXPECT_EQ(requestsAtRest(), 0) << "shown again";
    EXPECT_TRUE(f.charge->toolTip().isEmpty());
}

// One of the program's forms with, side by side, a read-only box, a list
// typed in for its prompt (its entries chosen only) and a list chosen from.
class ChoiceForm : public QDialog {
    Q_OBJECT
public:
    ChoiceForm()
    {
        setWindowTitle(QStringLiteral("Asistencia"));
        auto* v = new QHBoxLayout(this);
        for (QWidget* w : std::initializer_list<QWidget*>{box = new QLineEdit(this), prompted = new QComboBox(this),
                          chosen = new QComboBox(this)}) {
            w->setMinimumWidth(170); // as the forms give their fields
            v->addWidget(w);
        }
        box->setReadOnly(true);
        prompted->setEditable(true);
    }
    QLineEdit* box;
    QComboBox *prompted, *chosen;
};

// Whether the rectangle shows something other than the ground behind it.
bool drawsIn(QWidget* w, const QRect& r)
{
    const QImage image = w->grab().toImage();
    const QRgb ground = image.pixel(r.left(), r.top());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (image.pixel(x, y) != ground) return true;
    return false;
}

// A long entry of a read-only box or a list shows its start, "…" where it is
// cut and its whole text as its tooltip; the open list is wide enough to tell
// entries apart that share their start (or as wide as the screen). A short
// entry shows no mark.
TEST(TextFitting, ALongEntryShowsItsStartAMarkAndItsWholeText)
{
    // Entries wider than the screen: the window cannot grow to show them.
    const QString common = QStringLiteral("PRIMERO MÁRQUEZ WÜRTEMBERG NÚÑEZ MONTEMAYOR GUADALUPE ").repeated(4);
    const QStringList grades{common + QStringLiteral("PRIMARIA"), common + QStringLiteral("SECUNDARIA")};
    ChoiceForm f;
    f.prompted->addItems(grades);
    f.chosen->addItems(grades);
    f.show();
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    f.box->setText(grades[1]);
    f.prompted->setCurrentIndex(1);
    f.chosen->setCurrentIndex(1);
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(f.box->cursorPosition(), 0) << "the box shows the start";
    EXPECT_EQ(f.prompted->lineEdit()->cursorPosition(), 0) << "the list shows the start of the chosen entry";
    for (QWidget* w : std::initializer_list<QWidget*>{f.box, f.prompted, f.chosen}) {
        SCOPED_TRACE(w == f.box ? "box" : w == f.prompted ? "list with a prompt" : "list");
        EXPECT_EQ(w->toolTip(), grades[1]);
        const QRect mark = ui::cutMark(w);
        ASSERT_FALSE(mark.isEmpty());
        QWidget* drawn = qobject_cast<QComboBox*>(w) && static_cast<QComboBox*>(w)->lineEdit()
                             ? static_cast<QComboBox*>(w)->lineEdit()
                             : w;
        EXPECT_TRUE(drawsIn(drawn, mark)) << "the mark is drawn";
    }
    for (QComboBox* c : {f.prompted, f.chosen}) {
        c->showPopup();
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        const auto* v = static_cast<const QAbstractItemView*>(c->view());
        EXPECT_GE(v->window()->width(), std::min(v->sizeHintForColumn(0), c->screen()->availableGeometry().width()))
            << "the open list shows its entries whole, or as much as the screen holds";
        c->hidePopup();
    }
    f.box->setText(QStringLiteral("1°A"));
    f.prompted->setEditText(QStringLiteral("1°A"));
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(ui::cutMark(f.box).isEmpty());
    EXPECT_TRUE(ui::cutMark(f.prompted).isEmpty());
}

// One of the program's records: two boxes typed in, a read-only one, and a
// panel shown later (a tab's page).
class RecordForm : public QDialog {
    Q_OBJECT
public:
    RecordForm()
    {
        setWindowTitle(QStringLiteral("Empresas"));
        auto* v = new QVBoxLayout(this);
        for (QLineEdit** e : {&name, &street}) {
            *e = new QLineEdit(this);
            (*e)->setFixedWidth(170); // as the forms give their fields
            v->addWidget(*e);
        }
        shown = new QLineEdit(this);
        shown->setReadOnly(true);
        v->addWidget(shown);
        page = new QWidget(this);
        auto* h = new QHBoxLayout(page);
        later = new QLineEdit(page);
        later->setFixedWidth(170);
        h->addWidget(later);
        v->addWidget(page);
        page->hide();
    }
    QLineEdit *name, *street, *shown, *later;
    QWidget* page;
};

void settle()
{
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
}

// A box the program fills (a record loaded, before or after the form shows,
// on a page shown later, the same text again) shows the start of its text, as
// a read-only box does: the first word is what tells two names apart. The box
// the user works in is the user's: typed where the user puts the cursor, kept
// there over a message, and showing its start again once the user moved on.
TEST(TextFitting, ABoxFilledByTheProgramShowsItsStartAndTypingIsTheUsers)
{
    const QString company = QStringLiteral("COLEGIO MÁRQUEZ WÜRTEMBERG NÚÑEZ MONTEMAYOR SANTIBÁÑEZ, S.C.");
    const QString street = QStringLiteral("PROLONGACIÓN AVENIDA LIC. ADOLFO LÓPEZ MATEOS NORTE");
    RecordForm f;
    f.name->setText(company); // loaded before the form shows
    f.later->setText(street);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    settle();
    EXPECT_EQ(f.name->cursorPosition(), 0) << "filled before the form showed";
    f.street->setText(street);
    f.shown->setText(street);
    settle();
    EXPECT_EQ(f.street->cursorPosition(), 0) << "filled while shown";
    EXPECT_EQ(f.shown->cursorPosition(), 0) << "read-only, as before";
    {
        const QSignalBlocker block(f.street);
        f.street->setText(company);
    }
    settle();
    EXPECT_EQ(f.street->cursorPosition(), 0) << "filled with its signals blocked";
    f.street->setText(company);
    EXPECT_EQ(f.street->cursorPosition(), 0) << "filled again with the same text";
    f.page->show();
    settle();
    EXPECT_EQ(f.later->cursorPosition(), 0) << "filled on a page shown later";
    // The user types at the end of a loaded name and at its start.
    f.name->setFocus();
    settle();
    ASSERT_TRUE(f.name->hasFocus());
    QTest::keyClick(f.name, Qt::Key_End);
    QTest::keyClicks(f.name, QStringLiteral(" SUR"));
    EXPECT_EQ(f.name->text(), company + QStringLiteral(" SUR"));
    EXPECT_EQ(f.name->cursorPosition(), f.name->text().size()) << "the cursor after what was typed";
    // A message over the form and back: the user goes on where the cursor was.
    {
        QDialog message(&f);
        message.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&message));
        settle();
    }
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    settle();
    ASSERT_TRUE(f.name->hasFocus());
    EXPECT_EQ(f.name->cursorPosition(), f.name->text().size()) << "after a message";
    QTest::keyClicks(f.name, QStringLiteral(" 2"));
    EXPECT_EQ(f.name->text(), company + QStringLiteral(" SUR 2"));
    QTest::keyClick(f.name, Qt::Key_Home);
    QTest::keyClicks(f.name, QStringLiteral("EL "));
    EXPECT_EQ(f.name->text(), QStringLiteral("EL ") + company + QStringLiteral(" SUR 2"));
    EXPECT_EQ(f.name->cursorPosition(), 3);
    // A program's fill while the user types (a value completed as typed) is the user's box still.
    QTest::keyClick(f.name, Qt::Key_End);
    f.name->setText(f.name->text() + QStringLiteral("0"));
    EXPECT_EQ(f.name->cursorPosition(), f.name->text().size());
    // Tab to the next box: Qt selects its text whole, shown from its start, and typing replaces it.
    QTest::keyClick(f.name, Qt::Key_Tab);
    settle();
    ASSERT_TRUE(f.street->hasFocus());
    EXPECT_EQ(f.street->selectedText(), company);
    EXPECT_EQ(f.street->cursorPosition(), 0);
    EXPECT_EQ(f.name->cursorPosition(), 0) << "the user moved on: its start again";
    QTest::keyClicks(f.street, QStringLiteral("AV. JUÁREZ"));
    EXPECT_EQ(f.street->text(), QStringLiteral("AV. JUÁREZ"));
    // A click in the middle of a loaded text puts the cursor there, and it stays.
    f.name->setText(company);
    QTest::mouseClick(f.name, Qt::LeftButton, {}, QPoint(f.name->width() / 2, f.name->height() / 2));
    settle();
    ASSERT_TRUE(f.name->hasFocus());
    const int clicked = f.name->cursorPosition();
    EXPECT_GT(clicked, 0);
    QTest::keyClicks(f.name, QStringLiteral("X"));
    EXPECT_EQ(f.name->text().indexOf(QLatin1Char('X')), clicked) << "typed where the user clicked";
    // Letters inserted as if typed, the user elsewhere: in their order.
    f.later->clear();
    for (const QChar c : QStringLiteral("SUR")) f.later->insert(QString(c));
    EXPECT_EQ(f.later->text(), QStringLiteral("SUR"));
    // A box the program gives the focus to and fills, as a loader does when it
    // disables the box the user typed the key in: not the user's yet.
    f.later->setFocus();
    settle();
    ASSERT_TRUE(f.later->hasFocus());
    f.later->setText(company);
    EXPECT_EQ(f.later->cursorPosition(), 0) << "focused by the program, then filled";
}

} // namespace

#include "fit_test.moc"
