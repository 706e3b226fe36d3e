// Rules never open a window or reach the program's globals: a file of src/
// that is no screen (neither a form unit or one of its parts, nor a class of
// widgets the screens share) includes no header of the ui kit and reads
// neither the data module `dm` nor the session `sesion`. It takes the
// connection and the session's values as parameters and returns what
// happened; the screen that called it shows that.
#include "app/source_scan.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iterator>
#include <vector>

namespace {

using testsupport::sources::formFiles;
using testsupport::sources::programTexts;
using testsupport::sources::splitSource;

enum Reach { Window = 1, Globals = 2 };

// What in a source opens a window or reads a global: "line: what" each, and
// the kinds found.
struct RuleFaults {
    QStringList lines;
    int kinds = 0;
};

RuleFaults ruleFaults(const QString& text)
{
    RuleFaults out;
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*["<](platform/ui/[^">]+)[">])"));
    const QStringList raw = text.split(QLatin1Char('\n'));
    for (int i = 0; i < raw.size(); ++i)
        if (const QRegularExpressionMatch m = include.match(raw[i]); m.hasMatch()) {
            out.lines << QStringLiteral("%1: includes %2").arg(i + 1).arg(m.captured(1));
            out.kinds |= Window;
        }
    // The global itself, not a member or a name of another scope of that spelling.
    static const QRegularExpression global(QStringLiteral(R"((?<![\w.])(?<!->)(?<!\w::)\b(dm|sesion)\b)"));
    const QStringList code = splitSource(text).code.split(QLatin1Char('\n'));
    for (int i = 0; i < code.size(); ++i)
        for (auto m = global.globalMatch(code[i]); m.hasNext();) {
            out.lines << QStringLiteral("%1: reads %2").arg(i + 1).arg(m.next().captured(1));
            out.kinds |= Globals;
        }
    return out;
}

// The shared classes of widgets (catalogue and report forms, dialogs, the
// level-grade-group cascade): a file that declares a QObject class, or whose
// header does. The screens built on them are screens too.
QSet<QString> widgetClassFiles(const QMap<QString, QString>& texts)
{
    static const QRegularExpression qobject(QStringLiteral(R"(\bQ_OBJECT\b)"));
    QSet<QString> out;
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        if (!splitSource(it.value()).code.contains(qobject)) continue;
        out.insert(it.key());
        if (it.key().endsWith(QLatin1String(".h"))) out.insert(it.key().chopped(2) + QLatin1String(".cpp"));
    }
    return out;
}

// The rule files allowed a window or the globals, each with what it reaches
// and why. An entry that no longer reaches that fails the check.
struct Allowed {
    const char* file;
    int reach;
    const char* reason;
};
const Allowed kAllowed[] = {
    {"app/startup.cpp", Window | Globals, "the start-up: the application object, its language, the data module"},
    {"app/forms.cpp", Window | Globals,
     "creates every form and registers how the menu shows each; the stock screen opens on the session's warehouse"},
    {"core/sesion.h", Globals, "declares the session"},
    {"core/sesion.cpp", Globals, "defines the session"},
    {"core/permissions.cpp", Window | Globals,
     "permiso_catalogo, permiso_bancos and valida_password run on the data module's group query and the session "
     "user; checkPermission shows the refusal box every catalogue screen shows"},
    {"core/lookups.cpp", Globals,
     "the shared look-ups every screen calls (a student, an employee, the receipt counter) run on the data "
     "module's named queries"},
    {"core/text_routines.cpp", Window, "alerta, the shared routine whose whole work is the \"Alerta\" box"},
    {"students/pickers.cpp", Window, "busca_alumno and busca_grupo show the search dialogs and read their grids"},
    {"academics/pickers.cpp", Window, "busca_maestro shows the teacher search"},
    {"billing/erp_lookups.cpp", Window,
     "BuscaArticuloClave, BuscaArticulo and AbreConsultaInventario show the article search and the stock screen"},
    {"bank/grid_looks.h", Window, "the cell looks of the bank screens' grids: screen code, no rule"},
};

// The rule files under root (src/, or a made-up tree) that open a window or
// read a global and are not allowed to, and the entries of `allowed` that
// allow more than their file needs: "file:line: what" or "file: what" each.
QStringList ruleFileFaults(const QString& root, const std::vector<Allowed>& allowed)
{
    const QMap<QString, QString> texts = programTexts(root);
    const QSet<QString> widgets = widgetClassFiles(texts);
    const QStringList formList = formFiles(root);
    const QSet<QString> forms(formList.begin(), formList.end());
    QMap<QString, int> reachOf;
    QStringList out;
    for (const Allowed& a : allowed) {
        const QString file = QLatin1String(a.file);
        reachOf.insert(file, a.reach);
        if (!texts.contains(file))
            out << file + QStringLiteral(": no such file, remove it from the table");
        else if (forms.contains(file) || widgets.contains(file))
            out << file + QStringLiteral(": a screen, remove it from the table");
    }
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        const QString& rel = it.key();
        if (forms.contains(rel) || widgets.contains(rel)) continue;
        const RuleFaults found = ruleFaults(it.value());
        const int reach = reachOf.value(rel);
        if (reach & ~found.kinds)
            out << rel
                       + QStringLiteral(": no longer %1, mend its entry")
                             .arg((reach & ~found.kinds) == Globals ? QStringLiteral("reads a global")
                                                                    : QStringLiteral("opens a window"));
        for (const QString& line : found.lines)
            if (!(reach & (line.contains(QLatin1String(": includes ")) ? Window : Globals)))
                out << rel + QLatin1Char(':') + line;
    }
    return out;
}

TEST(RuleFiles, TheScannerSeesWindowsAndGlobalsAndNothingElse)
{
    struct Case {
        const char* text;
        const char* expected; // the findings, "|"-separated
    };
    const Case cases[] = {
        {"#include \"platform/ui/messages.h\"\nvoid f() { ui::info(t, u); }", "1: includes platform/ui/messages.h"},
        {"#include \"core/x.h\"\n#include \"platform/ui/grid.h\"", "2: includes platform/ui/grid.h"},
        {"#include \"platform/db/query.h\"\n#include \"core/sesion.h\"", ""},
        {"void f()\n{\n    dm->q1.sql(s);\n}", "3: reads dm"},
        {"QString c() { return sesion.ciclo_escolar; }", "1: reads sesion"},
        {"report::Layout l = header(sesion, t);\nauto& q = ::dm->q1;", "1: reads sesion|2: reads dm"},
        {"const core::Session& s = x.sesion;\ny->dm = 1;\nns::dm = 2;\nint dmx = 0;", ""},
        {"// dm->q1 and sesion.ciclo_escolar\nq.sql(\"SELECT dm, sesion FROM t\");", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ruleFaults(QString::fromUtf8(c.text)).lines.join(QLatin1Char('|')).toStdString(), c.expected)
            << c.text;
}

TEST(RuleFiles, AMadeUpTreeThatBreaksTheRuleIsNamed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path() + QLatin1Char('/');
    const auto write = [&](const QString& rel, const char* text) {
        QDir().mkpath(QFileInfo(root + rel).path());
        QFile f(root + rel);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    const char* breaking = "#include \"students/x.h\"\n#include \"platform/ui/messages.h\"\n\n"
                           "void f() { dm->log(a, b, c); }\n";
    write(QStringLiteral("students/rule.cpp"), breaking);
    write(QStringLiteral("students/frm_screen.cpp"), breaking); // a screen may
    write(QStringLiteral("students/kit.h"), "class Kit : public QDialog {\n    Q_OBJECT\n};\n");
    write(QStringLiteral("students/kit.cpp"), breaking); // so may the widgets' own file
    write(QStringLiteral("students/routine.cpp"), "#include \"platform/ui/modal.h\"\n");
    write(QStringLiteral("students/stale.cpp"), "#include \"platform/db/query.h\"\nint g(db::Query& q);\n");
    write(QStringLiteral("students/clean.cpp"), "#include \"core/sesion.h\"\nint h(const core::Session& s);\n");
    write(QStringLiteral("platform/ui/messages.cpp"), breaking);
    const std::vector<Allowed> allowed = {
        {"students/routine.cpp", Window, "shows a dialog"},
        {"students/stale.cpp", Globals, "read the session once"},
        {"students/frm_screen.cpp", Window, "a screen"},
    };
    QStringList faults = ruleFileFaults(root, allowed);
    faults.sort();
    EXPECT_EQ(faults.join(QLatin1Char('|')).toStdString(),
              "students/frm_screen.cpp: a screen, remove it from the table|"
              "students/rule.cpp:2: includes platform/ui/messages.h|"
              "students/rule.cpp:4: reads dm|"
              "students/stale.cpp: no longer reads a global, mend its entry");
}

TEST(RuleFiles, TheRuleFilesAreWhatIsNoScreen)
{
    const QString root = QStringLiteral(NUBRA_SOURCE_DIR "/src/");
    const QMap<QString, QString> texts = programTexts(root);
    const QSet<QString> widgets = widgetClassFiles(texts);
    const QStringList forms = formFiles(root);
    struct Case {
        const char* file;
        bool rule;
    };
    const Case cases[] = {
        {"students/structure_write.cpp", true}, {"reports/staff_list.cpp", true},
        {"billing/fee_concepts.cpp", true},     {"core/permissions.cpp", true},
        {"students/catalog_screen.cpp", false}, {"reportkit/report_form.cpp", false},
        {"students/structure_screen.h", false}, {"students/frm_alumnos.cpp", false},
        {"academics/puestos.cpp", false},       {"core/conexiones.cpp", false},
    };
    for (const Case& c : cases) {
        const QString file = QLatin1String(c.file);
        ASSERT_TRUE(texts.contains(file)) << c.file;
        EXPECT_EQ(!forms.contains(file) && !widgets.contains(file), c.rule) << c.file;
    }
}

TEST(RuleFiles, NoRuleFileOpensAWindowOrReadsAGlobal)
{
    const QStringList faults = ruleFileFaults(QStringLiteral(NUBRA_SOURCE_DIR "/src/"),
                                              std::vector<Allowed>(std::begin(kAllowed), std::end(kAllowed)));
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << faults.join(QLatin1Char('\n')).toStdString();
}

} // namespace
