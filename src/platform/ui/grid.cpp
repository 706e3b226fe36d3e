#include "platform/ui/grid.h"
#include "platform/ui/fit.h"
#include "platform/ui/grid_pages.h"
#include "platform/ui/guard.h"
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <algorithm>
#include <iterator>

namespace ui {

// --- GridModel ---------------------------------------------------------------

namespace {

QVariant formatData(const GridCell& c, int role, Qt::Alignment colAlign)
{
    const CellFormat* f = c.format.get();
    switch (role) {
    case Qt::DisplayRole: return c.text;
    case Qt::TextAlignmentRole: {
        const Qt::Alignment a = f && f->align ? f->align : colAlign;
        return a ? QVariant(int(a)) : QVariant();
    }
    case Qt::ForegroundRole: return f && f->foreground.isValid() ? QVariant(f->foreground) : QVariant();
    case Qt::BackgroundRole: return f && f->background.isValid() ? QVariant(f->background) : QVariant();
    case Qt::ToolTipRole: return f && !f->toolTip.isEmpty() ? QVariant(f->toolTip) : QVariant();
    case Qt::CheckStateRole: return f && f->check >= 0 ? QVariant(f->check ? Qt::Checked : Qt::Unchecked) : QVariant();
    default: return {};
    }
}

} // namespace

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    const GridCell* c = index.isValid() ? at(index.column(), index.row()) : nullptr;
    if (!c) return {};
    QVariant v = formatData(*c, role, columnAlign(index.column()));
    // A text its column cuts (the view elides it) shows whole as its tooltip,
    // above the cell's own tip when it has one.
    if (role == Qt::ToolTipRole && !c->text.isEmpty())
        if (const auto* g = qobject_cast<const Grid*>(QObject::parent()); g && g->cutsCell(index))
            return v.isValid() ? c->text + u'\n' + v.toString() : c->text;
    return v;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal) return {};
    if (section < 0 || section >= int(headers_.size()))
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    if (role == Qt::TextAlignmentRole) return {};
    return formatData(headers_[size_t(section)], role, {});
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const GridCell* c = at(index.column(), index.row());
    if (c && c->format && c->format->check >= 0) f |= Qt::ItemIsUserCheckable;
    return f;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role == kReleaseRowRole && index.isValid()) {
        // The row stays, blank, without a cell of its own.
        Row().swap(rows_[size_t(index.row())]);
        return true;
    }
    if (role != Qt::CheckStateRole || !index.isValid()) return false;
    GridCell& c = cellAt(index.column(), index.row());
    if (!c.format || c.format->check < 0) return false;
    const bool checked = value.toInt() == Qt::Checked;
    if (c.format->check == (checked ? 1 : 0)) return true;
    c.format->check = checked ? 1 : 0;
    changed(index.column(), index.row());
    emit checkToggled(index.column(), index.row(), checked);
    return true;
}

void GridModel::setColumns(int n)
{
    n = qMax(0, n);
    if (n == cols_) return;
    const bool quiet = batch_ > 0;
    if (n > cols_) {
        if (!quiet) beginInsertColumns({}, cols_, n - 1);
    } else if (!quiet) {
        beginRemoveColumns({}, n, cols_ - 1);
    }
    const int old = cols_;
    cols_ = n;
    // Rows get their cells when one is set (cellAt): only a narrower grid cuts them.
    for (Row& r : rows_)
        if (r.size() > size_t(n)) r.resize(size_t(n));
    if (!quiet) {
        if (n > old)
            endInsertColumns();
        else
            endRemoveColumns();
    }
}

void GridModel::setRowCount(int n)
{
    n = qMax(0, n);
    const int old = int(rows_.size());
    if (n == old) return;
    const bool quiet = batch_ > 0;
    if (n > old) {
        if (!quiet) beginInsertRows({}, old, n - 1);
        // Grown by resize alone, which doubles the room: a reserve of the
        // exact size would move every row on each page appended.
        rows_.resize(size_t(n)); // empty until a cell is set: a long list of blank rows costs little
        if (!quiet) endInsertRows();
    } else {
        if (!quiet) beginRemoveRows({}, n, old - 1);
        rows_.resize(size_t(n));
        if (!quiet) endRemoveRows();
    }
}

void GridModel::removeDataRow(int r) { removeDataRows(r, 1); }

void GridModel::insertDataRows(int r, int n)
{
    if (r < 0 || r > int(rows_.size()) || n <= 0) return;
    const bool quiet = batch_ > 0;
    if (!quiet) beginInsertRows({}, r, r + n - 1);
    std::vector<Row> blank(static_cast<size_t>(n)); // rows are moved, never copied
    rows_.insert(rows_.begin() + r, std::make_move_iterator(blank.begin()), std::make_move_iterator(blank.end()));
    if (!quiet) endInsertRows();
}

void GridModel::removeDataRows(int r, int n)
{
    n = std::min(n, int(rows_.size()) - r);
    if (r < 0 || n <= 0) return;
    const bool quiet = batch_ > 0;
    if (!quiet) beginRemoveRows({}, r, r + n - 1);
    rows_.erase(rows_.begin() + r, rows_.begin() + r + n);
    if (!quiet) endRemoveRows();
}

const GridCell* GridModel::at(int col, int r) const
{
    if (r < 0 || r >= int(rows_.size()) || col < 0 || col >= cols_) return nullptr;
    const Row& row = rows_[size_t(r)];
    static const GridCell blank; // what a row without cells shows
    return size_t(col) < row.size() ? &row[size_t(col)] : &blank;
}

GridCell& GridModel::cellAt(int col, int r)
{
    if (col >= cols_) setColumns(col + 1);
    if (r >= int(rows_.size())) setRowCount(r + 1);
    Row& row = rows_[size_t(r)];
    if (row.size() < size_t(cols_)) row.resize(size_t(cols_));
    return row[size_t(col)];
}

void GridModel::changed(int col, int r)
{
    if (batch_ > 0) return;
    const QModelIndex i = index(r, col);
    emit dataChanged(i, i);
}

void GridModel::rowChanged(int r)
{
    if (batch_ > 0 || cols_ == 0) return;
    emit dataChanged(index(r, 0), index(r, cols_ - 1));
}

GridCell& GridModel::headerCell(int col)
{
    if (col >= cols_) setColumns(col + 1);
    if (col >= int(headers_.size())) headers_.resize(size_t(col + 1));
    return headers_[size_t(col)];
}

void GridModel::setColumnAlign(int col, Qt::Alignment a)
{
    if (col < 0) return;
    if (col >= int(colAlign_.size())) colAlign_.resize(size_t(col + 1));
    colAlign_[size_t(col)] = a;
    if (batch_ == 0 && col < cols_ && !rows_.empty())
        emit dataChanged(index(0, col), index(int(rows_.size()) - 1, col), {Qt::TextAlignmentRole});
}

Qt::Alignment GridModel::columnAlign(int col) const
{
    return col >= 0 && col < int(colAlign_.size()) ? colAlign_[size_t(col)] : Qt::Alignment();
}

void GridModel::beginBatch()
{
    if (batch_++ == 0) beginResetModel();
}

void GridModel::endBatch()
{
    if (--batch_ == 0) endResetModel();
}

// --- Column widths -----------------------------------------------------------

namespace {

// Every shown grid keeps its texts readable: each column at least as wide as
// its heading and the cells on screen (the width a form or the user gave is
// the least it gets), and the width left over goes to the text columns, so a
// wide window shows names whole instead of an empty band at the right. When
// the columns would not fit the grid, those wider than their texts give back
// what they have over them, and then the widest texts are cut (capTexts), so
// no sideways scroll bar hides a column; a cut cell's tooltip holds its whole
// text (GridModel::data). Grids
// that share their widths (a heading grid over its data grid) are fitted as
// one: each column as wide as the widest need among them. Grids whose columns
// size themselves (ui::fitColumns) are left to their header.
class ColumnFit : public QObject {
public:
    explicit ColumnFit(Grid* g) : QObject(g), g_(g)
    {
        setObjectName(QStringLiteral("_nubra_column_fit"));
        follow(g->horizontalHeader());
        QAbstractItemModel* m = g->model();
        ui::connect(m, &QAbstractItemModel::modelReset, this, &ColumnFit::schedule);
        ui::connect(m, &QAbstractItemModel::rowsInserted, this, &ColumnFit::schedule);
        ui::connect(m, &QAbstractItemModel::dataChanged, this, &ColumnFit::schedule);
        ui::connect(m, &QAbstractItemModel::headerDataChanged, this, &ColumnFit::schedule);
        ui::connect(m, &QAbstractItemModel::columnsInserted, this, &ColumnFit::schedule);
        g->installEventFilter(this);
        // The viewport narrows when the vertical scroll bar appears.
        g->viewport()->installEventFilter(this);
    }

    static ColumnFit* of(Grid* g)
    {
        return g->findChild<ColumnFit*>(QStringLiteral("_nubra_column_fit"), Qt::FindDirectChildrenOnly);
    }

    void share(ColumnFit* member)
    {
        if (member == this || member->lead_ == this) return;
        member->lead_ = this;
        members_.push_back(member->g_);
        schedule();
    }

    // The widths a form or the user gives are the least a column gets; the
    // sizes a stretching header deals out are not.
    void follow(QHeaderView* h)
    {
        followed_ = h;
        h->viewport()->installEventFilter(this);
        ui::connect(h, &QHeaderView::sectionResized, this, [this, h](int c, int, int size) {
            if (fitting_ || h != g_->horizontalHeader() || h->sectionResizeMode(c) != QHeaderView::Interactive) return;
            if (c >= int(least_.size())) least_.resize(size_t(c + 1), 0);
            least_[size_t(c)] = size;
            if (dragging_) {
                if (c >= int(dragged_.size())) dragged_.resize(size_t(c + 1), 0);
                dragged_[size_t(c)] = size;
            }
            schedule();
        });
    }

    bool eventFilter(QObject* o, QEvent* e) override
    {
        return ui::guarded(
            [&] {
                if (o == g_ && (e->type() == QEvent::Show || e->type() == QEvent::Resize))
                    schedule();
                else if (g_ && o == g_->viewport() && e->type() == QEvent::Resize)
                    schedule();
                else if (followed_ && o == followed_->viewport()
                         && (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease))
                    dragging_ = e->type() == QEvent::MouseButtonPress;
                return false;
            },
            true);
    }

    void schedule()
    {
        if (lead_) {
            lead_->schedule();
            return;
        }
        if (pending_ || !g_->isVisible()) return;
        pending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                guarded([this] {
                    pending_ = false;
                    fit();
                });
            },
            Qt::QueuedConnection);
    }

    void fit()
    {
        if (lead_ || !g_->isVisible() || g_->horizontalHeader()->count() == 0) return;
        std::vector<ColumnFit*> grids{this};
        for (const QPointer<Grid>& m : members_)
            if (m && m->isVisible())
                if (ColumnFit* f = of(m)) grids.push_back(f);
        for (ColumnFit* f : grids)
            if (!f->prepare()) return;
        const int n = g_->horizontalHeader()->count();
        std::vector<int> width(size_t(n), 0), need(size_t(n), 0), least(size_t(n), 0), dragged(size_t(n), 0);
        std::vector<int> text, cuttable;
        int used = 0, room = g_->viewport()->width();
        for (ColumnFit* f : grids) room = std::min(room, f->g_->viewport()->width());
        for (int c = 0; c < n; ++c) {
            if (!shown(c)) continue;
            bool isTextCol = false;
            for (ColumnFit* f : grids) {
                if (c >= f->g_->horizontalHeader()->count()) continue;
                need[size_t(c)] = std::max(need[size_t(c)], f->need(c));
                least[size_t(c)] = std::max(least[size_t(c)], c < int(f->least_.size()) ? f->least_[size_t(c)] : 0);
                dragged[size_t(c)] =
                    std::max(dragged[size_t(c)], c < int(f->dragged_.size()) ? f->dragged_[size_t(c)] : 0);
                isTextCol = isTextCol || f->isText(c);
            }
            width[size_t(c)] = std::max(least[size_t(c)], need[size_t(c)]);
            used += width[size_t(c)];
            if (isTextCol) text.push_back(c);
            if (std::any_of(grids.begin(), grids.end(), [c](const ColumnFit* f) { return f->mayCut(c); }))
                cuttable.push_back(c);
        }
        const int spare = room - used;
        if (spare > 0 && !text.empty()) {
            const int each = spare / int(text.size());
            for (int c : text) width[size_t(c)] += each;
            width[size_t(text.back())] += spare - each * int(text.size());
        } else if (spare < 0) {
            // Columns wider than their texts give back their excess, in proportion.
            int slack = 0;
            for (int c = 0; c < n; ++c) slack += width[size_t(c)] - need[size_t(c)];
            const int take = std::min(-spare, slack);
            int taken = 0, last = -1;
            for (int c = 0; c < n && slack > 0; ++c) {
                const int over = width[size_t(c)] - need[size_t(c)];
                if (over <= 0) continue;
                const int cut = int(qint64(over) * take / slack);
                width[size_t(c)] -= cut;
                taken += cut;
                last = c;
            }
            for (int c = n - 1; c >= 0 && taken < take && last >= 0; --c) {
                const int more = std::min(take - taken, width[size_t(c)] - need[size_t(c)]);
                if (more <= 0) continue;
                width[size_t(c)] -= more;
                taken += more;
            }
            if (taken < -spare) capTexts(width, cuttable, dragged, used - taken - room);
        }
        for (ColumnFit* f : grids) f->apply(width);
    }

private:
    // Still wider than the grid: the widest text columns are cut down to one
    // width, as far as makes every column fit, so that a long name or concept
    // never pushes the columns beside it out of view (its cells elide and
    // show their whole text as a tooltip). None goes below its floor: the
    // width the user dragged it to, its heading, or kLeastCut when its texts
    // need more. A grid of many columns that passes it even at those floors
    // cuts its texts further, down to kLeastTight (a word or a code still
    // shows), before any column leaves the view. Only a grid whose columns
    // pass it even then has more columns than it can show: it keeps its texts
    // whole and scrolls.
    void capTexts(std::vector<int>& width, const std::vector<int>& text, const std::vector<int>& dragged,
                  int over) const
    {
        static constexpr int kLeastCut = 120, kLeastTight = 60;
        const QHeaderView* h = g_->horizontalHeader();
        int budget = -over, widest = 0;
        for (int c : text) {
            budget += width[size_t(c)];
            widest = std::max(widest, width[size_t(c)]);
        }
        for (const int least : {kLeastCut, kLeastTight}) {
            std::vector<int> floor(width.size(), 0);
            for (int c : text)
                floor[size_t(c)] =
                    std::min(width[size_t(c)], std::max({dragged[size_t(c)], h->sectionSizeHint(c), least}));
            const auto total = [&](int cap) {
                int sum = 0;
                for (int c : text) sum += std::max(floor[size_t(c)], std::min(width[size_t(c)], cap));
                return sum;
            };
            if (total(0) > budget) continue;
            // The widest cap that fits the budget.
            int lo = 0, hi = widest;
            while (lo < hi) {
                const int mid = lo + (hi - lo + 1) / 2;
                if (total(mid) <= budget)
                    lo = mid;
                else
                    hi = mid - 1;
            }
            for (int c : text) width[size_t(c)] = std::max(floor[size_t(c)], std::min(width[size_t(c)], lo));
            return;
        }
    }

    bool shown(int c) const
    {
        const QHeaderView* h = g_->horizontalHeader();
        return !h->isSectionHidden(c) && h->sectionSize(c) > 0;
    }

    // False when the grid's columns size themselves.
    bool prepare()
    {
        QHeaderView* h = g_->horizontalHeader();
        // A header put in place of the grid's own (ui::SpanHeader) after the
        // form gave its widths: those it has now are the least.
        if (h != followed_) {
            least_.assign(size_t(h->count()), 0);
            for (int c = 0; c < h->count(); ++c) least_[size_t(c)] = h->sectionSize(c);
            follow(h);
        }
        // Columns that share the width equally (or a last one that takes it
        // all) cut names while other columns stand half empty: they take the
        // same rule instead.
        bool allStretch = true;
        for (int c = 0; c < h->count(); ++c) allStretch = allStretch && h->sectionResizeMode(c) == QHeaderView::Stretch;
        if (allStretch) h->setSectionResizeMode(QHeaderView::Interactive);
        for (int c = 0; c < h->count(); ++c)
            if (h->sectionResizeMode(c) != QHeaderView::Interactive) return false;
        h->setStretchLastSection(false);
        return true;
    }

    int need(int c) const
    {
        const QHeaderView* h = g_->horizontalHeader();
        if (h->isSectionHidden(c) || h->sectionSize(c) == 0) return 0;
        return std::max(static_cast<QAbstractItemView*>(g_.data())->sizeHintForColumn(c), h->sectionSizeHint(c));
    }

    void apply(const std::vector<int>& width)
    {
        QHeaderView* h = g_->horizontalHeader();
        fitting_ = true;
        for (int c = 0; c < h->count() && c < int(width.size()); ++c)
            if (width[size_t(c)] > 0 && shown(c) && width[size_t(c)] != h->sectionSize(c))
                h->resizeSection(c, width[size_t(c)]);
        fitting_ = false;
    }

    // A column of names and descriptions: not aligned right or centred like
    // amounts, numbers and flags, and no check boxes.
    bool isText(int c) const
    {
        const GridModel* m = g_->gridModel();
        auto plain = [](Qt::Alignment a) { return !(a & (Qt::AlignRight | Qt::AlignHCenter)); };
        if (!plain(m->columnAlign(c))) return false;
        const GridCell* first = m->at(c, 0);
        if (!first || first->text.isEmpty()) return false;
        return !first->format || (plain(first->format->align) && first->format->check < 0);
    }

    // A column of texts the view may cut (centred names among them), never
    // one of amounts or check boxes; those too short to be cut keep their
    // width by the floor of capTexts.
    bool mayCut(int c) const
    {
        const GridModel* m = g_->gridModel();
        if (m->columnAlign(c) & Qt::AlignRight) return false;
        const GridCell* first = m->at(c, 0);
        if (!first || first->text.isEmpty()) return false;
        return !first->format || (!(first->format->align & Qt::AlignRight) && first->format->check < 0);
    }

    QPointer<Grid> g_;
    QPointer<QHeaderView> followed_;
    std::vector<int> least_;
    std::vector<int> dragged_; // the widths the user gave by dragging a heading's edge
    ColumnFit* lead_ = nullptr;
    std::vector<QPointer<Grid>> members_;
    bool fitting_ = false;
    bool dragging_ = false;
    bool pending_ = false;
};

} // namespace

// --- Grid --------------------------------------------------------------------

Grid::Grid(QWidget* parent, bool fixedTitleRow)
    : QTableView(parent), model_(new GridModel(this)), fixed_(fixedTitleRow ? 1 : 0)
{
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    verticalHeader()->setVisible(false);
    // Fixed row heights: the view never measures 100,000 rows.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setVisible(fixed_ == 1);
    horizontalHeader()->setHighlightSections(false);
    ui::connect(this, &QAbstractItemView::doubleClicked, this,
                [this](const QModelIndex& i) { emit rowChosen(i.column(), i.row() + fixed_); });
    ui::connect(this, &QAbstractItemView::clicked, this,
                [this](const QModelIndex& i) { emit cellClick(i.column(), i.row() + fixed_); });
    ui::connect(model_, &GridModel::checkToggled, this,
                [this](int c, int r, bool on) { emit checkToggled(c, r + fixed_, on); });
    new ColumnFit(this);
}

void shareColumns(Grid& lead, Grid& other)
{
    if (ColumnFit* l = ColumnFit::of(&lead))
        if (ColumnFit* member = ColumnFit::of(&other)) l->share(member);
}

namespace {
constexpr char kCheckColumns[] = "_nubra_check_columns";
}

void setCheckColumn(QTableView& grid, int col)
{
    QVariantList cols = grid.property(kCheckColumns).toList();
    if (!cols.contains(col)) cols << col;
    grid.setProperty(kCheckColumns, cols);
}

void Grid::setRows(int n) { model_->setRowCount(n - fixed_); }

bool Grid::cutsCell(const QModelIndex& i) const
{
    if (!i.isValid() || i.model() != model_ || isColumnHidden(i.column())) return false;
    // As the view measures a column's need: the item's size and the grid line.
    return sizeHintForIndex(i).width() + (showGrid() ? 1 : 0) > columnWidth(i.column());
}

QString Grid::cell(int col, int row) const
{
    if (row < fixed_) return model_->header(col);
    const GridCell* c = model_->at(col, row - fixed_);
    return c ? c->text : QString();
}

void Grid::setCell(int col, int row, const QString& text)
{
    if (col < 0 || row < 0) return;
    if (row < fixed_) {
        model_->headerCell(col).text = text;
        emit model_->headerDataChanged(Qt::Horizontal, col, col);
        return;
    }
    model_->cellAt(col, row - fixed_).text = text;
    model_->changed(col, row - fixed_);
}

void Grid::setHeaders(const QStringList& titles)
{
    if (cols() < titles.size()) setCols(int(titles.size()));
    for (int c = 0; c < titles.size(); ++c) model_->headerCell(c).text = titles[c];
    if (!titles.isEmpty()) emit model_->headerDataChanged(Qt::Horizontal, 0, int(titles.size()) - 1);
}

void Grid::setColAlign(int col, Qt::Alignment a) { model_->setColumnAlign(col, a); }

void Grid::setCellAlign(int col, int row, Qt::Alignment a)
{
    if (col < 0 || row < fixed_) return;
    model_->cellAt(col, row - fixed_).fmt().align = a;
    model_->changed(col, row - fixed_);
}

Qt::Alignment Grid::cellAlign(int col, int row) const
{
    const GridCell* c = row < fixed_ ? nullptr : model_->at(col, row - fixed_);
    if (c && c->format && c->format->align) return c->format->align;
    return model_->columnAlign(col);
}

void Grid::setRowColor(int row, const QColor& color)
{
    if (row < fixed_) return;
    for (int c = 0; c < cols(); ++c) model_->cellAt(c, row - fixed_).fmt().foreground = color;
    model_->rowChanged(row - fixed_);
}

QColor Grid::cellColor(int col, int row) const
{
    const GridCell* c = row < fixed_ ? nullptr : model_->at(col, row - fixed_);
    return c && c->format ? c->format->foreground : QColor();
}

void Grid::setCellBackground(int col, int row, const QColor& color)
{
    if (col < 0 || row < fixed_) return;
    model_->cellAt(col, row - fixed_).fmt().background = color;
    model_->changed(col, row - fixed_);
}

void Grid::setRowBackground(int row, const QColor& color)
{
    if (row < fixed_) return;
    for (int c = 0; c < cols(); ++c) model_->cellAt(c, row - fixed_).fmt().background = color;
    model_->rowChanged(row - fixed_);
}

QColor Grid::cellBackground(int col, int row) const
{
    const GridCell* c = row < fixed_ ? nullptr : model_->at(col, row - fixed_);
    return c && c->format ? c->format->background : QColor();
}

void Grid::setCellToolTip(int col, int row, const QString& tip)
{
    if (col < 0 || row < 0) return;
    if (row < fixed_) {
        model_->headerCell(col).fmt().toolTip = tip;
        emit model_->headerDataChanged(Qt::Horizontal, col, col);
        return;
    }
    model_->cellAt(col, row - fixed_).fmt().toolTip = tip;
    model_->changed(col, row - fixed_);
}

QString Grid::cellToolTip(int col, int row) const
{
    if (row < fixed_) return model_->headerData(col, Qt::Horizontal, Qt::ToolTipRole).toString();
    const GridCell* c = model_->at(col, row - fixed_);
    return c && c->format ? c->format->toolTip : QString();
}

void Grid::setCheckCell(int col, int row, bool checked)
{
    if (col < 0 || row < fixed_) return;
    model_->cellAt(col, row - fixed_).fmt().check = checked ? 1 : 0;
    model_->changed(col, row - fixed_);
}

void Grid::clearCheckCell(int col, int row)
{
    const GridCell* c = row < fixed_ ? nullptr : model_->at(col, row - fixed_);
    if (!c || !c->format || c->format->check < 0) return;
    model_->cellAt(col, row - fixed_).format->check = -1;
    model_->changed(col, row - fixed_);
}

bool Grid::hasCheck(int col, int row) const
{
    const GridCell* c = row < fixed_ ? nullptr : model_->at(col, row - fixed_);
    return c && c->format && c->format->check >= 0;
}

bool Grid::isChecked(int col, int row) const
{
    const GridCell* c = row < fixed_ ? nullptr : model_->at(col, row - fixed_);
    return c && c->format && c->format->check == 1;
}

int Grid::row() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() + fixed_ : fixed_ - 1;
}

void Grid::setRow(int row)
{
    if (row - fixed_ >= 0 && row - fixed_ < model_->rowCount())
        setCurrentIndex(model_->index(row - fixed_, qMax(0, col())));
}

void Grid::setCurrent(int col, int row)
{
    const QModelIndex i = model_->index(row - fixed_, col);
    if (!i.isValid()) {
        selectionModel()->clear();
        return;
    }
    setCurrentIndex(i);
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
    if (row >= fixed_) model_->removeDataRow(row - fixed_);
}

void Grid::keyPressEvent(QKeyEvent* e)
{
    ui::guarded([&] {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && currentIndex().isValid()) {
            emit rowChosen(currentIndex().column(), row());
            return;
        }
        QTableView::keyPressEvent(e);
    });
}

} // namespace ui
