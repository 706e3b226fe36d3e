// The legacy balance import: the reader as a table (split modes, title row,
// each malformed kind refused with its line), and both pages on a real
// database (re-import adds nothing, unknown references, advances and credits).
#include "billing/balance_import.h"
#include "billing/frm_importar_saldos.h"
#include "core/conexiones.h"
#include "platform/db/query.h"
#include "platform/db/retry.h"
#include "support/app_fixture.h"
#include "support/forced_deadlock.h"
#include "support/recorder.h"
#include "support/rows.h"
#include "support/school_db.h"
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

using Mode = billing::ImportOptions::Mode;

// Only the mode has to be given; the delimiter falls back to a tab. The third argument lands in
// `fixedCells`, which goes with the title row and not with `Mode::Positions`: the table passes
// true for a tab-delimited file and expects its first line to be missing from the rows, while the
// fixed-position case passes false.
billing::ImportOptions options(Mode m, QChar d = QLatin1Char('\t'), bool fixedWidth = false, std::vector<int> pos = {})
{
    billing::ImportOptions o;
    o.mode = m;
    o.delimitador = d;
    o.fixedCells = fixedWidth;
    o.positions = std::move(pos);
    return o;
}

// Flattens a reading to one string, such as `1:A1|PREVA|.../2:A2|X|...`, with each row led by its
// line in the file. Keeping that number in the text makes a wrongly numbered line fail the
// comparison as well as a wrong cell. A reading without rows gives an empty string.
QString rowsRead(const billing::BalanceReading& l)
{
    QStringList out;
    for (const billing::BalanceRow& f : l.rows)
        out << QString::number(f.textLine) + QLatin1Char(':') + f.gridCells.join(QLatin1Char('|'));
    return out.join(QLatin1Char('/'));
}

TEST(BalanceReading, SplitModesAndErrors)
{
    const QByteArray tab =
        "A1\tPREVA\tCOLEGIATURA JUNIO\t2013-2014\t2014-06-01\t1,500.00\t2014-06-05\t1\t0\r\n"
        "A2\tX\tCOLEGIATURA (OCT/2014) ANTPO.\t2014-2015\t2014-09-15\t1200\t2014-10-05\t1\t0\r\n\r\n";
    struct Case {
        const char* name;
        QByteArray bytes;
        billing::ImportOptions o;
        // Compared in every case together with `error`: a refused file must hand over no rows at
        // all, even those read before the bad line, and an accepted one must leave the error
        // empty.
        QString rows;
        QString error;
    };
    // Cells are expected as text with the amount's thousands comma still in place; the reader
    // checks that an amount reads but does not rewrite it. The tab, semicolon, bar and
    // fixed-position cases must all arrive at this same row.
    const QString one = QStringLiteral("A1|PREVA|COLEGIATURA JUNIO|2013-2014|2014-06-01|1,500.00|2014-06-05|1|0");
    const QString two = QStringLiteral("A2|X|COLEGIATURA (OCT/2014) ANTPO.|2014-2015|2014-09-15|1200|2014-10-05|1|0");
    // In the fixed-position case the numbers are the zero-based starts of the nine columns: the
    // amount runs from 50 to 59 as two blanks and `1,500.00`, and the padding must be gone from
    // the result. The byte-order mark is a literal of its own because a hex escape takes in every
    // hex digit that follows, and the `A` of `A1` would be swallowed by it. The trailing semicolon
    // in the quoted case must not count as a tenth column.
    const std::vector<Case> cases = {
        {"tab, from row 1", tab, options(Mode::Delimitado), "1:" + one + "/2:" + two, ""},
        {"tab, first line in the title row", tab, options(Mode::Delimitado, '\t', true), "2:" + two, ""},
        {"automatic finds the tab", tab, options(Mode::Automatic), "1:" + one + "/2:" + two, ""},
        {"semicolons with quotes and a trailing delimiter",
         "\"A1\";PREVA;\"COLEGIATURA JUNIO\";2013-2014;2014-06-01;\"1,500.00\";2014-06-05;1;0;\n",
         options(Mode::Delimitado, ';'), "1:" + one, ""},
        {"automatic finds the bar", "A1|PREVA|COLEGIATURA JUNIO|2013-2014|2014-06-01|1,500.00|2014-06-05|1|0\n",
         options(Mode::Automatic), "1:" + one, ""},
        {"fixed positions", "A1   PREVA COLEGIATURA JUNIO   2013-20142014-06-01  1,500.002014-06-0510\n",
         options(Mode::Positions, QLatin1Char(0x9), false, {0, 5, 11, 31, 40, 50, 60, 70, 71}), "1:" + one, ""},
        {"UTF-8 with a byte-order mark",
         "\xEF\xBB\xBF"
         "A1|PREVA|LIBRO ESPA\xC3\x91OL|2013-2014|2014-06-01|10|2014-06-05|1|0\n",
         options(Mode::Automatic), "1:A1|PREVA|LIBRO ESPAÑOL|2013-2014|2014-06-01|10|2014-06-05|1|0", ""},
        {"Windows-1252 without a mark", "A1|PREVA|LIBRO ESPA\xD1OL|2013-2014|2014-06-01|10|2014-06-05|1|0\n",
         options(Mode::Automatic), "1:A1|PREVA|LIBRO ESPAÑOL|2013-2014|2014-06-01|10|2014-06-05|1|0", ""},
        {"eight columns", tab + "A3\tX\tC\t2014-2015\t2014-09-15\t10\t2014-10-05\t1\n", options(Mode::Delimitado), "",
         "Línea 4 del archivo: tiene 8 columnas en lugar de 9."},
        {"a file that ends in an end-of-file mark", tab + "\x1A", options(Mode::Delimitado), "",
         "Línea 4 del archivo: tiene 1 columna en lugar de 9."},
        {"a date that does not read", "A1|P|C|2013-2014|2014-13-01|10|2014-06-05|1|0\n", options(Mode::Automatic), "",
         "Línea 1 del archivo: la fecha \"2014-13-01\" no es válida."},
        {"an amount that does not read", "A1|P|C|2013-2014|2014-06-01|diez|2014-06-05|1|0\n", options(Mode::Automatic),
         "", "Línea 1 del archivo: el importe \"diez\" no es válido."},
        {"a cycle of another form", "A1|P|C|2013/2014|2014-06-01|10|2014-06-05|1|0\n", options(Mode::Automatic), "",
         "Línea 1 del archivo: el ciclo escolar \"2013/2014\" no tiene la forma aaaa-aaaa."},
        {"a due-order date that does not read", "A1|P|C|2013-2014|2014-06-01|10|junio|1|0\n", options(Mode::Automatic),
         "", "Línea 1 del archivo: la fecha de recargos \"junio\" no es válida."},
        {"a fee flag that is not an integer", "A1|P|C|2013-2014|2014-06-01|10|2014-06-05|1.5|0\n",
         options(Mode::Automatic), "", "Línea 1 del archivo: la cuota \"1.5\" no es un número entero."},
        {"commas inside quoted fields",
         "A1,PREVA,\"COLEGIATURA, AGOSTO\",2013-2014,2014-06-01,\"1,500.00\",2014-06-05,1,0\r\n",
         options(Mode::Automatic), "1:A1|PREVA|COLEGIATURA, AGOSTO|2013-2014|2014-06-01|1,500.00|2014-06-05|1|0", ""},
        {"a doubled quote and the delimiter inside quotes",
         "A1;PREVA;\"LIBRO \"\"A;B\"\"\";2013-2014;2014-06-01;10;2014-06-05;1;0\n", options(Mode::Delimitado, ';'),
         "1:A1|PREVA|LIBRO \"A;B\"|2013-2014|2014-06-01|10|2014-06-05|1|0", ""},
        {"a concept longer than its column",
         "A1|PREVA|" + QByteArray(1024 * 1024, 'C') + "|2013-2014|2014-06-01|10|2014-06-05|1|0\n",
         options(Mode::Automatic), "",
         "Línea 1 del archivo: la columna 2 (ec_concepto) tiene 1048576 caracteres y admite a lo más 150."},
        {"a legacy reference longer than its column",
         "A1" + QByteArray(30, '7') + "|PREVA|C|2013-2014|2014-06-01|10|2014-06-05|1|0\n", options(Mode::Automatic), "",
         "Línea 1 del archivo: la columna 0 (referencia_antigua) tiene 32 caracteres y admite a lo más 30."},
    };
    for (const Case& c : cases) {
        // Windows-1252 is passed even for the file that starts with a UTF-8 mark, so that case
        // also shows that the mark wins over the encoding given here.
        const billing::BalanceReading l = billing::readBalanceFile(c.bytes, c.o, text::Encoding::Windows1252);
        EXPECT_EQ(rowsRead(l), c.rows) << c.name;
        EXPECT_EQ(l.error, c.error) << c.name;
    }
    // A byte the code page refuses names its line.
    const billing::BalanceReading l =
        billing::readBalanceFile(tab + "A3|X|C\x81|2014-2015|2014-09-15|10|2014-10-05|1|0\n", options(Mode::Automatic),
                                 text::Encoding::Windows1252);
    EXPECT_EQ(l.errorLine, 4);
    EXPECT_TRUE(l.error.startsWith(QStringLiteral("Línea 4 del archivo: "))) << l.error.toStdString();
    EXPECT_TRUE(l.rows.empty());
}

// The second column splits the rows between the pages: the three PREVA rows are charges, the five
// X rows are advances. The advances are sized against the fees inserted in `SetUp`: one smaller
// than its month's balance, one larger, one for a cancelled month, one that names no month, and
// one for a student without any fees.
const QByteArray kFile = "A100|PREVA|COLEGIATURA JUNIO|2013-2014|2014-06-01|1,500.00|2014-06-05|1|0\n"
                         "A100|PREVA|COLEGIATURA JUNIO|2013-2014|2014-06-01|1,500.00|2014-06-05|1|0\n"
                         "A200|PREVA|RECARGO JULIO|2013-2014|2014-07-10|150.00|0001-01-01|0|0\n"
                         "A100|X|COLEGIATURA (OCT/2014) ANTPO.|2014-2015|2014-09-15|1,200.00|2014-10-05|1|0\n"
                         "A100|X|COLEGIATURA (NOV/2014) ANTPO.|2014-2015|2014-09-15|700.00|2014-11-05|1|0\n"
                         "A100|X|COLEGIATURA (DIC/2014) ANTPO.|2014-2015|2014-09-15|300.00|2014-12-05|1|0\n"
                         "A100|X|INSCRIPCION ANTPO.|2014-2015|2014-09-20|400.00|2014-09-20|1|0\n"
                         "A300|X|COLEGIATURA (OCT/2014) ANTPO.|2014-2015|2014-09-15|1,000.00|2014-10-05|1|0\n";

class BalanceImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        openTestSchool();
        // Student 7 gets four monthly fees: October open in full, November with 500 left of 2000,
        // an October of the previous cycle, and a December with status C. Students 8 and 9 have
        // none. The `referencia_antigua` values are what ties the file's A100, A200 and A300 to
        // these students.
        TestServer::instance().sql(QStringLiteral(R"SQL(
SET NAMES utf8mb4;
INSERT INTO alumnos (matricula, apellidop, apellidom, nombres, status, referencia_antigua) VALUES
  (7, 'LOPEZ', 'PEREZ', 'ANA', 'Activo', 'A100'), (8, 'GOMEZ', '', 'LUIS', 'Activo', 'A200'),
  (9, 'RUIZ', '', 'EVA', 'Activo', 'A300');
INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, ec_fecha, ec_cargo,
                                   diferencia, fecha_aux_recargos, status) VALUES
  (7, '29', 'MENSUALIDAD OCTUBRE', '2014-2015', '2014-08-01', 2000, 2000, '2014-10-05', ''),
  (7, '30', 'MENSUALIDAD NOVIEMBRE', '2014-2015', '2014-08-01', 2000, 500, '2014-11-05', ''),
  (7, '29', 'MENSUALIDAD OCTUBRE', '2013-2014', '2013-08-01', 2000, 2000, '2013-10-05', ''),
  (7, '31', 'MENSUALIDAD DICIEMBRE', '2014-2015', '2014-08-01', 2000, 2000, '2014-12-05', 'C');
)SQL"),
                                   QStringLiteral("aulario_TST"));
        f = f_importar_saldos;
        f->bnuevoClick();
    }

    // Drives the import the way a user would: writes the bytes to a file, then lets the scripted
    // dialog pick that file in automatic mode. It can be called again within a test, since the
    // file is truncated each time.
    void importFile(const QByteArray& bytes)
    {
        const QString path = dir.path() + QStringLiteral("/saldos.txt");
        QFile file(path);
        // A failed assertion here leaves only this helper, not the test that called it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        // The handler has to be registered before the click below, because the click is what opens
        // the dialog. The path is captured by copy so that the handler does not depend on this
        // function's local.
        script.on(QStringLiteral("TextImportDialog"), [&, path](QDialog&) {
            f->dlgImportar->dataFile->setText(path);
            f->dlgImportar->rbAutomatico->setChecked(true);
            f->dlgImportar->btnAceptarClick();
            // Hands back whatever result the accept button left, so the form sees the dialog's
            // real outcome for a refused file too.
            return f->dlgImportar->result();
        });
        f->AdvSmoothButton1Click();
    }
    QStringList selectRows(const QString& sql) { return testsupport::queryRows(conn, sql); }
    // The PREVA filter leaves out the fees inserted in `SetUp`, whose concepts are 29 to 31, and
    // ordering by `idmov` makes the rows comparable one by one with the file's.
    QStringList importedCharges()
    {
        return selectRows(
            QStringLiteral("SELECT ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, ec_fecha, ec_cargo, "
                           "diferencia, fecha_aux_recargos, cuota, status FROM movimientos_edocuenta "
                           "WHERE ec_idconcepto = 'PREVA' ORDER BY idmov"));
    }

    Tf_importar_saldos* f = nullptr;
    MessageRecorder rec;
    ModalScript script;
    QTemporaryDir dir;
    // The test's own connection, used to read back what the pages stored and to call
    // `saveImportedCharges` directly. The constructor points it at the same schema that `SetUp`
    // fills.
    db::Connection conn{QStringLiteral("test-saldos"), db::OnLostConnection::Report};

public:
    BalanceImport() { conn.setParams(TestServer::instance().params(QStringLiteral("aulario_TST"))); }
};

TEST_F(BalanceImport, ChargesStoredOnce)
{
    importFile(kFile);
    ASSERT_EQ(f->balanceRows().size(), 8u);
    // Eight rows of data plus the heading row, so file line n is grid row n. Cells are addressed
    // column first: `cell(2, 4)` is the concept of the fourth line.
    EXPECT_EQ(f->g->rows(), 9);
    EXPECT_EQ(f->g2->cell(2, 4), QStringLiteral("COLEGIATURA (OCT/2014) ANTPO."));
    EXPECT_TRUE(f->bguardar->isEnabled());
    f->bguardarClick();
    EXPECT_EQ(rec.messages.back().text, QStringLiteral("Guardado con éxito"));
    EXPECT_EQ(rec.messages.back().title, QStringLiteral("Aviso"));
    EXPECT_FALSE(f->bguardar->isEnabled());
    EXPECT_EQ(f->g->cell(9, 3), QStringLiteral("8"));
    EXPECT_EQ(f->g2->cell(9, 1), QStringLiteral("7"));
    EXPECT_EQ(f->g->cell(0, 1), QStringLiteral("A100"));
    // Two identical rows of the file are both kept.
    const QStringList expected{"7|PREVA|COLEGIATURA JUNIO|2013-2014|2014-06-01|1500.00|1500.00|2014-06-05|1|0",
                               "7|PREVA|COLEGIATURA JUNIO|2013-2014|2014-06-01|1500.00|1500.00|2014-06-05|1|0",
                               "8|PREVA|RECARGO JULIO|2013-2014|2014-07-10|150.00|150.00|0001-01-01|0|0"};
    EXPECT_EQ(importedCharges(), expected);
    // The same file again stores nothing; a file with one row more stores that row.
    importFile(kFile);
    f->bguardarClick();
    EXPECT_EQ(importedCharges(), expected);
    // The file now holds three copies of the June charge and the table two, so just one is added:
    // 3 + 1 = 4 rows. Repeated rows therefore have to be matched by how many there are; a plain
    // check for existence would store none.
    importFile(kFile + "A100|PREVA|COLEGIATURA JUNIO|2013-2014|2014-06-01|1,500.00|2014-06-05|1|0\n");
    f->bguardarClick();
    EXPECT_EQ(importedCharges().size(), 4);
}

TEST_F(BalanceImport, UnknownReferenceRefusedUntilFixed)
{
    const QByteArray dataFile = kFile + "A999|PREVA|COLEGIATURA MAYO|2013-2014|2014-05-01|900.00|2014-05-05|1|0\n";
    importFile(dataFile);
    f->bguardarClick();
    EXPECT_EQ(rec.messages.back().text,
              QStringLiteral("Datos incompletos... alumnos con matricula A999 no esta dado de alta"));
    EXPECT_EQ(rec.messages.back().title, QStringLiteral("Aviso"));
    // One unknown reference holds back the whole save, including the three charges whose students
    // are known, and the next checks show that no student number reached the grid for them either.
    EXPECT_TRUE(importedCharges().isEmpty());
    EXPECT_EQ(f->g->cell(0, 1), QStringLiteral("A100")); // the grids stay as loaded
    EXPECT_TRUE(f->g->cell(9, 1).isEmpty());
    // The unknown reference is on a charge, not an advance, yet it stops the second page as well:
    // that page maps every row of the file before it credits anything.
    f->bguardar2Click();
    EXPECT_EQ(rec.messages.back().text,
              QStringLiteral("Datos incompletos... alumnos con matricula A999 no esta dado de alta"));
    EXPECT_EQ(selectRows("SELECT COUNT(*) FROM cancela_recibo"), QStringList{"0"});
    TestServer::instance().sql(QStringLiteral("INSERT INTO alumnos (matricula, apellidop, status, referencia_antigua) "
                                              "VALUES (10, 'NUEVO', 'Activo', 'A999');"),
                               QStringLiteral("aulario_TST"));
    // No new import is needed. The rows stay loaded and the references are looked up again on each
    // save, so adding the student is enough; the total is the three charges of `kFile` plus the
    // one for A999.
    f->bguardarClick();
    EXPECT_EQ(rec.messages.back().text, QStringLiteral("Guardado con éxito"));
    EXPECT_EQ(importedCharges().size(), 4);
}

// A student mapped from the file and gone by the time the charges are
// saved: the import is refused, naming the student, and stores nothing.
TEST_F(BalanceImport, ChargesOfAStudentGoneMeanwhileAreRefused)
{
    importFile(kFile);
    ASSERT_EQ(f->balanceRows().size(), 8u);
    // One id for each row, in the same order. Passing them directly skips the form's lookup, so
    // the refusal has to come from the save itself, and its message carries the student number 77
    // instead of a legacy reference.
    const std::vector<qint64> ids(f->balanceRows().size(), 77); // no such student
    try {
        billing::saveImportedCharges(conn, f->balanceRows(), ids);
        ADD_FAILURE() << "charges stored for a student that is not there";
    } catch (const db::Error& e) {
        EXPECT_EQ(db::userText(e),
                  QStringLiteral("Datos incompletos... alumnos con matricula 77 no esta dado de alta"));
    }
    EXPECT_TRUE(importedCharges().isEmpty());
}

TEST_F(BalanceImport, AdvancesReduceTheirMonthOrBecomeCredits)
{
    importFile(kFile);
    // The second page maps by itself, before the first page's save.
    f->pages->setCurrentIndex(1);
    f->bguardar2Click();
    const QStringList notices = rec.texts();
    // Only the last three notices are compared, because the recorder also holds whatever was shown
    // earlier.
    EXPECT_EQ(notices.mid(notices.size() - 3),
              (QStringList{"El alumno con matricula 7 no tiene movimientos para actualizarle el saldo",
                           "El alumno con matricula 9 no tiene movimientos para actualizarle el saldo",
                           "Actualizado con éxito"}));
    // An advance lowers both the charge and its balance. October: 2000 - 1200 = 800 in each.
    // November has only 500 left, so 500 of the 700 is used: the charge falls to 1500 and the
    // balance to 0. The October of 2013-2014 stays whole because the cycle must match too, and the
    // cancelled December is passed over.
    const QStringList monthlyFees{
        "MENSUALIDAD OCTUBRE|2014-2015|800.00|800.00|", "MENSUALIDAD NOVIEMBRE|2014-2015|1500.00|0.00|",
        "MENSUALIDAD OCTUBRE|2013-2014|2000.00|2000.00|", "MENSUALIDAD DICIEMBRE|2014-2015|2000.00|2000.00|C"};
    const QString sqlMonthlyFees = QStringLiteral(
        "SELECT ec_concepto, ec_ciclo_escolar, ec_cargo, diferencia, status FROM movimientos_edocuenta ORDER BY idmov");
    EXPECT_EQ(selectRows(sqlMonthlyFees), monthlyFees);
    // What found no balance to reduce becomes credit: 200 left over from November's 700, the 300
    // for the cancelled December, the 400 that names no month, and the full 1000 of student 9. The
    // two closing 1s say that the receipt is null and the date is set.
    const QStringList credits{"7|200.00|Saldo a favor exportado del aulario|P|2014-2015|1|1",
                              "7|300.00|Saldo a favor exportado del aulario|P|2014-2015|1|1",
                              "7|400.00|Saldo a favor exportado del aulario|P|2014-2015|1|1",
                              "9|1000.00|Saldo a favor exportado del aulario|P|2014-2015|1|1"};
    const QString sqlCredits =
        QStringLiteral("SELECT matricula, saldo_cancelado, observaciones, status, ciclo_escolar, recibo IS NULL, "
                       "fecha_cancelacion IS NOT NULL FROM cancela_recibo ORDER BY id");
    EXPECT_EQ(selectRows(sqlCredits), credits);
    // A second run reduces and credits nothing more.
    f->bguardar2Click();
    EXPECT_EQ(rec.messages.back().text, QStringLiteral("Actualizado con éxito"));
    EXPECT_EQ(selectRows(sqlMonthlyFees), monthlyFees);
    EXPECT_EQ(selectRows(sqlCredits), credits);
    // The charges were not the second page's to store.
    EXPECT_TRUE(importedCharges().isEmpty());
}

// Each page's save ended once by the server as a deadlock's victim runs again
// whole: stored once, told as saved.
TEST_F(BalanceImport, ASaveEndedByADeadlockRunsAgainWhole)
{
    struct Case {
        const char* name;
        // The table whose INSERT meets the forced deadlock, which places the failure inside the
        // save under test.
        const char* table;
        std::function<void()> save;
        const char* notice;
        const char* query;
        QStringList expected;
    };
    const Case cases[] = {
        {"the charges",
         "movimientos_edocuenta",
         [this] { f->bguardarClick(); },
         "Guardado con éxito",
         "SELECT ec_matricula, COUNT(*) FROM movimientos_edocuenta WHERE ec_idconcepto = 'PREVA' GROUP BY ec_matricula",
         {"7|2", "8|1"}},
        {"the advances",
         "importacion_anticipos",
         [this] {
             f->pages->setCurrentIndex(1);
             f->bguardar2Click();
         },
         "Actualizado con éxito",
         "SELECT matricula, saldo_cancelado FROM cancela_recibo ORDER BY id",
         {"7|200.00", "7|300.00", "7|400.00", "9|1000.00"}},
    };
    // Both cases share one database. The charges stored by the first do not disturb the second,
    // whose expected credits are the same as when the advances are saved alone.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        importFile(kFile);
        {
            // The inner block ends the forced deadlock's lifetime before the results are read.
            // `around` must report exactly one; with zero the save would have passed without being
            // tested at all.
            ForcedDeadlock deadlock(QStringLiteral("aulario_TST"), QString::fromLatin1(k.table),
                                    QStringLiteral("INSERT"));
            EXPECT_EQ(deadlock.around(k.save), 1) << "the save met one deadlock";
        }
        EXPECT_EQ(rec.messages.back().text, QString::fromUtf8(k.notice));
        // Work kept from the interrupted attempt and then repeated would show here as higher
        // counts or doubled credits.
        EXPECT_EQ(selectRows(QString::fromLatin1(k.query)), k.expected);
    }
}

TEST_F(BalanceImport, MalformedFileRefusedBeforeAnything)
{
    importFile(kFile + "A100|X|C|2014-2015|2014-09-15|10|2014-10-05|uno|0\n");
    EXPECT_EQ(rec.messages.back().text,
              QStringLiteral("Línea 9 del archivo: la cuota \"uno\" no es un número entero."));
    EXPECT_EQ(rec.messages.back().title, QStringLiteral("Aviso"));
    EXPECT_TRUE(f->balanceRows().empty());
    EXPECT_FALSE(f->bguardar->isEnabled());
}

} // namespace
