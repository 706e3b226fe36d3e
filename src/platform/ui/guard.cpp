#include "platform/ui/guard.h"
#include "platform/db/error.h"
#include "platform/errors.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include <QApplication>
#include <QBoxLayout>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QtGlobal>

namespace ui {

namespace {

QLayout* layoutHolding(QLayout* l, QWidget* w)
{
    if (!l) return nullptr;
    for (int i = 0; i < l->count(); ++i) {
        QLayoutItem* it = l->itemAt(i);
        if (it->widget() == w) return l;
        if (QLayout* found = layoutHolding(it->layout(), w)) return found;
    }
    return nullptr;
}

QString labelText(QLayoutItem* it)
{
    auto* l = it ? qobject_cast<QLabel*>(it->widget()) : nullptr;
    return l ? l->text() : QString();
}

// The caption a user reads for a field: the label that names it as its buddy,
// else the label before it on its row of the layout.
QString captionOf(QLineEdit* field)
{
    QString text;
    for (QLabel* l : field->window()->findChildren<QLabel*>())
        if (l->buddy() == field) text = l->text();
    QLayout* holder =
        text.isEmpty() && field->parentWidget() ? layoutHolding(field->parentWidget()->layout(), field) : nullptr;
    if (auto* form = qobject_cast<QFormLayout*>(holder)) {
        if (auto* l = qobject_cast<QLabel*>(form->labelForField(field))) text = l->text();
    } else if (auto* grid = qobject_cast<QGridLayout*>(holder)) {
        int row = 0, col = 0, rows = 0, cols = 0;
        grid->getItemPosition(grid->indexOf(field), &row, &col, &rows, &cols);
        if (col > 0) text = labelText(grid->itemAtPosition(row, col - 1));
    } else if (auto* box = qobject_cast<QBoxLayout*>(holder)) {
        if (const int i = box->indexOf(field); i > 0) text = labelText(box->itemAt(i - 1));
    }
    text.remove(QLatin1Char('&'));
    while (text.endsWith(QLatin1Char(':')) || text.endsWith(QLatin1Char(' '))) text.chop(1);
    return text.trimmed();
}

struct Shown {
    QString text;
    QString title = QStringLiteral("Aulario");
};

// A text too long for its column, refused by the server, names the caption of
// the edit that writes that column on a shown form (the active one first), as
// the user knows the field; the column's own name otherwise. A form that gives
// its refusals a title of its own (kRefusalTitleProperty) titles this one too.
Shown withCaption(const std::exception_ptr& e, QString text)
{
    try {
        std::rethrow_exception(e);
    } catch (const db::Error& err) {
        if (err.code() != 1406) return {text};
    } catch (...) {
        return {text};
    }
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]+)\""));
    const QString column = quoted.match(text).captured(1);
    if (column.isEmpty()) return {text};
    QWidgetList windows{QApplication::activeModalWidget(), QApplication::activeWindow()};
    windows += QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (!w || !w->isVisible()) continue;
        for (QLineEdit* edit : w->findChildren<QLineEdit*>())
            if (edit->property(kColumnProperty).toString().section(QLatin1Char('.'), 1) == column)
                if (const QString caption = captionOf(edit); !caption.isEmpty()) {
                    Shown s{text.replace(QLatin1Char('"') + column + QLatin1Char('"'),
                                         QLatin1Char('"') + caption + QLatin1Char('"'))};
                    if (const QString title = w->property(kRefusalTitleProperty).toString(); !title.isEmpty())
                        s.title = title;
                    return s;
                }
    }
    return {text};
}

} // namespace

void showError(const std::exception_ptr& e) noexcept
{
    try {
        qWarning("error shown to the user: %s", qUtf8Printable(errors::detail(e)));
        const Shown s = withCaption(e, errors::userText(e));
        ui::error(s.text, s.title);
    } catch (...) {
        // Showing the error failed too (no memory): the handler still ends here.
    }
}

} // namespace ui
