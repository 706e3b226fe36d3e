/*
 * Decides which grade cell may be captured, checks what was typed and derives the averages,
 * working only on the cell texts it is given. A capture passes through decideOfficial or
 * decideSupplementary first, then validateCapture, whose text becomes the cell. After that
 * recomputeAverages (bimester) or applyExtras (extra exam) renews the row's average cell. The
 * functions averages and extrasAfterCapture read that cell, so they must be called after it is
 * renewed. Arithmetic is done in whole hundredths, so no binary fractions enter the results.
 */
#include "academics/grade_rules.h"
#include "platform/money.h"

namespace academics::grading {

namespace {

const QString kPreviousTermFirst = QStringLiteral("Hay que calificar el bimestre anterior primero.");
const QString kNotShown = QStringLiteral("No aparece");

// An official cell that holds no grade yet.
bool clearGradeRules(const QString& cell) { return !isCaptured(cell); }

Decision gradeRuleNotice(const QString& content) { return {Decision::Kind::Notice, content, true}; }
Decision gradeRuleCapture(bool numeric) { return {Decision::Kind::Capture, QString(), numeric}; }

// Tolerates short rows and columns outside the row, which read as empty. The deciding functions
// rely on it when they ask for the cell left of column 0.
QString celda(const QStringList& row, int col) { return col >= 0 && col < row.size() ? row[col] : QString(); }

// Checks shared by both grids; the first that fails gives the notice, and nullopt means the column
// rules go on. The student comes first because the other conditions mean nothing without one.
std::optional<Decision> commonGradeRules(const Context& c, const QStringList& row)
{
    if (!c.hasStudent) return gradeRuleNotice(QStringLiteral("Seleccione el alumno."));
    if (celda(row, kSubjectColumn).isEmpty()) return gradeRuleNotice(QStringLiteral("No hay registro de materia."));
    if (!c.currentCycle)
        return gradeRuleNotice(QStringLiteral("No se puede introducir calificaciones a un ciclo diferente al actual"));
    if (c.baja)
        return gradeRuleNotice(QStringLiteral("Imposible capturar calificación para un alumno que esta dado de baja."));
    return std::nullopt;
}

// A typed grade: digits and at most one ".", with any number of decimals.
// `hundredths` is the value cut to hundredths; `roundUp` whether the
// cut-off part is half a hundredth or more; `aboveCutoff` whether it is not zero.
struct TypedGradeEntry {
    // "8.555" is held as 855 with both flags set; "10.001" as 1000 with only aboveCutoff set,
    // which is how the range check can tell it from a plain 10.
    int64_t hundredths = 0;
    bool roundUp = false;
    bool aboveCutoff = false;
};

// Stricter than Hundredths::parse: signs, blanks and commas are refused instead of being read as
// something. A missing side of the point is accepted, so ".5" is 50 hundredths and "8." is 800.
std::optional<TypedGradeEntry> readTypedGradeEntry(const QString& text)
{
    TypedGradeEntry t;
    int64_t integer = 0, fraction = 0;
    int digits = 0, fractionDigits = 0;
    bool point = false;
    for (QChar ch : text) {
        if (ch == QLatin1Char('.')) {
            if (point) return std::nullopt;
            point = true;
            continue;
        }
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) return std::nullopt;
        const int d = ch.unicode() - '0';
        if (!point) {
            // Twelve integer digits keep the later multiplication by 100 far inside int64_t.
            // Leading zeros count towards the limit.
            if (++digits > 12) return std::nullopt;
            integer = integer * 10 + d;
            continue;
        }
        ++fractionDigits;
        // Further decimals only touch the flags, so a long fraction cannot overflow the number.
        if (fractionDigits <= 2) fraction = fraction * 10 + d;
        // The third decimal alone settles the rounding: the cut-off part reaches half a hundredth
        // exactly when that digit is 5 or more.
        if (fractionDigits == 3) t.roundUp = d >= 5;
        if (fractionDigits >= 3 && d != 0) t.aboveCutoff = true;
    }
    // Refuses an empty text and a lone ".".
    if (digits + fractionDigits == 0) return std::nullopt;
    // A single decimal stands for tenths: "8.5" has fraction 5, which becomes 50 and gives 850.
    if (fractionDigits == 1) fraction *= 10;
    t.hundredths = integer * 100 + fraction;
    return t;
}

} // namespace

Hundredths Hundredths::parse(const QString& text) { return fromCount(platform::Money::parseOr0(text).cents()); }

QString Hundredths::content() const { return platform::Money::fromCents(v_).plain(); }

QString Hundredths::mean() const { return platform::Money::fromCents(v_).format() + QLatin1Char(' '); }

Scale scale(const QString& semiannual)
{
    return semiannual == QLatin1String("1") ? Scale::HalfYearly : Scale::TwoMonthly;
}

Hundredths passingMinimum(const QString& calf) { return Hundredths::parse(calf); }

// Compares the text, not the value: "0" would count as captured and so would "--". It therefore
// suits official cells only, and those need the two-decimal form that savedOfficialRow gives the
// diagnostic and bimesters.
bool isCaptured(const QString& c) { return c != kNotCaptured && !c.trimmed().isEmpty(); }

// Cells are appended, never placed by index, so the order of these statements is the column order:
// subject, 1 to 6, id and type, 9 to 11, average.
QStringList newRow(const QString& subject, const QString& subjectId, const QString& kind)
{
    const bool official = kind == QLatin1String("1");
    const QString blank = official ? kNotCaptured : kNotApplicable;
    QStringList f;
    f << subject;
    for (int c = kDiagnosticColumn; c <= kTerm5Column; ++c) f << blank;
    f << subjectId << kind;
    for (int c = kMakeUpColumn; c <= kInterTermColumn; ++c) f << blank;
    f << (official ? kNotCaptured : QString());
    return f;
}

// Rewriting a stored "0" as "0.00" matters beyond looks, because only that exact text is taken as
// not yet captured. Text that is not a number stays as it is.
QStringList savedOfficialRow(QStringList f)
{
    while (f.size() < kColumnCount) f << QString();
    for (int c = kDiagnosticColumn; c <= kTerm5Column; ++c)
        if (const auto m = platform::Money::parse(f[c])) f[c] = Hundredths::fromCount(m->cents()).content();
    return f;
}

// Divides by the number of captured bimesters, so pending ones do not pull the average down: 8.50,
// 9.00 and three "0.00" give 1750 / 2 = 875, or 8.75. The diagnostic takes no part.
Hundredths subjectAverage(const QStringList& row)
{
    int64_t sum = 0, n = 0;
    for (int c = kTerm1Column; c <= kTerm5Column; ++c) {
        const QString t = celda(row, c);
        if (clearGradeRules(t)) continue;
        sum += Hundredths::parse(t).value();
        ++n;
    }
    // With nothing captured n is 0, and the division must be skipped.
    return Hundredths::fromCount(n ? platform::roundedDivide(sum, n) : 0);
}

// Later exams count only on top of the earlier ones. A combination with a gap, such as a special
// exam without a make-up, gives nullopt, and the callers then leave the average cell alone.
std::optional<QString> extrasReplacement(const QStringList& row)
{
    const QString r = celda(row, kMakeUpColumn), e = celda(row, kSpecialColumn), i = celda(row, kInterTermColumn);
    if (isCaptured(r) && isCaptured(e) && isCaptured(i)) return i;
    if (isCaptured(r) && isCaptured(e)) return e;
    if (isCaptured(r) && clearGradeRules(e) && clearGradeRules(i)) return r;
    return std::nullopt;
}

static bool hasExtra(const QStringList& row)
{
    for (int c = kMakeUpColumn; c <= kInterTermColumn; ++c)
        if (isCaptured(celda(row, c))) return true;
    return false;
}

// Rows with an extra exam skip the bimester average altogether, even when extrasReplacement finds
// no valid combination; their average cell then keeps its text.
void recomputeAverages(std::vector<QStringList>& official)
{
    for (QStringList& f : official) {
        while (f.size() < kColumnCount) f << QString();
        if (hasExtra(f)) {
            // A passed extra exam stays passed: another subject's capture must not revert it.
            if (const auto r = extrasReplacement(f)) f[kAverageColumn] = *r;
            continue;
        }
        f[kAverageColumn] = subjectAverage(f).mean();
    }
}

// Without an applicable exam the average is left unchanged; it is not worked out again from the
// bimesters.
void applyExtras(QStringList& row)
{
    while (row.size() < kColumnCount) row << QString();
    if (const auto r = extrasReplacement(row)) row[kAverageColumn] = *r;
}

// Unlike subjectAverage, this divides by all official rows, so an uncaptured grade counts as 0:
// 8.00 and 0.00 in a bimester give 800 / 2 = 400, or 4.00.
Averages averages(const std::vector<QStringList>& official)
{
    Averages p;
    const int64_t n = int64_t(official.size());
    if (n == 0) return p; // no official subject: everything stays 0.00
    int64_t general = 0;
    int64_t termSums[5] = {};
    for (const QStringList& f : official) {
        for (int b = 0; b < 5; ++b) termSums[b] += Hundredths::parse(celda(f, kTerm1Column + b)).value();
        // Takes the average as the text in its cell, which already carries any extra-exam
        // replacement; the trailing blank added by mean() does not disturb the parse.
        general += Hundredths::parse(celda(f, kAverageColumn)).value();
    }
    for (int b = 0; b < 5; ++b) p.term[b] = Hundredths::fromCount(platform::roundedDivide(termSums[b], n));
    p.general = Hundredths::fromCount(platform::roundedDivide(general, n));
    return p;
}

// The comparison is strict, so an average equal to the minimum does not call for the columns. A
// subject still at 0.00 does, whenever the minimum is above zero.
std::optional<bool> extrasAfterCapture(const std::vector<QStringList>& official, Scale e, Hundredths minimum)
{
    if (e != Scale::HalfYearly) return std::nullopt;
    for (const QStringList& f : official)
        if (Hundredths::parse(celda(f, kAverageColumn)) < minimum || hasExtra(f)) return true;
    return false;
}

// Looks at neither scale nor minimum: a failed average alone does not show the columns until a
// capture runs extrasAfterCapture.
bool extrasOnLoad(const std::vector<QStringList>& official)
{
    for (const QStringList& f : official)
        if (hasExtra(f)) return true;
    return false;
}

// Tests run from general to particular and the first match answers, so their order is part of the
// rule. The bimester scale is settled early; everything after it concerns the semester scale and
// its extra exams.
Decision decideOfficial(const Context& c, const QStringList& row, int col)
{
    if (auto d = commonGradeRules(c, row)) return *d;
    if (col == kAverageColumn) return gradeRuleNotice(QStringLiteral("Columna 12"));
    // The left neighbour enforces capture in sequence. For the diagnostic that neighbour is the
    // subject name, which is not "0.00", so the first grade is free to enter.
    const QString left = celda(row, col - 1);
    if (c.scale == Scale::TwoMonthly) {
        if (col < kDiagnosticColumn || col > kTerm5Column) return gradeRuleNotice(kNotShown);
        if (left == kNotCaptured) return gradeRuleNotice(kPreviousTermFirst);
        return gradeRuleCapture(true);
    }

    const bool r = isCaptured(celda(row, kMakeUpColumn));
    const bool e = isCaptured(celda(row, kSpecialColumn));
    const bool i = isCaptured(celda(row, kInterTermColumn));
    // Marks a correction of the latest extra exam, which skips the passed-average refusals below.
    // With minimum 60.00, make-up 55.00 and special 70.00, the average is already 70.00; without
    // the flag the special grade could no longer be corrected.
    bool reedicion = false;
    if (col == kInterTermColumn && i)
        reedicion = true;
    else if (col == kSpecialColumn && e && !i)
        reedicion = true;
    else if (col == kSpecialColumn && e && i)
        return gradeRuleNotice(
            QStringLiteral("No se puede modificar la calificación del examen especial por motivo que ya fue "
                           "capturada la calificación del examen intersemestral"));
    else if (col == kMakeUpColumn && r && !e && !i)
        reedicion = true;
    else if (col == kMakeUpColumn && r)
        return gradeRuleNotice(
            QStringLiteral("No se puede modificar la calificación del examen de regularización por motivo que "
                           "ya fue capturada la calificación del examen especial"));

    if (!reedicion) {
        // Uses the average cell as it stands, so after an extra exam it judges that exam's grade
        // and not the bimesters.
        const bool approved = Hundredths::parse(celda(row, kAverageColumn)) >= c.minimum;
        const QString impossible =
            QStringLiteral("Imposible introducir calificación por que el promedio de esta materia es aprobatorio%1.");
        // No first extra exam for a subject already passed. The two checks after it apply the same
        // to the next exam once the previous one has been passed.
        if (col >= kMakeUpColumn && col <= kInterTermColumn && !r && !e && !i && approved)
            return gradeRuleNotice(impossible.arg(1));
        if (col == kSpecialColumn && r && approved) return gradeRuleNotice(impossible.arg(2));
        if (col == kInterTermColumn && e && approved) return gradeRuleNotice(impossible.arg(3));
    }

    // On this scale only the diagnostic and the first three bimesters (columns 1 to 4) are open.
    if (col >= kDiagnosticColumn && col <= kTerm1Column + 2) {
        // Once an extra exam decides the average, a changed bimester would no longer reach it, so
        // the bimesters are closed.
        if (r || e || i)
            return gradeRuleNotice(
                QStringLiteral("Ya tiene un examen extra capturado, es imposible modificar calificación bimestral."));
        if (left == kNotCaptured) return gradeRuleNotice(kPreviousTermFirst);
        return gradeRuleCapture(true);
    }
    // Asks for the third bimester by name, because the cell to the left of the make-up column is
    // the subject type and not a grade.
    if (col == kMakeUpColumn)
        return clearGradeRules(celda(row, kTerm1Column + 2)) ? gradeRuleNotice(kPreviousTermFirst)
                                                             : gradeRuleCapture(true);
    // Here the left neighbour is the preceding exam: make-up for the special one, special for the
    // inter-term one.
    if (col == kSpecialColumn || col == kInterTermColumn)
        return clearGradeRules(left) ? gradeRuleNotice(kPreviousTermFirst) : gradeRuleCapture(true);
    return gradeRuleNotice(kNotShown);
}

// Differs from the official grid in that cells which never take a grade return an empty decision,
// so a double click there gives no notice.
Decision decideSupplementary(const Context& c, const QStringList& row, int col)
{
    if (auto d = commonGradeRules(c, row)) return *d;
    // The subject name, the hidden columns and the average take no grade.
    const int last = c.scale == Scale::HalfYearly ? kTerm1Column + 2 : kTerm5Column;
    if (col == kAverageColumn || col < kDiagnosticColumn || (col > last && col < kMakeUpColumn)) return {};
    // "--" in the previous cell means it is still pending. The diagnostic passes, having the
    // subject name on its left.
    if (celda(row, col - 1) == kNotApplicable)
        return gradeRuleNotice(
            QStringLiteral("Imposible introducir calificación en este bimestre por motivo que bimestres "
                           "anteriores no han sido calificados."));
    if (col >= kMakeUpColumn)
        return gradeRuleNotice(
            QStringLiteral("Las asignaturas complementarias no pueden ser capturadas en examenes extras."));
    // The bimester scale takes a number; on the semester scale the box offers the "A"/"NA" choice
    // instead.
    return gradeRuleCapture(c.scale == Scale::TwoMonthly);
}

// Exactly one of the two texts in the result is filled: the cell text when accepted, the refusal
// otherwise.
Capture validateCapture(const QString& content, Scale e, bool official)
{
    const auto v = readTypedGradeEntry(content);
    if (!v) return {QString(), QStringLiteral("Capture la calificación.")};
    const bool semiannual = e == Scale::HalfYearly && official;
    // Limits in hundredths: 50.00 to 100.00 for official subjects on the semester scale, 5.00 to
    // 10.00 otherwise. Checking before rounding refuses 4.999 and 10.004, which would round to a
    // limit, while 9.999 is accepted and becomes 10.00; rounding cannot go past the maximum.
    const int64_t minimum = semiannual ? 5000 : 500, maximum = semiannual ? 10000 : 1000;
    // The range holds for the value as typed; only an accepted one is rounded.
    if (v->hundredths > maximum || (v->hundredths == maximum && v->aboveCutoff))
        return {QString(), QStringLiteral("La calificación no puede ser mayor a %1.").arg(maximum / 100)};
    if (v->hundredths < minimum)
        return {QString(), QStringLiteral("La calificación no puede ser menor a %1.").arg(minimum / 100)};
    // Two decimals, half a hundredth away from zero: 8.555 is 8.56.
    return {Hundredths::fromCount(v->hundredths + (v->roundUp ? 1 : 0)).content(), QString()};
}

// Both blank markers lead to "A" as the starting choice. Other text, such as a number or an empty
// cell, gives no preference.
std::optional<bool> preseleccionNA(const QString& cellValue)
{
    if (cellValue == QLatin1String("NA")) return true;
    if (cellValue == QLatin1String("A") || cellValue == kNotApplicable || cellValue == kNotCaptured) return false;
    return std::nullopt;
}

} // namespace academics::grading
