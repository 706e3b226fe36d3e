#include "students/frm_catalago_fiscal_busqueda.h"
#include "core/conexiones.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "platform/ui/search_grid.h"
#include "students/frm_alumnos.h"
#include "students/frm_catalogo_fiscal.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

Tf_catalago_fiscal_busqueda* f_catalago_fiscal_busqueda = nullptr;

namespace {
QStringList fiscalCatalogueSearchRow(const db::Query& q)
{
    return {q.field("id").str(), q.field("nombre").str(), q.field("rfc").str()};
}
} // namespace

Tf_catalago_fiscal_busqueda::Tf_catalago_fiscal_busqueda(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_catalago_fiscal_busqueda"));
    setWindowTitle(QStringLiteral("Listado de registros"));
    setModal(true);
    resize(480, 420);
    auto* v = new QVBoxLayout(this);
    auto* h = new QHBoxLayout;
    h->addWidget(new QLabel(QStringLiteral("Nombre o RFC:"), this));
    tbuscar = new QLineEdit(this);
    tbuscar->setObjectName(QStringLiteral("tbuscar"));
    ui::writesNoColumn(tbuscar);
    h->addWidget(tbuscar, 1);
    v->addLayout(h);
    g = new ui::Grid(this);
    g->setObjectName(QStringLiteral("g"));
    prepareSearch(g, {{QString(), 0}, {QStringLiteral("NOMBRE"), 250}, {QStringLiteral("RFC"), 140}});
    v->addWidget(g, 1);
    auto* b = new QHBoxLayout;
    btnAceptar = new QPushButton(QStringLiteral("Aceptar"), this);
    btnAceptar->setObjectName(QStringLiteral("btnAceptar"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    for (QPushButton* x : {btnAceptar, btnCancelar}) {
        x->setAutoDefault(false);
        b->addWidget(x);
    }
    v->addLayout(b);

    ui::connect(tbuscar, &QLineEdit::textChanged, this, &Tf_catalago_fiscal_busqueda::tbuscarChange);
    ui::connect(g, &ui::Grid::rowChosen, this, &Tf_catalago_fiscal_busqueda::gDblClick);
    ui::connect(btnAceptar, &QPushButton::clicked, this, &Tf_catalago_fiscal_busqueda::btnAceptarClick);
    ui::connect(btnCancelar, &QPushButton::clicked, this, &Tf_catalago_fiscal_busqueda::btnCancelarClick);
}

void Tf_catalago_fiscal_busqueda::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        if (!e->spontaneous()) FormShow();
    });
}

void Tf_catalago_fiscal_busqueda::FormShow()
{
    respondio = false;
    cargar();
    {
        const QSignalBlocker b(tbuscar);
        tbuscar->clear();
    }
    tbuscar->setFocus();
    g->setRow(1);
}

void Tf_catalago_fiscal_busqueda::cargar()
{
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT id, nombre, rfc FROM cat_datos_fiscales ORDER BY nombre"));
    q.open();
    fillSearch(g, q, fiscalCatalogueSearchRow);
}

void Tf_catalago_fiscal_busqueda::tbuscarChange()
{
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT id, nombre, rfc FROM cat_datos_fiscales WHERE nombre LIKE :t OR rfc LIKE :t "
                         "ORDER BY nombre"));
    q.param(":t", ui::containsPattern(tbuscar->text()));
    q.open();
    fillSearch(g, q, fiscalCatalogueSearchRow);
    g->setRow(1);
}

void Tf_catalago_fiscal_busqueda::btnAceptarClick()
{
    f_catalogo_fiscal->limpiar();
    const int r = g->row();
    f_catalogo_fiscal->id_fiscal = r >= 1 ? g->cell(0, r) : QString();
    if (f_catalogo_fiscal->id_fiscal.isEmpty()) {
        ui::notice(QStringLiteral("Seleccione un registro."));
        return;
    }
    f_catalogo_fiscal->llenar_datos();
    close();
}

void Tf_catalago_fiscal_busqueda::gDblClick()
{
    if (!f_alumnos || f_alumnos->modulo != QLatin1String("busqueda_fiscal")) return btnAceptarClick();
    const int r = g->row();
    const QString id = r >= 1 ? g->cell(0, r) : QString();
    if (id.isEmpty()) return; // the blank row of an empty result
    f_alumnos->id_fiscal = id;
    f_alumnos->lcliente_fiscal->setText(QStringLiteral("RFC: ") + g->cell(2, r));
    respondio = true;
    close();
}

void Tf_catalago_fiscal_busqueda::btnCancelarClick() { close(); }
