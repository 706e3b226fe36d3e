/*
 * Finds columns by name, converts cell text to numbers and dates, and groups child rows under
 * their master rows. A Row asks its source for the column's index and wraps the value there in a
 * Cell; byKey reads the master's key that way. Name index and key groups are built on first use
 * and kept, so later changes to the rows would go unnoticed.
 */
#include "platform/report/row_source.h"
#include "platform/report/error.h"

namespace report {

int RowSource::columnIndex(const QString& name) const
{
    if (!indexed_) {
        // First declared wins, as a statement's columns are read by name.
        for (int i = columnCount() - 1; i >= 0; --i) {
            // A later insert replaces an equal key: with columns "Id", "name", "ID", the lowered
            // "id" ends at 0, while the exact "ID" still gives 2.
            exact_.insert(columnName(i), i);
            index_.insert(columnName(i).toLower(), i);
        }
        indexed_ = true;
    }
    // Layouts mostly spell a column as the statement does; skip lowering then.
    const auto it = exact_.constFind(name);
    if (it != exact_.constEnd()) return *it;
    return index_.value(name.toLower(), -1);
}

qint64 Cell::integer() const
{
    if (!t_) return 0;
    bool ok = false;
    // The whole trimmed text must be an integer: " 42 " gives 42, "12.50" gives 0.
    const qint64 v = t_->trimmed().toLongLong(&ok);
    return ok ? v : 0;
}

QDate Cell::date() const
{
    if (!t_) return {};
    const QString s = t_->left(10);
    QDate d = QDate::fromString(s, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) d = QDate::fromString(s, QStringLiteral("yyyy/MM/dd"));
    return d;
}

Cell Row::field(const QString& column) const
{
    if (!src_) return Cell();
    const int i = src_->columnIndex(column);
    if (i < 0) throw Error(QStringLiteral("The report's rows have no column \"%1\"").arg(column));
    return Cell(src_->value(row_, i));
}

Table& Table::add(std::vector<CellText> cells)
{
    if (int(cells.size()) != cols_.size())
        throw Error(QStringLiteral("A row of %1 cells for %2 columns").arg(cells.size()).arg(cols_.size()));
    rows_.push_back(std::move(cells));
    return *this;
}

ChildRows byKey(std::shared_ptr<const RowSource> all, const QString& childKey, const QString& masterKey)
{
    struct Index {
        std::shared_ptr<const RowSource> rows;
        QString childKey, masterKey;
        bool built = false;
        QHash<QString, std::vector<int>> byKey;
    };
    // Copies of the returned function share this index, so the rows are grouped once for them all.
    auto ix = std::make_shared<Index>();
    ix->rows = std::move(all);
    ix->childKey = childKey;
    ix->masterKey = masterKey;
    return [ix](const Row& master) -> std::shared_ptr<const RowSource> {
        if (!ix->rows) return nullptr;
        if (!ix->built) {
            const int col = ix->rows->columnIndex(ix->childKey);
            if (col < 0) throw Error(QStringLiteral("The child rows have no column \"%1\"").arg(ix->childKey));
            const int n = ix->rows->rowCount();
            for (int r = 0; r < n; ++r) ix->byKey[ix->rows->value(r, col).value_or(QString())].push_back(r);
            ix->built = true;
        }
        const Cell key = master.field(ix->masterKey);
        // A NULL key matches nothing, as it would in the keyed statement.
        if (key.isNull()) return nullptr;
        // Keys match as exact text: "7" does not find "07".
        auto it = ix->byKey.constFind(key.str());
        if (it == ix->byKey.constEnd()) return nullptr;
        // With the key at rows 0 and 3, the subset's row 1 reads row 3.
        return std::make_shared<RowSubset>(ix->rows, *it);
    };
}

} // namespace report
