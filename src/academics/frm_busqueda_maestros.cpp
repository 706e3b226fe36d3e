/*
 * Lists employees from a statement that the caller supplies, so busqueda_mysql_maestro must be
 * filled before the dialog is shown. The filter does not narrow the list: a key press in it is
 * caught by the event filter and moves the current row to a matching name. Closing goes through
 * done(), which treats leaving with and without a choice differently.
 */
#include "academics/frm_busqueda_maestros.h"
#include "core/conexiones.h"
#include "platform/ui/guard.h"
#include <QKeyEvent>

Tf_busqueda_maestros* f_busqueda_maestros = nullptr;

namespace {
QStringList teacherSearchRow(const db::Query& q)
{
    const qint64 kind = q.field("tipo_empleado").integer();
    // The name begins with nombre, so the typed search matches first names before surnames. Type 2
    // reads MAESTRO, 1 Administrativo, and any other value, 0 included, TUTOR.
    return {q.field("id").str(),
            q.field("clave").str(),
            q.field("nombre").str() + QLatin1Char(' ') + q.field("ap_paterno").str() + QLatin1Char(' ')
                + q.field("ap_materno").str(),
            kind == 2   ? QStringLiteral("MAESTRO")
            : kind == 1 ? QStringLiteral("Administrativo")
                        : QStringLiteral("TUTOR"),
            q.field("honorarios").integer() == 1 ? QStringLiteral("SI") : QStringLiteral("NO"),
            q.field("status").integer() == 1 ? QStringLiteral("ACTIVO") : QStringLiteral("BAJA")};
}

ui::SearchDescriptor teacherSearchDescriptor()
{
    // The statement part below stays empty because listStatement() supplies the text.
    return {{"f_busqueda_maestros",
             QStringLiteral("Busqueda de Maestros"),
             QStringLiteral("Busqueda de Maestros"),
             true,
             {640, 420}},
            {ui::SearchFilter::Own, QStringLiteral("Descripción"), "tbusqueda", {}, true, "bsalir"},
            {"grid1",
             {{QString(), 0},
              {QStringLiteral("Clave"), 115},
              {QStringLiteral("Nombre"), 189},
              {QStringLiteral("Tipo"), 128},
              {QStringLiteral("Honorarios"), 99},
              {QStringLiteral("status"), 64}},
             0,
             false},
            {{}, {}, {}, {}, {}},
            teacherSearchRow,
            []() -> db::Query& { return dm->q1; }};
}
} // namespace

Tf_busqueda_maestros::Tf_busqueda_maestros(QWidget* parent) : ui::SearchDialog(teacherSearchDescriptor(), parent)
{
    tbusqueda->installEventFilter(this);
}

bool Tf_busqueda_maestros::eventFilter(QObject* o, QEvent* e)
{
    return ui::guarded(
        [&] {
            // Keys that carry no text, such as the arrows, do not start a search. The event goes
            // on to the base filter in either case.
            if (o == tbusqueda && e->type() == QEvent::KeyPress) {
                const QString t = static_cast<QKeyEvent*>(e)->text();
                if (t.size() == 1) tbusquedaKeyPress(t[0]);
            }
            return ui::SearchDialog::eventFilter(o, e);
        },
        true);
}

void Tf_busqueda_maestros::tbusquedaKeyPress(QChar key)
{
    const ushort k = key.unicode();
    // Control characters are not part of a name: Enter is 13, Backspace 8, Escape 27, Ctrl+E 5 and
    // Ctrl+X 24.
    if (k == 13 || k == 8 || k == 27 || k == 5 || k == 24) return;
    // The edit does not hold the new character yet, so it is appended here: with "AN" in the
    // field, typing "a" seeks "ANA".
    const QString sought = (tbusqueda->text() + key).toUpper().trimmed();
    // The first match from the top wins; without a match the current row stays where it is.
    for (int r = 1; r < grid1->rows(); ++r) {
        if (grid1->cell(2, r).trimmed().startsWith(sought)) {
            grid1->setRow(r);
            return;
        }
    }
}

void Tf_busqueda_maestros::done(int r)
{
    ui::guarded([&] {
        if (!choice) {
            // Left without a choice: the current row's id reads as empty.
            grid1->clearRows();
            grid1->setRows(2);
            grid1->setRow(1);
        }
        ui::SearchDialog::done(r);
    });
}
