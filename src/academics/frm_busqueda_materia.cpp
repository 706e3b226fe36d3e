/*
 * Sets up the subject search and directs its result. The statement joins subjects to their grade
 * and level, and a subject without either is left out by the inner joins. When a row is chosen,
 * chosen() passes the id to a registered function if modulo asks for it; done() then resets
 * modulo.
 */
#include "academics/frm_busqueda_materia.h"
#include "core/conexiones.h"
#include "platform/ui/input_rules.h"

Tf_busqueda_materia* f_busqueda_materia = nullptr;

namespace {
// The function-local static is built on first use, so registration works at any moment of
// start-up. There is one slot: a later registration replaces the earlier one.
academics::SubjectAnswer& subjectAnswer()
{
    static academics::SubjectAnswer r;
    return r;
}

QStringList subjectSearchRow(const db::Query& q)
{
    // chosen() reads the id from cell 4, so this order cannot change alone.
    return {QString(),
            q.field("materia").str(),
            q.field("grado").str(),
            q.field("nivel").str(),
            q.field("idmaterias").str(),
            q.field("horas").str()};
}

ui::SearchDescriptor subjectSearchDescriptor()
{
    return {{"f_busqueda_materia",
             QStringLiteral("Catálogo de Asignaturas"),
             QStringLiteral("   Búsqueda de Asignatura"),
             true,
             {560, 420}},
            {ui::SearchFilter::Changed,
             QStringLiteral("Asignatura :"),
             "Edit1",
             {QStringLiteral("materias.materia")},
             false,
             "btnSalir"},
            {"gridBusqueda",
             {{QString(), 0},
              {QStringLiteral("Materia"), 200},
              {QStringLiteral("Grado"), 120},
              {QStringLiteral("Nivel"), 120},
              {QStringLiteral("idmaterias"), 0},
              {QStringLiteral("horas"), 0}},
             4,
             true},
            {QStringLiteral("SELECT m.idmaterias, m.materia, m.horas, g.descripcion AS grado, n.descripcion AS nivel "
                            "FROM materias m JOIN grados g ON m.clave_grado = g.idgrados JOIN niveles n ON "
                            "g.clave_nivel = n.idniveles"),
             {},
             QStringLiteral("ORDER BY m.idmaterias"),
             QStringLiteral("m.materia LIKE :t"),
             QStringLiteral("ORDER BY m.idmaterias")},
            subjectSearchRow,
            []() -> db::Query& { return dm->q1; }};
}
} // namespace

namespace academics {

void registerSubjectAnswer(SubjectAnswer r) { subjectAnswer() = std::move(r); }

} // namespace academics

Tf_busqueda_materia::Tf_busqueda_materia(QWidget* parent) : ui::CatalogSearch(subjectSearchDescriptor(), parent)
{
    ui::noDigits(Edit1, ui::Letters::Upper, ui::KeyRefusal{ui::kNoNumbers});
}

void Tf_busqueda_materia::chosen(const QStringList& row)
{
    // The second test is needed because calling an empty std::function throws
    // std::bad_function_call.
    if (modulo == QLatin1String("asignatura") && subjectAnswer()) subjectAnswer()(row.value(4));
}

void Tf_busqueda_materia::done(int r)
{
    ui::guarded([&] {
        // Reset however the dialog ends, so a caller that wants the "asignatura" answer must set
        // modulo before each showing.
        modulo.clear();
        ui::CatalogSearch::done(r);
    });
}
