/*
 * Prints the staff as a six-column list, narrowed by status and by employee type. Both filters
 * must leave their first entry; their indexes then pick SQL fragments from two small tables, and
 * the fragments form the WHERE clause. The rows come sorted by the surname-first name built in the
 * statement, and functions on the coded columns turn their values into words.
 */
#include "reports/frm_reporte_empleados.h"
#include "core/conexiones.h"
#include "core/sesion.h"
#include "platform/ui/builders.h"
#include "platform/ui/messages.h"
#include "reports/staff_list.h"
#include <QComboBox>
#include <QPushButton>

Tf_reporte_empleados* f_reporte_empleados = nullptr;

namespace {
// Entry 0 of both lists. It stands for no choice, so real options start at index 1 and the checks
// test for <= 0.
const QString kChooseItem = QStringLiteral(".::SELECCIONAR::.");

QString employeesReportText(const report::BandContext& c, const char* field)
{
    return c.field(QString::fromLatin1(field)).str();
}
} // namespace

Tf_reporte_empleados::Tf_reporte_empleados(QWidget* parent)
    : ReportForm(QStringLiteral("f_reporte_empleados"), QStringLiteral("Reporte de empleados"),
                 QStringLiteral("Reporte de empleados"), parent)
{
    cmbEdo = new QComboBox;
    cmbEdo->setObjectName(QStringLiteral("cmbEdo"));
    cmbEdo->addItems({kChooseItem, QStringLiteral("ACTIVO"), QStringLiteral("INACTIVO"), QStringLiteral("AMBAS")});
    ui::pickOnly(cmbEdo);
    addFilter(QStringLiteral("Estado:"), cmbEdo);
    cmbFiltro = new QComboBox;
    cmbFiltro->setObjectName(QStringLiteral("cmbFiltro"));
    cmbFiltro->addItems({kChooseItem, QStringLiteral("TODO EL PERSONAL"), QStringLiteral("ADMINISTRATIVOS"),
                         QStringLiteral("MAESTROS"), QStringLiteral("TUTORES")});
    ui::pickOnly(cmbFiltro);
    addFilter(QStringLiteral("Tipo:"), cmbFiltro);
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tf_reporte_empleados::btnImprimirClick);
}

void Tf_reporte_empleados::FormShow()
{
    cmbEdo->setCurrentIndex(0);
    cmbFiltro->setCurrentIndex(0);
    cmbEdo->setFocus();
}

void Tf_reporte_empleados::btnImprimirClick()
{
    // Index 0 has to be refused in both lists before the statement is built: types[0] is empty,
    // and with ACTIVO the clause would read "WHERE  AND status = 1", which is not valid SQL.
    if (cmbEdo->currentIndex() <= 0) {
        ui::notice(QStringLiteral("Seleccione el Estado a buscar."));
        cmbEdo->setFocus();
        return;
    }
    if (cmbFiltro->currentIndex() <= 0) {
        ui::notice(QStringLiteral("Seleccione una opción del filtro."));
        cmbFiltro->setFocus();
        return;
    }
    static const char* const types[] = {"", "tipo_empleado <> 0", "tipo_empleado = 1", "tipo_empleado = 2",
                                        "tipo_empleado = 3"};
    // Follows the order of cmbEdo. The fragments start with AND because a type condition comes
    // before them; AMBAS (3) adds nothing.
    static const char* const states[] = {"", " AND status = 1", " AND status = 0", ""};
    reports::PrintRun run(*this);
    // CONCAT_WS skips null parts, so a missing second surname does not turn the whole name into
    // null, as CONCAT would.
    db::Query& q = run.statement(
        dm->q1,
        QStringLiteral("SELECT clave, status, honorarios, correo, usuario, tipo_empleado, "
                       "CONCAT_WS(' ', ap_paterno, ap_materno, nombre) AS nombre_empleado FROM empleados "
                       "WHERE %1%2 ORDER BY nombre_empleado")
            .arg(QLatin1String(types[cmbFiltro->currentIndex()]), QLatin1String(states[cmbEdo->currentIndex()])));
    if (!run.open(q, reports::EmptyResult::notice(QStringLiteral("No se encontraron registros")))) return;
    run.preview(reports::listLayout(
        sesion, QStringLiteral("Reporte de empleados"), q,
        {{QStringLiteral("CLAVE"), QStringLiteral("clave"), 0, 20},
         {QStringLiteral("NOMBRE"), QStringLiteral("nombre_empleado"), 22, 70},
         {QStringLiteral("ESTADO"), QStringLiteral("status"), 94, 18,
          [](const report::BandContext& c) {
              return employeesReportText(c, "status") == QLatin1String("1") ? QStringLiteral("Activo")
                                                                            : QStringLiteral("Inactivo");
          }},
         {QStringLiteral("HONORARIOS"), QStringLiteral("honorarios"), 114, 22,
          [](const report::BandContext& c) {
              return employeesReportText(c, "honorarios") != QLatin1String("0") ? QStringLiteral("Si")
                                                                                : QStringLiteral("No");
          }},
         {QStringLiteral("CORREO"), QStringLiteral("correo"), 138, 30,
          [](const report::BandContext& c) {
              // Here correo acts as a switch: unless its text is "0", the column prints the user
              // name in lower case, not the value of correo.
              return employeesReportText(c, "correo") != QLatin1String("0")
                         ? employeesReportText(c, "usuario").toLower()
                         : QString();
          }},
         {QStringLiteral("TIPO"), QStringLiteral("tipo_empleado"), 170, 20, [](const report::BandContext& c) {
              static const QStringList t = {QString(), QStringLiteral("Administrativo"), QStringLiteral("Maestro"),
                                            QStringLiteral("Tutor")};
              // Text that is not a number converts to 0, and the range test keeps the index inside
              // the list: 2 prints "Maestro", 7 prints nothing.
              const int i = employeesReportText(c, "tipo_empleado").toInt();
              return i >= 1 && i <= 3 ? t[i] : QString();
          }}}));
}
