/*
 * Finds a student's entry and exit records between two dates, shows them page by page and prints
 * them. A search checks the range, resolves the student and gives the grid a callback that reads
 * one page per call, going on from the key of the last record read. A search that finds records is
 * remembered in last_, and the printout uses it to read them again from the start, so it also
 * covers rows the grid has not fetched. Showing the form or starting another search empties last_.
 */
#include "academics/frm_asistencia_registros_consulta.h"
#include "core/conexiones.h"
#include "core/lookups.h"
#include "core/sesion.h"
#include "platform/report/engine.h"
#include "platform/report/render.h"
#include "platform/report/row_source.h"
#include "platform/ui/builders.h"
#include "platform/ui/grid_pages.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "reportkit/report_header.h"
#include "students/frm_busqueda_alumnos.h"
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QShowEvent>
#include <QVBoxLayout>
#include <memory>

TFAsistenciaRegistrosConsulta* FAsistenciaRegistrosConsulta = nullptr;

TFAsistenciaRegistrosConsulta::TFAsistenciaRegistrosConsulta(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FAsistenciaRegistrosConsulta"));
    setWindowTitle(QStringLiteral("Consulta"));
    setModal(true);
    resize(650, 480);

    auto* v = new QVBoxLayout(this);
    lblTitulo = new QLabel(QStringLiteral("   Consulta Registro Asistencia"), this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    v->addWidget(lblTitulo);

    auto* f = new QHBoxLayout;
    Ematricula = ui::lineEdit(this, "Ematricula");
    ui::writesNoColumn(Ematricula);
    Ematricula->setMaxLength(20);
    bbuscar = ui::button(this, "bbuscar", QStringLiteral("..."));
    bbuscar->setToolTip(QStringLiteral("Buscar Alumnos"));
    dtp1 = new QDateEdit(this);
    dtp1->setObjectName(QStringLiteral("dtp1"));
    dtp2 = new QDateEdit(this);
    dtp2->setObjectName(QStringLiteral("dtp2"));
    for (QDateEdit* d : {dtp1, dtp2}) d->setCalendarPopup(true);
    btnbuscar = ui::button(this, "btnbuscar", QStringLiteral("Buscar"));
    f->addWidget(new QLabel(QStringLiteral("Alumno"), this));
    f->addWidget(Ematricula);
    f->addWidget(bbuscar);
    f->addWidget(new QLabel(QStringLiteral("De"), this));
    f->addWidget(dtp1);
    f->addWidget(new QLabel(QStringLiteral("a:"), this));
    f->addWidget(dtp2);
    f->addWidget(btnbuscar);
    v->addLayout(f);
    lnombre = new QLabel(this);
    lnombre->setObjectName(QStringLiteral("lnombre"));
    v->addWidget(lnombre);

    AdvStringGrid1 = new ui::Grid(this);
    AdvStringGrid1->setObjectName(QStringLiteral("AdvStringGrid1"));
    AdvStringGrid1->verticalHeader()->hide();
    AdvStringGrid1->setCols(6);
    AdvStringGrid1->setHeaders({QStringLiteral("ID"), QStringLiteral("Día"), QStringLiteral("Fecha"),
                                QStringLiteral("Hora Entrada"), QStringLiteral("Hora Salida"),
                                QStringLiteral("Horas Total")});
    const int widths[] = {64, 83, 77, 98, 100, 91};
    for (int c = 0; c < 6; ++c) AdvStringGrid1->setColWidth(c, widths[c]);
    AdvStringGrid1->setColWidth(2, 150); // the date and time text needs more than its old width
    for (int c = 2; c < 6; ++c) AdvStringGrid1->setColAlign(c, Qt::AlignRight | Qt::AlignVCenter);
    v->addWidget(AdvStringGrid1, 1);

    auto* b = new QHBoxLayout;
    btnImprimir = ui::button(this, "btnImprimir", QStringLiteral("Imprimir"));
    btnSalir = ui::button(this, "btnSalir", QStringLiteral("Salir"));
    b->addStretch();
    b->addWidget(btnImprimir);
    b->addWidget(btnSalir);
    v->addLayout(b);

    ui::connect(bbuscar, &QPushButton::clicked, this, &TFAsistenciaRegistrosConsulta::bbuscarClick);
    ui::connect(btnbuscar, &QPushButton::clicked, this, &TFAsistenciaRegistrosConsulta::btnbuscarClick);
    ui::connect(btnImprimir, &QPushButton::clicked, this, &TFAsistenciaRegistrosConsulta::btnImprimirClick);
    ui::connect(btnSalir, &QPushButton::clicked, this, &TFAsistenciaRegistrosConsulta::btnSalirClick);
}

// Spontaneous shows, such as restoring a minimised window, skip FormShow; otherwise they would
// wipe the search on screen.
void TFAsistenciaRegistrosConsulta::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        if (!e->spontaneous()) FormShow();
    });
}

// Leaves the header plus one blank row and forgets the last search, so a printout made from this
// state has no records.
void TFAsistenciaRegistrosConsulta::clearGrid()
{
    AdvStringGrid1->clearRows();
    AdvStringGrid1->setRows(2);
    last_ = {};
}

namespace {

// The grid cells of one record, numbered `number`.
QStringList clockRecordCells(int number, const academics::clock_records::Record& r, const QLocale& local)
{
    // The six cells follow the order of the headings set in the constructor, so a column added
    // there has to be added here too. The third cell joins the date and the time of entry.
    return {QString::number(number),
            academics::clock_records::dayName(r.entrada.date()),
            platform::shortDate(r.entrada.date()) + u' ' + local.toString(r.entrada.time(), QLocale::ShortFormat),
            r.entryTime(),
            r.exitTime(),
            r.horas()};
}

// A page's key: the entry and id of the record it follows.
QVariant clockRecordKey(const academics::clock_records::Record& r) { return QVariantList{r.entrada, r.id}; }

} // namespace

void TFAsistenciaRegistrosConsulta::FormShow()
{
    Ematricula->clear();
    lnombre->clear();
    const QDate today = QDate::currentDate();
    // The range starts as the current month up to today: opened on the 17th, it runs from the 1st
    // to the 17th.
    dtp1->setDate(QDate(today.year(), today.month(), 1));
    dtp2->setDate(today);
    btnImprimir->setEnabled(false);
    clearGrid();
}

void TFAsistenciaRegistrosConsulta::bbuscarClick()
{
    const QString m = core::busca_alumno();
    // The flag tells how the search dialog was left, so it is read after busca_alumno has
    // returned.
    if (f_busqueda_alumnos->salir) return; // cancelled: the key stays as it was
    Ematricula->setText(m);
}

void TFAsistenciaRegistrosConsulta::btnbuscarClick()
{
    btnImprimir->setEnabled(true);
    // Runs before the checks that can return early, so a refused search leaves nothing of the
    // previous one on screen or for the printout.
    clearGrid();
    lnombre->clear();
    // Equal dates pass and give a range of a single day.
    if (dtp2->date() < dtp1->date()) {
        ui::error(QStringLiteral("Fecha Inicial es Mayor a la Final"));
        return;
    }
    const academics::clock_records::Student student = academics::clock_records::alumno(dm->q1, Ematricula->text());
    const QDate de = dtp1->date(), a = dtp2->date();
    // An empty folio means no student matched the typed key. The paging needs the folio, so the
    // search stops here.
    if (student.folio.isEmpty()) {
        ui::info(QStringLiteral("No Existen Registros"), QStringLiteral("Nubra - Aviso"));
        return;
    }
    // The records a page at a time; the printout reads them through the same pages.
    const int perPage = recordsPerPage;
    // The callback shares ownership of its own query because the grid can ask for more pages after
    // this method returns, when dm->q1 may be serving something else. The student and dates are
    // captured as copies, so editing the fields later does not shift the pages.
    auto q = std::make_shared<db::Query>(dm->q1.connection());
    ui::GridPages::feed(*AdvStringGrid1, [q, student, de, a, perPage](const QVariant& from, const QVariant&, int first,
                                                                      std::vector<ui::FetchedRow>& out,
                                                                      QVariant& next) {
        // An empty key yields an invalid date and id 0, the same start that btnImprimirClick uses.
        // The id is part of the key because two records can share an entry time, and the time
        // alone could not tell where between them a page ended.
        const QVariantList k = from.toList();
        std::vector<academics::clock_records::Record> regs;
        const bool more = academics::clock_records::currentPage(*q, student.folio, de, a, k.value(0).toDateTime(),
                                                                k.value(1).toLongLong(), perPage, regs);
        const QLocale local;
        // Numbering runs on across pages: with first = 20, the page's opening record (i = 0) gets
        // 21.
        for (size_t i = 0; i < regs.size(); ++i)
            out.push_back({clockRecordCells(first + int(i) + 1, regs[i], local), {}, {}});
        // back() is undefined on an empty vector, so next is set just when the page brought
        // records.
        if (!regs.empty()) next = clockRecordKey(regs.back());
        return more;
    });
    // Relies on feed having loaded the first page already. One row means the header alone, so
    // clearGrid brings back the blank row before the message.
    if (AdvStringGrid1->rows() == 1) {
        clearGrid();
        ui::info(QStringLiteral("No Existen Registros"), QStringLiteral("Nubra - Aviso"));
        return;
    }
    lnombre->setText(student.nombre);
    // Stored once records are known to exist. It holds the searched values, so the printout does
    // not depend on what is typed in Ematricula afterwards.
    last_ = {student.nombre, student.folio, de, a};
}

void TFAsistenciaRegistrosConsulta::btnImprimirClick()
{
    // Every record of the last search, read page by page (the grid holds only those in view).
    auto recordTable = std::make_shared<report::Table>(QStringList{"fecha", "entrada", "salida", "horas"});
    // With no completed search the folio is empty, the loop is skipped and the report has no
    // detail rows.
    if (!last_.folio.isEmpty()) {
        QDateTime after;
        qint64 id = 0;
        // Each round reads one page in full and then moves after and id to its last record. If
        // recordsPerPage were 20, 45 records would come as 20, 20 and 5.
        for (bool more = true; more;) {
            std::vector<academics::clock_records::Record> regs;
            more = academics::clock_records::currentPage(dm->q1, last_.folio, last_.de, last_.a, after, id,
                                                         recordsPerPage, regs);
            for (const academics::clock_records::Record& r : regs)
                recordTable->add(
                    {academics::clock_records::dayName(r.entrada.date()) + u' ' + platform::shortDate(r.entrada.date()),
                     r.entryTime(), r.exitTime(), r.horas()});
            // Keeps back() off an empty vector and ends the loop even if more is still true.
            if (regs.empty()) break;
            after = regs.back().entrada;
            id = regs.back().id;
        }
    }
    report::Layout l;
    const QString titleText = QStringLiteral("Consulta Registro Asistencia");
    l.name = titleText;
    l.rows = recordTable;
    // The positions and widths (0/50, 55/35, 95/35, 135/35) are repeated by the detail fields
    // below; change both or the values no longer sit under their headings.
    report::CommonHeader h = reports::commonHeader(sesion, titleText,
                                                   {{QStringLiteral("Fecha"), 0, 50},
                                                    {QStringLiteral("Hora Entrada"), 55, 35},
                                                    {QStringLiteral("Hora Salida"), 95, 35},
                                                    {QStringLiteral("Horas"), 135, 35}});
    // The common header's school line is reused for the student. The cycle texts are blanked and
    // the right logo becomes a null image, as this report shows neither.
    h.schoolLabel = QStringLiteral("Alumno:");
    h.schoolName = last_.nombre;
    h.cycleLabel.clear();
    h.cycle.clear();
    h.dateLabel = QStringLiteral("De:");
    h.dateText = platform::shortDate(dtp1->date()) + QStringLiteral(" A: ") + platform::shortDate(dtp2->date());
    h.rightLogo = QImage();
    reports::frame(l, h, QString());
    const report::Font f = report::font(QStringLiteral("Arial"), 9);
    // Fields start at 0.5 and are 4.5 tall, so they end exactly at the row height of 5. Their
    // names must match the column names given to recordTable.
    l.detail.height = 5;
    l.detail.field(QStringLiteral("fecha"), QRectF(0, 0.5, 50, 4.5), QStringLiteral("fecha"), f);
    l.detail.field(QStringLiteral("entrada"), QRectF(55, 0.5, 35, 4.5), QStringLiteral("entrada"), f);
    l.detail.field(QStringLiteral("salida"), QRectF(95, 0.5, 35, 4.5), QStringLiteral("salida"), f);
    l.detail.field(QStringLiteral("horas"), QRectF(135, 0.5, 35, 4.5), QStringLiteral("horas"), f);
    report::preview(report::layOut(l), report::Zoom::pageWidth(), this);
}

void TFAsistenciaRegistrosConsulta::btnSalirClick() { close(); }
