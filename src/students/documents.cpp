/*
 * Reads and writes the documents a level requires and the ones a student has handed in. Levels are
 * addressed in two ways: the duplicate check and ofLevel take the description and join niveles,
 * while the writes and the student queries take the id, which id_nivel looks up from the
 * description. Most functions run on the caller's query object and leave transactions to the
 * caller; saveDelivered opens its own around writeDelivered.
 */
#include "students/documents.h"
#include "platform/db/retry.h"

namespace students::documents {

QString nextId(db::Query& q)
{
    q.sql(QStringLiteral("SELECT MAX(id) AS ultimo FROM documentos"));
    q.open();
    // MAX over an empty table still yields one row, holding NULL, so the null test is what catches
    // that case. A largest id of 7 gives "8". The number is not reserved by reading it.
    const qint64 last = q.eof() || q.field("ultimo").isNull() ? 0 : q.field("ultimo").integer();
    q.close();
    return QString::number(last <= 0 ? 1 : last + 1);
}

bool isDuplicate(db::Query& q, const QString& document, const QString& level, const QString& salvo)
{
    // The exclusion clause and its parameter depend on the same test of salvo, so the statement
    // has no placeholder left unbound. An edit passes its own id here, otherwise saving a row
    // unchanged would find itself.
    q.sql(QStringLiteral("SELECT d.id FROM documentos d JOIN niveles n ON d.id_nivel = n.idniveles "
                         "WHERE d.documento = :d AND n.descripcion = :n")
          + (salvo.isEmpty() ? QString() : QStringLiteral(" AND d.id <> :salvo")) + QStringLiteral(" LIMIT 1"));
    q.param(":d", document);
    q.param(":n", level);
    if (!salvo.isEmpty()) q.param(":salvo", salvo);
    q.open();
    const bool any = !q.eof();
    q.close();
    return any;
}

QString id_nivel(db::Query& q, const QString& level)
{
    q.sql(QStringLiteral("SELECT idniveles FROM niveles WHERE descripcion = :n ORDER BY idniveles LIMIT 1"));
    q.param(":n", level);
    q.open();
    const QString id = q.eof() ? QString() : q.field("idniveles").str();
    q.close();
    return id;
}

void insert(db::Query& q, const QString& id, const QString& document, const QString& levelId)
{
    q.sql(QStringLiteral("INSERT INTO documentos (id, documento, id_nivel) VALUES (:id, :d, :n)"));
    q.param(":id", id);
    q.param(":d", document);
    q.param(":n", levelId);
    q.exec();
}

// An id that matches no row changes nothing and is not reported, because the count from exec is
// dropped; the same holds for remove.
void update(db::Query& q, const QString& id, const QString& document, const QString& levelId)
{
    q.sql(QStringLiteral("UPDATE documentos SET documento = :d, id_nivel = :n WHERE id = :id"));
    q.param(":d", document);
    q.param(":n", levelId);
    q.param(":id", id);
    q.exec();
}

void remove(db::Query& q, const QString& id)
{
    q.sql(QStringLiteral("DELETE FROM documentos WHERE id = :id"));
    q.param(":id", id);
    q.exec();
}

QStringList ofLevel(db::Query& q, const QString& level)
{
    q.sql(QStringLiteral("SELECT d.documento FROM documentos d JOIN niveles n ON d.id_nivel = n.idniveles "
                         "WHERE n.descripcion = :n ORDER BY d.id"));
    q.param(":n", level);
    q.open();
    QStringList l;
    for (; !q.eof(); q.next()) l << q.field("documento").str();
    q.close();
    return l;
}

Delivery ofStudent(db::Query& q, const QString& enrolment, const QString& levelId)
{
    // EXISTS gives one line per required document even if the student has several rows for it,
    // where a join would repeat the description.
    q.sql(QStringLiteral("SELECT d.documento, "
                         "EXISTS (SELECT 1 FROM documentos_alumnos da WHERE da.matricula_al = :m "
                         "AND da.id_documento = d.id) AS entregado "
                         "FROM documentos d WHERE d.id_nivel = :n ORDER BY d.id"));
    q.param(":m", enrolment);
    q.param(":n", levelId);
    q.open();
    Delivery r;
    for (; !q.eof(); q.next()) (q.field("entregado").boolean() ? r.delivered : r.pending) << q.field("documento").str();
    q.close();
    return r;
}

int writeDelivered(db::Query& q, const QString& enrolment, const QString& levelId, const QStringList& delivered,
                   bool replaceExisting)
{
    // Removes the student's rows of every level, not just levelId, so delivered must be the
    // complete list. With an empty list the student ends up with none and the result is 0.
    if (replaceExisting) {
        q.sql(QStringLiteral("DELETE FROM documentos_alumnos WHERE matricula_al = :m"));
        q.param(":m", enrolment);
        q.exec();
    }
    int written = 0;
    for (const QString& d : delivered) {
        // The insert takes its id from a select, so a description unknown to the level adds no row
        // and counts 0. LIMIT 1 keeps a repeated description to the lowest id.
        q.sql(QStringLiteral("INSERT INTO documentos_alumnos (matricula_al, id_documento) "
                             "SELECT :m, id FROM documentos WHERE documento = :d AND id_nivel = :n "
                             "ORDER BY id LIMIT 1"));
        q.param(":m", enrolment);
        q.param(":d", d);
        q.param(":n", levelId);
        written += int(q.exec());
    }
    return written;
}

int saveDelivered(db::Connection& conn, const QString& enrolment, const QString& levelId, const QStringList& delivered,
                  bool replaceExisting)
{
    return db::inTransaction(conn, [&](db::Transaction& tx) -> int {
        db::Query q(conn);
        const int written = writeDelivered(q, enrolment, levelId, delivered, replaceExisting);
        // Reached only when the delete and all inserts succeeded; an exception skips it, so the
        // old rows are not given up for a partial list.
        tx.commit();
        return written;
    });
}

} // namespace students::documents
