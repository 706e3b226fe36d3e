/*
 * Maintains the fiscal customers and looks up states and municipalities. The customer functions
 * take q and the catalogue functions kvr, which must reach the database holding cat_estados and
 * cat_municipios. The catalogue functions support a choice in steps: states gives the names,
 * municipalities those within one state, id_municipio turns a chosen pair into an ID, and location
 * turns an ID back into both names.
 */
#include "students/fiscal_customers.h"

namespace students::fiscal {

namespace {
const QString kFiscalCustomersCountry = QStringLiteral("MEXICO");

// Shared by insert and update, whose statements use the same placeholders. The id is not bound
// here because only update has a place for it, and c.pais is ignored in favour of the constant.
void bindCampos(db::Query& q, const Customer& c)
{
    q.param(":nombre", c.nombre);
    q.param(":rfc", c.rfc);
    q.param(":calle", c.calle);
    q.param(":num_int", c.num_int);
    q.param(":num_ext", c.num_ext);
    q.param(":colonia", c.colonia);
    q.param(":cp", c.cp);
    q.param(":municipio", c.municipio);
    q.param(":pais", kFiscalCustomersCountry);
}
} // namespace

std::optional<Customer> read(db::Query& q, const QString& id)
{
    q.sql(QStringLiteral("SELECT id, nombre, rfc, calle, num_int, num_ext, colonia, cp, municipio, pais "
                         "FROM cat_datos_fiscales WHERE id = :id"));
    q.param(":id", id);
    q.open();
    std::optional<Customer> r;
    // The values are assigned by position, so they must follow the field order of Customer.
    if (!q.eof())
        r = Customer{q.field("id").str(),      q.field("nombre").str(),  q.field("rfc").str(),
                     q.field("calle").str(),   q.field("num_int").str(), q.field("num_ext").str(),
                     q.field("colonia").str(), q.field("cp").str(),      q.field("municipio").str(),
                     q.field("pais").str()};
    q.close();
    return r;
}

std::optional<QString> rfcOfAnother(db::Query& q, const QString& rfc, const QString& salvo)
{
    // When customer 7 is saved with its own RFC, passing 7 as salvo hides that row from the
    // search, and only another holder is reported. The clause and its parameter depend on the same
    // test and must change together.
    q.sql(QStringLiteral("SELECT nombre FROM cat_datos_fiscales WHERE rfc = :rfc")
          + (salvo.isEmpty() ? QString() : QStringLiteral(" AND id <> :salvo"))
          + QStringLiteral(" ORDER BY id LIMIT 1"));
    q.param(":rfc", rfc);
    if (!salvo.isEmpty()) q.param(":salvo", salvo);
    q.open();
    std::optional<QString> r;
    if (!q.eof()) r = q.field("nombre").str();
    q.close();
    return r;
}

QString insert(db::Query& q, const Customer& c)
{
    q.sql(QStringLiteral("INSERT INTO cat_datos_fiscales (nombre, rfc, calle, num_int, num_ext, colonia, cp, "
                         "municipio, pais) VALUES (:nombre, :rfc, :calle, :num_int, :num_ext, :colonia, :cp, "
                         ":municipio, :pais)"));
    bindCampos(q, c);
    q.exec();
    return QString::number(q.lastInsertId());
}

void update(db::Query& q, const Customer& c)
{
    q.sql(QStringLiteral("UPDATE cat_datos_fiscales SET nombre = :nombre, rfc = :rfc, calle = :calle, "
                         "num_int = :num_int, num_ext = :num_ext, colonia = :colonia, cp = :cp, "
                         "municipio = :municipio, pais = :pais WHERE id = :id"));
    bindCampos(q, c);
    q.param(":id", c.id);
    q.exec();
}

void remove(db::Query& q, const QString& id)
{
    q.sql(QStringLiteral("DELETE FROM cat_datos_fiscales WHERE id = :id"));
    q.param(":id", id);
    q.exec();
}

QStringList states(db::Query& kvr)
{
    kvr.sql(QStringLiteral("SELECT NOMBRE FROM cat_estados ORDER BY ID"));
    kvr.open();
    QStringList l;
    for (; !kvr.eof(); kvr.next()) l << kvr.field("NOMBRE").str();
    kvr.close();
    return l;
}

QStringList municipalities(db::Query& kvr, const QString& state)
{
    // The state's name leads to its ESTADO code, which selects the municipalities; an unknown
    // state gives an empty list.
    kvr.sql(QStringLiteral("SELECT m.NOMBRE FROM cat_municipios m JOIN cat_estados e ON m.ESTADO = e.ESTADO "
                           "WHERE e.NOMBRE = :e ORDER BY m.NOMBRE"));
    kvr.param(":e", state);
    kvr.open();
    QStringList l;
    for (; !kvr.eof(); kvr.next()) l << kvr.field("NOMBRE").str();
    kvr.close();
    return l;
}

QString id_municipio(db::Query& kvr, const QString& municipality, const QString& state)
{
    // The state is part of the search because a municipality name such as Benito Juárez occurs in
    // several states.
    kvr.sql(QStringLiteral("SELECT m.ID FROM cat_municipios m JOIN cat_estados e ON m.ESTADO = e.ESTADO "
                           "WHERE m.NOMBRE = :m AND e.NOMBRE = :e ORDER BY m.ID LIMIT 1"));
    kvr.param(":m", municipality);
    kvr.param(":e", state);
    kvr.open();
    const QString id = kvr.eof() ? QString() : kvr.field("ID").str();
    kvr.close();
    return id;
}

std::optional<Location> location(db::Query& kvr, const QString& municipalityId)
{
    // Both tables call the column NOMBRE, so the aliases are needed to read each one by its own
    // name.
    kvr.sql(QStringLiteral("SELECT m.NOMBRE AS municipio, e.NOMBRE AS estado FROM cat_municipios m "
                           "JOIN cat_estados e ON m.ESTADO = e.ESTADO WHERE m.ID = :id"));
    kvr.param(":id", municipalityId);
    kvr.open();
    std::optional<Location> r;
    if (!kvr.eof()) r = Location{kvr.field("municipio").str(), kvr.field("estado").str()};
    kvr.close();
    return r;
}

} // namespace students::fiscal
