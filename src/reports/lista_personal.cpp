/*
 * Builds a list layout from column descriptions, which give both the headings and the detail
 * items. Plain columns are bound to their field; those with a `texto` start blank and are filled
 * for each row before it prints.
 */
#include "reports/lista_personal.h"
#include "core/sesion.h"
#include "reportkit/report_header.h"
#include "reportkit/report_rows.h"

namespace reports {

report::Layout layoutLista(const QString& titulo, db::Query& q, const std::vector<ColumnaLista>& columnas)
{
    report::Layout l;
    l.name = titulo;
    l.rows = rowsOf(q);
    std::vector<report::Column> cabeza;
    for (const ColumnaLista& c : columnas) cabeza.push_back({c.titulo, c.x, c.ancho});
    frame(l, commonHeader(sesion, titulo, cabeza));
    const report::Font f = report::font(QStringLiteral("Arial"), 9);
    l.detail.height = 5;
    std::vector<std::pair<QString, std::function<QString(const report::BandContext&)>>> calculadas;
    for (const ColumnaLista& c : columnas) {
        const QRectF r(c.x, 0.5, c.ancho, 4.5);
        if (c.texto) {
            l.detail.text(c.campo, r, QString(), f);
            calculadas.emplace_back(c.campo, c.texto);
        } else {
            l.detail.field(c.campo, r, c.campo, f);
        }
    }
    if (!calculadas.empty())
        l.detail.beforePrint = [calculadas](report::BandContext& ctx) {
            for (const auto& [nombre, texto] : calculadas) ctx.item(nombre).setText(texto(ctx));
        };
    return l;
}

} // namespace reports
