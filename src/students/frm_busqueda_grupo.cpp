#include "students/frm_busqueda_grupo.h"
#include "core/conexiones.h"
#include "platform/ui/input_rules.h"

Tf_busqueda_grupo* f_busqueda_grupo = nullptr;

namespace {
QString* studentsModule = nullptr;
QString* studentsGroupId = nullptr;

const QString kGroupSearchSelect =
    QStringLiteral("SELECT gr.idgrupos, gr.grupo, g.descripcion AS grado, n.descripcion AS nivel "
                   "FROM grupos gr JOIN grados g ON gr.clave_grado = g.idgrados "
                   "JOIN niveles n ON g.clave_nivel = n.idniveles");
const QString kGroupSearchActive = QStringLiteral("n.status <> 0 AND g.status <> 0");
const QString kGroupSearchOrder = QStringLiteral(" ORDER BY gr.idgrupos");

QStringList groupSearchRow(const db::Query& q)
{
    return {QString(), q.field("grado").str(), q.field("grupo").str(), q.field("nivel").str(),
            q.field("idgrupos").str()};
}

ui::SearchDescriptor groupSearchDescriptor()
{
    return {{"f_busqueda_grupo",
             QStringLiteral("Catálogo de Grupos"),
             QStringLiteral("   Búsqueda de Grupos"),
             true,
             {700, 460}},
            {ui::SearchFilter::Changed,
             QStringLiteral("Grado :"),
             "Edit1",
             {QStringLiteral("grados.descripcion"), QStringLiteral("niveles.descripcion")},
             false,
             "AdvSmoothButton7"},
            {"gridBusqueda",
             {{QString(), 0},
              {QStringLiteral("Grado"), 60},
              {QStringLiteral("Grupo"), 120},
              {QStringLiteral("Nivel"), 200},
              {QStringLiteral("id_grupo"), 0}},
             4,
             true},
            {kGroupSearchSelect, {}, {}, {}, {}},
            groupSearchRow,
            []() -> db::Query& { return dm->q1; }};
}
} // namespace

namespace students {

void registerStudentGroupCard(QString* modulo, QString* groupId)
{
    studentsModule = modulo;
    studentsGroupId = groupId;
}

} // namespace students

Tf_busqueda_grupo::Tf_busqueda_grupo(QWidget* parent) : students::StructureSearch(groupSearchDescriptor(), parent)
{
    ui::noDigits(Edit1, ui::Letters::Upper, ui::KeyRefusal{ui::kNoNumbers});
}

void Tf_busqueda_grupo::showList()
{
    // The request word is read before the list is.
    studentMode_ = studentsModule && *studentsModule == QLatin1String("grupo");
    students::StructureSearch::showList();
}

QString Tf_busqueda_grupo::listStatement() const
{
    return kGroupSearchSelect + (studentMode_ ? QStringLiteral(" WHERE ") + kGroupSearchActive : QString())
           + kGroupSearchOrder;
}

// The student record looks for the grade's name among active ones; the
// catalogue for the level's name among all.
QString Tf_busqueda_grupo::filterStatement() const
{
    return kGroupSearchSelect
           + (studentMode_ ? QStringLiteral(" WHERE g.descripcion LIKE :t AND ") + kGroupSearchActive
                           : QStringLiteral(" WHERE n.descripcion LIKE :t"))
           + kGroupSearchOrder;
}

void Tf_busqueda_grupo::chosen(const QStringList& row)
{
    if (!studentMode_) return;
    if (studentsGroupId) *studentsGroupId = row.value(4);
    if (studentsModule) studentsModule->clear();
}

void Tf_busqueda_grupo::done(int r)
{
    ui::guarded([&] {
        if (studentsModule) studentsModule->clear();
        students::StructureSearch::done(r);
    });
}
