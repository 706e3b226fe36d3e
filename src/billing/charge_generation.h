#pragma once
// Charge generation: the fee charges of one student and cycle, made from the
// fee plan of the student's level; and their save into the ledger.
// generateCharges() is a pure rule (no database, no widgets). Amounts are Money
// (cents): each charge's amount is computed exactly from the plan price and
// rounded half away from zero to the cent once, at the end.
#include "platform/db/connection.h"
#include "platform/money.h"
#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace billing {

// A concept name as the rules compare it: trimmed, upper case, accents dropped
// ("INSCRIPCIÓN" and "inscripcion" both give "INSCRIPCION"); Ñ stays a letter
// of its own, as the school databases compare texts.
QString foldConceptName(const QString& name);

// Whole months elapsed from d to e: (years between) * 12 + months between, less
// one when e is after d but on an earlier day of its month, plus one when e is
// before d but on a later day of its month.
int DiffMonths(const QDate& d, const QDate& e);

// The calendar year of a month (1..12) within a school cycle "2014-2015": July
// to December in the first year (characters 1-4), January to June in the
// second (characters 6-9). 0 for a month outside 1..12 or a cycle without
// that year.
int cycleYearOfMonth(const QString& cycle, int month);

// A fee plan row's due date in a cycle: the month's year within the cycle, the
// month and the day. Invalid when the month or the day is missing (0) or the
// three make no date; with clampDay a day past the month's end gives its last
// day instead (the clone of a plan into a cycle where February is shorter).
QDate planDueDate(const QString& cycle, int month, int day, bool clampDay = false);

// What the rules need of the student (alumnos joined with grados and niveles).
struct StudentForCharges {
    int nivel = 0;       // niveles.idniveles; 4 and 5 have rules of their own
    QString grado;       // grados.descripcion: "PRIMERO" .. "SEXTO"
    bool correo = false; // grados.correo is 1: the grade pays the internet fee
    QString status;      // "Activo", "Baja", "Reactivar"
    QString tipo_insc;   // "Preinscripción", "Inscripción", "Reinscripción"
    QString sorteo;      // "1" takes part in the raffle, "0" not
    // School scholarship in hundredths of a percent (1050 = 10.50 %; the cents of
    // Money::parse of the shown percentage); 0 = none.
    int64_t schoolScholarshipHundredths = 0;
    bool enrolmentScholarship = false; // enrolment scholarship: half the enrolment fee
};

// One row of the level's fee plan for the cycle (relacion_nivel_cuotas_concepto
// joined with cuotas_concepto).
struct ChargePlanRow {
    qint64 id_cuotas_concepto = 0;
    QString concepto;
    QString es_cuota; // "SI" / "NO"
    platform::Money precio;
    QDate fecha_pago; // invalid when the row has no due date
    bool recargo = false;
    std::optional<int> mes1; // NULL when the plan row has none
};

struct GeneratedCharge {
    qint64 id_cuotas_concepto = 0;
    QString concepto; // the concept's name as stored
    QDate fecha;      // due date
    platform::Money amountValue;
};

enum class GenerationRefusal {
    None,
    DroppedOrPreEnrolled, // the student is dropped or only pre-enrolled
    NothingToCharge,      // the plan has no row to charge to this enrolment
};

struct Generation {
    GenerationRefusal refusal = GenerationRefusal::None;
    std::vector<GeneratedCharge> charges; // in plan order; may be empty when every row was dropped
};

// The student's charges of the cycle from all plan rows of the student's level
// and that cycle. enrolmentDate: the enrolment date (the student's latest
// open enrolment-history row of the cycle). chargeMode: "DGB" or "UNISON".
// The enrolment fee's due date is that of the plan's "INSCRIPCIÓN" row; without
// such a row no enrolment counts as late. A selected row without due date is
// taken as due on the enrolment date. An enrolment without date has nothing to
// charge.
Generation generateCharges(const StudentForCharges& student, const QString& cycle, const QDate& enrolmentDate,
                           const std::vector<ChargePlanRow>& plan, const QString& chargeMode);

// Whether the ledger holds fee charges of the cycle written by a generation:
// rows of the student and cycle that charge something, are not a non-fee sale
// (cuota 0) and whose ec_idconcepto is a concept of the cycle's plan for the
// level `level`, other than the cafeteria. Payments, surcharges, imported
// balances, cafeteria months and sales do not count. The one test of both the
// statement screen (stored view or generation) and the save.
bool chargesAlreadyGenerated(db::Connection& c, qint64 enrolment, const QString& cycle, qint64 level);

enum class SaveResult {
    Saved,
    NoSuchStudent,    // no alumnos row with this matricula
    NothingToSave,    // no charge given
    AlreadyGenerated, // the cycle's fee charges were written before; nothing written
};

// Writes the generated charges of a student and cycle into the ledger, in one
// transaction on c: locks the student's alumnos row, refuses when the ledger
// already holds fee charges of that cycle written by a generation (rows of the
// student and cycle whose ec_idconcepto is a concept of the cycle's plan for
// the student's level, leaving out non-fee sales, payments and cafeteria
// months), inserts the charges (ec_grado = the student's current grade,
// status "0") and marks the cycle's enrolment-history rows generated. Throws
// db::Error on a database failure, with nothing written.
SaveResult saveGeneratedCharges(db::Connection& c, qint64 enrolment, const QString& cycle,
                                const std::vector<GeneratedCharge>& charges);

} // namespace billing
