/*
 * Decides whether a slot may enter a timetable and whether a group's assignments may be saved.
 * Times are compared as HHMM numbers built from the hour and minutes texts. checkAdd chains the
 * remaining hours, the order of the times, checkTeacher and checkGroup, and the first notice found
 * ends the chain. hoursLeft and checkSave do the counting that closes a group. Nothing here keeps
 * state between calls except the constant list of days.
 */
#include "academics/timetable_rules.h"
#include <algorithm>

namespace academics::timetable {

const QStringList& days()
{
    static const QStringList d = {QStringLiteral("lunes"),  QStringLiteral("martes"),  QStringLiteral("miercoles"),
                                  QStringLiteral("jueves"), QStringLiteral("viernes"), QStringLiteral("sabado")};
    return d;
}

int dayPosition(const QString& tableName) { return int(days().indexOf(tableName)); }

int hhmm(const QString& hour, const QString& minutes) { return (hour + minutes).toInt(); }

namespace {
QString dos(int n) { return n < 10 && n >= 0 ? QStringLiteral("0") + QString::number(n) : QString::number(n); }
} // namespace

// "07", "50" and 50 minutes give 100, so one hour is carried and the answer is "08", "40". At most
// one hour is carried, so minutes plus duration must stay below 120.
Hour proposeExit(const QString& hour, const QString& minutes, int duration)
{
    int h = hour.toInt();
    int m = minutes.toInt() + duration;
    if (m >= 60) {
        m -= 60;
        h += 1;
    }
    return {dos(h), dos(m)};
}

// True when the first slot strictly encloses the second, starts inside it or ends inside it:
// 730-820 against 700-750 clashes because 700 < 730 < 750. Two identical slots give false, as do
// some pairs sharing one end, so callers must test equal entries and exits first.
bool clashes(int e, int s, int f, int d) { return (e < f && d < s) || (f < e && e < d) || (f < s && s < d); }

// Accented capitals stay as they are: "MIÉRCOLES" becomes "miÉrcoles".
QString lowercaseAz(const QString& s)
{
    QString r = s;
    for (QChar& c : r)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + 32);
    return r;
}

QString checkTeacher(const Slot& fresh, const std::vector<Slot>& currentWeek)
{
    // The pointers refer into currentWeek, which must stay unchanged while they are in use.
    std::vector<const Slot*> ofTheDay;
    for (const Slot& c : currentWeek)
        if (c.dia == fresh.dia) ofTheDay.push_back(&c);
    const auto cola = [](const Slot& c) {
        return lowercaseAz(c.dia) + QStringLiteral(", con la materia: ") + lowercaseAz(c.materia);
    };
    for (const Slot* c : ofTheDay)
        if (c->hora_entrada == fresh.hora_entrada && c->minutos_entrada == fresh.minutos_entrada)
            return QStringLiteral("El maestro ya tiene una asignatura con este horario de entrada el dia: ") + cola(*c);
    for (const Slot* c : ofTheDay)
        if (c->hora_salida == fresh.hora_salida && c->minutos_salida == fresh.minutos_salida)
            return QStringLiteral("El maestro ya tiene una asignatura con este horario de salida el dia: ") + cola(*c);
    for (const Slot* c : ofTheDay)
        if (clashes(fresh.entrada(), fresh.salida(), c->entrada(), c->salida()))
            return QStringLiteral("El maestro esta ocupado este horario con otro grupo.");
    return {};
}

// Does not look at dia, so the caller must pass only the slots of the target day. Entries and
// exits are compared as texts: "7" and "07" would not be equal.
QString checkGroup(const Slot& fresh, const std::vector<Slot>& day)
{
    for (const Slot& c : day)
        if (c.hora_entrada == fresh.hora_entrada && c.minutos_entrada == fresh.minutos_entrada)
            return QStringLiteral("Ya existe ese horario de entrada.");
    for (const Slot& c : day)
        if (c.hora_salida == fresh.hora_salida && c.minutos_salida == fresh.minutos_salida)
            return QStringLiteral("Ya existe ese horario de salida.");
    for (const Slot& c : day)
        if (clashes(fresh.entrada(), fresh.salida(), c.entrada(), c.salida()))
            return QStringLiteral("Esta ocupado este horario.");
    return {};
}

QString checkAdd(int remaining, const Slot& fresh, const std::vector<Slot>& currentWeek, const std::vector<Slot>& day)
{
    if (remaining <= 0) return QStringLiteral("Todas las horas ya fueron asignadas.");
    if (fresh.salida() <= fresh.entrada()) return QStringLiteral("La hora de salida debe ser mayor a la de entrada.");
    QString m = checkTeacher(fresh, currentWeek);
    if (m.isEmpty()) m = checkGroup(fresh, day);
    return m;
}

bool validHours(const QString& hours)
{
    if (hours.isEmpty()) return false;
    if (!std::all_of(hours.begin(), hours.end(),
                     [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }))
        return false;
    // A text of digits can still be too large for an int; toInt then clears ok and the hours are
    // refused.
    bool ok = false;
    hours.toInt(&ok);
    return ok;
}

int wholeHours(const QString& hours)
{
    const QString t = hours.trimmed();
    return validHours(t) ? t.toInt() : 0;
}

// With "5" hours and three matching cells 2 remain; with six cells the result is -1, which
// checkSave refuses.
int hoursLeft(const Assignment& a, const std::vector<Slot>& cells)
{
    const auto n = std::count_if(cells.begin(), cells.end(), [&a](const Slot& c) {
        return c.id_maestro == a.id_maestro && c.id_materia == a.id_materia;
    });
    return wholeHours(a.horas) - int(n);
}

QString checkSave(const std::vector<Assignment>& assignments)
{
    for (const Assignment& a : assignments) {
        // An assignment whose hours count as 0 is not asked for slots, yet a slot placed for it
        // makes the balance negative and the next test stops it.
        if (wholeHours(a.horas) != 0 && a.hoursLeft > 0)
            return QStringLiteral("Faltan horas por asignar de la materia ") + a.asignatura;
        if (a.hoursLeft < 0)
            return QStringLiteral("Una asignatura tiene horas en contra. Actualice las horas que ya estan divididas.");
    }
    return {};
}

} // namespace academics::timetable
