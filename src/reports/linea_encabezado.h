#pragma once
// One more labelled text in the common header, on the cycle's line at the right
// (where the group or the teacher of a report goes).
#include "platform/report/layout.h"

namespace reports {

inline report::Item& lineaEncabezado(report::Layout& l, const QString& name, const QString& text)
{
    const report::Item& ciclo = l.pageHeader.item(QStringLiteral("cycle"));
    const double w = l.page.bodyWidth();
    return l.pageHeader.text(name, QRectF(w * 0.45, ciclo.rect.y(), w * 0.55, ciclo.rect.height()), text, ciclo.font,
                             Qt::AlignRight);
}

} // namespace reports
