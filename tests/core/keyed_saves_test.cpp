// The saves that add a row in one statement and are single by a UNIQUE key of
// the schema (a cycle, a company, a user, a fee concept, a subject, a fiscal
// customer), with the answer lost after the server applied the insert (the
// connection cut, or 1180 in place of the answer): stored once, told of
// unknown outcome, never the lost connection or a raw code while stored, and
// a second press told the row exists (its key refuses it).
#include "academics/subjects.h"
#include "billing/fee_concepts.h"
#include "core/companies.h"
#include "core/conexiones.h"
#include "core/cycles.h"
#include "core/user_accounts.h"
#include "platform/db/retry.h"
#include "students/fiscal_customers.h"
#include "support/app_fixture.h"
#include "support/commit_answers.h"
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Both markers travel in the same list as real error texts, and the parentheses keep them apart
// from a message the user could read.
const QString kSaved = QStringLiteral("(saved)");
const QString kExists = QStringLiteral("(exists)");

// One press of a save's rule as its screen runs it: saved, refused by its key,
// or the error the user reads.
std::function<QStringList()> press(std::function<bool()> save)
{
    // The closure owns a copy of save, so it can be kept and run many times after press returns. A
    // false result becomes kExists, whatever the reason for it; a db::Error becomes its user text,
    // and any other exception passes through to the caller.
    return [save] {
        try {
            return QStringList{save() ? kSaved : kExists};
        } catch (const db::Error& e) {
            return QStringList{db::userText(e)};
        }
    };
}

// Gives one string per row with the fields joined by a bar, as in "EMPRESA NUEVA DEL
// GRUPO|brz_nueva". No row gives an empty list, and a row stored twice shows as two entries.
QStringList rows(db::Connection& c, const QString& select)
{
    QStringList l;
    db::Query q(c);
    q.sql(select).open();
    for (; !q.eof(); q.next()) {
        QStringList r;
        for (int i = 0; i < q.columnCount(); ++i) r << q.field(i).str();
        l << r.join(QLatin1Char('|'));
    }
    return l;
}

void run(db::Connection& c, const QString& statement) { db::Query(c).sql(statement).exec(); }

class KeyedSaves : public ::testing::Test {
protected:
    // The order matters: dm is used only after the forms are created, and the test group is added
    // after the reset, so that it is part of the data the saves start from.
    void SetUp() override
    {
        createProgramForms();
        TestServer::instance().resetData();
        addTestGroup();
        dm->pointAtUnit(QStringLiteral("TST"), QStringLiteral("brz_tst"));
    }
    // Each save through a relay in front of its own connection.
    static void expectOnce(db::Connection& c, std::vector<PressedSave> saves, const QByteArray& insert)
    {
        // The relay lasts for this one call, so each save group gets its own. The saves are taken
        // by value, which lets the loop below fill in where the answer is lost without touching
        // the caller's list.
        ThroughRelay relay(c);
        for (PressedSave& s : saves) {
            s.lostAt = insert;
            s.match = TcpRelay::Match::RunOnly;
        }
        expectStoredOnceWhenAnswerLost(relay.relay, saves);
    }
};

TEST_F(KeyedSaves, SingleInsertsWithAUniqueKeyAreStoredOnceAndToldTheUnknownOutcome)
{
    // The lambdas below capture these references and other locals by reference. That holds because
    // expectOnce runs them before it returns, within the lifetime of this test body.
    db::Connection& main = dm->CONEXION_PRINCIPAL;
    db::Connection& group = dm->CONEXION_KVR;
    db::Connection& school = dm->CONEXION_COLEGIO;
    // Each entry gives a name, the delete that clears the row, the press, the query for what is
    // stored, and the expected answers, the last being the one for a row that already exists. The
    // key value has to agree in the delete, the save and the select: with a different one in the
    // delete, the row would survive into the next run.
    expectOnce(main,
               {{"a cycle",
                 [&] { run(main, QStringLiteral("DELETE FROM cat_ciclos WHERE ciclo = '2031-2032'")); },
                 press([&] {
                     db::Query q(main);
                     // Every result other than Saved turns into false and so reads as kExists; the
                     // test does not tell the other results apart.
                     return core::addCycle(q, QStringLiteral("2031-2032")) == core::NewCycle::Saved;
                 }),
                 [&] { return rows(main, QStringLiteral("SELECT ciclo FROM cat_ciclos WHERE ciclo = '2031-2032'")); },
                 {kSaved},
                 {kExists}}},
               "INSERT INTO cat_ciclos");
    core::Company company;
    company.empresa = QStringLiteral("EMPRESA NUEVA DEL GRUPO");
    company.bd = QStringLiteral("brz_nueva");
    expectOnce(
        group,
        {{"a company",
          [&] { run(group, QStringLiteral("DELETE FROM my_empresas WHERE BD = 'brz_nueva'")); },
          press([&] {
              db::Query q(group);
              // Receives the id that addCompany hands back; the test does not check it, since the
              // stored row is compared by name and BD.
              qint64 id = 0;
              return core::addCompany(q, company, &id) == core::CompanySave::Saved;
          }),
          [&] { return rows(group, QStringLiteral("SELECT Empresa, BD FROM my_empresas WHERE BD = 'brz_nueva'")); },
          {kSaved},
          {kExists}}},
        "INSERT INTO my_empresas");
    core::UserAccount user;
    user.nombre = QStringLiteral("LUCIA");
    user.paternalSurname = QStringLiteral("PEREZ");
    user.tipo = 1;
    user.status = QStringLiteral("1");
    // The loop runs over addresses, so the assignment reaches the fields of user itself; a list of
    // QString values would only change copies.
    for (QString* flag : {&user.correo, &user.mensajero, &user.deruna, &user.comunicado, &user.coordinacion})
        *flag = QStringLiteral("0");
    expectOnce(group,
               {{"a user",
                 [&] { run(group, QStringLiteral("DELETE FROM coordinacion WHERE username = 'lperez81'")); },
                 press([&] {
                     db::Query q(group);
                     // The login name is an argument of its own, not a field of user, and it is
                     // the value the delete and the select look for.
                     return core::addUser(q, user, QStringLiteral("lperez81"), QStringLiteral("hash"));
                 }),
                 [&] {
                     return rows(group, QStringLiteral(
                                            "SELECT username, nombre FROM coordinacion WHERE username = 'lperez81'"));
                 },
                 {kSaved},
                 {kExists}}},
               "INSERT INTO coordinacion");
    // From here on the deletes and selects have no WHERE: the whole table is cleared, and any
    // extra row, whatever its key, would show in the comparison.
    expectOnce(
        school,
        {{"a fee concept",
          [&] { run(school, QStringLiteral("DELETE FROM cuotas_concepto")); },
          press([&] {
              db::Query q(school);
              return billing::addFeeConcept(q, QStringLiteral("COLEGIATURA"), QStringLiteral("Mensual"));
          }),
          [&] { return rows(school, QStringLiteral("SELECT concepto, frecuencia_de_pago FROM cuotas_concepto")); },
          {kSaved},
          {kExists}}},
        "INSERT INTO cuotas_concepto");
    expectOnce(school,
               {{"a subject",
                 [&] { run(school, QStringLiteral("DELETE FROM materias")); },
                 press([&] {
                     db::Query q(school);
                     return academics::subject_catalog::insert(
                         q, {QStringLiteral("MAT1"), QStringLiteral("MATEMATICAS"), QStringLiteral("1"),
                             QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("5")});
                 }),
                 [&] { return rows(school, QStringLiteral("SELECT clave, materia, clave_grado FROM materias")); },
                 {kSaved},
                 {kExists}}},
               "INSERT INTO materias");
    students::fiscal::Customer customer;
    customer.nombre = QStringLiteral("FAMILIA PEREZ LUNA");
    customer.rfc = QStringLiteral("PELJ800101AB1");
    expectOnce(school,
               {{"a fiscal customer",
                 [&] { run(school, QStringLiteral("DELETE FROM cat_datos_fiscales")); },
                 press([&] {
                     db::Query q(school);
                     // A non-empty return counts as saved. The refusal is expected as a message
                     // rather than kExists, so a duplicate has to leave insert as a db::Error and
                     // reach the list through the catch in press; an empty return would give
                     // kExists and fail the last expectation.
                     return !students::fiscal::insert(q, customer).isEmpty();
                 }),
                 [&] { return rows(school, QStringLiteral("SELECT nombre, rfc FROM cat_datos_fiscales")); },
                 {kSaved},
                 {QStringLiteral("Ya existe un registro con esos datos.")}}},
               "INSERT INTO cat_datos_fiscales");
}

} // namespace
