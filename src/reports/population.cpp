/*
 * Builds head-count reports out of statements that return a single row. Each count is a scalar
 * sub-select whose alias is also the key under which a layout looks up its figure, so an alias
 * renamed in a statement must be renamed in the layout as well. The statement is set, its names
 * are bound, the query is opened, and the row is read into Figures before a layout can be built.
 * Layouts do no database work: they derive totals and percentages where needed and place the
 * results in a band. The form at the end supplies the choice of cycle.
 */
#include "reports/population.h"
#include "core/conexiones.h"
#include "reportkit/report_formats.h"
#include "reportkit/report_header.h"
#include <cstdlib>

namespace reports::enrolment {

namespace {

// These texts are bound as parameters and must match the stored words. The two spellings of the
// withdrawn status select the same rows only because the collation ignores case.
const QString kActiveStatus = QStringLiteral("Activo");
const QString kReactivar = QStringLiteral("Reactivar");
const QString kWithdrawnStatus = QStringLiteral("Baja");
const QString kWithdrawnLowercase = QStringLiteral("baja");
const QString kPreStatus = QStringLiteral("Preinscripción");
const QString kEnrolmentStatus = QStringLiteral("Inscripcion");

// A scalar count over alumnos (or another table) named `as`.
QString count(const QString& where, const QString& as, const QString& table = QStringLiteral("alumnos"))
{
    // The three-string arg() fills all markers in one pass, so text inside `where` is never taken
    // for a marker. With the default table, "tipo_insc = :pre" and "preinscritos" give (SELECT
    // COUNT(*) FROM alumnos WHERE tipo_insc = :pre) AS preinscritos.
    return QStringLiteral("(SELECT COUNT(*) FROM %1 WHERE %2) AS %3").arg(table, where, as);
}

QString select(const QStringList& counts) { return QStringLiteral("SELECT ") + counts.join(QStringLiteral(", ")); }

QString n(qint64 v) { return QString::number(v); }

const report::Font kBoldEnrolment = report::font(QStringLiteral("Arial"), 9, true);

// Common start of the summary-style layouts: the title serves as layout name and header title, and
// the empty list means the header has no column headings, since each figure brings its own.
report::Layout enrolmentBase(const QString& title, const core::Session& s,
                             QPageSize::PageSizeId size = QPageSize::Letter)
{
    report::Layout l;
    l.name = title;
    l.page.size = size;
    reports::frame(l, reports::commonHeader(s, title, {}));
    return l;
}

// A subtitle under the header, on the first page.
void subtitle(report::Layout& l, const QString& text)
{
    // The text takes 1 to 7 mm of these 8, which leaves a millimetre free on either side.
    l.title.height = 8;
    l.title.text(QStringLiteral("subtitulo"), QRectF(0, 1, l.page.bodyWidth(), 6), text, kBoldEnrolment,
                 Qt::AlignHCenter);
}

QString quoted(const QString& c) { return u'"' + c + u'"'; }

} // namespace

// Works in hundredths of a percent so that the result can be formatted like an amount of cents.
// For 2 of 3, 20000 / 3 is 6666 remainder 2, which rounds up to 6667 and prints 66.67. The product
// num * 10000 limits num to about 9.2e14, far above a head count.
QString porcentaje(qint64 num, qint64 den)
{
    if (den == 0) return kND;
    // Hundredths of a percent, rounded half away from zero, in whole numbers.
    const qint64 scaled = num * 10000;
    qint64 q = scaled / den;
    const qint64 r = scaled % den;
    // The direction comes from the signs of the operands and not from q, because q may have been
    // truncated to 0. For -1 of 20000, q is 0 with remainder -10000, exactly half, and the step
    // gives -1, that is -0.01.
    if (std::llabs(r) * 2 >= std::llabs(den)) q += ((scaled < 0) != (den < 0)) ? -1 : 1;
    return reports::amountValue(platform::Money::fromCents(q));
}

// Unlike porcentaje this works in floating point and fixes no number of decimals: the 'g' format
// drops trailing zeros, so 1 of 8 gives 12.5 and 1 of 3 gives 33.3333333333333.
QString percent15(qint64 num, qint64 den)
{
    if (den == 0) return kND;
    return QString::number(double(num) / double(den) * 100.0, 'g', 15);
}

// Gives every figure an equal share of the width, less 1 mm as a gap. Six figures over 180 mm
// start 30 mm apart and are 29 mm wide. With `top` 2 the headings take 2 to 11 mm, the values 12
// to 17 mm, and the band becomes at least 18 mm high.
void figureRow(report::Band& band, const std::vector<Figure>& figures, double top, double width, double size)
{
    // Returns before the width is divided by a count of zero, and leaves the band as it was.
    if (figures.empty()) return;
    const double w = width / double(figures.size());
    for (size_t i = 0; i < figures.size(); ++i) {
        const Figure& f = figures[i];
        const double x = w * double(i);
        band.memo(QStringLiteral("lbl") + f.name, QRectF(x, top, w - 1, 9), f.heading,
                  report::font(QStringLiteral("Arial"), size, true), false)
            .setAlign(Qt::AlignHCenter | Qt::AlignTop);
        band.text(f.name, QRectF(x, top + 10, w - 1, 5), f.value,
                  report::font(QStringLiteral("Arial"), size + 1, f.bold), Qt::AlignHCenter);
    }
    // Only ever raises the height, so a band already made taller for other items keeps its size.
    band.height = std::max(band.height, top + 16);
}

namespace {
// A level's name over its run of figure columns.
struct LevelHeading {
    QString text;
    // `first` is the zero-based index of the leftmost column of the run and `count` the number of
    // columns it covers, totals included.
    int first, count;
};
// Must get the same column count and width as the figureRow call it belongs to, or the names drift
// away from their columns. The names take 2 to 7 mm of the band, so that figure row has to start
// below them; the callers pass a `top` of 8.
void levelHeadings(report::Band& band, const std::vector<LevelHeading>& hs, size_t columns, double width)
{
    const double w = width / double(columns);
    for (const LevelHeading& h : hs)
        band.text(QStringLiteral("lbl") + h.text, QRectF(w * h.first, 2, w * h.count - 1, 5), h.text,
                  report::font(QStringLiteral("Arial"), 8, true), Qt::AlignHCenter);
}
} // namespace

// ---- counts by status

QString sqlEstatus()
{
    const QString c = QStringLiteral("ciclo_escolar = :ciclo AND ");
    // Pre-enrolled pupils are told apart by tipo_insc and not by status, so the first four counts
    // exclude them and the last takes them whatever their status. A null tipo_insc passes neither
    // test, and such a row is counted nowhere.
    return select(
        {count(c + QStringLiteral("status <> :baja AND tipo_insc <> :pre"), QStringLiteral("inscritos")),
         count(c + QStringLiteral("status = :activo AND tipo_insc <> :pre"), QStringLiteral("activos")),
         count(c + QStringLiteral("status = :reactivar AND tipo_insc <> :pre"), QStringLiteral("reactivados")),
         count(c + QStringLiteral("status = :baja AND tipo_insc <> :pre"), QStringLiteral("bajas")),
         count(c + QStringLiteral("tipo_insc = :pre"), QStringLiteral("preinscritos"))});
}

// Binding goes by name, so :ciclo and :pre are set once although the statement repeats them in
// several sub-selects.
void bindEstatus(db::Query& q, const QString& cycle)
{
    q.param(QStringLiteral(":ciclo"), cycle);
    q.param(QStringLiteral(":baja"), kWithdrawnStatus);
    q.param(QStringLiteral(":activo"), kActiveStatus);
    q.param(QStringLiteral(":reactivar"), kReactivar);
    q.param(QStringLiteral(":pre"), kPreStatus);
}

report::Layout layoutEstatus(const reports::Figures& f, const core::Session& s)
{
    const QString title = QStringLiteral("Conteo de alumnos por estatus");
    report::Layout l;
    l.name = title;
    reports::frame(l, reports::schoolHeader(s, title,
                                            {{QStringLiteral("Activos"), 40, 30, Qt::AlignRight},
                                             {QStringLiteral("Reactivados"), 75, 30, Qt::AlignRight},
                                             {QStringLiteral("Bajas"), 110, 30, Qt::AlignRight},
                                             {QStringLiteral("Preinscritos"), 145, 30, Qt::AlignRight}}));
    const report::Font t = report::font(QStringLiteral("Arial"), 9);
    l.detail.height = 6;
    l.detail.text(QStringLiteral("lblCantidad"), QRectF(0, 0.5, 35, 5), QStringLiteral("Cantidad"), kBoldEnrolment);
    // These are aliases of sqlEstatus, in the order of the column headings passed to schoolHeader
    // above.
    const char* names[] = {"activos", "reactivados", "bajas", "preinscritos"};
    // The 35 mm step from 40 reproduces the heading positions 40, 75, 110 and 145, with the same
    // width of 30. Moving a heading means changing this formula too.
    for (int i = 0; i < 4; ++i)
        l.detail.text(QString::fromLatin1(names[i]), QRectF(40 + 35 * i, 0.5, 30, 5),
                      n(f[QString::fromLatin1(names[i])]), t, Qt::AlignRight);
    l.summary.height = 14;
    l.summary.line(QStringLiteral("rule"), QPointF(0, 1), QPointF(l.page.bodyWidth(), 1));
    l.summary.text(QStringLiteral("lblTotalInscritos"), QRectF(0, 3, 50, 5), QStringLiteral("TOTAL INSCRITOS  "),
                   kBoldEnrolment);
    // The enrolled total adds active and reactivated pupils and leaves out withdrawals and
    // pre-enrolments: 120 active and 5 reactivated print 125.
    l.summary.text(QStringLiteral("totalInscritos"), QRectF(50, 3, 25, 5), n(f["activos"] + f["reactivados"]),
                   kBoldEnrolment, Qt::AlignRight);
    l.summary.text(QStringLiteral("lblTotalBajas"), QRectF(0, 8.5, 50, 5), QStringLiteral("TOTAL BAJAS  "),
                   kBoldEnrolment);
    l.summary.text(QStringLiteral("totalBajas"), QRectF(50, 8.5, 25, 5), n(f["bajas"]), kBoldEnrolment, Qt::AlignRight);
    return l;
}

// ---- drops within and between cycles

QString sqlWithdrawals()
{
    const QString b = QStringLiteral("status = :baja AND ");
    // When the same cycle is bound to :s and :p, the last two conditions contradict themselves and
    // count 0.
    return select(
        {count(b + QStringLiteral("ciclo_escolar = :s"), QStringLiteral("seleccionado")),
         count(b + QStringLiteral("ciclo_escolar = :p"), QStringLiteral("anterior")),
         count(b + QStringLiteral("ciclo_escolar <> :s AND ciclo_escolar = :p"), QStringLiteral("bseleccionado")),
         count(b + QStringLiteral("ciclo_escolar <> :p AND ciclo_escolar = :s"), QStringLiteral("banterior"))});
}

void bindWithdrawals(db::Query& q, const QString& cycle, const QString& anterior)
{
    q.param(QStringLiteral(":baja"), kWithdrawnLowercase);
    q.param(QStringLiteral(":s"), cycle);
    q.param(QStringLiteral(":p"), anterior);
}

report::Layout withdrawalsLayout(const reports::Figures& f, const QString& cycle, const QString& anterior,
                                 const core::Session& s)
{
    report::Layout l = enrolmentBase(QStringLiteral("  COMPARATIVO DE BAJAS INTRACICLO-INTERCICLO "), s);
    subtitle(l, QStringLiteral("Reporte Comparativo de Bajas Intraciclo-Interciclo ") + cycle);
    const qint64 sel = f["seleccionado"], ant = f["anterior"], bsel = f["bseleccionado"], bant = f["banterior"];
    figureRow(
        l.summary,
        {{QStringLiteral("anterior"), QStringLiteral("Bajas Intraciclo ") + quoted(anterior), n(ant)},
         {QStringLiteral("seleccionado"), QStringLiteral("Bajas Intraciclo ") + quoted(cycle), n(sel)},
         {QStringLiteral("pctIntra"), QStringLiteral("Total % Intraciclo"), percent15(sel - ant, ant) + u'%', true},
         {QStringLiteral("banterior"), QStringLiteral("Bajas Interciclo ") + quoted(anterior), n(bant)},
         {QStringLiteral("bseleccionado"), QStringLiteral("Bajas Interciclo ") + quoted(cycle), n(bsel)},
         {QStringLiteral("pctInter"), QStringLiteral("Total % Interciclo"), percent15(bsel - bant, bant) + u'%', true}},
        2, l.page.bodyWidth());
    return l;
}

// ---- desertion

QString sqlDropout()
{
    // The active pupils of the previous cycle are counted in historial_insc, while the other three
    // counts read alumnos.
    return select({count(QStringLiteral("status = :baja AND ciclo_escolar = :p"), QStringLiteral("banterior")),
                   count(QStringLiteral("status = :activo AND ciclo_escolar = :p"), QStringLiteral("anterior"),
                         QStringLiteral("historial_insc")),
                   count(QStringLiteral("status = :bajam AND ciclo_escolar <> :s AND ciclo_escolar = :p"),
                         QStringLiteral("bseleccionado")),
                   count(QStringLiteral("status = :activo AND ciclo_escolar = :s"), QStringLiteral("seleccionado"))});
}

void bindDropout(db::Query& q, const QString& cycle, const QString& anterior)
{
    q.param(QStringLiteral(":baja"), kWithdrawnStatus);
    q.param(QStringLiteral(":bajam"), kWithdrawnLowercase);
    q.param(QStringLiteral(":activo"), kActiveStatus);
    q.param(QStringLiteral(":s"), cycle);
    q.param(QStringLiteral(":p"), anterior);
}

report::Layout dropoutLayout(const reports::Figures& f, const QString& cycle, const QString& anterior,
                             const core::Session& s)
{
    report::Layout l = enrolmentBase(QStringLiteral("PORCENTAJE DESERCION"), s);
    subtitle(l, QStringLiteral("Reporte Porcentaje Desercion") + quoted(anterior) + u'/' + quoted(cycle));
    const qint64 ant = f["anterior"], bant = f["banterior"], bsel = f["bseleccionado"], sel = f["seleccionado"];
    // With 200 finishing, 10 withdrawn, 15 added and 190 starting, 205 should have started and 15
    // are missing. The divisor is 200 - 10 = 190, without the 15 added, so the percentage is 7.89.
    // More pupils starting than expected makes both the difference and the percentage negative.
    const qint64 debieron = ant - bant + bsel;
    const qint64 dropout = debieron - sel;
    const QString pct = porcentaje(dropout, ant - bant);
    figureRow(l.summary,
              {{QStringLiteral("anterior"), QStringLiteral("Termino ") + quoted(anterior), n(ant)},
               {QStringLiteral("banterior"), QStringLiteral("Bajas "), n(bant)},
               {QStringLiteral("bseleccionado"), QStringLiteral("Nuevo Ingreso"), n(bsel)},
               {QStringLiteral("debieron"), QStringLiteral("Debieron Iniciar"), n(debieron)},
               {QStringLiteral("seleccionado"), QStringLiteral("Inicio ") + quoted(cycle), n(sel)},
               {QStringLiteral("desercion"), QStringLiteral("Total Desercion"), n(dropout)},
               {QStringLiteral("pctDesercion"), QStringLiteral("% Desercion"), pct == kND ? pct : u'%' + pct, true}},
              2, l.page.bodyWidth());
    return l;
}

// ---- start, finish and drops per level

QString sqlStartEnd()
{
    QStringList c;
    const char* levels[] = {"Pre", "Pri", "Sec"};
    // The level ids are 1 to 3 in the order of `levels`. The inner arg() fills the id before
    // count() builds the sub-select, so the first one is aliased PreInicio and tests id_nivel = 1.
    for (int i = 0; i < 3; ++i)
        c << count(QStringLiteral("ciclo_escolar = :ciclo AND status = :activo AND id_nivel = %1").arg(i + 1),
                   QString::fromLatin1(levels[i]) + QStringLiteral("Inicio"));
    for (int i = 0; i < 3; ++i)
        c << count(QStringLiteral("ciclo_escolar = :ciclo AND status = :baja AND id_nivel = %1").arg(i + 1),
                   QString::fromLatin1(levels[i]) + QStringLiteral("Baja"));
    return select(c);
}

void bindStartEnd(db::Query& q, const QString& cycle)
{
    q.param(QStringLiteral(":ciclo"), cycle);
    q.param(QStringLiteral(":activo"), kActiveStatus);
    q.param(QStringLiteral(":baja"), kWithdrawnLowercase);
}

// The statement brings only the starting and withdrawn counts; the finishing count is worked out
// here as their difference. Each level adds three figures and the totals four more, thirteen in
// all.
report::Layout startEndLayout(const reports::Figures& f, const QString& cycle, const core::Session& s)
{
    report::Layout l = enrolmentBase(QStringLiteral("COMPARATIVO INICIO-TERMINO Y BAJAS"), s);
    subtitle(l, QStringLiteral("Reporte Comparativo Inicio-Termino y Bajas ") + cycle);
    const char* keys[] = {"Pre", "Pri", "Sec"};
    const QString names[] = {QStringLiteral("Preescolar"), QStringLiteral("Primaria"), QStringLiteral("Secundaria")};
    std::vector<Figure> figs;
    qint64 startTotal = 0, endTotal = 0, dropTotal = 0;
    for (int i = 0; i < 3; ++i) {
        const QString k = QString::fromLatin1(keys[i]);
        const qint64 initial = f[k + QStringLiteral("Inicio")], drops = f[k + QStringLiteral("Baja")];
        figs.push_back({k + QStringLiteral("Inicio"), QStringLiteral("Inicio ") + names[i], n(initial)});
        figs.push_back({k + QStringLiteral("Termino"), QStringLiteral("Termino ") + names[i], n(initial - drops)});
        // The printed item is called Bajas while the count it shows was read under the alias Baja;
        // the two names are independent.
        figs.push_back({k + QStringLiteral("Bajas"), QStringLiteral("Total Bajas ") + names[i], n(drops)});
        startTotal += initial;
        endTotal += initial - drops;
        dropTotal += drops;
    }
    // This is the share of starting pupils who finish, not the share lost: 295 of 300 prints "%
    // 98.33". It is N/D when no pupil started.
    const QString pct = porcentaje(endTotal, startTotal);
    figs.push_back({QStringLiteral("totalInicio"), QStringLiteral("Total Alumnos Inicio ciclo"), n(startTotal), true});
    figs.push_back({QStringLiteral("totalTermino"), QStringLiteral("Total Alumnos Termino Ciclo"), n(endTotal), true});
    figs.push_back({QStringLiteral("totalBajas"), QStringLiteral("Total Bajas Por Unidad"), n(dropTotal), true});
    figs.push_back({QStringLiteral("porcentaje"), QStringLiteral("% Al ") + cycle,
                    pct == kND ? pct : QStringLiteral("% ") + pct, true});
    // Thirteen columns share the page width, hence a smaller type than the default 8; figureRow
    // sets the values one point larger than the headings.
    figureRow(l.summary, figs, 2, l.page.bodyWidth(), 6.5);
    return l;
}

// ---- inscriptions per grade

namespace {
// One counted grade: `name` is both the SQL alias and the key of the figure, and the two ids go
// into the statement as literals.
struct Count {
    QString name;
    int nivel, grado;
};
// The statement and the layout both walk this list, which keeps aliases, keys and column order in
// step. Grade numbers restart at 1 in each level, giving 3 + 6 + 3 = 12 entries.
std::vector<Count> enrolments()
{
    std::vector<Count> v;
    for (int g = 1; g <= 3; ++g) v.push_back({QStringLiteral("InscripcionPre%1").arg(g), 1, g});
    for (int g = 1; g <= 6; ++g) v.push_back({QStringLiteral("InscripcionPri%1").arg(g), 2, g});
    for (int g = 1; g <= 3; ++g) v.push_back({QStringLiteral("InscripcionSec%1").arg(g), 3, g});
    return v;
}
} // namespace

QString sqlEnrolments()
{
    QStringList c;
    // Each entry becomes one sub-select; InscripcionPri4, for instance, tests id_nivel = 2 AND
    // id_grado = 4. The ids come from the fixed list, so only the cycle and the enrolment type are
    // bound.
    for (const Count& k : enrolments())
        c << count(QStringLiteral("ciclo_escolar = :ciclo AND tipo_insc = :insc AND id_nivel = %1 AND id_grado = %2")
                       .arg(k.nivel)
                       .arg(k.grado),
                   k.name);
    return select(c);
}

void bindEnrolments(db::Query& q, const QString& cycle)
{
    q.param(QStringLiteral(":ciclo"), cycle);
    q.param(QStringLiteral(":insc"), kEnrolmentStatus);
}

report::Layout enrolmentsLayout(const reports::Figures& f, const QString& cycle, const core::Session& s)
{
    report::Layout l = enrolmentBase(QStringLiteral("  COMPARATIVO DE INSCRIPCIONES"), s);
    subtitle(l, QStringLiteral("Reporte Comparativo de Inscripciones ") + cycle);
    // The empty first entry lets the array be indexed by level id, from 1 to 3.
    const QString level[] = {QString(), QStringLiteral("Preescolar"), QStringLiteral("Primaria"),
                             QStringLiteral("Secundaria")};
    std::vector<Figure> figs;
    qint64 total = 0;
    for (const Count& k : enrolments()) {
        figs.push_back({k.name, QString::number(k.grado), n(f[k.name])});
        total += f[k.name];
    }
    figs.push_back({QStringLiteral("total"), QStringLiteral("Total del ciclo ") + cycle, n(total), true});
    figureRow(l.summary, figs, 8, l.page.bodyWidth(), 7);
    // The runs cover columns 0 to 2, 3 to 8 and 9 to 11. The thirteenth column, the cycle total,
    // has no level name but still counts in figs.size(), so this call must come after it was
    // added.
    levelHeadings(l.summary, {{level[1], 0, 3}, {level[2], 3, 6}, {level[3], 9, 3}}, figs.size(), l.page.bodyWidth());
    return l;
}

// ---- population per grade

namespace {
// Shared by sqlByGrade and byGradeLayout, so a grade added here reaches both; the heading runs in
// the layout are fixed numbers and must then be adjusted by hand.
std::vector<Count> byGrade()
{
    const char* kinder[] = {"primeroKinder", "segundoKinder", "terceroKinder"};
    const char* pri[] = {"primeroPrimaria", "segundoPrimaria", "terceroPrimaria",
                         "cuartoPrimaria",  "quintoPrimaria",  "sextoPrimaria"};
    const char* sec[] = {"primeroSecundaria", "segundoSecundaria", "terceroSecundaria"};
    std::vector<Count> v;
    for (int i = 0; i < 3; ++i) v.push_back({QString::fromLatin1(kinder[i]), 1, 1 + i});
    for (int i = 0; i < 6; ++i) v.push_back({QString::fromLatin1(pri[i]), 2, 3 + i});
    for (int i = 0; i < 3; ++i) v.push_back({QString::fromLatin1(sec[i]), 3, 9 + i});
    return v;
}
} // namespace

QString sqlByGrade()
{
    // The counts in a derived table so that the sums are made in the statement.
    QStringList c, kinder, pri, sec;
    // Besides its sub-select, each alias goes into the list of its level, from which the sums are
    // written.
    for (const Count& k : byGrade()) {
        c << count(
            QStringLiteral("ciclo_escolar = :ciclo AND id_nivel = %1 AND id_grado = %2").arg(k.nivel).arg(k.grado),
            k.name);
        (k.nivel == 1 ? kinder : k.nivel == 2 ? pri : sec) << k.name;
    }
    // An alias cannot be used by another expression of the same select list, so the outer
    // statement does the adding. sumaKinder becomes primeroKinder+segundoKinder+terceroKinder, and
    // the total repeats all three sums. The one name to bind is :ciclo.
    return QStringLiteral("SELECT t.*, %1 AS sumaKinder, %2 AS sumaPrimaria, %3 AS sumaSecundaria, "
                          "%1 + %2 + %3 AS total FROM (%4) t")
        .arg(kinder.join(u'+'), pri.join(u'+'), sec.join(u'+'), select(c));
}

report::Layout byGradeLayout(const reports::Figures& f, const core::Session& s)
{
    const QString title = QStringLiteral("Reporte Población por grado, nivel y ciclo");
    report::Layout l;
    l.name = title;
    l.page.orientation = QPageLayout::Landscape;
    report::CommonHeader h = reports::commonHeader(s, title, {});
    // Both are emptied before frame() receives the header, so it is given neither the cycle nor
    // its label.
    h.cycleLabel.clear();
    h.cycle.clear();
    reports::frame(l, h);
    std::vector<Figure> figs;
    const QString titleTexts[] = {QStringLiteral("PREESCOLAR"), QStringLiteral("PRIMARIA"),
                                  QStringLiteral("SECUNDARIA")};
    const QString sums[] = {QStringLiteral("sumaKinder"), QStringLiteral("sumaPrimaria"),
                            QStringLiteral("sumaSecundaria")};
    const std::vector<Count> accounts = byGrade();
    // Columns come out level by level, each level's grades followed by the sum that the statement
    // made for it.
    for (int level = 1; level <= 3; ++level) {
        int i = 1;
        for (const Count& k : accounts) {
            if (k.nivel != level) continue;
            // The heading is the position within the level and not the grade id, which does not
            // restart here: primeroPrimaria has id 3 and is headed 1.
            figs.push_back({k.name, QString::number(i), n(f[k.name])});
            ++i;
        }
        figs.push_back({sums[level - 1], QStringLiteral("TOTAL"), n(f[sums[level - 1]]), true});
    }
    figs.push_back({QStringLiteral("total"), QStringLiteral("TOTAL DEL CICLO"), n(f["total"]), true});
    figureRow(l.detail, figs, 8, l.page.bodyWidth(), 7.5);
    // Each run includes its TOTAL column: 3 + 1, 6 + 1 and 3 + 1 columns, starting at 0, 4 and 11.
    // The sixteenth column, the cycle total, stands without a level name.
    levelHeadings(l.detail, {{titleTexts[0], 0, 4}, {titleTexts[1], 4, 7}, {titleTexts[2], 11, 4}}, figs.size(),
                  l.page.bodyWidth());
    return l;
}

} // namespace reports::enrolment

namespace reports {

// Sets up the selector without filling it; the cycles are loaded in FormShow.
CycleFiguresForm::CycleFiguresForm(const QString& instanceName, const QString& caption, const QString& strip,
                                   QWidget* parent)
    : ReportForm(instanceName, caption, strip, parent)
{
    cmbCiclo = new QComboBox;
    cmbCiclo->setObjectName(QStringLiteral("cmbCiclo"));
    pickOnly(cmbCiclo);
    addFilter(QStringLiteral("Ciclo escolar:"), cmbCiclo);
}

void CycleFiguresForm::FormShow()
{
    fillCycleList(cmbCiclo, dm->q4);
    // Focus moves after the list is filled, so that the user lands on a selector ready for a
    // choice.
    cmbCiclo->setFocus(Qt::OtherFocusReason);
}

} // namespace reports
