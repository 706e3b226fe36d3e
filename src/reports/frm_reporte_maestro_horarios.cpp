/*
 * Prints teachers' timetables in one of two shapes, chosen by rdFiltro. For one teacher the slots
 * are the detail rows and the name goes in the header; in the general report teachers are the
 * detail rows and their slots a sub-detail. Both take the slots from timetablesStatement and draw
 * them with slotLine, so columns and order agree. btnBuscarClick supplies the teacher that the
 * first shape prints, through edBusquedaID.
 */
#include "reports/frm_reporte_maestro_horarios.h"
#include "core/conexiones.h"
#include "core/lookups.h"
#include "core/sesion.h"
#include "platform/db/connection.h"
#include "platform/ui/guard.h"
#include "platform/ui/input_rules.h"
#include "reportkit/header_lines.h"
#include "reportkit/report_header.h"
#include "reportkit/report_rows.h"
#include <QHBoxLayout>

Tf_reporte_maestro_horarios* f_reporte_maestro_horarios = nullptr;

namespace {
const QString kTeacherTimetableReportTitle = QStringLiteral("Reporte de Maestro con sus Horarios");

// The slots with their printed columns; `filtro` completes the WHERE clause.
// Monday to Saturday by weekday position, then time.
QString timetablesStatement(const QString& filter)
{
    // FIELD gives 1 for 'lunes' up to 6 for 'sabado' and 0 for other text, for which ELT returns
    // NULL. Sorting on "= 0" first puts such slots last: 'martes' sorts as (0, 2), an unknown day
    // as (1, 0). The filter is pasted in as SQL, so values belong in placeholders, as with ":t".
    // The inner joins leave out a slot whose group, grade, level, teacher or subject is missing.
    return QStringLiteral(
               "SELECT h.id, h.id_maestro, ELT(FIELD(h.nombre_tab, 'lunes', 'martes', 'miercoles', 'jueves', 'viernes', "
               "'sabado'), 'Lunes', 'Martes', 'Miercoles', 'Jueves', 'Viernes', 'Sabado') AS dia, "
               "CONCAT(h.hora_entrada, ':', h.minutos_entrada) AS inicio, CONCAT(h.hora_salida, ':', h.minutos_salida) AS fin, "
               "CONCAT(g.descripcion, ' ', gr.grupo, ' ', n.descripcion, ' - ', m.materia) AS grupo_materia "
               "FROM relacion_grupo_horarios h JOIN grupos gr ON gr.idgrupos = h.id_grupo "
               "JOIN grados g ON g.idgrados = gr.clave_grado JOIN niveles n ON n.idniveles = g.clave_nivel "
               "JOIN empleados e ON e.id = h.id_maestro JOIN materias m ON m.idmaterias = h.id_materia WHERE ")
           + filter
           + QStringLiteral(" ORDER BY h.id_maestro, FIELD(h.nombre_tab, 'lunes', 'martes', 'miercoles', 'jueves', "
                            "'viernes', 'sabado') = 0, FIELD(h.nombre_tab, 'lunes', 'martes', 'miercoles', 'jueves', "
                            "'viernes', 'sabado'), h.hora_entrada, h.minutos_entrada");
}

// Left edge and width of each column, used by both the page header and slotLine. The columns keep
// a gap of 2 (0 + 25, then 27), and the last ends at 81 + 109 = 190, the width of the teacher's
// title line.
const std::vector<report::Column> kTeacherTimetableReportColumns = {{QStringLiteral("Día"), 0, 25},
                                                                    {QStringLiteral("Hora entrada"), 27, 25},
                                                                    {QStringLiteral("Hora salida"), 54, 25},
                                                                    {QStringLiteral("Grupo y materia"), 81, 109}};

void slotLine(report::Band& b)
{
    const report::Font f = report::font(QStringLiteral("Arial"), 9);
    b.height = 5;
    // Same order as kTeacherTimetableReportColumns, since index i picks both the field and its
    // position. A new column needs an entry in each and a new loop bound.
    const char* campos[] = {"dia", "inicio", "fin", "grupo_materia"};
    for (size_t i = 0; i < 4; ++i)
        b.field(QString::fromLatin1(campos[i]),
                QRectF(kTeacherTimetableReportColumns[i].x, 0.5, kTeacherTimetableReportColumns[i].width, 4.5),
                QString::fromLatin1(campos[i]), f)
            .setWrap(i == 3); // the group and subject's label whole
}
} // namespace

Tf_reporte_maestro_horarios::Tf_reporte_maestro_horarios(QWidget* parent)
    : ReportForm(QStringLiteral("f_reporte_maestro_horarios"), QStringLiteral("Reporte de maestros y horarios"),
                 QStringLiteral("   Reporte de maestros con sus horarios"), parent)
{
    rdFiltro = new reports::RadioGroup(QStringLiteral("rdFiltro"), QStringLiteral("FILTRO DE BÚSQUEDA"),
                                       {QStringLiteral("POR MAESTRO"), QStringLiteral("GENERAL")});
    addFilterRow(rdFiltro);
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    edBusqueda = new QLineEdit;
    edBusqueda->setObjectName(QStringLiteral("edBusqueda"));
    // Typing is blocked so that the name shown cannot drift from the id in edBusquedaID;
    // btnBuscarClick sets the two together.
    edBusqueda->setReadOnly(true);
    h->addWidget(edBusqueda, 1);
    btnBuscar = new QPushButton(QStringLiteral("..."));
    btnBuscar->setObjectName(QStringLiteral("btnBuscar"));
    btnBuscar->setAutoDefault(false);
    h->addWidget(btnBuscar);
    addFilter(QStringLiteral("Maestro:"), row);
    edBusquedaID = new QLineEdit(this);
    edBusquedaID->setObjectName(QStringLiteral("edBusquedaID"));
    ui::writesNoColumn(edBusquedaID);
    edBusquedaID->hide();
    rdFiltro->setItemIndex(0);
    ui::connect(rdFiltro, &reports::RadioGroup::clicked, this, &Tf_reporte_maestro_horarios::rdFiltroClick);
    ui::connect(btnBuscar, &QPushButton::clicked, this, &Tf_reporte_maestro_horarios::btnBuscarClick);
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tf_reporte_maestro_horarios::btnImprimirClick);
    // Drops the connections from btnSalir to this form that the base class may have made, so that
    // only btnSalirClick answers. It must precede the connect below, which it would otherwise
    // remove too.
    disconnect(btnSalir, nullptr, this, nullptr);
    ui::connect(btnSalir, &QPushButton::clicked, this, &Tf_reporte_maestro_horarios::btnSalirClick);
}

// Nothing is reset on showing, so a teacher chosen earlier is still in the fields if the same form
// is shown again.
void Tf_reporte_maestro_horarios::FormShow() { }

void Tf_reporte_maestro_horarios::rdFiltroClick(int index)
{
    // The general report takes no teacher, so the choice is dropped and the search disabled. Going
    // back to "POR MAESTRO" enables the button but does not restore the name.
    if (index == 1) {
        edBusqueda->clear();
        edBusquedaID->clear();
    }
    btnBuscar->setEnabled(index != 1);
}

void Tf_reporte_maestro_horarios::btnBuscarClick()
{
    const QString id = core::busca_maestro(3, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    // An empty id clears the name and the hidden id as well, so a search that returns nothing also
    // drops the previous teacher.
    clave_maestro = id;
    edBusqueda->setText(id.isEmpty() ? QString() : core::nombre_empleado(id));
    edBusquedaID->setText(id);
}

void Tf_reporte_maestro_horarios::btnImprimirClick()
{
    const uint64_t antes = db::Connection::statementsSent();
    reports::PrintRun run(*this);
    report::Layout l;
    l.name = kTeacherTimetableReportTitle;
    // Index 1 is "GENERAL"; any other index takes the single-teacher path.
    if (rdFiltro->itemIndex() != 1) {
        db::Query& q = run.statement(dm->q1, timetablesStatement(QStringLiteral("h.id_maestro = :t")));
        // With no teacher chosen a default db::Value is bound, so the column is not compared with
        // an empty text.
        q.param(":t", edBusquedaID->text().isEmpty() ? db::Value() : db::Value(edBusquedaID->text()));
        if (!run.open(q, reports::EmptyResult::notice(QStringLiteral("No se encontraron registros")))) return;
        l.rows = reports::rowsOf(q);
        report::CommonHeader h =
            reports::commonHeader(sesion, kTeacherTimetableReportTitle, kTeacherTimetableReportColumns);
        h.cycleLabel = QStringLiteral("CICLO:");
        reports::frame(l, h);
        reports::headerLine(l, QStringLiteral("maestro"), edBusqueda->text());
        slotLine(l.detail);
    } else {
        // One line per teacher id with a slot (homonyms both print), ordered by
        // name; a semi-join, not a GROUP BY, so that every column is the
        // employee's own (a server with ONLY_FULL_GROUP_BY refuses the rest).
        db::Query& q = run.statement(
            dm->q1,
            QStringLiteral(
                "SELECT e.id AS id_maestro, CONCAT(e.nombre, ' ', e.ap_paterno, ' ', e.ap_materno) AS empleado, "
                "CONCAT(e.nombre, ' ', e.ap_paterno, ' ', e.ap_materno, CASE e.tipo_empleado "
                "WHEN 2 THEN ' (MAESTRO)' WHEN 3 THEN ' (TUTOR)' ELSE '' END) AS titulo "
                "FROM empleados e WHERE EXISTS "
                "(SELECT 1 FROM relacion_grupo_horarios h WHERE h.id_maestro = e.id) "
                "ORDER BY empleado, e.id"));
        if (!run.open(q, reports::EmptyResult::notice(QStringLiteral("No existen registros.")))) return;
        l.rows = reports::rowsOf(q);
        // "1 = 1" completes the WHERE clause without narrowing it, so one statement brings the
        // slots of the whole report instead of one per teacher. It uses dm->q2 while dm->q1 holds
        // the teachers.
        db::Query& childItems = run.statement(dm->q2, timetablesStatement(QStringLiteral("1 = 1")));
        childItems.open();
        report::CommonHeader h =
            reports::commonHeader(sesion, kTeacherTimetableReportTitle, kTeacherTimetableReportColumns);
        h.cycleLabel = QStringLiteral("CICLO:");
        reports::frame(l, h);
        l.detail.height = 6;
        l.detail
            .field(QStringLiteral("titulo"), QRectF(0, 1, 190, 4.5), QStringLiteral("titulo"),
                   report::font(QStringLiteral("Arial"), 10, true))
            .setWrap();
        report::SubDetail& sd = l.subDetails.emplace_back();
        sd.name = QStringLiteral("horarios");
        // The teachers come by name and the slots by id_maestro, so they are paired by key, not by
        // position: slots with id_maestro 12 go under teacher 12.
        sd.rows = reports::childrenByKey(childItems, QStringLiteral("id_maestro"), QStringLiteral("id_maestro"));
        slotLine(sd.detail);
    }
    // Taken before the preview, so it counts what was sent while reading the data and building the
    // layout. An early return above leaves the previous count in place.
    statements = int(db::Connection::statementsSent() - antes);
    run.preview(l);
}

void Tf_reporte_maestro_horarios::btnSalirClick()
{
    rdFiltro->setItemIndex(0);
    // Enabled directly, so the button does not depend on setItemIndex reaching rdFiltroClick.
    btnBuscar->setEnabled(true);
    reject();
}
