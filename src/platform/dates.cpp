/*
 * Turns a date into display text through the default QLocale.
 */
#include "platform/dates.h"
#include "platform/ui/locale.h"
#include <QLocale>

namespace platform {

QString shortDate(const QDate& d) { return QLocale().toString(d, ui::shortDateFormat()); }

} // namespace platform
