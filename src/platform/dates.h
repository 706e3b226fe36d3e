#pragma once
// The short date every screen, receipt and report shows.
#include <QDate>
#include <QString>

namespace platform {

// The short date format of the application's locale (ui::applyLocale) with the
// year written whole; for display only, never parsed back.
QString shortDate(const QDate& d);

} // namespace platform
