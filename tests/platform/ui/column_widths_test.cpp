#include "platform/db/column_widths.h"
#include "platform/db/query.h"
#include "platform/ui/input_rules.h"
#include "support/test_server.h"
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using testsupport::TestServer;

// The table holds what the schema files say, for columns of several databases.
TEST(ColumnWidths, ComeFromTheSchema)
{
    struct Case {
        const char* table;
        const char* column;
        int width;
    };
    const Case cases[] = {
        {"alumnos", "apellidop", 60},     {"ALUMNOS", "ApellidoP", 60},       // names compare case-insensitively
        {"alumnos", "nombres", 100},      {"alumnos", "fecha_nacimiento", 0}, // not a text column
        {"alumnos", "no_such_column", 0}, {"no_such_table", "apellidop", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(db::columnWidth(QString::fromUtf8(c.table), QString::fromUtf8(c.column)), c.width)
            << c.table << "." << c.column;
}

// Every VARCHAR of every CREATE TABLE in the schema files is in the table,
// with its declared width or narrower (a column declared twice).
TEST(ColumnWidths, CoverEveryVarcharOfTheSchema)
{
    const QDir dir(QStringLiteral(NUBRA_SOURCE_DIR "/schema"));
    const QRegularExpression table(QStringLiteral("CREATE\\s+TABLE\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?`?(\\w+)`?"),
                                   QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression column(QStringLiteral("^\\s*`?(\\w+)`?\\s+VARCHAR\\((\\d+)\\)"),
                                    QRegularExpression::CaseInsensitiveOption);
    int seen = 0;
    for (const QString& name : dir.entryList({QStringLiteral("*.sql")})) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QString current;
        for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
            if (const auto m = table.match(line); m.hasMatch())
                current = m.captured(1);
            else if (line.trimmed().startsWith(QLatin1Char(')')))
                current.clear();
            else if (const auto c = column.match(line); c.hasMatch() && !current.isEmpty()) {
                const int w = db::columnWidth(current, c.captured(1));
                EXPECT_GT(w, 0) << qPrintable(name) << ": " << qPrintable(current) << "." << qPrintable(c.captured(1));
                EXPECT_LE(w, c.captured(2).toInt()) << qPrintable(current) << "." << qPrintable(c.captured(1));
                ++seen;
            }
        }
    }
    EXPECT_GT(seen, 200);
}

TEST(ColumnWidths, FitColumnLimitsTheEdit)
{
    QLineEdit e;
    EXPECT_EQ(ui::fitColumn(&e, QStringLiteral("alumnos"), QStringLiteral("apellidop")), 60);
    e.setText(QString(500, QLatin1Char('x')));
    EXPECT_EQ(e.text().size(), 60);
    QLineEdit other;
    const int before = other.maxLength();
    EXPECT_EQ(ui::fitColumn(&other, QStringLiteral("alumnos"), QStringLiteral("nada")), 0);
    EXPECT_EQ(other.maxLength(), before);
}

// A value that still reaches the server too long comes back in Spanish,
// naming the column, with the server's code kept.
TEST(ColumnWidths, TooLongForTheColumnIsReportedInSpanish)
{
    auto& s = TestServer::instance();
    if (!s.running()) s.start();
    db::Connection c(QStringLiteral("school"), db::OnLostConnection::Rerun);
    c.setParams(s.params(QStringLiteral("aulario_TST")));
    db::Query q(c);
    q.sql(QStringLiteral("INSERT INTO alumnos (apellidop) VALUES (:a)")).param(":a", QString(500, QLatin1Char('x')));
    try {
        q.exec();
        FAIL() << "the server took 500 characters into a VARCHAR(60)";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.code(), 1406);
        EXPECT_EQ(
            e.message(),
            QStringLiteral("El texto capturado para \"apellidop\" es más largo de lo que admite la base de datos."));
        EXPECT_STREQ(e.what(), e.message().toStdString().c_str());
    }
}
