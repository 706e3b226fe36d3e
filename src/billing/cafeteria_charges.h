#pragma once
// Cafeteria charges: the monthly rows from a student's cafeteria start to the
// end of the school year (a pure rule), and their save into the ledger.
// Amounts are Money (cents).
#include "platform/db/connection.h"
#include "platform/money.h"
#include <QDate>
#include <QString>
#include <vector>

inline constexpr platform::Money kCafeteriaMonthlyFee = platform::Money::fromUnits(450);

namespace billing {

struct CafeteriaMonth {
    QString concepto; // "COMEDOR " + the month's name
    QDate fecha;      // the first day of the month, in its year within the cycle
    platform::Money amountValue;
};

// The rows from `diningDate` (nothing when it is invalid): under "DGB" up to
// 30 June of the cycle's second year, the first month by the days left when
// the start is not on day 1 (15.00 a day from the day to the 30th; a first
// month of 0.00 is left out); under any other mode up to 30 May, every month
// in full. An enrolment fee due after the start (`enrolment`, invalid when
// the plan has none) moves the start to it at the full amount. The running
// date advances one calendar month at a time, clipped to a shorter month's end.
std::vector<CafeteriaMonth> genera_comedor(const QDate& diningDate, const QDate& enrolment, const QString& chargeMode,
                                           const QString& cycle);

enum class CafeteriaSave {
    Saved,
    NoSuchStudent,    // no alumnos row with this matricula
    NoData,           // no month to save
    NoConcept,        // no fee concept named with "COMEDOR"
    AlreadyGenerated, // the ledger holds the concept for the student and cycle; nothing written
};

// Writes the months into the ledger in one transaction on `school`, the
// student's alumnos row locked first: concept the lowest-id one whose name
// contains "COMEDOR", ec_grado the student's grade, and comedor_generado "1"
// when the student is of that cycle and takes the cafeteria. Throws db::Error.
CafeteriaSave saveCafeteria(db::Connection& school, qint64 enrolment, const QString& cycle,
                            const std::vector<CafeteriaMonth>& months);

} // namespace billing

inline const QString kNoCafeteriaConcept = QStringLiteral("No existe el concepto COMEDOR en el catálogo de cuotas");
