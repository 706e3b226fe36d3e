#include "students/frm_busqueda_alumnos.h"
#include "core/conexiones.h"
#include "core/sesion.h"
#include "platform/ui/busqueda_catalogo.h"
#include <QHeaderView>
#include <QKeyEvent>
#include <QShowEvent>
#include <QVBoxLayout>
#include <array>

Tf_busqueda_alumnos* f_busqueda_alumnos = nullptr;

namespace {

// One slot per waiting form, in answering order.
std::array<RespuestaAlumno, 5>& respuestas()
{
    static std::array<RespuestaAlumno, 5> r;
    return r;
}

const QString kColumnasBusquedaAlumnos = QStringLiteral(
    "SELECT a.matricula, a.apellidop, a.apellidom, a.nombres, a.status, a.id_grupo, "
    "g.descripcion AS grado, gr.grupo, n.descripcion AS nivel%1 "
    "FROM alumnos a "
    "JOIN grados g ON a.id_grado = g.idgrados "
    "JOIN grupos gr ON a.id_grupo = gr.idgrupos "
    "JOIN niveles n ON a.id_nivel = n.idniveles ");

} // namespace

void registra_respuesta_alumno(EsperaAlumno quien, RespuestaAlumno respuesta)
{
    respuestas()[size_t(quien)] = std::move(respuesta);
}

Tf_busqueda_alumnos::Tf_busqueda_alumnos(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_busqueda_alumnos"));
    setWindowTitle(QStringLiteral("Alumnos"));
    setModal(true);
    resize(820, 520);

    auto* v = new QVBoxLayout(this);
    const EncabezadoBusqueda e = arma_encabezado_busqueda(this, v, QStringLiteral("Búsqueda General de Alumnos"));
    lblTitulo = e.titulo;
    tbusqueda = e.busqueda;
    bsalir = e.salir;

    grid_alumnos = new ui::Grid(this);
    grid_alumnos->setObjectName(QStringLiteral("grid_alumnos"));
    grid_alumnos->setCols(cColumnas);
    grid_alumnos->setHeaders({QStringLiteral("Matrícula"), QStringLiteral("Apellidos"), QStringLiteral("Nombre"),
                              QStringLiteral("Estatus"), QString(), QStringLiteral("Grado"), QStringLiteral("Grupo"),
                              QStringLiteral("Nivel")});
    grid_alumnos->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid_alumnos->hideCol(cIdGrupo);
    v->addWidget(grid_alumnos, 1);

    tbusqueda->installEventFilter(this);
    connect(bsalir, &QPushButton::clicked, this, &Tf_busqueda_alumnos::bsalirClick);
    connect(grid_alumnos, &ui::Grid::rowChosen, this, &Tf_busqueda_alumnos::grid_alumnosDblClick);
}

void Tf_busqueda_alumnos::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

bool Tf_busqueda_alumnos::eventFilter(QObject* o, QEvent* e)
{
    if (o == tbusqueda && e->type() == QEvent::KeyRelease) tbusquedaKeyUp();
    return QDialog::eventFilter(o, e);
}

void Tf_busqueda_alumnos::llena(db::Query& q, bool marcaCiclo)
{
    grid_alumnos->hideCol(cIdGrupo);
    grid_alumnos->setRows(q.rowCount() + 1);
    int r = 1;
    for (; !q.eof(); q.next(), ++r) {
        const QString status = q.field("status").str();
        const QStringList celdas{
            q.field("matricula").str(),
            q.field("apellidop").str() + QLatin1Char(' ') + q.field("apellidom").str(),
            q.field("nombres").str(),
            status,
            q.field("id_grupo").str(),
            q.field("grado").str(),
            q.field("grupo").str(),
            q.field("nivel").str(),
        };
        QColor color = Qt::black;
        if (status == QLatin1String("Baja")) color = Qt::red;
        else if (marcaCiclo && q.field("ciclo_escolar").str() != sesion.ciclo_escolar) color = Qt::blue;
        for (int c = 0; c < cColumnas; ++c) grid_alumnos->setCell(c, r, celdas[c]);
        grid_alumnos->setRowColor(r, color);
    }
    q.close();
}

void Tf_busqueda_alumnos::FormShow()
{
    salir = false;
    salir2 = false;
    db::Query& q = dm->q1;
    q.sql(kColumnasBusquedaAlumnos.arg(QStringLiteral(", a.ciclo_escolar")) + QStringLiteral("ORDER BY a.matricula"));
    q.open();
    llena(q, true);
    tbusqueda->setFocus();
}

void Tf_busqueda_alumnos::tbusquedaKeyUp()
{
    const QString t = tbusqueda->text();
    db::Query& q = dm->q1;
    q.sql(kColumnasBusquedaAlumnos.arg(QString()) +
          QStringLiteral("WHERE a.apellidop LIKE :t OR a.apellidom LIKE :t OR a.nombres LIKE :t ORDER BY a.matricula"));
    q.param(":t", patron_contiene(t));
    q.open();
    llena(q, false);
}

void Tf_busqueda_alumnos::bsalirClick()
{
    salir = true;
    close();
}

void Tf_busqueda_alumnos::done(int r)
{
    if (!salir2) salir = true;
    QDialog::done(r);
}

void Tf_busqueda_alumnos::grid_alumnosDblClick()
{
    // The title row or a row without a student is not a choice.
    const int r = grid_alumnos->row();
    if (r < 1 || grid_alumnos->cell(cMatricula, r).isEmpty()) return;
    salir = false;
    salir2 = true;
    QStringList fila;
    for (int c = 0; c < cColumnas; ++c) fila << grid_alumnos->cell(c, r);
    for (const RespuestaAlumno& responde : respuestas())
        if (responde) responde(fila);
    accept();
}
