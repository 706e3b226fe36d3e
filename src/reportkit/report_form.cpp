/*
 * Supplies the frame of the report dialogs, the flow that prints from them and the helpers for
 * their lists and dates. A form stacks strip, filter panel, body and buttons, and addFilter()
 * appends rows to the panel. A PrintRun goes with one print: check() validates the choices,
 * statement() and open() read the data, preview() shows the layouts, and its destructor closes the
 * queries and hides the waiting panel. The list helpers block signals while they refill, so code
 * changes do not look like choices.
 */
#include "reportkit/report_form.h"
#include "platform/ui/grid.h"
#include "platform/ui/messages.h"
#include "reportkit/previous_cycle.h"
#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QShowEvent>
#include <QSignalBlocker>
#include <algorithm>

namespace reports {

// ---- the form

ReportForm::ReportForm(const QString& instanceName, const QString& caption, const QString& strip, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(instanceName);
    setWindowTitle(caption);
    setModal(true);

    auto* main = new QVBoxLayout(this);
    Shader1 = new QLabel(strip, this);
    Shader1->setObjectName(QStringLiteral("Shader1"));
    Shader1->setMinimumHeight(32);
    Shader1->setStyleSheet(
        QStringLiteral("QLabel { color: white; font-weight: bold; font-size: 14px;"
                       " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1f3c73, stop:1 #6f8fc9); }"));
    // The strip's leading blanks set its caption in; as much room stays at its
    // right, so a form as wide as its strip does not end at the last letter.
    QFont stripFont = Shader1->font();
    // The size and weight repeat those of the style sheet above, so that the blanks are measured
    // as they are drawn.
    stripFont.setPixelSize(14);
    stripFont.setBold(true);
    qsizetype lead = 0;
    while (lead < strip.size() && strip.at(lead) == u' ') ++lead;
    // A strip with four leading blanks gets the width of four blanks at its right; one with none
    // still gets 8 pixels.
    Shader1->setContentsMargins(0, 0, std::max(8, QFontMetrics(stripFont).horizontalAdvance(strip.left(lead))), 0);
    main->addWidget(Shader1);

    panelFiltros = new QWidget(this);
    panelFiltros->setObjectName(QStringLiteral("panelFiltros"));
    filters_ = new QGridLayout(panelFiltros);
    filters_->setColumnStretch(1, 1);
    main->addWidget(panelFiltros);

    body_ = new QVBoxLayout;
    main->addLayout(body_, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnImprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    // Push buttons in a QDialog are auto-default, so Enter in a filter could otherwise press one.
    btnImprimir->setAutoDefault(false);
    btnSalir = new QPushButton(QStringLiteral("Salir"), this);
    btnSalir->setObjectName(QStringLiteral("btnSalir"));
    btnSalir->setAutoDefault(false);
    buttons->addWidget(btnImprimir);
    buttons->addWidget(btnSalir);
    main->addLayout(buttons);
    ui::connect(btnSalir, &QPushButton::clicked, this, &ReportForm::btnSalirClick);
}

QLabel* ReportForm::addFilter(const QString& caption, QWidget* control)
{
    // An empty QGridLayout already reports one row, so the first filter goes to row 1 and each
    // later one below the last. With an empty caption there is no label and the result is null.
    const int row = filters_->rowCount();
    QLabel* label = nullptr;
    if (!caption.isEmpty()) {
        label = new QLabel(caption, panelFiltros);
        label->setBuddy(control);
        filters_->addWidget(label, row, 0);
    }
    control->setParent(panelFiltros);
    filters_->addWidget(control, row, 1);
    return label;
}

void ReportForm::addFilterRow(QWidget* control)
{
    control->setParent(panelFiltros);
    // Spans the label and the control columns.
    filters_->addWidget(control, filters_->rowCount(), 0, 1, 2);
}

void ReportForm::addWaitingPanel()
{
    // A second call keeps the existing panel. It is in no layout, so it floats over the form and
    // setWaiting() and resizeEvent() place it by hand.
    if (panelEspera) return;
    panelEspera = new QFrame(this);
    panelEspera->setObjectName(QStringLiteral("panelEspera"));
    panelEspera->setFrameShape(QFrame::Panel);
    panelEspera->setFrameShadow(QFrame::Raised);
    panelEspera->setAutoFillBackground(true);
    auto* v = new QVBoxLayout(panelEspera);
    auto* title = new QLabel(kWaitTitle, panelEspera);
    title->setObjectName(QStringLiteral("lblEsperaTitulo"));
    title->setStyleSheet(
        QStringLiteral("QLabel { color: white; background: #1f3c73; font-weight: bold; padding: 2px; }"));
    lblEspera = new QLabel(kWaitText, panelEspera);
    lblEspera->setObjectName(QStringLiteral("lblEspera"));
    lblEspera->setAlignment(Qt::AlignCenter);
    v->addWidget(title);
    v->addWidget(lblEspera, 1);
    panelEspera->resize(320, 90);
    panelEspera->hide();
}

void ReportForm::setWaiting(bool on)
{
    // A form that never called addWaitingPanel() has no panel, so print runs can call this on any
    // form.
    if (!panelEspera) return;
    if (on) {
        panelEspera->move((width() - panelEspera->width()) / 2, (height() - panelEspera->height()) / 2);
        panelEspera->raise();
        panelEspera->show();
        // Painted before the layout runs, which holds the thread.
        panelEspera->repaint();
    } else {
        panelEspera->hide();
    }
}

void ReportForm::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        // Spontaneous show events come from the window system, for instance when a minimised
        // window is restored. Skipping them keeps the person's filters, which FormShow() may
        // reset.
        if (!e->spontaneous()) FormShow();
    });
}

void ReportForm::resizeEvent(QResizeEvent* e)
{
    ui::guarded([&] {
        QDialog::resizeEvent(e);
        if (waiting()) panelEspera->move((width() - panelEspera->width()) / 2, (height() - panelEspera->height()) / 2);
    });
}

// ---- the print flow

EmptyResult EmptyResult::notice(const QString& text)
{
    EmptyResult r;
    r.text = text;
    // A plain notice is shown by open() with its text alone, so it carries no title.
    r.title.clear();
    r.plainNotice = true;
    return r;
}

EmptyResult EmptyResult::focusing(QWidget* control)
{
    // Text and title keep their defaults; open() moves the focus to this control once the message
    // is closed.
    EmptyResult r;
    r.focus = control;
    return r;
}

PrintRun::PrintRun(ReportForm& form) : form_(form) { }

PrintRun::~PrintRun()
{
    // Runs however the print ends, including an early return after check() or open() fails, or an
    // exception.
    finish();
    form_.setWaiting(false);
}

void PrintRun::finish()
{
    for (db::Query* q : queries_) q->close();
    // Emptying the list lets finish() be called early: the destructor's call then finds nothing
    // left to close.
    queries_.clear();
}

bool PrintRun::check(bool ok, QWidget* control, const QString& message, const QString& title)
{
    if (ok) return true;
    ui::error(message, title);
    // The focus moves after the message, so the person comes back to the control that needs
    // correcting. A null control leaves it where it was.
    if (control) control->setFocus(Qt::OtherFocusReason);
    return false;
}

db::Query& PrintRun::use(db::Query& q)
{
    // A query used for several statements is listed once. The list holds plain pointers, so a
    // query must outlive the run or its finish().
    if (std::find(queries_.begin(), queries_.end(), &q) == queries_.end()) queries_.push_back(&q);
    return q;
}

db::Query& PrintRun::statement(db::Query& q, const QString& sql)
{
    // Registered before the text is set, so the query gets closed even if a later step fails.
    use(q).sql(sql);
    return q;
}

bool PrintRun::open(db::Query& q, const EmptyResult& empty)
{
    use(q).open();
    // On true the query stays open for the layout to read, until finish(). On false it is already
    // closed and the person has been told, so the caller just returns.
    if (q.rowCount() >= 1) return true;
    q.close();
    if (empty.plainNotice)
        ui::notice(empty.text);
    else
        ui::error(empty.text, empty.title);
    if (empty.focus) empty.focus->setFocus(Qt::OtherFocusReason);
    return false;
}

void PrintRun::preview(const report::Layout& layout, report::Zoom zoom)
{
    preview(std::vector<const report::Layout*>{&layout}, zoom);
}

void PrintRun::preview(const std::vector<const report::Layout*>& layouts, report::Zoom zoom)
{
    // The panel is painted before the LayoutRun is built, as that work may hold the thread. If it
    // throws, the destructor hides the panel.
    form_.setWaiting(true);
    report::LayoutRun run(layouts);
    report::preview(run, zoom, &form_);
    form_.setWaiting(false);
}

// ---- radio groups

RadioGroup::RadioGroup(const QString& objectName, const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent)
{
    setObjectName(objectName);
    auto* v = new QVBoxLayout(this);
    group_ = new QButtonGroup(this);
    QButtonGroup* group = group_;
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items.at(i), this);
        b->setObjectName(objectName + QString::number(i));
        v->addWidget(b);
        // The button's id is its position, so idClicked passes on the same number that itemIndex()
        // returns.
        group->addButton(b, i);
        buttons_.push_back(b);
    }
    // clicked comes from a person (or click()), never from setChecked.
    ui::connect(group, &QButtonGroup::idClicked, this, &RadioGroup::clicked);
}

int RadioGroup::itemIndex() const
{
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i]->isChecked()) return int(i);
    return -1;
}

void RadioGroup::setItemIndex(int index)
{
    // An exclusive group keeps one button checked; it lets go only while it
    // is not exclusive.
    group_->setExclusive(false);
    // An index that matches no button, such as -1, leaves all of them unchecked. Blocked signals
    // keep listeners from taking this for a click.
    for (size_t i = 0; i < buttons_.size(); ++i) {
        const QSignalBlocker block(buttons_[i]);
        buttons_[i]->setChecked(int(i) == index);
    }
    group_->setExclusive(true);
}

// ---- lists

namespace {

// Swallows key presses and releases on a combo box, so that typing letters or using plain arrows
// does not change the choice unseen. Keys that open the list or move the focus pass through, as do
// all other events. The filter sits on the combo box alone; the opened list is a separate widget
// and keeps its keys.
class DiscardTyping : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        return ui::guarded(
            [&] {
                if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return QObject::eventFilter(o, e);
                const auto* k = static_cast<QKeyEvent*>(e);
                const bool opensList =
                    k->key() == Qt::Key_F4
                    || ((k->modifiers() & Qt::AltModifier) && (k->key() == Qt::Key_Down || k->key() == Qt::Key_Up));
                const bool movesFocus = k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab;
                // False lets the combo box handle the key; true ends the event here.
                if (opensList || movesFocus) return false;
                return true;
            },
            true);
    }
};

} // namespace

void pickOnly(QComboBox* list, const QString& placeholder)
{
    list->setEditable(false);
    // A null string, unlike an empty one, leaves the list's present placeholder alone.
    if (!placeholder.isNull()) list->setPlaceholderText(placeholder);
    // The list is the filter's parent, so the two are destroyed together. Each call adds another
    // filter, so one call per list is enough.
    list->installEventFilter(new DiscardTyping(list));
}

void clearChoice(QComboBox* list)
{
    const QSignalBlocker block(list);
    list->setCurrentIndex(-1);
}

void setItems(QComboBox* list, const QStringList& items)
{
    const QSignalBlocker block(list);
    list->clear();
    list->addItems(items);
    // Adding items to an empty combo box can select the first one, so the choice is cleared last.
    list->setCurrentIndex(-1);
}

QStringList columnTexts(db::Query& q, const QString& sql, const QString& column)
{
    q.sql(sql);
    q.open();
    QStringList items;
    for (; !q.eof(); q.next()) items << q.field(column).str();
    // Closed before returning, so the caller may use the same query for its next statement.
    q.close();
    return items;
}

QDateEdit* datePicker(const QString& objectName, QWidget* parent)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(objectName);
    d->setCalendarPopup(true);
    today(d);
    return d;
}

void today(QDateEdit* picker)
{
    // Listeners to dateChanged are not told, as the person has not picked a date.
    const QSignalBlocker block(picker);
    picker->setDate(QDate::currentDate());
}

void fillCycleList(QComboBox* list, db::Query& q4)
{
    // The placeholder goes in at index 0 and the cycles follow newest first; previousCycle()
    // depends on both.
    QStringList items{kChooseCycle};
    q4.sql(QStringLiteral("select * from cat_ciclos order by ciclo DESC"));
    q4.open();
    for (; !q4.eof(); q4.next()) items << q4.field(QStringLiteral("ciclo")).str();
    q4.close();
    const QSignalBlocker block(list);
    list->clear();
    list->addItems(items);
    list->setCurrentIndex(0);
}

bool cycleAndPrevious(QComboBox* list, const QString& title, QString* cycle, QString* previous)
{
    QStringList items;
    // The items are read back from the list itself, so the order on screen decides which cycle is
    // the previous one.
    for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
    const CycleChoice c = previousCycle(items, list->currentIndex());
    if (c.outcome != CycleChoice::Outcome::Chosen) {
        ui::error(c.refusal(), title);
        list->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // Either pointer may be null when the caller does not need that text. After a refusal neither
    // is written.
    if (cycle) *cycle = c.cycle;
    if (previous) *previous = c.previous;
    return true;
}

std::shared_ptr<report::Table> gridRows(const ui::Grid& grid, const QStringList& columns)
{
    auto t = std::make_shared<report::Table>(columns);
    // The grid's fixed rows hold headings and are skipped: with 1 fixed row of 4, rows 1 to 3 are
    // copied.
    for (int r = grid.fixedRows(); r < grid.rows(); ++r) {
        std::vector<report::CellText> cells;
        cells.reserve(size_t(columns.size()));
        // Columns match by position: the first name takes grid column 0, whatever that column's
        // heading says. The texts are copied, so later edits in the grid do not reach the table.
        for (int c = 0; c < columns.size(); ++c) cells.push_back(grid.cell(c, r));
        t->add(std::move(cells));
    }
    return t;
}

} // namespace reports
