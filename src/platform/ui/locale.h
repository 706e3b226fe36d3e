#pragma once
// The application's language: one locale applied over the machine's own (dates,
// numbers of the standard widgets) and Qt's translations of its standard texts
// (button captions, the print dialog, the preview).
#include <QString>

namespace ui {

// Default of the "locale" setting.
inline constexpr const char* kDefaultLocale = "es_MX";

// Makes `name` the default locale and installs Qt's translations for its
// language, replacing those of an earlier call. Returns false when Qt has no
// translation for it (the locale still applies).
bool applyLocale(const QString& name);

// The date format every screen, receipt and report shows: the locale's short
// format (its order and separators) with the year written whole, "16/12/2026".
QString shortDateFormat();

// `format` with a two-digit year ("yy") written whole ("yyyy").
QString wholeYear(QString format);

} // namespace ui
