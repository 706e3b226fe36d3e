/*
 * Lays out a month of a school cycle as weeks of five cells, Monday to Friday. elige filters the
 * list index, acomoda finds the calendar year through anio_del_mes and fills the cells, and a cell
 * outside the month keeps an invalid date. casillas counts the valid ones.
 */
#include "academics/reglas_asistencia.h"
#include "platform/errors.h"
#include <stdexcept>

namespace academics::asistencia {

const QStringList& meses()
{
    static const QStringList m = {"Enero", "Febrero", "Marzo", "Abril", "Mayo", "Junio", "Julio",
                                  "Agosto", "Septiembre", "Octubre", "Noviembre", "Diciembre"};
    return m;
}

const QStringList& lista_meses()
{
    // The prompt takes index 0, so each month's index in this list equals its number, as elige
    // expects.
    static const QStringList l = QStringList{"Seleccionar un mes"} + meses();
    return l;
}

int numero_mes(const QString& nombre)
{
    // An unknown name gives indexOf -1 and so 0; "Enero" gives 1.
    return meses().indexOf(nombre) + 1;
}

const QStringList& columnas()
{
    static const QStringList c = {"uno", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve",
                                  "diez", "once", "doce", "trece", "catorce", "quince", "diesciseis",
                                  "diescisiete", "diesciocho", "diescinueve", "veinte", "veintiuno",
                                  "veintidos", "veintitres", "veinticuatro", "veinticinco"};
    return c;
}

namespace {

// Both years are checked whichever one is asked, so a half-broken cycle never places a month.
int anio(const QString& ciclo, int desde)
{
    bool ok = ciclo.size() == 9 && ciclo[4] == QLatin1Char('-');
    for (int i = 0; ok && i < 9; ++i)
        ok = i == 4 || ciclo[i].isDigit();
    if (!ok)
        throw errors::Refused<>(
            QStringLiteral("El ciclo escolar \"%1\" no es válido: se espera como \"2014-2015\".").arg(ciclo));
    return ciclo.mid(desde, 4).toInt();
}

// Qt's weekday (1 = Monday .. 7 = Sunday) in the screen's numbering (1 = Sunday .. 7 = Saturday).
int dia_semana(const QDate& d)
{
    // Sunday: 7 % 7 + 1 = 1. Monday: 1 % 7 + 1 = 2. Saturday: 6 % 7 + 1 = 7.
    return d.dayOfWeek() % 7 + 1;
}

} // namespace

int anio_del_mes(const QString& ciclo, int mes)
{
    if (mes < 1 || mes > 12)
        throw std::invalid_argument("month out of range");
    // The cycle turns in August: in "2014-2015", month 8 falls in 2014 and month 7 in 2015.
    return mes > 7 ? anio(ciclo, 0) : anio(ciclo, 5);
}

int Mes::casillas() const
{
    int n = 0;
    for (const QDate& d : celdas)
        n += d.isValid() ? 1 : 0;
    return n;
}

Mes acomoda(const QString& ciclo, int mes)
{
    Mes m;
    m.mes = mes;
    m.anio = anio_del_mes(ciclo, mes);
    const QDate primero(m.anio, mes, 1);
    const QDate ultimo(m.anio, mes, primero.daysInMonth());
    m.dia_primero = dia_semana(primero);
    m.dia_ultimo = dia_semana(ultimo);
    // Week 1 starts on the Monday on or before a weekday 1st, or the Monday after a weekend 1st.
    const int dow = primero.dayOfWeek();
    // August 2014 starts on a Friday (5), so the grid starts 4 days earlier, on 28 July, and the
    // 1st lands in cell 5. November 2014 starts on a Saturday (6), so it starts 2 days later, on
    // the 3rd.
    const QDate lunes = dow <= 5 ? primero.addDays(1 - dow) : primero.addDays(8 - dow);
    for (int k = 1; k <= kCeldas; ++k) {
        // Every fifth cell skips the weekend: k = 5 is 4 days after the first Monday, k = 6 is 7
        // days after it.
        const QDate d = lunes.addDays(7 * ((k - 1) / 5) + (k - 1) % 5);
        if (d >= primero && d <= ultimo)
            m.celdas[k - 1] = d;
    }
    return m;
}

std::optional<Mes> elige(const QString& ciclo, int indice)
{
    if (indice < 1 || indice > 12)
        return std::nullopt;
    return acomoda(ciclo, indice);
}

} // namespace academics::asistencia
