#include "billing/receipts.h"
#include "billing/save_once.h"
#include "billing/surcharges.h"
#include "core/ledger_rules.h"
#include "core/lookups.h"
#include "platform/db/query.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <optional>

namespace billing {

platform::Money amountCell(const QString& text) { return platform::Money::parseOr0(text); }

QString amountText(platform::Money m) { return m.plain(); }

CreditResult classifyCredit(platform::Money cargo, platform::Money payment)
{
    const platform::Money remainder = cargo - payment;
    if (remainder.isZero()) return CreditResult::Complete;
    return remainder > platform::Money() ? CreditResult::Partial : CreditResult::Exceeds;
}

QString withCredit(const QString& feeConcept)
{
    return feeConcept.startsWith(kCreditPrefix) ? feeConcept : kCreditPrefix + feeConcept;
}

QString withoutCredit(const QString& feeConcept)
{
    return feeConcept.startsWith(kCreditPrefix) ? feeConcept.mid(kCreditPrefix.size()) : feeConcept;
}

bool canTakeCharge(const std::vector<bool>& takenLines, int row)
{
    if (row < 0 || size_t(row) >= takenLines.size() || takenLines[size_t(row)]) return false;
    return row == 0 || takenLines[size_t(row - 1)];
}

int nextChargeToTake(const std::vector<bool>& takenLines)
{
    for (int i = 0; i < int(takenLines.size()); ++i)
        if (canTakeCharge(takenLines, i)) return i;
    return -1;
}

std::vector<ReceiptLine> linesToSave(const std::vector<ReceiptLine>& lines)
{
    std::vector<ReceiptLine> out;
    for (const ReceiptLine& l : lines) {
        if (l.abono.isZero()) break;
        out.push_back(l);
    }
    return out;
}

namespace {

// Whether the fee lines are, in order, the student's first open charges in due
// order, each still owing the Cargo the cashier saw; ciclos gets each charge's
// cycle. Only as many charges as there are lines are read and locked: the
// receipt pays no other. They stay locked until the receipt commits, so
// AplicaSaldo pays exactly these; and the read's range locks keep a charge
// written meanwhile (a surcharge, which comes first) from slipping ahead of
// them. Read by the index of open charges: the student's paid rows are
// neither read nor locked. The lines' charges are locked first by their keys
// alone: a second receipt of the same student waits there, not in the range
// of open charges, whose entries the first one moves as it pays them.
bool currentCharges(db::Connection& c, const ReceiptData& r, std::vector<QString>& cycles)
{
    db::Query q(c);
    QStringList marks;
    for (size_t i = 0; i < r.lines.size(); ++i) marks << QStringLiteral(":c%1").arg(i);
    q.sql(QStringLiteral("SELECT idmov FROM movimientos_edocuenta WHERE idmov IN (%1) FOR UPDATE")
              .arg(marks.join(QStringLiteral(", "))));
    for (size_t i = 0; i < r.lines.size(); ++i) q.param(marks[qsizetype(i)], r.lines[i].idmov);
    q.open();
    q.close();
    q.sql(QStringLiteral("SELECT idmov, diferencia, ec_ciclo_escolar FROM movimientos_edocuenta FORCE INDEX ")
          + core::kOpenChargesIndex + QStringLiteral(" WHERE ec_matricula = :m AND ") + core::openChargeByIndex()
          + QStringLiteral(" ORDER BY ") + core::dueOrder() + QStringLiteral(" LIMIT :n FOR UPDATE"));
    q.param(":m", r.matricula).param(":n", qint64(r.lines.size())).open();
    for (const ReceiptLine& l : r.lines) {
        if (q.eof() || q.field("idmov").integer() != l.idmov || q.field("diferencia").money() != l.cargo) return false;
        cycles.push_back(q.field("ec_ciclo_escolar").str());
        q.next();
    }
    return true;
}

// The writes of one receipt inside the save's transaction: its number, or 0
// when refused (out.state says why).
qint64 writeReceipt(db::Connection& c, const ReceiptData& r, SavedReceipt& out)
{
    const bool fee = r.tipo == ChargeKind::Fee;
    // The surcharges an unfinished run owes the student come first in the due
    // order: written now, they make a receipt that did not show them one whose
    // charges changed.
    const OwedSurcharges owed = fee ? writeOwedSurcharges(c, {r.matricula}) : OwedSurcharges(-1, {});
    db::Query q(c);
    q.sql(QStringLiteral("SELECT id_grado FROM alumnos WHERE matricula = :m"));
    q.param(":m", r.matricula).open();
    if (q.eof()) {
        out.state = SavedReceipt::State::NoStudent;
        return 0;
    }
    const qint64 grade = q.field("id_grado").integer();
    // A fee payment is written in its charge's cycle, so each cycle's statement
    // balances its own charges (an earlier cycle's charge may be paid now).
    std::vector<QString> cycles;
    if (fee && !currentCharges(c, r, cycles)) {
        out.state = SavedReceipt::State::ChargesChanged;
        return 0;
    }

    std::vector<qint64> idmovs;
    idmovs.reserve(r.lines.size());
    platform::Money total;
    for (size_t i = 0; i < r.lines.size(); ++i) {
        const ReceiptLine& l = r.lines[i];
        total += l.abono;
        if (fee) {
            idmovs.push_back(l.idmov);
            continue;
        }
        cycles.push_back(r.ciclo);
        // Another concept is sold and paid at once: its charge is born applied;
        // the receipt's number is put on it once taken.
        q.sql(QStringLiteral(
            "INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, ec_grado, "
            "ec_fecha, fecha_aux_recargos, ec_cargo, ec_abono, aplicado, diferencia, cuota) "
            "VALUES (:m, :ref, :concepto, :ciclo, :grado, CURDATE(), CURDATE(), :cargo, 0, :cargo, 0, 0)"));
        q.param(":m", r.matricula).param(":ref", r.referencia).param(":concepto", l.concepto);
        q.param(":ciclo", r.ciclo).param(":grado", grade).param(":cargo", l.cargo);
        q.exec();
        idmovs.push_back(qint64(q.lastInsertId()));
    }
    if (fee) {
        q.sql(QStringLiteral("CALL AplicaSaldo(:m, :importe, :ciclo)"));
        q.param(":m", QString::number(r.matricula)).param(":importe", total.plain()).param(":ciclo", r.ciclo);
        q.exec();
    }
    QJsonArray lines;
    for (size_t i = 0; i < r.lines.size(); ++i) {
        const ReceiptLine& l = r.lines[i];
        lines.append(QJsonObject{{QStringLiteral("id"), l.conceptId},
                                 {QStringLiteral("c"), (l.saldo().isZero() ? kPaymentPrefix : QString()) + l.concepto},
                                 {QStringLiteral("ci"), cycles[i]},
                                 {QStringLiteral("mov"), idmovs[i]},
                                 {QStringLiteral("a"), l.abono.plain()}});
    }

    // Everything is read, locked and applied, and the token stored (saveOnce,
    // TokenRow::First): only now the number, and the counter's row, which
    // every cashier waits for, is held for one statement (EscribeRecibo, all
    // that carries the number) and the COMMIT. The numbers stay gapless: a
    // refusal or a failure from here on rolls the counter back with the rest.
    // A fee receipt's number is taken only while no surcharge run began since
    // it wrote what the runs owed (the count is on the counter's row); when
    // one did, it is taken anyway and the run's kept rows decide.
    std::optional<int> number;
    if (fee) number = core::toma_folio_recibo_sin_corridas(c, owed.runsBegun);
    if (!number) {
        number = core::toma_folio_recibo(c);
        if (fee && runBeganMeanwhile(c, owed)) {
            out.state = SavedReceipt::State::ChargesChanged;
            return 0;
        }
    }
    q.sql(QStringLiteral("CALL EscribeRecibo(:num, :token, :m, :grado, :ref, :venta, :lineas)"));
    q.param(":num", *number).param(":token", r.token).param(":m", r.matricula).param(":grado", grade);
    q.param(":ref", r.referencia).param(":venta", fee ? 0 : 1);
    q.param(":lineas", QString::fromUtf8(QJsonDocument(lines).toJson(QJsonDocument::Compact)));
    q.exec();
    out.total = total;
    return *number;
}

} // namespace

SavedReceipt saveReceipt(db::Connection& c, const ReceiptData& r)
{
    SavedReceipt out;
    if (r.lines.empty()) return out;
    const db::SaveOutcome saved = saveWithToken(
        c, r.token, QStringLiteral("recibo"), out, SavedReceipt::State::Saved,
        [&](db::Connection& c) { return writeReceipt(c, r, out); }, db::TokenRow::First);
    out.afterLoss = saved.afterLoss;
    out.recibo = int(saved.document);
    return out;
}

} // namespace billing
