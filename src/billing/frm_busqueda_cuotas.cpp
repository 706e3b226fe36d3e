#include "billing/frm_busqueda_cuotas.h"
#include "billing/frm_cuotas.h"
#include "core/conexiones.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/busqueda_catalogo.h"
#include <QHBoxLayout>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

Tf_busqueda_cuotas* f_busqueda_cuotas = nullptr;

namespace {
const QString kSelectBusquedaCuotas =
    QStringLiteral("SELECT id, concepto, dia_aplicar, frecuencia_de_pago, mes_aplicar FROM cuotas_concepto ");

QStringList filaBusquedaCuotas(const db::Query& q)
{
    return {QString(),
            q.field("concepto").str(),
            q.field("dia_aplicar").str(),
            q.field("frecuencia_de_pago").str(),
            q.field("mes_aplicar").str(),
            q.field("id").str()};
}
} // namespace

Tf_busqueda_cuotas::Tf_busqueda_cuotas(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_busqueda_cuotas"));
    setWindowTitle(QStringLiteral("Catálogo de Cuotas"));
    setModal(true);
    resize(560, 420);
    auto* v = new QVBoxLayout(this);
    lblTitulo = new QLabel(QStringLiteral("   Búsqueda de Cuotas"), this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    v->addWidget(lblTitulo);
    auto* h = new QHBoxLayout;
    h->addWidget(new QLabel(QStringLiteral("Concepto :"), this));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    ui::upperCase(Edit1);
    h->addWidget(Edit1, 1);
    btnSalir = new QPushButton(QStringLiteral("Salir"), this);
    btnSalir->setObjectName(QStringLiteral("btnSalir"));
    btnSalir->setAutoDefault(false);
    h->addWidget(btnSalir);
    v->addLayout(h);
    gridBusqueda = new ui::Grid(this);
    gridBusqueda->setObjectName(QStringLiteral("gridBusqueda"));
    prepara_busqueda(gridBusqueda, {{QString(), 0},
                                    {QStringLiteral("Concepto"), 160},
                                    {QStringLiteral("Día aplicación"), 100},
                                    {QStringLiteral("Pago"), 100},
                                    {QStringLiteral("Mes"), 65},
                                    {QString(), 0}});
    v->addWidget(gridBusqueda, 1);

    connect(Edit1, &QLineEdit::textChanged, this, &Tf_busqueda_cuotas::Edit1Change);
    connect(btnSalir, &QPushButton::clicked, this, &Tf_busqueda_cuotas::btnSalirClick);
    connect(gridBusqueda, &ui::Grid::rowChosen, this, &Tf_busqueda_cuotas::gridBusquedaDblClick);
}

void Tf_busqueda_cuotas::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void Tf_busqueda_cuotas::FormShow()
{
    db::Query& q = dm->q1;
    q.sql(kSelectBusquedaCuotas + QStringLiteral("ORDER BY concepto"));
    q.open();
    llena_busqueda(gridBusqueda, q, filaBusquedaCuotas);
    const QSignalBlocker block(Edit1);
    Edit1->clear();
}

void Tf_busqueda_cuotas::Edit1Change()
{
    db::Query& q = dm->q1;
    q.sql(kSelectBusquedaCuotas + QStringLiteral("WHERE concepto LIKE :t ORDER BY concepto"));
    q.param(":t", patron_contiene(Edit1->text()));
    q.open();
    llena_busqueda(gridBusqueda, q, filaBusquedaCuotas);
}

void Tf_busqueda_cuotas::gridBusquedaDblClick()
{
    const int r = gridBusqueda->row();
    const QString id = r >= 1 ? gridBusqueda->cell(5, r) : QString();
    if (id.isEmpty()) return;   // the title row or the blank row is not a choice
    {
        // Cleared first, so that picking the concept already loaded loads it again.
        const QSignalBlocker block(f_cuotas->Edit2);
        f_cuotas->Edit2->clear();
    }
    f_cuotas->Edit2->setText(id);
    accept();
}

void Tf_busqueda_cuotas::btnSalirClick() { close(); }
