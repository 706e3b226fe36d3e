/*
 * Holds the main menu as one table in menu order, built on the first call and shared afterwards.
 */
#include "core/menu_principal_items.h"

const std::vector<MenuEntry>& menu_principal_items()
{
    static const std::vector<MenuEntry> items = {
        {0, QStringLiteral("Sistema"), {}},
        {1, QStringLiteral("Cambio de unidad"), {}, false, false, QStringLiteral("cambiodeunidad1")},
        {0, QStringLiteral("Salir"), {}, false, false, QStringLiteral("Salir1")},
    };
    return items;
}
