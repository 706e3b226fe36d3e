#include "platform/ui/messages.h"
#include <QApplication>
#include <QMessageBox>

namespace ui {
namespace {

bool boxPresenter(const Message& m)
{
    QMessageBox box(QApplication::activeWindow());
    box.setText(m.text);
    box.setWindowTitle(m.title.isEmpty() ? QStringLiteral(" ") : m.title);
    switch (m.icon) {
    case Icon::Error: box.setIcon(QMessageBox::Critical); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    }
    if (m.icon == Icon::Question) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return true;
}

Presenter& current()
{
    static Presenter p = boxPresenter;
    return p;
}

bool show(Icon icon, const QString& text, const QString& title)
{
    return current()(Message{text, title, icon});
}

} // namespace

void error(const QString& text, const QString& title) { show(Icon::Error, text, title); }
void info(const QString& text, const QString& title) { show(Icon::Information, text, title); }
void warning(const QString& text, const QString& title) { show(Icon::Warning, text, title); }
bool ask(const QString& text, const QString& title) { return show(Icon::Question, text, title); }
void notice(const QString& text) { show(Icon::None, text, QString()); }
void plain(const QString& text, const QString& title) { show(Icon::None, text, title); }

Presenter setPresenter(Presenter p)
{
    Presenter old = current();
    current() = p ? std::move(p) : Presenter(boxPresenter);
    return old;
}

} // namespace ui
