#include "students/frm_busqueda_grupo.h"
#include "core/conexiones.h"
#include "platform/ui/reglas_captura.h"
#include "platform/ui/busqueda_catalogo.h"
#include "students/frm_grupos.h"
#include <QHBoxLayout>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

Tf_busqueda_grupo* f_busqueda_grupo = nullptr;

namespace {
QString* moduloAlumnos = nullptr;
QString* idGrupoAlumnos = nullptr;

const QString kSelectBusquedaGrupo = QStringLiteral(
    "SELECT gr.idgrupos, gr.grupo, g.descripcion AS grado, n.descripcion AS nivel "
    "FROM grupos gr JOIN grados g ON gr.clave_grado = g.idgrados "
    "JOIN niveles n ON g.clave_nivel = n.idniveles ");
const QString kActivos = QStringLiteral("n.status <> 0 AND g.status <> 0");

QStringList filaBusquedaGrupo(const db::Query& q)
{
    return {QString(), q.field("grado").str(), q.field("grupo").str(), q.field("nivel").str(),
            q.field("idgrupos").str()};
}
} // namespace

void registra_ficha_alumno_grupo(QString* modulo, QString* id_grupo)
{
    moduloAlumnos = modulo;
    idGrupoAlumnos = id_grupo;
}

Tf_busqueda_grupo::Tf_busqueda_grupo(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_busqueda_grupo"));
    setWindowTitle(QStringLiteral("Catálogo de Grupos"));
    setModal(true);
    resize(700, 460);
    auto* v = new QVBoxLayout(this);
    lblTitulo = new QLabel(QStringLiteral("   Búsqueda de Grupos"), this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    v->addWidget(lblTitulo);
    auto* h = new QHBoxLayout;
    h->addWidget(new QLabel(QStringLiteral("Grado :"), this));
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
                                    {QStringLiteral("Grado"), 60},
                                    {QStringLiteral("Grupo"), 120},
                                    {QStringLiteral("Nivel"), 200},
                                    {QStringLiteral("id_grupo"), 0}});
    v->addWidget(gridBusqueda, 1);

    connect(Edit1, &QLineEdit::textChanged, this, &Tf_busqueda_grupo::Edit1Change);
    connect(AdvSmoothButton7, &QPushButton::clicked, this, &Tf_busqueda_grupo::AdvSmoothButton7Click);
    connect(gridBusqueda, &ui::Grid::rowChosen, this, &Tf_busqueda_grupo::gridBusquedaDblClick);
}

void Tf_busqueda_grupo::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void Tf_busqueda_grupo::FormShow()
{
    eleccion = false;
    modoAlumno_ = moduloAlumnos && *moduloAlumnos == QLatin1String("grupo");
    db::Query& q = dm->q1;
    q.sql(kSelectBusquedaGrupo + (modoAlumno_ ? QStringLiteral("WHERE ") + kActivos + QLatin1Char(' ') : QString()) +
          QStringLiteral("ORDER BY gr.idgrupos"));
    q.open();
    llena_busqueda(gridBusqueda, q, filaBusquedaGrupo);
    const QSignalBlocker block(Edit1);
    Edit1->clear();
}

void Tf_busqueda_grupo::Edit1Change()
{
    db::Query& q = dm->q1;
    if (modoAlumno_)
        q.sql(kSelectBusquedaGrupo + QStringLiteral("WHERE g.descripcion LIKE :t AND ") + kActivos +
              QStringLiteral(" ORDER BY gr.idgrupos"));
    else
        q.sql(kSelectBusquedaGrupo + QStringLiteral("WHERE n.descripcion LIKE :t ORDER BY gr.idgrupos"));
    q.param(":t", patron_contiene(Edit1->text()));
    q.open();
    llena_busqueda(gridBusqueda, q, filaBusquedaGrupo);
}

void Tf_busqueda_grupo::gridBusquedaDblClick()
{
    const int r = gridBusqueda->row();
    const QString id = r >= 1 ? gridBusqueda->cell(4, r) : QString();
    if (id.isEmpty()) return;   // the title row or the blank row is not a choice
    eleccion = true;
    if (modoAlumno_) {
        if (idGrupoAlumnos) *idGrupoAlumnos = id;
        if (moduloAlumnos) moduloAlumnos->clear();
    } else {
        {
            // Cleared first, so that picking the group already loaded loads it again.
            const QSignalBlocker block(f_grupos->Edit3);
            f_grupos->Edit3->clear();
        }
        f_grupos->Edit3->setText(id);
    }
    accept();
}

void Tf_busqueda_grupo::AdvSmoothButton7Click() { close(); }

void Tf_busqueda_grupo::done(int r)
{
    if (moduloAlumnos) moduloAlumnos->clear();
    QDialog::done(r);
}
