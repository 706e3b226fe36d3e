/*
 * Holds the rules for building a weekly class timetable: how hours are compared, when two slots
 * clash, and how many hours of a subject remain to be placed. prueba_agregar is the gate for a new
 * slot and runs the teacher's test before the group's. faltantes counts what is left, and
 * revisa_guardado judges the whole list before a save. Nothing here touches a database, and the
 * tests return a message for the user, empty when the slot or list is accepted.
 */
#include "academics/reglas_horario.h"
#include <algorithm>

namespace academics::horario {

const QStringList& dias()
{
    static const QStringList d = {QStringLiteral("lunes"), QStringLiteral("martes"), QStringLiteral("miercoles"),
                                  QStringLiteral("jueves"), QStringLiteral("viernes"), QStringLiteral("sabado")};
    return d;
}

// Counts from 0 for lunes to 5 for sabado, and gives -1 for any other text. The match is case
// sensitive.
int posicion_dia(const QString& nombre_tab) { return int(dias().indexOf(nombre_tab)); }

QString dia_impreso(const QString& nombre_tab)
{
    const int i = posicion_dia(nombre_tab);
    if (i < 0) return {};
    QString s = dias()[i];
    s[0] = s[0].toUpper();
    return s;
}

// Joins the digits, so "07" and "30" give 730. Minutes must have two digits for the results to
// sort by time, and a difference between two of them is not a number of minutes.
int hhmm(const QString& hora, const QString& minutos) { return (hora + minutos).toInt(); }

namespace {
QString dos(int n) { return n < 10 && n >= 0 ? QStringLiteral("0") + QString::number(n) : QString::number(n); }
} // namespace

Hora propone_salida(const QString& hora, const QString& minutos, int duracion)
{
    int h = hora.toInt();
    int m = minutos.toInt() + duracion;
    // Carries one hour at most, so minutes plus duration must stay below 120. From "07", "30" and
    // 50 the sum is 80, which gives "08", "20".
    if (m >= 60) {
        m -= 60;
        h += 1;
    }
    return {dos(h), dos(m)};
}

// Compares the slot e to s with the slot f to d, using strict signs so that slots that only touch
// do not clash: 800 to 850 and 850 to 940 give false. Two identical slots also give false, which
// is why the callers test equal entries and equal exits first.
bool choca(int e, int s, int f, int d) { return (e < f && d < s) || (f < e && e < d) || (f < s && s < d); }

QString minusculas_az(const QString& s)
{
    QString r = s;
    // Only A to Z change, by adding 32 to the code; accented letters and Ñ stay as they are.
    for (QChar& c : r)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + 32);
    return r;
}

QString prueba_maestro(const Casilla& nueva, const std::vector<Casilla>& semana)
{
    // Pointers into semana, used only within this call. Each test then passes over the whole day,
    // so an equal entry is reported ahead of an overlap with an earlier slot.
    std::vector<const Casilla*> delDia;
    for (const Casilla& c : semana)
        if (c.dia == nueva.dia) delDia.push_back(&c);
    const auto cola = [](const Casilla& c) {
        return minusculas_az(c.dia) + QStringLiteral(", con la materia: ") + minusculas_az(c.materia);
    };
    for (const Casilla* c : delDia)
        if (c->hora_entrada == nueva.hora_entrada && c->minutos_entrada == nueva.minutos_entrada)
            return QStringLiteral("El maestro ya tiene una asignatura con este horario de entrada el dia: ") + cola(*c);
    for (const Casilla* c : delDia)
        if (c->hora_salida == nueva.hora_salida && c->minutos_salida == nueva.minutos_salida)
            return QStringLiteral("El maestro ya tiene una asignatura con este horario de salida el dia: ") + cola(*c);
    for (const Casilla* c : delDia)
        if (choca(nueva.entrada(), nueva.salida(), c->entrada(), c->salida()))
            return QStringLiteral("El maestro esta ocupado este horario con otro grupo.");
    return {};
}

// Does not filter by day, so the caller must pass the slots of one day only.
QString prueba_grupo(const Casilla& nueva, const std::vector<Casilla>& dia)
{
    for (const Casilla& c : dia)
        if (c.hora_entrada == nueva.hora_entrada && c.minutos_entrada == nueva.minutos_entrada)
            return QStringLiteral("Ya existe ese horario de entrada.");
    for (const Casilla& c : dia)
        if (c.hora_salida == nueva.hora_salida && c.minutos_salida == nueva.minutos_salida)
            return QStringLiteral("Ya existe ese horario de salida.");
    for (const Casilla& c : dia)
        if (choca(nueva.entrada(), nueva.salida(), c.entrada(), c.salida()))
            return QStringLiteral("Esta ocupado este horario.");
    return {};
}

QString prueba_agregar(int faltan, const Casilla& nueva, const std::vector<Casilla>& semana,
                       const std::vector<Casilla>& dia)
{
    if (faltan <= 0) return QStringLiteral("Todas las horas ya fueron asignadas.");
    // An exit equal to the entry is refused as well. choca relies on each slot ending after it
    // starts.
    if (nueva.salida() <= nueva.entrada()) return QStringLiteral("La hora de salida debe ser mayor a la de entrada.");
    QString m = prueba_maestro(nueva, semana);
    if (m.isEmpty()) m = prueba_grupo(nueva, dia);
    return m;
}

bool horas_validas(const QString& horas)
{
    if (horas.isEmpty()) return false;
    if (!std::all_of(horas.begin(), horas.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }))
        return false;
    // Digits alone are not enough: a number too large for int makes toInt fail, and it is refused
    // here.
    bool ok = false;
    horas.toInt(&ok);
    return ok;
}

int horas_enteras(const QString& horas)
{
    const QString t = horas.trimmed();
    return horas_validas(t) ? t.toInt() : 0;
}

int faltantes(const Asignacion& a, const std::vector<Casilla>& casillas)
{
    // Each slot counts as one hour, whatever its length. With horas "5" and three matching slots
    // the result is 2; with six it is -1, meaning too many were placed.
    const auto n = std::count_if(casillas.begin(), casillas.end(), [&a](const Casilla& c) {
        return c.id_maestro == a.id_maestro && c.id_materia == a.id_materia;
    });
    return horas_enteras(a.horas) - int(n);
}

QString revisa_guardado(const std::vector<Asignacion>& asignaciones)
{
    for (const Asignacion& a : asignaciones) {
        // Reads the stored faltantes, so it must be up to date before this call. The first subject
        // in the list that fails gives the message.
        if (horas_enteras(a.horas) != 0 && a.faltantes > 0)
            return QStringLiteral("Faltan horas por asignar de la materia ") + a.asignatura;
        if (a.faltantes < 0)
            return QStringLiteral("Una asignatura tiene horas en contra. Actualice las horas que ya estan divididas.");
    }
    return {};
}

} // namespace academics::horario
