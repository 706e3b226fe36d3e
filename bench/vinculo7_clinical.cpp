// Two timings of the student-record programme screens:
//  1. the clinical sheet's student grid refilled over N students (every
//     student with grade and group), against the bare statement fetching the
//     same rows in the same run (target: at most 3 times);
//  2. "Validar" of N ticked parents-programme rows against a local port-25
//     mail peer, against the N sends alone (target: at most 1.2 times).
// Starts its own private database server and mail peer, as the tests do.
//
// Run: build/bench/bench_vinculo7_clinical [students] [registrations]
#include "core/conexiones.h"
#include "core/sesion.h"
#include "platform/ui/grid.h"
#include "reports/frm_reporte_historial_clinico.h"
#include "students/frm_v7_validacion.h"
#include "students/vinculo7.h"
#include "support/app_fixture.h"
#include "support/peers.h"
#include "support/recorder.h"
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>

using Clock = std::chrono::steady_clock;

namespace {

// Keeps the fraction of a millisecond, so short runs still give usable ratios.
double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Runs f the given number of times and returns the shortest run in milliseconds. The minimum,
// unlike a mean, is not raised by a slow first run or by other work on the machine.
template <class F> double best(int times, F f)
{
    // Starts above any real timing so that the first run always replaces it.
    double m = 1e18;
    for (int i = 0; i < times; ++i) {
        const Clock::time_point t0 = Clock::now();
        f();
        m = std::min(m, ms(Clock::now() - t0));
    }
    return m;
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication is constructed, because Qt picks its platform plugin there;
    // offscreen lets the forms run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int studentList = argc > 1 ? std::atoi(argv[1]) : 3000;
    const int records = argc > 2 ? std::atoi(argv[2]) : 300;
    testsupport::createProgramForms();
    auto& server = testsupport::TestServer::instance();
    server.resetData();
    testsupport::addTestGroup();
    dm->pointAtUnit(QStringLiteral("TST"), QStringLiteral("brz_tst"));
    sesion.homoclave = QStringLiteral("TST");
    // The seq_1_to_N tables are MariaDB sequences, so one statement creates all the rows. Students
    // spread evenly over the 100 groups: student 99 gets group 100 and student 100 gets group 1.
    // With 3000 students each group holds 30, and every tenth student is 'Baja', 300 in all.
    server.sql(
        QStringLiteral(
            "INSERT INTO niveles (idniveles, descripcion) VALUES (1, 'PRIMARIA');"
            "INSERT INTO grados (idgrados, descripcion, clave_nivel) VALUES (1, 'PRIMERO', 1);"
            "INSERT INTO grupos (idgrupos, grupo, clave_grado) SELECT seq, CONCAT('G', seq), 1 FROM seq_1_to_100;"
            "INSERT INTO alumnos (matricula, apellidop, apellidom, nombres, id_grado, id_grupo, status) "
            "SELECT seq, CONCAT('APELLIDO', seq), 'MATERNO', CONCAT('NOMBRE ', seq), 1, 1 + seq MOD 100,"
            " IF(seq MOD 10 = 0, 'Baja', 'Activo') FROM seq_1_to_%1;")
            .arg(studentList),
        QStringLiteral("aulario_TST"));

    // 1. The grid refill.
    Tf_reporte_historial_clinico& f = *f_reporte_historial_clinico;
    const double grid = best(5, [&] { f.fillStudents(QString()); });
    db::Query q(dm->CONEXION_COLEGIO);
    // Setting the text, opening, reading and closing all fall inside the timed function, so the
    // baseline pays for the whole round trip on each of its five runs.
    const double bare = best(5, [&] {
        q.sql(QStringLiteral(
            "SELECT a.matricula, CONCAT_WS(' ', a.apellidop, a.apellidom) AS apellidos, a.nombres, a.status,"
            " g.descripcion AS grado, gr.grupo FROM alumnos a LEFT JOIN grados g ON g.idgrados = a.id_grado"
            " LEFT JOIN grupos gr ON gr.idgrupos = a.id_grupo ORDER BY a.matricula"));
        q.open();
        // Each of the six columns is turned into text and dropped, so the baseline includes
        // reading the values and not just running the statement.
        for (; !q.eof(); q.next())
            for (int c = 0; c < 6; ++c) (void)q.field(c).str();
        q.close();
    });
    // One grid row is left out of the printed count, so the refill is complete when the count
    // equals the number of students. The ratio is only printed: 30 ms against 12 ms shows 2.50,
    // and missing the target does not change the exit code.
    std::printf(
        "clinical grid refill of %d students: %.1f ms (%d rows); bare statement %.1f ms; ratio %.2f (target <= 3)\n",
        studentList, grid, f.gridAlumnos->rows() - 1, bare, grid / bare);

    // 2. "Validar" against a local mail peer.
    testsupport::SmtpPeer sink;
    // The peer has to be started before the settings are written, since they carry its port.
    sink.start({false, QString(), QString(), false});
    server.writeSettings({QStringLiteral("[correo_vinculo7]"), QStringLiteral("host=127.0.0.1"),
                          QStringLiteral("puerto=%1").arg(sink.port()), QStringLiteral("usuario=v7@montalbo.edu.mx"),
                          QStringLiteral("sitio=https://montalbo.example"), QStringLiteral("institucion=MONTALBO")});
    server.sql(QStringLiteral("INSERT INTO user_encuesta (nombre, clave, pswd, homo, mail, asistio, fec_insc) "
                              "SELECT CONCAT('PADRE ', seq), CONCAT('TST', seq), seq, 'TST', CONCAT('p', seq, '@x.mx'),"
                              " '0', NOW() FROM seq_1_to_%1")
                   .arg(records),
               QStringLiteral("encuestaorvanta"));
    // Built once and outside the timed part, so the baseline measures sending alone; every plain
    // send carries this same body.
    const QString html = students::vinculo7::validationBody(QStringLiteral("PADRE 1"), QStringLiteral("TST1"),
                                                            QStringLiteral("1"), QStringLiteral("2026-09-01 08:00:00"));
    const Clock::time_point t1 = Clock::now();
    for (int i = 1; i <= records; ++i) students::vinculo7::sendValidation(QStringLiteral("p%1@x.mx").arg(i), html);
    const double sendMs = ms(Clock::now() - t1);
    testsupport::MessageRecorder msgs;
    Tf_v7_validacion& v = *f_v7_validacion;
    // Showing the form and ticking the rows happen before the clock starts, so only the "Validar"
    // click is timed.
    v.FormShow();
    v.bmarcarClick();
    const Clock::time_point t0 = Clock::now();
    v.bvalidarClick();
    const double validate = ms(Clock::now() - t0);
    // The peer has been collecting since it started, so the mail count covers the plain sends as
    // well as those of the click: 300 registrations with one mail each per pass make 600.
    std::printf(
        "Validar of %d ticked rows: %.0f ms; the %d sends alone %.0f ms; ratio %.2f (target <= 1.2); %zu mails\n",
        records, validate, records, sendMs, validate / sendMs, sink.mails().size());
    return 0;
}
