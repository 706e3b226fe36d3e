#pragma once
// Test stand-ins for what a person does with the program's dialogs: every
// message is recorded (text, title, icon) and questions are answered from a
// script; modal forms are handed to a handler instead of blocking.
#include "platform/ui/messages.h"
#include "platform/ui/modal.h"
#include <QAbstractButton>
#include <QDialog>
#include <deque>
#include <functional>
#include <map>
#include <vector>

namespace testsupport {

// A click through the event loop, as a person's: an exception of the handler
// ends in the application's error box instead of the test.
void clickAsUser(QAbstractButton* b);

class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    std::vector<ui::Message> messages;
    std::deque<bool> answers; // answers to questions, in order; "no" when empty
    bool last(const QString& text) const { return !messages.empty() && messages.back().text == text; }
    QStringList texts() const;
    void clear() { messages.clear(); }

private:
    ui::Presenter previous_;
};

// Acts on the forms shown modally: by objectName of the form, in order of
// showing. A form without a handler is rejected at once.
class ModalScript {
public:
    ModalScript();
    ~ModalScript();
    using Action = std::function<int(QDialog&)>;
    void on(const QString& formName, Action a) { actions_[formName].push_back(std::move(a)); }
    QStringList shown; // objectNames of the forms shown, in order

private:
    std::map<QString, std::deque<Action>> actions_;
    ui::ModalHandler previous_;
};

} // namespace testsupport
