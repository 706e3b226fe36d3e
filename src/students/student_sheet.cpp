/*
 * Builds the printable sheet in two stages. One query fetches the student's row, and its values
 * are copied as text into a table of titled blocks. With the query closed, the blocks are laid out
 * from top to bottom by a running vertical position, which finally becomes the height of the
 * detail band.
 */
#include "students/student_sheet.h"
#include "reportkit/report_header.h"

namespace students::student_sheet {

std::optional<report::Layout> layout(db::Query& q, const QString& enrolment, const core::Session& s, const QDate& today)
{
    // Left joins keep a student without a level, grade or group on the sheet, with those fields
    // blank.
    q.sql(QStringLiteral(
        "SELECT a.matricula, CONCAT_WS(' ', a.apellidop, a.apellidom, a.nombres) AS alumno, a.fecha_nacimiento,"
        " a.sexo, a.curp, a.referencia, n.descripcion AS nivel, g.descripcion AS grado, gr.grupo, a.ciclo_escolar,"
        " a.tipo_insc, a.status, a.estancia, a.esc_procedencia, a.esc_publica, a.ult_promedio, a.factura,"
        " a.correo_sistema, a.password "
        "FROM alumnos a LEFT JOIN niveles n ON n.idniveles = a.id_nivel LEFT JOIN grados g ON g.idgrados = a.id_grado "
        "LEFT JOIN grupos gr ON gr.idgrupos = a.id_grupo WHERE a.matricula = :m"));
    q.param(":m", enrolment);
    q.open();
    if (q.eof()) {
        q.close();
        return std::nullopt;
    }
    // Reads from the current row, so every call must come before the query is closed.
    const auto v = [&q](const char* c) { return q.field(QString::fromLatin1(c)).str(); };
    const QString birth = q.field("fecha_nacimiento").isNull() ? QString() : v("fecha_nacimiento");
    struct Block {
        const char* titleText;
        std::vector<std::pair<const char*, QString>> fields;
    };
    // The texts are copied here while the row is open; the drawing loop needs no database. A new
    // field or block added here is placed without touching that loop.
    const Block blocks[] = {
        {"DATOS DEL ALUMNO",
         {{"Matrícula:", v("matricula")},
          {"Alumno:", v("alumno")},
          {"Fecha Nacimiento:", birth},
          {"Sexo:", v("sexo")},
          {"CURP", v("curp")},
          {"Referencia Bancaria:", v("referencia")}}},
        {"DATOS DE LA INSCRIPCIÓN",
         {{"Nivel", v("nivel")},
          {"Grado", v("grado")},
          {"Grupo", v("grupo")},
          {"Ciclo Escolar", v("ciclo_escolar")},
          {"Tipo Inscripción", v("tipo_insc")},
          {"Estatus", v("status")}}},
        {"OTROS DATOS",
         {{"Estancia", v("estancia") == QLatin1String("1") ? QStringLiteral("SI") : QStringLiteral("NO")},
          {"Escuela de Procedencia", v("esc_procedencia")},
          {"Escuela Pública", v("esc_publica")},
          {"Promedio anterior", v("ult_promedio")},
          {"Requiere Factura", v("factura")},
          {"Correo", v("correo_sistema")},
          {"Contraseña", v("password")}}},
    };
    q.close();

    report::Layout l;
    l.name = QStringLiteral("Datos personales del alumno");
    reports::frame(l, reports::schoolHeader(s, QStringLiteral("DATOS PERSONALES"), {}, today));
    report::Font boldFont;
    boldFont.bold = true;
    double y = 2;
    int n = 0;
    for (const Block& b : blocks) {
        // The block number, and below it the field number, keep the element names distinct, as in
        // et0_0 and val0_0.
        l.detail.text(QStringLiteral("bloque%1").arg(n), QRectF(0, y, 190, 6), QString::fromUtf8(b.titleText),
                      boldFont);
        y += 8;
        int i = 0;
        for (const auto& [label, value] : b.fields) {
            l.detail.text(QStringLiteral("et%1_%2").arg(n).arg(i), QRectF(4, y, 55, 5), QString::fromUtf8(label));
            // A value keeps every letter (the whole name, the previous school), on further lines when it must.
            l.detail.text(QStringLiteral("val%1_%2").arg(n).arg(i), QRectF(60, y, 130, 5), value).setWrap();
            y += 6;
            ++i;
        }
        y += 4;
        ++n;
    }
    // Each block takes 8 for its title, 6 per field and 4 of spacing. Starting at 2, blocks of 6,
    // 6 and 7 fields end at 50, 98 and 152, so the band is 152 high.
    l.detail.height = y;
    return l;
}

} // namespace students::student_sheet
