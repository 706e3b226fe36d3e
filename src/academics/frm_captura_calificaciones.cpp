/*
 * Loads one student, shows the grades of a cycle in two grids, and lets them be captured, saved
 * and printed. The enrolment number leads to llenar_datos_alumno(), which fills the edits and
 * hidden labels and then calls btnBuscarClick() to fill the grids. Those labels and grids are the
 * working data: the capture rules, the averages and the save read them back. A double click leaves
 * the cell's position and value in members and opens the capture dialog, and afterCapture()
 * recomputes what depends on a changed column. limpiar() takes the form back to its empty state.
 */
#include "academics/frm_captura_calificaciones.h"
#include "academics/frm_captura_calificaciones_calif.h"
#include "academics/grade_capture.h"
#include "academics/grade_rules.h"
#include "academics/rpt_calificaciones.h"
#include "core/conexiones.h"
#include "core/cycles.h"
#include "core/permissions.h"
#include "core/sesion.h"
#include "platform/report/engine.h"
#include "platform/report/render.h"
#include "platform/ui/builders.h"
#include "platform/ui/fit.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "platform/ui/modal.h"
#include "students/frm_busqueda_alumnos.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

Tf_captura_calificaciones* f_captura_calificaciones = nullptr;

namespace {

// Shown from two places in btnGuardarClick(): the check of the status on the form and the answer
// of saveGrades().
const QString kGradeCaptureWithdrawn =
    QStringLiteral("Imposible capturar calificación para un alumno que esta dado de baja.");
const QString kGradeCaptureNoStudent = QStringLiteral("Favor de seleccionar al alumno");

const QStringList kGradeCaptureTitles = {
    QStringLiteral("ASIGNATURA"), QStringLiteral("DIAG."),      QStringLiteral("I BIM"),
    QStringLiteral("II BIM"),     QStringLiteral("III BIM"),    QStringLiteral("IV BIM"),
    QStringLiteral("V BIM"),      QStringLiteral("ID_MATERIA"), QStringLiteral("TIPO MATERIA"),
    QStringLiteral("REGULARI."),  QStringLiteral("ESPECIAL"),   QStringLiteral("INTER. SEM."),
    QStringLiteral("PROMEDIO")};
// One width per column, in the order of the titles above. A 0 marks a column that stays hidden but
// still carries data, here ID_MATERIA and TIPO MATERIA at indexes 7 and 8. Titles, widths and
// kColumnCount have to change together.
const int kWidths[academics::grading::kColumnCount] = {250, 45, 50, 50, 50, 50, 50, 0, 0, 70, 70, 75, 70};

// Builds the heading grid and both data grids with identical columns, so that a column index means
// the same in the three of them.
ui::Grid* gradeCaptureGrid(QWidget* parent, const char* name, bool titleTexts)
{
    auto* g = new ui::Grid(parent, titleTexts);
    g->setObjectName(QString::fromLatin1(name));
    g->setCols(academics::grading::kColumnCount);
    if (titleTexts) g->setHeaders(kGradeCaptureTitles);
    for (int c = 0; c < academics::grading::kColumnCount; ++c) {
        g->setColWidth(c, kWidths[c]);
        if (kWidths[c] == 0) g->hideCol(c);
        if (c > academics::grading::kSubjectColumn) g->setColAlign(c, Qt::AlignRight | Qt::AlignVCenter);
    }
    // A stretched last section would widen PROMEDIO beyond its 70 pixels and spoil the alignment
    // between the grids.
    g->horizontalHeader()->setStretchLastSection(false);
    return g;
}

} // namespace

Tf_captura_calificaciones::Tf_captura_calificaciones(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_captura_calificaciones"));
    setWindowTitle(QStringLiteral("Captura de calificaciones"));
    setModal(true);
    resize(1010, 640);

    auto* v = new QVBoxLayout(this);
    lblTitulo = new QLabel(QStringLiteral("   Captura de calificaciones"), this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    v->addWidget(lblTitulo);

    auto* d = new QGridLayout;
    d->addWidget(new QLabel(QStringLiteral("Matrícula:"), this), 0, 0);
    tMatricula = ui::lineEdit(this, "tMatricula", false);
    ui::writesNoColumn(tMatricula);
    ui::digitsOnly(tMatricula);
    tMatricula->setMaxLength(11);
    d->addWidget(tMatricula, 0, 1);
    btnBuscarAlumno = ui::button(this, "btnBuscarAlumno", QStringLiteral("..."));
    d->addWidget(btnBuscarAlumno, 0, 2);
    d->addWidget(new QLabel(QStringLiteral("Ciclo:"), this), 0, 3);
    cmbCiclo = new QComboBox(this);
    cmbCiclo->setObjectName(QStringLiteral("cmbCiclo"));
    d->addWidget(cmbCiclo, 0, 4);
    btnBuscar = ui::button(this, "btnBuscar", QStringLiteral("Buscar"));
    d->addWidget(btnBuscar, 0, 5);
    d->addWidget(new QLabel(QStringLiteral("Alumno:"), this), 1, 0);
    tAlumno = ui::lineEdit(this, "tAlumno", true);
    d->addWidget(tAlumno, 1, 1, 1, 5);
    d->addWidget(new QLabel(QStringLiteral("Grupo:"), this), 2, 0);
    tGrupo = ui::lineEdit(this, "tGrupo", true);
    d->addWidget(tGrupo, 2, 1, 1, 5);
    d->setColumnStretch(1, 1);
    v->addLayout(d);

    g3 = gradeCaptureGrid(this, "g3", true);
    g3->setRows(1);
    // g3 serves as a strip of headings: its height is fixed to the header plus 4 pixels, which
    // leaves no room for a body.
    g3->setFixedHeight(g3->horizontalHeader()->sizeHint().height() + 4);
    g3->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->addWidget(g3);
    g1 = gradeCaptureGrid(this, "g1", false);
    v->addWidget(g1, 3);
    v->addWidget(new QLabel(QStringLiteral("Complementarias:"), this));
    g2 = gradeCaptureGrid(this, "g2", false);
    v->addWidget(g2, 2);
    // The headings stand over the columns of both data grids.
    ui::shareColumns(*g3, *g1);
    ui::shareColumns(*g3, *g2);

    auto* p = new QGridLayout;
    auto* lblPromedios = new QLabel(QStringLiteral("PROMEDIOS\nBIMESTRALES:"), this);
    p->addWidget(lblPromedios, 0, 0, 2, 1);
    const QStringList bims = {QStringLiteral("I BIM"), QStringLiteral("II BIM"), QStringLiteral("III BIM"),
                              QStringLiteral("IV BIM"), QStringLiteral("V BIM")};
    for (int i = 0; i < 5; ++i) {
        auto* l = new QLabel(bims[i], this);
        p->addWidget(l, 0, i + 1);
        // Gives the names tProm1 to tProm5 for i from 0 to 4. The temporary byte array lives until
        // the call ends, so the pointer stays valid for it.
        tProm[i] = ui::lineEdit(this, QStringLiteral("tProm%1").arg(i + 1).toLatin1().constData(), true);
        tProm[i]->setAlignment(Qt::AlignRight);
        tProm[i]->setMaximumWidth(70);
        p->addWidget(tProm[i], 1, i + 1);
        // The labels of the fourth and fifth terms are kept because showTerms45() hides them
        // together with their edits.
        if (i == 3) lblProm4 = l;
        if (i == 4) lblProm5 = l;
    }
    p->addWidget(new QLabel(QStringLiteral("PROMEDIO GENERAL DEL ALUMNO:"), this), 0, 6);
    lblProm = new QLabel(this);
    lblProm->setObjectName(QStringLiteral("lblProm"));
    p->addWidget(lblProm, 1, 6);
    p->setColumnStretch(7, 1);
    v->addLayout(p);

    auto* b = new QHBoxLayout;
    btnGuardar = ui::button(this, "btnGuardar", QStringLiteral("Guardar"));
    btnLimpiar = ui::button(this, "btnLimpiar", QStringLiteral("Limpiar"));
    btnImprimir = ui::button(this, "btnImprimir", QStringLiteral("Imprimir"));
    btnSalir = ui::button(this, "btnSalir", QStringLiteral("Salir"));
    b->addStretch();
    for (QPushButton* x : {btnGuardar, btnLimpiar, btnImprimir, btnSalir}) b->addWidget(x);
    v->addLayout(b);

    // These hidden labels store the loaded student's data. gradeCaptureContext(), btnBuscarClick()
    // and btnGuardarClick() read them, so they must be filled and cleared together.
    lblMatricula = ui::shown(ui::label(this, "lblMatricula"), false);
    lblGrado = ui::shown(ui::label(this, "lblGrado"), false);
    lblGrupo = ui::shown(ui::label(this, "lblGrupo"), false);
    lblNivel = ui::shown(ui::label(this, "lblNivel"), false);
    lblGradoID = ui::shown(ui::label(this, "lblGradoID"), false);
    lblGrupoID = ui::shown(ui::label(this, "lblGrupoID"), false);
    lblNivelID = ui::shown(ui::label(this, "lblNivelID"), false);
    lblSemestral = ui::shown(ui::label(this, "lblSemestral"), false);
    lblCalif = ui::shown(ui::label(this, "lblCalif"), false);
    lblStatus = ui::shown(ui::label(this, "lblStatus"), false);

    // textEdited reports typing but not setText(), so code that sets tMatricula must set
    // lblMatricula itself.
    ui::connect(tMatricula, &QLineEdit::textEdited, this, &Tf_captura_calificaciones::tMatriculaChange);
    ui::connect(tMatricula, &QLineEdit::returnPressed, this, &Tf_captura_calificaciones::tMatriculaEnter);
    ui::connect(btnBuscarAlumno, &QPushButton::clicked, this, &Tf_captura_calificaciones::btnBuscarAlumnoClick);
    ui::connect(btnBuscar, &QPushButton::clicked, this, &Tf_captura_calificaciones::btnBuscarClick);
    // activated comes from a choice by the user, even of the same entry, and not from
    // setCurrentIndex(); refilling the list therefore starts no search.
    ui::connect(cmbCiclo, &QComboBox::activated, this, &Tf_captura_calificaciones::cmbCicloChange);
    ui::connect(g1, &ui::Grid::rowChosen, this, &Tf_captura_calificaciones::g1DblClick);
    ui::connect(g2, &ui::Grid::rowChosen, this, &Tf_captura_calificaciones::g2DblClick);
    ui::connect(btnGuardar, &QPushButton::clicked, this, &Tf_captura_calificaciones::btnGuardarClick);
    ui::connect(btnLimpiar, &QPushButton::clicked, this, &Tf_captura_calificaciones::btnLimpiarClick);
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tf_captura_calificaciones::btnImprimirClick);
    ui::connect(btnSalir, &QPushButton::clicked, this, &Tf_captura_calificaciones::btnSalirClick);

    // The student search writes the pick here while this form asked for it.
    students::registerStudentAnswer(students::StudentWaiter::GradeEntry, [this](const QStringList& row) {
        if (!buscar_alumno) return;
        // Just the number is taken from the row. The remaining data is read from the database by
        // llenar_datos_alumno() once the search has closed.
        lblMatricula->setText(row.value(0));
        tMatricula->setText(row.value(0));
        tMatricula->setEnabled(false);
    });
}

void Tf_captura_calificaciones::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        // Spontaneous show events come from the window system, for example when a minimised window
        // is restored. Resetting the form then would discard captured grades.
        if (!e->spontaneous()) FormShow();
    });
}

void Tf_captura_calificaciones::FormShow()
{
    {
        const QSignalBlocker block(cmbCiclo);
        cmbCiclo->clear();
        cmbCiclo->addItems(core::cycleList(dm->q4, true));
    }
    // Comes after the list is filled, because limpiar() selects its first entry.
    limpiar();
}

// Empties whatever belongs to a student and disables saving and printing, which btnBuscarClick()
// enables again when its conditions hold. The list of cycles itself is kept.
void Tf_captura_calificaciones::limpiar()
{
    for (QLineEdit* e : {tMatricula, tAlumno, tGrupo}) {
        const QSignalBlocker block(e);
        e->clear();
    }
    for (QLabel* l : {lblMatricula, lblGrado, lblGrupo, lblNivel, lblGradoID, lblGrupoID, lblNivelID, lblSemestral,
                      lblCalif, lblStatus})
        l->clear();
    {
        const QSignalBlocker block(cmbCiclo);
        // An index of -1 means no selection, for a list without cycles.
        cmbCiclo->setCurrentIndex(cmbCiclo->count() ? 0 : -1);
    }
    tMatricula->setEnabled(true);
    for (QLineEdit* t : tProm) t->setText(academics::grading::kNotCaptured);
    lblProm->setText(academics::grading::kNotCaptured);
    // The previous student's scale may have hidden these columns, so they return to the default
    // along with the extra ones below.
    showTerms45(true);
    g1->setRows(0);
    g2->setRows(0);
    showExtras(false);
    paintEdits(Qt::white);
    btnImprimir->setEnabled(false);
    btnGuardar->setEnabled(false);
    // Works because tMatricula was enabled above; a disabled widget cannot take the focus.
    tMatricula->setFocus();
}

void Tf_captura_calificaciones::paintEdits(const QColor& c)
{
    // Changes just the background role in a copy of the current palette, so the other colours of
    // the edits remain.
    for (QLineEdit* e : {tAlumno, tMatricula, tGrupo}) {
        QPalette p = e->palette();
        p.setColor(QPalette::Base, c);
        e->setPalette(p);
    }
}

// Switches the make-up to inter-term columns in the three grids at once, so the headings stay over
// their data. A column that comes back takes its width from kWidths again.
void Tf_captura_calificaciones::showExtras(bool visible)
{
    for (ui::Grid* g : {g3, g1, g2})
        for (int c = academics::grading::kMakeUpColumn; c <= academics::grading::kInterTermColumn; ++c) {
            g->setColumnHidden(c, !visible);
            if (visible) g->setColWidth(c, kWidths[c]);
        }
}

void Tf_captura_calificaciones::showTerms45(bool visible)
{
    // kTerm5Column - 1 is the fourth term, so the loop covers IV BIM and V BIM.
    for (ui::Grid* g : {g3, g1, g2})
        for (int c = academics::grading::kTerm5Column - 1; c <= academics::grading::kTerm5Column; ++c) {
            g->setColumnHidden(c, !visible);
            if (visible) g->setColWidth(c, kWidths[c]);
        }
    // The list type is spelled out because edits and labels have different pointer types, from
    // which none could be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{tProm[3], tProm[4], lblProm4, lblProm5}) w->setVisible(visible);
}

// Copies the data rows with their hidden columns, so a list index equals a grid column. Entry i
// stands for grid row fixedRows() + i, which calcular_promedios_materias() relies on when it
// writes back.
std::vector<QStringList> Tf_captura_calificaciones::gridRows(const ui::Grid* g)
{
    std::vector<QStringList> l;
    for (int r = g->fixedRows(); r < g->rows(); ++r) {
        QStringList f;
        for (int c = 0; c < academics::grading::kColumnCount; ++c) f << g->cell(c, r);
        l.push_back(f);
    }
    return l;
}

void Tf_captura_calificaciones::writeRow(ui::Grid* g, int row, const QStringList& gridCells)
{
    // value(c) gives an empty string past the end of the list, so a short row blanks the remaining
    // cells instead of failing.
    for (int c = 0; c < academics::grading::kColumnCount; ++c) g->setCell(c, row, gridCells.value(c));
}

void Tf_captura_calificaciones::tMatriculaChange(const QString& text) { lblMatricula->setText(text); }

void Tf_captura_calificaciones::tMatriculaEnter() { llenar_datos_alumno(lblMatricula->text()); }

void Tf_captura_calificaciones::btnBuscarAlumnoClick()
{
    buscar_alumno = true;
    // Lowers the flag even when an exception leaves the function; otherwise a later search opened
    // elsewhere would write into this form.
    struct ClearOnExit {
        bool& flag;
        ~ClearOnExit() { flag = false; }
    } clearOnExit{buscar_alumno};
    ui::showModal(*f_busqueda_alumnos);
    // Lowered here as well, so the flag is already down while the student is loaded and notices
    // are shown.
    buscar_alumno = false;
    // After a search left without a pick the label still has its earlier number, so that student
    // is loaded again; with an empty label the user gets the notice.
    llenar_datos_alumno(lblMatricula->text());
}

// Reads the student, spreads the data over edits and hidden labels, and ends with the search for
// grades. An empty or unknown number gives a notice and returns before any field is written.
void Tf_captura_calificaciones::llenar_datos_alumno(const QString& enrolment)
{
    if (enrolment.isEmpty()) {
        ui::notice(kGradeCaptureNoStudent);
        return;
    }
    const auto a = academics::grading::readStudent(dm->q1, enrolment);
    if (!a) {
        ui::notice(QStringLiteral("No existe la matricula solicitada."));
        return;
    }
    {
        const QSignalBlocker block(tMatricula);
        tMatricula->setText(a->matricula);
    }
    tAlumno->setText(a->nombre);
    // Empty parts are skipped to avoid stray blanks: grade "2", group "A" and no level give "2 A".
    QStringList group;
    for (const QString& p : {a->grado, a->grupo, a->nivel})
        if (!p.isEmpty()) group << p;
    tGrupo->setText(group.join(QLatin1Char(' ')));
    // Takes the number as the database returned it, not as typed; the reads and the save that
    // follow use this label.
    lblMatricula->setText(a->matricula);
    lblGrado->setText(a->grado);
    lblGrupo->setText(a->grupo);
    lblNivel->setText(a->nivel);
    lblGradoID->setText(a->gradeId);
    lblGrupoID->setText(a->groupId);
    lblNivelID->setText(a->levelId);
    lblSemestral->setText(a->semestral);
    lblCalif->setText(a->calf);
    lblStatus->setText(a->status);
    paintEdits(a->status == QLatin1String("Baja") ? Qt::red : Qt::white);
    tMatricula->setEnabled(false);
    // Has to come last, since the search reads the enrolment, group and scale labels filled above.
    btnBuscarClick();
}

// Fills both grids for the loaded student and the chosen cycle. A filled tAlumno is the sign of a
// loaded student; without it the number is loaded first, and llenar_datos_alumno() calls back
// here.
void Tf_captura_calificaciones::btnBuscarClick()
{
    if (tAlumno->text().isEmpty()) {
        if (tMatricula->text().isEmpty()) {
            ui::notice(QStringLiteral("Seleccione al alumno."));
            return;
        }
        llenar_datos_alumno(tMatricula->text()); // loads, then searches
        return;
    }
    // Rows are appended below, so the earlier ones must go first or two searches would pile up.
    g1->setRows(0);
    g2->setRows(0);
    const QString cycle = cmbCiclo->currentText();
    academics::grading::Rows r = academics::grading::readSavedGrades(dm->q1, lblMatricula->text(), cycle);
    // Remembered before r may be replaced by the plain subject list, because printing and the
    // averages depend on whether saved grades exist.
    const bool anySaved = !r.isBlank();
    // The subjects of the student's current group when nothing is saved.
    if (!anySaved) r = academics::grading::subjectList(dm->q1, lblGrupoID->text(), sesion.ciclo_escolar);
    for (const QStringList& f : r.official) writeRow(g1, g1->addRow(), f);
    for (const QStringList& f : r.supplementary) writeRow(g2, g2->addRow(), f);
    // Clears the averages of the previous search, which would otherwise remain when nothing is
    // saved for this one.
    for (QLineEdit* t : tProm) t->setText(academics::grading::kNotCaptured);
    lblProm->setText(academics::grading::kNotCaptured);
    btnImprimir->setEnabled(anySaved);
    if (anySaved) {
        calcular_promedios_bimestrales();
        calcular_promedio_total();
    }
    showTerms45(academics::grading::scale(lblSemestral->text()) == academics::grading::Scale::TwoMonthly);
    // Saving needs the session's cycle and at least some rows, so grades of another cycle can be
    // viewed and printed but not saved.
    btnGuardar->setEnabled(cycle == sesion.ciclo_escolar && !r.isBlank());
    showExtras(academics::grading::extrasOnLoad(r.official));
}

void Tf_captura_calificaciones::cmbCicloChange(int) { btnBuscarClick(); }

namespace {
// Gathers from the widgets what the capture rules need, so decideOfficial() and
// decideSupplementary() receive plain values. hasStudent is false just when name, number and group
// are all empty.
academics::grading::Context gradeCaptureContext(const Tf_captura_calificaciones& f)
{
    academics::grading::Context c;
    c.hasStudent = !(f.tAlumno->text().isEmpty() && f.tMatricula->text().isEmpty() && f.tGrupo->text().isEmpty());
    c.currentCycle = f.cmbCiclo->currentText() == sesion.ciclo_escolar;
    c.baja = f.lblStatus->text() == QLatin1String("Baja");
    c.scale = academics::grading::scale(f.lblSemestral->text());
    c.minimum = academics::grading::passingMinimum(f.lblCalif->text());
    return c;
}
} // namespace

void Tf_captura_calificaciones::g1DblClick(int column, int gridRow)
{
    QStringList gridCells;
    for (int c = 0; c < academics::grading::kColumnCount; ++c) gridCells << g1->cell(c, gridRow);
    // The decision has three outcomes here: a notice is shown and the click ends, a capture goes
    // on, and any other kind ends silently.
    const academics::grading::Decision d =
        academics::grading::decideOfficial(gradeCaptureContext(*this), gridCells, column);
    if (d.tipo == academics::grading::Decision::Kind::Notice) ui::notice(d.notice);
    if (d.tipo != academics::grading::Decision::Kind::Capture) return;
    // The members below describe the cell to the capture dialog, so they must be set before it
    // opens. g1_activo and g2_activo are set as a pair, so that one grid is active.
    g1_activo = true;
    g2_activo = false;
    var_oficial = true;
    col = column;
    row = gridRow;
    valor_celda = gridCells[column];
    ui::showModal(*f_captura_calificaciones_calif);
}

void Tf_captura_calificaciones::g2DblClick(int column, int gridRow)
{
    QStringList gridCells;
    for (int c = 0; c < academics::grading::kColumnCount; ++c) gridCells << g2->cell(c, gridRow);
    const academics::grading::Decision d =
        academics::grading::decideSupplementary(gradeCaptureContext(*this), gridCells, column);
    if (d.tipo == academics::grading::Decision::Kind::Notice) ui::notice(d.notice);
    if (d.tipo != academics::grading::Decision::Kind::Capture) return;
    g1_activo = false;
    g2_activo = true;
    // Follows the decision for a supplementary subject, whereas g1DblClick() sets it to true
    // without asking.
    var_oficial = d.numeric;
    col = column;
    row = gridRow;
    valor_celda = gridCells[column];
    ui::showModal(*f_captura_calificaciones_calif);
}

// Recomputes according to the changed column. A term grade renews the subject averages, and an
// extra exam renews the average of the captured row; a column outside both ranges goes straight to
// the last two steps.
void Tf_captura_calificaciones::afterCapture(int column)
{
    if (column >= academics::grading::kTerm1Column && column <= academics::grading::kTerm5Column)
        calcular_promedios_materias();
    if (column >= academics::grading::kMakeUpColumn && column <= academics::grading::kInterTermColumn) {
        QStringList gridCells;
        // row is the one stored by the last double click, so this must run before another cell is
        // opened.
        for (int c = 0; c < academics::grading::kColumnCount; ++c) gridCells << g1->cell(c, row);
        academics::grading::applyExtras(gridCells);
        g1->setCell(academics::grading::kAverageColumn, row, gridCells[academics::grading::kAverageColumn]);
    }
    // Both read g1 afresh, so the averages written above have to be in the grid by now.
    calcular_promedios_bimestrales();
    calcular_promedio_total();
}

// Recomputes on a copy of the rows and writes back nothing but the average column, which leaves
// the captured cells untouched.
void Tf_captura_calificaciones::calcular_promedios_materias()
{
    std::vector<QStringList> official = gridRows(g1);
    academics::grading::recomputeAverages(official);
    for (size_t i = 0; i < official.size(); ++i)
        g1->setCell(academics::grading::kAverageColumn, g1->fixedRows() + int(i),
                    official[i][academics::grading::kAverageColumn]);
    // Comes after the write-back because it judges the rows as they stand in the grid, new
    // averages included.
    validacion_examenes_extras();
}

void Tf_captura_calificaciones::calcular_promedios_bimestrales()
{
    // Official subjects alone count: the rows of g2 do not enter the averages. term[0] belongs to
    // tProm[0], the first term.
    const academics::grading::Averages p = academics::grading::averages(gridRows(g1));
    for (int i = 0; i < 5; ++i) tProm[i]->setText(p.term[i].content());
}

void Tf_captura_calificaciones::calcular_promedio_total()
{
    lblProm->setText(academics::grading::averages(gridRows(g1)).general.mean());
}

void Tf_captura_calificaciones::validacion_examenes_extras()
{
    const auto visible =
        academics::grading::extrasAfterCapture(gridRows(g1), academics::grading::scale(lblSemestral->text()),
                                               academics::grading::passingMinimum(lblCalif->text()));
    // An empty result means no change, so the extra columns stay as they are; otherwise the value
    // shows or hides them.
    if (visible) showExtras(*visible);
}

// Checks the permission, the student and the status before anything is written, then passes both
// grids to saveGrades() with the cycle on display.
void Tf_captura_calificaciones::btnGuardarClick()
{
    if (!core::checkPermission(QStringLiteral("ALTAS"))) return;
    if (lblMatricula->text().isEmpty()) {
        ui::notice(kGradeCaptureNoStudent);
        return;
    }
    if (lblStatus->text() == QLatin1String("Baja")) {
        ui::notice(kGradeCaptureWithdrawn);
        return;
    }
    academics::grading::StudentGrades a;
    a.matricula = lblMatricula->text();
    a.grado = lblGrado->text();
    a.grupo = lblGrupo->text();
    a.nivel = lblNivel->text();
    a.gradeId = lblGradoID->text();
    a.groupId = lblGrupoID->text();
    a.levelId = lblNivelID->text();
    const academics::grading::Rows r{gridRows(g1), gridRows(g2)};
    // saveGrades() can still answer Withdrawn or NoStudent after the checks above, since the
    // labels hold what was read when the student was loaded. Those answers return before printing
    // is enabled.
    switch (academics::grading::saveGrades(dm->CONEXION_COLEGIO, a, cmbCiclo->currentText(), r)) {
    case academics::grading::Saved::Withdrawn: ui::notice(kGradeCaptureWithdrawn); return;
    case academics::grading::Saved::NoStudent: ui::notice(QStringLiteral("No existe la matricula solicitada.")); return;
    case academics::grading::Saved::Saved: break;
    }
    // Grades are now stored for this student and cycle, so there is something to print even if the
    // search had found none.
    btnImprimir->setEnabled(true);
    ui::notice(QStringLiteral("Se han guardado las calificaciones."));
}

void Tf_captura_calificaciones::btnLimpiarClick() { limpiar(); }

// The heading and the averages come from the form's fields, while the grades come from the query
// that openGrades() opens for the enrolment and cycle.
void Tf_captura_calificaciones::btnImprimirClick()
{
    academics::GradesHeader e;
    e.grupo = tGrupo->text();
    e.alumno = tAlumno->text();
    e.matricula = lblMatricula->text();
    e.ciclo = cmbCiclo->currentText();
    e.semestral = academics::grading::scale(lblSemestral->text()) == academics::grading::Scale::HalfYearly;
    for (int i = 0; i < 5; ++i) e.termAverages << tProm[i]->text();
    e.overallAverage = lblProm->text();
    db::Query& q = dm->q1;
    // dm->q1 also serves the form's other reads, so it is closed on every way out, including the
    // return without records and an exception.
    struct CloseOnExit {
        db::Query& q;
        ~CloseOnExit() { q.close(); }
    } closeOnExit{q};
    if (!academics::openGrades(q, e.matricula, e.ciclo)) {
        ui::notice(QStringLiteral("No hay registros."));
        return;
    }
    // The query is handed to the document and stays open during this call; the guard closes it
    // afterwards.
    report::preview(academics::gradesDocument(q, sesion, e));
}

void Tf_captura_calificaciones::btnSalirClick() { close(); }
