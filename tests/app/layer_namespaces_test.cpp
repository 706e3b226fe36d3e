// Every free function and every own type a header of src/ declares lives in
// its layer's namespace (src/core in core::, src/students in students::, a
// platform kit in its kit's namespace), so that a caller names the layer it
// reaches into. Operators and the hooks Qt and the standard library find by
// argument-dependent lookup stay where that lookup finds them (beside their
// types); the screen classes and their global instances stay global.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// One declaration found by the scan. Only the outermost namespace is kept, since that is what
// names the layer: a function in core::curp is held as core.
struct FreeFunction {
    QString name;
    QString outerNamespace; // empty: the global namespace
    // Counted from 1; the line on which the declaration starts, which may lie above the one with
    // its name.
    int line = 0;
};

// A class, struct, union or enum defined, or an alias declared, at namespace scope.
using OwnType = FreeFunction;

// The text with comments, literals and preprocessor lines blanked out (line
// breaks kept, so that positions still give line numbers).
QString codeOnly(const QString& text)
{
    // Blanked characters become spaces instead of being dropped, so that the words on either side
    // of a comment stay apart.
    QString out;
    out.reserve(text.size());
    enum { Code, LineComment, BlockComment, Literal } state = Code;
    QChar quote;
    // True until the line's first character that is not a space; only there does a "#" open a
    // directive.
    bool lineStart = true;
    bool directive = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
        if (c == QLatin1Char('\n')) {
            // Line breaks are handled before the states, so they are copied from inside comments
            // too. A break ends a line comment but leaves a block comment open.
            if (state == LineComment) state = Code;
            // a directive goes on past a line that ends with a backslash
            if (directive && !(i > 0 && text[i - 1] == QLatin1Char('\\'))) directive = false;
            out += c;
            lineStart = true;
            continue;
        }
        // Stands before the switch so that quotes and braces in a macro's body change no state.
        // "#define DECLARA(x) void x();" leaves only blanks and declares nothing.
        if (directive) {
            out += QLatin1Char(' ');
            continue;
        }
        switch (state) {
        case Code:
            if (lineStart && c == QLatin1Char('#')) {
                directive = true;
                out += QLatin1Char(' ');
                continue;
            }
            if (!c.isSpace()) lineStart = false;
            if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
                state = LineComment;
                out += QLatin1Char(' ');
            } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
                state = BlockComment;
                out += QLatin1Char(' ');
                ++i;
                out += QLatin1Char(' ');
            } else if (c == QLatin1Char('"') && i > 0 && text[i - 1] == QLatin1Char('R')) {
                // a raw string: R"delim( ... )delim"
                const int open = int(text.indexOf(QLatin1Char('('), i));
                // The closing mark repeats the delimiter: R"x(...)x" ends only at )x" and so may
                // hold quotes, semicolons and plain parentheses.
                const QString close = QLatin1Char(')') + text.mid(i + 1, open - i - 1) + QLatin1Char('"');
                const int end = open < 0 ? -1 : int(text.indexOf(close, open));
                // The index of the closing quote, or of the last character when the raw string is
                // never closed, in which case the rest of the text is blanked.
                const int last = end < 0 ? int(text.size()) - 1 : end + int(close.size()) - 1;
                out += QLatin1Char('"');
                for (int j = i + 1; j < last; ++j)
                    out += text[j] == QLatin1Char('\n') ? QLatin1Char('\n') : QLatin1Char(' ');
                out += QLatin1Char('"');
                // The loop's own step then goes on just after the closing quote.
                i = last;
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                state = Literal;
                quote = c;
                // The quotes stay while the contents are blanked, because later steps look for
                // them: extern "C" must still read as extern with a pair of quotes, and a first
                // argument that starts with a quote marks a variable.
                out += c;
            } else
                out += c;
            break;
        case LineComment: out += QLatin1Char(' '); break;
        case BlockComment:
            if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                state = Code;
                ++i;
                out += QLatin1String("  ");
            } else
                out += QLatin1Char(' ');
            break;
        case Literal:
            if (c == QLatin1Char('\\')) {
                out += QLatin1String("  ");
                ++i;
            } else if (c == quote) {
                state = Code;
                out += c;
            } else
                out += QLatin1Char(' ');
            break;
        }
    }
    return out;
}

// Drops a leading "template <...>" (balanced) and returns the rest.
QString withoutTemplateHead(QString head)
{
    static const QRegularExpression start(QStringLiteral(R"(^\s*template\s*<)"));
    // Repeats because a declaration may carry several heads in a row, as a member template of a
    // class template does.
    for (QRegularExpressionMatch m = start.match(head); m.hasMatch(); m = start.match(head)) {
        int depth = 1;
        int i = int(m.capturedEnd());
        // Counts nested angle brackets, so the ">" of a default such as std::vector<int> does not
        // end the head. If the brackets never balance, i reaches the end, the rest is empty and
        // nothing is found.
        for (; i < head.size() && depth > 0; ++i) {
            if (head[i] == QLatin1Char('<'))
                ++depth;
            else if (head[i] == QLatin1Char('>'))
                --depth;
        }
        head = head.mid(i);
    }
    return head;
}

// The function a declaration (the text before its ";" or body) declares at
// namespace scope: its unqualified name, or empty when it declares something else.
QString declaredFunction(const QString& rawHead)
{
    // A macro on a line of its own (Q_DECLARE_METATYPE(...)) ends no statement.
    static const QRegularExpression macroLine(QStringLiteral(R"(^\s*[A-Z_][A-Z0-9_]*\s*\([^;{}\n]*\)\s*$)"),
                                              QRegularExpression::MultilineOption);
    QString head = rawHead;
    // Left in, the macro's parenthesis would be taken for the parameter list. In
    // "Q_DECLARE_METATYPE(Fila)\nvoid despues(int x)" nothing stands before the macro's name, so
    // despues would be lost.
    head.remove(macroLine);
    head = withoutTemplateHead(head).trimmed();
    static const QRegularExpression notFunction(QStringLiteral(
        R"(^(typedef|using|friend|static_assert|class|struct|union|enum|namespace|extern\s+template)\b)"));
    // The caller asks about every head it meets, so type definitions, aliases and using lines
    // arrive here too and are turned away by their first word.
    if (head.isEmpty() || head.contains(notFunction)) return {};
    // The first parenthesis outside template arguments opens the parameters.
    int angle = 0;
    // The parenthesis in std::function<void()> f(int) that follows void is met at angle depth 1
    // and passed over; the one after f is met at depth 0 and taken.
    int paren = -1;
    for (int i = 0; i < head.size(); ++i) {
        const QChar c = head[i];
        if (c == QLatin1Char('<'))
            ++angle;
        else if (c == QLatin1Char('>') && angle > 0)
            --angle;
        else if (c == QLatin1Char('=') && angle == 0)
            return {}; // a variable and its value
        else if (c == QLatin1Char('(') && angle == 0) {
            paren = i;
            break;
        }
    }
    // Without a parameter list it is a variable, such as "extern Tf_x* f_x".
    if (paren < 0) return {};
    // Group 1 is what precedes the name, group 2 a "::" directly before it, group 3 the name,
    // which for an operator includes its symbol. "Money operator+" gives Money, nothing and
    // operator+.
    static const QRegularExpression declarator(
        QStringLiteral(R"((\S.*?)?\s*(::\s*)?\b(operator\b.*|[A-Za-z_]\w*)\s*$)"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = declarator.match(head.left(paren));
    if (!m.hasMatch()) return {};
    // For "void Otro::g" this is "void Otro" and group 2 holds the "::", so the function is
    // refused as a member defined outside its class.
    const QString before = m.captured(1).trimmed();
    // Nothing before the name: a macro or a constructor. "X::f": defined for another scope.
    if (before.isEmpty() || before.endsWith(QLatin1String("::")) || !m.captured(2).isEmpty()) return {};
    // A value in parentheses ("QString kName(\"...\")") starts a variable, not parameters.
    const QString params = head.mid(paren + 1).trimmed();
    if (params.startsWith(QLatin1Char('"')) || (!params.isEmpty() && params[0].isDigit())) return {};
    return m.captured(3);
}

// The type a declaration at namespace scope defines or names: the text before
// its body's "{" (definition true) or before its ";". Forward declarations name
// types defined elsewhere (Qt's among them), explicit specializations and
// out-of-line nested classes ("struct A::B {") someone else's: none of them count.
QString declaredType(const QString& rawHead, bool definition)
{
    static const QRegularExpression macroLine(QStringLiteral(R"(^\s*[A-Z_][A-Z0-9_]*\s*\([^;{}\n]*\)\s*$)"),
                                              QRegularExpression::MultilineOption);
    static const QRegularExpression specialization(QStringLiteral(R"(^\s*template\s*<\s*>)"));
    QString head = rawHead;
    head.remove(macroLine);
    // Asked before the template head is dropped, because afterwards nothing would show that
    // "template <>" had stood there.
    if (head.contains(specialization)) return {};
    head = withoutTemplateHead(head).trimmed();
    // The whole head must fit the pattern, not just its start: "struct Par f()" returns a struct
    // and defines none. After the name a single ":" may open the base list, while "::" is refused,
    // which rules out "struct Ventana::Impl". An enum without a name fits neither pattern.
    if (definition) {
        static const QRegularExpression classHead(
            QStringLiteral(
                R"(^(?:class|struct|union)\s+(?:\[\[[^\]]*\]\]\s*)?([A-Za-z_]\w*)\s*(?:final\b)?\s*(?::(?!:)[^(){}=]*)?$)"),
            QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression enumHead(
            QStringLiteral(R"(^enum\s+(?:(?:class|struct)\s+)?([A-Za-z_]\w*)\s*(?::[^{}]*)?$)"),
            QRegularExpression::DotMatchesEverythingOption);
        QRegularExpressionMatch m = classHead.match(head);
        if (!m.hasMatch()) m = enumHead.match(head);
        return m.hasMatch() ? m.captured(1) : QString();
    }
    // The "=" is what tells an alias from "using core::Session" and "using namespace billing",
    // which name things that exist already.
    static const QRegularExpression alias(QStringLiteral(R"(^using\s+([A-Za-z_]\w*)\s*=)"));
    const QRegularExpressionMatch a = alias.match(head);
    if (a.hasMatch()) return a.captured(1);
    if (head.startsWith(QLatin1String("typedef"))) {
        // A function pointer carries its name inside the parentheses: "typedef void (*Cb)(int)"
        // gives Cb. Other typedefs end with the name, perhaps followed by array bounds: "typedef
        // int Filas[4]" would give Filas.
        static const QRegularExpression pointer(QStringLiteral(R"(\(\s*\*\s*([A-Za-z_]\w*)\s*\))"));
        static const QRegularExpression last(QStringLiteral(R"(([A-Za-z_]\w*)\s*(?:\[[^\]]*\]\s*)*$)"));
        QRegularExpressionMatch t = pointer.match(head);
        if (!t.hasMatch()) t = last.match(head);
        return t.hasMatch() ? t.captured(1) : QString();
    }
    // Forward declarations, variables and functions without a body end here.
    return {};
}

// Both lists are filled by one pass over the text, each in the order of the source.
struct Declarations {
    QList<FreeFunction> functions;
    QList<OwnType> types;
};

// The free functions and own types declared in a header's text, with their
// outermost namespace.
Declarations declarations(const QString& text)
{
    // Everything below counts braces, parentheses and semicolons, which is only right once those
    // in comments, literals and macros are gone.
    const QString code = codeOnly(text);
    Declarations out;
    struct Scope {
        // Other stands for each brace that opens no namespace: class and enum bodies, function
        // bodies, brace initializers.
        enum Kind { Namespace, Other } kind;
        QString name;
    };
    // One entry for each open brace, outermost first. Braces inside parentheses are not entered.
    QList<Scope> scopes;
    // The statement read so far: the text since the last ";", "{" or "}" outside parentheses.
    QString head;
    int headLine = 1;
    int line = 1;
    // While this is above zero, braces and semicolons belong to an argument. So "void
    // conLambda(std::function<void()> g = [] { return; });" stays one declaration.
    int parens = 0;
    // Takes nested names such as core::curp whole, as one scope, and an unnamed namespace with an
    // empty name.
    static const QRegularExpression namespaceHead(QStringLiteral(R"(^\s*(?:inline\s+)?namespace\s*([\w:]*)\s*$)"));
    // The language's name has been blanked by codeOnly, so only spaces are expected between the
    // quotes.
    static const QRegularExpression linkageHead(QStringLiteral(R"(^\s*extern\s*"\s*"\s*$)"));
    // An empty stack is the global namespace and counts as well. A single Other anywhere on it
    // hides what lies inside, so members and local types are not reported.
    const auto atNamespaceScope = [&] {
        for (const Scope& s : scopes)
            if (s.kind != Scope::Namespace) return false;
        return true;
    };
    // The first scope with a name decides, and of that only its first part: core::curp gives core.
    // Unnamed namespaces and extern "C" blocks are passed over, so what they hold belongs to the
    // namespace around them.
    const auto outer = [&] {
        for (const Scope& s : scopes)
            if (!s.name.isEmpty()) return s.name.section(QStringLiteral("::"), 0, 0);
        return QString();
    };
    // Runs at a ";" (body false) and at a "{" that opens no namespace (body true). The flag
    // matters to declaredType alone, where it separates a definition from a forward declaration.
    const auto check = [&](bool body) {
        if (!atNamespaceScope()) return;
        const QString name = declaredFunction(head);
        if (!name.isEmpty()) out.functions << FreeFunction{name, outer(), headLine};
        const QString type = declaredType(head, body);
        if (!type.isEmpty()) out.types << OwnType{type, outer(), headLine};
    };
    const auto restart = [&] {
        head.clear();
        headLine = line;
    };
    for (const QChar c : code) {
        if (c == QLatin1Char('\n')) ++line;
        // Follows the current line while the head is still blank and so stops at the declaration's
        // first visible character.
        if (head.trimmed().isEmpty()) headLine = line;
        // Comes before the tests for ";", "{" and "}", which must not see characters inside
        // parentheses.
        if (parens > 0) {
            if (c == QLatin1Char('('))
                ++parens;
            else if (c == QLatin1Char(')'))
                --parens;
            head += c;
            continue;
        }
        if (c == QLatin1Char('(')) {
            ++parens;
            head += c;
            continue;
        }
        if (c == QLatin1Char(';')) {
            check(false);
            restart();
            continue;
        }
        if (c == QLatin1Char('{')) {
            // Namespaces and linkage blocks are recognized first, as their contents still count as
            // namespace scope; any other brace closes off what it holds.
            const QRegularExpressionMatch ns = namespaceHead.match(head);
            if (ns.hasMatch())
                scopes << Scope{Scope::Namespace, ns.captured(1)};
            else if (head.contains(linkageHead))
                scopes << Scope{Scope::Namespace, QString()};
            else {
                // Must run before the scope is pushed: with the new Other on the stack,
                // atNamespaceScope would be false and the declaration would be dropped.
                check(true);
                scopes << Scope{Scope::Other, QString()};
            }
            restart();
            continue;
        }
        if (c == QLatin1Char('}')) {
            // A closing brace without an open one is ignored, so an unbalanced text does not
            // remove from an empty list.
            if (!scopes.isEmpty()) scopes.removeLast();
            // Starting afresh leaves only the tail after a body: the ";" of a class meets an empty
            // head, and in "struct Par { int a; } par;" just "par" remains, which declares neither
            // function nor type.
            restart();
            continue;
        }
        head += c;
    }
    return out;
}

QList<FreeFunction> freeFunctions(const QString& text) { return declarations(text).functions; }

QList<OwnType> ownTypes(const QString& text) { return declarations(text).types; }

// The namespaces a header of src/ may hold free functions in, by its folder.
QStringList allowedNamespaces(const QString& relativePath)
{
    // The path is relative to src/, so its first part is the layer's folder. For a header lying
    // directly in src/ that part is the file's name, which no namespace can match.
    const QStringList parts = relativePath.split(QLatin1Char('/'));
    if (parts.first() != QLatin1String("platform")) {
        // The report screens' kit shares the report screens' namespace.
        if (parts.first() == QLatin1String("reportkit")) return {QStringLiteral("reports")};
        return {parts.first()};
    }
    // Three parts or more mean a kit's folder: platform/a/b.h allows only a. A header directly in
    // platform has two parts and may use any of the three namespaces below.
    if (parts.size() > 2) return {parts[1]};
    return {QStringLiteral("platform"), QStringLiteral("errors"), QStringLiteral("text")};
}

bool staysWhereLookupFindsIt(const QString& name)
{
    // Operators are found with their symbol, as in "operator+", hence the test of the prefix only.
    return name.startsWith(QLatin1String("operator")) || name == QLatin1String("qHash")
           || name == QLatin1String("swap");
}

TEST(LayerNamespaces, TheScannerSeesEveryFreeFunctionAndNothingElse)
{
    struct Case {
        const char* text;
        const char* expected; // "name@namespace" of each function found, space-separated
    };
    const Case cases[] = {
        {"int f(int a);", "f@"},
        {"namespace core {\nQString g(const QString& s);\n}", "g@core"},
        {"namespace core::curp {\nvoid h();\n}", "h@core"},
        {"namespace core { namespace {\nvoid k() {}\n} }", "k@core"},
        {"inline QString fechaCorta(const QDate& d) { return d.toString(); }", "fechaCorta@"},
        {"template <typename T, int N = 2>\nT lee(const std::map<int, T>& m);", "lee@"},
        {"template <typename T> std::vector<T> todos() { return {}; }", "todos@"},
        {"class Tf_x : public QDialog {\n    Q_OBJECT\npublic:\n    void FormShow();\n    int n() const { return 1; }\n};",
         ""},
        {"struct Fila { QString a; bool vacia() const; };\nextern Tf_x* f_x;", ""},
        {"Money operator+(Money a, Money b);\nsize_t qHash(const Clave& k, size_t seed = 0);\nvoid swap(A& a, A& b);",
         "operator+@ qHash@ swap@"},
        {"Q_DECLARE_METATYPE(Fila)\nvoid despues(int x);", "despues@"},
        {"inline const QString kNombre(\"valor\");\nconst int kCuantos(3);\nconst QString kOtro = f(2);", ""},
        {"const char* sql = R\"x(SELECT f(1); void cruda();)x\";\nvoid trasCruda();", "trasCruda@"},
        {"// void comentada();\n/* int tampoco(int); */\nconst char* t = \"void enTexto();\";", ""},
        {"#define DECLARA(x) void x();\nvoid real();", "real@"},
        {"extern \"C\" {\nint enC(void);\n}", "enC@"},
        {"using Fn = std::function<void(int)>;\ntypedef void (*Cb)(int);\nenum class E { a, b };", ""},
        {"void conLambda(std::function<void()> g = [] { return; });\nvoid sigue();", "conLambda@ sigue@"},
        {"inline void Tf_x::metodo() {}\nvoid Otro::g();", ""},
        {"namespace db { class Query; }\nnamespace students {\nstruct A;\nbool valida(db::Query& q);\n}\nint suelta();",
         "valida@students suelta@"},
    };
    // The findings are joined in the order of the source, so a wrong order or a double finding
    // fails as surely as a missing one.
    for (const Case& c : cases) {
        QStringList found;
        for (const FreeFunction& f : freeFunctions(QString::fromUtf8(c.text)))
            found << f.name + QLatin1Char('@') + f.outerNamespace;
        EXPECT_EQ(found.join(QLatin1Char(' ')).toStdString(), c.expected) << c.text;
    }
}

TEST(LayerNamespaces, TheScannerGivesTheLineOfEachFunction)
{
    const QList<FreeFunction> found = freeFunctions(QStringLiteral(
        "#pragma once\n// notes\n\nnamespace a {\nvoid uno();\n}\n\nQString\ndos(int x,\n    int y);\n"));
    // Stops here on a wrong count, since the next lines read both elements.
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].line, 5);
    EXPECT_EQ(found[1].line, 8);
}

TEST(LayerNamespaces, TheScannerSeesEveryOwnTypeAndNothingElse)
{
    struct Case {
        const char* text;
        const char* expected; // "name@namespace" of each type found, space-separated
    };
    const Case cases[] = {
        {"struct Fila { int a; };", "Fila@"},
        {"namespace billing {\nenum class Kind { A, B };\nusing Filas = std::vector<Fila>;\n}",
         "Kind@billing Filas@billing"},
        {"namespace core::curp {\nstruct Partes {};\n}\nstruct Par { int a; } par;", "Partes@core Par@"},
        {"class QWidget;\nstruct st_mysql;\nnamespace ui { class Grid; }\nenum class Opaco : int;", ""},
        {"template <typename T>\nclass Caja : public Base<T> {\n};", "Caja@"},
        {"template <> struct std::hash<Fila> { size_t operator()(const Fila&) const; };\nstruct Ventana::Impl { int x; };",
         ""},
        {"class Tf_x : public QDialog {\n    Q_OBJECT\n    struct Dentro { int a; };\n    enum Page { p0 };\n    using Fn = int;\n};",
         "Tf_x@"},
        {"void f() { struct Local { int a; }; }\ninline int g() { using T = int; return T(); }", ""},
        {"typedef void (*Cb)(int);\ntypedef std::vector<int> Cuentas;\nenum Libre : int { a };", "Cb@ Cuentas@ Libre@"},
        {"extern Tf_x* f_x;\nusing core::Session;\nusing namespace billing;\nQ_DECLARE_METATYPE(Fila)", ""},
        {"class Error : public std::runtime_error {\n    using runtime_error::runtime_error;\n};\nsize_t qHash(const Error& k, size_t seed = 0);",
         "Error@"},
        {"// struct Comentada {};\nconst char* t = \"struct EnTexto {};\";\n#define TIPO(x) struct x {};", ""},
    };
    // Compared as one string, as for the functions above. Nested and local types must be absent
    // from it, while the class around them appears.
    for (const Case& c : cases) {
        QStringList found;
        for (const OwnType& t : ownTypes(QString::fromUtf8(c.text)))
            found << t.name + QLatin1Char('@') + t.outerNamespace;
        EXPECT_EQ(found.join(QLatin1Char(' ')).toStdString(), c.expected) << c.text;
    }
}

// "file:line: name in outer:: (expected ...)", one line of a test's report.
QString misplaced(const QString& rel, int line, const QString& name, const QString& outer, const QStringList& allowed)
{
    // The first two calls fill %1 and %2; the last fills the other three in one step, so a "%" in
    // a name is not taken for a place marker. For a header directly in platform the end reads
    // "(expected platform::, errors::, text::)".
    return QStringLiteral("%1:%2: %3 in %4 (expected %5)")
        .arg(rel)
        .arg(line)
        .arg(name, outer.isEmpty() ? QStringLiteral("the global namespace") : outer + QLatin1String("::"),
             allowed.join(QLatin1String("::, ")) + QLatin1String("::"));
}

TEST(LayerNamespaces, EveryFreeFunctionOfAHeaderIsInItsLayersNamespace)
{
    const QString root = QStringLiteral(NUBRA_SOURCE_DIR "/src/");
    QStringList faults;
    int headers = 0;
    int functions = 0;
    for (QDirIterator it(root, {QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        // The root ends in a slash, so the rest starts with the layer's folder, as
        // allowedNamespaces needs it.
        const QString rel = path.mid(root.size());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        ++headers;
        const QStringList allowed = allowedNamespaces(rel);
        for (const FreeFunction& fn : freeFunctions(QString::fromUtf8(f.readAll()))) {
            // Counted before the exceptions are let through, so the floor below measures what the
            // scanner finds and not what is at fault.
            ++functions;
            if (staysWhereLookupFindsIt(fn.name) || allowed.contains(fn.outerNamespace)) continue;
            faults << misplaced(rel, fn.line, fn.name, fn.outerNamespace, allowed);
        }
    }
    // Without these floors a wrong folder or a scanner that finds nothing would leave the list of
    // faults empty and the test would pass.
    EXPECT_GT(headers, 200);
    EXPECT_GT(functions, 500);
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " free functions outside their layer's namespace:\n"
                                  << faults.join(QLatin1Char('\n')).toStdString();
}

// A screen class is a Tf_... class or one whose global instance the header declares.
bool isScreenClass(const QString& name, const QString& header)
{
    if (name.startsWith(QLatin1String("Tf_"))) return true;
    // Built anew for each name, which is part of the pattern. The "*" is required: a class counts
    // as a screen when its header declares an extern pointer to it.
    const QRegularExpression instance(QStringLiteral(R"(\bextern\s+%1\s*\*)").arg(QRegularExpression::escape(name)));
    return header.contains(instance);
}

TEST(LayerNamespaces, EveryOwnTypeOfAHeaderIsInItsLayersNamespace)
{
    const QString root = QStringLiteral(NUBRA_SOURCE_DIR "/src/");
    QStringList faults;
    int types = 0;
    int screens = 0;
    for (QDirIterator it(root, {QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        const QString rel = path.mid(root.size());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString text = QString::fromUtf8(f.readAll());
        const QStringList allowed = allowedNamespaces(rel);
        for (const OwnType& t : ownTypes(text)) {
            ++types;
            // The exception holds only in the global namespace. A screen class placed inside a
            // namespace is held to its layer's like any other type.
            if (t.outerNamespace.isEmpty() && isScreenClass(t.name, text)) {
                ++screens;
                continue;
            }
            if (allowed.contains(t.outerNamespace)) continue;
            faults << misplaced(rel, t.line, t.name, t.outerNamespace, allowed);
        }
    }
    // The second floor also watches the exception itself: if isScreenClass stopped recognizing
    // screens, their number would fall along with the faults rising.
    EXPECT_GT(types, 400);
    EXPECT_GT(screens, 100);
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " own types outside their layer's namespace:\n"
                                  << faults.join(QLatin1Char('\n')).toStdString();
}

} // namespace
