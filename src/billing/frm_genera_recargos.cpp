/*
 * Lists the past surcharge runs and starts the run for the session's cycle and system date.
 * FormShow refills the grid at each show the program makes and again after a run that did work.
 * AdvSmoothToggleButton1Click calls billing::generateSurcharges on the UI thread, which reports
 * back through a callback that moves the bar, so the waiting panel and the bar have to repaint
 * themselves while the call lasts.
 */
#include "billing/frm_genera_recargos.h"
#include "billing/surcharges.h"
#include "core/conexiones.h"
#include "core/lookups.h"
#include "core/sesion.h"
#include "platform/money.h"
#include "platform/ui/messages.h"
#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

Tf_genera_recargos* f_genera_recargos = nullptr;

namespace {
const QString kUnfinishedRun = QStringLiteral(" (SIN TERMINAR)");
}

Tf_genera_recargos::Tf_genera_recargos(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_genera_recargos"));
    setWindowTitle(QStringLiteral("Recargos"));
    setModal(true);
    auto* v = new QVBoxLayout(this);
    g = new ui::Grid(this);
    g->setObjectName(QStringLiteral("g"));
    g->setCols(4);
    g->setHeaders({QStringLiteral("id"), QStringLiteral("mes"), QStringLiteral("num. alumnos con recargo"),
                   QStringLiteral("$ cantidad ")});
    g->hideCol(kIdColumn);
    g->setColWidth(kMonthColumn, 200);
    g->setColWidth(kStudentsColumn, 180);
    g->setColWidth(kQuantityColumn, 140);
    v->addWidget(g);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);
    v->addWidget(ProgressBar1);
    pespera = new QFrame(this);
    pespera->setObjectName(QStringLiteral("pespera"));
    pespera->setFrameShape(QFrame::StyledPanel);
    auto* ve = new QVBoxLayout(pespera);
    ve->addWidget(new QLabel(QStringLiteral("Mensaje de espera"), pespera));
    lespera = new QLabel(QStringLiteral("Generando recargos, favor de esperar..."), pespera);
    lespera->setObjectName(QStringLiteral("lespera"));
    ve->addWidget(lespera);
    pespera->hide();
    v->addWidget(pespera);
    auto* h = new QHBoxLayout;
    h->addStretch();
    AdvSmoothToggleButton1 = new QPushButton(QStringLiteral("Genera Recargos"), this);
    AdvSmoothToggleButton1->setObjectName(QStringLiteral("AdvSmoothToggleButton1"));
    AdvSmoothToggleButton2 = new QPushButton(QStringLiteral("Salir"), this);
    AdvSmoothToggleButton2->setObjectName(QStringLiteral("AdvSmoothToggleButton2"));
    for (QPushButton* b : {AdvSmoothToggleButton1, AdvSmoothToggleButton2}) {
        // A push button in a QDialog is auto-default unless told otherwise, and Enter could then
        // start a run by itself.
        b->setAutoDefault(false);
        h->addWidget(b);
    }
    v->addLayout(h);
    ui::connect(AdvSmoothToggleButton1, &QPushButton::clicked, this, &Tf_genera_recargos::AdvSmoothToggleButton1Click);
    ui::connect(AdvSmoothToggleButton2, &QPushButton::clicked, this, &Tf_genera_recargos::AdvSmoothToggleButton2Click);
    resize(560, 380);
}

void Tf_genera_recargos::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        // A spontaneous show comes from the window system, such as a restore after minimizing, and
        // does not reload the history.
        if (!e->spontaneous()) FormShow();
    });
}

void Tf_genera_recargos::FormShow()
{
    g->clearRows();
    // A run stopped part way (or still going on another workstation) is told
    // apart: its figures are only what it wrote so far.
    for (const billing::SurchargeHistoryRow& r : billing::surchargeHistory(dm->CONEXION_COLEGIO))
        g->addRow({QString::number(r.id), core::monthName(r.mes) + (r.terminado ? QString() : kUnfinishedRun),
                   QString::number(r.num_alum_recargos), r.cantidad.format()});
}

void Tf_genera_recargos::AdvSmoothToggleButton1Click()
{
    pespera->show();
    // Painted at once, because the run below keeps the event loop from doing it until the end.
    pespera->repaint();
    ProgressBar1->setValue(0);
    billing::SurchargeRun r;
    billing::SurchargeSteps steps;
    // One run as the user sees it: the bar goes through the students, step by step.
    steps.progressed = [this](int done, int total) {
        // With no students total is 0, and a bar whose range is 0 to 0 turns into a busy
        // indicator; the maximum of 1 keeps it a plain empty bar.
        ProgressBar1->setMaximum(qMax(1, total));
        ProgressBar1->setValue(done);
        ProgressBar1->repaint();
    };
    try {
        r = billing::generateSurcharges(dm->CONEXION_COLEGIO, sesion.ciclo_escolar, sesion.fecha_sistema,
                                        sesion.username, steps);
    } catch (...) {
        // The panel is taken down before the exception goes on to the caller, or it would stay on
        // the screen after a failed run.
        pespera->hide();
        throw;
    }
    pespera->hide();
    // Finishing an earlier month's run is work done, even when this month's is.
    if (r.state == billing::SurchargeRun::State::AlreadyGenerated && r.finishedEarlier.empty()) {
        // This exit shows neither the success message nor a refilled grid.
        ui::error(kSurchargesAlreadyGenerated, QStringLiteral("AVISO"));
        return;
    }
    // Fills the bar whatever the last step reported: after a step of 0 out of 0 it stands at 0 of
    // 1, and goes to 1 here.
    ProgressBar1->setValue(ProgressBar1->maximum());
    ui::info(QStringLiteral("Guardado con éxito"), QStringLiteral("Estado de Cuenta"));
    FormShow();
}

void Tf_genera_recargos::AdvSmoothToggleButton2Click() { reject(); }
