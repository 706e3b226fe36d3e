#include "platform/dates.h"
#include "platform/ui/locale.h"
#include <QLocale>

QString fechaCorta(const QDate& d)
{
    return QLocale().toString(d, ui::shortDateFormat());
}
