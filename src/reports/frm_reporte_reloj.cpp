/*
 * Prints the time clocks with their name, IP, port and type. The form only carries a line of text
 * and the print button, which runs one fixed query and passes the open result to
 * reports::listLayout.
 */
#include "reports/frm_reporte_reloj.h"
#include "core/conexiones.h"
#include "core/sesion.h"
#include "platform/ui/guard.h"
#include "reports/staff_list.h"

Tf_reporte_reloj* f_reporte_reloj = nullptr;

Tf_reporte_reloj::Tf_reporte_reloj(QWidget* parent)
    : ReportForm(QStringLiteral("f_reporte_reloj"), QStringLiteral("Reporte Reloj Checador"),
                 QStringLiteral("   Reloj Checador"), parent)
{
    addFilterRow(new QLabel(QStringLiteral("Impresión de todos los reloj checador.")));
    btnSalir->hide();
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tf_reporte_reloj::btnImprimirClick);
}

void Tf_reporte_reloj::btnImprimirClick()
{
    reports::PrintRun run(*this);
    db::Query& q = run.statement(dm->q1, QStringLiteral("SELECT nombre, ip, puerto, tipoReloj FROM reloj_checador"));
    q.open();
    // No rows means no preview.
    if (q.eof()) {
        return;
    }
    run.preview(reports::listLayout(
        sesion, QStringLiteral("Reporte Reloj Checador"), q,
        {{QStringLiteral("NOMBRE"), QStringLiteral("nombre"), 0, 60},
         {QStringLiteral("IP"), QStringLiteral("ip"), 65, 35},
         {QStringLiteral("PUERTO"), QStringLiteral("puerto"), 105, 25},
         {QStringLiteral("TIPO DE RELOJ"), QStringLiteral("tipoReloj"), 135, 40, [](const report::BandContext& c) {
              // The type is stored as a number: 1 prints "Empleados" and any other value prints
              // "Alumnos". This column gives a function for its text, while the other three print
              // their field as it is.
              return c.field(QStringLiteral("tipoReloj")).integer() == 1 ? QStringLiteral("Empleados")
                                                                         : QStringLiteral("Alumnos");
          }}}));
}
