#pragma once
// How the checks of the whole program read its sources as text: a source's
// code apart from its comments and literals, and which files of src/ are the
// screens.
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

namespace testsupport::sources {

// A source's code with comments, literals and preprocessor lines blanked (line
// breaks kept), and its string literals' contents in order, each with its line.
struct SourceParts {
    QString code;
    QList<QPair<int, QString>> literals;
};
SourceParts splitSource(const QString& text);

// Every source (.cpp, .h) under root, src/, outside the platform, by its path
// relative to root (which ends with "/").
QMap<QString, QString> programTexts(const QString& root);

// The files of the screen and report units under root, src/ (paths relative
// to it, sorted): the units named frm*, f_*, fr_*, every unit whose header
// declares the global instance of a class of its own (extern Tf_x* f_x;), and
// the other files that define members of such a class. The platform is left out.
QStringList formFiles(const QString& root);

} // namespace testsupport::sources
