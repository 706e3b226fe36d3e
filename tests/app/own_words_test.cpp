// The sources, tests, scripts, schema and README speak of the program's own
// behaviour: no line points at an outside document ("as spe-cified", a
// numbered section of one) in place of saying what the program does.
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The letters in brackets keep these patterns from matching this file itself.
const QRegularExpression kOutsideReference(QStringLiteral("\\bPar[t]s? \\d+\\.\\d+" // a numbered section
                                                          "|\\b[Tt]he Par[t]s?\\b"  // such a section by name
                                                          "|\\b[Ss]pe[c]ifi(ed|cations?)\\b"
                                                          "|\\b[Ss]pe[c]s?\\b"));

QStringList foreignLines(const QString& path, const QString& name)
{
    QStringList out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return out;
    const QByteArray bytes = f.readAll();
    if (bytes.contains('\0')) return out; // binary data
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains(kOutsideReference))
            out << QStringLiteral("%1:%2: %3").arg(name).arg(i + 1).arg(lines[i].trimmed());
    return out;
}

TEST(OwnWords, NoLineSpeaksOfAnOutsideDocument)
{
    const QString root = QStringLiteral(NUBRA_SOURCE_DIR);
    QStringList foreign;
    for (const char* dataFile : {"README.md", "CMakeLists.txt"})
        foreign << foreignLines(root + QLatin1Char('/') + QLatin1String(dataFile), QLatin1String(dataFile));
    int seen = 0;
    for (const char* folder : {"src", "tests", "bench", "scripts", "schema", "cmake", ".ci"}) {
        QDirIterator it(root + QLatin1Char('/') + QLatin1String(folder), QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            foreign << foreignLines(path, path.mid(root.size() + 1));
            ++seen;
        }
    }
    EXPECT_GT(seen, 100);
    EXPECT_TRUE(foreign.isEmpty()) << foreign.join(QLatin1Char('\n')).toStdString();
}

} // namespace
