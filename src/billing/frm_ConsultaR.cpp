/*
 * Shows receipts in a grid, opens the lines of one in a frame below, and hands that one to the
 * printing code. The full list is fed page by page by ReceiptPages, which owns its queries and
 * lives as long as the grid's callback; one student's list is read whole from dm->q1. Both build
 * their rows with receiptCells, whose cell order is that of TFConsultaR::Col. Choosing a row sets
 * receipt_ and enrolment_, and printing uses these rather than the grid's current row.
 */
#include "billing/frm_ConsultaR.h"
#include "billing/rpt_recibo.h"
#include "core/conexiones.h"
#include "core/lookups.h"
#include "core/sesion.h"
#include "platform/report/format.h"
#include "platform/ui/builders.h"
#include "platform/ui/fit.h"
#include "platform/ui/grid_pages.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "students/frm_busqueda_alumnos.h"

#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QShowEvent>
#include <QVBoxLayout>
#include <limits>
#include <memory>

TFConsultaR* FConsultaR = nullptr;

namespace billing {

namespace {

// The columns of a list statement, looked up once per statement.
struct ListColumns {
    // Positions are resolved by name when the statement is open, so the loops over many rows index
    // directly. The full list takes its names from a second query, one student's list from the
    // alumno column.
    int recibo, fecha, concepto, matricula, ciclo, total, status, alumno;
    explicit ListColumns(const db::Query& q)
        : recibo(q.columnIndex(QStringLiteral("num_recibo"))), fecha(q.columnIndex(QStringLiteral("ec_fecha"))),
          concepto(q.columnIndex(QStringLiteral("ec_idconcepto"))),
          matricula(q.columnIndex(QStringLiteral("ec_matricula"))),
          ciclo(q.columnIndex(QStringLiteral("ec_ciclo_escolar"))), total(q.columnIndex(QStringLiteral("total"))),
          status(q.columnIndex(QStringLiteral("status"))), alumno(q.columnIndex(QStringLiteral("alumno")))
    { }
};

// The cells of the current row of `q`; each day's text is made once (a list runs to many thousands of rows).
QStringList receiptCells(int number, const db::Query& q, const ListColumns& k, const QString& student, bool conStatus,
                         QHash<QDate, QString>& days)
{
    // The caller passes the student's name because the two lists get it from different places;
    // conStatus is true for the full list only.
    const platform::Money total = q.field(k.total).money();
    const QDate day = q.field(k.fecha).date();
    auto dayText = days.find(day);
    // The map belongs to the caller and outlives this row, so receipts of the same day share one
    // formatted text.
    if (dayText == days.end()) dayText = days.insert(day, platform::shortDate(day));
    // Cell order must follow TFConsultaR::Col. Without the status a zero total is left blank,
    // whereas with it a zero is written out; a total other than zero shows in both lists.
    return {QString::number(number),
            q.field(k.recibo).str(),
            *dayText,
            q.field(k.concepto).str(),
            q.field(k.matricula).str(),
            student,
            q.field(k.ciclo).str(),
            conStatus || !total.isZero() ? total.plain() : QString(),
            conStatus ? q.field(k.status).str() : QString()};
}

// The full list's pages: each starts below the last number of the one before.
class ReceiptPages {
public:
    // At least one row per page: with 0, an empty page would equal the page size below and be
    // reported as having more after it.
    ReceiptPages(db::Connection& c, const QDate& today, int perPage)
        : q_(c), names_(c), today_(today), perPage_(qMax(1, perPage))
    { }

    // The page below receipt number `from` (invalid: from the newest), its rows numbered from first + 1.
    bool operator()(const QVariant& from, int first, std::vector<ui::FetchedRow>& out, QVariant& next)
    {
        // The first page keeps the bound it had the first time: fetched again
        // it shows the same receipts, not those saved since, in its place.
        const qint64 since = from.isValid() ? from.toLongLong() : limit_;
        q_.sql(receiptPageStatement());
        // The statement gets the bound, the last day to list and the page size, so its text is the
        // same for every page.
        q_.param(":desde", since).param(":hoy", today_).param(":n", perPage_).open();
        const ListColumns k(q_);
        // This walks q_ to its end to collect the enrolments, which is why the loop below starts
        // again with first().
        const QHash<qint64, QString> students = nombres(k);
        out.reserve(size_t(q_.rowCount()));
        int number = first;
        qint64 last = since;
        // number goes up before each row is built, so a page with first = 500 starts at No. 501.
        // last is overwritten by each row and ends as the last receipt read, the bound of the
        // following page.
        for (q_.first(); !q_.eof(); q_.next()) {
            ui::FetchedRow f;
            f.cells = receiptCells(++number, q_, k, students.value(q_.field(k.matricula).integer()), true, days_);
            if (f.cells[TFConsultaR::kStatusColumn] == QLatin1String("C")) f.color = Qt::red;
            last = q_.field(k.recibo).integer();
            out.push_back(std::move(f));
        }
        // A full page may have more behind it, a short one cannot. With 1000 receipts and 500 per
        // page the second page is still full, so a third, empty one ends the list.
        const bool more = q_.rowCount() == perPage_;
        q_.close();
        // On an empty page this is the bound that was asked for, as no row has replaced it.
        next = last;
        // Only the first filled first page fixes the bound. The bound itself is excluded, hence
        // the + 1: if the newest receipt is 1200, limit_ becomes 1201 and a repeated first page
        // starts at 1200 again, even when 1201 has been saved meanwhile.
        if (!from.isValid() && limit_ == kOverAll && !out.empty())
            limit_ = out.front().cells[TFConsultaR::kReceiptColumn].toLongLong() + 1;
        // Keeps the day cache from growing without limit during a long scroll. It is emptied
        // between pages, when no row is being built from it.
        if (days_.size() > 4000) days_.clear();
        return more;
    }

private:
    // The page's students in one statement of a fixed text (padded with the
    // last of them), so it is prepared once for every page.
    QHash<qint64, QString> nombres(const ListColumns& k)
    {
        // Maps each enrolment of the page to a name, with q_ open on that page.
        QHash<qint64, QString> out;
        std::vector<qint64> ids;
        for (q_.first(); !q_.eof(); q_.next()) {
            const qint64 m = q_.field(k.matricula).integer();
            if (!out.contains(m)) {
                // The empty name marks the enrolment as seen, so it is asked for once, and stays
                // as the answer when the names query returns no row for it.
                out.insert(m, QString());
                ids.push_back(m);
            }
        }
        // An empty page has no id to pad with, and ids.size() - 1 would wrap around below.
        if (ids.empty()) return out;
        names_.sql(studentNamesStatement(perPage_));
        // Every placeholder must be bound. With perPage_ 4 and the students 7 and 9, the values
        // are 7, 9, 9, 9.
        for (int i = 0; i < perPage_; ++i)
            names_.param(QStringLiteral(":a%1").arg(i), ids[std::min(size_t(i), ids.size() - 1)]);
        names_.open();
        const int cm = names_.columnIndex(QStringLiteral("matricula")),
                  ca = names_.columnIndex(QStringLiteral("alumno"));
        for (; !names_.eof(); names_.next()) out.insert(names_.field(cm).integer(), names_.field(ca).str());
        names_.close();
        return out;
    }

    db::Query q_, names_;
    QDate today_;
    int perPage_;
    static constexpr qint64 kOverAll = qint64(std::numeric_limits<qint32>::max()) + 1; // above every INT receipt number
    // The first page's upper bound, not itself listed; it stays above every number until a first
    // page with rows has been read.
    qint64 limit_ = kOverAll;
    QHash<QDate, QString> days_;
};

} // namespace

void openReceiptList(ui::Grid& g, db::Connection& c, const QDate& today, int perPage)
{
    // Shared with the callback below, so the queries, the fixed bound and the day cache last from
    // one page request to the next.
    auto pages = std::make_shared<ReceiptPages>(c, today, perPage);
    // A page asked again is given as the first time: receipts are only added above the newest.
    ui::GridPages::feed(g, [pages](const QVariant& from, const QVariant&, int first, std::vector<ui::FetchedRow>& out,
                                   QVariant& next) { return (*pages)(from, first, out, next); });
}

void fillReceiptList(ui::Grid& g, db::Query& q)
{
    ui::Grid::Batch batch(g);
    g.clearRows();
    // One row more than the receipts, because row 0 holds the headers; the data, and its
    // numbering, start at 1.
    g.setRows(q.rowCount() + 1);
    const ListColumns k(q);
    QHash<QDate, QString> days;
    int r = 1;
    // Starts from the first row wherever the caller left the query, so the caller may test eof()
    // beforehand.
    for (q.first(); !q.eof(); q.next(), ++r) {
        const QStringList cells = receiptCells(r, q, k, q.field(k.alumno).str(), false, days);
        for (int c = 0; c < 9; ++c) g.setCell(c, r, cells[c]);
    }
}

} // namespace billing

TFConsultaR::TFConsultaR(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FConsultaR"));
    setWindowTitle(QStringLiteral("Consulta Recibos"));
    setModal(true);
    resize(1000, 720);

    auto* v = new QVBoxLayout(this);
    auto* h = new QHBoxLayout;
    h->addWidget(new QLabel(QStringLiteral("Alumno"), this));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    ui::writesNoColumn(Edit1);
    ui::digitsOnly(Edit1);
    h->addWidget(Edit1);
    btnAlumno = ui::button(this, "btnAlumno", QStringLiteral("..."));
    h->addWidget(btnAlumno);
    h->addStretch();
    btnSalir = ui::button(this, "btnSalir", QStringLiteral("Salir"));
    h->addWidget(btnSalir);
    v->addLayout(h);

    GrSr = new ui::Grid(this);
    GrSr->setObjectName(QStringLiteral("GrSr"));
    // Nine columns with headers in the order of Col; receiptCells fills them by the same
    // positions.
    GrSr->setCols(9);
    GrSr->setHeaders({QStringLiteral("No."), QStringLiteral("Recibo"), QStringLiteral("Fecha"),
                      QStringLiteral("Ref. Banco"), QStringLiteral("Matricula"), QStringLiteral("Alumno"),
                      QStringLiteral("Ciclo Escolar"), QStringLiteral("Total"), QStringLiteral("Status")});
    GrSr->setColWidth(kStatusColumn, 0);
    // Hidden, but still filled by the full list, where the page code reads it to colour cancelled
    // receipts.
    GrSr->hideCol(kStatusColumn);
    GrSr->setColAlign(kTotalColumn, Qt::AlignRight | Qt::AlignVCenter);
    ui::fitColumns(*GrSr, kStudentColumn);
    v->addWidget(GrSr, 3);

    // The details share the dialog with the list, below it, and stay hidden until a row with
    // receipt lines is chosen.
    cp = new QFrame(this);
    cp->setObjectName(QStringLiteral("cp"));
    cp->setFrameShape(QFrame::StyledPanel);
    auto* d = new QVBoxLayout(cp);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("R E C I B O   D E   P A G O "), cp));
    top->addStretch();
    Button2 = ui::button(cp, "Button2", QStringLiteral("X"));
    top->addWidget(Button2);
    d->addLayout(top);
    auto* details = new QHBoxLayout;
    details->addWidget(new QLabel(QStringLiteral("RECIBO"), cp));
    lblRecibo = ui::label(cp, "lblRecibo");
    details->addWidget(lblRecibo);
    details->addWidget(new QLabel(QStringLiteral("FECHA:"), cp));
    lblFecha = ui::label(cp, "lblFecha");
    details->addWidget(lblFecha);
    d->addLayout(details);
    auto* student = new QHBoxLayout;
    student->addWidget(new QLabel(QStringLiteral("ALUMNO:"), cp));
    lblAlumno = ui::label(cp, "lblAlumno");
    student->addWidget(lblAlumno, 1);
    d->addLayout(student);
    sgr = new ui::Grid(cp);
    sgr->setObjectName(QStringLiteral("sgr"));
    sgr->setCols(3);
    sgr->setHeaders({QStringLiteral("ID"), QStringLiteral("CONCEPTO"), QStringLiteral("ABONO")});
    sgr->setColAlign(2, Qt::AlignRight | Qt::AlignVCenter);
    ui::fitColumns(*sgr, 1);
    // Leaves room for about six rows, so the stretch factors cannot squeeze the lines away.
    sgr->setMinimumHeight(sgr->verticalHeader()->defaultSectionSize() * 6);
    d->addWidget(sgr, 1);
    auto* pie = new QHBoxLayout;
    pie->addStretch();
    pie->addWidget(new QLabel(QStringLiteral("TOTAL:"), cp));
    lblTotal = ui::label(cp, "lblTotal");
    pie->addWidget(lblTotal);
    d->addLayout(pie);
    Button3 = ui::button(cp, "Button3", QStringLiteral("Imprimir Recibo de Pago"));
    d->addWidget(Button3);
    cp->hide();
    v->addWidget(cp, 2);

    ui::connect(Edit1, &QLineEdit::returnPressed, this, &TFConsultaR::Edit1KeyPress);
    ui::connect(btnAlumno, &QPushButton::clicked, this, &TFConsultaR::btnAlumnoClick);
    ui::connect(GrSr, &ui::Grid::rowChosen, this, &TFConsultaR::GrSrDblClickCell);
    ui::connect(Button3, &QPushButton::clicked, this, &TFConsultaR::Button3Click);
    ui::connect(Button2, &QPushButton::clicked, this, &TFConsultaR::Button2Click);
    ui::connect(btnSalir, &QPushButton::clicked, this, &TFConsultaR::btnSalirClick);
}

void TFConsultaR::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        // Spontaneous show events come from the window system, for example on restoring a
        // minimised window; they must not reset the list and the open receipt.
        if (!e->spontaneous()) FormShow();
    });
}

void TFConsultaR::FormShow()
{
    Edit1->setFocus();
    Edit1->clear();
    cp->hide();
    // Without a receipt the print button does nothing.
    receipt_ = 0;
    llenagrid();
}

void TFConsultaR::llenagrid() { billing::openReceiptList(*GrSr, dm->q1.connection(), QDate::currentDate()); }

void TFConsultaR::LlenarGrid2()
{
    db::Query& q = dm->q1;
    q.sql(billing::studentReceiptsStatement());
    // The text is trimmed and bound as it is.
    q.param(":m", Edit1->text().trimmed()).open();
    if (q.eof()) {
        // The query is released before the message, which waits for the user, and before the full
        // list is loaded again in place of an empty grid.
        q.close();
        ui::error(QStringLiteral("No exiten recibos para mostrar"), QStringLiteral("Atencion"));
        llenagrid();
        Edit1->clear();
        Edit1->setFocus();
        return;
    }
    billing::fillReceiptList(*GrSr, q);
    q.close();
}

void TFConsultaR::Edit1KeyPress() { LlenarGrid2(); }

void TFConsultaR::btnAlumnoClick()
{
    const QString m = core::busca_alumno();
    // Either sign of a search left without a choice keeps the present list.
    if (f_busqueda_alumnos->salir || m.isEmpty()) return;
    Edit1->setText(m);
    LlenarGrid2();
}

void TFConsultaR::GrSrDblClickCell(int, int row)
{
    // Row 0 is the header row.
    if (row < 1 || row >= GrSr->rows()) return;
    const int number = GrSr->cell(kReceiptColumn, row).toInt();
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT r_concepto, r_abono, r_matricula FROM recibos WHERE recibo = :n ORDER BY id_recibo"));
    q.param(":n", number).open();
    // A receipt without lines leaves the frame, the labels and the remembered receipt as they
    // were, since all of them are changed only after this test.
    if (q.eof()) {
        q.close();
        return;
    }
    receipt_ = number;
    // Taken from the receipt's own first line rather than the list; printing needs it with the
    // number.
    enrolment_ = q.field("r_matricula").str();
    lblRecibo->setText(GrSr->cell(kReceiptColumn, row));
    lblFecha->setText(GrSr->cell(kDateColumn, row));
    lblAlumno->setText(GrSr->cell(kStudentColumn, row));
    sgr->clearRows();
    platform::Money total;
    int n = 0;
    for (; !q.eof(); q.next()) {
        // The total shown is the sum of the listed lines, not the Total cell of the grid's row.
        const platform::Money payment = q.field("r_abono").money();
        sgr->addRow({QString::number(++n), q.field("r_concepto").str(), payment.plain()});
        total += payment;
    }
    q.close();
    lblTotal->setText(report::formatMoney(total, QStringLiteral("###,###.00")));
    cp->show();
    sgr->setFocus();
}

void TFConsultaR::Button3Click()
{
    // The receipt whose details are open, whatever row of the list is current.
    if (receipt_ == 0) return;
    billing::printReceipt(dm->q1, receipt_, enrolment_, sesion.empresa, sesion.ciclo_escolar);
}

void TFConsultaR::Button2Click() { cp->hide(); }

void TFConsultaR::btnSalirClick()
{
    Edit1->setFocus();
    reject();
}
