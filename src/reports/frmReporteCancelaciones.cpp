/*
 * Previews the receipts in cancela_recibo that match either a range of cancellation dates or one
 * student number. FormShow starts with no choice made, rbTipoClick opens the inputs of the chosen
 * type, and btnImprimirClick reads the same choice again to build the WHERE clause and bind its
 * parameters. The rows then pass through layout, which is static and uses no widget, to the
 * preview. The name in lblNombre is for the user's eyes only: the query takes its student from
 * txtMatricula.
 */
#include "reports/frmReporteCancelaciones.h"
#include "core/conexiones.h"
#include "core/lookups.h"
#include "core/sesion.h"
#include "platform/ui/guard.h"
#include "platform/ui/input_rules.h"
#include "reportkit/collection_layout.h"
#include "reportkit/report_formats.h"
#include "reportkit/report_header.h"
#include "reportkit/report_rows.h"
#include <QKeyEvent>

// The constructor does not set this pointer, so it stays null until whoever creates the form
// assigns it.
TfrmReporteCancelaciones* frmReporteCancelaciones = nullptr;

namespace {
// Heads the printed page and, after three spaces, is handed to the base form; kFormTitle also
// titles the message shown when no type is chosen.
const QString kCancellationsReportTitle = QStringLiteral("Reporte de Cancelaciones");
const QString kFormTitle = QStringLiteral("Reporte Cancelaciones");
} // namespace

TfrmReporteCancelaciones::TfrmReporteCancelaciones(QWidget* parent)
    : ReportForm(QStringLiteral("frmReporteCancelaciones"), kFormTitle,
                 QStringLiteral("   ") + kCancellationsReportTitle, parent)
{
    // The order of the captions fixes the indexes: 0 is the date range and 1 the student.
    // rbTipoClick and btnImprimirClick both test for 0, so reordering the captions means changing
    // both.
    rbTipo = new reports::RadioGroup(QStringLiteral("rbTipo"), QStringLiteral("Tipo"),
                                     {QStringLiteral("Fecha"), QStringLiteral("Matricula/Nombre alumno")});
    addFilterRow(rbTipo);
    auto* student = new QWidget;
    auto* h = new QHBoxLayout(student);
    h->setContentsMargins(0, 0, 0, 0);
    txtMatricula = new QLineEdit(student);
    txtMatricula->setObjectName(QStringLiteral("txtMatricula"));
    ui::writesNoColumn(txtMatricula);
    ui::digitsOnly(txtMatricula);
    btnBuscar = new QPushButton(QStringLiteral("..."), student);
    btnBuscar->setObjectName(QStringLiteral("btnBuscar"));
    // In a Qt dialog an auto-default button can react to Enter pressed in another field. With this
    // off, Enter in txtMatricula is left to txtMatriculaKeyPress.
    btnBuscar->setAutoDefault(false);
    lblNombre = new QLabel(student);
    lblNombre->setObjectName(QStringLiteral("lblNombre"));
    lblNombre->setMinimumWidth(220);
    h->addWidget(txtMatricula);
    h->addWidget(btnBuscar);
    h->addWidget(lblNombre, 1);
    addFilter(QStringLiteral("Alumno :"), student);
    dtp1 = reports::datePicker(QStringLiteral("dtp1"));
    dtp2 = reports::datePicker(QStringLiteral("dtp2"));
    addFilter(QStringLiteral("Del :"), dtp1);
    addFilter(QStringLiteral("Al :"), dtp2);
    // Without this, eventFilter would not see the keys typed in the box and the name could not be
    // cleared on Backspace.
    txtMatricula->installEventFilter(this);
    ui::connect(rbTipo, &reports::RadioGroup::clicked, this, &TfrmReporteCancelaciones::rbTipoClick);
    ui::connect(txtMatricula, &QLineEdit::returnPressed, this, &TfrmReporteCancelaciones::txtMatriculaKeyPress);
    ui::connect(btnBuscar, &QPushButton::clicked, this, &TfrmReporteCancelaciones::btnBuscarClick);
    ui::connect(btnImprimir, &QPushButton::clicked, this, &TfrmReporteCancelaciones::btnImprimirClick);
}

bool TfrmReporteCancelaciones::eventFilter(QObject* o, QEvent* e)
{
    return ui::guarded(
        [&] {
            // Once a digit is removed the number no longer belongs to the name beside it, so the
            // name goes. The key is not swallowed here: it continues to the base filter below.
            if (o == txtMatricula && e->type() == QEvent::KeyPress
                && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Backspace)
                lblNombre->clear();
            return ReportForm::eventFilter(o, e);
        },
        true);
}

void TfrmReporteCancelaciones::FormShow()
{
    // With -1 no type is selected, and btnImprimirClick refuses to run in that state. The inputs
    // disabled below come back through rbTipoClick.
    rbTipo->setItemIndex(-1);
    reports::today(dtp1);
    reports::today(dtp2);
    txtMatricula->clear();
    lblNombre->clear();
    for (QWidget* w : std::initializer_list<QWidget*>{txtMatricula, dtp1, dtp2, btnBuscar}) w->setEnabled(false);
}

void TfrmReporteCancelaciones::rbTipoClick(int index)
{
    // One flag drives both sets of inputs, so they are never enabled together. Index 1 gives
    // false: the two pickers go off, and the number box and its search button go on.
    const bool date = index == 0;
    dtp1->setEnabled(date);
    dtp2->setEnabled(date);
    txtMatricula->setEnabled(!date);
    btnBuscar->setEnabled(!date);
    // Both switches empty the student, so a number entered earlier does not come back when the
    // student type is chosen again.
    txtMatricula->clear();
    lblNombre->clear();
}

void TfrmReporteCancelaciones::txtMatriculaKeyPress()
{
    lblNombre->setText(core::nombre_alumno(txtMatricula->text().trimmed()));
    // Moving the focus lets the user go on from the number to printing without the mouse.
    btnImprimir->setFocus();
}

void TfrmReporteCancelaciones::btnBuscarClick()
{
    const QString m = core::busca_alumno();
    // An empty result means no student was picked; the number and name already on the form are
    // kept.
    if (m.isEmpty()) return;
    txtMatricula->setText(m);
    lblNombre->setText(core::nombre_alumno(m));
}

report::Layout TfrmReporteCancelaciones::layout(std::shared_ptr<const report::RowSource> rows)
{
    using namespace reports;
    // The two numbers of each column are its start and its width, and a column must start after
    // the previous one ends. RECIBO, for instance, starts at 31 and is 14 wide, so it ends at 45
    // and ALUMNO starts at 46. The last column ends at 161 + 29 = 190.
    return collectionList(commonHeader(sesion, kCancellationsReportTitle, {}),
                          {{QStringLiteral("fecha_cancelacion"),
                            {QStringLiteral("FECHA"), QStringLiteral("CANCELACION")},
                            0,
                            30,
                            Qt::AlignLeft,
                            dateTime(QStringLiteral("fecha_cancelacion"))},
                           {QStringLiteral("recibo"),
                            {QStringLiteral("RECIBO")},
                            31,
                            14,
                            Qt::AlignLeft,
                            content(QStringLiteral("recibo"))},
                           {QStringLiteral("nombre"),
                            {QStringLiteral("ALUMNO")},
                            46,
                            58,
                            Qt::AlignLeft,
                            content(QStringLiteral("nombre"))},
                           {QStringLiteral("saldo_cancelado"),
                            {QStringLiteral("SALDO"), QStringLiteral("CANCELADO")},
                            105,
                            22,
                            Qt::AlignRight,
                            monto(QStringLiteral("saldo_cancelado"), kAmountFormat)},
                           {QStringLiteral("status"),
                            {QStringLiteral("STATUS")},
                            130,
                            12,
                            Qt::AlignLeft,
                            content(QStringLiteral("status"))},
                           {QStringLiteral("ciclo_escolar"),
                            {QStringLiteral("CICLO"), QStringLiteral("ESCOLAR")},
                            143,
                            17,
                            Qt::AlignLeft,
                            content(QStringLiteral("ciclo_escolar"))},
                           {QStringLiteral("fecha_aplicado"),
                            {QStringLiteral("FECHA"), QStringLiteral("APLICADO")},
                            161,
                            29,
                            Qt::AlignLeft,
                            dateTime(QStringLiteral("fecha_aplicado"), kNoDate)}},
                          rows);
}

void TfrmReporteCancelaciones::btnImprimirClick()
{
    reports::PrintRun run(*this);
    // This must come before the index is read as a type: -1 is not 0, so an unselected group would
    // otherwise pass for a student report.
    if (!run.check(rbTipo->itemIndex() >= 0, rbTipo, QStringLiteral("Seleccionar tipo reporte !"), kFormTitle)) return;
    // The flag picks the WHERE text here and the parameters below, and the two must agree. With
    // "Al :" on 5 March the upper limit is the start of 6 March, so a cancellation at 23:59 on the
    // 5th is included. The id in ORDER BY gives receipts cancelled at the same moment a fixed
    // order.
    const bool byDate = rbTipo->itemIndex() == 0;
    // fecha_cancelacion is a moment: "Al :" counts whole.
    db::Query& q = run.statement(
        dm->q1,
        QStringLiteral("SELECT c.id, c.matricula, c.recibo, c.saldo_cancelado, c.observaciones, c.ciclo_escolar, "
                       "c.status, c.fecha_cancelacion, c.fecha_aplicado, ")
            + reports::kNameFirst
            + QStringLiteral(" AS nombre FROM cancela_recibo c JOIN alumnos a ON a.matricula = c.matricula WHERE ")
            + (byDate
                   ? QStringLiteral("c.fecha_cancelacion >= :Fecha1 AND c.fecha_cancelacion < :Fecha2 + INTERVAL 1 DAY")
                   : QStringLiteral("c.matricula = :m"))
            + QStringLiteral(" ORDER BY c.fecha_cancelacion, c.id"));
    // The date branch fills :Fecha1 and :Fecha2, the other one :m. A blank number is bound as a
    // default db::Value instead of as text.
    if (byDate)
        reports::bindRange(q, dtp1->date(), dtp2->date());
    else
        q.param(":m",
                txtMatricula->text().trimmed().isEmpty() ? db::Value() : db::Value(txtMatricula->text().trimmed()));
    if (!run.open(q, {QStringLiteral("No existen datos !"), QStringLiteral("Aviso")})) return;
    run.preview(layout(reports::rowsOf(q)));
}
