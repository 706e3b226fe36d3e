/*
 * Turns a charge plan into the charges one student owes for a cycle, then stores them in the
 * ledger. generateCharges uses no database: it selects and sorts the plan rows, then gives each a
 * due date and an exact fraction of its price, or drops it. Its rules compare text folded by
 * foldConceptName and limits dated by cycleYearOfMonth, so a change in either shifts which rules
 * match. saveGeneratedCharges takes the resulting list, locks the student, asks
 * chargesAlreadyGenerated and inserts all rows in one transaction.
 */
#include "billing/charge_generation.h"
#include "core/lookups.h"
#include "platform/db/query.h"
#include "platform/db/retry.h"
#include <algorithm>

namespace billing {

QString foldConceptName(const QString& name)
{
    // Composing first joins an N and a separate tilde into one Ñ, which the loop keeps; otherwise
    // the tilde would be dropped as a mark. "Inscripción" folds to INSCRIPCION, "año" to AÑO.
    const QString s = name.trimmed().normalized(QString::NormalizationForm_C).toUpper();
    QString out;
    out.reserve(s.size());
    for (const QChar ch : s) {
        if (ch == QChar(0x00D1)) {
            out += ch;
            continue;
        } // Ñ is a letter of its own
        if (ch.category() == QChar::Mark_NonSpacing) continue;
        if (ch.decompositionTag() == QChar::Canonical) {
            out += ch.decomposition().at(0);
            continue;
        }
        out += ch;
    }
    return out;
}

// Whole months from d to e, cut toward zero and negative when e is earlier. 15 August to 10
// October counts 2, less 1 because the 10th comes before the 15th; the other way round gives -1.
int DiffMonths(const QDate& d, const QDate& e)
{
    int r = (e.year() - d.year()) * 12 + e.month() - d.month();
    if (e > d && e.day() < d.day())
        --r;
    else if (e < d && e.day() > d.day())
        ++r;
    return r;
}

// The cycle is read by position: in "2024-2025" September falls in 2024 and March in 2025. 0 means
// a month out of range or a half that is not a four-character number; a QDate built with it is
// invalid, since Qt has no year 0.
int cycleYearOfMonth(const QString& cycle, int month)
{
    if (month < 1 || month > 12) return 0;
    const QString year = month >= 7 ? cycle.mid(0, 4) : cycle.mid(5, 4);
    bool ok = false;
    const int y = year.toInt(&ok);
    return ok && year.size() == 4 ? y : 0;
}

QDate planDueDate(const QString& cycle, int month, int day, bool clampDay)
{
    const int year = cycleYearOfMonth(cycle, month);
    if (year == 0 || day < 1 || day > 31) return {};
    // A plan day of 31 becomes 30 in November. The length is asked of the month's first day
    // because the wanted day may not exist.
    if (clampDay) day = std::min(day, QDate(year, month, 1).daysInMonth());
    return QDate(year, month, day); // invalid when the day is past the month's end
}

namespace {

const QString kEnrolmentConcept = QStringLiteral("INSCRIPCION");
const QString kInsurance = QStringLiteral("SEGURO");
const QString kInternet = QStringLiteral("INTERNET");
const QString kRaffle = QStringLiteral("SORTEO");
const QString kMaintenance1 = QStringLiteral("I CUOTA DE MANTENIMIENTO");
const QString kMaintenance2 = QStringLiteral("II CUOTA DE MANTENIMIENTO");
const QString kMailConcept = QStringLiteral("CORREO");
const QString kMonthlyFee = QStringLiteral("MENSUALIDAD");
const QString kJune = QStringLiteral("MENSUALIDAD JUNIO");
const QString kJulio = QStringLiteral("MENSUALIDAD JULIO");
const QString kAugust = QStringLiteral("MENSUALIDAD AGOSTO");

// Expects a folded grade. One outside the six names here and in isEven is neither odd nor even, so
// those rules drop nothing for it.
bool isOdd(const QString& g)
{
    return g == QLatin1String("PRIMERO") || g == QLatin1String("TERCERO") || g == QLatin1String("QUINTO");
}
bool isEven(const QString& g)
{
    return g == QLatin1String("SEGUNDO") || g == QLatin1String("CUARTO") || g == QLatin1String("SEXTO");
}
// Level 5 grades that do not pay the raffle, nor the insurance and internet
// fees when they re-enrol.
bool isLevel5Later(const QString& g)
{
    return g == QLatin1String("SEGUNDO") || g == QLatin1String("TERCERO") || g == QLatin1String("QUINTO")
           || g == QLatin1String("SEXTO");
}

// An amount as the plan price times an exact fraction, so that the rules'
// halvings, fifths and percentages round only once.
struct Fraction {
    int64_t num = 1;
    int64_t den = 1;
    void times(int64_t n, int64_t d)
    {
        num *= n;
        den *= d;
    }
    // The only division: 999.99 halved and with a 25% scholarship is 99999 x 7500 / 20000 =
    // 37499.625 cents before rounding.
    platform::Money of(platform::Money price) const
    {
        return platform::Money::fromCents(platform::roundedDivide(price.cents() * num, den));
    }
};

// Any one test is enough. The second compares month numbers without the year. The raffle and the
// internet fee are not among the names below, so they enter only by their dates.
bool selected(const ChargePlanRow& r, const QString& folded, const QDate& e)
{
    const bool dated = r.fecha_pago.isValid();
    if (foldConceptName(r.es_cuota) == QLatin1String("SI") && dated && r.fecha_pago > e) return true;
    if (dated && r.fecha_pago.month() == e.month()) return true;
    if (folded == kEnrolmentConcept || folded == kInsurance || folded == kMaintenance1 || folded == kMaintenance2
        || folded == kMailConcept)
        return true;
    return folded.contains(kMonthlyFee) && !r.recargo;
}

} // namespace

Generation generateCharges(const StudentForCharges& student, const QString& cycle, const QDate& enrolmentDate,
                           const std::vector<ChargePlanRow>& plan, const QString& chargeMode)
{
    Generation out;
    const QString status = foldConceptName(student.status);
    const QString kind = foldConceptName(student.tipo_insc);
    if (status == QLatin1String("BAJA") || kind == QLatin1String("PREINSCRIPCION")) {
        out.refusal = GenerationRefusal::DroppedOrPreEnrolled;
        return out;
    }

    const QDate& e = enrolmentDate;
    if (!e.isValid()) {
        out.refusal = GenerationRefusal::NothingToCharge;
        return out;
    }
    const QString g = foldConceptName(student.grado);
    const int level = student.nivel;
    const bool reinscripcion = kind == QLatin1String("REINSCRIPCION");
    const QString mode = chargeMode.trimmed().toUpper();
    // Hundredths of a percent: 2500 is 25% and leaves 7500/10000 of a monthly fee.
    const int64_t scholarship = student.schoolScholarshipHundredths;

    QDate planEnrolmentDate; // I
    // The first INSCRIPCION row in plan order decides. Enrolling on its very date is not late, and
    // when that row is missing or undated nobody is late.
    for (const ChargePlanRow& r : plan)
        if (foldConceptName(r.concepto) == kEnrolmentConcept) {
            planEnrolmentDate = r.fecha_pago;
            break;
        }
    const bool late = planEnrolmentDate.isValid() && planEnrolmentDate < e;

    struct Candidate {
        // Points into the caller's plan, which must not change while the candidates are in use.
        const ChargePlanRow* row;
        QString folded;
    };
    std::vector<Candidate> rows;
    for (const ChargePlanRow& r : plan) {
        QString folded = foldConceptName(r.concepto);
        if (selected(r, folded, e)) rows.push_back({&r, std::move(folded)});
    }
    if (rows.empty()) {
        out.refusal = GenerationRefusal::NothingToCharge;
        return out;
    }
    // Due date (undated rows first), mes1 descending with rows without it last,
    // surcharged rows before the others, concept key.
    std::stable_sort(rows.begin(), rows.end(), [](const Candidate& a, const Candidate& b) {
        // Sorted by the plan's own dates: a charge moved to the enrolment date further down keeps
        // its place in the list.
        if (a.row->fecha_pago != b.row->fecha_pago) return a.row->fecha_pago < b.row->fecha_pago;
        if (a.row->mes1 != b.row->mes1) return a.row->mes1 > b.row->mes1; // nullopt compares lowest
        if (a.row->recargo != b.row->recargo) return a.row->recargo;
        return a.row->id_cuotas_concepto < b.row->id_cuotas_concepto;
    });

    const QDate january(cycleYearOfMonth(cycle, 1), 1, 1);    // 1 January of the second year
    const QDate december(cycleYearOfMonth(cycle, 12), 12, 1); // 1 December of the first year
    const QDate april(cycleYearOfMonth(cycle, 4), 4, 1);      // 1 April of the second year

    for (const Candidate& c : rows) {
        const ChargePlanRow& r = *c.row;
        const QString& k = c.folded;
        // An undated row is due at enrolment, so the d < e rules never touch it.
        QDate d = r.fecha_pago.isValid() ? r.fecha_pago : e;
        Fraction f;
        bool dropped = false;

        // Names beginning with MENSUALIDAD (11 letters) go to the numbered rules, the only place
        // where the school scholarship applies. A concept no branch names keeps its date and full
        // price.
        if (k.left(11) != kMonthlyFee) {
            if (k == kEnrolmentConcept) {
                d = e;
                if (student.enrolmentScholarship) f.times(1, 2);
            } else if (k == kRaffle) {
                // A value other than 1 or 0 drops nothing here. The grade tests that follow can
                // only add a drop, so they prevail over a 1.
                if (student.sorteo == QLatin1String("1"))
                    dropped = d < e;
                else if (student.sorteo == QLatin1String("0"))
                    dropped = true;
                if (level == 4 && isEven(g)) dropped = true;
                if (level == 5 && isLevel5Later(g)) dropped = true;
            } else if (k == kInsurance || k == kInternet) {
                if (k == kInsurance) {
                    if (level == 4 && reinscripcion && isEven(g)) dropped = true;
                    // A late enrolment moves the due date even when the plan's date is still to
                    // come.
                    if (late) d = e;
                } else {
                    if (!student.correo)
                        dropped = true;
                    else if (late)
                        d = e;
                    if (level == 4 && reinscripcion && isEven(g)) dropped = true;
                }
                if (level == 5 && reinscripcion && isLevel5Later(g)) dropped = true;
            } else if (k == kMaintenance1) {
                if (level == 4 && d < e) {
                    const int months = DiffMonths(d, e);
                    if (months > 4 || months < 0)
                        dropped = true;
                    else {
                        // Due 10 August and enrolled 12 October is 2 whole months, so 3/5 remain
                        // and 1000.00 becomes 600.00. The fourth month still leaves 1/5.
                        f.times(5 - months, 5);
                        d = e;
                    }
                }
                if (level == 4 && isEven(g)) dropped = true;
            } else if (k == kMaintenance2) {
                if (level == 4 && d < e) {
                    const int months = DiffMonths(d, e);
                    if (months >= 0 && months <= 4) f.times(5 - months, 5);
                    d = e;
                    if (f.of(r.precio).isZero()) dropped = true;
                }
                // With the test in the branch above, level 4 pays the first fee in odd grades and
                // the second in even ones.
                if (level == 4 && isOdd(g)) dropped = true;
            }
        } else {
            // 1. School scholarship.
            if (scholarship != 0) f.times(10000 - scholarship, 10000);
            // 2. Enrolment month of a late enrolment: due at enrolment, half after the 15th.
            if (late && d.month() == e.month()) {
                // Moving d to e also keeps the row out of step 5, which takes only d < e and would
                // replace the half with fifths. Enrolling on the 15th pays in full, on the 16th
                // half.
                d = e;
                if (e.day() > 15) f.times(1, 2);
            }
            // 3. Level 4: odd grades pay the first half of the year, even grades the second.
            if (level == 4) {
                if (isOdd(g) && d >= january) dropped = true;
                if (isEven(g) && d < january) dropped = true;
            }
            // 4. Level 5: three parts of the year.
            if (!dropped && level == 5) {
                if ((g == QLatin1String("PRIMERO") || g == QLatin1String("CUARTO")) && d >= december) dropped = true;
                // The parts run to 30 November, from 1 December to 31 March, and from 1 April;
                // grades three apart share one.
                if ((g == QLatin1String("SEGUNDO") || g == QLatin1String("QUINTO")) && (d < december || d >= april))
                    dropped = true;
                if ((g == QLatin1String("TERCERO") || g == QLatin1String("SEXTO")) && d < april) dropped = true;
            }
            // 5. The first months of the cycle for a student enrolled after them.
            if (!dropped && level != 5 && d < e) {
                // The fifths not charged. It stays -1 for a month the mode does not name, which
                // keeps its plan date and amount although it lies before the enrolment.
                int q = -1;
                if (mode == QLatin1String("DGB") && (k == kJulio || k == kAugust)) {
                    // After 1 month JULIO leaves 2/5 and AGOSTO 3/5; after 3 months JULIO leaves
                    // nothing and AGOSTO 1/5.
                    const int months = DiffMonths(d, e);
                    if (months < 1 || months > 3)
                        dropped = true;
                    else
                        q = months + (k == kJulio ? 2 : 1);
                } else if (mode == QLatin1String("UNISON") && (k == kJune || k == kJulio)) {
                    // JUNIO leaves 1/5 after one month and nothing after two; JULIO leaves 2/5,
                    // then 1/5.
                    const int months = DiffMonths(d, e);
                    if (months < 1 || months > 2)
                        dropped = true;
                    else
                        q = months + (k == kJune ? 3 : 2);
                }
                if (!dropped && q >= 0) {
                    // A new fraction replaces the old one, so the scholarship has to be applied
                    // again. AGOSTO at 2000.00 under DGB, due 1 August and enrolled 10 October: 2
                    // months, q = 3, 2/5 = 800.00, or 600.00 with a 25% scholarship.
                    f = Fraction{5 - q, 5};
                    if (scholarship != 0) f.times(10000 - scholarship, 10000);
                    d = e;
                    // Catches q = 5 and a full scholarship, which would leave a charge of 0.00.
                    if (f.of(r.precio) <= platform::Money()) dropped = true;
                }
            }
        }
        if (dropped) continue;
        // The concept goes out as the plan writes it, not folded. When every candidate was dropped
        // the list is empty and no refusal is set here; the save then answers NothingToSave for a
        // student it finds.
        out.charges.push_back({r.id_cuotas_concepto, r.concepto, d, f.of(r.precio)});
    }
    return out;
}

bool chargesAlreadyGenerated(db::Connection& c, qint64 enrolment, const QString& cycle, qint64 level)
{
    // Fee charges of the cycle made from the level's plan; the cashier's sales
    // (cuota 0), payments (no charge, a reference as concept), surcharges ("0"),
    // imported balances (their marker) and cafeteria months do not count.
    db::Query q(c);
    // The plan's numeric key is cast to text to compare with ec_idconcepto, which the save fills
    // with text. Status is not tested, so a cancelled charge still counts.
    q.sql(QStringLiteral(
        "SELECT m.idmov FROM movimientos_edocuenta m "
        "WHERE m.ec_matricula = :m AND m.ec_ciclo_escolar = :ciclo AND m.ec_cargo <> 0 AND m.cuota <> 0 "
        "AND m.ec_idconcepto IN (SELECT CAST(r.id_cuotas_concepto AS CHAR CHARACTER SET utf8mb4) COLLATE utf8mb4_spanish_ci "
        "  FROM relacion_nivel_cuotas_concepto r JOIN cuotas_concepto k ON k.id = r.id_cuotas_concepto "
        "  WHERE r.id_nivel = :nivel AND r.ciclo_actual = :ciclo AND k.concepto NOT LIKE '%COMEDOR%') "
        "LIMIT 1"));
    q.param(QStringLiteral(":m"), enrolment)
        .param(QStringLiteral(":ciclo"), cycle)
        .param(QStringLiteral(":nivel"), level);
    q.open();
    return !q.eof();
}

SaveResult saveGeneratedCharges(db::Connection& c, qint64 enrolment, const QString& cycle,
                                const std::vector<GeneratedCharge>& charges)
{
    return db::inTransaction(c, [&](db::Transaction& tx) -> SaveResult {
        db::Query q(c);
        // The student's row, written, is the lock that keeps two workstations from saving
        // the same student's charges at once: the second waits here, then finds the first's rows.
        if (!core::takeTurn(c, core::TurnOf::Student, enrolment)) return SaveResult::NoSuchStudent;
        // Read after the turn is taken, so grade and level come from the row while it is held.
        q.sql(QStringLiteral("SELECT id_grado, id_nivel FROM alumnos WHERE matricula = :m"));
        q.param(QStringLiteral(":m"), enrolment).open();
        if (q.eof()) return SaveResult::NoSuchStudent;
        const qint64 grade = q.field(QStringLiteral("id_grado")).integer();
        const qint64 level = q.field(QStringLiteral("id_nivel")).integer();
        if (charges.empty()) return SaveResult::NothingToSave;

        // Runs on the same connection, hence inside this transaction and under the student's lock;
        // checked before the lock, another save could insert between the check and the insert.
        if (chargesAlreadyGenerated(c, enrolment, cycle, level)) return SaveResult::AlreadyGenerated;

        QString sql = QStringLiteral(
            "INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, ec_grado, "
            "ec_fecha, ec_cargo, ec_abono, diferencia, fecha_aux_recargos, status) VALUES ");
        for (size_t i = 0; i < charges.size(); ++i) {
            if (i) sql += QLatin1Char(',');
            // The amount fills both ec_cargo and diferencia, and the due date also
            // fecha_aux_recargos, so each charge starts wholly unpaid.
            sql += QStringLiteral("(:m, :k%1, :n%1, :ciclo, :grado, :f%1, :a%1, 0, :a%1, :f%1, '0')").arg(i);
        }
        q.sql(sql);
        q.param(QStringLiteral(":m"), enrolment)
            .param(QStringLiteral(":ciclo"), cycle)
            .param(QStringLiteral(":grado"), grade);
        for (size_t i = 0; i < charges.size(); ++i) {
            const GeneratedCharge& g = charges[i];
            q.param(QStringLiteral(":k%1").arg(i), QString::number(g.id_cuotas_concepto));
            q.param(QStringLiteral(":n%1").arg(i), g.concepto);
            q.param(QStringLiteral(":f%1").arg(i), g.fecha);
            q.param(QStringLiteral(":a%1").arg(i), g.amountValue);
        }
        q.exec();

        // Commits together with the charges. A student without a matching history row is no error:
        // the count is ignored.
        q.sql(QStringLiteral("UPDATE historial_insc SET cuota_generada = '1' "
                             "WHERE matricula_alumno = :m AND ciclo_escolar = :ciclo AND cuota_generada = '0'"));
        q.param(QStringLiteral(":m"), enrolment).param(QStringLiteral(":ciclo"), cycle);
        q.exec();

        tx.commit();
        return SaveResult::Saved;
    });
}

} // namespace billing
