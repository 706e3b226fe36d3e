#include "support/documents.h"

namespace testsupport {

QStringList documentLines(const report::Document& doc, const QStringList& items, QChar separator)
{
    QStringList out;
    const QStringList first = doc.texts(items.first());
    for (int i = 0; i < first.size(); ++i) {
        QStringList parts;
        for (const QString& it : items) parts << doc.texts(it).value(i);
        out << parts.join(separator);
    }
    return out;
}

} // namespace testsupport
