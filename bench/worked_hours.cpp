// Worked hours, "teachers by dates" for one month (March) of a recorded year
// (bench/recorded_year.h: about 120,000 class rows of 100 teachers, 40,000
// staff clock records). Prints:
// - the statements one "Imprimir" sends, with 10 and with 100 fee-paid teachers;
// - for 100 teachers, from the first statement: the time to the first laid-out
//   page, to the whole Document and to the PDF file (median of the runs);
// - the same from rows copied into memory, and the ratios of the two.
// Checks that both ways print the same texts. Starts its own database server.
//
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_worked_hours [runs]
#include "core/conexiones.h"
#include "core/sesion.h"
#include "platform/db/connection.h"
#include "platform/report/engine.h"
#include "platform/report/render.h"
#include "recorded_year.h"
#include "reportkit/report_rows.h"
#include "reports/frm_hrtrabajadas.h"
#include "support/app_fixture.h"
#include <QApplication>
#include <QDir>
#include <algorithm>
#include <chrono>
#include <cstdio>

using Clock = std::chrono::steady_clock;
namespace ht = reports::hours_worked;

namespace {

const QDate kFrom(2027, 3, 1), kTo(2027, 3, 31);

double ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A copy of a source's rows in memory.
std::shared_ptr<report::Table> copyTable(const report::RowSource& s)
{
    QStringList cols;
    for (int c = 0; c < s.columnCount(); ++c) cols << s.columnName(c);
    auto t = std::make_shared<report::Table>(cols);
    t->reserve(s.rowCount());
    for (int r = 0; r < s.rowCount(); ++r) {
        std::vector<report::CellText> cells;
        for (int c = 0; c < s.columnCount(); ++c) cells.push_back(s.value(r, c));
        t->add(std::move(cells));
    }
    return t;
}

// Statements one "Imprimir" of the screen sends for "Honorarios", "Fechas", March.
uint64_t formStatements(int* pages)
{
    Tfm_hrtrabajadas* f = fm_hrtrabajadas;
    f->FormShow();
    f->rb_honorarios->click();
    f->rb_fechas->click();
    f->dtpDesde->setDate(kFrom);
    f->dtpHasta->setDate(kTo);
    report::setPreviewHandler([pages](const report::Document& d, report::Zoom) { *pages = d.pageCount(); });
    const uint64_t before = db::Connection::statementsSent();
    f->btnImprimirClick();
    return db::Connection::statementsSent() - before;
}

struct Round {
    double first = 0, documentMs = 0, pdf = 0;
    QStringList texts;
    std::shared_ptr<report::Table> teachers, lessons;
};

Round fromDatabase(const QString& pdf)
{
    Round v;
    db::Query& m = dm->q1;
    db::Query& c = dm->q2;
    const auto t0 = Clock::now();
    m.sql(ht::teachersOfDates());
    reports::bindRange(m, kFrom, kTo);
    m.param(QStringLiteral(":honorarios"), 1);
    m.open();
    c.sql(ht::lessonsOfDates());
    reports::bindRange(c, kFrom, kTo);
    c.param(QStringLiteral(":honorarios"), 1);
    c.open();
    report::RunOptions o;
    o.pageDone = [&](const report::Document&, int page) {
        if (page == 0) v.first = ms(t0, Clock::now());
    };
    const report::Document d = report::layOut(
        ht::byDates(ht::Report::TeachersByDates, reports::rowsOf(m),
                    reports::childrenByKey(c, QStringLiteral("id_maestro"), QStringLiteral("id_maestro")), sesion),
        o);
    v.documentMs = ms(t0, Clock::now());
    report::writePdf(d, pdf);
    v.pdf = ms(t0, Clock::now());
    v.texts = d.texts();
    v.teachers = copyTable(*reports::rowsOf(m));
    v.lessons = copyTable(*reports::rowsOf(c));
    m.close();
    c.close();
    return v;
}

// The same layout over the rows copied into memory: time to the Document and to the PDF.
std::pair<double, double> fromMemory(const Round& details, const QString& pdf, QStringList* textList)
{
    const auto t0 = Clock::now();
    const report::Document d = report::layOut(ht::byDates(
        ht::Report::TeachersByDates, details.teachers,
        report::byKey(details.lessons, QStringLiteral("id_maestro"), QStringLiteral("id_maestro")), sesion));
    const double t = ms(t0, Clock::now());
    report::writePdf(d, pdf);
    *textList = d.texts();
    return {t, ms(t0, Clock::now())};
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    testsupport::createProgramForms();
    auto& server = testsupport::TestServer::instance();
    server.resetData();
    bench::loadRegisteredYear();
    // Teacher t teaches group t: the group text joins in as it would at a school.
    server.sql(
        QStringLiteral("SET SESSION max_recursive_iterations = 10000;"
                       "INSERT INTO niveles (idniveles, descripcion, status) VALUES (1, 'PRIMARIA', '1');"
                       "INSERT INTO grados (idgrados, descripcion, clave_nivel, status) VALUES (1, 'PRIMERO', 1, '1');"
                       "INSERT INTO grupos (idgrupos, grupo, clave_grado) WITH RECURSIVE n(i) AS "
                       "(SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100) SELECT i, CONCAT('G', i), 1 FROM n;"),
        QStringLiteral("aulario_TST"));
    dm->pointAtUnit(QStringLiteral("TST"), QStringLiteral("brz_tst"));
    sesion.nombre_colegio = QStringLiteral("COLEGIO PRUEBA");
    sesion.ciclo_escolar = QStringLiteral("2026-2027");
    sesion.fecha_sistema = QDate(2027, 7, 23);
    db::Query q(dm->CONEXION_COLEGIO);
    q.sql(
        "SELECT (SELECT COUNT(*) FROM log_asistencia) AS clases, (SELECT COUNT(*) FROM asistencia_movtos_maestros) AS "
        "movtos, (SELECT COUNT(*) FROM log_asistencia WHERE fecha BETWEEN '2027-03-01' AND '2027-03-31') AS marzo");
    q.open();
    std::printf("recorded year: %lld class rows, %lld staff clock records; March: %lld class rows\n",
                q.field("clases").integer(), q.field("movtos").integer(), q.field("marzo").integer());

    int pages = 0;
    server.sql(QStringLiteral("UPDATE empleados SET honorarios = 0 WHERE id BETWEEN 11 AND 100;"),
               QStringLiteral("aulario_TST"));
    const uint64_t con10 = formStatements(&pages);
    std::printf("statements of one print, 10 teachers:  %llu (%d pages)\n", static_cast<unsigned long long>(con10),
                pages);
    server.sql(QStringLiteral("UPDATE empleados SET honorarios = 1 WHERE id <= 100;"), QStringLiteral("aulario_TST"));
    const uint64_t con100 = formStatements(&pages);
    std::printf("statements of one print, 100 teachers: %llu (%d pages)\n", static_cast<unsigned long long>(con100),
                pages);
    report::setPreviewHandler({});

    const QString pdf = QDir::temp().filePath(QStringLiteral("bench_worked_hours.pdf"));
    fromDatabase(pdf); // warms the server's caches and the fonts
    std::vector<double> first, document, aPdf, memory, memoryPdf;
    bool same = true;
    for (int i = 0; i < rounds; ++i) {
        const Round v = fromDatabase(pdf);
        first.push_back(v.first);
        document.push_back(v.documentMs);
        aPdf.push_back(v.pdf);
        QStringList texts;
        const auto [m, mPdf] = fromMemory(v, pdf, &texts);
        memory.push_back(m);
        memoryPdf.push_back(mPdf);
        same = same && texts == v.texts;
    }
    const double doc = median(document), mem = median(memory);
    std::printf("100 teachers, March, median of %d runs:\n", rounds);
    std::printf("  to the first page  %8.1f ms\n", median(first));
    std::printf("  to the Document    %8.1f ms\n", doc);
    std::printf("  to the PDF         %8.1f ms\n", median(aPdf));
    std::printf("  from memory        %8.1f ms to the Document, %8.1f ms to the PDF (the same rows)\n", mem,
                median(memoryPdf));
    std::printf("  ratio              %8.2fx to the Document, %5.2fx to the PDF (target <= 1.5x)\n", doc / mem,
                median(aPdf) / median(memoryPdf));
    std::printf("same printed texts: %s\n", same ? "yes" : "NO");
    QFile::remove(pdf);
    return same && con10 == con100 ? 0 : 1;
}
