/*
 * Checks the rules that turn a student, a school cycle, an enrolment date and a list of plan rows
 * into dated charges, without a database. Small builders make the plan rows and students,
 * generateCharges is run on them, and generationText turns the result into lines that are compared
 * in order. The large table covers the fee rules by level, grade, mode and scholarship; the tests
 * after it cover sorting, refusals and the date and name helpers that such rules need. The
 * enrolment date is passed in, so no result depends on the day the tests run.
 */
#include "billing/charge_generation.h"
#include "support/printers.h"
#include <gtest/gtest.h>

namespace {

// Plan dates from July to December belong to 2014 and those from January to June to 2015.
const QString kChargesCycle = QStringLiteral("2014-2015");

// Expects yyyy-mm-dd. Text that is no date gives an invalid QDate instead of an error, so a typing
// mistake in a table shows up as a wrong result.
QDate date(const char* iso) { return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate); }

// Builds one plan row, by default a surcharged fee. A null due gives the row no due date; isFee
// "NO" marks a concept sold on demand. The row is filled by position, so the order of the values
// must follow ChargePlanRow.
billing::ChargePlanRow plan(qint64 id, const char* feeConcept, const char* due, const char* price,
                            bool surcharge = true, const char* isFee = "SI")
{
    return {id,
            QString::fromUtf8(feeConcept),
            QString::fromLatin1(isFee),
            platform::Money::parseOr0(QString::fromLatin1(price)),
            due ? date(due) : QDate(),
            surcharge,
            std::nullopt};
}

// The enrolment fee, due 2014-08-15: enrolling after that day is late.
billing::ChargePlanRow enrolmentRow(const char* price = "3000") { return plan(1, "INSCRIPCIÓN", "2014-08-15", price); }

// The default student is charged everything: level 1, active, with mail, raffle accepted, newly
// enrolled and without scholarships. A case changes only what it is about.
billing::StudentForCharges student(int level = 1, const char* grade = "PRIMERO", const char* kind = "Inscripción")
{
    billing::StudentForCharges s;
    s.nivel = level;
    s.grado = QString::fromLatin1(grade);
    s.correo = true;
    s.status = QStringLiteral("Activo");
    s.tipo_insc = QString::fromUtf8(kind);
    s.sorteo = QStringLiteral("1");
    return s;
}

// Works on its own copy, so a case can adjust a student inside the table without touching another.
// The change is a plain function pointer, so only lambdas without captures fit.
billing::StudentForCharges con(billing::StudentForCharges s, void (*change)(billing::StudentForCharges&))
{
    change(s);
    return s;
}

// One line per charge, as "SEGURO 2014-09-10 400.00". Comparing whole lists checks order, dates
// and amounts at once, and a failure prints readable text.
QStringList generationText(const billing::Generation& g)
{
    QStringList l;
    // The order of the charges is kept, and it follows the due dates of the plan, not the
    // resulting dates. In the UNISON July case the July fee, moved to 2014-08-10, still stands
    // before the August fee of 2014-08-01.
    for (const billing::GeneratedCharge& c : g.charges)
        l << c.concepto + QLatin1Char(' ') + c.fecha.toString(Qt::ISODate) + QLatin1Char(' ') + c.amountValue.plain();
    return l;
}

// One situation and the charges it must give. The name is printed on failure and is the way to
// find the row; mode is "DGB" or "UNISON", which differ in their late months.
struct Case {
    const char* name;
    billing::StudentForCharges student;
    const char* enrolled; // enrolment date E
    std::vector<billing::ChargePlanRow> plan;
    const char* mode;
    QStringList expected; // "CONCEPTO yyyy-mm-dd importe", in plan order
};

// In every case that has an enrolment row, the enrolment fee is dated on the enrolment day itself.
// That row's due date, 2014-08-15, also decides whether the enrolment is late, which moves other
// fees. The plan rows below are shared by the cases, so changing a date or price here changes many
// expected lines.
TEST(ChargeGeneration, FeePolicyTable)
{
    // Enrolling on 2014-08-01 keeps the date 2014-09-05. Enrolling late in September moves the fee
    // to that day: whole on the 10th, half (500.00) on the 20th. Without an enrolment row nothing
    // counts as late, so even the 20th leaves 2014-09-05 and 1000.00.
    const billing::ChargePlanRow september = plan(2, "MENSUALIDAD SEPTIEMBRE", "2014-09-05", "1000");
    // In the case names R is the number of whole months from the due date to enrolment and Q the
    // fifths taken off the price. For July Q is R + 2 in both modes: enrolling on 2014-09-10 gives
    // R=2, Q=4 and 1000 × 1/5 = 200.00. At Q=5 nothing is left and the fee is dropped. Level 5
    // keeps the July fee whole and on its own date.
    const billing::ChargePlanRow julyWithout = plan(3, "MENSUALIDAD JULIO", "2014-07-01", "1000", false);
    // In DGB, August has Q = R + 1: enrolling on 2014-09-10 gives R=1, Q=2 and 600.00, and on
    // 2014-10-01 R=2, Q=3 and 400.00. In UNISON the fee stays whole at 2014-08-01 even when the
    // student enrols on the 10th.
    const billing::ChargePlanRow augustWithout = plan(4, "MENSUALIDAD AGOSTO", "2014-08-01", "1000", false);
    // Left out when sorteo is "0", but charged when it is empty. It is also left out when due
    // before enrolment, as 2014-09-01 is for a student of 2014-09-10: unlike insurance, it is not
    // moved. Level 4 SEGUNDO and level 5 TERCERO do not get it.
    const billing::ChargePlanRow draw = plan(5, "SORTEO", "2014-09-01", "200");
    // A late enrolment moves the insurance to the enrolment day at full price. For level 4 SEGUNDO
    // the kind of enrolment decides: "Inscripción" pays and "Reinscripción" does not. Level 5
    // QUINTO re-enrolling does not pay either.
    const billing::ChargePlanRow sure = plan(6, "SEGURO", "2014-08-20", "400");
    // Here a late enrolment brings the date forward: enrolling on 2014-09-10 makes the fee due
    // that day, though the plan says 2014-10-01. An enrolment on time keeps October. A grade
    // without mail is not charged, nor are the re-enrolling students of level 4 CUARTO and level 5
    // SEXTO.
    const billing::ChargePlanRow internet = plan(7, "INTERNET", "2014-10-01", "300");
    // December lies on two borders. For level 4 it still belongs to the first half, paid by
    // PRIMERO and TERCERO; for level 5 it opens the second part, paid by SEGUNDO.
    const billing::ChargePlanRow december = plan(8, "MENSUALIDAD DICIEMBRE", "2014-12-05", "1000");
    // The first month of the second half of level 4, paid by SEGUNDO. Together with December it
    // pins the border to the turn of the year.
    const billing::ChargePlanRow january = plan(9, "MENSUALIDAD ENERO", "2015-01-05", "1000");
    // Still in the first part of level 5, which PRIMERO pays; SEGUNDO and SEXTO must not get it.
    const billing::ChargePlanRow november = plan(10, "MENSUALIDAD NOVIEMBRE", "2014-11-05", "1000");
    // The last month of the second part of level 5. With April it fixes where the third part
    // begins.
    const billing::ChargePlanRow march = plan(11, "MENSUALIDAD MARZO", "2015-03-05", "1000");
    // Belongs to the third part of level 5, so of the grades tried here only SEXTO pays it.
    const billing::ChargePlanRow april = plan(12, "MENSUALIDAD ABRIL", "2015-04-05", "1000");
    // For odd grades of level 4, less one fifth for each whole month since the due date: enrolling
    // on 2014-10-10 gives R=2 and 1000 × 3/5 = 600.00, and on 2015-01-05 R=5 and no charge. Level
    // 1 keeps the fee whole and on its own date.
    const billing::ChargePlanRow upkeep1 = plan(13, "I CUOTA DE MANTENIMIENTO", "2014-08-01", "1000");
    // The counterpart for even grades of level 4. Its price of 500 shows that the reduction is a
    // share and not a fixed sum: R=2 leaves 500 × 3/5 = 300.00.
    const billing::ChargePlanRow upkeep2 = plan(14, "II CUOTA DE MANTENIMIENTO", "2015-01-01", "500");
    const billing::ChargePlanRow enrolment = enrolmentRow();
    // 1000 hundredths are 10 %. It lowers monthly fees, from 1000 to 900.00, and leaves the
    // enrolment fee at 3000.00; only enrolmentScholarship halves that one.
    const auto scholarship10 = [](billing::StudentForCharges& s) { s.schoolScholarshipHundredths = 1000; };

    // The rounding case tells one rounding from two. 1000.01 less 15 % and then halved is
    // 425.00425, so 425.00. Rounding after the scholarship would give 850.01, whose half of
    // 425.005 would become 425.01.
    const Case cases[] = {
        // Enrolment month.
        {"on time: the monthly fee keeps its due date",
         student(),
         "2014-08-01",
         {enrolment, september},
         "DGB",
         {"INSCRIPCIÓN 2014-08-01 3000.00", "MENSUALIDAD SEPTIEMBRE 2014-09-05 1000.00"}},
        {"late by the 15th: due at enrolment, whole",
         student(),
         "2014-09-10",
         {enrolment, september},
         "DGB",
         {"INSCRIPCIÓN 2014-09-10 3000.00", "MENSUALIDAD SEPTIEMBRE 2014-09-10 1000.00"}},
        {"late after the 15th: due at enrolment, half",
         student(),
         "2014-09-20",
         {enrolment, september},
         "DGB",
         {"INSCRIPCIÓN 2014-09-20 3000.00", "MENSUALIDAD SEPTIEMBRE 2014-09-20 500.00"}},
        // Scholarships.
        {"enrolment scholarship halves the enrolment fee",
         con(student(), [](billing::StudentForCharges& s) { s.enrolmentScholarship = true; }),
         "2014-09-20",
         {enrolment, september},
         "DGB",
         {"INSCRIPCIÓN 2014-09-20 1500.00", "MENSUALIDAD SEPTIEMBRE 2014-09-20 500.00"}},
        {"10 % school scholarship",
         con(student(), scholarship10),
         "2014-09-10",
         {enrolment, september},
         "DGB",
         {"INSCRIPCIÓN 2014-09-10 3000.00", "MENSUALIDAD SEPTIEMBRE 2014-09-10 900.00"}},
        {"school scholarship, then the half",
         con(student(), scholarship10),
         "2014-09-20",
         {enrolment, september},
         "DGB",
         {"INSCRIPCIÓN 2014-09-20 3000.00", "MENSUALIDAD SEPTIEMBRE 2014-09-20 450.00"}},
        {"scholarship and half round once, half away from zero",
         con(student(), [](billing::StudentForCharges& s) { s.schoolScholarshipHundredths = 1500; }),
         "2014-09-20",
         {enrolment, plan(2, "MENSUALIDAD SEPTIEMBRE", "2014-09-05", "1000.01")},
         "DGB",
         {"INSCRIPCIÓN 2014-09-20 3000.00", "MENSUALIDAD SEPTIEMBRE 2014-09-20 425.00"}},
        // Accent-insensitive concept names.
        {"the enrolment concept without accent is the same concept",
         con(student(), [](billing::StudentForCharges& s) { s.enrolmentScholarship = true; }),
         "2014-09-20",
         {plan(1, "INSCRIPCION", "2014-08-15", "3000"), september},
         "DGB",
         {"INSCRIPCION 2014-09-20 1500.00", "MENSUALIDAD SEPTIEMBRE 2014-09-20 500.00"}},
        // Late months of the cycle's start.
        {"DGB July R=2 Q=4, August R=1 Q=2",
         student(),
         "2014-09-10",
         {julyWithout, augustWithout, enrolment},
         "DGB",
         {"MENSUALIDAD JULIO 2014-09-10 200.00", "MENSUALIDAD AGOSTO 2014-09-10 600.00",
          "INSCRIPCIÓN 2014-09-10 3000.00"}},
        {"DGB July R=3 Q=5 is dropped, August R=2 Q=3",
         student(),
         "2014-10-01",
         {julyWithout, augustWithout, enrolment},
         "DGB",
         {"MENSUALIDAD AGOSTO 2014-10-01 400.00", "INSCRIPCIÓN 2014-10-01 3000.00"}},
        {"DGB late month less the school scholarship",
         con(student(), scholarship10),
         "2014-09-10",
         {julyWithout, enrolment},
         "DGB",
         {"MENSUALIDAD JULIO 2014-09-10 180.00", "INSCRIPCIÓN 2014-09-10 3000.00"}},
        {"UNISON July R=1 Q=3; August has no late rule",
         student(),
         "2014-08-10",
         {julyWithout, augustWithout, enrolment},
         "UNISON",
         {"MENSUALIDAD JULIO 2014-08-10 400.00", "MENSUALIDAD AGOSTO 2014-08-01 1000.00",
          "INSCRIPCIÓN 2014-08-10 3000.00"}},
        {"UNISON July R=3 is dropped",
         student(),
         "2014-10-10",
         {julyWithout, enrolment},
         "UNISON",
         {"INSCRIPCIÓN 2014-10-10 3000.00"}},
        {"UNISON June R=1 Q=4",
         student(),
         "2014-07-10",
         {plan(15, "MENSUALIDAD JUNIO", "2014-06-01", "1000", false), enrolment},
         "UNISON",
         {"MENSUALIDAD JUNIO 2014-07-10 200.00", "INSCRIPCIÓN 2014-07-10 3000.00"}},
        {"level 5 has no late months",
         student(5),
         "2014-09-10",
         {julyWithout, enrolment},
         "DGB",
         {"MENSUALIDAD JULIO 2014-07-01 1000.00", "INSCRIPCIÓN 2014-09-10 3000.00"}},
        // Level 4: half years by grade.
        {"level 4 odd grade: first half (DGB)",
         student(4, "PRIMERO"),
         "2014-08-01",
         {enrolment, december, january},
         "DGB",
         {"INSCRIPCIÓN 2014-08-01 3000.00", "MENSUALIDAD DICIEMBRE 2014-12-05 1000.00"}},
        {"level 4 odd grade: first half (UNISON)",
         student(4, "TERCERO"),
         "2014-08-01",
         {enrolment, december, january},
         "UNISON",
         {"INSCRIPCIÓN 2014-08-01 3000.00", "MENSUALIDAD DICIEMBRE 2014-12-05 1000.00"}},
        {"level 4 even grade: second half",
         student(4, "SEGUNDO"),
         "2014-08-01",
         {enrolment, december, january},
         "DGB",
         {"INSCRIPCIÓN 2014-08-01 3000.00", "MENSUALIDAD ENERO 2015-01-05 1000.00"}},
        // Level 5: three parts.
        {"level 5 PRIMERO: before December",
         student(5, "PRIMERO"),
         "2014-08-01",
         {enrolment, november, december, march, april},
         "DGB",
         {"INSCRIPCIÓN 2014-08-01 3000.00", "MENSUALIDAD NOVIEMBRE 2014-11-05 1000.00"}},
        {"level 5 SEGUNDO: December to March",
         student(5, "SEGUNDO"),
         "2014-08-01",
         {enrolment, november, december, march, april},
         "DGB",
         {"INSCRIPCIÓN 2014-08-01 3000.00", "MENSUALIDAD DICIEMBRE 2014-12-05 1000.00",
          "MENSUALIDAD MARZO 2015-03-05 1000.00"}},
        {"level 5 SEXTO: from April",
         student(5, "SEXTO"),
         "2014-08-01",
         {enrolment, november, december, march, april},
         "DGB",
         {"INSCRIPCIÓN 2014-08-01 3000.00", "MENSUALIDAD ABRIL 2015-04-05 1000.00"}},
        // Maintenance fees of level 4.
        {"II maintenance R=2: 300 at enrolment",
         student(4, "SEGUNDO"),
         "2015-03-15",
         {enrolment, upkeep2},
         "DGB",
         {"INSCRIPCIÓN 2015-03-15 3000.00", "II CUOTA DE MANTENIMIENTO 2015-03-15 300.00"}},
        {"II maintenance is not for odd grades",
         student(4, "PRIMERO"),
         "2015-03-15",
         {enrolment, upkeep2},
         "DGB",
         {"INSCRIPCIÓN 2015-03-15 3000.00"}},
        {"I maintenance R=5 is dropped",
         student(4, "PRIMERO"),
         "2015-01-05",
         {upkeep1, enrolment},
         "DGB",
         {"INSCRIPCIÓN 2015-01-05 3000.00"}},
        {"I maintenance R=2: 600 at enrolment",
         student(4, "PRIMERO"),
         "2014-10-10",
         {upkeep1, enrolment},
         "DGB",
         {"I CUOTA DE MANTENIMIENTO 2014-10-10 600.00", "INSCRIPCIÓN 2014-10-10 3000.00"}},
        {"I maintenance is not for even grades",
         student(4, "CUARTO"),
         "2014-10-10",
         {upkeep1, enrolment},
         "DGB",
         {"INSCRIPCIÓN 2014-10-10 3000.00"}},
        {"maintenance fees other levels: unchanged",
         student(1),
         "2014-10-10",
         {upkeep1, enrolment},
         "DGB",
         {"I CUOTA DE MANTENIMIENTO 2014-08-01 1000.00", "INSCRIPCIÓN 2014-10-10 3000.00"}},
        // Raffle.
        {"raffle taken",
         student(),
         "2014-08-01",
         {enrolment, draw},
         "DGB",
         {"INSCRIPCIÓN 2014-08-01 3000.00", "SORTEO 2014-09-01 200.00"}},
        {"raffle declined",
         con(student(), [](billing::StudentForCharges& s) { s.sorteo = QStringLiteral("0"); }),
         "2014-08-01",
         {enrolment, draw},
         "DGB",
         {"INSCRIPCIÓN 2014-08-01 3000.00"}},
        {"raffle not answered is charged",
         con(student(), [](billing::StudentForCharges& s) { s.sorteo.clear(); }),
         "2014-08-01",
         {enrolment, draw},
         "DGB",
         {"INSCRIPCIÓN 2014-08-01 3000.00", "SORTEO 2014-09-01 200.00"}},
        {"raffle due before enrolment",
         student(),
         "2014-09-10",
         {enrolment, draw},
         "DGB",
         {"INSCRIPCIÓN 2014-09-10 3000.00"}},
        {"raffle: level 4 even grade",
         student(4, "SEGUNDO"),
         "2014-08-01",
         {enrolment, draw},
         "DGB",
         {"INSCRIPCIÓN 2014-08-01 3000.00"}},
        {"raffle: level 5 TERCERO",
         student(5, "TERCERO"),
         "2014-08-01",
         {enrolment, draw},
         "DGB",
         {"INSCRIPCIÓN 2014-08-01 3000.00"}},
        // Insurance and internet.
        {"insurance of a late enrolment falls due at enrolment",
         student(),
         "2014-09-10",
         {enrolment, sure},
         "DGB",
         {"INSCRIPCIÓN 2014-09-10 3000.00", "SEGURO 2014-09-10 400.00"}},
        {"insurance on time keeps its date",
         student(),
         "2014-08-01",
         {enrolment, sure},
         "DGB",
         {"INSCRIPCIÓN 2014-08-01 3000.00", "SEGURO 2014-08-20 400.00"}},
        {"insurance: level 4 even grade re-enrolling",
         student(4, "SEGUNDO", "Reinscripción"),
         "2014-08-01",
         {enrolment, sure},
         "DGB",
         {"INSCRIPCIÓN 2014-08-01 3000.00"}},
        {"insurance: level 4 even grade enrolling pays",
         student(4, "SEGUNDO"),
         "2014-08-01",
         {enrolment, sure},
         "DGB",
         {"INSCRIPCIÓN 2014-08-01 3000.00", "SEGURO 2014-08-20 400.00"}},
        {"insurance: level 5 QUINTO re-enrolling",
         student(5, "QUINTO", "Reinscripción"),
         "2014-08-01",
         {enrolment, sure},
         "DGB",
         {"INSCRIPCIÓN 2014-08-01 3000.00"}},
        {"internet of a late enrolment falls due at enrolment",
         student(),
         "2014-09-10",
         {enrolment, internet},
         "DGB",
         {"INSCRIPCIÓN 2014-09-10 3000.00", "INTERNET 2014-09-10 300.00"}},
        {"internet on time keeps its date",
         student(),
         "2014-08-01",
         {enrolment, internet},
         "DGB",
         {"INSCRIPCIÓN 2014-08-01 3000.00", "INTERNET 2014-10-01 300.00"}},
        {"internet: grade without mail",
         con(student(), [](billing::StudentForCharges& s) { s.correo = false; }),
         "2014-09-10",
         {enrolment, internet},
         "DGB",
         {"INSCRIPCIÓN 2014-09-10 3000.00"}},
        {"internet: level 4 even grade re-enrolling",
         student(4, "CUARTO", "Reinscripción"),
         "2014-09-10",
         {enrolment, internet},
         "DGB",
         {"INSCRIPCIÓN 2014-09-10 3000.00"}},
        {"internet: level 5 SEXTO re-enrolling",
         student(5, "SEXTO", "Reinscripción"),
         "2014-09-10",
         {enrolment, internet},
         "DGB",
         {"INSCRIPCIÓN 2014-09-10 3000.00"}},
        // Selection.
        {"a named concept without due date falls due at enrolment",
         student(),
         "2014-09-10",
         {enrolment, plan(16, "CORREO", nullptr, "150")},
         "DGB",
         {"CORREO 2014-09-10 150.00", "INSCRIPCIÓN 2014-09-10 3000.00"}},
        {"concepts sold on demand and past fees are not charged",
         student(),
         "2014-09-10",
         {enrolment, plan(17, "UNIFORME", nullptr, "800", false, "NO"),
          plan(18, "MENSUALIDAD AGOSTO", "2014-08-05", "1000")},
         "DGB",
         {"INSCRIPCIÓN 2014-09-10 3000.00"}},
        {"same due date: surcharged rows first, then the concept key",
         student(),
         "2014-08-01",
         {enrolment, plan(21, "COLEGIATURA B", "2014-09-05", "10", false),
          plan(20, "COLEGIATURA A", "2014-09-05", "10", false), plan(22, "COLEGIATURA C", "2014-09-05", "10", true)},
         "DGB",
         {"INSCRIPCIÓN 2014-08-01 3000.00", "COLEGIATURA C 2014-09-05 10.00", "COLEGIATURA A 2014-09-05 10.00",
          "COLEGIATURA B 2014-09-05 10.00"}},
        {"without an enrolment row nothing is late",
         student(),
         "2014-09-20",
         {september},
         "DGB",
         {"MENSUALIDAD SEPTIEMBRE 2014-09-05 1000.00"}},
    };
    for (const Case& c : cases) {
        const billing::Generation g =
            billing::generateCharges(c.student, kChargesCycle, date(c.enrolled), c.plan, QString::fromLatin1(c.mode));
        // Checked apart from the list, so that missing charges caused by a refusal are not
        // mistaken for a wrong fee rule. Both checks are EXPECT, so one failing case does not hide
        // the others.
        EXPECT_EQ(g.refusal, billing::GenerationRefusal::None) << c.name;
        EXPECT_EQ(generationText(g), c.expected) << c.name;
    }
}

// Rows of one due date: mes1 descending (rows without it last), then the
// surcharged ones, then the concept key; whatever order the plan came in.
TEST(ChargeGeneration, RowsOfOneDueDateFollowMes1ThenSurchargeThenKey)
{
    // Takes the row by value and returns the changed copy, which keeps plan() free of a parameter
    // that only this test uses.
    auto withMes1 = [](billing::ChargePlanRow r, std::optional<int> month1) {
        r.mes1 = month1;
        return r;
    };
    // The keys rise from 5 to 9 in the order written, which is not the expected order, so sorting
    // by key alone would fail. Two rows share mes1 3 and two have none; in each pair only one is
    // surcharged.
    const std::vector<billing::ChargePlanRow> planRows = {
        enrolmentRow(),
        withMes1(plan(5, "TALLER A", "2014-09-05", "100", true), std::nullopt),
        withMes1(plan(6, "TALLER B", "2014-09-05", "200", false), 3),
        withMes1(plan(7, "TALLER C", "2014-09-05", "300", false), 9),
        withMes1(plan(8, "TALLER D", "2014-09-05", "400", true), 3),
        withMes1(plan(9, "TALLER E", "2014-09-05", "500", false), std::nullopt),
    };
    // INSCRIPCIÓN leads because its plan date, 2014-08-15, is the earliest. Then C has mes1 9; D
    // and B have 3, with the surcharged D first; A and E have none, with the surcharged A first.
    // The key never decides here; the COLEGIATURA case of the fee table covers that.
    const QStringList expected = {"INSCRIPCIÓN 2014-08-01 3000.00", "TALLER C 2014-09-05 300.00",
                                  "TALLER D 2014-09-05 400.00",     "TALLER B 2014-09-05 200.00",
                                  "TALLER A 2014-09-05 100.00",     "TALLER E 2014-09-05 500.00"};
    // The same rows backwards must give the same list, which rules out a result that merely keeps
    // the order of the input.
    std::vector<billing::ChargePlanRow> reversed(planRows.rbegin(), planRows.rend());
    for (const auto& p : {planRows, reversed})
        EXPECT_EQ(generationText(billing::generateCharges(student(), kChargesCycle, date("2014-08-01"), p, "DGB")),
                  expected);
}

// Each refusal has one cause, with the other arguments left valid, so the expected value can only
// come from that cause.
TEST(ChargeGeneration, Refusals)
{
    const std::vector<billing::ChargePlanRow> plan1 = {enrolmentRow()};
    // Refused by its status alone, as the kind of enrolment stays "Inscripción".
    const auto dropped = con(student(), [](billing::StudentForCharges& s) { s.status = QStringLiteral("Baja"); });
    // The opposite case: the status is still "Activo" and only the kind of enrolment leads to the
    // refusal.
    const auto pre = student(1, "PRIMERO", "Preinscripción");
    EXPECT_EQ(billing::generateCharges(dropped, kChargesCycle, date("2014-08-01"), plan1, "DGB").refusal,
              billing::GenerationRefusal::DroppedOrPreEnrolled);
    EXPECT_EQ(billing::generateCharges(pre, kChargesCycle, date("2014-08-01"), plan1, "DGB").refusal,
              billing::GenerationRefusal::DroppedOrPreEnrolled);
    // The plan is not empty here, but its only row is no fee and has no due date. That must give
    // the same answer as a plan without rows.
    const std::vector<billing::ChargePlanRow> salesOnly = {plan(3, "UNIFORME", nullptr, "800", false, "NO")};
    EXPECT_EQ(billing::generateCharges(student(), kChargesCycle, date("2014-08-01"), salesOnly, "DGB").refusal,
              billing::GenerationRefusal::NothingToCharge);
    EXPECT_EQ(billing::generateCharges(student(), kChargesCycle, date("2014-08-01"), {}, "DGB").refusal,
              billing::GenerationRefusal::NothingToCharge);
    // Without a valid enrolment date nothing can be dated, and this is answered with a refusal
    // although the plan holds a valid fee.
    EXPECT_EQ(billing::generateCharges(student(), kChargesCycle, QDate(), plan1, "DGB").refusal,
              billing::GenerationRefusal::NothingToCharge);
}

// Counts whole months from d to e. The calendar months are subtracted first, then one month is
// taken back towards zero when the day has not been reached: 2014-07-20 to 2014-09-10 is 2 less 1,
// so 1. Backwards, 2014-09-10 to 2014-07-20 is -2 plus 1, so -1. The end of a month gets no
// special treatment: January 31 to February 28 gives 0.
TEST(ChargeGeneration, DiffMonthsTable)
{
    struct Case {
        const char* d;
        const char* e;
        int months;
    };
    const Case cases[] = {
        {"2014-07-01", "2014-09-10", 2},  {"2014-08-01", "2014-09-10", 1},
        {"2014-07-01", "2014-10-01", 3},                                   // same day of month: whole months
        {"2015-01-01", "2015-03-15", 2},  {"2014-08-01", "2015-01-05", 5}, // across the year
        {"2014-07-20", "2014-09-10", 1},                                   // an earlier day of the month: one less
        {"2014-09-10", "2014-07-20", -1},                                  // backwards, a later day: one more
        {"2014-09-10", "2014-07-05", -2}, {"2014-09-10", "2014-09-10", 0},
        {"2014-01-31", "2014-02-28", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(billing::DiffMonths(date(c.d), date(c.e)), c.months) << c.d << " → " << c.e;
}

// A cycle starts in July: months 7 to 12 take its first year and 1 to 6 its second, so 12 gives
// 2014 and 1 gives 2015 in "2014-2015". Months 0 and 13 give year 0 instead of rolling over into a
// neighbouring year.
TEST(ChargeGeneration, YearOfAMonthWithinTheCycle)
{
    struct Case {
        const char* cycle;
        int month;
        int year;
    };
    const Case cases[] = {
        {"2014-2015", 7, 2014}, {"2014-2015", 12, 2014}, {"2014-2015", 1, 2015}, {"2014-2015", 6, 2015},
        {"2026-2027", 9, 2026}, {"2014-2015", 0, 0},     {"2014-2015", 13, 0},   {"", 7, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(billing::cycleYearOfMonth(QString::fromLatin1(c.cycle), c.month), c.year)
            << c.cycle << " " << c.month;
}

// Joins the year found through the cycle with a month and a day. When the month is too short,
// clamp decides: September 31 becomes 2014-09-30 with it and gives no date without it. February
// shows that the year is settled first: the 29th exists in cycle 2015-2016, as 2016 is a leap
// year, but is clamped to 2015-02-28 in 2014-2015.
TEST(ChargeGeneration, PlanDueDates)
{
    struct Case {
        const char* cycle;
        int month;
        int day;
        bool clamp;
        const char* due;
    };
    const Case cases[] = {
        {"2014-2015", 7, 5, false, "2014-07-05"}, {"2014-2015", 1, 5, false, "2015-01-05"},
        {"2014-2015", 9, 31, false, ""}, // September has 30 days
        {"2014-2015", 9, 31, true, "2014-09-30"}, {"2015-2016", 2, 29, false, "2016-02-29"},
        {"2014-2015", 2, 29, true, "2015-02-28"}, {"2014-2015", 3, 0, false, ""},
        {"2014-2015", 0, 5, false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(billing::planDueDate(QString::fromLatin1(c.cycle), c.month, c.day, c.clamp).toString(Qt::ISODate),
                  QString::fromLatin1(c.due))
            << c.cycle << " " << c.month << " " << c.day;
}

// Concept names are compared in folded form: trimmed, in capitals and without accents. This is how
// a plan row named INSCRIPCION still gets the enrolment scholarship in the fee table.
TEST(ChargeGeneration, ConceptNamesFoldAccentsButKeepEnie)
{
    EXPECT_EQ(billing::foldConceptName(QStringLiteral(" Inscripción ")), QStringLiteral("INSCRIPCION"));
    EXPECT_EQ(billing::foldConceptName(QStringLiteral("INSCRIPCIÓN")),
              billing::foldConceptName(QStringLiteral("INSCRIPCION")));
    // The accent is a separate character after the O here, so folding must remove combining marks
    // as well as accented letters. The N directly after the escape is no hexadecimal digit and
    // therefore ends it; a letter from A to F would be read as part of the number.
    EXPECT_EQ(billing::foldConceptName(QString::fromUtf8("INSCRIPCIO\xcc\x81N")),
              QStringLiteral("INSCRIPCION")); // decomposed accent
    // The tilde of Ñ is a combining mark too once the letter is decomposed, so removing every mark
    // would turn AÑO into ANO. Ñ is a letter of its own and must survive.
    EXPECT_EQ(billing::foldConceptName(QStringLiteral("año")), QStringLiteral("AÑO"));
    EXPECT_NE(billing::foldConceptName(QStringLiteral("AÑO")), billing::foldConceptName(QStringLiteral("ANO")));
}

} // namespace
