#pragma once
// Grade averages in exact hundredths: grades are texts such as "8.50 " (a
// blank may follow, "." decimals); an empty or unreadable text counts 0.
#include <QString>
#include <QtGlobal>

namespace reports::averages {

qint64 hundredths(const QString& content);
// sum / n rounded half away from zero; 0 when n is 0.
qint64 media(qint64 sum, qint64 n);
// "7.69", "8.50", "-0.50".
QString twoDecimals(qint64 c);
// The shortest plain decimal form: "7.69", "8.5", "9".
QString shortFormat(qint64 c);

} // namespace reports::averages
