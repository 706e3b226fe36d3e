// The BIFF8 writer, read back by python3-xlrd.
#include "platform/sheet/xls_writer.h"
#include "support/xls_reader.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using testsupport::readXls;

// Writes a small sheet, reads it back with readXls and compares the two cell by cell. Empty cells
// at the start, middle and end of a row must keep their places, and digits such as "7" must come
// back as the same text.
TEST(XlsWriter, TextCellsReadBackAsWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Referencia alumnos .xls"));
    const std::vector<QStringList> rows = {
        {"", "Matricula", "Nombre", "Colegiatura/Comedor", "Libros", "Uniformes"},
        {"", "7", "JOSÉ NUÑEZ ÁVILA", "TST00077", "", "TST0007U7"},
        {"", "8", "Ñandú ü €", "TST00088", "TST0008L8", ""},
    };
    sheet::writeXls(path, rows);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(bytes.left(8), QByteArray::fromHex("D0CF11E0A1B11AE1"));
    // The compound file that holds a BIFF8 workbook is made of 512-byte sectors, so a size with a
    // remainder means a truncated or unpadded file.
    EXPECT_EQ(bytes.size() % 512, 0);
    const testsupport::XlsContents x = readXls(path);
    EXPECT_EQ(x.biff, 80);
    EXPECT_EQ(x.sheets, 1);
    EXPECT_EQ(x.rows, rows);

    // A second export replaces the file.
    sheet::writeXls(path, {{"solo"}});
    EXPECT_EQ(readXls(path).rows, (std::vector<QStringList>{{"solo"}}));
}

TEST(XlsWriter, ManyRowsCrossTheRecordLimit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grande.xls"));
    std::vector<QStringList> rows;
    // The index makes each name and code distinct, for example 7 gives "TST000007", so the writer
    // cannot shrink the data by storing repeated strings once.
    for (int i = 0; i < 2000; ++i)
        rows.push_back({QString(), QString::number(i), QStringLiteral("ALUMNO NÚMERO %1 CON UN NOMBRE LARGO").arg(i),
                        QStringLiteral("TST%1").arg(i, 6, 10, QLatin1Char('0'))});
    rows.push_back({QString(500, QChar(0x00F1))}); // one string split over two records
    sheet::writeXls(path, rows);
    // 8224 bytes is the most data one BIFF8 record holds; a file above 32,896 bytes cannot have
    // fitted its content in a few records.
    EXPECT_GT(QFile(path).size(), 4 * 8224);
    const testsupport::XlsContents x = readXls(path);
    EXPECT_EQ(x.biff, 80);
    std::vector<QStringList> expected = rows;
    // The reader returns rows as wide as the widest one, so the last row, written with one cell,
    // is expected with three empty cells after it.
    for (QStringList& r : expected)
        while (r.size() < 4) r << QString();
    EXPECT_EQ(x.rows, expected);
}

// A cell holds at most 32,767 characters: a longer one refuses the export
// with a message and writes nothing (the old file stays as it was).
TEST(XlsWriter, ACellOverItsLimitIsRefusedAndNothingIsWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Referencia alumnos .xls"));
    sheet::writeXls(path, {{"anterior"}});
    const auto content = [&] {
        QFile f(path);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this lambda
        // returns the bytes.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    };
    const QByteArray before = content();
    struct Case {
        const char* name;
        qsizetype size;
        bool ok;
    };
    const Case cases[] = {
        {"at the limit", 32767, true},
        {"one over", 32768, false},
        {"70,000", 70000, false},
    };
    for (const auto& c : cases) {
        const QString cell(c.size, QLatin1Char('x'));
        // The long cell sits in the second row, third column, which the message below counts from
        // one as "fila 2, columna 3".
        const std::vector<QStringList> rows = {{"", "Matricula"}, {"", "7", cell}};
        if (c.ok) {
            // Only builds the bytes in memory, so the file at path keeps its old content for the
            // cases that follow.
            EXPECT_NO_THROW(sheet::xlsBytes(rows)) << c.name;
            continue;
        }
        try {
            sheet::writeXls(path, rows);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const sheet::Error& e) {
            EXPECT_EQ(
                QString::fromStdString(e.what()),
                QStringLiteral("La celda de la fila 2, columna 3 tiene %1 caracteres; una celda de la hoja admite a lo "
                               "más 32,767. No se escribió el archivo.")
                    .arg(c.size))
                << c.name;
        }
        EXPECT_EQ(content(), before) << c.name;
    }
    // At the limit the cell reads back whole.
    const QString longText(32767, QChar(0x00F1));
    sheet::writeXls(path, {{longText}});
    EXPECT_EQ(readXls(path).rows, (std::vector<QStringList>{{longText}}));
}

TEST(XlsWriter, AnUnwritableTargetErrorsAndLeavesNoFile)
{
    QTemporaryDir dir;
    // A folder of that name: modes do not stop root.
    const QString path = dir.filePath(QStringLiteral("ocupado.xls"));
    ASSERT_TRUE(QDir().mkdir(path));
    try {
        sheet::writeXls(path, {{"a"}});
        FAIL() << "no error";
    } catch (const sheet::Error& e) {
        EXPECT_TRUE(QString::fromStdString(e.what()).contains(path)) << e.what();
    }
    // Lists files but not folders, so the blocking folder does not count, while a leftover
    // temporary file would show up even if hidden.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_TRUE(QFileInfo(path).isDir());
}

} // namespace
