#include "platform/db/column_widths.h"
#include "platform/db/query.h"
#include "platform/ui/input_rules.h"
#include "support/test_server.h"
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QValidator>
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

// What text and number columns hold: a TEXT's bytes, the whole digits that
// always fit an integer or a DECIMAL; each asked of its own kind only.
TEST(ColumnWidths, TextBytesAndWholeDigitsComeFromTheSchema)
{
    struct Case {
        const char* table;
        const char* column;
        int bytes, digits;
        bool decimal;
    };
    const Case cases[] = {
        {"alumnos", "observaciones", 65535, 0, false},                  // TEXT
        {"alumnos", "matricula", 0, 9, false},                          // INT: 2147483647 takes no ten 9s
        {"movimientos_edocuenta", "ec_abono", 0, 10, true},             // DECIMAL(12,2)
        {"relacion_nivel_cuotas_concepto", "porc_recargo", 0, 9, true}, // DECIMAL(18,9)
        {"alumnos", "apellidop", 0, 0, false},                          // VARCHAR: neither
        {"alumnos", "no_such_column", 0, 0, false},
    };
    for (const auto& c : cases) {
        const QString t = QString::fromUtf8(c.table), n = QString::fromUtf8(c.column);
        EXPECT_EQ(db::textColumnBytes(t, n), c.bytes) << c.table << "." << c.column;
        EXPECT_EQ(db::wholeDigits(t, n), c.digits) << c.table << "." << c.column;
        EXPECT_EQ(db::isDecimalColumn(t, n), c.decimal) << c.table << "." << c.column;
    }
    EXPECT_EQ(db::columnWidth(QStringLiteral("alumnos"), QStringLiteral("observaciones")), 0);
}

// A memo keeps what its column holds, typed or pasted: a VARCHAR's characters,
// a TEXT's bytes, cut between whole characters.
TEST(ColumnWidths, FitColumnCutsAMemoAtWhatItsColumnHolds)
{
    struct Case {
        const char* table;
        const char* column;
        QString pasted;
        int chars;
    };
    const Case cases[] = {
        {"cancela_recibo", "observaciones", QString(501, QLatin1Char('x')), 500},
        {"cancela_recibo", "observaciones", QString(500, QChar(0x00D1)), 500}, // Ñ: characters, not bytes
        {"alumnos", "observaciones", QString(70000, QLatin1Char('x')), 65535},
        {"alumnos", "observaciones", QString(40000, QChar(0x00D1)), 32767}, // two bytes each: no half one
        {"alumnos", "observaciones", QStringLiteral("xx") + QString(40000, QChar(0x00D1)), 32768},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column + " " + std::to_string(c.pasted.size()));
        QPlainTextEdit memo;
        const int limit = ui::fitColumn(&memo, QString::fromUtf8(c.table), QString::fromUtf8(c.column));
        EXPECT_EQ(memo.property(ui::kLimitProperty).toInt(), limit);
        memo.setPlainText(c.pasted);
        const QString kept = memo.toPlainText();
        EXPECT_EQ(kept.size(), c.chars);
        EXPECT_TRUE(c.pasted.startsWith(kept));
    }
}

// A number edit takes no more whole digits than its column holds.
TEST(ColumnWidths, FitNumberTakesTheWholeDigitsOfItsColumn)
{
    struct Case {
        const char* column;
        ui::Decimals decimals;
        const char* text;
        bool taken;
    };
    const auto takes = [](const QLineEdit& e, QString t) {
        int pos = 0;
        return t.size() <= e.maxLength()
               && (!e.validator() || e.validator()->validate(t, pos) == QValidator::Acceptable);
    };
    const Case cases[] = {
        {"ec_abono", ui::Decimals::AsColumn, "9999999999.99", true},
        {"ec_abono", ui::Decimals::AsColumn, "99999999999", false},
        {"ec_abono", ui::Decimals::Signed, "-9999999999.99", true},
        {"ec_abono", ui::Decimals::Signed, "-99999999999", false},
        {"ec_abono", ui::Decimals::WholeOnly, "9999999999", true},
        {"ec_abono", ui::Decimals::WholeOnly, "99999999999", false},
        {"ec_matricula", ui::Decimals::AsColumn, "999999999", true},
        {"ec_matricula", ui::Decimals::AsColumn, "9999999999", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.text);
        QLineEdit e;
        ASSERT_GT(ui::fitNumber(&e, QStringLiteral("movimientos_edocuenta"), QString::fromUtf8(c.column), c.decimals),
                  0);
        EXPECT_EQ(e.property(ui::kNumberColumnProperty).toString(),
                  QStringLiteral("movimientos_edocuenta.") + QString::fromUtf8(c.column));
        EXPECT_EQ(takes(e, QString::fromUtf8(c.text)), c.taken);
    }
    // An integer edit's own narrower length stays.
    QLineEdit hours;
    hours.setMaxLength(2);
    ui::fitNumber(&hours, QStringLiteral("empleados"), QStringLiteral("horas_contratadas"));
    EXPECT_EQ(hours.maxLength(), 2);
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
