/*
 * Builds the parts of a layout and answers aggregate lookups for band callbacks. The Band methods
 * fill an Item, append it and return the stored one, so a caller can go on setting it; the
 * text-like kinds start from text() and then add their binding. Bands keep items in a vector,
 * while the layout keeps groups and sub-details in deques, which decides how long a returned
 * reference lasts.
 */
#include "platform/report/layout.h"
#include "platform/report/error.h"

namespace report {

QSizeF PageSetup::paperMm() const
{
    // QPageSize gives the upright size, so landscape swaps the sides: A4 turns from 210 x 297 into
    // 297 x 210.
    const QSizeF s = QPageSize(size).size(QPageSize::Millimeter);
    return orientation == QPageLayout::Landscape ? s.transposed() : s;
}

// The reference holds only until the next item is added, as the vector may then move its items.
// Set everything on it first.
Item& Band::add(Item it)
{
    items.push_back(std::move(it));
    return items.back();
}

Item& Band::text(const QString& name, const QRectF& r, const QString& text, const Font& f, Qt::Alignment a)
{
    Item it;
    it.name = name;
    it.rect = r;
    it.text = text;
    it.font = f;
    it.align = a;
    return add(std::move(it));
}

Item& Band::field(const QString& name, const QRectF& r, const QString& column, const Font& f, Qt::Alignment a,
                  const QString& format)
{
    // The item is already in the band here; the reference edits it in place.
    Item& it = text(name, r, QString(), f, a);
    it.field = column;
    it.format = format;
    return it;
}

Item& Band::memo(const QString& name, const QRectF& r, const QString& text, const Font& f, bool stretch)
{
    // The parameter text hides the method of that name, hence this->.
    Item& it = this->text(name, r, text, f, Qt::AlignLeft);
    it.kind = ItemKind::Memo;
    it.stretch = stretch;
    return it;
}

Item& Band::image(const QString& name, const QRectF& r, const QImage& img)
{
    Item it;
    it.kind = ItemKind::Image;
    it.name = name;
    it.rect = r;
    it.image = img;
    return add(std::move(it));
}

Item& Band::line(const QString& name, const QPointF& from, const QPointF& to, double width)
{
    Item it;
    it.kind = ItemKind::Line;
    it.name = name;
    // Normalising would flip a rising line: (0,10) to (5,0) has height -10 and would come out
    // falling.
    it.rect = QRectF(from, to); // kept unnormalised: from is topLeft, to is bottomRight
    it.penWidth = width;
    return add(std::move(it));
}

Item& Band::rect(const QString& name, const QRectF& r, double penWidth, const QColor& fill)
{
    Item it;
    it.kind = ItemKind::Rect;
    it.name = name;
    it.rect = r;
    it.penWidth = penWidth;
    it.fill = fill;
    return add(std::move(it));
}

Item& Band::checkBox(const QString& name, const QRectF& r, bool checked)
{
    Item it;
    it.kind = ItemKind::CheckBox;
    it.name = name;
    it.rect = r;
    it.checked = checked;
    return add(std::move(it));
}

// Stores just the aggregate's name; whether the layout defines it is not checked here.
Item& Band::aggregate(const QString& name, const QRectF& r, const QString& aggregateName, const Font& f,
                      Qt::Alignment a, const QString& format)
{
    Item& it = text(name, r, QString(), f, a);
    it.aggregate = aggregateName;
    it.format = format;
    return it;
}

Item& Band::pageNumber(const QString& name, const QRectF& r, const QString& prefix, const Font& f, Qt::Alignment a)
{
    Item& it = text(name, r, QString(), f, a);
    it.sys = SysValue::PageNumber;
    it.prefix = prefix;
    return it;
}

// Names are not checked for duplicates when items are added; the first match wins, so a later
// namesake can't be reached this way.
Item& Band::item(const QString& name)
{
    for (Item& it : items)
        if (it.name == name) return it;
    throw Error(QStringLiteral("The band has no item \"%1\"").arg(name));
}

platform::Money BandContext::sum(const QString& aggregateName) const
{
    // Without a map the iterator is a placeholder, and the test of aggs_ comes first so that it is
    // never compared. Both cases end in the same error.
    auto it = aggs_ ? aggs_->constFind(aggregateName) : AggMap::const_iterator();
    if (!aggs_ || it == aggs_->constEnd())
        throw Error(QStringLiteral("The layout has no aggregate \"%1\"").arg(aggregateName));
    return it->sum;
}

qint64 BandContext::count(const QString& aggregateName) const
{
    auto it = aggs_ ? aggs_->constFind(aggregateName) : AggMap::const_iterator();
    if (!aggs_ || it == aggs_->constEnd())
        throw Error(QStringLiteral("The layout has no aggregate \"%1\"").arg(aggregateName));
    return it->count;
}

// Call order is nesting order, outermost first. Appending to a deque leaves earlier elements in
// place, so a Group& stays valid while more groups are added.
Group& Layout::addGroup(const QString& name, const QString& keyField)
{
    Group g;
    g.name = name;
    g.keyField = keyField;
    groups.push_back(std::move(g));
    return groups.back();
}

// Takes over the row source by move; as with groups, the reference survives later additions.
SubDetail& Layout::addSubDetail(const QString& name, ChildRows rows)
{
    SubDetail s;
    s.name = name;
    s.rows = std::move(rows);
    subDetails.push_back(std::move(s));
    return subDetails.back();
}

} // namespace report
