/*
 * Lists the students of a chosen group with their three bank references and exports the list to a
 * spreadsheet. The cascade of combos supplies the group for the query, BtnBuscarClick fills the
 * grid, and btnExcelClick writes whatever the grid holds at that moment without querying again.
 * Row 0 of the grid is the heading and column 0 stays empty, both on screen and in the exported
 * sheet.
 */
#include "bank/frm_referencia_excel.h"
#include "bank/campus_ui.h"
#include "core/conexiones.h"
#include "core/sesion.h"
#include "platform/sheet/xls_writer.h"
#include "platform/ui/messages.h"
#include "platform/ui/open_file.h"
#include "reportkit/report_form.h"
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

TfrmReferenciaExcel* frmReferenciaExcel = nullptr;

namespace {
// Serves as the grid's headings and as the first row of the sheet. The order must match the cell
// numbers filled in BtnBuscarClick and the six widths given to the grid.
const QStringList kExcelReferenceTitles = {QString(),
                                           QStringLiteral("Matricula"),
                                           QStringLiteral("Nombre"),
                                           QStringLiteral("Colegiatura/Comedor"),
                                           QStringLiteral("Libros"),
                                           QStringLiteral("Uniformes")};
}

TfrmReferenciaExcel::TfrmReferenciaExcel(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmReferenciaExcel"));
    setWindowTitle(QStringLiteral("frmReferenciaExcel"));
    setModal(true);
    resize(900, 560);
    auto* v = new QVBoxLayout(this);
    v->addWidget(bank::campus::band(this, QStringLiteral("Reporte Referencias")));
    auto* f = new QFormLayout;
    comboniveles = new QComboBox(this);
    comboniveles->setObjectName(QStringLiteral("comboniveles"));
    Combogrados = new QComboBox(this);
    Combogrados->setObjectName(QStringLiteral("Combogrados"));
    Combogrupos = new QComboBox(this);
    Combogrupos->setObjectName(QStringLiteral("Combogrupos"));
    for (QComboBox* c : {comboniveles, Combogrados, Combogrupos}) reports::pickOnly(c);
    f->addRow(QStringLiteral("Niveles"), comboniveles);
    f->addRow(QStringLiteral("Grados"), Combogrados);
    f->addRow(QStringLiteral("Grupos"), Combogrupos);
    v->addLayout(f);
    // The cascade receives a function instead of the query itself, so dm is looked up when the
    // query is needed and not while the form is being built.
    cascade = new reports::GroupCascade(
        comboniveles, Combogrados, Combogrupos, []() -> db::Query& { return dm->q1; }, this);
    g1 = bank::campus::gridWidget(this, "g1", kExcelReferenceTitles, {20, 80, 300, 150, 100, 100});
    v->addWidget(g1, 1);
    auto* b = new QHBoxLayout;
    b->addStretch();
    BtnBuscar = bank::campus::button(this, "BtnBuscar", QStringLiteral("Buscar"));
    btnExcel = bank::campus::button(this, "btnExcel", QStringLiteral("Exportar a Excel"));
    bsalir = bank::campus::button(this, "bsalir", QStringLiteral("Salir"));
    for (QPushButton* x : {BtnBuscar, btnExcel, bsalir}) b->addWidget(x);
    v->addLayout(b);
    ui::connect(BtnBuscar, &QPushButton::clicked, this, &TfrmReferenciaExcel::BtnBuscarClick);
    ui::connect(btnExcel, &QPushButton::clicked, this, &TfrmReferenciaExcel::btnExcelClick);
    ui::connect(bsalir, &QPushButton::clicked, this, &TfrmReferenciaExcel::bsalirClick);
}

void TfrmReferenciaExcel::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        // Runs only for showings asked for by the program, so restoring a minimised window does
        // not wipe the list.
        if (!e->spontaneous()) FormShow();
    });
}

// Resolved at each call, so the file follows the program's current folder at the time of the
// export. The space before the extension is part of the name.
QString TfrmReferenciaExcel::dataFile() { return QDir::current().filePath(QStringLiteral("Referencia alumnos .xls")); }

void TfrmReferenciaExcel::FormShow()
{
    cascade->reset();
    // Leaves the heading and one line; that line is blanked because it may still hold a student
    // from the previous showing.
    g1->setRows(2);
    for (int c = 0; c < g1->cols(); ++c) g1->setCell(c, 1, QString());
}

void TfrmReferenciaExcel::BtnBuscarClick()
{
    db::Query& q = dm->q1;
    // The statement text goes in first, as the parameters bound next belong to it: the group from
    // the cascade, then the session's cycle.
    q.sql(reports::GroupCascade::studentList());
    cascade->bindGroup(q);
    q.param(":ciclo", sesion.ciclo_escolar);
    q.open();
    ui::Grid::Batch batch(*g1);
    // Without students the emptied grid keeps its earlier number of lines.
    for (int r = 1; r < g1->rows(); ++r)
        for (int c = 0; c < g1->cols(); ++c) g1->setCell(c, r, QString());
    // One extra row for the heading: 3 students give 4 rows, filled from row 1 to row 3.
    if (q.rowCount() > 0) g1->setRows(q.rowCount() + 1);
    for (int r = 1; !q.eof(); q.next(), ++r) {
        g1->setCell(1, r, q.field("matricula").str());
        g1->setCell(2, r, q.field("nombre").str());
        g1->setCell(3, r, q.field("referencia").str());
        g1->setCell(4, r, q.field("referencia_libros").str());
        g1->setCell(5, r, q.field("referencia_uniformes").str());
    }
    q.close();
}

void TfrmReferenciaExcel::btnExcelClick()
{
    std::vector<QStringList> sheetRows{kExcelReferenceTitles};
    // Takes every line below the heading, blank ones included: exporting right after the form
    // opens gives the titles and one empty row. Column 0 is copied too, so the sheet's columns
    // line up with the titles.
    for (int r = 1; r < g1->rows(); ++r) {
        QStringList row;
        for (int c = 0; c < g1->cols(); ++c) row << g1->cell(c, r);
        sheetRows.push_back(row);
    }
    const QString path = dataFile();
    sheet::writeXls(path, sheetRows); // an error reaches the default error box
    // The file is already written at this point, so the message gives its full path for opening it
    // by hand.
    if (!ui::openFile(path))
        ui::error(QStringLiteral("Se escribió el archivo \"%1\", pero ningún programa lo abrió.").arg(path),
                  QStringLiteral("Referencias a Excel"));
}
