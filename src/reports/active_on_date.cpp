/*
 * Builds the SQL text and the printed form of a list of students enrolled or re-enrolled within a
 * date range. The two halves meet through column names: the detail band reads matricula, nombre
 * and the two date columns that the statement selects. Running the statement is left to the
 * caller, whose rows the layout takes over and counts for the closing total.
 */
#include "reports/active_on_date.h"
#include "reportkit/report_formats.h"
#include "reportkit/report_header.h"
#include "reportkit/report_rows.h"

namespace reports::active_on_date {

QString alumnos()
{
    // BETWEEN includes both end dates, and one date in range is enough: a student enrolled earlier
    // but re-enrolled on :Fecha1 is listed. A NULL status or tipo_insc fails its <> test, so that
    // row is left out.
    return QStringLiteral("SELECT CONCAT_WS(' ', apellidop, apellidom, nombres) AS nombre, matricula, STATUS, "
                          "fecha_inscripcion, fecha_reinscripcion FROM alumnos "
                          "WHERE status <> :baja AND ciclo_escolar = :ciclo AND tipo_insc <> :pre "
                          "AND (fecha_inscripcion BETWEEN :Fecha1 AND :Fecha2 "
                          "OR fecha_reinscripcion BETWEEN :Fecha1 AND :Fecha2) ORDER BY fecha_reinscripcion");
}

report::Layout layout(std::shared_ptr<const report::RowSource> students, const core::Session& s)
{
    const QString title = QStringLiteral("Reporte de Alumnos activos");
    report::Layout l;
    l.name = title;
    l.rows = std::move(students);
    // Left edge and width of each column; the detail items repeat them (126 and 32 for the
    // enrolment date), so change both together.
    const std::vector<report::Column> cols = {{QStringLiteral("MATRÍCULA"), 0, 22},
                                              {QStringLiteral("ALUMNO"), 24, 100},
                                              {QStringLiteral("INSCRIPCION"), 126, 32},
                                              {QStringLiteral("REINSCRIPCION"), 160, 30}};
    reports::frame(l, reports::commonHeader(s, title, cols));
    const report::Font f = report::font(QStringLiteral("Arial"), 8);
    const report::Font b = report::font(QStringLiteral("Arial"), 9, true);
    l.title.height = 7;
    l.title.text(QStringLiteral("subtitulo"), QRectF(0, 1, 190, 5), QStringLiteral("ALUMNOS ACTIVOS"), b,
                 Qt::AlignHCenter);
    l.columnHeader.height = 5;
    l.columnHeader.text(QStringLiteral("lblFechaInsc"), QRectF(126, 0, 32, 4.5), QStringLiteral("FECHA"), b);
    l.columnHeader.text(QStringLiteral("lblFechaReinsc"), QRectF(160, 0, 30, 4.5), QStringLiteral("FECHA"), b);
    l.detail.height = 4.5;
    l.detail.field(QStringLiteral("matricula"), QRectF(0, 0, 22, 4.5), QStringLiteral("matricula"), f);
    l.detail.field(QStringLiteral("nombre"), QRectF(24, 0, 100, 4.5), QStringLiteral("nombre"), f).setWrap();
    l.detail.text(QStringLiteral("fecha_inscripcion"), QRectF(126, 0, 32, 4.5), QString(), f);
    l.detail.text(QStringLiteral("fecha_reinscripcion"), QRectF(160, 0, 30, 4.5), QString(), f);
    // The date items start empty and get their text here, row by row, because the value must pass
    // through fecha() first. Item and column share one name, so the same string finds both.
    l.detail.beforePrint = [](report::BandContext& c) {
        for (const QString& col : {QStringLiteral("fecha_inscripcion"), QStringLiteral("fecha_reinscripcion")})
            c.item(col).setText(reports::fecha(c.field(col), reports::kNoDate));
    };
    l.count(QStringLiteral("alumnos"));
    l.summary.height = 7;
    l.summary.text(QStringLiteral("lblTotal"), QRectF(0, 1, 45, 5), QStringLiteral("TOTAL DE ALUMNOS:"), b);
    // Finds its counter by the name given to count() above.
    l.summary.aggregate(QStringLiteral("total"), QRectF(45, 1, 20, 5), QStringLiteral("alumnos"), b, Qt::AlignLeft);
    return l;
}

} // namespace reports::active_on_date
