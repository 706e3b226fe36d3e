#include "billing/frm_busqueda_pagos_libros_uniformes.h"
#include "core/conexiones.h"
#include "core/sesion.h"
#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

Tf_busqueda_pagos_libros_uniformes* f_busqueda_pagos_libros_uniformes = nullptr;

Tf_busqueda_pagos_libros_uniformes::Tf_busqueda_pagos_libros_uniformes(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_busqueda_pagos_libros_uniformes"));
    setWindowTitle(QStringLiteral("f_busqueda_pagos_libros_uniformes"));
    setModal(true);
    resize(760, 400);
    auto* v = new QVBoxLayout(this);
    lblTitulo = new QLabel(QStringLiteral("   Búsqueda Pagos Pendientes Libros y Uniformes"), this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    v->addWidget(lblTitulo);
    g = new ui::Grid(this);
    g->setObjectName(QStringLiteral("g"));
    g->setCols(7);
    g->setHeaders({QString(), QStringLiteral("Ref. Alumno"), QStringLiteral("Alumno"), QStringLiteral("Ref. Banco"),
                   QStringLiteral("Fecha"), QStringLiteral("Total"), QString()});
    g->setColWidth(1, 150);
    g->setColWidth(2, 250);
    g->setColWidth(3, 110);
    g->setColWidth(4, 85);
    g->setColWidth(5, 90);
    g->hideCol(0);
    g->hideCol(6);
    v->addWidget(g, 1);
    auto* h = new QHBoxLayout;
    h->addStretch(1);
    btnsalir = new QPushButton(QStringLiteral("Salir"), this);
    btnsalir->setObjectName(QStringLiteral("btnsalir"));
    btnsalir->setAutoDefault(false);
    h->addWidget(btnsalir);
    v->addLayout(h);
    connect(g, &ui::Grid::rowChosen, this, &Tf_busqueda_pagos_libros_uniformes::gDblClick);
    connect(btnsalir, &QPushButton::clicked, this, &Tf_busqueda_pagos_libros_uniformes::btnsalirClick);
}

void Tf_busqueda_pagos_libros_uniformes::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void Tf_busqueda_pagos_libros_uniformes::FormShow()
{
    salir = false;
    // The column compared is fixed by the kind chosen, never typed.
    const QString col = tipo == QLatin1String("Uniformes") ? QStringLiteral("referencia_uniformes")
                                                           : QStringLiteral("referencia_libros");
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT c.id, c.referencia_alumno, c.referencia_deposito, c.fecha, c.total_deposito, "
                         "a.matricula, CONCAT_WS(' ', a.apellidop, a.apellidom, a.nombres) AS alumno "
                         "FROM conciliacion_libros_uniformes c JOIN alumnos a ON a.%1 = c.referencia_alumno "
                         "WHERE c.estatus = 'NC' ORDER BY c.id").arg(col));
    q.open();
    g->clearRows();
    for (; !q.eof(); q.next())
        g->addRow({q.field("id").str(), q.field("referencia_alumno").str(), q.field("alumno").str(),
                   q.field("referencia_deposito").str(), fechaCorta(q.field("fecha").dateTime().date()),
                   q.field("total_deposito").money().format(), q.field("matricula").str()});
    if (g->rows() > g->fixedRows()) g->setRow(1);
}

void Tf_busqueda_pagos_libros_uniformes::gDblClick()
{
    if (g->row() < g->fixedRows()) return;
    salir = true;
    accept();
}

void Tf_busqueda_pagos_libros_uniformes::btnsalirClick()
{
    salir = false;
    reject();
}
