/*
 * Reads one student's saved grades for a cycle and lays them out as a landscape report. openGrades
 * has to run first on the same query, since gradesDocument takes its rows from it. The semestral
 * flag picks the variable middle columns, and that choice carries through the headings, the detail
 * cells and the averages at the foot. Cells that depend on a rule are created empty and filled for
 * each row by the beforePrint callback, while the fixed ones are tied straight to their column.
 */
#include "academics/rpt_calificaciones.h"
#include "academics/grade_rules.h"
#include "platform/report/engine.h"
#include "platform/report/query_rows.h"
#include "reportkit/report_header.h"

namespace academics {

namespace {

const QString kGradesTitle = QStringLiteral("Reporte de Calificaciones");

// field is both the column name in the query of openGrades and the name of the printed cell, so a
// rename must be made in both places.
struct GradeColumn {
    const char* field;
    double x, colWidth;
};
// Landscape: subject, diagnostic, three bimesters, three more places, final.
const GradeColumn kSubjectHeading{"materia", 0, 80};
const GradeColumn kFixedColumns[] = {{"diagnostico", 82, 28}, {"1bim", 112, 18}, {"2bim", 132, 18}, {"3bim", 152, 18}};
// Shares the space from x 172 with kExtras, so only one of the two sets can be printed. Both end
// before the final column at 262: the terms at 210, the extras at 260.
const GradeColumn kTerms[] = {{"4bim", 172, 18}, {"5bim", 192, 18}};
const GradeColumn kExtras[] = {{"regularizacion", 172, 32}, {"especial", 206, 22}, {"intersemestral", 230, 30}};
const GradeColumn kFinal{"promedio_materias", 262, 15};

} // namespace

bool openGrades(db::Query& q, const QString& enrolment, const QString& cycle)
{
    // `orden` is text: ordered as a number.
    q.sql(QStringLiteral("SELECT materia, diagnostico, `1bim`, `2bim`, `3bim`, `4bim`, `5bim`, regularizacion, "
                         "especial, intersemestral, promedio_materias, tipo_materia FROM captura_calificaciones "
                         "WHERE matricula = :m AND ciclo = :c ORDER BY CAST(orden AS UNSIGNED)"));
    // Without the cast, text order would put "10" before "2".
    q.param(":m", enrolment).param(":c", cycle).open();
    return !q.eof();
}

report::Document gradesDocument(db::Query& q, const core::Session& s, const GradesHeader& e, const QDate& today)
{
    report::Layout l;
    l.name = kGradesTitle;
    l.page.orientation = QPageLayout::Landscape;
    l.rows = std::make_shared<report::QueryRows>(q);

    // The headings are matched to the columns by index, so their order must follow kExtras (three)
    // or kTerms (two).
    const QStringList headings = e.semestral ? QStringList{QStringLiteral("REGULARIZACIÓN"), QStringLiteral("ESPECIAL"),
                                                           QStringLiteral("INTERSEMESTRAL")}
                                             : QStringList{QStringLiteral("IV BIM"), QStringLiteral("V BIM")};
    std::vector<report::Column> columns{{QStringLiteral("ASIGNATURA"), kSubjectHeading.x, kSubjectHeading.colWidth}};
    const QStringList fixed{QStringLiteral("DIAGNOSTICO"), QStringLiteral("I BIM"), QStringLiteral("II BIM"),
                            QStringLiteral("III BIM")};
    for (int i = 0; i < 4; ++i)
        columns.push_back({fixed[i], kFixedColumns[i].x, kFixedColumns[i].colWidth, Qt::AlignRight});
    std::vector<GradeColumn> variables;
    // The two arrays differ in length and so in type; turning each into a vector lets one
    // expression choose between them.
    for (const GradeColumn& c : e.semestral ? std::vector<GradeColumn>(std::begin(kExtras), std::end(kExtras))
                                            : std::vector<GradeColumn>(std::begin(kTerms), std::end(kTerms)))
        variables.push_back(c);
    for (size_t i = 0; i < variables.size(); ++i)
        columns.push_back({headings[int(i)], variables[i].x, variables[i].colWidth, Qt::AlignRight});
    columns.push_back({QStringLiteral("FINAL"), kFinal.x, kFinal.colWidth, Qt::AlignRight});

    report::CommonHeader h = reports::commonHeader(s, kGradesTitle, {}, today);
    // The cycle has to be set before reports::frame, which receives the finished header.
    h.cycleLabel = QStringLiteral("Ciclo:");
    h.cycle = e.ciclo;
    reports::frame(l, h);

    const report::Font f = report::font(QStringLiteral("Arial"), 9);
    const report::Font fb = report::font(QStringLiteral("Arial"), 9, true);
    report::Band& ch = l.columnHeader;
    // The group, the name and the matricula keep every letter, on further lines when they must.
    ch.text(QStringLiteral("grupo"), QRectF(0, 0, 180, 4.5), QStringLiteral("GRUPO: ") + e.grupo, fb).setWrap();
    ch.text(QStringLiteral("alumno"), QRectF(0, 5, 180, 4.5), QStringLiteral("ALUMNO: ") + e.alumno, fb).setWrap();
    ch.text(QStringLiteral("matricula"), QRectF(0, 10, 180, 4.5), QStringLiteral("MATRICULA: ") + e.matricula, fb)
        .setWrap();
    // Headings reuse the x, width and alignment of each column, so they stand over the cells
    // below. They start at 16, under the three lines for the student, and end at 20.5 within the
    // band's 21.5.
    for (size_t i = 0; i < columns.size(); ++i)
        ch.text(QStringLiteral("heading%1").arg(i), QRectF(columns[i].x, 16, columns[i].width, 4.5), columns[i].heading,
                fb, columns[i].align);
    ch.height = 21.5;

    report::Band& d = l.detail;
    d.height = 5;
    // Left empty because the text depends on tipo_materia; beforePrint sets it for each row.
    d.text(QStringLiteral("materia"), QRectF(kSubjectHeading.x, 0.5, kSubjectHeading.colWidth, 4.5), QString(), f)
        .setWrap();
    // These print the stored value unchanged, so they need no step in beforePrint.
    for (const GradeColumn& c : kFixedColumns)
        d.field(QString::fromLatin1(c.field), QRectF(c.x, 0.5, c.colWidth, 4.5), QString::fromLatin1(c.field), f,
                Qt::AlignRight);
    for (const GradeColumn& c : variables)
        d.text(QString::fromLatin1(c.field), QRectF(c.x, 0.5, c.colWidth, 4.5), QString(), f, Qt::AlignRight);
    d.text(QStringLiteral("final"), QRectF(kFinal.x, 0.5, kFinal.colWidth, 4.5), QString(), f, Qt::AlignRight);
    const bool semiannual = e.semestral;
    // Captures copies, so the callback does not depend on local variables of this function. The
    // names it passes to ctx.item must be those given to the cells above.
    d.beforePrint = [variables, semiannual](report::BandContext& ctx) {
        // Any tipo_materia other than "1", an empty one included, puts an asterisk before the
        // subject.
        const bool supplementary = ctx.field(QStringLiteral("tipo_materia")).str() != QLatin1String("1");
        ctx.item(QStringLiteral("materia"))
            .setText((supplementary ? QStringLiteral("*") : QString()) + ctx.field(QStringLiteral("materia")).str());
        for (const GradeColumn& c : variables) {
            const QString v = ctx.field(QString::fromLatin1(c.field)).str();
            // An extra exam prints only when one was taken.
            ctx.item(QString::fromLatin1(c.field)).setText(!semiannual || grading::isCaptured(v) ? v : QString());
        }
        const QString fin = ctx.field(QStringLiteral("promedio_materias")).str();
        // A blank final average prints as "--", so the column is not left empty.
        ctx.item(QStringLiteral("final")).setText(fin.trimmed().isEmpty() ? QStringLiteral("--") : fin);
    };

    report::Band& sm = l.summary;
    sm.height = 12;
    sm.text(QStringLiteral("promBimestralEtiqueta"), QRectF(0, 1, 60, 4.5), QStringLiteral("PROMEDIO BIMESTRAL:"), fb);
    // On the semester scale only the first three averages print, since x 172 onwards then belongs
    // to the extra exams and a fourth would stand under the wrong heading.
    const int n = e.semestral ? 3 : 5;
    // Starts at index 1 to skip the diagnostic column, which has no average in the list. This puts
    // I BIM at 112 and V BIM at 192.
    const double xs[5] = {kFixedColumns[1].x, kFixedColumns[2].x, kFixedColumns[3].x, kTerms[0].x, kTerms[1].x};
    for (int i = 0; i < n; ++i)
        sm.text(QStringLiteral("promBim%1").arg(i + 1), QRectF(xs[i], 1, 18, 4.5), e.termAverages.value(i), f,
                Qt::AlignRight);
    sm.text(QStringLiteral("promGeneralEtiqueta"), QRectF(0, 6.5, 60, 4.5), QStringLiteral("PROMEDIO GENERAL:"), fb);
    // Uses the place of the diagnostic column, on the line below the bimester averages.
    sm.text(QStringLiteral("promGeneral"), QRectF(kFixedColumns[0].x, 6.5, 28, 4.5), e.overallAverage, f,
            Qt::AlignRight);
    return report::layOut(l);
}

} // namespace academics
