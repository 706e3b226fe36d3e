#include "bank/campus.h"
#include "bank/reconciliation.h"
#include "billing/charge_generation.h"
#include "platform/db/query.h"
#include <QRegularExpression>
#include <QStringList>

namespace bank {

namespace {

std::optional<Money> cantidad(const QString& text, bool pointIsZero)
{
    static const QRegularExpression wellFormed(QStringLiteral("^[0-9]*\\.?[0-9]*$"));
    if (text.isEmpty() || !wellFormed.match(text).hasMatch()) return std::nullopt;
    if (!text.contains(QRegularExpression(QStringLiteral("[0-9]")))) {
        if (pointIsZero) return Money();
        return std::nullopt;
    }
    QString t = text;
    if (t.startsWith(QLatin1Char('.'))) t.prepend(QLatin1Char('0'));
    if (t.endsWith(QLatin1Char('.'))) t.append(QLatin1Char('0'));
    // Text with more than two decimals would be rounded by Money::parse; the
    // dialogs' validators take two at most, so this only guards pasted text.
    // The savings and cafeteria amounts are DECIMAL(12,2).
    const std::optional<Money> m = Money::parse(t);
    if (m && *m > Money::fromCents(999'999'999'999)) return std::nullopt;
    return m;
}

} // namespace

std::optional<Money> capturedAmount(const QString& text) { return cantidad(text, true); }

std::optional<Money> cafeteriaAmount(const QString& text) { return cantidad(text, false); }

Period cafeteriaPeriod(const QString& ciclo)
{
    const int start = billing::cycleYearOfMonth(ciclo, 7), fin = billing::cycleYearOfMonth(ciclo, 6);
    if (start == 0 || fin == 0) return {};
    return {QDate(start, 7, 1), QDate(fin, 6, 30)};
}

QString noticeBoardMemo(const QString& cafeteria, const QString& talleres, const QString& provider)
{
    const QString n = QStringLiteral("\r\n");
    return QStringLiteral("* CAFETERÍA .-") + n + n + cafeteria + n + n + n + QStringLiteral("* TALLERES .-") + n + n +
           talleres + n + n + n + QStringLiteral("* PROVEEDORA") + QStringLiteral(" .-") + n + n + provider;
}

Reconciliation concilia(db::Connection& escuela, Campus service, const QString& referencia, const QString& ciclo)
{
    QString capturado;
    switch (service) {
    case Campus::Savings:
        capturado = QStringLiteral("SELECT COALESCE(SUM(cantidad), 0) FROM ahorro_captura WHERE ciclo_escolar = :ciclo");
        break;
    case Campus::Votes:
        capturado = QStringLiteral("SELECT COALESCE(SUM(cantidad), 0) FROM votos WHERE ciclo_escolar = :ciclo");
        break;
    case Campus::Cafeteria:
        capturado = QStringLiteral("SELECT COALESCE(SUM(cantidad), 0) FROM cafe_captura WHERE fecha BETWEEN :desde AND :hasta");
        break;
    }
    db::Query q(escuela);
    q.sql(QStringLiteral("SELECT (%1) AS capturado, (SELECT COALESCE(SUM(abono), 0) FROM movbancos WHERE %2) AS banco")
              .arg(capturado, sqlSameReference(QStringLiteral("concepto"), QStringLiteral(":referencia"))));
    if (service == Campus::Cafeteria) {
        const Period p = cafeteriaPeriod(ciclo);
        q.param(":desde", p.since).param(":hasta", p.upTo);
    } else {
        q.param(":ciclo", ciclo);
    }
    bindSameReference(q, QStringLiteral(":referencia"), referencia);
    q.open();
    Reconciliation c;
    c.capturado = q.field("capturado").money();
    c.banco = q.field("banco").money();
    c.diferencia = c.capturado - c.banco;
    return c;
}

void writeSavingsTmp(db::Connection& escuela, const QString& usuario, const std::vector<SavingsLine>& lines)
{
    db::Query w(escuela);
    w.sql(QStringLiteral("DELETE FROM ahorro_tmp WHERE id_usuario = :u"));
    w.param(":u", usuario);
    w.exec();
    if (lines.empty()) return;
    QStringList valores;
    for (size_t i = 0; i < lines.size(); ++i) valores << QStringLiteral("(:c%1, :m%1, :u, %1)").arg(i + 1);
    w.sql(QStringLiteral("INSERT INTO ahorro_tmp (concepto, cantidad, id_usuario, orden) VALUES ") +
          valores.join(QStringLiteral(", ")));
    for (size_t i = 0; i < lines.size(); ++i)
        w.param(QStringLiteral(":c%1").arg(i + 1), lines[i].concepto).param(QStringLiteral(":m%1").arg(i + 1), lines[i].cantidad);
    w.param(":u", usuario);
    w.exec();
}

} // namespace bank
