#include "reports/f_detalle_solicitud.h"
#include "core/conexiones.h"
#include "core/lookups.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "reportkit/report_header.h"
#include "reportkit/report_rows.h"
#include <QKeyEvent>

Tf_detalle_solicitud* f_detalle_solicitud = nullptr;

namespace reports::request_detail {

QString solicitudes()
{
    return QStringLiteral("SELECT s.id, s.estado, s.recibo, s.fecha, s.year, s.mes, f.folio, f.fecha AS fechaEmision "
                          "FROM solicitudes s JOIN registro r ON s.matricula = r.usuario AND r.homo = :homo "
                          "LEFT JOIN facturas f ON f.id_solicitud = s.id "
                          "WHERE s.matricula = :matricula ORDER BY s.estado DESC, s.year DESC, s.mes DESC");
}

std::pair<QString, QColor> estado(const QString& e)
{
    if (e == QLatin1String("3")) return {QStringLiteral("EN PROCESO"), QColor(Qt::darkGreen)};
    if (e == QLatin1String("1")) return {QStringLiteral("EMITIDA"), QColor(Qt::black)};
    if (e == QLatin1String("0")) return {QStringLiteral("CANCELADA"), QColor(Qt::red)};
    return {e, QColor(Qt::black)};
}

report::Layout layout(std::shared_ptr<const report::RowSource> solicitudes, const Student& a)
{
    report::Layout l;
    l.name = QStringLiteral("REPORTE DETALLES DE SOLICITUDES DE FACTURA POR ALUMNO");
    l.page.size = QPageSize::Letter;
    l.rows = std::move(solicitudes);
    report::CommonHeader h = reports::commonHeader(Session{}, l.name, {});
    h.schoolLabel.clear();
    h.cycleLabel.clear();
    reports::frame(l, h);
    const report::Font f = report::font(QStringLiteral("Arial"), 8);
    const report::Font b = report::font(QStringLiteral("Arial"), 8, true);
    report::Band& t = l.title;
    t.height = 32;
    const QString labels[] = {QStringLiteral("NOMBRE DEL ALUMNO:"), QStringLiteral("MATRÍCULA:"),
                              QStringLiteral("GRADO, GRUPO Y NIVEL:"), QStringLiteral("ESCUELA:")};
    const QString values[] = {a.nombre, a.matricula, a.gradeGroup, a.escuela};
    const char* names[] = {"nombre", "matricula", "gradoGrupo", "escuela"};
    for (int i = 0; i < 4; ++i) {
        t.text(QStringLiteral("lbl_") + QString::fromLatin1(names[i]), QRectF(0, 1 + 5.0 * i, 45, 4.5), labels[i], b);
        t.text(QString::fromLatin1(names[i]), QRectF(46, 1 + 5.0 * i, 140, 4.5), values[i], f);
    }
    const double xs[] = {0, 32, 60, 100, 130, 160};
    const QString heads[] = {QStringLiteral("ESTADO"), QStringLiteral("RECIBO"), QStringLiteral("FECHA SOLICITUD:"),
                             QStringLiteral("SOLICITUD"), QStringLiteral("FOLIO"), QStringLiteral("FECHA DE EMISIÓN")};
    for (int i = 0; i < 6; ++i) t.text(QStringLiteral("heading%1").arg(i), QRectF(xs[i], 25, 30, 4.5), heads[i], b);
    const char* cols[] = {"estado", "recibo", "fecha", "id", "folio", "fechaEmision"};
    l.detail.height = 4.5;
    for (int i = 0; i < 6; ++i)
        l.detail.field(QString::fromLatin1(cols[i]), QRectF(xs[i], 0, 30, 4.5), QString::fromLatin1(cols[i]), f);
    l.detail.beforePrint = [](report::BandContext& c) {
        const report::Cell e = c.field(QStringLiteral("estado"));
        const auto [word, colour] = estado(e.str());
        c.item(QStringLiteral("estado")).setText(word).setColor(colour);
    };
    return l;
}

} // namespace reports::request_detail

Tf_detalle_solicitud::Tf_detalle_solicitud(QWidget* parent)
    : ReportForm(QStringLiteral("f_detalle_solicitud"), QStringLiteral("Reporte Detalle de Solicitudes por Alumno."),
                 QStringLiteral("   Reporte Detalle de Solicitudes por Alumno."), parent)
{
    txtMatricula = new QLineEdit;
    txtMatricula->setObjectName(QStringLiteral("txtMatricula"));
    txtMatricula->setMaxLength(11);
    ui::digitsOnly(txtMatricula);   // pasted text too
    txtMatricula->installEventFilter(this);
    btnBuscar = new QPushButton(QStringLiteral("?"));
    btnBuscar->setObjectName(QStringLiteral("btnBuscar"));
    btnBuscar->setAutoDefault(false);
    auto* fila = new QWidget;
    auto* h = new QHBoxLayout(fila);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(txtMatricula, 1);
    h->addWidget(btnBuscar);
    addFilter(QStringLiteral("Matrícula del Alumno:"), fila);
    ui::connect(btnBuscar, &QPushButton::clicked, this, &Tf_detalle_solicitud::btnBuscarClick);
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tf_detalle_solicitud::btnImprimirClick);
}

void Tf_detalle_solicitud::FormShow()
{
    txtMatricula->clear();
    matricula.clear();
    txtMatricula->setFocus(Qt::OtherFocusReason);
}

bool Tf_detalle_solicitud::eventFilter(QObject* o, QEvent* e)
{
    return ui::guarded([&] {
    if (o != txtMatricula || e->type() != QEvent::KeyPress) return ReportForm::eventFilter(o, e);
    const auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        if (txtMatricula->text().trimmed().isEmpty())
            ui::error(QStringLiteral("La matrícula del alumno no puede estar vacía"), reports::request_detail::kTitle);
        else
            btnImprimirClick();
        return true;
    }
    const QString t = k->text();
    if (k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab || t.isEmpty() ||
        (t.size() == 1 && t.at(0).isDigit() && t.at(0).unicode() < 128))
        return false;
    ui::info(QStringLiteral("Introduzca solo números, por favor"), reports::request_detail::kTitle);
    return true;
    }, true);
}

void Tf_detalle_solicitud::btnBuscarClick()
{
    const QString m = core::busca_alumno();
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
    matricula = sesion.homoclave + typed;
    {
        reports::PrintRun run(*this);
        db::Query& q = run.statement(dm->Qf, reports::request_detail::solicitudes());
        q.param(QStringLiteral(":matricula"), matricula);
        q.param(QStringLiteral(":homo"), sesion.homoclave);
        q.open();
        if (q.isEmpty()) {
            ui::info(QStringLiteral("El alumno no tiene solicitudes de factura"), reports::request_detail::kTitle);
        } else {
            const reports::request_detail::Student a{core::nombre_alumno(typed), typed, core::grado_grupo_alumno(typed),
                                              sesion.nombre_colegio};
            run.preview(reports::request_detail::layout(reports::rowsOf(q), a), report::Zoom::percentOf(100));
        }
    }
    txtMatricula->clear();
    txtMatricula->setFocus(Qt::OtherFocusReason);
}
