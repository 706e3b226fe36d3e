// Cafeteria months: the computation as a table of starts and modes, the save
// (once per student and cycle, from any workstation) and the statement
// screen's "Genera Comedor" page.
#include "billing/cafeteria_charges.h"
#include "billing/frm_movimientos_estado_de_cuenta.h"
#include "core/conexiones.h"
#include "core/sesion.h"
#include "platform/db/query.h"
#include "support/app_fixture.h"
#include "support/recorder.h"
#include "support/rows.h"
#include "support/school_db.h"
#include <QCoreApplication>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace testsupport;

namespace {

// Both the generator calls and the seeded student use this cycle, and the dates follow from it:
// with the DGB mode the year runs to 2015-06-30, so a start in September 2014 gives months up to
// June 2015.
const QString kCafeteriaCycle = QStringLiteral("2014-2015");

QDate d(const char* iso) { return QDate::fromString(QLatin1String(iso), Qt::ISODate); }

// Flattens each month to "concept|ISO date|plain amount", so whole rows compare as strings and a
// failure prints readable text. Plain amounts carry no thousands separator, unlike the formatted
// amounts on the screen.
QStringList monthsText(const std::vector<billing::CafeteriaMonth>& months)
{
    QStringList l;
    for (const billing::CafeteriaMonth& m : months)
        l << m.concepto + u'|' + m.fecha.toString(Qt::ISODate) + u'|' + m.amountValue.plain();
    return l;
}

platform::Money total(const std::vector<billing::CafeteriaMonth>& months)
{
    platform::Money t;
    for (const billing::CafeteriaMonth& m : months) t += m.amountValue;
    return t;
}

TEST(CanteenGeneration, MonthsFromTheStartToTheEndOfTheYear)
{
    // The totals follow from a month of 450.00 counted as 30 days of 15.00, with the starting day
    // included. Day 15 leaves 16 days, so 240.00, and nine full months after it give 240 + 4050 =
    // 4290.00. In the UNISON case the same start pays September in full and ends in May: 9 x 450 =
    // 4050.00.
    struct Case {
        const char* name;
        const char* start;
        const char* enrolment; // nullptr: the plan has no enrolment row
        const char* mode;
        int monthCount;
        const char* total;
        QStringList firstRows; // the first rows, when the case looks at them
    };
    const Case cases[] = {
        {"DGB from 15/09",
         "2014-09-15",
         "2014-08-15",
         "DGB",
         10,
         "4290.00",
         {"COMEDOR SEPTIEMBRE|2014-09-01|240.00", "COMEDOR OCTUBRE|2014-10-01|450.00"}},
        {"UNISON from 15/09",
         "2014-09-15",
         "2014-08-15",
         "UNISON",
         9,
         "4050.00",
         {"COMEDOR SEPTIEMBRE|2014-09-01|450.00"}},
        {"DGB on day 1", "2014-09-01", "2014-08-15", "DGB", 10, "4500.00", {"COMEDOR SEPTIEMBRE|2014-09-01|450.00"}},
        {"DGB from 30/03: June not charged",
         "2015-03-30",
         "2014-08-15",
         "DGB",
         3,
         "915.00",
         {"COMEDOR MARZO|2015-03-01|15.00", "COMEDOR ABRIL|2015-04-01|450.00", "COMEDOR MAYO|2015-05-01|450.00"}},
        // The clipped day is carried: 30/01, 28/02, 28/03 ... 28/06 < 30/06.
        {"DGB from 30/09", "2014-09-30", "2014-08-15", "DGB", 10, "4065.00", {"COMEDOR SEPTIEMBRE|2014-09-01|15.00"}},
        {"July start", "2014-07-10", "2014-07-01", "DGB", 12, "5265.00", {"COMEDOR JULIO|2014-07-01|315.00"}},
        {"late enrolment fee moves the start",
         "2014-09-15",
         "2014-10-20",
         "DGB",
         9,
         "4050.00",
         {"COMEDOR OCTUBRE|2014-10-01|450.00"}},
        {"day 31: a first month of 0.00 is not written",
         "2014-10-31",
         "2014-08-15",
         "DGB",
         8,
         "3600.00",
         {"COMEDOR NOVIEMBRE|2014-11-01|450.00"}},
        {"no enrolment row: the start stands", "2014-09-15", nullptr, "DGB", 10, "4290.00", {}},
    };
    for (const Case& c : cases) {
        // A null enrolment pointer becomes an invalid QDate, which is how the generator is told
        // that the plan has no enrolment row. The start then counts by itself, and the case gives
        // the same ten months and 4290.00 as the first one.
        const auto months = billing::genera_comedor(d(c.start), c.enrolment ? d(c.enrolment) : QDate(),
                                                    QLatin1String(c.mode), kCafeteriaCycle);
        EXPECT_EQ(int(months.size()), c.monthCount) << c.name;
        EXPECT_EQ(total(months).plain(), QLatin1String(c.total)) << c.name;
        // Only as many rows as the case lists are compared, so an empty list checks nothing here
        // and leaves the case to its count and total. Too few generated months still fail, because
        // mid() then returns a shorter list.
        EXPECT_EQ(monthsText(months).mid(0, c.firstRows.size()), c.firstRows) << c.name;
    }
    EXPECT_EQ(monthsText(billing::genera_comedor(d("2014-09-15"), d("2014-08-15"), "DGB", kCafeteriaCycle)).last(),
              "COMEDOR JUNIO|2015-06-01|450.00");
    // Without a valid start date there is nothing to charge: the result is empty, and no month is
    // made up from the enrolment date.
    EXPECT_TRUE(billing::genera_comedor(QDate(), d("2014-08-15"), "DGB", kCafeteriaCycle).empty());
}

// Gives each test a freshly reset database with one active student, 7, whose cafeteria starts on
// 2014-09-15 and whose comedor_generado is still '0'. Two concepts contain COMEDOR, ids 5 and 9,
// so that a save has to choose between them; the enrolment fee dated 2014-08-15 falls before the
// start and does not move it.
class Canteen : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestServer::instance().resetData();
        conn.setParams(TestServer::instance().params(QStringLiteral("aulario_TST")));
        sql(QStringLiteral(
            "INSERT INTO cuotas_concepto (id, concepto) VALUES (1, 'INSCRIPCIÓN'), (5, 'SERVICIO COMEDOR'), (9, 'COMEDOR 2');"
            "INSERT INTO relacion_nivel_cuotas_concepto (id_cuotas_concepto, id_nivel, precio, fecha_pago, ciclo_actual) "
            "VALUES (1, 1, 3000, '2014-08-15', '2014-2015');"
            "INSERT INTO alumnos (matricula, apellidop, nombres, id_nivel, id_grado, ciclo_escolar, tipo_insc, status, "
            "comedor, fecha_comedor, comedor_generado) VALUES "
            "(7, 'LOPEZ', 'ANA', 1, 3, '2014-2015', 'Inscripción', 'Activo', 1, '2014-09-15', '0');"));
    }
    static void sql(const QString& text) { schoolSql(text, Names::Utf8mb4); }
    QStringList selectRows(const QString& text) { return queryRows(conn, text); }
    db::Connection conn{QStringLiteral("test-comedor"), db::OnLostConnection::Report};
};

TEST_F(Canteen, SavesTheMonthsOnceUnderTheLowestComedorConcept)
{
    const auto months = billing::genera_comedor(d("2014-09-15"), d("2014-08-15"), "DGB", kCafeteriaCycle);
    // An unknown student and an empty list of months are told apart by their results. Neither may
    // write a row or set the student's flag: the race below still needs one successful save, and
    // exactly ten rows are counted after it.
    EXPECT_EQ(billing::saveCafeteria(conn, 8, kCafeteriaCycle, months), billing::CafeteriaSave::NoSuchStudent);
    EXPECT_EQ(billing::saveCafeteria(conn, 7, kCafeteriaCycle, {}), billing::CafeteriaSave::NoData);
    std::atomic<int> saved{0}, rechazados{0};
    // Each thread opens its own connection, as two workstations would, and tries to save the same
    // months. The conditional yields the chosen counter itself, so the increment lands on either
    // saved or rechazados; the counters are atomic because both threads may write at once.
    const auto save = [&] {
        db::Connection c(QStringLiteral("estacion"), db::OnLostConnection::Report);
        c.setParams(TestServer::instance().params(QStringLiteral("aulario_TST")));
        (billing::saveCafeteria(c, 7, kCafeteriaCycle, months) == billing::CafeteriaSave::Saved ? saved : rechazados)++;
    };
    std::thread t1(save), t2(save);
    t1.join();
    t2.join();
    EXPECT_EQ(saved.load(), 1);
    EXPECT_EQ(rechazados.load(), 1);
    const QStringList rows = selectRows(QStringLiteral(
        "SELECT ec_idconcepto, ec_concepto, ec_ciclo_escolar, ec_grado, ec_fecha, ec_cargo, ec_abono, saldo, diferencia, "
        "fecha_aux_recargos, status FROM movimientos_edocuenta ORDER BY idmov"));
    // Ten rows, not twenty, show that the losing thread added nothing. The check is fatal because
    // first() below must not be called on an empty list.
    ASSERT_EQ(rows.size(), 10);
    // The row sits under concept 5, the lower of the two ids, with the student's grade 3. Nothing
    // is paid yet, so diferencia equals the charge of 240.00, and the surcharge date starts equal
    // to the charge date.
    EXPECT_EQ(rows.first(), "5|COMEDOR SEPTIEMBRE|2014-2015|3|2014-09-01|240.00|0.00|0.00|240.00|2014-09-01|");
    EXPECT_EQ(selectRows(QStringLiteral("SELECT comedor_generado FROM alumnos")), QStringList{"1"});
    EXPECT_EQ(billing::saveCafeteria(conn, 7, kCafeteriaCycle, months), billing::CafeteriaSave::AlreadyGenerated);

    // Student 7 is already marked as generated here, yet the answer is NoConcept and not
    // AlreadyGenerated: a missing concept takes precedence over the flag.
    sql(QStringLiteral("DELETE FROM cuotas_concepto WHERE concepto LIKE '%COMEDOR%';"));
    EXPECT_EQ(billing::saveCafeteria(conn, 7, kCafeteriaCycle, months), billing::CafeteriaSave::NoConcept);
}

// Adds the program's forms and a session to the seeded student. The session's cycle and its DGB
// mode have to match the seeded data, since the amounts the screen is expected to show are those
// of that mode.
class CanteenScreen : public Canteen {
protected:
    void SetUp() override
    {
        createProgramForms();
        Canteen::SetUp();
        addTestGroup();
        dm->pointAtUnit(QStringLiteral("TST"), QStringLiteral("brz_tst"));
        sesion = core::Session{};
        sesion.id_usuario = QStringLiteral("1");
        sesion.ciclo_escolar = kCafeteriaCycle;
        sesion.modo_cobro = QStringLiteral("DGB");
        TestServer::instance().sql(QStringLiteral("INSERT INTO permisos_catalogos VALUES (1, '1', '0', '0');"),
                                   QStringLiteral("kvr"));
        TestServer::instance().sql(QStringLiteral("INSERT INTO cat_ciclos (ciclo) VALUES ('2014-2015');"),
                                   QStringLiteral("aulario"));
        sql(QStringLiteral("UPDATE configuracion_sistema SET ciclo = '2014-2015';"));
        f = f_movimientos_estado_de_cuenta;
        f->show();
        QCoreApplication::processEvents();
    }
    // The form is reached through a global pointer, so it is emptied as well as hidden; otherwise
    // the loaded student could remain in it for the next test.
    void TearDown() override
    {
        f->Limpiar();
        f->hide();
    }
    Tf_movimientos_estado_de_cuenta* f = nullptr;
    MessageRecorder msgs;
};

TEST_F(CanteenScreen, ComputesOnLoadAndSavesOnce)
{
    f->matricula_alumno = QStringLiteral("7");
    f->consulta_alumno();
    // Messages raised while the student loads are dropped, so that index 0 below is the first
    // message of the save.
    msgs.clear();
    ASSERT_TRUE(f->PageControl1->isTabEnabled(Tf_movimientos_estado_de_cuenta::pComedor));
    // Row 0 is the heading, so ten months make eleven rows. cell() takes the column first and then
    // the row: cell(4, 1) is the amount of the first month.
    ASSERT_EQ(f->gcomedor->rows(), 11);
    EXPECT_EQ(f->gcomedor->cell(2, 1), "COMEDOR SEPTIEMBRE");
    EXPECT_EQ(f->gcomedor->cell(3, 1), "01/09/2014");
    EXPECT_EQ(f->gcomedor->cell(4, 1), "240.00");
    EXPECT_EQ(f->pcargo2->text(), "4,290.00");
    f->bguardar2Click();
    // Then the first page generates again (this student has no enrolment history).
    EXPECT_EQ(msgs.texts().value(0), "Guardado con éxito");
    EXPECT_EQ(msgs.messages.at(0).title, "Estado de Cuenta");
    // Checks the stored rows and not just the message: the ten charges add up to the 4,290.00 the
    // page showed before saving. Unlike the panel, SQL returns the sum without a thousands
    // separator.
    EXPECT_EQ(selectRows(QStringLiteral("SELECT COUNT(*), SUM(ec_cargo) FROM movimientos_edocuenta")),
              QStringList{"10|4290.00"});
    EXPECT_EQ(selectRows(QStringLiteral("SELECT modulo, documento, tipo_mov FROM log")),
              QStringList{"Edo cuenta - comedor|7|Guardar"});
    EXPECT_FALSE(f->bguardar2->isEnabled());
    // Loaded again: the page is closed.
    f->consulta_alumno();
    EXPECT_FALSE(f->PageControl1->isTabEnabled(Tf_movimientos_estado_de_cuenta::pComedor));
}

} // namespace
