#include "academics/frm_busqueda_maestros.h"
#include "core/conexiones.h"
#include "platform/ui/busqueda_catalogo.h"
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

Tf_busqueda_maestros* f_busqueda_maestros = nullptr;

Tf_busqueda_maestros::Tf_busqueda_maestros(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_busqueda_maestros"));
    setWindowTitle(QStringLiteral("Busqueda de Maestros"));
    setModal(true);
    resize(640, 420);
    auto* v = new QVBoxLayout(this);
    const EncabezadoBusqueda e = arma_encabezado_busqueda(this, v, QStringLiteral("Busqueda de Maestros"));
    lblTitulo = e.titulo;
    tbusqueda = e.busqueda;
    bsalir = e.salir;
    grid1 = new ui::Grid(this);
    grid1->setObjectName(QStringLiteral("grid1"));
    grid1->setCols(6);
    grid1->setHeaders({QString(), QStringLiteral("Clave"), QStringLiteral("Nombre"), QStringLiteral("Tipo"),
                       QStringLiteral("Honorarios"), QStringLiteral("status")});
    grid1->hideCol(0);
    const int widths[] = {0, 115, 189, 128, 99, 64};
    for (int c = 1; c < 6; ++c) grid1->setColWidth(c, widths[c]);
    v->addWidget(grid1, 1);

    tbusqueda->installEventFilter(this);
    connect(bsalir, &QPushButton::clicked, this, &Tf_busqueda_maestros::bsalirClick);
    connect(grid1, &ui::Grid::rowChosen, this, &Tf_busqueda_maestros::grid1DblClick);
}

void Tf_busqueda_maestros::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

bool Tf_busqueda_maestros::eventFilter(QObject* o, QEvent* e)
{
    if (o == tbusqueda && e->type() == QEvent::KeyPress) {
        const QString t = static_cast<QKeyEvent*>(e)->text();
        if (t.size() == 1) tbusquedaKeyPress(t[0]);
    }
    return QDialog::eventFilter(o, e);
}

void Tf_busqueda_maestros::FormShow()
{
    eleccion = false;
    {
        const QSignalBlocker block(tbusqueda);
        tbusqueda->clear();
    }
    db::Query& q = dm->q1;
    q.sql(busqueda_mysql_maestro);
    q.open();
    grid1->clearRows();
    grid1->setRows(q.rowCount() + 1);
    for (int r = 1; !q.eof(); q.next(), ++r) {
        const qint64 tipo = q.field("tipo_empleado").integer();
        grid1->setCell(0, r, q.field("id").str());
        grid1->setCell(1, r, q.field("clave").str());
        grid1->setCell(2, r, q.field("nombre").str() + QLatin1Char(' ') + q.field("ap_paterno").str() +
                                 QLatin1Char(' ') + q.field("ap_materno").str());
        grid1->setCell(3, r, tipo == 2   ? QStringLiteral("MAESTRO")
                             : tipo == 1 ? QStringLiteral("Administrativo")
                                         : QStringLiteral("TUTOR"));
        grid1->setCell(4, r, q.field("honorarios").integer() == 1 ? QStringLiteral("SI") : QStringLiteral("NO"));
        grid1->setCell(5, r, q.field("status").integer() == 1 ? QStringLiteral("ACTIVO") : QStringLiteral("BAJA"));
    }
    q.close();
}

void Tf_busqueda_maestros::tbusquedaKeyPress(QChar key)
{
    const ushort k = key.unicode();
    if (k == 13 || k == 8 || k == 27 || k == 5 || k == 24) return;
    const QString buscado = (tbusqueda->text() + key).toUpper().trimmed();
    for (int r = 1; r < grid1->rows(); ++r) {
        if (grid1->cell(2, r).trimmed().startsWith(buscado)) {
            grid1->setRow(r);
            return;
        }
    }
}

void Tf_busqueda_maestros::grid1DblClick()
{
    const int r = grid1->row();
    if (r < 1 || grid1->cell(0, r).isEmpty()) return;   // no employee under the click
    eleccion = true;
    accept();
}

void Tf_busqueda_maestros::bsalirClick() { close(); }

void Tf_busqueda_maestros::done(int r)
{
    if (!eleccion) {
        // Left without a choice: the current row's id reads as empty.
        grid1->clearRows();
        grid1->setRows(2);
        grid1->setRow(1);
    }
    QDialog::done(r);
}
