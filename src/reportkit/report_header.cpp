/*
 * Builds a report's page header from the session and puts it, with the footer, on a layout.
 * schoolHeader() starts from commonHeader() and changes only the style and two labels, so what is
 * set in the first reaches both. frame() comes last, once the caller has finished with the
 * header's labels.
 */
#include "reportkit/report_header.h"

namespace reports {

report::CommonHeader commonHeader(const core::Session& s, const QString& title, std::vector<report::Column> columns,
                                  const QDate& today)
{
    report::CommonHeader h;
    h.style = report::CommonHeader::Style::Group;
    h.groupName = kSchoolGroup;
    h.title = title;
    h.schoolName = s.nombre_colegio;
    h.cycle = s.ciclo_escolar;
    h.dateText = platform::shortDate(today);
    h.columns = std::move(columns);
    return h;
}

report::CommonHeader schoolHeader(const core::Session& s, const QString& title, std::vector<report::Column> columns,
                                  const QDate& date)
{
    report::CommonHeader h = commonHeader(s, title, std::move(columns), date);
    h.style = report::CommonHeader::Style::School;
    h.cycleLabel = QStringLiteral("CICLO ESCOLAR");
    h.dateLabel.clear();
    return h;
}

void frame(report::Layout& layout, const report::CommonHeader& header, const QString& footerLabel)
{
    report::setCommonHeader(layout, header);
    if (footerLabel.isEmpty()) {
        // Assigning a fresh band also drops a footer the layout already had.
        layout.pageFooter = report::Band();
        return;
    }
    report::setPageNumberFooter(layout, footerLabel);
}

} // namespace reports
