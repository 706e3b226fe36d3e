#include "students/frm_busqueda_nivel.h"
#include "core/conexiones.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/busqueda_catalogo.h"
#include "students/frm_niveles.h"
#include <QHBoxLayout>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

Tf_busqueda_nivel* f_busqueda_nivel = nullptr;

namespace {
const QString kSelectBusquedaNivel = QStringLiteral("SELECT idniveles, descripcion, status, semestral, calf, registro_sep FROM niveles ");

QStringList filaBusquedaNivel(const db::Query& q)
{
    return {QString(),
            q.field("descripcion").str(),
            q.field("status").integer() == 1 ? QStringLiteral("Activo") : QStringLiteral("No activo"),
            q.field("semestral").integer() == 1 ? QStringLiteral("Si") : QStringLiteral("No"),
            q.field("idniveles").str(),
            q.field("calf").str(),
            q.field("registro_sep").str()};
}
} // namespace

Tf_busqueda_nivel::Tf_busqueda_nivel(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_busqueda_nivel"));
    setWindowTitle(QStringLiteral("Catálogo de Niveles"));
    setModal(true);
    resize(700, 420);
    auto* v = new QVBoxLayout(this);
    lblTitulo = new QLabel(QStringLiteral("   Búsqueda de Niveles"), this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    v->addWidget(lblTitulo);
    auto* h = new QHBoxLayout;
    h->addWidget(new QLabel(QStringLiteral("Nivel :"), this));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    ui::upperCase(Edit1);
    h->addWidget(Edit1, 1);
    AdvSmoothButton7 = new QPushButton(QStringLiteral("Salir"), this);
    AdvSmoothButton7->setObjectName(QStringLiteral("AdvSmoothButton7"));
    AdvSmoothButton7->setAutoDefault(false);
    h->addWidget(AdvSmoothButton7);
    v->addLayout(h);
    gridBusqueda = new ui::Grid(this);
    gridBusqueda->setObjectName(QStringLiteral("gridBusqueda"));
    prepara_busqueda(gridBusqueda, {{QString(), 0},
                                    {QStringLiteral("Descripción"), 200},
                                    {QStringLiteral("Status"), 120},
                                    {QStringLiteral("Semestre"), 120},
                                    {QString(), 0},
                                    {QStringLiteral("Calificación"), 100},
                                    {QString(), 0}});
    v->addWidget(gridBusqueda, 1);

    connect(Edit1, &QLineEdit::textChanged, this, &Tf_busqueda_nivel::Edit1Change);
    connect(AdvSmoothButton7, &QPushButton::clicked, this, &Tf_busqueda_nivel::AdvSmoothButton7Click);
    connect(gridBusqueda, &ui::Grid::rowChosen, this, &Tf_busqueda_nivel::gridBusquedaDblClick);
}

void Tf_busqueda_nivel::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void Tf_busqueda_nivel::FormShow()
{
    db::Query& q = dm->q1;
    q.sql(kSelectBusquedaNivel + QStringLiteral("ORDER BY idniveles"));
    q.open();
    llena_busqueda(gridBusqueda, q, filaBusquedaNivel);
    const QSignalBlocker block(Edit1);
    Edit1->clear();
}

void Tf_busqueda_nivel::Edit1Change()
{
    db::Query& q = dm->q1;
    q.sql(kSelectBusquedaNivel + QStringLiteral("WHERE descripcion LIKE :t ORDER BY idniveles"));
    q.param(":t", patron_contiene(Edit1->text()));
    q.open();
    llena_busqueda(gridBusqueda, q, filaBusquedaNivel);
}

void Tf_busqueda_nivel::gridBusquedaDblClick()
{
    const int r = gridBusqueda->row();
    const QString id = r >= 1 ? gridBusqueda->cell(4, r) : QString();
    if (id.isEmpty()) return;   // the title row or the blank row is not a choice
    {
        // Cleared first, so that picking the level already loaded loads it again.
        const QSignalBlocker block(f_niveles->Edit3);
        f_niveles->Edit3->clear();
    }
    f_niveles->Edit3->setText(id);
    accept();
}

void Tf_busqueda_nivel::AdvSmoothButton7Click() { close(); }
