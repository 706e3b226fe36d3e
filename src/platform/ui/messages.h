#pragma once
// The only way the program shows a message box. Tests replace the presenter to
// record each message (text, title, icon) and to answer questions from a script.
// Every screen that shows messages also starts its handlers guarded (guard.h).
#include "platform/ui/guard.h"
#include <QString>
#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

namespace ui {

enum class Icon { None, Error, Information, Warning, Question };

struct Message {
    QString text;
    QString title;
    Icon icon = Icon::None;
};

void error(const QString& text, const QString& title = QString());
void info(const QString& text, const QString& title = QString());
void warning(const QString& text, const QString& title = QString());
// Yes/no question; true for yes.
bool ask(const QString& text, const QString& title = QString());
// A plain notice: no title, no icon, OK.
void notice(const QString& text);
// A titled box without icon, OK.
void plain(const QString& text, const QString& title);

// Shows the message and answers it (true = yes/OK). Installed by tests; the
// default presenter uses QMessageBox.
using Presenter = std::function<bool(const Message&)>;
Presenter setPresenter(Presenter p); // returns the previous one; empty restores the default

// The box the default presenter shows: Spanish standard buttons (from the
// application's translations), wide enough for its whole title.
std::unique_ptr<QMessageBox> messageBox(const Message& m, QWidget* parent = nullptr);
// Room the title bar takes besides the title (window buttons, margins), in pixels.
inline constexpr int kTitleBarExtra = 160;

} // namespace ui
