/*
 * Builds and shows message boxes through one replaceable presenter. The public functions differ in
 * the icon and title they put in a Message; show hands it to whatever current() holds, at first
 * boxPresenter, which runs the box from messageBox modally. Only ask passes the answer on to its
 * caller.
 */
#include "platform/ui/messages.h"
#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace ui {

std::unique_ptr<QMessageBox> messageBox(const Message& m, QWidget* parent)
{
    auto box = std::make_unique<QMessageBox>(parent);
    box->setText(m.text);
    box->setWindowTitle(m.title.isEmpty() ? QStringLiteral(" ") : m.title);
    switch (m.icon) {
    case Icon::Error: box->setIcon(QMessageBox::Critical); break;
    case Icon::Information: box->setIcon(QMessageBox::Information); break;
    case Icon::Warning: box->setIcon(QMessageBox::Warning); break;
    case Icon::Question: box->setIcon(QMessageBox::Question); break;
    case Icon::None: box->setIcon(QMessageBox::NoIcon); break;
    }
    if (m.icon == Icon::Question) {
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Enter on an untouched question therefore answers No.
        box->setDefaultButton(QMessageBox::No);
    } else {
        box->setStandardButtons(QMessageBox::Ok);
    }
    // The box sizes itself to its text only; some titles carry what the text
    // does not (a receipt number), so the title bar must show it whole: room
    // for the title in the title bar's bold font and the window buttons.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        QFont bold = box->font();
        bold.setBold(true);
        // A title 90 pixels wide asks for 90 + 160 = 250 pixels.
        const int width = QFontMetrics(bold).horizontalAdvance(m.title) + kTitleBarExtra;
        // A spacer of no height in a new last row, across all columns, widens the box without
        // moving its contents; the grid takes ownership of it.
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    return box;
}

namespace {

bool boxPresenter(const Message& m)
{
    const std::unique_ptr<QMessageBox> box = messageBox(m, QApplication::activeWindow());
    const int answer = box->exec();
    // Boxes with only OK count as true however they are closed; a question is true only for Yes,
    // so closing it with Escape means No.
    return m.icon != Icon::Question || answer == QMessageBox::Yes;
}

Presenter& current()
{
    // Built on first use, so it is ready whichever caller comes first.
    static Presenter p = boxPresenter;
    return p;
}

bool show(Icon icon, const QString& text, const QString& title) { return current()(Message{text, title, icon}); }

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
    // An empty function is swapped for boxPresenter, since show calls current() without checking
    // it.
    current() = p ? std::move(p) : Presenter(boxPresenter);
    return old;
}

} // namespace ui
