/*
 * Turns C++ sources into text that can be searched by pattern, and uses it to find the screen
 * files. splitSource is a one-pass scanner that puts blanks where comments, directives and literal
 * contents stood, so a pattern cannot match inside them. formFiles loads the sources through
 * programTexts and goes over them twice: first it collects file names and the screen classes that
 * headers declare, then it looks for .cpp files defining members of those classes. The second pass
 * needs the complete class list, so the two cannot be merged.
 */
#include "app/source_scan.h"
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

namespace testsupport::sources {

SourceParts splitSource(const QString& text)
{
    SourceParts out;
    out.code.reserve(text.size());
    int line = 1;
    // Stays true across leading spaces, so an indented # still opens a directive, while a # after
    // other code does not.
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
            // Steps back onto the line break that ended the directive; the main loop then counts
            // it and sets lineStart again. The comment branches step back for the same reason.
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
            // An unclosed comment runs to the end of the text.
            const int last = end < 0 ? int(text.size()) - 1 : end + 1;
            for (; i <= last; ++i) {
                if (text[i] == QLatin1Char('\n')) ++line;
                out.code += text[i] == QLatin1Char('\n') ? QLatin1Char('\n') : QLatin1Char(' ');
            }
            --i;
            continue;
        }
        // Character literals are scanned too, because the quote inside '"' would otherwise open a
        // string; only double-quoted ones are added to literals.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // A raw string can span lines, and it is reported at the line where it opens.
            const int startLine = line;
            QString literal;
            out.code += c;
            if (c == QLatin1Char('"') && i > 0 && text[i - 1] == QLatin1Char('R')) {
                // a raw string: R"delim( ... )delim"
                const int open = int(text.indexOf(QLatin1Char('('), i));
                // For R"x(a)x" the closing mark is )x" and the literal is a. A bare quote or
                // parenthesis inside therefore does not end the string.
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
                        // The pair is consumed together, so an escaped quote does not close the
                        // literal. The escape is not decoded: the character after the backslash is
                        // stored as it stands.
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

QMap<QString, QString> programTexts(const QString& root)
{
    QMap<QString, QString> out;
    for (QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        // Relies on root ending with "/"; without it the relative path would start with a slash
        // and the platform test below would not match.
        const QString rel = path.mid(root.size());
        if (rel.startsWith(QLatin1String("platform/"))) continue;
        QFile f(path);
        // A file that cannot be opened is left out without an error.
        if (f.open(QIODevice::ReadOnly)) out.insert(rel, QString::fromUtf8(f.readAll()));
    }
    return out;
}

QStringList formFiles(const QString& root)
{
    static const QRegularExpression byName(QStringLiteral(R"(^(frm|f_|fr_)[^/]*\.(cpp|h)$)"));
    // Applied to blanked code, line by line: "extern Tf_login* f_login;" yields Tf_login, and the
    // same text in a comment yields nothing.
    static const QRegularExpression instance(QStringLiteral(R"(^extern\s+(\w+)\s*\*\s*\w+\s*;)"),
                                             QRegularExpression::MultilineOption);
    const QMap<QString, QString> texts = programTexts(root);
    QSet<QString> out;
    QStringList classes;
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        if (QFileInfo(it.key()).fileName().contains(byName)) out.insert(it.key());
        if (!it.key().endsWith(QLatin1String(".h"))) continue;
        const QString code = splitSource(it.value()).code;
        bool holdsScreen = false;
        for (auto m = instance.globalMatch(code); m.hasNext();) {
            const QString cls = m.next().captured(1);
            // Asks for the class's definition in the same header. A forward declaration such as
            // "class QWidget;" reaches the semicolon before any colon or brace and does not match.
            if (code.contains(QRegularExpression(QStringLiteral(R"(\bclass\s+%1\b[^;{]*[:{])").arg(cls)))) {
                classes << cls;
                holdsScreen = true;
            }
        }
        if (holdsScreen) {
            out.insert(it.key());
            // Dropping two characters removes ".h", so core/frm_login.h leads to
            // core/frm_login.cpp, which is added only if it was read.
            const QString cpp = it.key().chopped(2) + QLatin1String(".cpp");
            if (texts.contains(cpp)) out.insert(cpp);
        }
    }
    // A member of a screen class defined at the start of a line.
    const QRegularExpression member(QStringLiteral(R"(^[^\s].*\b(%1)::~?\w+\s*\()").arg(classes.join(QLatin1Char('|'))),
                                    QRegularExpression::MultilineOption);
    // With no classes the alternation would be empty and the pattern would accept members of any
    // class, so the pass is skipped.
    if (!classes.isEmpty())
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            if (it.key().endsWith(QLatin1String(".cpp")) && splitSource(it.value()).code.contains(member))
                out.insert(it.key());
    // The set removes files found by more than one rule but has no fixed order, hence the sort.
    QStringList sorted(out.begin(), out.end());
    sorted.sort();
    return sorted;
}

} // namespace testsupport::sources
