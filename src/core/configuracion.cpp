/*
 * Reads, saves and deletes the school's configuration row, starts the receipt counter and builds
 * three bank references. One ordered list of column names drives the SQL text, and a parallel list
 * of member pointers moves the values, so both must keep the same order. The read functions borrow
 * the caller's query and close it before returning. The save makes its own query on the connection
 * and writes the row and counter in one transaction.
 */
#include "core/configuracion.h"
#include "platform/db/retry.h"
#include "core/check_digits.h"
#include <QStringList>

namespace {
const QStringList& columnasConfiguracion()
{
    // The order here is a contract with campo: index 8 is "ciclo" here and &c.ciclo there. A new
    // column goes into both lists at the same position, or values land in the wrong column.
    static const QStringList c{"homoclave", "nombre",         "direccion", "id_estado",  "id_municipio",
                               "rfc",       "telefono",       "cp",        "ciclo",      "dominio_correo",
                               "banco",     "modo_cobro",     "ahorro",    "votos",      "cafeteria"};
    return c;
}

// The pointer aims into c, so it is good only while c lives. The index is not checked; callers
// take it from a loop over columnasConfiguracion.
QString* campo(Configuracion& c, int i)
{
    QString* campos[] = {&c.homoclave, &c.nombre,         &c.direccion, &c.id_estado,  &c.id_municipio,
                         &c.rfc,       &c.telefono,       &c.cp,        &c.ciclo,      &c.dominio_correo,
                         &c.banco,     &c.modo_cobro,     &c.ahorro,    &c.votos,      &c.cafeteria};
    return campos[i];
}
} // namespace

namespace core {

ReferenciasServicio referencias_servicio(const QString& homoclave, const QString& ciclo, const QString& banco)
{
    const QString anio = ciclo.mid(2, 2);
    // With homoclave "abc" and ciclo "2014-2015" the texts passed on are "ABCA14", "ABCV14" and
    // "ABCC14".
    return {bankReference(banco, (homoclave + QLatin1Char('a') + anio).toUpper()),
            bankReference(banco, (homoclave + QLatin1Char('v') + anio).toUpper()),
            bankReference(banco, (homoclave + QLatin1Char('c') + anio).toUpper())};
}

std::optional<Configuracion> lee_configuracion(db::Query& q)
{
    // If several rows exist, the one with the lowest id is read.
    q.sql(QStringLiteral("SELECT %1 FROM configuracion_sistema ORDER BY id LIMIT 1").arg(columnasConfiguracion().join(", ")));
    q.open();
    if (q.eof()) {
        q.close();
        return std::nullopt;
    }
    Configuracion c;
    for (int i = 0; i < columnasConfiguracion().size(); ++i) *campo(c, i) = q.field(columnasConfiguracion()[i]).str();
    q.close();
    return c;
}

std::optional<QString> folio_configurado(db::Query& q)
{
    q.sql(QStringLiteral("SELECT folio FROM docfolios WHERE documento = 'Recibo'"));
    q.open();
    std::optional<QString> r;
    if (!q.eof()) r = q.field("folio").str();
    q.close();
    return r;
}

GuardadoConfiguracion guarda_configuracion(db::Connection& conn, const Configuracion& c, bool nueva,
                                           std::optional<int> folio)
{
    return db::inTransaction(conn, [&](db::Transaction& tx) -> GuardadoConfiguracion {
        db::Query q(conn);
        bool hayContador = false;
        if (folio) {
            // FOR UPDATE holds the counter row until the transaction ends, so another session
            // cannot advance it between this check and the update below.
            q.sql(QStringLiteral("SELECT folio FROM docfolios WHERE documento = 'Recibo' FOR UPDATE"));
            q.open();
            // Receipts are numbered from 1: without a counter row the first
            // number is 1 or more, with one never below the current folio.
            int minimo = 1;
            if (!q.eof()) {
                hayContador = true;
                minimo = q.field("folio").isNull() ? 1 : int(q.field("folio").integer());
            }
            q.close();
            // Refusal comes before the first write. With the counter at 120, a folio of 100
            // returns {false, 120}, while 120 itself is accepted.
            if (*folio < minimo) return {false, minimo};
        }

        QStringList marcas, sets;
        for (const QString& col : columnasConfiguracion()) {
            marcas << QLatin1Char(':') + col;
            sets << QStringLiteral("%1 = :%1").arg(col);
        }
        if (nueva)
            q.sql(QStringLiteral("INSERT INTO configuracion_sistema (%1) VALUES (%2)")
                      .arg(columnasConfiguracion().join(", "), marcas.join(", ")));
        else
            q.sql(QStringLiteral("UPDATE configuracion_sistema SET %1").arg(sets.join(", ")));
        // campo needs a non-const object, so the values are bound from a copy.
        Configuracion valores = c;
        for (int i = 0; i < columnasConfiguracion().size(); ++i) q.param(QLatin1Char(':') + columnasConfiguracion()[i], *campo(valores, i));
        q.exec();

        if (folio) {
            q.sql(hayContador ? QStringLiteral("UPDATE docfolios SET folio = :folio WHERE documento = 'Recibo'")
                              : QStringLiteral("INSERT INTO docfolios (documento, folio) VALUES ('Recibo', :folio)"));
            q.param(":folio", *folio);
            q.exec();
        }
        // The commit comes after both writes, so the row and the counter change together.
        tx.commit();
        return {true, 0};
    });
}

void borra_configuracion(db::Query& q)
{
    q.sql(QStringLiteral("DELETE FROM configuracion_sistema"));
    q.exec();
}

} // namespace core
