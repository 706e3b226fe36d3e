/*
 * Lists active students enrolled or re-enrolled who have no row at all in movimientos_edocuenta,
 * with their grade, group, level and cycle. btnImprimirClick runs one fixed statement on dm->q1
 * and passes the rows to layout(), which finds its columns by the aliases the SQL gives them.
 */
#include "reports/frmReporteAlumnosSinCuotasGeneradas.h"
#include "core/conexiones.h"
#include "core/sesion.h"
#include "platform/ui/guard.h"
#include "reportkit/collection_layout.h"
#include "reportkit/report_header.h"
#include "reportkit/report_rows.h"

TfrmReporteAlumnosSinCuotasGeneradas* frmReporteAlumnosSinCuotasGeneradas = nullptr;

TfrmReporteAlumnosSinCuotasGeneradas::TfrmReporteAlumnosSinCuotasGeneradas(QWidget* parent)
    : ReportForm(QStringLiteral("frmReporteAlumnosSinCuotasGeneradas"),
                 QStringLiteral("Reporte de alumnos sin cuotas generadas"),
                 QStringLiteral("Reporte de Alumnos sin coutas generadas"), parent)
{
    ui::connect(btnImprimir, &QPushButton::clicked, this, &TfrmReporteAlumnosSinCuotasGeneradas::btnImprimirClick);
}

report::Layout TfrmReporteAlumnosSinCuotasGeneradas::layout(std::shared_ptr<const report::RowSource> rows)
{
    using namespace reports;
    // The six columns fill 0 to 190 with gaps of 2: nombre covers 22 to 92 and gd starts at 94, nd
    // covers 132 to 172 and ciclo_escolar runs from 174 to 190. A wider column has to take its
    // room from a neighbour.
    return collectionList(
        commonHeader(sesion, QStringLiteral("Reporte de Alumonos Sin Cuotas Generadas"), {}),
        // The level's name ("BACHILLERATO EJECUTIVO") takes 40 mm; the cycle's heading two lines.
        {{QStringLiteral("matricula"),
          {QStringLiteral("MATRICULA")},
          0,
          20,
          Qt::AlignHCenter,
          content(QStringLiteral("matricula"))},
         {QStringLiteral("nombre"),
          {QStringLiteral("ALUMNO")},
          22,
          70,
          Qt::AlignLeft,
          content(QStringLiteral("nombre"))},
         {QStringLiteral("gd"), {QStringLiteral("GRADO")}, 94, 22, Qt::AlignLeft, content(QStringLiteral("gd"))},
         {QStringLiteral("grupo"), {QStringLiteral("GRUPO")}, 118, 12, Qt::AlignLeft, content(QStringLiteral("grupo"))},
         {QStringLiteral("nd"), {QStringLiteral("NIVEL")}, 132, 40, Qt::AlignLeft, content(QStringLiteral("nd"))},
         {QStringLiteral("ciclo_escolar"),
          {QStringLiteral("CICLO"), QStringLiteral("ESCOLAR")},
          174,
          16,
          Qt::AlignLeft,
          content(QStringLiteral("ciclo_escolar"))}},
        rows);
}

void TfrmReporteAlumnosSinCuotasGeneradas::btnImprimirClick()
{
    reports::PrintRun run(*this);
    // NOT EXISTS looks for a movement of whatever kind or cycle, so a single old charge is enough
    // to drop a student from the list. The cycle is printed but not filtered on. Because the joins
    // are inner, a student whose grade, group or level has no matching row does not appear. Both
    // grados and niveles have a descripcion, hence the aliases gd and nd.
    db::Query& q = run.statement(
        dm->q1, QStringLiteral(
                    "SELECT a.matricula, a.id_grado, a.id_grupo, a.id_nivel, a.ciclo_escolar, a.tipo_insc, a.status, "
                    "gd.descripcion AS gd, gr.grupo, nv.descripcion AS nd, ")
                    + reports::kNameFirst
                    + QStringLiteral(
                        " AS nombre FROM alumnos a JOIN grados gd ON gd.idgrados = a.id_grado "
                        "JOIN grupos gr ON gr.idgrupos = a.id_grupo JOIN niveles nv ON nv.idniveles = a.id_nivel "
                        "WHERE a.tipo_insc IN ('Reinscripción', 'Inscripción') AND a.status = 'Activo' "
                        "AND NOT EXISTS (SELECT 1 FROM movimientos_edocuenta e WHERE e.ec_matricula = a.matricula) "
                        "ORDER BY a.id_nivel, a.id_grado, gr.grupo, a.matricula"));
    if (!run.open(q, {QStringLiteral("No existen datos !"), QStringLiteral("Aviso")})) return;
    run.preview(layout(reports::rowsOf(q)));
}
