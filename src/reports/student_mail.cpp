/*
 * Prints the mail address and password of one group's students. alumnos() builds the SELECT around
 * the group condition shared through GroupCascade, and its parameters are bound by the caller.
 * layout() takes the resulting rows plus the level, grade and group as ready texts, so the title
 * band doesn't depend on there being a row.
 */
#include "reports/student_mail.h"
#include "reportkit/group_cascade.h"
#include "reportkit/report_header.h"
#include "reportkit/report_rows.h"

namespace reports::student_mail {

QString alumnos()
{
    // groupCondition() stands between WHERE and AND, so it must be a complete condition. A NULL
    // tipo_insc fails the <> test, which leaves that student out.
    return QStringLiteral("SELECT *, CONCAT_WS(' ', apellidop, apellidom, nombres) AS nombre_completo, "
                          "CONCAT_WS(' ', apellidop, apellidom) AS apellidos FROM alumnos WHERE ")
           + reports::GroupCascade::groupCondition()
           + QStringLiteral(" AND ciclo_escolar = :ciclo AND tipo_insc <> :pre");
}

report::Layout layout(std::shared_ptr<const report::RowSource> students, const QString& level, const QString& grade,
                      const QString& group, const core::Session& s)
{
    const QString title = QStringLiteral("Reporte de Correos de Alumnos");
    report::Layout l;
    l.name = title;
    l.rows = std::move(students);
    // These positions are repeated by hand in the detail fields below; move a head and its field
    // together.
    reports::frame(l,
                   reports::schoolHeader(s, title,
                                         {{QStringLiteral("Matrícula"), 0, 20},
                                          {QStringLiteral("Nombre"), 22, 80},
                                          {QStringLiteral("E-mail"), 104, 60},
                                          {QStringLiteral("Password"), 166, 24}}),
                   QString());
    const report::Font f = report::font(QStringLiteral("Arial"), 8);
    const report::Font b = report::font(QStringLiteral("Arial"), 9, true);
    l.title.height = 7;
    const QString heads[] = {QStringLiteral("Nivel"), QStringLiteral("Grado"), QStringLiteral("Grupo")};
    const QString vals[] = {level, grade, group};
    const char* names[] = {"nivel", "grado", "grupo"};
    // Each label and value pair takes a 65 wide step: for i = 1 the label covers 65 to 80 and the
    // value 81 to 125, clear of the next label at 130.
    for (int i = 0; i < 3; ++i) {
        l.title.text(QStringLiteral("lbl") + heads[i], QRectF(65.0 * i, 1, 15, 5), heads[i], b);
        l.title.text(QString::fromLatin1(names[i]), QRectF(65.0 * i + 16, 1, 44, 5), vals[i], f).setWrap();
    }
    l.detail.height = 4.5;
    l.detail.field(QStringLiteral("matricula"), QRectF(0, 0, 20, 4.5), QStringLiteral("matricula"), f);
    l.detail.field(QStringLiteral("nombre"), QRectF(22, 0, 80, 4.5), QStringLiteral("nombre_completo"), f).setWrap();
    l.detail.field(QStringLiteral("correo_sistema"), QRectF(104, 0, 60, 4.5), QStringLiteral("correo_sistema"), f)
        .setWrap();
    l.detail.field(QStringLiteral("password"), QRectF(166, 0, 24, 4.5), QStringLiteral("password"), f);
    return l;
}

} // namespace reports::student_mail
