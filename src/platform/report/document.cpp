/*
 * Looks up texts in a laid-out report and keeps its font table. The Document methods go through
 * the pages in order and leave the search inside a page to Page, which passes over lines, boxes
 * and images.
 */
#include "platform/report/document.h"

namespace report {

QStringList Page::texts() const
{
    QStringList out;
    for (const Element& e : elements)
        if (const auto* t = std::get_if<TextElement>(&e)) out << t->text;
    return out;
}

QStringList Page::texts(const QString& itemName) const
{
    QStringList out;
    for (const Element& e : elements)
        if (const auto* t = std::get_if<TextElement>(&e); t && t->name == itemName) out << t->text;
    return out;
}

bool Page::contains(const QString& text) const { return findText(text) != nullptr; }

// Matches the whole text exactly, so part of a line is not found. The pointer leads into elements
// and is no longer valid once that vector grows.
const TextElement* Page::findText(const QString& text) const
{
    for (const Element& e : elements)
        if (const auto* t = std::get_if<TextElement>(&e); t && t->text == text) return t;
    return nullptr;
}

// Equal fonts share one entry, and new ones go at the end, so indices already stored in text
// elements stay right.
int Document::fontIndex(const Font& f)
{
    // Few fonts per document; a linear search beats hashing here.
    for (size_t i = 0; i < fonts.size(); ++i)
        if (fonts[i] == f) return int(i);
    fonts.push_back(f);
    return int(fonts.size() - 1);
}

QStringList Document::texts() const
{
    QStringList out;
    for (const Page& p : pages) out << p.texts();
    return out;
}

QStringList Document::texts(const QString& itemName) const
{
    QStringList out;
    for (const Page& p : pages) out << p.texts(itemName);
    return out;
}

int Document::pageOf(const QString& text) const
{
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i].contains(text)) return int(i);
    return -1;
}

} // namespace report
