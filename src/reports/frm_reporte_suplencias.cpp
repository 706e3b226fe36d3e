/*
 * Lists the substitutions that are not cancelled, chosen by a date range or by one teacher. The
 * index of rgTipo decides which controls rgTipoClick enables and which condition btnImprimirClick
 * adds. The teacher is picked through btnBuscarClick, which shows the name in Edit1 and keeps the
 * id in the hidden Edit2 for the query. layoutSuplencias then prints each record as a block with
 * its own small headings.
 */
#include "reports/frm_reporte_suplencias.h"
#include "academics/substitutions.h"
#include "core/conexiones.h"
#include "core/lookups.h"
#include "core/sesion.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "reportkit/report_header.h"
#include "reportkit/report_rows.h"
#include <QHBoxLayout>

Tf_reporte_suplencias* f_reporte_suplencias = nullptr;

namespace {
const QString kSubstitutionsReportTitle = QStringLiteral("Reporte Suplencias");

// The page headings cover only the first line of a record: teacher, substitute and group. The
// other four values get their headings inside the detail band, so these repeat with each record.
report::Layout layoutSuplencias(db::Query& q)
{
    report::Layout l;
    l.name = kSubstitutionsReportTitle;
    l.rows = reports::rowsOf(q);
    report::CommonHeader h = reports::commonHeader(sesion, kSubstitutionsReportTitle,
                                                   {{QStringLiteral("NOMBRE MAESTRO"), 0, 70},
                                                    {QStringLiteral("SUPLENTE"), 75, 55},
                                                    {QStringLiteral("GRUPO"), 135, 55}});
    reports::frame(l, h);
    const report::Font f = report::font(QStringLiteral("Arial"), 8);
    const report::Font fb = report::font(QStringLiteral("Arial"), 7, true);
    // The lowest items start at 9 and are 4.5 high, ending at 13.5, so 14 leaves a gap of 0.5
    // before the next record.
    l.detail.height = 14;
    l.detail.field(QStringLiteral("NombreCompleto"), QRectF(0, 0.5, 70, 4.5), QStringLiteral("NombreCompleto"), f)
        .setWrap();
    l.detail.field(QStringLiteral("suplente"), QRectF(75, 0.5, 55, 4.5), QStringLiteral("suplente"), f).setWrap();
    l.detail.field(QStringLiteral("Salon"), QRectF(135, 0.5, 55, 4.5), QStringLiteral("Salon"), f).setWrap();
    const char* const headings[] = {"HORAS SUPLIDAS", "MATERIA", "FECHA", "TIPO SUPLENCIA"};
    // These are the left edges of the four value items below, in the same order as the headings;
    // moving a value means changing its entry here too.
    const double xs[] = {0, 45, 100, 140};
    for (int i = 0; i < 4; ++i)
        l.detail.text(QStringLiteral("h%1").arg(i), QRectF(xs[i], 5, 45, 4), QString::fromUtf8(headings[i]), fb);
    l.detail.field(QStringLiteral("hora_suplir"), QRectF(0, 9, 45, 4.5), QStringLiteral("hora_suplir"), f);
    l.detail.field(QStringLiteral("materia"), QRectF(45, 9, 55, 4.5), QStringLiteral("materia"), f).setWrap();
    l.detail.text(QStringLiteral("fecha"), QRectF(100, 9, 40, 4.5), QString(), f);
    l.detail.text(QStringLiteral("tipo"), QRectF(140, 9, 50, 4.5), QString(), f);
    // The date and the kind need converting, so their items start empty and are filled for each
    // row. tipo_suplencia is compared as text: "0" prints "Día completo" and any other value, an
    // empty one included, prints "Horas".
    l.detail.beforePrint = [](report::BandContext& c) {
        c.item(QStringLiteral("fecha")).setText(platform::shortDate(c.field(QStringLiteral("fecha")).date()));
        c.item(QStringLiteral("tipo"))
            .setText(c.field(QStringLiteral("tipo_suplencia")).str() == QLatin1String("0")
                         ? QStringLiteral("Día completo")
                         : QStringLiteral("Horas"));
    };
    return l;
}
} // namespace

Tf_reporte_suplencias::Tf_reporte_suplencias(QWidget* parent)
    : ReportForm(QStringLiteral("f_reporte_suplencias"), QStringLiteral("Consulta de suplencias"),
                 QStringLiteral("   Reporte de Suplencias"), parent)
{
    btnSalir->hide();
    // Index 0 is the date range and index 1 the teacher, as rgTipoClick and btnImprimirClick
    // expect.
    rgTipo = new reports::RadioGroup(QStringLiteral("rgTipo"), QStringLiteral("Tipo"),
                                     {QStringLiteral("Fecha"), QStringLiteral("Maestro")});
    addFilterRow(rgTipo);
    fecha1 = reports::datePicker(QStringLiteral("fecha1"));
    addFilter(QStringLiteral("Del :"), fecha1);
    fecha2 = reports::datePicker(QStringLiteral("fecha2"));
    addFilter(QStringLiteral("Al :"), fecha2);
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    Edit1 = new QLineEdit;
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // The name can only come from the search, which sets the id at the same time; typing here
    // would leave the name and the id in disagreement.
    Edit1->setReadOnly(true);
    h->addWidget(Edit1, 1);
    btnBuscar = new QPushButton(QStringLiteral("..."));
    btnBuscar->setObjectName(QStringLiteral("btnBuscar"));
    // In a dialog, Qt lets Enter press an auto-default button; this keeps Enter from starting the
    // search.
    btnBuscar->setAutoDefault(false);
    h->addWidget(btnBuscar);
    addFilter(QStringLiteral("Nombre maestro :"), row);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    ui::writesNoColumn(Edit2);
    Edit2->hide();
    ui::connect(rgTipo, &reports::RadioGroup::clicked, this, &Tf_reporte_suplencias::rgTipoClick);
    ui::connect(btnBuscar, &QPushButton::clicked, this, &Tf_reporte_suplencias::btnBuscarClick);
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tf_reporte_suplencias::btnImprimirClick);
    // Comes last because it sets controls created throughout the constructor.
    FormShow();
}

// With both dates on today, a date report printed without changes covers just the current day. All
// the filter controls stay disabled until a kind is chosen.
void Tf_reporte_suplencias::FormShow()
{
    rgTipo->setItemIndex(-1);
    reports::today(fecha1);
    reports::today(fecha2);
    Edit1->clear();
    Edit2->clear();
    // The list type is spelled out because the pointers are of different widget classes and no
    // common type could be deduced from the braces.
    for (QWidget* w : std::initializer_list<QWidget*>{Edit1, fecha1, fecha2, btnBuscar}) w->setEnabled(false);
}

void Tf_reporte_suplencias::rgTipoClick(int index)
{
    fecha1->setEnabled(index == 0);
    fecha2->setEnabled(index == 0);
    Edit1->setEnabled(index == 1);
    btnBuscar->setEnabled(index == 1);
}

// An empty id means that no teacher was picked, and the earlier choice, if there is one, stays in
// place. Otherwise the id and the name change together.
void Tf_reporte_suplencias::btnBuscarClick()
{
    const QString id = core::busca_maestro(3, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    if (id.isEmpty()) return;
    clave_maestro = id;
    Edit2->setText(id);
    Edit1->setText(core::nombre_empleado(id));
}

void Tf_reporte_suplencias::btnImprimirClick()
{
    reports::PrintRun run(*this);
    if (!run.check(rgTipo->itemIndex() >= 0, rgTipo, QStringLiteral("Seleccionar tipo reporte !"),
                   kSubstitutionsReportTitle))
        return;
    // Decides both the condition and the parameters bound further down; the two branches must
    // agree, or a placeholder would be left without its value.
    const bool byDate = rgTipo->itemIndex() == 0;
    // The left joins keep a substitution whose teacher, subject or group is not found. CONCAT_WS
    // skips NULL parts and their separators: grade "2", group "A" and level "Primaria" give "2 A
    // Primaria", and without a level the result is "2 A". A row whose status is NULL is not
    // listed, since <> is not true for NULL.
    db::Query& q = run.statement(
        dm->q1,
        QStringLiteral(
            "SELECT s.*, CONCAT_WS(' ', e.nombre, e.ap_paterno, e.ap_materno) AS NombreCompleto, m.materia, "
            "CONCAT_WS(' ', g.descripcion, gr.grupo, n.descripcion) AS Salon FROM suplencias s "
            "LEFT JOIN empleados e ON e.id = s.id_maestro LEFT JOIN materias m ON m.idmaterias = s.id_materia "
            "LEFT JOIN grupos gr ON gr.idgrupos = s.id_grupo LEFT JOIN grados g ON g.idgrados = gr.clave_grado "
            "LEFT JOIN niveles n ON n.idniveles = g.clave_nivel WHERE s.status <> 'C' AND ")
            + (byDate ? QStringLiteral("s.fecha BETWEEN :Fecha1 AND :Fecha2") : QStringLiteral("s.id_maestro = :m")));
    // BETWEEN includes both ends, so equal dates select one day, and a first date later than the
    // second selects nothing.
    if (byDate) {
        // The stored dates are text "yyyy/mm/dd", which sorts as the dates do.
        q.param(":Fecha1", academics::substitutions::storedDate(fecha1->date()));
        q.param(":Fecha2", academics::substitutions::storedDate(fecha2->date()));
    } else
        q.param(":m", Edit2->text());
    // If this fails, the method ends before a layout is built. The filters are not cleared here,
    // after success or failure, so the same report can be repeated or adjusted.
    if (!run.open(q, {QStringLiteral("No existen datos !"), QStringLiteral("Aviso")})) return;
    run.preview(layoutSuplencias(q));
}
