/*
 * Runs the screen for a student's advising file on top of CatalogScreen, which gets its messages
 * and its checks, write and afterWrite steps from here. A student comes from the search dialog
 * through the handler registered in the constructor, or a stored file arrives through loadRecord;
 * both end in Edit3Change, which fills the grade, level and cycle labels. Hidden fields carry
 * state between the steps: Edit2 the enrolment, Edit3 the group id and Edit6 the key that changing
 * and deleting need. The buttons follow two states, a new file set by nuevo and a loaded one set
 * by loadRecord.
 */
#include "academics/frm_asesorias.h"
#include "academics/frm_lista_asesorias.h"
#include "academics/tutoring.h"
#include "core/conexiones.h"
#include "core/lookups.h"
#include "core/sesion.h"
#include "platform/report/engine.h"
#include "platform/report/render.h"
#include "platform/report/row_source.h"
#include "platform/ui/builders.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "platform/ui/modal.h"
#include "reportkit/report_header.h"
#include "students/frm_busqueda_alumnos.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLocale>
#include <QSignalBlocker>
#include <QVBoxLayout>

Tf_asesorias* f_asesorias = nullptr;

namespace {
const QString kAdvisingTitle = QStringLiteral("Asesorías");
// The tag modulo holds while a dialog opened here is up; the student handler compares against it.
const QString kAdvisingModule = QStringLiteral("asesorias");
const QString kModuloLog = QStringLiteral("Catalogo Asesorias");
} // namespace

// The base receives the clear lambda before the widgets exist, so it must not be run until this
// constructor has finished.
Tf_asesorias::Tf_asesorias(QWidget* parent)
    : students::CatalogScreen({.clear = [this] { btnLimpiarClick(); },
                               .added = {QStringLiteral("Expediente guardado !"), kAdvisingTitle},
                               .changed = {QStringLiteral("Expediente guardado !"), kAdvisingTitle},
                               .deleted = {QStringLiteral("Asesoría eliminada correctamente !"), kAdvisingTitle},
                               .askChange = {QStringLiteral("¿Desea modificar la asesoría?"), kAdvisingTitle},
                               .askDelete = {QStringLiteral("¿Desea eliminar la asesoría?"), kAdvisingTitle},
                               .logModule = kModuloLog},
                              parent)
{
    setObjectName(QStringLiteral("f_asesorias"));
    setWindowTitle(QStringLiteral("Catálogo de Asesorías"));
    resize(760, 620);
    auto* v = titled(QStringLiteral("   Asesorías"));

    auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setMinimumWidth(160);
        return l;
    };
    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("<b>Información del Alumno</b>"), this), 0, 0, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("Nombre del Alumno"), this), 1, 0);
    Edit1 = ui::lineEdit(this, "Edit1");
    g->addWidget(Edit1, 1, 1, 1, 2);
    bbuscar = ui::button(this, "bbuscar", QStringLiteral("..."));
    g->addWidget(bbuscar, 1, 3);
    // Edit2 and Edit3 are hidden, yet both are saved with the file, so whatever sets the student's
    // name has to set them too.
    Edit2 = ui::lineEdit(this, "Edit2");
    Edit2->hide();
    Edit3 = ui::lineEdit(this, "Edit3");
    Edit3->hide();
    ui::fitColumns(QStringLiteral("asesorias"), {{Edit2, "matricula"}, {Edit3, "grupo"}});
    g->addWidget(new QLabel(QStringLiteral("Grado y Grupo"), this), 2, 0);
    gradeGroupLabel = label("lgrado_grupo");
    g->addWidget(gradeGroupLabel, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Nivel"), this), 2, 2);
    lnivel = label("lnivel");
    g->addWidget(lnivel, 2, 3);
    g->addWidget(new QLabel(QStringLiteral("Clave Nubra"), this), 3, 0);
    lclave = label("lclave");
    g->addWidget(lclave, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("Ciclo escolar"), this), 3, 2);
    lciclo = label("lciclo");
    g->addWidget(lciclo, 3, 3);
    g->addWidget(new QLabel(QStringLiteral("Maestro titular o tutor"), this), 4, 0);
    Edit7 = ui::lineEdit(this, "Edit7");
    // Typing is barred, which leaves the teacher search and loadRecord as the sources of the name.
    Edit7->setReadOnly(true);
    g->addWidget(Edit7, 4, 1, 1, 2);
    AdvSmoothButton2 = ui::button(this, "AdvSmoothButton2", QStringLiteral("..."));
    g->addWidget(AdvSmoothButton2, 4, 3);
    AdvSmoothButton1 = ui::button(this, "AdvSmoothButton1", QStringLiteral("Revisar Expediente"));
    g->addWidget(AdvSmoothButton1, 5, 3);

    g->addWidget(new QLabel(QStringLiteral("<b>Expediente del Alumno</b>"), this), 6, 0, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("Problema"), this), 7, 0);
    Edit4 = ui::lineEdit(this, "Edit4");
    g->addWidget(Edit4, 7, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Canalización"), this), 8, 0);
    Edit5 = ui::lineEdit(this, "Edit5");
    g->addWidget(Edit5, 8, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Fecha"), this), 9, 0);
    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setCalendarPopup(true);
    g->addWidget(DateTimePicker1, 9, 1);
    // Empty while a new file is typed: limpiar clears it and loadRecord fills it.
    Edit6 = ui::lineEdit(this, "Edit6");
    Edit6->hide();
    auto memo = [this](const char* name) {
        auto* m = new QPlainTextEdit(this);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };
    g->addWidget(new QLabel(QStringLiteral("Seguimiento"), this), 10, 0);
    g->addWidget(new QLabel(QStringLiteral("Asunto/Asignatura"), this), 10, 1);
    g->addWidget(new QLabel(QStringLiteral("Observaciones Generales"), this), 10, 2, 1, 2);
    Memo1 = memo("Memo1");
    Memo2 = memo("Memo2");
    Memo3 = memo("Memo3");
    ui::fitColumns(QStringLiteral("asesorias"), {{Edit1, "alumno"}, {Edit4, "problema"}, {Edit5, "canalizacion"}});
    for (const auto& [m, column] :
         {std::pair{Memo1, "seguimiento"}, std::pair{Memo2, "asunto"}, std::pair{Memo3, "observacion"}})
        ui::fitColumn(m, QStringLiteral("asesorias"), QString::fromLatin1(column));
    ui::writesNoColumn(Edit6); // the loaded record's key
    g->addWidget(Memo1, 11, 0);
    g->addWidget(Memo2, 11, 1);
    g->addWidget(Memo3, 11, 2, 1, 2);
    v->addLayout(g, 1);

    // buttonRow fills the button pointers, so enabling and connecting them has to come after it.
    v->addLayout(ui::buttonRow(this, {{&btnAltas, "btnAltas", QStringLiteral("Altas")},
                                      {&btnBajas, "btnBajas", QStringLiteral("Bajas")},
                                      {&btnActualizar, "btnActualizar", QStringLiteral("Actualizar")},
                                      {&btnLimpiar, "btnLimpiar", QStringLiteral("Limpiar")},
                                      {&btnImprimir, "btnImprimir", QStringLiteral("Imprimir")},
                                      {&btnSalir, "btnSalir", QStringLiteral("Salir")}}));
    // Printing stays off until loadRecord brings in a stored file.
    btnImprimir->setEnabled(false);

    // limpiar, loadRecord and the student handler write Edit3 with its signals blocked; the last
    // two then call Edit3Change themselves.
    ui::connect(Edit3, &QLineEdit::textChanged, this, &Tf_asesorias::Edit3Change);
    ui::connect(bbuscar, &QPushButton::clicked, this, &Tf_asesorias::bbuscarClick);
    ui::connect(AdvSmoothButton2, &QPushButton::clicked, this, &Tf_asesorias::AdvSmoothButton2Click);
    ui::connect(AdvSmoothButton1, &QPushButton::clicked, this, &Tf_asesorias::AdvSmoothButton1Click);
    // Altas, Bajas and Actualizar get no connection of their own here; this call is the one that
    // covers them.
    connectFlowButtons();
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tf_asesorias::btnImprimirClick);
    ui::connect(btnLimpiar, &QPushButton::clicked, this, &Tf_asesorias::btnLimpiarClick);
    ui::connect(btnSalir, &QPushButton::clicked, this, &Tf_asesorias::btnSalirClick);

    // Registered once for the life of the screen. The handler captures this, so the screen has to
    // exist whenever an answer for Advising arrives. An answer that comes while modulo is not this
    // screen's tag is ignored.
    students::registerStudentAnswer(students::StudentWaiter::Advising, [this](const QStringList& row) {
        if (modulo != kAdvisingModule) return;
        Edit1->setText(row.value(Tf_busqueda_alumnos::kSurnamesColumn) + u' '
                       + row.value(Tf_busqueda_alumnos::kNameColumn));
        // Set before Edit3Change runs, because that method looks the student up by this enrolment.
        Edit2->setText(row.value(Tf_busqueda_alumnos::kEnrolmentColumn));
        {
            // Without the block a new group id would fire textChanged and run the query twice,
            // once from the signal and once from the call below.
            const QSignalBlocker block(Edit3);
            Edit3->setText(row.value(Tf_busqueda_alumnos::kGroupIdColumn));
        }
        // Every answer refreshes the labels, also for a second student of the same group.
        Edit3Change();
    });
}

// The state of a file not stored yet: adding is open, changing and deleting are not, since there
// is no key in Edit6 to work on. btnImprimir is left to the callers.
void Tf_asesorias::nuevo()
{
    btnAltas->setEnabled(true);
    btnBajas->setEnabled(false);
    btnActualizar->setEnabled(false);
}

void Tf_asesorias::FormShow()
{
    limpiar();
    nuevo();
}

// Empties the fields but leaves the buttons alone, so each caller here follows it with nuevo.
void Tf_asesorias::limpiar()
{
    for (QLineEdit* e : {Edit1, Edit2, Edit6, Edit7, Edit4, Edit5}) e->clear();
    {
        // With signals on, clearing a filled field would run Edit3Change and query for an
        // enrolment that has just been emptied.
        const QSignalBlocker block(Edit3);
        Edit3->clear();
    }
    for (QLabel* l : {gradeGroupLabel, lnivel, lclave, lciclo}) l->clear();
    for (QPlainTextEdit* m : {Memo1, Memo2, Memo3}) m->clear();
    // The date editor has no empty state, so a cleared screen shows today.
    DateTimePicker1->setDate(QDate::currentDate());
}

// The lookup goes by the enrolment in Edit2, not by the group id whose change triggers it. Grade,
// group and level come from the student's present row and the cycle from the session, also when
// the file on screen is an old one.
void Tf_asesorias::Edit3Change()
{
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT a.matricula, g.descripcion AS grado, gr.grupo, n.descripcion AS nivel "
                         "FROM alumnos a JOIN grados g ON g.idgrados = a.id_grado "
                         "JOIN grupos gr ON gr.idgrupos = a.id_grupo JOIN niveles n ON n.idniveles = a.id_nivel "
                         "WHERE a.matricula = :m"));
    q.param(":m", Edit2->text()).open();
    // The inner joins yield no row for a student whose grade, group or level is not found. The
    // labels then keep what they held, so a caller that wants them blank has to clear them first.
    if (!q.eof()) {
        gradeGroupLabel->setText(q.field("grado").str() + u' ' + q.field("grupo").str());
        lnivel->setText(q.field("nivel").str());
        lclave->setText(q.field("matricula").str());
        lciclo->setText(sesion.ciclo_escolar);
    }
    q.close();
}

// The tag has to be in place before the dialog opens, or the student handler would drop the
// answer. It is cleared once the dialog closes, so a later search from another screen does not
// write here.
void Tf_asesorias::bbuscarClick()
{
    modulo = kAdvisingModule;
    ui::showModal(*f_busqueda_alumnos);
    modulo.clear();
}

void Tf_asesorias::AdvSmoothButton2Click()
{
    const QString id = core::busca_maestro(0, {QStringLiteral("3"), QStringLiteral("2")});
    // Only the name is kept and stored with the file; the id serves the lookup alone. An empty id
    // leaves the present teacher in place.
    if (!id.isEmpty()) Edit7->setText(core::nombre_empleado(id));
}

// Nothing is returned here: the list hands the chosen file over through loadRecord.
void Tf_asesorias::AdvSmoothButton1Click()
{
    modulo = kAdvisingModule;
    ui::showModal(*f_lista_asesorias);
    modulo.clear();
}

// Fills the screen from a stored file and switches the buttons from adding to changing, deleting
// and printing. Edit2 has to be set before Edit3Change is called.
void Tf_asesorias::loadRecord(const EmployeeRecord& e)
{
    // Changing and deleting address the stored row by this key.
    Edit6->setText(e.idasesorias);
    Edit1->setText(e.alumno);
    Edit2->setText(e.matricula);
    {
        const QSignalBlocker block(Edit3);
        Edit3->setText(e.grupo);
    }
    // Cleared first because Edit3Change touches no label when it finds no student; otherwise the
    // previous student's grade and level would stay beside the new name.
    for (QLabel* l : {gradeGroupLabel, lnivel, lclave, lciclo}) l->clear();
    Edit3Change();
    Edit7->setText(e.maestro);
    Edit4->setText(e.problema);
    Edit5->setText(e.canalizacion);
    // A file without a valid date shows today, and saving it as a change then stores that date.
    DateTimePicker1->setDate(e.fecha.isValid() ? e.fecha : QDate::currentDate());
    Memo1->setPlainText(e.seguimiento);
    Memo2->setPlainText(e.asunto);
    Memo3->setPlainText(e.observacion);
    // Adding is closed so that a loaded file is changed rather than inserted a second time.
    btnAltas->setEnabled(false);
    btnBajas->setEnabled(true);
    btnActualizar->setEnabled(true);
    btnImprimir->setEnabled(true);
}

// Stops at the first empty field, in the order of the screen, so the user sees one message at a
// time. The date is not tested, since the editor always holds one. Printing uses these checks as
// well, with adding false.
bool Tf_asesorias::checks(bool adding)
{
    // A field holding three spaces is refused when adding but passes when changing or printing.
    auto blank = [adding](const QString& t) { return (adding ? t.trimmed() : t).isEmpty(); };
    // Returns false so that a check can show its message, move the focus and leave in one
    // statement.
    auto missing = [](const QString& messageText, QWidget* focus) {
        ui::error(messageText, kAdvisingTitle);
        focus->setFocus();
        return false;
    };
    if (blank(Edit1->text())) return missing(QStringLiteral("Buscar alumno !"), Edit1);
    if (blank(Edit7->text())) return missing(QStringLiteral("Seleccionar maestro !"), Edit7);
    if (blank(Edit4->text())) return missing(QStringLiteral("Introducir problema !"), Edit4);
    if (blank(Edit5->text())) return missing(QStringLiteral("Introducir canalización !"), Edit5);
    if (blank(Memo1->toPlainText())) return missing(QStringLiteral("Introducir Seguimiento !"), Memo1);
    if (blank(Memo2->toPlainText())) return missing(QStringLiteral("Intriducir asunto/asignatura !"), Memo2);
    if (blank(Memo3->toPlainText())) return missing(QStringLiteral("Introducir observaciones  !"), Memo3);
    return true;
}

namespace {
academics::tutoring::AdvisingFile advisingFile(const Tf_asesorias& f)
{
    // The values go in by position, and nearly all are strings, so two swapped entries would still
    // compile and end up in each other's column.
    return {f.Edit2->text(),        f.Edit1->text(),        f.Edit7->text(),
            f.Edit4->text(),        f.Edit5->text(),        f.DateTimePicker1->date(),
            f.Memo1->toPlainText(), f.Memo2->toPlainText(), f.Memo3->toPlainText(),
            f.Edit3->text()};
}
} // namespace

// Carries out one write on the database and answers with the student's enrolment. It clears
// nothing; putting the screen back in order is the work of afterWrite.
std::optional<QString> Tf_asesorias::write(students::CatalogWrite w)
{
    switch (w) {
    case students::CatalogWrite::Add: {
        // Read once into a local, so the token is made from the same content that is inserted.
        const academics::tutoring::AdvisingFile a = advisingFile(*this);
        academics::tutoring::addAdvising(dm->q1, a, addToken(academics::tutoring::content(a)));
    }
        // Still part of the Add case: the braces above only limit the scope of the local file.
        return Edit2->text();
    case students::CatalogWrite::Change:
        academics::tutoring::changeAdvising(dm->q1, Edit6->text(), advisingFile(*this));
        return Edit2->text();
    case students::CatalogWrite::Delete:
        academics::tutoring::removeAdvising(dm->q1, Edit6->text());
        return Edit2->text();
    }
    // Reached only for a value outside the three cases, each of which returns.
    return std::nullopt;
}

// A new file leaves "Imprimir" as it was.
void Tf_asesorias::afterWrite(students::CatalogWrite w)
{
    // After a change or a deletion the loaded file is put away, and printing is closed with it.
    if (w != students::CatalogWrite::Add) return btnLimpiarClick();
    limpiar();
    nuevo();
}

// Prints what the screen holds, not the stored row, so edits not yet saved appear on paper too.
// The report has one detail row with the date and the three memos, under a title block with the
// student's data.
void Tf_asesorias::btnImprimirClick()
{
    if (!checks(false)) return;
    // The detail band below binds to these column names, so a name changed here has to change
    // there as well.
    auto row = std::make_shared<report::Table>(QStringList{"fecha", "seguimiento", "asunto", "observacion"});
    row->add({platform::shortDate(DateTimePicker1->date()), Memo1->toPlainText(), Memo2->toPlainText(),
              Memo3->toPlainText()});
    report::Layout l;
    const QString titleText = QStringLiteral("Reporte de Asesorías");
    l.name = titleText;
    l.page.orientation = QPageLayout::Landscape;
    l.rows = row;
    // Read after the orientation is set. It gives the title lines their width and the signature
    // column what is left to the right of 228.
    const double w = l.page.bodyWidth();
    // Each heading repeats the left edge and width of its detail item below, such as 27 and 65 for
    // the follow-up. Firma has no detail item, which leaves its space blank for signing.
    report::CommonHeader h = reports::commonHeader(sesion, titleText,
                                                   {{QStringLiteral("Fecha"), 0, 25},
                                                    {QStringLiteral("Seguimiento"), 27, 65},
                                                    {QStringLiteral("Asunto/Asignatura"), 94, 65},
                                                    {QStringLiteral("Observaciones Generales"), 161, 65},
                                                    {QStringLiteral("Firma"), 228, w - 228}});
    h.cycleLabel = QStringLiteral("Ciclo escolar:");
    reports::frame(l, h);
    const report::Font f = report::font(QStringLiteral("Arial"), 9);
    const report::Font b = report::font(QStringLiteral("Arial"), 9, true);
    const std::pair<QString, QString> lines[] = {
        {QStringLiteral("Nombre completo del alumno:"), Edit1->text()},
        {QStringLiteral("Grado y grupo :"), gradeGroupLabel->text()},
        {QStringLiteral("Nivel:"), lnivel->text()},
        {QStringLiteral("Clave Nubra:"), lclave->text()},
        {QStringLiteral("Maestra titular o tutor:"), Edit7->text()},
        {QStringLiteral("Problema:"), Edit4->text()},
        {QStringLiteral("Canalización:"), Edit5->text()},
    };
    double y = 0.5;
    int i = 0;
    for (const auto& [label, value] : lines) {
        // Each line keeps every letter (a whole name, a problem), on further lines when it must.
        l.title.text(QStringLiteral("t%1").arg(i++), QRectF(0, y, w, 4.5), label + u' ' + value, b).setWrap();
        y += 5;
    }
    // Seven lines in steps of 5 from 0.5 leave y at 35.5, so the block is 36.5 high. A line added
    // to the array makes it grow by itself.
    l.title.height = y + 1;
    l.detail.height = 5;
    // Memos longer than a page go on over pages, the date beside them on each.
    l.detail.repeatWhenSplit = true;
    l.detail.field(QStringLiteral("fecha"), QRectF(0, 0.5, 25, 4.5), QStringLiteral("fecha"), f);
    // The memo gets its content through field, which names the table column; the text argument
    // stays empty.
    l.detail.memo(QStringLiteral("seguimiento"), QRectF(27, 0.5, 65, 4.5), QString(), f).field =
        QStringLiteral("seguimiento");
    l.detail.memo(QStringLiteral("asunto"), QRectF(94, 0.5, 65, 4.5), QString(), f).field = QStringLiteral("asunto");
    l.detail.memo(QStringLiteral("observacion"), QRectF(161, 0.5, 65, 4.5), QString(), f).field =
        QStringLiteral("observacion");
    report::preview(report::layOut(l), report::Zoom::pageWidth(), this);
}

// Returns to a new file. Unlike the path after an add, it also closes printing, because the file
// that could be printed is gone from the screen.
void Tf_asesorias::btnLimpiarClick()
{
    limpiar();
    nuevo();
    btnImprimir->setEnabled(false);
}

void Tf_asesorias::btnSalirClick() { close(); }
