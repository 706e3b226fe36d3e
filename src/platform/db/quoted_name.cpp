#include "platform/db/quoted_name.h"
#include "platform/errors.h"

namespace db {

bool isDatabaseName(const QString& name)
{
    // The server's own limits on a database name; anything else it takes once quoted.
    return !name.isEmpty() && name.size() <= 64 && !name.contains(QChar(u'\0')) && !name.endsWith(u' ');
}

QString quotedName(const QString& name)
{
    if (!isDatabaseName(name))
        throw errors::Refused<std::invalid_argument>(
            QStringLiteral("El nombre de la base de datos \"%1\" no es válido.").arg(name));
    return QLatin1Char('`') + QString(name).replace(QLatin1Char('`'), QStringLiteral("``")) + QLatin1Char('`');
}

} // namespace db
