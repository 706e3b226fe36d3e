// The personal data page: the student, the grant, the references; its CURP look-up and field rules.
#include "core/conexiones.h"
#include "core/curp.h"
#include "core/sesion.h"
#include "core/web_panel.h"
#include "platform/ui/builders.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/tab_order.h"
#include "students/frm_alumnos.h"
#include "students/frm_alumnos_comun.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// Builds the student's main page and keeps its dependent fields in step. Change handlers open or
// close a field according to a list: the grant and its authoriser rule the discounts, the
// enrolment type the re-enrolment date, and the birth state the CURP. btnBuscarClick checks the
// fields a CURP look-up needs and puts the answer in tcurp. limpiatab1 empties the page with
// signals blocked, so it sets by hand the states those handlers would have set.
const QStringList& birthStates()
{
    // Built once and shared by reference. The foreign entry goes last, so each state keeps in the
    // combo the index it has in core::curp::states(); btnBuscarClick relies on that when it passes
    // the index to stateCode.
    static const QStringList e = core::curp::states() + QStringList{students::student_form::kForeign};
    return e;
}

} // namespace

// Creates the edits before the input rules at the end are attached to them. Both text columns
// share one page layout, and r counts the rows of the student's column.
void Tf_alumnos::buildPersonal(QWidget* w)
{
    // The student's column of fields, then the grant and the references beside
    // it, each column laid out by itself: the tall grant box gives no field
    // row of the student's a band of its own.
    auto* page = new QHBoxLayout(w);
    auto* g = new QGridLayout;
    page->addLayout(g, 1);
    ui::tabByColumns(w);
    int r = 0;
    // Puts a label, a field and an optional button on row r and moves r on. r is captured by
    // reference, so the order of the calls is the order on screen and a new field needs no
    // renumbering.
    auto row = [&](const QString& label, QWidget* a, QWidget* extra = nullptr) {
        g->addWidget(new QLabel(label, w), r, 0);
        g->addWidget(a, r, 1);
        if (extra) g->addWidget(extra, r, 2);
        ++r;
    };
    tmatricula = ui::lineEdit(w, "tmatricula");
    bbuscar_alumno = ui::button(w, "bbuscar_alumno", QStringLiteral("Buscar Alumnos"));
    row(QStringLiteral("Matrícula"), tmatricula, bbuscar_alumno);
    tapellidop = ui::lineEdit(w, "tapellidop");
    row(QStringLiteral("Apellido Paterno"), tapellidop);
    tapellidom = ui::lineEdit(w, "tapellidom");
    row(QStringLiteral("Apellido Materno"), tapellidom);
    tnombre = ui::lineEdit(w, "tnombre");
    row(QStringLiteral("Nombre(s)"), tnombre);
    ComboSexo = ui::comboBox(w, "ComboSexo", {QStringLiteral("Femenino"), QStringLiteral("Masculino")}, -1);
    row(QStringLiteral("Sexo"), ComboSexo);
    // The three date lists sit in a widget of their own because row takes one widget per field.
    // Its margins are zero so that they line up with the fields above and below.
    auto* nac = new QWidget(w);
    auto* hn = new QHBoxLayout(nac);
    hn->setContentsMargins(0, 0, 0, 0);
    // Width 2 pads the numbers, "01" to "31", and btnBuscarClick passes these texts to the CURP
    // look-up as they are. The year list starts empty here.
    Combodia = ui::comboBox(nac, "Combodia", students::student_form::studentNumbers(1, 31, 2), -1);
    Combomes = ui::comboBox(nac, "Combomes", students::student_form::studentNumbers(1, 12, 2), -1);
    Comboano = ui::comboBox(nac, "Comboano", {}, -1);
    for (QComboBox* c : {Combodia, Combomes, Comboano}) hn->addWidget(c);
    row(QStringLiteral("Fecha Nacimiento"), nac);
    Combociudad_nacimiento = ui::comboBox(w, "Combociudad_nacimiento", birthStates(), -1);
    row(QStringLiteral("Estado Nacimiento"), Combociudad_nacimiento);
    tcurp = ui::lineEdit(w, "tcurp");
    btnBuscar = ui::button(w, "btnBuscar", QStringLiteral("..."));
    btnBuscar->setToolTip(QStringLiteral("Consulta CURP"));
    row(QStringLiteral("CURP"), tcurp, btnBuscar);
    tgrupo = ui::lineEdit(w, "tgrupo", true);
    bbuscar_grupo = ui::button(w, "bbuscar_grupo", QStringLiteral("Buscar Grupos"));
    row(QStringLiteral("Grupo"), tgrupo, bbuscar_grupo);
    tgrado = ui::lineEdit(w, "tgrado", true);
    row(QStringLiteral("Grado"), tgrado);
    tnivel = ui::lineEdit(w, "tnivel", true);
    row(QStringLiteral("Nivel"), tnivel);
    Combociclo_escolar = ui::comboBox(w, "Combociclo_escolar", {}, -1);
    Combociclo_escolar->setEnabled(false);
    row(QStringLiteral("Ciclo Escolar"), Combociclo_escolar);
    // The prompt is the first entry, the one limpiatab1 returns to with index 0.
    Combociclo_reinscripcion = ui::comboBox(w, "Combociclo_reinscripcion", {students::student_form::kChooseCycle}, -1);
    row(QStringLiteral("Ciclo a Reinscribir"), Combociclo_reinscripcion);
    Combotipo_inscripcion = ui::comboBox(w, "Combotipo_inscripcion",
                                         {students::student_form::kPreinscripcion, QStringLiteral("Inscripción"),
                                          students::student_form::kReinscripcion},
                                         -1);
    row(QStringLiteral("Tipo Inscripción"), Combotipo_inscripcion);
    ComboEstatus = ui::comboBox(w, "ComboEstatus",
                                {QStringLiteral("Activo"), QStringLiteral("Baja"), QStringLiteral("Reactivar")}, -1);
    row(QStringLiteral("Estatus"), ComboEstatus);
    Datealumnos = ui::dateEdit(w, "Datealumnos");
    Datealumnos->setEnabled(false);
    row(QStringLiteral("Fecha Inscripción"), Datealumnos);
    Datereinscripcion = ui::dateEdit(w, "Datereinscripcion");
    lreinscripcion = new QLabel(QStringLiteral("Fecha Reinscripción"), w);
    lreinscripcion->setObjectName(QStringLiteral("lreinscripcion"));
    // Placed without row, since the label must be kept in a member to be hidden along with its
    // date. The increment sits in the second call, so both land on the same row.
    g->addWidget(lreinscripcion, r, 0);
    g->addWidget(Datereinscripcion, r++, 1);
    // Shown only for a re-enrolment: its row keeps its place meanwhile, so the
    // rows below it stand still between a new and a loaded student.
    for (QWidget* x : std::initializer_list<QWidget*>{lreinscripcion, Datereinscripcion}) {
        QSizePolicy p = x->sizePolicy();
        p.setRetainSizeWhenHidden(true);
        x->setSizePolicy(p);
    }
    tfolio_reloj_checador = ui::lineEdit(w, "tfolio_reloj_checador");
    row(QStringLiteral("Folio Reloj Checador"), tfolio_reloj_checador);

    auto* scholarship = new QGroupBox(QStringLiteral("Datos de Beca"), w);
    auto* gb = new QGridLayout(scholarship);
    Combobeca = ui::comboBox(scholarship, "Combobeca", {QStringLiteral("SI"), QStringLiteral("NO")}, -1);
    tdescuento_beca = ui::lineEdit(scholarship, "tdescuento_beca");
    // The empty first entry stands for no authoriser: ComboautorizaChange closes the company
    // discount when it is chosen.
    Comboautoriza = ui::comboBox(scholarship, "Comboautoriza", {QString()}, -1);
    tdescuento_empresa = ui::lineEdit(scholarship, "tdescuento_empresa");
    Memodescripcion = new QPlainTextEdit(scholarship);
    Memodescripcion->setObjectName(QStringLiteral("Memodescripcion"));
    Checkbeca_inscripcion = new QCheckBox(QStringLiteral("Beca Inscripción"), scholarship);
    Checkbeca_inscripcion->setObjectName(QStringLiteral("Checkbeca_inscripcion"));
    gb->addWidget(new QLabel(QStringLiteral("Beca SEP"), scholarship), 0, 0);
    gb->addWidget(Combobeca, 0, 1);
    gb->addWidget(new QLabel(QStringLiteral("Descuento (%)"), scholarship), 1, 0);
    gb->addWidget(tdescuento_beca, 1, 1);
    gb->addWidget(new QLabel(QStringLiteral("Aut. de Beca"), scholarship), 2, 0);
    gb->addWidget(Comboautoriza, 2, 1);
    gb->addWidget(new QLabel(QStringLiteral("Desc. Empresa (%)"), scholarship), 3, 0);
    gb->addWidget(tdescuento_empresa, 3, 1);
    gb->addWidget(new QLabel(QStringLiteral("Descripción"), scholarship), 4, 0);
    gb->addWidget(Memodescripcion, 4, 1);
    gb->addWidget(Checkbeca_inscripcion, 5, 1);
    auto* right = new QVBoxLayout;
    page->addLayout(right, 1);
    right->addWidget(scholarship);

    auto* refs = new QGroupBox(QStringLiteral("Referencias "), w);
    auto* gr = new QGridLayout(refs);
    treferencia = ui::lineEdit(refs, "treferencia", true);
    treferencia_antigua = ui::lineEdit(refs, "treferencia_antigua", true);
    treferencia_libros = ui::lineEdit(refs, "treferencia_libros", true);
    treferencia_uniformes = ui::lineEdit(refs, "treferencia_uniformes", true);
    const std::pair<const char*, QLineEdit*> rs[] = {{"Referencia Bancaria", treferencia},
                                                     {"Referencia Bancaria Antigua", treferencia_antigua},
                                                     {"Referencia  Libros", treferencia_libros},
                                                     {"Referencia Uniformes", treferencia_uniformes}};
    int i = 0;
    // The increment is in the second call, so a label and its edit share a row.
    for (const auto& [t, e] : rs) {
        gr->addWidget(new QLabel(QString::fromUtf8(t), refs), i, 0);
        gr->addWidget(e, i++, 1);
    }
    right->addWidget(refs);
    right->addStretch(1);
    // By now r is the first row after the last field, and the stretch there takes the spare
    // height, so the fields stay together at the top.
    g->setRowStretch(r, 1);

    for (QLineEdit* e : {tapellidop, tapellidom, tnombre, tcurp}) ui::upperCase(e);
    ui::upperCase(Memodescripcion);
    ui::digitsOnly(tmatricula);
    ui::fitNumber(tmatricula, QStringLiteral("alumnos"), QStringLiteral("matricula"));
    ui::digitsOnly(tdescuento_beca);
    ui::fitNumber(tdescuento_beca, QStringLiteral("alumnos"), QStringLiteral("descuento_beca_sep"),
                  ui::Decimals::WholeOnly);
    ui::fitNumber(tdescuento_empresa, QStringLiteral("alumnos"), QStringLiteral("descuento_beca_emp"));
    ui::fitColumn(Memodescripcion, QStringLiteral("alumnos"), QStringLiteral("descripcion"));
}

// Leaves tmatricula untouched, so the number typed survives the clearing. The lock holds to the
// end of the routine, which keeps the change handlers from running on half-cleared fields.
void Tf_alumnos::limpiatab1()
{
    const students::student_form::StudentsLock b(this);
    // Goes back to the prompt at index 0, or to no selection if the list has no entries.
    Combociclo_reinscripcion->setCurrentIndex(Combociclo_reinscripcion->count() > 0 ? 0 : -1);
    for (QLineEdit* e : {tapellidop, tapellidom, tnombre, treferencia, treferencia_libros, treferencia_uniformes,
                         treferencia_antigua, tfolio_reloj_checador, tcurp, tgrupo, tgrado, tnivel})
        e->clear();
    Memodescripcion->clear();
    for (QComboBox* c :
         {Combodia, Combomes, Comboano, Combociudad_nacimiento, ComboSexo, Combotipo_inscripcion, Comboautoriza})
        c->setCurrentIndex(-1);
    students::student_form::selectStudents(ComboEstatus, QStringLiteral("Activo"));
    students::student_form::selectStudents(Combobeca, QStringLiteral("NO"));
    // With Combobeca on "NO" and no authoriser both discounts must be closed. Their change
    // handlers do not run under the lock, so it is done here.
    for (QLineEdit* e : {tdescuento_beca, tdescuento_empresa}) {
        e->clear();
        students::colourField(e, false);
        e->setEnabled(false);
    }
    // Undoes what a foreign birth state leaves behind, a disabled CURP and look-up button.
    tcurp->setEnabled(true);
    btnBuscar->setEnabled(true);
    // Called while the lock is still in force, so what it changes in the locked fields fires no
    // change signal either.
    creadatosgenerales();
    Datealumnos->setDate(sesion.fecha_sistema);
    Datereinscripcion->setDate(sesion.fecha_sistema);
    // Matches the enrolment type, cleared above: without a re-enrolment chosen,
    // Combotipo_inscripcionChange hides these two as well.
    Datereinscripcion->hide();
    lreinscripcion->hide();
    Checkbeca_inscripcion->setChecked(false);
}

// Checks the data the look-up needs and stops at the first gap, with the message and the field to
// go to. The mother's surname is not among the checks: it is sent even when empty.
void Tf_alumnos::btnBuscarClick()
{
    struct Requirement {
        bool missing;
        const char* content;
        QWidget* focus;
    };
    // The conditions are worked out when the array is built, and its order decides which message
    // comes first. With both the first name and the sex missing, the message is about the name.
    const Requirement requirements[] = {
        {tapellidop->text().isEmpty(), "El apellido paterno del alumno no puede estar vacio", tapellidop},
        {tnombre->text().isEmpty(), "El nombre del alumno no puede estar vacio", tnombre},
        {Combodia->currentIndex() < 0 || Combomes->currentIndex() < 0 || Comboano->currentIndex() < 0,
         "La fecha de nacimiento del alumno no puede estar vacio", Combodia},
        {ComboSexo->currentIndex() < 0, "El sexo del alumno no puede estar vacio", ComboSexo},
        {Combociudad_nacimiento->currentIndex() < 0, "La ciudad de nacimiento del alumno no puede estar vacio",
         Combociudad_nacimiento},
    };
    for (const Requirement& r : requirements)
        if (r.missing) return refuse(QString::fromUtf8(r.content), pPersonales, r.focus);
    // Works from the position in the list, not from the text, so the order of birthStates must not
    // change on its own.
    const QString state = core::curp::stateCode(Combociudad_nacimiento->currentIndex());
    if (state.isEmpty()) return; // born abroad: nothing to ask

    // Has to be a named local: it lives until the routine returns and so spans the whole look-up,
    // while a temporary would be gone before the call.
    const ui::PanelShown waiting(JvCaptionPanel1);
    tcurp->setText(core::panel_web::lookUpCurp(
        {tapellidop->text(), tapellidom->text(), tnombre->text(), Combodia->currentText(), Combomes->currentText(),
         Comboano->currentText(), core::curp::sexCode(ComboSexo->currentText()), state}));
}

// The discount exists only with "SI". Any other choice empties it before closing the field, so no
// old percentage stays behind in a disabled edit.
void Tf_alumnos::CombobecaChange()
{
    const bool si = Combobeca->currentText() == QLatin1String("SI");
    if (!si) tdescuento_beca->clear();
    students::colourField(tdescuento_beca, si);
    tdescuento_beca->setEnabled(si);
}

// Same rule as CombobecaChange, but any name that is not empty opens the discount.
void Tf_alumnos::ComboautorizaChange()
{
    const bool chosen = !Comboautoriza->currentText().isEmpty();
    if (!chosen) tdescuento_empresa->clear();
    students::colourField(tdescuento_empresa, chosen);
    tdescuento_empresa->setEnabled(chosen);
}

// Shows the date and its label for a re-enrolment and hides them for the other types. The date
// keeps its value while hidden.
void Tf_alumnos::Combotipo_inscripcionChange()
{
    const bool re = Combotipo_inscripcion->currentText() == students::student_form::kReinscripcion;
    Datereinscripcion->setEnabled(re);
    Datereinscripcion->setVisible(re);
    lreinscripcion->setVisible(re);
}

// Compares the chosen cycle with the ciclo_reinsc saved for the student. Choosing the saved cycle
// again locks the re-enrolment date, and another cycle opens it. For a matricula without a record
// the date stays as it was.
void Tf_alumnos::Combociclo_reinscripcionChange()
{
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT ciclo_reinsc FROM alumnos WHERE matricula = :m"));
    q.param(":m", tmatricula->text());
    q.open();
    if (!q.eof())
        Datereinscripcion->setEnabled(Combociclo_reinscripcion->currentText() != q.field("ciclo_reinsc").str());
    q.close();
}

// A CURP carries the state of birth, so a change of state drops the one on screen: moving from one
// state to another leaves tcurp empty and open. The foreign entry writes its own text there
// instead and closes both the field and the look-up.
void Tf_alumnos::Combociudad_nacimientoChange()
{
    const bool outside = Combociudad_nacimiento->currentText() == students::student_form::kForeign;
    tcurp->setText(outside ? students::student_form::kForeign : QString());
    tcurp->setEnabled(!outside);
    btnBuscar->setEnabled(!outside);
}

// Puts the foreign text back if tcurp holds something else. The test is needed because
// Combociudad_nacimientoChange empties tcurp for any other state, which would wipe a CURP just
// typed.
void Tf_alumnos::tcurpExit()
{
    if (Combociudad_nacimiento->currentText() == students::student_form::kForeign) Combociudad_nacimientoChange();
}
