#pragma once
// The result grid of the screens. Coordinates are (column, row) as the screens
// give them; with a fixed title row (the default) row 0 is the header and data
// rows start at 1, so rows() counts the title row too. The cells live in a
// model (rows of GridCell), so large lists cost no widget per cell; a fill of
// many rows goes inside a Grid::Batch so the view is told once at its end.
#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>
#include <QTableView>
#include <memory>
#include <vector>

namespace ui {

// What a cell shows besides its text; absent for plain cells.
struct CellFormat {
    Qt::Alignment align; // empty: the column's alignment
    QColor foreground;   // invalid: the view's default
    QColor background;
    QString toolTip;
    signed char check = -1; // -1: no check box; 0 or 1: a box, clear or ticked
};

struct GridCell {
    QString text;
    std::unique_ptr<CellFormat> format;
    CellFormat& fmt()
    {
        if (!format) format = std::make_unique<CellFormat>();
        return *format;
    }
};

// Data rows only (model row 0 is the grid's first data row).
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : cols_; }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Only the check state of a cell with a box can be set from the view.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    void setColumns(int n);
    void setRowCount(int n);
    void removeDataRow(int r);
    // n blank rows before row r (r == rowCount(): at the end), and n rows from r away.
    void insertDataRows(int r, int n);
    void removeDataRows(int r, int n);
    // nullptr when outside the model.
    const GridCell* at(int col, int r) const;
    // Grows the model to hold (col, r).
    GridCell& cellAt(int col, int r);
    void changed(int col, int r);
    void rowChanged(int r);

    QString header(int col) const
    {
        return col >= 0 && col < int(headers_.size()) ? headers_[size_t(col)].text : QString();
    }
    GridCell& headerCell(int col);
    void setColumnAlign(int col, Qt::Alignment a);
    Qt::Alignment columnAlign(int col) const;

    // Inside a batch the model changes freely and the view is reset once at the end.
    void beginBatch();
    void endBatch();

signals:
    // The user ticked or cleared a box (model coordinates).
    void checkToggled(int col, int r, bool checked);

private:
    using Row = std::vector<GridCell>;
    std::vector<Row> rows_;
    std::vector<GridCell> headers_;
    std::vector<Qt::Alignment> colAlign_;
    int cols_ = 0;
    int batch_ = 0;
};

class Grid : public QTableView {
    Q_OBJECT
public:
    explicit Grid(QWidget* parent = nullptr, bool fixedTitleRow = true);

    int fixedRows() const { return fixed_; }
    // Rows including the title row.
    int rows() const { return model_->rowCount() + fixed_; }
    void setRows(int n);
    int cols() const { return model_->columnCount(); }
    void setCols(int n) { model_->setColumns(n); }

    QString cell(int col, int row) const;
    void setCell(int col, int row, const QString& text);
    void setHeaders(const QStringList& titles);
    void setColWidth(int col, int width) { setColumnWidth(col, width); }
    void hideCol(int col) { setColumnHidden(col, true); }

    // Formats; row 0 (the title row) takes only a tool tip.
    void setColAlign(int col, Qt::Alignment a);
    void setCellAlign(int col, int row, Qt::Alignment a);
    Qt::Alignment cellAlign(int col, int row) const;
    void setRowColor(int row, const QColor& c);
    QColor cellColor(int col, int row) const; // invalid when the default
    void setCellBackground(int col, int row, const QColor& c);
    void setRowBackground(int row, const QColor& c);
    QColor cellBackground(int col, int row) const;
    void setCellToolTip(int col, int row, const QString& tip);
    QString cellToolTip(int col, int row) const;
    // Check boxes: a cell shows one once given a state; clearCheckCell takes it away.
    void setCheckCell(int col, int row, bool checked);
    void clearCheckCell(int col, int row);
    bool hasCheck(int col, int row) const;
    bool isChecked(int col, int row) const; // false for a cell without a box

    // Current row in grid coordinates (title row counted); fixedRows() - 1 when none.
    int row() const;
    void setRow(int row);
    // Current column, -1 when none.
    int col() const { return currentIndex().isValid() ? currentIndex().column() : -1; }
    // Makes (col, row) current; a row outside the data clears the current cell.
    void setCurrent(int col, int row);

    // Removes every data row, keeping the titles.
    void clearRows() { setRows(fixed_); }
    // Appends a data row and returns its grid row.
    int addRow(const QStringList& cells = {});
    void removeGridRow(int row);

    GridModel* gridModel() const { return model_; }
    // Whether the column is too narrow for the cell's text, which the view
    // then shows shortened (the model's tooltip then holds it whole).
    bool cutsCell(const QModelIndex& i) const;

    // Scope of a bulk fill: setRows/setCell/addRow inside it notify the view once.
    class Batch {
    public:
        explicit Batch(Grid& g) : m_(g.model_) { m_->beginBatch(); }
        ~Batch() { m_->endBatch(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        GridModel* m_;
    };

signals:
    // Double click or Enter on a data row (grid coordinates).
    void rowChosen(int col, int row);
    // Single click on a data cell (grid coordinates).
    void cellClick(int col, int row);
    // The user ticked or cleared a box (mouse or Space); not emitted for setCheckCell.
    void checkToggled(int col, int row, bool checked);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    GridModel* model_;
    int fixed_;
};

} // namespace ui
