/*
 * Keeps the fee plan: which concept is charged at which level in which cycle, with price, due day
 * and surcharge. The grid lists the rows of the cycle in cmbCiclo; choosing one loads it into the
 * form and records its key in id_relacion and its row in renglon_activo. Saving and updating both
 * go through validate() and then writeRelation(), which turns the form into a billing::PlanRow,
 * and the grid is refilled afterwards. A separate panel copies a whole cycle's plan to a later
 * one, and the rest of the form is locked while it is open.
 */
#include "billing/frm_cuotas_relacion_nivel.h"
#include "billing/charge_generation.h"
#include "billing/fee_plan.h"
#include "core/conexiones.h"
#include "core/cycles.h"
#include "core/permissions.h"
#include "core/sesion.h"
#include "platform/money.h"
#include "platform/ui/builders.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "platform/ui/tab_order.h"
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

Tf_cuotas_relacion_nivel* f_cuotas_relacion_nivel = nullptr;

namespace {
// This prompt heads the lists filled from the database, the next one the fixed day and month
// lists. Both sit at index 0, so an index of 0 or less means nothing was chosen.
const QString kPickLevelFee = QStringLiteral(".::SELECCIONE::.");
const QString kChooseLevelFee = QStringLiteral(".::SELECCIONAR::.");
const QString kClonar = QStringLiteral("Clonar Cuotas");
const QString kDuplicateFee = QStringLiteral("Ya se encuentra registrado. Imposible guardar.");
const QString kDayOfMonth = QStringLiteral("Seleccione el dia y mes en que se aplicará.");
// Position of "ENERO" in the month list (after the prompt and "NINGUNO").
constexpr int kPrimerMes = 2;

// Pads with a zero: 5 gives "05", 12 gives "12".
QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

void selectLevelFee(QComboBox* c, int index)
{
    // Keeps a change made by code from reaching any slot; callers adjust dependent fields
    // themselves.
    const QSignalBlocker block(c);
    c->setCurrentIndex(index);
}

// The entry of that text, or the first entry when the list does not hold it.
void selectText(QComboBox* c, const QString& text) { selectLevelFee(c, qMax(0, c->findText(text))); }

// A typed decimal without separators or blanks; empty when it is not a number.
QString typedDecimal(const QString& text)
{
    QString t = text;
    t.remove(QLatin1Char(','));
    t.remove(QLatin1Char(' '));
    // Takes "12", "12." and ".5"; refuses a lone point, signs and exponents. Since separators are
    // gone by now, "1,234.50" passes as "1234.50".
    static const QRegularExpression number(QStringLiteral("^(\\d+\\.?\\d*|\\.\\d+)$"));
    return number.match(t).hasMatch() ? t : QString();
}

bool isZero(const QString& decimal)
{
    // Looks at the digits as text, so no rounding can turn a tiny value into zero: "0.000" is
    // zero, "0.0001" is not. Empty text also counts as zero.
    for (const QChar ch : decimal)
        if (ch.isDigit() && ch != QLatin1Char('0')) return false;
    return true;
}

// A percentage as "#,##0.0000 ", read from the column's decimal text and
// rounded half away from zero to four places; text that is no number shows 0.
QString percentFormat(const QString& stored)
{
    static const QRegularExpression decimal(QStringLiteral("^(-?)(\\d{1,15})(?:\\.(\\d*))?$"));
    const QRegularExpressionMatch m = decimal.match(stored.trimmed());
    if (!m.hasMatch()) return platform::formatGrouped(0, 4) + QLatin1Char(' ');
    // Five zeros are added so that a fifth decimal exists to round on, even when the text has
    // none. "12.34567" gives 12 * 10000 + 3456 = 123456; the fifth decimal is 7, so it becomes
    // 123457 and reads 12.3457.
    const QString frac = m.captured(3) + QStringLiteral("00000");
    int64_t tenThousandths = m.captured(2).toLongLong() * 10000 + frac.left(4).toLongLong();
    if (frac.at(4) >= QLatin1Char('5')) ++tenThousandths;
    // The sign is put on after rounding, which is what makes it symmetrical: "-0.00005" becomes 1
    // and then -1, that is -0.0001.
    if (!m.captured(1).isEmpty()) tenThousandths = -tenThousandths;
    // The trailing blank and the thousands separators do no harm on the way back, because
    // typedDecimal() removes both.
    return platform::formatGrouped(tenThousandths, 4) + QLatin1Char(' ');
}
} // namespace

Tf_cuotas_relacion_nivel::Tf_cuotas_relacion_nivel(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_cuotas_relacion_nivel"));
    setWindowTitle(QStringLiteral("Relación de cuotas"));
    setModal(true);
    resize(760, 620);

    auto* v = new QVBoxLayout(this);
    lblTitulo = new QLabel(QStringLiteral("     Datos"), this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    v->addWidget(lblTitulo);

    pDatos = new QWidget(this);
    pDatos->setObjectName(QStringLiteral("pDatos"));
    auto* d = new QGridLayout(pDatos);
    // The charge on the left, its surcharge on the right.
    ui::tabByColumns(pDatos);
    d->addWidget(new QLabel(QStringLiteral("Ciclo:"), pDatos), 0, 0);
    cmbCiclo = ui::comboBox(pDatos, "cmbCiclo");
    d->addWidget(cmbCiclo, 0, 1);
    d->addWidget(new QLabel(QStringLiteral("Concepto:"), pDatos), 1, 0);
    cmbConcepto = ui::comboBox(pDatos, "cmbConcepto");
    d->addWidget(cmbConcepto, 1, 1);
    d->addWidget(new QLabel(QStringLiteral("Nivel:"), pDatos), 2, 0);
    cmbNivel = ui::comboBox(pDatos, "cmbNivel");
    d->addWidget(cmbNivel, 2, 1);
    rdCuota = new QGroupBox(QStringLiteral("¿Es cuota?"), pDatos);
    rdCuota->setObjectName(QStringLiteral("rdCuota"));
    auto* rl = new QHBoxLayout(rdCuota);
    rdCuotaSI = new QRadioButton(QStringLiteral("SI"), rdCuota);
    rdCuotaSI->setObjectName(QStringLiteral("rdCuotaSI"));
    rdCuotaNO = new QRadioButton(QStringLiteral("NO"), rdCuota);
    rdCuotaNO->setObjectName(QStringLiteral("rdCuotaNO"));
    rl->addWidget(rdCuotaSI);
    rl->addWidget(rdCuotaNO);
    d->addWidget(rdCuota, 3, 0, 1, 2);
    d->addWidget(new QLabel(QStringLiteral("Cantidad:"), pDatos), 4, 0);
    tCantidad = new QLineEdit(pDatos);
    tCantidad->setObjectName(QStringLiteral("tCantidad"));
    ui::fitNumber(tCantidad, QStringLiteral("relacion_nivel_cuotas_concepto"), QStringLiteral("precio"));
    d->addWidget(tCantidad, 4, 1);
    chkRecargo = new QCheckBox(QStringLiteral("Recargo"), pDatos);
    chkRecargo->setObjectName(QStringLiteral("chkRecargo"));
    d->addWidget(chkRecargo, 0, 2);
    d->addWidget(new QLabel(QStringLiteral("Día de recargo:"), pDatos), 1, 2);
    cmbDia = ui::comboBox(pDatos, "cmbDia");
    cmbDia->addItem(kChooseLevelFee);
    // These days have no leading zero, unlike those of cmbDiaAplicar. Stored days are found again
    // by their text, so the two styles must not be swapped.
    for (int i = 1; i <= 31; ++i) cmbDia->addItem(QString::number(i));
    d->addWidget(cmbDia, 1, 3);
    d->addWidget(new QLabel(QStringLiteral("Porcentaje:"), pDatos), 2, 2);
    tPorc = new QLineEdit(pDatos);
    tPorc->setObjectName(QStringLiteral("tPorc"));
    ui::fitNumber(tPorc, QStringLiteral("relacion_nivel_cuotas_concepto"), QStringLiteral("porc_recargo"));
    d->addWidget(tPorc, 2, 3);
    d->addWidget(new QLabel(QStringLiteral("Día para aplicar :"), pDatos), 3, 2);
    cmbDiaAplicar = ui::comboBox(pDatos, "cmbDiaAplicar");
    // "0" is the entry shown for a row that has no day to apply.
    cmbDiaAplicar->addItems({kChooseLevelFee, QStringLiteral("0")});
    for (int i = 1; i <= 31; ++i) cmbDiaAplicar->addItem(twoDigits(i));
    d->addWidget(cmbDiaAplicar, 3, 3);
    d->addWidget(new QLabel(QStringLiteral("Mes para aplicar:"), pDatos), 4, 2);
    cmbMesAplicar = ui::comboBox(pDatos, "cmbMesAplicar");
    cmbMesAplicar->addItems({kChooseLevelFee, QStringLiteral("NINGUNO"), QStringLiteral("ENERO"),
                             QStringLiteral("FEBRERO"), QStringLiteral("MARZO"), QStringLiteral("ABRIL"),
                             QStringLiteral("MAYO"), QStringLiteral("JUNIO"), QStringLiteral("JULIO"),
                             QStringLiteral("AGOSTO"), QStringLiteral("SEPTIEMBRE"), QStringLiteral("OCTUBRE"),
                             QStringLiteral("NOVIEMBRE"), QStringLiteral("DICIEMBRE")});
    d->addWidget(cmbMesAplicar, 4, 3);
    cmbMesNum = ui::comboBox(pDatos, "cmbMesNum");
    // Runs in step with cmbMesAplicar: the same 14 positions, with the month's number in place of
    // its name. Index 2 is "ENERO" there and "01" here, index 13 is "DICIEMBRE" and "12". An entry
    // added to one list needs its partner in the other.
    cmbMesNum->addItems({QStringLiteral("MES"), QStringLiteral("0")});
    for (int i = 1; i <= 12; ++i) cmbMesNum->addItem(twoDigits(i));
    cmbMesNum->hide();
    v->addWidget(pDatos);

    pBotones = new QWidget(this);
    pBotones->setObjectName(QStringLiteral("pBotones"));
    auto* b = new QHBoxLayout(pBotones);
    bEliminar = ui::button(pBotones, "bEliminar", QStringLiteral("Eliminar"));
    bGuardar = ui::button(pBotones, "bGuardar", QStringLiteral("Guardar"));
    bLimpiar = ui::button(pBotones, "bLimpiar", QStringLiteral("Limpiar"));
    bActualizar = ui::button(pBotones, "bActualizar", QStringLiteral("Actualizar"));
    bSalir = ui::button(pBotones, "bSalir", QStringLiteral("Salir"));
    bClonar = ui::button(pBotones, "bClonar", QStringLiteral("Clonar Cuotas"));
    for (QPushButton* x : {bEliminar, bGuardar, bLimpiar, bActualizar, bSalir, bClonar}) b->addWidget(x);
    v->addWidget(pBotones);

    pClonar = new QGroupBox(QStringLiteral("  Clonar Cuotas"), this);
    pClonar->setObjectName(QStringLiteral("pClonar"));
    auto* c = new QGridLayout(pClonar);
    c->addWidget(new QLabel(QStringLiteral("Ciclo a clonar"), pClonar), 0, 0);
    cmbciclo2 = ui::comboBox(pClonar, "cmbciclo2");
    c->addWidget(cmbciclo2, 0, 1);
    c->addWidget(new QLabel(QStringLiteral("Ciclo a guardar"), pClonar), 1, 0);
    cmbciclo3 = ui::comboBox(pClonar, "cmbciclo3");
    c->addWidget(cmbciclo3, 1, 1);
    bClonarCuotas = ui::button(pClonar, "bClonarCuotas", QStringLiteral("Clonar"));
    bCerrarClonar = ui::button(pClonar, "bCerrarClonar", QStringLiteral("Cerrar"));
    c->addWidget(bClonarCuotas, 2, 0);
    c->addWidget(bCerrarClonar, 2, 1);
    pClonar->hide();
    v->addWidget(pClonar);

    g = new ui::Grid(this);
    g->setObjectName(QStringLiteral("g"));
    g->setCols(7);
    g->setHeaders({QString(), QStringLiteral("Ciclo"), QStringLiteral("Nivel"), QStringLiteral("Concepto"),
                   QStringLiteral("¿Es cuota?"), QStringLiteral("Cantidad"), QStringLiteral("Recargo")});
    // Holds the row's key, which gDblClick() reads; the user has no need to see it.
    g->hideCol(0);
    // The first width only keeps the index equal to the column number; the loop starts at 1.
    const int widths[] = {0, 80, 120, 140, 80, 70, 80};
    for (int i = 1; i < 7; ++i) g->setColWidth(i, widths[i]);
    g->setColAlign(5, Qt::AlignRight | Qt::AlignVCenter);
    v->addWidget(g, 1);

    // activated is sent for a choice by the user and not for setCurrentIndex(), so code that moves
    // these combos does not reload the grid.
    for (QComboBox* x : {cmbCiclo, cmbciclo2, cmbciclo3})
        ui::connect(x, &QComboBox::activated, this, &Tf_cuotas_relacion_nivel::cmbCicloChange);
    // clicked and not toggled: gDblClick() checks these buttons with setChecked(), and a slot run
    // by that would reset the day and month lists. The same holds for the surcharge box below,
    // whose slot resets the percentage.
    ui::connect(rdCuotaSI, &QRadioButton::clicked, this, &Tf_cuotas_relacion_nivel::rdCuotaClick);
    ui::connect(rdCuotaNO, &QRadioButton::clicked, this, &Tf_cuotas_relacion_nivel::rdCuotaClick);
    ui::connect(chkRecargo, &QCheckBox::clicked, this, &Tf_cuotas_relacion_nivel::chkRecargoClick);
    ui::connect(cmbMesAplicar, &QComboBox::activated, this, &Tf_cuotas_relacion_nivel::cmbMesAplicarChange);
    ui::connect(g, &ui::Grid::rowChosen, this, &Tf_cuotas_relacion_nivel::gDblClick);
    ui::connect(bGuardar, &QPushButton::clicked, this, &Tf_cuotas_relacion_nivel::bGuardarClick);
    ui::connect(bActualizar, &QPushButton::clicked, this, &Tf_cuotas_relacion_nivel::bActualizarClick);
    ui::connect(bEliminar, &QPushButton::clicked, this, &Tf_cuotas_relacion_nivel::bEliminarClick);
    ui::connect(bLimpiar, &QPushButton::clicked, this, &Tf_cuotas_relacion_nivel::bLimpiarClick);
    ui::connect(bSalir, &QPushButton::clicked, this, &Tf_cuotas_relacion_nivel::bSalirClick);
    ui::connect(bClonar, &QPushButton::clicked, this, &Tf_cuotas_relacion_nivel::bClonarClick);
    ui::connect(bClonarCuotas, &QPushButton::clicked, this, &Tf_cuotas_relacion_nivel::bClonarCuotasClick);
    ui::connect(bCerrarClonar, &QPushButton::clicked, this, &Tf_cuotas_relacion_nivel::bCerrarClonarClick);
    // Lets eventFilter() see when these two fields lose the focus.
    tCantidad->installEventFilter(this);
    tPorc->installEventFilter(this);
}

void Tf_cuotas_relacion_nivel::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        if (!e->spontaneous()) FormShow();
    });
}

bool Tf_cuotas_relacion_nivel::eventFilter(QObject* o, QEvent* e)
{
    return ui::guarded(
        [&] {
            // Price and percentage left empty read "0.00".
            if ((o == tCantidad || o == tPorc) && e->type() == QEvent::FocusOut) {
                auto* edit = static_cast<QLineEdit*>(o);
                // The filled-in zero is no valid entry: validate() refuses it as a price, and as a
                // percentage when the surcharge is on.
                if (edit->text().isEmpty()) edit->setText(QStringLiteral("0.00"));
            }
            // The event is passed on, so the field still handles its loss of focus as usual.
            return QDialog::eventFilter(o, e);
        },
        true);
}

void Tf_cuotas_relacion_nivel::FormShow()
{
    // One query serves both lists and then fillGrid(), so each result is closed before the next
    // statement is set.
    db::Query& q = dm->q1;
    {
        const QSignalBlocker block(cmbNivel);
        cmbNivel->clear();
        cmbNivel->addItem(kPickLevelFee);
        // Only levels with status 1 are offered. When a row of another level is loaded,
        // selectText() falls back to the prompt, and validate() asks for a level before the row
        // can be updated.
        q.sql(QStringLiteral("SELECT descripcion FROM niveles WHERE status = 1 ORDER BY idniveles"));
        q.open();
        for (; !q.eof(); q.next()) cmbNivel->addItem(q.field("descripcion").str());
        q.close();
    }
    {
        const QSignalBlocker block(cmbConcepto);
        cmbConcepto->clear();
        cmbConcepto->addItem(kPickLevelFee);
        q.sql(QStringLiteral("SELECT concepto FROM cuotas_concepto ORDER BY concepto"));
        q.open();
        for (; !q.eof(); q.next()) cmbConcepto->addItem(q.field("concepto").str());
        q.close();
    }
    {
        const QSignalBlocker block(cmbCiclo);
        cmbCiclo->clear();
        cmbCiclo->addItem(kPickLevelFee);
        cmbCiclo->addItems(core::cycleList(dm->q4, true));
        // Starts on the session's cycle; if the list lacks it, findText() gives -1 and qMax()
        // turns that into the prompt at 0.
        cmbCiclo->setCurrentIndex(qMax(0, cmbCiclo->findText(sesion.ciclo_escolar)));
    }
    // Has to follow the filling of cmbCiclo, whose text is the grid's filter.
    fillGrid();
    enableCloning(false);
    limpiar();
}

void Tf_cuotas_relacion_nivel::limpiar()
{
    // An empty key means no row is loaded, and bActualizarClick() does nothing without one.
    id_relacion.clear();
    bGuardar->setEnabled(true);
    bActualizar->setEnabled(false);
    bEliminar->setEnabled(false);
    // cmbCiclo is not among these, so the grid's filter outlives a reset. cmbMesNum goes back
    // together with cmbMesAplicar to keep their positions equal.
    for (QComboBox* c : {cmbConcepto, cmbNivel, cmbDia, cmbDiaAplicar, cmbMesAplicar, cmbMesNum}) selectLevelFee(c, 0);
    // setChecked() does not run rdCuotaClick(), so the day and month lists are enabled by hand
    // further down.
    rdCuotaSI->setChecked(true);
    tCantidad->setText(QStringLiteral("0.00"));
    tPorc->setText(QStringLiteral("0.000000000"));
    chkRecargo->setChecked(false);
    cmbDia->setEnabled(false);
    tPorc->setEnabled(false);
    cmbDiaAplicar->setEnabled(true);
    cmbMesAplicar->setEnabled(true);
}

void Tf_cuotas_relacion_nivel::fillGrid()
{
    db::Query& q = dm->q1;
    q.sql(QStringLiteral(
        "SELECT r.id, r.ciclo_actual, n.descripcion AS nivel, k.concepto, r.es_cuota, r.precio, r.recargo "
        "FROM relacion_nivel_cuotas_concepto r "
        "JOIN cuotas_concepto k ON k.id = r.id_cuotas_concepto "
        "JOIN niveles n ON n.idniveles = r.id_nivel "
        "WHERE r.ciclo_actual = :c ORDER BY r.ciclo_actual, r.id_nivel, r.fecha_pago, k.orden"));
    q.param(":c", cmbCiclo->currentText());
    q.open();
    g->clearRows();
    // One row for the header plus the data, and at least one blank line: 5 records give 6 rows,
    // none gives 2. The blank line has no key, which is how gDblClick() recognises it.
    g->setRows(qMax(2, q.rowCount() + 1));
    // Data starts at row 1, below the header. The column numbers written here are read back by
    // gDblClick() and by the duplicate check in validate().
    for (int r = 1; !q.eof(); q.next(), ++r) {
        g->setCell(0, r, q.field("id").str());
        g->setCell(1, r, q.field("ciclo_actual").str());
        g->setCell(2, r, q.field("nivel").str());
        g->setCell(3, r, q.field("concepto").str());
        g->setCell(4, r, q.field("es_cuota").str());
        g->setCell(5, r, q.field("precio").money().format());
        g->setCell(6, r, q.field("recargo").integer() == 1 ? QStringLiteral("SI") : QStringLiteral("NO"));
    }
    q.close();
}

void Tf_cuotas_relacion_nivel::cmbCicloChange() { fillGrid(); }

void Tf_cuotas_relacion_nivel::rdCuotaClick()
{
    // The lists return to the prompt for either answer, so a day picked under "SI" does not linger
    // after a change to "NO".
    const bool fee = rdCuotaSI->isChecked();
    cmbDiaAplicar->setEnabled(fee);
    cmbMesAplicar->setEnabled(fee);
    for (QComboBox* c : {cmbDiaAplicar, cmbMesAplicar, cmbMesNum}) selectLevelFee(c, 0);
}

void Tf_cuotas_relacion_nivel::chkRecargoClick()
{
    // Reset when the box is checked as well as when it is cleared, so a new surcharge always
    // starts from zero and has to be typed.
    tPorc->setText(QStringLiteral("0.0000"));
    const bool surcharge = chkRecargo->isChecked();
    cmbDia->setEnabled(surcharge);
    tPorc->setEnabled(surcharge);
    selectLevelFee(cmbDia, 0);
}

// Copying the position is enough because both lists have the same order; the number is what the
// due date is computed from.
void Tf_cuotas_relacion_nivel::cmbMesAplicarChange() { selectLevelFee(cmbMesNum, cmbMesAplicar->currentIndex()); }

void Tf_cuotas_relacion_nivel::gDblClick()
{
    const int r = g->row();
    // Row 0 is the header. It and a blank line both end up with an empty key and the same notice.
    const QString id = r >= 1 ? g->cell(0, r) : QString();
    if (id.isEmpty()) {
        ui::notice(QStringLiteral("Favor de seleccionar un registro"));
        return;
    }
    db::Query& q = dm->q1;
    q.sql(QStringLiteral(
        "SELECT r.ciclo_actual, r.es_cuota, r.precio, r.dia_aplicar, r.mes_aplicar, r.recargo, r.porc_recargo, r.dia, "
        "k.concepto, n.descripcion AS nivel FROM relacion_nivel_cuotas_concepto r "
        "JOIN cuotas_concepto k ON k.id = r.id_cuotas_concepto JOIN niveles n ON n.idniveles = r.id_nivel "
        "WHERE r.id = :id"));
    q.param(":id", id);
    q.open();
    // The row may have been deleted since the grid was filled. Leaving here, before anything is
    // assigned, keeps the form as it was.
    if (q.eof()) {
        q.close();
        return;
    }
    // These two are set together: the key tells writeRelation() which row to change, and the row
    // number lets validate() skip that row when it looks for duplicates.
    id_relacion = id;
    renglon_activo = r;
    selectText(cmbCiclo, q.field("ciclo_actual").str());
    selectText(cmbNivel, q.field("nivel").str());
    selectText(cmbConcepto, q.field("concepto").str());
    tCantidad->setText(q.field("precio").money().plain());
    const bool fee = q.field("es_cuota").str() == QLatin1String("SI");
    (fee ? rdCuotaSI : rdCuotaNO)->setChecked(true);
    // Done by hand, since checking the radio button by code does not run rdCuotaClick().
    cmbDiaAplicar->setEnabled(fee);
    cmbMesAplicar->setEnabled(fee);
    const QString day = q.field("dia_aplicar").str();
    // No day stored reads as "0" and "NINGUNO". Saved again unchanged, the row keeps blank day and
    // month, because writeRelation() ignores positions before kPrimerMes.
    if (!fee || day.isEmpty()) {
        selectText(cmbDiaAplicar, QStringLiteral("0"));
        selectText(cmbMesAplicar, QStringLiteral("NINGUNO"));
    } else {
        selectText(cmbDiaAplicar, day);
        selectText(cmbMesAplicar, q.field("mes_aplicar").str());
    }
    // selectText() blocks signals, so the hidden month number has to be brought in line here;
    // validate() and writeRelation() read it.
    selectLevelFee(cmbMesNum, cmbMesAplicar->currentIndex());
    const bool surcharge = q.field("recargo").integer() == 1;
    chkRecargo->setChecked(surcharge);
    cmbDia->setEnabled(surcharge);
    tPorc->setEnabled(surcharge);
    if (surcharge) {
        selectText(cmbDia, q.field("dia").str());
        tPorc->setText(percentFormat(q.field("porc_recargo").str()));
    } else {
        selectLevelFee(cmbDia, 0);
        tPorc->setText(QStringLiteral("0.0000"));
    }
    q.close();
    // With a row loaded only updating and deleting make sense; limpiar() turns this round again.
    bGuardar->setEnabled(false);
    bActualizar->setEnabled(true);
    bEliminar->setEnabled(true);
}

bool Tf_cuotas_relacion_nivel::validate(bool saving)
{
    // Checks run in order and stop at the first failure: permission, the chosen lists, price,
    // surcharge, due day, duplicates. Past the permission and before the duplicates, a refusal
    // also puts the focus on the field concerned. saving is true for a new row and false for an
    // update of the loaded one.
    if (!core::checkPermission(saving ? QStringLiteral("ALTAS") : QStringLiteral("CAMBIOS"))) return false;
    const auto refuse = [](const QString& text, QWidget* focus) {
        ui::notice(text);
        focus->setFocus();
        return false;
    };
    if (cmbCiclo->currentIndex() <= 0) return refuse(QStringLiteral("Seleccione el ciclo"), cmbCiclo);
    if (cmbConcepto->currentIndex() <= 0)
        return refuse(QStringLiteral("Seleccione el concepto de la cuota."), cmbConcepto);
    if (cmbNivel->currentIndex() <= 0) return refuse(QStringLiteral("Seleccione el nivel."), cmbNivel);
    // parse() gives no value for text that is not an amount; zero and negative amounts are refused
    // alongside it.
    const std::optional<platform::Money> price = platform::Money::parse(tCantidad->text());
    if (!price || *price <= platform::Money())
        return refuse(QStringLiteral("El precio debe ser mayor a cero."), tCantidad);
    if (chkRecargo->isChecked()) {
        if (cmbDia->currentIndex() <= 0) return refuse(QStringLiteral("Seleccione el día."), cmbDia);
        // The percentage matters only with the surcharge on, so an untouched zero passes when the
        // box is clear.
        const QString porc = typedDecimal(tPorc->text());
        if (porc.isEmpty() || isZero(porc)) return refuse(QStringLiteral("Capture el porcentaje"), tPorc);
    }
    if (rdCuotaSI->isChecked()) {
        // Position 0 is the prompt, so "0" counts as a chosen day and "NINGUNO" as a chosen month.
        // With "NINGUNO" the date test further down is skipped, since no due date is wanted.
        const bool day = cmbDiaAplicar->currentIndex() > 0;
        const bool mes = cmbMesAplicar->currentIndex() > 0;
        // Required only for a new row. An update may leave either list on its prompt, and the row
        // is then stored without a due date.
        if (saving && (!day || !mes)) return refuse(kDayOfMonth, cmbDiaAplicar);
        // A day the month does not have ("0", or the 31st of a short month) makes no due date.
        if (day && cmbMesAplicar->currentIndex() >= kPrimerMes
            && !billing::planDueDate(cmbCiclo->currentText(), cmbMesNum->currentText().toInt(),
                                     cmbDiaAplicar->currentText().toInt())
                    .isValid())
            return refuse(kDayOfMonth, cmbDiaAplicar);
    }
    // Compares with the rows in the grid, that is with what was loaded last. A row stored since
    // then by someone else is caught by the duplicate-key error that both callers handle.
    for (int r = 1; r < g->rows(); ++r) {
        // The row being updated would otherwise match itself whenever cycle, concept and level
        // stay the same.
        if (!saving && r == renglon_activo) continue;
        if (g->cell(1, r) == cmbCiclo->currentText() && g->cell(3, r) == cmbConcepto->currentText()
            && g->cell(2, r) == cmbNivel->currentText()) {
            ui::notice(kDuplicateFee);
            return false;
        }
    }
    return true;
}

void Tf_cuotas_relacion_nivel::writeRelation(const QString& id)
{
    // Expects validate() to have passed. An empty id stands for a new row, as bGuardarClick()
    // sends it; bActualizarClick() sends the loaded key.
    const QString cycle = cmbCiclo->currentText();
    QString day, mes;
    QDate date;
    // Day, month and date are filled together or all stay empty. "05" with "MARZO" is month
    // position 4, whose number is "03", so the due date is asked for month 3, day 5; the cycle
    // goes along because day and month alone name no year.
    if (rdCuotaSI->isChecked() && cmbDiaAplicar->currentIndex() > 0 && cmbMesAplicar->currentIndex() >= kPrimerMes) {
        day = cmbDiaAplicar->currentText();
        mes = cmbMesAplicar->currentText();
        date = billing::planDueDate(cycle, cmbMesNum->currentText().toInt(), day.toInt());
    }
    const bool surcharge = chkRecargo->isChecked();
    const QString porc = typedDecimal(tPorc->text());

    billing::PlanRow row;
    row.concepto = cmbConcepto->currentText();
    row.nivel = cmbNivel->currentText();
    row.isFee = rdCuotaSI->isChecked() ? QStringLiteral("SI") : QStringLiteral("NO");
    // The fallback to 0 is not reached after validate(), which refuses a price that does not
    // parse.
    row.precio = platform::Money::parseOr0(tCantidad->text());
    row.applyDay = day;
    row.applyMonth = mes;
    row.paymentDate = date;
    row.recargo = surcharge ? QStringLiteral("1") : QStringLiteral("0");
    // With the surcharge off the disabled field holds zeros, put there by limpiar(),
    // chkRecargoClick() or gDblClick(), so a zero percentage is stored.
    row.surchargePercent = porc.isEmpty() ? QStringLiteral("0") : porc;
    row.dia = surcharge ? cmbDia->currentText() : QString();
    row.ciclo = cycle;
    billing::savePlanRow(dm->q1, id, row);
}

void Tf_cuotas_relacion_nivel::bGuardarClick()
{
    if (!validate(true)) return;
    try {
        writeRelation(QString());
    } catch (const db::Error& e) {
        // Another workstation stored the same cycle, level and concept a moment before.
        if (!e.isDuplicateKey()) throw;
        ui::notice(kDuplicateFee);
        return;
    }
    // Brings the new row into the grid, where the next duplicate check will look for it. The form
    // keeps its values, so a similar row can follow with few changes.
    fillGrid();
    ui::notice(QStringLiteral("Información guardada."));
    bGuardar->setEnabled(true);
    bActualizar->setEnabled(false);
    bEliminar->setEnabled(false);
}

void Tf_cuotas_relacion_nivel::bActualizarClick()
{
    // Without a key writeRelation() would be asked for a new row instead of a change.
    if (id_relacion.isEmpty()) return;
    if (!validate(false)) return;
    try {
        writeRelation(id_relacion);
    } catch (const db::Error& e) {
        if (!e.isDuplicateKey()) throw;
        ui::notice(kDuplicateFee);
        return;
    }
    // The key is no longer needed once the row is written, so the form can be reset. Refilling
    // rebuilds the grid, and the selection is then put back on the same row number.
    const int row = renglon_activo;
    limpiar();
    fillGrid();
    g->setRow(row);
    // The number has a meaning only next to a loaded key, and gDblClick() sets both again before
    // the next update.
    renglon_activo = 1;
    ui::notice(QStringLiteral("Se actualizo la información."));
}

void Tf_cuotas_relacion_nivel::bEliminarClick()
{
    if (!core::checkPermission(QStringLiteral("BAJAS"))) return;
    if (!ui::ask(QStringLiteral("¿Desea continuar?"), QStringLiteral("Eliminando información"))) return;
    // Has to come before limpiar(), which empties the key. The button is enabled only while a row
    // is loaded.
    billing::removePlanRow(dm->q1, id_relacion);
    limpiar();
    fillGrid();
    ui::notice(QStringLiteral("Se eliminó el registro"));
}

void Tf_cuotas_relacion_nivel::bLimpiarClick() { limpiar(); }

void Tf_cuotas_relacion_nivel::bSalirClick() { close(); }

void Tf_cuotas_relacion_nivel::enableCloning(bool clonando)
{
    // The copy panel is a sibling of these three widgets, not a child, so it stays usable while
    // they are locked. Hiding it unlocks them in the same call.
    pBotones->setEnabled(!clonando);
    pDatos->setEnabled(!clonando);
    g->setEnabled(!clonando);
    pClonar->setVisible(clonando);
}

void Tf_cuotas_relacion_nivel::bClonarClick()
{
    const QStringList cycles = core::cycleList(dm->q4, true);
    // Both lists are read anew at each opening. They have no prompt entry, so -1 is their empty
    // state and the tests in bClonarCuotasClick() use "< 0" where validate() uses "<= 0".
    for (QComboBox* c : {cmbciclo2, cmbciclo3}) {
        const QSignalBlocker block(c);
        c->clear();
        c->addItems(cycles);
        c->setCurrentIndex(-1);
    }
    enableCloning(true);
}

void Tf_cuotas_relacion_nivel::bCerrarClonarClick() { enableCloning(false); }

void Tf_cuotas_relacion_nivel::bClonarCuotasClick()
{
    if (cmbciclo2->currentIndex() < 0) return ui::error(QStringLiteral("Seleccione el ciclo a clonar"), kClonar);
    if (cmbciclo3->currentIndex() < 0) return ui::error(QStringLiteral("Seleccione el ciclo a guardar"), kClonar);
    const QString source = cmbciclo2->currentText();
    const QString destination = cmbciclo3->currentText();
    const auto code = [](const QString& cycle) {
        db::Query& q = dm->q4;
        q.sql(QStringLiteral("SELECT id FROM cat_ciclos WHERE ciclo = :c"));
        q.param(":c", cycle);
        q.open();
        // The position of a cycle is judged by its id in cat_ciclos, not by its text; a cycle that
        // is not found counts as 0.
        const qint64 id = q.eof() ? 0 : q.field("id").integer();
        q.close();
        return id;
    };
    // Copies go only from a lower id to a higher one: 7 to 8 passes, 8 to 8 and 8 to 7 are
    // refused.
    if (code(source) >= code(destination))
        return ui::error(QStringLiteral("El ciclo a clonar no puede mayor o igual al ciclo a guardar"), kClonar);
    switch (billing::clonePlan(dm->CONEXION_COLEGIO, source, destination)) {
    case billing::ClonePlanResult::TargetHasRows:
        // Returns with the panel still open, so another destination can be picked. The other two
        // results close it below.
        return ui::error(QStringLiteral("Ya hay cuotas generadas para ese ciclo escolar"), kClonar);
    case billing::ClonePlanResult::Cloned: ui::info(QStringLiteral("Cuotas duplicadas con éxito"), kClonar); break;
    case billing::ClonePlanResult::SourceEmpty: break;
    }
    enableCloning(false);
    // The grid still follows cmbCiclo, so the copied rows appear only when that combo is on the
    // destination cycle.
    fillGrid();
}
