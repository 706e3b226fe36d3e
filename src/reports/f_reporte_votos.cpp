/*
 * Adds up the votes of a school cycle and prints them by level, by candidate or by date range.
 * btnGuardarClick() picks one of four layouts from the two radio groups: two flat lists with one
 * total at the end, and two master lists in which each row is followed by a block of lines with
 * its own total. The flat lists need only dm->q1; the others keep the masters there and the lines
 * in dm->q2, matched by a key column. The helpers above the class methods hold the header, total
 * and block parts that the layouts share.
 */
#include "reports/f_reporte_votos.h"
#include "core/conexiones.h"
#include "core/cycles.h"
#include "core/sesion.h"
#include "platform/report/format.h"
#include "platform/ui/guard.h"
#include "reportkit/collection_layout.h"
#include "reportkit/report_formats.h"
#include "reportkit/report_header.h"
#include "reportkit/report_rows.h"

Tf_reporte_votos* f_reporte_votos = nullptr;

namespace {

const QString kVotesReportTitle = QStringLiteral("Reporte de Votos");
// Votes joined to their level, and for a group caption to grade and group.
const QString kLevelHeading = QStringLiteral(" FROM votos v JOIN niveles nv ON nv.idniveles = v.nivel ");
// Inner joins, so a vote counts only if its level, grade and group rows all exist. The trailing
// blank lets WHERE follow directly.
const QString kSalon =
    QStringLiteral(" FROM votos v JOIN niveles nv ON nv.idniveles = v.nivel "
                   "JOIN grados gd ON gd.idgrados = v.grado JOIN grupos gr ON gr.idgrupos = v.grupo ");
// NULLIF turns an empty part into NULL and CONCAT_WS skips NULLs, so a missing part leaves no
// double blank: "Primero", an empty group and "Primaria" give "Primero Primaria". It needs the
// aliases gd, gr and nv from kSalon.
const QString kCaption =
    QStringLiteral("CONCAT_WS(' ', NULLIF(gd.descripcion, ''), NULLIF(gr.grupo, ''), NULLIF(nv.descripcion, ''))");
// The upper bound is exclusive and one day later, which keeps votes with a time on the last day: a
// range ending on 31 March includes 31 March 18:00 but not 1 April 00:00. It starts with AND, so a
// condition must come before it.
const QString kVotesReportRange = QStringLiteral(" AND v.fecha >= :Fecha1 AND v.fecha < :Fecha2 + INTERVAL 1 DAY");

// The cycle picked on the form may differ from the session's, so the cycle label and value are
// cleared from the header that is built from the session.
report::CommonHeader votesHeader()
{
    report::CommonHeader h = reports::commonHeader(sesion, kVotesReportTitle, {});
    h.cycleLabel.clear();
    h.cycle.clear();
    return h;
}

// Adds the grand total under a flat list. The arguments x and width must be those of the amount
// column; with 150 and 40 the label spans 120 to 148 and the total 150 to 190, right-aligned like
// the amounts.
void summary(report::Layout& l, double x, double width)
{
    const report::Font fb = report::font(QStringLiteral("Arial"), 9, true);
    // The sum over the field cantidad is registered as "suma", the name by which the total item
    // below finds it.
    l.sum(QStringLiteral("suma"), QStringLiteral("cantidad"));
    l.summary.height = 7;
    l.summary.text(QStringLiteral("lblTotal"), QRectF(x - 30, 1.5, 28, 5), QStringLiteral("TOTAL"), fb, Qt::AlignRight);
    l.summary.aggregate(QStringLiteral("total"), QRectF(x, 1.5, width, 5), QStringLiteral("suma"), fb, Qt::AlignRight,
                        reports::kAmountFormat);
}

// The block lines under each master row and the block's "TOTAL".
report::SubDetail& chunk(report::Layout& l, report::ChildRows childItems, const std::vector<reports::Column>& columns)
{
    const report::Font f = report::font(QStringLiteral("Arial"), 8);
    const report::Font fb = report::font(QStringLiteral("Arial"), 9, true);
    report::SubDetail& s = l.addSubDetail(QStringLiteral("votos"), std::move(childItems));
    // The block sum covers the lines under one master row; the footer reads it by the name
    // "bloque".
    s.blockSum(QStringLiteral("bloque"), QStringLiteral("cantidad"));
    s.detail.height = 4.6;
    // The items are created empty, and the handler below fills them for each line. The column name
    // links the two, so it must be the same in both.
    for (const reports::Column& c : columns) s.detail.text(c.name, QRectF(c.x, 0.3, c.width, 4), QString(), f, c.align);
    // The columns are captured by copy because the handler runs when the report is produced, after
    // the caller's temporary list has gone.
    s.detail.beforePrint = [columns](report::BandContext& ctx) {
        for (const reports::Column& c : columns) ctx.item(c.name).setText(c.text(ctx.row()));
    };
    s.footer.height = 6;
    s.footer.text(QStringLiteral("lblBloque"), QRectF(120, 0.5, 38, 5), QStringLiteral("TOTAL"), fb, Qt::AlignRight);
    // Sits at 160 with a width of 30, the same place as the amount column that both callers pass
    // in.
    s.footer.text(QStringLiteral("totalBloque"), QRectF(160, 0.5, 30, 5), QString(), fb, Qt::AlignRight);
    s.footer.beforePrint = [](report::BandContext& c) {
        c.item(QStringLiteral("totalBloque"))
            .setText(report::formatMoney(c.sum(QStringLiteral("bloque")), QStringLiteral("###,###,#0.00")));
    };
    return s;
}

} // namespace

Tf_reporte_votos::Tf_reporte_votos(QWidget* parent)
    : ReportForm(QStringLiteral("f_reporte_votos"), QStringLiteral("Consulta de Votos"), QStringLiteral("   Votos"),
                 parent)
{
    cmbCiclo = new QComboBox;
    cmbCiclo->setObjectName(QStringLiteral("cmbCiclo"));
    reports::pickOnly(cmbCiclo);
    addFilter(QStringLiteral("Ciclo escolar:"), cmbCiclo);
    // The order of the captions fixes the indexes tested elsewhere: 0 for levels, 1 for
    // candidates, 2 for dates.
    rdFiltro = new reports::RadioGroup(QStringLiteral("rdFiltro"), QStringLiteral("Filtro:"),
                                       {QStringLiteral("Niveles"), QStringLiteral("Alumno"), QStringLiteral("Fecha")});
    addFilterRow(rdFiltro);
    // Index 1, the detailed report, is the one the print handler tests for.
    rdTipo = new reports::RadioGroup(QStringLiteral("rdTipo"), QStringLiteral("Tipo de reporte:"),
                                     {QStringLiteral("Sencillo"), QStringLiteral("Detallado")});
    addFilterRow(rdTipo);
    DateTimePicker1 = reports::datePicker(QStringLiteral("DateTimePicker1"));
    DateTimePicker2 = reports::datePicker(QStringLiteral("DateTimePicker2"));
    addFilter(QStringLiteral("Del :"), DateTimePicker1);
    addFilter(QStringLiteral("Al :"), DateTimePicker2);
    ui::connect(rdFiltro, &reports::RadioGroup::clicked, this, &Tf_reporte_votos::rdFiltroClick);
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tf_reporte_votos::btnGuardarClick);
}

// Sets the starting state: first cycle of the list, filter by level, simple report and the current
// month as range.
void Tf_reporte_votos::FormShow()
{
    reports::setItems(cmbCiclo, core::cycleList(dm->q4, true));
    if (cmbCiclo->count() > 0) cmbCiclo->setCurrentIndex(0);
    rdFiltro->setItemIndex(0);
    rdTipo->setItemIndex(0);
    const QDate today = QDate::currentDate();
    DateTimePicker1->setDate(QDate(today.year(), today.month(), 1));
    // The last day comes from the month's length, so in a 30-day month the range runs from 1 to
    // 30.
    DateTimePicker2->setDate(QDate(today.year(), today.month(), today.daysInMonth()));
    // Called directly so that the date pickers match the filter just set, without waiting for a
    // click.
    rdFiltroClick();
}

// The pickers are enabled only for the date filter. Disabling them keeps their dates, but the
// print handler binds those dates only when the filter index is 2.
void Tf_reporte_votos::rdFiltroClick()
{
    const bool date = rdFiltro->itemIndex() == 2;
    DateTimePicker1->setEnabled(date);
    DateTimePicker2->setEnabled(date);
}

// Each branch ends with a return, so the order of the tests matters: the two simple reports come
// first, then the detailed one by level, and the code after them serves candidates in detail and
// the date filter. With the date filter the report type makes no difference.
void Tf_reporte_votos::btnGuardarClick()
{
    using namespace reports;
    PrintRun run(*this);
    const QString cycle = cmbCiclo->currentText();
    const int filter = rdFiltro->itemIndex();
    const bool detailed = rdTipo->itemIndex() == 1;
    const CellMaker voteDate = content(QStringLiteral("fecha"));
    db::Query& m = dm->q1;
    db::Query& d = dm->q2;

    if (filter == 0 && !detailed) {
        // One row per level that has votes in the cycle. Grouping by id as well as description
        // keeps two levels with the same description apart.
        run.statement(
            m, QStringLiteral("SELECT nv.idniveles, nv.descripcion AS nivel, SUM(v.cantidad) AS cantidad")
                   + kLevelHeading
                   + QStringLiteral(
                       "WHERE v.ciclo_escolar = :ciclo GROUP BY nv.idniveles, nv.descripcion ORDER BY nv.idniveles"));
        m.param(":ciclo", cycle);
        run.use(m).open();
        if (m.rowCount() == 0) return;
        report::Layout l = collectionList(votesHeader(),
                                          {{QStringLiteral("nivel"),
                                            {QStringLiteral("NIVEL")},
                                            0,
                                            120,
                                            Qt::AlignLeft,
                                            content(QStringLiteral("nivel"))},
                                           {QStringLiteral("cantidad"),
                                            {QStringLiteral("CANTIDAD")},
                                            150,
                                            40,
                                            Qt::AlignRight,
                                            monto(QStringLiteral("cantidad"), kAmountBlankFormat)}},
                                          rowsOf(m));
        // Repeats the x and width of the cantidad column above; a change there must be made here
        // too.
        summary(l, 150, 40);
        run.preview(l);
        return;
    }
    if (filter == 1 && !detailed) {
        // Votes are grouped by candidate name, and MIN picks a single caption when they span
        // several groups: "Primero A Primaria" and "Segundo B Primaria" print the first.
        // Candidates are sorted by their lowest level id, then by name.
        run.statement(
            m,
            QStringLiteral("SELECT v.nombre, MIN(%1) AS salon, SUM(v.cantidad) AS cantidad").arg(kCaption) + kSalon
                + QStringLiteral("WHERE v.ciclo_escolar = :ciclo GROUP BY v.nombre ORDER BY MIN(v.nivel), v.nombre"));
        m.param(":ciclo", cycle);
        run.use(m).open();
        if (m.rowCount() == 0) return;
        report::Layout l = collectionList(votesHeader(),
                                          {{QStringLiteral("nombre"),
                                            {QStringLiteral("NOMBRE")},
                                            0,
                                            80,
                                            Qt::AlignLeft,
                                            content(QStringLiteral("nombre"))},
                                           {QStringLiteral("salon"),
                                            {QStringLiteral("GRUPO")},
                                            82,
                                            66,
                                            Qt::AlignLeft,
                                            content(QStringLiteral("salon"))},
                                           {QStringLiteral("cantidad"),
                                            {QStringLiteral("CANTIDAD")},
                                            150,
                                            40,
                                            Qt::AlignRight,
                                            monto(QStringLiteral("cantidad"), kAmountBlankFormat)}},
                                          rowsOf(m));
        summary(l, 150, 40);
        run.preview(l);
        return;
    }
    // The simple report by level has already returned, so this is the detailed one: levels as
    // masters, candidates as lines.
    if (filter == 0) {
        // No amount is selected for the masters, since the amounts appear in the lines and in the
        // block totals.
        run.statement(
            m, QStringLiteral("SELECT nv.idniveles, nv.descripcion AS nivel") + kLevelHeading
                   + QStringLiteral(
                       "WHERE v.ciclo_escolar = :ciclo GROUP BY nv.idniveles, nv.descripcion ORDER BY nv.idniveles"));
        m.param(":ciclo", cycle);
        run.use(m).open();
        if (m.rowCount() == 0) return;
        // Grouping by level and name gives a candidate with votes in two levels one line under
        // each. The alias clave carries the level id that ties a line to its master.
        run.statement(d,
                      QStringLiteral("SELECT v.nivel AS clave, v.nombre, MIN(%1) AS salon, SUM(v.cantidad) AS cantidad")
                              .arg(kCaption)
                          + kSalon
                          + QStringLiteral(
                              "WHERE v.ciclo_escolar = :ciclo GROUP BY v.nivel, v.nombre ORDER BY v.nivel, v.nombre"));
        d.param(":ciclo", cycle);
        d.open();
        // Only the level column prints a value on the master row. The other three supply headings
        // for the block lines, so their cells return empty text.
        report::Layout l = collectionList(votesHeader(),
                                          {{QStringLiteral("nivel"),
                                            {QStringLiteral("NIVEL")},
                                            0,
                                            40,
                                            Qt::AlignLeft,
                                            content(QStringLiteral("nivel"))},
                                           {QStringLiteral("hGrupo"),
                                            {QStringLiteral("GRUPO")},
                                            42,
                                            40,
                                            Qt::AlignLeft,
                                            [](const report::Row&) { return QString(); }},
                                           {QStringLiteral("hNombre"),
                                            {QStringLiteral("NOMBRE")},
                                            84,
                                            74,
                                            Qt::AlignLeft,
                                            [](const report::Row&) { return QString(); }},
                                           {QStringLiteral("hCantidad"),
                                            {QStringLiteral("CANTIDAD")},
                                            160,
                                            30,
                                            Qt::AlignRight,
                                            [](const report::Row&) { return QString(); }}},
                                          rowsOf(m));
        // The lines' clave is matched with the masters' idniveles. The x and width values repeat
        // those of the empty heading columns above, such as 42 and 40 for the group, so that the
        // lines fall under their headings.
        chunk(l, childrenByKey(d, QStringLiteral("clave"), QStringLiteral("idniveles")),
              {{QStringLiteral("salon"), {}, 42, 40, Qt::AlignLeft, content(QStringLiteral("salon"))},
               {QStringLiteral("nombre"), {}, 84, 74, Qt::AlignLeft, content(QStringLiteral("nombre"))},
               {QStringLiteral("cantidad"),
                {},
                160,
                30,
                Qt::AlignRight,
                monto(QStringLiteral("cantidad"), kAmountBlankFormat)}});
        run.preview(l);
        return;
    }
    // Per candidate: "Alumno" + "Detallado" lists every cycle's votes of those
    // with votes in the cycle; "Fecha" the votes of the cycle in the range.
    const bool byDate = filter == 2;
    // Used by the master statement and, for dates, by the line statement too, so both apply the
    // same cycle and range.
    const QString cond = QStringLiteral("v.ciclo_escolar = :ciclo") + (byDate ? kVotesReportRange : QString());
    // One master per candidate name; the lowest matricula in the group becomes the key to which
    // the lines are attached.
    run.statement(m, QStringLiteral("SELECT v.nombre, MIN(v.matricula) AS matricula, MIN(%1) AS salon").arg(kCaption)
                         + kSalon + QStringLiteral("WHERE ") + cond
                         + QStringLiteral(" GROUP BY v.nombre ORDER BY MIN(v.nivel), v.nombre"));
    m.param(":ciclo", cycle);
    // The two date placeholders are in the text only for the date filter, so they are bound under
    // the same test.
    if (byDate) bindRange(m, DateTimePicker1->date(), DateTimePicker2->date());
    run.use(m).open();
    if (m.rowCount() == 0) return;
    // The lines sit under a group caption: a vote whose grade or group is gone
    // is left out of them as of the master rows.
    run.statement(
        d, QStringLiteral("SELECT v.matricula AS clave, v.fecha, v.cantidad") + kSalon
               + (byDate ? QStringLiteral("WHERE ") + cond
                         : QStringLiteral(
                             "WHERE v.matricula IN (SELECT w.matricula FROM votos w WHERE w.ciclo_escolar = :ciclo)"))
               + QStringLiteral(" ORDER BY v.matricula, v.fecha, v.id"));
    // Both forms of the statement contain :ciclo, either in the outer condition or inside the
    // subquery, so it is bound in both cases.
    d.param(":ciclo", cycle);
    if (byDate) bindRange(d, DateTimePicker1->date(), DateTimePicker2->date());
    d.open();
    report::Layout l = collectionList(
        votesHeader(),
        {{QStringLiteral("nombre"),
          {QStringLiteral("NOMBRE")},
          0,
          70,
          Qt::AlignLeft,
          content(QStringLiteral("nombre"))},
         {QStringLiteral("salon"), {QStringLiteral("GRUPO")}, 72, 60, Qt::AlignLeft, content(QStringLiteral("salon"))},
         {QStringLiteral("hFecha"),
          {QStringLiteral("FECHA")},
          120,
          38,
          Qt::AlignLeft,
          [](const report::Row&) { return QString(); }},
         {QStringLiteral("hCantidad"),
          {QStringLiteral("CANTIDAD")},
          160,
          30,
          Qt::AlignRight,
          [](const report::Row&) { return QString(); }}},
        rowsOf(m), Headings::EveryPage, 0, QString());
    // Lines attach where clave equals the master's matricula. The item name fechaVoto is only a
    // label within the band; its text comes from the field fecha through voteDate.
    chunk(l, childrenByKey(d, QStringLiteral("clave"), QStringLiteral("matricula")),
          {{QStringLiteral("fechaVoto"), {}, 120, 38, Qt::AlignLeft, voteDate},
           {QStringLiteral("cantidad"),
            {},
            160,
            30,
            Qt::AlignRight,
            monto(QStringLiteral("cantidad"), kAmountBlankFormat)}});
    run.preview(l);
}
