/*
 * Sets the column titles and widths of a search grid, fills it from a query that it then closes,
 * and builds the pattern for a `contains` search.
 */
#include "platform/ui/busqueda_catalogo.h"
#include "platform/ui/fit.h"

namespace ui {

void prepara_busqueda(ui::Grid* grid, const std::vector<ColumnaBusqueda>& columnas)
{
    grid->setCols(int(columnas.size()));
    for (int c = 0; c < int(columnas.size()); ++c) {
        grid->setCell(c, 0, columnas[size_t(c)].titulo);
        if (columnas[size_t(c)].ancho == 0) grid->hideCol(c);
        else grid->setColWidth(c, columnas[size_t(c)].ancho);
    }
}

void llena_busqueda(ui::Grid* grid, db::Query& q, const std::function<QStringList(const db::Query&)>& fila)
{
    grid->clearRows();
    // Row 0 holds the titles: 3 records need 4 rows, and no records still leave one row below the
    // titles.
    grid->setRows(qMax(2, q.rowCount() + 1));
    for (int r = 1; !q.eof(); q.next(), ++r) {
        const QStringList celdas = fila(q);
        for (int c = 0; c < celdas.size(); ++c) grid->setCell(c, r, celdas[c]);
    }
    q.close();
    ui::widenToContent(*grid);
}

QString patron_contiene(const QString& texto)
{
    QString e = texto;
    // The backslash goes first, or the ones added below would be doubled: `5%` becomes `%5\%%`.
    e.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    e.replace(QLatin1Char('%'), QLatin1String("\\%"));
    e.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return QLatin1Char('%') + e + QLatin1Char('%');
}

} // namespace ui

