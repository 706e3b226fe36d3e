/*
 * Builds one address line from a customer's row; the blanks between parts are fixed, so with both
 * numbers empty three blanks stand between calle and colonia.
 */
#include "reports/fiscal_address.h"

namespace reports {

QString fiscalAddress(const report::Row& row)
{
    const QString ext = row.field(QStringLiteral("num_ext")).str();
    const QString in = row.field(QStringLiteral("num_int")).str();
    const QString exterior = ext.isEmpty() ? QString() : QStringLiteral("# EXT. ") + ext;
    const QString interior = in.isEmpty() ? QString() : QStringLiteral(" # INT. ") + in;
    return row.field(QStringLiteral("calle")).str() + u' ' + exterior + u' ' + interior + u' '
           + row.field(QStringLiteral("colonia")).str();
}

} // namespace reports
