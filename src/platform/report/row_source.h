#pragma once
// The rows a report prints: named columns, rows of text cells that may be NULL.
// The engine reads rows by index; a source must stay alive and unchanged while
// a layout runs. Column names compare without regard to case.
#include "platform/money.h"
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace report {

using CellText = std::optional<QString>; // std::nullopt is a database NULL

class RowSource {
public:
    virtual ~RowSource() = default;
    virtual int columnCount() const = 0;
    virtual QString columnName(int i) const = 0;
    virtual int rowCount() const = 0;
    virtual CellText value(int row, int column) const = 0;
    // Called before the bands of a row print, so that a source backed by a
    // cursor (a db::Query) has that row current for the bands' callbacks.
    virtual void moveTo(int /*row*/) const { }

    // Index of a column, -1 when there is none.
    int columnIndex(const QString& name) const;

private:
    mutable QHash<QString, int> exact_, index_;
    mutable bool indexed_ = false;
};

// One cell as a band callback reads it; NULL reads as "" and as 0.00.
class Cell {
public:
    Cell() = default;
    explicit Cell(CellText t) : t_(std::move(t)) { }
    bool isNull() const { return !t_.has_value(); }
    QString str() const { return t_.value_or(QString()); }
    const CellText& text() const { return t_; }
    platform::Money money() const { return t_ ? platform::Money::parseOr0(*t_) : platform::Money(); }
    qint64 integer() const;
    QDate date() const; // "yyyy-MM-dd" or "yyyy/MM/dd"; otherwise invalid

private:
    CellText t_;
};

// A row of a source; an invalid Row (no source) reads every column as NULL.
class Row {
public:
    Row() = default;
    Row(const RowSource* source, int row) : src_(source), row_(row) { }
    bool isValid() const { return src_ != nullptr; }
    int index() const { return row_; }
    const RowSource* source() const { return src_; }
    // Throws report::Error when the source has no such column.
    Cell field(const QString& column) const;

private:
    const RowSource* src_ = nullptr;
    int row_ = -1;
};

// Rows held in memory: grid-fed reports, tests, copies of a statement's rows.
class Table : public RowSource {
public:
    explicit Table(QStringList columns) : cols_(std::move(columns)) { }
    // Throws report::Error when the row has not one cell per column.
    Table& add(std::vector<CellText> cells);
    void reserve(int rows) { rows_.reserve(size_t(rows)); }

    int columnCount() const override { return int(cols_.size()); }
    QString columnName(int i) const override { return cols_.at(i); }
    int rowCount() const override { return int(rows_.size()); }
    CellText value(int row, int column) const override { return rows_.at(size_t(row)).at(size_t(column)); }

private:
    QStringList cols_;
    std::vector<std::vector<CellText>> rows_;
};

// Some rows of another source, in the order given.
class RowSubset : public RowSource {
public:
    RowSubset(std::shared_ptr<const RowSource> base, std::vector<int> rows)
        : base_(std::move(base)), rows_(std::move(rows))
    { }
    int columnCount() const override { return base_->columnCount(); }
    QString columnName(int i) const override { return base_->columnName(i); }
    int rowCount() const override { return int(rows_.size()); }
    CellText value(int row, int column) const override { return base_->value(rows_.at(size_t(row)), column); }
    void moveTo(int row) const override { base_->moveTo(rows_.at(size_t(row))); }

private:
    std::shared_ptr<const RowSource> base_;
    std::vector<int> rows_;
};

// The child rows of one master row, asked for once per master row. A null
// pointer counts as no rows.
using ChildRows = std::function<std::shared_ptr<const RowSource>(const Row& master)>;

// Children from one set of rows fetched once: the rows whose childKey column
// equals the master row's masterKey column, in their order in the set. The set
// is grouped in memory on first use. Throws report::Error for unknown columns.
ChildRows byKey(std::shared_ptr<const RowSource> all, const QString& childKey, const QString& masterKey);

} // namespace report
