#include "platform/report/engine.h"
#include "platform/report/error.h"
#include "platform/report/format.h"
#include <cmath>
#include <exception>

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

// A wrapped text's box grown by its added lines: what lies at or below its
// bottom edge moves down by `grow` (and by what moved the box itself).
struct Growth {
    double top = 0, bottom = 0, grow = 0;
};

struct Prepared {
    double height = 0;
    std::vector<std::pair<size_t, QStringList>> memoLines; // item index, wrapped lines
    std::vector<std::pair<size_t, QStringList>> wrapLines; // item index, lines of a wrapped text
    std::vector<Growth> growths;

    // How far an edge at band height y moves down: the growths of the boxes
    // above it, a box moved by those above it passing that on.
    double shiftAt(double y) const
    {
        double s = 0;
        for (const Growth& g : growths)
            if (g.bottom <= y + kEps) s = std::max(s, shiftAt(g.top) + g.grow);
        return s;
    }
};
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
    // does not fit, unless it is the first on its page (it could fit nowhere).
    void flow(Band& band, const Row& row, const Row& master)
    {
        BandContext ctx = context(band, row, master);
        if (!before(band, ctx)) return;
        const Prepared p = prepare(band, ctx);
        if (flowed_ && y_ + p.height > flowBottom_ + kEps) newPage();
        draw(band, ctx, p, y_);
        y_ += p.height;
        flowed_ = true;
    }

    // A band at the top of a page (headers): no page break of its own.
    void place(Band& band, const Row& row)
    {
        BandContext ctx = context(band, row, Row());
        if (!before(band, ctx)) return;
        const Prepared p = prepare(band, ctx);
        draw(band, ctx, p, y_);
        y_ += p.height;
    }

    void newPage()
    {
        if (pageIndex_ >= 0 && pageInLayout_ > 0) closePage(false);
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
        if (pageInLayout_ > 1 || L_.headerOnFirstPage) place(L_.pageHeader, current_);
        if (pageInLayout_ == 1) place(L_.title, current_);
        place(L_.columnHeader, current_);
        for (size_t g = 0; g < L_.groups.size(); ++g)
            if (L_.groups[g].repeatHeader && groupOpen_[g]) place(L_.groups[g].header, current_);
    }

    void closePage(bool last)
    {
        Band& footer = L_.pageFooter;
        if (!last || L_.footerOnLastPage) {
            BandContext ctx = context(footer, current_, Row());
            if (before(footer, ctx)) {
                const Prepared p = prepare(footer, ctx);
                draw(footer, ctx, p, paperHeight_ - L_.page.bottom - p.height);
            }
        }
        ++closedPages_;
        if (opt_.pageDone) opt_.pageDone(doc_, pageIndex_);
    }

    Prepared prepare(const Band& band, const BandContext& ctx)
    {
        Prepared p;
        for (size_t i = 0; i < band.items.size(); ++i) {
            const Item& it = band.items[i];
            if (it.kind != ItemKind::Text || it.overflow != Overflow::Wrap || !it.visible) continue;
            const QString text = resolve(it, ctx);
            const double room = printable(it.rect).width();
            Font least = it.font;
            QString fitted = text;
            fitInto(least, fitted, room);
            if (fitted == text) continue; // one line, smaller at most
            QStringList lines = wrapText(it.font, text, room);
            const double lh = lineHeightMm(it.font);
            // The box is at least one line high, so that its growth has a top and a bottom.
            const double bottom = std::max(it.rect.bottom(), it.rect.top() + lh);
            const double grow = it.rect.top() + lines.size() * lh - bottom;
            if (grow > kEps) p.growths.push_back({it.rect.top(), bottom, grow});
            p.wrapLines.emplace_back(i, std::move(lines));
        }
        p.height = band.height + p.shiftAt(band.height);
        for (size_t i = 0; i < band.items.size(); ++i) {
            const Item& it = band.items[i];
            if (it.kind != ItemKind::Memo || !it.visible) continue;
            QStringList lines = wrapText(it.font, resolve(it, ctx), printable(it.rect).width());
            const double top = it.rect.top() + p.shiftAt(it.rect.top());
            if (it.stretch) p.height = std::max(p.height, top + lines.size() * lineHeightMm(it.font));
            p.memoLines.emplace_back(i, std::move(lines));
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

    void draw(const Band& band, const BandContext& ctx, const Prepared& p, double top)
    {
        Page& page = doc_.pages[size_t(pageIndex_)];
        auto memo = p.memoLines.begin();
        auto wrapped = p.wrapLines.begin();
        for (size_t i = 0; i < band.items.size(); ++i) {
            const Item& it = band.items[i];
            if (!it.visible) continue;
            // Below a wrapped text's box, every edge moves down with its lines:
            // texts, memos and pictures whole, a line's or a box's each end.
            QRectF moved = it.rect;
            if (!p.growths.empty()) {
                if (it.kind == ItemKind::Line || it.kind == ItemKind::Rect) {
                    moved.setTop(moved.top() + p.shiftAt(moved.top()));
                    moved.setBottom(moved.bottom() + p.shiftAt(moved.bottom()));
                } else {
                    moved.translate(0, p.shiftAt(moved.top()));
                }
            }
            const QRectF r = moved.translated(L_.page.left, top);
            switch (it.kind) {
            case ItemKind::Text: {
                while (wrapped != p.wrapLines.end() && wrapped->first < i) ++wrapped;
                if (wrapped != p.wrapLines.end() && wrapped->first == i) {
                    const double lh = lineHeightMm(it.font);
                    const int font = doc_.fontIndex(it.font);
                    const QRectF room = printable(r.translated(-L_.page.left, 0)).translated(L_.page.left, 0);
                    for (int k = 0; k < wrapped->second.size(); ++k)
                        page.elements.push_back(TextElement{it.name,
                                                            QRectF(room.left(), r.top() + k * lh, room.width(), lh),
                                                            wrapped->second[k], font, it.align, it.color});
                    break;
                }
                QString text = resolve(it, ctx);
                Font f = it.font;
                const QRectF box = textBox(it, r, f, text);
                page.elements.push_back(TextElement{it.name, box, text, doc_.fontIndex(f), it.align, it.color});
                if (it.sys == SysValue::PageCount)
                    fixups_.push_back({pageIndex_, page.elements.size() - 1, it.prefix, it.font});
                break;
            }
            case ItemKind::Memo: {
                while (memo != p.memoLines.end() && memo->first < i) ++memo;
                if (memo == p.memoLines.end() || memo->first != i) break;
                const double lh = lineHeightMm(it.font);
                const int font = doc_.fontIndex(it.font);
                const QStringList& lines = memo->second;
                const QRectF room = printable(r.translated(-L_.page.left, 0)).translated(L_.page.left, 0);
                for (int k = 0; k < lines.size(); ++k) {
                    // A fixed-size memo shows the lines that fit, at least one.
                    if (!it.stretch && k > 0 && (k + 1) * lh > r.height() + kEps) break;
                    const QRectF lr(room.left(), r.top() + k * lh, room.width(), lh);
                    page.elements.push_back(TextElement{it.name, lr, lines[k], font, it.align, it.color});
                }
                break;
            }
            case ItemKind::Image:
                if (!it.image.isNull()) page.elements.push_back(ImageElement{it.name, r, it.image});
                break;
            case ItemKind::Line:
                page.elements.push_back(LineElement{it.name, r.topLeft(), r.bottomRight(), it.penWidth, it.color});
                break;
            case ItemKind::Rect:
                page.elements.push_back(BoxElement{it.name, r.normalized(), it.penWidth, it.color, it.fill});
                break;
            case ItemKind::CheckBox: {
                const QRectF b = r.normalized();
                page.elements.push_back(BoxElement{it.name, b, it.penWidth, it.color, Qt::transparent});
                if (it.checked) {
                    // A tick drawn as two strokes inside the box.
                    const double w = b.width(), h = b.height();
                    const QPointF a(b.left() + 0.2 * w, b.top() + 0.55 * h);
                    const QPointF m(b.left() + 0.42 * w, b.top() + 0.78 * h);
                    const QPointF z(b.left() + 0.82 * w, b.top() + 0.22 * h);
                    const double pen = std::max(it.penWidth, 0.1) * 1.5;
                    page.elements.push_back(LineElement{it.name, a, m, pen, it.color});
                    page.elements.push_back(LineElement{it.name, m, z, pen, it.color});
                }
                break;
            }
            }
        }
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
