/*
 * Checks the bank statement readers by feeding them bytes and comparing the rows, errors and
 * import keys that come back. Fixed-width input is mostly built from LineFields through con() and
 * textLine() and read by readFixedWidthStatement(), where one bad line refuses the whole file.
 * Delimited input is a heading plus records for readDelimitedStatement(), where a bad record stays
 * as a row and rowError() tells what is wrong with it. PiecesDevice serves the same bytes in
 * chosen pieces, so that withKeys() can compare a split read with a whole one. Messages, line
 * numbers and fingerprints are spelled out, so a change in wording, counting or text cleaning
 * fails here.
 */
#include "bank/delimited_statement.h"
#include "bank/fixed_width_statement.h"
#include "golden.h"
#include <QIODevice>
#include <cstring>
#include <gtest/gtest.h>

namespace {

using namespace bank;
using banktest::expectGolden;
using banktest::readData;

// The order and format of these fields are part of the golden file, so moving one breaks that
// comparison. Of the import key only the text after the first "-" is printed: a key ending in "-2"
// shows as "2", which leaves the long fingerprint out but still checks how identical lines are
// numbered.
QString render(const std::vector<StatementLine>& lines)
{
    QString out;
    for (const StatementLine& l : lines)
        out += QStringList{QString::number(l.fileLine),
                           l.cuenta,
                           l.fecha.toString(Qt::ISODate),
                           l.hora,
                           l.sucursal,
                           l.codigo,
                           l.descripcion,
                           l.cargo.plain(),
                           l.abono.plain(),
                           l.saldo.plain(),
                           l.referencia,
                           l.concepto,
                           l.clave().section(QLatin1Char('-'), 1)}
                   .join(QLatin1Char('|'))
               + QLatin1Char('\n');
    return out;
}

// Prints the texts a row holds, not parsed amounts, so a field that is no number still shows as it
// was read. The error message comes last and is empty for a good row. Keys are not printed here;
// withKeys() adds them where a test needs them.
QString render(const DelimitedStatementResult& e)
{
    QString out = QStringLiteral("cuenta=") + e.cuenta + QLatin1Char('\n');
    for (const DelimitedRow& f : e.rows) {
        // Worked out from the row's present texts, so a bad row can be printed beside good ones
        // without stopping the loop.
        const auto err = rowError(f);
        out += QStringList{QString::number(f.fileLine),
                           f.fecha(),
                           f.codigo(),
                           f.descripcion(),
                           f.referencia(),
                           f.concepto(),
                           f.cargo(),
                           f.abono(),
                           f.saldo(),
                           err ? errorMessage(*err) : QString()}
                   .join(QLatin1Char('|'))
               + QLatin1Char('\n');
    }
    return out;
}

// A first-bank line from its fields, each at its width.
struct LineFields {
    // Day, month, year in eight digits: this one reads back as 5 March 2026.
    QString date = QStringLiteral("05032026");
    QString time = QStringLiteral("0915");
    // Only "-" makes the amount a charge; the cases below show that another character, even "X",
    // makes it a deposit.
    QChar sign = QLatin1Char('+');
    // Fourteen digits with the last two as cents and no decimal point: 00000000150000 is 1500.00.
    QString amountValue = QStringLiteral("00000000150000");
    // Same form as the amount: 00000001250000 is 12500.00.
    QString balance = QStringLiteral("00000001250000");
    QString conceptCode = QStringLiteral("TST1");
    // The leading DEPO also comes back as the line's codigo, while the whole text comes back as
    // its descripcion.
    QString description = QStringLiteral("DEPO DEPOSITO");
};
// Padded to `n` characters (a character outside the basic plane is one).
QString colWidth(const QString& s, int n) { return s.leftJustified(n + int(s.size() - characters(s))); }
// Gives one line without a line break, so that callers choose the ending or cut the line short.
// Called with no argument it is a valid deposit of 1500.00.
QString textLine(const LineFields& c = {})
{
    // The widths in order are account 16, date 8, time 4, branch 4, description 36, blanks 4, sign
    // 1, amount 14, balance 14 and reference 8, which add up to 109 before the concept. A replaced
    // field must keep its width: padding does not cut a longer text, and each later field would
    // shift.
    return QStringLiteral("65501234567").leftJustified(16) + c.date + c.time + QStringLiteral("0123")
           + colWidth(c.description, 36) + QStringLiteral("    ") + c.sign + c.amountValue + c.balance
           + QStringLiteral("00004521") + c.conceptCode;
}
// Starts from the valid defaults and lets `f` spoil or change what a case is about, so the rest of
// the line cannot be the cause of a refusal. The parameter is a plain function pointer, so only
// lambdas without captures can be passed.
LineFields con(void (*f)(LineFields&))
{
    LineFields c;
    f(c);
    return c;
}

TEST(FixedWidthStatement, SampleFilesInBothEncodingsGiveTheSameLines)
{
    const auto cp = readFixedWidthStatement(readData(QStringLiteral("santander.txt")), text::Encoding::Windows1252);
    // The message after << is evaluated only when the assertion fails, so the error is
    // dereferenced only when there is one.
    ASSERT_FALSE(cp.error.has_value()) << errorMessage(*cp.error).toStdString();
    expectGolden(QStringLiteral("santander.golden"), render(cp.lines));
    // UTF-8 with a byte-order mark: "Ñ" is one position as in Windows-1252, so
    // every field after it lands where it does there.
    const auto u8 =
        readFixedWidthStatement(readData(QStringLiteral("santander_utf8bom.txt")), text::Encoding::Windows1252);
    ASSERT_FALSE(u8.error.has_value());
    // The second file is read with the same Windows-1252 argument as the first: its byte-order
    // mark has to win over the encoding passed in, or "Ñ" would be read as two characters and move
    // the fields behind it.
    EXPECT_EQ(render(u8.lines), render(cp.lines));
}

TEST(FixedWidthStatement, FieldsOfOneLine)
{
    // The last two members have defaults, so a case lists them only when its description or its
    // encoding differs from the usual one.
    struct Case {
        const char* name;
        QString line;
        const char* debit;
        const char* credit;
        const char* balance;
        const char* description = "DEPO DEPOSITO";
        bool utf8 = false;
    };
    // An amount made up wholly of blanks counts as zero, unlike one with blanks beside digits,
    // which another test expects to be refused. The largest amount is fourteen nines,
    // 999999999999.99 once the last two digits are taken as cents.
    const Case cases[] = {
        {"deposit", textLine(), "0.00", "1500.00", "12500.00"},
        // U+1D11E takes two UTF-16 units: the fields after it must not shift.
        {"character outside the basic plane in a UTF-8 file",
         textLine(con([](LineFields& c) { c.description = QStringLiteral("DEPO DEP\u00D3SITO \U0001D11E"); })), "0.00",
         "1500.00", "12500.00", "DEPO DEP\u00D3SITO \U0001D11E", true},
        {"minus sign is a charge", textLine(con([](LineFields& c) { c.sign = QLatin1Char('-'); })), "1500.00", "0.00",
         "12500.00"},
        {"other sign is a deposit", textLine(con([](LineFields& c) { c.sign = QLatin1Char('X'); })), "0.00", "1500.00",
         "12500.00"},
        {"blank amount reads zero", textLine(con([](LineFields& c) { c.amountValue = QString(14, QLatin1Char(' ')); })),
         "0.00", "0.00", "12500.00"},
        {"largest amount", textLine(con([](LineFields& c) { c.amountValue = QStringLiteral("99999999999999"); })),
         "0.00", "999999999999.99", "12500.00"},
    };
    for (const auto& c : cases) {
        const QString content = c.line + QStringLiteral("\r\n");
        // The byte-order mark is what marks the UTF-8 case, since the encoding argument below
        // stays Windows-1252. The other cases hold only ASCII characters, so their Latin-1 bytes
        // are the same in Windows-1252.
        const QByteArray bytes = c.utf8 ? QByteArray("\xEF\xBB\xBF") + content.toUtf8() : content.toLatin1();
        const auto r = readFixedWidthStatement(bytes, text::Encoding::Windows1252);
        ASSERT_FALSE(r.error.has_value()) << c.name << ": " << errorMessage(*r.error).toStdString();
        // Stops before r.lines[0] is used, because indexing an empty vector is undefined.
        ASSERT_EQ(r.lines.size(), 1u) << c.name;
        const StatementLine& l = r.lines[0];
        // Expected without the padding: the blanks that colWidth() put behind the text are trimmed
        // by the reader.
        EXPECT_EQ(l.descripcion, QString::fromUtf8(c.description)) << c.name;
        EXPECT_EQ(l.referencia, QStringLiteral("00004521")) << c.name;
        EXPECT_EQ(l.concepto, QStringLiteral("TST1")) << c.name;
        EXPECT_EQ(l.cargo.plain(), QLatin1String(c.debit)) << c.name;
        EXPECT_EQ(l.abono.plain(), QLatin1String(c.credit)) << c.name;
        EXPECT_EQ(l.saldo.plain(), QLatin1String(c.balance)) << c.name;
        EXPECT_EQ(l.fecha, QDate(2026, 3, 5)) << c.name;
        EXPECT_EQ(l.hora, QStringLiteral("09:15")) << c.name;
        EXPECT_EQ(l.codigo, QStringLiteral("DEPO")) << c.name;
    }
    // 109 characters: the concept is empty, the line is a record.
    const QString shortLine = textLine(con([](LineFields& c) { c.conceptCode.clear(); }));
    // Guards the test's own input: if a width in textLine() changed, the line would no longer sit
    // on the lower limit and the checks below would prove something else.
    ASSERT_EQ(shortLine.size(), 109);
    const auto r = readFixedWidthStatement(shortLine.toLatin1(), text::Encoding::Windows1252);
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0].referencia, QStringLiteral("00004521"));
    EXPECT_TRUE(r.lines[0].concepto.isEmpty());
}

// Refusal is all or nothing: even with good lines before the bad one, no line may be returned, and
// the error has to carry the number of the bad line, counted from 1.
TEST(FixedWidthStatement, RefusedFileNamesTheLine)
{
    const QString ok = textLine() + QStringLiteral("\r\n");
    struct Case {
        const char* name;
        QByteArray bytes;
        int line;
        const char* reason;
    };
    // Each case spoils one thing and puts it on a known line. The length limits are tried from
    // both sides: 100 characters is below 109, and a concept of 45 gives 109 + 45 = 154, one over
    // 153. A 0x1A with more data behind it is an ordinary one-character line; only at the end of
    // the file is it ignored. "31/02" and "2400" have the right digits but name no date and no
    // hour.
    const Case cases[] = {
        {"truncated", (ok + textLine().left(100)).toLatin1(), 2,
         "la línea tiene 100 caracteres y debe tener de 109 a 153"},
        {"one character", (ok + QStringLiteral("X\r\n") + ok).toLatin1(), 2,
         "la línea tiene 1 carácter y debe tener de 109 a 153"},
        {"end-of-file byte inside the file", (ok + QStringLiteral("\x1A\r\n") + ok).toLatin1(), 2,
         "la línea tiene 1 carácter y debe tener de 109 a 153"},
        {"too long",
         (ok + ok + textLine(con([](LineFields& c) { c.conceptCode = QString(45, QLatin1Char('A')); }))).toLatin1(), 3,
         "la línea tiene 154 caracteres y debe tener de 109 a 153"},
        {"letters in an amount",
         textLine(con([](LineFields& c) { c.amountValue = QStringLiteral("0000000015O000"); })).toLatin1(), 1,
         "el importe \"0000000015O000\" no es un número"},
        {"blanks inside an amount",
         textLine(con([](LineFields& c) { c.amountValue = QStringLiteral("   15000000000"); })).toLatin1(), 1,
         "el importe \"   15000000000\" no es un número"},
        {"letters in the balance",
         (ok + textLine(con([](LineFields& c) { c.balance = QStringLiteral("0000000125000A"); }))).toLatin1(), 2,
         "el saldo \"0000000125000A\" no es un número"},
        {"31/02", textLine(con([](LineFields& c) { c.date = QStringLiteral("31022026"); })).toLatin1(), 1,
         "la fecha \"31022026\" no es una fecha"},
        {"hour 24", textLine(con([](LineFields& c) { c.time = QStringLiteral("2400"); })).toLatin1(), 1,
         "la hora \"2400\" no es una hora"},
        {"byte outside the code page",
         (ok + ok + textLine().replace(QStringLiteral("TST1"), QStringLiteral("TS"))).toLatin1() + "\x81\x81", 3,
         "el byte 0x81 no pertenece a la página de códigos Windows-1252"},
        {"invalid utf-8", QByteArray("\xEF\xBB\xBF") + ok.toLatin1() + textLine().toLatin1() + "\xC3", 2,
         "texto UTF-8 no válido (byte 0xC3)"},
    };
    for (const auto& c : cases) {
        const auto r = readFixedWidthStatement(c.bytes, text::Encoding::Windows1252);
        ASSERT_TRUE(r.error.has_value()) << c.name;
        // Checked apart from the error, so that lines read before the bad one cannot slip out to a
        // caller who looks only at the lines.
        EXPECT_TRUE(r.lines.empty()) << c.name;
        // Compares the complete message with its line prefix, so the Spanish wording, including
        // the singular "1 carácter", is fixed by this test.
        EXPECT_EQ(errorMessage(*r.error),
                  QStringLiteral("Línea %1 del archivo: ").arg(c.line) + QString::fromUtf8(c.reason))
            << c.name;
    }
}

// A file of many read pieces: each line comes out as it does alone, with its
// own line number, whatever piece boundary or line break falls where; a
// refused line after many pieces is named by its number.
TEST(FixedWidthStatement, AFileOfManyPiecesGivesEachLineAsAlone)
{
    // The whole file and its single lines are built side by side, so that line i of the file can
    // later be compared with singles[i] read alone.
    QByteArray dataFile;
    std::vector<QByteArray> singles;
    for (int i = 0; i < 1500; ++i) {
        LineFields c;
        // Writes minute `i` as hhmm: 75 gives "0115". From i = 1440 the hours start again at "00",
        // so times repeat within the file.
        c.time = QStringLiteral("%1%2").arg(i / 60 % 24, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'));
        // The amount differs on every line, from 1.00 at i = 0, so no two lines are identical.
        // Each one therefore gets occurrence number 1 in the big file, just as it does when read
        // alone.
        c.amountValue = QString::number(100 + i).rightJustified(14, QLatin1Char('0'));
        // Concepts of every length up to the widest, some with a letter beyond ASCII.
        c.conceptCode = (i % 7 == 0 ? QStringLiteral("PEÑA ") : QStringLiteral("TST ")) + QString::number(i);
        // Pads but does not cut: i = 44 fills "TST 44" up to 44 characters, the widest concept
        // allowed (109 + 44 = 153), while i = 45 asks for width 0 and leaves "TST 45" as it is.
        // The changing lengths also move the piece boundaries to different places within the
        // lines.
        c.conceptCode = c.conceptCode.leftJustified(i % 45, QLatin1Char('X'));
        const QByteArray single = textLine(c).toLatin1();
        singles.push_back(single);
        // Takes turns between the three line breaks. A lone "\r" must end a line by itself and
        // "\r\n" must count once, or the line numbers checked below would drift.
        dataFile += single + (i % 3 == 0 ? "\n" : i % 3 == 1 ? "\r\n" : "\r");
    }
    // Makes sure the input is over 131072 bytes; a file that fits in one piece would pass without
    // crossing a boundary.
    ASSERT_GT(dataFile.size(), 4 << 15); // several pieces
    const auto r = readFixedWidthStatement(dataFile, text::Encoding::Windows1252);
    ASSERT_FALSE(r.error.has_value()) << errorMessage(*r.error).toStdString();
    ASSERT_EQ(r.lines.size(), singles.size());
    for (size_t i = 0; i < singles.size(); ++i) {
        const auto single = readFixedWidthStatement(singles[i], text::Encoding::Windows1252);
        ASSERT_EQ(single.lines.size(), 1u) << i;
        EXPECT_EQ(r.lines[i].fileLine, int(i) + 1);
        // The first field is the line number, which is 1 for every line read alone, so it is
        // dropped from both sides and checked separately above.
        EXPECT_EQ(render({r.lines[i]}).section(QLatin1Char('|'), 1), render(single.lines).section(QLatin1Char('|'), 1))
            << i;
    }
    // The bad line comes after 1500 good ones and has a good one behind it, so its number must be
    // 1501 and it cannot be taken for a mere cut at the end of the file.
    const auto bad = readFixedWidthStatement(dataFile + textLine().left(100).toLatin1() + "\r\n" + singles.front(),
                                             text::Encoding::Windows1252);
    ASSERT_TRUE(bad.error.has_value());
    EXPECT_EQ(bad.error->textLine, 1501);
}

TEST(FixedWidthStatement, BlankLinesAndEndOfFileBytesAreNoRecords)
{
    const QString ok = textLine() + QStringLiteral("\r\n");
    struct Case {
        const char* name;
        QByteArray bytes;
        size_t lines;
    };
    // Blanks may include tabs. The 0x1A is dropped at the end of the file whether it stands alone,
    // directly after a record or in a row with line breaks behind it; if it were kept as a line,
    // it would be refused as one character long.
    const Case cases[] = {
        {"a line of blanks", (ok + QStringLiteral("   \t \r\n") + ok).toLatin1(), 2},
        {"0x1A after the last line break", (ok + ok).toLatin1() + "\x1A", 2},
        {"0x1A right after the last record", (ok + textLine()).toLatin1() + "\x1A", 2},
        {"several 0x1A and line breaks", ok.toLatin1() + "\x1A\x1A\r\n", 1},
    };
    for (const auto& c : cases) {
        const auto r = readFixedWidthStatement(c.bytes, text::Encoding::Windows1252);
        EXPECT_FALSE(r.error.has_value()) << c.name << ": " << (r.error ? errorMessage(*r.error).toStdString() : "");
        EXPECT_EQ(r.lines.size(), c.lines) << c.name;
    }
}

// A key is the fingerprint of the line plus "-" and the number of times that fingerprint has been
// seen so far in the file, which keeps two real but identical movements apart.
TEST(FixedWidthStatement, ImportKeyCountsIdenticalLines)
{
    const QString a = textLine() + QStringLiteral("\n");
    const auto r = readFixedWidthStatement(
        (a + QStringLiteral("\n") + a + textLine(con([](LineFields& c) { c.time = QStringLiteral("0916"); })))
            .toLatin1(),
        text::Encoding::Windows1252);
    ASSERT_EQ(r.lines.size(), 3u); // the empty line is no record
    EXPECT_EQ(r.lines[1].fileLine, 3);
    EXPECT_EQ(r.lines[0].clave().section(QLatin1Char('-'), 0, 0), r.lines[1].clave().section(QLatin1Char('-'), 0, 0));
    EXPECT_TRUE(r.lines[0].clave().endsWith(QLatin1String("-1")));
    EXPECT_TRUE(r.lines[1].clave().endsWith(QLatin1String("-2")));
    EXPECT_TRUE(r.lines[2].clave().endsWith(QLatin1String("-1")));
    // Both end in "-1", so the difference must come from the fingerprint: one minute in the time
    // is enough to change it.
    EXPECT_NE(r.lines[0].clave(), r.lines[2].clave());
}

// Stored import keys must keep matching the lines of files imported earlier:
// the fingerprint of one line, pinned.
TEST(FixedWidthStatement, ImportKeyIsThePinnedFingerprint)
{
    // Filled in by hand instead of being read from a file, so this test fails only when the
    // fingerprint or the numbering changes, not when the reader does.
    StatementLine l;
    l.cuenta = QStringLiteral("65501234567");
    l.fecha = QDate(2026, 3, 5);
    l.hora = QStringLiteral("09:15");
    l.sucursal = QStringLiteral("0123");
    l.codigo = QStringLiteral("DEPO");
    l.descripcion = QStringLiteral("DEPO DEPÓSITO");
    l.abono = platform::Money::fromCents(10050);
    l.saldo = platform::Money::fromCents(500000);
    l.referencia = QStringLiteral("123");
    l.concepto = QStringLiteral("PEÑA NIÑO");
    // Two copies, so that assignKeys() has to give the same fingerprint twice and number the
    // copies 1 and 2 in their order in the vector.
    std::vector<StatementLine> lines{l, l};
    assignKeys(lines);
    const QString fingerprint = QStringLiteral("12d602f9f361e2e2114bb770de8a697868f690af05abc49b10a1f700ed08dac9");
    EXPECT_EQ(lines[0].clave(), fingerprint + QStringLiteral("-1"));
    EXPECT_EQ(lines[1].clave(), fingerprint + QStringLiteral("-2"));
}

TEST(DelimitedStatement, SampleFilesOfBothLayouts)
{
    // The last two arguments are month and year. The New layout writes full dates in its records,
    // so 1 and 2020 can be unlike them without effect; the Old layout writes only the day and
    // takes both from here.
    const auto newFormat = readDelimitedStatement(readData(QStringLiteral("bancomer_nuevo.txt")),
                                                  text::Encoding::Windows1252, FormatoDelimitado::New, 1, 2020);
    ASSERT_FALSE(newFormat.error.has_value());
    expectGolden(QStringLiteral("bancomer_nuevo.golden"), render(newFormat));
    const auto oldFormat = readDelimitedStatement(readData(QStringLiteral("bancomer_viejo.txt")),
                                                  text::Encoding::Windows1252, FormatoDelimitado::Old, 3, 2026);
    ASSERT_FALSE(oldFormat.error.has_value());
    expectGolden(QStringLiteral("bancomer_viejo.golden"), render(oldFormat));
}

TEST(DelimitedStatement, RecordsOfTheNewLayout)
{
    const QByteArray head = "Dia\tDescripcion\tReferencia\tCargo\tAbono\tSaldo\r\n";
    struct Case {
        const char* name;
        QByteArray record;
        const char* code;
        const char* description;
        const char* reference;
        const char* conceptCode;
        const char* error;
    };
    // The table below keeps raw pointers into these arrays through constData(), so they must be
    // declared before it and stay unchanged while it is in use.
    const QByteArray c101(101, 'C'), d200(200, 'D'), d201(201, 'D'), r31(31, '9');
    // Fields are date, description, reference, charge, deposit and balance. The description
    // becomes the concept, without a leading "CE" and its blanks, and the reference text is split:
    // "4512 DDD" gives reference 4512 and description DDD. The commission has one field more, so
    // its two texts are joined as description and its reference becomes 0. The length cases stand
    // on both sides of the limit for the description: 200 characters pass and 201 do not.
    const Case cases[] = {
        {"CE prefix", "05/03/2026\tCE  TST1\t4512\t\t10.00\t20.00", "DEP", "", "4512", "TST1", ""},
        {"quoted description with /", "05/03/2026\t\"PAGO SUC 1/A\"\t77\t\t10.00\t20.00", "DEP", "", "77",
         "PAGO SUC 1 A", ""},
        {"DE LA CUENTA", "05/03/2026\tSPEI X\tDE LA CUENTA 0123 ANA\t\t10.00\t20.00", "SPEI", "DE LA CUENTA 0123 ANA",
         "0123", "SPEI X", ""},
        {"commission with two descriptions", "05/03/2026\tCOM MANEJO\tCOMISION\tX9\t58.00\t\t20.00", "COM",
         "COM MANEJOCOMISION", "0", "COMISION", ""},
        {"interest", "05/03/2026\tINTERESES\tABC\t\t1.00\t20.00", "INTERESES", "INTERESES", "0", "INTERESES", ""},
        {"short record", "05/03/2026\tCE TST1\t4512\t\t10.00", "DEP", "", "4512", "TST1",
         "Línea 2 del archivo: el registro está incompleto"},
        {"31/02", "31/02/2026\tCE TST1\t4512\t\t10.00\t20.00", "DEP", "", "4512", "TST1",
         "Línea 2 del archivo: la fecha \"2026-02-31\" no es una fecha"},
        {"deposit not a number", "05/03/2026\tCE TST1\t4512\t\t1O.00\t20.00", "DEP", "", "4512", "TST1",
         "Línea 2 del archivo: el abono \"1O.00\" no es un número"},
        {"amounts up to what the store holds", "05/03/2026\tCE TST1\t4512\t\t10,000,000,000.00\t999,999,999,999.99",
         "DEP", "", "4512", "TST1", ""},
        {"an amount beyond what the store holds", "05/03/2026\tCE TST1\t4512\t\t1,000,000,000,000.00\t20.00", "DEP", "",
         "4512", "TST1",
         "Línea 2 del archivo: el abono \"1000000000000.00\" pasa del máximo que se puede guardar (999,999,999,999.99)"},
        {"a summary line closes the file", "05/03/2026\tCE TST1\t4512\t\t10.00\t20.00\r\nTotal de movimientos: 1\r\n",
         "DEP", "", "4512", "TST1", ""},
        {"blank lines and 0x1A at the end", "05/03/2026\tCE TST1\t4512\t\t10.00\t20.00\r\n  \t \r\n\x1A", "DEP", "",
         "4512", "TST1", ""},
        {"a concept over its column", "05/03/2026\tCE " + c101 + "\t4512\t\t10.00\t20.00", "DEP", "", "4512",
         c101.constData(), "Línea 2 del archivo: el campo \"concepto\" tiene 101 caracteres y admite a lo más 100"},
        {"a description as long as its column", "05/03/2026\tSPEI X\t4512 " + d200 + "\t\t10.00\t20.00", "SPEI",
         d200.constData(), "4512", "SPEI X", ""},
        {"a description over its column", "05/03/2026\tSPEI X\t4512 " + d201 + "\t\t10.00\t20.00", "SPEI",
         d201.constData(), "4512", "SPEI X",
         "Línea 2 del archivo: el campo \"descripcion\" tiene 201 caracteres y admite a lo más 200"},
        {"a reference over its column", "05/03/2026\tCE TST1\t" + r31 + "\t\t10.00\t20.00", "DEP", "", r31.constData(),
         "TST1", "Línea 2 del archivo: el campo \"referencia\" tiene 31 caracteres y admite a lo más 30"},
    };
    for (const auto& c : cases) {
        // Month and year are set to January 2020 on purpose: the "31/02" case still reports
        // 2026-02-31, so the date comes from the record.
        const auto r =
            readDelimitedStatement(head + c.record, text::Encoding::Windows1252, FormatoDelimitado::New, 1, 2020);
        ASSERT_EQ(r.rows.size(), 1u) << c.name; // the last record is kept without a closing line break
        const DelimitedRow& f = r.rows[0];
        EXPECT_EQ(f.codigo(), QLatin1String(c.code)) << c.name;
        EXPECT_EQ(f.descripcion(), QString::fromUtf8(c.description)) << c.name;
        EXPECT_EQ(f.referencia(), QLatin1String(c.reference)) << c.name;
        EXPECT_EQ(f.concepto(), QLatin1String(c.conceptCode)) << c.name;
        const auto e = rowError(f);
        // Compares with an empty text when no error is expected, so a good row that turns bad
        // shows its message in the failure.
        EXPECT_EQ(e ? errorMessage(*e) : QString(), QString::fromUtf8(c.error)) << c.name;
    }
}

// A last record cut short, even inside its date, is an error row, never taken
// for the file's closing line; a file of no record gives no row and no error.
TEST(DelimitedStatement, ALastRecordCutShortIsAnErrorRow)
{
    const QByteArray newHead = "Dia\tDescripcion\tReferencia\tCargo\tAbono\tSaldo\r\n"
                               "05/03/2026\tCE TST1\t4512\t\t10.00\t20.00\r\n"
                               "06/03/2026\tCE TST2\t4513\t\t10.00\t30.00\r\n";
    const QByteArray oldHead = "BANCOMER\r\n\r\n\r\n\r\nCUENTA\t0445566778\r\n\r\n\r\n\r\nDIA\tDESCRIPCION\r\n"
                               "05\tSPEI X\t77\t$-\t$ 10.00\t$ 20.00\r\n"
                               "06\tSPEI X\t78\t$-\t$ 10.00\t$ 30.00\r\n";
    struct Case {
        const char* name;
        FormatoDelimitado formato;
        QByteArray bytes;
        size_t rows;
        const char* lastError;
    };
    // The cut records begin with a digit, even if it is the only character left, and must give a
    // third row; the line that begins with "Total" closes the file and gives none. Inputs without
    // a record, such as an empty file or 4096 characters with no separator, must give no rows and
    // no error.
    const Case cases[] = {
        {"nuevo cut inside the year", FormatoDelimitado::New, newHead + "07/03/20", 3,
         "Línea 4 del archivo: el registro está incompleto"},
        {"nuevo cut inside the month", FormatoDelimitado::New, newHead + "07/0\r\n", 3,
         "Línea 4 del archivo: el registro está incompleto"},
        {"nuevo cut inside the day", FormatoDelimitado::New, newHead + "0", 3,
         "Línea 4 del archivo: el registro está incompleto"},
        {"nuevo cut after the description", FormatoDelimitado::New, newHead + "07/03/2026\tCE TST3", 3,
         "Línea 4 del archivo: el registro está incompleto"},
        {"Viejo cut inside the day", FormatoDelimitado::Old, oldHead + "0\r\n\x1A", 3,
         "Línea 12 del archivo: el registro está incompleto"},
        {"a closing line of text", FormatoDelimitado::New, newHead + "Total de movimientos: 2\r\n", 2, ""},
        {"an empty file", FormatoDelimitado::New, "", 0, ""},
        {"a heading only", FormatoDelimitado::New, "Dia\tDescripcion\tReferencia\tCargo\tAbono\tSaldo\r\n", 0, ""},
        {"a heading and blank lines", FormatoDelimitado::New, "Dia\r\n\r\n \t \r\n\x1A", 0, ""},
        {"a line without a separator", FormatoDelimitado::New, QByteArray(4096, 'X'), 0, ""},
        {"a Viejo heading only", FormatoDelimitado::Old, oldHead.left(oldHead.indexOf("05\t")), 0, ""},
    };
    for (const auto& c : cases) {
        const auto r = readDelimitedStatement(c.bytes, text::Encoding::Windows1252, c.formato, 3, 2026);
        EXPECT_FALSE(r.error.has_value()) << c.name;
        ASSERT_EQ(r.rows.size(), c.rows) << c.name;
        // front() and back() on an empty vector are undefined, so the cases without records end
        // here.
        if (c.rows == 0) continue;
        const auto e = rowError(r.rows.back());
        EXPECT_EQ(e ? errorMessage(*e) : QString(), QString::fromUtf8(c.lastError)) << c.name;
        // The first record must stay good: a cut at the end may not spoil the rows before it.
        EXPECT_FALSE(rowError(r.rows.front()).has_value()) << c.name;
    }
}

// A megabyte in one field: refused as an error row, not by the save.
TEST(DelimitedStatement, AHugeConceptIsAnErrorRow)
{
    // The count in the message below is this size, 1024 * 1024 = 1048576, so the "CE " before the
    // concept is not counted. The row is kept with its error, and the call returns normally.
    const QByteArray conceptCode(1024 * 1024, 'C');
    const auto r = readDelimitedStatement("Dia\r\n05/03/2026\tCE " + conceptCode + "\t4512\t\t10.00\t20.00\r\n",
                                          text::Encoding::Windows1252, FormatoDelimitado::New, 1, 2020);
    ASSERT_EQ(r.rows.size(), 1u);
    const auto e = rowError(r.rows[0]);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(
        errorMessage(*e),
        QStringLiteral("Línea 2 del archivo: el campo \"concepto\" tiene 1048576 caracteres y admite a lo más 100"));
}

TEST(DelimitedStatement, RecordsOfTheOldLayout)
{
    const QByteArray head = "BANCOMER\r\n\r\n\r\n\r\nCUENTA\t0445566778\r\n\r\n\r\n\r\nDIA\tDESCRIPCION\r\n";
    struct Case {
        const char* name;
        QByteArray record;
        const char* description;
        const char* reference;
        const char* error;
    };
    // After "DE LA CUENTA" the Old layout drops the last character of the text. In the first case
    // that is the trailing blank, which leaves all of 0123456; in the second it is the "Z" of
    // NOMBREZ. The digits that open the first word are the reference, so 4455X gives 4455.
    const Case cases[] = {
        {"DE LA CUENTA with a trailing blank", "05\tSPEI X\tDE LA CUENTA 0123456 \t$-\t$ 10.00\t$ 20.00", "", "0123456",
         ""},
        {"DE LA CUENTA and two words", "05\tSPEI X\tDE LA CUENTA 4455X NOMBREZ\t$-\t$ 10.00\t$ 20.00", "NOMBRE", "4455",
         ""},
        {"a summary line closes the file", "05\tSPEI X\t77\t$-\t$ 10.00\t$ 20.00\r\nTOTAL\t$ 10.00\r\n", "", "77", ""},
    };
    for (const auto& c : cases) {
        const auto r =
            readDelimitedStatement(head + c.record, text::Encoding::Windows1252, FormatoDelimitado::Old, 3, 2026);
        ASSERT_EQ(r.rows.size(), 1u) << c.name;
        const DelimitedRow& f = r.rows[0];
        EXPECT_EQ(f.descripcion(), QLatin1String(c.description)) << c.name;
        EXPECT_EQ(f.referencia(), QLatin1String(c.reference)) << c.name;
        const auto e = rowError(f);
        EXPECT_EQ(e ? errorMessage(*e) : QString(), QString::fromUtf8(c.error)) << c.name;
    }
}

TEST(DelimitedStatement, OldLayoutAccountDollarsAndCorrection)
{
    const auto r = readDelimitedStatement(readData(QStringLiteral("bancomer_viejo.txt")), text::Encoding::Windows1252,
                                          FormatoDelimitado::Old, 3, 2026);
    EXPECT_EQ(r.cuenta, QStringLiteral("0445566778"));
    EXPECT_TRUE(sameAccount(r.cuenta, QStringLiteral("0445566778")));
    EXPECT_FALSE(sameAccount(r.cuenta, QStringLiteral("0445566779")));
    // The rows are used by index from here on, up to rows[4], so the test has to stop if the count
    // is different.
    ASSERT_EQ(r.rows.size(), 5u);
    EXPECT_EQ(r.rows[0].cargo(), QStringLiteral("0")); // "$-"
    EXPECT_FALSE(rowError(r.rows[0]).has_value());
    // "DE LA CUENTA " and two words: the last character goes, the digits of the
    // first word are the reference, the second word joins the description.
    EXPECT_EQ(r.rows[1].referencia(), QStringLiteral("4455"));
    EXPECT_EQ(r.rows[1].descripcion(), QStringLiteral("NOMBRE"));
    // A "/" in the reference shifted the fields: the charge is not a number.
    const DelimitedRow& badRow = r.rows[3];
    ASSERT_TRUE(rowError(badRow).has_value());
    EXPECT_EQ(badRow.cargo(), QStringLiteral("B"));
    // Takes the bad row and a pointer to the row after it, and returns a proposal without changing
    // the row itself. The shift left the deposit in the balance field, which is why the proposed
    // abono is the bad row's saldo().
    const auto p = proposedCorrection(badRow, &r.rows[4]);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->descripcion, QStringLiteral("SUC B"));
    EXPECT_EQ(p->cargo, QStringLiteral("0.00"));
    EXPECT_EQ(p->abono, badRow.saldo());
    EXPECT_EQ(p->saldo, QStringLiteral("10755.44"));
    // Works on a copy, so that the key of the corrected row can be compared with that of the row
    // as it was parsed.
    DelimitedRow corrected = badRow;
    corrected.setDescripcion(p->descripcion);
    corrected.setCargo(p->cargo);
    corrected.setCredit(p->abono);
    corrected.setBalance(p->saldo);
    EXPECT_FALSE(rowError(corrected).has_value());
    // The key is fixed when the file is parsed and the setters leave it alone; if it followed the
    // corrected texts, importing the same file again would not recognise the row.
    EXPECT_EQ(corrected.clave, badRow.clave); // the key stays the one parsed
    // The second argument may be null, as for the last row of a file, which has none behind it.
    EXPECT_FALSE(proposedCorrection(r.rows[4], nullptr).has_value());
}

// A row keeps each date and amount text as the file wrote it (after the
// layout's own cleaning: thousands commas go, "Viejo" loses "$"), whatever its
// spelling, and its import key is the fingerprint of those texts: stored keys
// must keep matching the rows of files imported earlier, so the keys are pinned.
TEST(DelimitedStatement, DatesAndAmountsAsWrittenAndTheirPinnedKeys)
{
    const QByteArray newFormat = "Dia\tDescripcion\tReferencia\tCargo\tAbono\tSaldo\r\n";
    const QByteArray oldFormat = "BANCOMER\r\n\r\n\r\n\r\nCUENTA\t0445566778\r\n\r\n\r\n\r\nDIA\tDESCRIPCION\r\n";
    struct Case {
        const char* name;
        FormatoDelimitado formato;
        QByteArray record;
        const char* fields; // fecha|cargo|abono|saldo|error|the line's amounts
        const char* key;
    };
    // The texts stay as written while the amounts in the last field are normalised: "007.10" is
    // kept but its value prints as 7.10, and "-0.00" prints as 0.00. In the fourth case both the
    // charge "-" and the deposit "$ 12.00" are no numbers, yet only the charge is named, because
    // rowError() reports one error and looks at the charge first. In Viejo "$-" becomes "0" and a
    // lone "$" becomes "0.00".
    const Case cases[] = {
        {"plain amounts", FormatoDelimitado::New, "05/03/2026\tCE TST1\t4512\t10.00\t0.00\t-20.50",
         "2026-03-05|10.00|0.00|-20.50||10.00 0.00 -20.50",
         "bddc473c31c136dcfb59f83d28e2cd686c2d36285b1be8d55dc4b1be2dd55191-1"},
        {"blank charge, thousands commas", FormatoDelimitado::New, "05/03/2026\tCE TST1\t4512\t\t1,234.50\t21,234.50",
         "2026-03-05|0.00|1234.50|21234.50||0.00 1234.50 21234.50",
         "4bcafeffbe84adfb65abf2aabf612332d7eae6378d9940dd202fb0d420351fca-1"},
        {"one decimal, leading zeros, minus zero", FormatoDelimitado::New,
         "5/3/2026\tCE TST1\t4512\t12.5\t007.10\t-0.00", "2026-03-05|12.5|007.10|-0.00||12.50 7.10 0.00",
         "4dfc31280f22d2b5b41f204c865acea23a8efa7b3f2fbb8d9532f4a0f80b31c6-1"},
        {"a dollar sign and a dash are no amounts", FormatoDelimitado::New,
         "05/03/2026\tCE TST1\t4512\t-\t$ 12.00\t20.00",
         "2026-03-05|-|$ 12.00|20.00|Línea 2 del archivo: el cargo \"-\" no es un número|",
         "5c06e82aeed5f5d1b4bc9e6bb92417b97146bc1763c5a3df5302ef6e4dc33a25-1"},
        {"a missing balance", FormatoDelimitado::New, "05/03/2026\tCE TST1\t4512\t\t10.00",
         "2026-03-05|0.00|10.00||Línea 2 del archivo: el registro está incompleto|",
         "b5cac65275cf37c7442740ac8d181fccd57c861a480d68fcf4b7db978f744270-1"},
        {"a date that is none", FormatoDelimitado::New, "31/02/2026\tCE TST1\t4512\t\t10.00\t20.00",
         "2026-02-31|0.00|10.00|20.00|Línea 2 del archivo: la fecha \"2026-02-31\" no es una fecha|",
         "42e857394b2d86faf7a6627aa7122bb61cb25c2f722b96ddb8273e95c7c90199-1"},
        {"Viejo: \"$-\" is 0, \"$\" alone is blank", FormatoDelimitado::Old, "05\tCE TST1\t4512\t$-\t$ 1,234.50\t$",
         "2026-03-05|0|1234.50|0.00||0.00 1234.50 0.00",
         "b10d6725efc1c97905e4e7a402d51dc5fde7a9610a995aab286200f7b9c48538-1"},
        {"Viejo: a day beyond the month", FormatoDelimitado::Old, "32\tCE TST1\t4512\t$-\t$ 12.5\t$ 20.00",
         "2026-03-32|0|12.5|20.00|Línea 10 del archivo: la fecha \"2026-03-32\" no es una fecha|",
         "667c2b9b39958da875d578b34b9a769e0690eabc8ecf9e6994ef17c5a39e109b-1"},
    };
    for (const auto& c : cases) {
        const auto r = readDelimitedStatement((c.formato == FormatoDelimitado::New ? newFormat : oldFormat) + c.record,
                                              text::Encoding::Windows1252, c.formato, 3, 2026);
        ASSERT_EQ(r.rows.size(), 1u) << c.name;
        const DelimitedRow& f = r.rows[0];
        const auto e = rowError(f);
        QString amounts;
        // Only a row without an error is turned into a statement line, since its date and amounts
        // must be readable. For a bad row `amounts` stays empty, which is why those cases end in
        // "|".
        if (!e) {
            const StatementLine l = lineOfRow(f, QStringLiteral("0445566778"));
            EXPECT_EQ(l.fecha.toString(Qt::ISODate), f.fecha()) << c.name;
            amounts = QStringList{l.cargo.plain(), l.abono.plain(), l.saldo.plain()}.join(QLatin1Char(' '));
        }
        EXPECT_EQ(QStringList({f.fecha(), f.cargo(), f.abono(), f.saldo(), e ? errorMessage(*e) : QString(), amounts})
                      .join(QLatin1Char('|')),
                  QString::fromUtf8(c.fields))
            << c.name;
        // Bad rows have keys as well, so a row can be recognised before it is corrected.
        EXPECT_EQ(f.clave.text(), QLatin1String(c.key)) << c.name;
    }
}

// The correction panel sets amounts from what a person typed: each reads back
// exactly as typed, whatever its spelling, its value as statementAmount()
// reads it, and the row's other texts (a date that is none, "$-" read as "0",
// "12.5") stay as they were.
TEST(DelimitedStatement, AnAmountSetReadsBackAsTyped)
{
    // The date 2026-03-32 is deliberately no date: setting an amount must work on a row that has
    // another error, and must leave that error's text untouched.
    const auto r = readDelimitedStatement("BANCOMER\r\n\r\n\r\n\r\nCUENTA\t0445566778\r\n\r\n\r\n\r\nDIA\r\n"
                                          "32\tCE TST1\t4512\t$-\t$ 12.5\t$ 20.00",
                                          text::Encoding::Windows1252, FormatoDelimitado::Old, 3, 2026);
    ASSERT_EQ(r.rows.size(), 1u);
    const DelimitedRow parsed = r.rows[0];
    const auto texts = [](const DelimitedRow& f) { return QStringList{f.fecha(), f.cargo(), f.abono(), f.saldo()}; };
    ASSERT_EQ(texts(parsed), QStringList({"2026-03-32", "0", "12.5", "20.00"}));
    struct Case {
        const char* typed;
        const char* value;
    };
    // "none" means the text is kept but has no value. The setter does none of the cleaning that
    // the file reader does, so "1,234.50" and "$ 12.00" read back as typed and are no amounts. A
    // leading blank is accepted, and the limit is 999999999999.99.
    const Case cases[] = {
        {"1,234.50", "none"},
        {"$ 12.00", "none"},
        {"12.5", "12.50"},
        {"-", "none"},
        {"", "none"},
        {"0.00", "0.00"},
        {"-12.50", "-12.50"},
        {"-0.00", "0.00"},
        {"007.10", "7.10"},
        {" 7.10", "7.10"},
        {"999999999999.99", "999999999999.99"},
        {"1000000000000.00", "none"},
        {"PEÑA \U0001F600", "none"},
    };
    // Pointers to member functions let the three amounts go through the same checks; each entry
    // must name the text, value and setter of one and the same field.
    struct Amount {
        const char* name;
        QString (DelimitedRow::*text)() const;
        std::optional<platform::Money> (DelimitedRow::*value)() const;
        void (DelimitedRow::*set)(QStringView);
    };
    const Amount amounts[] = {
        {"cargo", &DelimitedRow::cargo, &DelimitedRow::cargoValue, &DelimitedRow::setCargo},
        {"abono", &DelimitedRow::abono, &DelimitedRow::creditValue, &DelimitedRow::setCredit},
        {"saldo", &DelimitedRow::saldo, &DelimitedRow::balanceValue, &DelimitedRow::setBalance},
    };
    for (size_t k = 0; k < std::size(amounts); ++k) {
        const Amount& a = amounts[k];
        for (const Case& c : cases) {
            const QString typed = QString::fromUtf8(c.typed);
            DelimitedRow f = parsed;
            (f.*a.set)(typed);
            QStringList expected = texts(parsed);
            // The date is first in the list, so amount k is at k + 1: cargo 1, abono 2, saldo 3.
            // The other entries keep the parsed texts, which proves that the setter touched
            // nothing else.
            expected[qsizetype(k) + 1] = typed;
            EXPECT_EQ(texts(f), expected) << a.name << " \"" << c.typed << '"';
            const auto v = (f.*a.value)();
            EXPECT_EQ(v ? v->plain() : QStringLiteral("none"), QLatin1String(c.value))
                << a.name << " \"" << c.typed << '"';
            (f.*a.set)((parsed.*a.text)());
            // Setting the parsed text again has to bring the row back exactly, so nothing of the
            // typed text may remain.
            EXPECT_EQ(texts(f), texts(parsed)) << a.name << " \"" << c.typed << "\", set back";
        }
    }
}

// A file handed over as a pipe hands it: in pieces that end at the offsets
// given, then of at most `most` bytes each; it counts the bytes it gave.
class PiecesDevice : public QIODevice {
public:
    // `cuts` must be in ascending order, because readData() stops at the first one beyond its
    // position. With the defaults the only limit is one megabyte per call, so the reader's own
    // request decides the size of a piece.
    explicit PiecesDevice(QByteArray bytes, std::vector<qsizetype> cuts = {}, qsizetype most = qsizetype(1) << 20)
        : bytes_(std::move(bytes)), cuts_(std::move(cuts)), most_(most)
    {
        // Unbuffered, so that QIODevice does not read ahead into a buffer of its own; that would
        // blur the pieces and make given() count bytes the reader had not asked for.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    // A sequential device has no size or position to rely on, so the reader has to keep asking
    // until the bytes run out.
    bool isSequential() const override { return true; }
    qsizetype given() const { return at_; }

protected:
    // Gives the smallest of what was asked for, what is left, `most_` and the distance to the next
    // cut. With a cut at 5, a first call for 100 bytes gets 5 and the next one starts at offset 5.
    // Once all bytes are given it returns 0.
    qint64 readData(char* out, qint64 max) override
    {
        qsizetype end = std::min(bytes_.size(), at_ + most_);
        // Only the first cut beyond the position counts. The test must be ">" and not ">=": a cut
        // equal to the position would give 0 bytes and the reading would get no further.
        for (qsizetype c : cuts_)
            if (c > at_) {
                end = std::min(end, c);
                break;
            }
        const qsizetype n = std::min<qsizetype>(qsizetype(max), end - at_);
        std::memcpy(out, bytes_.constData() + at_, size_t(n));
        at_ += n;
        return n;
    }
    // QIODevice declares this function pure virtual, so it has to exist; -1 reports failure, as
    // nothing can be written here.
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray bytes_;
    std::vector<qsizetype> cuts_;
    qsizetype most_;
    // Both the place where the next piece starts and the count that given() returns.
    qsizetype at_ = 0;
};

// render() leaves the keys out, so they are added after the rows, one to a line and in the same
// order. Comparing this text therefore covers fields, errors, line numbers and keys together.
QString withKeys(const DelimitedStatementResult& e)
{
    QString out = render(e);
    for (const DelimitedRow& f : e.rows) out += f.clave.text() + QLatin1Char('\n');
    return out;
}

// Writes the byte-order mark FF FE and then each UTF-16 unit with its low byte first: "€" (U+20AC)
// becomes AC 20. A character outside the basic plane is two units and so four bytes, which lets a
// cut fall between its halves.
QByteArray utf16le(const QString& s)
{
    QByteArray b("\xFF\xFE");
    for (QChar c : s) b += char(c.unicode() & 0xFF), b += char(c.unicode() >> 8);
    return b;
}

// However the file arrives, cut after any byte (inside a character of two,
// three or four bytes or of two UTF-16 units, between CR and LF, at a "|",
// inside the heading or a closing line), or a byte at a time, the rows are
// those of the file read whole.
TEST(DelimitedStatement, PiecesCutAnywhereGiveTheSameRows)
{
    const QString newFormat = QStringLiteral(
        "Dia\tDescripcion\tReferencia\tCargo\tAbono\tSaldo\r\n"
        "05/03/2026\tCE PEÑA1\t4512 DEPÓSITO\t\t1,500.00\t21,500.00|06/03/2026\tSPEI €\tDE LA CUENTA 0123 ANA 😀\t\t10.00\t21,510.00\r"
        "07/03/2026\tCOM MANEJO\tCOMISION\tX9\t58.00\t\t21,452.00|07/03/2026\tDEPOSITO\t5566 SUC/B\t\t20.00\t21,472.00\n"
        "05/03/2026\tCE PEÑA1\t4512 DEPÓSITO\t\t1,500.00\t21,500.00\r\n"
        " |\t\r\n"
        "Total de movimientos: 4\r\n");
    const QString oldFormat = QStringLiteral(
        "BANCOMER|ESTADO DE CUENTA\r\rPERIODO\rCUENTA\t0445566778\tMXN\r\r\r\rDIA\tDESCRIPCION\r"
        "05\tCE MCE000034U2\t1234 DEPOSITO\t$-\t$ 800.00\t$ 10,800.00|06\tDEPOSITO EFECTIVO\tDE LA CUENTA 4455X NOMBREZ\t$-\t$ 50.00\t$ 10,850.00\r"
        "07\t\"PAGO SUC 1/A\"\t77\t$-\t$ 20.00\t$ 10,870.00\r"
        "TOTAL\t$ 870.00\x1A");
    struct Case {
        const char* name;
        QByteArray bytes;
        text::Encoding codePage;
        FormatoDelimitado formato;
        const char* rows;
    };
    // The UTF-16 case has no rows of its own, because it must give those of the first case, and so
    // it depends on that one staying first. It is read with Windows-1252 as its code page, so its
    // byte-order mark has to decide.
    const Case cases[] = {
        {"nuevo in UTF-8", newFormat.toUtf8(), text::Encoding::Utf8, FormatoDelimitado::New,
         "cuenta=\n"
         "2|2026-03-05|DEP|DEPÓSITO|4512|PEÑA1|0.00|1500.00|21500.00|\n"
         "2|2026-03-06|SPEI|DE LA CUENTA 0123 ANA 😀|0123|SPEI €|0.00|10.00|21510.00|\n"
         "3|2026-03-07|COM|COM MANEJOCOMISION|0|COMISION|58.00|0.00|21452.00|\n"
         "3|2026-03-07|DEP|SUC|5566|DEPOSITO|B|0.00|20.00|Línea 3 del archivo: el cargo \"B\" no es un número\n"
         "4|2026-03-05|DEP|DEPÓSITO|4512|PEÑA1|0.00|1500.00|21500.00|\n"},
        {"nuevo in UTF-16", utf16le(newFormat), text::Encoding::Windows1252, FormatoDelimitado::New, nullptr},
        {"Viejo in Windows-1252", oldFormat.toLatin1(), text::Encoding::Windows1252, FormatoDelimitado::Old,
         "cuenta=0445566778\n"
         "9|2026-03-05|DEP|DEPOSITO|1234|MCE000034U2|0|800.00|10800.00|\n"
         "9|2026-03-06|DEP|NOMBRE|4455|DEPOSITO EFECTIVO|0|50.00|10850.00|\n"
         "10|2026-03-07|DEP|||PAGO SUC 1|77|0|20.00|\n"},
    };
    // `whole` is the result of one undivided read. It is checked against the written rows first,
    // or the comparisons after it would only show that all ways of reading agree with each other.
    for (const auto& c : cases) {
        const QString whole = withKeys(readDelimitedStatement(c.bytes, c.codePage, c.formato, 3, 2026));
        if (c.rows)
            EXPECT_EQ(render(readDelimitedStatement(c.bytes, c.codePage, c.formato, 3, 2026)).toStdString(),
                      QString::fromUtf8(c.rows).toStdString())
                << c.name;
        else
            EXPECT_EQ(whole, withKeys(readDelimitedStatement(cases[0].bytes, cases[0].codePage, c.formato, 3, 2026)))
                << c.name;
        // Runs from 1 to size - 1, so both pieces hold at least one byte. The whole input is read
        // again for each cut, which is why these files are short.
        for (qsizetype cut = 1; cut < c.bytes.size(); ++cut) {
            PiecesDevice d(c.bytes, {cut});
            ASSERT_EQ(withKeys(readDelimitedStatement(d, c.codePage, c.formato, 3, 2026)).toStdString(),
                      whole.toStdString())
                << c.name << ", cut after byte " << cut;
        }
        // Pieces of a single byte split each character and each CR LF pair at once, which one cut
        // cannot do.
        PiecesDevice d(c.bytes, {}, 1);
        EXPECT_EQ(withKeys(readDelimitedStatement(d, c.codePage, c.formato, 3, 2026)), whole)
            << c.name << ", a byte at a time";
    }
}

// A file of many read pieces: each row comes out as its record does alone,
// with its own line number, whatever piece boundary falls where.
TEST(DelimitedStatement, AFileOfManyPiecesGivesEachRowAsAlone)
{
    const QByteArray head = "Dia\tDescripcion\tReferencia\tCargo\tAbono\tSaldo\r\n";
    QByteArray dataFile = head;
    std::vector<QByteArray> records;
    std::vector<int> lines;
    int line = 2;
    for (int i = 0; i < 3000; ++i) {
        const QString conceptCode =
            (i % 7 == 0 ? QStringLiteral("PEÑA ") : QStringLiteral("TST ")) + QString::number(i);
        // The day runs from 1 to 28, so each date exists in March, and the reference 4000 + i
        // makes each record unique. Without that, a record's occurrence number in the big file
        // could differ from the 1 it gets when read alone.
        const QByteArray r = QStringLiteral("%1/03/2026\tCE %2\t%3 DEPOSITO EFECTIVO\t\t%4.00\t%5.50")
                                 .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                                 .arg(conceptCode.leftJustified(i % 40, QLatin1Char('X')))
                                 .arg(4000 + i)
                                 .arg(100 + i)
                                 .arg(20000 + i)
                                 .toUtf8();
        records.push_back(r);
        lines.push_back(line);
        // Records end at "|" or at a line break of each kind.
        const char* ends[] = {"|", "\r\n", "\n", "\r"};
        const char* end = ends[i % 4];
        dataFile += r + end;
        if (end[0] != '|') ++line;
    }
    ASSERT_GT(dataFile.size(), 4 << 15); // several pieces
    PiecesDevice device(dataFile);
    const auto r = readDelimitedStatement(device, text::Encoding::Utf8, FormatoDelimitado::New, 1, 2020);
    ASSERT_FALSE(r.error.has_value());
    ASSERT_EQ(r.rows.size(), records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        const auto alone =
            readDelimitedStatement(head + records[i], text::Encoding::Utf8, FormatoDelimitado::New, 1, 2020);
        ASSERT_EQ(alone.rows.size(), 1u) << i;
        EXPECT_EQ(r.rows[i].fileLine, lines[i]) << i;
        DelimitedStatementResult one;
        // Wraps the single row in a result of its own so that withKeys() can print it like the one
        // read alone.
        one.rows = {r.rows[i]};
        one.rows[0].fileLine = 2;
        EXPECT_EQ(withKeys(one), withKeys(alone)) << i;
    }
}

// The file is read a piece at a time: a byte the code page refuses ends the
// reading there, naming its line, without the rest of the file being read.
TEST(DelimitedStatement, AFileIsReadInPiecesUpToARefusedByte)
{
    QByteArray dataFile = "Dia\tDescripcion\tReferencia\tCargo\tAbono\tSaldo\r\n";
    const QByteArray record = "05/03/2026\tCE TST1\t4512 DEPOSITO EFECTIVO\t\t1,500.00\t21,500.00\r\n";
    for (int i = 0; i < 10000; ++i) dataFile += record;
    // Roughly the offset of the refused byte, which is near the end of the first three fields; the
    // bound below is far wider than the difference.
    const qsizetype refused = dataFile.size() + 20;
    // The literal is split after \x81 because a hex escape takes in each hex digit that follows:
    // in one piece, the "2" would become part of the escape.
    dataFile += "05/03/2026\tCE TST1\t45\x81"
                "2\t\t1,500.00\t21,500.00\r\n";
    // Leaves about 2.5 million bytes behind the refused one, so a reader that takes in the whole
    // file first is far over the bound below.
    for (int i = 0; i < 40000; ++i) dataFile += record;
    for (const auto formato : {FormatoDelimitado::New, FormatoDelimitado::Old}) {
        PiecesDevice device(dataFile);
        const auto r = readDelimitedStatement(device, text::Encoding::Windows1252, formato, 3, 2026);
        ASSERT_TRUE(r.error.has_value());
        EXPECT_EQ(
            errorMessage(*r.error),
            QStringLiteral("Línea 10002 del archivo: el byte 0x81 no pertenece a la página de códigos Windows-1252"));
        // The 10000 good records before the byte are not returned: an error of the file leaves no
        // rows, unlike an error in a single record.
        EXPECT_TRUE(r.rows.empty());
        // Allows 131072 bytes beyond the refused one, for what the current piece had already taken
        // in. The device would hand out up to a megabyte at a time, so the reader itself must ask
        // for less.
        EXPECT_LT(device.given(), refused + (qsizetype(1) << 17)) << "of " << dataFile.size() << " bytes";
    }
}

} // namespace

namespace {

// NUBRA_SOURCE_DIR has to be a string literal set by the build, as it is joined to the path at
// compile time. EXPECT is used since gtest's ASSERT macros need a function that returns void; if
// the file does not open, the empty bytes make the caller's row count fail.
QByteArray demo(const char* name)
{
    QFile f(QStringLiteral(NUBRA_SOURCE_DIR "/schema/demo_bancos/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// Reads the demo files as they are kept in the source tree, so an edit to one that adds a row or
// breaks a record is noticed here.
TEST(DemoStatements, ParseWithoutErrors)
{
    const auto s = bank::readFixedWidthStatement(demo("santander_9876543210.txt"), text::Encoding::Windows1252);
    ASSERT_FALSE(s.error.has_value());
    EXPECT_EQ(s.lines.size(), 6u);
    const auto n = bank::readDelimitedStatement(demo("456789.txt"), text::Encoding::Windows1252,
                                                bank::FormatoDelimitado::New, 12, 2026);
    // Must stop on a different count, since rows 3 and 4 are used by index below.
    ASSERT_EQ(n.rows.size(), 11u);
    for (const auto& f : n.rows) EXPECT_FALSE(bank::rowError(f).has_value()) << f.fileLine;
    // The two identical savings deposits get their own keys.
    EXPECT_NE(n.rows[3].clave, n.rows[4].clave);
    // December 2026 matters for this file: the Old layout has only days, and a day is checked
    // against the month given here.
    const auto v = bank::readDelimitedStatement(demo("viejo_456789.txt"), text::Encoding::Windows1252,
                                                bank::FormatoDelimitado::Old, 12, 2026);
    EXPECT_EQ(v.cuenta, QStringLiteral("0123456789"));
    ASSERT_EQ(v.rows.size(), 3u);
    for (const auto& f : v.rows) EXPECT_FALSE(bank::rowError(f).has_value()) << f.fileLine;
}

} // namespace
