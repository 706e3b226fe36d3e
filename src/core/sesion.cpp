#include "core/sesion.h"
#include <QLocale>

Sesion sesion;

QString fechaCorta(const QDate& d)
{
    return QLocale().toString(d, QLocale::ShortFormat);
}
