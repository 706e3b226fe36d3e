#include "academics/rpt_calificaciones.h"
#include "academics/reglas_calificacion.h"
#include "platform/report/engine.h"
#include "platform/report/query_rows.h"
#include "reportkit/report_header.h"

namespace academics {

namespace {

const QString kTituloCalificaciones = QStringLiteral("Reporte de Calificaciones");

struct ColumnaCalificaciones {
    const char* campo;
    double x, ancho;
};
// Landscape: subject, diagnostic, three bimesters, three more places, final.
const ColumnaCalificaciones kAsignatura{"materia", 0, 80};
const ColumnaCalificaciones kFijas[] = {{"diagnostico", 82, 28}, {"1bim", 112, 18}, {"2bim", 132, 18}, {"3bim", 152, 18}};
const ColumnaCalificaciones kBimestres[] = {{"4bim", 172, 18}, {"5bim", 192, 18}};
const ColumnaCalificaciones kExtras[] = {{"regularizacion", 172, 32}, {"especial", 206, 22}, {"intersemestral", 230, 30}};
const ColumnaCalificaciones kFinal{"promedio_materias", 262, 15};

} // namespace

bool abreCalificaciones(db::Query& q, const QString& matricula, const QString& ciclo)
{
    // `orden` is text: ordered as a number.
    q.sql(QStringLiteral("SELECT materia, diagnostico, `1bim`, `2bim`, `3bim`, `4bim`, `5bim`, regularizacion, "
                         "especial, intersemestral, promedio_materias, tipo_materia FROM captura_calificaciones "
                         "WHERE matricula = :m AND ciclo = :c ORDER BY CAST(orden AS UNSIGNED)"));
    q.param(":m", matricula).param(":c", ciclo).open();
    return !q.eof();
}

report::Document documentoCalificaciones(db::Query& q, const Sesion& s, const EncabezadoCalificaciones& e,
                                         const QDate& hoy)
{
    report::Layout l;
    l.name = kTituloCalificaciones;
    l.page.orientation = QPageLayout::Landscape;
    l.rows = std::make_shared<report::QueryRows>(q);

    const QStringList encabezados = e.semestral
        ? QStringList{QStringLiteral("REGULARIZACIÓN"), QStringLiteral("ESPECIAL"), QStringLiteral("INTERSEMESTRAL")}
        : QStringList{QStringLiteral("IV BIM"), QStringLiteral("V BIM")};
    std::vector<report::Column> columnas{{QStringLiteral("ASIGNATURA"), kAsignatura.x, kAsignatura.ancho}};
    const QStringList fijas{QStringLiteral("DIAGNOSTICO"), QStringLiteral("I BIM"), QStringLiteral("II BIM"),
                            QStringLiteral("III BIM")};
    for (int i = 0; i < 4; ++i) columnas.push_back({fijas[i], kFijas[i].x, kFijas[i].ancho, Qt::AlignRight});
    std::vector<ColumnaCalificaciones> variables;
    for (const ColumnaCalificaciones& c : e.semestral ? std::vector<ColumnaCalificaciones>(std::begin(kExtras), std::end(kExtras))
                                        : std::vector<ColumnaCalificaciones>(std::begin(kBimestres), std::end(kBimestres)))
        variables.push_back(c);
    for (size_t i = 0; i < variables.size(); ++i)
        columnas.push_back({encabezados[int(i)], variables[i].x, variables[i].ancho, Qt::AlignRight});
    columnas.push_back({QStringLiteral("FINAL"), kFinal.x, kFinal.ancho, Qt::AlignRight});

    report::CommonHeader h = reports::commonHeader(s, kTituloCalificaciones, {}, hoy);
    h.cycleLabel = QStringLiteral("Ciclo:");
    h.cycle = e.ciclo;
    reports::frame(l, h);

    const report::Font f = report::font(QStringLiteral("Arial"), 9);
    const report::Font fb = report::font(QStringLiteral("Arial"), 9, true);
    report::Band& ch = l.columnHeader;
    ch.text(QStringLiteral("grupo"), QRectF(0, 0, 180, 4.5), QStringLiteral("GRUPO: ") + e.grupo, fb);
    ch.text(QStringLiteral("alumno"), QRectF(0, 5, 180, 4.5), QStringLiteral("ALUMNO: ") + e.alumno, fb);
    ch.text(QStringLiteral("matricula"), QRectF(0, 10, 180, 4.5), QStringLiteral("MATRICULA: ") + e.matricula, fb);
    for (size_t i = 0; i < columnas.size(); ++i)
        ch.text(QStringLiteral("heading%1").arg(i), QRectF(columnas[i].x, 16, columnas[i].width, 4.5),
                columnas[i].heading, fb, columnas[i].align);
    ch.height = 21.5;

    report::Band& d = l.detail;
    d.height = 5;
    d.text(QStringLiteral("materia"), QRectF(kAsignatura.x, 0.5, kAsignatura.ancho, 4.5), QString(), f);
    for (const ColumnaCalificaciones& c : kFijas)
        d.field(QString::fromLatin1(c.campo), QRectF(c.x, 0.5, c.ancho, 4.5), QString::fromLatin1(c.campo), f,
                Qt::AlignRight);
    for (const ColumnaCalificaciones& c : variables)
        d.text(QString::fromLatin1(c.campo), QRectF(c.x, 0.5, c.ancho, 4.5), QString(), f, Qt::AlignRight);
    d.text(QStringLiteral("final"), QRectF(kFinal.x, 0.5, kFinal.ancho, 4.5), QString(), f, Qt::AlignRight);
    const bool semestral = e.semestral;
    d.beforePrint = [variables, semestral](report::BandContext& ctx) {
        const bool complementaria = ctx.field(QStringLiteral("tipo_materia")).str() != QLatin1String("1");
        ctx.item(QStringLiteral("materia"))
            .setText((complementaria ? QStringLiteral("*") : QString()) + ctx.field(QStringLiteral("materia")).str());
        for (const ColumnaCalificaciones& c : variables) {
            const QString v = ctx.field(QString::fromLatin1(c.campo)).str();
            // An extra exam prints only when one was taken.
            ctx.item(QString::fromLatin1(c.campo)).setText(!semestral || calificacion::capturada(v) ? v : QString());
        }
        const QString fin = ctx.field(QStringLiteral("promedio_materias")).str();
        ctx.item(QStringLiteral("final")).setText(fin.trimmed().isEmpty() ? QStringLiteral("--") : fin);
    };

    report::Band& sm = l.summary;
    sm.height = 12;
    sm.text(QStringLiteral("promBimestralEtiqueta"), QRectF(0, 1, 60, 4.5), QStringLiteral("PROMEDIO BIMESTRAL:"), fb);
    const int n = e.semestral ? 3 : 5;
    const double xs[5] = {kFijas[1].x, kFijas[2].x, kFijas[3].x, kBimestres[0].x, kBimestres[1].x};
    for (int i = 0; i < n; ++i)
        sm.text(QStringLiteral("promBim%1").arg(i + 1), QRectF(xs[i], 1, 18, 4.5), e.promediosBimestrales.value(i), f,
                Qt::AlignRight);
    sm.text(QStringLiteral("promGeneralEtiqueta"), QRectF(0, 6.5, 60, 4.5), QStringLiteral("PROMEDIO GENERAL:"), fb);
    sm.text(QStringLiteral("promGeneral"), QRectF(kFijas[0].x, 6.5, 28, 4.5), e.promedioGeneral, f, Qt::AlignRight);
    return report::layOut(l);
}

} // namespace academics
