// No screen writes to the database itself: every INSERT, UPDATE, DELETE,
// REPLACE, call of a writing procedure and every transaction of a screen lives
// in the rule file beside it, which the screen calls with what it holds.
// Screens may still read.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>
#include <iostream>

namespace {

// Screens other engineers are changing at the moment: their writes move out
// once those changes are in. The coordinator empties this table.
const QStringList kWritingScreensLeftForLater{
    QStringLiteral("academics/frm_asignacion_maestros_grupos.cpp"),
    QStringLiteral("academics/frm_empleados.cpp"),
    QStringLiteral("academics/frm_relacion_asignaturas_maestros.cpp"),
    QStringLiteral("academics/frm_suplencias.cpp"),
    QStringLiteral("bank/ImportBancomer.cpp"),
    QStringLiteral("bank/ImportSantander.cpp"),
    QStringLiteral("bank/frm_conciliacion.cpp"),
    QStringLiteral("core/conexiones.cpp"),
    QStringLiteral("core/frm_menu_principal.cpp"),
    QStringLiteral("reports/f_reporte_votos.cpp"),
};

// A source's code with comments, literals and preprocessor lines blanked (line
// breaks kept), and its string literals' contents in order, each with its line.
struct SourceParts {
    QString code;
    QList<QPair<int, QString>> literals;
};

SourceParts splitSource(const QString& text)
{
    SourceParts out;
    out.code.reserve(text.size());
    int line = 1;
    bool lineStart = true;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
        if (c == QLatin1Char('\n')) {
            ++line;
            lineStart = true;
            out.code += c;
            continue;
        }
        if (lineStart && c == QLatin1Char('#')) {
            // a directive, with its continuation lines
            while (i < text.size() && !(text[i] == QLatin1Char('\n') && text[i - 1] != QLatin1Char('\\'))) {
                if (text[i] == QLatin1Char('\n')) ++line;
                out.code += text[i] == QLatin1Char('\n') ? QLatin1Char('\n') : QLatin1Char(' ');
                ++i;
            }
            --i;
            continue;
        }
        if (!c.isSpace()) lineStart = false;
        if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            while (i < text.size() && text[i] != QLatin1Char('\n')) {
                out.code += QLatin1Char(' ');
                ++i;
            }
            --i;
            continue;
        }
        if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const int end = int(text.indexOf(QLatin1String("*/"), i + 2));
            const int last = end < 0 ? int(text.size()) - 1 : end + 1;
            for (; i <= last; ++i) {
                if (text[i] == QLatin1Char('\n')) ++line;
                out.code += text[i] == QLatin1Char('\n') ? QLatin1Char('\n') : QLatin1Char(' ');
            }
            --i;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int startLine = line;
            QString literal;
            out.code += c;
            if (c == QLatin1Char('"') && i > 0 && text[i - 1] == QLatin1Char('R')) {
                // a raw string: R"delim( ... )delim"
                const int open = int(text.indexOf(QLatin1Char('('), i));
                const QString close = QLatin1Char(')') + text.mid(i + 1, open - i - 1) + QLatin1Char('"');
                const int end = open < 0 ? -1 : int(text.indexOf(close, open));
                const int last = end < 0 ? int(text.size()) - 1 : end + int(close.size()) - 1;
                literal = text.mid(open + 1, end - open - 1);
                for (int j = i + 1; j < last; ++j) {
                    if (text[j] == QLatin1Char('\n')) ++line;
                    out.code += text[j] == QLatin1Char('\n') ? QLatin1Char('\n') : QLatin1Char(' ');
                }
                i = last;
            } else {
                for (++i; i < text.size() && text[i] != c; ++i) {
                    if (text[i] == QLatin1Char('\n')) { // unterminated: the line ends it
                        --i;
                        break;
                    }
                    if (text[i] == QLatin1Char('\\') && i + 1 < text.size()) {
                        literal += text[i + 1];
                        out.code += QLatin1String("  ");
                        ++i;
                        continue;
                    }
                    literal += text[i];
                    out.code += QLatin1Char(' ');
                }
            }
            out.code += c;
            if (c == QLatin1Char('"')) out.literals.append({startLine, literal});
            continue;
        }
        out.code += c;
    }
    return out;
}

// The procedures of the schema whose body writes, by name (lower case).
QSet<QString> writingProcedures(const QString& schemaFolder)
{
    static const QRegularExpression head(QStringLiteral(R"(\bCREATE\s+(?:DEFINER\s*=\s*\S+\s+)?PROCEDURE\s+`?(\w+)`?)"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression write(QStringLiteral(R"(\b(INSERT|UPDATE|DELETE|REPLACE|TRUNCATE)\b)"),
                                          QRegularExpression::CaseInsensitiveOption);
    QSet<QString> out;
    for (QDirIterator it(schemaFolder, {QStringLiteral("*.sql")}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(f.readAll());
        QList<QRegularExpressionMatch> heads;
        for (auto m = head.globalMatch(text); m.hasNext();) heads << m.next();
        for (int k = 0; k < heads.size(); ++k) {
            const qsizetype end = k + 1 < heads.size() ? heads[k + 1].capturedStart() : text.size();
            QString body = text.mid(heads[k].capturedEnd(), end - heads[k].capturedEnd());
            body.remove(QRegularExpression(QStringLiteral("--[^\n]*")));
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
        sql += literal + QLatin1Char(' ');
    }
    const auto lineOf = [&](qsizetype offset) {
        int line = 0;
        for (const auto& [start, l] : lineAt)
            if (start <= offset) line = l;
        return line;
    };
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
    for (auto m = call.globalMatch(sql); m.hasNext();) {
        const QRegularExpressionMatch s = m.next();
        if (procedures.contains(s.captured(1).toLower()))
            out << QStringLiteral("%1: CALL %2").arg(lineOf(s.capturedStart())).arg(s.captured(1));
    }
    // The database layer's transaction scopes and the saves that run one.
    // A connection's own inTransaction() asks; it opens nothing.
    static const QRegularExpression scope(QStringLiteral(
        R"(\bdb::Transaction\b|(?<![\w.>])Transaction\s*(&|\w+\s*[({])|(?<![\w.>])(inTransaction|saveOnce|saveWithToken)\s*\()"));
    const QStringList lines = parts.code.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i)
        if (const QRegularExpressionMatch s = scope.match(lines[i]); s.hasMatch())
            out << QStringLiteral("%1: transaction (%2)")
                       .arg(i + 1)
                       .arg(s.captured(2).isEmpty() ? QStringLiteral("db::Transaction") : s.captured(2));
    return out;
}

// The files of the screen and report units under src/ (paths relative to it):
// the units named frm*, f_*, fr_*, every unit whose header declares the global
// instance of a class of its own (extern Tf_x* f_x;), and the parts of such a
// class defined in other files.
QStringList formFiles(const QString& root)
{
    static const QRegularExpression byName(QStringLiteral(R"(^(frm|f_|fr_)[^/]*\.(cpp|h)$)"));
    static const QRegularExpression instance(QStringLiteral(R"(^extern\s+(\w+)\s*\*\s*\w+\s*;)"),
                                             QRegularExpression::MultilineOption);
    QMap<QString, QString> texts; // relative path -> text
    for (QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        const QString rel = path.mid(root.size());
        if (rel.startsWith(QLatin1String("platform/"))) continue;
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) texts.insert(rel, QString::fromUtf8(f.readAll()));
    }
    QSet<QString> out;
    QStringList classes;
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        if (QFileInfo(it.key()).fileName().contains(byName)) out.insert(it.key());
        if (!it.key().endsWith(QLatin1String(".h"))) continue;
        const QString code = splitSource(it.value()).code;
        bool holdsScreen = false;
        for (auto m = instance.globalMatch(code); m.hasNext();) {
            const QString cls = m.next().captured(1);
            if (code.contains(QRegularExpression(QStringLiteral(R"(\bclass\s+%1\b[^;{]*[:{])").arg(cls)))) {
                classes << cls;
                holdsScreen = true;
            }
        }
        if (holdsScreen) {
            out.insert(it.key());
            const QString cpp = it.key().chopped(2) + QLatin1String(".cpp");
            if (texts.contains(cpp)) out.insert(cpp);
        }
    }
    // A member of a screen class defined at the start of a line.
    const QRegularExpression member(QStringLiteral(R"(^[^\s].*\b(%1)::~?\w+\s*\()").arg(classes.join(QLatin1Char('|'))),
                                    QRegularExpression::MultilineOption);
    if (!classes.isEmpty())
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            if (it.key().endsWith(QLatin1String(".cpp")) && splitSource(it.value()).code.contains(member))
                out.insert(it.key());
    QStringList sorted(out.begin(), out.end());
    sorted.sort();
    return sorted;
}

TEST(FormWrites, TheScannerSeesWritesAndTransactionsAndNothingElse)
{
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
    const QSet<QString> found = writingProcedures(QStringLiteral(NUBRA_SOURCE_DIR "/schema"));
    EXPECT_TRUE(found.contains(QStringLiteral("aplicasaldo")));
    EXPECT_TRUE(found.contains(QStringLiteral("calculaedocta")));
}

TEST(FormWrites, TheFormFilesAreTheScreenUnitsAndTheirParts)
{
    const QStringList files = formFiles(QStringLiteral(NUBRA_SOURCE_DIR "/src/"));
    EXPECT_GT(files.size(), 200);
    struct Case {
        const char* file;
        bool form;
    };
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
    const QString root = QStringLiteral(NUBRA_SOURCE_DIR "/src/");
    const QSet<QString> procedures = writingProcedures(QStringLiteral(NUBRA_SOURCE_DIR "/schema"));
    QStringList faults;
    QStringList quietExceptions;
    for (const QString& rel : formFiles(root)) {
        QFile f(root + rel);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << rel.toStdString();
        const QStringList writes = writesIn(QString::fromUtf8(f.readAll()), procedures);
        if (kWritingScreensLeftForLater.contains(rel)) {
            if (writes.isEmpty()) quietExceptions << rel;
            continue;
        }
        for (const QString& w : writes) faults << rel + QLatin1Char(':') + w;
    }
    if (!quietExceptions.isEmpty())
        std::cout << "Left for later but no longer writing (remove from the table): "
                  << quietExceptions.join(QLatin1String(", ")).toStdString() << '\n';
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " writes in form files:\n"
                                  << faults.join(QLatin1Char('\n')).toStdString();
}

} // namespace
