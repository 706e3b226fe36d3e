// The lists that take no typing, clicked as a person clicks: on the text a
// click opens the list and leaves it open for the choice, as on the arrow; a
// disabled list stays shut. A list showing a prompt drops below its text: a
// second click there closes it again, as a second click on the arrow does.
#include "platform/ui/builders.h"
#include "support/widgets.h"
#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

namespace {

TEST(PickOnlyLists, AClickOnTheTextOpensTheListAndASecondClickClosesIt)
{
    struct Case {
        const char* name;
        std::function<QComboBox*(QWidget*)> make;
        bool dropsBelow;
    };
    const Case cases[] = {
        {"a list with a prompt",
         [](QWidget* p) {
             QComboBox* c = ui::promptList(p, "list");
             c->addItems({QStringLiteral("Enero"), QStringLiteral("Febrero")});
             ui::showText(c, QStringLiteral("Seleccionar un mes"));
             return c;
         },
         true},
        {"a list without a text of its own",
         [](QWidget* p) {
             return ui::pickList(p, "list", {QStringLiteral("Enero"), QStringLiteral("Febrero")});
         },
         false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        QDialog form;
        auto* v = new QVBoxLayout(&form);
        QComboBox* c = k.make(&form);
        v->addWidget(c);
        v->addStretch(1);
        form.resize(300, 300);
        form.show();
        QCoreApplication::processEvents();
        const QString shown = c->currentText();

        testsupport::clickList(c);
        EXPECT_TRUE(c->view()->isVisible()) << "open after the click on the text";
        if (k.dropsBelow) {
            testsupport::clickList(c);
            EXPECT_FALSE(c->view()->isVisible()) << "closed by a second click";
            testsupport::clickList(c, true);
            EXPECT_TRUE(c->view()->isVisible()) << "open after the click on the arrow";
            testsupport::clickList(c, true);
            EXPECT_FALSE(c->view()->isVisible()) << "closed by a second click on the arrow";
        } else {
            c->hidePopup();
            testsupport::clickList(c, true);
            EXPECT_TRUE(c->view()->isVisible()) << "open after the click on the arrow";
        }
        c->hidePopup();

        QKeyEvent x(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QCoreApplication::sendEvent(c->lineEdit() ? static_cast<QObject*>(c->lineEdit()) : c, &x);
        EXPECT_EQ(c->currentText(), shown) << "a typed key changes nothing";

        c->setEnabled(false);
        testsupport::clickList(c);
        EXPECT_FALSE(c->view()->isVisible()) << "a disabled list stays shut";
    }
}

} // namespace
