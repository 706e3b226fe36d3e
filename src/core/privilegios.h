#pragma once
// Menu privileges and catalogue rights of one user, read and replaced as a whole.
#include "platform/db/connection.h"
#include <QString>
#include <QStringList>
#include <vector>

struct DerechosCatalogo {
    bool nuevo = false, editar = false, eliminar = false;
};

// Which menu-table entries (menu_principal_items() order) the stored rows tick,
// by the main window's own walk; separators never.
std::vector<bool> privilegios_marcados(const QStringList& filas);

// The user's privilege rows in stored order.
QStringList lee_privilegios(db::Connection& c, int idUsuario);

// Replaces the user's privilege rows (captions in display order) and rights
// row in one transaction: a failure leaves the former ones whole.
void guarda_privilegios(db::Connection& c, int idUsuario, const QStringList& captions, const DerechosCatalogo& d);
