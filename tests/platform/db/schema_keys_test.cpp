// Every table of every database of schema/ has a primary key, which a Galera
// cluster with wsrep_mode=REQUIRED_PRIMARY_KEY requires (a server without
// wsrep does not enforce that mode, so the catalogue is read instead); and a
// school database made with the tables as they were before is upgraded by
// scripts/dbserver upgrade, which may run again.
#include "platform/db/query.h"
#include "support/test_server.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <functional>
#include <gtest/gtest.h>

using testsupport::TestServer;

namespace {

QString fileText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) ADD_FAILURE() << "cannot read " << path.toStdString();
    return QString::fromUtf8(f.readAll());
}

// Tables of `database` without a primary key, as the program's account sees them.
QStringList withoutPrimaryKey(const QString& database)
{
    db::Connection c(QStringLiteral("catalogo"), db::OnLostConnection::Report);
    c.setParams(TestServer::instance().params(QString()));
    db::Query q(c);
    q.sql(QStringLiteral(
        "SELECT t.TABLE_NAME AS n FROM information_schema.TABLES t WHERE t.TABLE_SCHEMA = :d "
        "AND t.TABLE_TYPE = 'BASE TABLE' AND NOT EXISTS (SELECT 1 FROM information_schema.TABLE_CONSTRAINTS k "
        "WHERE k.TABLE_SCHEMA = t.TABLE_SCHEMA AND k.TABLE_NAME = t.TABLE_NAME "
        "AND k.CONSTRAINT_TYPE = 'PRIMARY KEY') ORDER BY n"));
    q.param(":d", database).open();
    QStringList l;
    for (; !q.eof(); q.next()) l << q.field("n").str();
    return l;
}

int tableCount(const QString& database)
{
    db::Connection c(QStringLiteral("catalogo"), db::OnLostConnection::Report);
    c.setParams(TestServer::instance().params(QString()));
    db::Query q(c);
    q.sql(QStringLiteral(
        "SELECT COUNT(*) AS n FROM information_schema.TABLES WHERE TABLE_SCHEMA = :d AND TABLE_TYPE = 'BASE TABLE'"));
    q.param(":d", database).open();
    return int(q.field("n").integer());
}

void upgrade()
{
    QProcess p;
    p.start(QStringLiteral(NUBRA_SOURCE_DIR "/scripts/dbserver"),
            {QStringLiteral("upgrade"), TestServer::instance().dir()});
    p.waitForFinished(-1);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

} // namespace

// Each database's layout loaded alone from schema/ (its main file, then the
// files that extend it), into databases of its own that the program's account reads.
TEST(Schema, EveryTableOfEveryDatabaseHasAPrimaryKey)
{
    auto& s = TestServer::instance();
    if (!s.running()) s.start();
    const QDir schema(QStringLiteral(NUBRA_SOURCE_DIR "/schema"));
    for (const char* name : {"group", "main", "school", "company", "survey", "invoicing"}) {
        const QString base = QString::fromLatin1(name);
        SCOPED_TRACE(base.toStdString());
        const QString database = QStringLiteral("aulario_pk_") + base;
        s.sql(QStringLiteral(
                  "DROP DATABASE IF EXISTS %1; CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_spanish_ci;")
                  .arg(database));
        QStringList files{base + QStringLiteral(".sql")};
        files += schema.entryList({base + QStringLiteral("_*.sql")}, QDir::Files, QDir::Name);
        for (const QString& f : files) s.sql(fileText(schema.filePath(f)), database);
        EXPECT_GT(tableCount(database), 0);
        EXPECT_EQ(withoutPrimaryKey(database), QStringList{});
        s.sql(QStringLiteral("DROP DATABASE %1").arg(database));
    }
}

namespace {

// The layout of the columns and indexes of `tables` in `database`, as text.
QStringList layoutOf(const QString& database, const QStringList& tables)
{
    db::Connection c(QStringLiteral("catalogo"), db::OnLostConnection::Report);
    c.setParams(TestServer::instance().params(QString()));
    db::Query q(c);
    QStringList l;
    for (const QString& t : tables) {
        q.sql(QStringLiteral(
            "SELECT CONCAT_WS(' ', COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, IFNULL(COLUMN_DEFAULT, '-'), EXTRA, "
            "IFNULL(GENERATION_EXPRESSION, '-')) AS c FROM information_schema.COLUMNS "
            "WHERE TABLE_SCHEMA = :d AND TABLE_NAME = :t ORDER BY COLUMN_NAME"));
        q.param(":d", database).param(":t", t).open();
        for (; !q.eof(); q.next()) l << t + QLatin1Char('.') + q.field("c").str();
        q.sql(QStringLiteral("SELECT CONCAT(INDEX_NAME, ':', GROUP_CONCAT(COLUMN_NAME ORDER BY SEQ_IN_INDEX)) AS k "
                             "FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = :d AND TABLE_NAME = :t "
                             "GROUP BY INDEX_NAME ORDER BY INDEX_NAME"));
        q.param(":d", database).param(":t", t).open();
        for (; !q.eof(); q.next()) l << t + QLatin1Char('.') + q.field("k").str();
    }
    return l;
}

// An empty database, or a new school database when `school`.
void makeDatabase(const QString& database, bool school)
{
    auto& s = TestServer::instance();
    s.sql(QStringLiteral(
              "DROP DATABASE IF EXISTS %1; CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_spanish_ci;")
              .arg(database));
    if (!school) return;
    const QDir schema(QStringLiteral(NUBRA_SOURCE_DIR "/schema"));
    QStringList files{QStringLiteral("school.sql")};
    files += schema.entryList({QStringLiteral("school_*.sql")}, QDir::Files, QDir::Name);
    for (const QString& f : files) s.sql(fileText(schema.filePath(f)), database);
}

// A school database as an earlier schema made it: `before` makes it, in an
// empty database or in a new school database it takes back.
struct Upgrade {
    const char* name;
    bool fromNew;
    QString before;
    QStringList tables;                    // their layout must come out as a new school database's
    std::function<void(db::Query&)> after; // what the rows and the program's statements show then
};

} // namespace

// Each older school database, upgraded twice: after each run every table has
// its primary key and the tables named have a new database's layout, and the
// rows it held are kept.
TEST(Schema, AnOlderSchoolDatabaseIsUpgradedLikeANewOneAndTheUpgradeMayRunAgain)
{
    auto& s = TestServer::instance();
    if (!s.running()) s.start();
    const Upgrade cases[] = {
        {"three tables made without a primary key, with rows",
         false,
         QStringLiteral(
             "CREATE TABLE relacion_maestros_grupo (id_maestro INT NOT NULL, id_grupo INT NOT NULL, id_materia INT "
             "NOT NULL, ciclo_escolar VARCHAR(9) NOT NULL DEFAULT '',"
             " UNIQUE KEY uk_grupo_ciclo_maestro_materia (id_grupo, ciclo_escolar, id_maestro, id_materia),"
             " KEY ix_maestro_ciclo (id_maestro, ciclo_escolar)) ENGINE=InnoDB;"
             "CREATE TABLE captura_calificaciones (matricula VARCHAR(20) NOT NULL, ciclo VARCHAR(9) NOT NULL,"
             " id_materia VARCHAR(11) NOT NULL, `1bim` VARCHAR(10) NOT NULL DEFAULT '',"
             " UNIQUE KEY uk_alumno_ciclo_materia (matricula, ciclo, id_materia)) ENGINE=InnoDB;"
             "CREATE TABLE documentos_alumnos (matricula_al INT NOT NULL, id_documento INT NOT NULL,"
             " KEY ix_alumno (matricula_al), KEY ix_documento (id_documento)) ENGINE=InnoDB;"
             "INSERT INTO relacion_maestros_grupo VALUES (1, 101, 1, '2026-2027'), (2, 101, 3, '2026-2027');"
             "INSERT INTO captura_calificaciones (matricula, ciclo, id_materia, `1bim`) VALUES ('7', '2026-2027', "
             "'1', '9.5');"
             "INSERT INTO documentos_alumnos VALUES (7, 1), (7, 2), (7, 2);"),
         {},
         [](db::Query& q) {
             // The program's inserts go on as before (a delivered document also
             // without a column list), and a duplicate assignment is refused by the key.
             q.sql(QStringLiteral("INSERT INTO documentos_alumnos VALUES (8, 1)")).exec();
             q.sql(QStringLiteral("INSERT INTO documentos_alumnos (matricula_al, id_documento) VALUES (:m, :d)"))
                 .param(":m", 8)
                 .param(":d", 2)
                 .exec();
             q.sql(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(matricula_al, ':', id_documento) ORDER BY "
                                  "matricula_al, id_documento) AS v FROM documentos_alumnos"))
                 .open();
             EXPECT_EQ(q.field("v").str(), QStringLiteral("7:1,7:2,7:2,8:1,8:2"));
             q.sql(QStringLiteral("SELECT * FROM documentos_alumnos LIMIT 1")).open();
             EXPECT_EQ(q.columnCount(), 2) << "the key stays out of SELECT *";
             q.sql(QStringLiteral("SELECT COUNT(*) AS n FROM relacion_maestros_grupo")).open();
             EXPECT_EQ(q.field("n").integer(), 2);
             q.sql(QStringLiteral("SELECT `1bim` AS b FROM captura_calificaciones")).open();
             EXPECT_EQ(q.field("b").str(), QStringLiteral("9.5"));
             try {
                 q.sql(QStringLiteral("INSERT INTO relacion_maestros_grupo VALUES (:m, 101, 1, '2026-2027')"))
                     .param(":m", 1)
                     .exec();
                 ADD_FAILURE() << "a duplicate assignment was stored";
             } catch (const db::Error& e) {
                 EXPECT_TRUE(e.isDuplicateKey()) << e.code();
             }
         }},
        {"made before the saves took turns on their subjects' rows and the surcharge run went in steps and kept its start values",
         true,
         QStringLiteral(
             "ALTER TABLE alumnos DROP COLUMN turno; ALTER TABLE grupos DROP COLUMN turno;"
             "ALTER TABLE empleados DROP COLUMN turno;"
             "ALTER TABLE recargos DROP COLUMN terminado, DROP COLUMN ultima_matricula; DROP TABLE recargos_cargos;"
             "ALTER TABLE movimientos_edocuenta DROP INDEX ix_abierto_fecha, DROP INDEX uk_recargo_de_corrida, "
             "DROP COLUMN abierto, DROP COLUMN recargo_corrida, DROP COLUMN recargo_de; DROP TABLE recargos_turno;"
             "INSERT INTO recargos (mes, ciclo_escolar) VALUES (9, '2026-2027');"),
         {QStringLiteral("alumnos"), QStringLiteral("grupos"), QStringLiteral("empleados"), QStringLiteral("recargos"),
          QStringLiteral("recargos_cargos"), QStringLiteral("movimientos_edocuenta"), QStringLiteral("recargos_turno")},
         [](db::Query& q) {
             // A run recorded before the steps is a finished one.
             q.sql(QStringLiteral("SELECT CONCAT(COUNT(*), ':', MIN(terminado)) AS v FROM recargos")).open();
             EXPECT_EQ(q.field("v").str(), QStringLiteral("1:1"));
         }},
        {"whose surcharge runs kept their start values and became owed in one step",
         true,
         QStringLiteral("ALTER TABLE recargos DROP COLUMN folio_inicio, DROP COLUMN vigente;"
                        "ALTER TABLE docfolios DROP COLUMN corridas_iniciadas;"
                        "INSERT INTO docfolios (documento, folio) VALUES ('Recibo', 40);"
                        "INSERT INTO recargos (mes, ciclo_escolar, terminado, ultima_matricula) VALUES "
                        "(9, '2026-2027', 1, 12), (10, '2026-2027', 0, 5);"
                        "INSERT INTO recargos_cargos (id_recargo, ec_matricula, idmov, importe) "
                        "SELECT id, 8, 1, 100 FROM recargos WHERE mes = 10;"),
         {QStringLiteral("recargos"), QStringLiteral("docfolios")},
         [](db::Query& q) {
             // The unfinished run owes what it kept, as it did; the counter keeps its number.
             q.sql(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(':', mes, terminado, vigente) ORDER BY mes) AS v "
                                  "FROM recargos"))
                 .open();
             EXPECT_EQ(q.field("v").str(), QStringLiteral("9:1:0,10:0:1"));
             q.sql(QStringLiteral("SELECT CONCAT(folio, ':', corridas_iniciadas) AS v FROM docfolios")).open();
             EXPECT_EQ(q.field("v").str(), QStringLiteral("40:0"));
         }},
        {"whose surcharge rows named no charge and whose presses met at no row",
         true,
         QStringLiteral("ALTER TABLE movimientos_edocuenta DROP INDEX uk_recargo_de_corrida, DROP COLUMN recargo_de;"
                        "DROP TABLE recargos_turno;"
                        "INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_cargo, "
                        "diferencia, recargo_corrida) VALUES (7, '0', 'RECARGO CUOTA 2', 100, 100, 4), "
                        "(7, '0', 'RECARGO CUOTA 2', 100, 100, 4);"),
         {QStringLiteral("movimientos_edocuenta"), QStringLiteral("recargos_turno")},
         [](db::Query& q) {
             // The rows written before stay; a run's second surcharge of one charge is refused.
             q.sql(QStringLiteral("SELECT COUNT(*) AS n FROM movimientos_edocuenta WHERE recargo_de IS NULL")).open();
             EXPECT_EQ(q.field("n").integer(), 2);
             const QString surcharge = QStringLiteral(
                 "INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_cargo, diferencia, "
                 "recargo_corrida, recargo_de) VALUES (7, '0', 'RECARGO CUOTA 3', 100, 100, :run, 1)");
             q.sql(surcharge).param(":run", 5).exec();
             try {
                 q.sql(surcharge).param(":run", 5).exec();
                 ADD_FAILURE() << "a run's second surcharge of a charge was stored";
             } catch (const db::Error& e) {
                 EXPECT_TRUE(e.isDuplicateKey()) << e.code();
             }
         }},
        {"whose dashboard index of open charges held the due date alone",
         true,
         QStringLiteral("ALTER TABLE movimientos_edocuenta DROP INDEX ix_abierto_fecha, "
                        "ADD KEY ix_abierto_fecha (abierto, ec_fecha, idmov);"
                        "INSERT INTO movimientos_edocuenta (ec_matricula, ec_cargo, diferencia, ec_fecha) VALUES (7, "
                        "100, 100, '2026-09-01');"),
         {QStringLiteral("movimientos_edocuenta")},
         [](db::Query& q) {
             q.sql(QStringLiteral("SELECT CONCAT(COUNT(*), ':', SUM(abierto)) AS v FROM movimientos_edocuenta")).open();
             EXPECT_EQ(q.field("v").str(), QStringLiteral("1:1"));
         }},
        {"whose reads of a student's open charges walked his paid rows",
         true,
         QStringLiteral("ALTER TABLE movimientos_edocuenta DROP INDEX ix_alumno_abierto;"
                        "INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_cargo, diferencia, "
                        "fecha_aux_recargos) VALUES (7, '1', 100, 0, '2026-08-05'), (7, '2', 100, 100, '2026-09-05');"),
         {QStringLiteral("movimientos_edocuenta")},
         [](db::Query& q) {
             // The index holds the open charge alone, in due order.
             q.sql(QStringLiteral("SELECT GROUP_CONCAT(ec_idconcepto) AS v FROM movimientos_edocuenta FORCE INDEX "
                                  "(ix_alumno_abierto) WHERE ec_matricula = 7 AND abierto = 1"))
                 .open();
             EXPECT_EQ(q.field("v").str(), QStringLiteral("2"));
         }},
        {"whose substitution dates were DATE values",
         true,
         QStringLiteral("ALTER TABLE suplencias MODIFY fecha DATE NOT NULL;"
                        "INSERT INTO suplencias (id_maestro, suplente, fecha, hora_suplir) VALUES "
                        "(1, 'PEDRO', '2026-09-14', '07:00 - 07:50'), (2, 'LUIS', '2027-01-05', '08:00 - 08:50');"),
         {QStringLiteral("suplencias")},
         [](db::Query& q) {
             // Each row keeps its date, as the text a new database holds.
             q.sql(QStringLiteral("SELECT GROUP_CONCAT(fecha ORDER BY id) AS v FROM suplencias")).open();
             EXPECT_EQ(q.field("v").str(), QStringLiteral("2026/09/14,2027/01/05"));
         }},
        {"whose tutoring and advising teacher names held 200 characters",
         true,
         QStringLiteral("ALTER TABLE maestros_tutorias MODIFY tutor VARCHAR(200) NULL, MODIFY asesor VARCHAR(200) NULL;"
                        "ALTER TABLE asesorias MODIFY maestro VARCHAR(200) NOT NULL DEFAULT '';"
                        "INSERT INTO maestros_tutorias (ciclo_escolar, tutor, asesor, asignatura) VALUES "
                        "('2026-2027', 'LAURA PEREZ GOMEZ', 'MARIO DIAZ RUIZ', 'MATEMATICAS');"
                        "INSERT INTO asesorias (matricula, alumno, maestro) VALUES ('7', 'ANA', 'LAURA PEREZ GOMEZ');"),
         {QStringLiteral("maestros_tutorias"), QStringLiteral("asesorias")},
         [](db::Query& q) {
             q.sql(QStringLiteral("SELECT CONCAT(t.tutor, '|', t.asesor, '|', a.maestro) AS v "
                                  "FROM maestros_tutorias t JOIN asesorias a"))
                 .open();
             EXPECT_EQ(q.field("v").str(), QStringLiteral("LAURA PEREZ GOMEZ|MARIO DIAZ RUIZ|LAURA PEREZ GOMEZ"));
             // A whole name of 222 characters is taken now.
             q.sql(QStringLiteral("UPDATE maestros_tutorias SET tutor = :n"))
                 .param(":n", QString(222, QChar(u'Ñ')))
                 .exec();
         }},
        {"whose audit documents held 100 characters and advising students 200",
         true,
         QStringLiteral("ALTER TABLE log MODIFY documento VARCHAR(100) NOT NULL DEFAULT '';"
                        "ALTER TABLE asesorias MODIFY alumno VARCHAR(200) NOT NULL DEFAULT '';"
                        "INSERT INTO log (usuario, fecha, modulo, documento, tipo_mov) VALUES "
                        "('caja', '2026-09-14 10:00:00', 'Catalogo Votos', 'ANA ÑÚÑEZ', 'ALTAS');"
                        "INSERT INTO asesorias (matricula, alumno, maestro) VALUES ('7', 'ANA ÑÚÑEZ', 'LAURA');"),
         {QStringLiteral("log"), QStringLiteral("asesorias")},
         [](db::Query& q) {
             q.sql(QStringLiteral("SELECT CONCAT(l.documento, '|', a.alumno) AS v FROM log l JOIN asesorias a")).open();
             EXPECT_EQ(q.field("v").str(), QStringLiteral("ANA ÑÚÑEZ|ANA ÑÚÑEZ"));
             // A fiscal name of 200 characters and a whole student name of 222 are taken now.
             q.sql(QStringLiteral("UPDATE log SET documento = :n")).param(":n", QString(200, QChar(u'Ñ'))).exec();
             q.sql(QStringLiteral("UPDATE asesorias SET alumno = :n")).param(":n", QString(222, QChar(u'Ñ'))).exec();
         }},
    };
    const QString fresh = QStringLiteral("aulario_NUEVO"), old = QStringLiteral("aulario_VIEJO");
    for (const Upgrade& u : cases) {
        SCOPED_TRACE(u.name);
        if (!u.tables.isEmpty()) makeDatabase(fresh, true);
        makeDatabase(old, u.fromNew);
        s.sql(u.before, old);
        const auto shape = [&u](const QString& d) { return withoutPrimaryKey(d) + layoutOf(d, u.tables); };
        const QStringList wanted = u.tables.isEmpty() ? QStringList{} : shape(fresh);
        if (shape(old) == wanted) {
            ADD_FAILURE() << "the older database is already a new one";
            continue;
        }
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            upgrade();
            EXPECT_EQ(shape(old), wanted);
        }
        db::Connection c(QStringLiteral("viejo"), db::OnLostConnection::Report);
        c.setParams(s.params(old));
        db::Query q(c);
        u.after(q);
        c.close();
        s.sql(QStringLiteral("DROP DATABASE IF EXISTS %1; DROP DATABASE IF EXISTS %2").arg(fresh, old));
    }
}

// A school database made before the receipt wrote what carries its number
// in one procedure and before AplicaSaldo read the open charges by their
// index: the upgrade makes its procedures as a new database has them, and may
// run again.
TEST(Schema, TheUpgradeMakesTheProceduresOfANewDatabase)
{
    auto& s = TestServer::instance();
    if (!s.running()) s.start();
    const QString fresh = QStringLiteral("aulario_NUEVO"), old = QStringLiteral("aulario_VIEJO");
    makeDatabase(fresh, true);
    makeDatabase(old, true);
    s.sql(QStringLiteral("DROP PROCEDURE EscribeRecibo; DROP PROCEDURE AplicaSaldo;"
                         "CREATE PROCEDURE AplicaSaldo(IN p_matricula VARCHAR(20), IN p_importe VARCHAR(40), "
                         "IN p_ciclo VARCHAR(9)) MODIFIES SQL DATA BEGIN END;"),
          old);
    // Each procedure's name, parameters, text and modes, as the server's
    // catalogue holds them (copied by the administrator where the program's
    // account reads them).
    const auto procedures = [&s](const QString& d) {
        s.sql(QStringLiteral("CREATE TABLE procedimientos (name VARCHAR(64) PRIMARY KEY, v LONGTEXT) SELECT p.name, "
                             "CONCAT(p.param_list, '|', p.body_utf8, '|', p.sql_mode) AS v FROM mysql.proc p "
                             "WHERE p.db = '%1';")
                  .arg(d),
              d);
        db::Connection c(QStringLiteral("catalogo"), db::OnLostConnection::Report);
        c.setParams(TestServer::instance().params(d));
        db::Query q(c);
        q.sql(QStringLiteral("SELECT name, v FROM procedimientos ORDER BY name")).open();
        QStringList l;
        for (; !q.eof(); q.next()) l << q.field("name").str() + QLatin1Char('|') + q.field("v").str();
        q.close();
        c.close();
        s.sql(QStringLiteral("DROP TABLE procedimientos;"), d);
        return l;
    };
    ASSERT_EQ(procedures(fresh).size(), 3);
    EXPECT_NE(procedures(old), procedures(fresh));
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        upgrade();
        EXPECT_EQ(procedures(old), procedures(fresh));
    }
    s.sql(QStringLiteral("DROP DATABASE IF EXISTS %1; DROP DATABASE IF EXISTS %2").arg(fresh, old));
}

// A school database of the version that kept no start values of its surcharge
// runs, holding a run that version left unfinished: the upgrade stops before
// it changes anything, in any database of the server, and says in a sentence
// what to do. Once that run is finished, the same database upgrades.
TEST(Schema, TheUpgradeOfADatabaseHoldingARunLeftUnfinishedBeforeStartValuesStopsChangingNothing)
{
    auto& s = TestServer::instance();
    if (!s.running()) s.start();
    const QString old = QStringLiteral("aulario_VIEJO"), other = QStringLiteral("aulario_OTRO");
    const QStringList tables{QStringLiteral("alumnos"), QStringLiteral("recargos"), QStringLiteral("recargos_cargos"),
                             QStringLiteral("movimientos_edocuenta")};
    const QString before = QStringLiteral(
        "DROP TABLE recargos_cargos; ALTER TABLE alumnos DROP COLUMN turno;"
        "INSERT INTO recargos (mes, num_alum_recargos, cantidad, fecha, ciclo_escolar, terminado, ultima_matricula) "
        "VALUES (9, 1, 100, '2026-09-15', '2026-2027', 1, 7), (10, 5, 500, '2026-10-15', '2026-2027', 0, 5);");
    makeDatabase(old, true);
    s.sql(before, old);
    // A database of the same server without such a run, older too.
    makeDatabase(other, true);
    s.sql(QStringLiteral("DROP TABLE recargos_cargos;"), other);
    const auto shape = [&](const QString& d) { return layoutOf(d, tables); };
    const QStringList oldBefore = shape(old), otherBefore = shape(other);
    const auto rows = [&](const QString& d) {
        db::Connection c(QStringLiteral("viejo"), db::OnLostConnection::Report);
        c.setParams(s.params(d));
        db::Query q(c);
        q.sql(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS('|', mes, terminado, ultima_matricula) ORDER BY id) AS v "
                             "FROM recargos"))
            .open();
        return q.field("v").str();
    };

    QProcess p;
    p.start(QStringLiteral(NUBRA_SOURCE_DIR "/scripts/dbserver"), {QStringLiteral("upgrade"), s.dir()});
    p.waitForFinished(-1);
    EXPECT_NE(p.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError())
                    .contains(QStringLiteral("Database aulario_VIEJO holds an unfinished surcharge run: finish it with "
                                             "the version that began it (\"Genera Recargos\" once more), then upgrade "
                                             "again; nothing was changed.")));
    EXPECT_EQ(shape(old), oldBefore);
    EXPECT_EQ(shape(other), otherBefore) << "no database of the server is changed";
    EXPECT_EQ(rows(old), QStringLiteral("9|1|7,10|0|5"));

    // The run finished by its own version: the upgrade goes through.
    s.sql(QStringLiteral("UPDATE recargos SET terminado = 1, ultima_matricula = 12 WHERE mes = 10;"), old);
    upgrade();
    EXPECT_NE(shape(old), oldBefore);
    EXPECT_EQ(rows(old), QStringLiteral("9|1|7,10|1|12"));
    s.sql(QStringLiteral("DROP DATABASE IF EXISTS %1; DROP DATABASE IF EXISTS %2").arg(old, other));
}

// A group database made before it kept save tokens (the departments' and
// positions' adds): the upgrade gives it the table a new one has, and running
// it again changes nothing.
TEST(Schema, AGroupDatabaseWithoutSaveTokensIsUpgraded)
{
    auto& s = TestServer::instance();
    if (!s.running()) s.start();
    const QString group = QStringLiteral("kvr");
    const QStringList tables{QStringLiteral("save_tokens")};
    const QStringList wanted = layoutOf(group, tables);
    ASSERT_FALSE(wanted.isEmpty());
    s.sql(QStringLiteral("DROP TABLE save_tokens"), group);
    ASSERT_NE(layoutOf(group, tables), wanted);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        upgrade();
        EXPECT_EQ(layoutOf(group, tables), wanted);
    }
    EXPECT_EQ(withoutPrimaryKey(group), QStringList{});
}
