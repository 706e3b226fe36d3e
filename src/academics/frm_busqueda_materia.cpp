#include "academics/frm_busqueda_materia.h"
#include "academics/frm_materias.h"
#include "core/conexiones.h"
#include "platform/ui/reglas_captura.h"
#include "platform/ui/busqueda_catalogo.h"
#include <QHBoxLayout>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

Tf_busqueda_materia* f_busqueda_materia = nullptr;

namespace {
RespuestaAsignatura& respuesta()
{
    static RespuestaAsignatura r;
    return r;
}

const QString kSelectBusquedaMateria = QStringLiteral(
    "SELECT m.idmaterias, m.materia, m.horas, g.descripcion AS grado, n.descripcion AS nivel "
    "FROM materias m JOIN grados g ON m.clave_grado = g.idgrados JOIN niveles n ON g.clave_nivel = n.idniveles ");

QStringList filaBusquedaMateria(const db::Query& q)
{
    return {QString(), q.field("materia").str(), q.field("grado").str(), q.field("nivel").str(),
            q.field("idmaterias").str(), q.field("horas").str()};
}
} // namespace

void registra_respuesta_asignatura(RespuestaAsignatura r) { respuesta() = std::move(r); }

Tf_busqueda_materia::Tf_busqueda_materia(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_busqueda_materia"));
    setWindowTitle(QStringLiteral("Catálogo de Asignaturas"));
    setModal(true);
    resize(560, 420);
    auto* v = new QVBoxLayout(this);
    lblTitulo = new QLabel(QStringLiteral("   Búsqueda de Asignatura"), this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    v->addWidget(lblTitulo);
    auto* h = new QHBoxLayout;
    h->addWidget(new QLabel(QStringLiteral("Asignatura :"), this));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    rechaza_numeros(Edit1);
    Edit1->setMaxLength(100);
    h->addWidget(Edit1, 1);
    btnSalir = new QPushButton(QStringLiteral("Salir"), this);
    btnSalir->setObjectName(QStringLiteral("btnSalir"));
    btnSalir->setAutoDefault(false);
    h->addWidget(btnSalir);
    v->addLayout(h);
    gridBusqueda = new ui::Grid(this);
    gridBusqueda->setObjectName(QStringLiteral("gridBusqueda"));
    prepara_busqueda(gridBusqueda, {{QString(), 0},
                                    {QStringLiteral("Materia"), 200},
                                    {QStringLiteral("Grado"), 120},
                                    {QStringLiteral("Nivel"), 120},
                                    {QStringLiteral("idmaterias"), 0},
                                    {QStringLiteral("horas"), 0}});
    v->addWidget(gridBusqueda, 1);

    connect(Edit1, &QLineEdit::textChanged, this, &Tf_busqueda_materia::Edit1Change);
    connect(btnSalir, &QPushButton::clicked, this, &Tf_busqueda_materia::btnSalirClick);
    connect(gridBusqueda, &ui::Grid::rowChosen, this, &Tf_busqueda_materia::gridBusquedaDblClick);
}

void Tf_busqueda_materia::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void Tf_busqueda_materia::FormShow()
{
    db::Query& q = dm->q1;
    q.sql(kSelectBusquedaMateria + QStringLiteral("ORDER BY m.idmaterias"));
    q.open();
    llena_busqueda(gridBusqueda, q, filaBusquedaMateria);
    const QSignalBlocker block(Edit1);
    Edit1->clear();
}

void Tf_busqueda_materia::Edit1Change()
{
    db::Query& q = dm->q1;
    q.sql(kSelectBusquedaMateria + QStringLiteral("WHERE m.materia LIKE :t ORDER BY m.idmaterias"));
    q.param(":t", patron_contiene(Edit1->text()));
    q.open();
    llena_busqueda(gridBusqueda, q, filaBusquedaMateria);
}

void Tf_busqueda_materia::gridBusquedaDblClick()
{
    const int r = gridBusqueda->row();
    const QString id = r >= 1 ? gridBusqueda->cell(4, r) : QString();
    if (id.isEmpty()) return;
    if (modulo == QLatin1String("asignatura")) {
        if (respuesta()) respuesta()(id);
    } else {
        {
            // Cleared first, so that picking the subject already loaded loads it again.
            const QSignalBlocker block(f_materias->Edit3);
            f_materias->Edit3->clear();
        }
        f_materias->Edit3->setText(id);
    }
    accept();
}

void Tf_busqueda_materia::btnSalirClick() { close(); }

void Tf_busqueda_materia::done(int r)
{
    modulo.clear();
    QDialog::done(r);
}
