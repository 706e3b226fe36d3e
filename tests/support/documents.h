#pragma once
// A laid-out report read back as lines of text.
#include "platform/report/document.h"
#include <QStringList>

namespace testsupport {

// The texts of several items joined per line, "a|b|c": line i holds the i-th
// text of each item (the first item sets the number of lines).
QStringList documentLines(const report::Document& doc, const QStringList& items, QChar separator = QLatin1Char('|'));

} // namespace testsupport
