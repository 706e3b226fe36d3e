#include "core/sesion.h"
#include "platform/ui/locale.h"
#include <QLocale>

Sesion sesion;

QString fechaCorta(const QDate& d)
{
    return QLocale().toString(d, ui::shortDateFormat());
}
