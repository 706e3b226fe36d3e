#pragma once
// The rules of the grade capture, as pure functions of the grids' texts: grades
// as exact hundredths, the two scales, the averages (rounded half away from
// zero), the extra-exam replacement, when the extra-exam columns show, which
// cell may be captured now, and the entry box's range check. A grid row is the
// list of its 13 cell texts (columns 0 to 12). The decimal mark is always ".",
// whatever the workstation's locale.
#include <QString>
#include <QStringList>
#include <compare>
#include <cstdint>
#include <optional>
#include <vector>

namespace academics::grading {

// Grid columns.
enum Col {
    kSubjectColumn = 0,
    kDiagnosticColumn = 1,
    kTerm1Column = 2,
    kTerm5Column = 6,
    kSubjectIdColumn = 7,
    kSubjectTypeColumn = 8,
    kMakeUpColumn = 9,
    kSpecialColumn = 10,
    kInterTermColumn = 11,
    kAverageColumn = 12,
    kColumnCount = 13
};

inline const QString kNotCaptured = QStringLiteral("0.00"); // official grade not yet captured
inline const QString kNotApplicable = QStringLiteral("--"); // complementary, not captured or not applicable

// A grade or an average in hundredths (8.50 = 850).
class Hundredths {
public:
    constexpr Hundredths() = default;
    static constexpr Hundredths fromCount(int64_t hundredths)
    {
        Hundredths c;
        c.v_ = hundredths;
        return c;
    }
    // A cell read as a number: blanks and thousands separators ignored, more
    // decimals rounded; text that is not a number ("--", "A", "") counts as 0.
    static Hundredths parse(const QString& text);

    constexpr int64_t value() const { return v_; }
    // "0.00": two decimals, no grouping (grades and bimester averages).
    QString content() const;
    // "#,##0.00 ": grouped, two decimals and one trailing blank (subject and general averages).
    QString mean() const;

    constexpr auto operator<=>(const Hundredths&) const = default;

private:
    int64_t v_ = 0;
};

enum class Scale { TwoMonthly, HalfYearly };
// "1" is the semester scale; any other value the bimester scale.
Scale scale(const QString& semiannual);
// The level's minimum passing grade (niveles.calf); text that is not a number counts as 0.
Hundredths passingMinimum(const QString& calf);

// Whether an official cell holds a captured grade (neither "0.00" nor empty).
bool isCaptured(const QString& cell);

// A new row of the subject list: official "0.00" in 1 to 6 and 9 to 12;
// complementary "--" in 1 to 6 and 9 to 11 and an empty average.
QStringList newRow(const QString& subject, const QString& subjectId, const QString& kind);
// A saved official row as shown: diagnostic and bimesters with two decimals,
// the rest as stored.
QStringList savedOfficialRow(QStringList gridCells);

// The subject's average from its captured bimesters (columns 2 to 6), 0 when none.
Hundredths subjectAverage(const QStringList& row);
// The average a row's extra exams give ("INTER. SEM.", else "ESPECIAL" after a
// "REGULARI.", else "REGULARI."), as the grade's text; nullopt when none applies.
std::optional<QString> extrasReplacement(const QStringList& row);
// After a bimester capture: every official row's average from its bimesters,
// except the rows with a captured extra exam, which keep their replacement.
void recomputeAverages(std::vector<QStringList>& official);
// After an extra-exam capture: the row's average from its extra exams.
void applyExtras(QStringList& row);

struct Averages {
    Hundredths term[5]; // "I BIM" .. "V BIM"
    Hundredths general;
};
// Bimester averages (each column's sum over the official rows / N) and the
// general average (the subject averages as shown / N); all 0 when N is 0.
Averages averages(const std::vector<QStringList>& official);

// The extra-exam columns after a capture: on the semester scale shown while an
// official average is below M or an official row holds an extra exam; on the
// bimester scale nullopt (unchanged).
std::optional<bool> extrasAfterCapture(const std::vector<QStringList>& official, Scale e, Hundredths minimum);
// The extra-exam columns on load: shown when an official row holds an extra exam.
bool extrasOnLoad(const std::vector<QStringList>& official);

// What a double click on a cell does.
struct Context {
    bool hasStudent = true;
    bool currentCycle = true;
    bool baja = false;
    Scale scale = Scale::TwoMonthly;
    Hundredths minimum;
};
struct Decision {
    enum class Kind { Nothing, Notice, Capture } tipo = Kind::Nothing;
    QString notice;
    bool numeric = true; // the box shows the numeric edit (else the "A"/"NA" choice)
    bool operator==(const Decision&) const = default;
};
Decision decideOfficial(const Context& c, const QStringList& row, int col);
Decision decideSupplementary(const Context& c, const QStringList& row, int col);

// The entry box's numeric value: the cell text ("8.50") or the refusal.
struct Capture {
    QString celda;
    QString error;
};
Capture validateCapture(const QString& content, Scale e, bool official);
// The choice preselected for a complementary cell on the semester scale: true
// for "No Acreditado (NA)", false for "Acreditado (A)", nullopt to keep the last one.
std::optional<bool> preseleccionNA(const QString& cellValue);

} // namespace academics::grading
