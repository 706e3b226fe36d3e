/*
 * Runs parameterised SELECTs on the ERP's Firebird tables and turns the answers into keys, names,
 * stock, prices and tax rates. The single-value look-ups go through firstValue and each puts its
 * own fallback in place of a missing row or NULL, while the kit and stock lists read whole row
 * sets. The dialog functions use global form objects instead of a connection parameter, so those
 * forms must exist before the call.
 */
#include "billing/erp_lookups.h"
#include "billing/dmm.h"
#include "billing/frm_consulta_inv.h"
#include "billing/frm_inv_cons_clave.h"
#include "platform/ui/modal.h"
#include <cmath>

namespace {

// Start of every stock period.
const QDate kStockStart(2000, 1, 1);

// The first row's first column, or std::nullopt without a row or with NULL.
std::optional<QString> firstValue(erp::Database& erp, const QString& sql, const std::vector<erp::Value>& v)
{
    QStringList cols;
    std::vector<std::vector<std::optional<QString>>> rows;
    erp.run(sql, v, &cols, &rows);
    if (rows.empty()) return std::nullopt;
    return rows.front().front();
}

} // namespace

namespace billing {

bool EsJuego(erp::Database& erp, qint64 article)
{
    const auto v = firstValue(erp, QStringLiteral("SELECT ES_JUEGO FROM ARTICULOS WHERE ARTICULO_ID = ?"), {article});
    // Trimming lets a blank-padded flag match; no row or NULL counts as not a kit.
    return v && v->trimmed() == QLatin1String("S");
}

QString ExistenciaArticulo(erp::Database& erp, const QString& article, const QString& warehouse, const QDate& today)
{
    bool ok = false;
    // Empty or non-numeric text fails here, so the empty id IdArticuloPorNombre gives for an
    // unknown name ends as "0" without a query.
    const qint64 id = article.trimmed().toLongLong(&ok);
    if (!ok) return QStringLiteral("0"); // an article the ERP does not hold
    // The procedure's parameters bind by position: article, warehouse, first day and last day of
    // the period.
    const auto v = firstValue(erp,
                              QStringLiteral("SELECT e.INV_FIN_UNID FROM ORSP_IN_AUX_ART(?, ?, ?, ?, 'N', 'N') e "
                                             "JOIN ARTICULOS a ON a.ARTICULO_ID = e.ARTICULO_ID "
                                             "JOIN LINEAS_ARTICULOS l ON l.LINEA_ARTICULO_ID = a.LINEA_ARTICULO_ID "
                                             "WHERE e.INV_FIN_UNID > 0 ORDER BY l.NOMBRE, a.NOMBRE"),
                              {id, warehouse, kStockStart, today});
    return v ? *v : QStringLiteral("0");
}

QString IdArticuloPorNombre(erp::Database& erp, const QString& name)
{
    return firstValue(erp, QStringLiteral("SELECT ARTICULO_ID FROM ARTICULOS WHERE NOMBRE = ?"), {name})
        .value_or(QString());
}

QString IdArticuloPorClave(erp::Database& erp, const QString& code)
{
    return firstValue(
               erp,
               QStringLiteral(
                   "SELECT a.ARTICULO_ID FROM ARTICULOS a JOIN CLAVES_ARTICULOS c ON c.ARTICULO_ID = a.ARTICULO_ID "
                   "WHERE c.CLAVE_ARTICULO = ?"),
               {code})
        .value_or(QString());
}

QStringList ComponentesJuego(erp::Database& erp, qint64 set)
{
    QStringList cols;
    std::vector<std::vector<std::optional<QString>>> rows;
    // The first subquery accepts the row's key only if it belongs to the component itself;
    // otherwise COALESCE takes the component's key with the lowest CLAVE_ARTICULO_ID.
    erp.run(
        QStringLiteral(
            "SELECT COALESCE((SELECT c.CLAVE_ARTICULO FROM CLAVES_ARTICULOS c "
            "                 WHERE c.CLAVE_ARTICULO_ID = j.CLAVE_ARTICULO_ID AND c.ARTICULO_ID = j.COMPONENTE_ID), "
            "                (SELECT FIRST 1 c.CLAVE_ARTICULO FROM CLAVES_ARTICULOS c "
            "                 WHERE c.ARTICULO_ID = j.COMPONENTE_ID ORDER BY c.CLAVE_ARTICULO_ID)) "
            "FROM JUEGOS_DET j WHERE j.ARTICULO_ID = ?"),
        {set}, &cols, &rows);
    QStringList keys;
    // A component without any key comes back as NULL and is skipped, so the list can be shorter
    // than the kit.
    for (const auto& r : rows)
        if (r.front()) keys << *r.front();
    return keys;
}

QString NombreArticulo(erp::Database& erp, qint64 article)
{
    return firstValue(erp, QStringLiteral("SELECT NOMBRE FROM ARTICULOS WHERE ARTICULO_ID = ?"), {article})
        .value_or(QString());
}

double ImpuestoArticulo(erp::Database& erp, const QString& code)
{
    // The price table gives no column but still filters: an article with a tax and no price row
    // yields 0. FIRST 1 cuts the repeats that several price rows would cause.
    const auto v = firstValue(erp,
                              QStringLiteral("SELECT FIRST 1 i.PCTJE_IMPUESTO FROM CLAVES_ARTICULOS c "
                                             "JOIN PRECIOS_ARTICULOS p ON p.ARTICULO_ID = c.ARTICULO_ID "
                                             "JOIN IMPUESTOS_ARTICULOS ia ON ia.ARTICULO_ID = c.ARTICULO_ID "
                                             "JOIN IMPUESTOS i ON i.IMPUESTO_ID = ia.IMPUESTO_ID "
                                             "WHERE c.CLAVE_ARTICULO = ?"),
                              {code});
    return v ? v->toDouble() : 0.0;
}

QString PrecioArticulo(erp::Database& erp, qint64 article, const QDate& today)
{
    const auto v = firstValue(erp, QStringLiteral("SELECT FIRST 1 PRECIO_UNITARIO FROM GET_PRECIO_ART(?, 1, 1, ?, 42)"),
                              {article, today});
    return v ? *v : QStringLiteral("0.00");
}

QString BuscaArticuloClave(const QString& code)
{
    // InvClavArt carries the key both ways: it is set before the dialog opens and read once
    // showModal returns, so a dialog that leaves it untouched hands back `code`.
    FrmInvConsClave->InvClavArt = code;
    ui::showModal(*FrmInvConsClave);
    return FrmInvConsClave->InvClavArt;
}

QString BuscaArticulo() { return BuscaArticuloClave(QString()); }

void AbreConsultaInventario(const QString& warehouse)
{
    FRMConsultaInv->Edit1->setText(warehouse);
    ui::showModal(*FRMConsultaInv);
}

platform::Money priceWithTax(const QString& price, double tax)
{
    const platform::Money p = platform::Money::parseOr0(price);
    // The rate goes in as hundredths of a percent, and llround keeps a binary fraction just below
    // the whole number from losing one. For "99.99" at 16, the rate is 1600, the tax 15.9984
    // rounds to 16.00 and the result is 115.99.
    return p + p.percentHundredths(std::llround(tax * 100));
}

std::vector<InventoryRow> inventoryQuery(erp::Database& erp, const QString& warehouse, bool inStockOnly,
                                         const QString& textLine, const QDate& today)
{
    // Price and tax are subqueries with FIRST 1 so that they cannot multiply the rows; an article
    // with several keys still appears once per key. The LEFT JOIN keeps articles without a stock
    // row, whereas the inner join on lines drops those without a line.
    QString sql = QStringLiteral(
        "SELECT c.CLAVE_ARTICULO, a.NOMBRE, e.INV_FIN_UNID, l.NOMBRE AS LINEA, "
        "  (SELECT FIRST 1 p.PRECIO_UNITARIO FROM GET_PRECIO_ART(a.ARTICULO_ID, 1, 1, ?, 42) p) AS PRECIO, "
        "  (SELECT FIRST 1 i.PCTJE_IMPUESTO FROM PRECIOS_ARTICULOS pa "
        "     JOIN IMPUESTOS_ARTICULOS ia ON ia.ARTICULO_ID = pa.ARTICULO_ID "
        "     JOIN IMPUESTOS i ON i.IMPUESTO_ID = ia.IMPUESTO_ID "
        "     WHERE pa.ARTICULO_ID = a.ARTICULO_ID) AS IVA "
        "FROM CLAVES_ARTICULOS c "
        "JOIN ARTICULOS a ON a.ARTICULO_ID = c.ARTICULO_ID "
        "JOIN LINEAS_ARTICULOS l ON l.LINEA_ARTICULO_ID = a.LINEA_ARTICULO_ID "
        "LEFT JOIN ORSP_IN_AUX_ART(a.ARTICULO_ID, ?, ?, ?, 'N', 'N') e ON e.ARTICULO_ID = a.ARTICULO_ID ");
    // Values bind in the order the question marks stand in the text: the price date in the SELECT
    // list, then warehouse, period start and period end in the join. The line filter comes later
    // in the WHERE, so its value must be appended last.
    std::vector<erp::Value> v{today, warehouse, kStockStart, today};
    QStringList cond;
    // This also drops articles without a stock row, because a comparison with NULL is not true.
    if (inStockOnly) cond << QStringLiteral("e.INV_FIN_UNID > 0");
    if (!textLine.isEmpty()) {
        cond << QStringLiteral("l.NOMBRE = ?");
        v.emplace_back(textLine);
    }
    // With both filters this gives "WHERE e.INV_FIN_UNID > 0 AND l.NOMBRE = ? "; the trailing
    // blank separates it from ORDER BY.
    if (!cond.isEmpty()) sql += QStringLiteral("WHERE ") + cond.join(QStringLiteral(" AND ")) + QLatin1Char(' ');
    sql += QStringLiteral("ORDER BY l.NOMBRE, a.NOMBRE, c.CLAVE_ARTICULO");
    QStringList cols;
    std::vector<std::vector<std::optional<QString>>> rows;
    erp.run(sql, v, &cols, &rows);
    std::vector<InventoryRow> out;
    out.reserve(rows.size());
    for (const auto& r : rows) {
        InventoryRow f;
        // The indexes follow the SELECT list, so a column added or moved there must be changed
        // here too.
        f.clave = r[0].value_or(QString());
        f.nombre = r[1].value_or(QString());
        f.stock = r[2].value_or(QString());
        f.textLine = r[3].value_or(QString());
        // A missing price counts as 0.00 and a missing tax as 0, which leaves the net price.
        f.priceWithVat = priceWithTax(r[4].value_or(QStringLiteral("0.00")), r[5] ? r[5]->toDouble() : 0.0);
        out.push_back(std::move(f));
    }
    return out;
}

} // namespace billing
