// No screen writes to the database itself: every INSERT, UPDATE, DELETE,
// REPLACE, call of a writing procedure and every transaction of a screen lives
// in the rule file beside it, which the screen calls with what it holds.
// Screens may still read.
#include "app/source_scan.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>
#include <vector>

namespace {

using testsupport::sources::formFiles;
using testsupport::sources::SourceParts;
using testsupport::sources::splitSource;

// The form files that write, each with why it may. An entry that no longer
// writes fails the check, so that the table holds only what it lets through.
struct WritingForm {
    const char* file;
    // Tells a reader why the entry stands; the checks below compare only the file.
    const char* reason;
};
// None now: the data module's audit entry (Tdm::log) is written by the audit
// log's rule (core/audit_log.cpp).
const std::vector<WritingForm> kWritingForms = {};

// The procedures of the schema whose body writes, by name (lower case).
QSet<QString> writingProcedures(const QString& schemaFolder)
{
    // Lets a DEFINER clause stand between CREATE and PROCEDURE, and backquotes around the name,
    // which is group 1. Only procedures are looked for, as CALL reaches nothing else.
    static const QRegularExpression head(QStringLiteral(R"(\bCREATE\s+(?:DEFINER\s*=\s*\S+\s+)?PROCEDURE\s+`?(\w+)`?)"),
                                         QRegularExpression::CaseInsensitiveOption);
    // The bare word is enough here, unlike in writesIn, so a body whose only such word is in a
    // SELECT ... FOR UPDATE counts as writing too.
    static const QRegularExpression write(QStringLiteral(R"(\b(INSERT|UPDATE|DELETE|REPLACE|TRUNCATE)\b)"),
                                          QRegularExpression::CaseInsensitiveOption);
    QSet<QString> out;
    for (QDirIterator it(schemaFolder, {QStringLiteral("*.sql")}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();) {
        QFile f(it.next());
        // A file that cannot be opened adds nothing and raises no error here.
        // TheSchemasWritingProceduresAreKnown fails when its two procedures are not found.
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(f.readAll());
        // The heads are gathered before any body is read, because a body is bounded by the head
        // after it.
        QList<QRegularExpressionMatch> heads;
        for (auto m = head.globalMatch(text); m.hasNext();) heads << m.next();
        for (int k = 0; k < heads.size(); ++k) {
            // A body runs to the next CREATE PROCEDURE or, for the last one, to the end of the
            // file, so BEGIN and END need no pairing. Whatever stands between two procedures is
            // counted to the first.
            const qsizetype end = k + 1 < heads.size() ? heads[k + 1].capturedStart() : text.size();
            QString body = text.mid(heads[k].capturedEnd(), end - heads[k].capturedEnd());
            // Takes out "--" comments up to the line break, so that a note such as "-- UPDATE
            // comes later" does not make a reading procedure a writing one.
            body.remove(QRegularExpression(QStringLiteral("--[^\n]*")));
            // Kept in lower case because writesIn lowers the called name before it looks it up; a
            // key in mixed case would never be found.
            if (body.contains(write)) out.insert(heads[k].captured(1).toLower());
        }
    }
    return out;
}

// What in a source writes or opens a transaction of its own: "line: what" each.
QStringList writesIn(const QString& text, const QSet<QString>& procedures)
{
    const SourceParts parts = splitSource(text);
    QStringList out;
    // The literals joined in order, so that a statement split over adjacent
    // literals ("UPDATE t " "SET ...") reads whole.
    QString sql;
    QList<QPair<qsizetype, int>> lineAt; // offset in sql -> line
    for (const auto& [line, literal] : parts.literals) {
        lineAt.append({sql.size(), line});
        // The added space keeps the last word of one literal apart from the first of the next; run
        // together, they would lose the word boundary the patterns ask for.
        sql += literal + QLatin1Char(' ');
    }
    // The offsets rise, so the last entry that starts at or before the offset wins. A statement
    // spread over several literals is thus given the line of the literal it begins in.
    const auto lineOf = [&](qsizetype offset) {
        int line = 0;
        for (const auto& [start, l] : lineAt)
            if (start <= offset) line = l;
        return line;
    };
    // Each verb that is also an everyday word must be followed by what makes it a statement.
    // UPDATE needs a table, perhaps an alias, and SET, which leaves out both FOR UPDATE and ON
    // DUPLICATE KEY UPDATE a = ...
    static const QRegularExpression statement(
        QStringLiteral(
            R"(\b(INSERT(?:\s+IGNORE)?\s+INTO|REPLACE\s+INTO|DELETE\s+FROM|UPDATE\s+[\w.`]+(?:\s+\w+)?\s+SET|TRUNCATE(?:\s+TABLE)?\s+[\w`]+|START\s+TRANSACTION|BEGIN\s+WORK|COMMIT|ROLLBACK|LOCK\s+TABLES)\b)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression call(QStringLiteral(R"(\bCALL\s+`?(\w+)`?)"),
                                         QRegularExpression::CaseInsensitiveOption);
    for (auto m = statement.globalMatch(sql); m.hasNext();) {
        const QRegularExpressionMatch s = m.next();
        out << QStringLiteral("%1: %2")
                   .arg(lineOf(s.capturedStart()))
                   .arg(s.captured(1).section(QLatin1Char(' '), 0, 0).toUpper());
    }
    // Only a call of a known writing procedure is a finding; a CALL of any other name passes as a
    // read. Findings come grouped by kind (statements, calls, transactions), not sorted by line.
    for (auto m = call.globalMatch(sql); m.hasNext();) {
        const QRegularExpressionMatch s = m.next();
        if (procedures.contains(s.captured(1).toLower()))
            out << QStringLiteral("%1: CALL %2").arg(lineOf(s.capturedStart())).arg(s.captured(1));
    }
    // The database layer's transaction scopes and the saves that run one.
    // A connection's own inTransaction() asks; it opens nothing.
    static const QRegularExpression scope(QStringLiteral(
        R"(\bdb::Transaction\b|(?<![\w.>])Transaction\s*(&|\w+\s*[({])|(?<![\w.>])(inTransaction|saveOnce|saveWithToken)\s*\()"));
    // The scopes are sought in the code, not in the literals, and one line gives at most one
    // finding. The lookbehind refuses a name after a word character, "." or ">", so
    // c.inTransaction() is passed over while db::inTransaction( is found. Group 2 is filled only
    // for the three functions; empty means the Transaction type matched. Numbering by i + 1 relies
    // on parts.code keeping the source's line breaks.
    const QStringList lines = parts.code.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i)
        if (const QRegularExpressionMatch s = scope.match(lines[i]); s.hasMatch())
            out << QStringLiteral("%1: transaction (%2)")
                       .arg(i + 1)
                       .arg(s.captured(2).isEmpty() ? QStringLiteral("db::Transaction") : s.captured(2));
    return out;
}

TEST(FormWrites, TheScannerSeesWritesAndTransactionsAndNothingElse)
{
    // Given by hand in lower case, as writingProcedures would return it. soloLee is left out on
    // purpose, so that its CALL must go unreported.
    const QSet<QString> procedures{QStringLiteral("aplicasaldo")};
    struct Case {
        const char* text;
        const char* expected; // the findings, "|"-separated
    };
    const Case cases[] = {
        {"q.sql(QStringLiteral(\"INSERT INTO t (a) VALUES (:a)\"));", "1: INSERT"},
        {"q.sql(\"insert ignore into t (a) values (1)\");", "1: INSERT"},
        {"q.sql(QStringLiteral(\"UPDATE alumnos \"\n                     \"SET correo = :c WHERE m = :m\"));",
         "1: UPDATE"},
        {"q.sql(\"UPDATE movimientos_edocuenta m SET m.status = 'C'\");", "1: UPDATE"},
        {"a();\nq.sql(\"DELETE FROM t WHERE id = :id\");", "2: DELETE"},
        {"q.sql(\"REPLACE INTO t VALUES (1)\");", "1: REPLACE"},
        {"q.sql(\"TRUNCATE TABLE ahorro_tmp\");", "1: TRUNCATE"},
        {"q.sql(\"CALL AplicaSaldo(:m, :i, :c)\");\nq.sql(\"CALL soloLee(:m)\");", "1: CALL AplicaSaldo"},
        {"db::Transaction t(dm->CONEXION_COLEGIO);", "1: transaction (db::Transaction)"},
        {"db::inTransaction(c, [&](auto& t) {\n    w(t);\n});", "1: transaction (inTransaction)"},
        {"const auto r = db::saveOnce(c, token, kind, body);", "1: transaction (saveOnce)"},
        {"q.sql(\"SELECT folio FROM folios WHERE id = 1 FOR UPDATE\");", ""},
        {"q.sql(\"INSERT INTO p (a) VALUES (1) ON DUPLICATE KEY UPDATE a = VALUES(a)\");", "1: INSERT"},
        {"// DELETE FROM t, UPDATE t SET a = 1\n/* INSERT INTO t\n db::Transaction t(c); */", ""},
        {"ui::info(QStringLiteral(\"No se actualizó el registro\"), QStringLiteral(\"Borrar\"));", ""},
        {"case CatalogWrite::Delete: delete lst->takeItem(i); set.insert(x); html.replace(a, b);", ""},
        {"if (c.inTransaction()) return;\nbool t = isTransaction;", ""},
        {"#define W \"DELETE FROM t\"\nconst char* r = R\"(UPDATE t SET a = 1)\";", "2: UPDATE"},
        {"q.sql(\"SELECT 1\"); // \"DELETE FROM t\"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(writesIn(QString::fromUtf8(c.text), procedures).join(QLatin1Char('|')).toStdString(), c.expected)
            << c.text;
}

TEST(FormWrites, TheSchemasWritingProceduresAreKnown)
{
    // With an empty set every CALL in a form file would pass unnoticed, so two names are asked for
    // before the set is relied on.
    const QSet<QString> found = writingProcedures(QStringLiteral(NUBRA_SOURCE_DIR "/schema"));
    EXPECT_TRUE(found.contains(QStringLiteral("aplicasaldo")));
    EXPECT_TRUE(found.contains(QStringLiteral("calculaedocta")));
}

TEST(FormWrites, TheFormFilesAreTheScreenUnitsAndTheirParts)
{
    const QStringList files = formFiles(QStringLiteral(NUBRA_SOURCE_DIR "/src/"));
    // A floor, not an exact count: with an empty list the main check below would pass without
    // having read a file.
    EXPECT_GT(files.size(), 200);
    struct Case {
        const char* file;
        bool form;
    };
    // Form files and rule files share folders here, so the folder alone cannot decide which is
    // which.
    const Case cases[] = {
        {"students/frm_alumnos.cpp", true},
        {"students/frm_alumnos.h", true},
        {"students/frm_alumnos_padre.cpp", true}, // a part of Tf_alumnos
        {"core/Colegios.cpp", true},              // TfrmColegios
        {"core/conexiones.cpp", true},            // the data module
        {"billing/dmm.cpp", true},
        {"bank/ImportBancomer.cpp", true},
        {"bank/frm_conciliar_servicio.cpp", true},
        {"reports/frmAlumSaldoFavor.cpp", true},
        {"students/student_update.cpp", false}, // rule files
        {"bank/campus.cpp", false},
        {"students/pickers.cpp", false},
        {"bank/import_screen.cpp", false},
    };
    for (const Case& c : cases) EXPECT_EQ(files.contains(QLatin1String(c.file)), c.form) << c.file;
}

TEST(FormWrites, NoFormFileWritesOrRunsATransaction)
{
    // Ends in a slash because the relative names are appended to it directly.
    const QString root = QStringLiteral(NUBRA_SOURCE_DIR "/src/");
    const QSet<QString> procedures = writingProcedures(QStringLiteral(NUBRA_SOURCE_DIR "/schema"));
    const QStringList forms = formFiles(root);
    QSet<QString> allowed;
    for (const WritingForm& w : kWritingForms) {
        allowed.insert(QLatin1String(w.file));
        EXPECT_TRUE(forms.contains(QLatin1String(w.file))) << w.file << ": not a form file, remove it from the table";
    }
    QStringList faults;
    QSet<QString> writing;
    for (const QString& rel : forms) {
        QFile f(root + rel);
        // Stops the test, since a file that was not read would otherwise look like one that writes
        // nothing.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << rel.toStdString();
        const QStringList writes = writesIn(QString::fromUtf8(f.readAll()), procedures);
        // Noted before the allowed files are skipped, because the loop over the table afterwards
        // must know whether those still write.
        if (!writes.isEmpty()) writing.insert(rel);
        if (allowed.contains(rel)) continue;
        for (const QString& w : writes) faults << rel + QLatin1Char(':') + w;
    }
    // An entry that is no form file has already failed above; the second condition keeps it from
    // being reported twice.
    for (const WritingForm& w : kWritingForms)
        EXPECT_TRUE(writing.contains(QLatin1String(w.file)) || !forms.contains(QLatin1String(w.file)))
            << w.file << " no longer writes: remove it from the table";
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " writes in form files:\n"
                                  << faults.join(QLatin1Char('\n')).toStdString();
}

} // namespace
