// The student reports on a school of N students (3,000 by default, and 300
// for comparison) with N/2 families and two cycles of history: for every
// report at its widest filter, the statements its "Imprimir" sends; for the
// families with their children and the active students of a whole cycle,
// the time from "Imprimir" to the laid-out document (every page, so the
// first page too) and to the PDF, against laying out the same rows from
// memory in the same run.
//
// Starts a private MariaDB server as the tests do (scripts/dbserver).
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_reportes_alumnos [runs]
#include "core/conexiones.h"
#include "core/sesion.h"
#include "platform/db/connection.h"
#include "platform/report/engine.h"
#include "platform/report/render.h"
#include "reports/f_bajas_intra_interciclos.h"
#include "reports/f_detalle_solicitud.h"
#include "reports/f_reporte_activos_nivel.h"
#include "reports/f_reporte_alumnos.h"
#include "reports/f_reporte_alumnos_activos.h"
#include "reports/f_reporte_alumnos_facturas.h"
#include "reports/f_reporte_comparativo_inicio_termino_y_bajas.h"
#include "reports/f_reporte_comparativo_inscripciones.h"
#include "reports/f_reporte_correo_alumnos.h"
#include "reports/f_reporte_lista_asistencia_alumnos.h"
#include "reports/f_reporte_padres_familia.h"
#include "reports/f_reporte_por_grado.h"
#include "reports/f_reporte_porcentaje_desercion.h"
#include "reports/frmAlumnoactivoFecha.h"
#include "reports/frmReporteAlumnosPre.h"
#include "reports/report_rows.h"
#include "platform/ui/messages.h"
#include "support/app_fixture.h"
#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

using Clock = std::chrono::steady_clock;

namespace {

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

void sql(const QString& s) { testsupport::TestServer::instance().sql(s, QStringLiteral("aulario_TST")); }

// Three levels with the fixed grade ids, two groups per grade; n students of
// the current cycle in every status and enrolment type, n / 3 of the one
// before (some dropped), n / 2 families, history rows, fiscal customers.
void fill(int n)
{
    testsupport::TestServer::instance().resetData();
    testsupport::addTestGroup();
    testsupport::TestServer::instance().sql(
        QStringLiteral("INSERT INTO cat_ciclos (ciclo) VALUES ('2024-2025'), ('2025-2026'), ('2026-2027')"),
        QStringLiteral("aulario"));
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
        " FROM seq_1_to_%2;")
            .arg(n / 2).arg(n).arg(n / 3));
}

struct Report {
    const char* name;
    std::function<void()> print;
};

const report::Document* last = nullptr;
report::Document captured;
Clock::time_point laidOut;

std::vector<Report> informes()
{
    const auto pickAll = [](reports::GroupCascade* c) {
        c->id_niveles = 1;
        c->id_grados = 1;
        c->id_grupos = 1;
    };
    return {
        {"padres (general)", [] { f_reporte_padres_familia->rbGeneral->setChecked(true);
                                  f_reporte_padres_familia->btnImprimirClick(); }},
        {"padres (con hijos)", [] { f_reporte_padres_familia->rbDetalle->setChecked(true);
                                    f_reporte_padres_familia->btnImprimirClick(); }},
        {"correo alumnos", [=] { pickAll(f_reporte_correo_alumnos->cascada);
                                 f_reporte_correo_alumnos->btnImprimirClick(); }},
        {"alumnos facturas", [] { f_reporte_alumnos_facturas->btnImprimirClick(); }},
        {"preinscritos", [=] { pickAll(frmReporteAlumnosPre->cascada); frmReporteAlumnosPre->btnImprimirClick(); }},
        {"activos por fecha", [] { frmAlumnoactivoFecha->dtpDesde->setDate(QDate(2026, 1, 1));
                                   frmAlumnoactivoFecha->dtpHasta->setDate(QDate(2027, 12, 31));
                                   frmAlumnoactivoFecha->btnImprimirClick(); }},
        {"detalle solicitud", [] { f_detalle_solicitud->txtMatricula->setText(QStringLiteral("1"));
                                   f_detalle_solicitud->btnImprimirClick(); }},
        {"lista asistencia", [=] { pickAll(f_reporte_lista_asistencia_alumnos->cascada);
                                   f_reporte_lista_asistencia_alumnos->btnImprimirClick(); }},
        {"SEP grupo", [] { f_reporte_alumnos_activos->txtIdGrado->setText(QStringLiteral("1"));
                           f_reporte_alumnos_activos->txtIdGrupo->setText(QStringLiteral("1"));
                           f_reporte_alumnos_activos->cmbGrado->setCurrentIndex(0);
                           f_reporte_alumnos_activos->cmbGrupo->addItem(QStringLiteral("B"));
                           f_reporte_alumnos_activos->cmbGrupo->setCurrentIndex(0);
                           f_reporte_alumnos_activos->btnImprimirClick(); }},
        {"SEP nivel", [] { f_reporte_activos_nivel->cmbNivel->setCurrentIndex(1);
                           f_reporte_activos_nivel->btnImprimirClick(); }},
        {"conteo por estatus", [] { f_reporte_alumnos->btnImprimirClick(); }},
        {"bajas intra-inter", [] { f_bajas_intra_interciclos->cmbCiclo->setCurrentIndex(1);
                                   f_bajas_intra_interciclos->btnImprimirClick(); }},
        {"desercion", [] { f_reporte_porcentaje_desercion->cmbCiclo->setCurrentIndex(1);
                           f_reporte_porcentaje_desercion->btnImprimirClick(); }},
        {"inicio-termino", [] { f_reporte_comparativo_inicio_termino_y_bajas->cmbCiclo->setCurrentIndex(1);
                                f_reporte_comparativo_inicio_termino_y_bajas->btnImprimirClick(); }},
        {"inscripciones", [] { f_reporte_comparativo_inscripciones->cmbCiclo->setCurrentIndex(1);
                               f_reporte_comparativo_inscripciones->btnImprimirClick(); }},
        {"poblacion por grado", [] { f_reporte_por_grado->cmbCiclo->setEditText(QStringLiteral("2026-2027"));
                                     f_reporte_por_grado->btnImprimirClick(); }},
    };
}

void showAll()
{
    for (QDialog* d : std::initializer_list<QDialog*>{
             f_reporte_padres_familia, f_reporte_correo_alumnos, f_reporte_alumnos_facturas, frmReporteAlumnosPre,
             frmAlumnoactivoFecha, f_detalle_solicitud, f_reporte_lista_asistencia_alumnos, f_reporte_alumnos_activos,
             f_reporte_activos_nivel, f_reporte_alumnos, f_bajas_intra_interciclos, f_reporte_porcentaje_desercion,
             f_reporte_comparativo_inicio_termino_y_bajas, f_reporte_comparativo_inscripciones, f_reporte_por_grado}) {
        d->show();
        QCoreApplication::processEvents();
        d->hide();
    }
}

struct Timing { double click = 0, pdf = 0, memory = 0, statements = 0; int pages = 0; };

// "Imprimir" to the document, then the PDF; and the same layout over a copy
// of the rows held in memory.
Timing time(const std::function<void()>& print, const std::function<report::Layout()>& fromMemory)
{
    Timing t;
    const auto t0 = Clock::now();
    print();
    t.click = std::chrono::duration<double, std::milli>(laidOut - t0).count();
    t.pages = captured.pageCount();
    QTemporaryDir dir;
    const auto t1 = Clock::now();
    report::writePdf(captured, dir.filePath(QStringLiteral("r.pdf")));
    t.pdf = t.click + msSince(t1);
    const auto tq = Clock::now();
    const report::Layout l = fromMemory();
    t.statements = msSince(tq);
    const auto t2 = Clock::now();
    const report::Document d = report::layOut(l);
    t.memory = msSince(t2);
    return t;
}

// The rows of a statement copied into memory.
std::shared_ptr<report::Table> copy(db::Query& q)
{
    QStringList cols;
    for (int i = 0; i < q.columnCount(); ++i) cols << q.columnName(i);
    auto t = std::make_shared<report::Table>(cols);
    for (q.first(); !q.eof(); q.next()) {
        std::vector<report::CellText> cells;
        for (int i = 0; i < q.columnCount(); ++i)
            cells.push_back(q.field(i).isNull() ? report::CellText() : report::CellText(q.field(i).str()));
        t->add(std::move(cells));
    }
    return t;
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
        fill(n);
        dm->apuntaUnidad(QStringLiteral("TST"), QStringLiteral("brz_tst"));
        sesion = Sesion{};
        sesion.nombre_colegio = QStringLiteral("COLEGIO PRUEBA");
        sesion.homoclave = QStringLiteral("TST");
        sesion.ciclo_escolar = QStringLiteral("2026-2027");
        showAll();
        std::vector<uint64_t> sent;
        for (const Report& r : informes()) {
            captured = report::Document();
            const uint64_t before = db::Connection::statementsSent();
            r.print();
            sent.push_back(db::Connection::statementsSent() - before);
            if (n == 3000) std::printf("%-22s %3llu statements  %4d pages\n", r.name,
                                       static_cast<unsigned long long>(sent.back()), captured.pageCount());
        }
        counts.emplace_back(n, sent);
    }
    bool same = counts[0].second == counts[1].second;
    std::printf("statements the same at 300 and at 3,000 students: %s\n", same ? "yes" : "NO");

    // The two largest, timed.
    const auto families = [] {
        db::Query q(dm->q1.connection()), h(dm->q1.connection());
        q.sql(padres_familia::familias());
        padres_familia::bind(q, sesion.ciclo_escolar);
        q.open();
        h.sql(padres_familia::hijos());
        padres_familia::bind(h, sesion.ciclo_escolar);
        h.open();
        auto hijos = copy(h);
        return padres_familia::detalle(copy(q), report::byKey(hijos, QStringLiteral("id_papa"), QStringLiteral("id")),
                                       sesion);
    };
    const auto active = [] {
        db::Query q(dm->q1.connection());
        q.sql(alumno_activo_fecha::alumnos());
        q.param(QStringLiteral(":baja"), QStringLiteral("Baja"));
        q.param(QStringLiteral(":ciclo"), sesion.ciclo_escolar);
        q.param(QStringLiteral(":pre"), QStringLiteral("Preinscripción"));
        reports::bindRange(q, QDate(2026, 1, 1), QDate(2027, 12, 31));
        q.open();
        return alumno_activo_fecha::layout(copy(q), sesion);
    };
    const std::vector<Report> all = informes();
    struct Big { const char* name; int index; std::function<report::Layout()> memory; };
    for (const Big& b : {Big{"padres (con hijos)", 1, families}, Big{"activos por fecha", 5, active}}) {
        std::vector<Timing> ts;
        for (int i = 0; i < runs + 1; ++i) ts.push_back(time(all[size_t(b.index)].print, b.memory));
        ts.erase(ts.begin());   // warm-up
        std::sort(ts.begin(), ts.end(), [](const Timing& x, const Timing& y) { return x.click < y.click; });
        const Timing& m = ts[ts.size() / 2];
        std::printf("%-20s %4d pages  to document %7.1f ms  to PDF %7.1f ms  from memory %7.1f ms  ratio %.2fx"
                    "  (statements and copy alone %.1f ms)\n",
                    b.name, m.pages, m.click, m.pdf, m.memory, m.click / m.memory, m.statements);
    }
    return same ? 0 : 1;
}
