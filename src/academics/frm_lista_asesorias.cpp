/*
 * Fills a grid from the asesorias table, narrows it by the student name typed in Edit1, and works
 * on the row the user picks. Each showing runs FormShow, which resets the filter, then nombres for
 * the columns and recargarGrid for the rows. A click stores the row's key in clave, which
 * AdvSmoothButton2Click reads again from the table to print. Choosing a row instead passes its
 * cells, plus the date held in dates_, to f_asesorias. The grid rows and dates_ are rebuilt
 * together and must stay in step, and both queries run on the shared dm->q1.
 */
#include "academics/frm_lista_asesorias.h"
#include "academics/frm_asesorias.h"
#include "core/conexiones.h"
#include "core/sesion.h"
#include "platform/report/engine.h"
#include "platform/report/render.h"
#include "platform/ui/builders.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "platform/ui/search_grid.h"
#include "reportkit/report_form.h"
#include "reportkit/report_header.h"
#include "reportkit/report_rows.h"
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

Tf_lista_asesorias* f_lista_asesorias = nullptr;

namespace {
// The order is shared by three other places: the SELECT list in recargarGrid, which reads
// q.field(c) by this number, and the headers and widths in nombres. A new column must go into all
// of them at the same position. The last enumerator is the count, 11.
enum AdvisingListColumn {
    kIdColumn,
    kEnrolmentColumn,
    kAdvisingDateColumn,
    kStudentColumn,
    kTeacherColumn,
    kProblemColumn,
    kReferralColumn,
    kFollowUpColumn,
    kSubjectMatterColumn,
    kRemarkColumn,
    kGroupColumn,
    kAdvisingListColumnCount
};
} // namespace

Tf_lista_asesorias::Tf_lista_asesorias(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_lista_asesorias"));
    setWindowTitle(QStringLiteral("Lista de Asesorías"));
    setModal(true);
    resize(900, 500);
    auto* v = new QVBoxLayout(this);
    auto* titleText = new QLabel(QStringLiteral("   Lista de Asesorías"), this);
    titleText->setObjectName(QStringLiteral("lblTitulo"));
    v->addWidget(titleText);
    auto* h = new QHBoxLayout;
    h->addWidget(new QLabel(QStringLiteral("Nombre"), this));
    Edit1 = ui::lineEdit(this, "Edit1");
    Edit1->setMaxLength(200);
    ui::writesNoColumn(Edit1);
    ui::noDigits(Edit1, ui::Letters::Upper,
                 ui::KeyRefusal{ui::kNoNumbers, QStringLiteral("Aviso"), ui::Icon::Information});
    h->addWidget(Edit1, 1);
    AdvSmoothButton2 = ui::button(this, "AdvSmoothButton2", QStringLiteral("Imprimir"));
    btnSalir = ui::button(this, "btnSalir", QStringLiteral("Salir"));
    h->addWidget(AdvSmoothButton2);
    h->addWidget(btnSalir);
    v->addLayout(h);
    gridBusqueda = new ui::Grid(this);
    gridBusqueda->setObjectName(QStringLiteral("gridBusqueda"));
    gridBusqueda->verticalHeader()->hide();
    v->addWidget(gridBusqueda, 1);

    // textEdited is emitted for typing but not for clear() or setText(), so code that empties
    // Edit1 has to call recargarGrid itself.
    ui::connect(Edit1, &QLineEdit::textEdited, this, &Tf_lista_asesorias::Edit1Change);
    ui::connect(gridBusqueda, &ui::Grid::cellClick, this, &Tf_lista_asesorias::gridBusquedaClick);
    ui::connect(gridBusqueda, &ui::Grid::rowChosen, this, &Tf_lista_asesorias::gridBusquedaDblClick);
    ui::connect(AdvSmoothButton2, &QPushButton::clicked, this, &Tf_lista_asesorias::AdvSmoothButton2Click);
    ui::connect(btnSalir, &QPushButton::clicked, this, &Tf_lista_asesorias::btnSalirClick);
    nombres();
}

void Tf_lista_asesorias::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        // Spontaneous show events come from the window system, for example when a minimized window
        // is restored. Skipping them keeps the filter and the clicked row.
        if (!e->spontaneous()) FormShow();
    });
}

void Tf_lista_asesorias::nombres()
{
    gridBusqueda->setCols(kAdvisingListColumnCount);
    gridBusqueda->setHeaders({QString(), QString(), QStringLiteral("Fecha"), QStringLiteral("Nombre del Alumno"),
                              QStringLiteral("Asesor"), QStringLiteral("Problema"), QStringLiteral("Canalización"),
                              QStringLiteral("Seguimiento"), QStringLiteral("Asunto"), QStringLiteral("Observación"),
                              QString()});
    const int widths[kAdvisingListColumnCount] = {0, 0, 100, 250, 250, 150, 150, 250, 250, 250, 0};
    for (int c = 0; c < kAdvisingListColumnCount; ++c) gridBusqueda->setColWidth(c, widths[c]);
    // Hidden columns still hold their text: clicks read the key from them, and
    // gridBusquedaDblClick also takes the enrolment and the group.
    for (int c : {int(kIdColumn), int(kEnrolmentColumn), int(kGroupColumn)}) gridBusqueda->hideCol(c);
}

void Tf_lista_asesorias::FormShow()
{
    {
        const QSignalBlocker block(Edit1);
        Edit1->clear();
    }
    // A key clicked in an earlier showing must not be what the print button picks up.
    clave.clear();
    nombres();
    recargarGrid();
}

void Tf_lista_asesorias::recargarGrid()
{
    db::Query& q = dm->q1;
    QString sql = QStringLiteral("SELECT idasesorias, matricula, fecha, alumno, maestro, problema, canalizacion, "
                                 "seguimiento, asunto, observacion, grupo FROM asesorias");
    const QString filter = Edit1->text();
    // The placeholder :f exists only when there is a filter, so the clause and the binding below
    // test the same condition. An empty filter lists the whole table.
    if (!filter.isEmpty()) sql += QStringLiteral(" WHERE alumno LIKE :f");
    q.sql(sql);
    if (!filter.isEmpty()) q.param(":f", ui::containsPattern(filter));
    q.open();
    const ui::Grid::Batch batch(*gridBusqueda);
    gridBusqueda->clearRows();
    // Row 0 is the header. At least one row stays below it, so cell(kIdColumn, 1) can be read even
    // when nothing was found: 0 records give 2 rows, 1 gives 2, 5 give 6.
    gridBusqueda->setRows(std::max(2, 1 + q.rowCount()));
    dates_.clear();
    // Grid row r goes with dates_[r - 1], so the first record is row 1 and dates_[0]. The grid
    // shows the date as short text while dates_ keeps the QDate, which spares parsing it back.
    for (int r = 1; !q.eof(); q.next(), ++r) {
        const QDate day = q.field("fecha").date();
        dates_.push_back(day);
        for (int c = 0; c < kAdvisingListColumnCount; ++c)
            gridBusqueda->setCell(c, r, c == kAdvisingDateColumn ? platform::shortDate(day) : q.field(c).str());
    }
    q.close();
    // Puts the current row on the header, which the click handlers ignore, so no record counts as
    // picked after a reload.
    gridBusqueda->setRow(0);
}

void Tf_lista_asesorias::Edit1Change() { recargarGrid(); }

void Tf_lista_asesorias::gridBusquedaClick()
{
    const int r = gridBusqueda->row();
    if (r >= 1) clave = gridBusqueda->cell(kIdColumn, r);
}

void Tf_lista_asesorias::gridBusquedaDblClick()
{
    // The record is handed over only while f_asesorias has modulo set to "asesorias"; otherwise
    // choosing a row does nothing and the list stays open.
    if (f_asesorias->modulo != QLatin1String("asesorias")) return;
    const int r = gridBusqueda->row();
    // Skips the header and the blank row 1 that an empty result leaves. Without this, dates_ would
    // be indexed with no entry behind it.
    if (r < 1 || gridBusqueda->cell(kIdColumn, r).isEmpty()) return;
    auto c = [&](int col) { return gridBusqueda->cell(col, r); };
    // The values follow the order loadRecord takes, not the grid's: student before enrolment, and
    // group ahead of teacher. The date comes from dates_, so row 3 uses dates_.at(2).
    f_asesorias->loadRecord({c(kIdColumn), c(kStudentColumn), c(kEnrolmentColumn), c(kGroupColumn), c(kTeacherColumn),
                             c(kProblemColumn), c(kReferralColumn), dates_.at(size_t(r - 1)), c(kFollowUpColumn),
                             c(kSubjectMatterColumn), c(kRemarkColumn)});
    accept();
}

void Tf_lista_asesorias::AdvSmoothButton2Click()
{
    // A blank key in the first data row means that the list is empty.
    if (gridBusqueda->cell(kIdColumn, 1).isEmpty()) {
        ui::error(QStringLiteral("No existen datos para imprimir!"), reports::kAttention);
        return;
    }
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT alumno, fecha, maestro, problema, canalizacion, seguimiento, asunto, observacion "
                         "FROM asesorias WHERE idasesorias = :id"));
    q.param(":id", clave).open();
    // No record answers to clave, for instance because it was deleted after the list was read. The
    // key and the filter are dropped and the grid is read again, so it shows what the table holds
    // now.
    if (q.eof()) {
        q.close();
        ui::error(reports::kNoData, reports::kAttention);
        clave.clear();
        {
            const QSignalBlocker block(Edit1);
            Edit1->clear();
        }
        recargarGrid();
        return;
    }
    const QString student = q.field("alumno").str();
    report::Layout l;
    const QString titleText = QStringLiteral("Reporte de Asesorías");
    l.name = titleText;
    l.page.orientation = QPageLayout::Landscape;
    l.rows = reports::rowsOf(q);
    const report::Font f = report::font(QStringLiteral("Arial"), 8);
    struct Column {
        const char* titleText;
        const char* field;
        double x, w;
    };
    // Headings and detail cells are both built from this table, so they line up. Each column
    // starts 2 units after the previous one ends: ASESOR covers 24 to 64 and PROBLEMA starts at
    // 66. The last ends at 229 + 48 = 277, so widening one means shifting those to its right.
    const Column cols[] = {{"FECHA", "fecha", 0, 22},
                           {"ASESOR", "maestro", 24, 40},
                           {"PROBLEMA", "problema", 66, 35},
                           {"CANALIZACIÓN", "canalizacion", 103, 35},
                           {"SEGUIMIENTO", "seguimiento", 140, 45},
                           {"ASUNTO", "asunto", 187, 40},
                           {"OBSERVACIÓN", "observacion", 229, 48}};
    std::vector<report::Column> headings;
    for (const Column& c : cols) headings.push_back({QString::fromUtf8(c.titleText), c.x, c.w});
    reports::frame(l, reports::commonHeader(sesion, titleText, headings));
    // The student's line sits where the cycle's does in the common header.
    l.pageHeader.item(QStringLiteral("cycle")).setText(QStringLiteral("ALUMNO: ") + student);
    l.detail.height = 5;
    // Each memo starts at 0.5 and is 4.5 high, which fills the detail band of 5. The text is left
    // empty because the content comes from the field named here, which must be one of the selected
    // columns.
    for (const Column& c : cols)
        l.detail.memo(QLatin1String(c.field), QRectF(c.x, 0.5, c.w, 4.5), QString(), f).field = QLatin1String(c.field);
    // The pages are laid out while q is still open; q1 is then released before the preview
    // appears.
    const report::Document doc = report::layOut(l);
    q.close();
    report::preview(doc, report::Zoom::pageWidth(), this);
}

void Tf_lista_asesorias::btnSalirClick() { close(); }
