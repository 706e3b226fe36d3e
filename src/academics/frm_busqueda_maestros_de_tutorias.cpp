/*
 * Sets up the search of tutoring assignments from a descriptor and adjusts the look of the grid's
 * headers. The typed text is compared with asesor alone, although tutor and asignatura are listed
 * too. The slots are plain calls to the base dialog for showing, filtering, choosing and leaving.
 */
#include "academics/frm_busqueda_maestros_de_tutorias.h"
#include "core/conexiones.h"
#include <QHeaderView>

Tf_busqueda_maestros_de_tutorias* f_busqueda_maestros_de_tutorias = nullptr;

namespace {
QStringList tutorSearchRow(const db::Query& q)
{
    // The cells follow the grid columns declared below, and idtutorias lies under the zero-width
    // first one.
    return {q.field("idtutorias").str(), q.field("ciclo_escolar").str(), q.field("tutor").str(),
            q.field("asesor").str(), q.field("asignatura").str()};
}

ui::SearchDescriptor tutorSearchDescriptor()
{
    return {
        {"f_busqueda_maestros_de_tutorias", QStringLiteral("Busqueda de Maestros de Tutorias"), {}, true, {560, 420}},
        {ui::SearchFilter::Edited,
         QStringLiteral("Descripción"),
         "tbusqueda",
         {QStringLiteral("maestros_tutorias.asesor")},
         true,
         "bsalir"},
        {"grid1",
         {{QString(), 0},
          {QStringLiteral("Ciclo escolar"), 115},
          {QStringLiteral("Tutor"), 189},
          {QStringLiteral("Asesor"), 128},
          {QStringLiteral("Asignatura"), 99}},
         0,
         true},
        {QStringLiteral("SELECT idtutorias, ciclo_escolar, tutor, asesor, asignatura FROM maestros_tutorias"),
         {},
         {},
         QStringLiteral("asesor LIKE :t"),
         {}},
        tutorSearchRow,
        []() -> db::Query& { return dm->q1; }};
}
} // namespace

Tf_busqueda_maestros_de_tutorias::Tf_busqueda_maestros_de_tutorias(QWidget* parent)
    : ui::SearchDialog(tutorSearchDescriptor(), parent)
{
    grid1->verticalHeader()->hide();
    // palette(button) takes the colour from the widget's palette, so the headings follow the
    // active theme instead of a fixed colour.
    grid1->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: palette(button); }"));
}

void Tf_busqueda_maestros_de_tutorias::FormShow() { showList(); }
void Tf_busqueda_maestros_de_tutorias::tbusquedaKeyUp() { applyFilter(); }
void Tf_busqueda_maestros_de_tutorias::grid1DblClick() { chooseRow(); }
void Tf_busqueda_maestros_de_tutorias::bsalirClick() { leave(); }
