#include "students/frm_busqueda_padres.h"
#include "core/conexiones.h"
#include "platform/ui/busqueda_catalogo.h"
#include "students/frm_alumnos.h"
#include "students/frm_padres.h"
#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

Tf_busqueda_padres* f_busqueda_padres = nullptr;

namespace {
QStringList filaBusquedaPadres(const db::Query& q)
{
    return {q.field("id").str(), q.field("pa_nombre").str(), q.field("ma_nombre").str()};
}
} // namespace

Tf_busqueda_padres::Tf_busqueda_padres(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_busqueda_padres"));
    setWindowTitle(QStringLiteral("Padres de Familia"));
    setModal(true);
    resize(720, 460);
    auto* v = new QVBoxLayout(this);
    const EncabezadoBusqueda e = arma_encabezado_busqueda(this, v, QStringLiteral("   Búsqueda de Padres de Familia"));
    lblTitulo = e.titulo;
    tbusqueda = e.busqueda;
    bsalir = e.salir;
    grid_padres = new ui::Grid(this);
    grid_padres->setObjectName(QStringLiteral("grid_padres"));
    prepara_busqueda(grid_padres, {{QStringLiteral("Id"), 60}, {QStringLiteral("Padre"), 300},
                                   {QStringLiteral("Madre"), 300}});
    v->addWidget(grid_padres, 1);

    tbusqueda->installEventFilter(this);
    connect(bsalir, &QPushButton::clicked, this, &Tf_busqueda_padres::bsalirClick);
    connect(grid_padres, &ui::Grid::rowChosen, this, &Tf_busqueda_padres::grid_padresDblClick);
}

void Tf_busqueda_padres::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

bool Tf_busqueda_padres::eventFilter(QObject* o, QEvent* e)
{
    if (o == tbusqueda && e->type() == QEvent::KeyRelease) tbusquedaKeyUp();
    return QDialog::eventFilter(o, e);
}

void Tf_busqueda_padres::FormShow()
{
    eleccion = false;
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT id, pa_nombre, ma_nombre FROM datos_padres ORDER BY id"));
    q.open();
    llena_busqueda(grid_padres, q, filaBusquedaPadres);
    tbusqueda->setFocus();
}

void Tf_busqueda_padres::tbusquedaKeyUp()
{
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT id, pa_nombre, ma_nombre FROM datos_padres "
                         "WHERE pa_nombre LIKE :t OR ma_nombre LIKE :t ORDER BY id"));
    q.param(":t", patron_contiene(tbusqueda->text()));
    q.open();
    llena_busqueda(grid_padres, q, filaBusquedaPadres);
}

void Tf_busqueda_padres::bsalirClick() { close(); }

void Tf_busqueda_padres::grid_padresDblClick()
{
    const int r = grid_padres->row();
    const QString id = r >= 1 ? grid_padres->cell(0, r) : QString();
    if (id.isEmpty()) return;   // the title row or the blank row of an empty result
    eleccion = true;
    if (f_alumnos && f_alumnos->modulo == QLatin1String("alumnos")) f_alumnos->id_padres = id;
    else if (f_padres) f_padres->id_padres = id;
    accept();
}
