#include "academics/frm_busqueda_calificaciones.h"
#include "academics/frm_catalogo_calificaciones.h"
#include "core/conexiones.h"
#include "platform/ui/busqueda_catalogo.h"
#include <QHBoxLayout>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

Tf_busqueda_calificaciones* f_busqueda_calificaciones = nullptr;

namespace {
const QString kSelectBusquedaCalificaciones =
    QStringLiteral("SELECT idcalificaciones, calificacion, tipo, porBajo, porAlto, asesoria FROM calificaciones ");

QStringList filaBusquedaCalificaciones(const db::Query& q)
{
    return {q.field("idcalificaciones").str(), q.field("calificacion").str(), q.field("tipo").str(),
            q.field("porBajo").str(), q.field("porAlto").str(),
            q.field("asesoria").integer() == 1 ? QStringLiteral("Si") : QStringLiteral("No")};
}
} // namespace

Tf_busqueda_calificaciones::Tf_busqueda_calificaciones(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_busqueda_calificaciones"));
    setWindowTitle(QStringLiteral("Catálogo de Calificaciones"));
    setModal(true);
    resize(520, 400);
    auto* v = new QVBoxLayout(this);
    lblTitulo = new QLabel(QStringLiteral("   Búsqueda de Calificaciones"), this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    v->addWidget(lblTitulo);
    auto* h = new QHBoxLayout;
    h->addWidget(new QLabel(QStringLiteral("Calificación"), this));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    h->addWidget(Edit1, 1);
    btnSalir = new QPushButton(QStringLiteral("Salir"), this);
    btnSalir->setObjectName(QStringLiteral("btnSalir"));
    btnSalir->setAutoDefault(false);
    h->addWidget(btnSalir);
    v->addLayout(h);
    gridBusqueda = new ui::Grid(this);
    gridBusqueda->setObjectName(QStringLiteral("gridBusqueda"));
    prepara_busqueda(gridBusqueda, {{QString(), 0},
                                    {QStringLiteral("Calificación"), 80},
                                    {QStringLiteral("Tipo"), 80},
                                    {QStringLiteral("Porcentaje Bajo"), 100},
                                    {QStringLiteral("Porcentaje Alto"), 100},
                                    {QStringLiteral("Asesorias"), 80}});
    v->addWidget(gridBusqueda, 1);

    connect(Edit1, &QLineEdit::textEdited, this, &Tf_busqueda_calificaciones::Edit1Change);
    connect(btnSalir, &QPushButton::clicked, this, &Tf_busqueda_calificaciones::btnSalirClick);
    connect(gridBusqueda, &ui::Grid::rowChosen, this, &Tf_busqueda_calificaciones::gridBusquedaDblClick);
}

void Tf_busqueda_calificaciones::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void Tf_busqueda_calificaciones::FormShow()
{
    {
        const QSignalBlocker block(Edit1);
        Edit1->clear();
    }
    db::Query& q = dm->q1;
    q.sql(kSelectBusquedaCalificaciones);
    q.open();
    llena_busqueda(gridBusqueda, q, filaBusquedaCalificaciones);
}

void Tf_busqueda_calificaciones::Edit1Change()
{
    db::Query& q = dm->q1;
    q.sql(kSelectBusquedaCalificaciones + QStringLiteral("WHERE calificacion LIKE :t"));
    q.param(":t", patron_contiene(Edit1->text()));
    q.open();
    llena_busqueda(gridBusqueda, q, filaBusquedaCalificaciones);
}

void Tf_busqueda_calificaciones::gridBusquedaDblClick()
{
    const int r = gridBusqueda->row();
    const QString id = r >= 1 ? gridBusqueda->cell(0, r) : QString();
    if (id.isEmpty()) return;   // the title row or the blank row is not a choice
    {
        // Cleared first, so that picking the grade already loaded loads it again.
        const QSignalBlocker block(f_catalogo_calificaciones->Edit4);
        f_catalogo_calificaciones->Edit4->clear();
    }
    f_catalogo_calificaciones->Edit4->setText(id);
    accept();
}

void Tf_busqueda_calificaciones::btnSalirClick() { close(); }
