/*
 * Checks core::menuWalk, which turns a user's stored caption rows into flags for the menu items,
 * by running it over one fixed menu and comparing what comes out enabled. Grados, Grupos and Nivel
 * occur twice in that menu, so the position of the previous match decides which twin a row means.
 * The order of the rows therefore counts as much as their text.
 */
#include "core/menu_walk.h"
#include "support/printers.h"
#include <gtest/gtest.h>

namespace {

// A menu in depth-first order, shaped like the main menu where captions repeat.
const std::vector<QString> kMenu = {
    "Catálogos",
    "Alumnos",
    "Personal",
    "Niveles",
    "Grados",
    "Grupos",
    "Operaciones",
    "Cobranza",
    "Conciliación Bancos",
    "Ahorro Escolar",
    "Conciliación",
    "Reportes",
    "Reportes Catálogos",
    "Nivel",
    "Grados",
    "Grupos",
    "Reportes SEP",
    "Alumnos ",
    "Nivel",
    "Sistema",
    "Cambio de unidad",
    "Salir",
};

// The index before the caption tells twins apart: 4:Grados comes before Reportes, 14:Grados after
// it. The output follows menu order, whatever the order of the rows.
QStringList enabledCaptions(const QStringList& rows)
{
    const auto on = core::menuWalk(kMenu, rows);
    QStringList out;
    for (size_t i = 0; i < kMenu.size(); ++i)
        if (on[i]) out << QString::number(i) + ":" + kMenu[i];
    return out;
}

TEST(MenuWalk, PrivilegeRowsEnableTheItemsTheWalkReaches)
{
    struct Case {
        const char* name;
        QStringList rows;
        QStringList enabled;
    };
    // In the second case Grupos is sought after the match at 12, so it lands on 15 and not on 5.
    // In the last case Sistema matches at 19, Catálogos is not found from 20 on, and Alumnos is
    // then sought from the top and found at 1.
    const Case cases[] = {
        {"rows in menu order enable exactly them",
         {"Catálogos", "Alumnos", "Niveles", "Sistema", "Cambio de unidad", "Salir"},
         {"0:Catálogos", "1:Alumnos", "3:Niveles", "19:Sistema", "20:Cambio de unidad", "21:Salir"}},
        {"a repeated caption goes to the next item after the previous match",
         {"Catálogos", "Alumnos", "Reportes", "Reportes Catálogos", "Grupos"},
         {"0:Catálogos", "1:Alumnos", "11:Reportes", "12:Reportes Catálogos", "15:Grupos"}},
        {"an unknown caption stops the walk; the next row starts from the top",
         {"Catálogos", "Caja Chica", "Niveles"},
         {"0:Catálogos", "3:Niveles"}},
        {"after a skipped row the first item with the caption is matched",
         {"Catálogos", "Caja Chica", "Grupos"},
         {"0:Catálogos", "5:Grupos"}},
        {"once the last row is used nothing more is enabled",
         {"Reportes", "Reportes Catálogos", "Grados"},
         {"11:Reportes", "12:Reportes Catálogos", "14:Grados"}},
        {"the trailing blank is part of the caption",
         {"Reportes", "Reportes SEP", "Alumnos"},
         {"11:Reportes", "16:Reportes SEP"}},
        {"with the blank it matches",
         {"Reportes", "Reportes SEP", "Alumnos "},
         {"11:Reportes", "16:Reportes SEP", "17:Alumnos "}},
        {"no rows, nothing enabled", {}, {}},
        {"rows out of order: each walk restarts after a miss",
         {"Sistema", "Catálogos", "Alumnos"},
         {"1:Alumnos", "19:Sistema"}},
    };
    for (const auto& c : cases) EXPECT_EQ(enabledCaptions(c.rows), c.enabled) << c.name;
}

} // namespace
