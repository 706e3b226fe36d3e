/*
 * Cancels charges, cancels receipts and applies the balances left by cancelled receipts, on three
 * tab pages that always load the same student together. Finding a student fills the boxes of all
 * pages and then runs three loaders, each reading its own page's box. The writing is done by the
 * billing functions on dm->CONEXION_COLEGIO; the screen gives them ids and save tokens and turns
 * the returned state into a message. Opening a receipt's details locks the pages until the details
 * are closed or the receipt is cancelled, so student and receipt cannot change under the open
 * details.
 */
#include "billing/frm_cancelaciones.h"
#include "billing/cancellations.h"
#include "billing/receipts.h"
#include "core/conexiones.h"
#include "core/lookups.h"
#include "core/sesion.h"
#include "platform/money.h"
#include "platform/ui/builders.h"
#include "platform/ui/fit.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

Tf_cancelaciones* f_cancelaciones = nullptr;

namespace {

const QString kCancellationsTitle = QStringLiteral("Cancelaciones");
// apellidop, apellidom and nombres joined by single blanks, built by the statement.
const QString kCancellationsName =
    QStringLiteral("CONCAT_WS(' ', NULLIF(a.apellidop, ''), NULLIF(a.apellidom, ''), NULLIF(a.nombres, ''))");

// The widgets of one page's header, handed back so the constructor can store them in the members.
// The page is their parent and deletes them; this struct owns nothing.
struct CancellationsHeader {
    QComboBox* ciclo;
    QLineEdit* matricula;
    QPushButton* search;
    QLabel* alumno;
    QLabel* grado;
};

// The student box with its search button, the name and grade panels and the
// cycle box of one page.
CancellationsHeader cancellationsHeader(QWidget* page, QVBoxLayout* v, const char* cycle, const char* enrolment,
                                        const char* search, const char* student, const char* grade)
{
    CancellationsHeader c;
    auto* gl = new QGridLayout;
    c.ciclo = new QComboBox(page);
    c.ciclo->setObjectName(QLatin1String(cycle));
    // The user cannot change the cycle: FormShow selects the configured one in each page's box.
    c.ciclo->setEnabled(false);
    c.matricula = new QLineEdit(page);
    c.matricula->setObjectName(QLatin1String(enrolment));
    // Letters cannot be typed, but the box can still be empty, which the code reading it has to
    // cope with.
    ui::digitsOnly(c.matricula);
    c.search = ui::button(page, search, QStringLiteral("..."));
    c.search->setToolTip(QStringLiteral("Buscar Alumnos"));
    c.alumno = ui::panelLabel(page, student);
    c.grado = ui::panelLabel(page, grade);
    gl->addWidget(new QLabel(QStringLiteral("Matrícula"), page), 0, 0);
    auto* m = new QHBoxLayout;
    m->addWidget(c.matricula);
    m->addWidget(c.search);
    gl->addLayout(m, 0, 1);
    gl->addWidget(new QLabel(QStringLiteral("Ciclo Escolar"), page), 0, 2);
    gl->addWidget(c.ciclo, 0, 3);
    gl->addWidget(new QLabel(QStringLiteral("Alumno"), page), 1, 0);
    gl->addWidget(c.alumno, 1, 1, 1, 3);
    gl->addWidget(new QLabel(QStringLiteral("Grado"), page), 2, 0);
    gl->addWidget(c.grado, 2, 1, 1, 3);
    gl->setColumnStretch(1, 1);
    v->addLayout(gl);
    return c;
}

QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons)
{
    // Created without a parent; the caller's addLayout takes it over. The leading stretch pushes
    // the buttons to the right.
    auto* h = new QHBoxLayout;
    h->addStretch();
    for (QPushButton* b : buttons) h->addWidget(b);
    return h;
}

} // namespace

Tf_cancelaciones::Tf_cancelaciones(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_cancelaciones"));
    setWindowTitle(QStringLiteral("Cancelación de Pagos/Cuotas/Recibos"));
    setModal(true);
    auto* v = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    v->addWidget(PageControl1);

    // "Cancelar Cuotas".
    auto* p1 = new QWidget;
    p1->setObjectName(QStringLiteral("TabCuotas"));
    auto* v1 = new QVBoxLayout(p1);
    // The same builder serves the three pages; only the object names differ, and those of the
    // third page follow no common pattern.
    CancellationsHeader c1 =
        cancellationsHeader(p1, v1, "Combociclo_escolar", "tmatricula", "bbuscar_alumno", "palumno", "pgrado");
    Combociclo_escolar = c1.ciclo;
    tmatricula = c1.matricula;
    ui::writesNoColumn(tmatricula);
    bbuscar_alumno = c1.search;
    palumno = c1.alumno;
    pgrado = c1.grado;
    g = ui::titledGrid(p1, "g",
                       {QStringLiteral("Can/Act"), QStringLiteral("Referencia"), QStringLiteral("Descripción"),
                        QStringLiteral("Fecha de pago"), QStringLiteral("Cargo"), QStringLiteral("Abono"),
                        QStringLiteral("num/mov"), QStringLiteral("Observaciones")});
    g->setColWidth(kFeeDescription, 240);
    g->setColWidth(kFeeRemarks, 200);
    // Hidden from the user but needed: saving reads each row's movement id from this cell.
    g->hideCol(kFeeMovementId);
    // Ticked: the charge is cancelled.
    ui::setCheckColumn(*g, kFeeCancel);
    g->setColAlign(kFeeCharge, Qt::AlignRight | Qt::AlignVCenter);
    g->setColAlign(kFeeCredit, Qt::AlignRight | Qt::AlignVCenter);
    v1->addWidget(g);
    auto* t1 = new QHBoxLayout;
    t1->addStretch();
    pcargo = ui::panelLabel(p1, "pcargo");
    pabono = ui::panelLabel(p1, "pabono");
    for (QLabel* l : {pcargo, pabono}) {
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        t1->addWidget(new QLabel(QStringLiteral("$"), p1));
        t1->addWidget(l);
    }
    v1->addLayout(t1);
    pobservaciones = new QFrame(p1);
    pobservaciones->setObjectName(QStringLiteral("pobservaciones"));
    pobservaciones->setFrameShape(QFrame::StyledPanel);
    auto* vo = new QVBoxLayout(pobservaciones);
    vo->addWidget(new QLabel(QStringLiteral("O  B  S  E  R  V  A  C  I  O  N  E  S"), pobservaciones));
    mobservaciones = new QPlainTextEdit(pobservaciones);
    mobservaciones->setObjectName(QStringLiteral("mobservaciones"));
    ui::writesNoColumn(mobservaciones); // a note on the grid's row only
    vo->addWidget(mobservaciones);
    Button2 = ui::button(pobservaciones, "Button2", QStringLiteral("X"));
    vo->addLayout(buttonRow({Button2}));
    // Opened by a double click on a remarks cell, and put away again by its own button or by
    // clearing the screen.
    pobservaciones->hide();
    v1->addWidget(pobservaciones);
    bguardar = ui::button(p1, "bguardar", QStringLiteral("Guardar"));
    bimprimir = ui::button(p1, "bimprimir", QStringLiteral("Imprimir"));
    blimpiar = ui::button(p1, "blimpiar", QStringLiteral("Limpiar"));
    bsalir = ui::button(p1, "bsalir", QStringLiteral("Salir"));
    v1->addLayout(buttonRow({bguardar, bimprimir, blimpiar, bsalir}));
    PageControl1->addTab(p1, QStringLiteral("Cancelar Cuotas"));

    // "Cancelar Recibos".
    auto* p2 = new QWidget;
    p2->setObjectName(QStringLiteral("TabRecibos"));
    auto* v2 = new QVBoxLayout(p2);
    CancellationsHeader c2 =
        cancellationsHeader(p2, v2, "Combociclo_escolar2", "tmatricula2", "bbuscar_alumno2", "palumno2", "pgrado2");
    Combociclo_escolar2 = c2.ciclo;
    tmatricula2 = c2.matricula;
    ui::writesNoColumn(tmatricula2);
    bbuscar_alumno2 = c2.search;
    palumno2 = c2.alumno;
    pgrado2 = c2.grado;
    g2 = ui::titledGrid(p2, "g2",
                        {QStringLiteral("Can/Act"), QStringLiteral("Recibo"), QStringLiteral("Fecha"),
                         QStringLiteral("Ref. Banco"), QStringLiteral("Matricula"), QStringLiteral("Alumno"),
                         QStringLiteral("Ciclo"), QStringLiteral("Total"), QStringLiteral("num/mov")});
    // The tick column is hidden, as receipts are cancelled one at a time from the details and not
    // by ticking rows.
    g2->hideCol(kReceiptCancel);
    g2->hideCol(kReceiptMovementId);
    g2->setColWidth(kReceiptStudent, 240);
    g2->setColAlign(kReceiptTotal, Qt::AlignRight | Qt::AlignVCenter);
    v2->addWidget(g2);

    cp = new QFrame(p2);
    cp->setObjectName(QStringLiteral("cp"));
    cp->setFrameShape(QFrame::StyledPanel);
    auto* vc = new QVBoxLayout(cp);
    vc->addWidget(new QLabel(QStringLiteral("D E T A L L E S    D E   R E C I B O "), cp));
    auto* gc = new QGridLayout;
    lrecibo = ui::panelLabel(cp, "lrecibo");
    lfecha = ui::panelLabel(cp, "lfecha");
    lmatricula = ui::panelLabel(cp, "lmatricula");
    lalumno = ui::panelLabel(cp, "lalumno");
    ltotal = ui::panelLabel(cp, "ltotal");
    ltotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    gc->addWidget(new QLabel(QStringLiteral("RECIBO"), cp), 0, 0);
    gc->addWidget(lrecibo, 0, 1);
    gc->addWidget(new QLabel(QStringLiteral("FECHA:"), cp), 0, 2);
    gc->addWidget(lfecha, 0, 3);
    gc->addWidget(new QLabel(QStringLiteral("MATRICULA:"), cp), 1, 0);
    gc->addWidget(lmatricula, 1, 1);
    gc->addWidget(new QLabel(QStringLiteral("ALUMNO:"), cp), 1, 2);
    gc->addWidget(lalumno, 1, 3);
    gc->addWidget(new QLabel(QStringLiteral("TOTAL:"), cp), 2, 2);
    gc->addWidget(ltotal, 2, 3);
    vc->addLayout(gc);
    sgr = ui::titledGrid(cp, "sgr", {QStringLiteral("ID"), QStringLiteral("CONCEPTO"), QStringLiteral("ABONO")});
    sgr->setColWidth(1, 260);
    vc->addWidget(sgr);
    vc->addWidget(new QLabel(QStringLiteral("Observaciones:"), cp));
    Memo1 = new QPlainTextEdit(cp);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setMaximumHeight(60);
    ui::fitColumn(Memo1, QStringLiteral("cancela_recibo"), QStringLiteral("observaciones"));
    vc->addWidget(Memo1);
    bcancelar = ui::button(cp, "bcancelar", QStringLiteral("Cancelar Recibo"));
    bcerrar = ui::button(cp, "bcerrar", QStringLiteral("X"));
    vc->addLayout(buttonRow({bcancelar, bcerrar}));
    cp->hide();
    // Adding the frame to the dialog's own layout makes the dialog its parent in place of the page
    // p2. It therefore lies outside the tab pages and stays usable while enablePages(false)
    // disables them; moved into v2, its buttons would be disabled too.
    v->addWidget(cp);

    bimprimir2 = ui::button(p2, "bimprimir2", QStringLiteral("Imprimir"));
    blimpiar2 = ui::button(p2, "blimpiar2", QStringLiteral("Limpiar"));
    bsalir2 = ui::button(p2, "bsalir2", QStringLiteral("Salir"));
    v2->addLayout(buttonRow({bimprimir2, blimpiar2, bsalir2}));
    PageControl1->addTab(p2, QStringLiteral("Cancelar Recibos"));

    // "Saldos Pendientes".
    auto* p3 = new QWidget;
    p3->setObjectName(QStringLiteral("TabSaldos"));
    auto* v3 = new QVBoxLayout(p3);
    CancellationsHeader c3 =
        cancellationsHeader(p3, v3, "Combociclo_escolar3", "tmatricula3", "AdvSmoothButton1", "palumno3", "pgrado3");
    Combociclo_escolar3 = c3.ciclo;
    tmatricula3 = c3.matricula;
    ui::writesNoColumn(tmatricula3);
    AdvSmoothButton1 = c3.search;
    palumno3 = c3.alumno;
    pgrado3 = c3.grado;
    g3 = ui::titledGrid(p3, "g3",
                        {QStringLiteral("Id"), QStringLiteral("Matricula"), QStringLiteral("Alumno"),
                         QStringLiteral("Recibo"), QStringLiteral("Saldo Cancel"), QStringLiteral("Status"),
                         QStringLiteral("Fecha Cancel")});
    g3->setColWidth(kBalanceStudent, 240);
    g3->setColWidth(kBalanceDate, 140);
    g3->setColAlign(kBalanceAmount, Qt::AlignRight | Qt::AlignVCenter);
    v3->addWidget(g3);
    bimprimir3 = ui::button(p3, "bimprimir3", QStringLiteral("Imprimir"));
    blimpiar3 = ui::button(p3, "blimpiar3", QStringLiteral("Limpiar"));
    AdvSmoothButton10 = ui::button(p3, "AdvSmoothButton10", QStringLiteral("Salir"));
    v3->addLayout(buttonRow({bimprimir3, blimpiar3, AdvSmoothButton10}));
    PageControl1->addTab(p3, QStringLiteral("Saldos Pendientes"));

    ui::connect(bbuscar_alumno, &QPushButton::clicked, this, &Tf_cancelaciones::bbuscar_alumnoClick);
    ui::connect(bbuscar_alumno2, &QPushButton::clicked, this, &Tf_cancelaciones::bbuscar_alumno2Click);
    ui::connect(AdvSmoothButton1, &QPushButton::clicked, this, &Tf_cancelaciones::AdvSmoothButton1Click);
    ui::connect(tmatricula, &QLineEdit::returnPressed, this, &Tf_cancelaciones::tmatriculaKeyPress);
    ui::connect(bguardar, &QPushButton::clicked, this, &Tf_cancelaciones::bguardarClick);
    // rowChosen passes column and row. For charges the column decides between ticking and writing
    // a remark; the receipts and balances grids ignore it and act on the row.
    ui::connect(g, &ui::Grid::rowChosen, this, &Tf_cancelaciones::gDblClickCell);
    ui::connect(Button2, &QPushButton::clicked, this, &Tf_cancelaciones::Button2Click);
    ui::connect(g2, &ui::Grid::rowChosen, this, &Tf_cancelaciones::g2DblClickCell);
    ui::connect(bcerrar, &QPushButton::clicked, this, &Tf_cancelaciones::bcerrarClick);
    ui::connect(bcancelar, &QPushButton::clicked, this, &Tf_cancelaciones::bcancelarClick);
    ui::connect(g3, &ui::Grid::rowChosen, this, &Tf_cancelaciones::g3DblClickCell);
    // One slot clears all three pages, whichever page's button was pressed.
    for (QPushButton* b : {blimpiar, blimpiar2, blimpiar3})
        ui::connect(b, &QPushButton::clicked, this, &Tf_cancelaciones::blimpiarClick);
    for (QPushButton* b : {bsalir, bsalir2})
        ui::connect(b, &QPushButton::clicked, this, &Tf_cancelaciones::bsalirClick);
    ui::connect(AdvSmoothButton10, &QPushButton::clicked, this, &Tf_cancelaciones::AdvSmoothButton10Click);
    resize(940, 620);
}

void Tf_cancelaciones::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        // Only a show made by the program resets the screen. Restoring a minimised window also
        // sends a show event, and that one must not discard the loaded student.
        if (!e->spontaneous()) FormShow();
    });
}

// ---- Showing and clearing

void Tf_cancelaciones::FormShow()
{
    // Clears the previous student before the cycle boxes are refilled, so no rows loaded for an
    // earlier cycle remain beside a new one.
    blimpiarClick();
    QStringList cycles;
    db::Query& q4 = dm->q4;
    q4.sql(QStringLiteral("SELECT ciclo FROM cat_ciclos")).open();
    for (; !q4.eof(); q4.next()) cycles << q4.field("ciclo").str();
    q4.close();
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT ciclo FROM configuracion_sistema LIMIT 1")).open();
    // Without a configuration row this is empty, which leads to the missing-cycle case below.
    const QString currentCycle = q.eof() ? QString() : q.field("ciclo").str();
    q.close();
    for (QComboBox* c : {Combociclo_escolar, Combociclo_escolar2, Combociclo_escolar3}) {
        const QSignalBlocker b(c);
        c->clear();
        c->addItems(cycles);
        // findText returns -1 for a cycle that is not in the list, which leaves the box with no
        // selection rather than on the first cycle.
        c->setCurrentIndex(c->findText(currentCycle));
    }
}

void Tf_cancelaciones::enablePages(bool on)
{
    // The pages and the tab bar are switched together: with the bar alone disabled, the student
    // box and buttons of the current page would still work.
    for (int i = 0; i < PageControl1->count(); ++i) PageControl1->widget(i)->setEnabled(on);
    PageControl1->tabBar()->setEnabled(on);
}

void Tf_cancelaciones::blimpiarClick()
{
    // Comes first because a successful cancellation arrives here with the pages locked, and a box
    // on a disabled page cannot take the focus set further down.
    enablePages(true);
    for (QLineEdit* e : {tmatricula, tmatricula2, tmatricula3}) {
        const QSignalBlocker b(e);
        e->clear();
    }
    for (QLabel* l : {palumno, palumno2, palumno3, pgrado, pgrado2, pgrado3, pcargo, pabono}) l->clear();
    // Emptied with the boxes, so no later load can start from the former student.
    matricula_alumno.clear();
    for (ui::Grid* x : {g, g2, g3, sgr}) x->clearRows();
    PageControl1->setCurrentIndex(pCuotas);
    tmatricula->setFocus();
    // Saving becomes possible again once the charges of a student have been loaded.
    for (QPushButton* b : {bguardar, bimprimir, bimprimir2}) b->setEnabled(false);
    Memo1->clear();
    cp->hide();
    pobservaciones->hide();
    // Belongs to the receipt in the details, which are hidden here as well.
    receiptEnrolment_.clear();
}

void Tf_cancelaciones::bsalirClick() { reject(); }
void Tf_cancelaciones::AdvSmoothButton10Click() { reject(); }

// ---- Loading the student

void Tf_cancelaciones::findStudent()
{
    const QString m = core::busca_alumno();
    // A search left without a choice keeps the student already on screen.
    if (m.isEmpty()) return;
    matricula_alumno = m;
    consulta_alumno();
}

void Tf_cancelaciones::bbuscar_alumnoClick() { findStudent(); }
void Tf_cancelaciones::bbuscar_alumno2Click() { findStudent(); }
void Tf_cancelaciones::AdvSmoothButton1Click() { findStudent(); }

void Tf_cancelaciones::tmatriculaKeyPress()
{
    matricula_alumno = tmatricula->text().trimmed();
    consulta_alumno();
}

void Tf_cancelaciones::consulta_alumno()
{
    bool ok = false;
    // ok is false for an empty or non-numeric text; the query is then skipped and the student
    // counts as not found.
    const qint64 m = matricula_alumno.trimmed().toLongLong(&ok);
    db::Query& q = dm->q1;
    bool exists = false;
    QString name;
    if (ok) {
        // CONCAT_WS skips NULLs but not empty strings, so the NULLIFs prevent doubled blanks:
        // 'Ruiz', '' and 'Ana' give 'Ruiz Ana'.
        q.sql(QStringLiteral("SELECT ") + kCancellationsName
              + QStringLiteral(" AS nombre FROM alumnos a WHERE a.matricula = :m"));
        q.param(":m", m).open();
        exists = !q.eof();
        if (exists) name = q.field("nombre").str();
        q.close();
    }
    if (exists) {
        // Written back from the number, so the boxes of all pages hold the same plain form: typed
        // as 00123, it shows as 123.
        const QString enrolment = QString::number(m);
        const QString grade = core::grado_grupo_alumno(enrolment);
        for (QLineEdit* e : {tmatricula, tmatricula2, tmatricula3}) {
            const QSignalBlocker b(e);
            e->setText(enrolment);
        }
        for (QLabel* l : {palumno, palumno2, palumno3}) l->setText(name);
        for (QLabel* l : {pgrado, pgrado2, pgrado3}) l->setText(grade);
    } else {
        palumno->clear();
        g->clearRows();
    }
    // The loaders take the enrolment from their page's box and not from matricula_alumno, so they
    // must run after the boxes have been set. They share dm->q1 and each closes it before the next
    // one starts.
    llena_grid_movimientos();
    llena_grid_recibos();
    llena_grid_saldos_pendientes();
}

// ---- "Cancelar Cuotas"

bool Tf_cancelaciones::isMarked(int row) const { return g->isChecked(kFeeCancel, row); }

void Tf_cancelaciones::mark(int row, bool on)
{
    // Header rows and rows past the end are ignored, so callers may pass a row without checking
    // it.
    if (row < g->fixedRows() || row >= g->rows()) return;
    g->setCheckCell(kFeeCancel, row, on);
}

void Tf_cancelaciones::llena_grid_movimientos()
{
    g->clearRows();
    platform::Money cargo, payment;
    db::Query& q = dm->q1;
    // Only movements whose diferencia is not zero are listed, cancelled ones among them, so that a
    // cancelled charge can be made active again by clearing its tick.
    q.sql(QStringLiteral("SELECT idmov, ec_idconcepto, ec_concepto, ec_fecha, ec_cargo, ec_abono, status "
                         "FROM movimientos_edocuenta WHERE ec_matricula = :m AND ec_ciclo_escolar = :ciclo "
                         "AND diferencia <> 0 ORDER BY ec_fecha, idmov"));
    // An empty box converts to 0 and is looked up as enrolment 0.
    q.param(":m", tmatricula->text().trimmed().toLongLong()).param(":ciclo", ciclo(Combociclo_escolar)).open();
    for (; !q.eof(); q.next()) {
        const platform::Money c = q.field("ec_cargo").money(), a = q.field("ec_abono").money();
        const int r = g->addRow({QString(), q.field("ec_idconcepto").str(), q.field("ec_concepto").str(),
                                 platform::shortDate(q.field("ec_fecha").date()), c.format(), a.format(),
                                 q.field("idmov").str(), QString()});
        // The tick starts from the stored status; saving an untouched list therefore sends the
        // states it was loaded with.
        mark(r, q.field("status").str() == QLatin1String("C"));
        // The sums cover every listed row, ticked or not, and do not follow later ticks.
        cargo += c;
        payment += a;
    }
    q.close();
    // With no rows the two totals are left blank instead of showing a zero amount.
    const bool any = g->rows() > g->fixedRows();
    pcargo->setText(any ? cargo.format() : QString());
    pabono->setText(any ? payment.format() : QString());
    // Enabled for an empty list too; bguardarClick answers that case with a message.
    bguardar->setEnabled(true);
}

void Tf_cancelaciones::bguardarClick()
{
    if (g->rows() <= g->fixedRows()) {
        ui::error(QStringLiteral("No hay datos que guardar"), kCancellationsTitle);
        tmatricula->setFocus();
        return;
    }
    // Each row goes into exactly one of the two lists. With rows 10, 11 and 12 and only 11 ticked,
    // the lists are {11} and {10, 12}, so an unticked charge is sent as active and not merely left
    // out.
    std::vector<qint64> cancelledIds, activeIds;
    for (int r = g->fixedRows(); r < g->rows(); ++r)
        (isMarked(r) ? cancelledIds : activeIds).push_back(g->cell(kFeeMovementId, r).toLongLong());
    // Only the ids leave the grid here; the remarks are not passed on.
    billing::saveChargeStates(dm->CONEXION_COLEGIO, tmatricula->text().trimmed().toLongLong(), cancelledIds, activeIds);
    ui::info(QStringLiteral("Guardado con éxito"), kCancellationsTitle);
}

void Tf_cancelaciones::gDblClickCell(int col, int row)
{
    if (row < g->fixedRows()) return;
    if (col == kFeeCancel) {
        // Changes the tick in the grid alone; the database sees it when the list is saved.
        mark(row, !isMarked(row));
    } else if (col == kFeeRemarks) {
        // Remembered because the note is written back later, when the panel is closed and another
        // row may be current.
        rowNote_ = row;
        mobservaciones->setPlainText(g->cell(kFeeRemarks, row));
        pobservaciones->show();
        mobservaciones->setFocus();
    }
}

void Tf_cancelaciones::Button2Click()
{
    const QString note = mobservaciones->toPlainText();
    // A blank note leaves the cell as it was, so a remark cannot be erased this way. The range is
    // checked again because the grid may have been reloaded with fewer rows while the panel was
    // open.
    if (!note.trimmed().isEmpty() && rowNote_ >= g->fixedRows() && rowNote_ < g->rows())
        g->setCell(kFeeRemarks, rowNote_, note);
    pobservaciones->hide();
    // Lies below the first data row, so the check above rejects it until another remark is opened.
    rowNote_ = -1;
}

// ---- "Cancelar Recibos"

void Tf_cancelaciones::llena_grid_recibos()
{
    g2->clearRows();
    db::Query& q = dm->q1;
    // The receipts with a payment row in the page's cycle, each totalled over
    // all its payment rows: a balance application pays charges of any cycle.
    // A group is one student's (alumnos by its key), so MIN picks his one name.
    q.sql(QStringLiteral("SELECT e.num_recibo, MIN(e.ec_fecha) AS fecha, MIN(e.ec_idconcepto) AS referencia, "
                         "e.ec_matricula, MIN(")
          + kCancellationsName
          + QStringLiteral(
              ") AS nombre, :ciclo AS ec_ciclo_escolar, SUM(e.ec_abono) AS total, MIN(e.idmov) AS idmov "
              "FROM movimientos_edocuenta e JOIN alumnos a ON a.matricula = e.ec_matricula "
              "WHERE e.ec_matricula = :m AND e.num_recibo IS NOT NULL AND e.num_recibo <> 0 AND e.status <> 'C' "
              "AND e.num_recibo IN (SELECT c.num_recibo FROM movimientos_edocuenta c WHERE c.ec_matricula = :m "
              "AND c.ec_ciclo_escolar = :ciclo AND c.num_recibo IS NOT NULL AND c.status <> 'C') "
              "GROUP BY e.num_recibo, e.ec_matricula ORDER BY fecha, idmov"));
    const qint64 enrolment = tmatricula2->text().trimmed().toLongLong();
    q.param(":m", enrolment).param(":ciclo", ciclo(Combociclo_escolar2)).open();
    // The rows are held back until the balances are known. numbers runs parallel to them, so entry
    // i of both belongs to the same receipt.
    std::vector<QStringList> receiptRows;
    std::vector<int> numbers;
    for (; !q.eof(); q.next()) {
        receiptRows.push_back({QString(), q.field("num_recibo").str(), platform::shortDate(q.field("fecha").date()),
                               q.field("referencia").str(), q.field("ec_matricula").str(), q.field("nombre").str(),
                               q.field("ec_ciclo_escolar").str(), q.field("total").money().format(),
                               q.field("idmov").str()});
        numbers.push_back(q.field("num_recibo").str().toInt());
    }
    // Closed before the balances are asked for on the connection, since everything needed from it
    // has been copied.
    q.close();
    // The total shown is what cancelling the receipt credits, tax included.
    const std::map<int, platform::Money> balances =
        billing::cancellableBalances(dm->CONEXION_COLEGIO, enrolment, numbers);
    for (size_t i = 0; i < receiptRows.size(); ++i) {
        // A receipt missing from the map keeps the sum computed by the statement.
        if (const auto s = balances.find(numbers[i]); s != balances.end())
            receiptRows[i][kReceiptTotal] = s->second.format();
        g2->addRow(receiptRows[i]);
    }
}

void Tf_cancelaciones::g2DblClickCell(int, int row)
{
    if (row < g2->fixedRows() || row >= g2->rows()) return;
    const QString receipt = g2->cell(kReceiptNumber, row);
    const QString enrolment = g2->cell(kReceiptEnrolment, row);
    sgr->clearRows();
    platform::Money total;
    db::Query& q = dm->q1;
    // Matched on the enrolment as well as the number, so only lines of the student in the chosen
    // row are shown.
    q.sql(QStringLiteral("SELECT id_recibo, r_idmov, r_concepto, r_abono FROM recibos "
                         "WHERE recibo = :n AND r_matricula = :m ORDER BY id_recibo"));
    q.param(":n", receipt.toLongLong()).param(":m", enrolment.toLongLong()).open();
    for (; !q.eof(); q.next()) {
        sgr->addRow({q.field("r_idmov").str(), q.field("r_concepto").str(), q.field("r_abono").money().format()});
        total += q.field("r_abono").money();
    }
    q.close();
    // Without lines the details are not opened and the pages stay unlocked, so there is nothing to
    // cancel.
    if (sgr->rows() <= sgr->fixedRows()) return;
    // "TOTAL:" is what the cancellation credits: with the tax of article lines.
    if (const auto s = billing::cancellableBalances(dm->CONEXION_COLEGIO, enrolment.toLongLong(), {receipt.toInt()});
        !s.empty())
        total = s.begin()->second;
    lrecibo->setText(receipt);
    lfecha->setText(g2->cell(kReceiptDate, row));
    lmatricula->setText(enrolment);
    lalumno->setText(g2->cell(kReceiptStudent, row));
    ltotal->setText(total.format());
    // bcancelarClick takes the student from here and the number from lrecibo, both set at this
    // moment, and does not go back to the grid.
    receiptEnrolment_ = enrolment;
    // One token for each opening of the details. A second press of the cancel button after a
    // failed save sends the same token, which is how an attempt that did get through can be
    // reported as already saved.
    cancellationToken_ = db::newSaveToken();
    cp->show();
    // Locks the list behind the details; cp itself stays enabled because it is not part of a page.
    enablePages(false);
    sgr->setFocus();
}

void Tf_cancelaciones::bcerrarClick()
{
    cp->hide();
    // Undoes the lock set on opening. The lists and the student are left as they were.
    enablePages(true);
}

void Tf_cancelaciones::bcancelarClick()
{
    // Only this first question can stop the cancellation. Answering no to the next one still
    // cancels the receipt, with applyAfter false.
    if (!ui::ask(QStringLiteral("¿Desea Cancelar el recibo?"), kCancellationsTitle)) return;
    billing::ReceiptCancellation c;
    c.applyAfter = ui::ask(QStringLiteral("¿Desea Aplicar el saldo Posteriormente?"), kCancellationsTitle);
    c.matricula = receiptEnrolment_.toLongLong();
    c.recibo = lrecibo->text().toInt();
    c.observaciones = Memo1->toPlainText();
    c.ciclo = ciclo(Combociclo_escolar3);
    // The token made when the details were opened, not a new one for each press.
    c.token = cancellationToken_;
    const billing::CancelledReceipt r = billing::cancelReceipt(dm->CONEXION_COLEGIO, c);
    using E = billing::CancelledReceipt::State;
    // The states that return leave the details open, with number, remarks and token unchanged for
    // another try. Those that break mean the cancellation is stored, now or by an earlier attempt
    // with this token, and go on to clear the screen.
    switch (r.state) {
    case E::AlreadyCancelled: ui::error(kAlreadyCancelled, kCancellationsTitle); return;
    case E::NotSaved: ui::error(kCancellationNotSaved, kCancellationsTitle); return;
    case E::Unknown: ui::error(kCancellationUnknown, kCancellationsTitle); return;
    case E::AlreadySavedReceipt: ui::info(kAlreadyCancelled, kCancellationsTitle); break;
    case E::Cancelled: ui::info(QStringLiteral("Cancelado con éxito"), kCancellationsTitle); break;
    }
    // Also hides the details and unlocks the pages, so no separate call is needed; the student has
    // to be looked up again.
    blimpiarClick();
}

// ---- "Saldos Pendientes"

void Tf_cancelaciones::llena_grid_saldos_pendientes()
{
    g3->clearRows();
    // Tokens belong to the rows on display, so they are dropped together with them.
    balanceTokens_.clear();
    db::Query& q = dm->q1;
    // Only rows with status 'P' are read, oldest cancellation first; the id settles the order of
    // equal times.
    q.sql(QStringLiteral("SELECT c.id, c.matricula, ") + kCancellationsName
          + QStringLiteral(" AS nombre, c.recibo, c.saldo_cancelado, c.status, c.fecha_cancelacion "
                           "FROM cancela_recibo c JOIN alumnos a ON a.matricula = c.matricula "
                           "WHERE c.matricula = :m AND c.status = 'P' ORDER BY c.fecha_cancelacion, c.id"));
    q.param(":m", tmatricula3->text().trimmed().toLongLong()).open();
    for (; !q.eof(); q.next()) {
        // Made at loading and not at the double click, so that repeated tries on the same
        // displayed row carry the same token.
        balanceTokens_[q.field("id").integer()] = db::newSaveToken();
        const QDateTime f = q.field("fecha_cancelacion").dateTime();
        g3->addRow({q.field("id").str(), q.field("matricula").str(), q.field("nombre").str(), q.field("recibo").str(),
                    q.field("saldo_cancelado").money().format(), q.field("status").str(),
                    f.isValid() ? platform::shortDate(f.date()) + f.toString(QStringLiteral(" HH:mm:ss")) : QString()});
    }
    q.close();
}

void Tf_cancelaciones::g3DblClickCell(int, int row)
{
    if (row < g3->fixedRows() || row >= g3->rows()) return;
    if (!ui::ask(QStringLiteral("¿Desea Aplicar el saldo Pendiente?"), kCancellationsTitle)) return;
    const qint64 id = g3->cell(kBalanceId, row).toLongLong();
    // The id comes from a row of this list, so its token was stored when the row was added.
    const billing::AppliedBalance r = billing::applyPendingBalance(dm->CONEXION_COLEGIO, id, balanceTokens_[id]);
    using E = billing::AppliedBalance::State;
    // NotSaved and Unknown return without reloading, because a reload would replace the token that
    // a second try needs. The other states go on to refresh the lists, including the two that
    // report an error, since there the row shown may be out of date.
    switch (r.state) {
    case E::AlreadyApplied: ui::error(kAlreadyApplied, kCancellationsTitle); break;
    case E::NoCharges: ui::error(kNoBalanceCharges, kCancellationsTitle); break;
    case E::NotSaved: ui::error(kNotSaved, kCancellationsTitle); return; // the same row and token try again
    case E::Unknown: ui::error(kUnknownOutcome, kCancellationsTitle); return;
    case E::AlreadySavedReceipt: ui::info(kAlreadyApplied, QStringLiteral("Recibo #%1").arg(r.recibo)); break;
    case E::Applied: ui::info(QStringLiteral("Aplicado con éxito"), kCancellationsTitle); break;
    }
    // The list shows what is still pending, so a row is never applied twice.
    llena_grid_saldos_pendientes();
    // Applying a balance pays charges, so the open charges and the receipts on the other two pages
    // are read again as well.
    llena_grid_movimientos();
    llena_grid_recibos();
}
