/*
 * Shows a student's statement of account on one page and the cafeteria months on another, and
 * saves or prints them. Callers put the matricula in matricula_alumno and call consulta_alumno,
 * which fills both headers and then runs generar_edocuenta and genera_comedor. Charges not yet
 * stored wait in cargos_ and cafeteria_ beside the matricula they were made for, and the saves
 * compare it with the edit. Stored movements are read page by page through StatementPages. Several
 * methods share dm->q1, so each copies what it needs and closes the query before calling another.
 */
#include "billing/frm_movimientos_estado_de_cuenta.h"
#include "billing/surcharges.h"
#include "core/conexiones.h"
#include "core/ledger_rules.h"
#include "core/lookups.h"
#include "core/permissions.h"
#include "core/sesion.h"
#include "platform/report/engine.h"
#include "platform/report/query_rows.h"
#include "platform/report/render.h"
#include "platform/ui/builders.h"
#include "platform/ui/fit.h"
#include "platform/ui/focus.h"
#include "platform/ui/grid_pages.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "platform/ui/modal.h"
#include "reportkit/report_formats.h"
#include "reportkit/report_header.h"
#include "students/frm_alumnos.h"
#include "students/frm_busqueda_alumnos.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <memory>
#include <tuple>

Tf_movimientos_estado_de_cuenta* f_movimientos_estado_de_cuenta = nullptr;

namespace {

const QString kStatementMovementsTitle = QStringLiteral("Estado de Cuenta");
// Value of f_alumnos->modulo that tells FormShow the dialog was opened from the student screen,
// with a student already chosen there.
const QString kAskStatement = QStringLiteral("genera_edo_cuenta");
// Text of the re-enrolment list that stands for no choice; FormShow compares against it.
const QString kNoCycle = QStringLiteral("Selecciona un ciclo");

// The order is shared by the headings in statementGrid, the cell lists given to putRow and the
// cells StatementPages builds, all of which go by position. The amount columns from kChargeColumn
// to kAppliedColumn have to stay side by side, since a loop over that range aligns them.
enum StatementMovementsColumn {
    kHiddenColumn = 0,
    kReferenceColumn,
    kStatementDescriptionColumn,
    kStatementDateColumn,
    kChargeColumn,
    kCreditColumn,
    kStatementBalanceColumn,
    kAppliedColumn,
    kReceiptColumn,
    kStatementMovementsColumnCount
};

ui::Grid* statementGrid(QWidget* parent, const char* name)
{
    auto* grid = new ui::Grid(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setCols(kStatementMovementsColumnCount);
    grid->setHeaders({QString(), QStringLiteral("Referencia"), QStringLiteral("Descripción"),
                      QStringLiteral("Fecha de pago"), QStringLiteral("Cargo"), QStringLiteral("Abono"),
                      QStringLiteral("Saldo"), QStringLiteral("Saldo Aplicado"), QStringLiteral("Recibo")});
    grid->hideCol(kHiddenColumn);
    // Runs over columns 4 to 7: charge, credit, balance and applied balance.
    for (int c = kChargeColumn; c <= kAppliedColumn; ++c) grid->setColAlign(c, Qt::AlignRight | Qt::AlignVCenter);
    ui::fitColumns(*grid, kStatementDescriptionColumn);
    return grid;
}

// One grid row of the statement.
void putRow(ui::Grid* grid, int row, const QStringList& cells)
{
    for (int c = 0; c < cells.size(); ++c) grid->setCell(c, row, cells[c]);
}

// The caption, the cycle list, the matricula edit with its search button, and
// the name and grade panels of one page.
struct StatementMovementsHeader {
    QComboBox* ciclo;
    QLineEdit* matricula;
    QPushButton* search;
    QLabel* alumno;
    QLabel* grado;
};

StatementMovementsHeader statementMovementsHeader(QWidget* page, QGridLayout* grid, const char* cycle,
                                                  const char* enrolment, const char* search, const char* student,
                                                  const char* grade)
{
    StatementMovementsHeader c;
    c.ciclo = new QComboBox(page);
    c.ciclo->setObjectName(QLatin1String(cycle));
    // The user cannot change the cycle here; selectCycle sets it, from the system configuration or
    // from the student screen.
    c.ciclo->setEnabled(false);
    c.matricula = new QLineEdit(page);
    c.matricula->setObjectName(QLatin1String(enrolment));
    ui::digitsOnly(c.matricula);
    c.search = ui::button(page, search, QStringLiteral("..."), true);
    c.search->setToolTip(QStringLiteral("Buscar Alumnos"));
    c.alumno = ui::panelLabel(page, student);
    c.grado = ui::panelLabel(page, grade);
    grid->addWidget(new QLabel(QStringLiteral("Ciclo Escolar"), page), 0, 0);
    grid->addWidget(c.ciclo, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Matrícula"), page), 1, 0);
    auto* m = new QHBoxLayout;
    m->addWidget(c.matricula);
    m->addWidget(c.search);
    grid->addLayout(m, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Alumno"), page), 2, 0);
    // The name takes columns 1 to 3. Rows 0 and 1 use just the first two columns, which leaves
    // room at their right for the scholarship controls of the first page.
    grid->addWidget(c.alumno, 2, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Grado"), page), 3, 0);
    grid->addWidget(c.grado, 3, 1, 1, 3);
    return c;
}

// The totals panel: "$" charged, paid and balance.
QHBoxLayout* totalsPanel(QWidget* page, QLabel** cargo, QLabel** payment, QLabel** balance, const char* nc,
                         const char* na, const char* ns)
{
    // Each total under the title of the column it sums.
    auto* h = new QHBoxLayout;
    h->addStretch();
    // Each tuple ties the caller's label pointer to its object name and title; the new label is
    // handed back through *p, so the caller's members are set once this loop ends.
    for (auto [p, n, titleText] :
         {std::tuple{cargo, nc, "Cargo"}, std::tuple{payment, na, "Abono"}, std::tuple{balance, ns, "Saldo"}}) {
        auto* col = new QGridLayout;
        auto* t = new QLabel(QString::fromLatin1(titleText), page);
        t->setAlignment(Qt::AlignRight | Qt::AlignBottom);
        col->addWidget(t, 0, 1);
        *p = ui::panelLabel(page, n);
        (*p)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        col->addWidget(new QLabel(QStringLiteral("$"), page), 1, 0);
        col->addWidget(*p, 1, 1);
        h->addLayout(col);
    }
    return h;
}

struct Buttons {
    QPushButton *guardar, *refresh, *salir, *limpiar, *nuevo, *print;
};

// The names are taken in the order save, refresh, exit, clear, new, print, which is not the order
// of the buttons on the screen. The name arrays in the constructor must follow it, or a button
// gets another one's object name.
QHBoxLayout* buttons(QWidget* page, Buttons* b, const char* const names[6])
{
    auto* h = new QHBoxLayout;
    b->guardar = ui::button(page, names[0], QStringLiteral("Guardar"), true);
    b->refresh = ui::button(page, names[1], QStringLiteral("Actualizar"), true);
    b->salir = ui::button(page, names[2], QStringLiteral("Salir"), true);
    b->limpiar = ui::button(page, names[3], QStringLiteral("Limpiar"), true);
    b->nuevo = ui::button(page, names[4], QStringLiteral("Nuevo"), true);
    b->print = ui::button(page, names[5], QStringLiteral("Imprimir"), true);
    h->addStretch();
    for (QPushButton* p : {b->nuevo, b->guardar, b->refresh, b->limpiar, b->print, b->salir}) h->addWidget(p);
    return h;
}

// apellidop, apellidom and nombres joined by single blanks (an empty part adds none).
QString statementMovementsFullName(const QString& p, const QString& m, const QString& n)
{
    // A part made of blanks counts as empty and the others are trimmed: "A", " " and "B " give "A
    // B".
    QStringList parts;
    for (const QString& s : {p, m, n})
        if (!s.trimmed().isEmpty()) parts << s.trimmed();
    return parts.join(QLatin1Char(' '));
}

} // namespace

// Builds both pages from the same helpers, which return their widgets in small structs that are
// then copied to the members. No data is read here; that waits for FormShow, so the dialog can be
// created before there is a student to show.
Tf_movimientos_estado_de_cuenta::Tf_movimientos_estado_de_cuenta(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_movimientos_estado_de_cuenta"));
    setWindowTitle(kStatementMovementsTitle);
    auto* v = new QVBoxLayout(this);
    lblTitulo = new QLabel(QStringLiteral("Genera Estado de cuenta"), this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    QFont f = lblTitulo->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    lblTitulo->setFont(f);
    v->addWidget(lblTitulo);

    auto* top = new QHBoxLayout;
    bInscripcion = ui::button(this, "bInscripcion", QStringLiteral("Inscripción"), true);
    bReinscripcion = ui::button(this, "bReinscripcion", QStringLiteral("Reinscripción"), true);
    bAlumnos = ui::button(this, "bAlumnos", QStringLiteral("Alumnos"), true);
    bBajasAlum = ui::button(this, "bBajasAlum", QStringLiteral("Bajas Alum."), true);
    bCambiaCiclo = ui::button(this, "bCambiaCiclo", QStringLiteral("Cambia Ciclo Escolar"), true);
    for (QPushButton* b : {bInscripcion, bReinscripcion, bAlumnos, bBajasAlum, bCambiaCiclo}) top->addWidget(b);
    top->addStretch();
    v->addLayout(top);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    v->addWidget(PageControl1, 1);

    // Page "Estado de Cuenta".
    auto* p1 = new QWidget;
    p1->setObjectName(QStringLiteral("TabEstadoCuenta"));
    auto* v1 = new QVBoxLayout(p1);
    auto* h1 = new QGridLayout;
    const StatementMovementsHeader c1 =
        statementMovementsHeader(p1, h1, "Combociclo_escolar", "tmatricula", "bbuscar_alumno", "palumno", "pgrado");
    Combociclo_escolar = c1.ciclo;
    tmatricula = c1.matricula;
    ui::writesNoColumn(tmatricula);
    bbuscar_alumno = c1.search;
    palumno = c1.alumno;
    pgrado = c1.grado;
    lbeca_colegio = new QLabel(QStringLiteral("Beca Colegio"), p1);
    lbeca_colegio->setObjectName(QStringLiteral("lbeca_colegio"));
    pbeca_colegio = ui::panelLabel(p1, "pbeca_colegio");
    Checkbeca_inscripcion = new QCheckBox(QStringLiteral("Beca Inscripción"), p1);
    Checkbeca_inscripcion->setObjectName(QStringLiteral("Checkbeca_inscripcion"));
    h1->addWidget(lbeca_colegio, 0, 2);
    h1->addWidget(pbeca_colegio, 0, 3);
    h1->addWidget(Checkbeca_inscripcion, 1, 3);
    v1->addLayout(h1);
    g = statementGrid(p1, "g");
    v1->addWidget(g, 1);
    v1->addLayout(totalsPanel(p1, &Pcargo, &Pabono, &Psaldo, "Pcargo", "Pabono", "Psaldo"));
    Buttons b1{};
    static const char* const n1[6] = {"bguardar", "bactualizar", "bsalir", "blimpiar", "bnuevo", "bimprimir"};
    v1->addLayout(buttons(p1, &b1, n1));
    bguardar = b1.guardar;
    bactualizar = b1.refresh;
    bsalir = b1.salir;
    blimpiar = b1.limpiar;
    bnuevo = b1.nuevo;
    bimprimir = b1.print;
    PageControl1->addTab(p1, QStringLiteral("Estado de Cuenta"));

    // Page "Genera Comedor".
    auto* p2 = new QWidget;
    p2->setObjectName(QStringLiteral("TabComedor"));
    auto* v2 = new QVBoxLayout(p2);
    auto* h2 = new QGridLayout;
    const StatementMovementsHeader c2 = statementMovementsHeader(p2, h2, "combociclo_escolar2", "tmatricula2",
                                                                 "bbuscar_alumno2", "palumno2", "pgrado2");
    combociclo_escolar2 = c2.ciclo;
    tmatricula2 = c2.matricula;
    ui::writesNoColumn(tmatricula2);
    bbuscar_alumno2 = c2.search;
    palumno2 = c2.alumno;
    pgrado2 = c2.grado;
    v2->addLayout(h2);
    gcomedor = statementGrid(p2, "gcomedor");
    v2->addWidget(gcomedor, 1);
    v2->addLayout(totalsPanel(p2, &pcargo2, &pabono2, &psaldo2, "pcargo2", "pabono2", "psaldo2"));
    Buttons b2{};
    static const char* const n2[6] = {"bguardar2", "bactualizar2", "bsalir2", "blimpiar2", "bnuevo2", "bimprimir2"};
    v2->addLayout(buttons(p2, &b2, n2));
    bguardar2 = b2.guardar;
    bactualizar2 = b2.refresh;
    bsalir2 = b2.salir;
    blimpiar2 = b2.limpiar;
    bnuevo2 = b2.nuevo;
    bimprimir2 = b2.print;
    PageControl1->addTab(p2, QStringLiteral("Genera Comedor"));

    // None of these can be used before a student is loaded; Limpiar puts them back in the same
    // state.
    for (QPushButton* b : {bReinscripcion, bBajasAlum, bCambiaCiclo, bactualizar, bactualizar2}) b->setEnabled(false);

    ui::connect(bAlumnos, &QPushButton::clicked, this, &Tf_movimientos_estado_de_cuenta::bAlumnosClick);
    ui::connect(bBajasAlum, &QPushButton::clicked, this, &Tf_movimientos_estado_de_cuenta::bAlumnosClick);
    ui::connect(bCambiaCiclo, &QPushButton::clicked, this, &Tf_movimientos_estado_de_cuenta::bAlumnosClick);
    ui::connect(bguardar, &QPushButton::clicked, this, &Tf_movimientos_estado_de_cuenta::bguardarClick);
    ui::connect(bguardar2, &QPushButton::clicked, this, &Tf_movimientos_estado_de_cuenta::bguardar2Click);
    // Print, exit, clear and search have one handler each for both pages.
    for (QPushButton* b : {bimprimir, bimprimir2})
        ui::connect(b, &QPushButton::clicked, this, &Tf_movimientos_estado_de_cuenta::bimprimirClick);
    for (QPushButton* b : {bsalir, bsalir2})
        ui::connect(b, &QPushButton::clicked, this, &Tf_movimientos_estado_de_cuenta::bsalirClick);
    for (QPushButton* b : {blimpiar, blimpiar2})
        ui::connect(b, &QPushButton::clicked, this, &Tf_movimientos_estado_de_cuenta::Limpiar);
    for (QPushButton* b : {bbuscar_alumno, bbuscar_alumno2})
        ui::connect(b, &QPushButton::clicked, this, &Tf_movimientos_estado_de_cuenta::bbuscar_alumnoClick);
    // Both edits pass their keys through eventFilter, where Enter loads the student.
    tmatricula->installEventFilter(this);
    tmatricula2->installEventFilter(this);
    resize(1040, 680);
}

void Tf_movimientos_estado_de_cuenta::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        // FormShow begins by clearing the screen, so a show that comes from the window system,
        // such as a restore after minimizing, must not run it or the loaded student would be lost.
        if (!e->spontaneous()) FormShow();
    });
}

// Enter in either matricula edit loads that student. The key is used up by returning true; passed
// on, it could also press one of the dialog's buttons.
bool Tf_movimientos_estado_de_cuenta::eventFilter(QObject* o, QEvent* e)
{
    return ui::guarded(
        [&] {
            if ((o == tmatricula || o == tmatricula2) && e->type() == QEvent::KeyPress) {
                const int key = static_cast<QKeyEvent*>(e)->key();
                if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                    // Read from the edit that received the key, so the same code serves both
                    // pages.
                    matricula_alumno = static_cast<QLineEdit*>(o)->text();
                    consulta_alumno();
                    return true;
                }
            }
            return QDialog::eventFilter(o, e);
        },
        true);
}

// reject(), Escape and the window's close button all arrive here in a QDialog, which makes this
// the one place where closing can be refused. Leaving without calling the base method keeps the
// dialog open.
void Tf_movimientos_estado_de_cuenta::done(int r)
{
    ui::guarded([&] {
        if (!canClose()) return;
        QDialog::done(r);
    });
}

// ---- Showing and clearing ----

void Tf_movimientos_estado_de_cuenta::FormShow()
{
    // Has to be set before Limpiar, which uses it to decide whether bAlumnos is enabled. f_alumnos
    // may still be null, and that counts as not coming from the student screen.
    fromStudents_ = f_alumnos && f_alumnos->modulo == kAskStatement;
    Limpiar();
    g->hideCol(kHiddenColumn);
    gcomedor->hideCol(kHiddenColumn);
    QStringList cycles;
    db::Query& q4 = dm->q4;
    q4.sql(QStringLiteral("SELECT ciclo FROM cat_ciclos")).open();
    for (; !q4.eof(); q4.next()) cycles << q4.field("ciclo").str();
    q4.close();
    for (QComboBox* c : {Combociclo_escolar, combociclo_escolar2}) {
        // Blocked while the list is rebuilt, since clearing and filling a combo box emits index
        // changes for a cycle nobody chose.
        const QSignalBlocker b(c);
        c->clear();
        c->addItems(cycles);
    }
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT ciclo FROM configuracion_sistema LIMIT 1")).open();
    // Without a configuration row the text is empty, and selectCycle then normally finds no match
    // and leaves the lists unselected.
    const QString actual = q.eof() ? QString() : q.field("ciclo").str();
    q.close();
    selectCycle(actual);

    if (!fromStudents_) return;
    // Comes after Limpiar, which sets these buttons itself. bAlumnos would open the student screen
    // again on top of the dialog that was started from it.
    for (QPushButton* b : {bAlumnos, bBajasAlum, bCambiaCiclo, bReinscripcion}) b->setEnabled(false);
    {
        const QSignalBlocker b(tmatricula);
        tmatricula->setText(f_alumnos->tmatricula->text());
    }
    const QString reinscripcion = f_alumnos->Combociclo_reinscripcion->currentText();
    // A cycle chosen for re-enrolment comes first. If that list is empty or still shows kNoCycle,
    // the student's enrolment cycle is used, and either one replaces the configured cycle selected
    // above. This must be done before consulta_alumno, because the charges depend on the cycle.
    selectCycle(reinscripcion != kNoCycle && !reinscripcion.isEmpty() ? reinscripcion
                                                                      : f_alumnos->Combociclo_escolar->currentText());
    // consulta_alumno reads matricula_alumno, not the edit, so the text has to be copied first.
    matricula_alumno = tmatricula->text();
    consulta_alumno();
}

// Keeps the two cycle lists on the same cycle without raising their signals. A cycle that is not
// in the list gives index -1, which leaves both lists with nothing selected.
void Tf_movimientos_estado_de_cuenta::selectCycle(const QString& cycle)
{
    for (QComboBox* c : {Combociclo_escolar, combociclo_escolar2}) {
        const QSignalBlocker b(c);
        c->setCurrentIndex(c->findText(cycle));
    }
}

// Leaves one empty row below the heading. canClose reads the description in that first row to tell
// whether there is anything on the page.
void Tf_movimientos_estado_de_cuenta::clearGrid(ui::Grid* grid)
{
    grid->clearRows();
    grid->setRows(grid->fixedRows() + 1);
}

// Blanks the totals of both pages, so whatever fills the second page's totals has to run after it.
void Tf_movimientos_estado_de_cuenta::clearTotals()
{
    for (QLabel* l : {Pcargo, Pabono, Psaldo, pcargo2, pabono2, psaldo2}) l->clear();
}

// Writes the totals of the first page; genera_comedor sets those of the cafeteria page itself.
void Tf_movimientos_estado_de_cuenta::showTotals(platform::Money cargo, platform::Money payment,
                                                 platform::Money balance)
{
    Pcargo->setText(cargo.format());
    Pabono->setText(payment.format());
    Psaldo->setText(balance.format());
}

// Returns the dialog to its state before a student is loaded. The pending charges and their owners
// go together with what is on the screen, so a save pressed afterwards finds nothing held over
// from the previous student.
void Tf_movimientos_estado_de_cuenta::Limpiar()
{
    for (QLineEdit* e : {tmatricula, tmatricula2}) {
        const QSignalBlocker b(e);
        e->clear();
    }
    for (QLabel* l : {palumno, palumno2, pgrado, pgrado2, pbeca_colegio}) l->clear();
    matricula_alumno.clear();
    cargos_.clear();
    cargosDe_.clear();
    cafeteria_.clear();
    cafeteriaOf_.clear();
    clearGrid(g);
    clearGrid(gcomedor);
    clearTotals();
    lbeca_colegio->hide();
    pbeca_colegio->hide();
    Checkbeca_inscripcion->setChecked(false);
    PageControl1->setCurrentIndex(pEstadoCuenta);
    // The cafeteria page may have been disabled for the last student by genera_comedor, so it is
    // opened again for the next one.
    PageControl1->setTabEnabled(pComedor, true);
    tmatricula->setFocus();
    bguardar->setEnabled(true);
    bguardar2->setEnabled(true);
    // Printing waits until a statement has been loaded or saved.
    for (QPushButton* b : {bimprimir, bimprimir2, bactualizar, bactualizar2}) b->setEnabled(false);
    bAlumnos->setEnabled(!fromStudents_);
    for (QPushButton* b : {bBajasAlum, bCambiaCiclo, bReinscripcion}) b->setEnabled(false);
}

// ---- Loading a student ----

void Tf_movimientos_estado_de_cuenta::consulta_alumno()
{
    bool ok = false;
    // An empty or non-numeric text leaves ok false; the query is then skipped and the case is
    // treated like a matricula that does not exist.
    const qint64 m = matricula_alumno.trimmed().toLongLong(&ok);
    db::Query& q = dm->q1;
    bool exists = false;
    QString name, scholarship;
    bool enrolmentScholarship = false;
    if (ok) {
        q.sql(QStringLiteral("SELECT apellidop, apellidom, nombres, descuento_beca_emp, beca_inscripcion "
                             "FROM alumnos WHERE matricula = :m"));
        q.param(QStringLiteral(":m"), m).open();
        exists = !q.eof();
        if (exists) {
            // The fields are copied to locals here because the query is closed, and used again by
            // others, before the labels are filled.
            name = statementMovementsFullName(q.field("apellidop").str(), q.field("apellidom").str(),
                                              q.field("nombres").str());
            if (!q.field("descuento_beca_emp").isNull() && !q.field("descuento_beca_emp").money().isZero())
                scholarship = q.field("descuento_beca_emp").str();
            // The flag is stored as text, and anything but "1", NULL included, means no enrolment
            // scholarship.
            enrolmentScholarship = q.field("beca_inscripcion").str() == QLatin1String("1");
        }
        q.close();
    }
    // Done before the student is known to exist, so on either path the charges of the previous
    // student can no longer be saved.
    cargos_.clear();
    cargosDe_.clear();
    if (!exists) {
        // Nothing of a previous student stays on the screen.
        for (QLabel* l : {palumno, palumno2, pgrado, pgrado2}) l->clear();
        clearGrid(g);
        clearTotals();
        return;
    }
    // The number is written back in its plain form, so 00123 becomes 123 in both edits, the same
    // form in which cargosDe_ and cafeteriaOf_ keep the owner.
    const QString enrolment = QString::number(m);
    for (QLineEdit* e : {tmatricula, tmatricula2}) {
        const QSignalBlocker b(e);
        e->setText(enrolment);
    }
    palumno->setText(name);
    palumno2->setText(name);
    const QString grade = core::grado_grupo_alumno(enrolment);
    pgrado->setText(grade);
    pgrado2->setText(grade);
    // generar_edocuenta reads the scholarship from this label and from the check box below, so
    // both have to be set before it is called. A null or zero discount has left the text empty,
    // which also hides the label and its caption.
    pbeca_colegio->setText(scholarship);
    lbeca_colegio->setVisible(!scholarship.isEmpty());
    pbeca_colegio->setVisible(!scholarship.isEmpty());
    Checkbeca_inscripcion->setChecked(enrolmentScholarship);
    // This call clears the totals of both pages, so genera_comedor, which fills those of the
    // second, has to come after it.
    generar_edocuenta();
    genera_comedor();
}

// ---- Charge generation (screen side) ----

void Tf_movimientos_estado_de_cuenta::refusal(const QString& text) { ui::error(text, kStatementMovementsTitle); }

// Fills the first page in one of three ways. Charges already stored for the student, cycle and
// level lead to showStatement; a student who cannot be charged gets a message and an empty grid;
// otherwise the new charges are worked out and shown, and wait in cargos_ until bguardarClick
// stores them.
void Tf_movimientos_estado_de_cuenta::generar_edocuenta()
{
    clearGrid(g);
    clearTotals();
    cargos_.clear();
    cargosDe_.clear();
    const qint64 m = matricula_alumno.trimmed().toLongLong();
    const QString c = ciclo();

    db::Query& q = dm->q1;
    // The LEFT JOIN keeps a student whose grade is missing; grado and correo then come back NULL.
    q.sql(QStringLiteral("SELECT a.id_nivel, a.status, a.tipo_insc, a.sorteo, g.descripcion AS grado, g.correo "
                         "FROM alumnos a LEFT JOIN grados g ON g.idgrados = a.id_grado WHERE a.matricula = :m"));
    q.param(QStringLiteral(":m"), m).open();
    if (q.eof()) {
        q.close();
        return;
    }
    billing::StudentForCharges s;
    s.nivel = int(q.field("id_nivel").integer());
    s.grado = q.field("grado").str();
    s.correo = q.field("correo").str() == QLatin1String("1");
    s.status = q.field("status").str();
    s.tipo_insc = q.field("tipo_insc").str();
    s.sorteo = q.field("sorteo").str();
    // Closed before the next step because showStatement and the queries below use the same dm->q1.
    q.close();

    if (billing::chargesAlreadyGenerated(dm->CONEXION_COLEGIO, m, c, s.nivel)) {
        showStatement();
        return;
    }

    // The discount comes from the label that consulta_alumno filled. Empty or "0" leaves the field
    // at its initial value; otherwise the amount is passed on in hundredths, so 12.50 becomes
    // 1250.
    const QString scholarship = pbeca_colegio->text().trimmed();
    if (!scholarship.isEmpty() && scholarship != QLatin1String("0"))
        s.schoolScholarshipHundredths = platform::Money::parseOr0(scholarship).cents();
    s.enrolmentScholarship = Checkbeca_inscripcion->isChecked();

    // Takes the latest enrolment record of the cycle that is not a drop and whose fees have not
    // been generated. When two share a date, the higher id wins, so the result does not depend on
    // the order the database happens to return.
    q.sql(QStringLiteral("SELECT fecha FROM historial_insc WHERE matricula_alumno = :m AND ciclo_escolar = :c "
                         "AND status <> 'Baja' AND cuota_generada = '0' ORDER BY fecha DESC, id DESC LIMIT 1"));
    q.param(QStringLiteral(":m"), m).param(QStringLiteral(":c"), c).open();
    const bool withHistory = !q.eof();
    // Copied before the query is closed; this date is what the charges are worked out from,
    // together with the plan.
    const QDate e = withHistory ? q.field("fecha").date() : QDate();
    q.close();
    if (!withHistory) {
        // A dropped or pre-enrolled student is refused before the missing history.
        const billing::Generation withoutDate = billing::generateCharges(s, c, QDate(), {}, sesion.modo_cobro);
        // Called with a null date and an empty plan just to learn the reason for refusing.
        // DroppedOrPreEnrolled gets its own message, and any other answer is told as missing
        // enrolment history.
        refusal(withoutDate.refusal == billing::GenerationRefusal::DroppedOrPreEnrolled
                    ? QStringLiteral("El Alumno es BAJA ó PREINSCRIPCIÓN no es posible generar Estado de cuenta")
                    : QStringLiteral("El Alumno no ha sido actualizado y no cuenta con historial de inscripción"));
        return;
    }

    std::vector<billing::ChargePlanRow> plan;
    q.sql(
        QStringLiteral("SELECT r.id_cuotas_concepto, k.concepto, r.es_cuota, r.precio, r.fecha_pago, r.recargo, r.mes1 "
                       "FROM relacion_nivel_cuotas_concepto r JOIN cuotas_concepto k ON k.id = r.id_cuotas_concepto "
                       "WHERE r.id_nivel = :n AND r.ciclo_actual = :c "
                       "ORDER BY r.fecha_pago, r.mes1 IS NULL, r.mes1 DESC, r.recargo DESC, r.id_cuotas_concepto"));
    // Within one due date, r.mes1 IS NULL is 0 for rows that have a month and 1 for those without,
    // so months 9, 3 and NULL come out in that order. Rows with a surcharge go first among equals,
    // and the concept id settles what is left, which keeps the plan in the same order each time.
    q.param(QStringLiteral(":n"), s.nivel).param(QStringLiteral(":c"), c).open();
    for (; !q.eof(); q.next()) {
        billing::ChargePlanRow r;
        r.id_cuotas_concepto = q.field("id_cuotas_concepto").integer();
        r.concepto = q.field("concepto").str();
        r.es_cuota = q.field("es_cuota").str();
        r.precio = q.field("precio").money();
        r.fecha_pago = q.field("fecha_pago").date();
        r.recargo = q.field("recargo").integer() == 1;
        // A NULL month leaves mes1 as it was initialized, so a row without a month is not mistaken
        // for one with month 0.
        if (!q.field("mes1").isNull()) r.mes1 = int(q.field("mes1").integer());
        plan.push_back(std::move(r));
    }
    q.close();

    const billing::Generation gen = billing::generateCharges(s, c, e, plan, sesion.modo_cobro);
    // Both refusals return before cargos_ is set, so there is nothing to save after either of
    // them.
    if (gen.refusal == billing::GenerationRefusal::DroppedOrPreEnrolled) {
        refusal(QStringLiteral("El Alumno es BAJA ó PREINSCRIPCIÓN no es posible generar Estado de cuenta"));
        return;
    }
    if (gen.refusal == billing::GenerationRefusal::NothingToCharge) {
        refusal(QStringLiteral("No es posible generar Estado de cuenta, no hay registros que cobrar"));
        return;
    }
    platform::Money total;
    int row = g->fixedRows();
    for (const billing::GeneratedCharge& ch : gen.charges) {
        // The balance column shows the total so far: charges of 1500.00 and 800.00 give 1500.00
        // and then 2300.00. Credit and applied balance are zero because nothing has been paid on
        // charges that are not stored yet.
        total += ch.amountValue;
        putRow(g, row++,
               {QString(), QString::number(ch.id_cuotas_concepto), ch.concepto, platform::shortDate(ch.fecha),
                ch.amountValue.format(), platform::Money().format(), total.format(), platform::Money().format(),
                QString()});
        // Inside the loop, so the totals stay blank when no charge was generated.
        showTotals(total, platform::Money(), total);
    }
    cargos_ = gen.charges;
    // Marks whose charges these are. bguardarClick compares this text with the number in the edit,
    // so it is built from the number and not from what was typed.
    cargosDe_ = QString::number(m);
    bguardar->setEnabled(true);
    // Printing reads the stored movements, and these charges have not been stored.
    bimprimir->setEnabled(false);
}

// ---- Stored-ledger view ----

namespace {

using billing::kStatementFilter;
// Rows of the view after a page key (the due-order date, NULL first, and idmov
// of the row the page follows), in the order of ix_alumno_estado.
const QString kAfterDate =
    QStringLiteral(" AND (fecha_aux_recargos > :f OR (fecha_aux_recargos = :f AND idmov > :id))");
// After a row without a date come the other undated rows with a higher idmov and then all the
// dated ones. With rows (NULL, 5), (NULL, 9), (d1, 2), the page after (NULL, 5) starts at (NULL,
// 9) and goes on to (d1, 2).
const QString kAfterNull = QStringLiteral(" AND (fecha_aux_recargos IS NOT NULL OR idmov > :id)");
// The opposite bound, including the key row itself: undated rows, earlier dates, and the same date
// up to that idmov. Its parameters end in 2 so that it can stand in one query beside the lower
// bound.
const QString kUntilDate = QStringLiteral(
    " AND (fecha_aux_recargos IS NULL OR fecha_aux_recargos < :f2 OR (fecha_aux_recargos = :f2 AND idmov <= :id2))");
// When the last row wanted has no date, no dated row can come before it, so undated rows up to its
// idmov are enough.
const QString kUntilNull = QStringLiteral(" AND fecha_aux_recargos IS NULL AND idmov <= :id2");

// Supplies the statement to the grid page by page. A page starts after the sort key of a row and
// not at a row count, so movements added or removed above it do not make it skip or repeat rows.
// The object also remembers where its last page ended, which lets the running balance go on
// without adding up the ledger again.
class StatementPages {
public:
    // perPage is raised to at least 1. With 0 the query would return nothing and the test for a
    // full page would still be true, so the grid would be told there is more without end.
    StatementPages(db::Connection& c, qint64 enrolment, int perPage)
        : q_(c), enrolment_(enrolment), perPage_(qMax(1, perPage))
    { }

    // Fetches the rows after from, or from the top when from is invalid. With until given, it
    // fetches all the rows up to that key without a limit, to load again what was shown. Rows are
    // appended to out, next receives the key of the last one, and the result tells whether more
    // may follow.
    bool operator()(const QVariant& from, const QVariant& until, int first, std::vector<ui::FetchedRow>& out,
                    QVariant& next)
    {
        // A key holds the due-order date, the idmov and the balance in cents after that row. For
        // the first page the list is empty, and value() then gives a null date and 0 in place of
        // failing.
        const QVariantList k = from.toList();
        const QDate day = k.value(0).toDate();
        const qint64 id = k.value(1).toLongLong();
        const QVariantList upTo = until.toList(); // asked again: every row up to this key
        // Going on down the list, a page starts from the balance the page just
        // given ended with; any other page (one fetched again) starts from the
        // rows before it as they are now.
        const bool sigue = upTo.isEmpty() && continued_ && from == next_ && first == nextRow_;
        // The first page starts from zero. A following page takes the balance from the key, so
        // 150000 there means 1500.00 before its first row.
        platform::Money balance;
        if (from.isValid())
            balance = sigue ? platform::Money::fromCents(k.value(2).toLongLong()) : balanceUntil(day, id);
        q_.sql(QStringLiteral(
                   "SELECT idmov, ec_idconcepto, ec_concepto, ec_fecha, fecha_aux_recargos, ec_cargo, ec_abono, "
                   "aplicado, num_recibo FROM movimientos_edocuenta WHERE ")
               + kStatementFilter
               + (!from.isValid() ? QString()
                  : day.isValid() ? kAfterDate
                                  : kAfterNull)
               + (upTo.isEmpty()                     ? QString()
                  : upTo.value(0).toDate().isValid() ? kUntilDate
                                                     : kUntilNull)
               + QStringLiteral(" ORDER BY ") + QLatin1String(kStatementOrder)
               + (upTo.isEmpty() ? QStringLiteral(" LIMIT :n") : QString()));
        // Just the parameters present in the text are bound: the conditions for undated keys have
        // no date in them, so :f and :f2 are bound only when their date is valid, and :n only when
        // there is a limit.
        q_.param(QStringLiteral(":m"), enrolment_);
        if (upTo.isEmpty()) q_.param(QStringLiteral(":n"), perPage_);
        if (from.isValid()) {
            q_.param(QStringLiteral(":id"), id);
            if (day.isValid()) q_.param(QStringLiteral(":f"), day);
        }
        if (!upTo.isEmpty()) {
            q_.param(QStringLiteral(":id2"), upTo.value(1).toLongLong());
            if (upTo.value(0).toDate().isValid()) q_.param(QStringLiteral(":f2"), upTo.value(0).toDate());
        }
        q_.open();
        // Positions are looked up once per page instead of by name for each row.
        const auto col = [this](const char* n) { return q_.columnIndex(QLatin1String(n)); };
        const int kIdColumn = col("idmov"), kRefColumn = col("ec_idconcepto"), cDesc = col("ec_concepto"),
                  kDateColumn = col("ec_fecha"), cAux = col("fecha_aux_recargos"), kChargeColumn = col("ec_cargo"),
                  kCreditColumn = col("ec_abono"), kAppliedColumn = col("aplicado"), kReceiptColumn = col("num_recibo");
        // A NULL amount shows as an empty cell, not as a zero.
        const auto amountValue = [this](int c) {
            return q_.field(c).isNull() ? QString() : q_.field(c).money().format();
        };
        out.reserve(size_t(q_.rowCount()));
        QDate lastDate;
        qint64 last = 0;
        for (q_.first(); !q_.eof(); q_.next()) {
            // Each balance builds on the row before, so the rows must be read in statement order:
            // from 500.00, a charge of 200.00 gives 700.00 and then a credit of 300.00 gives
            // 400.00.
            balance += q_.field(kChargeColumn).money() - q_.field(kCreditColumn).money();
            ui::FetchedRow f;
            f.cells = QStringList{QString(),
                                  q_.field(kRefColumn).str(),
                                  q_.field(cDesc).str(),
                                  reports::fecha(q_.field(kDateColumn).date()),
                                  amountValue(kChargeColumn),
                                  amountValue(kCreditColumn),
                                  balance.format(),
                                  amountValue(kAppliedColumn),
                                  q_.field(kReceiptColumn).str()};
            out.push_back(std::move(f));
            // The sort key of the last row read, kept for next; a null date is a proper key here
            // and selects the conditions for undated rows.
            lastDate = q_.field(cAux).date();
            last = q_.field(kIdColumn).integer();
        }
        // A full page means there may be more. With 100 rows and pages of 50 the second page still
        // answers true, and the third comes back empty and ends the list. A reload up to a key
        // never announces more.
        const bool more = upTo.isEmpty() && q_.rowCount() == perPage_;
        q_.close();
        next = QVariantList{lastDate, last, qint64(balance.cents())};
        // An empty page has no last row, so it gives an invalid key in place of one with a null
        // date and id 0, which would be read as a real position.
        if (out.empty()) next = QVariant();
        // What the next call is compared with: if it asks for exactly this key and row, it carries
        // on from the balance just reached. After a reload continued_ is false, so the balance is
        // added up from the table again.
        next_ = next;
        nextRow_ = first + int(out.size());
        continued_ = upTo.isEmpty();
        return more;
    }

private:
    // The balance after the row at key (fecha, id): every row up to it.
    platform::Money balanceUntil(const QDate& date, qint64 id)
    {
        // Uses the same q_ as the page, so operator() has to call it before setting the page's own
        // query. The key row is included in the sum, because the page that follows starts with the
        // row after it.
        q_.sql(QStringLiteral("SELECT SUM(ec_cargo) - SUM(ec_abono) AS saldo FROM movimientos_edocuenta WHERE ")
               + kStatementFilter + (date.isValid() ? kUntilDate : kUntilNull));
        q_.param(QStringLiteral(":m"), enrolment_).param(QStringLiteral(":id2"), id);
        if (date.isValid()) q_.param(QStringLiteral(":f2"), date);
        q_.open();
        // A sum without GROUP BY returns one row even when nothing matches, so there is no check
        // for the end of the data.
        const platform::Money s = q_.field("saldo").money();
        q_.close();
        return s;
    }

    db::Query q_;
    qint64 enrolment_;
    int perPage_;
    // The key and first row of the page after the last one given, and whether
    // that one was a page going on down the list (not one asked again).
    QVariant next_;
    int nextRow_ = 0;
    bool continued_ = false;
};

} // namespace

namespace billing {

// Connects a grid to a student's stored movements. The result is the number of rows the grid holds
// once the feed is set, heading excluded, and not the length of the whole statement; zero is what
// showStatement takes as an empty one.
int openStatement(ui::Grid& grid, db::Connection& c, qint64 enrolment, int perPage)
{
    // Shared because the callback outlives this function and may be copied; all copies must see
    // the same last key and balance.
    auto pages = std::make_shared<StatementPages>(c, enrolment, perPage);
    ui::GridPages::feed(grid, [pages](const QVariant& from, const QVariant& until, int first,
                                      std::vector<ui::FetchedRow>& out,
                                      QVariant& next) { return (*pages)(from, until, first, out, next); });
    return grid.rows() - grid.fixedRows();
}

} // namespace billing

// Shows the movements already stored for the student in matricula_alumno. The owed surcharges are
// written first, so the rows read afterwards and the totals include them.
void Tf_movimientos_estado_de_cuenta::showStatement()
{
    db::Connection& c = dm->q1.connection();
    const qint64 m = matricula_alumno.trimmed().toLongLong();
    // A run under way owes its surcharges already: the account shows them.
    billing::writeOwedSurchargesNow(c, m);
    // An empty statement gets the blank row back that the rest of the dialog expects below the
    // heading.
    if (billing::openStatement(*g, c, m, movementsPerPage) == 0) clearGrid(g);
    // Kept by the pager and called again after this method has returned, so it holds the
    // connection's address and the matricula by value and not references to locals.
    const auto totals = [this, conn = &c, m] {
        // The totals are asked from the database, since the grid may hold no more than the first
        // pages of the statement.
        const billing::StatementTotals t = billing::statementTotals(*conn, m);
        showTotals(t.cargo, t.abono, t.saldo);
    };
    totals();
    // The ledger changed under the open list: the totals as it now is, like the balances shown.
    if (ui::GridPages* p = ui::GridPages::keyed(*g)) p->onChanged(totals);
    // What is shown is already stored, so there is nothing to save and it can be printed.
    bguardar->setEnabled(false);
    bimprimir->setEnabled(true);
}

// ---- Saving ----

void Tf_movimientos_estado_de_cuenta::bguardarClick()
{
    // The permission is checked before anything else, so a user without it gets no further
    // messages about the data.
    if (!core::checkPermission(QStringLiteral("ALTAS"))) return;
    // Shows the message and takes the matricula edit along for the focus. It returns nothing,
    // which is why the checks below can leave the method with return refuse(...).
    const auto refuse = [this](const QString& text) { ui::refuse(text, kStatementMovementsTitle, tmatricula); };
    const QString content = tmatricula->text().trimmed();
    if (content.isEmpty()) return refuse(QStringLiteral("La matricula del alumno no puede estar vacia"));
    bool ok = false;
    const qint64 m = content.toLongLong(&ok);
    // The charges shown belong to the student they were generated for; another
    // matricula typed in the edit has nothing to save.
    const std::vector<billing::GeneratedCharge> cargos =
        ok && cargosDe_ == QString::number(m) ? cargos_ : std::vector<billing::GeneratedCharge>{};
    // A text that is not a number is answered as an unknown student without going to the database.
    // An owner that does not match sends an empty list, and the result then says what to tell the
    // user.
    const billing::SaveResult r = ok ? billing::saveGeneratedCharges(dm->CONEXION_COLEGIO, m, ciclo(), cargos)
                                     : billing::SaveResult::NoSuchStudent;
    // All results but Saved leave the method here, so the log entry and the success message belong
    // to a save that took place.
    switch (r) {
    case billing::SaveResult::NoSuchStudent: return refuse(QStringLiteral("La matricula del alumno no existe"));
    case billing::SaveResult::NothingToSave: return refuse(QStringLiteral("No hay datos que guardar"));
    case billing::SaveResult::AlreadyGenerated:
        return refuse(QStringLiteral("El estado de cuenta ya ha sido Generado anteriormente"));
    case billing::SaveResult::Saved: break;
    }
    dm->log(QStringLiteral("Mov. Edo. Cuenta"), QString::number(m), QStringLiteral("Guardar"));
    ui::info(QStringLiteral("Guardado con éxito"), kStatementMovementsTitle);
    bimprimir->setEnabled(true);
    // The grid keeps showing the charges as generated; the stored statement appears the next time
    // the student is loaded.
    bguardar->setEnabled(false);
}

// ---- Cafeteria months ----

void Tf_movimientos_estado_de_cuenta::genera_comedor()
{
    // Cleared before the early return below, so a student without cafeteria leaves no months of
    // the previous one waiting to be saved.
    cafeteria_.clear();
    cafeteriaOf_.clear();
    const qint64 m = matricula_alumno.trimmed().toLongLong();
    db::Query& q = dm->q1;
    q.sql(QStringLiteral(
        "SELECT id_nivel, comedor, comedor_generado, fecha_comedor, "
        "(status <> 'Baja' AND tipo_insc <> 'Preinscripción') AS vigente FROM alumnos WHERE matricula = :m"));
    q.param(QStringLiteral(":m"), m).open();
    const bool exists = !q.eof();
    // All the fields are copied before the close, as the same query object is used next for the
    // enrolment date. When the student does not exist they fall back to 0, false or a null date.
    const qint64 level = exists ? q.field("id_nivel").integer() : 0;
    const bool take = exists && q.field("comedor").integer() == 1;
    const bool generated = exists && q.field("comedor_generado").str() == QLatin1String("1");
    const bool current = exists && q.field("vigente").integer() == 1;
    const QDate start = exists ? q.field("fecha_comedor").date() : QDate();
    q.close();
    // A student who does not take the cafeteria, or whose months were already generated, has no
    // use for the second page: the view goes to the first page and the second is disabled. Limpiar
    // or a later student with months to generate enables it again.
    if (!exists || generated || !take) {
        for (QPushButton* b : {bguardar2, bactualizar2, bimprimir2}) b->setEnabled(false);
        PageControl1->setCurrentIndex(pEstadoCuenta);
        PageControl1->setTabEnabled(pComedor, false);
        return;
    }
    q.sql(QStringLiteral("SELECT r.fecha_pago FROM relacion_nivel_cuotas_concepto r "
                         "JOIN cuotas_concepto k ON k.id = r.id_cuotas_concepto "
                         "WHERE r.id_nivel = :n AND r.ciclo_actual = :c AND k.concepto = 'INSCRIPCION' LIMIT 1"));
    q.param(QStringLiteral(":n"), level).param(QStringLiteral(":c"), ciclo()).open();
    // Due date of the INSCRIPCION concept in the plan for this level and cycle; a null date when
    // the plan has none.
    const QDate enrolment = q.eof() ? QDate() : q.field("fecha_pago").date();
    q.close();

    clearGrid(gcomedor);
    // For a dropped or pre-enrolled student the list stays empty: the page can be opened but has
    // no months, and the save receives an empty list.
    if (current) cafeteria_ = billing::genera_comedor(start, enrolment, sesion.modo_cobro, ciclo());
    platform::Money cargo;
    int row = gcomedor->fixedRows();
    for (const billing::CafeteriaMonth& mes : cafeteria_) {
        // The date cell is display only; the save takes the QDate.
        putRow(gcomedor, row++,
               {QString(), QStringLiteral("comedor "), mes.concepto, platform::shortDate(mes.fecha),
                mes.amountValue.format(), platform::Money().format(), platform::Money().format(), QString(),
                QString()});
        // Adds up the months for the charged total, which therefore reads zero when there are
        // none.
        cargo += mes.amountValue;
    }
    pcargo2->setText(cargo.format());
    pabono2->setText(platform::Money().format());
    psaldo2->setText(platform::Money().format());
    // The owner of the pending months, compared in bguardar2Click with the matricula typed on the
    // second page.
    cafeteriaOf_ = QString::number(m);
    bguardar2->setEnabled(true);
    bimprimir2->setEnabled(true);
    PageControl1->setTabEnabled(pComedor, true);
}

// Stores the cafeteria months in the way bguardarClick stores the charges, but working from the
// second page's edit and from cafeteria_.
void Tf_movimientos_estado_de_cuenta::bguardar2Click()
{
    if (!core::checkPermission(QStringLiteral("ALTAS"))) return;
    const auto refuse = [this](const QString& text) { ui::refuse(text, kStatementMovementsTitle, tmatricula2); };
    const QString content = tmatricula2->text().trimmed();
    if (content.isEmpty()) return refuse(QStringLiteral("La matricula del alumno no puede estar vacia"));
    bool ok = false;
    const qint64 m = content.toLongLong(&ok);
    // If the edit has been changed since the months were worked out, the owner no longer matches
    // and an empty list is sent, so one student's months cannot be stored under another.
    const std::vector<billing::CafeteriaMonth> months =
        ok && cafeteriaOf_ == QString::number(m) ? cafeteria_ : std::vector<billing::CafeteriaMonth>{};
    const billing::CafeteriaSave r =
        ok ? billing::saveCafeteria(dm->CONEXION_COLEGIO, m, ciclo(), months) : billing::CafeteriaSave::NoSuchStudent;
    // Everything but Saved ends here, with the focus argument set to the second page's edit and
    // its save button still enabled.
    switch (r) {
    case billing::CafeteriaSave::NoSuchStudent: return refuse(QStringLiteral("La matricula del alumno no existe"));
    case billing::CafeteriaSave::NoData: return refuse(QStringLiteral("No hay datos que guardar"));
    case billing::CafeteriaSave::NoConcept: return refuse(kNoCafeteriaConcept);
    case billing::CafeteriaSave::AlreadyGenerated:
        return refuse(QStringLiteral("El estado de cuenta ya ha sido Generado anteriormente"));
    case billing::CafeteriaSave::Saved: break;
    }
    dm->log(QStringLiteral("Edo cuenta - comedor"), QString::number(m), QStringLiteral("Guardar"));
    ui::info(QStringLiteral("Guardado con éxito"), kStatementMovementsTitle);
    bimprimir2->setEnabled(true);
    bguardar2->setEnabled(false);
    // generar_edocuenta works from this member and not from the edit, so it is set to the student
    // just saved before the first page is filled again.
    matricula_alumno = QString::number(m);
    generar_edocuenta();
}

// ---- Closing ----

bool Tf_movimientos_estado_de_cuenta::canClose()
{
    // With no matricula, or no description in the first row, there is nothing to lose and the
    // dialog may close. This is why clearGrid leaves a blank row there.
    if (tmatricula->text().trimmed().isEmpty() || g->cell(kStatementDescriptionColumn, g->fixedRows()).isEmpty())
        return true;
    bool ok = false;
    const qint64 m = matricula_alumno.trimmed().toLongLong(&ok);
    if (ok) {
        db::Query& q = dm->q1;
        q.sql(QStringLiteral("SELECT id_nivel FROM alumnos WHERE matricula = :m"));
        q.param(QStringLiteral(":m"), m).open();
        const bool exists = !q.eof();
        const qint64 level = exists ? q.field("id_nivel").integer() : 0;
        q.close();
        // Rows on the screen are no obstacle when the student's charges are already stored for the
        // cycle and level. If the matricula is not a number or the student is not found, the
        // method goes on to the message and refuses.
        if (exists && billing::chargesAlreadyGenerated(dm->CONEXION_COLEGIO, m, ciclo(), level)) return true;
    }
    ui::error(QStringLiteral("El Estado de cuenta no ha sido guardado"), kStatementMovementsTitle);
    return false;
}

// Passes through done(), so canClose may still keep the dialog open.
void Tf_movimientos_estado_de_cuenta::bsalirClick() { reject(); }

// ---- Other controls ----

void Tf_movimientos_estado_de_cuenta::tmatriculaKeyPress()
{
    // Takes the matricula from the edit of the page in view.
    QLineEdit* edit = PageControl1->currentIndex() == pComedor ? tmatricula2 : tmatricula;
    matricula_alumno = edit->text();
    consulta_alumno();
}

void Tf_movimientos_estado_de_cuenta::bbuscar_alumnoClick()
{
    const QString m = core::busca_alumno();
    // A search left without a choice loads nobody.
    if (f_busqueda_alumnos->salir) {
        // The flag is reset once read; left set, the next search would be taken as abandoned even
        // with a student chosen.
        f_busqueda_alumnos->salir = false;
        return;
    }
    if (m.isEmpty()) return;
    matricula_alumno = m;
    consulta_alumno();
}

void Tf_movimientos_estado_de_cuenta::bAlumnosClick()
{
    if (f_alumnos) ui::showModal(*f_alumnos);
}

// ---- Printed statement ----

report::Layout Tf_movimientos_estado_de_cuenta::statementLayout(const StatementHeader& e,
                                                                std::shared_ptr<const report::RowSource> rows,
                                                                platform::Money* cargo, platform::Money* payment,
                                                                platform::Money* balance)
{
    // The running balance of each line, and the totals, over the rows in order.
    std::vector<core::LedgerRow> ledger;
    // One entry per printed row and in the same order, since the balances worked out from it are
    // later found by row index.
    ledger.reserve(size_t(rows->rowCount()));
    platform::Money totalCargo, creditTotal;
    for (int i = 0; i < rows->rowCount(); ++i) {
        const report::Row row(rows.get(), i);
        core::LedgerRow r;
        r.ec_cargo = row.field(QStringLiteral("ec_cargo")).money();
        r.ec_abono = row.field(QStringLiteral("ec_abono")).money();
        totalCargo += r.ec_cargo;
        creditTotal += r.ec_abono;
        ledger.push_back(r);
    }
    // Held by a shared pointer because the beforePrint callback uses it when the report is laid
    // out, after this function has returned.
    auto balances = std::make_shared<std::vector<platform::Money>>(core::runningBalance(ledger));
    const platform::Money balanceTotal = core::totalBalance(ledger);
    // The totals are optional results; a caller that does not need one passes null.
    if (cargo) *cargo = totalCargo;
    if (payment) *payment = creditTotal;
    if (balance) *balance = balanceTotal;

    report::Layout l;
    l.name = kStatementMovementsTitle;
    l.rows = rows;
    report::CommonHeader h = reports::schoolHeader(sesion, kStatementMovementsTitle, {});
    // The common header is built from the session, so the cycle of the statement being printed is
    // set over it.
    h.cycle = e.ciclo;
    reports::frame(l, h);

    const report::Font f = report::font(QStringLiteral("Arial"), 8);
    const report::Font fb = report::font(QStringLiteral("Arial"), 8, true);
    const report::Font ft = report::font(QStringLiteral("Arial"), 9, true);
    // Columns: Referencia, Concepto, Fecha de Pago, Cargo, Abono, Saldo, Recibo.
    struct C {
        const char* name;
        const char* heading;
        double x, w;
        Qt::Alignment a;
    };
    // Each name serves as field name, item name and, with h_ in front, the name of the heading.
    // "saldo" is the exception, with no field behind it: its text comes from the computed
    // balances. Positions leave a small gap, so the first column runs from 0 to 24 and the next
    // starts at 25, and the last ends at 175 + 15 = 190, where the title rule ends.
    static const C cols[] = {
        {"ec_idconcepto", "Referencia", 0, 24, Qt::AlignLeft}, {"ec_concepto", "Concepto", 25, 62, Qt::AlignLeft},
        {"ec_fecha", "Fecha de Pago", 88, 22, Qt::AlignLeft},  {"ec_cargo", "Cargo", 111, 20, Qt::AlignRight},
        {"ec_abono", "Abono", 132, 20, Qt::AlignRight},        {"saldo", "Saldo", 153, 20, Qt::AlignRight},
        {"num_recibo", "Recibo", 175, 15, Qt::AlignRight},
    };

    l.title.height = 22;
    l.title.text(QStringLiteral("lNombre"), QRectF(0, 1, 20, 4.5), QStringLiteral("Nombre"), ft);
    l.title.text(QStringLiteral("nombre"), QRectF(22, 1, 160, 4.5), e.nombre, f);
    l.title.text(QStringLiteral("lMatricula"), QRectF(0, 6, 20, 4.5), QStringLiteral("Matricula"), ft);
    l.title.text(QStringLiteral("matricula"), QRectF(22, 6, 60, 4.5), e.matricula, f);
    l.title.text(QStringLiteral("lNivel"), QRectF(0, 11, 20, 4.5), QStringLiteral("Nivel"), ft);
    l.title.text(QStringLiteral("nivel"), QRectF(22, 11, 160, 4.5), e.nivel, f);
    for (const C& c : cols)
        l.title.text(QStringLiteral("h_") + QLatin1String(c.name), QRectF(c.x, 16.5, c.w, 4.5),
                     QLatin1String(c.heading), fb, c.a);
    l.title.line(QStringLiteral("titleRule"), QPointF(0, 21.5), QPointF(190, 21.5), 0.3);

    l.detail.height = 4.5;
    // The items are created empty, and beforePrint fills them for each row by these same names.
    for (const C& c : cols) l.detail.text(QLatin1String(c.name), QRectF(c.x, 0.3, c.w, 4), QString(), f, c.a);
    // Runs once for each detail line before it is printed. It captures the balances by value of
    // the pointer, which keeps them alive as long as the layout.
    l.detail.beforePrint = [balances](report::BandContext& ctx) {
        const auto t = [&ctx](const char* col) { return ctx.field(QLatin1String(col)).str(); };
        ctx.item(QStringLiteral("ec_idconcepto")).setText(t("ec_idconcepto"));
        ctx.item(QStringLiteral("ec_concepto")).setText(t("ec_concepto"));
        ctx.item(QStringLiteral("ec_fecha")).setText(reports::fecha(ctx.field(QStringLiteral("ec_fecha"))));
        ctx.item(QStringLiteral("ec_cargo")).setText(reports::amountValue(ctx.field(QStringLiteral("ec_cargo"))));
        ctx.item(QStringLiteral("ec_abono")).setText(reports::amountValue(ctx.field(QStringLiteral("ec_abono"))));
        // The row's index in the source picks its balance, so rows and balances have to come from
        // the same data; at() throws if an index is out of range.
        ctx.item(QStringLiteral("saldo")).setText(reports::amountValue(balances->at(size_t(ctx.row().index()))));
        ctx.item(QStringLiteral("num_recibo")).setText(t("num_recibo"));
    };

    l.summary.height = 7;
    // From the start of the charge column, 111, to the end of the balance column, 153 + 20 = 173.
    // The totals below repeat the positions and widths of those three columns, so a change in cols
    // has to be made here too.
    l.summary.line(QStringLiteral("sumRule"), QPointF(111, 0.5), QPointF(173, 0.5), 0.3);
    l.summary.text(QStringLiteral("lTotales"), QRectF(80, 1.5, 30, 4.5), QStringLiteral("TOTALES:"), fb,
                   Qt::AlignRight);
    l.summary.text(QStringLiteral("totalCargo"), QRectF(111, 1.5, 20, 4.5), reports::amountValue(totalCargo), fb,
                   Qt::AlignRight);
    l.summary.text(QStringLiteral("totalAbono"), QRectF(132, 1.5, 20, 4.5), reports::amountValue(creditTotal), fb,
                   Qt::AlignRight);
    l.summary.text(QStringLiteral("totalSaldo"), QRectF(153, 1.5, 20, 4.5), reports::amountValue(balanceTotal), fb,
                   Qt::AlignRight);
    return l;
}

void Tf_movimientos_estado_de_cuenta::bimprimirClick()
{
    // Reset first, so a print that is refused does not leave the totals of the previous one in the
    // members.
    totalcargo = totalabono = totalsaldo = platform::Money();
    bool ok = false;
    const qint64 m = matricula_alumno.trimmed().toLongLong(&ok);
    db::Query& q = dm->q2;
    std::shared_ptr<report::Table> rows;
    if (ok) {
        // Limited to the cycle and without movements of status 'C', in order of payment date. The
        // list on the screen goes by the due-order date, so the running balance beside the same
        // movement can differ between the two.
        q.sql(QStringLiteral("SELECT idmov, ec_idconcepto, ec_concepto, ec_fecha, ec_cargo, ec_abono, num_recibo "
                             "FROM movimientos_edocuenta WHERE ec_matricula = :m AND ec_ciclo_escolar = :c "
                             "AND status <> 'C' ORDER BY ec_fecha, idmov"));
        q.param(QStringLiteral(":m"), m).param(QStringLiteral(":c"), ciclo()).open();
        // The rows are copied to memory, which lets q be closed and used again below for the
        // student's data while the report still reads them.
        rows = report::copyRows(q);
        q.close();
    }
    // rows is null when the matricula was not a number; both cases get the same message, with the
    // edit of the page in view for the focus.
    if (!rows || rows->rowCount() == 0) {
        ui::refuse(QStringLiteral("No existen datos para imprimir."), QStringLiteral("Atención"),
                   PageControl1->currentIndex() == pComedor ? tmatricula2 : tmatricula);
        return;
    }

    StatementHeader e;
    e.matricula = QString::number(m);
    e.ciclo = ciclo();
    // The LEFT JOINs keep the student's name on the report when the grade, group or level is
    // missing.
    q.sql(QStringLiteral("SELECT a.apellidop, a.apellidom, a.nombres, g.descripcion AS grado, gr.grupo, "
                         "n.descripcion AS nivel FROM alumnos a LEFT JOIN grados g ON g.idgrados = a.id_grado "
                         "LEFT JOIN grupos gr ON gr.idgrupos = a.id_grupo "
                         "LEFT JOIN niveles n ON n.idniveles = g.clave_nivel WHERE a.matricula = :m"));
    q.param(QStringLiteral(":m"), m).open();
    if (!q.eof()) {
        e.nombre = statementMovementsFullName(q.field("apellidop").str(), q.field("apellidom").str(),
                                              q.field("nombres").str());
        // Grade 3, group A and level PRIMARIA print as 3 "A" DE PRIMARIA.
        e.nivel = q.field("grado").str() + QStringLiteral(" \"") + q.field("grupo").str() + QStringLiteral("\" DE ")
                  + q.field("nivel").str();
    }
    q.close();

    // Also leaves the three totals in the members, worked out from the same rows that are printed.
    const report::Layout l = statementLayout(e, rows, &totalcargo, &totalabono, &totalsaldo);
    report::preview(report::layOut(l), report::Zoom::pageWidth(), this);
}
