#include "academics/frm_busqueda_departamentos.h"
#include "academics/frm_crear_departamentos.h"
#include "core/conexiones.h"
#include "platform/ui/reglas_captura.h"
#include "platform/ui/busqueda_catalogo.h"
#include <QHBoxLayout>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

Tf_busqueda_departamentos* f_busqueda_departamentos = nullptr;

namespace {
QStringList filaBusquedaDepartamentos(const db::Query& q) { return {q.field("id").str(), q.field("descripcion").str()}; }
} // namespace

Tf_busqueda_departamentos::Tf_busqueda_departamentos(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_busqueda_departamentos"));
    setWindowTitle(QStringLiteral("Búsqueda de Departamentos"));
    setModal(true);
    resize(420, 360);
    auto* v = new QVBoxLayout(this);
    lblTitulo = new QLabel(QStringLiteral("Búsqueda de Departamentos"), this);
    v->addWidget(lblTitulo);
    auto* h = new QHBoxLayout;
    h->addWidget(new QLabel(QStringLiteral("Descripción"), this));
    edBuscar = new QLineEdit(this);
    edBuscar->setObjectName(QStringLiteral("edBuscar"));
    rechaza_numeros(edBuscar, QStringLiteral("No puedes escribir numeros !"));
    edBuscar->setMaxLength(100);
    h->addWidget(edBuscar, 1);
    btnSalir = new QPushButton(QStringLiteral("Salir"), this);
    btnSalir->setObjectName(QStringLiteral("btnSalir"));
    btnSalir->setAutoDefault(false);
    h->addWidget(btnSalir);
    v->addLayout(h);
    gridBusqueda = new ui::Grid(this);
    gridBusqueda->setObjectName(QStringLiteral("gridBusqueda"));
    prepara_busqueda(gridBusqueda, {{QString(), 0}, {QStringLiteral("Descripción"), 300}});
    v->addWidget(gridBusqueda, 1);
    connect(edBuscar, &QLineEdit::textChanged, this, &Tf_busqueda_departamentos::edBuscarChange);
    connect(btnSalir, &QPushButton::clicked, this, &QDialog::close);
    connect(gridBusqueda, &ui::Grid::rowChosen, this, &Tf_busqueda_departamentos::gridBusquedaDblClick);
}

void Tf_busqueda_departamentos::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void Tf_busqueda_departamentos::FormShow()
{
    {
        const QSignalBlocker block(edBuscar);
        edBuscar->clear();
    }
    db::Query& q = dm->query_kvr1;
    q.sql(QStringLiteral("SELECT id, descripcion FROM departamentos ORDER BY descripcion"));
    q.open();
    llena_busqueda(gridBusqueda, q, filaBusquedaDepartamentos);
}

void Tf_busqueda_departamentos::edBuscarChange()
{
    db::Query& q = dm->query_kvr1;
    q.sql(QStringLiteral("SELECT id, descripcion FROM departamentos WHERE descripcion LIKE :t"));
    q.param(":t", patron_contiene(edBuscar->text()));
    q.open();
    llena_busqueda(gridBusqueda, q, filaBusquedaDepartamentos);
}

void Tf_busqueda_departamentos::gridBusquedaDblClick()
{
    const int r = gridBusqueda->row();
    const QString id = r >= 1 ? gridBusqueda->cell(0, r) : QString();
    // The empty row of an empty list chooses nothing.
    if (id.isEmpty()) return;
    f_crear_departamentos->elige(id, gridBusqueda->cell(1, r));
    accept();
}
