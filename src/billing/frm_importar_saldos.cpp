/*
 * Reads a text file of balances into rows_ and shows the same rows on two pages, one that stores
 * them as charges and one that applies them as advances. AdvSmoothButton1Click loads rows_, and
 * both saves work from it rather than from the grids. Each save first calls mapea, which turns the
 * references into enrolment ids held in the same order as rows_. bnuevoClick empties rows_ and
 * both grids.
 */
#include "billing/frm_importar_saldos.h"
#include "core/conexiones.h"
#include "platform/ui/builders.h"
#include "platform/ui/messages.h"
#include "platform/ui/modal.h"
#include <QFile>
#include <QHBoxLayout>
#include <QVBoxLayout>

Tf_importar_saldos* f_importar_saldos = nullptr;

namespace {
const QString kBalanceImportNotice = QStringLiteral("Aviso");
// Position of "Matrícula", the tenth heading; mapea overwrites this column with the ids it finds.
constexpr int kEnrolmentCol = 9;

// Both pages use the same ten columns because fill puts the same gridCells into either grid, so
// the headings have to stay in the order of those cells.
ui::Grid* balanceImportGrid(QWidget* parent, const QString& name)
{
    auto* g = new ui::Grid(parent);
    g->setObjectName(name);
    g->setCols(10);
    g->setHeaders({QStringLiteral("Referencia"), QStringLiteral("Id concepto"), QStringLiteral("Concepto"),
                   QStringLiteral("Ciclo"), QStringLiteral("Fecha"), QStringLiteral("Importe"),
                   QStringLiteral("Fecha recargos"), QStringLiteral("Cuota"), QStringLiteral("Status"),
                   QStringLiteral("Matrícula")});
    return g;
}
} // namespace

Tf_importar_saldos::Tf_importar_saldos(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_importar_saldos"));
    setWindowTitle(QStringLiteral("IMPORTACIÓN"));
    setModal(true);
    resize(1000, 600);
    auto* v = new QVBoxLayout(this);
    lblTitulo = new QLabel(QStringLiteral("Importar Saldos de aulario a nubra"), this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    v->addWidget(lblTitulo);
    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("paginas"));
    v->addWidget(pages, 1);

    auto* p1 = new QWidget(pages);
    auto* v1 = new QVBoxLayout(p1);
    g = balanceImportGrid(p1, QStringLiteral("g"));
    v1->addWidget(g, 1);
    auto* h1 = new QHBoxLayout;
    AdvSmoothButton1 = ui::button(p1, QStringLiteral("AdvSmoothButton1"), QStringLiteral("Importar"));
    bguardar = ui::button(p1, QStringLiteral("bguardar"), QStringLiteral("Guardar"));
    bnuevo = ui::button(p1, QStringLiteral("bnuevo"), QStringLiteral("Nuevo"));
    bsalir = ui::button(p1, QStringLiteral("bsalir"), QStringLiteral("Salir"));
    h1->addStretch(1);
    for (QPushButton* b : {AdvSmoothButton1, bguardar, bnuevo, bsalir}) h1->addWidget(b);
    v1->addLayout(h1);
    pages->addTab(p1, QStringLiteral("Importar Recargos"));

    auto* p2 = new QWidget(pages);
    auto* v2 = new QVBoxLayout(p2);
    g2 = balanceImportGrid(p2, QStringLiteral("g2"));
    v2->addWidget(g2, 1);
    auto* h2 = new QHBoxLayout;
    bguardar2 = ui::button(p2, QStringLiteral("bguardar2"), QStringLiteral("Guardar"));
    bnuevo2 = ui::button(p2, QStringLiteral("bnuevo2"), QStringLiteral("Nuevo"));
    bsalir2 = ui::button(p2, QStringLiteral("bsalir2"), QStringLiteral("Salir"));
    h2->addStretch(1);
    for (QPushButton* b : {bguardar2, bnuevo2, bsalir2}) h2->addWidget(b);
    v2->addLayout(h2);
    pages->addTab(p2, QStringLiteral("Actualizar Mensualidades"));

    dlgImportar = new ui::TextImportDialog(this);
    ui::connect(AdvSmoothButton1, &QPushButton::clicked, this, &Tf_importar_saldos::AdvSmoothButton1Click);
    ui::connect(bguardar, &QPushButton::clicked, this, &Tf_importar_saldos::bguardarClick);
    ui::connect(bguardar2, &QPushButton::clicked, this, &Tf_importar_saldos::bguardar2Click);
    ui::connect(bnuevo, &QPushButton::clicked, this, &Tf_importar_saldos::bnuevoClick);
    ui::connect(bnuevo2, &QPushButton::clicked, this, &Tf_importar_saldos::bnuevoClick);
    ui::connect(bsalir, &QPushButton::clicked, this, &Tf_importar_saldos::bsalirClick);
    ui::connect(bsalir2, &QPushButton::clicked, this, &Tf_importar_saldos::bsalirClick);
    bnuevoClick();
    // bnuevoClick turns off bguardar alone, so the second page's save is turned off here until a
    // file has been loaded.
    bguardar2->setEnabled(false);
}

// Rebuilds one grid from rows_, keeping its order: mapea relies on row i of rows_ being at grid
// row i + 1. With no rows, one blank line is added under the heading.
void Tf_importar_saldos::fill(ui::Grid* grid)
{
    grid->clearRows();
    for (const billing::BalanceRow& f : rows_) grid->addRow(f.gridCells);
    if (rows_.empty()) grid->addRow();
    grid->resizeColumnsToContents();
}

// Loads a file chosen in the import dialog. rows_ is replaced only after the last check, so a
// cancelled dialog, an unreadable file, a reading error or a file without rows leaves the earlier
// import and its grids as they were.
void Tf_importar_saldos::AdvSmoothButton1Click()
{
    if (ui::showModal(*dlgImportar) != QDialog::Accepted) return;
    QFile file(dlgImportar->dataFile->text());
    if (!file.open(QIODevice::ReadOnly)) {
        ui::error(QStringLiteral("No se pudo leer el archivo."), kBalanceImportNotice);
        return;
    }
    billing::ImportOptions o;
    // Translates the dialog's way of splitting lines into the reader's own enum; a new way of
    // splitting needs a case here as well.
    switch (dlgImportar->split()) {
    case ui::TextImportDialog::Split::Delimiter: o.mode = billing::ImportOptions::Mode::Delimitado; break;
    case ui::TextImportDialog::Split::Positions: o.mode = billing::ImportOptions::Mode::Positions; break;
    case ui::TextImportDialog::Split::Automatic: o.mode = billing::ImportOptions::Mode::Automatic; break;
    }
    o.delimitador = dlgImportar->delimiter();
    o.positions = dlgImportar->positions();
    o.fixedCells = dlgImportar->cbCeldasFijas->isChecked();
    const billing::BalanceReading l = billing::readBalanceFile(file.readAll(), o, text::codePageSetting());
    if (!l.ok()) {
        ui::error(l.error, kBalanceImportNotice);
        return;
    }
    if (l.rows.empty()) return;
    // The new rows replace the earlier ones, they are not added to them, and both grids are
    // refilled so that the two pages keep showing the same data.
    rows_ = l.rows;
    fill(g);
    fill(g2);
    bguardar->setEnabled(true);
    bguardar2->setEnabled(true);
}

// Finds the enrolment id of each row. On success the vector runs parallel to rows_, which is how
// the saves receive the two; on failure it names the missing matricula and returns false with the
// vector and the grids untouched.
bool Tf_importar_saldos::mapea(std::vector<qint64>* enrolmentIds)
{
    QString missingOne;
    auto m = billing::mapReferences(dm->CONEXION_COLEGIO, rows_, &missingOne);
    if (!m) {
        ui::error(QStringLiteral("Datos incompletos... alumnos con matricula ") + missingOne
                      + QStringLiteral(" no esta dado de alta"),
                  kBalanceImportNotice);
        return false;
    }
    *enrolmentIds = std::move(*m);
    // Row 0 of the grid is the heading, so the id at index 0 goes to grid row 1, index 1 to row 2,
    // and so on, in both grids.
    for (size_t i = 0; i < enrolmentIds->size(); ++i) {
        const QString t = QString::number((*enrolmentIds)[i]);
        g->setCell(kEnrolmentCol, int(i) + 1, t);
        g2->setCell(kEnrolmentCol, int(i) + 1, t);
    }
    return true;
}

void Tf_importar_saldos::bguardarClick()
{
    if (rows_.empty()) return;
    std::vector<qint64> enrolmentIds;
    // The mapping is made again for each save, so the first page does not depend on the second
    // having been used, nor the reverse.
    if (!mapea(&enrolmentIds)) return;
    billing::saveImportedCharges(dm->CONEXION_COLEGIO, rows_, enrolmentIds);
    ui::info(QStringLiteral("Guardado con éxito"), kBalanceImportNotice);
    // Keeps the same rows from being stored again by a second click; loading a file turns the
    // button back on. If the save throws, this line is not reached and the button stays on.
    bguardar->setEnabled(false);
}

void Tf_importar_saldos::bguardar2Click()
{
    if (rows_.empty()) return;
    std::vector<qint64> enrolmentIds;
    if (!mapea(&enrolmentIds)) return;
    const billing::AppliedAdvances a = billing::applyAdvances(dm->CONEXION_COLEGIO, rows_, enrolmentIds);
    // Each matricula that had no movement to update gets its own message before the closing one.
    for (const QString& m : a.withoutMovements)
        ui::info(QStringLiteral("El alumno con matricula ") + m + QStringLiteral(" no tiene movimientos para ")
                     + QStringLiteral("actualizarle el saldo"),
                 kBalanceImportNotice);
    ui::info(QStringLiteral("Actualizado con éxito"), kBalanceImportNotice);
}

// Back to the empty state. The constructor also calls it to give both grids their first blank
// line, so it must run after the grids and bguardar exist.
void Tf_importar_saldos::bnuevoClick()
{
    rows_.clear();
    fill(g);
    fill(g2);
    bguardar->setEnabled(false);
}

void Tf_importar_saldos::bsalirClick() { reject(); }
