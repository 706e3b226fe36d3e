/*
 * Sorts an account's pending bank deposits by their concept and books them. FormShow pages the
 * pending lines into GridMovto; btnconciliarClick then reads the whole list, classifies each line
 * as savings, votes, cafeteria, books, uniforms or receipts, and saves the five services at once
 * through saveService. Receipt lines wait for btnguardar2Click, which groups them by reference and
 * applies each group to the student's charges. Each Page keeps its lines in step with its grid,
 * lines[i] standing in row i + 1, and a hidden column marks the rows already dealt with. Save
 * tokens let an interrupted save be repeated without booking a deposit twice.
 */
#include "bank/frm_conciliacion.h"
#include "bank/concept_correction.h"
#include "bank/fee_deposits.h"
#include "bank/grid_looks.h"
#include "bank/service_deposits.h"
#include "billing/receipts.h"
#include "billing/rpt_recibo.h"
#include "core/conexiones.h"
#include "core/lookups.h"
#include "core/permissions.h"
#include "core/sesion.h"
#include "platform/ui/builders.h"
#include "platform/ui/grid_pages.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "platform/ui/working.h"
#include "students/frm_busqueda_alumnos.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <limits>
#include <map>
#include <set>

TF_Conciliacion* F_Conciliacion = nullptr;

namespace {

const QString kReconciliationModule = QStringLiteral("Conciliación");
const QColor kVerde(0, 128, 0);
const QColor kBlue(Qt::blue);
const QColor kPurple(128, 0, 128);
const QColor kNavy(0, 0, 128);

// A small colour square for the counts at the top. It stays hidden until a classification has
// given the count beside it.
QFrame* box(QWidget* parent, const char* name, const QColor& background, const QColor& border)
{
    auto* f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setFixedSize(14, 14);
    f->setStyleSheet(
        QStringLiteral("background-color: %1; border: 1px solid %2;").arg(background.name(), border.name()));
    f->hide();
    return f;
}

// The order has to match pendingCells, which fills the thirteen columns by position.
const QStringList kColsMovto = {
    QStringLiteral("No."),         QStringLiteral("Cuenta"),     QStringLiteral("Fecha"),
    QStringLiteral("Hora"),        QStringLiteral("Sucursal"),   QStringLiteral("Codigo Operación"),
    QStringLiteral("Descripción"), QStringLiteral("Cargo"),      QStringLiteral("Abono"),
    QStringLiteral("Saldo"),       QStringLiteral("Referencia"), QStringLiteral("Concepto"),
    QStringLiteral("Activo")};
// Shared by the classified grids, so one list of cells serves both gridconcil and the
// destination's grid. The cells go in by position, which puts the line's classified concept under
// "Ref. Banco".
const QStringList kColsConcil = {QStringLiteral("No."),         QStringLiteral("Cuenta"),
                                 QStringLiteral("Fecha"),       QStringLiteral("Hora"),
                                 QStringLiteral("Sucursal"),    QStringLiteral("Codigo Operación"),
                                 QStringLiteral("Descripción"), QStringLiteral("Abono"),
                                 QStringLiteral("Referencia"),  QStringLiteral("Ref. Banco"),
                                 QStringLiteral("Matricula"),   QStringLiteral("Alumno"),
                                 QStringLiteral("Activo"),      QString()};

// A classified grid: header and one blank row.
void clearReconciliation(ui::Grid* g)
{
    g->clearRows();
    g->setRows(2);
}

// Data rows of a grid that always ends with one blank row.
int details(const ui::Grid* g) { return g->rows() - 2; }

// The cells of a pending line in GridMovto.
QStringList pendingCells(const bank::PendingLine& l)
{
    return {QString::number(l.id),
            l.cuenta,
            platform::shortDate(l.fecha),
            l.hora,
            l.sucursal,
            l.codigo,
            l.descripcion,
            l.cargo.format(),
            l.abono.format(),
            l.saldo.format(),
            l.referencia,
            l.concepto,
            l.conciliado ? QStringLiteral("1") : QStringLiteral("0")};
}

// A page key of the pending lines: the sort fields of the line it follows.
QVariant pendingKey(const bank::PendingLine& l) { return QVariantList{l.fecha, l.hora, l.concepto, l.id}; }

// The reverse of pendingKey: the order date, hour, concept, id has to be the same in both. The
// remaining fields keep their defaults, so the result serves as a position in the list and not as
// a line to show. An invalid key gives a default line.
bank::PendingLine pendingOfKey(const QVariant& k)
{
    const QVariantList v = k.toList();
    bank::PendingLine l;
    l.fecha = v.value(0).toDate();
    l.hora = v.value(1).toString();
    l.concepto = v.value(2).toString();
    l.id = v.value(3).toLongLong();
    return l;
}

// Joins a bank line with the student found for it. The concept is stored in its classified form,
// the one the references were matched on, so lines of one reference group together later. The
// charge and the balance are not carried, since only the credit is applied.
bank::LineToReconcile toReconcile(const bank::PendingLine& p, qint64 enrolment, qint64 grade)
{
    bank::LineToReconcile l;
    l.id = p.id;
    l.cuenta = p.cuenta;
    l.fecha = p.fecha;
    l.hora = p.hora;
    l.sucursal = p.sucursal;
    l.codigo = p.codigo;
    l.descripcion = p.descripcion;
    l.abono = p.abono;
    l.referencia = p.referencia;
    l.concepto = bank::classifiedConcept(p.concepto);
    l.matricula = enrolment;
    l.grado = grade;
    return l;
}

// The grids end up as direct children of the new page widget. sizePage relies on that: it finds a
// grid's tab through its parent.
QWidget* currentPage(QTabWidget* pager, const QString& titleText, QWidget* a, QWidget* b = nullptr,
                     QLayout* extra = nullptr)
{
    auto* w = new QWidget(pager);
    auto* v = new QVBoxLayout(w);
    if (extra) v->addLayout(extra);
    v->addWidget(a, 1);
    if (b) v->addWidget(b, 1);
    pager->addTab(w, titleText);
    return w;
}

} // namespace

// Builds the tabs, the correction panel and the reference search, and ties each Page to its grid.
// No data is read here; that waits for FormShow on each opening.
TF_Conciliacion::TF_Conciliacion(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Conciliacion"));
    setWindowTitle(QStringLiteral("Registro de Conciliación"));
    setModal(true);
    auto* v = new QVBoxLayout(this);
    auto* titleText = new QLabel(QStringLiteral("Conciliación"), this);
    QFont tf = titleText->font();
    tf.setPointSize(14);
    tf.setBold(true);
    titleText->setFont(tf);
    v->addWidget(titleText);

    auto* top = new QHBoxLayout;
    btnconciliar = ui::button(this, "btnconciliar", QStringLiteral("Conciliar"));
    btnguardar2 = ui::button(this, "btnguardar2", QStringLiteral("Guardar Recibos"));
    btnlimpiar = ui::button(this, "btnlimpiar", QStringLiteral("Limpiar"));
    btnsalir = ui::button(this, "btnsalir", QStringLiteral("Salir"));
    btnguardar2->setEnabled(false);
    Shape1 = box(this, "Shape1", Qt::black, Qt::black);
    Shape2 = box(this, "Shape2", kVerde, kVerde);
    Shape3 = box(this, "Shape3", kNavy, kBlue);
    Shape4 = box(this, "Shape4", kPurple, kPurple);
    lrecibos = ui::label(this, "lrecibos");
    lahorros = ui::label(this, "lahorros");
    lvotos = ui::label(this, "lvotos");
    lcafeteria = ui::label(this, "lcafeteria");
    for (QWidget* w : {static_cast<QWidget*>(btnconciliar), static_cast<QWidget*>(btnguardar2),
                       static_cast<QWidget*>(btnlimpiar), static_cast<QWidget*>(btnsalir)})
        top->addWidget(w);
    top->addSpacing(20);
    const std::pair<QFrame*, QLabel*> captions[] = {
        {Shape1, lrecibos}, {Shape2, lahorros}, {Shape3, lvotos}, {Shape4, lcafeteria}};
    for (const auto& [s, l] : captions) {
        top->addWidget(s);
        top->addWidget(l);
        l->hide();
    }
    top->addStretch();
    v->addLayout(top);

    pager = new QTabWidget(this);
    pager->setObjectName(QStringLiteral("pager"));
    GridMovto = ui::titledGrid(this, "GridMovto", kColsMovto);
    // Single cells are selectable because the correction opens from the concept column alone, so
    // the current column has to be known.
    GridMovto->setSelectionBehavior(QAbstractItemView::SelectItems);
    GridMovto->installEventFilter(this);
    gridconcil = ui::titledGrid(this, "gridconcil", kColsConcil);
    currentPage(pager, QStringLiteral("Conciliar"), GridMovto, gridconcil);

    gridconcil2 = ui::titledGrid(this, "gridconcil2", kColsConcil);
    gridrecibos = ui::titledGrid(this, "gridrecibos",
                                 {QStringLiteral("Matrícula"), QStringLiteral("Id Concepto"),
                                  QStringLiteral("Concepto"), QStringLiteral("Ciclo Escolar"), QStringLiteral("Fecha"),
                                  QStringLiteral("Cargo"), QStringLiteral("Abono"), QStringLiteral("Saldo"),
                                  QStringLiteral("Aplicado"), QStringLiteral("Diferencia")});
    lrecibo = ui::label(this, "lrecibo");
    lmatricula = ui::label(this, "lmatricula");
    lalumno = ui::label(this, "lalumno");
    ltotal = ui::label(this, "ltotal");
    auto* receiptData = new QHBoxLayout;
    const std::pair<const char*, QLabel*> titles[] = {
        {"Num. Recibo:", lrecibo}, {"Matrícula:", lmatricula}, {"Alumno:", lalumno}, {"Total Aplicar:", ltotal}};
    for (const auto& [t, l] : titles) {
        receiptData->addWidget(new QLabel(QString::fromUtf8(t), this));
        receiptData->addWidget(l);
        receiptData->addSpacing(16);
    }
    receiptData->addStretch();
    currentPage(pager, QStringLiteral("Recibos"), gridconcil2, gridrecibos, receiptData);

    // Builds one service tab and returns its grid and total label through the two references, so
    // the members are set as a side effect.
    const auto service = [&](const char* gname, const char* lname, const QString& titleText, ui::Grid*& g, QLabel*& l) {
        g = ui::titledGrid(this, gname, kColsConcil);
        l = ui::label(this, lname);
        auto* h = new QHBoxLayout;
        h->addWidget(l);
        h->addStretch();
        currentPage(pager, titleText, g, nullptr, h);
    };
    service("gridahorros", "lsaldo_ahorros", QStringLiteral("Ahorros"), gridahorros, lsaldo_ahorros);
    service("gridvotos", "lsaldo_votos", QStringLiteral("Votos"), gridvotos, lsaldo_votos);
    service("gridcafeteria", "lsaldo_cafeteria", QStringLiteral("Cafetería"), gridcafeteria, lsaldo_cafeteria);
    service("gridlibros", "Lsaldo_libros", QStringLiteral("Libros"), gridlibros, Lsaldo_libros);
    service("griduniformes", "lsaldo_uniformes", QStringLiteral("Uniformes"), griduniformes, lsaldo_uniformes);
    // The hidden column carries the done mark; conciliar_v3 reads it from gridconcil2 to know what
    // is left to apply.
    for (ui::Grid* g : {gridconcil, gridconcil2, gridahorros, gridvotos, gridcafeteria, gridlibros, griduniformes})
        g->hideCol(kReconciledDone);
    // These pointers must be set before the first FormShow, because clearClassified goes through
    // them.
    receipts_.grid = gridconcil2;
    savings_.grid = gridahorros;
    votes_.grid = gridvotos;
    cafeteria_.grid = gridcafeteria;
    books_.grid = gridlibros;
    uniforms_.grid = griduniformes;
    v->addWidget(pager, 1);

    // Correction panel and reference search.
    CurvyPanel1 = new QFrame(this);
    CurvyPanel1->setObjectName(QStringLiteral("CurvyPanel1"));
    CurvyPanel1->setFrameShape(QFrame::StyledPanel);
    auto* cp = new QGridLayout(CurvyPanel1);
    CurvyEdit1 = new QLineEdit(CurvyPanel1);
    CurvyEdit1->setObjectName(QStringLiteral("CurvyEdit1"));
    ui::fitColumn(CurvyEdit1, QStringLiteral("movbancos_ajuste"), QStringLiteral("concepto_nuevo"));
    ui::upperCase(CurvyEdit1);
    CurvyMemo1 = new QPlainTextEdit(CurvyPanel1);
    CurvyMemo1->setObjectName(QStringLiteral("CurvyMemo1"));
    CurvyMemo1->setMaximumHeight(60);
    ui::fitColumn(CurvyMemo1, QStringLiteral("movbancos_ajuste"), QStringLiteral("observacion"));
    CurvyMemo1->setTabChangesFocus(true); // Tab goes on to the password
    CurvyEdit2 = new QLineEdit(CurvyPanel1);
    CurvyEdit2->setObjectName(QStringLiteral("CurvyEdit2"));
    CurvyEdit2->setEchoMode(QLineEdit::Password);
    ui::writesNoColumn(CurvyEdit2); // checked against the user's hash
    CurvyEdit2->setPlaceholderText(QStringLiteral("Password"));
    btnvalidar = ui::button(CurvyPanel1, "btnvalidar", QStringLiteral("Validar"));
    BitBtn1 = ui::button(CurvyPanel1, "BitBtn1", QStringLiteral("X"));
    AdvSmoothButton1 = ui::button(CurvyPanel1, "AdvSmoothButton1", QStringLiteral("..."));
    AdvSmoothButton1->setToolTip(QStringLiteral("Buscar referencia de un alumno"));
    cp->addWidget(new QLabel(QStringLiteral("Nuevo Concepto"), CurvyPanel1), 0, 0);
    cp->addWidget(CurvyEdit1, 0, 1);
    cp->addWidget(AdvSmoothButton1, 0, 2);
    cp->addWidget(BitBtn1, 0, 3);
    cp->addWidget(new QLabel(QStringLiteral("Observación"), CurvyPanel1), 1, 0);
    cp->addWidget(CurvyMemo1, 1, 1, 1, 3);
    cp->addWidget(new QLabel(QStringLiteral("Password"), CurvyPanel1), 2, 0);
    cp->addWidget(CurvyEdit2, 2, 1);
    cp->addWidget(btnvalidar, 2, 2, 1, 2);
    CurvyPanel1->hide();
    v->addWidget(CurvyPanel1);
    // Both edits are filtered because a dialog would otherwise take Enter for its default button
    // and Escape for closing the whole window.
    CurvyEdit1->installEventFilter(this);
    CurvyEdit2->installEventFilter(this);

    CurvyPanel2 = new QFrame(this);
    CurvyPanel2->setObjectName(QStringLiteral("CurvyPanel2"));
    CurvyPanel2->setFrameShape(QFrame::StyledPanel);
    auto* sp = new QHBoxLayout(CurvyPanel2);
    sp->addWidget(new QLabel(QStringLiteral("Referencia a Buscar:"), CurvyPanel2));
    rbnormal = new QRadioButton(QStringLiteral("Referencia Normal"), CurvyPanel2);
    rbnormal->setObjectName(QStringLiteral("rbnormal"));
    rbuniformes = new QRadioButton(QStringLiteral("Referencia Uniformes"), CurvyPanel2);
    rbuniformes->setObjectName(QStringLiteral("rbuniformes"));
    rblibros = new QRadioButton(QStringLiteral("Referencia Libros"), CurvyPanel2);
    rblibros->setObjectName(QStringLiteral("rblibros"));
    for (QRadioButton* rb : {rbnormal, rbuniformes, rblibros}) sp->addWidget(rb);
    CurvyPanel2->hide();
    v->addWidget(CurvyPanel2);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Num. Cuenta"), this));
    Lcuenta = ui::label(this, "Lcuenta");
    bottom->addWidget(Lcuenta);
    bottom->addStretch();
    v->addLayout(bottom);

    ui::connect(btnconciliar, &QPushButton::clicked, this, &TF_Conciliacion::btnconciliarClick);
    ui::connect(btnguardar2, &QPushButton::clicked, this, &TF_Conciliacion::btnguardar2Click);
    ui::connect(btnlimpiar, &QPushButton::clicked, this, &TF_Conciliacion::btnlimpiarClick);
    ui::connect(btnsalir, &QPushButton::clicked, this, &TF_Conciliacion::btnsalirClick);
    ui::connect(GridMovto, &ui::Grid::rowChosen, this, &TF_Conciliacion::GridMovtoDblClickCell);
    ui::connect(btnvalidar, &QPushButton::clicked, this, &TF_Conciliacion::btnValidarClick);
    ui::connect(BitBtn1, &QPushButton::clicked, this, &TF_Conciliacion::BitBtn1Click);
    ui::connect(AdvSmoothButton1, &QPushButton::clicked, this, &TF_Conciliacion::AdvSmoothButton1Click);
    ui::connect(rbnormal, &QRadioButton::clicked, this, &TF_Conciliacion::rbnormalClick);
    ui::connect(rbuniformes, &QRadioButton::clicked, this, &TF_Conciliacion::rbuniformesClick);
    ui::connect(rblibros, &QRadioButton::clicked, this, &TF_Conciliacion::rblibrosClick);
    ui::connect(pager, &QTabWidget::currentChanged, this, &TF_Conciliacion::sizePage);
}

// Fits the columns of a grid the first time its tab is opened after a classification. unsized_
// holds the grids that were out of sight then; each one is removed once measured, so going back
// and forth between tabs costs nothing more.
void TF_Conciliacion::sizePage(int index)
{
    for (auto it = unsized_.begin(); it != unsized_.end();) {
        if (pager->indexOf((*it)->parentWidget()) == index) {
            // Every row measured, as when out of sight (a grid in view is
            // measured a thousand rows deep).
            QHeaderView* rows = (*it)->verticalHeader();
            const int precision = rows->resizeContentsPrecision();
            rows->setResizeContentsPrecision(-1);
            (*it)->resizeColumnsToContents();
            // Put back so that later fits of this grid measure no more rows than they did before.
            rows->setResizeContentsPrecision(precision);
            it = unsized_.erase(it);
        } else {
            ++it;
        }
    }
}

void TF_Conciliacion::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        // Only the program's own showing reloads the screen. A restore from the taskbar is
        // spontaneous and must not throw away a classification in progress.
        if (!e->spontaneous()) {
            setWindowState(windowState() | Qt::WindowMaximized);
            FormShow();
        }
    });
}

// Typing on the concept column opens the correction panel and the key is swallowed, so the typed
// character is not carried into the new concept. Keys without text, such as the arrows, and Enter
// go on to the grid. In the panel's two edits Enter and Escape are handled here.
bool TF_Conciliacion::eventFilter(QObject* o, QEvent* e)
{
    return ui::guarded(
        [&] {
            if (e->type() == QEvent::KeyPress) {
                auto* k = static_cast<QKeyEvent*>(e);
                if (o == GridMovto && !k->text().isEmpty() && k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter
                    && bank::currentColumn(GridMovto) == kChargeConcept) {
                    GridMovtoKeyPress();
                    return true;
                }
                if (o == CurvyEdit1 || o == CurvyEdit2) {
                    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Escape) {
                        CurvyEdit1KeyPress(k->key());
                        return true;
                    }
                }
            }
            return QDialog::eventFilter(o, e);
        },
        true);
}

// Empties grids, lines, student names and receipt tokens together, because they are matched by
// position and a leftover in one would shift the rest. serviceTokens_ is left out on purpose: a
// service save with an unknown outcome must find its token again when the same lines are
// classified anew.
void TF_Conciliacion::clearClassified()
{
    for (Page* p : {&receipts_, &savings_, &votes_, &cafeteria_, &books_, &uniforms_}) {
        clearReconciliation(p->grid);
        p->lines.clear();
    }
    clearReconciliation(gridconcil);
    students_.clear();
    tokens_.clear();
}

// Puts the whole screen back to its start: classification, labels, correction panel and paging
// state. If the school has no row it stops before touching the lists; if its account is blank it
// stops after clearing them, and accountList_ then stays empty, which makes readPending read
// nothing.
void TF_Conciliacion::FormShow()
{
    pager->setCurrentIndex(0);
    btnconciliar->setEnabled(true);
    db::Query& q = dm->query_kvr1;
    q.sql(QStringLiteral("SELECT cuenta FROM colegios WHERE id_colegio = :id"));
    q.param(":id", sesion.id_colegio).open();
    if (q.eof()) return;
    const QString account = q.field("cuenta").str();
    Lcuenta->setText(account);
    clearReconciliation(GridMovto);
    clearClassified();
    clearReconciliation(gridrecibos);
    gridrecibos->hideCol(0);
    for (QLabel* l : {lrecibos, lahorros, lvotos, lcafeteria}) {
        l->clear();
        l->hide();
    }
    for (QLabel* l : {lrecibo, lmatricula, lalumno, ltotal, lsaldo_ahorros, lsaldo_votos, lsaldo_cafeteria,
                      Lsaldo_libros, lsaldo_uniformes})
        l->clear();
    for (QFrame* s : {Shape1, Shape2, Shape3, Shape4}) s->hide();
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // for the moment and then restored.
    for (QRadioButton* rb : {rbnormal, rbuniformes, rblibros}) {
        rb->setAutoExclusive(false);
        rb->setChecked(false);
        rb->setAutoExclusive(true);
    }
    CurvyEdit1->clear();
    CurvyMemo1->clear();
    CurvyEdit2->clear();
    CurvyPanel1->hide();
    CurvyPanel2->hide();
    pending_.clear();
    position_.clear();
    // Sends linesPage back to the database; pending_ and position_ were emptied just above and
    // hold nothing to page from.
    read_ = false;
    accountList_.clear();
    marked_.clear();
    if (account.isEmpty()) return;
    // The pending lines a page at a time, pinned to those stored now.
    limit_ = bank::lastImportedLine(dm->Conexion_Brezal_Emp);
    accountList_ = account;
    for (int c : {kChargeCharge, kMovementCredit, kMovementBalance, kMovementReference})
        GridMovto->setColAlign(c, Qt::AlignRight | Qt::AlignVCenter);
    // The grid asks for its rows through this callback as they are needed. It captures the form,
    // and each call sees the current values of read_, limit_ and marked_.
    ui::GridPages::feed(*GridMovto,
                        [this](const QVariant& from, const QVariant& until, int, std::vector<ui::FetchedRow>& out,
                               QVariant& next) { return linesPage(from, until, out, next); });
    // With the header alone there would be no line to stand on, so an empty account still gets its
    // blank row.
    if (GridMovto->rows() <= 1) clearReconciliation(GridMovto);
    GridMovto->resizeColumnsToContents(); // amounts and references readable without widening by hand
}

// Supplies the lines after from, either one page of them or everything up to until when a page is
// asked for again. Before "Conciliar" they come from the database; afterwards from pending_, so
// that lines saved meanwhile do not vanish from the list. Returns whether more lines follow and
// leaves the last line's key in next.
bool TF_Conciliacion::linesPage(const QVariant& from, const QVariant& until, std::vector<ui::FetchedRow>& out,
                                QVariant& next)
{
    const int perPage = std::max(1, linesPerPage);
    std::vector<bank::PendingLine> lines;
    bool more = false;
    // Stored ids are looked up in position_; 0 merely fills the place when there is no starting
    // key, and the condition below does not consult it then.
    const qint64 fromId = from.isValid() ? pendingOfKey(from).id : 0;
    if (read_ && (!from.isValid() || position_.contains(fromId))) {
        // After "Conciliar" the list is what it classified, the lines it took included.
        const qsizetype since = from.isValid() ? position_.value(fromId) + 1 : 0;
        // The page starts just after the given line. With 50 lines per page, 120 pending and a key
        // at position 49, it takes 50 to 99 and reports more; the next one takes 100 to 119 and
        // reports none.
        qsizetype upTo = std::min<qsizetype>(since + perPage, qsizetype(pending_.size()));
        if (until.isValid()) {
            const qint64 finId = pendingOfKey(until).id;
            // The end line itself is included, hence the + 1, and the page size no longer counts.
            // max keeps the range empty, not reversed, if the end lies before the start.
            if (position_.contains(finId)) upTo = std::max(since, position_.value(finId) + 1);
        }
        for (qsizetype i = since; i < upTo; ++i) lines.push_back(pending_[size_t(i)]);
        more = upTo < qsizetype(pending_.size());
    } else {
        const bank::PendingLine after = pendingOfKey(from);
        const bank::PendingLine upTo = pendingOfKey(until);
        // Asked again, a page is every line up to its end, however many.
        more = bank::pendingPage(dm->Conexion_Brezal_Emp, accountList_, limit_, from.isValid() ? &after : nullptr,
                                 until.isValid() ? &upTo : nullptr,
                                 until.isValid() ? std::numeric_limits<int>::max() : perPage, lines);
    }
    for (const bank::PendingLine& l : lines)
        out.push_back({pendingCells(l), QColor(), marked_.count(l.id) ? QColor(Qt::red) : QColor()});
    // An empty page leaves next as it was, since there is no last line to take a key from.
    if (!lines.empty()) next = pendingKey(lines.back());
    return more;
}

// Reads all pending lines into memory, once per FormShow: read_ makes a second call return at
// once, so a repeated "Conciliar" works on the same list. limit_ keeps out lines imported after
// the form was shown.
void TF_Conciliacion::readPending(ui::Working* working, int share)
{
    if (read_ || accountList_.isEmpty()) return;
    pending_.clear();
    for (bool more = true; more;) {
        // A copy, not a reference into pending_: the call below appends to that same vector, and
        // growing it may move its elements.
        const bank::PendingLine after = pending_.empty() ? bank::PendingLine() : pending_.back();
        more = bank::pendingPage(dm->Conexion_Brezal_Emp, accountList_, limit_, pending_.empty() ? nullptr : &after,
                                 nullptr, 5000, pending_);
        // How many are still to come is not known: the bar creeps towards its share.
        if (working) working->step("pending lines", share - share * 5000 / qint64(pending_.size() + 5000), 1000);
    }
    // Id to index, which lets linesPage find its place in the list without searching it.
    for (size_t i = 0; i < pending_.size(); ++i) position_.insert(pending_[i].id, qsizetype(i));
    read_ = true;
}

// Keeps the rule that the last row is blank. In a cleared grid of 2 rows the line goes into row 1
// and the grid grows to 3, so the nth line added stands in row n and the row just filled is rows()
// - 2.
void TF_Conciliacion::addClassified(ui::Grid* g, const QStringList& gridCells, bool rightAligned)
{
    const int r = g->rows() - 1; // the blank row takes the line, a new blank row follows
    for (int c = 0; c < gridCells.size(); ++c) g->setCell(c, r, gridCells[c]);
    if (rightAligned)
        for (int c : {kReconciledCredit, kReconciledReference}) bank::alignRight(g, c, r);
    g->setRows(r + 2);
}

// Runs the whole classification: reads the pending lines, matches their concepts with services and
// students, fills the grids, marks the taken lines red and counts the receipts to come. It ends by
// saving the five services without a further click. The receipts are only prepared here; they are
// applied by "Guardar Recibos".
void TF_Conciliacion::btnconciliarClick()
{
    // A long list takes a while: the screen shows that it works (its steps
    // below), and a message it shows meanwhile pauses the panel.
    ui::Working working(this, QStringLiteral("Conciliando los depósitos, espere..."));
    // saveService pauses the panel through this pointer. The panel is a local object, so the guard
    // clears the pointer on every way out, the early return and exceptions included.
    working_ = &working;
    const auto forget = qScopeGuard([this] { working_ = nullptr; });
    // The bar's share of each part of the work, in thousandths.
    constexpr int kRead = 250, kFill = 650, kCount = 700;
    clearClassified();
    // A lost connection in an earlier run blocks the services of that run only; this one may try
    // again.
    lostService_ = false;
    const bank::ServiceReferences service = bank::readServiceReferences(dm->CONEXION_COLEGIO);
    working.step("service references");
    readPending(&working, kRead);
    if (pending_.empty()) return;
    QStringList feeConcepts;
    feeConcepts.reserve(qsizetype(pending_.size()));
    // One concept per pending line, in the same order: the classification returned for index i is
    // read together with pending_[i] further down.
    for (const bank::PendingLine& l : pending_) feeConcepts << bank::classifiedConcept(l.concepto);
    // The students are looked up for the whole list in one call, before the loop, and not line by
    // line.
    const std::vector<bank::StudentMatch> matches = bank::studentMatches(dm->CONEXION_COLEGIO, feeConcepts);
    working.step("student references", kRead + 100, 1000);
    const std::vector<bank::Classification> c = bank::classify(feeConcepts, service, matches);
    working.step("classification", kRead + 150, 1000);
    {
        // The classified grids are filled whole and shown once.
        ui::Grid::Batch b0(*gridconcil), b1(*gridconcil2), b2(*gridahorros), b3(*gridvotos), b4(*gridcafeteria),
            b5(*gridlibros), b6(*griduniformes);
        const size_t n = pending_.size();
        QHash<QDate, QString> shownDates;
        for (size_t i = 0; i < n; ++i) {
            // The bar moves every 500 lines, from 400 towards 650. With 10000 lines, i = 4999
            // gives 400 + 4999 * 250 / 10000 = 524.
            if (i % 500 == 499)
                working.step("grids", kRead + 150 + qint64(i) * (kFill - kRead - 150) / qint64(n), 1000);
            const bank::Classification& k = c[i];
            // A line that matched nothing stays in GridMovto alone: it is neither marked nor
            // saved, and its concept can still be corrected.
            if (k.destination == bank::Destination::Pending) continue;
            const bank::LineToReconcile l = toReconcile(pending_[i], k.matricula, k.grado);
            // A statement's lines share a few dates: each is written once.
            auto date = shownDates.constFind(l.fecha);
            if (date == shownDates.cend()) date = shownDates.insert(l.fecha, platform::shortDate(l.fecha));
            const QStringList gridCells = {QString::number(l.id),
                                           l.cuenta,
                                           *date,
                                           l.hora,
                                           l.sucursal,
                                           l.codigo,
                                           l.descripcion,
                                           l.abono.format(),
                                           l.referencia,
                                           l.concepto,
                                           l.matricula ? QString::number(l.matricula) : QString(),
                                           k.alumno,
                                           QString()};
            // Every destination other than Pending sets this, and Pending was skipped above, so it
            // is not null where it is used. A new destination needs its own case here.
            Page* p = nullptr;
            QColor color;
            switch (k.destination) {
            case bank::Destination::SavingsLines:
                p = &savings_;
                color = kVerde;
                break;
            case bank::Destination::Votes:
                p = &votes_;
                color = kBlue;
                break;
            case bank::Destination::Cafeteria:
                p = &cafeteria_;
                color = kPurple;
                break;
            case bank::Destination::Books:
                p = &books_;
                color = kPurple;
                break;
            case bank::Destination::Uniforms:
                p = &uniforms_;
                color = kPurple;
                break;
            case bank::Destination::Receipts:
                p = &receipts_;
                color = QColor(Qt::black);
                break;
            case bank::Destination::Pending: break;
            }
            // Each taken line is shown twice, in the combined grid and in its destination's. Only
            // the destination's copy is tied to p->lines and receives the done mark.
            addClassified(gridconcil, gridCells, false);
            bank::rowColour(gridconcil, gridconcil->rows() - 2, color);
            addClassified(p->grid, gridCells, true);
            p->lines.push_back(l);
            // students_ grows together with receipts_.lines, so one index serves both. The token
            // is one per concept because all deposits of a reference are applied as one group:
            // three deposits with the same reference share it.
            if (k.destination == bank::Destination::Receipts) {
                students_.push_back(k.alumno);
                if (!tokens_.count(l.concepto)) tokens_[l.concepto] = db::newSaveToken();
            }
            marked_.insert(pending_[i].id);
        }
    }
    working.step("grids", kFill, 1000);
    // The rows of the taken lines that the grid holds now; the others come red when fetched.
    for (int r = 1; r < GridMovto->rows(); ++r)
        if (marked_.count(GridMovto->cell(kMovementNo, r).toLongLong()))
            bank::rowBackground(GridMovto, r, QColor(Qt::red));
    // At least one line found a destination. "Conciliar" then stays disabled until FormShow runs
    // again, so the same list is not classified twice; if nothing matched it remains available.
    if (details(gridconcil) > 0) {
        btnguardar2->setEnabled(true);
        btnconciliar->setEnabled(false);
    }
    // Receipts to come: one per fee reference whose student owes something.
    std::vector<qint64> enrolmentIds;
    for (const bank::LineToReconcile& l : receipts_.lines) enrolmentIds.push_back(l.matricula);
    const std::set<qint64> withDebt = bank::studentsOwing(dm->CONEXION_COLEGIO, enrolmentIds);
    // A set, because deposits of one reference make a single receipt. Three deposits of one
    // reference and one of another, both students owing, show "Recibos: 2"; the other counts are
    // deposits, not references.
    std::set<QString> groups;
    for (const bank::LineToReconcile& l : receipts_.lines)
        if (withDebt.count(l.matricula)) groups.insert(l.concepto);
    working.step("receipts to come", kCount, 1000);
    lrecibos->setText(QStringLiteral("Recibos: ") + QString::number(groups.size()));
    lahorros->setText(QStringLiteral("Ahorros: ") + QString::number(savings_.lines.size()));
    lvotos->setText(QStringLiteral("Votos: ") + QString::number(votes_.lines.size()));
    lcafeteria->setText(QStringLiteral("Cafetería: ") + QString::number(cafeteria_.lines.size()));
    for (QWidget* w : {static_cast<QWidget*>(lrecibos), static_cast<QWidget*>(lahorros), static_cast<QWidget*>(lvotos),
                       static_cast<QWidget*>(lcafeteria), static_cast<QWidget*>(Shape1), static_cast<QWidget*>(Shape2),
                       static_cast<QWidget*>(Shape3), static_cast<QWidget*>(Shape4)})
        w->show();
    // The grids in view are fitted now; those out of sight when their page is
    // shown, to the same widths (Qt measures every row of a grid out of sight).
    for (Page* p : {&receipts_, &savings_, &votes_, &cafeteria_, &books_, &uniforms_}) {
        // Visible means on the open tab here; sizePage takes care of the others when their tab is
        // opened.
        if (p->grid->isVisible())
            p->grid->resizeColumnsToContents();
        else
            unsized_.insert(p->grid);
    }
    gridconcil->resizeColumnsToContents();
    working.step("columns", kCount + 20, 1000);
    // From here on deposits are written. Each call saves one service, and after a lost connection
    // the remaining ones return at once, so their deposits stay unsaved.
    guardarahorros();
    working.step("savings saved", kCount + 80, 1000);
    guardarvotos();
    working.step("votes saved", kCount + 140, 1000);
    guardarlibros();
    working.step("books saved", kCount + 200, 1000);
    guardaruniformes();
    working.step("uniforms saved", kCount + 260, 1000);
    guardarcafeteria();
    working.step("cafeteria saved", 1000, 1000);
}

// Saves the lines of one service, then marks their rows, shows the total and logs the movement.
// Nothing is marked or logged unless the outcome is certain. The messages tell apart deposits
// saved now, those this same token had already saved, and those another station had taken.
void TF_Conciliacion::saveService(bank::Service service, Page& p, QLabel* total, const QString& content,
                                  const QColor& color, const QString& movement, const QString& fullName)
{
    if (p.lines.empty() || lostService_) return;
    // The same lines keep their token until their outcome is known, so a
    // classification run again after a lost connection never saves them twice.
    QString code = movement;
    // The key is the movement text followed by the line ids, such as "CONCILIAR VOTOS 15 18". The
    // same deposits find the same token again, while a different set, or another service, gets its
    // own.
    for (const bank::LineToReconcile& l : p.lines) code += QLatin1Char(' ') + QString::number(l.id);
    // A reference into the map, so a new token is kept there before the save begins. It is no
    // longer valid once the entry is erased below.
    QString& token = serviceTokens_[code];
    if (token.isEmpty()) token = db::newSaveToken();
    const bank::ServiceResult r = bank::saveServiceDeposits(dm->CONEXION_COLEGIO, sesion.bd_empresa, service, p.lines,
                                                            sesion.fecha_sistema, token);
    using E = bank::ServiceResult::State;
    // Leaves before the erase, so the token survives for the next attempt. This is what lets the
    // message promise that nothing is saved twice.
    if (r.state == E::NotSaved || r.state == E::Unknown) {
        // The connection is gone: the services after this one wait for the next "Conciliar".
        lostService_ = true;
        if (working_) working_->pause();
        ui::error(r.state == E::NotSaved
                      ? QStringLiteral("Se perdió la conexión con el servidor y los depósitos de %1 no se guardaron. "
                                       "Pulse \"Limpiar\" y vuelva a conciliar.")
                            .arg(fullName)
                      : QStringLiteral("El servidor no confirmó si los depósitos de %1 se guardaron. "
                                       "Pulse \"Limpiar\" y vuelva a conciliar: si ya estaban guardados "
                                       "no se guardarán dos veces.")
                            .arg(fullName),
                  kReconciliationModule);
        return;
    }
    // The outcome is known, so the token has done its work.
    serviceTokens_.erase(code);
    platform::Money sum = r.total;
    if (r.state == E::AlreadySavedReceipt) {
        sum = platform::Money();
        // This save wrote nothing new, so the total is added up from the lines themselves: 100.00
        // and 50.00 show 150.00.
        for (const bank::LineToReconcile& l : p.lines) sum += l.abono;
    }
    // Row 0 is the header, so the lines occupy rows 1 to lines.size(). Skipped deposits are marked
    // too, since another station has already dealt with them.
    for (int row = 1; row <= int(p.lines.size()); ++row) p.grid->setCell(kReconciledDone, row, QStringLiteral("1"));
    QFont f = total->font();
    f.setPointSize(12);
    total->setFont(f);
    total->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    total->setText(content + sum.format());
    dm->log(kReconciliationModule, QStringLiteral("-"), movement);
    // Paused before either message, so the working panel does not run on while the user reads.
    if (working_ && (r.state == E::AlreadySavedReceipt || r.skipped > 0)) working_->pause();
    if (r.state == E::AlreadySavedReceipt)
        ui::info(QStringLiteral("Los depósitos de %1 ya estaban guardados; no se guardaron de nuevo.").arg(fullName),
                 kReconciliationModule);
    if (r.skipped > 0)
        ui::info(
            QStringLiteral("%1 depósito(s) ya habían sido conciliados en otra estación y no se guardaron de nuevo.")
                .arg(r.skipped),
            kReconciliationModule);
}

// The movement text passed here and in the four methods below is both the log entry and the start
// of the token key, so it has to differ from service to service.
void TF_Conciliacion::guardarahorros()
{
    saveService(bank::Service::SavingsLines, savings_, lsaldo_ahorros, QStringLiteral("TOTAL AHORROS: $"), kVerde,
                QStringLiteral("CONCILIAR AHORROS"), QStringLiteral("ahorros"));
}

void TF_Conciliacion::guardarvotos()
{
    saveService(bank::Service::Votes, votes_, lsaldo_votos, QStringLiteral("TOTAL VOTOS: $"), kBlue,
                QStringLiteral("CONCILIAR VOTOS"), QStringLiteral("votos"));
}

void TF_Conciliacion::guardarlibros()
{
    saveService(bank::Service::Books, books_, Lsaldo_libros, QStringLiteral("TOTAL LIBROS: $"), kBlue,
                QStringLiteral("CONCILIAR LIBROS"), QStringLiteral("libros"));
}

void TF_Conciliacion::guardaruniformes()
{
    saveService(bank::Service::Uniforms, uniforms_, lsaldo_uniformes, QStringLiteral("TOTAL UNIFORMES: $"), kBlue,
                QStringLiteral("CONCILIAR UNIFORMES"), QStringLiteral("uniformes"));
}

void TF_Conciliacion::guardarcafeteria()
{
    saveService(bank::Service::Cafeteria, cafeteria_, lsaldo_cafeteria, QStringLiteral("TOTAL CAFETERÍA: $"), kVerde,
                QStringLiteral("CONCILIAR CAFETERIA"), QStringLiteral("cafetería"));
}

void TF_Conciliacion::btnguardar2Click() { conciliar_v3(); }

// Applies the receipt lines in three passes: gather the unmarked rows into groups by reference,
// send the groups in rounds of distinct students, then show each result in order. A group that
// fails does not stop the others. Rows left unmarked are taken up by the next click, rows marked
// done are not.
void TF_Conciliacion::conciliar_v3()
{
    if (!core::checkPermission(QStringLiteral("ALTAS"))) return;
    pager->setCurrentIndex(1);
    if (receipts_.lines.empty()) return;
    // One flag per receipt line. Rows marked by an earlier click start as done, so a second click
    // sees only what is left.
    std::vector<bool> completed(receipts_.lines.size());
    bool lost = false;
    // Groups this run leaves pending, named in one message at its end.
    QStringList pending;
    const auto namesGroup = [](const bank::FeeGroup& g, const QString& reason) {
        return QStringLiteral("Referencia %1 (matrícula %2): %3").arg(g.concepto).arg(g.matricula).arg(reason);
    };
    for (size_t i = 0; i < completed.size(); ++i)
        completed[i] = !gridconcil2->cell(kReconciledDone, int(i) + 1).isEmpty();
    // The groups in the walk's order: the first unmarked row of a reference
    // and every unmarked row of it below.
    struct Group {
        bank::FeeGroup fees;
        // Index of the group's first line, used to fetch the student's name from students_.
        size_t first = 0;
        // The group's positions in receipts_.lines. They need not be adjacent, and each is one
        // less than its grid row.
        std::vector<size_t> lineIndexes;
    };
    std::vector<Group> groups;
    for (size_t i = 0; i < receipts_.lines.size(); ++i) {
        if (completed[i]) continue;
        Group gr;
        bank::FeeGroup& g = gr.fees;
        g.concepto = receipts_.lines[i].concepto;
        g.matricula = receipts_.lines[i].matricula;
        g.grado = receipts_.lines[i].grado;
        // Created during classification and kept for the group's next attempts, so a retry after
        // an unknown outcome is recognised as the same save.
        g.token = tokens_[g.concepto];
        gr.first = i;
        for (size_t j = i; j < receipts_.lines.size(); ++j)
            if (!completed[j] && receipts_.lines[j].concepto == g.concepto) {
                g.lines.push_back(receipts_.lines[j]);
                gr.lineIndexes.push_back(j);
            }
        // This run does not come back to the group, whatever its outcome.
        for (size_t j : gr.lineIndexes) completed[j] = true;
        groups.push_back(std::move(gr));
    }
    // Applied a few groups of distinct students at a time, then each group is
    // shown as before: the ledger and receipt of a group show only its own
    // payment of the student's.
    for (size_t since = 0; since < groups.size();) {
        std::vector<bank::FeeGroup> round;
        std::set<qint64> students;
        for (size_t k = since; k < groups.size() && round.size() < bank::kGroupsPerBatch; ++k) {
            // Stops at a repeated student and does not skip over it, so a round is always an
            // unbroken run of groups and result k belongs to groups[since + k]. Students 7, 8, 7
            // make one round of two and another of one.
            if (!students.insert(groups[k].fees.matricula).second) break;
            round.push_back(groups[k].fees);
        }
        const std::vector<bank::FeeOutput> exits = bank::applyFeeDeposits(
            dm->CONEXION_COLEGIO, sesion.bd_empresa, round, sesion.ciclo_escolar, QDateTime::currentDateTime());
        // Walks the results and not the round, so a group that got no result is not treated as
        // handled; since moves on by the same number, and the group opens the next round.
        for (size_t k = 0; k < exits.size(); ++k) {
            const bank::FeeGroup& g = round[k];
            const Group& gr = groups[since + k];
            const bank::FeeResult& r = exits[k].result;
            if (!exits[k].error.isEmpty()) {
                // The group's save rolled back whole: it stays to do, and the
                // other groups of the click are still applied.
                pending << namesGroup(g, exits[k].error);
                lost = true;
                continue;
            }
            // Not marked done: the group is named in the closing message and stays to be applied.
            if (r.state == bank::FeeResult::State::NoAmount) {
                pending << namesGroup(
                    g, QStringLiteral("los depósitos suman $ %1; no hay importe que aplicar").arg(r.total.format()));
                continue;
            }
            if (r.state == bank::FeeResult::State::NotSaved || r.state == bank::FeeResult::State::Unknown) {
                // The group stays to do: "Guardar Recibos" tries it again under its token.
                ui::error(r.state == bank::FeeResult::State::NotSaved ? kNotSaved : kUnknownOutcome,
                          QStringLiteral("Estado de Cuenta"));
                lost = true;
                continue;
            }
            // The student has no charges to apply the money to. The rows stay unmarked, so the
            // deposit is still there for a later click.
            if (r.state == bank::FeeResult::State::NoCharges) {
                ui::error(QStringLiteral("El alumno con matricula ") + QString::number(g.matricula)
                              + QStringLiteral(" no tiene movimientos para ") + QStringLiteral("aplicarles el saldo"),
                          QStringLiteral("Aviso"));
                continue;
            }
            // Reached when the group was applied, had been applied before, or was taken by another
            // station. In all three there is nothing left to do for these rows.
            for (size_t j : gr.lineIndexes) gridconcil2->setCell(kReconciledDone, int(j) + 1, QStringLiteral("1"));
            if (r.state == bank::FeeResult::State::TakenLine) {
                ui::error(QStringLiteral("Otra estación ya concilió un depósito de la referencia ") + g.concepto
                              + QStringLiteral("; no se escribió nada de ella."),
                          QStringLiteral("Aviso"));
                continue;
            }
            lrecibo->setText(QString::number(r.recibo));
            lmatricula->setText(QString::number(g.matricula));
            lalumno->setText(students_[gr.first]);
            ltotal->setText(r.total.plain());
            // Reloads the student's ledger after the payment; the number of movements found
            // decides whether a receipt is printed.
            const int ledger = showLedger(g.matricula);
            if (r.creditBalance > platform::Money())
                ui::info(QStringLiteral("El depósito excede los cargos del alumno; quedan $ %1 como saldo a favor.")
                             .arg(r.creditBalance.format()),
                         QStringLiteral("Estado de Cuenta"));
            if (ledger > 0) {
                ui::info(QStringLiteral("IMPRIMIR RECIBO"), QStringLiteral("Atención"));
                billing::printReceipt(dm->q3, r.recibo, QString::number(g.matricula), sesion.empresa,
                                      sesion.ciclo_escolar);
            }
            // A repeated save that turns out to be already stored is not logged a second time.
            if (r.state == bank::FeeResult::State::Applied)
                dm->log(kReconciliationModule, QStringLiteral("-"), QStringLiteral("ALTAS"));
            ui::info(r.state == bank::FeeResult::State::Applied ? QStringLiteral("Guardado con éxito") : kAlreadySaved,
                     QStringLiteral("Estado de Cuenta"));
            // Holds only until the end of the loop: if the first group was lost and the second
            // applied, the button is disabled here and enabled again below.
            btnguardar2->setEnabled(false);
        }
        // The loop moves only by results received, so it needs at least one for each round.
        since += exits.size();
    }
    if (lost) btnguardar2->setEnabled(true);
    if (!pending.isEmpty())
        ui::error(QStringLiteral("No se aplicaron estos depósitos; quedan pendientes:\n")
                      + pending.join(QLatin1Char('\n')),
                  QStringLiteral("Estado de Cuenta"));
}

// Shows the student's movements of the current cycle, apart from those with status 'C', and
// returns how many there are. It uses dm->q2, while the receipt is printed through q3.
int TF_Conciliacion::showLedger(qint64 enrolment)
{
    db::Query& q = dm->q2;
    q.sql(QStringLiteral(
        "SELECT ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, ec_fecha, ec_cargo, ec_abono, "
        "saldo, aplicado, diferencia FROM movimientos_edocuenta WHERE ec_matricula = :m "
        "AND ec_ciclo_escolar = :ciclo AND status <> 'C' ORDER BY ec_fecha, ec_idconcepto"));
    q.param(":m", enrolment).param(":ciclo", sesion.ciclo_escolar).open();
    gridrecibos->clearRows();
    // With no movements there is still one blank row under the header; five movements give 6 rows.
    gridrecibos->setRows(std::max(q.rowCount(), 1) + 1);
    for (int r = 1; !q.eof(); q.next(), ++r) {
        gridrecibos->setCell(0, r, q.field("ec_matricula").str());
        gridrecibos->setCell(1, r, q.field("ec_idconcepto").str());
        gridrecibos->setCell(2, r, q.field("ec_concepto").str());
        gridrecibos->setCell(3, r, q.field("ec_ciclo_escolar").str());
        gridrecibos->setCell(4, r, platform::shortDate(q.field("ec_fecha").date()));
        // The five amounts fill columns 5 to 9. A null amount is left blank, which keeps it
        // distinct from a real 0.00.
        int c = 5;
        for (const char* col : {"ec_cargo", "ec_abono", "saldo", "aplicado", "diferencia"})
            gridrecibos->setCell(c++, r,
                                 q.field(QString::fromLatin1(col)).isNull()
                                     ? QString()
                                     : q.field(QString::fromLatin1(col)).money().plain());
    }
    gridrecibos->resizeColumnsToContents();
    return q.rowCount();
}

void TF_Conciliacion::btnlimpiarClick()
{
    FormShow();
    // FormShow leaves this button as it was, so it is disabled here: the receipt lines it would
    // apply have just been cleared.
    btnguardar2->setEnabled(false);
}

void TF_Conciliacion::btnsalirClick() { close(); }

// Returns the selected row of GridMovto, or 0 when there is none. 0 can stand for that because it
// is the header; the blank closing row has no id and counts as none too.
int TF_Conciliacion::currentRow() const
{
    const int r = GridMovto->row();
    return r >= 1 && r < GridMovto->rows() && !GridMovto->cell(kMovementNo, r).isEmpty() ? r : 0;
}

// Opens the correction panel for the selected line, after checking the permission. A double click
// brings the present concept for editing; a typed key starts with an empty one. The password is
// cleared each time, so it has to be given anew for each correction.
void TF_Conciliacion::openCorrection(bool withConcept)
{
    const int r = currentRow();
    if (!r) return;
    if (!core::permiso_bancos()) {
        ui::notice(QStringLiteral("No Tienes Permiso"));
        return;
    }
    CurvyPanel2->hide();
    CurvyPanel1->show();
    if (withConcept) {
        CurvyEdit1->setText(GridMovto->cell(kChargeConcept, r));
        CurvyMemo1->clear();
    } else {
        CurvyEdit1->clear();
    }
    CurvyEdit2->clear();
    CurvyEdit1->setFocus();
}

void TF_Conciliacion::GridMovtoDblClickCell(int col, int row)
{
    if (col != kChargeConcept || row < 1) return;
    // The clicked row is made current first, because openCorrection asks currentRow and not its
    // caller.
    GridMovto->setRow(row);
    openCorrection(true);
}

void TF_Conciliacion::GridMovtoKeyPress()
{
    if (bank::currentColumn(GridMovto) != kChargeConcept) return;
    openCorrection(false);
}

void TF_Conciliacion::CurvyEdit1KeyPress(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        CurvyEdit2->setFocus();
    else if (key == Qt::Key_Escape)
        BitBtn1Click();
}

// The panels take turns: the search replaces the correction until a reference has been found.
void TF_Conciliacion::AdvSmoothButton1Click()
{
    CurvyPanel1->hide();
    CurvyPanel2->show();
}

// Copies one of a student's references into the correction, column saying which. Leaving the
// student search, or picking a student without that reference, ends with both panels hidden. The
// reference is only proposed; btnValidarClick still has to store it.
void TF_Conciliacion::findReference(QRadioButton* rb, const QString& column)
{
    if (!rb->isChecked()) return;
    CurvyPanel2->hide();
    const QString m = core::busca_alumno();
    if (f_busqueda_alumnos->salir || m.isEmpty()) return;
    const QStringList v = core::datos_alumno(m, {column});
    if (v.isEmpty() || v[0].isEmpty()) return;
    CurvyEdit1->setText(v[0]);
    CurvyPanel1->show();
}

void TF_Conciliacion::rbnormalClick() { findReference(rbnormal, QStringLiteral("referencia")); }

void TF_Conciliacion::rbuniformesClick() { findReference(rbuniformes, QStringLiteral("referencia_uniformes")); }

void TF_Conciliacion::rblibrosClick() { findReference(rblibros, QStringLiteral("referencia_libros")); }

// Stores the corrected concept of the current line once the password is accepted. The row is
// looked up at this point and not when the panel was opened, so the correction goes to the line
// selected now. A blank concept, or no line, ends without a message.
void TF_Conciliacion::btnValidarClick()
{
    if (CurvyEdit2->text().isEmpty()) {
        ui::notice(QStringLiteral("Escriba Contraseña"));
        return;
    }
    if (!core::valida_password(CurvyEdit2->text())) {
        ui::notice(QStringLiteral("No tienes permiso"));
        return;
    }
    const QString newValue = CurvyEdit1->text().trimmed();
    const int r = currentRow();
    if (newValue.isEmpty() || !r) return;
    bank::Correction c;
    c.id = GridMovto->cell(kMovementNo, r).toLongLong();
    c.newConcept = newValue;
    c.observacion = CurvyMemo1->toPlainText();
    c.usuario = sesion.username;
    c.moment = QDateTime::currentDateTime();
    // The line was reconciled in the meantime, so its concept may no longer change; grid and panel
    // stay as they were.
    if (bank::correctConcept(dm->CONEXION_COLEGIO, sesion.bd_empresa, c) == bank::CorrectionResult::NotPending) {
        ui::error(bank::kLineAlreadyReconciled, QStringLiteral("Aviso"));
        return;
    }
    GridMovto->setCell(kChargeConcept, r, newValue);
    // The list in memory gets the same change, because once read_ is set both linesPage and the
    // next classification use it and not the database. Before that pending_ is empty and the loop
    // does nothing.
    for (bank::PendingLine& l : pending_)
        if (l.id == c.id) l.concepto = newValue;
    CurvyPanel1->hide();
    GridMovto->setFocus();
}

void TF_Conciliacion::BitBtn1Click() { CurvyPanel1->hide(); }
