// Rules never open a window or reach the program's globals: a file of src/
// that is no screen (neither a unit of the README's list of unit names, nor a
// class of widgets the screens share, named in a table here) includes no
// header of the ui kit and reads neither the data module `dm` nor the session
// `sesion`. It takes the connection and the session's values as parameters
// and returns what happened; the screen that called it shows that. What a file
// declares takes it out of the check never: a rule file that declares a
// QObject class is checked like any other.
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

// The screen units as the README names them: the prefixes of their files'
// names and the units named without a prefix ("core/conexiones").
struct UnitNames {
    QStringList prefixes;
    QSet<QString> units;
};

UnitNames readmeUnitNames()
{
    QFile f(QStringLiteral(NUBRA_SOURCE_DIR "/README.md"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    static const QRegularExpression list(QStringLiteral(R"(The files of the screen and report units \(([^)]*)\))"));
    static const QRegularExpression name(QStringLiteral("`([^`]+)`"));
    UnitNames out;
    const QRegularExpressionMatch m = list.match(QString::fromUtf8(f.readAll()));
    for (auto it = name.globalMatch(m.captured(1)); it.hasNext();) {
        const QString n = it.next().captured(1);
        if (n.endsWith(QLatin1Char('*')))
            out.prefixes << n.chopped(1);
        else
            out.units.insert(n);
    }
    return out;
}

bool isScreenUnit(const QString& rel, const UnitNames& names)
{
    const QFileInfo file(rel);
    const QString unit = file.path() + QLatin1Char('/') + file.completeBaseName();
    if (names.units.contains(unit)) return true;
    for (const QString& prefix : names.prefixes)
        if (file.fileName().startsWith(prefix)) return true;
    return false;
}

// The classes of widgets the screens share (catalogue and report forms,
// dialogs, the level-grade-group cascade), by unit: its .h and .cpp are
// screen code. An entry must declare a QObject class and be no unit of the
// README's list.
struct WidgetClass {
    const char* unit;
    const char* reason;
};
const WidgetClass kWidgetClasses[] = {
    {"students/catalog_screen", "the flow of Altas, Actualizar and Bajas of every catalogue screen"},
    {"students/structure_screen", "the form of the level, grade and group catalogue screens"},
    {"students/structure_search", "the search form of levels, grades and groups"},
    {"reportkit/report_form", "the base of every report screen and its print flow"},
    {"reportkit/cascade_form", "the report form filtered by level, grade and group"},
    {"reportkit/grade_list", "the grade list of the report filters"},
    {"reportkit/group_cascade", "the level, grade and group lists of the report filters"},
    {"bank/campus_ui", "the campus screens' controls, header band and amount dialog"},
    {"bank/import_screen", "the form both statement import screens are built on"},
};

// Whether a file of src/ is screen code: a unit of the README's list, or a
// file of a shared class of widgets of `widgets` (units).
bool isScreenCode(const QString& rel, const UnitNames& names, const QSet<QString>& widgets)
{
    const QFileInfo file(rel);
    return isScreenUnit(rel, names) || widgets.contains(file.path() + QLatin1Char('/') + file.completeBaseName());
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
    {"reports/population.cpp", Globals,
     "beside the head-count statements, the cycle-figures form fills its cycle list from the data module"},
};

// The rule files under root (src/, or a made-up tree) that open a window or
// read a global and are not allowed to, the entries of `allowed` that allow
// more than their file needs, and the entries of `widgetClasses` that name no
// class of widgets: "file:line: what" or "file: what" each.
QStringList ruleFileFaults(const QString& root, const UnitNames& names, const std::vector<Allowed>& allowed,
                           const std::vector<WidgetClass>& widgetClasses)
{
    const QMap<QString, QString> texts = programTexts(root);
    static const QRegularExpression qobject(QStringLiteral(R"(\bQ_OBJECT\b)"));
    QSet<QString> widgets;
    QStringList out;
    for (const WidgetClass& w : widgetClasses) {
        const QString unit = QLatin1String(w.unit);
        widgets.insert(unit);
        const QString h = unit + QLatin1String(".h"), cpp = unit + QLatin1String(".cpp");
        if (!texts.contains(h) && !texts.contains(cpp))
            out << unit + QStringLiteral(": no such unit, remove it from the table");
        else if (isScreenUnit(h, names))
            out << unit + QStringLiteral(": a screen unit, remove it from the table");
        else if (!splitSource(texts.value(h)).code.contains(qobject)
                 && !splitSource(texts.value(cpp)).code.contains(qobject))
            out << unit + QStringLiteral(": declares no class of widgets, remove it from the table");
    }
    QMap<QString, int> reachOf;
    for (const Allowed& a : allowed) {
        const QString file = QLatin1String(a.file);
        reachOf.insert(file, a.reach);
        if (!texts.contains(file))
            out << file + QStringLiteral(": no such file, remove it from the table");
        else if (isScreenCode(file, names, widgets))
            out << file + QStringLiteral(": a screen, remove it from the table");
    }
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        const QString& rel = it.key();
        if (isScreenCode(rel, names, widgets)) continue;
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
    const char* widgetClass = "class Kit : public QDialog {\n    Q_OBJECT\n};\n";
    write(QStringLiteral("students/rule.cpp"), breaking);
    write(QStringLiteral("students/frm_screen.cpp"), breaking); // a screen unit by its prefix
    write(QStringLiteral("students/unidad.cpp"), breaking);     // and one of the named units
    write(QStringLiteral("students/kit.h"), widgetClass);
    write(QStringLiteral("students/kit.cpp"), breaking); // a shared class of widgets of the table
    // Rule files that declare a QObject class, in their header or in
    // themselves, are rule files all the same.
    write(QStringLiteral("students/hidden.h"), widgetClass);
    write(QStringLiteral("students/hidden.cpp"), breaking);
    write(QStringLiteral("students/sneak.cpp"),
          "#include \"platform/ui/messages.h\"\nclass Sneak : public QObject {\n    Q_OBJECT\n};\n"
          "QString f() { return sesion.ciclo_escolar; }\n");
    write(QStringLiteral("students/plain.h"), "struct Plain {\n    int n;\n};\n");
    write(QStringLiteral("students/routine.cpp"), "#include \"platform/ui/modal.h\"\n");
    write(QStringLiteral("students/stale.cpp"), "#include \"platform/db/query.h\"\nint g(db::Query& q);\n");
    write(QStringLiteral("students/clean.cpp"), "#include \"core/sesion.h\"\nint h(const core::Session& s);\n");
    write(QStringLiteral("platform/ui/messages.cpp"), breaking);
    const UnitNames names{{QStringLiteral("frm_")}, {QStringLiteral("students/unidad")}};
    const std::vector<Allowed> allowed = {
        {"students/routine.cpp", Window, "shows a dialog"},
        {"students/stale.cpp", Globals, "read the session once"},
        {"students/frm_screen.cpp", Window, "a screen"},
    };
    const std::vector<WidgetClass> widgetClasses = {
        {"students/kit", "a dialog"},
        {"students/plain", "no widgets"},
        {"students/gone", "no file"},
        {"students/unidad", "a unit"},
    };
    QStringList faults = ruleFileFaults(root, names, allowed, widgetClasses);
    faults.sort();
    EXPECT_EQ(faults.join(QLatin1Char('\n')).toStdString(),
              "students/frm_screen.cpp: a screen, remove it from the table\n"
              "students/gone: no such unit, remove it from the table\n"
              "students/hidden.cpp:2: includes platform/ui/messages.h\n"
              "students/hidden.cpp:4: reads dm\n"
              "students/plain: declares no class of widgets, remove it from the table\n"
              "students/rule.cpp:2: includes platform/ui/messages.h\n"
              "students/rule.cpp:4: reads dm\n"
              "students/sneak.cpp:1: includes platform/ui/messages.h\n"
              "students/sneak.cpp:5: reads sesion\n"
              "students/stale.cpp: no longer reads a global, mend its entry\n"
              "students/unidad: a screen unit, remove it from the table");
}

TEST(RuleFiles, TheRuleFilesAreWhatIsNoScreen)
{
    const UnitNames names = readmeUnitNames();
    // The README's list as it stands: the prefixes and the units without one.
    for (const char* prefix : {"frm_", "frm", "fr_", "f_", "rpt_"})
        EXPECT_TRUE(names.prefixes.contains(QLatin1String(prefix))) << prefix;
    for (const char* unit : {"core/conexiones", "core/Funciones3", "academics/puestos", "bank/ImportSantander"})
        EXPECT_TRUE(names.units.contains(QLatin1String(unit))) << unit;
    const QString root = QStringLiteral(NUBRA_SOURCE_DIR "/src/");
    const QMap<QString, QString> texts = programTexts(root);
    QSet<QString> widgets;
    for (const WidgetClass& w : kWidgetClasses) widgets.insert(QLatin1String(w.unit));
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
        {"billing/frm_ConsultaR.h", false},     {"bank/ImportBancomer.cpp", false},
    };
    for (const Case& c : cases) {
        const QString file = QLatin1String(c.file);
        ASSERT_TRUE(texts.contains(file)) << c.file;
        EXPECT_EQ(!isScreenCode(file, names, widgets), c.rule) << c.file;
    }
}

TEST(RuleFiles, NoRuleFileOpensAWindowOrReadsAGlobal)
{
    const QStringList faults =
        ruleFileFaults(QStringLiteral(NUBRA_SOURCE_DIR "/src/"), readmeUnitNames(),
                       std::vector<Allowed>(std::begin(kAllowed), std::end(kAllowed)),
                       std::vector<WidgetClass>(std::begin(kWidgetClasses), std::end(kWidgetClasses)));
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << faults.join(QLatin1Char('\n')).toStdString();
}

} // namespace
