/*
 * Prints a school cycle's savings by level, group, student or date range. btnImprimirClick picks
 * the path: plain() totals levels or groups into the grid, passes them through the user's
 * ahorro_tmp rows and prints those, while detailed() and byDate() print master rows with their
 * deposits straight from the tables. rdFiltroClick keeps the report type and the enabled inputs in
 * step with the filter, and the print code counts on that. The chosen student is the enrolment
 * held in the hidden lblID, not the text of tMatricula. Master rows are read through dm->q1 and
 * their deposits through dm->q2, so that both can be open at once.
 */
#include "bank/frm_ahorro_consulta.h"
#include "bank/campus.h"
#include "bank/campus_ui.h"
#include "core/conexiones.h"
#include "core/cycles.h"
#include "core/sesion.h"
#include "platform/db/connection.h"
#include "platform/report/format.h"
#include "platform/report/query_rows.h"
#include "platform/ui/grid.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "platform/ui/modal.h"
#include "reportkit/report_formats.h"
#include "reportkit/report_header.h"
#include "reportkit/report_rows.h"
#include "students/frm_busqueda_alumnos.h"
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <map>

Tf_ahorro_consulta* f_ahorro_consulta = nullptr;

using bank::campus::kGroupCaption;

namespace {

// Works only in a statement that names alumnos "a". CONCAT_WS skips NULL parts, so a missing
// surname leaves no double space.
const QString kSavingsQueryName = QStringLiteral("CONCAT_WS(' ', a.apellidop, a.apellidom, a.nombres)");

// Level or group lines with the cycle's total of the students who now belong
// to each (zeros kept), from one grouped statement. Each student's deposits
// of the cycle are summed from the cycle's index, which holds the amounts: no
// deposit row is read.
QString sqlTotals(bool byGroup)
{
    // arg() replaces both %1 with the same column, so the deposits are grouped by the key they are
    // joined on: id_nivel for levels, id_grupo for groups.
    const QString sum = QStringLiteral(
        "LEFT JOIN (SELECT a.%1 AS clave, SUM(ac.cantidad) AS total FROM ahorro_captura ac "
        "JOIN alumnos a ON a.matricula = ac.id_alumno WHERE ac.ciclo_escolar = :ciclo GROUP BY a.%1) t ");
    // The LEFT JOIN keeps a level without deposits and COALESCE turns its missing total into 0.
    // Levels whose status is not '1' are left out.
    if (!byGroup)
        return QStringLiteral("SELECT n.idniveles AS id, n.descripcion AS concepto, COALESCE(t.total, 0) AS cantidad "
                              "FROM niveles n ")
               + sum.arg(QStringLiteral("id_nivel"))
               + QStringLiteral("ON t.clave = n.idniveles WHERE n.status = '1' ORDER BY n.idniveles");
    // A group appears only if both its grade and its level have status '1'. byDate gives the three
    // tables the same aliases, gr, gd and nv, for kGroupCaption.
    return QStringLiteral("SELECT gr.idgrupos AS id, %1 AS concepto, COALESCE(t.total, 0) AS cantidad FROM grupos gr "
                          "JOIN grados gd ON gd.idgrados = gr.clave_grado "
                          "JOIN niveles nv ON nv.idniveles = gd.clave_nivel ")
               .arg(kGroupCaption)
           + sum.arg(QStringLiteral("id_grupo"))
           + QStringLiteral("ON t.clave = gr.idgrupos WHERE gd.status = '1' AND nv.status = '1' ORDER BY gr.idgrupos");
}

// The cycle's savings of each level that has any, by level id.
QString sqlTotalsByLevel()
{
    return QStringLiteral(
        "SELECT a.id_nivel AS clave, SUM(ac.cantidad) AS total FROM ahorro_captura ac "
        "JOIN alumnos a ON a.matricula = ac.id_alumno WHERE ac.ciclo_escolar = :ciclo GROUP BY a.id_nivel");
}

const report::Font& kLetterFont = bank::savings_query::kSavingsLineFont;
const report::Font& kBoldFont = bank::savings_query::kSavingsBoldFont;

} // namespace

Tf_ahorro_consulta::Tf_ahorro_consulta(QWidget* parent)
    : ReportForm(QStringLiteral("f_ahorro_consulta"), QStringLiteral("Consulta de ahorro escolar"),
                 QStringLiteral("   Ahorro"), parent)
{
    cmbCiclo = new QComboBox;
    cmbCiclo->setObjectName(QStringLiteral("cmbCiclo"));
    reports::pickOnly(cmbCiclo);
    addFilter(QStringLiteral("Ciclo escolar:"), cmbCiclo);
    // The captions stand in the order of enum Filter, since itemIndex() is compared with its
    // values; a new choice must be added to both at the same place.
    rdFiltro = new reports::RadioGroup(
        QStringLiteral("rdFiltro"), QStringLiteral("Filtro:"),
        {QStringLiteral("Niveles"), QStringLiteral("Grupo"), QStringLiteral("Alumno"), QStringLiteral("Fecha")});
    addFilterRow(rdFiltro);
    // Index 0 is the simple report and 1 the detailed one; the rest of the code tests these
    // numbers directly.
    rdTipo = new reports::RadioGroup(QStringLiteral("rdTipo"), QStringLiteral("Tipo de reporte:"),
                                     {QStringLiteral("Sencillo"), QStringLiteral("Detallado")});
    addFilterRow(rdTipo);
    auto* student = new QWidget;
    auto* h = new QHBoxLayout(student);
    h->setContentsMargins(0, 0, 0, 0);
    tMatricula = new QLineEdit(student);
    tMatricula->setObjectName(QStringLiteral("tMatricula"));
    ui::writesNoColumn(tMatricula);
    btnAlumno = bank::campus::button(student, "btnAlumno", QStringLiteral("..."));
    lblID = bank::campus::label(student, "lblID");
    lblAlumno = bank::campus::label(student, "lblAlumno");
    lblID->hide();
    lblAlumno->hide();
    h->addWidget(tMatricula, 1);
    h->addWidget(btnAlumno);
    addFilter(QStringLiteral("Matricula:"), student);
    DateTimePicker1 = reports::datePicker(QStringLiteral("DateTimePicker1"));
    DateTimePicker2 = reports::datePicker(QStringLiteral("DateTimePicker2"));
    addFilter(QStringLiteral("Del :"), DateTimePicker1);
    addFilter(QStringLiteral("Al :"), DateTimePicker2);

    g = bank::campus::gridWidget(
        this, "g", {QStringLiteral("id"), QStringLiteral("concepto"), QStringLiteral("cantidad")}, {30, 200, 150});
    g->setColAlign(2, Qt::AlignRight | Qt::AlignVCenter);
    body()->addWidget(g, 1);
    btnLimpiar = bank::campus::button(this, "btnLimpiar", QStringLiteral("Limpiar"));
    body()->addWidget(btnLimpiar, 0, Qt::AlignRight);

    ui::connect(rdFiltro, &reports::RadioGroup::clicked, this, &Tf_ahorro_consulta::rdFiltroClick);
    ui::connect(btnAlumno, &QPushButton::clicked, this, &Tf_ahorro_consulta::btnAlumnoClick);
    ui::connect(tMatricula, &QLineEdit::returnPressed, this, &Tf_ahorro_consulta::tMatriculaKeyPress);
    ui::connect(btnLimpiar, &QPushButton::clicked, this, &Tf_ahorro_consulta::btnLimpiarClick);
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tf_ahorro_consulta::btnImprimirClick);

    // The search dialog's answer arrives here, with the enrolment as its first value. It is taken
    // only while btnAlumnoClick has buscar_alumno raised. value(0) gives an empty string for an
    // empty row, where indexing would be out of range. The lambda holds this, so the form must
    // live as long as the registration.
    students::registerStudentAnswer(students::StudentWaiter::SavingsQuery, [this](const QStringList& row) {
        if (buscar_alumno) cargar_alumno(row.value(0));
    });
}

void Tf_ahorro_consulta::FormShow()
{
    cmbCiclo->setFocus();
    // The cycles must be in the combo before limpiar, which selects the first of them.
    reports::setItems(cmbCiclo, core::cycleList(dm->q4, true));
    limpiar();
}

void Tf_ahorro_consulta::limpiar()
{
    {
        const QSignalBlocker b(cmbCiclo);
        // With no cycles the index is -1, Qt's "nothing selected".
        cmbCiclo->setCurrentIndex(cmbCiclo->count() > 0 ? 0 : -1);
    }
    // From here on the controls are put one by one in the state rdFiltroClick gives the levels
    // filter; a change to that state belongs in both places.
    rdFiltro->setItemIndex(kLevelsFilter);
    rdTipo->setItemIndex(0);
    tMatricula->clear();
    tMatricula->setEnabled(false);
    btnAlumno->setEnabled(false);
    lblAlumno->clear();
    lblID->clear();
    rdTipo->setEnabled(true);
    g->setRows(2);
    for (int c = 0; c < g->cols(); ++c) g->setCell(c, 1, QString());
    cmbCiclo->setFocus();
    const QDate today = QDate::currentDate();
    // The range starts as the whole current month: on 14 February 2024 it runs from the 1st to the
    // 29th. Both ends come from one reading of the date, so they cannot fall in different months
    // at midnight.
    DateTimePicker1->setDate(QDate(today.year(), today.month(), 1));
    DateTimePicker2->setDate(QDate(today.year(), today.month(), today.daysInMonth()));
    DateTimePicker1->setEnabled(false);
    DateTimePicker2->setEnabled(false);
}

void Tf_ahorro_consulta::btnLimpiarClick()
{
    cmbCiclo->setFocus();
    limpiar();
}

void Tf_ahorro_consulta::rdFiltroClick()
{
    const int f = rdFiltro->itemIndex();
    if (f == kStudentFilter) {
        tMatricula->setEnabled(true);
        btnAlumno->setEnabled(true);
        // A student's report exists only in detail, so the type is set to detailed and locked.
        rdTipo->setItemIndex(1);
        rdTipo->setEnabled(false);
        DateTimePicker1->setEnabled(false);
        DateTimePicker2->setEnabled(false);
        return;
    }
    // Leaving the student filter forgets the student. With lblID empty, coming back to that filter
    // requires a new choice before printing.
    tMatricula->setEnabled(false);
    btnAlumno->setEnabled(false);
    tMatricula->clear();
    lblAlumno->clear();
    lblID->clear();
    rdTipo->setItemIndex(0);
    rdTipo->setEnabled(true);
    DateTimePicker1->setEnabled(false);
    DateTimePicker2->setEnabled(false);
    // The date report has a single form too, so its type is locked like the student's. The shared
    // reset above has just unlocked it, which is why this comes last.
    if (f == kDateFilter) {
        DateTimePicker1->setEnabled(true);
        DateTimePicker2->setEnabled(true);
        rdTipo->setItemIndex(1);
        rdTipo->setEnabled(false);
    }
}

void Tf_ahorro_consulta::btnAlumnoClick()
{
    buscar_alumno = true;
    try {
        ui::showModal(*f_busqueda_alumnos);
    } catch (...) {
        // The flag is lowered on the error path too, before the exception goes on; left raised, a
        // later search answer would change this form's student.
        buscar_alumno = false;
        throw;
    }
    buscar_alumno = false;
}

void Tf_ahorro_consulta::tMatriculaKeyPress() { cargar_alumno(tMatricula->text()); }

// Looks the student up by exact enrolment, blanks around it ignored, and fills the three student
// fields. An unknown enrolment empties all of them without a message; btnImprimirClick then asks
// for a student because lblID is empty.
void Tf_ahorro_consulta::cargar_alumno(const QString& enrolment)
{
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT a.matricula, %1 AS nombre FROM alumnos a WHERE a.matricula = :m")
              .arg(kSavingsQueryName));
    q.param(":m", enrolment.trimmed());
    q.open();
    const bool any = !q.eof();
    // Both values are copied out before close(); without a row they are discarded below.
    const QString m = q.field("matricula").str(), name = q.field("nombre").str();
    q.close();
    // The box now shows the name, so the enrolment is kept in lblID, where detailed() reads it.
    tMatricula->setText(any ? name : QString());
    lblAlumno->setText(any ? name : QString());
    lblID->setText(any ? m : QString());
    btnImprimir->setEnabled(true);
}

// Names the report from the two radio groups, for the report frame. The student filter has one
// name whatever the type, and the date filter falls to the default.
QString Tf_ahorro_consulta::variant() const
{
    switch (rdFiltro->itemIndex()) {
    case kLevelsFilter:
        return rdTipo->itemIndex() == 1 ? QStringLiteral("NIVEL - DETALLADO") : QStringLiteral("NIVEL - SENCILLO");
    case kGroupFilter:
        return rdTipo->itemIndex() == 1 ? QStringLiteral("GRUPO - DETALLADO") : QStringLiteral("GRUPO - SENCILLO");
    case kStudentFilter: return QStringLiteral("ALUMNO - DETALLADO");
    default: return QStringLiteral("FECHA");
    }
}

void Tf_ahorro_consulta::btnImprimirClick()
{
    const int filter = rdFiltro->itemIndex();
    // Checked before the print run is created, so a print refused here touches no query or scratch
    // row.
    if (filter == kStudentFilter && lblID->text().isEmpty()) {
        ui::notice(QStringLiteral("Seleccione al alumno."));
        return;
    }
    const QString cycle = cmbCiclo->currentText();
    reports::PrintRun run(*this);
    // Only levels and groups have a simple form; the student and date filters go on to the
    // detailed paths whatever rdTipo says.
    const bool simple = (filter == kLevelsFilter || filter == kGroupFilter) && rdTipo->itemIndex() != 1;
    if (simple) {
        plain(run, filter == kGroupFilter, cycle);
        return;
    }
    // plain() has already returned by here and replaces the user's scratch rows itself. The two
    // paths below never read ahorro_tmp, so they begin by clearing the user's rows.
    bank::clearSavingsTmp(run.use(dm->q3), sesion.id_usuario);
    if (filter == kDateFilter)
        byDate(run, cycle);
    else
        detailed(run, filter, cycle);
}

// Shows the totals in the grid, copies the grid's lines to the user's ahorro_tmp rows and prints
// what it reads back from there. Both kinds of total first go into one vector, so everything after
// that is the same for levels and groups.
void Tf_ahorro_consulta::plain(reports::PrintRun& run, bool byGroup, const QString& cycle)
{
    struct Total {
        QString id, concepto;
        platform::Money cantidad;
    };
    std::vector<Total> totals;
    db::Query& t = run.statement(dm->q1, byGroup ? sqlTotals(true) : sqlTotalsByLevel());
    t.param(":ciclo", cycle);
    t.open();
    if (byGroup) {
        for (; !t.eof(); t.next())
            totals.push_back({t.field("id").str(), t.field("concepto").str(), t.field("cantidad").money()});
    } else {
        // The levels' totals apart from the levels: joined to the levels in
        // one statement, the server summed the cycle's deposits once per level.
        std::map<QString, platform::Money> byLevel;
        // Read to the end into the map first, because the same query object is given the levels'
        // statement next.
        for (; !t.eof(); t.next()) byLevel[t.field("clave").str()] = t.field("total").money();
        run.statement(t,
                      QStringLiteral("SELECT idniveles AS id, descripcion AS concepto FROM niveles WHERE status = '1' "
                                     "ORDER BY idniveles"));
        t.open();
        for (; !t.eof(); t.next()) {
            // A level without deposits is not in the map and gets a default amount. With totals
            // for levels 1 and 3 only, level 2 still has its line, in its place by id.
            const auto it = byLevel.find(t.field("id").str());
            totals.push_back(
                {t.field("id").str(), t.field("concepto").str(), it == byLevel.end() ? platform::Money() : it->second});
        }
    }
    t.close();
    const int lines = int(totals.size());
    {
        ui::Grid::Batch batch(*g);
        // At least the heading and one line: no totals give 2 rows, 4 totals give 5. Row 1 is
        // blanked next, so that with no totals it does not keep an earlier result.
        g->setRows(std::max(2, lines + 1));
        for (int c = 0; c < g->cols(); ++c) g->setCell(c, 1, QString());
        for (int r = 1; r <= lines; ++r) {
            const Total& x = totals[size_t(r - 1)];
            g->setCell(0, r, x.id);
            g->setCell(1, r, x.concepto);
            g->setCell(2, r, x.cantidad.plain());
        }
    }

    // The user's own scratch rows, replaced and read back; no transaction, so
    // two users printing at once never wait on each other.
    std::vector<bank::SavingsLine> tmpLines;
    // The lines are taken from the grid, not from totals, so the report carries the captions and
    // amounts the user sees.
    for (int r = 1; r <= lines; ++r) tmpLines.push_back({g->cell(1, r), platform::Money::parseOr0(g->cell(2, r))});
    bank::writeSavingsTmp(dm->CONEXION_COLEGIO, sesion.id_usuario, tmpLines);
    db::Query& q = run.statement(
        dm->q2, QStringLiteral("SELECT concepto, cantidad FROM ahorro_tmp WHERE id_usuario = :u ORDER BY orden"));
    q.param(":u", sesion.id_usuario);
    q.open();
    // With nothing to print no preview opens; the grid has already been refreshed.
    if (q.rowCount() == 0) return;

    report::Layout l = bank::savings_query::frame(sesion, cycle, variant());
    l.rows = reports::rowsOf(q);
    // This sum and the summary's text item are both called "total": beforePrint reads the first
    // with c.sum and writes it into the second with c.item.
    l.sum(QStringLiteral("total"), QStringLiteral("cantidad"));
    l.detail.height = 5;
    l.detail.field(QStringLiteral("concepto"), QRectF(0, 0.5, 110, 4.5), QStringLiteral("concepto"), kLetterFont)
        .setWrap();
    l.detail.text(QStringLiteral("pesos"), QRectF(115, 0.5, 5, 4.5), QStringLiteral("$"), kLetterFont);
    l.detail.field(QStringLiteral("cantidad"), QRectF(120, 0.5, 35, 4.5), QStringLiteral("cantidad"), kLetterFont,
                   Qt::AlignRight, QStringLiteral("0.00"));
    l.summary.height = 7;
    // Right aligned from 80 over a width of 75, it ends at 155, the same edge as the amounts above
    // (120 + 35).
    l.summary.text(QStringLiteral("total"), QRectF(80, 1.5, 75, 5), QString(), kBoldFont, Qt::AlignRight);
    l.summary.beforePrint = [](report::BandContext& c) {
        c.item(QStringLiteral("total")).setText(QStringLiteral("TOTAL:  $") + c.sum(QStringLiteral("total")).plain());
    };
    run.preview(l);
}

// Builds a master and detail report: m gives one row per student, level or group with its id and
// concepto, and d gives the deposits, whose clave is matched to that id. A statement added here
// must keep these column names, because childrenByKey is told to pair them.
void Tf_ahorro_consulta::detailed(reports::PrintRun& run, int filter, const QString& cycle)
{
    db::Query* m = nullptr;
    db::Query& d = dm->q2;
    if (filter == kStudentFilter) {
        m = &run.statement(
            dm->q1, QStringLiteral("SELECT a.matricula AS id, %1 AS concepto FROM alumnos a WHERE a.matricula = :m")
                        .arg(kSavingsQueryName));
        m->param(":m", lblID->text());
        run.statement(d, QStringLiteral("SELECT ac.id_alumno AS clave, ac.fecha, ac.cantidad FROM ahorro_captura ac "
                                        "WHERE ac.id_alumno = :m ORDER BY ac.fecha, ac.id"));
        d.param(":m", lblID->text());
    } else {
        // The same totals statement that keeps zeros, so a level or group without deposits is
        // still a master row, only with no children.
        m = &run.statement(dm->q1, sqlTotals(filter == kGroupFilter));
        m->param(":ciclo", cycle);
        // Levels list every deposit, groups one line per student. Deposits of 50.00 on 3 March and
        // 30.00 on 10 March are two lines under the level, but one of 80.00 dated 10 March under
        // the group.
        if (filter == kLevelsFilter)
            run.statement(d,
                          QStringLiteral("SELECT a.id_nivel AS clave, ac.fecha, ac.cantidad FROM ahorro_captura ac "
                                         "JOIN alumnos a ON a.matricula = ac.id_alumno WHERE ac.ciclo_escolar = :ciclo "
                                         "ORDER BY a.id_nivel, ac.fecha, ac.id"));
        else // one line per student: the cycle's total and the latest deposit's date
            run.statement(d,
                          QStringLiteral("SELECT a.id_grupo AS clave, a.matricula, MAX(ac.fecha) AS fecha, "
                                         "SUM(ac.cantidad) AS cantidad FROM ahorro_captura ac "
                                         "JOIN alumnos a ON a.matricula = ac.id_alumno WHERE ac.ciclo_escolar = :ciclo "
                                         "GROUP BY a.id_grupo, a.matricula ORDER BY a.id_grupo, a.matricula"));
        d.param(":ciclo", cycle);
    }
    // The master is opened first, and if it has no rows the method ends without running the
    // deposits' statement or opening a preview.
    run.use(*m).open();
    if (m->rowCount() == 0) return;
    d.open();
    run.preview(
        bank::savings_query::detailed(sesion, cycle, variant(), reports::rowsOf(*m),
                                      reports::childrenByKey(d, QStringLiteral("clave"), QStringLiteral("id"))));
}

void Tf_ahorro_consulta::byDate(reports::PrintRun& run, const QString& cycle)
{
    // One condition for both statements, so a student picked by the first has at least one deposit
    // in the second. BETWEEN takes in both bounds. Each statement has to bind the cycle and the
    // two dates for itself.
    const QString range = QStringLiteral("ac.ciclo_escolar = :ciclo AND ac.fecha BETWEEN :Fecha1 AND :Fecha2");
    db::Query& m = run.statement(
        dm->q1,
        QStringLiteral(
            "SELECT a.matricula AS id, %1 AS concepto, %2 AS grupo FROM alumnos a "
            "LEFT JOIN grupos gr ON gr.idgrupos = a.id_grupo LEFT JOIN grados gd ON gd.idgrados = gr.clave_grado "
            "LEFT JOIN niveles nv ON nv.idniveles = gd.clave_nivel "
            "WHERE a.matricula IN (SELECT ac.id_alumno FROM ahorro_captura ac WHERE %3) "
            "ORDER BY a.id_nivel, a.matricula")
            .arg(kSavingsQueryName, kGroupCaption, range));
    m.param(":ciclo", cycle);
    reports::bindRange(m, DateTimePicker1->date(), DateTimePicker2->date());
    run.use(m).open();
    if (m.rowCount() == 0) return;
    db::Query& d = run.statement(
        dm->q2, QStringLiteral("SELECT ac.id_alumno AS clave, ac.fecha, ac.cantidad FROM ahorro_captura ac "
                               "WHERE %1 ORDER BY ac.id_alumno, ac.fecha, ac.id")
                    .arg(range));
    d.param(":ciclo", cycle);
    reports::bindRange(d, DateTimePicker1->date(), DateTimePicker2->date());
    d.open();

    // Each heading gives a left edge and a width that match the fields below: 0 and 70, 72 and 60,
    // 134 and 25, 160 and 30. Moving a column means changing both.
    report::Layout l = bank::savings_query::frame(sesion, cycle, variant(),
                                                  {{QStringLiteral("Nombre del alumno"), 0, 70},
                                                   {QStringLiteral("Grupo"), 72, 60},
                                                   {QStringLiteral("Fecha"), 134, 25},
                                                   {QStringLiteral("Cantidad"), 160, 30, Qt::AlignRight}});
    l.rows = reports::rowsOf(m);
    l.detail.height = 6;
    l.detail.field(QStringLiteral("nombre"), QRectF(0, 1, 70, 5), QStringLiteral("concepto"), kBoldFont);
    l.detail.field(QStringLiteral("grupo"), QRectF(72, 1, 60, 5), QStringLiteral("grupo"), kLetterFont);
    report::SubDetail& s = l.addSubDetail(QStringLiteral("depositos"),
                                          reports::childrenByKey(d, QStringLiteral("clave"), QStringLiteral("id")));
    // The footer reads this sum by its name, "bloque", to write the student's total.
    s.blockSum(QStringLiteral("bloque"), QStringLiteral("cantidad"));
    s.detail.height = 5;
    // Left empty here and filled in beforePrint, because the date has to pass through
    // reports::fecha.
    s.detail.text(QStringLiteral("fdeposito"), QRectF(134, 0.5, 25, 4.5), QString(), kLetterFont);
    s.detail.field(QStringLiteral("cantidad"), QRectF(160, 0.5, 30, 4.5), QStringLiteral("cantidad"), kLetterFont,
                   Qt::AlignRight, reports::kAmountBlankFormat);
    s.detail.beforePrint = [](report::BandContext& c) {
        c.item(QStringLiteral("fdeposito")).setText(reports::fecha(c.field(QStringLiteral("fecha"))));
    };
    s.footer.height = 6;
    // Ends at 190 (100 + 90), level with the right edge of the amounts (160 + 30).
    s.footer.text(QStringLiteral("total"), QRectF(100, 0.5, 90, 5), QString(), kBoldFont, Qt::AlignRight);
    s.footer.beforePrint = [](report::BandContext& c) {
        c.item(QStringLiteral("total"))
            .setText(QStringLiteral("TOTAL:  $")
                     + report::formatMoney(c.sum(QStringLiteral("bloque")), QStringLiteral("###,###,#0.00")));
    };
    run.preview(l);
}
