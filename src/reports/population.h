#pragma once
// The population figures: the count statements of the six head-count reports
// (each one statement of COUNT(*) sub-selects over alumnos, bound texts
// compared by the schema's accent- and case-insensitive collation), the
// percentages computed from whole numbers, and the layouts built from the
// figures read. A percentage whose divisor is 0 prints "N/D".
#include "core/sesion.h"
#include "platform/db/query.h"
#include "platform/report/layout.h"
#include "reportkit/report_form.h"
#include "reportkit/report_rows.h"
#include <QComboBox>

namespace reports::enrolment {

inline const QString kND = QStringLiteral("N/D");

// num * 100 / den as "#,##0.00" (rounded half away from zero); kND for den 0.
QString porcentaje(qint64 num, qint64 den);
// (num / den) * 100 with up to 15 significant digits; kND for den 0.
QString percent15(qint64 num, qint64 den);

// One figure of a summary line: its heading over its value.
struct Figure {
    QString name; // value item; the heading item is "lbl" + name
    QString heading;
    QString value;
    bool bold = false;
};
// The figures left to right across `width` mm of the band, headings at `top`.
void figureRow(report::Band& band, const std::vector<Figure>& figures, double top, double width, double size = 8);

// Counts by status of one cycle (:ciclo).
QString sqlEstatus();
void bindEstatus(db::Query& q, const QString& cycle);
report::Layout layoutEstatus(const reports::Figures& f, const core::Session& s);

// Drops within and between cycles: S = `cycle`, P = `anterior`.
QString sqlWithdrawals();
void bindWithdrawals(db::Query& q, const QString& cycle, const QString& anterior);
report::Layout withdrawalsLayout(const reports::Figures& f, const QString& cycle, const QString& anterior,
                                 const core::Session& s);

// Desertion between P and S.
QString sqlDropout();
void bindDropout(db::Query& q, const QString& cycle, const QString& anterior);
report::Layout dropoutLayout(const reports::Figures& f, const QString& cycle, const QString& anterior,
                             const core::Session& s);

// Start, finish and drops per level of one cycle.
QString sqlStartEnd();
void bindStartEnd(db::Query& q, const QString& cycle);
report::Layout startEndLayout(const reports::Figures& f, const QString& cycle, const core::Session& s);

// Inscriptions per grade of one cycle.
QString sqlEnrolments();
void bindEnrolments(db::Query& q, const QString& cycle);
report::Layout enrolmentsLayout(const reports::Figures& f, const QString& cycle, const core::Session& s);

// Population per grade, level and cycle (sums in the statement).
QString sqlByGrade();
report::Layout byGradeLayout(const reports::Figures& f, const core::Session& s);

} // namespace reports::enrolment

namespace reports {

// A figures report over a chosen cycle: the list `cmbCiclo` of the
// previous-cycle rule, refilled at each showing.
class CycleFiguresForm : public ReportForm {
    Q_OBJECT
public:
    CycleFiguresForm(const QString& instanceName, const QString& caption, const QString& strip,
                     QWidget* parent = nullptr);
    QComboBox* cmbCiclo;

public slots:
    void FormShow() override;
};

} // namespace reports
