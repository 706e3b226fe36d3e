// The student reports on a school of N students (3,000 by default, and 300
// for comparison) with N/2 families and two cycles of history: for every
// report at its widest filter, the statements its "Imprimir" sends; for the
// families with their children and the active students of a whole cycle,
// the time from "Imprimir" to the laid-out document (the engine lays out
// every page before the preview shows the first, so this is the time to the
// first page) and to the PDF, against laying out the same rows from memory
// in the same run (and writing that document to PDF). Both sides are timed
// alternately with nothing else between them, medians of the runs; the PDFs
// are written after the layouts. The statements alone and the layout over
// the statement's own rows show where the time of "Imprimir" goes.
//
// Starts a private MariaDB server as the tests do (scripts/dbserver).
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_reportes_alumnos [runs]
#include "core/conexiones.h"
#include "core/sesion.h"
#include "platform/db/connection.h"
#include "platform/report/engine.h"
#include "platform/report/query_rows.h"
#include "platform/report/render.h"
#include "platform/ui/messages.h"
#include "reportkit/report_rows.h"
#include "reports/f_bajas_intra_interciclos.h"
#include "reports/f_detalle_solicitud.h"
#include "reports/f_reporte_activos_nivel.h"
#include "reports/f_reporte_alumnos.h"
#include "reports/f_reporte_alumnos_activos.h"
#include "reports/f_reporte_alumnos_facturas.h"
#include "reports/f_reporte_asistencia_mes.h"
#include "reports/f_reporte_comparativo_inicio_termino_y_bajas.h"
#include "reports/f_reporte_comparativo_inscripciones.h"
#include "reports/f_reporte_correo_alumnos.h"
#include "reports/f_reporte_lista_asistencia_alumnos.h"
#include "reports/f_reporte_padres_familia.h"
#include "reports/f_reporte_por_grado.h"
#include "reports/f_reporte_porcentaje_desercion.h"
#include "reports/frmAlumnoactivoFecha.h"
#include "reports/frmReporteAlumnosPre.h"
#include "support/app_fixture.h"
#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>

using Clock = std::chrono::steady_clock;

namespace {

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// CPU time of this thread, in ms: what the client itself spends, apart from waiting for the server.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // Only differences of this figure mean anything. Seconds and nanoseconds are joined as
    // milliseconds: 2 s and 500,000,000 ns give 2,500.
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Runs on the unit's own database. The list of cycles lives in the group database, so fill()
// cannot send it through here.
void sql(const QString& s) { testsupport::TestServer::instance().sql(s, QStringLiteral("aulario_TST")); }

// Three levels with the fixed grade ids, two groups per grade; n students of
// the current cycle in every status and enrolment type, n / 3 of the one
// before (some dropped), n / 2 families, history rows, fiscal customers.
void fill(int n)
{
    // Has to come first: every row below is written with a fixed id counted from 1, and main()
    // fills twice, so the second school needs the first one's rows gone.
    testsupport::TestServer::instance().resetData();
    testsupport::addTestGroup();
    testsupport::TestServer::instance().sql(
        QStringLiteral("INSERT INTO cat_ciclos (ciclo) VALUES ('2024-2025'), ('2025-2026'), ('2026-2027')"),
        QStringLiteral("aulario"));
    // Rows that do not depend on n. Grades 1-3 fall in level 1, 4-8 in level 2 and 9-11 in level
    // 3; groups 1 and 2 belong to grade 1, 3 and 4 to grade 2, with odd ids named B and even ids
    // A. The seq_1_to_N tables are MariaDB's sequence engine, which yields the numbers without a
    // stored table.
    sql(QStringLiteral(
        "INSERT INTO niveles (idniveles, descripcion, status) VALUES (1, 'PREESCOLAR', '1'), (2, 'PRIMARIA', '1'),"
        " (3, 'SECUNDARIA', '1');"
        "INSERT INTO grados (idgrados, descripcion, clave_nivel, status) SELECT seq, CONCAT('GRADO ', seq), "
        " IF(seq <= 3, 1, IF(seq <= 8, 2, 3)), '1' FROM seq_1_to_11;"
        "INSERT INTO grupos (idgrupos, grupo, clave_grado) SELECT seq, IF(seq % 2 = 0, 'A', 'B'), (seq + 1) DIV 2 "
        " FROM seq_1_to_22;"
        "INSERT INTO cuotas_concepto (id, concepto) VALUES (1, 'INSCRIPCIÓN');"
        "INSERT INTO relacion_nivel_cuotas_concepto (id_cuotas_concepto, id_nivel, fecha_pago, ciclo_actual) VALUES "
        " (1, 1, '2026-07-01', '2026-2027'), (1, 2, '2026-07-01', '2026-2027'), (1, 3, '2026-07-01', '2026-2027');"
        "INSERT INTO cat_datos_fiscales (id, nombre, rfc) SELECT seq, CONCAT('CLIENTE ', seq), CONCAT('RFC', seq) "
        " FROM seq_1_to_100;"));
    // Each column cycles on its own modulus of the matricula, so the values mix. With n = 300,
    // matriculas 1 and 151 share family 1; matricula 23 gets group 2 and so grade (2 + 1) DIV 2 =
    // 1. The level starts at 0 and the UPDATE takes it from the grade, which must happen before
    // the attendance rows copy it. The earlier cycle's students are numbered from n + 1 to stay
    // clear of the current ones. The modulo signs need the space after them, or arg() would take
    // "%7" for a placeholder.
    sql(QStringLiteral(
            "INSERT INTO datos_padres (id, pa_nombre, ma_nombre, pa_tel, ma_tel, hermanos) SELECT seq, CONCAT('PADRE ', seq), "
            " CONCAT('MADRE ', seq), IF(seq % 3 = 0, '', CONCAT('55', seq)), CONCAT('66', seq), '2' FROM seq_1_to_%1;"
            "INSERT INTO alumnos (matricula, nombres, apellidop, apellidom, id_papa, ciclo_escolar, ciclo_reinsc, status, "
            " tipo_insc, id_grupo, id_grado, id_nivel, referencia, fecha_inscripcion, fecha_reinscripcion, factura, "
            " cliente_fiscal, correo_sistema, password) "
            "SELECT seq, CONCAT('NOMBRE ', seq), CONCAT('PATERNO ', seq % 97), 'MATERNO', (seq - 1) % %1 + 1, '2026-2027', "
            " IF(seq % 7 = 0, '2026-2027', ''), ELT(1 + seq % 10, 'Activo', 'Activo', 'Activo', 'Activo', 'Activo', "
            " 'Activo', 'Reactivar', 'Activo', 'Baja', 'Activo'), ELT(1 + seq % 5, 'Inscripción', 'Inscripción', "
            " 'Reinscripción', 'Inscripción', 'Preinscripción'), 1 + seq % 22, (1 + seq % 22 + 1) DIV 2, 0, "
            " CONCAT('TST', seq), DATE_ADD('2026-06-01', INTERVAL seq % 120 DAY), "
            " IF(seq % 5 = 2, DATE_ADD('2026-06-01', INTERVAL seq % 90 DAY), NULL), IF(seq % 20 = 0, 'SI', 'NO'), "
            " 1 + seq % 100, CONCAT('a', seq, '@x.mx'), CONCAT('k', seq) FROM seq_1_to_%2;"
            "UPDATE alumnos a JOIN grados g ON g.idgrados = a.id_grado SET a.id_nivel = g.clave_nivel;"
            "INSERT INTO alumnos (matricula, nombres, apellidop, apellidom, ciclo_escolar, status, tipo_insc, id_grupo, "
            " id_grado, id_nivel) SELECT %2 + seq, 'ANTERIOR', 'PATERNO', 'MATERNO', '2025-2026', "
            " IF(seq % 4 = 0, 'Baja', 'Activo'), 'Inscripción', 1, 1, 1 FROM seq_1_to_%3;"
            "INSERT INTO historial_insc (matricula_alumno, status, ciclo_escolar) SELECT seq, 'Activo', '2025-2026' "
            " FROM seq_1_to_%2;"
            "INSERT INTO asistencia_mes (id_alumno, uno, cinco, veinte, id_nivel, id_grado, id_grupo, mes, ciclo) "
            " SELECT matricula, 1, matricula % 2, 1, id_nivel, id_grado, id_grupo, 'Septiembre', '2026-2027' "
            " FROM alumnos WHERE id_grupo = 1 AND ciclo_escolar = '2026-2027';")
            .arg(n / 2)
            .arg(n)
            .arg(n / 3));
}

// One line of the count: print sets the form's filters and then presses "Imprimir", so it can be
// run again at any time on whatever data the forms point at.
struct Report {
    const char* name;
    std::function<void()> print;
};

// Left by the preview handler that main() installs: the last document a report laid out and the
// moment it arrived. They hold the result of a print() only once that call has reached the
// preview.
report::Document captured;
Clock::time_point laidOut;

// The order matters: the timed part of main() picks its reports by position in this list. The
// lambdas read the global form pointers when they run, so the forms must exist by then, not when
// the list is built.
std::vector<Report> reportList()
{
    // Writes 1 to all three ids of a cascade. The lambdas using it capture by copy, because they
    // run after this function has returned and its local is gone.
    const auto pickAll = [](reports::GroupCascade* c) {
        c->id_niveles = 1;
        c->id_grados = 1;
        c->id_grupos = 1;
    };
    return {
        {"padres (general)",
         [] {
             f_reporte_padres_familia->rbGeneral->setChecked(true);
             f_reporte_padres_familia->btnImprimirClick();
         }},
        {"padres (con hijos)",
         [] {
             f_reporte_padres_familia->rbDetalle->setChecked(true);
             f_reporte_padres_familia->btnImprimirClick();
         }},
        {"correo alumnos",
         [=] {
             pickAll(f_reporte_correo_alumnos->cascade);
             f_reporte_correo_alumnos->btnImprimirClick();
         }},
        {"alumnos facturas", [] { f_reporte_alumnos_facturas->btnImprimirClick(); }},
        {"preinscritos",
         [=] {
             pickAll(frmReporteAlumnosPre->cascade);
             frmReporteAlumnosPre->btnImprimirClick();
         }},
        {"activos por fecha",
         [] {
             // Wide enough for the whole cycle: fill() spreads the enrolment dates over 120 days
             // from 2026-06-01, the last being 2026-09-28. bindActive in main() repeats these two
             // dates, and they must agree for the statement timed alone to be the one "Imprimir"
             // sends.
             frmAlumnoactivoFecha->dtpDesde->setDate(QDate(2026, 1, 1));
             frmAlumnoactivoFecha->dtpHasta->setDate(QDate(2027, 12, 31));
             frmAlumnoactivoFecha->btnImprimirClick();
         }},
        {"detalle solicitud",
         [] {
             f_detalle_solicitud->txtMatricula->setText(QStringLiteral("1"));
             f_detalle_solicitud->btnImprimirClick();
         }},
        {"lista asistencia",
         [=] {
             pickAll(f_reporte_lista_asistencia_alumnos->cascade);
             f_reporte_lista_asistencia_alumnos->btnImprimirClick();
         }},
        {"asistencia por mes",
         [] {
             Tf_reporte_asistencia_mes* f = f_reporte_asistencia_mes;
             // Text and id are set side by side and must name the same row: in the filled school
             // group 1 is B, as odd groups are, and belongs to grade 1.
             f->cmbGrado->setEditText(QStringLiteral("GRADO 1 PREESCOLAR"));
             f->txtIdGrado->setText(QStringLiteral("1"));
             f->cmbGrupo->setEditText(QStringLiteral("B"));
             f->txtIdGrupo->setText(QStringLiteral("1"));
             f->cmbMes->setCurrentIndex(9);
             f->btnImprimirClick();
         }},
        {"SEP grupo",
         [] {
             f_reporte_alumnos_activos->txtIdGrado->setText(QStringLiteral("1"));
             f_reporte_alumnos_activos->txtIdGrupo->setText(QStringLiteral("1"));
             f_reporte_alumnos_activos->cmbGrado->setCurrentIndex(0);
             f_reporte_alumnos_activos->cmbGrupo->addItem(QStringLiteral("B"));
             f_reporte_alumnos_activos->cmbGrupo->setCurrentIndex(0);
             f_reporte_alumnos_activos->btnImprimirClick();
         }},
        {"SEP nivel",
         [] {
             f_reporte_activos_nivel->cmbNivel->setCurrentIndex(1);
             f_reporte_activos_nivel->btnImprimirClick();
         }},
        {"conteo por estatus", [] { f_reporte_alumnos->btnImprimirClick(); }},
        {"bajas intra-inter",
         [] {
             f_bajas_intra_interciclos->cmbCiclo->setCurrentIndex(1);
             f_bajas_intra_interciclos->btnImprimirClick();
         }},
        {"desercion",
         [] {
             f_reporte_porcentaje_desercion->cmbCiclo->setCurrentIndex(1);
             f_reporte_porcentaje_desercion->btnImprimirClick();
         }},
        {"inicio-termino",
         [] {
             f_reporte_comparativo_inicio_termino_y_bajas->cmbCiclo->setCurrentIndex(1);
             f_reporte_comparativo_inicio_termino_y_bajas->btnImprimirClick();
         }},
        {"inscripciones",
         [] {
             f_reporte_comparativo_inscripciones->cmbCiclo->setCurrentIndex(1);
             f_reporte_comparativo_inscripciones->btnImprimirClick();
         }},
        {"poblacion por grado",
         [] {
             f_reporte_por_grado->cmbCiclo->setEditText(QStringLiteral("2026-2027"));
             f_reporte_por_grado->btnImprimirClick();
         }},
    };
}

// Gives every form its show event on the current school before anything is counted, so what a form
// sends on being shown stays out of the figures. The reports choose entries of combo boxes such as
// cmbCiclo by index and do not load them themselves.
void showAll()
{
    // The element type is spelled out because the forms are of different classes, from which a
    // plain braced list could not deduce a common one.
    for (QDialog* d : std::initializer_list<QDialog*>{
             f_reporte_padres_familia, f_reporte_correo_alumnos, f_reporte_alumnos_facturas, frmReporteAlumnosPre,
             frmAlumnoactivoFecha, f_detalle_solicitud, f_reporte_lista_asistencia_alumnos, f_reporte_asistencia_mes,
             f_reporte_alumnos_activos, f_reporte_activos_nivel, f_reporte_alumnos, f_bajas_intra_interciclos,
             f_reporte_porcentaje_desercion, f_reporte_comparativo_inicio_termino_y_bajas,
             f_reporte_comparativo_inscripciones, f_reporte_por_grado}) {
        d->show();
        QCoreApplication::processEvents();
        d->hide();
    }
}

// Takes a copy, as sorting would reorder the caller's runs. With an even count it gives the upper
// of the two middle values, not their mean: 1, 2, 3, 4 gives 3. No runs give 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The folder is made before the clock starts and removed after the result is computed, so only the
// writing of the PDF is timed.
double pdfMs(const report::Document& d)
{
    QTemporaryDir dir;
    const auto t0 = Clock::now();
    report::writePdf(d, dir.filePath(QStringLiteral("r.pdf")));
    return msSince(t0);
}

} // namespace

int main(int argc, char** argv)
{
    // Must be set before QApplication is constructed, which is when Qt chooses its platform
    // plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // At least one run: an argument that is not a number reads as 0 and becomes 1.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    testsupport::createProgramForms();
    report::setPreviewHandler([](const report::Document& d, report::Zoom) {
        // The time is taken before the document is copied, so that the copy does not count as part
        // of "Imprimir".
        laidOut = Clock::now();
        captured = d;
    });
    // Messages go to the output in place of a dialog, and each is answered with false, so a report
    // that stops at a message shows up as text above its line.
    ui::setPresenter([](const ui::Message& m) {
        std::printf("  message: %s\n", qPrintable(m.text));
        return false;
    });

    std::vector<std::pair<int, std::vector<uint64_t>>> counts;
    // The larger school comes last on purpose: the timings further down run on the data, session
    // and forms this loop leaves behind.
    for (int n : {300, 3000}) {
        fill(n);
        dm->pointAtUnit(QStringLiteral("TST"), QStringLiteral("brz_tst"));
        // Starts from an empty session so that nothing set during the smaller school carries over.
        sesion = core::Session{};
        sesion.nombre_colegio = QStringLiteral("COLEGIO PRUEBA");
        sesion.homoclave = QStringLiteral("TST");
        sesion.ciclo_escolar = QStringLiteral("2026-2027");
        showAll();
        std::vector<uint64_t> sent;
        for (const Report& r : reportList()) {
            // Emptied first, so a report that never reaches the preview shows the pages of an
            // empty document and not those of the report before it.
            captured = report::Document();
            // The difference covers the whole of print(), so statements sent while its filters are
            // being set count too.
            const uint64_t before = db::Connection::statementsSent();
            r.print();
            sent.push_back(db::Connection::statementsSent() - before);
            if (n == 3000)
                std::printf("%-22s %3llu statements  %4d pages\n", r.name, static_cast<unsigned long long>(sent.back()),
                            captured.pageCount());
        }
        counts.emplace_back(n, sent);
    }
    // Compares report by report, in list order. A report that sent one statement per student would
    // differ by 2,700 between the two schools and turn this false.
    bool same = counts[0].second == counts[1].second;
    std::printf("statements the same at 300 and at 3,000 students: %s\n", same ? "yes" : "NO");

    // The two largest, timed. Each has its statements (opened on fresh
    // queries) and the layout over their rows, so that "Imprimir" can be set
    // against its parts, and the same rows copied into memory.
    struct Big {
        const char* name;
        int index;                                     // in reportList()
        std::function<std::vector<db::Query*>()> open; // the report's statements, open
        // The rows as the form hands them to the engine: in place, or copied (one statement of masters with children).
        std::function<std::shared_ptr<const report::RowSource>(db::Query&)> source;
        std::function<report::Layout(const std::vector<std::shared_ptr<const report::RowSource>>&)> layout;
    };
    // The same values the form's own click uses, for the statement opened apart from the form.
    const auto bindActive = [](db::Query& q) {
        q.param(QStringLiteral(":baja"), QStringLiteral("Baja"));
        q.param(QStringLiteral(":ciclo"), sesion.ciclo_escolar);
        q.param(QStringLiteral(":pre"), QStringLiteral("Preinscripción"));
        reports::bindRange(q, QDate(2026, 1, 1), QDate(2027, 12, 31));
    };
    // Static so that the lambdas below can use it without capturing it and hand out its address.
    // Both reports share it, so the rows of one are gone once the other opens its statement.
    static db::Query qa(dm->q1.connection());
    // The numbers 1 and 5 are zero-based positions in reportList(). A report inserted before them
    // shifts them, and the click of one report would then be set against the rows of another.
    const Big bigs[] = {
        {"padres (con hijos)", 1,
         [] {
             qa.sql(reports::parents_report::familiesWithChildren());
             reports::parents_report::bind(qa, sesion.ciclo_escolar);
             qa.open();
             return std::vector<db::Query*>{&qa};
         },
         [](db::Query& q) { return report::copyRows(q); },
         [](const auto& rows) {
             // Splits the joined rows into families and their children by the family's id. This
             // belongs to building the layout, so it counts in the time over the query's rows but
             // not in the time from memory.
             reports::MastersWithChildren f = reports::mastersWithChildren(rows[0], QStringLiteral("id"));
             return reports::parents_report::detail(f.masters, f.children, sesion);
         }},
        {"activos por fecha", 5,
         [bindActive] {
             qa.sql(reports::active_on_date::alumnos());
             bindActive(qa);
             qa.open();
             return std::vector<db::Query*>{&qa};
         },
         [](db::Query& q) { return reports::rowsOf(q); },
         [](const auto& rows) { return reports::active_on_date::layout(rows[0], sesion); }},
    };
    const std::vector<Report> all = reportList();
    for (const Big& b : bigs) {
        std::vector<double> click, memory, statements, statementsCpu, overQuery, toPdf, memoryPdf;
        int pages = 0, rows = 0;
        report::Document fromMemory;
        // One run more than asked for; the first only warms up and is dropped below.
        for (int i = 0; i < runs + 1; ++i) {
            // "Imprimir" to the document.
            const auto t0 = Clock::now();
            all[size_t(b.index)].print();
            // Ends at the moment the preview received the document, not when print() returns, so
            // whatever the form does afterwards is left out.
            const double c = std::chrono::duration<double, std::milli>(laidOut - t0).count();
            pages = captured.pageCount();
            // Its statements alone, then the layout over their rows.
            const auto t1 = Clock::now();
            const double cpu0 = cpuMs();
            const std::vector<db::Query*> qs = b.open();
            const double st = msSince(t1);
            statementsCpu.push_back(cpuMs() - cpu0);
            std::vector<std::shared_ptr<const report::RowSource>> live, held;
            const auto t2 = Clock::now();
            // Rows read in place depend on the query staying open, so these sources are used up
            // before the next turn opens it again.
            for (db::Query* q : qs) live.push_back(b.source(*q));
            // Rows of the statement as sent, before any grouping: for the families this counts the
            // joined rows, not the families.
            rows = live[0]->rowCount();
            {
                // The braces destroy the document before the clock is read, so freeing it is part
                // of the figure.
                const report::Document d = report::layOut(b.layout(live));
            }
            const double oq = msSince(t2);
            // The same rows from memory.
            for (db::Query* q : qs) held.push_back(report::copyRows(*q));
            // Copying the rows and building the layout both happen before t3, which leaves only
            // the engine's own work in the time from memory. That is the floor the click is
            // compared with.
            const report::Layout l = b.layout(held);
            const auto t3 = Clock::now();
            fromMemory = report::layOut(l);
            const double m = msSince(t3);
            // Only the CPU times were already stored at this point; the other figures are added
            // after this test, so there is nothing else to clear.
            if (i == 0) { // warm-up
                statementsCpu.clear();
                continue;
            }
            click.push_back(c);
            statements.push_back(st);
            overQuery.push_back(oq);
            memory.push_back(m);
        }
        // Half as many PDFs as runs, but at least one: 3 runs write 1, 7 write 3. Both documents
        // are those of the last turn.
        for (int i = 0; i < std::max(1, runs / 2); ++i) {
            toPdf.push_back(pdfMs(captured));
            memoryPdf.push_back(pdfMs(fromMemory));
        }
        // The PDF totals printed below are sums of two medians, layout plus writing, since the two
        // were never timed as one run.
        const double c = median(click), m = median(memory), p = median(toPdf), mp = median(memoryPdf);
        std::printf("%-20s %4d pages %5d rows: to document (first page) %6.1f ms, from memory %6.1f ms, ratio %.2fx;"
                    " to PDF %7.1f ms, from memory %7.1f ms, ratio %.2fx\n",
                    b.name, pages, rows, c, m, c / m, c + p, m + mp, (c + p) / (m + mp));
        std::printf("%-20s   where it goes: statements alone %.1f ms (client CPU %.1f ms, the rest waiting for the"
                    " server), layout over their rows %.1f ms\n",
                    "", median(statements), median(statementsCpu), median(overQuery));
    }
    // Closed by hand because a static outlives main()'s locals, the QApplication among them.
    qa.close();
    // The exit code follows the statement counts alone; slow timings do not make the bench fail.
    return same ? 0 : 1;
}
