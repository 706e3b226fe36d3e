// Every list of every form that takes no typing opens on a click on its text,
// as on its arrow, and stays open for the choice: the click is given to the
// form's window as the mouse gives it.
#include "platform/ui/focus.h"
#include "students/alumnos_fixture.h"
#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QSignalBlocker>

using namespace studenttest;

namespace {

QString name(const QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

bool takesTyping(const QComboBox* c) { return c->isEditable() && !c->lineEdit()->isReadOnly(); }

// Makes a list clickable for the test whatever the form's state (enabled,
// with an entry) and puts it back as it was.
class Clickable {
public:
    explicit Clickable(QComboBox* c) : list_(c)
    {
        for (QWidget* w = c; w && !w->isWindow(); w = w->parentWidget())
            if (w->testAttribute(Qt::WA_Disabled)) disabled_ << w;
        for (QWidget* w : disabled_) w->setEnabled(true);
        if (c->count() == 0) {
            const QSignalBlocker block(c);
            const QString shown = c->currentText();
            c->addItem(QStringLiteral("ENTRADA"));
            if (c->isEditable()) c->setEditText(shown);
            added_ = true;
        }
    }
    ~Clickable()
    {
        list_->hidePopup();
        if (added_) {
            const QSignalBlocker block(list_);
            const QString shown = list_->currentText();
            list_->clear();
            if (list_->isEditable()) list_->setEditText(shown);
        }
        for (QWidget* w : disabled_) w->setEnabled(false);
    }
    Clickable(const Clickable&) = delete;
    Clickable& operator=(const Clickable&) = delete;

private:
    QComboBox* list_;
    QWidgetList disabled_;
    bool added_ = false;
};

class FormLists : public School {
protected:
    testsupport::MessageRecorder msgs;
    testsupport::ModalScript modals;
};

TEST_F(FormLists, EveryPickOnlyListOpensOnAClickOnItsText)
{
    int lists = 0;
    QStringList shut;
    for (QWidget* form : testsupport::programForms()) {
        form->show();
        QCoreApplication::processEvents();
        for (QComboBox* c : form->findChildren<QComboBox*>()) {
            if (c->window() != form || takesTyping(c)) continue;
            const Clickable clickable(c);
            ui::revealAndFocus(c);
            QCoreApplication::processEvents();
            if (!c->isVisibleTo(form)) continue; // a list the form never shows (ids beside names)
            ++lists;
            testsupport::clickList(c);
            if (!c->view()->isVisible()) shut << name(form) + "." + name(c);
        }
        form->hide();
    }
    EXPECT_TRUE(shut.isEmpty()) << "shut after a click on the text: " << shut.join(QStringLiteral(", ")).toStdString();
    EXPECT_GT(lists, 100);
}

} // namespace
