#include "academics/frm_busqueda_maestros_de_tutorias.h"
#include "academics/frm_informe_tutorias.h"
#include "academics/frm_maestros_de_tutorias.h"
#include "core/conexiones.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/busqueda_catalogo.h"
#include "platform/ui/controles_catalogo.h"
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

Tf_busqueda_maestros_de_tutorias* f_busqueda_maestros_de_tutorias = nullptr;

Tf_busqueda_maestros_de_tutorias::Tf_busqueda_maestros_de_tutorias(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_busqueda_maestros_de_tutorias"));
    setWindowTitle(QStringLiteral("Busqueda de Maestros de Tutorias"));
    setModal(true);
    resize(560, 420);
    auto* v = new QVBoxLayout(this);
    auto* h = new QHBoxLayout;
    h->addWidget(new QLabel(QStringLiteral("Descripción"), this));
    tbusqueda = edit_catalogo(this, "tbusqueda");
    tbusqueda->setMaxLength(200);
    ui::upperCase(tbusqueda);
    h->addWidget(tbusqueda, 1);
    bsalir = boton_catalogo(this, "bsalir", QStringLiteral("Salir"));
    h->addWidget(bsalir);
    v->addLayout(h);
    grid1 = new ui::Grid(this);
    grid1->setObjectName(QStringLiteral("grid1"));
    grid1->verticalHeader()->hide();
    grid1->setCols(5);
    grid1->setHeaders({QString(), QStringLiteral("Ciclo escolar"), QStringLiteral("Tutor"), QStringLiteral("Asesor"),
                       QStringLiteral("Asignatura")});
    const int anchos[] = {0, 115, 189, 128, 99};
    for (int c = 0; c < 5; ++c) grid1->setColWidth(c, anchos[c]);
    grid1->hideCol(0);
    grid1->horizontalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: palette(button); }"));
    v->addWidget(grid1, 1);

    connect(tbusqueda, &QLineEdit::textEdited, this, &Tf_busqueda_maestros_de_tutorias::tbusquedaKeyUp);
    connect(grid1, &ui::Grid::rowChosen, this, &Tf_busqueda_maestros_de_tutorias::grid1DblClick);
    connect(bsalir, &QPushButton::clicked, this, &Tf_busqueda_maestros_de_tutorias::bsalirClick);
}

void Tf_busqueda_maestros_de_tutorias::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void Tf_busqueda_maestros_de_tutorias::llena(const QString& filtro)
{
    db::Query& q = dm->q1;
    QString sql = QStringLiteral("SELECT idtutorias, ciclo_escolar, tutor, asesor, asignatura FROM maestros_tutorias");
    if (!filtro.isNull()) sql += QStringLiteral(" WHERE asesor LIKE :f");
    q.sql(sql);
    if (!filtro.isNull()) q.param(":f", patron_contiene(filtro));
    q.open();
    const ui::Grid::Batch batch(*grid1);
    grid1->clearRows();
    grid1->setRows(std::max(2, 1 + q.rowCount()));
    for (int r = 1; !q.eof(); q.next(), ++r)
        for (int c = 0; c < 5; ++c) grid1->setCell(c, r, q.field(c).str());
    q.close();
    grid1->setRow(0);
}

void Tf_busqueda_maestros_de_tutorias::FormShow()
{
    tbusqueda->setFocus();
    tbusqueda->clear();
    llena(QString());
}

void Tf_busqueda_maestros_de_tutorias::tbusquedaKeyUp() { llena(tbusqueda->text().isNull() ? QStringLiteral("") : tbusqueda->text()); }

void Tf_busqueda_maestros_de_tutorias::grid1DblClick()
{
    const int r = grid1->row();
    if (r < 1 || grid1->cell(0, r).isEmpty()) return;
    if (f_informe_tutorias->modulo == QLatin1String("informe_tutorias"))
        f_informe_tutorias->id_tutores = grid1->cell(0, r);
    else
        f_maestros_de_tutorias->id_tutores = grid1->cell(0, r);
    accept();
}

void Tf_busqueda_maestros_de_tutorias::bsalirClick() { reject(); }
