#pragma once
// The 25 boxes of the attendance sheets, in the cells of the monthly
// attendance layout: cell k (1..25) is week (k - 1) / 5 + 1 and weekday
// (k - 1) % 5, Monday first; five groups of five boxes set apart by a gap.
// Both attendance layouts place their boxes and weekday letters with these.
#include "platform/report/layout.h"
#include <QRectF>

namespace reports::attendance_sheet {

constexpr double kWidthActiveByLevel = 4; // mm: a box of about 15 x 20 pixels
constexpr double kAlto = 5.2;
constexpr double kGap = 1.5; // between two weeks

// The box of cell k in a band, the first box's left edge at `x0`.
QRectF cell(int k, double x0, double top = 0);
// Where week w (1..5) begins and how wide it is.
QRectF currentWeek(int w, double x0, double top, double height);
// The weekday letters "L M M J V" over each of the five weeks (items "dia1".."dia25").
void letters(report::Band& band, double x0, double top, const report::Font& f);

} // namespace reports::attendance_sheet
