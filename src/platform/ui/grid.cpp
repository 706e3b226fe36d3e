#include "platform/ui/grid.h"
#include <QHeaderView>
#include <QKeyEvent>

namespace ui {

Grid::Grid(QWidget* parent, bool fixedTitleRow) : QTableWidget(parent), fixed_(fixedTitleRow ? 1 : 0)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->setVisible(false);
    horizontalHeader()->setVisible(fixed_ == 1);
    connect(this, &QTableWidget::cellDoubleClicked, this,
            [this](int r, int c) { emit rowChosen(c, r + fixed_); });
}

void Grid::setRows(int n)
{
    setRowCount(qMax(0, n - fixed_));
}

QString Grid::cell(int col, int row) const
{
    if (row < fixed_) {
        const QTableWidgetItem* h = horizontalHeaderItem(col);
        return h ? h->text() : QString();
    }
    const QTableWidgetItem* it = item(row - fixed_, col);
    return it ? it->text() : QString();
}

void Grid::setCell(int col, int row, const QString& text)
{
    if (col >= columnCount()) setColumnCount(col + 1);
    if (row < fixed_) {
        QTableWidgetItem* h = horizontalHeaderItem(col);
        if (!h) setHorizontalHeaderItem(col, h = new QTableWidgetItem);
        h->setText(text);
        return;
    }
    if (row - fixed_ >= rowCount()) setRowCount(row - fixed_ + 1);
    QTableWidgetItem* it = item(row - fixed_, col);
    if (!it) setItem(row - fixed_, col, it = new QTableWidgetItem);
    it->setText(text);
}

void Grid::setHeaders(const QStringList& titles)
{
    if (columnCount() < titles.size()) setColumnCount(int(titles.size()));
    for (int c = 0; c < titles.size(); ++c) setCell(c, 0, titles[c]);
}

int Grid::row() const
{
    const int r = currentRow();
    return r < 0 ? fixed_ - 1 : r + fixed_;
}

void Grid::setRow(int row)
{
    if (row - fixed_ >= 0 && row - fixed_ < rowCount())
        setCurrentCell(row - fixed_, qMax(0, currentColumn()));
}

int Grid::addRow(const QStringList& cells)
{
    const int r = rows();
    setRows(r + 1);
    for (int c = 0; c < cells.size(); ++c) setCell(c, r, cells[c]);
    return r;
}

void Grid::removeGridRow(int row)
{
    if (row >= fixed_) removeRow(row - fixed_);
}

void Grid::keyPressEvent(QKeyEvent* e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && currentRow() >= 0) {
        emit rowChosen(currentColumn(), row());
        return;
    }
    QTableWidget::keyPressEvent(e);
}

} // namespace ui
