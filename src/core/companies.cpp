/*
 * Stores, changes and deletes rows of my_empresas through the caller's query. Add and change bind
 * the same twelve values and let the table's unique keys detect duplicates, so no lookup runs
 * beforehand. A duplicate comes back as a CompanySave value; other database errors reach the
 * caller.
 */
#include "core/companies.h"
#include "platform/db/error.h"

namespace core {

namespace {
// Shared by the INSERT and the UPDATE, so both must use exactly these placeholder names; a new
// column has to be added here and in both statements.
void companyValues(db::Query& q, const Company& c)
{
    q.param(":Empresa", c.empresa);
    q.param(":calle", c.calle);
    q.param(":numext", c.numext);
    q.param(":numint", c.numint);
    q.param(":colonia", c.colonia);
    q.param(":cp", c.cp);
    q.param(":estado", c.estado);
    q.param(":municipio", c.municipio);
    q.param(":pais", c.pais);
    q.param(":localidad", c.localidad);
    q.param(":RFC", c.rfc);
    q.param(":BD", c.bd);
}

// Which unique key refused: the database's is uk_bd.
CompanySave refusal(const db::Error& e)
{
    // The key is recognised by its name in the server's message, so renaming uk_bd would report a
    // taken database as a taken company.
    return e.message().contains(QLatin1String("uk_bd")) ? CompanySave::DatabaseTaken : CompanySave::CompanyTaken;
}
} // namespace

CompanySave addCompany(db::Query& q, const Company& c, qint64* id)
{
    q.sql(QStringLiteral(
        "INSERT INTO my_empresas (Empresa, calle, numext, numint, colonia, cp, estado, municipio, pais, "
        "localidad, RFC, BD) VALUES (:Empresa, :calle, :numext, :numint, :colonia, :cp, :estado, :municipio, "
        ":pais, :localidad, :RFC, :BD)"));
    companyValues(q, c);
    try {
        q.exec();
    } catch (const db::Error& e) {
        if (!e.isDuplicateKey()) throw;
        return refusal(e);
    }
    // Reached only after a successful insert; on a refusal *id keeps its old value. A null id
    // skips it.
    if (id) *id = qint64(q.lastInsertId());
    return CompanySave::Saved;
}

CompanySave changeCompany(db::Query& q, int id, const Company& c)
{
    q.sql(
        QStringLiteral("UPDATE my_empresas SET Empresa = :Empresa, calle = :calle, numext = :numext, numint = :numint, "
                       "colonia = :colonia, cp = :cp, estado = :estado, municipio = :municipio, pais = :pais, "
                       "localidad = :localidad, RFC = :RFC, BD = :BD WHERE ID = :id"));
    companyValues(q, c);
    // Bound apart from the shared values because only the UPDATE has this placeholder.
    q.param(":id", id);
    try {
        q.exec();
    } catch (const db::Error& e) {
        if (!e.isDuplicateKey()) throw;
        return refusal(e);
    }
    return CompanySave::Saved;
}

void removeCompany(db::Query& q, int id)
{
    q.sql(QStringLiteral("DELETE FROM my_empresas WHERE ID = :id"));
    q.param(":id", id);
    q.exec();
}

} // namespace core
