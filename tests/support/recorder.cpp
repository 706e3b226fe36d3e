/*
 * Puts scripted handlers into the program's message and modal hooks, so that dialogs are answered
 * from queues instead of by a person. Each object restores the handler it found, so nested ones
 * must be destroyed in reverse order of creation.
 */
#include "support/recorder.h"
#include <QCoreApplication>

namespace testsupport {

void clickAsUser(QAbstractButton* b)
{
    QMetaObject::invokeMethod(b, &QAbstractButton::click, Qt::QueuedConnection);
    QCoreApplication::processEvents();
}

MessageRecorder::MessageRecorder()
{
    previous_ = ui::setPresenter([this](const ui::Message& m) {
        messages.push_back(m);
        // Only a question uses up an answer: with answers {true}, the first question gets true and
        // the second false.
        if (m.icon != ui::Icon::Question) return true;
        if (answers.empty()) return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    });
}

MessageRecorder::~MessageRecorder() { ui::setPresenter(previous_); }

QStringList MessageRecorder::texts() const
{
    QStringList t;
    for (const auto& m : messages) t << m.text;
    return t;
}

ModalScript::ModalScript()
{
    previous_ = ui::setModalHandler([this](QDialog& d) {
        shown << d.objectName();
        d.setResult(QDialog::Rejected);
        d.show(); // the form's own show logic runs as under exec()
        QCoreApplication::processEvents();
        int r = QDialog::Rejected;
        auto it = actions_.find(d.objectName());
        if (it != actions_.end() && !it->second.empty()) {
            // Taken off the queue before it runs, so that an action showing a form of the same
            // name gets the next one.
            Action a = std::move(it->second.front());
            it->second.pop_front();
            r = a(d);
        } else {
            d.reject();
        }
        if (d.isVisible()) d.hide();
        return r;
    });
}

ModalScript::~ModalScript() { ui::setModalHandler(previous_); }

} // namespace testsupport
