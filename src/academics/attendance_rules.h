#pragma once
// The monthly attendance layout, without widgets or database: which calendar
// year a month of the school cycle falls in, and which of the 25 cells (five
// Monday-to-Friday weeks) stand for days of that month.
#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace academics::attendance {

constexpr int kCells = 25;

// "Enero" .. "Diciembre".
const QStringList& months();
// "Seleccionar un mes" followed by monthList(): the month list's items.
const QStringList& monthList();
// 1..12 for a month name of monthList(); 0 for any other text.
int numero_mes(const QString& name);
// The 25 mark columns of asistencia_mes in cell order ("uno" .. "veinticinco").
const QStringList& columns();

// Year of month `mes` (1..12) within a cycle "AAAA-BBBB": August to December
// take the first year, January to July the second. An empty or malformed
// cycle throws std::runtime_error with a message fit for the user.
int yearOfMonth(const QString& cycle, int mes);

// One month laid into the 25 cells.
struct MonthLayout {
    int mes = 0; // 1..12
    int anio = 0;
    int firstDay = 0;                    // weekday of the 1st, 1 = Sunday .. 7 = Saturday
    int lastDay = 0;                     // weekday of the last day, same numbering
    std::array<QDate, kCells> gridCells; // cell k (1..25) at index k-1; invalid = no box
    bool hasCell(int k) const { return k >= 1 && k <= kCells && gridCells[k - 1].isValid(); }
    int cells() const; // how many cells have a box
};

// Lays month `mes` (1..12) of the cycle; throws as yearOfMonth.
MonthLayout layOutMonth(const QString& cycle, int mes);
// The month list's entry at `index` (0 = "Seleccionar un mes" -> no month).
std::optional<MonthLayout> monthAt(const QString& cycle, int index);

} // namespace academics::attendance
