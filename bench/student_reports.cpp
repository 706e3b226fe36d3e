// The student reports on a school of N students (3,000 by default, and 300
// for comparison) with N/2 families and two cycles of history: for every
// report at its widest filter, the statements its "Imprimir" sends; for the
// families with their children and the active students of a whole cycle,
// the time from "Imprimir" to the whole laid-out document (what the print
// gets; the preview shows its first page before, see bench_families_preview)
// and to the PDF, against laying out the same rows from memory
// in the same run (and writing that document to PDF). Both sides are timed
// alternately with nothing else between them, medians of the runs; the PDFs
// are written after the layouts. The statements alone and the layout over
// the statement's own rows show where the time of "Imprimir" goes.
//
// Starts a private MariaDB server as the tests do (scripts/dbserver).
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_student_reports [runs]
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
#include "school_fill.h"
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
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Report {
    const char* name;
    std::function<void()> print;
};

report::Document captured;
Clock::time_point laidOut;

std::vector<Report> reportList()
{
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

void showAll()
{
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

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    testsupport::createProgramForms();
    report::setPreviewHandler([](const report::Document& d, report::Zoom) {
        laidOut = Clock::now();
        captured = d;
    });
    ui::setPresenter([](const ui::Message& m) {
        std::printf("  message: %s\n", qPrintable(m.text));
        return false;
    });

    std::vector<std::pair<int, std::vector<uint64_t>>> counts;
    for (int n : {300, 3000}) {
        benchschool::fill(n);
        benchschool::useSchool();
        showAll();
        std::vector<uint64_t> sent;
        for (const Report& r : reportList()) {
            captured = report::Document();
            const uint64_t before = db::Connection::statementsSent();
            r.print();
            sent.push_back(db::Connection::statementsSent() - before);
            if (n == 3000)
                std::printf("%-22s %3llu statements  %4d pages\n", r.name, static_cast<unsigned long long>(sent.back()),
                            captured.pageCount());
        }
        counts.emplace_back(n, sent);
    }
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
    const auto bindActive = [](db::Query& q) {
        q.param(QStringLiteral(":baja"), QStringLiteral("Baja"));
        q.param(QStringLiteral(":ciclo"), sesion.ciclo_escolar);
        q.param(QStringLiteral(":pre"), QStringLiteral("Preinscripción"));
        reports::bindRange(q, QDate(2026, 1, 1), QDate(2027, 12, 31));
    };
    static db::Query qa(dm->q1.connection());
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
        for (int i = 0; i < runs + 1; ++i) {
            // "Imprimir" to the document.
            const auto t0 = Clock::now();
            all[size_t(b.index)].print();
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
            for (db::Query* q : qs) live.push_back(b.source(*q));
            rows = live[0]->rowCount();
            {
                const report::Document d = report::layOut(b.layout(live));
            }
            const double oq = msSince(t2);
            // The same rows from memory.
            for (db::Query* q : qs) held.push_back(report::copyRows(*q));
            const report::Layout l = b.layout(held);
            const auto t3 = Clock::now();
            fromMemory = report::layOut(l);
            const double m = msSince(t3);
            if (i == 0) { // warm-up
                statementsCpu.clear();
                continue;
            }
            click.push_back(c);
            statements.push_back(st);
            overQuery.push_back(oq);
            memory.push_back(m);
        }
        for (int i = 0; i < std::max(1, runs / 2); ++i) {
            toPdf.push_back(pdfMs(captured));
            memoryPdf.push_back(pdfMs(fromMemory));
        }
        const double c = median(click), m = median(memory), p = median(toPdf), mp = median(memoryPdf);
        std::printf("%-20s %4d pages %5d rows: to document %6.1f ms, from memory %6.1f ms, ratio %.2fx;"
                    " to PDF %7.1f ms, from memory %7.1f ms, ratio %.2fx\n",
                    b.name, pages, rows, c, m, c / m, c + p, m + mp, (c + p) / (m + mp));
        std::printf("%-20s   where it goes: statements alone %.1f ms (client CPU %.1f ms, the rest waiting for the"
                    " server), layout over their rows %.1f ms\n",
                    "", median(statements), median(statementsCpu), median(overQuery));
    }
    qa.close();
    return same ? 0 : 1;
}
