#pragma once
// A small writer of the binary Excel format (BIFF8, .xls) of our own: one
// workbook with one sheet of text cells. The file is a compound file of
// 512-byte sectors holding one "Workbook" stream (padded to 4,096 bytes, so
// no mini stream): the globals (BOF, CODEPAGE 1200, WINDOW1, four FONTs,
// the 16 XF, STYLE, BOUNDSHEET, the shared strings SST split by CONTINUE)
// and the sheet (BOF, DIMENSIONS, WINDOW2, one LABELSST per non-empty cell).
// libxlsxwriter writes only .xlsx, which a spreadsheet program refuses or
// warns about under an .xls name.
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace sheet {

// what() is the Spanish text the user reads; detail() what the log keeps besides.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& text, const QString& detail = QString())
        : std::runtime_error(text.toStdString()), detail_(detail)
    { }
    const QString& detail() const { return detail_; }

private:
    QString detail_;
};

// The workbook's bytes: rows[r][c] is the text of cell (r, c); empty text
// leaves the cell empty. Throws Error beyond 65,536 rows or 256 columns, or
// for a cell over 32,767 characters (UTF-16 units, as the format counts them).
QByteArray xlsBytes(const std::vector<QStringList>& rows, const QString& sheetName = QStringLiteral("Hoja1"));

// Writes the workbook to `path` through QSaveFile: a failed write leaves the
// old file whole. Throws Error naming the file and the reason.
void writeXls(const QString& path, const std::vector<QStringList>& rows,
              const QString& sheetName = QStringLiteral("Hoja1"));

} // namespace sheet
