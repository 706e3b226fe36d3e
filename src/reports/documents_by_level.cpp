/*
 * Supplies the statements and the master-detail layout that print each level followed by its
 * documents. The child rows can be fetched for all the levels at once or for one level at a time,
 * and both statements return the same three columns. The layout takes over the level rows and
 * hands the child rows to a sub-detail band.
 */
#include "reports/documents_by_level.h"
#include "reportkit/report_header.h"
#include "reportkit/report_rows.h"

namespace reports::documents_by_level {

namespace {
const QString kDocumentsByLevelReportTitle = QStringLiteral("Reporte de Documentos por Nivel");
}

QString niveles(bool one)
{
    return QStringLiteral("SELECT * FROM niveles WHERE status <> 0")
           + (one ? QStringLiteral(" AND descripcion = :nivel") : QString());
}

QString documentsOfLevels(bool one)
{
    // Repeats the filter of niveles(), so both must change together. Ordering by d.id alone can
    // mix the levels' documents, so rows must be matched to their level by id_nivel, not by
    // position.
    return QStringLiteral("SELECT d.id, d.documento, d.id_nivel FROM documentos d "
                          "JOIN niveles n ON d.id_nivel = n.idniveles WHERE n.status <> 0")
           + (one ? QStringLiteral(" AND n.descripcion = :nivel") : QString()) + QStringLiteral(" ORDER BY d.id");
}

QString documentsOfLevel()
{
    return QStringLiteral("SELECT id, documento, id_nivel FROM documentos WHERE id_nivel = :idniveles ORDER BY id");
}

report::Layout layout(std::shared_ptr<const report::RowSource> levels, report::ChildRows documents,
                      const core::Session& s)
{
    report::Layout l;
    l.name = kDocumentsByLevelReportTitle;
    l.rows = std::move(levels);
    reports::frame(l, reports::schoolHeader(s, kDocumentsByLevelReportTitle, {}));
    const report::Font bold = report::font(QStringLiteral("Arial"), 9, true);
    const report::Font f = report::font(QStringLiteral("Arial"), 9);
    // The level's lines: its name, then the headings of its documents.
    l.detail.height = 12;
    l.detail.text(QStringLiteral("lblNivel"), QRectF(0, 1, 15, 4.5), QStringLiteral("Nivel"), bold);
    l.detail.field(QStringLiteral("descripcion"), QRectF(16, 1, 120, 4.5), QStringLiteral("descripcion"), bold);
    // These headings belong to the level's band, so they print even for a level without documents.
    // Their left edges, 5 and 30, match the document fields below.
    l.detail.text(QStringLiteral("lblCodigo"), QRectF(5, 6.5, 20, 4.5), QStringLiteral("Código"), bold);
    l.detail.text(QStringLiteral("lblDescripcion"), QRectF(30, 6.5, 120, 4.5), QStringLiteral("Descripción"), bold);
    report::SubDetail& docs = l.addSubDetail(QStringLiteral("documentos"), std::move(documents));
    docs.detail.height = 5;
    docs.detail.field(QStringLiteral("id"), QRectF(5, 0.5, 20, 4.5), QStringLiteral("id"), f);
    docs.detail.field(QStringLiteral("documento"), QRectF(30, 0.5, 160, 4.5), QStringLiteral("documento"), f).setWrap();
    return l;
}

} // namespace reports::documents_by_level
