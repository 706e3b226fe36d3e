#pragma once
// A banded report layout: page set-up, bands of items, the rows the detail band
// prints, groups, sub-details and aggregates. Measures are millimetres; item
// positions are relative to their band's top-left corner inside the margins.
// A layout is a design; layOut() (engine.h) runs it into a Document.
//
// Bands: title (first page, under the page header), page header (every page),
// column header (every page, under the page header and title), group headers
// and footers, detail (once per row; once when the layout has no rows), one or
// more sub-details per detail row (block header, a line per child row, block
// footer), summary (once after the last row), page footer (bottom of every page).
// A band is present when it has a height or items. A band in the flow of the
// page (not the page header, title, column header or footer) that does not
// fit what is left of a page moves whole to the next; one taller than a page
// continues over pages, cut between the lines of its stretching texts. A
// header (page header, title, column header) taller than what is left of its
// page goes on over pages of its own in the same way; no row or line of any
// band is drawn below the page footer's top.
#include "platform/money.h"
#include "platform/report/fonts.h"
#include "platform/report/row_source.h"
#include <QColor>
#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace report {

struct PageSetup {
    QPageSize::PageSizeId size = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    double left = 10, top = 10, right = 10, bottom = 10; // margins, mm

    QSizeF paperMm() const; // oriented
    double bodyWidth() const { return paperMm().width() - left - right; }
};

enum class ItemKind { Text, Memo, Image, Line, Rect, CheckBox };

// The least share of its design size a fitted text is printed in.
inline constexpr double kLeastFitScale = 0.7;

// How a text item wider than its box prints. Every text keeps to the
// printable area (the paper inside the layout's margins) whatever it asks.
enum class Overflow {
    // A smaller size, down to kLeastFitScale of its own, then cut at the
    // box's edge: it never runs into its neighbour's column.
    Fit,
    // A heading alone on its row: it runs on over the row, away from the
    // side it is aligned to, up to the printable area's edge (then fitted).
    Span,
    // A value that must keep every letter (a name, a mail address, a
    // concept): smaller down to kLeastFitScale when that fits it on one line,
    // else wrapped at its own size onto further lines of its box. The band
    // grows by the added lines, and whatever lies below the box moves down
    // with them, so that the row breaks to a new page whole (or, taller than
    // a page, continues between its lines).
    Wrap,
};
enum class SysValue { None, PageNumber, PageCount };

// One thing printed in a band. A text item prints, in this order of choice:
// the page number or page count, an aggregate, a bound column, or its text;
// a bound value is preceded by `prefix`. `format` is a number picture
// (format.h) applied to a bound column or aggregate; a NULL column prints "".
struct Item {
    ItemKind kind = ItemKind::Text;
    QString name;
    QRectF rect;  // mm within the band
    QString text; // text or memo contents
    QString prefix;
    Font font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    QColor color = Qt::black;      // text, line or outline
    QColor fill = Qt::transparent; // rectangle fill
    double penWidth = 0.3;         // mm; 0: no outline
    QImage image;                  // stretched to rect
    bool checked = false;          // check box
    bool visible = true;
    bool stretch = false; // memo: grows (and its band) to fit, what lies below it moving down
    // text: what a text wider than rect does; a memo wraps within rect instead.
    Overflow overflow = Overflow::Fit;
    QString field;
    QString aggregate;
    QString format;
    SysValue sys = SysValue::None;

    // setText replaces any binding: the item then prints exactly this text.
    Item& setText(const QString& t)
    {
        text = t;
        field.clear();
        aggregate.clear();
        sys = SysValue::None;
        return *this;
    }
    Item& setFont(const Font& f)
    {
        font = f;
        return *this;
    }
    Item& setAlign(Qt::Alignment a)
    {
        align = a;
        return *this;
    }
    Item& setColor(const QColor& c)
    {
        color = c;
        return *this;
    }
    Item& setFill(const QColor& c)
    {
        fill = c;
        return *this;
    }
    Item& setPrefix(const QString& p)
    {
        prefix = p;
        return *this;
    }
    Item& setVisible(bool v)
    {
        visible = v;
        return *this;
    }
    Item& setStretch(bool s)
    {
        stretch = s;
        return *this;
    }
    // A heading that may run over its row (Overflow::Span).
    Item& setSpan(bool s = true)
    {
        overflow = s ? Overflow::Span : Overflow::Fit;
        return *this;
    }
    // A text that wraps rather than lose a letter (Overflow::Wrap).
    Item& setWrap(bool w = true)
    {
        overflow = w ? Overflow::Wrap : Overflow::Fit;
        return *this;
    }
    Item& setChecked(bool c)
    {
        checked = c;
        return *this;
    }
};

class BandContext;
using BeforePrint = std::function<void(BandContext&)>;

class Band {
public:
    double height = 0; // mm; a stretched memo may make it taller
    bool visible = true;
    // A band taller than a page: its items other than stretching memos,
    // wrapped texts, lines and boxes that lie wholly on its first page are
    // printed again at the top of each page it continues on (a date beside a
    // long memo); else they print once, where they fall.
    bool repeatWhenSplit = false;
    BeforePrint beforePrint; // runs before each print of the band
    std::vector<Item> items;

    // A band with neither height nor items is absent: no callback, no space.
    // `visible` is read after the callback, which may change it.
    bool hasContent() const { return height > 0 || !items.empty(); }

    Item& add(Item it);
    Item& text(const QString& name, const QRectF& r, const QString& text, const Font& f = {},
               Qt::Alignment a = Qt::AlignLeft);
    Item& field(const QString& name, const QRectF& r, const QString& column, const Font& f = {},
                Qt::Alignment a = Qt::AlignLeft, const QString& format = QString());
    Item& memo(const QString& name, const QRectF& r, const QString& text, const Font& f = {}, bool stretch = true);
    Item& image(const QString& name, const QRectF& r, const QImage& img);
    Item& line(const QString& name, const QPointF& from, const QPointF& to, double width = 0.3);
    Item& rect(const QString& name, const QRectF& r, double penWidth = 0.3, const QColor& fill = Qt::transparent);
    Item& checkBox(const QString& name, const QRectF& r, bool checked = false);
    Item& aggregate(const QString& name, const QRectF& r, const QString& aggregateName, const Font& f = {},
                    Qt::Alignment a = Qt::AlignRight, const QString& format = QString());
    Item& pageNumber(const QString& name, const QRectF& r, const QString& prefix, const Font& f = {},
                     Qt::Alignment a = Qt::AlignRight);

    // Throws report::Error when the band has no item of that name.
    Item& item(const QString& name);
};

// A sum (of a money column; NULL and non-amount cells add nothing) or a count
// (of rows, or of non-NULL cells of `field` when one is given).
struct Aggregate {
    enum class Op { Sum, Count };
    QString name;
    Op op = Op::Sum;
    QString field;
};

// What a before-print callback sees and may change. Changes to the band's
// items stay for the band's later prints within the same run (a layout's
// design is copied at the start of each run).
class BandContext {
public:
    Band& band() { return *band_; }
    Item& item(const QString& name) { return band_->item(name); }
    // The band's row: the detail row; the child row in a sub-detail; the first
    // row of the group in a group header, its last row in a group footer; the
    // last row in the summary; the row being printed in page bands.
    const Row& row() const { return row_; }
    Cell field(const QString& column) const { return row_.field(column); }
    // The master row, in the bands of a sub-detail.
    const Row& master() const { return master_; }
    // Throws report::Error for an unknown aggregate.
    platform::Money sum(const QString& aggregateName) const;
    qint64 count(const QString& aggregateName) const;
    // Leaves this print of the band out (the rows still count in aggregates).
    void skip() { print_ = false; }

private:
    friend class Engine;
    struct AggValue {
        Aggregate def;
        platform::Money sum;
        qint64 count = 0;
    };
    using AggMap = QHash<QString, AggValue>;
    Band* band_ = nullptr;
    Row row_, master_;
    int page_ = 0;
    const AggMap* aggs_ = nullptr;
    bool print_ = true;
};

struct Group {
    QString name;
    QString keyField; // a new group starts when this column's text changes
    Band header, footer;
    bool newPage = false;              // every group after the first starts a page
    bool repeatHeader = false;         // the header is printed again on a page the group continues on
    std::vector<Aggregate> aggregates; // over the group's rows; restart with each group

    Group& sum(const QString& name, const QString& column)
    {
        aggregates.push_back({name, Aggregate::Op::Sum, column});
        return *this;
    }
    Group& count(const QString& name, const QString& column = QString())
    {
        aggregates.push_back({name, Aggregate::Op::Count, column});
        return *this;
    }
};

struct SubDetail {
    QString name;
    ChildRows rows;
    Band header, detail, footer;            // block header, a line per child, block footer
    bool printIfEmpty = true;               // block header and footer for a master without children
    std::vector<Aggregate> blockAggregates; // over one master's children; restart per master row
    std::vector<Aggregate> aggregates;      // over every child of the run

    SubDetail& blockSum(const QString& name, const QString& column)
    {
        blockAggregates.push_back({name, Aggregate::Op::Sum, column});
        return *this;
    }
    SubDetail& blockCount(const QString& name, const QString& column = QString())
    {
        blockAggregates.push_back({name, Aggregate::Op::Count, column});
        return *this;
    }
    SubDetail& sum(const QString& name, const QString& column)
    {
        aggregates.push_back({name, Aggregate::Op::Sum, column});
        return *this;
    }
    SubDetail& count(const QString& name, const QString& column = QString())
    {
        aggregates.push_back({name, Aggregate::Op::Count, column});
        return *this;
    }
};

class Layout {
public:
    QString name; // the document's title
    PageSetup page;
    Band title, pageHeader, columnHeader, detail, summary, pageFooter;
    bool headerOnFirstPage = true;
    bool footerOnLastPage = true;
    // The detail band's rows; without rows the detail band prints once.
    std::shared_ptr<const RowSource> rows;
    std::deque<Group> groups;          // outermost first
    std::deque<SubDetail> subDetails;  // printed in order under each detail row
    std::vector<Aggregate> aggregates; // over every detail row of the run

    Layout& sum(const QString& name, const QString& column)
    {
        aggregates.push_back({name, Aggregate::Op::Sum, column});
        return *this;
    }
    Layout& count(const QString& name, const QString& column = QString())
    {
        aggregates.push_back({name, Aggregate::Op::Count, column});
        return *this;
    }
    Group& addGroup(const QString& name, const QString& keyField);
    SubDetail& addSubDetail(const QString& name, ChildRows rows);
};

} // namespace report
