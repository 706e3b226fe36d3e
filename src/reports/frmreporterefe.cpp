/*
 * Prints one framed block per student of the chosen group, with the student's bank references. The
 * cascade ties the three combo boxes together and later binds the chosen group to the student
 * statement; the handler adds the school cycle, opens the query, previews it and then clears the
 * choices. The cascade and the printed list share dm->q1, so the order of these steps matters.
 */
#include "reports/frmreporterefe.h"
#include "core/conexiones.h"
#include "core/sesion.h"
#include "platform/ui/guard.h"
#include "reportkit/report_rows.h"

Tfrmreporterefe* frmreporterefe = nullptr;

Tfrmreporterefe::Tfrmreporterefe(QWidget* parent)
    : ReportForm(QStringLiteral("frmreporterefe"), QStringLiteral("Reporte Referencias"),
                 QStringLiteral("Reporte Referencias"), parent)
{
    comboniveles = new QComboBox;
    comboniveles->setObjectName(QStringLiteral("comboniveles"));
    Combogrados = new QComboBox;
    Combogrados->setObjectName(QStringLiteral("Combogrados"));
    Combogrupos = new QComboBox;
    Combogrupos->setObjectName(QStringLiteral("Combogrupos"));
    for (QComboBox* c : {comboniveles, Combogrados, Combogrupos}) reports::pickOnly(c);
    addFilter(QStringLiteral("Niveles"), comboniveles);
    addFilter(QStringLiteral("Grados"), Combogrados);
    addFilter(QStringLiteral("Grupos"), Combogrupos);
    // The lambda looks dm->q1 up when the cascade asks for a query, not while the form is being
    // built.
    cascade = new reports::GroupCascade(
        comboniveles, Combogrados, Combogrupos, []() -> db::Query& { return dm->q1; }, this);
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tfrmreporterefe::btnImprimirClick);
}

void Tfrmreporterefe::FormShow() { cascade->reset(); }

report::Layout Tfrmreporterefe::layout(std::shared_ptr<const report::RowSource> rows)
{
    report::Layout l;
    l.name = QStringLiteral("Reporte Referencias");
    l.rows = std::move(rows);
    const report::Font fb = report::font(QStringLiteral("Arial"), 8, true);
    const report::Font f = report::font(QStringLiteral("Arial"), 8);
    struct Col {
        const char* name;
        const char* heading;
        const char* field;
        double x, w;
    };
    // Each column starts 1 mm after the previous one ends: ALUMNO covers 21 to 95 and the next
    // begins at 96. The last ends at 190, the width of the frame.
    const Col cols[] = {{"matricula", "MATRICULA", "matricula", 0, 20},
                        {"nombre", "ALUMNO", "nombre", 21, 74},
                        {"referencia", "COLEGIATURA/COMEDOR", "referencia", 96, 36},
                        {"referencia_libros", "LIBROS", "referencia_libros", 133, 28},
                        {"referencia_uniformes", "UNIFORMES", "referencia_uniformes", 162, 28}};
    l.detail.height = 13;
    for (const Col& c : cols) {
        // The "h_" prefix keeps the heading's item name apart from the value's, since both sit in
        // the same band.
        l.detail.text(QStringLiteral("h_") + QLatin1String(c.name), QRectF(c.x, 1, c.w, 4.5),
                      QString::fromUtf8(c.heading), fb);
        l.detail.field(QLatin1String(c.name), QRectF(c.x, 6, c.w, 4.5), QLatin1String(c.field), f).setWrap();
    }
    // The frame ends at 11.5 in a band 13 high, so the frames of two students are 2 mm apart (1.5
    // below, 0.5 above).
    l.detail.rect(QStringLiteral("marco"), QRectF(0, 0.5, 190, 11), 0.2);
    return l;
}

void Tfrmreporterefe::btnImprimirClick()
{
    reports::PrintRun run(*this);
    db::Query& q = run.statement(dm->q1, reports::GroupCascade::studentList());
    cascade->bindGroup(q);
    q.param(":ciclo", sesion.ciclo_escolar);
    // Without rows the handler returns here and the choices stay as they were.
    if (!run.open(q, reports::EmptyResult::focusing(comboniveles))) return;
    run.preview(layout(reports::rowsOf(q)));
    cascade->clearChoices();
}
