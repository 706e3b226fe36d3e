/*
 * Looks up the invoice requests of one student and previews them. The number arrives by typing or
 * through the search button, and both paths end in btnImprimirClick, which takes it from the text
 * field. The session's homoclave is put before the number for the query, while the student lookups
 * use the number as typed. After a preview or an empty result the field is cleared and focused,
 * ready for the next student.
 */
#include "reports/f_detalle_solicitud.h"
#include "core/conexiones.h"
#include "core/lookups.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "reportkit/report_header.h"
#include "reportkit/report_rows.h"
#include <QKeyEvent>

Tf_detalle_solicitud* f_detalle_solicitud = nullptr;

Tf_detalle_solicitud::Tf_detalle_solicitud(QWidget* parent)
    : ReportForm(QStringLiteral("f_detalle_solicitud"), QStringLiteral("Reporte Detalle de Solicitudes por Alumno."),
                 QStringLiteral("   Reporte Detalle de Solicitudes por Alumno."), parent)
{
    txtMatricula = new QLineEdit;
    txtMatricula->setObjectName(QStringLiteral("txtMatricula"));
    ui::writesNoColumn(txtMatricula);
    txtMatricula->setMaxLength(11);
    ui::digitsOnly(txtMatricula); // pasted text too
    // Sends the field's events through eventFilter first, where Enter prints and unwanted
    // characters are stopped.
    txtMatricula->installEventFilter(this);
    btnBuscar = new QPushButton(QStringLiteral("?"));
    btnBuscar->setObjectName(QStringLiteral("btnBuscar"));
    btnBuscar->setAutoDefault(false);
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(txtMatricula, 1);
    h->addWidget(btnBuscar);
    addFilter(QStringLiteral("Matrícula del Alumno:"), row);
    ui::connect(btnBuscar, &QPushButton::clicked, this, &Tf_detalle_solicitud::btnBuscarClick);
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tf_detalle_solicitud::btnImprimirClick);
}

void Tf_detalle_solicitud::FormShow()
{
    txtMatricula->clear();
    matricula.clear();
    txtMatricula->setFocus(Qt::OtherFocusReason);
}

// Acts only on key presses in the matricula field and leaves other events to the base class.
// Returning true swallows the key, returning false lets the field handle it.
bool Tf_detalle_solicitud::eventFilter(QObject* o, QEvent* e)
{
    return ui::guarded(
        [&] {
            if (o != txtMatricula || e->type() != QEvent::KeyPress) return ReportForm::eventFilter(o, e);
            const auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                // An empty field is reported here, so Enter calls the print handler only with
                // something to look up.
                if (txtMatricula->text().trimmed().isEmpty())
                    ui::error(QStringLiteral("La matrícula del alumno no puede estar vacía"),
                              reports::request_detail::kTitle);
                else
                    btnImprimirClick();
                return true;
            }
            const QString t = k->text();
            // Keys that carry no text, such as the arrows, must pass or the field could not be
            // navigated. The limit of 128 is needed because isDigit also accepts digits of other
            // scripts: U+0663 is a digit, but its code 1635 is refused.
            if (k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab || t.isEmpty()
                || (t.size() == 1 && t.at(0).isDigit() && t.at(0).unicode() < 128))
                return false;
            ui::info(QStringLiteral("Introduzca solo números, por favor"), reports::request_detail::kTitle);
            return true;
        },
        true);
}

void Tf_detalle_solicitud::btnBuscarClick()
{
    const QString m = core::busca_alumno();
    // Must come before the print call, which reads the number back from this field. An empty
    // search result therefore also empties the field.
    txtMatricula->setText(m);
    if (m.trimmed().isEmpty())
        ui::error(QStringLiteral("La matrícula del alumno no puede estar vacía"), reports::request_detail::kTitle);
    else
        btnImprimirClick();
}

void Tf_detalle_solicitud::btnImprimirClick()
{
    const QString typed = txtMatricula->text().trimmed();
    if (typed.isEmpty()) {
        txtMatricula->setFocus(Qt::OtherFocusReason);
        ui::error(QStringLiteral("La matrícula del alumno no puede estar vacía"), reports::request_detail::kTitle);
        return;
    }
    // Joined as text, not added: homoclave "12" and typed "345" give "12345".
    matricula = sesion.homoclave + typed;
    {
        // The inner block ends the run before the field is cleared and focused again.
        reports::PrintRun run(*this);
        db::Query& q = run.statement(dm->Qf, reports::request_detail::requests());
        q.param(QStringLiteral(":matricula"), matricula);
        q.param(QStringLiteral(":homo"), sesion.homoclave);
        // Opened directly so that an empty result gets this report's own message below.
        q.open();
        if (q.isEmpty()) {
            ui::info(QStringLiteral("El alumno no tiene solicitudes de factura"), reports::request_detail::kTitle);
        } else {
            // These lookups take the number without the homoclave, unlike the query above.
            const reports::request_detail::Student a{core::nombre_alumno(typed), typed, core::grado_grupo_alumno(typed),
                                                     sesion.nombre_colegio};
            run.preview(reports::request_detail::layout(reports::rowsOf(q), a), report::Zoom::percentOf(100));
        }
    }
    txtMatricula->clear();
    txtMatricula->setFocus(Qt::OtherFocusReason);
}
