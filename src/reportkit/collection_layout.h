#pragma once
// The layout the collection reports share: the common header, column
// headings of one or two lines (under the header on every page, or once in
// the title band), and one detail line per row whose cells are texts made
// from the row. Headings and cells keep to their columns: a longer heading
// prints smaller, or cut; a longer cell smaller, or wrapped onto further
// lines of its row, so that no name, concept or amount loses a letter
// (report::Overflow::Wrap). Pure layout: the caller reads the rows.
#include "platform/report/header.h"
#include "platform/report/layout.h"
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace reports {

using CellMaker = std::function<QString(const report::Row&)>;

struct Column {
    QString name;             // the detail item's name
    QStringList heading;      // one or two lines
    double x = 0, width = 20; // mm
    Qt::Alignment align = Qt::AlignLeft;
    CellMaker text;
};

// The column's value as it stands ("" for NULL).
CellMaker content(const QString& column);
// An amount in the picture ("" for NULL).
CellMaker monto(const QString& column, const QString& pattern);
// A date in the short date format (`missing` for NULL).
CellMaker dateOf(const QString& column, const QString& missing = QString());
// A date and time: short date, then hh:mm:ss (`missing` for NULL).
CellMaker dateTime(const QString& column, const QString& missing = QString());

enum class Headings { EveryPage, Once };

// headings: under the page header on every page, or in the title band once;
// `extraTitle` rows of title-band text (mm of height) come before them; the
// page is A4 upright unless `orientation` says otherwise.
report::Layout collectionList(const report::CommonHeader& header, const std::vector<Column>& columns,
                              std::shared_ptr<const report::RowSource> rows, Headings where = Headings::EveryPage,
                              double extraTitle = 0, const QString& footer = QStringLiteral("Página:"),
                              QPageLayout::Orientation orientation = QPageLayout::Portrait);

} // namespace reports

namespace reports {

// Names and group labels as the statements build them (alumnos as `a`;
// grupos `gr`, grados `gd`, niveles `nv` for the label), NULL or empty parts skipped.
inline const QString kNameFirst =
    QStringLiteral("CONCAT_WS(' ', NULLIF(a.nombres, ''), NULLIF(a.apellidop, ''), NULLIF(a.apellidom, ''))");
inline const QString kNameSurnames =
    QStringLiteral("CONCAT_WS(' ', NULLIF(a.apellidop, ''), NULLIF(a.apellidom, ''), NULLIF(a.nombres, ''))");
inline const QString kGroupLabel =
    QStringLiteral("CONCAT_WS(' ', NULLIF(gd.descripcion, ''), NULLIF(gr.grupo, ''), NULLIF(nv.descripcion, ''))");
inline const QString kGroupJoin = QStringLiteral(
    " LEFT JOIN grupos gr ON gr.idgrupos = a.id_grupo LEFT JOIN grados gd ON gd.idgrados = gr.clave_grado"
    " LEFT JOIN niveles nv ON nv.idniveles = gd.clave_nivel");

} // namespace reports
