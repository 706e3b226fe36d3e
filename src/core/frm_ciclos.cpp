/*
 * Lists the school cycles in a one-column grid and adds new ones typed by the user. A show made by
 * the program runs FormShow, which empties the box and reloads the grid through cargar_grid. Enter
 * in the box and the Guardar button lead to the same btnGuardarClick, which checks permission,
 * emptiness and format in that order before it writes, then reloads the grid.
 */
#include "core/frm_ciclos.h"
#include "core/conexiones.h"
#include "core/cycles.h"
#include "core/permissions.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

Tf_ciclos* f_ciclos = nullptr;

Tf_ciclos::Tf_ciclos(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_ciclos"));
    setWindowTitle(QStringLiteral("Ciclos escolares"));
    setModal(true);
    auto* v = new QVBoxLayout(this);
    auto* h = new QHBoxLayout;
    h->addWidget(new QLabel(QStringLiteral("CICLO ESCOLAR:"), this));
    tciclo = new QLineEdit(this);
    tciclo->setObjectName(QStringLiteral("tciclo"));
    ui::fitColumn(tciclo, QStringLiteral("cat_ciclos"), QStringLiteral("ciclo"));
    ui::allowOnly(tciclo, QStringLiteral("0123456789-"));
    h->addWidget(tciclo, 1);
    btnGuardar = new QPushButton(QStringLiteral("Guardar"), this);
    btnGuardar->setObjectName(QStringLiteral("btnGuardar"));
    // Enter in tciclo already saves through returnPressed; as an auto-default button this one
    // would be clicked by the same key and the save would run twice.
    btnGuardar->setAutoDefault(false);
    h->addWidget(btnGuardar);
    v->addLayout(h);
    g = new ui::Grid(this);
    g->setObjectName(QStringLiteral("g"));
    g->setCols(1);
    g->setColWidth(0, 200);
    v->addWidget(g, 1);

    ui::connect(tciclo, &QLineEdit::returnPressed, this, &Tf_ciclos::btnGuardarClick);
    ui::connect(btnGuardar, &QPushButton::clicked, this, &Tf_ciclos::btnGuardarClick);
}

void Tf_ciclos::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        if (!e->spontaneous()) FormShow();
    });
}

void Tf_ciclos::FormShow()
{
    tciclo->clear();
    tciclo->setFocus();
    cargar_grid();
}

void Tf_ciclos::cargar_grid()
{
    g->clearRows();
    g->setCell(0, 0, QStringLiteral("CICLO ESCOLAR"));
    const QStringList cycles = core::cycleList(dm->q4, false);
    // Row 0 holds the heading, so 3 cycles need 4 rows; with no cycles the grid still keeps the
    // heading and one blank row.
    g->setRows(qMax(2, int(cycles.size()) + 1));
    for (int i = 0; i < cycles.size(); ++i) g->setCell(0, i + 1, cycles[i]);
}

void Tf_ciclos::btnGuardarClick()
{
    if (!core::checkPermission(QStringLiteral("ALTAS"))) return;
    const QString cycle = tciclo->text();
    if (cycle.isEmpty()) {
        ui::notice(QStringLiteral("Favor de capturar el ciclo."));
        tciclo->setFocus();
        return;
    }
    if (!core::validCycle(cycle)) {
        ui::notice(QStringLiteral("El ciclo debe escribirse como dos años seguidos unidos por un guion, "
                                  "por ejemplo 2026-2027."));
        tciclo->setFocus();
        return;
    }
    // A duplicate leaves the typed text in the box, so the user can correct it instead of typing
    // it again.
    if (core::addCycle(dm->q4, cycle) == core::NewCycle::Duplicate) {
        ui::notice(QStringLiteral("Ya existe este ciclo registrado."));
        return;
    }
    cargar_grid();
    tciclo->clear();
    ui::plain(QStringLiteral("Se guardo la información."), QStringLiteral("Aulario"));
}
