#include "students/frm_busqueda_grado.h"
#include "core/conexiones.h"
#include "platform/ui/reglas_captura.h"
#include "platform/ui/busqueda_catalogo.h"
#include "students/frm_grados.h"
#include <QHBoxLayout>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

Tf_busqueda_grado* f_busqueda_grado = nullptr;

namespace {
// A grade whose level row is missing is not listed.
const QString kSelectBusquedaGrado = QStringLiteral(
    "SELECT g.idgrados, g.descripcion AS grado, n.descripcion AS nivel, g.status "
    "FROM grados g JOIN niveles n ON g.clave_nivel = n.idniveles ");

QStringList filaBusquedaGrado(const db::Query& q)
{
    return {QString(),
            q.field("grado").str(),
            q.field("nivel").str(),
            q.field("status").integer() == 1 ? QStringLiteral("Activo") : QStringLiteral("No activo"),
            q.field("idgrados").str()};
}
} // namespace

Tf_busqueda_grado::Tf_busqueda_grado(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_busqueda_grado"));
    setWindowTitle(QStringLiteral("Catálogo de Grados"));
    setModal(true);
    resize(700, 420);
    auto* v = new QVBoxLayout(this);
    lblTitulo = new QLabel(QStringLiteral("   Búsqueda de Grados"), this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    v->addWidget(lblTitulo);
    auto* h = new QHBoxLayout;
    h->addWidget(new QLabel(QStringLiteral("Nivel :"), this));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    rechaza_numeros(Edit1);
    h->addWidget(Edit1, 1);
    AdvSmoothButton7 = new QPushButton(QStringLiteral("Salir"), this);
    AdvSmoothButton7->setObjectName(QStringLiteral("AdvSmoothButton7"));
    AdvSmoothButton7->setAutoDefault(false);
    h->addWidget(AdvSmoothButton7);
    v->addLayout(h);
    gridBusqueda = new ui::Grid(this);
    gridBusqueda->setObjectName(QStringLiteral("gridBusqueda"));
    prepara_busqueda(gridBusqueda, {{QString(), 0},
                                    {QStringLiteral("Descripción"), 120},
                                    {QStringLiteral("Nivel"), 200},
                                    {QStringLiteral("Status"), 100},
                                    {QString(), 0}});
    v->addWidget(gridBusqueda, 1);

    connect(Edit1, &QLineEdit::textChanged, this, &Tf_busqueda_grado::Edit1Change);
    connect(AdvSmoothButton7, &QPushButton::clicked, this, &Tf_busqueda_grado::AdvSmoothButton7Click);
    connect(gridBusqueda, &ui::Grid::rowChosen, this, &Tf_busqueda_grado::gridBusquedaDblClick);
}

void Tf_busqueda_grado::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void Tf_busqueda_grado::FormShow()
{
    db::Query& q = dm->q1;
    q.sql(kSelectBusquedaGrado + QStringLiteral("ORDER BY g.idgrados"));
    q.open();
    llena_busqueda(gridBusqueda, q, filaBusquedaGrado);
    const QSignalBlocker block(Edit1);
    Edit1->clear();
}

void Tf_busqueda_grado::Edit1Change()
{
    db::Query& q = dm->q1;
    q.sql(kSelectBusquedaGrado + QStringLiteral("WHERE n.descripcion LIKE :t ORDER BY g.idgrados"));
    q.param(":t", patron_contiene(Edit1->text()));
    q.open();
    llena_busqueda(gridBusqueda, q, filaBusquedaGrado);
}

void Tf_busqueda_grado::gridBusquedaDblClick()
{
    const int r = gridBusqueda->row();
    const QString id = r >= 1 ? gridBusqueda->cell(4, r) : QString();
    if (id.isEmpty()) return;   // the title row or the blank row is not a choice
    {
        // Cleared first, so that picking the grade already loaded loads it again.
        const QSignalBlocker block(f_grados->Edit3);
        f_grados->Edit3->clear();
    }
    f_grados->Edit3->setText(id);
    accept();
}

void Tf_busqueda_grado::AdvSmoothButton7Click() { close(); }
