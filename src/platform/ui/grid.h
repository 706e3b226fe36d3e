#pragma once
// The result grid of the screens. Coordinates are (column, row) as the screens
// give them; with a fixed title row (the default) row 0 is the header and data
// rows start at 1, so rowCount() counts the title row too.
#include <QStringList>
#include <QTableWidget>

namespace ui {

class Grid : public QTableWidget {
    Q_OBJECT
public:
    explicit Grid(QWidget* parent = nullptr, bool fixedTitleRow = true);

    int fixedRows() const { return fixed_; }
    // Rows including the title row.
    int rows() const { return rowCount() + fixed_; }
    void setRows(int n);
    int cols() const { return columnCount(); }
    void setCols(int n) { setColumnCount(n); }

    QString cell(int col, int row) const;
    void setCell(int col, int row, const QString& text);
    void setHeaders(const QStringList& titles);
    void setColWidth(int col, int width) { setColumnWidth(col, width); }
    void hideCol(int col) { setColumnHidden(col, true); }

    // Current row in grid coordinates (title row counted); fixedRows() - 1 when none.
    int row() const;
    void setRow(int row);

    // Removes every data row, keeping the titles.
    void clearRows() { setRows(fixed_); }
    // Appends a data row and returns its grid row.
    int addRow(const QStringList& cells = {});
    void removeGridRow(int row);

signals:
    // Double click or Enter on a data row (grid coordinates).
    void rowChosen(int col, int row);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    int fixed_;
};

} // namespace ui
