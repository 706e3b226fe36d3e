#pragma once
// Reads a spreadsheet file back with python3-xlrd: its BIFF version, sheet
// count and the first sheet's cells as text.
#include <QString>
#include <QStringList>
#include <vector>

namespace testsupport {

struct XlsContents {
    int biff = 0;
    int sheets = 0;
    std::vector<QStringList> rows;
};
XlsContents readXls(const QString& path);

} // namespace testsupport
