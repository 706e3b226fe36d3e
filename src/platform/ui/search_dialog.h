#pragma once
// The catalogue search dialog: a title, a filter row ("caption", the filter,
// "Salir") and a grid listing a statement's rows, narrowed by what the filter
// holds. A double click on a row with an id chooses it; the caller reads the
// choice (eleccion, chosenId, chosenRow) once the dialog is closed. Values typed
// by the user reach the statement only as bound parameters.
#include "platform/db/query.h"
#include "platform/ui/grid.h"
#include "platform/ui/search_grid.h"
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSize>
#include <functional>
#include <vector>

namespace ui {

// A grid column: its caption and width (0: the column is there but not seen).
using SearchColumn = CatalogueSearchColumn;

enum class SearchFilter {
    Changed, // a text; the list follows every change of it
    Edited,  // a text; the list follows the user's edits only
    KeyUp,   // a text; the list follows each key released in it
    Date,    // a date; the list follows the user's change of it
    Own,     // a text the dialog itself acts on; the list stays
    None,    // no filter row: the list and "Salir" below it
};

// The window: object name, caption, the title over the filter (empty for
// none), whether that title is found by the name "lblTitulo", and the size.
struct SearchWindow {
    const char* name;
    QString caption;
    QString banner;
    bool namedBanner;
    QSize size;
};

// The filter row: the kind, its caption and name, the "table.column"s the text
// is compared with (it takes at most the widest of them; none: no limit),
// whether what is typed turns to capitals, and the name of "Salir".
struct SearchFilterRow {
    SearchFilter kind;
    QString caption;
    const char* name;
    QStringList columns;
    bool upperCase;
    const char* exitName;
};

// The grid: its name, its columns, the column of the id (a row without a text
// there is not a choice), and whether an empty result shows one blank row.
struct SearchGrid {
    const char* name;
    std::vector<SearchColumn> columns;
    int idColumn;
    bool blankRow;
};

// The list: select, then " WHERE " and the condition when there is one, then
// the order. The filter's condition compares with :t (the typed text as a
// contains-pattern) or :d (the date); an emptied text lists everything.
struct SearchStatement {
    QString select;
    QString listWhere;
    QString listOrder;
    QString filterWhere;
    QString filterOrder;
};

struct SearchDescriptor {
    SearchWindow window;
    SearchFilterRow filter;
    SearchGrid grid;
    SearchStatement sql;
    std::function<QStringList(const db::Query&)> row; // the grid's cells of one result row
    std::function<db::Query&()> query;                // the connection's query the dialog uses
};

class SearchDialog : public QDialog {
    Q_OBJECT
public:
    explicit SearchDialog(SearchDescriptor descriptor, QWidget* parent = nullptr);

    // True when the last showing ended with a row chosen; cleared on every showing.
    bool choice = false;
    QString chosenId() const { return choice ? chosenRow_.value(d_.grid.idColumn) : QString(); }
    const QStringList& chosenRow() const { return chosenRow_; }

    QLabel* banner() const { return banner_; }
    QLineEdit* filterEdit() const { return filterEdit_; }
    QDateEdit* filterDate() const { return filterDate_; }
    QPushButton* exitButton() const { return exit_; }
    Grid* grid() const { return grid_; }

public slots:
    // The whole list, the filter emptied.
    virtual void showList();
    // The list narrowed by the filter.
    void applyFilter();
    // The grid's current row, when it has an id: chosen, and the dialog accepted.
    void chooseRow();
    void leave();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    // Fills the grid from an open query (one row per result, see blankRow) and
    // closes it; filtered tells the two lists apart (the list of the shown
    // dialog, and the one after the filter was touched, even when emptied).
    virtual void fill(db::Query& q, bool filtered);
    virtual QString listStatement() const;
    virtual QString filterStatement() const;
    // A chosen row, before the dialog closes.
    virtual void chosen(const QStringList& row) { Q_UNUSED(row); }

private:
    SearchDescriptor d_;
    QLabel* banner_ = nullptr;
    QLineEdit* filterEdit_ = nullptr;
    QDateEdit* filterDate_ = nullptr;
    QPushButton* exit_ = nullptr;
    Grid* grid_ = nullptr;
    QStringList chosenRow_;
};

// After a showing: the chosen id into a form's key edit, whose change loads that
// row. Cleared first, so that choosing the row already loaded loads it again.
// False, and the edit untouched, when nothing was chosen.
bool loadChosen(const SearchDialog& search, QLineEdit* key);

// The form most catalogue searches share: the title "lblTitulo", the filter
// "Edit1", "btnSalir" and the grid "gridBusqueda".
class CatalogSearch : public SearchDialog {
    Q_OBJECT
public:
    using SearchDialog::SearchDialog;

    QLabel* lblTitulo = banner();
    QLineEdit* Edit1 = filterEdit();
    QPushButton* btnSalir = exitButton();
    Grid* gridBusqueda = grid();

public slots:
    void FormShow() { showList(); }
    void Edit1Change() { applyFilter(); }
    void gridBusquedaDblClick() { chooseRow(); }
    void btnSalirClick() { leave(); }
};

} // namespace ui
