/*
 * Writes and removes the rows that make up a school. addSchool runs three inserts in one
 * transaction: the colegios row, then the two constant tables below as the starting catalogues of
 * the company database, so a school never exists without them. changeSchool and removeSchool run
 * one statement each on the caller's query, and whether it belongs to a transaction is up to the
 * caller. When a write fails on a unique key, duplicateSchoolMessage turns the error text into a
 * message number.
 */
#include "core/school_setup.h"
#include "platform/db/query.h"
#include "platform/db/quoted_name.h"
#include "platform/db/retry.h"

namespace {

// One row of conceptos. Here nc is a fixed number written as given, and tasi is the same for all
// the rows.
struct Concept {
    int nc;
    const char *descripcion, *abreviatura, *tipo;
};
// folio "0", tasi "NINGUNO", asiento empty.
const Concept kConcepts[] = {
    {1, "ENTRADA", "E", "E"},
    {2, "SALIDA", "S", "S"},
    {3, "TRASPASO SALIDA", "TS", "S"},
    {4, "TRASPASO ENTRADA", "TE", "E"},
    {5, "INVENTARIO INICIAL", "I", "E"},
    {6, "DEVOLUCIONES", "D", "E"},
    {7, "DEVOLUCIONES A PROVE", "DP", "S"},
    {8, "COMPRAS", "C", "E"},
};

// One row of com_movimientos. Unlike Concept, it has its own tasi and no number. A descripcion may
// repeat: SALDOS PEQUEÑOS is there as AS with tipo A and as AC with tipo C.
struct Movement {
    const char *descripcion, *abreviatura, *tipo, *tasi;
};
// folio "0", asiento "NINGUNO".
const Movement kMovements[] = {
    {"COTIZACION DE COMPRA", "CC", "", ""},
    {"ORDEN DE COMPRA", "O", "", ""},
    {"REMISION", "R", "", ""},
    {"FACTURA", "F", "A", "D"},
    {"DEVOLUCION", "D", "C", "D"},
    {"ANTICIPO", "A", "C", "E"},
    {"PAGO", "P", "C", "E"},
    {"SALDO FACTURA", "S", "A", "D"},
    {"FACTURA DE SERVICIOS", "FS", "A", "D"},
    {"NOTA DE DESCUENTO", "ND", "C", "D"},
    {"FACT SERV ACT FIJOS", "AF", "A", "D"},
    {"SALDOS PEQUEÑOS", "AS", "A", "D"},
    {"SALDOS PEQUEÑOS", "AC", "C", "D"},
    {"SALDO CO", "CO", "A", "D"},
    {"COMPROB SIMPLIFICADO", "CS", "A", "D"},
};

} // namespace

namespace core {

qint64 addSchool(db::Connection& kvr, const SchoolColumns& columns, const QString& companyDatabase,
                 const QString& homoclabe)
{
    return db::inTransaction(kvr, [&](db::Transaction& tx) -> qint64 {
        db::Query q(kvr);
        QStringList names, marks;
        // The names become statement text and only the values are bound, so each name must be a
        // plain column identifier that also works as a placeholder.
        for (const auto& c : columns) {
            names << c.first;
            marks << QLatin1Char(':') + c.first;
        }
        q.sql(QStringLiteral("INSERT INTO colegios (%1) VALUES (%2)")
                  .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
        for (const auto& c : columns) q.param(QLatin1Char(':') + c.first, c.second);
        q.exec();
        // Read before the same query object runs the catalogue inserts, because this id is the
        // function's result.
        const qint64 id = qint64(q.lastInsertId());

        const QString bd = db::quotedName(companyDatabase);
        QStringList rows;
        // Each row numbers its own placeholders, :nc0, :d0 and so on, while :h is shared by all
        // the rows and bound once.
        for (size_t i = 0; i < std::size(kConcepts); ++i)
            rows << QStringLiteral("(:nc%1, :d%1, :a%1, :t%1, '0', 'NINGUNO', '', :h)").arg(i);
        q.sql(QStringLiteral(
                  "INSERT INTO %1.conceptos (nc, descripcion, abreviatura, tipo, folio, tasi, asiento, homo) VALUES ")
                  .arg(bd)
              + rows.join(QStringLiteral(", ")));
        for (size_t i = 0; i < std::size(kConcepts); ++i) {
            const Concept& c = kConcepts[i];
            q.param(QStringLiteral(":nc%1").arg(i), c.nc);
            // The literals hold UTF-8 text, such as the Ñ in kMovements.
            q.param(QStringLiteral(":d%1").arg(i), QString::fromUtf8(c.descripcion));
            q.param(QStringLiteral(":a%1").arg(i), QString::fromUtf8(c.abreviatura));
            q.param(QStringLiteral(":t%1").arg(i), QString::fromUtf8(c.tipo));
        }
        q.param(":h", homoclabe);
        q.exec();

        rows.clear();
        for (size_t i = 0; i < std::size(kMovements); ++i)
            rows << QStringLiteral("(:d%1, :a%1, :t%1, '0', :s%1, 'NINGUNO', :h)").arg(i);
        q.sql(QStringLiteral(
                  "INSERT INTO %1.com_movimientos (descripcion, abreviatura, tipo, folio, tasi, asiento, homo) VALUES ")
                  .arg(bd)
              + rows.join(QStringLiteral(", ")));
        for (size_t i = 0; i < std::size(kMovements); ++i) {
            const Movement& m = kMovements[i];
            q.param(QStringLiteral(":d%1").arg(i), QString::fromUtf8(m.descripcion));
            q.param(QStringLiteral(":a%1").arg(i), QString::fromUtf8(m.abreviatura));
            q.param(QStringLiteral(":t%1").arg(i), QString::fromUtf8(m.tipo));
            q.param(QStringLiteral(":s%1").arg(i), QString::fromUtf8(m.tasi));
        }
        q.param(":h", homoclabe);
        q.exec();
        tx.commit();
        return id;
    });
}

void changeSchool(db::Query& q, const SchoolColumns& columns, const QString& name)
{
    // At least one column is needed, or SET would have no assignment.
    QStringList sets;
    for (const auto& col : columns) sets << col.first + QStringLiteral(" = :") + col.first;
    q.sql(QStringLiteral("UPDATE colegios SET ") + sets.join(QStringLiteral(", "))
          + QStringLiteral(" WHERE nombre_colegio = :nombre"));
    for (const auto& col : columns) q.param(QLatin1Char(':') + col.first, col.second);
    // The current name is bound as :nombre, apart from :nombre_colegio, so one call can also
    // rename the school.
    q.param(":nombre", name);
    q.exec();
}

void removeSchool(db::Query& q, const QString& name)
{
    // Covers only the colegios row, not the catalogue rows that addSchool wrote to the company
    // database.
    q.sql(QStringLiteral("DELETE FROM colegios WHERE nombre_colegio = :n"));
    q.param(":n", name);
    q.exec();
}

int duplicateSchoolMessage(const QString& errorMessage)
{
    // Relies on the error text quoting the key's name, so renaming either key in the schema means
    // changing it here too.
    if (errorMessage.contains(QLatin1String("uk_nombre_colegio"))) return 20;
    if (errorMessage.contains(QLatin1String("uk_homoclabe"))) return 21;
    return 0;
}

} // namespace core
