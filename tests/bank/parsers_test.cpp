#include "bank/delimited_statement.h"
#include "bank/fixed_width_statement.h"
#include "golden.h"
#include <gtest/gtest.h>

namespace {

using namespace bank;
using banktest::expectGolden;
using banktest::readData;

QString render(const std::vector<LineaEstado>& lineas)
{
    QString out;
    for (const LineaEstado& l : lineas)
        out += QStringList{QString::number(l.lineaArchivo), l.cuenta, l.fecha.toString(Qt::ISODate), l.hora, l.sucursal,
                           l.codigo, l.descripcion, l.cargo.plain(), l.abono.plain(), l.saldo.plain(), l.referencia,
                           l.concepto, l.clave().section(QLatin1Char('-'), 1)}
                   .join(QLatin1Char('|'))
               + QLatin1Char('\n');
    return out;
}

QString render(const EstadoDelimitado& e)
{
    QString out = QStringLiteral("cuenta=") + e.cuenta + QLatin1Char('\n');
    for (const FilaDelimitada& f : e.filas) {
        const auto err = errorFila(f);
        out += QStringList{QString::number(f.lineaArchivo), f.fecha, f.codigo, f.descripcion, f.referencia, f.concepto,
                           f.cargo, f.abono, f.saldo, err ? mensajeError(*err) : QString()}
                   .join(QLatin1Char('|'))
               + QLatin1Char('\n');
    }
    return out;
}

// A first-bank line from its fields, each at its width.
struct Campos {
    QString fecha = QStringLiteral("05032026");
    QString hora = QStringLiteral("0915");
    QChar signo = QLatin1Char('+');
    QString importe = QStringLiteral("00000000150000");
    QString saldo = QStringLiteral("00000001250000");
    QString concepto = QStringLiteral("TST1");
    QString descripcion = QStringLiteral("DEPO DEPOSITO");
};
// Padded to `n` characters (a character outside the basic plane is one).
QString ancho(const QString& s, int n)
{
    return s.leftJustified(n + int(s.size() - caracteres(s)));
}
QString linea(const Campos& c = {})
{
    return QStringLiteral("65501234567").leftJustified(16) + c.fecha + c.hora + QStringLiteral("0123")
           + ancho(c.descripcion, 36) + QStringLiteral("    ") + c.signo + c.importe + c.saldo
           + QStringLiteral("00004521") + c.concepto;
}
Campos con(void (*f)(Campos&))
{
    Campos c;
    f(c);
    return c;
}

TEST(FixedWidthStatement, SampleFilesInBothEncodingsGiveTheSameLines)
{
    const auto cp = leeEstadoAnchoFijo(readData(QStringLiteral("santander.txt")), text::Encoding::Windows1252);
    ASSERT_FALSE(cp.error.has_value()) << mensajeError(*cp.error).toStdString();
    expectGolden(QStringLiteral("santander.golden"), render(cp.lineas));
    // UTF-8 with a byte-order mark: "Ñ" is one position as in Windows-1252, so
    // every field after it lands where it does there.
    const auto u8 = leeEstadoAnchoFijo(readData(QStringLiteral("santander_utf8bom.txt")), text::Encoding::Windows1252);
    ASSERT_FALSE(u8.error.has_value());
    EXPECT_EQ(render(u8.lineas), render(cp.lineas));
}

TEST(FixedWidthStatement, FieldsOfOneLine)
{
    struct Case {
        const char* name; QString line; const char* cargo; const char* abono; const char* saldo;
        const char* descripcion = "DEPO DEPOSITO"; bool utf8 = false;
    };
    const Case cases[] = {
        {"deposit", linea(), "0.00", "1500.00", "12500.00"},
        // U+1D11E takes two UTF-16 units: the fields after it must not shift.
        {"character outside the basic plane in a UTF-8 file",
         linea(con([](Campos& c) { c.descripcion = QStringLiteral("DEPO DEP\u00D3SITO \U0001D11E"); })), "0.00", "1500.00",
         "12500.00", "DEPO DEP\u00D3SITO \U0001D11E", true},
        {"minus sign is a charge", linea(con([](Campos& c) { c.signo = QLatin1Char('-'); })), "1500.00", "0.00", "12500.00"},
        {"other sign is a deposit", linea(con([](Campos& c) { c.signo = QLatin1Char('X'); })), "0.00", "1500.00", "12500.00"},
        {"blank amount reads zero", linea(con([](Campos& c) { c.importe = QString(14, QLatin1Char(' ')); })), "0.00", "0.00", "12500.00"},
        {"largest amount", linea(con([](Campos& c) { c.importe = QStringLiteral("99999999999999"); })), "0.00", "999999999999.99", "12500.00"},
    };
    for (const auto& c : cases) {
        const QString texto = c.line + QStringLiteral("\r\n");
        const QByteArray bytes = c.utf8 ? QByteArray("\xEF\xBB\xBF") + texto.toUtf8() : texto.toLatin1();
        const auto r = leeEstadoAnchoFijo(bytes, text::Encoding::Windows1252);
        ASSERT_FALSE(r.error.has_value()) << c.name << ": " << mensajeError(*r.error).toStdString();
        ASSERT_EQ(r.lineas.size(), 1u) << c.name;
        const LineaEstado& l = r.lineas[0];
        EXPECT_EQ(l.descripcion, QString::fromUtf8(c.descripcion)) << c.name;
        EXPECT_EQ(l.referencia, QStringLiteral("00004521")) << c.name;
        EXPECT_EQ(l.concepto, QStringLiteral("TST1")) << c.name;
        EXPECT_EQ(l.cargo.plain(), QLatin1String(c.cargo)) << c.name;
        EXPECT_EQ(l.abono.plain(), QLatin1String(c.abono)) << c.name;
        EXPECT_EQ(l.saldo.plain(), QLatin1String(c.saldo)) << c.name;
        EXPECT_EQ(l.fecha, QDate(2026, 3, 5)) << c.name;
        EXPECT_EQ(l.hora, QStringLiteral("09:15")) << c.name;
        EXPECT_EQ(l.codigo, QStringLiteral("DEPO")) << c.name;
    }
    // 109 characters: the concept is empty, the line is a record.
    const QString corta = linea(con([](Campos& c) { c.concepto.clear(); }));
    ASSERT_EQ(corta.size(), 109);
    const auto r = leeEstadoAnchoFijo(corta.toLatin1(), text::Encoding::Windows1252);
    ASSERT_EQ(r.lineas.size(), 1u);
    EXPECT_EQ(r.lineas[0].referencia, QStringLiteral("00004521"));
    EXPECT_TRUE(r.lineas[0].concepto.isEmpty());
}

TEST(FixedWidthStatement, RefusedFileNamesTheLine)
{
    const QString ok = linea() + QStringLiteral("\r\n");
    struct Case { const char* name; QByteArray bytes; int line; const char* reason; };
    const Case cases[] = {
        {"truncated", (ok + linea().left(100)).toLatin1(), 2, "la línea tiene 100 caracteres y debe tener de 109 a 153"},
        {"one character", (ok + QStringLiteral("X\r\n") + ok).toLatin1(), 2, "la línea tiene 1 carácter y debe tener de 109 a 153"},
        {"end-of-file byte inside the file", (ok + QStringLiteral("\x1A\r\n") + ok).toLatin1(), 2,
         "la línea tiene 1 carácter y debe tener de 109 a 153"},
        {"too long", (ok + ok + linea(con([](Campos& c) { c.concepto = QString(45, QLatin1Char('A')); }))).toLatin1(),
         3, "la línea tiene 154 caracteres y debe tener de 109 a 153"},
        {"letters in an amount", linea(con([](Campos& c) { c.importe = QStringLiteral("0000000015O000"); })).toLatin1(), 1,
         "el importe \"0000000015O000\" no es un número"},
        {"blanks inside an amount", linea(con([](Campos& c) { c.importe = QStringLiteral("   15000000000"); })).toLatin1(), 1,
         "el importe \"   15000000000\" no es un número"},
        {"letters in the balance", (ok + linea(con([](Campos& c) { c.saldo = QStringLiteral("0000000125000A"); }))).toLatin1(), 2,
         "el saldo \"0000000125000A\" no es un número"},
        {"31/02", linea(con([](Campos& c) { c.fecha = QStringLiteral("31022026"); })).toLatin1(), 1, "la fecha \"31022026\" no es una fecha"},
        {"hour 24", linea(con([](Campos& c) { c.hora = QStringLiteral("2400"); })).toLatin1(), 1, "la hora \"2400\" no es una hora"},
        {"byte outside the code page", (ok + ok + linea().replace(QStringLiteral("TST1"), QStringLiteral("TS"))).toLatin1() + "\x81\x81",
         3, "el byte 0x81 no pertenece a la página de códigos Windows-1252"},
        {"invalid utf-8", QByteArray("\xEF\xBB\xBF") + ok.toLatin1() + linea().toLatin1() + "\xC3", 2,
         "texto UTF-8 no válido (byte 0xC3)"},
    };
    for (const auto& c : cases) {
        const auto r = leeEstadoAnchoFijo(c.bytes, text::Encoding::Windows1252);
        ASSERT_TRUE(r.error.has_value()) << c.name;
        EXPECT_TRUE(r.lineas.empty()) << c.name;
        EXPECT_EQ(mensajeError(*r.error), QStringLiteral("Línea %1 del archivo: ").arg(c.line) + QString::fromUtf8(c.reason))
            << c.name;
    }
}

// A file of many read pieces: each line comes out as it does alone, with its
// own line number, whatever piece boundary or line break falls where; a
// refused line after many pieces is named by its number.
TEST(FixedWidthStatement, AFileOfManyPiecesGivesEachLineAsAlone)
{
    QByteArray archivo;
    std::vector<QByteArray> solas;
    for (int i = 0; i < 1500; ++i) {
        Campos c;
        c.hora = QStringLiteral("%1%2").arg(i / 60 % 24, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'));
        c.importe = QString::number(100 + i).rightJustified(14, QLatin1Char('0'));
        // Concepts of every length up to the widest, some with a letter beyond ASCII.
        c.concepto = (i % 7 == 0 ? QStringLiteral("PEÑA ") : QStringLiteral("TST ")) + QString::number(i);
        c.concepto = c.concepto.leftJustified(i % 45, QLatin1Char('X'));
        const QByteArray sola = linea(c).toLatin1();
        solas.push_back(sola);
        archivo += sola + (i % 3 == 0 ? "\n" : i % 3 == 1 ? "\r\n" : "\r");
    }
    ASSERT_GT(archivo.size(), 4 << 15);   // several pieces
    const auto r = leeEstadoAnchoFijo(archivo, text::Encoding::Windows1252);
    ASSERT_FALSE(r.error.has_value()) << mensajeError(*r.error).toStdString();
    ASSERT_EQ(r.lineas.size(), solas.size());
    for (size_t i = 0; i < solas.size(); ++i) {
        const auto sola = leeEstadoAnchoFijo(solas[i], text::Encoding::Windows1252);
        ASSERT_EQ(sola.lineas.size(), 1u) << i;
        EXPECT_EQ(r.lineas[i].lineaArchivo, int(i) + 1);
        EXPECT_EQ(render({r.lineas[i]}).section(QLatin1Char('|'), 1), render(sola.lineas).section(QLatin1Char('|'), 1)) << i;
    }
    const auto malo = leeEstadoAnchoFijo(archivo + linea().left(100).toLatin1() + "\r\n" + solas.front(),
                                         text::Encoding::Windows1252);
    ASSERT_TRUE(malo.error.has_value());
    EXPECT_EQ(malo.error->linea, 1501);
}

TEST(FixedWidthStatement, BlankLinesAndEndOfFileBytesAreNoRecords)
{
    const QString ok = linea() + QStringLiteral("\r\n");
    struct Case { const char* name; QByteArray bytes; size_t lineas; };
    const Case cases[] = {
        {"a line of blanks", (ok + QStringLiteral("   \t \r\n") + ok).toLatin1(), 2},
        {"0x1A after the last line break", (ok + ok).toLatin1() + "\x1A", 2},
        {"0x1A right after the last record", (ok + linea()).toLatin1() + "\x1A", 2},
        {"several 0x1A and line breaks", ok.toLatin1() + "\x1A\x1A\r\n", 1},
    };
    for (const auto& c : cases) {
        const auto r = leeEstadoAnchoFijo(c.bytes, text::Encoding::Windows1252);
        EXPECT_FALSE(r.error.has_value()) << c.name << ": " << (r.error ? mensajeError(*r.error).toStdString() : "");
        EXPECT_EQ(r.lineas.size(), c.lineas) << c.name;
    }
}

TEST(FixedWidthStatement, ImportKeyCountsIdenticalLines)
{
    const QString a = linea() + QStringLiteral("\n");
    const auto r = leeEstadoAnchoFijo((a + QStringLiteral("\n") + a + linea(con([](Campos& c) { c.hora = QStringLiteral("0916"); }))).toLatin1(),
                                      text::Encoding::Windows1252);
    ASSERT_EQ(r.lineas.size(), 3u);   // the empty line is no record
    EXPECT_EQ(r.lineas[1].lineaArchivo, 3);
    EXPECT_EQ(r.lineas[0].clave().section(QLatin1Char('-'), 0, 0), r.lineas[1].clave().section(QLatin1Char('-'), 0, 0));
    EXPECT_TRUE(r.lineas[0].clave().endsWith(QLatin1String("-1")));
    EXPECT_TRUE(r.lineas[1].clave().endsWith(QLatin1String("-2")));
    EXPECT_TRUE(r.lineas[2].clave().endsWith(QLatin1String("-1")));
    EXPECT_NE(r.lineas[0].clave(), r.lineas[2].clave());
}

// Stored import keys must keep matching the lines of files imported earlier:
// the fingerprint of one line, pinned.
TEST(FixedWidthStatement, ImportKeyIsThePinnedFingerprint)
{
    LineaEstado l;
    l.cuenta = QStringLiteral("65501234567");
    l.fecha = QDate(2026, 3, 5);
    l.hora = QStringLiteral("09:15");
    l.sucursal = QStringLiteral("0123");
    l.codigo = QStringLiteral("DEPO");
    l.descripcion = QStringLiteral("DEPO DEPÓSITO");
    l.abono = Money::fromCents(10050);
    l.saldo = Money::fromCents(500000);
    l.referencia = QStringLiteral("123");
    l.concepto = QStringLiteral("PEÑA NIÑO");
    std::vector<LineaEstado> lineas{l, l};
    asignaClaves(lineas);
    const QString huella = QStringLiteral("12d602f9f361e2e2114bb770de8a697868f690af05abc49b10a1f700ed08dac9");
    EXPECT_EQ(lineas[0].clave(), huella + QStringLiteral("-1"));
    EXPECT_EQ(lineas[1].clave(), huella + QStringLiteral("-2"));
}

TEST(DelimitedStatement, SampleFilesOfBothLayouts)
{
    const auto nuevo = leeEstadoDelimitado(readData(QStringLiteral("bancomer_nuevo.txt")), text::Encoding::Windows1252,
                                           FormatoDelimitado::Nuevo, 1, 2020);
    ASSERT_FALSE(nuevo.error.has_value());
    expectGolden(QStringLiteral("bancomer_nuevo.golden"), render(nuevo));
    const auto viejo = leeEstadoDelimitado(readData(QStringLiteral("bancomer_viejo.txt")), text::Encoding::Windows1252,
                                           FormatoDelimitado::Viejo, 3, 2026);
    ASSERT_FALSE(viejo.error.has_value());
    expectGolden(QStringLiteral("bancomer_viejo.golden"), render(viejo));
}

TEST(DelimitedStatement, RecordsOfTheNewLayout)
{
    const QByteArray head = "Dia\tDescripcion\tReferencia\tCargo\tAbono\tSaldo\r\n";
    struct Case {
        const char* name; QByteArray record; const char* codigo; const char* descripcion; const char* referencia;
        const char* concepto; const char* error;
    };
    const QByteArray c101(101, 'C'), d200(200, 'D'), d201(201, 'D'), r31(31, '9');
    const Case cases[] = {
        {"CE prefix", "05/03/2026\tCE  TST1\t4512\t\t10.00\t20.00", "DEP", "", "4512", "TST1", ""},
        {"quoted description with /", "05/03/2026\t\"PAGO SUC 1/A\"\t77\t\t10.00\t20.00", "DEP", "", "77", "PAGO SUC 1 A", ""},
        {"DE LA CUENTA", "05/03/2026\tSPEI X\tDE LA CUENTA 0123 ANA\t\t10.00\t20.00", "SPEI",
         "DE LA CUENTA 0123 ANA", "0123", "SPEI X", ""},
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
         c101.constData(),
         "Línea 2 del archivo: el campo \"concepto\" tiene 101 caracteres y admite a lo más 100"},
        {"a description as long as its column", "05/03/2026\tSPEI X\t4512 " + d200 + "\t\t10.00\t20.00", "SPEI",
         d200.constData(), "4512", "SPEI X", ""},
        {"a description over its column", "05/03/2026\tSPEI X\t4512 " + d201 + "\t\t10.00\t20.00", "SPEI",
         d201.constData(), "4512", "SPEI X",
         "Línea 2 del archivo: el campo \"descripcion\" tiene 201 caracteres y admite a lo más 200"},
        {"a reference over its column", "05/03/2026\tCE TST1\t" + r31 + "\t\t10.00\t20.00", "DEP", "", r31.constData(),
         "TST1",
         "Línea 2 del archivo: el campo \"referencia\" tiene 31 caracteres y admite a lo más 30"},
    };
    for (const auto& c : cases) {
        const auto r = leeEstadoDelimitado(head + c.record, text::Encoding::Windows1252, FormatoDelimitado::Nuevo, 1, 2020);
        ASSERT_EQ(r.filas.size(), 1u) << c.name;   // the last record is kept without a closing line break
        const FilaDelimitada& f = r.filas[0];
        EXPECT_EQ(f.codigo, QLatin1String(c.codigo)) << c.name;
        EXPECT_EQ(f.descripcion, QString::fromUtf8(c.descripcion)) << c.name;
        EXPECT_EQ(f.referencia, QLatin1String(c.referencia)) << c.name;
        EXPECT_EQ(f.concepto, QLatin1String(c.concepto)) << c.name;
        const auto e = errorFila(f);
        EXPECT_EQ(e ? mensajeError(*e) : QString(), QString::fromUtf8(c.error)) << c.name;
    }
}

// A megabyte in one field: refused as an error row, not by the save.
TEST(DelimitedStatement, AHugeConceptIsAnErrorRow)
{
    const QByteArray concepto(1024 * 1024, 'C');
    const auto r = leeEstadoDelimitado("Dia\r\n05/03/2026\tCE " + concepto + "\t4512\t\t10.00\t20.00\r\n",
                                       text::Encoding::Windows1252, FormatoDelimitado::Nuevo, 1, 2020);
    ASSERT_EQ(r.filas.size(), 1u);
    const auto e = errorFila(r.filas[0]);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(mensajeError(*e),
              QStringLiteral("Línea 2 del archivo: el campo \"concepto\" tiene 1048576 caracteres y admite a lo más 100"));
}

TEST(DelimitedStatement, RecordsOfTheOldLayout)
{
    const QByteArray head = "BANCOMER\r\n\r\n\r\n\r\nCUENTA\t0445566778\r\n\r\n\r\n\r\nDIA\tDESCRIPCION\r\n";
    struct Case {
        const char* name; QByteArray record; const char* descripcion; const char* referencia; const char* error;
    };
    const Case cases[] = {
        {"DE LA CUENTA with a trailing blank", "05\tSPEI X\tDE LA CUENTA 0123456 \t$-\t$ 10.00\t$ 20.00", "", "0123456", ""},
        {"DE LA CUENTA and two words", "05\tSPEI X\tDE LA CUENTA 4455X NOMBREZ\t$-\t$ 10.00\t$ 20.00", "NOMBRE", "4455", ""},
        {"a summary line closes the file", "05\tSPEI X\t77\t$-\t$ 10.00\t$ 20.00\r\nTOTAL\t$ 10.00\r\n", "", "77", ""},
    };
    for (const auto& c : cases) {
        const auto r = leeEstadoDelimitado(head + c.record, text::Encoding::Windows1252, FormatoDelimitado::Viejo, 3, 2026);
        ASSERT_EQ(r.filas.size(), 1u) << c.name;
        const FilaDelimitada& f = r.filas[0];
        EXPECT_EQ(f.descripcion, QLatin1String(c.descripcion)) << c.name;
        EXPECT_EQ(f.referencia, QLatin1String(c.referencia)) << c.name;
        const auto e = errorFila(f);
        EXPECT_EQ(e ? mensajeError(*e) : QString(), QString::fromUtf8(c.error)) << c.name;
    }
}

TEST(DelimitedStatement, OldLayoutAccountDollarsAndCorrection)
{
    const auto r = leeEstadoDelimitado(readData(QStringLiteral("bancomer_viejo.txt")), text::Encoding::Windows1252,
                                       FormatoDelimitado::Viejo, 3, 2026);
    EXPECT_EQ(r.cuenta, QStringLiteral("0445566778"));
    EXPECT_TRUE(mismaCuenta(r.cuenta, QStringLiteral("0445566778")));
    EXPECT_FALSE(mismaCuenta(r.cuenta, QStringLiteral("0445566779")));
    ASSERT_EQ(r.filas.size(), 5u);
    EXPECT_EQ(r.filas[0].cargo, QStringLiteral("0"));   // "$-"
    EXPECT_FALSE(errorFila(r.filas[0]).has_value());
    // "DE LA CUENTA " and two words: the last character goes, the digits of the
    // first word are the reference, the second word joins the description.
    EXPECT_EQ(r.filas[1].referencia, QStringLiteral("4455"));
    EXPECT_EQ(r.filas[1].descripcion, QStringLiteral("NOMBRE"));
    // A "/" in the reference shifted the fields: the charge is not a number.
    const FilaDelimitada& mala = r.filas[3];
    ASSERT_TRUE(errorFila(mala).has_value());
    EXPECT_EQ(mala.cargo, QStringLiteral("B"));
    const auto p = propuestaCorreccion(mala, &r.filas[4]);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->descripcion, QStringLiteral("SUC B"));
    EXPECT_EQ(p->cargo, QStringLiteral("0.00"));
    EXPECT_EQ(p->abono, mala.saldo);
    EXPECT_EQ(p->saldo, QStringLiteral("10755.44"));
    FilaDelimitada corregida = mala;
    corregida.descripcion = p->descripcion;
    corregida.cargo = p->cargo;
    corregida.abono = p->abono;
    corregida.saldo = p->saldo;
    EXPECT_FALSE(errorFila(corregida).has_value());
    EXPECT_EQ(corregida.clave, mala.clave);   // the key stays the one parsed
    EXPECT_FALSE(propuestaCorreccion(r.filas[4], nullptr).has_value());
}

} // namespace

namespace {

QByteArray demo(const char* name)
{
    QFile f(QStringLiteral(NUBRA_SOURCE_DIR "/schema/demo_bancos/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

TEST(DemoStatements, ParseWithoutErrors)
{
    const auto s = bank::leeEstadoAnchoFijo(demo("santander_9876543210.txt"), text::Encoding::Windows1252);
    ASSERT_FALSE(s.error.has_value());
    EXPECT_EQ(s.lineas.size(), 6u);
    const auto n = bank::leeEstadoDelimitado(demo("456789.txt"), text::Encoding::Windows1252,
                                             bank::FormatoDelimitado::Nuevo, 12, 2026);
    ASSERT_EQ(n.filas.size(), 11u);
    for (const auto& f : n.filas) EXPECT_FALSE(bank::errorFila(f).has_value()) << f.lineaArchivo;
    // The two identical savings deposits get their own keys.
    EXPECT_NE(n.filas[3].clave, n.filas[4].clave);
    const auto v = bank::leeEstadoDelimitado(demo("viejo_456789.txt"), text::Encoding::Windows1252,
                                             bank::FormatoDelimitado::Viejo, 12, 2026);
    EXPECT_EQ(v.cuenta, QStringLiteral("0123456789"));
    ASSERT_EQ(v.filas.size(), 3u);
    for (const auto& f : v.filas) EXPECT_FALSE(bank::errorFila(f).has_value()) << f.lineaArchivo;
}

} // namespace
