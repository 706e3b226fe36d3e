/*
 * Prints the fee lines stored for one school cycle, either for a single level or for all levels
 * whose status is not 0. FormShow() fills the two combo boxes, and btnImprimirClick() turns their
 * choices into one SQL statement, runs it and passes the rows to layout(). The level list and the
 * report both run on dm->q1, one after the other. layout() is static and takes its data from the
 * rows, the level text and the global session, so it does not touch the form's widgets.
 */
#include "reports/f_reporte_cuotas.h"
#include "core/conexiones.h"
#include "core/sesion.h"
#include "platform/ui/messages.h"
#include "reportkit/collection_layout.h"
#include "reportkit/previous_cycle.h"
#include "reportkit/report_formats.h"
#include "reportkit/report_header.h"
#include "reportkit/report_rows.h"
#include <QSignalBlocker>

Tf_reporte_cuotas* f_reporte_cuotas = nullptr;

namespace {
// Both the first entry of the level combo and the value the print handler compares with, so the
// two uses must keep the same text.
const QString kAll = QStringLiteral("TODOS");
const QString kFeesCaption = QStringLiteral("Cuotas");
} // namespace

Tf_reporte_cuotas::Tf_reporte_cuotas(QWidget* parent)
    : ReportForm(QStringLiteral("f_reporte_cuotas"), QStringLiteral("Reporte de Cuotas"),
                 QStringLiteral("   Reporte de Cuotas"), parent)
{
    cmbNivel = new QComboBox;
    cmbNivel->setObjectName(QStringLiteral("cmbNivel"));
    reports::pickOnly(cmbNivel);
    cmbCicloEscolar = new QComboBox;
    cmbCicloEscolar->setObjectName(QStringLiteral("cmbCicloEscolar"));
    reports::pickOnly(cmbCicloEscolar);
    addFilter(QStringLiteral("Niveles:"), cmbNivel);
    addFilter(QStringLiteral("Ciclo escolar:"), cmbCicloEscolar);
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tf_reporte_cuotas::btnImprimirClick);
}

// Loads the levels and cycles and preselects an entry in each combo.
void Tf_reporte_cuotas::FormShow()
{
    QStringList levels;
    db::Query& q = dm->q1;
    // Levels with status 0 are left out here and again in the print statement. The order is by
    // level id, not by name.
    q.sql(QStringLiteral("SELECT descripcion FROM niveles WHERE status <> 0 ORDER BY idniveles")).open();
    for (; !q.eof(); q.next()) levels << q.field("descripcion").str();
    q.close();
    // The all-levels entry is added only when at least one level exists. With no levels the combo
    // stays empty, and the print handler then falls back to kAll through its index test.
    if (!levels.isEmpty()) levels.prepend(kAll);
    reports::setItems(cmbNivel, levels);
    if (!levels.isEmpty()) {
        // Keeps the preselection from emitting the combo's signals; the block ends with this
        // scope.
        const QSignalBlocker b(cmbNivel);
        cmbNivel->setCurrentIndex(0);
    }
    reports::fillCycleList(cmbCicloEscolar, dm->q4);
    // findText() gives -1 when the session's cycle is not listed, and index 0 is an entry the
    // print handler refuses, so only a position above 0 is selected.
    const int actual = cmbCicloEscolar->findText(sesion.ciclo_escolar);
    if (actual > 0) {
        const QSignalBlocker b(cmbCicloEscolar);
        cmbCicloEscolar->setCurrentIndex(actual);
    }
}

report::Layout Tf_reporte_cuotas::layout(std::shared_ptr<const report::RowSource> rows, const QString& level)
{
    using namespace reports;
    report::CommonHeader h = commonHeader(sesion, QStringLiteral("Reporte de Cuotas por niveles"), {});
    h.cycleLabel = QStringLiteral("CICLO:");
    // Every row carries the same cycle because the statement filters on it, so the first row is
    // enough. The count test avoids reading row 0 of an empty source.
    h.cycle = rows->rowCount() ? report::Row(rows.get(), 0).field(QStringLiteral("ciclo_actual")).str() : QString();
    // Each column gives its name, headings, x, width, alignment and text maker. The columns leave
    // a gap of 2 between them, for example 0 + 35 = 35 and the next starts at 37; the last ends at
    // 162 + 28 = 190.
    report::Layout l = collectionList(h,
                                      {{QStringLiteral("descripcion"),
                                        {QStringLiteral("Nivel")},
                                        0,
                                        35,
                                        Qt::AlignLeft,
                                        content(QStringLiteral("descripcion"))},
                                       {QStringLiteral("concepto"),
                                        {QStringLiteral("Concepto")},
                                        37,
                                        80,
                                        Qt::AlignLeft,
                                        content(QStringLiteral("concepto"))},
                                       {QStringLiteral("es_cuota"),
                                        {QStringLiteral("Cuota")},
                                        119,
                                        14,
                                        Qt::AlignLeft,
                                        content(QStringLiteral("es_cuota"))},
                                       {QStringLiteral("precio"),
                                        {QStringLiteral("Precio")},
                                        135,
                                        25,
                                        Qt::AlignLeft,
                                        monto(QStringLiteral("precio"), kAmountFormat)},
                                       {QStringLiteral("fecha_pago"),
                                        {QStringLiteral("Fecha de Pago")},
                                        162,
                                        28,
                                        Qt::AlignLeft,
                                        dateOf(QStringLiteral("fecha_pago"))}},
                                      rows, Headings::EveryPage, 0, QStringLiteral("Página"));
    l.title.height = 6;
    l.title.text(QStringLiteral("nivel"), QRectF(0, 0.5, 120, 4.5), QStringLiteral("Nivel:  ") + level,
                 report::font(QStringLiteral("Times New Roman"), 10, true));
    return l;
}

void Tf_reporte_cuotas::btnImprimirClick()
{
    // Refuses both no selection (-1) and the first entry (0); the text comparison also catches the
    // prompt at another position.
    if (cmbCicloEscolar->currentIndex() <= 0 || cmbCicloEscolar->currentText() == reports::kChooseCycle) {
        ui::info(QStringLiteral("Selecciona un ciclo escolar"), kFeesCaption);
        return;
    }
    const QString level = cmbNivel->currentIndex() < 0 ? kAll : cmbNivel->currentText();
    const bool all = level == kAll;
    reports::PrintRun run(*this);
    // With all levels the order starts with the level id, which keeps each level's fees together;
    // r.id comes last so that rows with equal date and order number keep a fixed sequence.
    db::Query& q = run.statement(
        dm->q1,
        QStringLiteral("SELECT r.id_cuotas_concepto, r.id_nivel, r.es_cuota, r.precio, r.fecha_pago, r.ciclo_actual, "
                       "k.id AS idC, k.concepto, n.idniveles AS idN, n.descripcion, n.status, k.orden "
                       "FROM relacion_nivel_cuotas_concepto r JOIN cuotas_concepto k ON k.id = r.id_cuotas_concepto "
                       "JOIN niveles n ON n.idniveles = r.id_nivel WHERE r.ciclo_actual = :ciclo AND n.status <> 0")
            + (all ? QStringLiteral(" ORDER BY r.id_nivel, r.fecha_pago, k.orden, r.id")
                   : QStringLiteral(" AND n.descripcion = :nivel ORDER BY r.fecha_pago, k.orden, r.id")));
    q.param(":ciclo", cmbCicloEscolar->currentText());
    // The :nivel placeholder exists only in the single-level text, so it is bound under the same
    // condition that added it.
    if (!all) q.param(":nivel", level);
    q.open();
    if (q.isEmpty()) {
        ui::info(QStringLiteral("No existen datos para imprimir"), kFeesCaption);
        return;
    }
    run.preview(layout(reports::rowsOf(q), level));
}
