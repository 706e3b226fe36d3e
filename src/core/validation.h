#pragma once
// Field checks of the catalogue screens as a table: the first rule that fails
// shows its message (through the screen's own box) and takes the focus to its field.
#include <QLineEdit>
#include <QString>
#include <functional>
#include <initializer_list>

namespace core {

struct FieldRule {
    bool failure;
    const char* messageText; // UTF-8
    QWidget* field;          // nullptr: no field to focus
};

// True when every rule passes.
bool passesRules(std::initializer_list<FieldRule> rules, const std::function<void(const QString&)>& display);

// Empty once leading and trailing blanks are removed.
inline bool isBlank(const QString& t) { return t.trimmed().isEmpty(); }
inline bool isBlank(const QLineEdit* e) { return isBlank(e->text()); }

} // namespace core
