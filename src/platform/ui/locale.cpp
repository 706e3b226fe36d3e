/*
 * Sets the default QLocale, installs the qtbase translations that go with it, and derives date
 * formats with a four-digit year. For Spanish, the loaded translator is wrapped in one that
 * rewords some of its answers. One function-local static holds the installed translator between
 * calls, and shortDateFormat reads the default locale, so its result follows the last applyLocale.
 */
#include "platform/ui/locale.h"
#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTranslator>
#include <memory>

namespace ui {

namespace {

// Qt's translations in the words of a Mexican office: Qt's Spanish is Spain's
// ("fichero"), and the type names of its file lists are left in English.
class OfficeSpanish : public QTranslator {
public:
    explicit OfficeSpanish(std::unique_ptr<QTranslator> qt) : qt_(std::move(qt)) { }

    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override
    {
        static const QHash<QByteArray, QString> types = {
            {"Folder", QStringLiteral("Carpeta")},     {"File Folder", QStringLiteral("Carpeta")},
            {"Drive", QStringLiteral("Unidad")},       {"File", QStringLiteral("Archivo")},
            {"%1 File", QStringLiteral("Archivo %1")}, {"Shortcut", QStringLiteral("Acceso directo")},
            {"Alias", QStringLiteral("Alias")},        {"Unknown", QStringLiteral("Desconocido")},
        };
        const QByteArray ctx(context);
        if (ctx == "QAbstractFileIconProvider" || ctx == "QFileDialog" || ctx == "QFileSystemModel")
            if (const auto t = types.find(QByteArray(source)); t != types.end()) return *t;
        // A text unknown to qt_ comes back null, has no match and is returned still null, which
        // tells Qt to look further or show the source text.
        QString t = qt_->translate(context, source, disambiguation, n);
        static const QRegularExpression dataFile(QStringLiteral("\\b([Ff])icher(o|os)\\b"));
        QRegularExpressionMatchIterator it = dataFile.globalMatch(t);
        if (!it.hasNext()) return t;
        QString out;
        qsizetype at = 0;
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            out += t.mid(at, m.capturedStart() - at);
            // Group 1 keeps the capital and group 2 the ending: "Ficheros" gives "F" and "os", so
            // "Archiv" + "os".
            out += (m.captured(1) == u"F" ? QStringLiteral("Archiv") : QStringLiteral("archiv")) + m.captured(2);
            at = m.capturedEnd();
        }
        return out + t.mid(at);
    }
    // The base class looks at data it loaded itself, and here that data sits in qt_; reported as
    // empty, the translator would be installed without Qt announcing a language change.
    bool isEmpty() const override { return false; }

private:
    std::unique_ptr<QTranslator> qt_;
};

} // namespace

bool applyLocale(const QString& name)
{
    const QLocale locale(name);
    QLocale::setDefault(locale);

    static std::unique_ptr<QTranslator> installed;
    // Removed before it is destroyed and before the load, so a failed load leaves no translator
    // from the earlier language.
    if (installed) QCoreApplication::removeTranslator(installed.get());
    installed.reset();

    auto t = std::make_unique<QTranslator>();
    if (!t->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    if (locale.language() == QLocale::Spanish)
        installed = std::make_unique<OfficeSpanish>(std::move(t));
    else
        installed = std::move(t);
    QCoreApplication::installTranslator(installed.get());
    return true;
}

QString wholeYear(QString format)
{
    // The lookarounds match exactly two y's: "dd/MM/yy" becomes "dd/MM/yyyy", while "yyyy" stays
    // as it is.
    static const QRegularExpression twoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
    return format.replace(twoDigitYear, QStringLiteral("yyyy"));
}

QString shortDateFormat() { return wholeYear(QLocale().dateFormat(QLocale::ShortFormat)); }

} // namespace ui
