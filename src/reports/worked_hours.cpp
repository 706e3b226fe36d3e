/*
 * Turns the screen's choices into one of four worked-hours reports and supplies the SQL and layout
 * for each. decide() gives the Report or a refusal; the caller runs the matching statements and
 * passes their rows to byDates() or dePersona(). Teacher reports read the class log and staff
 * reports the clock records, so the Report value also selects the matching heads and fields. The
 * by-dates pair prints people with their rows beneath; the one-person pair prints the name once in
 * the title.
 */
#include "reports/worked_hours.h"
#include "reportkit/report_header.h"

namespace reports::hours_worked {

// The first failing test gives the message, so the order of the tests is part of the behaviour.
// When two choices are ticked, honorarios or maestro wins over administrative, and dates wins over
// nombre.
Decision decide(const Choice& e, const QDate& since, const QDate& upTo)
{
    const QString kOption = QStringLiteral("Selecciona Una Opcion Disponible");
    if (!e.honorarios && !e.payroll) return {std::nullopt, kOption, true};
    // Under "Nomina" the report-type buttons stay disabled until an employee type is ticked.
    const bool forTeachers = e.honorarios || e.maestro;
    // Without honorarios, payroll must be ticked to get here, so an employee type is still needed.
    if (!forTeachers && !e.administrative) return {std::nullopt, kOption, true};
    if (!e.dates && !e.nombre) return {std::nullopt, QStringLiteral("Selecciona un tipo de reporte"), false};
    // Equal dates pass and give a one-day report.
    if (since > upTo) return {std::nullopt, QStringLiteral("La primera fecha no puede ser Mayor a la segunda"), false};
    if (forTeachers) return {e.dates ? Report::TeachersByDates : Report::UnMaestro, {}, false};
    return {e.dates ? Report::StaffByDates : Report::OneEmployee, {}, false};
}

namespace {

const QString kHoursWorkedTitle = QStringLiteral("Reporte Horas Trabajadas del Maestro");
// Needs empleados under the alias e. The layouts read the alias nombre, and ORDER BY nombre sorts
// by this full name, given name first, rather than by the column e.nombre.
const QString kHoursWorkedFullName = QStringLiteral("CONCAT_WS(' ', e.nombre, e.ap_paterno, e.ap_materno) AS nombre");

// Every class row prints: a missing group, subject or clock record leaves its cells empty.
// `source` joins the class log to its teacher; `name` adds the teacher's name.
QString lessons(const QString& source, const QString& condition, bool name)
{
    // `source` must name the log l and the employee e, since the select list, joins and conditions
    // use those aliases. The three-argument arg() fills the markers in one pass, so inserted text
    // is not searched for markers again.
    return QStringLiteral(
               "SELECT l.id_maestro%1, m.clave, m.materia, CONCAT_WS(' ', g.descripcion, gr.grupo, n.descripcion) AS grupo, "
               "l.hr_entrada_ch, l.hr_entrada, l.hr_salida, l.hr_salida_ch, l.duracion, a.incidencia FROM %2 "
               "LEFT JOIN grupos gr ON gr.idgrupos = l.id_grupo LEFT JOIN grados g ON g.idgrados = gr.clave_grado "
               "LEFT JOIN niveles n ON n.idniveles = g.clave_nivel LEFT JOIN materias m ON m.idmaterias = l.id_materia "
               "LEFT JOIN asistencia_movtos_maestros a ON a.movtos = l.id_movtos_ma "
               "WHERE l.fecha BETWEEN :Fecha1 AND :Fecha2 AND %3 ORDER BY l.fecha, l.id")
        .arg(name ? QStringLiteral(", ") + kHoursWorkedFullName : QString(), source, condition);
}

// A clock record's entry lies in the range when it is from the first day to the end of the last.
const QString kHoursWorkedRange = QStringLiteral("a.entrada >= :Fecha1 AND a.entrada < :Fecha2 + INTERVAL 1 DAY");
// Built from the two constants above, which must stay defined before it: constants of one source
// file are initialised in order of definition. arg() replaces only %1, because the time formats
// have a letter after the percent sign. The text ends in AND, so a caller must add a condition.
const QString kRecords =
    QStringLiteral(
        "SELECT a.id_empleado, %1, TIME_FORMAT(a.entrada, '%H:%i:%s') AS hora_entrada, a.entrada_dia, a.salida_dia, "
        "TIME_FORMAT(a.salida, '%H:%i:%s') AS hora_salida, TIME_FORMAT(a.horas_bloque, '%H:%i:%s') AS horas_bloque, "
        "a.incidencia FROM asistencia_movtos_maestros a LEFT JOIN empleados e ON e.id = a.id_empleado WHERE ")
        .arg(kHoursWorkedFullName)
    + kHoursWorkedRange + QStringLiteral(" AND ");
// movtos settles the order of records with the same entry time.
const QString kRecordsOrder = QStringLiteral(" ORDER BY a.entrada, a.movtos");

// One column head; the texts are UTF-8, as the accents in MÓDULO need.
struct Heading {
    const char* content;
    const char* second; // a second line under it, or ""
    double x, colWidth;
};
// One printed cell: columna is the selected column and also the item's name in the band, so it
// can't repeat within a list.
struct Field {
    const char* columna;
    double x, colWidth;
};

// Eight heads stand over nine fields: MATERIA, 0 to 48, covers both clave (0 to 12) and materia
// (13 to 48). The other heads share x and width with their field.
const std::vector<Heading> kClassHeadings = {
    {"MATERIA", "", 0, 48},  {"GRUPO", "", 49, 39},         {"ENTRADA", "MÓDULO", 89, 16}, {"ENTRADA", "", 105, 16},
    {"SALIDA", "", 121, 16}, {"SALIDA", "MÓDULO", 137, 16}, {"DURACION", "", 153, 17},     {"INCIDENCIA", "", 170, 20}};
const std::vector<Field> kClassFields = {{"clave", 0, 12},          {"materia", 13, 35},     {"grupo", 49, 39},
                                         {"hr_entrada_ch", 89, 16}, {"hr_entrada", 105, 16}, {"hr_salida", 121, 16},
                                         {"hr_salida_ch", 137, 16}, {"duracion", 153, 17},   {"incidencia", 170, 20}};
// Each head shares x and width with the field at the same place in kRecordFields, so the two lists
// change together.
const std::vector<Heading> kRecordHeadings = {{"ENTRADA", "MÓDULO", 0, 28}, {"ENTRADA", "", 30, 28},
                                              {"SALIDA", "", 60, 28},       {"SALIDA", "MÓDULO", 90, 28},
                                              {"DURACION", "", 120, 28},    {"INCIDENCIA", "", 150, 40}};
const std::vector<Field> kRecordFields = {{"hora_entrada", 0, 28}, {"entrada_dia", 30, 28},   {"salida_dia", 60, 28},
                                          {"hora_salida", 90, 28}, {"horas_bloque", 120, 28}, {"incidencia", 150, 40}};

// The font is made on the first call and kept, not built during start-up with the constants above.
const report::Font& negritas()
{
    static const report::Font f = report::font(QStringLiteral("Arial"), 8, true);
    return f;
}

bool esMaestro(Report r) { return r == Report::TeachersByDates || r == Report::UnMaestro; }

// The column heads from `y`, in the title band; returns the height they take.
double headings(report::Band& b, const std::vector<Heading>& cs, double y)
{
    // One line of heads takes 4. A second line starts 3.6 lower and is also 4 high, so a single
    // two-line head raises the result to 7.6.
    double alto = 4;
    for (size_t i = 0; i < cs.size(); ++i) {
        const Heading& c = cs[i];
        b.text(QStringLiteral("cabeza%1").arg(i), QRectF(c.x, y, c.colWidth, 4), QString::fromUtf8(c.content),
               negritas());
        if (*c.second) {
            b.text(QStringLiteral("cabeza%1b").arg(i), QRectF(c.x, y + 3.6, c.colWidth, 4), QString::fromUtf8(c.second),
                   negritas());
            alto = 7.6;
        }
    }
    return alto;
}

// Lays out one row of cells and sets the band's height: the cells run from 0.3 to 4.3 within 4.5.
void textLine(report::Band& b, const std::vector<Field>& cs)
{
    const report::Font f = report::font(QStringLiteral("Arial"), 8);
    b.height = 4.5;
    for (const Field& c : cs)
        b.field(QString::fromLatin1(c.columna), QRectF(c.x, 0.3, c.colWidth, 4), QString::fromLatin1(c.columna), f);
}

// The header gets an empty column list because headings() draws the heads in the title band, at a
// height that depends on the report.
report::Layout hoursWorkedBase(const core::Session& s)
{
    report::Layout l;
    l.name = kHoursWorkedTitle;
    report::CommonHeader h = reports::commonHeader(s, kHoursWorkedTitle, {});
    h.cycleLabel = QStringLiteral("CICLO ESCOLAR:");
    reports::frame(l, h);
    return l;
}

// With `bound` the name is read from each row and `content` is ignored; otherwise `content` is
// printed as fixed text.
void nombre(report::Band& b, double y, const QString& content, bool bound)
{
    b.text(QStringLiteral("lblNombre"), QRectF(0, y, 15, 4.5), QStringLiteral("Nombre:"), negritas());
    const report::Font f = report::font(QStringLiteral("Arial"), 8, true);
    if (bound)
        b.field(QStringLiteral("nombre"), QRectF(15, y, 175, 4.5), QStringLiteral("nombre"), f);
    else
        b.text(QStringLiteral("nombre"), QRectF(15, y, 175, 4.5), content, f);
}

} // namespace

// The subquery gives NULL when it finds no class row in the range, so IS NOT NULL keeps only
// teachers who have one. e.id orders people who share a name.
QString teachersOfDates()
{
    // One look into the (id_maestro, fecha) index per employee; an EXISTS was
    // turned into a scan of the whole index.
    return QStringLiteral("SELECT e.id AS id_maestro, %1 FROM empleados e WHERE e.honorarios = :honorarios AND "
                          "(SELECT 1 FROM log_asistencia l WHERE l.id_maestro = e.id "
                          "AND l.fecha BETWEEN :Fecha1 AND :Fecha2 LIMIT 1) IS NOT NULL ORDER BY nombre, e.id")
        .arg(kHoursWorkedFullName);
}

// From the teachers, so that each one's rows come by the (id_maestro, fecha)
// index instead of a scan of the whole log.
QString lessonsOfDates()
{
    // No name is selected, since teachersOfDates() already supplies it; the rows join their
    // teacher by id_maestro. Both statements need the same :honorarios and dates.
    return lessons(QStringLiteral("empleados e STRAIGHT_JOIN log_asistencia l ON l.id_maestro = e.id"),
                   QStringLiteral("e.honorarios = :honorarios"), false);
}

QString lessonsOfTeacher()
{
    // The name is added here because this is the report's only statement, and dePersona() takes it
    // from the first row.
    return lessons(QStringLiteral("log_asistencia l JOIN empleados e ON e.id = l.id_maestro"),
                   QStringLiteral("l.id_maestro = :id"), true);
}

// The trabajador and range conditions match the subquery in recordsOfDates(), so both statements
// choose the same employees.
QString staffOfDates()
{
    return QStringLiteral(
               "SELECT e.id AS id_empleado, %1 FROM empleados e WHERE "
               "(SELECT 1 FROM asistencia_movtos_maestros a WHERE a.id_empleado = e.id AND a.trabajador = '1' "
               "AND %2 LIMIT 1) IS NOT NULL ORDER BY nombre, e.id")
        .arg(kHoursWorkedFullName, kHoursWorkedRange);
}

QString recordsOfDates()
{
    // The inner alias a hides the outer one, so trabajador = '1' only chooses the employees.
    // Someone with one such record and one of another kind in the range gets both printed, as
    // employeeRecords() would do. The date parameters occur twice in the text.
    return kRecords
           + QStringLiteral("a.id_empleado IN (SELECT a.id_empleado FROM asistencia_movtos_maestros a "
                            "WHERE a.trabajador = '1' AND ")
           + kHoursWorkedRange + QStringLiteral(")") + kRecordsOrder;
}

QString employeeRecords() { return kRecords + QStringLiteral("a.id_empleado = :id") + kRecordsOrder; }

report::Layout byDates(Report r, std::shared_ptr<const report::RowSource> people, report::ChildRows entries,
                       const core::Session& s)
{
    const bool maestro = esMaestro(r);
    report::Layout l = hoursWorkedBase(s);
    // The heads start at 1, and adding 2 leaves 1 free below them: class heads end at 8.6 in a
    // band of 9.6.
    l.title.height = headings(l.title, maestro ? kClassHeadings : kRecordHeadings, 1) + 2;
    l.rows = std::move(people);
    l.detail.height = 6;
    nombre(l.detail, 1.2, QString(), true);
    // `entries` yields the rows under each person; its statement must be of the same kind as r, or
    // the fields below won't find their columns.
    report::SubDetail& sd = l.addSubDetail(QStringLiteral("filas"), std::move(entries));
    textLine(sd.detail, maestro ? kClassFields : kRecordFields);
    return l;
}

report::Layout dePersona(Report r, std::shared_ptr<const report::RowSource> rows, const core::Session& s)
{
    const bool maestro = esMaestro(r);
    report::Layout l = hoursWorkedBase(s);
    // Null rows give -1, which stops the next test before it touches the pointer. The name must be
    // read before rows is moved into the layout; without a row it prints empty.
    const int col = rows ? rows->columnIndex(QStringLiteral("nombre")) : -1;
    const QString who = col >= 0 && rows->rowCount() > 0 ? rows->value(0, col).value_or(QString()) : QString();
    nombre(l.title, 1, who, false);
    // The name line ends at 5.5 and the heads start at 6.5. For a teacher the height is 6.5 + 7.6
    // + 2 = 16.1.
    l.title.height = 6.5 + headings(l.title, maestro ? kClassHeadings : kRecordHeadings, 6.5) + 2;
    l.rows = std::move(rows);
    textLine(l.detail, maestro ? kClassFields : kRecordFields);
    return l;
}

} // namespace reports::hours_worked
