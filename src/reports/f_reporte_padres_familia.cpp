#include "reports/f_reporte_padres_familia.h"
#include "core/conexiones.h"
#include "reportkit/report_header.h"

Tf_reporte_padres_familia* f_reporte_padres_familia = nullptr;

namespace reports::padres_familia {

namespace {
const QString kCondicion = QStringLiteral("a.ciclo_escolar = :ciclo AND a.status <> :baja AND a.tipo_insc <> :pre");
const report::Font kFontReportePadresFamilia = report::font(QStringLiteral("Arial"), 8);
const report::Font kBoldReportePadresFamilia = report::font(QStringLiteral("Arial"), 8, true);

const std::vector<report::Column>& columnasReportePadresFamilia()
{
    static const std::vector<report::Column> c = {{QStringLiteral("Clave"), 0, 15},
                                                  {QStringLiteral("Nombre Papá"), 16, 58},
                                                  {QStringLiteral("Nombre Mamá"), 75, 58},
                                                  {QStringLiteral("Teléfono"), 134, 32},
                                                  {QStringLiteral("Hijos en el col."), 167, 23}};
    return c;
}

void camposReportePadresFamilia(report::Band& b, double top)
{
    const char* names[] = {"id", "pa_nombre", "ma_nombre", "telefono", "hermanos"};
    for (size_t i = 0; i < 5; ++i) {
        const report::Column& c = columnasReportePadresFamilia()[i];
        b.field(QString::fromLatin1(names[i]), QRectF(c.x, top, c.width, 4.5), QString::fromLatin1(names[i]), kFontReportePadresFamilia);
    }
}
} // namespace

namespace {
const QString kFamilia = QStringLiteral(
    "p.id, p.pa_nombre, p.ma_nombre, p.hermanos, "
    "CASE WHEN p.pa_tel <> '' THEN p.pa_tel WHEN p.ma_tel <> '' THEN p.ma_tel ELSE '' END AS telefono");
} // namespace

QString familias()
{
    return QStringLiteral("SELECT ") + kFamilia +
           QStringLiteral(" FROM datos_padres p WHERE EXISTS (SELECT 1 FROM alumnos a WHERE a.id_papa = p.id AND ") +
           kCondicion + QStringLiteral(") ORDER BY p.id");
}

QString familiasConHijos()
{
    return QStringLiteral("SELECT ") + kFamilia +
           QStringLiteral(", a.matricula, CONCAT_WS(' ', a.apellidop, a.apellidom, a.nombres) AS nombre, "
                          "CONCAT(g.descripcion, ' \"', gr.grupo, '\" DE ', n.descripcion) AS grado_grupo "
                          "FROM alumnos a JOIN datos_padres p ON p.id = a.id_papa "
                          "LEFT JOIN grados g ON g.idgrados = a.id_grado "
                          "LEFT JOIN grupos gr ON gr.idgrupos = a.id_grupo LEFT JOIN niveles n ON n.idniveles = a.id_nivel "
                          "WHERE ") +
           kCondicion + QStringLiteral(" ORDER BY a.id_papa, a.matricula");
}

void bind(db::Query& q, const QString& ciclo)
{
    q.param(QStringLiteral(":ciclo"), ciclo);
    q.param(QStringLiteral(":baja"), QStringLiteral("Baja"));
    q.param(QStringLiteral(":pre"), QStringLiteral("Preinscripción"));
}

report::Layout general(std::shared_ptr<const report::RowSource> familias, const Sesion& s)
{
    const QString title = QStringLiteral("Reporte General de Padres de Familia Activos");
    report::Layout l;
    l.name = title;
    l.rows = std::move(familias);
    reports::frame(l, reports::schoolHeader(s, title, columnasReportePadresFamilia()), QString());
    l.detail.height = 5;
    camposReportePadresFamilia(l.detail, 0.5);
    return l;
}

report::Layout detalle(std::shared_ptr<const report::RowSource> familias, report::ChildRows hijos, const Sesion& s)
{
    const QString title = QStringLiteral("Reporte a Detalle de Padres de Familia Activos");
    report::Layout l;
    l.name = title;
    l.rows = std::move(familias);
    reports::frame(l, reports::schoolHeader(s, title, {}));
    report::Band& d = l.detail;
    d.height = 24;
    d.text(QStringLiteral("lblPadre"), QRectF(0, 1, 100, 4.5), QStringLiteral("DATOS DEL PADRE DE FAMILIA"), kBoldReportePadresFamilia);
    for (size_t i = 0; i < columnasReportePadresFamilia().size(); ++i) {
        const report::Column& c = columnasReportePadresFamilia()[i];
        d.text(QStringLiteral("lblCol%1").arg(i), QRectF(c.x, 6, c.width, 4.5), c.heading, kBoldReportePadresFamilia);
    }
    camposReportePadresFamilia(d, 11);
    d.text(QStringLiteral("lblHijos"), QRectF(0, 16.5, 100, 4.5), QStringLiteral("DATOS DEL(OS) HIJO(S)"), kBoldReportePadresFamilia);
    report::SubDetail& h = l.addSubDetail(QStringLiteral("hijos"), std::move(hijos));
    h.header.height = 5;
    h.header.text(QStringLiteral("lblMatricula"), QRectF(5, 0.5, 20, 4.5), QStringLiteral("Matrícula"), kBoldReportePadresFamilia);
    h.header.text(QStringLiteral("lblNombreCompleto"), QRectF(30, 0.5, 80, 4.5), QStringLiteral("Nombre Completo"), kBoldReportePadresFamilia);
    h.header.text(QStringLiteral("lblNivel"), QRectF(115, 0.5, 75, 4.5), QStringLiteral("Nivel"), kBoldReportePadresFamilia);
    h.detail.height = 4.5;
    h.detail.field(QStringLiteral("matricula"), QRectF(5, 0, 20, 4.5), QStringLiteral("matricula"), kFontReportePadresFamilia);
    h.detail.field(QStringLiteral("nombre"), QRectF(30, 0, 80, 4.5), QStringLiteral("nombre"), kFontReportePadresFamilia);
    h.detail.field(QStringLiteral("grado_grupo"), QRectF(115, 0, 75, 4.5), QStringLiteral("grado_grupo"), kFontReportePadresFamilia);
    h.footer.height = 3;
    return l;
}

} // namespace reports::padres_familia

Tf_reporte_padres_familia::Tf_reporte_padres_familia(QWidget* parent)
    : ReportForm(QStringLiteral("f_reporte_padres_familia"), QStringLiteral("Reporte de Padres de Familia"),
                 QStringLiteral("   Reporte de Padres de Familia"), parent)
{
    rbGeneral = new QRadioButton(QStringLiteral("Todos los padres de familia activos"));
    rbGeneral->setObjectName(QStringLiteral("rbGeneral"));
    rbDetalle = new QRadioButton(QStringLiteral("A detalle con hijos"));
    rbDetalle->setObjectName(QStringLiteral("rbDetalle"));
    addFilterRow(rbGeneral);
    addFilterRow(rbDetalle);
    addWaitingPanel();
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tf_reporte_padres_familia::btnImprimirClick);
}

void Tf_reporte_padres_familia::FormShow()
{
    rbGeneral->setChecked(true);
}

void Tf_reporte_padres_familia::btnImprimirClick()
{
    reports::PrintRun run(*this);
    const bool detalle = rbDetalle->isChecked();
    db::Query& q = run.statement(dm->q1, detalle ? reports::padres_familia::familiasConHijos() : reports::padres_familia::familias());
    reports::padres_familia::bind(q, sesion.ciclo_escolar);
    if (!run.open(q)) return;
    setWaiting(true);
    if (!detalle) {
        run.preview(reports::padres_familia::general(reports::rowsOf(q), sesion));
        return;
    }
    reports::MastersWithChildren familias = reports::mastersWithChildren(q, QStringLiteral("id"));
    run.preview(reports::padres_familia::detalle(std::move(familias.masters), std::move(familias.children), sesion));
}
