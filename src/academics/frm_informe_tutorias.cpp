/*
 * Edits and prints one monthly tutoring report for a tutor pair. The pair's id in id_tutores and
 * the month in Combomes together identify a report, so the user picks the pair, then the month,
 * and CombomesChange loads the stored text or leaves the sections empty. That lookup also decides
 * whether the report can be added, or changed and deleted. The class supplies checks() and write()
 * to its base students::CatalogScreen for those three actions. Section texts are tied to table
 * columns by their position in reportColumns(), an order shared by loading, saving and printing.
 * Printing reads the saved row, not the screen.
 */
#include "academics/frm_informe_tutorias.h"
#include "academics/attendance_rules.h"
#include "academics/frm_busqueda_maestros_de_tutorias.h"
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
#include "reportkit/report_form.h"
#include "reportkit/report_header.h"
#include "students/frm_busqueda_alumnos.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QSignalBlocker>
#include <QVBoxLayout>

Tf_informe_tutorias* f_informe_tutorias = nullptr;

namespace {

const QString kTutoringReportTitle = QStringLiteral("Tutorías");

// One row of the pages: its on-screen heading and its printed heading.
struct TutoringReportSection {
    const char* screen;
    const char* printed;
};
// The order is fixed by the column list: entry n owns columns 2n and 2n + 1, its text and its
// comments. Moving an entry without its columns would put headings over the wrong text. The
// strings hold accented letters and are read with fromUtf8.
const TutoringReportSection kPageSections[8] = {
    {"Altas (Nombre completo y clave Nubra)", "* Altas(nombre completo y clave Nubra).-"},
    {"Actividades Realizadas", "* Actividades realizadas.-"},
    {"Dificultades y problemas presentados", "* Dificultades y problemas presentados.-"},
    {"Asistencia a asesorías", "* Asistencia a Asesorias.-"},
    {"Asistencia al Depto. de Psicología", "* Asistencia al Depto de Psicología.-"},
    {"Propuestas de solución del tutor", "* Propuestas de solución del tutor.-"},
    {"Actividades alternas propuestas para el siguiente mes",
     "* Actividades alternas propuestas para el siguiente mes.-"},
    {"Observaciones generales", "* Observaciones Generales.-"},
};

} // namespace

const std::array<const char*, Tf_informe_tutorias::kSections>& Tf_informe_tutorias::columns()
{
    return academics::tutoring::reportColumns();
}

// The clear callback captures this while the base is being built, before the widgets exist, so it
// must not be called until the constructor has finished.
Tf_informe_tutorias::Tf_informe_tutorias(QWidget* parent)
    : students::CatalogScreen({.clear = [this] { btnLimpiarClick(); },
                               .added = {QStringLiteral("Guardado con Éxito"), kTutoringReportTitle},
                               .changed = {QStringLiteral("Actualizado con Éxito"), kTutoringReportTitle},
                               .deleted = {QStringLiteral("Registro Eliminado con Éxito"), kTutoringReportTitle},
                               .askDelete = {QStringLiteral("¿Desea Eliminar el Registro?"), kTutoringReportTitle},
                               .checksRights = false,
                               .clearOnNo = false},
                              parent)
{
    setObjectName(QStringLiteral("f_informe_tutorias"));
    setWindowTitle(QStringLiteral("Tutorías"));
    resize(820, 600);
    auto* v = titled(QStringLiteral("Informe de Tutorías"));

    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("Tutor"), this), 0, 0);
    ttutor = ui::lineEdit(this, "ttutor");
    ttutor->setMaxLength(200);
    ui::writesNoColumn(ttutor); // the tutor pair is picked; its id is written
    g->addWidget(ttutor, 0, 1);
    bbuscar = ui::button(this, "bbuscar", QStringLiteral("..."));
    g->addWidget(bbuscar, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Ciclo Escolar:"), this), 0, 3);
    lciclo_escolar = new QLabel(this);
    lciclo_escolar->setObjectName(QStringLiteral("lciclo_escolar"));
    g->addWidget(lciclo_escolar, 0, 4);
    g->addWidget(new QLabel(QStringLiteral("Mes:"), this), 1, 0);
    Combomes = ui::promptList(this, "Combomes");
    Combomes->addItems(academics::attendance::months());
    g->addWidget(Combomes, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Asesor: "), this), 1, 3);
    lasesor = new QLabel(this);
    lasesor->setObjectName(QStringLiteral("lasesor"));
    g->addWidget(lasesor, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("Num. de Alumnos"), this), 2, 0);
    tnum_alumnos = ui::lineEdit(this, "tnum_alumnos");
    ui::digitsOnly(tnum_alumnos);
    ui::fitColumn(tnum_alumnos, QStringLiteral("informe_tutorias"), QStringLiteral("num_alumnos"));
    g->addWidget(tnum_alumnos, 2, 1);
    v->addLayout(g);

    Pager = new QTabWidget(this);
    Pager->setObjectName(QStringLiteral("Pager"));
    for (int p = 0; p < 4; ++p) {
        auto* currentPage = new QWidget(Pager);
        auto* pg = new QGridLayout(currentPage);
        pg->addWidget(new QLabel(QStringLiteral("ASPECTOS"), currentPage), 0, 0);
        pg->addWidget(new QLabel(QStringLiteral("COMENTARIOS"), currentPage), 0, 1);
        for (int s = 0; s < 2; ++s) {
            // Two rows per page over four pages cover the eight entries of kPageSections: page
            // index 2 with s = 1 gives row 5.
            const int row = 2 * p + s;
            QString titleText = QString::fromUtf8(kPageSections[row].screen);
            // Only the first section gets the F1 hint, as only its editor has the student search.
            if (row == 0) titleText += QStringLiteral("    F1=BUSCA ALUMNO");
            pg->addWidget(new QLabel(titleText, currentPage), 1 + 2 * s, 0, 1, 2);
            for (int k = 0; k < 2; ++k) {
                auto* m = new QPlainTextEdit(currentPage);
                // The even index is the section's text and the odd one its comments. Row 5 with k
                // = 1 gives index 11, shown as Memo12 and stored in column 11 of reportColumns().
                const int i = 2 * row + k;
                m->setObjectName(QStringLiteral("Memo%1").arg(i + 1));
                sections[size_t(i)] = m;
                ui::fitColumn(m, QStringLiteral("informe_tutorias"),
                              QLatin1String(academics::tutoring::reportColumns()[size_t(i)]));
                // Headings take grid rows 1 and 3 and the editors rows 2 and 4, below the captions
                // in row 0.
                pg->addWidget(m, 2 + 2 * s, k);
            }
        }
        Pager->addTab(currentPage, QStringLiteral("Página %1").arg(p + 1));
    }
    // A second name for the first editor, not a separate widget; loading and clearing reach it
    // through sections.
    Memo1 = sections[0];
    Memo1->installEventFilter(this);
    // The event filter sees only key presses, so the context menu's paste and dropped text are
    // shut off separately.
    Memo1->setContextMenuPolicy(Qt::NoContextMenu);
    Memo1->setAcceptDrops(false);
    v->addWidget(Pager, 1);

    v->addLayout(ui::buttonRow(this, {{&btnAltas, "btnAltas", QStringLiteral("Altas")},
                                      {&btnActualizar, "btnActualizar", QStringLiteral("Actualizar")},
                                      {&btnBajas, "btnBajas", QStringLiteral("Bajas")},
                                      {&btnLimpiar, "btnLimpiar", QStringLiteral("Limpiar")},
                                      {&bimprimir, "bimprimir", QStringLiteral("Imprimir")},
                                      {&btnSalir, "btnSalir", QStringLiteral("Salir")}}));

    ui::connect(bbuscar, &QPushButton::clicked, this, &Tf_informe_tutorias::bbuscarClick);
    // Qt emits activated only when the user picks an entry, so setting the month from code does
    // not start a lookup.
    ui::connect(Combomes, &QComboBox::activated, this, &Tf_informe_tutorias::CombomesChange);
    ui::connect(Memo1, &QPlainTextEdit::textChanged, this, &Tf_informe_tutorias::Memo1Change);
    // The add, change and delete buttons have no connect of their own in this constructor. The
    // call comes after buttonRow, which fills their pointers.
    connectFlowButtons();
    ui::connect(bimprimir, &QPushButton::clicked, this, &Tf_informe_tutorias::bimprimirClick);
    ui::connect(btnLimpiar, &QPushButton::clicked, this, &Tf_informe_tutorias::btnLimpiarClick);
    ui::connect(btnSalir, &QPushButton::clicked, this, &Tf_informe_tutorias::btnSalirClick);
}

// The "Altas" section takes students through F1 only: keys that type a
// character are dropped, the others (Delete, arrows) keep working.
bool Tf_informe_tutorias::eventFilter(QObject* o, QEvent* e)
{
    return ui::guarded(
        [&] {
            if (o == Memo1 && e->type() == QEvent::KeyPress) {
                auto* k = static_cast<QKeyEvent*>(e);
                if (k->key() == Qt::Key_F1) {
                    Memo1F1();
                    // Returning true ends the event here, so the editor never receives the F1 key.
                    return true;
                }
                // Qt gives a key press a text when it produces a character; such a press is
                // swallowed. The other keys go on to the base filter.
                if (!k->text().isEmpty()) return true;
            }
            return QDialog::eventFilter(o, e);
        },
        true);
}

void Tf_informe_tutorias::FormShow() { btnLimpiarClick(); }

void Tf_informe_tutorias::bbuscarClick()
{
    // Holds this value only while the picker is open and is emptied as soon as it closes.
    modulo = QStringLiteral("informe_tutorias");
    ui::showModal(*f_busqueda_maestros_de_tutorias);
    modulo.clear();
    // Closing the picker without a choice keeps the earlier id, and the labels are then read again
    // for that same pair.
    if (f_busqueda_maestros_de_tutorias->choice) id_tutores = f_busqueda_maestros_de_tutorias->chosenId();
    // No pair has been picked so far, so there is nothing to look up.
    if (id_tutores.isEmpty()) return;
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT ciclo_escolar, asesor, tutor FROM maestros_tutorias WHERE idtutorias = :id"));
    q.param(":id", id_tutores).open();
    if (!q.eof()) {
        lciclo_escolar->setText(q.field("ciclo_escolar").str());
        lasesor->setText(q.field("asesor").str());
        ttutor->setText(q.field("tutor").str());
    }
    q.close();
}

void Tf_informe_tutorias::CombomesChange()
{
    db::Query& q = dm->q1;
    QStringList cols;
    // The columns are taken from the same list that names the editors, so each value below can be
    // read by its index. The prefix i. ties them to the report table in the join.
    for (const char* c : columns()) cols << QStringLiteral("i.") + QLatin1String(c);
    q.sql(QStringLiteral("SELECT %1 FROM informe_tutorias i JOIN maestros_tutorias m ON m.idtutorias = i.idtutorias "
                         "WHERE i.idtutorias = :id AND i.mes = :mes")
              .arg(cols.join(QStringLiteral(", "))));
    q.param(":id", id_tutores).param(":mes", Combomes->currentText()).open();
    // Decides both what the editors show and which buttons are enabled. The query stays open until
    // the loop has read its columns; filling Memo1 calls Memo1Change in between, which does not
    // touch the query.
    const bool any = !q.eof();
    // A NULL column shows as an empty section, never the previous month's text.
    for (int i = 0; i < kSections; ++i)
        sections[size_t(i)]->setPlainText(any ? q.field(QLatin1String(columns()[size_t(i)])).str() : QString());
    q.close();
    // A stored report can be changed or deleted but not added again; with none stored, adding is
    // the only choice.
    btnAltas->setEnabled(!any);
    btnActualizar->setEnabled(any);
    btnBajas->setEnabled(any);
}

void Tf_informe_tutorias::Memo1Change()
{
    // Each line of the first section is one student, so the count is the number of text blocks. An
    // empty document still has one block, hence the separate test for 0. Two students on two lines
    // give 2. Loading a report sets the count this way too, as the lookup does not select
    // num_alumnos.
    tnum_alumnos->setText(QString::number(Memo1->toPlainText().isEmpty() ? 0 : Memo1->blockCount()));
}

void Tf_informe_tutorias::Memo1F1()
{
    const QString m = core::busca_alumno();
    // Leaving the search or returning no student keeps the section and its count as they were.
    if (f_busqueda_alumnos->salir || m.isEmpty()) return;
    const QString name = core::nombre_alumno(m);
    // A cursor of its own, moved to the end, so the new student is appended wherever the visible
    // caret stands.
    QTextCursor c(Memo1->document());
    c.movePosition(QTextCursor::End);
    // The line break goes before an entry, not after it. A trailing break would add an empty
    // block, which Memo1Change would count as another student.
    c.insertText(Memo1->toPlainText().isEmpty() ? m + QStringLiteral(", ") + name
                                                : QStringLiteral("\n") + m + QStringLiteral(",  ") + name);
}

// Stops at the first missing item with a message and a focus change. The flag passed in is
// ignored, so the same items are required whichever action asks.
bool Tf_informe_tutorias::checks(bool)
{
    auto missing = [](const QString& messageText, QWidget* focus) {
        ui::error(messageText, kTutoringReportTitle);
        focus->setFocus();
        return false;
    };
    if (ttutor->text().trimmed().isEmpty()) return missing(QStringLiteral("El tutor no puede estar vacío"), ttutor);
    if (lasesor->text().trimmed().isEmpty()) return missing(QStringLiteral("El asesor no puede estar vacío"), ttutor);
    // The list has index -1 until a month is picked, and btnLimpiarClick puts it back there.
    if (Combomes->currentIndex() < 0) return missing(QStringLiteral("El mes no puede estar vacío"), Combomes);
    if (Memo1->toPlainText().trimmed().isEmpty())
        return missing(QStringLiteral("Las altas no pueden estar vacias"), ttutor);
    return true;
}

// Gathers the report from the screen for adding and changing. Section i goes to slot i, the same
// position CombomesChange loads it from.
academics::tutoring::MonthlyReport Tf_informe_tutorias::monthlyReport() const
{
    academics::tutoring::MonthlyReport r{id_tutores, Combomes->currentText(), tnum_alumnos->text(), {}};
    for (int i = 0; i < kSections; ++i) r.sections[size_t(i)] = sections[size_t(i)]->toPlainText();
    return r;
}

// Carries out one action on dm->q1. The month's text is returned when the action went through, and
// nullopt when the add was refused.
std::optional<QString> Tf_informe_tutorias::write(students::CatalogWrite w)
{
    switch (w) {
    case students::CatalogWrite::Add:
        // A false result means this pair already has a report for the month; the message is shown
        // here and the screen keeps its text.
        if (!academics::tutoring::addMonthlyReport(dm->q1, monthlyReport())) {
            ui::error(QStringLiteral("La asesoria del mes seleccionado ya fue registrada"), kTutoringReportTitle);
            return std::nullopt;
        }
        return Combomes->currentText();
    case students::CatalogWrite::Change:
        academics::tutoring::changeMonthlyReport(dm->q1, monthlyReport());
        return Combomes->currentText();
    case students::CatalogWrite::Delete:
        // A delete needs only the pair and the month, so no section text is collected.
        academics::tutoring::removeMonthlyReport(dm->q1, id_tutores, Combomes->currentText());
        return Combomes->currentText();
    }
    // Each case above returns, so this is reached only by a value that has no case.
    return std::nullopt;
}

void Tf_informe_tutorias::bimprimirClick()
{
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT i.*, m.tutor, m.asesor, m.ciclo_escolar FROM informe_tutorias i "
                         "JOIN maestros_tutorias m ON m.idtutorias = i.idtutorias "
                         "WHERE i.idtutorias = :id AND i.mes = :mes"));
    // With no month picked an empty one is bound, and a search without a match ends in the no-data
    // message below.
    q.param(":id", id_tutores).param(":mes", Combomes->currentIndex() < 0 ? QString() : Combomes->currentText());
    q.open();
    if (q.eof()) {
        q.close();
        ui::error(reports::kNoData, reports::kAttention);
        return;
    }
    // Reads from the open row of q, so its last use must come before q.close().
    auto field = [&q](const char* c) { return q.field(QLatin1String(c)).str(); };
    // One printed line per row, so a long report flows over pages.
    auto lines = std::make_shared<report::Table>(QStringList{QStringLiteral("linea")});
    for (int s = 0; s < 8; ++s) {
        // Builds the section as heading, text, the word COMENTARIOS and the comments. The first
        // section has an extra blank line before its comments, and a blank line follows every
        // section but the last.
        QStringList chunk{QString::fromUtf8(kPageSections[s].printed), field(columns()[size_t(2 * s)])};
        if (s == 0) chunk << QString();
        chunk << QStringLiteral("COMENTARIOS") << field(columns()[size_t(2 * s + 1)]);
        if (s < 7) chunk << QString();
        // Stored text is cut at its line breaks. A first section with two students and a one-line
        // comment gives seven rows: heading, two students, blank, COMENTARIOS, comment, blank. An
        // empty column still gives one blank row, because split returns one empty part.
        for (const QString& part : chunk)
            for (const QString& l : part.split(QLatin1Char('\n'))) lines->add({l});
    }
    report::Layout l;
    const QString titleText = QStringLiteral("INFORME MENSUAL DE TUTORÍA");
    l.name = titleText;
    l.rows = lines;
    report::CommonHeader h = reports::schoolHeader(sesion, titleText, {});
    // The school year comes from the tutor pair's row, so a report is printed under the year it
    // belongs to.
    h.cycle = field("ciclo_escolar");
    h.rightLogo = QImage();
    reports::frame(l, h, QString());
    const report::Font f = report::font(QStringLiteral("Arial"), 9);
    const report::Font boldFont = report::font(QStringLiteral("Arial"), 9, true);
    // Room for two lines of 4.5 that start at 0.5 and 5.5; the second ends at 10.
    l.title.height = 11;
    // Each title line is split in half: month and number of students above, tutor and adviser
    // below.
    const double w = l.page.bodyWidth();
    l.title.text(QStringLiteral("mes"), QRectF(0, 0.5, w / 2, 4.5), QStringLiteral("Mes: ") + field("mes"), boldFont);
    l.title.text(QStringLiteral("num_alumnos"), QRectF(w / 2, 0.5, w / 2, 4.5),
                 QStringLiteral("Num. alumnos: ") + field("num_alumnos"), boldFont);
    l.title.text(QStringLiteral("tutor"), QRectF(0, 5.5, w / 2, 4.5), QStringLiteral("Tutor: ") + field("tutor"),
                 boldFont);
    l.title.text(QStringLiteral("asesor"), QRectF(w / 2, 5.5, w / 2, 4.5), QStringLiteral("Asesor: ") + field("asesor"),
                 boldFont);
    l.detail.height = 4.5;
    l.detail.field(QStringLiteral("linea"), QRectF(0, 0, w, 4.5), QStringLiteral("linea"), f).setStretch(true).kind =
        report::ItemKind::Memo;
    // The pages are complete before the query is closed, and the preview then works on the
    // finished document.
    const report::Document doc = report::layOut(l);
    q.close();
    report::preview(doc, report::Zoom::percentOf(100), this);
}

void Tf_informe_tutorias::btnLimpiarClick()
{
    // Removing the text of Memo1 also sets the number of students to 0 through Memo1Change, so
    // that field is not cleared here.
    for (QPlainTextEdit* m : sections) m->clear();
    ttutor->clear();
    // Has to be emptied along with the tutor's name. An id left behind would let the next month
    // lookup load a report for a tutor who is no longer shown.
    id_tutores.clear();
    lciclo_escolar->clear();
    lasesor->clear();
    {
        const QSignalBlocker block(Combomes);
        // Leaves no month selected; checks() and bimprimirClick both treat a negative index as
        // none.
        Combomes->setCurrentIndex(-1);
    }
    Pager->setCurrentIndex(0);
    // With no report loaded only adding is offered, the same state CombomesChange sets when it
    // finds no row.
    btnActualizar->setEnabled(false);
    btnBajas->setEnabled(false);
    btnAltas->setEnabled(true);
    ttutor->setFocus();
}

void Tf_informe_tutorias::btnSalirClick() { close(); }
