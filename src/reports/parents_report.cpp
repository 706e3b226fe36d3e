/*
 * Builds the statements and layouts of two reports on families with active students: a plain list,
 * and a detailed one with the children under each family. Both statements share the family columns
 * and the condition on students, so bind() serves either. The two layouts also share the column
 * positions and the routine that places the family's fields.
 */
#include "reports/parents_report.h"
#include "reportkit/report_header.h"

namespace reports::parents_report {

namespace {
// Expects alumnos under the alias a. A student whose status or tipo_insc is NULL fails the <>
// tests and does not count as active.
const QString kParentsCondition =
    QStringLiteral("a.ciclo_escolar = :ciclo AND a.status <> :baja AND a.tipo_insc <> :pre");
const report::Font kFontParentsReport = report::font(QStringLiteral("Arial"), 8);
const report::Font kBoldParentsReport = report::font(QStringLiteral("Arial"), 8, true);

// The headings and the values below them both take their x and width from here, so a change moves
// the two together.
const std::vector<report::Column>& parentsReportColumns()
{
    static const std::vector<report::Column> c = {{QStringLiteral("Clave"), 0, 15},
                                                  {QStringLiteral("Nombre Papá"), 16, 58},
                                                  {QStringLiteral("Nombre Mamá"), 75, 58},
                                                  {QStringLiteral("Teléfono"), 134, 32},
                                                  {QStringLiteral("Hijos en el col."), 167, 23}};
    return c;
}

void parentsReportFields(report::Band& b, double top)
{
    // Paired with the columns by position: "telefono" is fourth, so it prints at 134, 32 wide. A
    // new column needs its name here and a higher loop limit.
    const char* names[] = {"id", "pa_nombre", "ma_nombre", "telefono", "hermanos"};
    for (size_t i = 0; i < 5; ++i) {
        const report::Column& c = parentsReportColumns()[i];
        b.field(QString::fromLatin1(names[i]), QRectF(c.x, top, c.width, 4.5), QString::fromLatin1(names[i]),
                kFontParentsReport)
            .setWrap();
    }
}
} // namespace

namespace {
// The father's phone wins, then the mother's, then an empty text. A NULL phone also falls through,
// as NULL <> '' is not true.
const QString kFamilyHeading =
    QStringLiteral("p.id, p.pa_nombre, p.ma_nombre, p.hermanos, "
                   "CASE WHEN p.pa_tel <> '' THEN p.pa_tel WHEN p.ma_tel <> '' THEN p.ma_tel ELSE '' END AS telefono");
} // namespace

QString families()
{
    // EXISTS gives a family one row however many active children it has; a join would repeat it
    // for each child.
    return QStringLiteral("SELECT ") + kFamilyHeading
           + QStringLiteral(" FROM datos_padres p WHERE EXISTS (SELECT 1 FROM alumnos a WHERE a.id_papa = p.id AND ")
           + kParentsCondition + QStringLiteral(") ORDER BY p.id");
}

// Gives one row per active child with the family's columns repeated, siblings next to each other.
// Students without a matching family are left out. The left joins keep a child whose grade, group
// or level is missing, but CONCAT then makes the whole grado_grupo NULL; otherwise it reads like 1
// "A" DE PRIMARIA.
QString familiesWithChildren()
{
    return QStringLiteral("SELECT ") + kFamilyHeading
           + QStringLiteral(
               ", a.matricula, CONCAT_WS(' ', a.apellidop, a.apellidom, a.nombres) AS nombre, "
               "CONCAT(g.descripcion, ' \"', gr.grupo, '\" DE ', n.descripcion) AS grado_grupo "
               "FROM alumnos a JOIN datos_padres p ON p.id = a.id_papa "
               "LEFT JOIN grados g ON g.idgrados = a.id_grado "
               "LEFT JOIN grupos gr ON gr.idgrupos = a.id_grupo LEFT JOIN niveles n ON n.idniveles = a.id_nivel "
               "WHERE ")
           + kParentsCondition + QStringLiteral(" ORDER BY a.id_papa, a.matricula");
}

// Binds the three markers of the shared condition, so the statement must already be set on q.
void bind(db::Query& q, const QString& cycle)
{
    q.param(QStringLiteral(":ciclo"), cycle);
    q.param(QStringLiteral(":baja"), QStringLiteral("Baja"));
    q.param(QStringLiteral(":pre"), QStringLiteral("Preinscripción"));
}

report::Layout general(std::shared_ptr<const report::RowSource> families, const core::Session& s)
{
    const QString title = QStringLiteral("Reporte General de Padres de Familia Activos");
    report::Layout l;
    l.name = title;
    l.rows = std::move(families);
    reports::frame(l, reports::schoolHeader(s, title, parentsReportColumns()), QString());
    l.detail.height = 5;
    parentsReportFields(l.detail, 0.5);
    return l;
}

report::Layout detail(std::shared_ptr<const report::RowSource> families, report::ChildRows childItems,
                      const core::Session& s)
{
    const QString title = QStringLiteral("Reporte a Detalle de Padres de Familia Activos");
    report::Layout l;
    l.name = title;
    l.rows = std::move(families);
    // No columns go to the page header here: the headings are repeated inside each family's block,
    // since children's lines come between one family and the next.
    reports::frame(l, reports::schoolHeader(s, title, {}));
    report::Band& d = l.detail;
    d.height = 24;
    d.text(QStringLiteral("lblPadre"), QRectF(0, 1, 100, 4.5), QStringLiteral("DATOS DEL PADRE DE FAMILIA"),
           kBoldParentsReport);
    for (size_t i = 0; i < parentsReportColumns().size(); ++i) {
        const report::Column& c = parentsReportColumns()[i];
        d.text(QStringLiteral("lblCol%1").arg(i), QRectF(c.x, 6, c.width, 4.5), c.heading, kBoldParentsReport);
    }
    // Same fields as in the general list, placed at 11 to sit under the headings at 6 (6 + 4.5 =
    // 10.5).
    parentsReportFields(d, 11);
    d.text(QStringLiteral("lblHijos"), QRectF(0, 16.5, 100, 4.5), QStringLiteral("DATOS DEL(OS) HIJO(S)"),
           kBoldParentsReport);
    report::SubDetail& h = l.addSubDetail(QStringLiteral("hijos"), std::move(childItems));
    h.header.height = 5;
    h.header.text(QStringLiteral("lblMatricula"), QRectF(5, 0.5, 20, 4.5), QStringLiteral("Matrícula"),
                  kBoldParentsReport);
    h.header.text(QStringLiteral("lblNombreCompleto"), QRectF(30, 0.5, 80, 4.5), QStringLiteral("Nombre Completo"),
                  kBoldParentsReport);
    h.header.text(QStringLiteral("lblNivel"), QRectF(115, 0.5, 75, 4.5), QStringLiteral("Nivel"), kBoldParentsReport);
    h.detail.height = 4.5;
    h.detail.field(QStringLiteral("matricula"), QRectF(5, 0, 20, 4.5), QStringLiteral("matricula"), kFontParentsReport);
    h.detail.field(QStringLiteral("nombre"), QRectF(30, 0, 80, 4.5), QStringLiteral("nombre"), kFontParentsReport)
        .setWrap();
    h.detail
        .field(QStringLiteral("grado_grupo"), QRectF(115, 0, 75, 4.5), QStringLiteral("grado_grupo"),
               kFontParentsReport)
        .setWrap();
    // Nothing is placed in this footer; its 3 mm separate the last child from the next family.
    h.footer.height = 3;
    return l;
}

} // namespace reports::parents_report
