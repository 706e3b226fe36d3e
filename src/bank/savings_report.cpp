/*
 * Builds the savings report's layouts. frame sets up the shared heading, and detailed adds the
 * master rows and, through blocks, a nested list of deposits with a total for each. Deposits are
 * fetched per master row by a callback, which is wrapped so that a master without any still prints
 * a line. Items and sums are found by name at print time, so a name must be the same where it is
 * defined and where it is used.
 */
#include "bank/savings_report.h"
#include "platform/report/format.h"
#include "reportkit/report_formats.h"
#include "reportkit/report_header.h"
#include "reportkit/report_rows.h"

namespace bank::savings_query {

// The header's extern declarations give these constants external linkage; a namespace-scope const
// would otherwise be private to this source.
const report::Font kSavingsLineFont = report::font(QStringLiteral("Arial"), 9);
const report::Font kSavingsBoldFont = report::font(QStringLiteral("Arial"), 9, true);

namespace {

// A block without deposits prints one line: no date, 0.00.
report::ChildRows withEmptyRow(report::ChildRows base)
{
    // Has the columns the deposit rows have, since the same print code reads them. One table
    // serves all the empty blocks.
    auto emptyTable = std::make_shared<report::Table>(
        QStringList{QStringLiteral("clave"), QStringLiteral("fecha"), QStringLiteral("cantidad")});
    emptyTable->add({std::nullopt, std::nullopt, std::nullopt});
    return [base, emptyTable](const report::Row& m) -> std::shared_ptr<const report::RowSource> {
        auto r = base(m);
        // A null source and one with no rows are treated alike.
        if (!r || r->rowCount() == 0) return emptyTable;
        return r;
    };
}

// Date and "$" amount lines under each master row, with the block's "Total".
void blocks(report::Layout& l, report::ChildRows childItems)
{
    l.detail.height = 6;
    l.detail.field(QStringLiteral("etiqueta"), QRectF(0, 1, 150, 5), QStringLiteral("concepto"), kSavingsBoldFont);
    report::SubDetail& s = l.addSubDetail(QStringLiteral("depositos"), withEmptyRow(std::move(childItems)));
    // The footer reads this sum back by the name "bloque".
    s.blockSum(QStringLiteral("bloque"), QStringLiteral("cantidad"));
    s.detail.height = 5;
    s.detail.text(QStringLiteral("fdeposito"), QRectF(10, 0.5, 30, 4.5), QString(), kSavingsLineFont);
    s.detail.text(QStringLiteral("cantidad"), QRectF(45, 0.5, 35, 4.5), QString(), kSavingsLineFont, Qt::AlignRight);
    // The texts are laid out empty and filled here for each deposit, because date and amount need
    // formatting first.
    s.detail.beforePrint = [](report::BandContext& c) {
        c.item(QStringLiteral("fdeposito")).setText(reports::fecha(c.field(QStringLiteral("fecha"))));
        c.item(QStringLiteral("cantidad"))
            .setText(QStringLiteral("$")
                     + reports::amountValue(c.field(QStringLiteral("cantidad")).money(), reports::kAmountBlankFormat));
    };
    s.footer.height = 6;
    s.footer.text(QStringLiteral("lblTotal"), QRectF(10, 0.5, 30, 5), QStringLiteral("Total"), kSavingsBoldFont);
    // Same left edge and width as the amounts above (45 and 35), both right-aligned, so the total
    // lines up under them.
    s.footer.text(QStringLiteral("total"), QRectF(45, 0.5, 35, 5), QString(), kSavingsBoldFont, Qt::AlignRight);
    s.footer.beforePrint = [](report::BandContext& c) {
        c.item(QStringLiteral("total"))
            .setText(report::formatMoney(c.sum(QStringLiteral("bloque")), QStringLiteral("###,###,#0.00")));
    };
}

} // namespace

report::Layout frame(const core::Session& s, const QString& schoolCycle, const QString& by,
                     std::vector<report::Column> columns)
{
    // Leaves the rows unset; each variant supplies its own.
    report::Layout l;
    l.name = QStringLiteral("Reporte de Ahorro Escolar");
    report::CommonHeader h = reports::commonHeader(s, l.name, std::move(columns));
    h.cycleLabel = QStringLiteral("CICLO:");
    h.cycle = schoolCycle;
    reports::frame(l, h);
    l.title.height = 6;
    l.title.text(QStringLiteral("reportePor"), QRectF(0, 1, 120, 5), QStringLiteral("REPORTE POR: ") + by,
                 kSavingsBoldFont);
    return l;
}

report::Layout detailed(const core::Session& s, const QString& cycle, const QString& by,
                        std::shared_ptr<const report::RowSource> maestros, report::ChildRows deposits)
{
    // Passes no columns, so the common header gets an empty list; the deposits are placed by
    // blocks instead.
    report::Layout l = frame(s, cycle, by);
    l.rows = std::move(maestros);
    blocks(l, std::move(deposits));
    return l;
}

} // namespace bank::savings_query
