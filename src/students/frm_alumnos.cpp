#include "students/frm_alumnos.h"
#include "core/conexiones.h"
#include "core/configuration.h"
#include "core/lookups.h"
#include "core/permissions.h"
#include "core/screen_registry.h"
#include "core/sesion.h"
#include "platform/db/error.h"
#include "platform/errors.h"
#include "platform/report/engine.h"
#include "platform/report/render.h"
#include "platform/ui/builders.h"
#include "platform/ui/fit.h"
#include "platform/ui/focus.h"
#include "platform/ui/grid.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "platform/ui/modal.h"
#include "students/documents.h"
#include "students/frm_alumnos_comun.h"
#include "students/frm_busqueda_alumnos.h"
#include "students/frm_busqueda_grupo.h"
#include "students/frm_catalago_fiscal_busqueda.h"
#include "students/frm_catalogo_fiscal.h"
#include "students/references.h"
#include "students/student_insert.h"
#include "students/student_rules.h"
#include "students/student_sheet.h"
#include "students/student_update.h"
#include <QHBoxLayout>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

Tf_alumnos* f_alumnos = nullptr;

namespace {

// Shows a stored value in its list. A value the list lacks (a cycle or an
// authoriser no longer offered, rows brought over from the previous system)
// is shown as it is, so that a save writes it back unchanged; the value added
// for one student goes when the next one is shown. An empty value the list
// lacks leaves the list as it is.
void showSaved(QComboBox* c, const QString& content)
{
    static const QString kForeignValue = QStringLiteral("valor_guardado_ajeno");
    for (int i = c->count() - 1; i >= 0; --i)
        if (c->itemData(i).toString() == kForeignValue) c->removeItem(i);
    int i = c->findText(content, Qt::MatchExactly);
    if (i < 0) {
        if (content.isEmpty()) return;
        c->addItem(content, kForeignValue);
        i = c->count() - 1;
    }
    c->setCurrentIndex(i);
}

// A stored decimal as the form shows it: "10.00" as "10", "12.50" as "12.5".
QString shownNumber(const QString& t)
{
    if (!t.contains(QLatin1Char('.'))) return t;
    QString r = t;
    while (r.endsWith(QLatin1Char('0'))) r.chop(1);
    if (r.endsWith(QLatin1Char('.'))) r.chop(1);
    return r;
}

bool zeroOrNull(const QString& t, bool null) { return null || t.isEmpty() || t.toDouble() == 0.0; }

// One stored student row: every column as text, with its null flag.
class StudentRow {
public:
    bool leer(db::Query& q, const QString& enrolment)
    {
        q.sql(QStringLiteral("SELECT * FROM alumnos WHERE matricula = :m"));
        q.param(":m", enrolment);
        q.open();
        const bool any = !q.eof();
        if (any)
            for (int i = 0; i < q.columnCount(); ++i) {
                const db::Field f = q.field(i);
                values_[q.columnName(i).toLower()] = {f.str(), f.isNull()};
                if (q.columnName(i).startsWith(QLatin1String("fecha"))) dates_[q.columnName(i).toLower()] = f.date();
            }
        q.close();
        return any;
    }
    QString v(const char* c) const { return values_.at(QString::fromLatin1(c)).first; }
    bool null(const char* c) const { return values_.at(QString::fromLatin1(c)).second; }
    bool isBlank(const char* c) const { return null(c) || v(c).isEmpty(); }
    QDate fecha(const char* c) const { return dates_.at(QString::fromLatin1(c)); }

private:
    std::map<QString, std::pair<QString, bool>> values_;
    std::map<QString, QDate> dates_;
};

} // namespace

namespace students {

void colourField(QWidget* w, bool blank)
{
    QPalette p = w->palette();
    const QColor c = blank ? QColor(Qt::white) : QColor(192, 192, 192);
    for (auto g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) p.setColor(g, QPalette::Base, c);
    w->setPalette(p);
}

} // namespace students

Tf_alumnos::Tf_alumnos(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_alumnos"));
    setWindowTitle(QStringLiteral("Alumnos"));
    setModal(true);
    resize(980, 660);

    auto* v = new QVBoxLayout(this);
    lblTitulo = new QLabel(QStringLiteral("Datos de Alumnos"), this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    v->addWidget(lblTitulo);

    pagealumnos = new QTabWidget(this);
    pagealumnos->setObjectName(QStringLiteral("pagealumnos"));
    v->addWidget(pagealumnos, 1);
    const char* const titleTexts[] = {"Datos Personales", "Datos del  Padre de Familia", "Más Datos",
                                      "Documentación",    "Bitácora de Eventos",         "Información Clínica",
                                      "Ahorros"};
    QWidget* pages[7];
    for (int i = 0; i < 7; ++i) {
        pages[i] = new QWidget(pagealumnos);
        pagealumnos->addTab(pages[i], QString::fromUtf8(titleTexts[i]));
    }
    buildPersonal(pages[pPersonales]);
    buildParent(pages[pPadre]);
    buildMoreData(pages[pMasDatos]);
    buildDocumentation(pages[pDocumentacion]);
    buildSavings(pages[pAhorros]);
    buildClinic(pages[pClinica]);
    buildEventLog(pages[pBitacora]);

    v->addLayout(ui::buttonRow(this, {{&bguardar, "bguardar", QStringLiteral("Guardar")},
                                      {&bactualizar, "bactualizar", QStringLiteral("Actualizar")},
                                      {&bsalir, "bsalir", QStringLiteral("Salir")},
                                      {&AdvSmoothButton4, "AdvSmoothButton4", QStringLiteral("Limpiar")},
                                      {&bnuevo, "bnuevo", QStringLiteral("Nuevo")},
                                      {&bimprimir, "bimprimir", QStringLiteral("Imprimir")}}));

    ui::fitColumns(QStringLiteral("alumnos"), {{tapellidop, "apellidop"},
                                               {tapellidom, "apellidom"},
                                               {tnombre, "nombres"},
                                               {tcurp, "curp"},
                                               {tfolio_reloj_checador, "folio_reloj_checador"},
                                               {tescuela_procedencia, "esc_procedencia"},
                                               {tpromedio_anterior, "ult_promedio"},
                                               {tahorroclabe, "referencia_ahorro"},
                                               {ttitular_cuenta, "titular_ahorro"}});
    ui::fitColumn(tPassFact, QStringLiteral("datos_padres"), QStringLiteral("pass_fweb"));
    // The waiting panel of the CURP look-up, over the form while a request runs.
    JvCaptionPanel1 = ui::curpWaitPanel(this, "JvCaptionPanel1", 330, 250);

    connectSignals();
    fillYears();
}

void Tf_alumnos::connectSignals()
{
    // Field rules listen to what a person does (activated, textEdited, clicked).
    ui::connect(Combobeca, &QComboBox::activated, this, &Tf_alumnos::CombobecaChange);
    ui::connect(Comboautoriza, &QComboBox::activated, this, &Tf_alumnos::ComboautorizaChange);
    ui::connect(Combotipo_inscripcion, &QComboBox::activated, this, &Tf_alumnos::Combotipo_inscripcionChange);
    ui::connect(Combociclo_reinscripcion, &QComboBox::activated, this, &Tf_alumnos::Combociclo_reinscripcionChange);
    ui::connect(Combociudad_nacimiento, &QComboBox::activated, this, &Tf_alumnos::Combociudad_nacimientoChange);
    ui::connect(Combofactura, &QComboBox::activated, this, &Tf_alumnos::CombofacturaChange);
    ui::connect(tcurp, &QLineEdit::editingFinished, this, &Tf_alumnos::tcurpExit);
    ui::connect(tcliente_fiscal, &QLineEdit::textEdited, this, &Tf_alumnos::tcliente_fiscalChange);
    ui::connect(checkahorro, &QCheckBox::clicked, this, &Tf_alumnos::checkahorroClick);
    ui::connect(tmatricula, &QLineEdit::returnPressed, this, &Tf_alumnos::tmatriculaKeyPress);
    ui::connect(tid_padre, &QLineEdit::returnPressed, this, &Tf_alumnos::tid_padreKeyPress);
    ui::connect(tcliente_fiscal, &QLineEdit::returnPressed, this, &Tf_alumnos::tcliente_fiscalKeyPress);
    ui::connect(tPassFact, &QLineEdit::returnPressed, this, &Tf_alumnos::tcliente_fiscalKeyPress);
    ui::connect(ListBox1, &QListWidget::itemDoubleClicked, this, &Tf_alumnos::enviadocumento);
    ui::connect(ListBox2, &QListWidget::itemDoubleClicked, this, &Tf_alumnos::regresadocumento);

    ui::connect(bbuscar_alumno, &QPushButton::clicked, this, &Tf_alumnos::bbuscar_alumnoClick);
    ui::connect(bbuscar, &QPushButton::clicked, this, &Tf_alumnos::bbuscarClick);
    ui::connect(bbuscar_grupo, &QPushButton::clicked, this, &Tf_alumnos::bbuscar_grupoClick);
    ui::connect(bllama_padre, &QPushButton::clicked, this, &Tf_alumnos::bllama_padreClick);
    ui::connect(bbuscar_cliente_fiscal, &QPushButton::clicked, this, &Tf_alumnos::bbuscar_cliente_fiscalClick);
    ui::connect(bllama_cliente_fiscal, &QPushButton::clicked, this, &Tf_alumnos::bllama_cliente_fiscalClick);
    ui::connect(bautorizar_Recargos, &QPushButton::clicked, this, &Tf_alumnos::bautorizar_RecargosClick);
    ui::connect(btnBuscar, &QPushButton::clicked, this, &Tf_alumnos::btnBuscarClick);
    ui::connect(bcrear_correo, &QPushButton::clicked, this, &Tf_alumnos::bcrear_correoClick);
    ui::connect(benviar, &QPushButton::clicked, this, &Tf_alumnos::enviadocumento);
    ui::connect(bregresar, &QPushButton::clicked, this, &Tf_alumnos::bregresarClick);
    ui::connect(bguardar, &QPushButton::clicked, this, &Tf_alumnos::bguardarClick);
    ui::connect(bactualizar, &QPushButton::clicked, this, &Tf_alumnos::bactualizarClick);
    ui::connect(bsalir, &QPushButton::clicked, this, &Tf_alumnos::bsalirClick);
    ui::connect(AdvSmoothButton4, &QPushButton::clicked, this, &Tf_alumnos::AdvSmoothButton4Click);
    ui::connect(bnuevo, &QPushButton::clicked, this, &Tf_alumnos::bnuevoClick);
    ui::connect(bimprimir, &QPushButton::clicked, this, &Tf_alumnos::bimprimirClick);
    ui::connect(Comboevento, &QComboBox::activated, this, &Tf_alumnos::ComboeventoChange);
    ui::connect(datedesde, &QDateEdit::dateChanged, this, &Tf_alumnos::consultabitacorafechas);
    ui::connect(Datehasta, &QDateEdit::dateChanged, this, &Tf_alumnos::consultabitacorafechas);
    ui::connect(AdvSmoothButton1, &QPushButton::clicked, this, &Tf_alumnos::AdvSmoothButton1Click);

    students::registerStudentGroupCard(&modulo, &id_grupo);
}

void Tf_alumnos::fillYears()
{
    const QStringList years = students::birthYears(sesion.fecha_sistema);
    const int lastOne = years.last().toInt();
    if (lastOne == yearList_) return;
    yearList_ = lastOne;
    const QSignalBlocker b(Comboano);
    const QString chosen = Comboano->currentText();
    Comboano->clear();
    Comboano->addItems(years);
    Comboano->setCurrentIndex(Comboano->findText(chosen));
}

void Tf_alumnos::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        if (!e->spontaneous()) FormShow();
    });
}

void Tf_alumnos::refuse(const QString& content, int currentPage, QWidget* focus)
{
    ui::error(content, students::student_form::kStudentsTitle);
    pagealumnos->setCurrentIndex(currentPage);
    ui::revealAndFocus(focus);
}

// ---- Opening, modes and clearing ----

void Tf_alumnos::FormShow()
{
    const students::student_form::StudentsLock b(this);
    try {
        fillYears();
        for (int p : {pBitacora, pClinica, pAhorros}) pagealumnos->setTabEnabled(p, false);
        Combociclo_reinscripcion->clear();
        Combociclo_reinscripcion->addItem(students::student_form::kChooseCycle);
        creamatricula();
        limpiatab1();
        limpiatab2();
        limpiatab3();
        limpiatab4();
        limpiatab5();
        limpiatab6();
        // A student loaded before must not hand its dining service to the next new one.
        CheckComedor->setChecked(false);
        CheckComedor->setEnabled(true);
        for (QComboBox* c : {Combociclo_reinscripcion, Combociclo_escolar, Combotipo_inscripcion}) c->setEnabled(false);
        students::student_form::selectStudents(Combotipo_inscripcion, students::student_form::kPreinscripcion);
        students::student_form::selectStudents(Combociclo_reinscripcion, students::student_form::kChooseCycle);
        Combociclo_escolar->clear();
        db::Query& q = dm->q4;
        q.sql(QStringLiteral("SELECT ciclo FROM cat_ciclos ORDER BY ciclo"));
        q.open();
        for (; !q.eof(); q.next()) {
            Combociclo_escolar->addItem(q.field("ciclo").str());
            Combociclo_reinscripcion->addItem(q.field("ciclo").str());
        }
        q.close();
        Combociclo_escolar->setCurrentIndex(-1);
        Comboautoriza->clear();
        Comboautoriza->addItems(students::autorizadores_beca(dm->q1));
        Comboautoriza->setCurrentIndex(-1);
        creadatosgenerales();
        pagealumnos->setCurrentIndex(pPersonales);
        // New mode: the proposed matricula may be typed over, as after "Nuevo".
        tmatricula->setEnabled(true);
        students::colourField(tmatricula, true);
        desactivabotones();
        tapellidop->setFocus();
    } catch (const db::Error&) {
        ui::notice(QStringLiteral("Error"));
    }
}

void Tf_alumnos::activabotones()
{
    bguardar->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{bactualizar, bimprimir, ComboEstatus}) w->setEnabled(true);
}

void Tf_alumnos::desactivabotones()
{
    bguardar->setEnabled(true);
    for (QWidget* w : std::initializer_list<QWidget*>{bactualizar, bimprimir, ComboEstatus}) w->setEnabled(false);
}

void Tf_alumnos::creamatricula()
{
    matricula_alumno = students::nextEnrolment(dm->q1);
    const QSignalBlocker b(tmatricula);
    tmatricula->setText(matricula_alumno);
}

void Tf_alumnos::creadatosgenerales()
{
    const auto c = core::readConfiguration(dm->q1);
    if (!c) return;
    Ldominio->setText(c->dominio_correo);
    const QSignalBlocker b(Combociclo_escolar);
    students::student_form::selectStudents(Combociclo_escolar, c->ciclo);
}

void Tf_alumnos::AdvSmoothButton4Click()
{
    switch (pagealumnos->currentIndex()) {
    case pPersonales:
        limpiatab1();
        tapellidop->setFocus();
        break;
    case pPadre:
        limpiatab2();
        tid_padre->setFocus();
        break;
    case pMasDatos:
        limpiatab3();
        checkestancia->setFocus();
        break;
    case pDocumentacion: limpiatab4(); break;
    case pBitacora:
        limpiatab5();
        datedesde->setFocus();
        break;
    case pClinica: limpiatab6(); break;
    case pAhorros: limpiatab7(); break;
    default: break;
    }
}

void Tf_alumnos::bnuevoClick()
{
    const students::student_form::StudentsLock b(this);
    creamatricula();
    limpiatab1();
    limpiatab2();
    limpiatab3();
    limpiatab4();
    limpiatab5();
    limpiatab6();
    limpiatab7();
    pagealumnos->setCurrentIndex(pPersonales);
    tmatricula->setEnabled(true);
    students::colourField(tmatricula, true);
    bcrear_correo->setEnabled(false);
    for (int p : {pBitacora, pClinica, pAhorros}) pagealumnos->setTabEnabled(p, false);
    CheckComedor->setChecked(false);
    CheckComedor->setEnabled(true);
    Combociclo_reinscripcion->setEnabled(false);
    students::student_form::selectStudents(Combotipo_inscripcion, students::student_form::kPreinscripcion);
    Combotipo_inscripcion->setEnabled(false);
    Checkbeca_inscripcion->setEnabled(true);
    desactivabotones();
}

void Tf_alumnos::bsalirClick() { close(); }

// ---- Saves ----

namespace {

// What the form shows, as the save rules take it.
students::StudentCapture studentsCapture(const Tf_alumnos& f)
{
    students::StudentCapture c;
    c.matricula = f.tmatricula->text();
    // Names are stored without blanks at their ends: a pasted name cut at the
    // edit's limit would otherwise put two blanks into every joined name.
    c.apellidop = f.tapellidop->text().trimmed();
    c.apellidom = f.tapellidom->text().trimmed();
    c.nombres = f.tnombre->text().trimmed();
    c.curp = f.tcurp->text();
    c.dia = f.Combodia->currentText();
    c.mes = f.Combomes->currentText();
    c.ano = f.Comboano->currentText();
    c.sexo = f.ComboSexo->currentText();
    c.ciudad_nacimiento = f.Combociudad_nacimiento->currentText();
    c.grupo = f.tgrupo->text();
    c.nivel = f.tnivel->text();
    c.id_grado = f.id_grado;
    c.id_nivel = f.id_nivel;
    c.ciclo_escolar = f.Combociclo_escolar->currentText();
    c.ciclo_reinscripcion = f.Combociclo_reinscripcion->currentText();
    c.tipo_insc = f.Combotipo_inscripcion->currentText();
    c.status = f.ComboEstatus->currentText();
    c.beca_sep = f.Combobeca->currentText();
    c.descuento_beca = f.tdescuento_beca->text();
    c.autoriza = f.Comboautoriza->currentText();
    c.descuento_empresa = f.tdescuento_empresa->text();
    c.descripcion = f.Memodescripcion->toPlainText();
    c.beca_inscripcion = f.Checkbeca_inscripcion->isChecked();
    c.id_padre = f.tid_padre->text();
    c.estancia = f.checkestancia->isChecked();
    c.comedor = f.CheckComedor->isChecked();
    c.dias_recargos = f.combodias_recargos->currentText();
    c.esc_procedencia = f.tescuela_procedencia->text();
    c.esc_publica = f.Comboescuela_publica->currentText();
    c.ult_promedio = f.tpromedio_anterior->text();
    c.fecha_inscripcion = f.Datealumnos->date();
    c.fecha_reinscripcion = f.Datereinscripcion->date();
    c.observaciones = f.Memoobservaciones->toPlainText();
    c.factura = f.Combofactura->currentText();
    c.cliente_fiscal = f.tcliente_fiscal->text();
    c.pass_fact = f.tPassFact->text();
    c.folio_reloj = f.tfolio_reloj_checador->text();
    for (int i = 0; i < f.ListBox2->count(); ++i) c.delivered << f.ListBox2->item(i)->text();
    c.ahorro = f.checkahorro->isChecked();
    c.banco_ahorro = f.Comboahorro->currentText();
    c.clabe_ahorro = f.tahorroclabe->text();
    c.titular_ahorro = f.ttitular_cuenta->text();
    c.referencia = f.treferencia->text();
    c.referencia_libros = f.treferencia_libros->text();
    c.referencia_uniformes = f.treferencia_uniformes->text();
    return c;
}

students::SaveContext studentsContext()
{
    return {sesion.id_usuario, sesion.ciclo_escolar, sesion.homoclave, sesion.fecha_sistema};
}

} // namespace

void Tf_alumnos::showRejection(const students::Rejection& r)
{
    if (r.activa_cliente_fiscal) {
        tcliente_fiscal->setEnabled(true);
        students::colourField(tcliente_fiscal, true);
    }
    if (r.currentPage < 0) {
        ui::error(r.content, students::student_form::kStudentsTitle);
        return;
    }
    refuse(r.content, r.currentPage, r.focus.isEmpty() ? nullptr : findChild<QWidget*>(r.focus));
}

void Tf_alumnos::bguardarClick()
{
    if (!core::checkPermission(QStringLiteral("ALTAS"))) {
        pagealumnos->setCurrentIndex(pPersonales);
        tmatricula->setFocus();
        return;
    }
    students::StudentCapture c = studentsCapture(*this);
    c.id_grupo = id_grupook;
    students::SaveContext context = studentsContext();
    context.log = [](const QString& m, const QString& d, const QString& k) { dm->log(m, d, k); };
    const students::AddResult r =
        students::addStudent(dm->CONEXION_COLEGIO, c, context, saveToken_.forContent(students::content(c)));
    if (r.rejection) return showRejection(*r.rejection);
    saveToken_.settle();

    const students::AddDone& a = r.alta;
    id_grado = a.id_grado;
    id_nivel = a.id_nivel;
    {
        const students::student_form::StudentsLock b(this);
        treferencia->setText(a.references.referencia);
        treferencia_libros->setText(a.references.books);
        treferencia_uniformes->setText(a.references.uniformes);
        tmatricula->setText(a.matricula);
        thermanos->setText(a.hermanos);
    }
    matricula_alumno = a.matricula;
    generacorreo();
    ui::info(QStringLiteral("Alumno Registrado Éxito"), students::student_form::kStudentsTitle);
    for (int p : {pBitacora, pClinica, pAhorros}) pagealumnos->setTabEnabled(p, true);
    pagealumnos->setCurrentIndex(pPersonales);
    tmatricula->setEnabled(false);
    students::colourField(tmatricula, false);
    activabotones();
}

void Tf_alumnos::bactualizarClick()
{
    if (!core::checkPermission(QStringLiteral("CAMBIOS"))) return;
    students::StudentCapture c = studentsCapture(*this);
    c.id_grupo = id_grupo;
    c.inserta_actualiza_HClinico = [this](const QString& enrolment) { inserta_actualiza_HClinico(enrolment); };
    const students::UpdateResult r = students::updateStudent(dm->CONEXION_COLEGIO, c, studentsContext());
    if (r.rejection) return showRejection(*r.rejection);

    const students::UpdateDone& h = r.done;
    id_grado = h.id_grado;
    id_nivel = h.id_nivel;
    {
        // The student's cycle is now the one this save wrote: a second save
        // before the student is loaded again works in that cycle.
        const QSignalBlocker b(Combociclo_escolar);
        showSaved(Combociclo_escolar, students::saveCycle(c));
    }
    if (CheckComedor->isChecked()) CheckComedor->setEnabled(false);
    {
        const students::student_form::StudentsLock b(this);
        thermanos->setText(h.hermanos);
        TPass->setText(Combofactura->currentText() == QLatin1String("SI") ? tPassFact->text() : QString());
    }
    dm->log(students::student_form::kStudentsTitle, tmatricula->text().trimmed(), QStringLiteral("ACTUALIZAR"));
    ui::info(QStringLiteral("Alumno Actualizado con Éxito"), students::student_form::kStudentsTitle);
    pagealumnos->setCurrentIndex(pPersonales);

    QDialog* statement = core::screens::form(QStringLiteral("Tf_movimientos_estado_de_cuenta"));
    if (h.genera_edo_cuenta && statement && !statement->isVisible()) {
        modulo = QStringLiteral("genera_edo_cuenta");
        // The request word goes whatever the statement screen does.
        const std::unique_ptr<QString, void (*)(QString*)> clean(&modulo, [](QString* m) { m->clear(); });
        ui::showModal(*statement);
    }
}

// ---- Picks ----

bool Tf_alumnos::checkAge(int levelId)
{
    const QDate birth = students::listsDate(Combodia->currentText(), Combomes->currentText(), Comboano->currentText());
    if (!birth.isValid())
        throw errors::Refused<std::invalid_argument>(
            QStringLiteral("'%1/%2/%3' no es una fecha válida")
                .arg(Combodia->currentText(), Combomes->currentText(), Comboano->currentText()));
    if (students::allowedAge(birth, sesion.fecha_sistema, levelId)) return true;
    refuse(QStringLiteral("El alumno no puede inscribirse ya que no cuenta con la edad requerida"), pPersonales,
           nullptr);
    return false;
}

void Tf_alumnos::bbuscar_alumnoClick()
{
    matricula_alumno = core::busca_alumno();
    {
        const QSignalBlocker b(tmatricula);
        tmatricula->setText(matricula_alumno);
    }
    if (!matricula_alumno.isEmpty()) consulta_alumno(matricula_alumno);
    if (f_busqueda_alumnos->salir) {
        bnuevoClick();
        f_busqueda_alumnos->salir = false;
        return;
    }
    historial_clinico(matricula_alumno);
}

void Tf_alumnos::bbuscar_grupoClick()
{
    const QString antes = id_grupo;
    modulo = QStringLiteral("grupo");
    id_grupo.clear();
    students::registerStudentGroupCard(&modulo, &id_grupo); // ours, whoever registered last
    ui::showModal(*f_busqueda_grupo);
    modulo.clear();
    const auto notTaken = [this, antes] { id_grupo = antes; };
    if (id_grupo.isEmpty()) return notTaken();
    const auto g = students::readGroup(dm->q1, id_grupo);
    if (!g) return notTaken();
    if (Combodia->currentIndex() < 0 || Combomes->currentIndex() < 0 || Comboano->currentIndex() < 0) {
        notTaken();
        refuse(QStringLiteral("La fecha de nacimiento es requerida"), pPersonales, Combodia);
        return;
    }
    const int level = g->idnivel.toInt();
    try {
        if (!checkAge(level)) return notTaken();
    } catch (...) {
        notTaken();
        throw;
    }
    tgrupo->setText(g->grupo);
    tgrado->setText(g->grado);
    tnivel->setText(g->nivel);
    for (QLineEdit* e : {tgrupo, tgrado, tnivel}) ui::showStart(e);
    id_grupook = id_grupo;
    const bool enrolmentScholarship = level == 4 || level == 5;
    if (!enrolmentScholarship) Checkbeca_inscripcion->setChecked(false);
    Checkbeca_inscripcion->setEnabled(enrolmentScholarship);
    llenadocumentos();
}

// ---- Loading a stored student ----

void Tf_alumnos::tmatriculaKeyPress()
{
    matricula_alumno = tmatricula->text();
    consulta_alumno(matricula_alumno);
    historial_clinico(matricula_alumno);
}

void Tf_alumnos::consulta_alumno(const QString& enrolment)
{
    const students::student_form::StudentsLock lock(this);
    fillYears();
    limpiatab1();
    limpiatab2();
    limpiatab3();
    limpiatab4();
    limpiatab5();
    limpiatab6();
    limpiatab7();

    StudentRow a;
    if (!a.leer(dm->q1, enrolment)) return;

    tmatricula->setEnabled(false);
    students::colourField(tmatricula, false);
    tmatricula->setText(a.v("matricula"));
    tapellidop->setText(a.v("apellidop"));
    tapellidom->setText(a.v("apellidom"));
    tnombre->setText(a.v("nombres"));

    // A missing reference is rebuilt for display; the update stores it.
    const QString base = students::referenceBase(sesion.homoclave, a.v("matricula"));
    const std::tuple<const char*, QLineEdit*, const char*> refs[] = {
        {"referencia", treferencia, ""},
        {"referencia_libros", treferencia_libros, "L"},
        {"referencia_uniformes", treferencia_uniformes, "U"}};
    for (const auto& [col, e, letter] : refs)
        e->setText(a.isBlank(col)
                       ? students::completeReference(dm->q3, sesion.ciclo_escolar, base + QLatin1String(letter))
                             .value_or(QString())
                       : a.v(col));
    treferencia_antigua->setText(a.v("referencia_antigua"));
    tfolio_reloj_checador->setText(a.v("folio_reloj_checador"));

    students::student_form::selectStudents(Combociudad_nacimiento, a.v("ciudad_nacimiento"));
    const QDate birth = a.fecha("fecha_nacimiento");
    if (birth.isValid()) {
        students::student_form::selectStudents(Combodia,
                                               QStringLiteral("%1").arg(birth.day(), 2, 10, QLatin1Char('0')));
        students::student_form::selectStudents(Combomes,
                                               QStringLiteral("%1").arg(birth.month(), 2, 10, QLatin1Char('0')));
        students::student_form::selectStudents(Comboano, QString::number(birth.year()));
    }
    tcurp->setText(a.v("curp"));
    students::student_form::selectStudents(ComboSexo, a.v("sexo"));
    showSaved(Combociclo_reinscripcion, a.v("ciclo_reinsc"));
    showSaved(Combociclo_escolar, a.v("ciclo_escolar"));

    if (!a.null("id_grupo"))
        if (const auto g = students::readGroup(dm->q2, a.v("id_grupo"))) {
            id_grupo = a.v("id_grupo");
            id_grado = a.v("id_grado");
            id_nivel = a.v("id_nivel");
            tgrupo->setText(g->grupo);
            tgrado->setText(g->grado);
            tnivel->setText(g->nivel);
            for (QLineEdit* e : {tgrupo, tgrado, tnivel}) ui::showStart(e);
        }

    students::student_form::selectStudents(ComboEstatus, a.v("status"));
    Combotipo_inscripcion->setEnabled(true);
    students::student_form::selectStudents(Combotipo_inscripcion, a.v("tipo_insc"));
    Combociclo_reinscripcion->setEnabled(true);

    if (!a.null("fecha_inscripcion")) Datealumnos->setDate(a.fecha("fecha_inscripcion"));
    if (!a.null("fecha_reinscripcion")) {
        Datereinscripcion->show();
        lreinscripcion->show();
        Datereinscripcion->setDate(a.fecha("fecha_reinscripcion"));
    }
    if (Combotipo_inscripcion->currentText() == students::student_form::kReinscripcion) {
        db::Query& q = dm->q2;
        q.sql(QStringLiteral("SELECT fecha FROM historial_insc WHERE matricula_alumno = :m "
                             "AND status = 'Reinscripción' AND ciclo_escolar = :c ORDER BY id DESC LIMIT 1"));
        q.param(":m", a.v("matricula"));
        q.param(":c", a.v("ciclo_escolar"));
        q.open();
        if (!q.eof()) {
            Datereinscripcion->show();
            lreinscripcion->show();
            Datereinscripcion->setDate(q.field("fecha").date());
        }
        q.close();
    }

    students::student_form::selectStudents(Combobeca, a.v("aut_beca_sep"));
    if (!zeroOrNull(a.v("descuento_beca_sep"), a.null("descuento_beca_sep")))
        tdescuento_beca->setText(shownNumber(a.v("descuento_beca_sep")));
    showSaved(Comboautoriza, a.v("aut_beca_emp"));
    const bool sep = Combobeca->currentText() == QLatin1String("SI");
    students::colourField(tdescuento_beca, sep);
    tdescuento_beca->setEnabled(sep);
    if (!zeroOrNull(a.v("descuento_beca_emp"), a.null("descuento_beca_emp")))
        tdescuento_empresa->setText(shownNumber(a.v("descuento_beca_emp")));
    const bool authorised = !Comboautoriza->currentText().isEmpty();
    students::colourField(tdescuento_empresa, authorised);
    tdescuento_empresa->setEnabled(authorised);
    const bool enrolmentScholarship = a.v("beca_inscripcion").toInt() != 0;
    Checkbeca_inscripcion->setChecked(enrolmentScholarship);
    Checkbeca_inscripcion->setEnabled(!enrolmentScholarship);
    Memodescripcion->setPlainText(a.v("descripcion"));

    if (!a.null("id_papa")) {
        tid_padre->setText(a.v("id_papa"));
        consulta_papa(a.v("id_papa"));
    }

    checkestancia->setChecked(!zeroOrNull(a.v("estancia"), a.null("estancia")));
    const bool cafeteria = !zeroOrNull(a.v("comedor"), a.null("comedor"));
    CheckComedor->setChecked(cafeteria);
    CheckComedor->setEnabled(!cafeteria);
    students::student_form::selectStudents(combodias_recargos, a.v("dias_recargos"));
    tescuela_procedencia->setText(a.v("esc_procedencia"));
    students::student_form::selectStudents(Comboescuela_publica, a.v("esc_publica"));
    tpromedio_anterior->setText(a.v("ult_promedio"));
    students::student_form::selectStudents(Combofactura, a.v("factura"));

    id_fiscal.clear();
    if (!zeroOrNull(a.v("cliente_fiscal"), a.null("cliente_fiscal"))) {
        tcliente_fiscal->setText(a.v("cliente_fiscal"));
        id_fiscal = a.v("cliente_fiscal");
        db::Query& q = dm->q3;
        q.sql(QStringLiteral("SELECT rfc FROM cat_datos_fiscales WHERE id = :id"));
        q.param(":id", id_fiscal);
        q.open();
        if (!q.eof()) lcliente_fiscal->setText(q.field("rfc").str());
        q.close();
    }
    const bool invoice = Combofactura->currentText() == QLatin1String("SI");
    if (!invoice) tPassFact->clear();
    for (QLineEdit* e : {tcliente_fiscal, tPassFact}) {
        students::colourField(e, invoice);
        e->setEnabled(invoice);
    }
    bbuscar_cliente_fiscal->setEnabled(invoice);
    bllama_cliente_fiscal->setEnabled(invoice);

    if (!a.isBlank("correo_sistema")) {
        tcorreo->setText(a.v("correo_sistema"));
        lcorreo_mensaje->clear();
        bcrear_correo->setEnabled(false);
    } else {
        generacorreo();
    }
    if (!a.isBlank("password")) tpassword->setText(a.v("password"));
    Memoobservaciones->setPlainText(a.v("observaciones"));

    const students::documents::Delivery docs =
        students::documents::ofStudent(dm->q3, a.v("matricula"), a.v("id_nivel"));
    ListBox1->clear();
    ListBox2->clear();
    ListBox1->addItems(docs.pending);
    ListBox2->addItems(docs.delivered);
    documentButtons();

    pagealumnos->setTabEnabled(pAhorros, true);
    const bool savings = a.v("ahorro_por_transferencia").toInt() != 0;
    checkahorro->setChecked(savings);
    tahorroclabe->setText(a.v("referencia_ahorro"));
    students::student_form::selectStudents(Comboahorro, a.v("banco_ahorro"));
    ttitular_cuenta->setText(a.v("titular_ahorro"));
    // Bank and CLABE are editable exactly while the transfer box is ticked.
    Comboahorro->setEnabled(savings);
    tahorroclabe->setEnabled(savings);

    pagealumnos->setTabEnabled(pBitacora, true);
    pagealumnos->setTabEnabled(pClinica, true);
    llenabitacora();
    activabotones();
}

void Tf_alumnos::bimprimirClick()
{
    const auto sheet = students::student_sheet::layout(dm->q1, tmatricula->text(), sesion);
    if (!sheet) {
        ui::error(QStringLiteral("No existen datos para imprimir."), QStringLiteral("Atención"));
        return;
    }
    report::preview(report::layOut(*sheet), report::Zoom::pageWidth(), this);
}
