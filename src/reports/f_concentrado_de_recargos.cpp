/*
 * Prints one month's fee, its surcharge and the surcharge percentage for a chosen cycle. The month
 * text is turned into a fee concept id, and that id, the text and the cycle together select a
 * single fee plan row. The row's price and percentage travel as text into a static layout builder,
 * which works out the surcharge itself. The month box is editable, so the handler has to judge
 * whatever text it finds there.
 */
#include "reports/f_concentrado_de_recargos.h"
#include "core/conexiones.h"
#include "core/lookups.h"
#include "core/sesion.h"
#include "platform/ui/messages.h"
#include "reportkit/previous_cycle.h"
#include "reportkit/report_header.h"
#include "reportkit/report_rows.h"

Tf_concentrado_de_recargos* f_concentrado_de_recargos = nullptr;

namespace {
// Serves as first list entry, as reset text and as the value the print handler refuses; the three
// must stay identical or the prompt would pass as a chosen month.
const QString kChooseMonth = QStringLiteral("SELECCIONA UN MES");

// Each month's monthly fee is a fixed fee concept, whatever its name.
struct MonthFeeConcept {
    const char* month;
    int conceptId;
};
constexpr MonthFeeConcept kMonthFeeConcepts[] = {
    {"AGOSTO", 28},  {"SEPTIEMBRE", 29}, {"OCTUBRE", 30}, {"NOVIEMBRE", 31}, {"DICIEMBRE", 32}, {"ENERO", 33},
    {"FEBRERO", 34}, {"MARZO", 35},      {"ABRIL", 36},   {"MAYO", 37},      {"JUNIO", 38},     {"JULIO", 39},
};

// The concept id of the month named `month`; 0 for a text that names none.
int monthFeeConcept(const QString& month)
{
    // The comparison is exact and case-sensitive: "MARZO" gives 35, while "Marzo" runs through the
    // table and gives 0.
    for (const MonthFeeConcept& m : kMonthFeeConcepts)
        if (month == QLatin1String(m.month)) return m.conceptId;
    return 0;
}
} // namespace

Tf_concentrado_de_recargos::Tf_concentrado_de_recargos(QWidget* parent)
    : ReportForm(QStringLiteral("f_concentrado_de_recargos"), QStringLiteral("Reporte Concentrado de Recargos"),
                 QStringLiteral("   Reporte Concentrado de Recargos"), parent)
{
    cmbCiclos = new QComboBox;
    cmbCiclos->setObjectName(QStringLiteral("cmbCiclos"));
    reports::pickOnly(cmbCiclos);
    cmbMeses = new QComboBox;
    cmbMeses->setObjectName(QStringLiteral("cmbMeses"));
    // The month list takes typed text.
    cmbMeses->setEditable(true);
    // The prompt takes index 0, the row FormShow goes back to.
    cmbMeses->addItems(QStringList{kChooseMonth} + core::monthNames());
    addFilter(QStringLiteral("Ciclos Escolares"), cmbCiclos);
    addFilter(QStringLiteral("Meses"), cmbMeses);
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tf_concentrado_de_recargos::btnImprimirClick);
}

void Tf_concentrado_de_recargos::FormShow()
{
    reports::fillCycleList(cmbCiclos, dm->q4);
    cmbMeses->setCurrentIndex(0);
    // The edit text is reset along with the index, so a month typed earlier does not remain in the
    // box.
    cmbMeses->setEditText(kChooseMonth);
    cmbMeses->setFocus();
}

// Static, so it reads no widget: all it needs comes from the arguments and the global session. The
// three summary texts start at 0, 65 and 130 with width 60, the same figures as the column
// headings, so a change to one set must be made to the other.
report::Layout Tf_concentrado_de_recargos::QuickRep1(const QString& schoolCycle, const QString& mes,
                                                     const QString& price, const QString& percentage)
{
    report::Layout l;
    l.name = QStringLiteral("CONCENTRADO DE RECARGOS");
    report::CommonHeader h = reports::commonHeader(sesion, l.name,
                                                   {{QStringLiteral("Mesualidad"), 0, 60},
                                                    {QStringLiteral("Cantidad Recargos"), 65, 60},
                                                    {QStringLiteral("Porcentaje %"), 130, 60}});
    h.cycleLabel = QStringLiteral("Reporte Concentrado de Recargos Ciclo:");
    h.cycle = schoolCycle;
    reports::frame(l, h);
    // Can be read only after frame() has run, because the layout is empty until then and holds no
    // "cycle" item.
    const QRectF c = l.pageHeader.item(QStringLiteral("cycle")).rect;
    // The month takes what is left of the line: with a body width of 190 and the cycle text ending
    // at 120, it gets 70.
    l.pageHeader.text(QStringLiteral("mes"), QRectF(c.right(), c.top(), l.page.bodyWidth() - c.right(), c.height()),
                      QStringLiteral("Mes Seleccionado: ") + mes, l.pageHeader.item(QStringLiteral("cycle")).font);
    const report::Font f = report::font(QStringLiteral("Arial"), 10, true);
    const platform::Money fee = platform::Money::parseOr0(price);
    l.summary.height = 7;
    l.summary.text(QStringLiteral("precio"), QRectF(0, 1, 60, 5), u'$' + fee.plain(), f);
    // The surcharge is worked out here from price and percentage; the statement does not return
    // it.
    l.summary.text(QStringLiteral("recargo"), QRectF(65, 1, 60, 5), u'$' + reports::surchargeText(price, percentage),
                   f);
    l.summary.text(QStringLiteral("porcentaje"), QRectF(130, 1, 60, 5),
                   QStringLiteral("% ") + reports::shortForm(percentage), f);
    return l;
}

void Tf_concentrado_de_recargos::btnImprimirClick()
{
    reports::PrintRun run(*this);
    // Index 0 is refused as well as -1, so the first row never counts as a cycle.
    if (!run.check(cmbCiclos->currentIndex() > 0, cmbCiclos, QStringLiteral("Selecciona un Ciclo Escolar"),
                   QStringLiteral("Reporte Concentrado de Recargos ")))
        return;
    // Trimmed because the text may be typed: " MARZO " still finds its concept.
    const QString mes = cmbMeses->currentText().trimmed();
    if (!run.check(mes != kChooseMonth, cmbMeses, QStringLiteral("Seleccionar Mes !"),
                   QStringLiteral("Reportes Concentrado de Recargos")))
        return;
    const int feeConcept = monthFeeConcept(mes);
    // A text that names no month ends the run here without a message and before any query.
    if (feeConcept == 0) return;
    const QString cycle = cmbCiclos->currentText();
    // The month's fee plan rows; the first level's, so that the print repeats.
    db::Query& q =
        run.statement(dm->q1, QStringLiteral("SELECT r.precio, r.porc_recargo FROM relacion_nivel_cuotas_concepto r "
                                             "WHERE r.id_cuotas_concepto = :concepto AND r.mes_aplicar = :mes "
                                             "AND r.ciclo_actual = :ciclo ORDER BY r.id_nivel, r.id LIMIT 1"));
    // The month is bound in two forms that must agree on one row: for MARZO, concept 35 and the
    // text MARZO in mes_aplicar.
    q.param(":concepto", feeConcept).param(":mes", mes).param(":ciclo", cycle);
    if (!run.open(q)) return;
    run.preview(QuickRep1(cycle, mes, q.field("precio").str(), q.field("porc_recargo").str()));
}
