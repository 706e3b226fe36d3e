#pragma once
// Menu privileges and catalogue rights of one user, read and replaced as a whole.
#include "platform/db/connection.h"
#include <QString>
#include <QStringList>
#include <vector>

namespace core {

struct CatalogueRights {
    bool nuevo = false, editar = false, eliminar = false;
};

// Which menu-table entries (mainMenuItems() order) the stored rows tick,
// by the main window's own walk; separators never.
std::vector<bool> markedRights(const QStringList& storedCaptions);

// The tree's ticks (one flag per menu-table entry) after the item `index`
// is ticked or unticked: ticking ticks its submenus too; the result is always
// a state that the main window's walk over the stored rows enables exactly,
// so an item the walk cannot tell apart from a twin ticks and unticks with it.
std::vector<bool> markRight(const std::vector<bool>& before, size_t index, bool check);

// The user's privilege rows in stored order.
QStringList readRights(db::Connection& c, int userId);

// Replaces the user's privilege rows (captions in display order) and rights
// row in one transaction: a failure leaves the former ones whole.
void saveRights(db::Connection& c, int userId, const QStringList& captions, const CatalogueRights& d);

} // namespace core
