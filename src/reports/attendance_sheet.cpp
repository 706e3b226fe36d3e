/*
 * Turns a box number into a position, and derives the week frames and the weekday letters from
 * that same calculation so that they stay aligned.
 */
#include "reports/attendance_sheet.h"

namespace reports::attendance_sheet {

QRectF cell(int k, double x0, double top)
{
    // Numbering starts at 1, hence the k - 1. With x0 = 82, cell 7 has week index 1 and day 1: 82
    // + 21.5 + 4 = 107.5.
    const int currentWeek = (k - 1) / 5;
    const int day = (k - 1) % 5;
    return QRectF(x0 + currentWeek * (5 * kWidthActiveByLevel + kGap) + day * kWidthActiveByLevel, top,
                  kWidthActiveByLevel, kAlto);
}

QRectF currentWeek(int w, double x0, double top, double height)
{
    const QRectF first = cell(5 * (w - 1) + 1, x0, top);
    return QRectF(first.left(), top, 5 * kWidthActiveByLevel, height);
}

void letters(report::Band& band, double x0, double top, const report::Font& f)
{
    const QString days[] = {QStringLiteral("L"), QStringLiteral("M"), QStringLiteral("M"), QStringLiteral("J"),
                            QStringLiteral("V")};
    for (int k = 1; k <= 25; ++k) {
        QRectF r = cell(k, x0, top);
        r.setHeight(4);
        band.text(QStringLiteral("dia%1").arg(k), r, days[(k - 1) % 5], f, Qt::AlignHCenter);
    }
}

} // namespace reports::attendance_sheet
