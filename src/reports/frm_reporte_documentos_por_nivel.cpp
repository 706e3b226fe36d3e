#include "reports/frm_reporte_documentos_por_nivel.h"
#include "core/conexiones.h"
#include "reportkit/report_header.h"
#include "reportkit/report_rows.h"
#include <QHeaderView>

Tf_reporte_documentos_por_nivel* f_reporte_documentos_por_nivel = nullptr;

namespace reports::documents_by_level {

namespace {
const QString kDocumentsByLevelReportTitle = QStringLiteral("Reporte de Documentos por Nivel");
}

QString niveles(bool uno)
{
    return QStringLiteral("SELECT * FROM niveles WHERE status <> 0") +
           (uno ? QStringLiteral(" AND descripcion = :nivel") : QString());
}

QString documentsOfLevels(bool uno)
{
    return QStringLiteral("SELECT d.id, d.documento, d.id_nivel FROM documentos d "
                          "JOIN niveles n ON d.id_nivel = n.idniveles WHERE n.status <> 0") +
           (uno ? QStringLiteral(" AND n.descripcion = :nivel") : QString()) + QStringLiteral(" ORDER BY d.id");
}

QString documentsOfLevel()
{
    return QStringLiteral("SELECT id, documento, id_nivel FROM documentos WHERE id_nivel = :idniveles ORDER BY id");
}

report::Layout layout(std::shared_ptr<const report::RowSource> niveles, report::ChildRows documentos, const Session& s)
{
    report::Layout l;
    l.name = kDocumentsByLevelReportTitle;
    l.rows = std::move(niveles);
    reports::frame(l, reports::schoolHeader(s, kDocumentsByLevelReportTitle, {}));
    const report::Font bold = report::font(QStringLiteral("Arial"), 9, true);
    const report::Font f = report::font(QStringLiteral("Arial"), 9);
    // The level's lines: its name, then the headings of its documents.
    l.detail.height = 12;
    l.detail.text(QStringLiteral("lblNivel"), QRectF(0, 1, 15, 4.5), QStringLiteral("Nivel"), bold);
    l.detail.field(QStringLiteral("descripcion"), QRectF(16, 1, 120, 4.5), QStringLiteral("descripcion"), bold);
    l.detail.text(QStringLiteral("lblCodigo"), QRectF(5, 6.5, 20, 4.5), QStringLiteral("Código"), bold);
    l.detail.text(QStringLiteral("lblDescripcion"), QRectF(30, 6.5, 120, 4.5), QStringLiteral("Descripción"), bold);
    report::SubDetail& docs = l.addSubDetail(QStringLiteral("documentos"), std::move(documentos));
    docs.detail.height = 5;
    docs.detail.field(QStringLiteral("id"), QRectF(5, 0.5, 20, 4.5), QStringLiteral("id"), f);
    docs.detail.field(QStringLiteral("documento"), QRectF(30, 0.5, 160, 4.5), QStringLiteral("documento"), f);
    return l;
}

} // namespace reports::documents_by_level

Tf_reporte_documentos_por_nivel::Tf_reporte_documentos_por_nivel(QWidget* parent)
    : ReportForm(QStringLiteral("f_reporte_documentos_por_nivel"), QStringLiteral("Reporte de Documentos por nivel"),
                 QStringLiteral("   Reporte de Documentos por nivel"), parent)
{
    cmbNiveles = new QComboBox;
    cmbNiveles->setObjectName(QStringLiteral("cmbNiveles"));
    reports::pickOnly(cmbNiveles);
    addFilter(QStringLiteral("Niveles"), cmbNiveles);
    gridDocumentos = new ui::Grid(this);
    gridDocumentos->setObjectName(QStringLiteral("gridDocumentos"));
    gridDocumentos->setCols(3);
    gridDocumentos->setHeaders({QStringLiteral("Código"), QStringLiteral("Descripción"), QStringLiteral("Nivel")});
    gridDocumentos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridDocumentos->horizontalHeader()->setStretchLastSection(true);
    body()->addWidget(gridDocumentos);
    addWaitingPanel();
    ui::connect(cmbNiveles, &QComboBox::activated, this, &Tf_reporte_documentos_por_nivel::cmbNivelesChange);
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tf_reporte_documentos_por_nivel::btnImprimirClick);
}

void Tf_reporte_documentos_por_nivel::FormShow()
{
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT descripcion FROM niveles WHERE status <> 0"));
    q.open();
    QStringList items{QStringLiteral("TODOS")};
    for (; !q.eof(); q.next()) items << q.field(QStringLiteral("descripcion")).str();
    q.close();
    reports::setItems(cmbNiveles, items);
    {
        const QSignalBlocker block(cmbNiveles);
        cmbNiveles->setCurrentIndex(0);
    }
    fillGrid();
}

void Tf_reporte_documentos_por_nivel::cmbNivelesChange(int)
{
    fillGrid();
}

void Tf_reporte_documentos_por_nivel::fillGrid()
{
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT d.id, d.documento, n.descripcion FROM documentos d "
                         "JOIN niveles n ON d.id_nivel = n.idniveles WHERE n.status <> 0") +
          (all() ? QString() : QStringLiteral(" AND n.descripcion = :nivel")));
    if (!all()) q.param(QStringLiteral(":nivel"), cmbNiveles->currentText());
    q.open();
    gridDocumentos->clearRows();
    for (; !q.eof(); q.next())
        gridDocumentos->addRow({q.field(QStringLiteral("id")).str(), q.field(QStringLiteral("documento")).str(),
                                q.field(QStringLiteral("descripcion")).str()});
    q.close();
}

void Tf_reporte_documentos_por_nivel::btnImprimirClick()
{
    reports::PrintRun run(*this);
    const bool uno = !all();
    db::Query& niveles = run.statement(dm->q1, reports::documents_by_level::niveles(uno));
    if (uno) niveles.param(QStringLiteral(":nivel"), cmbNiveles->currentText());
    if (!run.open(niveles, reports::EmptyResult::focusing(cmbNiveles))) return;
    setWaiting(true);
    // Every level's documents in one statement, grouped by level in memory.
    db::Query& docs = run.statement(dm->q2, reports::documents_by_level::documentsOfLevels(uno));
    if (uno) docs.param(QStringLiteral(":nivel"), cmbNiveles->currentText());
    docs.open();
    run.preview(reports::documents_by_level::layout(reports::rowsOf(niveles),
                                             reports::childrenByKey(docs, QStringLiteral("id_nivel"),
                                                                    QStringLiteral("idniveles")),
                                             sesion));
}
