#include "students/frm_busqueda_grupo.h"
#include "core/conexiones.h"
#include "platform/ui/input_rules.h"

Tf_busqueda_grupo* f_busqueda_grupo = nullptr;

namespace {
QString* moduloAlumnos = nullptr;
QString* idGrupoAlumnos = nullptr;

const QString kSelectBusquedaGrupo = QStringLiteral(
    "SELECT gr.idgrupos, gr.grupo, g.descripcion AS grado, n.descripcion AS nivel "
    "FROM grupos gr JOIN grados g ON gr.clave_grado = g.idgrados "
    "JOIN niveles n ON g.clave_nivel = n.idniveles");
const QString kActivosBusquedaGrupo = QStringLiteral("n.status <> 0 AND g.status <> 0");
const QString kOrdenBusquedaGrupo = QStringLiteral(" ORDER BY gr.idgrupos");

QStringList filaBusquedaGrupo(const db::Query& q)
{
    return {QString(), q.field("grado").str(), q.field("grupo").str(), q.field("nivel").str(),
            q.field("idgrupos").str()};
}

ui::SearchDescriptor descriptorBusquedaGrupo()
{
    return {{"f_busqueda_grupo", QStringLiteral("Catálogo de Grupos"), QStringLiteral("   Búsqueda de Grupos"), true,
             {700, 460}},
            {ui::SearchFilter::Changed, QStringLiteral("Grado :"), "Edit1",
             {QStringLiteral("grados.descripcion"), QStringLiteral("niveles.descripcion")}, false,
             "AdvSmoothButton7"},
            {"gridBusqueda",
             {{QString(), 0}, {QStringLiteral("Grado"), 60}, {QStringLiteral("Grupo"), 120},
              {QStringLiteral("Nivel"), 200}, {QStringLiteral("id_grupo"), 0}},
             4, true},
            {kSelectBusquedaGrupo, {}, {}, {}, {}},
            filaBusquedaGrupo,
            []() -> db::Query& { return dm->q1; }};
}
} // namespace

void registra_ficha_alumno_grupo(QString* modulo, QString* id_grupo)
{
    moduloAlumnos = modulo;
    idGrupoAlumnos = id_grupo;
}

Tf_busqueda_grupo::Tf_busqueda_grupo(QWidget* parent) : BusquedaEstructura(descriptorBusquedaGrupo(), parent)
{
    ui::noDigits(Edit1, ui::Letters::Upper, ui::KeyRefusal{ui::kNoNumbers});
}

void Tf_busqueda_grupo::showList()
{
    // The request word is read before the list is.
    modoAlumno_ = moduloAlumnos && *moduloAlumnos == QLatin1String("grupo");
    BusquedaEstructura::showList();
}

QString Tf_busqueda_grupo::listStatement() const
{
    return kSelectBusquedaGrupo + (modoAlumno_ ? QStringLiteral(" WHERE ") + kActivosBusquedaGrupo : QString()) +
           kOrdenBusquedaGrupo;
}

// The student record looks for the grade's name among active ones; the
// catalogue for the level's name among all.
QString Tf_busqueda_grupo::filterStatement() const
{
    return kSelectBusquedaGrupo +
           (modoAlumno_ ? QStringLiteral(" WHERE g.descripcion LIKE :t AND ") + kActivosBusquedaGrupo
                        : QStringLiteral(" WHERE n.descripcion LIKE :t")) +
           kOrdenBusquedaGrupo;
}

void Tf_busqueda_grupo::chosen(const QStringList& row)
{
    if (!modoAlumno_) return;
    if (idGrupoAlumnos) *idGrupoAlumnos = row.value(4);
    if (moduloAlumnos) moduloAlumnos->clear();
}

void Tf_busqueda_grupo::done(int r)
{
    ui::guarded([&] {
    if (moduloAlumnos) moduloAlumnos->clear();
    BusquedaEstructura::done(r);
    });
}
