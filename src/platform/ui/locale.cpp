#include "platform/ui/locale.h"
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTranslator>
#include <memory>

namespace ui {

bool applyLocale(const QString& name)
{
    const QLocale locale(name);
    QLocale::setDefault(locale);

    static std::unique_ptr<QTranslator> installed;
    if (installed) QCoreApplication::removeTranslator(installed.get());
    installed.reset();

    auto t = std::make_unique<QTranslator>();
    if (!t->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(t.get());
    installed = std::move(t);
    return true;
}

QString wholeYear(QString format)
{
    static const QRegularExpression twoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
    return format.replace(twoDigitYear, QStringLiteral("yyyy"));
}

QString shortDateFormat() { return wholeYear(QLocale().dateFormat(QLocale::ShortFormat)); }

} // namespace ui
