/*
 * Claims bank lines in a company's ban_movbancos_imp table by switching conciliado from 0 to 1,
 * and copies classified lines into movbancos. Both claims treat a line still at 0 as free; one
 * keeps whatever it can get, the other reports failure on any shortfall. The functions open no
 * transaction, so locks and partial work last until the caller commits or rolls back. Work goes
 * out in multi-row statements with numbered placeholders.
 */
#include "bank/deposit_lines.h"
#include "platform/db/query.h"
#include "platform/db/quoted_name.h"
#include <QStringList>

namespace bank {

namespace {
constexpr size_t kPerStatement = 500;

// Builds the placeholders for an IN list: prefix ":i" and n = 3 give ":i0, :i1, :i2". The binding
// loops must use the same prefix and numbering from 0.
QString list(const QString& prefix, size_t n)
{
    QStringList out;
    for (size_t i = 0; i < n; ++i) out << prefix + QString::number(i);
    return out.join(QStringLiteral(", "));
}
} // namespace

std::vector<qint64> takeLines(db::Connection& school, const QString& companyDatabase, const std::vector<qint64>& ids)
{
    std::vector<qint64> taken;
    const QString table = db::quotedName(companyDatabase) + QStringLiteral(".ban_movbancos_imp");
    db::Query q(school);
    // 1,200 ids go out as 500, 500 and 200; an empty list runs no statement.
    for (size_t since = 0; since < ids.size(); since += kPerStatement) {
        const size_t n = std::min(kPerStatement, ids.size() - since);
        // FOR UPDATE holds the pending rows until the transaction ends, so the ids read here are
        // still free when the UPDATE below marks them.
        q.sql(QStringLiteral("SELECT id FROM ") + table + QStringLiteral(" WHERE id IN (")
              + list(QStringLiteral(":i"), n) + QStringLiteral(") AND conciliado = 0 FOR UPDATE"));
        for (size_t i = 0; i < n; ++i) q.param(QStringLiteral(":i%1").arg(i), ids[since + i]);
        q.open();
        std::vector<qint64> these;
        for (; !q.eof(); q.next()) these.push_back(q.field("id").integer());
        // With nothing pending the UPDATE would get an empty IN (), which is invalid SQL; later
        // batches still run.
        if (these.empty()) continue;
        q.sql(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET conciliado = 1 WHERE id IN (")
              + list(QStringLiteral(":i"), these.size()) + QStringLiteral(") AND conciliado = 0"));
        for (size_t i = 0; i < these.size(); ++i) q.param(QStringLiteral(":i%1").arg(i), these[i]);
        q.exec();
        taken.insert(taken.end(), these.begin(), these.end());
    }
    return taken;
}

bool takeAll(db::Connection& school, const QString& companyDatabase, const std::vector<qint64>& ids)
{
    const QString table = db::quotedName(companyDatabase) + QStringLiteral(".ban_movbancos_imp");
    db::Query q(school);
    for (size_t since = 0; since < ids.size(); since += kPerStatement) {
        const size_t n = std::min(kPerStatement, ids.size() - since);
        q.sql(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET conciliado = 1 WHERE id IN (")
              + list(QStringLiteral(":i"), n) + QStringLiteral(") AND conciliado = 0"));
        for (size_t i = 0; i < n; ++i) q.param(QStringLiteral(":i%1").arg(i), ids[since + i]);
        // The affected-row count is the test, so an id repeated within a batch also gives false.
        // Batches before the failing one are already marked, which only a rollback undoes.
        if (q.exec() != n) return false;
    }
    return true;
}

void insertBankMovements(db::Connection& school, const std::vector<const LineToReconcile*>& lines, bool withEnrolmentId,
                         const QDateTime& reconciliationDate)
{
    db::Query q(school);
    for (size_t since = 0; since < lines.size(); since += kPerStatement) {
        const size_t n = std::min(kPerStatement, lines.size() - since);
        QStringList values;
        // arg(i) fills every %1, giving row 0 :c0, :f0 and so on; :fc has no number because all
        // rows share it.
        for (size_t i = 0; i < n; ++i)
            values << QStringLiteral(
                          "(:c%1, :f%1, :h%1, :s%1, :o%1, :d%1, NULL, :a%1, NULL, :r%1, :n%1, '1', '1', :m%1, :fc)")
                          .arg(i);
        q.sql(QStringLiteral(
                  "INSERT INTO movbancos (cuenta, fecha, hora, sucursal, codigo, descripcion, cargo, abono, saldo, "
                  "referencia, concepto, conciliado, aplicado, matricula, fecha_conciliacion) VALUES ")
              + values.join(QStringLiteral(", ")));
        for (size_t i = 0; i < n; ++i) {
            const LineToReconcile& l = *lines[since + i];
            const QString k = QString::number(i);
            q.param(QStringLiteral(":c") + k, l.cuenta).param(QStringLiteral(":f") + k, l.fecha);
            q.param(QStringLiteral(":h") + k, l.hora).param(QStringLiteral(":s") + k, l.sucursal);
            q.param(QStringLiteral(":o") + k, l.codigo).param(QStringLiteral(":d") + k, l.descripcion);
            q.param(QStringLiteral(":a") + k, l.abono).param(QStringLiteral(":r") + k, l.referencia);
            q.param(QStringLiteral(":n") + k, l.concepto);
            // A matricula of 0 means no student and is bound as an empty value, not as 0.
            q.param(QStringLiteral(":m") + k, withEnrolmentId && l.matricula ? db::Value(l.matricula) : db::Value());
        }
        q.param(":fc", reconciliationDate);
        q.exec();
    }
}

} // namespace bank
