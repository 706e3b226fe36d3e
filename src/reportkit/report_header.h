#pragma once
// The page header and footer of the report screens, filled from the session:
// the common header (group name, report title, logos, "ESCUELA:" with the
// school, "CICLO ESCOLAR :" with the cycle, "Fecha:" with today's date, the
// rule and the column headings), the second style (the school's name on top,
// "CICLO ESCOLAR " with the cycle and the bare date), and the page footer.
#include "core/sesion.h"
#include "platform/report/header.h"
#include <QDate>
#include <vector>

namespace reports {

inline const QString kSchoolGroup = QStringLiteral("SISTEMA EDUCATIVO MONTALBO");

// The common header: `s.nombre_colegio` and `s.ciclo_escolar` as they stand
// when the report is laid out, and the workstation's date of `today` in the
// short date format. Labels may be changed on the result ("CICLO ESCOLAR:").
report::CommonHeader commonHeader(const core::Session& s, const QString& title, std::vector<report::Column> columns,
                                  const QDate& today = QDate::currentDate());

// The second style. `date` is today, or the session's working date where a
// report prints that one.
report::CommonHeader schoolHeader(const core::Session& s, const QString& title, std::vector<report::Column> columns,
                                  const QDate& date = QDate::currentDate());

// Puts the header on the layout and the page-number footer ("Página: 1") under
// it; an empty footer label leaves the footer empty.
void frame(report::Layout& layout, const report::CommonHeader& header,
           const QString& footerLabel = QStringLiteral("Página:"));

} // namespace reports
