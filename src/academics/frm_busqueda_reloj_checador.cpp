#include "academics/frm_busqueda_reloj_checador.h"
#include "academics/frm_reloj_checador.h"
#include "core/conexiones.h"
#include "platform/ui/busqueda_catalogo.h"
#include <QHBoxLayout>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

Tf_busqueda_reloj_checador* f_busqueda_reloj_checador = nullptr;

namespace {
QStringList filaBusquedaRelojChecador(const db::Query& q)
{
    return {q.field("id").str(), q.field("nombre").str(),
            q.field("tipoReloj").integer() != 0 ? QStringLiteral("Empleados") : QStringLiteral("Alumnos"),
            q.field("ip").str(), q.field("puerto").str()};
}
} // namespace

Tf_busqueda_reloj_checador::Tf_busqueda_reloj_checador(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_busqueda_reloj_checador"));
    setWindowTitle(QStringLiteral("Busqueda reloj  checador"));
    setModal(true);
    resize(500, 360);
    auto* v = new QVBoxLayout(this);
    lblTitulo = new QLabel(QStringLiteral("   Reloj"), this);
    v->addWidget(lblTitulo);
    auto* h = new QHBoxLayout;
    h->addWidget(new QLabel(QStringLiteral("Nombre del reloj"), this));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(60);
    h->addWidget(Edit1, 1);
    btnSalir = new QPushButton(QStringLiteral("Salir"), this);
    btnSalir->setObjectName(QStringLiteral("btnSalir"));
    btnSalir->setAutoDefault(false);
    h->addWidget(btnSalir);
    v->addLayout(h);
    gridBusqueda = new ui::Grid(this);
    gridBusqueda->setObjectName(QStringLiteral("gridBusqueda"));
    prepara_busqueda(gridBusqueda, {{QString(), 0},
                                    {QStringLiteral("Nombre del reloj"), 150},
                                    {QStringLiteral("Tipo"), 100},
                                    {QStringLiteral("IP"), 100},
                                    {QStringLiteral("Puerto"), 100}});
    v->addWidget(gridBusqueda, 1);
    connect(Edit1, &QLineEdit::textChanged, this, &Tf_busqueda_reloj_checador::Edit1Change);
    connect(btnSalir, &QPushButton::clicked, this, &QDialog::close);
    connect(gridBusqueda, &ui::Grid::rowChosen, this, &Tf_busqueda_reloj_checador::gridBusquedaDblClick);
}

void Tf_busqueda_reloj_checador::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void Tf_busqueda_reloj_checador::FormShow()
{
    {
        const QSignalBlocker block(Edit1);
        Edit1->clear();
    }
    recargarGrid({});
}

void Tf_busqueda_reloj_checador::Edit1Change() { recargarGrid(Edit1->text()); }

void Tf_busqueda_reloj_checador::recargarGrid(const QString& filtro)
{
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT id, nombre, tipoReloj, ip, puerto FROM reloj_checador") +
          (filtro.isEmpty() ? QString() : QStringLiteral(" WHERE nombre LIKE :t")));
    if (!filtro.isEmpty()) q.param(":t", patron_contiene(filtro));
    q.open();
    llena_busqueda(gridBusqueda, q, filaBusquedaRelojChecador);
}

void Tf_busqueda_reloj_checador::gridBusquedaDblClick()
{
    const int r = gridBusqueda->row();
    const QString id = r >= 1 ? gridBusqueda->cell(0, r) : QString();
    if (id.isEmpty()) return;
    {
        // Cleared first, so that choosing the clock on screen loads it again.
        const QSignalBlocker block(f_reloj_checador->Edit4);
        f_reloj_checador->Edit4->clear();
    }
    f_reloj_checador->Edit4->setText(id);
    accept();
    f_reloj_checador->btnActualizar->setEnabled(true);
    f_reloj_checador->btnBajas->setEnabled(true);
    f_reloj_checador->btnAltas->setEnabled(false);
}
