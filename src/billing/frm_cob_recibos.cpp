/*
 * Drives the cashier's receipt screen, where the last row of StringGrid1 is the entry line that
 * receives each new concept. Loading a student fills both pick lists and sets student_, cycle_ and
 * token_ together. A pick from the list that matches type_ is copied to the entry line, and the
 * amount box then writes its credit and, once the line is paid in full, adds a fresh entry line.
 * The save rebuilds the receipt from the grid and sends it with the loaded student, cycle and
 * token. A load must come first, because the save refuses while student_ is empty or differs from
 * the box.
 */
#include "billing/frm_cob_recibos.h"
#include "billing/rpt_recibo.h"
#include "billing/surcharges.h"
#include "core/authorizations.h"
#include "core/conexiones.h"
#include "core/ledger_rules.h"
#include "core/lookups.h"
#include "core/permissions.h"
#include "core/sesion.h"
#include "platform/errors.h"
#include "platform/report/format.h"
#include "platform/ui/builders.h"
#include "platform/ui/fit.h"
#include "platform/ui/guard.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "students/frm_busqueda_alumnos.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

TF_cob_recibos* F_cob_recibos = nullptr;

namespace {

const QString kReceiptCollectionTitle = QStringLiteral("Cobranza - Recibo");
const QString kOtherStudent = QStringLiteral("La matrícula no es la del alumno cargado. Presione Enter en la matrícula "
                                             "para cargar al alumno antes de guardar.");
const QString kNoFees = QStringLiteral("No se han generado cuotas a este alumno");
// Only shows that a charge is taken; the state itself is the "Si" text, which is what takenCharges
// reads.
const QColor kTakenColour = QColor(0x90, 0xEE, 0x90);

// Wraps a widget in a frame that starts hidden. Adding the content to the frame's layout makes the
// frame its parent, so showing or hiding the frame does the same to the list or box inside it. The
// frame itself belongs to the given parent.
QFrame* receiptCollectionPanel(QWidget* parent, const char* name, QWidget* content, const QString& caption = QString())
{
    auto* f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setFrameShape(QFrame::StyledPanel);
    auto* v = new QVBoxLayout(f);
    if (!caption.isEmpty()) v->addWidget(new QLabel(caption, f));
    v->addWidget(content);
    f->hide();
    return f;
}

} // namespace

TF_cob_recibos::TF_cob_recibos(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_cob_recibos"));
    // A refusal of the server for the reference is told as the screen's own are.
    setProperty(ui::kRefusalTitleProperty, kReceiptCollectionTitle);
    setWindowTitle(QStringLiteral("Cobranza Recibo"));
    setModal(true);
    resize(960, 720);

    auto* v = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    ERecibo = ui::lineEdit(this, "ERecibo", true);
    Ematricula = ui::lineEdit(this, "Ematricula");
    ui::digitsOnly(Ematricula);
    ui::writesNoColumn(Ematricula); // looks the student up
    bbuscar = ui::button(this, "bbuscar", QStringLiteral("..."));
    bbuscar->setToolTip(QStringLiteral("Buscar Alumnos"));
    ENombre = ui::lineEdit(this, "ENombre", true);
    Egrupo = ui::lineEdit(this, "Egrupo", true);
    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setEnabled(false);
    EPago = ui::lineEdit(this, "EPago", true);
    EPago->setText(QStringLiteral("Efectivo"));
    txtreferencia = ui::lineEdit(this, "txtreferencia");
    // The receipt's lines and the payment rows keep it as their concept key.
    ui::fitColumn(txtreferencia, QStringLiteral("movimientos_edocuenta"), QStringLiteral("ec_idconcepto"));
    rbcuota = new QRadioButton(QStringLiteral("Cuota"), this);
    rbcuota->setObjectName(QStringLiteral("rbcuota"));
    rbnocuota = new QRadioButton(QStringLiteral("No Cuota"), this);
    rbnocuota->setObjectName(QStringLiteral("rbnocuota"));
    g->addWidget(new QLabel(QStringLiteral("Recibo"), this), 0, 0);
    g->addWidget(ERecibo, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Fecha"), this), 0, 2);
    g->addWidget(DateTimePicker1, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Matrícula"), this), 1, 0);
    g->addWidget(Ematricula, 1, 1);
    g->addWidget(bbuscar, 1, 2);
    g->addWidget(ENombre, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Grupo"), this), 2, 0);
    g->addWidget(Egrupo, 2, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Pago"), this), 3, 0);
    g->addWidget(EPago, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("Referencia banco"), this), 3, 2);
    g->addWidget(txtreferencia, 3, 3);
    auto* boxType = new QHBoxLayout;
    boxType->addWidget(new QLabel(QStringLiteral("Tipo de Cobro"), this));
    boxType->addWidget(rbcuota);
    boxType->addWidget(rbnocuota);
    g->addLayout(boxType, 4, 0, 1, 4);
    v->addLayout(g);

    StringGrid1 = ui::titledGrid(this, "StringGrid1",
                                 {QStringLiteral("id"), QStringLiteral("Concepto"), QStringLiteral("Cargo"),
                                  QStringLiteral("Abono"), QStringLiteral("Saldo"), QStringLiteral("Cuota"),
                                  QStringLiteral("idmov")});
    // Single cells are selected, not rows, because StringGrid1ClickCell acts by column: the id
    // opens a list and the credit opens the amount box.
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Hidden from the cashier but needed: F6 uses the idmov to find the charge to release, and
    // lines() hands it to the save.
    StringGrid1->hideCol(kMovementIdColumn);
    for (int c : {kChargeColumn, kCreditColumn, kBalanceColumn})
        StringGrid1->setColAlign(c, Qt::AlignRight | Qt::AlignVCenter);
    ui::fitColumns(*StringGrid1, kConceptColumn);
    v->addWidget(StringGrid1, 2);

    minigrid = ui::titledGrid(this, "minigrid",
                              {QStringLiteral("ID"), QStringLiteral("Concepto"), QStringLiteral("Cargo"),
                               QStringLiteral("Diferencia"), QStringLiteral("Sel"), QStringLiteral("idmov")});
    // The idmov travels from here to the receipt line when a charge is taken, so the column must
    // stay filled although it is hidden.
    minigrid->hideCol(kChargeMovementId);
    for (int c : {kChargeCharge, kChargeDifference}) minigrid->setColAlign(c, Qt::AlignRight | Qt::AlignVCenter);
    ui::fitColumns(*minigrid, kChargeConcept);
    // Room for about seven rows of the default height, so the layout cannot squeeze the list away
    // when its panel opens.
    minigrid->setMinimumHeight(minigrid->verticalHeader()->defaultSectionSize() * 7);
    CPanel1 = receiptCollectionPanel(this, "CPanel1", minigrid);
    v->addWidget(CPanel1, 1);
    lbExtra = ui::titledGrid(
        this, "lbExtra",
        {QStringLiteral("ID"), QStringLiteral("Concepto"), QStringLiteral("Cargo"), QStringLiteral("Cuota")});
    lbExtra->setColAlign(2, Qt::AlignRight | Qt::AlignVCenter);
    ui::fitColumns(*lbExtra, 1);
    lbExtra->setMinimumHeight(lbExtra->verticalHeader()->defaultSectionSize() * 7);
    CPanel3 = receiptCollectionPanel(this, "CPanel3", lbExtra, QStringLiteral("Selecciona Otros Conceptos"));
    v->addWidget(CPanel3, 1);
    Eabono = ui::lineEdit(this, "Eabono");
    ui::fitNumber(Eabono, QStringLiteral("movimientos_edocuenta"), QStringLiteral("ec_abono"));
    CPanel2 = receiptCollectionPanel(this, "CPanel2", Eabono, QStringLiteral("Abono"));
    v->addWidget(CPanel2);

    auto* t = new QHBoxLayout;
    for (const QString& hint : {QStringLiteral("[F6] = Borra Último Registro"), QStringLiteral("[F3] = Buscar Alumno"),
                                QStringLiteral("[F10] = Agregar Extras")})
        t->addWidget(new QLabel(hint, this));
    t->addStretch();
    t->addWidget(new QLabel(QStringLiteral("Total"), this));
    Etotal = ui::lineEdit(this, "Etotal", true);
    Etotal->setAlignment(Qt::AlignRight);
    t->addWidget(Etotal);
    v->addLayout(t);

    auto* b = new QHBoxLayout;
    btnGuardar = ui::button(this, "btnGuardar", QStringLiteral("Guardar"));
    btnImprimir = ui::button(this, "btnImprimir", QStringLiteral("Imprimir"));
    btnLimpiar = ui::button(this, "btnLimpiar", QStringLiteral("Nuevo"));
    btnSalir = ui::button(this, "btnSalir", QStringLiteral("Salir"));
    for (QPushButton* x : {btnGuardar, btnImprimir, btnLimpiar, btnSalir}) b->addWidget(x);
    v->addLayout(b);

    ui::connect(bbuscar, &QPushButton::clicked, this, &TF_cob_recibos::bbuscarClick);
    ui::connect(Ematricula, &QLineEdit::returnPressed, this, &TF_cob_recibos::EmatriculaKeyUp);
    ui::connect(minigrid, &ui::Grid::rowChosen, this, &TF_cob_recibos::minigridDblClickCell);
    ui::connect(lbExtra, &ui::Grid::rowChosen, this, &TF_cob_recibos::lbExtraDblClickCell);
    // Both signals end in the same slot, which decides from the column and row what to open.
    ui::connect(StringGrid1, &ui::Grid::rowChosen, this, &TF_cob_recibos::StringGrid1ClickCell);
    ui::connect(StringGrid1, &ui::Grid::cellClick, this, &TF_cob_recibos::StringGrid1ClickCell);
    // Runs on Enter only, so a half-typed amount is never classified.
    ui::connect(Eabono, &QLineEdit::returnPressed, this, &TF_cob_recibos::EabonoKeyPress);
    // clicked comes from the user and not from setChecked, so LimpiaForm can restore the default
    // type without running changeType.
    ui::connect(rbcuota, &QRadioButton::clicked, this, &TF_cob_recibos::rbcuotaClick);
    ui::connect(rbnocuota, &QRadioButton::clicked, this, &TF_cob_recibos::rbnocuotaClick);
    ui::connect(btnGuardar, &QPushButton::clicked, this, &TF_cob_recibos::btnGuardarClick);
    ui::connect(btnImprimir, &QPushButton::clicked, this, &TF_cob_recibos::btnImprimirClick);
    ui::connect(btnLimpiar, &QPushButton::clicked, this, &TF_cob_recibos::btnLimpiarClick);
    ui::connect(btnSalir, &QPushButton::clicked, this, &TF_cob_recibos::btnSalirClick);
    // Installed last, once the widgets exist, because eventFilter tells them apart by comparing
    // pointers.
    for (QObject* o : std::initializer_list<QObject*>{Ematricula, StringGrid1, minigrid, lbExtra, Eabono})
        o->installEventFilter(this);
}

void TF_cob_recibos::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        // Spontaneous show events come from the window system, for example when a minimized window
        // is restored. Resetting on those would throw away a receipt being built.
        if (!e->spontaneous()) FormShow();
    });
}

// QDialog's accept, reject and window close all pass through done, so ending the authorization
// here covers each way out of the screen.
void TF_cob_recibos::done(int r)
{
    ui::guarded([&] {
        FormCloseQuery();
        QDialog::done(r);
    });
}

bool TF_cob_recibos::eventFilter(QObject* o, QEvent* e)
{
    return ui::guarded(
        [&] {
            if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return QDialog::eventFilter(o, e);
            const auto* k = static_cast<QKeyEvent*>(e);
            const bool press = e->type() == QEvent::KeyPress;
            // F3 searches only while the focus is in the enrolment box. Returning true consumes
            // the key.
            if (o == Ematricula && press && k->key() == Qt::Key_F3) {
                bbuscarClick();
                return true;
            }
            if ((o == minigrid || o == lbExtra || o == Eabono) && press && k->key() == Qt::Key_Escape) {
                // Esc closes the list or the box, never the screen.
                (o == minigrid ? CPanel1 : o == lbExtra ? CPanel3 : CPanel2)->hide();
                StringGrid1->setFocus();
                return true;
            }
            // F6 and F10 act on the key's release, and only with the focus on the receipt grid, so
            // pressing them inside a pick list or the amount box changes no line.
            if (o == StringGrid1 && !press && (k->key() == Qt::Key_F6 || k->key() == Qt::Key_F10)) {
                StringGrid1KeyUp(k->key());
                return true;
            }
            return QDialog::eventFilter(o, e);
        },
        true);
}

// LimpiaForm does not touch ult_recibo, so "Nuevo" keeps the last number while a new visit resets
// it here.
void TF_cob_recibos::FormShow()
{
    // Nothing is kept from an earlier visit.
    ult_recibo = 0;
    LimpiaForm();
}

// Leaves the header and one blank entry line, which the other methods rely on: lastLine must
// always point at a row that can take a concept. The charges stay listed but lose their marks, so
// they can be taken again. The save button is left to the callers, which each disable it.
void TF_cob_recibos::clearLines()
{
    StringGrid1->clearRows();
    StringGrid1->setRows(2);
    for (int c = 0; c < StringGrid1->cols(); ++c) StringGrid1->setCell(c, 1, QString());
    for (int r = 1; r < minigrid->rows(); ++r) markCharge(r, false);
    CPanel1->hide();
    CPanel2->hide();
    CPanel3->hide();
    Etotal->clear();
}

// Returns the screen to no student loaded. With student_ empty, btnGuardarClick refuses to save
// until loadStudent has run again.
void TF_cob_recibos::LimpiaForm()
{
    student_.clear();
    cycle_.clear();
    token_.clear();
    clearLines();
    StringGrid1->setEnabled(false);
    Ematricula->clear();
    ENombre->clear();
    Egrupo->clear();
    // For display only: the save is not given this number, and the one to print comes back in the
    // saved receipt.
    ERecibo->setText(QString::number(core::folio_recibo()));
    minigrid->clearRows();
    lbExtra->clearRows();
    // A successful save locks the enrolment box and the search button; this is where they open
    // again.
    Ematricula->setEnabled(true);
    bbuscar->setEnabled(true);
    DateTimePicker1->setDate(sesion.fecha_sistema);
    txtreferencia->clear();
    txtreferencia->setEnabled(true);
    {
        // The default is restored without signals, so type_ has to be set by hand just below to
        // stay in step with the buttons.
        const QSignalBlocker b1(rbcuota), b2(rbnocuota);
        rbcuota->setChecked(true);
    }
    type_ = billing::ChargeKind::Fee;
    btnImprimir->setEnabled(false);
    btnGuardar->setEnabled(false);
    Ematricula->setFocus();
}

void TF_cob_recibos::btnLimpiarClick()
{
    LimpiaForm();
    btnGuardar->setEnabled(false);
}

void TF_cob_recibos::bbuscarClick()
{
    // F3 calls this method directly, so the button's disabled state has to be checked here as
    // well.
    if (!bbuscar->isEnabled()) return;
    const QString m = core::busca_alumno();
    if (f_busqueda_alumnos->salir || m.isEmpty()) return;
    Ematricula->setText(m);
    loadStudent();
    if (StringGrid1->isEnabled()) abreSelector();
}

void TF_cob_recibos::EmatriculaKeyUp()
{
    if (Ematricula->text().trimmed().isEmpty()) return;
    loadStudent();
}

// Starts a new receipt for the student in the box. The order matters: owed surcharges are written
// before the debt check and before the list is read, so both see them. The old lines are cleared
// before the lists are refilled, and the student, cycle and token are set after that.
void TF_cob_recibos::loadStudent()
{
    const QString m = Ematricula->text().trimmed();
    if (core::alumno_de_baja(m)) {
        ui::error(QStringLiteral("Alumno se encuentra dado de baja."));
        Ematricula->setFocus();
        return;
    }
    ENombre->setText(core::nombre_alumno(m));
    Egrupo->setText(core::grado_grupo_alumno(m));
    // A run under way owes its surcharges already: they are listed first.
    billing::writeOwedSurchargesNow(dm->CONEXION_COLEGIO, m.toLongLong());
    // Without open debt there is nothing to collect here, so the whole form is reset, including
    // the name and group just shown.
    if (!core::tiene_adeudo(m)) {
        ui::error(kNoFees);
        StringGrid1->setEnabled(false);
        LimpiaForm();
        Ematricula->setFocus();
        return;
    }
    // A receipt of the charges listed now: nothing to save until one is taken.
    clearLines();
    btnGuardar->setEnabled(false);
    llenaMiniGrid();
    llenaCP_Extra();
    StringGrid1->setEnabled(true);
    student_ = m;
    cycle_ = sesion.ciclo_escolar;
    // One token is drawn per load, not per press: every press of "Guardar" for this receipt sends
    // the same one, and a reload draws another.
    token_ = db::newSaveToken();
    StringGrid1->setCellToolTip(kIdColumn, 1, QStringLiteral("Click: Dar Click para Seleccionar"));
    StringGrid1->setFocus();
    // The cursor starts on the id cell of the blank entry line, the cell from which the pick list
    // opens.
    StringGrid1->setCurrent(kIdColumn, 1);
}

// Lists the open charges in due order. The order is more than display, since takenCharges passes
// on marks by position and canTakeCharge decides from those positions which row may be taken.
void TF_cob_recibos::llenaMiniGrid()
{
    minigrid->clearRows();
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT idmov, ec_idconcepto, ec_concepto, ec_cargo, diferencia FROM movimientos_edocuenta "
                         "WHERE ec_matricula = :m AND ")
          + core::openCharge() + QStringLiteral(" ORDER BY ") + core::dueOrder());
    q.param(":m", Ematricula->text().trimmed()).open();
    // Noted before the loop, because afterwards the query is at its end whether or not it had
    // rows.
    const bool none = q.eof();
    for (; !q.eof(); q.next()) {
        minigrid->addRow({q.field("ec_idconcepto").str(), q.field("ec_concepto").str(),
                          q.field("ec_cargo").money().format(), q.field("diferencia").money().format(), QString(),
                          q.field("idmov").str()});
    }
    // llenaCP_Extra runs its own statement on the same dm->q1, so this result is finished with
    // first.
    q.close();
    if (none) ui::error(kNoFees);
}

// Filled on every load whichever type is selected, so a switch to "No Cuota" finds its list ready;
// changeType clears the receipt lines but not this list.
void TF_cob_recibos::llenaCP_Extra()
{
    lbExtra->clearRows();
    const QStringList level = core::datos_alumno(Ematricula->text().trimmed(), {QStringLiteral("id_nivel")});
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT r.id_cuotas_concepto, c.concepto, r.precio, r.es_cuota "
                         "FROM relacion_nivel_cuotas_concepto r JOIN cuotas_concepto c ON c.id = r.id_cuotas_concepto "
                         "WHERE r.es_cuota = 'NO' AND r.id_nivel = :nivel ORDER BY r.id_cuotas_concepto, r.id"));
    q.param(":nivel", level.isEmpty() ? db::Value() : db::Value(level.first())).open();
    const bool none = q.eof();
    for (; !q.eof(); q.next()) {
        const int r = lbExtra->addRow({q.field("id_cuotas_concepto").str(), q.field("concepto").str(),
                                       q.field("precio").money().format(), q.field("es_cuota").str()});
        lbExtra->setCellBackground(0, r, Qt::red);
    }
    q.close();
    if (none) ui::error(QStringLiteral("No se han generado otros conceptos"));
}

// The row is a grid row, where 0 is the header, so the first charge is row 1.
void TF_cob_recibos::markCharge(int row, bool taken)
{
    minigrid->setCell(kChargeSelected, row, taken ? QStringLiteral("Si") : QString());
    minigrid->setRowBackground(row, taken ? kTakenColour : QColor(Qt::white));
}

// Index 0 stands for grid row 1. With rows 1 and 2 taken and row 3 free the result is true, true,
// false, and callers add or subtract 1 to move between index and row.
std::vector<bool> TF_cob_recibos::takenCharges() const
{
    std::vector<bool> taken;
    for (int r = 1; r < minigrid->rows(); ++r)
        taken.push_back(minigrid->cell(kChargeSelected, r) == QLatin1String("Si"));
    return taken;
}

// Shows the list of the current type and hides the other. For fees the cursor moves to the next
// charge to take: index 2 becomes row 3, and a negative index leaves the cursor where it was.
void TF_cob_recibos::abreSelector()
{
    if (type_ == billing::ChargeKind::Fee) {
        CPanel3->hide();
        CPanel1->show();
        // The cursor on the charge that can be taken next, so that Enter takes it.
        if (const int next = billing::nextChargeToTake(takenCharges()); next >= 0)
            minigrid->setCurrent(kChargeId, next + 1);
        minigrid->setFocus();
    } else {
        CPanel1->hide();
        CPanel3->show();
        lbExtra->setFocus();
    }
}

void TF_cob_recibos::StringGrid1ClickCell(int col, int row)
{
    if (!StringGrid1->isEnabled()) return;
    const int last = lastLine();
    // The entry line counts as free when credit equals charge, as on a blank line, where both
    // cells are empty. A line with a charge of 500.00 and no credit yet does not match, so no list
    // opens over it.
    const bool input = row == last
                       && billing::amountCell(StringGrid1->cell(kCreditColumn, last))
                              == billing::amountCell(StringGrid1->cell(kChargeColumn, last));
    if (col == kIdColumn && input) {
        abreSelector();
        return;
    }
    CPanel1->hide();
    // Only the last line's credit can be edited; to change an earlier one, the lines after it must
    // be removed with F6.
    if (col == kCreditColumn && row == last) ActivaPanel2();
}

// Copies a charge to the entry line and marks it as taken. The row is turned into a list index by
// subtracting 1 before canTakeCharge judges it against the marks.
void TF_cob_recibos::minigridDblClickCell(int, int row)
{
    const int last = lastLine();
    // Charges go on the empty entry line of a fee receipt only.
    if (type_ != billing::ChargeKind::Fee || !StringGrid1->cell(kIdColumn, last).isEmpty()) return;
    if (!billing::canTakeCharge(takenCharges(), row - 1)) return;
    StringGrid1->setCell(kIdColumn, last, minigrid->cell(kChargeId, row));
    StringGrid1->setCell(kConceptColumn, last, minigrid->cell(kChargeConcept, row));
    // Takes the difference, not the original charge. A charge of 1000.00 with a difference of
    // 400.00 enters as 400.00 in both charge and balance, and the payment is measured against
    // that.
    StringGrid1->setCell(kChargeColumn, last,
                         billing::amountText(billing::amountCell(minigrid->cell(kChargeDifference, row))));
    StringGrid1->setCell(kCreditColumn, last, QString());
    StringGrid1->setCell(kBalanceColumn, last,
                         billing::amountText(billing::amountCell(minigrid->cell(kChargeDifference, row))));
    StringGrid1->setCell(kFeeColumn, last, QString());
    StringGrid1->setCell(kMovementIdColumn, last, minigrid->cell(kChargeMovementId, row));
    markCharge(row, true);
    recalculaTotal();
    CPanel1->hide();
    StringGrid1->setFocus();
    StringGrid1->setCurrent(kCreditColumn, last);
}

// The row range is checked here because no marks guard this list: a concept is not marked when
// taken, so the same one can go on several lines. The idmov stays blank and lines() reads it as 0.
// The balance is filled in when the amount is entered.
void TF_cob_recibos::lbExtraDblClickCell(int, int row)
{
    const int last = lastLine();
    if (type_ != billing::ChargeKind::NotFee || !StringGrid1->cell(kIdColumn, last).isEmpty() || row < 1
        || row >= lbExtra->rows())
        return;
    StringGrid1->setCell(kIdColumn, last, lbExtra->cell(0, row));
    StringGrid1->setCell(kConceptColumn, last, lbExtra->cell(1, row));
    StringGrid1->setCell(kChargeColumn, last, billing::amountText(billing::amountCell(lbExtra->cell(2, row))));
    StringGrid1->setCell(kFeeColumn, last, lbExtra->cell(3, row));
    StringGrid1->setCell(kMovementIdColumn, last, QString());
    CPanel3->hide();
    StringGrid1->setFocus();
    StringGrid1->setCurrent(kCreditColumn, last);
}

// Proposes the full charge with the text selected, so Enter pays the line in full and typing
// replaces the amount.
void TF_cob_recibos::ActivaPanel2()
{
    const int last = lastLine();
    if (StringGrid1->cell(kIdColumn, last).isEmpty()) return;
    Eabono->setText(billing::amountText(billing::amountCell(StringGrid1->cell(kChargeColumn, last))));
    CPanel2->show();
    Eabono->setFocus();
    Eabono->selectAll();
}

// Applies the typed amount to the last line. For a charge of 500.00, paying 500.00 leaves a
// balance of 0 and adds a new entry line. Paying 300.00 leaves 200.00 and adds none, so a partly
// paid line stays the last one and no further concept fits until it is completed or removed.
void TF_cob_recibos::EabonoKeyPress()
{
    const int last = lastLine();
    if (StringGrid1->cell(kIdColumn, last).isEmpty()) {
        CPanel2->hide();
        return;
    }
    const QString typed = Eabono->text().trimmed();
    // Text that is not an amount is refused before any cell changes. An empty box passes this test
    // and goes through amountCell.
    if (!typed.isEmpty() && !platform::Money::parse(typed)) {
        ui::error(ui::kBadAmount, kReceiptCollectionTitle);
        Eabono->setFocus();
        return;
    }
    const platform::Money cargo = billing::amountCell(StringGrid1->cell(kChargeColumn, last));
    const platform::Money payment = billing::amountCell(typed);
    StringGrid1->setCell(kCreditColumn, last, billing::amountText(payment));
    recalculaTotal();
    CPanel2->hide();
    btnGuardar->setEnabled(true);
    StringGrid1->setCell(kBalanceColumn, last, billing::amountText(cargo - payment));
    switch (billing::classifyCredit(cargo, payment)) {
    // The line may have been partly paid before and carry the partial wording, so the concept goes
    // through withoutCredit when it is completed.
    case billing::CreditResult::Complete: {
        StringGrid1->setCell(kConceptColumn, last, billing::withoutCredit(StringGrid1->cell(kConceptColumn, last)));
        const int fresh = StringGrid1->addRow();
        for (int c = 0; c < StringGrid1->cols(); ++c) StringGrid1->setCell(c, fresh, QString());
        StringGrid1->setFocus();
        StringGrid1->setCurrent(kIdColumn, fresh);
        break;
    }
    case billing::CreditResult::Partial:
        StringGrid1->setCell(kConceptColumn, last, billing::withCredit(StringGrid1->cell(kConceptColumn, last)));
        StringGrid1->setFocus();
        break;
    // The excess is already in the grid and the total by now, so both are put back: with a charge
    // of 500.00 and 600.00 typed, the credit becomes zero, the balance 500.00, and the box reopens
    // offering 500.00.
    case billing::CreditResult::Exceeds:
        StringGrid1->setCell(kCreditColumn, last, billing::amountText(platform::Money()));
        StringGrid1->setCell(kBalanceColumn, last, billing::amountText(cargo));
        recalculaTotal();
        Eabono->setText(billing::amountText(cargo));
        CPanel2->show();
        Eabono->setFocus();
        break;
    }
}

// F10 opens the list of other concepts, subject to the same free-line test as a click. F6 takes
// back the last concept and frees its charge in the list.
void TF_cob_recibos::StringGrid1KeyUp(int key)
{
    if (key == Qt::Key_F10) {
        if (type_ == billing::ChargeKind::Fee) {
            ui::error(QStringLiteral("No puede generar conceptos de tipo no cuota"));
            StringGrid1->setFocus();
            return;
        }
        const int last = lastLine();
        if (billing::amountCell(StringGrid1->cell(kCreditColumn, last))
            == billing::amountCell(StringGrid1->cell(kChargeColumn, last)))
            abreSelector();
        return;
    }
    if (key != Qt::Key_F6) return;
    int last = lastLine();
    QString released;
    if (!StringGrid1->cell(kIdColumn, last).isEmpty()) {
        released = StringGrid1->cell(kMovementIdColumn, last);
        for (int c = 0; c < StringGrid1->cols(); ++c) StringGrid1->setCell(c, last, QString());
    } else if (last > 1) {
        released = StringGrid1->cell(kMovementIdColumn, last - 1);
        StringGrid1->setRows(last);
        for (int c = 0; c < StringGrid1->cols(); ++c) StringGrid1->setCell(c, last - 1, QString());
    }
    // The charge is found by its idmov: several charges may share a concept id
    // (surcharges all carry "0"), and only the one released may be taken again.
    if (!released.isEmpty())
        for (int r = 1; r < minigrid->rows(); ++r)
            if (minigrid->cell(kChargeMovementId, r) == released) markCharge(r, false);
    CPanel2->hide();
    recalculaTotal();
}

// Adds the credits up afresh each time, so removed or corrected lines need no adjustment of a
// running figure.
void TF_cob_recibos::recalculaTotal()
{
    platform::Money total;
    for (int r = 1; r < StringGrid1->rows(); ++r) total += billing::amountCell(StringGrid1->cell(kCreditColumn, r));
    Etotal->setText(report::formatMoney(total, QStringLiteral("###,###.00")));
}

// The reference follows the type: typed by the cashier for fees, fixed to kCash and locked for
// other concepts. It is reset even when the type stays the same, while the lines are dropped only
// on a real change.
void TF_cob_recibos::changeType(billing::ChargeKind t)
{
    if (t == billing::ChargeKind::Fee) {
        txtreferencia->setEnabled(true);
        txtreferencia->clear();
    } else {
        txtreferencia->setText(kCash);
        txtreferencia->setEnabled(false);
    }
    if (t == type_) return;
    // One receipt is either all fees or all other concepts.
    type_ = t;
    clearLines();
    btnGuardar->setEnabled(false);
}

void TF_cob_recibos::rbcuotaClick() { changeType(billing::ChargeKind::Fee); }

void TF_cob_recibos::rbnocuotaClick() { changeType(billing::ChargeKind::NotFee); }

// Amounts are read back from the cell text. The blank entry line is included, and a blank idmov
// becomes 0; linesToSave picks from these what is stored.
std::vector<billing::ReceiptLine> TF_cob_recibos::lines() const
{
    std::vector<billing::ReceiptLine> out;
    for (int r = 1; r < StringGrid1->rows(); ++r) {
        billing::ReceiptLine l;
        l.conceptId = StringGrid1->cell(kIdColumn, r);
        l.concepto = StringGrid1->cell(kConceptColumn, r);
        l.cargo = billing::amountCell(StringGrid1->cell(kChargeColumn, r));
        l.abono = billing::amountCell(StringGrid1->cell(kCreditColumn, r));
        l.idmov = StringGrid1->cell(kMovementIdColumn, r).toLongLong();
        out.push_back(l);
    }
    return out;
}

// Checks permission, student, lines and reference before anything is sent. Each refusal returns
// with the grid untouched, so the cashier can correct it and press again.
void TF_cob_recibos::btnGuardarClick()
{
    if (!core::checkPermission(QStringLiteral("ALTAS"))) return;
    const QString enrolment = Ematricula->text().trimmed();
    if (enrolment.isEmpty()) {
        ui::error(QStringLiteral("La matricula del alumno no puede estar vacia"), kReceiptCollectionTitle);
        Ematricula->setFocus();
        return;
    }
    // The box can be edited after a load without pressing Enter, while the lines still belong to
    // student_. Saving then would mix two students, so both must match.
    if (student_.isEmpty() || enrolment != student_) {
        ui::error(kOtherStudent, kReceiptCollectionTitle);
        Ematricula->setFocus();
        return;
    }
    const std::vector<billing::ReceiptLine> all = lines();
    // Other concepts must be paid in full: 100.00 on a charge of 150.00 stops the save. The blank
    // entry line passes, as its credit is not less than its charge.
    if (type_ == billing::ChargeKind::NotFee)
        for (const billing::ReceiptLine& l : all)
            if (l.abono < l.cargo) {
                ui::error(QStringLiteral("Pagos incompletos para cobro tipo : No Cuotas"), kReceiptCollectionTitle);
                return;
            }
    if (type_ == billing::ChargeKind::Fee && txtreferencia->text().trimmed().isEmpty()) {
        ui::error(QStringLiteral("La referencia no puede estar vacia"), kReceiptCollectionTitle);
        txtreferencia->setFocus();
        return;
    }
    billing::ReceiptData d;
    d.lines = billing::linesToSave(all);
    // The cursor goes to grid row i + 1, which relies on linesToSave keeping the lines in grid
    // order from the first one.
    for (size_t i = 0; i < d.lines.size(); ++i)
        if (d.lines[i].abono > d.lines[i].cargo) {
            ui::notice(QStringLiteral("Corregir campos invalidos"));
            StringGrid1->setFocus();
            StringGrid1->setCurrent(kCreditColumn, int(i) + 1);
            return;
        }
    // F6 does not disable the save button, so a press with nothing left to store ends here.
    if (d.lines.empty()) return;
    d.matricula = student_.toLongLong();
    d.ciclo = cycle_;
    d.token = token_;
    d.referencia = type_ == billing::ChargeKind::NotFee ? kCash : txtreferencia->text().trimmed();
    d.tipo = type_;

    billing::SavedReceipt g;
    try {
        g = billing::saveReceipt(dm->CONEXION_COLEGIO, d);
    } catch (const core::ReceiptFolioError& e) {
        ui::error(errors::userText(e), kReceiptCollectionTitle);
        return;
    }
    using E = billing::SavedReceipt::State;
    // Apart from ChargesChanged, the refusals leave the lines and token_ as they are, so another
    // press sends the same receipt under the same token. AlreadySavedReceipt is handled like
    // Saved: its number is kept and printing is enabled.
    switch (g.state) {
    case E::ChargesChanged:
        // What the student owes now, the surcharges a run wrote first, so the
        // next press saves what the list shows.
        ui::error(kChargesChanged, kReceiptCollectionTitle);
        Ematricula->setText(student_);
        loadStudent();
        return;
    case E::NoStudent: ui::error(kNoStudentMessage.arg(student_), kReceiptCollectionTitle); return;
    case E::NotSaved: ui::error(kNotSaved, kReceiptCollectionTitle); return;
    case E::Unknown: ui::error(kUnknownOutcome, kReceiptCollectionTitle); return;
    case E::NoLines: return;
    case E::Saved:
    case E::AlreadySavedReceipt: break;
    }
    ult_recibo = g.recibo;
    ui::info(g.state == E::Saved ? QStringLiteral("Guardado con éxito") : kAlreadySaved,
             QStringLiteral("Recibo #%1").arg(g.recibo));
    btnImprimir->setEnabled(true);
    btnGuardar->setEnabled(false);
    // Locked until "Nuevo", because btnImprimirClick takes the enrolment from this box and it must
    // stay that of the saved receipt.
    Ematricula->setEnabled(false);
    bbuscar->setEnabled(false);
}

void TF_cob_recibos::btnImprimirClick()
{
    ui::info(QStringLiteral("IMPRIMIR RECIBO #%1").arg(ult_recibo), QStringLiteral("Atención"));
    billing::printReceipt(dm->q1, ult_recibo, Ematricula->text().trimmed(), sesion.empresa, sesion.ciclo_escolar);
}

// reject passes through done, which ends the receipts authorization before the dialog closes.
void TF_cob_recibos::btnSalirClick() { reject(); }

void TF_cob_recibos::FormCloseQuery()
{
    // The receipts authorization lasts one visit to this screen.
    core::endReceiptsAuthorization(dm->query_kvr1, sesion.username);
}
