// The event log page: the student's events, by type or by dates.
#include "core/conexiones.h"
#include "platform/ui/builders.h"
#include "platform/ui/grid.h"
#include "platform/ui/modal.h"
#include "students/event_log.h"
#include "students/frm_alumnos.h"
#include "students/frm_alumnos_comun.h"
#include "students/frm_bitacora_de_eventos.h"
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <vector>

// Lists the events of the student in matricula_alumno in a grid, narrowed by type or by a date
// range but not by both at once. llenabitacora, ComboeventoChange and consultabitacorafechas each
// build a Filter and hand it to showEvents, which reads the rows and fills the grid. The last two
// first reset the other one's controls with signals blocked, so the filter on screen matches the
// query that ran. Row 0 of the grid is the header, and at least one body row stays below it even
// when there are no events.
void Tf_alumnos::buildEventLog(QWidget* w)
{
    auto* v = new QVBoxLayout(w);
    auto* filters = new QHBoxLayout;
    v->addLayout(filters);
    Comboevento =
        ui::comboBox(w, "Comboevento", QStringList{QStringLiteral("TODOS")} + students::events::eventTypes(), -1);
    ui::pickOnly(Comboevento);
    filters->addWidget(new QLabel(QStringLiteral("Evento"), w));
    filters->addWidget(Comboevento);
    filters->addSpacing(20);
    filters->addWidget(new QLabel(QStringLiteral("Fecha del evento:"), w));
    datedesde = ui::dateEdit(w, "datedesde");
    Datehasta = ui::dateEdit(w, "Datehasta");
    filters->addWidget(new QLabel(QStringLiteral("Desde"), w));
    filters->addWidget(datedesde);
    filters->addWidget(new QLabel(QStringLiteral("Hasta"), w));
    filters->addWidget(Datehasta);
    filters->addStretch();
    AdvSmoothButton1 = ui::button(w, "AdvSmoothButton1", QStringLiteral("Añadir Evento"));
    filters->addWidget(AdvSmoothButton1);
    gbitacora = new ui::Grid(w);
    gbitacora->setObjectName(QStringLiteral("gbitacora"));
    gbitacora->setCols(8);
    gbitacora->setHeaders({QString(), QStringLiteral("Fecha de Registro"), QStringLiteral("Evento"),
                           QStringLiteral("Fecha en que sucedió"), QStringLiteral("Detalle del evento"),
                           QStringLiteral("Persona que reportó"), QStringLiteral("Area que reportó"),
                           QStringLiteral("Asignatura")});
    const int widths[] = {0, 115, 140, 150, 220, 170, 120, 200};
    for (int c = 0; c < 8; ++c) gbitacora->setColWidth(c, widths[c]);
    gbitacora->hideCol(0);
    // The header plus one blank body row, the same shape limpiatab5 restores.
    gbitacora->setRows(2);
    v->addWidget(gbitacora, 1);
}

void Tf_alumnos::limpiatab5()
{
    const students::student_form::StudentsLock b(this);
    {
        const ui::Grid::Batch batch(*gbitacora);
        gbitacora->setRows(2);
        for (int c = 0; c < 8; ++c) gbitacora->setCell(c, 1, QString());
    }
    Comboevento->setCurrentIndex(-1);
    datedesde->setDate(QDate::currentDate());
    Datehasta->setDate(QDate::currentDate());
}

// The events are read in full before the grid is touched, so if the read throws, the earlier rows
// are still on screen.
void Tf_alumnos::showEvents(const students::events::Filter& f)
{
    const std::vector<students::events::Row> entries = students::events::list(dm->q3, matricula_alumno, f);
    const ui::Grid::Batch batch(*gbitacora);
    // One header row plus the events, with a minimum of one body row: no events gives 1 + 1 = 2
    // rows, five events give 1 + 5 = 6.
    gbitacora->setRows(1 + std::max<int>(1, int(entries.size())));
    // Matters when the list is empty: the loop below then writes nothing, and this blanks the one
    // body row.
    for (int c = 0; c < 8; ++c) gbitacora->setCell(c, 1, QString());
    int r = 1;
    for (const students::events::Row& e : entries) {
        // The order must match the headers set in buildEventLog; the blank first value belongs to
        // hidden column 0.
        const QString gridCells[] = {QString(), e.fecha_registro,  e.tipo_evento, e.fecha_sucedio,
                                     e.evento,  e.persona_reporta, e.area,        e.asignatura};
        for (int c = 0; c < 8; ++c) gbitacora->setCell(c, r, gridCells[c]);
        ++r;
    }
}

void Tf_alumnos::llenabitacora()
{
    {
        // Blocking keeps the reset from starting a query through a slot connected to the list,
        // ahead of the one below.
        const QSignalBlocker b(Comboevento);
        Comboevento->setCurrentIndex(-1);
    }
    showEvents(students::events::Filter{});
}

void Tf_alumnos::ComboeventoChange()
{
    {
        const QSignalBlocker b1(datedesde), b2(Datehasta);
        datedesde->setDate(QDate::currentDate());
        Datehasta->setDate(QDate::currentDate());
    }
    students::events::Filter f;
    if (Comboevento->currentText() != QLatin1String("TODOS")) f.tipo = Comboevento->currentText();
    showEvents(f);
}

void Tf_alumnos::consultabitacorafechas()
{
    {
        const QSignalBlocker b(Comboevento);
        Comboevento->setCurrentIndex(-1);
    }
    students::events::Filter f;
    // The pair is ordered from, then to. The type stays unset, so events of every type in the
    // range qualify.
    f.dates = std::pair{datedesde->date(), Datehasta->date()};
    showEvents(f);
}

void Tf_alumnos::AdvSmoothButton1Click() { ui::showModal(*f_bitacora_de_eventos); }
