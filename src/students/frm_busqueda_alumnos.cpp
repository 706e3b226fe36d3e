#include "students/frm_busqueda_alumnos.h"
#include "core/conexiones.h"
#include "core/sesion.h"
#include "platform/ui/guard.h"
#include <QHeaderView>
#include <array>

Tf_busqueda_alumnos* f_busqueda_alumnos = nullptr;

namespace {

// One slot per waiting form, in answering order.
std::array<students::StudentAnswer, 5>& answers()
{
    static std::array<students::StudentAnswer, 5> r;
    return r;
}

QStringList studentSearchRow(const db::Query& q)
{
    return {q.field("matricula").str(), q.field("apellidop").str() + QLatin1Char(' ') + q.field("apellidom").str(),
            q.field("nombres").str(),   q.field("status").str(),
            q.field("id_grupo").str(),  q.field("grado").str(),
            q.field("grupo").str(),     q.field("nivel").str()};
}

ui::SearchDescriptor studentSearchDescriptor()
{
    return {
        {"f_busqueda_alumnos",
         QStringLiteral("Alumnos"),
         QStringLiteral("Búsqueda General de Alumnos"),
         true,
         {820, 520}},
        {ui::SearchFilter::KeyUp,
         QStringLiteral("Descripción"),
         "tbusqueda",
         {QStringLiteral("alumnos.apellidop"), QStringLiteral("alumnos.apellidom"), QStringLiteral("alumnos.nombres")},
         true,
         "bsalir"},
        {"grid_alumnos",
         {{QStringLiteral("Matrícula"), 1},
          {QStringLiteral("Apellidos"), 1},
          {QStringLiteral("Nombre"), 1},
          {QStringLiteral("Estatus"), 1},
          {QString(), 0},
          {QStringLiteral("Grado"), 1},
          {QStringLiteral("Grupo"), 1},
          {QStringLiteral("Nivel"), 1}},
         Tf_busqueda_alumnos::kEnrolmentColumn,
         false},
        {QStringLiteral("SELECT a.matricula, a.apellidop, a.apellidom, a.nombres, a.status, a.id_grupo, "
                        "g.descripcion AS grado, gr.grupo, n.descripcion AS nivel, a.ciclo_escolar "
                        "FROM alumnos a "
                        "JOIN grados g ON a.id_grado = g.idgrados "
                        "JOIN grupos gr ON a.id_grupo = gr.idgrupos "
                        "JOIN niveles n ON a.id_nivel = n.idniveles"),
         {},
         QStringLiteral("ORDER BY a.matricula"),
         QStringLiteral("a.apellidop LIKE :t OR a.apellidom LIKE :t OR a.nombres LIKE :t"),
         QStringLiteral("ORDER BY a.matricula")},
        studentSearchRow,
        []() -> db::Query& { return dm->q1; }};
}

} // namespace

namespace students {

void registerStudentAnswer(StudentWaiter who, StudentAnswer reply) { answers()[size_t(who)] = std::move(reply); }

} // namespace students

Tf_busqueda_alumnos::Tf_busqueda_alumnos(QWidget* parent) : ui::SearchDialog(studentSearchDescriptor(), parent)
{
    grid_alumnos->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
}

// Red for a student who left; on the whole list, blue for one of another cycle.
void Tf_busqueda_alumnos::fill(db::Query& q, bool filtered)
{
    grid_alumnos->clearRows();
    grid_alumnos->setRows(q.rowCount() + 1);
    for (int r = 1; !q.eof(); q.next(), ++r) {
        const QStringList gridCells = studentSearchRow(q);
        QColor color = Qt::black;
        if (gridCells[kStatusFlagColumn] == QLatin1String("Baja"))
            color = Qt::red;
        else if (!filtered && q.field("ciclo_escolar").str() != sesion.ciclo_escolar)
            color = Qt::blue;
        for (int c = 0; c < kColumnCount; ++c) grid_alumnos->setCell(c, r, gridCells[c]);
        grid_alumnos->setRowColor(r, color);
    }
    q.close();
}

void Tf_busqueda_alumnos::showList()
{
    salir = false;
    salir2 = false;
    ui::SearchDialog::showList();
}

void Tf_busqueda_alumnos::bsalirClick()
{
    salir = true;
    leave();
}

void Tf_busqueda_alumnos::done(int r)
{
    ui::guarded([&] {
        if (!salir2) salir = true;
        ui::SearchDialog::done(r);
    });
}

void Tf_busqueda_alumnos::chosen(const QStringList& row)
{
    salir = false;
    salir2 = true;
    for (const students::StudentAnswer& respond : answers())
        if (respond) respond(row);
}
