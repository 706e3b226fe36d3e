// Collections: the month's surcharge run over 3,000 students (about 9,000
// overdue charges) against a bare multi-row insert of the same rows, with the
// statements each sends; then each collection report over 3,000 students,
// about 250,000 ledger rows and 100,000 receipt lines (statements and time to
// its Document, through the form's "Imprimir"), and the income summary of a
// whole cycle laid out and written to PDF. Starts its own private database
// server, as the tests do.
//
// Run: build/bench/bench_collections [income-summary.pdf]
#include "billing/surcharges.h"
#include "core/conexiones.h"
#include "core/sesion.h"
#include "platform/db/query.h"
#include "platform/report/engine.h"
#include "platform/report/render.h"
#include "reports/f_concentrado_de_recargos.h"
#include "reports/f_reporte_cuotas.h"
#include "reports/f_reporte_ingresos_mensualidades.h"
#include "reports/fr_reporte_ingreso_dia.h"
#include "reports/fr_reporte_saldo_vencido.h"
#include "reports/frmAlumSaldoFavor.h"
#include "reports/frmReporteAlumnosSinCuotasGeneradas.h"
#include "reports/frmReporteCancelaciones.h"
#include "reports/frmreporteingresos.h"
#include "support/app_fixture.h"
#include "support/recorder.h"
#include "support/test_server.h"
#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <functional>

using Clock = std::chrono::steady_clock;

namespace {

// The script in details() writes this cycle as plain text, so both have to change together.
const QString kCycle = QStringLiteral("2026-2027");

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Runs a script in the school's own schema; the list of cycles lives in the shared one and is
// filled separately in main().
void sql(const QString& text) { testsupport::TestServer::instance().sql(text, QStringLiteral("aulario_TST")); }

// 3,000 students in 12 groups, each with the 11 monthly fees of the cycle
// (August to June, due on the 5th, surcharged from the 10th at 10 %).
void details()
{
    // The ledger gets 33,000 charges and 217,000 payments, of which the first 12,000 fall in the
    // current cycle. Students 3001 to 3200 get no charges, which gives the report on them its
    // rows. Group, grade and level all derive from seq % 12 and must agree: student 17 gives 5, so
    // group 6, grade 3, level 2. Every 40th receipt is cancelled, matching the 2,500 cancellations
    // at seq * 40. SUBSTRING from 13 drops "MENSUALIDAD " and leaves the month. ANALYZE comes last
    // so that the optimizer's statistics describe the full tables.
    sql(QStringLiteral(R"SQL(
INSERT INTO niveles (idniveles, descripcion, status) VALUES (1, 'PRIMARIA', '1'), (2, 'SECUNDARIA', '1'), (3, 'PREPARATORIA', '1');
INSERT INTO grados (idgrados, descripcion, clave_nivel, status) SELECT seq, CONCAT('GRADO ', seq), 1 + (seq - 1) DIV 2, '1' FROM seq_1_to_6;
INSERT INTO grupos (idgrupos, grupo, clave_grado) SELECT seq, IF(seq % 2 = 0, 'A', 'B'), 1 + (seq - 1) DIV 2 FROM seq_1_to_12;
INSERT INTO cuotas_concepto (id, concepto, orden) SELECT seq, CONCAT('MENSUALIDAD ', ELT(seq, 'AGOSTO', 'SEPTIEMBRE', 'OCTUBRE',
  'NOVIEMBRE', 'DICIEMBRE', 'ENERO', 'FEBRERO', 'MARZO', 'ABRIL', 'MAYO', 'JUNIO')), seq FROM seq_1_to_11;
INSERT INTO relacion_nivel_cuotas_concepto (id_cuotas_concepto, id_nivel, precio, fecha_pago, mes_aplicar, recargo, porc_recargo, dia, ciclo_actual)
  SELECT c.seq, n.seq, 1000, '2026-08-05' + INTERVAL (c.seq - 1) MONTH, SUBSTRING((SELECT concepto FROM cuotas_concepto WHERE id = c.seq), 13),
  1, 10, '10', '2026-2027' FROM seq_1_to_11 c, seq_1_to_3 n;
INSERT INTO alumnos (matricula, apellidop, apellidom, nombres, id_nivel, id_grado, id_grupo, ciclo_escolar, tipo_insc, status, referencia)
  SELECT seq, 'APELLIDO', 'MATERNO', CONCAT('ALUMNO ', seq), 1 + (seq % 12) DIV 4, 1 + (seq % 12) DIV 2, 1 + seq % 12, '2026-2027',
  'Inscripción', 'Activo', CONCAT('TST', seq) FROM seq_1_to_3200;
INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, ec_fecha, fecha_aux_recargos, ec_cargo, diferencia)
  SELECT a.seq, c.seq, (SELECT concepto FROM cuotas_concepto WHERE id = c.seq), '2026-2027', '2026-08-05' + INTERVAL (c.seq - 1) MONTH,
  '2026-08-05' + INTERVAL (c.seq - 1) MONTH, 1000, 1000 FROM seq_1_to_3000 a, seq_1_to_11 c;
INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, ec_fecha, fecha_aux_recargos, ec_abono, num_recibo)
  SELECT 1 + r.seq % 3000, 'EFECTIVO', IF(r.seq % 3 = 0, 'PAGO MENSUALIDAD AGOSTO', 'PAGO UNIFORME'), IF(r.seq <= 12000, '2026-2027', '2025-2026'),
  IF(r.seq <= 12000, '2026-08-01' + INTERVAL r.seq % 330 DAY, '2021-01-01' + INTERVAL r.seq % 1500 DAY),
  IF(r.seq <= 12000, '2026-08-01' + INTERVAL r.seq % 330 DAY, '2021-01-01' + INTERVAL r.seq % 1500 DAY), 500, r.seq
  FROM seq_1_to_217000 r;
INSERT INTO recibos (recibo, r_matricula, r_concepto, r_fecha, r_abono, status)
  SELECT r.seq, 1 + r.seq % 3000, 'PAGO MENSUALIDAD AGOSTO', '2026-08-01' + INTERVAL r.seq % 300 DAY, 500, IF(r.seq % 40 = 0, 'C', '')
  FROM seq_1_to_100000 r;
INSERT INTO cancela_recibo (matricula, recibo, saldo_cancelado, observaciones, status, fecha_cancelacion, ciclo_escolar)
  SELECT 1 + seq % 3000, seq * 40, 500, '', IF(seq % 2 = 0, 'P', 'C'), '2026-08-01 10:00:00' + INTERVAL seq % 300 DAY, '2026-2027'
  FROM seq_1_to_2500;
ANALYZE TABLE movimientos_edocuenta, recibos, alumnos, cancela_recibo;
)SQL"));
}

// The cost of one step: its wall time and the statements sent meanwhile.
struct Measure {
    double ms = 0;
    uint64_t statements = 0;
};

// The counter is a static of db::Connection, not of one connection, so the difference takes in
// what a form sends through connections this function knows nothing about. Results of f have to
// leave through its captures.
Measure measure(const std::function<void()>& f)
{
    const uint64_t s0 = db::Connection::statementsSent();
    const Clock::time_point t0 = Clock::now();
    f();
    return {ms(Clock::now() - t0), db::Connection::statementsSent() - s0};
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before the application object, which chooses the platform plugin as it is built.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testsupport::createProgramForms();
    auto& server = testsupport::TestServer::instance();
    server.resetData();
    testsupport::addTestGroup();
    dm->pointAtUnit(QStringLiteral("TST"), QStringLiteral("brz_tst"));
    sesion.nombre_colegio = QStringLiteral("COLEGIO PRUEBA");
    sesion.ciclo_escolar = kCycle;
    // Both cycles are listed because the older payments in the ledger belong to 2025-2026.
    server.sql(QStringLiteral("INSERT INTO cat_ciclos (ciclo) VALUES ('2025-2026'), ('2026-2027');"),
               QStringLiteral("aulario"));
    // The load is timed and printed by itself, so it does not weigh on any of the later figures.
    const Clock::time_point l0 = Clock::now();
    details();
    std::printf("data loaded in %.0f ms\n", ms(Clock::now() - l0));

    db::Connection conn(QStringLiteral("bench"), db::OnLostConnection::Report);
    conn.setParams(server.params(QStringLiteral("aulario_TST")));

    // August: one overdue fee per student; October: three.
    for (const QDate date : {QDate(2026, 8, 15), QDate(2026, 10, 15)}) {
        // Declared outside the lambda because measure() takes a function without a result; the
        // lambda fills it by reference. The two dates run on the same ledger with no clean-up in
        // between, so October starts from what August wrote.
        billing::SurchargeRun r;
        const Measure m =
            measure([&] { r = billing::generateSurcharges(conn, kCycle, date, QStringLiteral("bench")); });
        std::printf("surcharge run %s: %d surcharges, %d students, %s, %.0f ms, %llu statements\n",
                    qPrintable(date.toString(Qt::ISODate)), r.written, r.num_alum_recargos,
                    qPrintable(r.cantidad.format()), m.ms, static_cast<unsigned long long>(m.statements));
        // Only the October run, the larger one, is compared with the bare insert.
        if (date.month() != 10) continue;
        // The same rows by a bare multi-row insert, rolled back.
        const Measure base = measure([&] {
            // Lives inside the measured function and is not committed, so the rollback as it goes
            // out of scope is part of the measured time, and the ledger is left as the October run
            // wrote it.
            db::Transaction tx(conn);
            db::Query q(conn);
            // Blocks of up to 10,000 rows keep one statement from growing without limit: 9,000
            // rows go in one, 25,000 would go in three, and none at all would send nothing.
            for (int from = 0; from < r.written; from += 10000) {
                QStringList values;
                // The last block stops at r.written. The student number goes round after 3,000, so
                // rows 0 and 3000 both belong to student 1.
                for (int i = from; i < std::min(r.written, from + 10000); ++i)
                    values << QStringLiteral(
                                  "(%1, '0', 'RECARGO MENSUALIDAD AGOSTO', '2026-2027', 0, '2026-10-15', '0001-01-01', "
                                  "100.00, 0, 0, 100.00)")
                                  .arg(1 + i % 3000);
                q.sql(
                    QStringLiteral(
                        "INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, "
                        "ec_grado, ec_fecha, fecha_aux_recargos, ec_cargo, ec_abono, saldo, diferencia) VALUES ")
                    + values.join(QStringLiteral(", ")));
                q.exec();
            }
        });
        // A ratio under 1 means that the bare insert was faster: 200 ms against a run of 400 ms
        // prints 0.50x. The lower bound of 1 ms keeps a very short run from blowing up the
        // division.
        std::printf("bare multi-row insert of the same %d rows: %.0f ms (ratio insert/run %.2fx)\n", r.written, base.ms,
                    base.ms / std::max(1.0, m.ms));
    }
    // Takes out the rows with concept '0', the mark the insert above gives to surcharges. Loaded
    // charges have concepts 1 to 11 and payments 'EFECTIVO', so these stay. The statistics are
    // then refreshed for the reports.
    sql(QStringLiteral(
        "DELETE FROM movimientos_edocuenta WHERE ec_idconcepto = '0'; ANALYZE TABLE movimientos_edocuenta;"));
    server.sql(QStringLiteral("SELECT COUNT(*) FROM movimientos_edocuenta"), QStringLiteral("aulario_TST"));

    // The reports, through their forms; the document is what the preview gets.
    testsupport::MessageRecorder msgs;
    // Holds the last report printed. The handler fills it, reportName() counts its pages, and the
    // PDF steps write it out, so their place after a given report matters.
    report::Document doc;
    // Takes the place of the preview and copies the document, since the reference is only the
    // handler's argument. The former handler is kept to be put back at the end.
    const report::PreviewHandler previous =
        report::setPreviewHandler([&](const report::Document& d, report::Zoom) { doc = d; });
    const auto reportName = [&](const char* name, const std::function<void()>& print) {
        // Emptied first, so that a report that opens no preview does not show the page count of
        // the one before it.
        doc = report::Document{};
        // The time covers the whole lambda: setting the form's fields as well as the statements
        // and the layout.
        const Measure m = measure(print);
        std::printf("%-34s %6d pages %8.0f ms %3llu statements\n", name, doc.pageCount(), m.ms,
                    static_cast<unsigned long long>(m.statements));
    };
    // All the forms are shown, and their pending events handled, before the first measurement, so
    // that the cost of opening them does not fall on a report.
    for (QDialog* d : std::initializer_list<QDialog*>{fr_reporte_ingreso_dia, frmreporteingresos,
                                                      f_reporte_ingresos_mensualidades, frmReporteCancelaciones,
                                                      fr_reporte_saldo_vencido, frmReporteAlumnosSinCuotasGeneradas,
                                                      frmAlumSaldoFavor, f_reporte_cuotas, f_concentrado_de_recargos}) {
        d->show();
        QCoreApplication::processEvents();
    }
    reportName("daily receipts (one day)", [] {
        // Receipt dates are 1 August plus seq % 300 days, so 1 September takes those with
        // remainder 31: 31, 331 and so on to 99931, which makes 334 receipts.
        fr_reporte_ingreso_dia->dateTP1->setDate(QDate(2026, 9, 1));
        fr_reporte_ingreso_dia->btnImprimirClick();
    });
    reportName("income summary (whole cycle)", [] {
        // The range takes in all the loaded movements of the cycle: receipts run to 27 May 2027
        // (299 days after 1 August) and ledger payments to 26 June (329 days).
        frmreporteingresos->dtp1->setDate(QDate(2026, 8, 1));
        frmreporteingresos->dtp2->setDate(QDate(2027, 6, 30));
        frmreporteingresos->btnImprimirClick();
    });
    {
        // The folder is deleted with its contents at the end of this block, so the PDF remains
        // only when a path was given on the command line.
        const QTemporaryDir dir;
        const QString pdf = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.filePath(QStringLiteral("ingresos.pdf"));
        // Writes the document left by the income summary just above; another report placed in
        // between would be written in its stead. Only the PDF is timed here, not the statements or
        // the layout.
        const Measure m = measure([&] { report::writePdf(doc, pdf); });
        std::printf("income summary to PDF: %.0f ms (%d pages, %lld bytes)\n", m.ms, doc.pageCount(),
                    static_cast<long long>(QFileInfo(pdf).size()));
        // Laid out and rendered, from the rows read.
        frmreporteingresos->btnImprimirClick();
    }
    reportName("monthly-fee income (whole cycle)", [] {
        f_reporte_ingresos_mensualidades->dtp1->setDate(QDate(2026, 8, 1));
        f_reporte_ingresos_mensualidades->dtp2->setDate(QDate(2027, 6, 30));
        f_reporte_ingresos_mensualidades->btnImprimirClick();
    });
    reportName("cancellations (whole cycle)", [] {
        // click() and not setChecked(), because only click() emits clicked and so runs whatever
        // the form has tied to it.
        frmReporteCancelaciones->rbTipo->button(0)->click();
        frmReporteCancelaciones->dtp1->setDate(QDate(2026, 8, 1));
        frmReporteCancelaciones->dtp2->setDate(QDate(2027, 6, 30));
        frmReporteCancelaciones->btnImprimirClick();
    });
    reportName("overdue balance, one student", [] {
        // The mode is chosen before the matricula is typed. Student 17 has eleven charges of 1,000
        // in the ledger.
        fr_reporte_saldo_vencido->rb_Alumno->click();
        fr_reporte_saldo_vencido->txt_matricula->setText(QStringLiteral("17"));
        fr_reporte_saldo_vencido->btnImprimirClick();
    });
    reportName("overdue balance by group", [] {
        // This is the same form as in the step before, still set to one student, so the group mode
        // has to be chosen here.
        fr_reporte_saldo_vencido->rb_grupo->click();
        fr_reporte_saldo_vencido->btnImprimirClick();
    });
    reportName("students without charges", [] { frmReporteAlumnosSinCuotasGeneradas->btnImprimirClick(); });
    reportName("credit balances", [] { frmAlumSaldoFavor->btnImprimirClick(); });
    reportName("fee schedule (TODOS)", [] { f_reporte_cuotas->btnImprimirClick(); });
    reportName("surcharge summary", [] {
        // findText gives -1 for a cycle that is not in the list, which would leave the box with
        // nothing selected; the cycle must therefore be among those inserted into cat_ciclos.
        f_concentrado_de_recargos->cmbCiclos->setCurrentIndex(f_concentrado_de_recargos->cmbCiclos->findText(kCycle));
        f_concentrado_de_recargos->cmbMeses->setCurrentIndex(
            f_concentrado_de_recargos->cmbMeses->findText(QStringLiteral("AGOSTO")));
        f_concentrado_de_recargos->btnImprimirClick();
    });
    // The whole income summary: statements, layout and PDF in one figure.
    {
        const QTemporaryDir dir;
        // Both steps share one measurement: the click fills doc again through the handler, and
        // writePdf takes it from there. The form still holds the dates of the whole cycle set
        // earlier.
        const Measure m = measure([&] {
            frmreporteingresos->btnImprimirClick();
            report::writePdf(doc, dir.filePath(QStringLiteral("x.pdf")));
        });
        std::printf("income summary of the cycle, statements + layout + PDF: %.0f ms, %d pages\n", m.ms,
                    doc.pageCount());
    }
    // The handler refers to doc, a local of this function, so it must not stay installed after
    // main() has ended.
    report::setPreviewHandler(previous);
    // Messages the forms raised were recorded instead of shown; printing them here tells why a
    // report may have come out without pages.
    for (const ui::Message& msg : msgs.messages) std::printf("message: %s\n", qPrintable(msg.text));
    return 0;
}
