#include "academics/frm_busqueda_fechas_inhabiles.h"
#include "academics/frm_dias_inhabiles.h"
#include "core/conexiones.h"
#include "core/sesion.h"
#include "platform/ui/busqueda_catalogo.h"
#include <QHBoxLayout>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

Tf_busqueda_fechas_inhabiles* f_busqueda_fechas_inhabiles = nullptr;

namespace {
const QString kSelectBusquedaFechasInhabiles = QStringLiteral("SELECT id_fecha, dia_festivo, descripcion FROM fechas_inhabiles");
// The stored date goes to a hidden column; the shown one is for display only.
QStringList filaBusquedaFechasInhabiles(const db::Query& q)
{
    const QDate d = q.field("dia_festivo").date();
    return {q.field("id_fecha").str(), fechaCorta(d), q.field("descripcion").str(), d.toString(Qt::ISODate)};
}
} // namespace

Tf_busqueda_fechas_inhabiles::Tf_busqueda_fechas_inhabiles(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_busqueda_fechas_inhabiles"));
    setWindowTitle(QStringLiteral("Búsqueda de Días Inhábiles"));
    setModal(true);
    resize(420, 360);
    auto* v = new QVBoxLayout(this);
    lblTitulo = new QLabel(QStringLiteral("   Búsqueda de Días Inhábiles"), this);
    v->addWidget(lblTitulo);
    auto* h = new QHBoxLayout;
    h->addWidget(new QLabel(QStringLiteral("Fecha :"), this));
    dtpFecha = new QDateEdit(this);
    dtpFecha->setObjectName(QStringLiteral("dtpFecha"));
    dtpFecha->setCalendarPopup(true);
    dtpFecha->setDate(QDate::currentDate());
    h->addWidget(dtpFecha, 1);
    btnSalir = new QPushButton(QStringLiteral("Salir"), this);
    btnSalir->setObjectName(QStringLiteral("btnSalir"));
    btnSalir->setAutoDefault(false);
    h->addWidget(btnSalir);
    v->addLayout(h);
    gridBusqueda = new ui::Grid(this);
    gridBusqueda->setObjectName(QStringLiteral("gridBusqueda"));
    prepara_busqueda(gridBusqueda, {{QString(), 0},
                                    {QStringLiteral("Fecha"), 80},
                                    {QStringLiteral("Descripción"), 240},
                                    {QString(), 0}});
    gridBusqueda->setColAlign(1, Qt::AlignCenter);
    v->addWidget(gridBusqueda, 1);
    // A person's change of the date only.
    connect(dtpFecha, &QDateEdit::userDateChanged, this, &Tf_busqueda_fechas_inhabiles::dtpFechaChange);
    connect(btnSalir, &QPushButton::clicked, this, &QDialog::close);
    connect(gridBusqueda, &ui::Grid::rowChosen, this, &Tf_busqueda_fechas_inhabiles::gridBusquedaDblClick);
}

void Tf_busqueda_fechas_inhabiles::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void Tf_busqueda_fechas_inhabiles::FormShow()
{
    db::Query& q = dm->q1;
    q.sql(kSelectBusquedaFechasInhabiles);
    q.open();
    llena_busqueda(gridBusqueda, q, filaBusquedaFechasInhabiles);
}

void Tf_busqueda_fechas_inhabiles::dtpFechaChange()
{
    db::Query& q = dm->q1;
    q.sql(kSelectBusquedaFechasInhabiles + QStringLiteral(" WHERE dia_festivo = :d ORDER BY dia_festivo"));
    q.param(":d", dtpFecha->date());
    q.open();
    llena_busqueda(gridBusqueda, q, filaBusquedaFechasInhabiles);
}

void Tf_busqueda_fechas_inhabiles::gridBusquedaDblClick()
{
    const int r = gridBusqueda->row();
    const QString id = r >= 1 ? gridBusqueda->cell(0, r) : QString();
    if (id.isEmpty()) return;
    f_dias_inhabiles->elige(id, gridBusqueda->cell(2, r), QDate::fromString(gridBusqueda->cell(3, r), Qt::ISODate));
    accept();
}
