#pragma once
// The common page header and footer of the school reports, filled from plain
// values (a report form copies them from the session): group name and report
// title at the top between the two logos, school and cycle on the left, the
// date on the right, a thick rule, then the column headings.
#include "platform/report/layout.h"
#include <QImage>
#include <QString>
#include <vector>

namespace report {

// The two logo pictures of every report, from the program's resources.
QImage leftLogo();  // 104 x 68 pixels
QImage rightLogo(); // 96 x 46 pixels

struct Column {
    QString heading;
    double x = 0;      // mm from the left margin
    double width = 20; // mm
    Qt::Alignment align = Qt::AlignLeft;
};

struct CommonHeader {
    enum class Style {
        Group,  // group name on top, "ESCUELA:" line with the school
        School, // the school's name on top, no "ESCUELA:" line
    };
    Style style = Style::Group;
    QString groupName; // "SISTEMA EDUCATIVO ..."
    QString title;     // the report's title
    QString schoolName;
    QString cycle;
    QString dateText; // as the report prints it
    QString schoolLabel = QStringLiteral("ESCUELA:");
    QString cycleLabel = QStringLiteral("CICLO ESCOLAR :");
    QString dateLabel = QStringLiteral("Fecha:");
    QImage leftLogo = report::leftLogo();
    QImage rightLogo = report::rightLogo();
    std::vector<Column> columns;
    Font headingFont = font(QStringLiteral("Arial"), 9, true);
};

// Each label prints with its value as one text, "<label> <value>"; an empty
// label or value prints the other alone, without the blank.
// Replaces the layout's page header band with the common header; item names:
// groupName, title, school, cycle, date, leftLogo, rightLogo, rule, heading0...
void setCommonHeader(Layout& layout, const CommonHeader& header);

// Replaces the page footer with "<label> <page number>" at the right (item "page").
void setPageNumberFooter(Layout& layout, const QString& label = QStringLiteral("Página:"));

} // namespace report
