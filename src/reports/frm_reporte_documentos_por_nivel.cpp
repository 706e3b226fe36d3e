/*
 * Shows and prints the documents tied to active levels, for one level or for all of them. Showing
 * the form fills the level list and then the grid, and picking a level refills the grid. Printing
 * does not read the grid: it runs its own statements, levels on dm->q1 and documents on dm->q2,
 * and matches them in memory.
 */
#include "reports/frm_reporte_documentos_por_nivel.h"
#include "core/conexiones.h"
#include "platform/ui/guard.h"
#include "reportkit/report_header.h"
#include "reportkit/report_rows.h"
#include <QHeaderView>

Tf_reporte_documentos_por_nivel* f_reporte_documentos_por_nivel = nullptr;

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
    // Setting the index in code does not emit activated, so the first fill has to be called by
    // hand.
    fillGrid();
}

void Tf_reporte_documentos_por_nivel::cmbNivelesChange(int) { fillGrid(); }

void Tf_reporte_documentos_por_nivel::fillGrid()
{
    db::Query& q = dm->q1;
    // The list holds descriptions and no ids, so the level is matched by its text.
    q.sql(QStringLiteral("SELECT d.id, d.documento, n.descripcion FROM documentos d "
                         "JOIN niveles n ON d.id_nivel = n.idniveles WHERE n.status <> 0")
          + (all() ? QString() : QStringLiteral(" AND n.descripcion = :nivel")));
    // The statement contains :nivel just when one level is chosen, so binding depends on the same
    // test.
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
    const bool one = !all();
    db::Query& levels = run.statement(dm->q1, reports::documents_by_level::niveles(one));
    if (one) levels.param(QStringLiteral(":nivel"), cmbNiveles->currentText());
    // Without a level to print the click ends here, before the waiting panel is turned on.
    if (!run.open(levels, reports::EmptyResult::focusing(cmbNiveles))) return;
    setWaiting(true);
    // Every level's documents in one statement, grouped by level in memory.
    db::Query& docs = run.statement(dm->q2, reports::documents_by_level::documentsOfLevels(one));
    if (one) docs.param(QStringLiteral(":nivel"), cmbNiveles->currentText());
    docs.open();
    // Documents are matched to their level by id_nivel against idniveles, so both statements must
    // keep returning those columns.
    run.preview(reports::documents_by_level::layout(
        reports::rowsOf(levels), reports::childrenByKey(docs, QStringLiteral("id_nivel"), QStringLiteral("idniveles")),
        sesion));
}
