/*
 * Builds a student's cafeteria charges month by month and writes them to the ledger.
 * genera_comedor works on dates and amounts alone, without the database, and its rows are what
 * saveCafeteria takes as months. The save locks the student's row first, then checks student,
 * months, fee concept and earlier rows in that order, and each refusal returns before the ledger
 * insert. The ledger rows and the student's comedor_generado flag share one commit.
 */
#include "billing/cafeteria_charges.h"
#include "billing/charge_generation.h"
#include "core/lookups.h"
#include "platform/db/query.h"
#include "platform/db/retry.h"
#include <QStringList>

namespace billing {

std::vector<CafeteriaMonth> genera_comedor(const QDate& diningDate, const QDate& enrolment, const QString& chargeMode,
                                           const QString& cycle)
{
    std::vector<CafeteriaMonth> out;
    const int segundo = cycleYearOfMonth(cycle, 1);
    if (!diningDate.isValid() || segundo == 0) return out;
    QDate s = diningDate;
    platform::Money firstValue = kCafeteriaMonthlyFee;
    QDate fin;
    if (chargeMode == QLatin1String("DGB")) {
        fin = QDate(segundo, 6, 30);
        if (enrolment.isValid() && enrolment > s)
            s = enrolment;
        else if (s.day() != 1)
            firstValue = platform::Money::fromUnits(15 * (31 - s.day()));
    } else {
        fin = QDate(segundo, 5, 30);
        if (enrolment.isValid() && enrolment > s) s = enrolment;
    }
    bool first = true;
    // Strict comparison: a start on or after fin, or a running date that lands on it, adds no row.
    while (fin > s) {
        const platform::Money amountValue = first ? firstValue : kCafeteriaMonthlyFee;
        if (amountValue > platform::Money())
            out.push_back({QStringLiteral("COMEDOR ") + core::monthName(s.month()),
                           QDate(cycleYearOfMonth(cycle, s.month()), s.month(), 1), amountValue});
        // Cleared even when the first month was left out, so the next one is charged the full fee.
        first = false;
        s = s.addMonths(1);
    }
    return out;
}

CafeteriaSave saveCafeteria(db::Connection& c, qint64 enrolment, const QString& cycle,
                            const std::vector<CafeteriaMonth>& months)
{
    return db::inTransaction(c, [&](db::Transaction& tx) -> CafeteriaSave {
        db::Query q(c);
        // The student's row written first: two workstations saving the same
        // student run one after the other, and the second finds the months.
        if (!core::takeTurn(c, core::TurnOf::Student, enrolment)) return CafeteriaSave::NoSuchStudent;
        q.sql(QStringLiteral("SELECT id_grado FROM alumnos WHERE matricula = :m"));
        q.param(":m", enrolment).open();
        if (q.eof()) return CafeteriaSave::NoSuchStudent;
        const qint64 grade = q.field("id_grado").integer();
        if (months.empty()) return CafeteriaSave::NoData;
        q.sql(QStringLiteral("SELECT id FROM cuotas_concepto WHERE concepto LIKE '%COMEDOR%' ORDER BY id LIMIT 1"))
            .open();
        if (q.eof()) return CafeteriaSave::NoConcept;
        const QString feeConcept = q.field("id").str();
        // One row of the concept in the cycle is enough to refuse, whatever its status, so a later
        // save cannot add months to an earlier one.
        q.sql(QStringLiteral("SELECT 1 FROM movimientos_edocuenta WHERE ec_matricula = :m AND ec_ciclo_escolar = :c "
                             "AND ec_idconcepto = :k LIMIT 1"));
        q.param(":m", enrolment).param(":c", cycle).param(":k", feeConcept).open();
        if (!q.eof()) return CafeteriaSave::AlreadyGenerated;

        QStringList values;
        // Numbered placeholders carry what differs by row. The amount fills both ec_cargo and
        // diferencia, so each month starts wholly unpaid.
        for (size_t i = 0; i < months.size(); ++i)
            values << QStringLiteral("(:m, :k, :c%1, :ciclo, :g, :f%1, :a%1, 0, 0, :a%1, :f%1)").arg(i);
        q.sql(QStringLiteral(
                  "INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, "
                  "ec_grado, ec_fecha, ec_cargo, ec_abono, saldo, diferencia, fecha_aux_recargos) VALUES ")
              + values.join(QStringLiteral(", ")));
        q.param(":m", enrolment).param(":k", feeConcept).param(":ciclo", cycle).param(":g", grade);
        for (size_t i = 0; i < months.size(); ++i) {
            const QString n = QString::number(i);
            q.param(QStringLiteral(":c") + n, months[i].concepto);
            q.param(QStringLiteral(":f") + n, months[i].fecha);
            q.param(QStringLiteral(":a") + n, months[i].amountValue);
        }
        q.exec();
        // Changes nothing when the student's row is of another cycle or already flagged; the count
        // is not checked and the months are committed all the same.
        q.sql(QStringLiteral("UPDATE alumnos SET comedor_generado = '1' WHERE matricula = :m AND ciclo_escolar = :c "
                             "AND comedor_generado = '0' AND comedor = 1"));
        q.param(":m", enrolment).param(":c", cycle).exec();
        tx.commit();
        return CafeteriaSave::Saved;
    });
}

} // namespace billing
