/*
 * Runs a search window described by a SearchDescriptor: an optional text or date filter, a grid of
 * results and an exit button. Each time the program shows the dialog, showList resets the choice
 * and loads the whole list; changes of the filter go through applyFilter, and both end in fill.
 * Choosing a row stores its cells, sets `choice` and accepts the dialog. The caller then reads the
 * result, for instance with loadChosen.
 */
#include "platform/ui/search_dialog.h"
#include "platform/db/column_widths.h"
#include "platform/ui/guard.h"
#include "platform/ui/input_rules.h"
#include <QEvent>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace ui {

namespace {
// The widest of the "table.column"s; 0 when none is known.
int searchFilterWidth(const QStringList& columns)
{
    int widest = 0;
    for (const QString& tc : columns) {
        const qsizetype dot = tc.indexOf(QLatin1Char('.'));
        widest = qMax(widest, db::columnWidth(tc.left(dot), tc.mid(dot + 1)));
    }
    return widest;
}

QString searchStatement(const QString& statement, const QString& where, const QString& order)
{
    QString sql = statement;
    // The WHERE keyword is added here, but `order` is appended as it stands and must bring its own
    // ORDER BY: "SELECT a FROM t", "a LIKE :t" and "ORDER BY a" join into one statement.
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
    if (!order.isEmpty()) sql += QLatin1Char(' ') + order;
    return sql;
}
} // namespace

SearchDialog::SearchDialog(SearchDescriptor descriptor, QWidget* parent) : QDialog(parent), d_(std::move(descriptor))
{
    setObjectName(QString::fromLatin1(d_.window.name));
    setWindowTitle(d_.window.caption);
    setModal(true);
    resize(d_.window.size);
    auto* v = new QVBoxLayout(this);
    if (!d_.window.banner.isEmpty()) {
        banner_ = new QLabel(d_.window.banner, this);
        if (d_.window.namedBanner) banner_->setObjectName(QStringLiteral("lblTitulo"));
        v->addWidget(banner_);
    }
    // Created in the order Tab visits them: the filter, "Salir", the grid.
    const auto quit = [this] {
        // A lambda, because the button has to be created before the grid when there is a filter
        // and after it when there is none.
        exit_ = new QPushButton(QStringLiteral("Salir"), this);
        exit_->setObjectName(QString::fromLatin1(d_.filter.exitName));
        // Push buttons in a QDialog are auto-default; without this, Enter could press "Salir" and
        // close the search.
        exit_->setAutoDefault(false);
        return exit_;
    };
    auto* h = new QHBoxLayout;
    if (d_.filter.kind != SearchFilter::None) {
        h->addWidget(new QLabel(d_.filter.caption, this));
        if (d_.filter.kind == SearchFilter::Date) {
            filterDate_ = new QDateEdit(this);
            filterDate_->setObjectName(QString::fromLatin1(d_.filter.name));
            filterDate_->setCalendarPopup(true);
            filterDate_->setDate(QDate::currentDate());
            h->addWidget(filterDate_, 1);
        } else {
            filterEdit_ = new QLineEdit(this);
            filterEdit_->setObjectName(QString::fromLatin1(d_.filter.name));
            // A filter writes nothing: it follows the widest column it looks in.
            ui::writesNoColumn(filterEdit_);
            // A width of 0 means no known column, and the edit then keeps its own maximum length.
            if (const int width = searchFilterWidth(d_.filter.columns)) filterEdit_->setMaxLength(width);
            if (d_.filter.upperCase) ui::upperCase(filterEdit_);
            h->addWidget(filterEdit_, 1);
        }
        h->addWidget(quit());
        v->addLayout(h);
    }
    grid_ = new Grid(this);
    grid_->setObjectName(QString::fromLatin1(d_.grid.name));
    prepareSearch(grid_, d_.grid.columns);
    v->addWidget(grid_, 1);
    if (d_.filter.kind == SearchFilter::None) {
        h->addStretch(1);
        h->addWidget(quit());
        v->addLayout(h);
    }

    switch (d_.filter.kind) {
    case SearchFilter::Changed:
        // textChanged also fires when the program sets the text; textEdited, in the next case,
        // fires only for a person's edits.
        ui::connect(filterEdit_, &QLineEdit::textChanged, this, &SearchDialog::applyFilter);
        break;
    case SearchFilter::Edited:
        ui::connect(filterEdit_, &QLineEdit::textEdited, this, &SearchDialog::applyFilter);
        break;
    case SearchFilter::KeyUp: filterEdit_->installEventFilter(this); break;
    case SearchFilter::Date:
        // A person's change of the date only.
        ui::connect(filterDate_, &QDateEdit::userDateChanged, this, &SearchDialog::applyFilter);
        break;
    // The edit exists for Own, but nothing here connects it to applyFilter.
    case SearchFilter::Own:
    case SearchFilter::None: break;
    }
    ui::connect(exit_, &QPushButton::clicked, this, &SearchDialog::leave);
    ui::connect(grid_, &Grid::rowChosen, this, &SearchDialog::chooseRow);
}

void SearchDialog::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        // Spontaneous shows come from the window system, such as restoring a minimised window;
        // they keep the current list and filter.
        if (!e->spontaneous()) showList();
    });
}

bool SearchDialog::eventFilter(QObject* o, QEvent* e)
{
    return ui::guarded(
        [&] {
            // The key release is only observed: it still goes on to the base class and the edit.
            if (o == filterEdit_ && e->type() == QEvent::KeyRelease && d_.filter.kind == SearchFilter::KeyUp)
                applyFilter();
            return QDialog::eventFilter(o, e);
        },
        true);
}

QString SearchDialog::listStatement() const
{
    return searchStatement(d_.sql.select, d_.sql.listWhere, d_.sql.listOrder);
}

QString SearchDialog::filterStatement() const
{
    return searchStatement(d_.sql.select, d_.sql.filterWhere, d_.sql.filterOrder);
}

void SearchDialog::showList()
{
    choice = false;
    chosenRow_.clear();
    if (filterEdit_) {
        // Clearing the edit would otherwise run applyFilter for the Changed kind and load the list
        // twice.
        const QSignalBlocker block(filterEdit_);
        filterEdit_->clear();
        filterEdit_->setFocus();
    }
    db::Query& q = d_.query();
    q.sql(listStatement());
    q.open();
    fill(q, false);
}

void SearchDialog::applyFilter()
{
    // A date filter has no filterEdit_ and so skips this branch.
    if (filterEdit_ && filterEdit_->text().isEmpty()) {
        // An emptied filter is the whole list again, still a filtered list.
        db::Query& q = d_.query();
        q.sql(listStatement());
        q.open();
        fill(q, true);
        return;
    }
    db::Query& q = d_.query();
    // The filter's WHERE must use the parameter bound below: ":d" for a date, ":t" for a text.
    q.sql(filterStatement());
    if (filterDate_)
        q.param(":d", filterDate_->date());
    else if (filterEdit_)
        q.param(":t", containsPattern(filterEdit_->text()));
    q.open();
    fill(q, true);
}

void SearchDialog::fill(db::Query& q, bool filtered)
{
    Q_UNUSED(filtered);
    if (d_.grid.blankRow) {
        fillSearch(grid_, q, d_.row);
        return;
    }
    grid_->clearRows();
    // Row 0 is the title row: 3 records make 4 rows, filled from 1 to 3, and an empty result
    // leaves the title row alone.
    grid_->setRows(q.rowCount() + 1);
    for (int r = 1; !q.eof(); q.next(), ++r) {
        const QStringList cells = d_.row(q);
        for (int c = 0; c < cells.size(); ++c) grid_->setCell(c, r, cells[c]);
    }
    q.close();
}

void SearchDialog::chooseRow()
{
    const int r = grid_->row();
    // The title row or the blank row of an empty list is not a choice.
    if (r < 1 || grid_->cell(d_.grid.idColumn, r).isEmpty()) return;
    chosenRow_.clear();
    for (int c = 0; c < grid_->cols(); ++c) chosenRow_ << grid_->cell(c, r);
    // `choice` and chosenRow_ are set before chosen() and accept(), so code run by either already
    // finds the complete choice.
    choice = true;
    chosen(chosenRow_);
    accept();
}

void SearchDialog::leave() { reject(); }

bool loadChosen(const SearchDialog& search, QLineEdit* key)
{
    if (!search.choice) return false;
    {
        // The silent clear makes setText count as a change even if the key already holds the
        // chosen id: going from "12" to "12" directly would emit no textChanged, and listeners
        // would not load the record.
        const QSignalBlocker block(key);
        key->clear();
    }
    key->setText(search.chosenId());
    return true;
}

} // namespace ui
