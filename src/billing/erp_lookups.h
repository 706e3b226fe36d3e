#pragma once
// Look-ups in the ERP (read only). A look-up that finds nothing answers with a
// fixed value instead of an error: empty text for ids and names, "0" for stock,
// "0.00" for prices, 0 for tax rates. ERP failures throw erp::Error. `today` is
// the workstation's current date unless a caller gives another.
#include "platform/erp/database.h"
#include "platform/money.h"
#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace billing {

bool EsJuego(erp::Database& erp, qint64 article);
// Units in stock of the article (id as text) in the warehouse at `today`, only an
// article with a line and positive stock; "0" otherwise.
QString ExistenciaArticulo(erp::Database& erp, const QString& article, const QString& warehouse,
                           const QDate& today = QDate::currentDate());
QString IdArticuloPorNombre(erp::Database& erp, const QString& name);
QString IdArticuloPorClave(erp::Database& erp, const QString& code);
// One key per component of the kit: the key its JUEGOS_DET row names, else
// the component's first key. A kit without components gives an empty list.
QStringList ComponentesJuego(erp::Database& erp, qint64 set);
QString NombreArticulo(erp::Database& erp, qint64 article);
double ImpuestoArticulo(erp::Database& erp, const QString& code);
QString PrecioArticulo(erp::Database& erp, qint64 article, const QDate& today = QDate::currentDate());

// The dialogs and the stock screen, on the data module's connection.
// The chosen key, or `code` when the search is left without a choice.
QString BuscaArticuloClave(const QString& code);
// The chosen key, or empty text.
QString BuscaArticulo();
void AbreConsultaInventario(const QString& warehouse);

// One row of the stock list.
struct InventoryRow {
    QString clave;
    QString nombre;
    QString stock; // whole units; empty when the ERP holds no stock row
    QString textLine;
    platform::Money priceWithVat; // unit price with its tax, to the cent
};

// The stock list in one statement: every key with its article, line, stock,
// price and tax; `inStockOnly`: stock > 0; a non-empty `textLine`: that line
// only. Ordered by line name, then article name.
std::vector<InventoryRow> inventoryQuery(erp::Database& erp, const QString& warehouse, bool inStockOnly,
                                         const QString& textLine, const QDate& today = QDate::currentDate());
// Unit price (decimal text) with a tax rate in percent, rounded to the cent.
platform::Money priceWithTax(const QString& price, double tax);

} // namespace billing
