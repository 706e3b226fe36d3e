/*
 * Prints overdue charges from movimientos_edocuenta in one of two shapes: the charges of a single
 * matricula, or one sum per group. The radio buttons pick the shape and, through showStudent(),
 * show or hide the matricula controls. btnImprimirClick reads the checked button, runs the
 * matching SQL on dm->q1 and hands the rows to QRAlumno or QRGrupos, which both finish with
 * overdueBalanceReportTotal(). Both statements append overdue(), so one rule decides what counts
 * as overdue in either report. FormShow leaves neither button checked, and printing in that state
 * ends in an error message.
 */
#include "reports/fr_reporte_saldo_vencido.h"
#include "core/conexiones.h"
#include "core/ledger_rules.h"
#include "core/lookups.h"
#include "core/sesion.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "reportkit/collection_layout.h"
#include "reportkit/report_formats.h"
#include "reportkit/report_header.h"
#include "reportkit/report_rows.h"

Tfr_reporte_saldo_vencido* fr_reporte_saldo_vencido = nullptr;

namespace {

const QString kAttention = QStringLiteral("Nubra - Atención");

// Owed and overdue against the server's date; any cycle.
QString overdue() { return core::openCharge(QStringLiteral("e")) + QStringLiteral(" AND e.ec_fecha < CURDATE()"); }

// Adds the closing total to either layout. Here x and w are the position and width of the amount
// column being summed, so the rule and the figure line up under it. The label's box is 30 wide and
// ends 2 before the column: with x = 150 and w = 40 it runs from 118 to 148 and the figure from
// 150 to 190.
void overdueBalanceReportTotal(report::Layout& l, const QString& label, const QString& column, double x, double w)
{
    const report::Font fb = report::font(QStringLiteral("Arial"), 9, true);
    l.sum(QStringLiteral("total"), column);
    l.summary.height = 7;
    l.summary.line(QStringLiteral("sumRule"), QPointF(x, 0.5), QPointF(x + w, 0.5), 0.3);
    l.summary.text(QStringLiteral("lTotal"), QRectF(x - 32, 1.5, 30, 4.5), label, fb, Qt::AlignRight);
    l.summary.aggregate(QStringLiteral("total"), QRectF(x, 1.5, w, 4.5), QStringLiteral("total"), fb, Qt::AlignRight,
                        reports::kAmountFormat);
}

} // namespace

Tfr_reporte_saldo_vencido::Tfr_reporte_saldo_vencido(QWidget* parent)
    : ReportForm(QStringLiteral("fr_reporte_saldo_vencido"), QStringLiteral("Reporte Saldo Vencido"),
                 QStringLiteral("   Reporte Saldo Vencido"), parent)
{
    auto* box = new QGroupBox(QStringLiteral("Reporte Por:"));
    auto* h = new QHBoxLayout(box);
    rb_Alumno = new QRadioButton(QStringLiteral("Alumno"), box);
    rb_Alumno->setObjectName(QStringLiteral("rb_Alumno"));
    rb_grupo = new QRadioButton(QStringLiteral("Grupo"), box);
    rb_grupo->setObjectName(QStringLiteral("rb_grupo"));
    h->addWidget(rb_Alumno);
    h->addWidget(rb_grupo);
    addFilterRow(box);
    auto* student = new QWidget;
    auto* ha = new QHBoxLayout(student);
    ha->setContentsMargins(0, 0, 0, 0);
    lb_nombre = new QLabel(QStringLiteral("Matricula"), student);
    lb_nombre->setObjectName(QStringLiteral("lb_nombre"));
    txt_matricula = new QLineEdit(student);
    txt_matricula->setObjectName(QStringLiteral("txt_matricula"));
    ui::writesNoColumn(txt_matricula);
    ui::digitsOnly(txt_matricula);
    btn_buscar = new QPushButton(QStringLiteral("..."), student);
    btn_buscar->setObjectName(QStringLiteral("btn_buscar"));
    // In a QDialog an auto-default button can be pressed by the Enter key; turning this off keeps
    // Enter in the matricula box from opening the student search.
    btn_buscar->setAutoDefault(false);
    ha->addWidget(lb_nombre);
    ha->addWidget(txt_matricula);
    ha->addWidget(btn_buscar);
    ha->addStretch();
    addFilterRow(student);
    // The clicked signal answers the user's action and is not emitted by setChecked(), so clearing
    // the buttons in FormShow does not run these slots.
    ui::connect(rb_Alumno, &QRadioButton::clicked, this, &Tfr_reporte_saldo_vencido::rb_AlumnoClick);
    ui::connect(rb_grupo, &QRadioButton::clicked, this, &Tfr_reporte_saldo_vencido::rb_grupoClick);
    ui::connect(btn_buscar, &QPushButton::clicked, this, &Tfr_reporte_saldo_vencido::btn_buscarClick);
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tfr_reporte_saldo_vencido::btnImprimirClick);
}

void Tfr_reporte_saldo_vencido::showStudent(bool on)
{
    // The list's type is spelled out because the three pointers have different classes and no
    // common element type could be deduced from the bare braces.
    for (QWidget* w : std::initializer_list<QWidget*>{txt_matricula, lb_nombre, btn_buscar}) w->setVisible(on);
}

void Tfr_reporte_saldo_vencido::FormShow()
{
    txt_matricula->clear();
    // An auto-exclusive radio button that is checked cannot be unchecked by setChecked(false), as
    // its group keeps one choice. Exclusivity is therefore lifted while the button is cleared and
    // put back at once, so that the next clicks exclude each other again.
    for (QRadioButton* b : {rb_Alumno, rb_grupo}) {
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
    // With no shape chosen yet the matricula controls stay hidden until rb_AlumnoClick shows them.
    showStudent(false);
}

void Tfr_reporte_saldo_vencido::rb_AlumnoClick()
{
    lb_nombre->setText(QStringLiteral("Matricula"));
    showStudent(true);
}

void Tfr_reporte_saldo_vencido::rb_grupoClick() { showStudent(false); }

void Tfr_reporte_saldo_vencido::btn_buscarClick()
{
    const QString m = core::busca_alumno();
    // An empty answer from the search leaves the matricula already in the box as it was.
    if (!m.isEmpty()) txt_matricula->setText(m);
}

report::Layout Tfr_reporte_saldo_vencido::QRAlumno(std::shared_ptr<const report::RowSource> rows)
{
    using namespace reports;
    // Name and group are printed once above the list and taken from row 0, so the source must hold
    // at least one row. btnImprimirClick calls this after run.open() has returned true. The rows
    // must also belong to one student, which the :m condition sees to.
    const report::Row first(rows.get(), 0);
    report::Layout l = collectionList(commonHeader(sesion, QStringLiteral("Reporte Saldo Vencido por Alumno"), {}),
                                      {{QStringLiteral("ec_fecha"),
                                        {QStringLiteral("Fecha Vencimiento")},
                                        0,
                                        35,
                                        Qt::AlignHCenter,
                                        dateOf(QStringLiteral("ec_fecha"))},
                                       {QStringLiteral("ec_concepto"),
                                        {QStringLiteral("Concepto")},
                                        38,
                                        110,
                                        Qt::AlignLeft,
                                        content(QStringLiteral("ec_concepto"))},
                                       {QStringLiteral("diferencia"),
                                        {QStringLiteral("Saldo Vencido")},
                                        150,
                                        40,
                                        Qt::AlignRight,
                                        monto(QStringLiteral("diferencia"), kAmountBlankFormat)}},
                                      rows, Headings::Once, 10.5);
    const report::Font fb = report::font(QStringLiteral("Arial"), 9, true);
    const report::Font f = report::font(QStringLiteral("Arial"), 9);
    l.title.text(QStringLiteral("lNombre"), QRectF(0, 0.5, 18, 4.5), QStringLiteral("Nombre:"), fb);
    l.title.text(QStringLiteral("Nombre"), QRectF(19, 0.5, 170, 4.5), first.field(QStringLiteral("Nombre")).str(), f)
        .setWrap();
    l.title.text(QStringLiteral("lGrupo"), QRectF(0, 5.5, 18, 4.5), QStringLiteral("GRUPO:"), fb);
    l.title.text(QStringLiteral("escuela"), QRectF(19, 5.5, 170, 4.5), first.field(QStringLiteral("escuela")).str(), f)
        .setWrap();
    // 150 and 40 repeat the position and width of the diferencia column above; change them
    // together.
    overdueBalanceReportTotal(l, QStringLiteral("Total:"), QStringLiteral("diferencia"), 150, 40);
    return l;
}

report::Layout Tfr_reporte_saldo_vencido::QRGrupos(std::shared_ptr<const report::RowSource> rows)
{
    using namespace reports;
    // Unlike QRAlumno this reads no row directly: what it prints from the data goes through the
    // columns and the total. Saldo starts at 145 and is 45 wide, the same pair given to the total
    // below.
    report::Layout l = collectionList(commonHeader(sesion, QStringLiteral("Reporte Saldo Vencido por Grupo"), {}),
                                      {{QStringLiteral("escuela"),
                                        {QStringLiteral("GRUPO")},
                                        0,
                                        140,
                                        Qt::AlignLeft,
                                        content(QStringLiteral("escuela"))},
                                       {QStringLiteral("Saldo"),
                                        {QStringLiteral("SALDO")},
                                        145,
                                        45,
                                        Qt::AlignRight,
                                        monto(QStringLiteral("Saldo"), kAmountBlankFormat)}},
                                      rows);
    overdueBalanceReportTotal(l, QStringLiteral("TOTAL:"), QStringLiteral("Saldo"), 145, 45);
    return l;
}

void Tfr_reporte_saldo_vencido::btnImprimirClick()
{
    reports::PrintRun run(*this);
    if (rb_Alumno->isChecked()) {
        // overdue() writes its conditions for the alias e, so movimientos_edocuenta must keep that
        // alias here and in the group statement. Charges come out by due date, and idmov settles
        // the order of those that fall on the same day.
        db::Query& q = run.statement(
            dm->q1, QStringLiteral("SELECT e.ec_matricula, ") + reports::kNameFirst
                        + QStringLiteral(" AS Nombre, e.ec_concepto, e.ec_fecha, e.diferencia, ") + reports::kGroupLabel
                        + QStringLiteral(
                            " AS escuela FROM movimientos_edocuenta e JOIN alumnos a ON a.matricula = e.ec_matricula")
                        + reports::kGroupJoin + QStringLiteral(" WHERE e.ec_matricula = :m AND ") + overdue()
                        + QStringLiteral(" ORDER BY e.ec_matricula, e.ec_fecha, e.idmov"));
        const QString m = txt_matricula->text().trimmed();
        // A blank box binds a default db::Value instead of an empty string.
        q.param(":m", m.isEmpty() ? db::Value() : db::Value(m));
        if (!run.open(q, {reports::kNoData, kAttention})) return;
        run.preview(QRAlumno(reports::rowsOf(q)));
        return;
    }
    if (rb_grupo->isChecked()) {
        // Rows are grouped by idgrupos, so the label and the sort keys are wrapped in MIN() to
        // give one value per group, as strict GROUP BY modes of MySQL require. Two overdue charges
        // of 100 and 250 in one group become one row with Saldo 350. Charges of students without a
        // group are kept out by the IS NOT NULL condition.
        db::Query& q = run.statement(
            dm->q1,
            QStringLiteral("SELECT gr.idgrupos, MIN(") + reports::kGroupLabel
                + QStringLiteral(") AS escuela, SUM(e.diferencia) AS Saldo FROM movimientos_edocuenta e "
                                 "JOIN alumnos a ON a.matricula = e.ec_matricula")
                + reports::kGroupJoin + QStringLiteral(" WHERE gr.idgrupos IS NOT NULL AND ") + overdue()
                + QStringLiteral(
                    " GROUP BY gr.idgrupos ORDER BY MIN(nv.idniveles), MIN(gd.idgrados), MIN(gr.grupo), gr.idgrupos"));
        // Opened directly and not through run.open(), which is given a message for the empty case;
        // here an empty result has to end quietly.
        q.open();
        if (q.isEmpty()) return; // nothing overdue: no preview, no message
        run.preview(QRGrupos(reports::rowsOf(q)));
        return;
    }
    // Reached when neither radio button is checked, as right after FormShow.
    ui::error(reports::kNoData, kAttention);
}
