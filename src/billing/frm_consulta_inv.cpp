/*
 * Searches the ERP stock and prints the result. Each time the dialog is opened, the combo of lines
 * is reloaded through DMM->ZQINV; the search button then hands the filters on screen to
 * billing::inventoryQuery and writes what comes back into SG1. Printing runs no query of its own:
 * listing() reads the grid, so the preview holds what the last search left there. The grid is
 * therefore the only state that passes between searching and printing, and its column order ties
 * both together.
 */
#include "billing/frm_consulta_inv.h"
#include "billing/dmm.h"
#include "billing/erp_lookups.h"
#include "core/sesion.h"
#include "platform/report/engine.h"
#include "platform/report/render.h"
#include "platform/ui/guard.h"
#include "reportkit/report_form.h"
#include "reportkit/report_header.h"
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

TFRMConsultaInv* FRMConsultaInv = nullptr;

namespace {
const QString kInventoryTitle = QStringLiteral("Reporte Consulta Inventario");
// The order is shared by the headers, the column widths, the cells given to addRow() and the names
// given to gridRows() in listing(); a column moved here has to move in all of them.
enum InventoryColumn {
    kInventoryKeyColumn,
    kInventoryDescriptionColumn,
    kStockColumn,
    kInventoryPriceColumn,
    kProductLineColumn
};

// Shows the waiting panel for the life of a search, whatever the way out.
struct WaitNotice {
    explicit WaitNotice(QWidget* w) : w_(w)
    {
        // The search runs in this same thread, so without processEvents() the panel would be shown
        // but not painted until the query had ended.
        w_->show();
        QApplication::processEvents();
    }
    ~WaitNotice() { w_->hide(); }
    // Not owned; the widget has to outlive the notice.
    QWidget* w_;
};
} // namespace

TFRMConsultaInv::TFRMConsultaInv(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FRMConsultaInv"));
    setWindowTitle(QStringLiteral("Consulta Inventario"));
    setModal(true);
    resize(820, 560);
    auto* v = new QVBoxLayout(this);
    auto* f = new QGridLayout;
    f->addWidget(new QLabel(QStringLiteral("Almacen"), this), 0, 0);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // The user cannot type here, so the search takes whatever text code has put in the field.
    Edit1->setReadOnly(true);
    f->addWidget(Edit1, 0, 1);
    CBEx = new QCheckBox(QStringLiteral("Solo Existencias"), this);
    CBEx->setObjectName(QStringLiteral("CBEx"));
    CBEx->setChecked(true);
    f->addWidget(CBEx, 0, 2);
    CBLin = new QCheckBox(QStringLiteral("Mostrar todas las lineas"), this);
    CBLin->setObjectName(QStringLiteral("CBLin"));
    // Starts checked, which is why FormShow() leaves the combo of lines disabled on the first
    // opening.
    CBLin->setChecked(true);
    f->addWidget(CBLin, 0, 3);
    f->addWidget(new QLabel(QStringLiteral("Linea"), this), 1, 0);
    cbl = new QComboBox(this);
    cbl->setObjectName(QStringLiteral("cbl"));
    cbl->setEditable(false);
    f->addWidget(cbl, 1, 1, 1, 2);
    BitBtn1 = new QPushButton(QStringLiteral("Buscar"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // Push buttons in a QDialog are auto-default; with that off, Enter does not press this one by
    // accident.
    BitBtn1->setAutoDefault(false);
    f->addWidget(BitBtn1, 1, 3);
    v->addLayout(f);
    SG1 = new ui::Grid(this);
    SG1->setObjectName(QStringLiteral("SG1"));
    SG1->setCols(5);
    SG1->setHeaders({QStringLiteral("Clave"), QStringLiteral("Descripción"), QStringLiteral("Existencia"),
                     QStringLiteral("Precio"), QStringLiteral("Linea")});
    SG1->setColWidth(kInventoryKeyColumn, 110);
    SG1->setColWidth(kInventoryDescriptionColumn, 300);
    SG1->setColWidth(kStockColumn, 80);
    SG1->setColWidth(kInventoryPriceColumn, 90);
    SG1->setColWidth(kProductLineColumn, 160);
    v->addWidget(SG1, 1);
    CP1 = new QFrame(this);
    CP1->setObjectName(QStringLiteral("CP1"));
    CP1->setFrameShape(QFrame::Box);
    auto* cp = new QVBoxLayout(CP1);
    cp->addWidget(new QLabel(QStringLiteral("Realizando Consulta en Microsip, Espere..."), CP1));
    CP1->hide();
    v->addWidget(CP1);
    auto* b = new QHBoxLayout;
    b->addStretch(1);
    btnImprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    btnImprimir->setAutoDefault(false);
    b->addWidget(btnImprimir);
    btnSalir = new QPushButton(QStringLiteral("Salir"), this);
    btnSalir->setObjectName(QStringLiteral("btnSalir"));
    btnSalir->setAutoDefault(false);
    b->addWidget(btnSalir);
    v->addLayout(b);

    // clicked comes only from the user (or click()), not from setChecked(), so FormShow() sets the
    // combo's enabled state itself.
    ui::connect(CBLin, &QCheckBox::clicked, this, &TFRMConsultaInv::CBLinClick);
    ui::connect(BitBtn1, &QPushButton::clicked, this, &TFRMConsultaInv::BitBtn1Click);
    ui::connect(btnImprimir, &QPushButton::clicked, this, &TFRMConsultaInv::btnImprimirClick);
    ui::connect(btnSalir, &QPushButton::clicked, this, &TFRMConsultaInv::btnSalirClick);
}

void TFRMConsultaInv::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        // Spontaneous show events come from the window system, for example when a minimised window
        // is restored. Reloading then would lose the line the user had picked.
        if (!e->spontaneous()) FormShow();
    });
}

void TFRMConsultaInv::FormShow()
{
    erp::Query& q = DMM->ZQINV;
    q.sql(QStringLiteral("SELECT NOMBRE FROM LINEAS_ARTICULOS"));
    q.open();
    // Clearing and refilling would otherwise announce a change of index for each step.
    const QSignalBlocker block(cbl);
    cbl->clear();
    for (; !q.eof(); q.next()) cbl->addItem(q.str(QStringLiteral("NOMBRE")));
    // The second line, as the screen always opened; the first when there is one only.
    cbl->setCurrentIndex(cbl->count() >= 2 ? 1 : cbl->count() - 1);
    cbl->setEnabled(!CBLin->isChecked());
}

void TFRMConsultaInv::CBLinClick() { cbl->setEnabled(!CBLin->isChecked()); }

void TFRMConsultaInv::BitBtn1Click()
{
    WaitNotice waiting(CP1);
    // Leaves the header row and one blank line before the query starts, so an old result never
    // stands beside new filters, even if the search finds nothing or throws.
    SG1->setRows(2);
    for (int c = 0; c < SG1->cols(); ++c) SG1->setCell(c, 1, QString());
    // An empty line name stands for all lines; the combo's text counts only while CBLin is
    // unchecked.
    const auto found = billing::inventoryQuery(DMM->ZConnection1, Edit1->text(), CBEx->isChecked(),
                                               CBLin->isChecked() ? QString() : cbl->currentText());
    // The blank line prepared above stays as the empty result, and the destructor of the notice
    // hides the panel on this way out too.
    if (found.empty()) return;
    // Removes the blank line so that the results start in the first data row.
    SG1->clearRows();
    for (const billing::InventoryRow& f : found) {
        // A missing stock figure stays blank, which keeps it apart from a real 0.
        const QString stock = f.stock.isEmpty() ? QString() : QString::number(f.stock.toLongLong());
        SG1->addRow({f.clave, f.nombre, stock, f.priceWithVat.format(), f.textLine});
    }
}

report::Layout TFRMConsultaInv::listing() const
{
    report::Layout l;
    l.name = kInventoryTitle;
    // The names are given to the grid's columns by position; the detail fields below find their
    // values by these same names.
    l.rows = reports::gridRows(*SG1, {QStringLiteral("clave"), QStringLiteral("descripcion"),
                                      QStringLiteral("existencia"), QStringLiteral("precio"), QStringLiteral("linea")});
    // Each heading has the start and width of its detail field below. Stock starts at 117 and is
    // 22 wide, so it ends at 139 and price starts at 140; change both places together or headings
    // and values drift apart.
    report::CommonHeader h = reports::commonHeader(sesion, kInventoryTitle,
                                                   {{QStringLiteral("CLAVE"), 0, 30},
                                                    {QStringLiteral("DESCRIPCION"), 31, 85},
                                                    {QStringLiteral("EXISTENCIA"), 117, 22, Qt::AlignRight},
                                                    {QStringLiteral("PRECIO"), 140, 22, Qt::AlignRight},
                                                    {QStringLiteral("LINEA"), 164, 26}});
    h.cycleLabel = QStringLiteral("CICLO:");
    reports::frame(l, h);
    const report::Font f = report::font(QStringLiteral("Arial"), 8);
    l.detail.height = 4.5;
    l.detail.field(QStringLiteral("clave"), QRectF(0, 0.3, 30, 4), QStringLiteral("clave"), f);
    l.detail.field(QStringLiteral("descripcion"), QRectF(31, 0.3, 85, 4), QStringLiteral("descripcion"), f);
    l.detail.field(QStringLiteral("existencia"), QRectF(117, 0.3, 22, 4), QStringLiteral("existencia"), f,
                   Qt::AlignRight);
    l.detail.field(QStringLiteral("precio"), QRectF(140, 0.3, 22, 4), QStringLiteral("precio"), f, Qt::AlignRight,
                   QStringLiteral("#,##0.00"));
    l.detail.field(QStringLiteral("linea"), QRectF(164, 0.3, 26, 4), QStringLiteral("linea"), f);
    // Counting needs no field name, so the last entry is empty. The summary prints the result by
    // looking up the name "articulos".
    l.aggregates.push_back({QStringLiteral("articulos"), report::Aggregate::Op::Count, QString()});
    l.summary.height = 7;
    l.summary.text(QStringLiteral("lblTotal"), QRectF(100, 1.5, 50, 5), QStringLiteral("TOTAL DE ARTICULOS:"),
                   report::font(QStringLiteral("Arial"), 9, true));
    l.summary.aggregate(QStringLiteral("total"), QRectF(150, 1.5, 20, 5), QStringLiteral("articulos"),
                        report::font(QStringLiteral("Arial"), 9, true));
    return l;
}

void TFRMConsultaInv::btnImprimirClick() { report::preview(report::layOut(listing())); }

// Closes the dialog with the Rejected result, as Esc does.
void TFRMConsultaInv::btnSalirClick() { reject(); }
