/*
 * Sells books, uniforms and other articles to a student, paid from bank deposits or in cash, and
 * hands the sale over to be saved as a receipt. rows_ holds the sale, stock_ runs beside it index
 * by index, and the grid is a painted copy of both. Loading a student enables the grid and takes a
 * save token; in bank mode it also fills deposits_ and saldolb. A changed article or quantity goes
 * through distribuye, which spreads the payment over the rows, and then totalsAndStock, which may
 * remove a row. Saving works from rows_, not from the grid.
 */
#include "billing/frm_recibos_libros_uniformes.h"
#include "billing/dmm.h"
#include "billing/erp_lookups.h"
#include "billing/frm_busqueda_pagos_libros_uniformes.h"
#include "billing/receipts.h"
#include "core/conexiones.h"
#include "core/lookups.h"
#include "core/permissions.h"
#include "core/sesion.h"
#include "platform/errors.h"
#include "platform/ui/guard.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "platform/ui/modal.h"
#include "students/frm_busqueda_alumnos.h"
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QShortcut>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

Tf_recibos_libros_uniformes* f_recibos_libros_uniformes = nullptr;

namespace {
const QString kSaveTitle = QStringLiteral("LIBROS Y UNIFORMES - Recibos");
const QString kCollectionTitle = QStringLiteral("Cobranza - Recibo");
// Positions in the grid. They must keep the order of the titles and widths set in the constructor,
// because paint writes the cells by these numbers.
enum BookReceiptColumn {
    kBookKeyColumn,
    kConceptColumn,
    kQuantityColumn,
    kBookPriceColumn,
    kPaymentColumn,
    kBookBalanceColumn,
    kVatColumn,
    kExColumn
};

QLineEdit* readOnly(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    return e;
}
} // namespace

Tf_recibos_libros_uniformes::Tf_recibos_libros_uniformes(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_recibos_libros_uniformes"));
    // A refusal of the server for the reference is told as the screen's own are.
    setProperty(ui::kRefusalTitleProperty, kCollectionTitle);
    setWindowTitle(QStringLiteral("f_recibos_libros_uniformes"));
    setModal(true);
    resize(980, 640);
    auto* v = new QVBoxLayout(this);
    lblTitulo = new QLabel(QStringLiteral("   RECIBOS DE LIBROS Y UNIFORMES"), this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    v->addWidget(lblTitulo);

    auto* top = new QHBoxLayout;
    auto* paymentBox = new QGroupBox(QStringLiteral("Tipo de Pago"), this);
    auto* hp = new QHBoxLayout(paymentBox);
    refectivo = new QRadioButton(QStringLiteral("Efectivo"), paymentBox);
    refectivo->setObjectName(QStringLiteral("refectivo"));
    rbanco = new QRadioButton(QStringLiteral("Banco"), paymentBox);
    rbanco->setObjectName(QStringLiteral("rbanco"));
    hp->addWidget(refectivo);
    hp->addWidget(rbanco);
    top->addWidget(paymentBox);
    auto* gbRef = new QGroupBox(QStringLiteral("Referencia"), this);
    auto* hr = new QHBoxLayout(gbRef);
    rlibros = new QRadioButton(QStringLiteral("Libros"), gbRef);
    rlibros->setObjectName(QStringLiteral("rlibros"));
    runiformes = new QRadioButton(QStringLiteral("Uniformes"), gbRef);
    runiformes->setObjectName(QStringLiteral("runiformes"));
    rotro = new QRadioButton(QStringLiteral("Otro"), gbRef);
    rotro->setObjectName(QStringLiteral("rotro"));
    hr->addWidget(rlibros);
    hr->addWidget(runiformes);
    hr->addWidget(rotro);
    top->addWidget(gbRef);
    top->addWidget(new QLabel(QStringLiteral("Recibo:"), this));
    ERecibo = readOnly(this, QStringLiteral("ERecibo"));
    top->addWidget(ERecibo);
    top->addStretch(1);
    v->addLayout(top);

    auto* f = new QGridLayout;
    f->addWidget(new QLabel(QStringLiteral("Alumno"), this), 0, 0);
    auto* hm = new QHBoxLayout;
    Ematricula = new QLineEdit(this);
    Ematricula->setObjectName(QStringLiteral("Ematricula"));
    // Eleven characters at most, so the toLongLong at saving cannot overflow.
    Ematricula->setMaxLength(11);
    ui::digitsOnly(Ematricula);
    ui::writesNoColumn(Ematricula); // looks the student up
    hm->addWidget(Ematricula);
    bbuscar = new QPushButton(QStringLiteral("..."), this);
    bbuscar->setObjectName(QStringLiteral("bbuscar"));
    bbuscar->setToolTip(QStringLiteral("Buscar Alumnos"));
    bbuscar->setAutoDefault(false);
    hm->addWidget(bbuscar);
    f->addLayout(hm, 0, 1);
    f->addWidget(new QLabel(QStringLiteral("Fecha"), this), 0, 2);
    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    // For display: btnLimpiarClick puts the session's date here, and saving does not read it.
    DateTimePicker1->setEnabled(false);
    f->addWidget(DateTimePicker1, 0, 3);
    f->addWidget(new QLabel(QStringLiteral("Nombre"), this), 1, 0);
    ENombre = readOnly(this, QStringLiteral("ENombre"));
    f->addWidget(ENombre, 1, 1, 1, 3);
    f->addWidget(new QLabel(QStringLiteral("Grupo"), this), 2, 0);
    Egrupo = readOnly(this, QStringLiteral("Egrupo"));
    f->addWidget(Egrupo, 2, 1, 1, 3);
    f->addWidget(new QLabel(QStringLiteral("Pago"), this), 3, 0);
    Edit3 = readOnly(this, QStringLiteral("Edit3"));
    // Not just a label: a cash sale is saved with this text as its payment reference.
    Edit3->setText(kCashPayment);
    f->addWidget(Edit3, 3, 1);
    f->addWidget(new QLabel(QStringLiteral("Referencia banco"), this), 3, 2);
    txtreferencia = new QLineEdit(this);
    txtreferencia->setObjectName(QStringLiteral("txtreferencia"));
    ui::fitColumn(txtreferencia, QStringLiteral("movimientos_edocuenta"), QStringLiteral("ec_idconcepto"));
    f->addWidget(txtreferencia, 3, 3);
    f->addWidget(new QLabel(QStringLiteral("Almacen"), this), 4, 0);
    Ealmacen = readOnly(this, QStringLiteral("Ealmacen"));
    f->addWidget(Ealmacen, 4, 1);
    treferencia_alumno = readOnly(this, QStringLiteral("treferencia_alumno"));
    f->addWidget(treferencia_alumno, 4, 2);
    auto* hs = new QHBoxLayout;
    lresto = new QLabel(this);
    lresto->setObjectName(QStringLiteral("lresto"));
    Label14 = new QLabel(this);
    Label14->setObjectName(QStringLiteral("Label14"));
    lsaldo = new QLabel(this);
    lsaldo->setObjectName(QStringLiteral("lsaldo"));
    hs->addWidget(lresto);
    hs->addWidget(Label14);
    hs->addWidget(lsaldo);
    hs->addStretch(1);
    f->addLayout(hs, 4, 3);
    v->addLayout(f);

    StringGrid1 = new ui::Grid(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setCols(8);
    StringGrid1->setHeaders({QStringLiteral("Clave"), QStringLiteral("Concepto"), QStringLiteral("Cantidad"),
                             QStringLiteral("Precio"), QStringLiteral("Pago"), QStringLiteral("Saldo"),
                             QStringLiteral("IVA"), QStringLiteral("Ex")});
    const int widths[] = {100, 300, 70, 90, 90, 90, 50, 50};
    for (int c = 0; c < 8; ++c) StringGrid1->setColWidth(c, widths[c]);
    v->addWidget(StringGrid1, 1);

    auto* hb = new QHBoxLayout;
    hb->addWidget(new QLabel(QStringLiteral("Cantidad"), this));
    ECantidad = new QLineEdit(this);
    ECantidad->setObjectName(QStringLiteral("ECantidad"));
    // At most six characters, so the quantity stays at or below 999999.
    ECantidad->setMaxLength(6);
    ui::digitsOnly(ECantidad);
    ui::fitNumber(ECantidad, QStringLiteral("recibos"), QStringLiteral("r_cantidad"), ui::Decimals::WholeOnly);
    hb->addWidget(ECantidad);
    hb->addWidget(new QLabel(QStringLiteral("[F6] = Borra Último Registro"), this));
    hb->addStretch(1);
    hb->addWidget(new QLabel(QStringLiteral("Total"), this));
    Etotal = readOnly(this, QStringLiteral("Etotal"));
    Etotal->setAlignment(Qt::AlignRight);
    hb->addWidget(Etotal);
    v->addLayout(hb);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setMaximumHeight(60);
    ui::writesNoColumn(Memo1); // a note for the cashier, not saved
    v->addWidget(Memo1);

    auto* bt = new QHBoxLayout;
    bt->addStretch(1);
    btnGuardar = new QPushButton(QStringLiteral("Guardar"), this);
    btnGuardar->setObjectName(QStringLiteral("btnGuardar"));
    btnLimpiar = new QPushButton(QStringLiteral("Nuevo"), this);
    btnLimpiar->setObjectName(QStringLiteral("btnLimpiar"));
    btnImprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    btnSalir = new QPushButton(QStringLiteral("Salir"), this);
    btnSalir->setObjectName(QStringLiteral("btnSalir"));
    // With auto default on, Enter in an edit that the event filter does not handle, such as
    // txtreferencia, would press one of the dialog's buttons.
    for (QPushButton* b : {btnGuardar, btnLimpiar, btnImprimir, btnSalir}) {
        b->setAutoDefault(false);
        bt->addWidget(b);
    }
    v->addLayout(bt);

    Ematricula->installEventFilter(this);
    ECantidad->installEventFilter(this);
    Memo1->installEventFilter(this);
    // This shortcut works while the focus is in the grid. ECantidad is not a child of the grid, so
    // eventFilter handles F6 there.
    auto* f6 = new QShortcut(QKeySequence(Qt::Key_F6), StringGrid1);
    f6->setContext(Qt::WidgetWithChildrenShortcut);
    ui::connect(f6, &QShortcut::activated, this, &Tf_recibos_libros_uniformes::deleteLastRecord);
    ui::connect(rbanco, &QRadioButton::clicked, this, &Tf_recibos_libros_uniformes::rbancoClick);
    ui::connect(refectivo, &QRadioButton::clicked, this, &Tf_recibos_libros_uniformes::refectivoClick);
    ui::connect(bbuscar, &QPushButton::clicked, this, &Tf_recibos_libros_uniformes::bbuscarClick);
    ui::connect(StringGrid1, &ui::Grid::rowChosen, this, &Tf_recibos_libros_uniformes::StringGrid1Click);
    ui::connect(btnGuardar, &QPushButton::clicked, this, &Tf_recibos_libros_uniformes::btnGuardarClick);
    ui::connect(btnLimpiar, &QPushButton::clicked, this, &Tf_recibos_libros_uniformes::btnLimpiarClick);
    ui::connect(btnSalir, &QPushButton::clicked, this, &Tf_recibos_libros_uniformes::btnSalirClick);
}

// A spontaneous show comes from the window system, for instance when a minimized window is
// restored. Running FormShow then would wipe a receipt that is half entered.
void Tf_recibos_libros_uniformes::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        if (!e->spontaneous()) FormShow();
    });
}

// Turns Enter in the matricula and quantity edits, F6 in the quantity edit and the arrival in the
// note box into calls of the screen's methods. Returning true ends the key there, so the dialog
// does not act on it as well.
bool Tf_recibos_libros_uniformes::eventFilter(QObject* o, QEvent* e)
{
    return ui::guarded(
        [&] {
            if (e->type() == QEvent::KeyPress) {
                const int k = static_cast<QKeyEvent*>(e)->key();
                if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                    if (o == Ematricula) {
                        EmatriculaEnter();
                        return true;
                    }
                    if (o == ECantidad) {
                        ECantidadEnter();
                        return true;
                    }
                }
                if (k == Qt::Key_F6 && o == ECantidad) {
                    deleteLastRecord();
                    return true;
                }
            }
            // The focus coming to the note box from another field (not the window's own return).
            if (o == Memo1 && e->type() == QEvent::FocusIn) {
                // A closing popup, such as the box's own context menu, also gives the focus back.
                // Without this test the keys of the rows would be looked up again each time.
                const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
                if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason) Memo1Enter();
            }
            return QDialog::eventFilter(o, e);
        },
        true);
}

void Tf_recibos_libros_uniformes::FormShow()
{
    btnLimpiarClick();
    Ealmacen->setText(sesion.almacen_microsip);
}

// Empty when no button is checked, which is how the screen starts. btnLimpiarClick leaves these
// buttons alone, so the choice carries over to the next receipt.
QString Tf_recibos_libros_uniformes::referenceType() const
{
    if (rlibros->isChecked()) return QStringLiteral("Libros");
    if (runiformes->isChecked()) return QStringLiteral("Uniformes");
    if (rotro->isChecked()) return QStringLiteral("Otro");
    return QString();
}

// Empties the three labels; saldolb and deposits_ keep their values, so a caller that drops the
// deposits has to reset those itself.
void Tf_recibos_libros_uniformes::clearDeposits()
{
    lresto->clear();
    Label14->clear();
    lsaldo->clear();
}

// Starts a new receipt with no student. rows_ and stock_ are emptied before paint, which then
// leaves the titles and one blank row. The grid and Guardar stay disabled until showStudent runs.
void Tf_recibos_libros_uniformes::btnLimpiarClick()
{
    rows_.clear();
    stock_.clear();
    deposits_ = {};
    paint();
    StringGrid1->setEnabled(false);
    Ematricula->clear();
    ENombre->clear();
    Egrupo->clear();
    // A number to look at: saving does not pass it on, and the number of the stored receipt comes
    // back from saveBookReceipt.
    ERecibo->setText(QString::number(core::folio_recibo()));
    Ematricula->setEnabled(true);
    Ematricula->setFocus();
    DateTimePicker1->setDate(sesion.fecha_sistema);
    Etotal->clear();
    txtreferencia->clear();
    treferencia_alumno->clear();
    clearDeposits();
    txtreferencia->setEnabled(true);
    bbuscar->setEnabled(true);
    btnGuardar->setEnabled(false);
    btnImprimir->setEnabled(false);
    // setChecked does not emit clicked, so rbancoClick does not run from here. That is why
    // txtreferencia and Edit3 are enabled and disabled by hand in this method.
    rbanco->setChecked(true);
    Edit3->setEnabled(false);
    ECantidad->clear();
}

// Loads no deposits. After a spell in cash mode saldolb is zero until depositsTotal finds the
// deposits again, through Enter in the matricula or the search.
void Tf_recibos_libros_uniformes::rbancoClick()
{
    txtreferencia->setEnabled(true);
    Edit3->setEnabled(false);
}

// Cash draws on no deposit, so the bank reference, the labels and the amounts behind them go
// together. Otherwise a later return to bank mode could spend what was loaded before.
void Tf_recibos_libros_uniformes::refectivoClick()
{
    txtreferencia->setEnabled(false);
    txtreferencia->clear();
    Edit3->setEnabled(true);
    clearDeposits();
    saldolb = platform::Money();
    deposits_ = {};
}

// Opens the screen for selling to this student; both ways of choosing one, typed or searched, end
// here.
void Tf_recibos_libros_uniformes::showStudent(const QString& enrolment)
{
    ENombre->setText(core::nombre_alumno(enrolment));
    Egrupo->setText(core::grado_grupo_alumno(enrolment));
    StringGrid1->setEnabled(true);
    btnGuardar->setEnabled(true);
    // One token for each loading of a student. It stays the same while saving is tried again, so a
    // second press of Guardar after an unknown outcome sends the token of the first.
    token_ = db::newSaveToken();
}

// The common gate of both ways to load a student; an empty result tells the caller to stop. The
// warehouse is tested first because the stock of the articles is looked up in it, and without one
// the screen closes.
QString Tf_recibos_libros_uniformes::typeToLoad()
{
    if (sesion.almacen_microsip.isEmpty()) {
        ui::notice(QStringLiteral("Almacen no definido en el colegio."));
        reject();
        return QString();
    }
    const QString kind = referenceType();
    if (kind.isEmpty()) ui::notice(QStringLiteral("Elija un tipo de referencia"));
    return kind;
}

// In cash mode the student is shown at once. In bank mode the student's reference for the chosen
// type is shown too, and depositsTotal uses it to find the money.
void Tf_recibos_libros_uniformes::EmatriculaEnter()
{
    const QString kind = typeToLoad();
    if (kind.isEmpty()) return;
    const QString m = Ematricula->text().trimmed();
    if (m.isEmpty()) return;
    // The values come back in the order asked: d[0] is the status, d[1] the reference for books,
    // d[2] the one for uniforms. An empty list means that no such student was found, so it must be
    // tested before any index is used.
    const QStringList d = core::datos_alumno(
        m, {QStringLiteral("status"), QStringLiteral("referencia_libros"), QStringLiteral("referencia_uniformes")});
    if (!banco()) {
        if (d.isEmpty()) {
            ui::notice(QStringLiteral("La matricula no existe"));
            return;
        }
        if (d[0] != QLatin1String("Baja")) showStudent(m);
        return;
    }
    if (kind == QLatin1String("Otro")) return;
    if (d.isEmpty()) {
        Egrupo->clear();
        treferencia_alumno->clear();
        clearDeposits();
        ui::notice(QStringLiteral("La matricula no existe"));
        // The amounts must go along with the labels, or the deposits of the student loaded before
        // would still count for this sale.
        saldolb = platform::Money();
        deposits_ = {};
        return;
    }
    showStudent(m);
    treferencia_alumno->setText(kind == QLatin1String("Libros") ? d[1] : d[2]);
    depositsTotal(true);
}

// Cash mode searches for a student. Bank mode searches for a payment instead, and the chosen line
// brings the student, the student's reference and the bank reference at once.
void Tf_recibos_libros_uniformes::bbuscarClick()
{
    const QString kind = typeToLoad();
    if (kind.isEmpty()) return;
    if (!banco()) {
        const QString m = core::busca_alumno();
        if (f_busqueda_alumnos->salir || m.isEmpty()) return;
        if (core::alumno_de_baja(m)) return;
        Ematricula->setText(m);
        showStudent(m);
        return;
    }
    if (kind == QLatin1String("Otro")) return;
    f_busqueda_pagos_libros_uniformes->tipo = kind;
    ui::showModal(*f_busqueda_pagos_libros_uniformes);
    f_busqueda_pagos_libros_uniformes->tipo.clear();
    // Here salir must be true for the choice to count. In f_busqueda_alumnos above it is the
    // reverse: true means that the search was left without a choice.
    if (!f_busqueda_pagos_libros_uniformes->salir) return;
    ui::Grid* g = f_busqueda_pagos_libros_uniformes->g;
    const int r = g->row();
    // A row above fixedRows is a title, so no payment was chosen.
    if (r < g->fixedRows()) return;
    const QString m = g->cell(6, r);
    Ematricula->setText(m);
    showStudent(m);
    // Set before depositsTotal, which reads the reference from this edit.
    treferencia_alumno->setText(g->cell(1, r));
    txtreferencia->setText(g->cell(3, r));
    depositsTotal(false);
}

// Finds the pending deposits of the reference on screen and makes them the money of this sale.
// byEnter tells a typed matricula from a searched payment: when nothing is found, the typed one
// gets a notice and is taken off the screen, while the searched one stays as it is.
void Tf_recibos_libros_uniformes::depositsTotal(bool byEnter)
{
    const billing::PendingDeposits d = billing::pendingDeposits(dm->CONEXION_COLEGIO, treferencia_alumno->text());
    if (!d.ids.empty() && d.total > platform::Money()) {
        deposits_ = d;
        // Must be set before distribuye, which spreads this amount and writes what lresto shows.
        // The three labels then read as one phrase, the rest "de" the total: with deposits of 500,
        // the 500 stands in lsaldo.
        saldolb = d.total;
        lsaldo->setText(QStringLiteral("$") + d.total.format());
        distribuye();
        Label14->setText(QStringLiteral("de"));
        return;
    }
    if (!byEnter) return;
    saldolb = platform::Money();
    deposits_ = {};
    ui::notice(QStringLiteral("El alumno no tiene depositos bancarios"));
    Ematricula->clear();
    ENombre->clear();
    Egrupo->clear();
    clearDeposits();
    treferencia_alumno->clear();
}

// Spreads the payment over the rows again from the start, so it can be called after any change of
// an article, a quantity or the deposits. It ends in paint, and callers need not repaint.
void Tf_recibos_libros_uniformes::distribuye()
{
    std::vector<platform::Money> balances;
    // Rows that hold a key alone give a balance too; leaving them out would shift payments[i] away
    // from rows_[i].
    for (const billing::SaleArticle& f : rows_) balances.push_back(f.saldo());
    const billing::Distribution d = billing::distributePayment(balances, saldolb, banco(), rotro->isChecked());
    for (size_t i = 0; i < rows_.size(); ++i) rows_[i].payment = d.payments[i];
    lresto->setText(d.lresto);
    paint();
}

// Rebuilds the grid from rows_ and stock_. Three articles give five grid rows: titles at 0,
// articles at 1 to 3, the blank one at 4. So grid row r shows rows_[r - 1], a shift that the other
// methods rely on. A row without a concept shows its key but no amounts.
void Tf_recibos_libros_uniformes::paint()
{
    StringGrid1->setRows(int(rows_.size()) + 2); // titles, rows, the blank row
    for (size_t i = 0; i < rows_.size(); ++i) {
        const billing::SaleArticle& f = rows_[i];
        const int r = int(i) + 1;
        const bool article = !f.concepto.isEmpty();
        StringGrid1->setCell(kBookKeyColumn, r, f.clave);
        StringGrid1->setCell(kConceptColumn, r, f.concepto);
        StringGrid1->setCell(kQuantityColumn, r, article ? QString::number(f.cantidad) : QString());
        StringGrid1->setCell(kBookPriceColumn, r, article ? f.precio.format() : QString());
        StringGrid1->setCell(kPaymentColumn, r, article ? f.payment.format() : QString());
        StringGrid1->setCell(kBookBalanceColumn, r, article ? f.saldo().format() : QString());
        StringGrid1->setCell(kVatColumn, r, article ? QString::number(f.iva, 'f', 2) : QString());
        StringGrid1->setCell(kExColumn, r, i < stock_.size() ? stock_[i] : QString());
    }
    const int blank = int(rows_.size()) + 1;
    for (int c = 0; c < StringGrid1->cols(); ++c) StringGrid1->setCell(c, blank, QString());
}

// Moves the user to a grid cell. A quantity is typed in ECantidad and not in the grid, so that
// column sends the focus there, with the old value selected for typing over.
void Tf_recibos_libros_uniformes::vaA(int col, int row)
{
    // Comes first because ECantidadEnter takes the row to change from the grid's current row.
    StringGrid1->setRow(row);
    if (col == kQuantityColumn) {
        ECantidad->setText(row - 1 < int(rows_.size()) ? QString::number(rows_[size_t(row - 1)].cantidad) : QString());
        ECantidad->setFocus();
        ECantidad->selectAll();
    } else {
        StringGrid1->setFocus();
    }
}

// A click on a quantity edits it, a click on a key chooses an article, and one elsewhere just
// spreads the payment again. The key of the blank row is how a new article is added.
void Tf_recibos_libros_uniformes::StringGrid1Click(int col, int row)
{
    if (!StringGrid1->isEnabled() || row < 1) return;
    if (col == kQuantityColumn && row - 1 < int(rows_.size()) && !rows_[size_t(row - 1)].concepto.isEmpty()) {
        vaA(kQuantityColumn, row);
        return;
    }
    if (col == kBookKeyColumn)
        pickArticle(row);
    else
        distribuye();
}

// Chooses the article of a grid row, which may be the blank one but none beyond it. With two
// articles the blank row is 3, so i is 2, equal to the size, and the article is appended.
void Tf_recibos_libros_uniformes::pickArticle(int row)
{
    const size_t i = size_t(row - 1);
    const bool fresh = i >= rows_.size();
    const QString code = fresh ? billing::BuscaArticulo() : billing::BuscaArticuloClave(rows_[i].clave);
    // Nothing has been added yet, so leaving the search changes no row.
    if (code.isEmpty()) return;
    erp::Database& erp = DMM->ZConnection1;
    const qint64 id = billing::IdArticuloPorClave(erp, code).toLongLong();
    if (fresh) {
        rows_.push_back(billing::SaleArticle{});
        stock_.resize(rows_.size());
    }
    // Taken after push_back, since growing the vector may move its elements and leave an earlier
    // reference dangling.
    billing::SaleArticle& f = rows_[i];
    f.clave = code;
    if (billing::EsJuego(erp, id)) {
        if (ui::ask(QStringLiteral("Es paquete de libros, ¿ Cargar el paquete ?"), QStringLiteral("Juego de Libros"))) {
            // expandSet resizes rows_, so f must not be used after this call.
            expandSet(row, id);
            distribuye();
        } else {
            // A declined set leaves its key alone in the row. With no concept, the row is passed
            // over by the stock check and by saving.
            f = billing::SaleArticle{};
            f.clave = code;
            paint();
        }
        return;
    }
    f.article = id;
    f.concepto = billing::NombreArticulo(erp, id);
    if (f.concepto.isEmpty()) {
        // A key of no article: the row keeps the key alone.
        paint();
        return;
    }
    f.precio = platform::Money::parseOr0(billing::PrecioArticulo(erp, id));
    f.iva = billing::ImpuestoArticulo(erp, code);
    distribuye();
    // May remove a row, so f is not to be used from here on, and the row may be gone. If row 3 of
    // three is removed, two are left, 2 < 2 fails and the cursor is not moved.
    totalsAndStock();
    if (row - 1 < int(rows_.size())) vaA(kQuantityColumn, row);
}

// Replaces the chosen row, and whatever stood below it, with the components of the set, one piece
// of each. Chosen at grid row 2, it keeps rows_[0] and appends after it.
void Tf_recibos_libros_uniformes::expandSet(int row, qint64 set)
{
    erp::Database& erp = DMM->ZConnection1;
    rows_.resize(size_t(row - 1));
    stock_.resize(rows_.size());
    for (const QString& code : billing::ComponentesJuego(erp, set)) {
        const qint64 id = billing::IdArticuloPorClave(erp, code).toLongLong();
        billing::SaleArticle f;
        f.clave = code;
        f.article = id;
        f.concepto = billing::NombreArticulo(erp, id);
        f.cantidad = 1;
        f.precio = platform::Money::parseOr0(billing::PrecioArticulo(erp, id));
        f.iva = billing::ImpuestoArticulo(erp, code);
        rows_.push_back(f);
    }
    // stock_ must be as long as rows_ before totalsAndStock, which writes stock_[i] without a test
    // of its own.
    stock_.resize(rows_.size());
    paint();
    totalsAndStock();
    // Goes to the blank row, counted after the stock check because that may have removed a
    // component.
    vaA(kBookKeyColumn, int(rows_.size()) + 1);
}

// Puts the typed quantity into the grid's current row and then moves on to the blank row, ready
// for the next article. Zero is accepted here, but saving leaves such a row out.
void Tf_recibos_libros_uniformes::ECantidadEnter()
{
    const int row = StringGrid1->row();
    if (row < 1 || row - 1 >= int(rows_.size())) return;
    const QString t = ECantidad->text().trimmed();
    if (t.isEmpty()) return; // an empty quantity is refused
    billing::SaleArticle& f = rows_[size_t(row - 1)];
    if (f.concepto.isEmpty()) {
        vaA(kBookKeyColumn, row);
        return;
    }
    f.cantidad = t.toLongLong();
    distribuye();
    totalsAndStock();
    vaA(kBookKeyColumn, int(rows_.size()) + 1);
}

// Shows the total and reads the stock of each article. The first row that fails is told and
// removed, and the pass ends there, since the indexes after it have shifted; the rows below are
// checked at the next call. Both ways out repaint the grid.
void Tf_recibos_libros_uniformes::totalsAndStock()
{
    const billing::SaleTotals t = billing::saleTotals(rows_);
    Etotal->setText(billing::totalText(t.total()));
    erp::Database& erp = DMM->ZConnection1;
    for (size_t i = 0; i < rows_.size(); ++i) {
        const billing::SaleArticle& f = rows_[i];
        // A row with a key alone has no article to look up.
        if (f.concepto.isEmpty()) continue;
        // By the article the row was chosen as: its "Clave" may hold the article id by now.
        const QString ex = billing::ExistenciaArticulo(erp, QString::number(f.article), sesion.almacen_microsip);
        stock_[i] = ex;
        QString notice;
        // With "0" in stock the row goes whatever its quantity. Otherwise the quantity decides: 5
        // against "3" removes the row, 3 against "3" keeps it.
        if (ex == QLatin1String("0"))
            notice = QStringLiteral("Articulo ") + f.concepto + QStringLiteral(" no tiene existencias.");
        else if (f.cantidad > ex.toLongLong())
            notice = QStringLiteral("La cantidad del Artículo ") + f.concepto + QStringLiteral(" sobrepasa ")
                     + QStringLiteral("las Existencias");
        if (notice.isEmpty()) continue;
        ui::notice(notice);
        // The row that failed goes, not merely the last one.
        rows_.erase(rows_.begin() + qsizetype(i));
        stock_.erase(stock_.begin() + qsizetype(i));
        Etotal->setText(billing::totalText(billing::saleTotals(rows_).total()));
        // Needed after the removal: the money given to that row has to be spread over those that
        // remain.
        distribuye();
        return;
    }
    paint();
}

// Replaces the key of each named row with what the lookup by name returns. f.article is left
// alone, so the stock check still finds the article, but the rows handed to saving carry the new
// key.
void Tf_recibos_libros_uniformes::Memo1Enter()
{
    erp::Database& erp = DMM->ZConnection1;
    for (billing::SaleArticle& f : rows_)
        if (!f.concepto.isEmpty()) f.clave = billing::IdArticuloPorNombre(erp, f.concepto);
    paint();
}

// Takes off the last row, whichever one is selected. The stock is not read again, because the
// other quantities have not changed.
void Tf_recibos_libros_uniformes::deleteLastRecord()
{
    if (rows_.empty()) return;
    rows_.pop_back();
    stock_.resize(rows_.size());
    Etotal->setText(billing::totalText(billing::saleTotals(rows_).total()));
    distribuye();
}

// Checks the sale, saves it and then locks the screen. The checks run before anything is sent, and
// a refusal leaves the entries in place to be corrected.
void Tf_recibos_libros_uniformes::btnGuardarClick()
{
    if (!core::checkPermission(QStringLiteral("ALTAS"))) return;
    const QString m = Ematricula->text().trimmed();
    if (m.isEmpty()) {
        ui::error(QStringLiteral("La matricula del alumno no puede estar vacia"), kSaveTitle);
        Ematricula->setFocus();
        return;
    }
    if (banco() && txtreferencia->text().trimmed().isEmpty()) {
        ui::error(QStringLiteral("La referencia no puede estar vacia"), kSaveTitle);
        txtreferencia->setFocus();
        return;
    }
    // Rows with a key alone or a quantity of zero stay on screen but are not sold.
    std::vector<billing::SaleArticle> sold;
    for (const billing::SaleArticle& f : rows_)
        if (!f.concepto.isEmpty() && f.cantidad > 0) sold.push_back(f);
    if (banco()) {
        // A bank sale must be covered in full, row by row: an article with a balance of 400 that
        // was given 200 stops it. Cash skips this check and the next.
        for (const billing::SaleArticle& f : sold)
            if (f.payment < f.saldo()) {
                ui::error(QStringLiteral("El pago es menor al saldo"), kCollectionTitle);
                return;
            }
        // A total equal to the deposit passes: 500 against 500 is saved, 500.01 is not.
        if (billing::saleTotals(sold).total() > saldolb) {
            ui::error(QStringLiteral("El Total es mayor al deposito"), kCollectionTitle);
            return;
        }
    }
    if (sold.empty()) return; // nothing to sell: no number is taken

    billing::BookReceiptData d;
    d.matricula = m.toLongLong();
    d.ciclo = sesion.ciclo_escolar;
    d.articles = sold;
    d.token = token_;
    const QString kind = referenceType();
    if (banco()) {
        d.paymentReference = txtreferencia->text().trimmed();
        // For "Otro" a bank sale carries the bank reference alone, with no student reference and
        // no deposits.
        if (kind == QLatin1String("Libros") || kind == QLatin1String("Uniformes")) {
            d.studentReference = treferencia_alumno->text();
            d.deposits = deposits_;
        }
    } else {
        d.paymentReference = Edit3->text();
    }
    billing::SavedBookReceipt g;
    try {
        g = billing::saveBookReceipt(dm->CONEXION_COLEGIO, d);
    } catch (const core::ReceiptFolioError& e) {
        ui::error(errors::userText(e), kCollectionTitle);
        return;
    }
    // The cases that return leave Guardar enabled and the token unchanged, so the user can try
    // again. The two saved ones go on together: a receipt found already saved is shown and locked
    // like a new one, with a different message.
    switch (g.state) {
    case billing::SavedBookReceipt::State::DepositsChanged: ui::error(kDepositsChanged, kCollectionTitle); return;
    case billing::SavedBookReceipt::State::TotalAboveDeposit:
        ui::error(QStringLiteral("El Total es mayor al deposito"), kCollectionTitle);
        return;
    case billing::SavedBookReceipt::State::NoArticles: return;
    case billing::SavedBookReceipt::State::NotSaved: ui::error(kNotSaved, kCollectionTitle); return;
    case billing::SavedBookReceipt::State::Unknown: ui::error(kUnknownOutcome, kCollectionTitle); return;
    case billing::SavedBookReceipt::State::Saved:
    case billing::SavedBookReceipt::State::AlreadySavedReceipt: break;
    }
    ult_recibo = g.recibo;
    ui::info(g.state == billing::SavedBookReceipt::State::Saved ? QStringLiteral("Guardado con éxito") : kAlreadySaved,
             QStringLiteral("Recibo #%1").arg(g.recibo));
    // The receipt is finished. Guardar and the grid stay off until showStudent runs again, so the
    // same press cannot be repeated; btnLimpiarClick brings the search button back.
    btnImprimir->setEnabled(true);
    btnGuardar->setEnabled(false);
    StringGrid1->setEnabled(false);
    bbuscar->setEnabled(false);
}

void Tf_recibos_libros_uniformes::btnSalirClick() { reject(); }
