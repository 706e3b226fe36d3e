#include "platform/report/engine.h"
#include "platform/report/error.h"
#include "platform/report/format.h"
#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <type_traits>

namespace report {

namespace {
// Band heights are sums of decimal millimetres; a band that fills a page to
// the last hundredth must still count as fitting.
constexpr double kEps = 1e-6;

// A text wider than its room: a smaller size, down to the least, then cut at
// the edge (to nothing when not even its first letter fits).
void fitInto(Font& f, QString& text, double width)
{
    if (textWidthMm(f, text) <= width + kEps) return;
    const double least = f.pointSize * kLeastFitScale;
    const double full = f.pointSize;
    double size = std::max(least, std::floor(full * width / textWidthMm(f, text) * 10) / 10);
    f.pointSize = size;
    // Widths do not scale exactly with the size (hinting): step down until it fits.
    while (size - 0.1 >= least - kEps && textWidthMm(f, text) > width + kEps) f.pointSize = size = size - 0.1;
    if (textWidthMm(f, text) <= width + kEps) return;
    // The longest head that fits: widths grow with the length (no kerning).
    qsizetype fits = 0, over = text.size();
    while (over - fits > 1) {
        const qsizetype mid = (fits + over) / 2;
        (textWidthMm(f, text.left(mid)) <= width + kEps ? fits : over) = mid;
    }
    text.truncate(fits);
    while (!text.isEmpty() && text.back().isSpace()) text.chop(1);
}

// A box grown by its added lines (a wrapped text's or a stretching memo's):
// what lies at or below its bottom edge moves down by `grow` (and by what
// moved the box itself).
struct Growth {
    double top = 0, bottom = 0, grow = 0;
};

struct Prepared {
    double height = 0;
    std::vector<std::pair<size_t, QStringList>> memoLines; // item index, wrapped lines
    std::vector<std::pair<size_t, QStringList>> wrapLines; // item index, lines of a wrapped text
    std::vector<Growth> growths;                           // by bottom edge once settled
    std::vector<double> reach; // reach[i]: how far growths[0..i] move what lies below them all

    // Orders the growths by their bottom edges and works out, once each, how
    // far each moves what lies below it. A box's top lies above its bottom,
    // so the growths that move a box all come before it in that order: one
    // pass settles them, however many are stacked.
    void settle()
    {
        std::sort(growths.begin(), growths.end(), [](const Growth& a, const Growth& b) { return a.bottom < b.bottom; });
        reach.clear();
        reach.reserve(growths.size());
        for (const Growth& g : growths) {
            const double moved = shiftAt(g.top) + g.grow;
            reach.push_back(reach.empty() ? moved : std::max(reach.back(), moved));
        }
    }

    // How far an edge at band height y moves down: the growths of the boxes
    // above it, a box moved by those above it passing that on.
    double shiftAt(double y) const
    {
        const auto above = std::upper_bound(growths.begin(), growths.begin() + qsizetype(reach.size()), y + kEps,
                                            [](double v, const Growth& g) { return v < g.bottom; });
        return above == growths.begin() ? 0 : reach[size_t(above - growths.begin() - 1)];
    }
};

// One thing a band draws, in band coordinates (its top at 0), before it is
// put on its page or pages.
struct Piece {
    Element element;
    double top = 0, bottom = 0;
    // A line or a box (not a check box): cut at a page's end, each page
    // drawing its part. Anything else goes whole to one page.
    bool cuttable = false;
    // A line of a stretching memo or of a wrapped text.
    bool flowing = false;
    const Item* pageCount = nullptr; // a page-count text, filled in at the end
};

// Where the part of a band that begins at `from` ends on a page that has
// room down to `to` (band coordinates): at `to`, or higher, at the top of a
// piece that would cross it. `from` when not even the first piece fits.
double cutBetween(const std::vector<Piece>& pieces, double from, double to)
{
    double cut = to;
    for (bool moved = true; moved;) {
        moved = false;
        for (const Piece& p : pieces)
            if (!p.cuttable && p.top >= from - kEps && p.top < cut - kEps && p.bottom > cut + kEps) {
                cut = std::max(from, p.top);
                moved = true;
            }
    }
    return cut;
}

// A line or box piece cut to the band rows [from, to), moved by `dy`; false
// when nothing of it lies there. A level line or a flat box lies in the part
// it is at the top of.
bool cutTo(Element& e, double from, double to, double dy)
{
    const auto flatIn = [&](double y) { return y >= from - kEps && y < to - kEps; };
    if (auto* l = std::get_if<LineElement>(&e)) {
        QPointF& a = l->from;
        QPointF& b = l->to;
        const double lo = std::min(a.y(), b.y()), hi = std::max(a.y(), b.y());
        if (hi - lo < kEps) {
            if (!flatIn(lo)) return false;
        } else {
            if (hi <= from + kEps || lo >= to - kEps) return false;
            // Each end moved along the line to the part's edge it lies beyond.
            const QPointF a0 = a, b0 = b;
            const auto clip = [&](QPointF& p) {
                const double y = std::clamp(p.y(), from, to);
                p = QPointF(a0.x() + (b0.x() - a0.x()) * (y - a0.y()) / (b0.y() - a0.y()), y);
            };
            clip(a);
            clip(b);
        }
        a.ry() += dy;
        b.ry() += dy;
        return true;
    }
    auto& box = std::get<BoxElement>(e).rect;
    if (box.height() < kEps) {
        if (!flatIn(box.top())) return false;
    } else {
        const double top = std::max(box.top(), from), bottom = std::min(box.bottom(), to);
        if (bottom - top < kEps) return false;
        box.setTop(top);
        box.setBottom(bottom);
    }
    box.translate(0, dy);
    return true;
}

// An element moved down the page by dy.
void moveDown(Element& e, double dy)
{
    std::visit(
        [dy](auto& el) {
            using T = std::decay_t<decltype(el)>;
            if constexpr (std::is_same_v<T, LineElement>) {
                el.from.ry() += dy;
                el.to.ry() += dy;
            } else {
                el.rect.translate(0, dy);
            }
        },
        e);
}
} // namespace

class Engine {
public:
    Engine(Document& doc, const RunOptions& options) : doc_(doc), opt_(options) { }

    // A run is begun, fed its rows one at a time and ended, so that a caller
    // can lay out a few rows, look at the pages finished so far, and go on.
    void begin(const Layout& design)
    {
        L_ = design;
        if (doc_.title.isEmpty()) doc_.title = L_.name;
        startAggregates();
        pageInLayout_ = 0;
        groupOpen_.assign(L_.groups.size(), false);
        current_ = Row();
        const QSizeF paper = L_.page.paperMm();
        paperHeight_ = paper.height();
        flowBottom_ = paperHeight_ - L_.page.bottom - (L_.pageFooter.hasContent() ? L_.pageFooter.height : 0);

        newPage();
        src_ = L_.rows.get();
        rowCount_ = src_ ? src_->rowCount() : 1;
        groupCount_ = src_ ? L_.groups.size() : 0;
        keys_.assign(groupCount_, QString());
        prev_ = Row();
        next_ = 0;
    }

    bool rowsLeft() const { return next_ < rowCount_; }

    void nextRow()
    {
        const int r = next_++;
        const RowSource* src = src_;
        const Row row = src ? Row(src, r) : Row();
        size_t brk = groupCount_;
        for (size_t g = 0; g < groupCount_; ++g) {
            const QString k = row.field(L_.groups[g].keyField).str();
            if (r == 0 || k != keys_[g]) {
                brk = g;
                break;
            }
        }
        if (brk < groupCount_) {
            if (r > 0) closeGroups(brk, prev_);
            if (src) src->moveTo(r);
            current_ = row;
            for (size_t g = brk; g < groupCount_; ++g) {
                Group& grp = L_.groups[g];
                keys_[g] = row.field(grp.keyField).str();
                resetAggregates(grp.aggregates);
                if (grp.newPage && r > 0 && flowed_) newPage();
                flow(grp.header, row, Row());
                groupOpen_[g] = true;
            }
        }
        if (src) src->moveTo(r);
        current_ = row;
        feed(L_.aggregates, row);
        for (size_t g = 0; g < groupCount_; ++g) feed(L_.groups[g].aggregates, row);
        flow(L_.detail, row, Row());
        for (SubDetail& sd : L_.subDetails) children(sd, row);
        prev_ = row;
    }

    void end()
    {
        const int n = rowCount_;
        if (n > 0 && groupCount_ > 0) closeGroups(0, prev_);
        if (src_ && n > 0) src_->moveTo(n - 1);
        flow(L_.summary, prev_, Row());
        closePage(true);
    }

    // Pages whose every element is placed (the page count aside).
    int closedPages() const { return closedPages_; }

    void finish()
    {
        const QString total = QString::number(doc_.pageCount());
        for (const Fixup& f : fixups_) {
            auto& t = std::get<TextElement>(doc_.pages[size_t(f.page)].elements[f.element]);
            Font font = f.font;
            t.text = f.prefix + total;
            fitInto(font, t.text, t.rect.width());
            t.font = doc_.fontIndex(font);
        }
    }

private:
    struct Fixup {
        int page;
        size_t element;
        QString prefix;
        Font font;
    };

    // A band item's rect (band coordinates) cut to the printable width.
    QRectF printable(QRectF r) const
    {
        r.setLeft(std::max(r.left(), 0.0));
        r.setRight(std::max(r.left(), std::min(r.right(), L_.page.bodyWidth())));
        return r;
    }

    // The room a text prints in (page coordinates), and the text fitted into
    // it: its rect within the printable area, for a spanning text that needs
    // it widened over the row away from its alignment side.
    QRectF textBox(const Item& it, QRectF r, Font& f, QString& text) const
    {
        const double left = L_.page.left, right = left + L_.page.bodyWidth();
        if (it.overflow == Overflow::Span && !text.isEmpty()) {
            const double need = textWidthMm(f, text);
            if (need > r.width()) {
                if (it.align & Qt::AlignRight) {
                    r.setLeft(std::max(left, r.right() - need));
                } else if (it.align & Qt::AlignHCenter) {
                    const double c = r.center().x();
                    const double half = std::max(0.0, std::min({need / 2, c - left, right - c}));
                    r.setLeft(c - half);
                    r.setRight(c + half);
                } else {
                    r.setRight(std::min(right, r.left() + need));
                }
            }
        }
        r = printable(r.translated(-left, 0)).translated(left, 0);
        fitInto(f, text, r.width());
        return r;
    }

    void closeGroups(size_t from, const Row& last)
    {
        if (last.source()) last.source()->moveTo(last.index());
        current_ = last;
        for (size_t g = L_.groups.size(); g-- > from;) {
            flow(L_.groups[g].footer, last, Row());
            groupOpen_[g] = false;
        }
    }

    void children(SubDetail& sd, const Row& master)
    {
        const std::shared_ptr<const RowSource> rows = sd.rows ? sd.rows(master) : nullptr;
        const int n = rows ? rows->rowCount() : 0;
        resetAggregates(sd.blockAggregates);
        if (n == 0 && !sd.printIfEmpty) return;
        flow(sd.header, n ? Row(rows.get(), 0) : Row(), master);
        Row last;
        for (int i = 0; i < n; ++i) {
            const Row child(rows.get(), i);
            rows->moveTo(i);
            feed(sd.blockAggregates, child);
            feed(sd.aggregates, child);
            flow(sd.detail, child, master);
            last = child;
        }
        if (n) rows->moveTo(n - 1);
        flow(sd.footer, last, master);
    }

    // ---- aggregates

    void startAggregates()
    {
        aggs_.clear();
        const auto declare = [this](const std::vector<Aggregate>& defs) {
            for (const Aggregate& a : defs) {
                if (aggs_.contains(a.name))
                    throw Error(QStringLiteral("Two aggregates of the layout are named \"%1\"").arg(a.name));
                aggs_.insert(a.name, BandContext::AggValue{a, platform::Money(), 0});
            }
        };
        declare(L_.aggregates);
        for (const Group& g : L_.groups) declare(g.aggregates);
        for (const SubDetail& s : L_.subDetails) {
            declare(s.blockAggregates);
            declare(s.aggregates);
        }
    }

    void resetAggregates(const std::vector<Aggregate>& defs)
    {
        for (const Aggregate& a : defs) {
            BandContext::AggValue& v = aggs_[a.name];
            v.sum = platform::Money();
            v.count = 0;
        }
    }

    void feed(const std::vector<Aggregate>& defs, const Row& row)
    {
        for (const Aggregate& a : defs) {
            BandContext::AggValue& v = aggs_[a.name];
            if (a.field.isEmpty()) {
                ++v.count;
                continue;
            }
            const Cell c = row.field(a.field);
            if (c.isNull()) continue;
            if (a.op == Aggregate::Op::Count) {
                ++v.count;
                continue;
            }
            if (const auto m = platform::Money::parse(*c.text())) {
                v.sum += *m;
                ++v.count;
            }
        }
    }

    // ---- pages and bands

    BandContext context(Band& band, const Row& row, const Row& master)
    {
        BandContext ctx;
        ctx.band_ = &band;
        ctx.row_ = row;
        ctx.master_ = master;
        ctx.page_ = pageNumber_;
        ctx.aggs_ = &aggs_;
        return ctx;
    }

    // Runs the band's callback; false when the band is not to print this time.
    bool before(Band& band, BandContext& ctx)
    {
        if (!band.hasContent()) return false;
        if (band.beforePrint) band.beforePrint(ctx);
        return ctx.print_ && band.visible;
    }

    // A band in the flow of the page: it moves whole to a new page when it
    // does not fit, unless it is the first on its page. A band taller than a
    // page below its headers continues instead: it begins where it stands and
    // goes on over as many pages as it needs, cut between the lines of its
    // stretching texts, above any other text, picture or check box that would
    // cross the page's end, through its lines and boxes. Nothing of it is
    // drawn below the page footer's top; every line of it is drawn once.
    void flow(Band& band, const Row& row, const Row& master)
    {
        BandContext ctx = context(band, row, master);
        if (!before(band, ctx)) return;
        const Prepared p = prepare(band, ctx);
        std::vector<Piece> pieces = draw(band, ctx, p);
        if (y_ + p.height > flowBottom_ + kEps && flowed_ && p.height <= flowBottom_ - pageTop_ + kEps) newPage();
        if (y_ + p.height <= flowBottom_ + kEps) {
            putWhole(std::move(pieces), y_);
            y_ += p.height;
            flowed_ = true;
        } else {
            split(pieces, p.height, band.repeatWhenSplit);
        }
    }

    void split(const std::vector<Piece>& pieces, double height, bool repeat)
    {
        double from = 0;
        bool fresh = !flowed_; // nothing but headers on the page yet
        std::vector<Piece> repeated;
        const auto nextPage = [&] {
            newPage();
            put(repeated, 0, 0, true, y_);
            fresh = true;
        };
        for (;;) {
            const double to = from + (flowBottom_ - y_);
            if (to >= height - kEps) {
                putFlowing(pieces, from, height, true);
                return;
            }
            double cut = cutBetween(pieces, from, to);
            if (cut <= from + kEps) {
                // Not even the next line fits what is left of this page.
                if (!fresh) {
                    nextPage();
                    continue;
                }
                if (y_ > L_.page.top + kEps) {
                    // The headers leave it no room: it goes on on a page of its own.
                    barePage();
                    put(repeated, 0, 0, true, y_);
                    continue;
                }
                cut = to; // a piece taller than a whole page: drawn whole, the band goes on below it
            }
            if (std::none_of(pieces.begin(), pieces.end(),
                             [cut](const Piece& pc) { return !pc.cuttable && pc.top >= cut - kEps; })) {
                // Only the band's blank foot is left: it ends with the page.
                put(pieces, from, cut, false, y_);
                y_ = flowBottom_;
                flowed_ = true;
                return;
            }
            putFlowing(pieces, from, cut, false);
            if (repeat && from == 0) {
                for (const Piece& pc : pieces)
                    if (!pc.flowing && !pc.cuttable && pc.bottom <= cut + kEps) repeated.push_back(pc);
            }
            from = cut;
            nextPage();
        }
    }

    // Puts the pieces of the band rows [from, to) on the page with `from` at
    // `top`. The band's last part (`last`) takes everything from `from` on,
    // its bottom edge and what a layout placed below its height too.
    void put(const std::vector<Piece>& pieces, double from, double to, bool last, double top)
    {
        const double dy = top - from;
        const double limit = last ? std::numeric_limits<double>::max() : to;
        for (const Piece& pc : pieces) {
            Element e = pc.element;
            if (pc.cuttable) {
                if (!cutTo(e, from, limit, dy)) continue;
            } else {
                if (pc.top < from - kEps || pc.top >= limit - kEps) continue;
                moveDown(e, dy);
            }
            keep(std::move(e), pc);
        }
    }

    // A whole band, its top at `top`.
    void putWhole(std::vector<Piece>&& pieces, double top)
    {
        for (Piece& pc : pieces) {
            moveDown(pc.element, top);
            keep(std::move(pc.element), pc);
        }
    }

    // An element of a piece on the page being filled; a page count to fill in at the end.
    void keep(Element&& e, const Piece& pc)
    {
        Page& page = doc_.pages[size_t(pageIndex_)];
        page.elements.push_back(std::move(e));
        if (pc.pageCount)
            fixups_.push_back({pageIndex_, page.elements.size() - 1, pc.pageCount->prefix, pc.pageCount->font});
    }

    // A part of a band in the flow: put at y_, y_ below it.
    void putFlowing(const std::vector<Piece>& pieces, double from, double to, bool last)
    {
        put(pieces, from, to, last, y_);
        y_ += to - from;
        flowed_ = true;
    }

    // A band at the top of a page (the headers), below the one before it. One
    // taller than what is left of the page goes on over pages of their own,
    // cut as a band in the flow is, none of it below the footer's top; those
    // pages carry no other header, so that a header taller than a page ends
    // and the rows begin below it.
    void place(Band& band, const Row& row)
    {
        BandContext ctx = context(band, row, Row());
        if (!before(band, ctx)) return;
        const Prepared p = prepare(band, ctx);
        std::vector<Piece> pieces = draw(band, ctx, p);
        if (y_ + p.height <= flowBottom_ + kEps) {
            putWhole(std::move(pieces), y_);
            y_ += p.height;
            return;
        }
        for (double from = 0;;) {
            const double to = from + (flowBottom_ - y_);
            if (to >= p.height - kEps) {
                put(pieces, from, p.height, true, y_);
                y_ += p.height - from;
                return;
            }
            double cut = cutBetween(pieces, from, to);
            if (cut <= from + kEps) {
                if (y_ > L_.page.top + kEps) {
                    barePage();
                    continue;
                }
                cut = to; // a piece taller than a whole page: drawn whole
            }
            put(pieces, from, cut, false, y_);
            from = cut;
            barePage();
        }
    }

    // A new page of the layout, its headers at its top.
    void newPage()
    {
        if (pageIndex_ >= 0 && pageInLayout_ > 0) closePage(false);
        startPage();
        // Read before the headers, which may go on over pages of their own.
        const bool first = pageInLayout_ == 1;
        if (!first || L_.headerOnFirstPage) place(L_.pageHeader, current_);
        if (first) place(L_.title, current_);
        place(L_.columnHeader, current_);
        for (size_t g = 0; g < L_.groups.size(); ++g)
            if (L_.groups[g].repeatHeader && groupOpen_[g]) place(L_.groups[g].header, current_);
        pageTop_ = y_;
        flowed_ = false;
    }

    // A page without headers: a header's continuation, or the rest of a band
    // the headers of its page left no room for.
    void barePage()
    {
        closePage(false);
        startPage();
        pageTop_ = y_;
    }

    void startPage()
    {
        Page pg;
        pg.pageSize = QPageSize(L_.page.size);
        pg.orientation = L_.page.orientation;
        pg.printable =
            QRectF(L_.page.left, L_.page.top, L_.page.bodyWidth(), paperHeight_ - L_.page.top - L_.page.bottom);
        doc_.pages.push_back(std::move(pg));
        pageIndex_ = int(doc_.pages.size()) - 1;
        ++pageNumber_;
        ++pageInLayout_;
        y_ = L_.page.top;
        flowed_ = false;
    }

    void closePage(bool last)
    {
        Band& footer = L_.pageFooter;
        if (!last || L_.footerOnLastPage) {
            BandContext ctx = context(footer, current_, Row());
            if (before(footer, ctx)) {
                const Prepared p = prepare(footer, ctx);
                putWhole(draw(footer, ctx, p), paperHeight_ - L_.page.bottom - p.height);
            }
        }
        ++closedPages_;
        if (opt_.pageDone) opt_.pageDone(doc_, pageIndex_);
    }

    // A wrapped text's or a stretching memo's added lines grow its box (at
    // least one line high, so that its growth has a top and a bottom); the
    // band grows by what its bottom edge moves, and at least to the foot of
    // each stretching memo.
    Prepared prepare(const Band& band, const BandContext& ctx)
    {
        Prepared p;
        const auto grown = [&p](const Item& it, qsizetype lines) {
            const double lh = lineHeightMm(it.font);
            const double bottom = std::max(it.rect.bottom(), it.rect.top() + lh);
            const double grow = it.rect.top() + double(lines) * lh - bottom;
            if (grow > kEps) p.growths.push_back({it.rect.top(), bottom, grow});
        };
        for (size_t i = 0; i < band.items.size(); ++i) {
            const Item& it = band.items[i];
            if (!it.visible) continue;
            if (it.kind == ItemKind::Memo) {
                QStringList lines = wrapText(it.font, resolve(it, ctx), printable(it.rect).width());
                if (it.stretch) grown(it, lines.size());
                p.memoLines.emplace_back(i, std::move(lines));
                continue;
            }
            if (it.kind != ItemKind::Text || it.overflow != Overflow::Wrap) continue;
            const QString text = resolve(it, ctx);
            const double room = printable(it.rect).width();
            Font least = it.font;
            QString fitted = text;
            fitInto(least, fitted, room);
            if (fitted == text) continue; // one line, smaller at most
            QStringList lines = wrapText(it.font, text, room);
            grown(it, lines.size());
            p.wrapLines.emplace_back(i, std::move(lines));
        }
        p.settle();
        p.height = band.height + p.shiftAt(band.height);
        for (const auto& [i, lines] : p.memoLines) {
            const Item& it = band.items[i];
            if (it.stretch)
                p.height = std::max(p.height, it.rect.top() + p.shiftAt(it.rect.top())
                                                  + double(lines.size()) * lineHeightMm(it.font));
        }
        return p;
    }

    QString resolve(const Item& it, const BandContext& ctx)
    {
        switch (it.sys) {
        case SysValue::PageNumber: return it.prefix + QString::number(pageNumber_);
        case SysValue::PageCount: return it.prefix;
        case SysValue::None: break;
        }
        if (!it.aggregate.isEmpty()) {
            auto a = aggs_.constFind(it.aggregate);
            if (a == aggs_.constEnd())
                throw Error(QStringLiteral("The layout has no aggregate \"%1\"").arg(it.aggregate));
            if (a->def.op == Aggregate::Op::Count) return it.prefix + formatCount(a->count, it.format);
            return it.prefix + formatMoney(a->sum, it.format);
        }
        if (!it.field.isEmpty()) {
            const Cell c = ctx.row().field(it.field);
            if (c.isNull()) return QString();
            return it.prefix + (it.format.isEmpty() ? *c.text() : formatMoney(c.text(), it.format));
        }
        return it.text;
    }

    // The band's pieces, its top at 0, left and right on the page.
    std::vector<Piece> draw(const Band& band, const BandContext& ctx, const Prepared& p)
    {
        std::vector<Piece> out;
        const auto add = [&out](Element e, double top, double bottom, bool flowing = false) {
            out.push_back(Piece{std::move(e), top, bottom, false, flowing, nullptr});
        };
        auto memo = p.memoLines.begin();
        auto wrapped = p.wrapLines.begin();
        for (size_t i = 0; i < band.items.size(); ++i) {
            const Item& it = band.items[i];
            if (!it.visible) continue;
            // Below a grown box, every edge moves down with its lines: texts,
            // memos and pictures whole, a line's or a box's each end.
            QRectF moved = it.rect;
            if (!p.growths.empty()) {
                if (it.kind == ItemKind::Line || it.kind == ItemKind::Rect) {
                    moved.setTop(moved.top() + p.shiftAt(moved.top()));
                    moved.setBottom(moved.bottom() + p.shiftAt(moved.bottom()));
                } else {
                    moved.translate(0, p.shiftAt(moved.top()));
                }
            }
            const QRectF r = moved.translated(L_.page.left, 0);
            // The lines of a wrapped text or of a memo, one under another.
            const auto lines = [&](const QStringList& texts, bool flowing, qsizetype shown) {
                const double lh = lineHeightMm(it.font);
                const int font = doc_.fontIndex(it.font);
                const QRectF room = printable(r.translated(-L_.page.left, 0)).translated(L_.page.left, 0);
                for (qsizetype k = 0; k < shown; ++k) {
                    const QRectF lr(room.left(), r.top() + double(k) * lh, room.width(), lh);
                    add(TextElement{it.name, lr, texts[k], font, it.align, it.color}, lr.top(), lr.bottom(), flowing);
                }
            };
            switch (it.kind) {
            case ItemKind::Text: {
                while (wrapped != p.wrapLines.end() && wrapped->first < i) ++wrapped;
                if (wrapped != p.wrapLines.end() && wrapped->first == i) {
                    lines(wrapped->second, true, wrapped->second.size());
                    break;
                }
                QString text = resolve(it, ctx);
                Font f = it.font;
                const QRectF box = textBox(it, r, f, text);
                add(TextElement{it.name, box, text, doc_.fontIndex(f), it.align, it.color}, box.top(), box.bottom());
                if (it.sys == SysValue::PageCount) out.back().pageCount = &it;
                break;
            }
            case ItemKind::Memo: {
                while (memo != p.memoLines.end() && memo->first < i) ++memo;
                if (memo == p.memoLines.end() || memo->first != i) break;
                const QStringList& texts = memo->second;
                qsizetype shown = texts.size();
                if (!it.stretch) {
                    // A fixed-size memo shows the lines that fit, at least one.
                    const double lh = lineHeightMm(it.font);
                    shown = std::min(shown, std::max<qsizetype>(1, qsizetype(std::floor((r.height() + kEps) / lh))));
                }
                lines(texts, it.stretch, shown);
                break;
            }
            case ItemKind::Image:
                if (!it.image.isNull()) add(ImageElement{it.name, r, it.image}, r.top(), r.bottom());
                break;
            case ItemKind::Line:
                add(LineElement{it.name, r.topLeft(), r.bottomRight(), it.penWidth, it.color},
                    std::min(r.top(), r.bottom()), std::max(r.top(), r.bottom()));
                out.back().cuttable = true;
                break;
            case ItemKind::Rect: {
                const QRectF b = r.normalized();
                add(BoxElement{it.name, b, it.penWidth, it.color, it.fill}, b.top(), b.bottom());
                out.back().cuttable = true;
                break;
            }
            case ItemKind::CheckBox: {
                const QRectF b = r.normalized();
                add(BoxElement{it.name, b, it.penWidth, it.color, Qt::transparent}, b.top(), b.bottom());
                if (it.checked) {
                    // A tick drawn as two strokes inside the box.
                    const double w = b.width(), h = b.height();
                    const QPointF a(b.left() + 0.2 * w, b.top() + 0.55 * h);
                    const QPointF m(b.left() + 0.42 * w, b.top() + 0.78 * h);
                    const QPointF z(b.left() + 0.82 * w, b.top() + 0.22 * h);
                    const double pen = std::max(it.penWidth, 0.1) * 1.5;
                    add(LineElement{it.name, a, m, pen, it.color}, b.top(), b.bottom());
                    add(LineElement{it.name, m, z, pen, it.color}, b.top(), b.bottom());
                }
                break;
            }
            }
        }
        return out;
    }

    Document& doc_;
    const RunOptions& opt_;
    Layout L_;
    BandContext::AggMap aggs_;
    std::vector<bool> groupOpen_;
    std::vector<Fixup> fixups_;
    Row current_;
    const RowSource* src_ = nullptr;
    int rowCount_ = 0, next_ = 0;
    size_t groupCount_ = 0;
    std::vector<QString> keys_;
    Row prev_;
    int closedPages_ = 0;
    int pageIndex_ = -1;
    int pageNumber_ = 0;
    int pageInLayout_ = 0;
    double paperHeight_ = 0, flowBottom_ = 0, y_ = 0;
    double pageTop_ = 0; // below the headers of the page being filled
    bool flowed_ = false;
};

struct LayoutRun::State {
    State(std::vector<const Layout*> l, RunOptions o) : layouts(std::move(l)), options(std::move(o)) { }
    std::vector<const Layout*> layouts;
    RunOptions options;
    Document doc;
    Engine engine{doc, options};
    size_t nextLayout = 0;
    bool inLayout = false;
    bool finished = false;
    std::exception_ptr failure; // a run that threw stays broken: later steps throw the same
};

LayoutRun::LayoutRun(std::vector<const Layout*> layouts, RunOptions options)
    : s_(std::make_unique<State>(std::move(layouts), std::move(options)))
{ }

LayoutRun::~LayoutRun() = default;

bool LayoutRun::advance()
{
    State& s = *s_;
    if (s.finished) return false;
    if (s.failure) std::rethrow_exception(s.failure);
    try {
        return step();
    } catch (...) {
        s.failure = std::current_exception();
        throw;
    }
}

bool LayoutRun::step()
{
    State& s = *s_;
    if (s.inLayout) {
        if (s.engine.rowsLeft()) {
            s.engine.nextRow();
        } else {
            s.inLayout = false;
            s.engine.end();
        }
        return true;
    }
    while (s.nextLayout < s.layouts.size() && !s.layouts[s.nextLayout]) ++s.nextLayout;
    if (s.nextLayout == s.layouts.size()) {
        s.engine.finish();
        s.finished = true;
        return false;
    }
    s.inLayout = true;
    s.engine.begin(*s.layouts[s.nextLayout++]);
    return true;
}

void LayoutRun::runUntilReady(int pages)
{
    while (readyPages() < pages && advance()) { }
}

void LayoutRun::runFor(std::chrono::steady_clock::duration slice)
{
    const auto until = std::chrono::steady_clock::now() + slice;
    while (advance() && std::chrono::steady_clock::now() < until) { }
}

void LayoutRun::runToEnd()
{
    while (advance()) { }
}

bool LayoutRun::finished() const { return s_->finished; }

int LayoutRun::readyPages() const { return s_->finished ? s_->doc.pageCount() : s_->engine.closedPages(); }

const Document& LayoutRun::document() const { return s_->doc; }

Document LayoutRun::takeDocument()
{
    runToEnd();
    return std::move(s_->doc);
}

Document layOut(const Layout& layout, const RunOptions& options)
{
    return layOut(std::vector<const Layout*>{&layout}, options);
}

Document layOut(const std::vector<const Layout*>& layouts, const RunOptions& options)
{
    LayoutRun run(layouts, options);
    return run.takeDocument();
}

} // namespace report
