/*
 * Runs a short Python script that prints the workbook as one JSON object, then turns that object
 * into the returned struct. The child process must end before its output is parsed.
 */
#include "support/xls_reader.h"
#include "support/peers.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

namespace testsupport {

XlsContents readXls(const QString& path)
{
    const QString script =
        QStringLiteral("import sys, json, xlrd\n"
                       "b = xlrd.open_workbook(sys.argv[1])\n"
                       "s = b.sheet_by_index(0)\n"
                       "print(json.dumps({'biff': b.biff_version, 'sheets': b.nsheets,"
                       " 'rows': [[s.cell_value(r, c) for c in range(s.ncols)] for r in range(s.nrows)]}))\n");
    QProcess p;
    p.start(python3(), {QStringLiteral("-c"), script, path});
    // EXPECT, as ASSERT cannot be used in a function returning a value. After a failure with no
    // output, the result has zero counts and no rows.
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    XlsContents x;
    x.biff = o.value(QStringLiteral("biff")).toInt();
    x.sheets = o.value(QStringLiteral("sheets")).toInt();
    for (const QJsonValue& r : o.value(QStringLiteral("rows")).toArray()) {
        QStringList l;
        // toString gives text for JSON strings only; a numeric cell becomes an empty entry, so
        // later columns keep their positions.
        for (const QJsonValue& c : r.toArray()) l << c.toString();
        x.rows.push_back(l);
    }
    return x;
}

} // namespace testsupport
