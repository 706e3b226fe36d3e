/*
 * Lets the user gather teachers from a searchable grid and prints them with their subjects as a
 * master-detail report. The choice lives in two parallel lists, names in lstMaestros and ids in
 * the hidden lstId, where row i of one belongs to row i of the other; adding, removing and
 * clearing must change both. Printing takes the ids from lstId, reads the teachers through dm->q1
 * and their subjects through dm->q2, and joins the two by teacher id.
 */
#include "reports/frm_reporte_maestro_asignatura.h"
#include "core/conexiones.h"
#include "core/sesion.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "platform/ui/search_grid.h"
#include "reportkit/report_header.h"
#include "reportkit/report_rows.h"
#include <QSignalBlocker>

Tf_reporte_maestro_asignatura* f_reporte_maestro_asignatura = nullptr;

namespace {
const QString kTeacherSubjectReportTitle = QStringLiteral("Reporte de maestros y sus asignaturas");

// Builds the placeholders for an IN list: n = 3 gives ":i0, :i1, :i2". For n = 0 the text is empty
// and "IN ()" is not valid SQL, so callers need at least one id.
QString teacherSubjectReportMarks(int n)
{
    QStringList m;
    for (int i = 0; i < n; ++i) m << QStringLiteral(":i%1").arg(i);
    return m.join(QStringLiteral(", "));
}
// Binds ids[0] to :i0, ids[1] to :i1 and so on. The names must match those made by
// teacherSubjectReportMarks, called with the same number of ids.
void bindTeacherSubjectReport(db::Query& q, const QStringList& ids)
{
    for (int i = 0; i < ids.size(); ++i) q.param(QStringLiteral(":i%1").arg(i), ids[i]);
}
} // namespace

Tf_reporte_maestro_asignatura::Tf_reporte_maestro_asignatura(QWidget* parent)
    : ReportForm(QStringLiteral("f_reporte_maestro_asignatura"),
                 QStringLiteral("Reporte de maestros con sus asignaturas"),
                 QStringLiteral("   Reporte de maestros con sus asignaturas"), parent)
{
    tMaestro = new QLineEdit;
    tMaestro->setObjectName(QStringLiteral("tMaestro"));
    ui::writesNoColumn(tMaestro);
    tMaestro->setMaxLength(100);
    addFilter(QStringLiteral("Maestro:"), tMaestro);
    chktodos = new QCheckBox(QStringLiteral("Todos los maestros."));
    chktodos->setObjectName(QStringLiteral("chktodos"));
    addFilterRow(chktodos);
    g = new ui::Grid(this);
    g->setObjectName(QStringLiteral("g"));
    // The first column has no heading and zero width: it carries the employee id, which gDblClick
    // and chktodosClick read back with cell(0, r). The lists given to fillSearch must follow this
    // column order.
    prepareSearch(g, {{QString(), 0},
                      {QStringLiteral("Clave"), 80},
                      {QStringLiteral("Nombre"), 220},
                      {QStringLiteral("Tipo"), 100}});
    g->setRows(2);
    body()->addWidget(g, 1);
    lstMaestros = new QListWidget(this);
    lstMaestros->setObjectName(QStringLiteral("lstMaestros"));
    body()->addWidget(lstMaestros, 1);
    lstId = new QListWidget(this);
    lstId->setObjectName(QStringLiteral("lstId"));
    lstId->hide();
    btnLimpiar = new QPushButton(QStringLiteral("Limpiar"), this);
    btnLimpiar->setObjectName(QStringLiteral("btnLimpiar"));
    // Keeps Enter from pressing this button in the dialog and emptying the chosen list.
    btnLimpiar->setAutoDefault(false);
    body()->addWidget(btnLimpiar);
    resize(560, 640);
    ui::connect(tMaestro, &QLineEdit::textEdited, this, &Tf_reporte_maestro_asignatura::tMaestroChange);
    ui::connect(g, &ui::Grid::rowChosen, this, &Tf_reporte_maestro_asignatura::gDblClick);
    ui::connect(lstMaestros, &QListWidget::itemClicked, this, &Tf_reporte_maestro_asignatura::lstMaestrosClick);
    ui::connect(lstMaestros, &QListWidget::itemDoubleClicked, this,
                &Tf_reporte_maestro_asignatura::lstMaestrosDblClick);
    // clicked answers the user, not setChecked, so btnLimpiarClick can untick the box without
    // running chktodosClick again.
    ui::connect(chktodos, &QCheckBox::clicked, this, &Tf_reporte_maestro_asignatura::chktodosClick);
    ui::connect(btnLimpiar, &QPushButton::clicked, this, &Tf_reporte_maestro_asignatura::btnLimpiarClick);
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tf_reporte_maestro_asignatura::btnImprimirClick);
}

void Tf_reporte_maestro_asignatura::FormShow()
{
    tMaestro->setFocus();
    db::Query& q = dm->q1;
    // Lists active employees whose type is not 1; a NULL type also fails the <> test and is left
    // out.
    q.sql(QStringLiteral("SELECT id, clave, CONCAT(nombre, ' ', ap_paterno, ' ', ap_materno) AS nombre, tipo_empleado "
                         "FROM empleados WHERE tipo_empleado <> 1 AND status = 1 ORDER BY nombre"));
    q.open();
    fillSearch(g, q, [](const db::Query& r) {
        const qint64 t = r.field("tipo_empleado").integer();
        return QStringList{r.field("id").str(), r.field("clave").str(), r.field("nombre").str(),
                           t == 2   ? QStringLiteral("Maestro")
                           : t == 3 ? QStringLiteral("Tutor")
                                    : QString()};
    });
    // Runs at the end of each showing's setup, so the form opens with no teacher chosen and the
    // box unticked.
    btnLimpiarClick();
}

// Refills only the grid. Teachers already chosen stay in the two lists, so the user can search for
// one name, add it, and search for the next.
void Tf_reporte_maestro_asignatura::tMaestroChange()
{
    db::Query& q = dm->q1;
    q.sql(QStringLiteral(
        "SELECT id, clave_empleado, CONCAT(nombre, ' ', ap_paterno, ' ', ap_materno) AS nombre "
        "FROM empleados WHERE nombre LIKE :a OR ap_paterno LIKE :b OR ap_materno LIKE :c ORDER BY nombre"));
    const QString p = ui::containsPattern(tMaestro->text());
    q.param(":a", p);
    q.param(":b", p);
    q.param(":c", p);
    q.open();
    fillSearch(g, q, [](const db::Query& r) {
        return QStringList{r.field("id").str(), r.field("clave_empleado").str(), r.field("nombre").str(), QString()};
    });
}

// Appends a teacher to both lists unless the id is already there. The test is on the id, so two
// teachers with the same name can both be added. notify is false for the bulk fill, where a
// message per duplicate would interrupt the loop.
void Tf_reporte_maestro_asignatura::add(const QString& id, const QString& name, bool notify)
{
    for (int i = 0; i < lstId->count(); ++i)
        if (lstId->item(i)->text() == id) {
            if (notify) ui::notice(QStringLiteral("El maestro ya se encuentra en la lista."));
            return;
        }
    lstId->addItem(id);
    lstMaestros->addItem(name);
}

void Tf_reporte_maestro_asignatura::gDblClick()
{
    const int r = g->row();
    // Row 0 is the heading, and a row without an id is a blank one, such as the row the
    // constructor leaves before the first fill.
    if (r < 1 || g->cell(0, r).isEmpty()) {
        ui::notice(QStringLiteral("Seleccione un registro"));
        return;
    }
    add(g->cell(0, r), g->cell(2, r), true);
}

void Tf_reporte_maestro_asignatura::lstMaestrosClick()
{
    // Moves the hidden list to the same row as the visible one without emitting its selection
    // signals.
    const QSignalBlocker b(lstId);
    lstId->setCurrentRow(lstMaestros->currentRow());
}

void Tf_reporte_maestro_asignatura::lstMaestrosDblClick()
{
    const int i = lstMaestros->currentRow();
    if (i < 0) return;
    // takeItem hands the item over to the caller, so it must be deleted here. Both calls use the
    // index read beforehand: removing row 1 of A, B, C leaves A, C in both lists.
    delete lstMaestros->takeItem(i);
    delete lstId->takeItem(i);
}

void Tf_reporte_maestro_asignatura::chktodosClick()
{
    if (!chktodos->isChecked()) {
        btnLimpiarClick();
        return;
    }
    // Ticking the box replaces any earlier choice with the rows the grid holds at that moment, so
    // after a search it takes the matches shown.
    lstMaestros->clear();
    lstId->clear();
    for (int r = 1; r < g->rows(); ++r)
        if (!g->cell(0, r).isEmpty()) add(g->cell(0, r), g->cell(2, r), false);
}

void Tf_reporte_maestro_asignatura::btnLimpiarClick()
{
    chktodos->setChecked(false);
    lstMaestros->clear();
    lstId->clear();
}

void Tf_reporte_maestro_asignatura::btnImprimirClick()
{
    // Must come before the statements are built, since both need at least one id in their IN list.
    if (lstId->count() == 0) {
        ui::notice(QStringLiteral("Seleccione algún maestro."));
        return;
    }
    QStringList ids;
    for (int i = 0; i < lstId->count(); ++i) ids << lstId->item(i)->text();
    reports::PrintRun run(*this);
    // The order of choosing does not matter: teachers print by surname, and the id settles ties
    // between equal names.
    db::Query& q = run.statement(
        dm->q1, QStringLiteral("SELECT id, CONCAT(ap_paterno, ' ', ap_materno, ' ', nombre) AS maestro "
                               "FROM empleados WHERE id IN (")
                    + teacherSubjectReportMarks(int(ids.size())) + QStringLiteral(") ORDER BY maestro, id"));
    bindTeacherSubjectReport(q, ids);
    if (!run.open(q)) return;
    // Every chosen teacher's subjects in one statement; one "SIN ASIGNATURAS"
    // line for a teacher without any.
    db::Query& childItems = run.statement(
        dm->q2,
        QStringLiteral("SELECT e.id AS id_maestro, IF(m.idmaterias IS NULL, 'SIN ASIGNATURAS', m.materia) AS materia, "
                       "g.descripcion AS grado, n.descripcion AS nivel FROM empleados e "
                       "LEFT JOIN relacion_maestros_asignaturas r ON r.id_maestro = e.id "
                       "LEFT JOIN materias m ON m.idmaterias = r.id_asignatura "
                       "LEFT JOIN grados g ON g.idgrados = m.clave_grado "
                       "LEFT JOIN niveles n ON n.idniveles = g.clave_nivel WHERE e.id IN (")
            + teacherSubjectReportMarks(int(ids.size()))
            + QStringLiteral(") AND (r.id_maestro IS NULL OR m.idmaterias IS NOT NULL) "
                             "ORDER BY e.id"));
    // The second statement has its own :i0, :i1 marks, so the same ids are bound again. It runs on
    // dm->q2 because the teachers in dm->q1 are still to be read into l.rows.
    bindTeacherSubjectReport(childItems, ids);
    childItems.open();
    report::Layout l;
    l.name = kTeacherSubjectReportTitle;
    l.rows = reports::rowsOf(q);
    // These positions and widths are repeated by the sub-detail fields below (5/90, 100/45,
    // 150/40); change both together or the headings no longer stand over their columns.
    report::CommonHeader h = reports::commonHeader(sesion, kTeacherSubjectReportTitle,
                                                   {{QStringLiteral("ASIGNATURA"), 5, 90},
                                                    {QStringLiteral("GRADO"), 100, 45},
                                                    {QStringLiteral("NIVEL"), 150, 40}});
    h.cycleLabel = QStringLiteral("CICLO:");
    reports::frame(l, h);
    l.detail.height = 6;
    l.detail
        .field(QStringLiteral("maestro"), QRectF(0, 1, 190, 4.5), QStringLiteral("maestro"),
               report::font(QStringLiteral("Arial"), 10, true))
        .setWrap();
    report::SubDetail& sd = l.subDetails.emplace_back();
    sd.name = QStringLiteral("asignaturas");
    // Matches id_maestro of the subject rows with id of the teacher rows: subjects with id_maestro
    // 7 print under the teacher whose id is 7.
    sd.rows = reports::childrenByKey(childItems, QStringLiteral("id_maestro"), QStringLiteral("id"));
    const report::Font f = report::font(QStringLiteral("Arial"), 9);
    sd.detail.height = 5;
    sd.detail.field(QStringLiteral("materia"), QRectF(5, 0.5, 90, 4.5), QStringLiteral("materia"), f).setWrap();
    sd.detail.field(QStringLiteral("grado"), QRectF(100, 0.5, 45, 4.5), QStringLiteral("grado"), f).setWrap();
    sd.detail.field(QStringLiteral("nivel"), QRectF(150, 0.5, 40, 4.5), QStringLiteral("nivel"), f).setWrap();
    run.preview(l);
}
