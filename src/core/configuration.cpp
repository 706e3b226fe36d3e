/*
 * Maps the configuration row to a struct and back, and guards the receipt counter against moving
 * backwards. Column names and member pointers are held in two lists matched by index, which
 * reading and saving both walk. Saving checks the counter first, then writes the row, then the
 * counter, and commits once at the end. Deleting touches the configuration table alone.
 */
#include "core/configuration.h"
#include "core/check_digits.h"
#include "platform/db/retry.h"
#include <QStringList>

namespace {
const QStringList& configurationColumns()
{
    // These names serve both as SQL columns and, with a colon in front, as parameter names, so
    // each must match the table's column exactly.
    static const QStringList c{"homoclave", "nombre",     "direccion", "id_estado", "id_municipio",
                               "rfc",       "telefono",   "cp",        "ciclo",     "dominio_correo",
                               "banco",     "modo_cobro", "ahorro",    "votos",     "cafeteria"};
    return c;
}

// Gives write access to the member at position i of configurationColumns. Valid positions are 0 to
// 14, with no check here.
QString* field(core::Configuration& c, int i)
{
    QString* campos[] = {&c.homoclave, &c.nombre,     &c.direccion, &c.id_estado, &c.id_municipio,
                         &c.rfc,       &c.telefono,   &c.cp,        &c.ciclo,     &c.dominio_correo,
                         &c.banco,     &c.modo_cobro, &c.ahorro,    &c.votos,     &c.cafeteria};
    return campos[i];
}
} // namespace

namespace core {

ServiceReferences serviceReferences(const QString& homoclave, const QString& cycle, const QString& bank)
{
    // Characters 2 and 3 of the cycle: "2014-2015" gives "14". A shorter text gives fewer
    // characters or none, without an error.
    const QString anio = cycle.mid(2, 2);
    return {bankReference(bank, (homoclave + QLatin1Char('a') + anio).toUpper()),
            bankReference(bank, (homoclave + QLatin1Char('v') + anio).toUpper()),
            bankReference(bank, (homoclave + QLatin1Char('c') + anio).toUpper())};
}

std::optional<Configuration> readConfiguration(db::Query& q)
{
    q.sql(QStringLiteral("SELECT %1 FROM configuracion_sistema ORDER BY id LIMIT 1")
              .arg(configurationColumns().join(", ")));
    q.open();
    if (q.eof()) {
        q.close();
        return std::nullopt;
    }
    Configuration c;
    // Fields are fetched by name, so only the pairing of the two lists matters, not the order of
    // the SELECT.
    for (int i = 0; i < configurationColumns().size(); ++i) *field(c, i) = q.field(configurationColumns()[i]).str();
    q.close();
    return c;
}

std::optional<QString> configuredFolio(db::Query& q)
{
    q.sql(QStringLiteral("SELECT folio FROM docfolios WHERE documento = 'Recibo'"));
    q.open();
    // Stays without a value when the row is missing, which lets the caller tell that from a row
    // whose folio is empty.
    std::optional<QString> r;
    if (!q.eof()) r = q.field("folio").str();
    q.close();
    return r;
}

ConfigurationSave saveConfiguration(db::Connection& conn, const Configuration& c, bool fresh, std::optional<int> folio)
{
    return db::inTransaction(conn, [&](db::Transaction& tx) -> ConfigurationSave {
        db::Query q(conn);
        bool hasCounter = false;
        if (folio) {
            q.sql(QStringLiteral("SELECT folio FROM docfolios WHERE documento = 'Recibo' FOR UPDATE"));
            q.open();
            // Receipts are numbered from 1: without a counter row the first
            // number is 1 or more, with one never below the current folio.
            int minimum = 1;
            if (!q.eof()) {
                hasCounter = true;
                // A row with a null folio sets the same minimum as no row, but hasCounter is
                // already true, so it is updated and not inserted again.
                minimum = q.field("folio").isNull() ? 1 : int(q.field("folio").integer());
            }
            q.close();
            if (*folio < minimum) return {false, minimum};
        }

        QStringList marks, sets;
        // For "rfc" this adds ":rfc" to marks and "rfc = :rfc" to sets; the INSERT uses the first,
        // the UPDATE the second.
        for (const QString& col : configurationColumns()) {
            marks << QLatin1Char(':') + col;
            sets << QStringLiteral("%1 = :%1").arg(col);
        }
        if (fresh)
            q.sql(QStringLiteral("INSERT INTO configuracion_sistema (%1) VALUES (%2)")
                      .arg(configurationColumns().join(", "), marks.join(", ")));
        else
            q.sql(QStringLiteral("UPDATE configuracion_sistema SET %1").arg(sets.join(", ")));
        Configuration values = c;
        for (int i = 0; i < configurationColumns().size(); ++i)
            q.param(QLatin1Char(':') + configurationColumns()[i], *field(values, i));
        q.exec();

        if (folio) {
            // hasCounter was read under the row lock above, in this same transaction.
            q.sql(hasCounter ? QStringLiteral("UPDATE docfolios SET folio = :folio WHERE documento = 'Recibo'")
                             : QStringLiteral("INSERT INTO docfolios (documento, folio) VALUES ('Recibo', :folio)"));
            q.param(":folio", *folio);
            q.exec();
        }
        tx.commit();
        return {true, 0};
    });
}

void deleteConfiguration(db::Query& q)
{
    q.sql(QStringLiteral("DELETE FROM configuracion_sistema"));
    q.exec();
}

} // namespace core
