/*
 * Makes the named controls of the screens: a builder creates the widget under the given parent,
 * which owns it, applies the shared settings and hands it back for the caller to place. The
 * drop-down lists build on comboBox(); pickList() and promptList() add a PickOnlyKeys filter
 * through pickOnly(), and showText() serves the editable lists of promptList(). PanelShown keeps a
 * panel, such as the one from curpWaitPanel(), on screen for the length of a scope.
 */
#include "platform/ui/builders.h"
#include "platform/ui/grid.h"
#include "platform/ui/input_rules.h"
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <optional>
#include <utility>

namespace ui {
namespace {

// Event filter that lets a combo box be chosen from but not typed in. The combo is its parent and
// deletes it. The line edit is looked up once, in the constructor, so the combo must be made
// editable beforehand.
class PickOnlyKeys : public QObject {
public:
    explicit PickOnlyKeys(QComboBox* combo) : QObject(combo), combo_(combo)
    {
        combo->installEventFilter(this);
        if (QLineEdit* text = combo->lineEdit()) {
            text->setReadOnly(true);
            text->installEventFilter(this);
            // The frame of the shown list: a press outside its rows lands there and closes it.
            combo->view()->parentWidget()->installEventFilter(this);
        }
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        return ui::guarded(
            [&] {
                if (e->type() == QEvent::KeyPress) {
                    // Space is printable and is swallowed too. Arrows carry no text, and Enter and
                    // Tab carry control characters, so they pass on.
                    const QString t = static_cast<QKeyEvent*>(e)->text();
                    if (!t.isEmpty() && t[0].isPrint()) return true;
                }
                if (e->type() == QEvent::MouseButtonPress && o != combo_ && o != combo_->lineEdit())
                    closingPress_ = static_cast<QMouseEvent*>(e)->timestamp();
                const bool mouse = e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick
                                   || e->type() == QEvent::MouseButtonRelease;
                if (mouse && o == combo_->lineEdit() && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
                    return textClicked(*static_cast<QMouseEvent*>(e));
                return QObject::eventFilter(o, e);
            },
            true);
    }

private:
    // Its text cannot be typed in: a click on it opens the list, as on a list
    // without a text. The list opens at the release: shown at the press, it
    // would take the release of the same click outside its rows and close.
    bool textClicked(const QMouseEvent& m)
    {
        // A double click stands for the second press and counts as one. If a press at time 5000
        // closed the list, the text gets 5000 again and pressed_ becomes false; a later press at
        // 5400 sets it, and its release opens the list. While closingPress_ is empty it differs
        // from every time.
        if (m.type() != QEvent::MouseButtonRelease) {
            // The press that closed the shown list comes again to the text: it only closes, as on the arrow.
            pressed_ = m.timestamp() != closingPress_;
            return true;
        }
        // Clearing pressed_ here means a release without a press of its own opens nothing.
        if (std::exchange(pressed_, false) && combo_->isEnabled()) combo_->showPopup();
        return true;
    }

    QComboBox* combo_;
    bool pressed_ = false;
    std::optional<quint64> closingPress_; // the time of the press that closed the shown list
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

// `upper` has no default: with maxLength alone the call would go to the overload above, turn the
// number into a bool and make the box read-only.
QLineEdit* lineEdit(QWidget* parent, QAnyStringView name, int maxLength, bool upper)
{
    QLineEdit* e = lineEdit(parent, name);
    e->setMaxLength(maxLength);
    if (upper) upperCase(e);
    return e;
}

// The row has no parent yet, so the caller must add it to a layout. Each `button` pointer is
// written through and must not be null.
QHBoxLayout* buttonRow(QWidget* parent, std::initializer_list<RowButton> buttons)
{
    auto* row = new QHBoxLayout;
    for (const RowButton& b : buttons) {
        *b.button = button(parent, b.name, b.text);
        row->addWidget(*b.button);
    }
    return row;
}

QCheckBox* checkBox(QWidget* parent, QAnyStringView name, const QString& text)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(name);
    return c;
}

QWidget* radioPair(QWidget* parent, QRadioButton*& a, QAnyStringView nameA, const QString& textA, QRadioButton*& b,
                   QAnyStringView nameB, const QString& textB)
{
    auto* w = new QWidget(parent);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    a = new QRadioButton(textA, w);
    a->setObjectName(nameA);
    b = new QRadioButton(textB, w);
    b->setObjectName(nameB);
    h->addWidget(a);
    h->addWidget(b);
    h->addStretch();
    return w;
}

QComboBox* comboBox(QWidget* parent, QAnyStringView name, const QStringList& items, int current)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(items);
    // Qt has already chosen entry 0 when entries were added. A `current` past the end is ignored,
    // so an empty list with the default 0 stays at -1.
    if (current != c->currentIndex() && current < c->count()) c->setCurrentIndex(current);
    return c;
}

QComboBox* pickList(QWidget* parent, QAnyStringView name, const QStringList& items)
{
    QComboBox* c = comboBox(parent, name, items);
    pickOnly(c);
    return c;
}

QComboBox* promptList(QWidget* parent, QAnyStringView name)
{
    QComboBox* c = comboBox(parent, name);
    // Only an editable list can show a text that is not an entry. This comes before pickOnly(),
    // which needs the line edit to exist.
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    pickOnly(c);
    return c;
}

void showText(QComboBox* combo, const QString& text)
{
    const QSignalBlocker block(combo);
    // Dropping the choice also clears the shown text, so the new text is set after it.
    combo->setCurrentIndex(-1);
    combo->setEditText(text);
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

void pickOnly(QComboBox* combo) { new PickOnlyKeys(combo); }

void uncheck(QRadioButton* button)
{
    // Qt refuses to uncheck the checked button of an exclusive set, so exclusiveness is turned off
    // for the moment and then put back as it was.
    const bool exclusive = button->autoExclusive();
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(exclusive);
}

QWidget* curpWaitPanel(QWidget* parent, QAnyStringView name, int x, int y)
{
    auto* p = new QGroupBox(QStringLiteral("Mensaje de espera"), parent);
    p->setObjectName(name);
    auto* v = new QVBoxLayout(p);
    v->addWidget(new QLabel(QStringLiteral("Buscando CURP, favor de esperar..."), p));
    // The panel lies over the form at a fixed place: without a filled background the controls
    // beneath would show through. hide() keeps it from appearing along with its parent.
    p->setAutoFillBackground(true);
    p->setGeometry(x, y, 320, 90);
    p->hide();
    return p;
}

PanelShown::PanelShown(QWidget* panel) : panel_(panel)
{
    panel_->show();
    panel_->raise();
    // Draws at once; a request that then holds up the event loop would otherwise leave the panel
    // undrawn.
    panel_->repaint();
}

// Runs also when an exception leaves the scope; the panel must still exist then.
PanelShown::~PanelShown() { panel_->hide(); }

} // namespace ui
