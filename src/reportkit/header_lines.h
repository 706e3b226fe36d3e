#pragma once
// More lines of the common header: a labelled text on the cycle's line at the
// right (where the group or the teacher of a report goes), and a subtitle
// under the report's title.
#include "platform/report/layout.h"

namespace reports {

inline report::Item& headerLine(report::Layout& l, const QString& name, const QString& text)
{
    const report::Item& cycle = l.pageHeader.item(QStringLiteral("cycle"));
    const double w = l.page.bodyWidth();
    return l.pageHeader.text(name, QRectF(w * 0.45, cycle.rect.y(), w * 0.55, cycle.rect.height()), text, cycle.font,
                             Qt::AlignRight);
}

inline report::Item& headerSubtitle(report::Layout& l, const QString& text)
{
    const report::Item& titleText = l.pageHeader.item(QStringLiteral("title"));
    return l.pageHeader.text(QStringLiteral("subtitulo"),
                             QRectF(titleText.rect.x(), titleText.rect.bottom() + 0.2, titleText.rect.width(), 4), text,
                             report::font(QStringLiteral("Times New Roman"), 10, true), Qt::AlignHCenter);
}

} // namespace reports
