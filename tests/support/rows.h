#pragma once
// Query results as texts, so that a test compares whole rows in one
// expectation.
#include "platform/db/connection.h"
#include <QString>
#include <QStringList>

namespace testsupport {

// Each row of the select with its columns joined by `separator`, a NULL
// written as `nullAs`.
QStringList queryRows(db::Connection& c, const QString& select, QChar separator = QLatin1Char('|'),
                      const QString& nullAs = QString());

// The first column of the first row; `none` when there is no row.
QString queryValue(db::Connection& c, const QString& select, const QString& none = QStringLiteral("<none>"));

// The rows the server's handlers read on `c`'s session so far (every
// Handler_read_ counter).
qint64 handlerReads(db::Connection& c);

} // namespace testsupport
