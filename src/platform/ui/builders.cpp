#include "platform/ui/builders.h"
#include "platform/ui/grid.h"
#include "platform/ui/input_rules.h"
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>

namespace ui {
namespace {

class PickOnlyKeys : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        return ui::guarded([&] {
        if (e->type() == QEvent::KeyPress) {
            const QString t = static_cast<QKeyEvent*>(e)->text();
            if (!t.isEmpty() && t[0].isPrint()) return true;
        }
        // Its text cannot be typed in: a click on it opens the list, as on a list without a text.
        if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
            if (auto* combo = qobject_cast<QComboBox*>(o->parent()); combo && combo->lineEdit() == o && combo->isEnabled()) {
                combo->showPopup();
                return true;
            }
        return QObject::eventFilter(o, e);
        }, true);
    }
};

} // namespace

QPushButton* button(QWidget* parent, QAnyStringView name, const QString& text, bool autoDefault)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    if (!autoDefault) b->setAutoDefault(false);
    return b;
}

QLabel* label(QWidget* parent, QAnyStringView name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

QLabel* panelLabel(QWidget* parent, QAnyStringView name)
{
    QLabel* l = label(parent, name);
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumWidth(90);
    return l;
}

QLineEdit* lineEdit(QWidget* parent, QAnyStringView name, bool readOnly)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    if (readOnly) e->setReadOnly(true);
    return e;
}

QLineEdit* lineEdit(QWidget* parent, QAnyStringView name, int maxLength, bool upper)
{
    QLineEdit* e = lineEdit(parent, name);
    e->setMaxLength(maxLength);
    if (upper) upperCase(e);
    return e;
}

QComboBox* comboBox(QWidget* parent, QAnyStringView name, const QStringList& items, int current)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(items);
    if (current != c->currentIndex() && current < c->count()) c->setCurrentIndex(current);
    return c;
}

QComboBox* pickList(QWidget* parent, QAnyStringView name, const QStringList& items)
{
    QComboBox* c = comboBox(parent, name, items);
    pickOnly(c);
    return c;
}

QListWidget* listWidget(QWidget* parent, QAnyStringView name)
{
    auto* l = new QListWidget(parent);
    l->setObjectName(name);
    return l;
}

QDateEdit* dateEdit(QWidget* parent, QAnyStringView name, const QDate& date)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(name);
    d->setCalendarPopup(true);
    if (date.isValid()) d->setDate(date);
    return d;
}

Grid* titledGrid(QWidget* parent, QAnyStringView name, const QStringList& headers)
{
    auto* g = new Grid(parent);
    g->setObjectName(name);
    g->setCols(int(headers.size()));
    g->setHeaders(headers);
    return g;
}

void pickOnly(QComboBox* combo)
{
    auto* f = new PickOnlyKeys(combo);
    combo->installEventFilter(f);
    if (combo->lineEdit()) {
        combo->lineEdit()->setReadOnly(true);
        combo->lineEdit()->installEventFilter(f);
    }
}

} // namespace ui
