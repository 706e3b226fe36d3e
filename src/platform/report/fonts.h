#pragma once
// Report fonts by the names the layouts are designed with ("Times New Roman",
// "Arial", "Segoe UI Semibold"), printed in metric-compatible free fonts
// (Liberation Serif, Liberation Sans, Liberation Mono). Sizes in points;
// measurements in millimetres. Measuring needs a QGuiApplication.
#include <QFont>
#include <QString>
#include <QStringList>

namespace report {

struct Font {
    QString family = QStringLiteral("Arial");
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const Font&) const = default;
};

Font font(const QString& family, double pointSize, bool bold = false);

// The installed family that stands for a design family; unknown names pass through.
QString printedFamily(const QString& designFamily);
QFont toQFont(const Font& f);

double textWidthMm(const Font& f, const QString& text);
double lineHeightMm(const Font& f);
// Word-wrapped lines of text within widthMm; "\n" starts a new line, and a
// word wider than the width is cut where it no longer fits. A line that fits
// whole is kept as it stands, repeated blanks included.
QStringList wrapText(const Font& f, const QString& text, double widthMm);

} // namespace report
