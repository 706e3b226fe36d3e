/*
 * Places the weekdays of one month of a school cycle on a fixed 25-cell grid. A list index goes
 * through monthAt to layOutMonth, which gets the calendar year from yearOfMonth, where the cycle
 * text is checked, and then gives each cell its date. The name lists are built once and shared by
 * reference.
 */
#include "academics/attendance_rules.h"
#include "platform/errors.h"
#include <stdexcept>

namespace academics::attendance {

const QStringList& months()
{
    static const QStringList m = {"Enero", "Febrero", "Marzo",      "Abril",   "Mayo",      "Junio",
                                  "Julio", "Agosto",  "Septiembre", "Octubre", "Noviembre", "Diciembre"};
    return m;
}

// The prompt takes index 0, so an item's index equals its month number; monthAt relies on this.
const QStringList& monthList()
{
    static const QStringList l = QStringList{"Seleccionar un mes"} + months();
    return l;
}

int numero_mes(const QString& name) { return months().indexOf(name) + 1; }

// Cell k sits at index k-1, as in MonthLayout::gridCells, so the order must not change.
const QStringList& columns()
{
    static const QStringList c = {"uno",        "dos",         "tres",       "cuatro",       "cinco",
                                  "seis",       "siete",       "ocho",       "nueve",        "diez",
                                  "once",       "doce",        "trece",      "catorce",      "quince",
                                  "diesciseis", "diescisiete", "diesciocho", "diescinueve",  "veinte",
                                  "veintiuno",  "veintidos",   "veintitres", "veinticuatro", "veinticinco"};
    return c;
}

namespace {

// Both years are checked whichever one is asked, so a half-broken cycle never places a month.
int anio(const QString& cycle, int since)
{
    // The length is tested first, which keeps cycle[4] within the text.
    bool ok = cycle.size() == 9 && cycle[4] == QLatin1Char('-');
    for (int i = 0; ok && i < 9; ++i) ok = i == 4 || cycle[i].isDigit();
    if (!ok)
        throw errors::Refused<>(
            QStringLiteral("El ciclo escolar \"%1\" no es válido: se espera como \"2014-2015\".").arg(cycle));
    return cycle.mid(since, 4).toInt();
}

// Qt's weekday (1 = Monday .. 7 = Sunday) in the screen's numbering (1 = Sunday .. 7 = Saturday).
int dia_semana(const QDate& d) { return d.dayOfWeek() % 7 + 1; }

} // namespace

int yearOfMonth(const QString& cycle, int mes)
{
    if (mes < 1 || mes > 12) throw std::invalid_argument("month out of range");
    // For "2014-2015", month 9 falls in 2014 and month 3 in 2015.
    return mes > 7 ? anio(cycle, 0) : anio(cycle, 5);
}

int MonthLayout::cells() const
{
    int n = 0;
    for (const QDate& d : gridCells) n += d.isValid() ? 1 : 0;
    return n;
}

MonthLayout layOutMonth(const QString& cycle, int mes)
{
    MonthLayout m;
    m.mes = mes;
    m.anio = yearOfMonth(cycle, mes);
    const QDate firstValue(m.anio, mes, 1);
    const QDate last(m.anio, mes, firstValue.daysInMonth());
    m.firstDay = dia_semana(firstValue);
    m.lastDay = dia_semana(last);
    // Week 1 starts on the Monday on or before a weekday 1st, or the Monday after a weekend 1st.
    const int dow = firstValue.dayOfWeek();
    // A 1st on Wednesday (3) goes back two days; on Saturday (6) it moves on two and on Sunday (7)
    // one. From that Monday, five weeks cover every weekday of even a 31-day month.
    const QDate monday = dow <= 5 ? firstValue.addDays(1 - dow) : firstValue.addDays(8 - dow);
    for (int k = 1; k <= kCells; ++k) {
        // Every five cells skip a weekend: cell 7 is 7 + 1 = 8 days after the first Monday, a
        // Tuesday.
        const QDate d = monday.addDays(7 * ((k - 1) / 5) + (k - 1) % 5);
        // Cells outside the month keep the default invalid date, which hasCell and cells() read as
        // no box.
        if (d >= firstValue && d <= last) m.gridCells[k - 1] = d;
    }
    return m;
}

std::optional<MonthLayout> monthAt(const QString& cycle, int index)
{
    // Index 0 returns before the cycle is looked at, so a malformed cycle throws only once a month
    // is chosen.
    if (index < 1 || index > 12) return std::nullopt;
    return layOutMonth(cycle, index);
}

} // namespace academics::attendance
