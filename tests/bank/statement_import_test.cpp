// Both banks' statement imports on a real server with two company databases:
// re-imports, identical deposits, overlapping files, two workstations at once,
// a failure mid-save, the conciliado rule, error rows and the company connection.
#include "bank/ImportBancomer.h"
#include "bank/ImportSantander.h"
#include "bank/grid_looks.h"
#include "bank_fixture.h"
#include "golden.h"
#include "support/lost_connection.h"
#include <QHeaderView>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

using namespace banktest;
using namespace bank;

namespace {

class StatementImport : public BankTest {
protected:
    void SetUp() override
    {
        BankTest::SetUp();
        // COLEGIO PRUEBA's account belongs to company brz_tst; move it to brz_dos
        // so the file's company is not the session's.
        sql(QStringLiteral("UPDATE colegios SET FKempresa = 2 WHERE id_colegio = 1;"), QStringLiteral("kvr"));
        f = FormImportSantander;
        f->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        f->close();
        if (fImportBancomer->isVisible()) fImportBancomer->close();
    }
    int savedCount()
    {
        return intValue(QStringLiteral("brz_dos"), QStringLiteral("SELECT COUNT(*) FROM ban_movbancos_imp"));
    }
    QStringList activeRows(ui::Grid* g)
    {
        QStringList out;
        for (int r = 1; r < g->rows(); ++r) out << g->cell(ImportScreen::kActiveColumn, r);
        return out;
    }
    TFormImportSantander* f = nullptr;
};

TEST_F(StatementImport, SantanderFileTwiceStoresNothingTwiceAndKeepsIdenticalDeposits)
{
    const QString deposit = santanderLine(kAccountTst, QStringLiteral("0915"), QLatin1Char('+'),
                                          QStringLiteral("150000"), QStringLiteral("4521"), QStringLiteral("TST1"));
    const QString charge = santanderLine(kAccountTst, QStringLiteral("1000"), QLatin1Char('-'), QStringLiteral("1500"),
                                         QStringLiteral("4522"), QStringLiteral("COMISION"));
    // Two identical deposits (same reference, day, time and amount) and a charge.
    const QString path =
        dataFile(QStringLiteral("a.txt"), (deposit + "\r\n" + deposit + "\r\n" + charge + "\r\n").toLatin1());
    f->CheckBox1->setChecked(true);
    f->importFile(path);
    EXPECT_EQ(f->ComboBox1->currentText(), QStringLiteral("COLEGIO PRUEBA"));
    EXPECT_EQ(activeRows(f->AdvStringGrid1), (QStringList{"NO", "NO", "NO"}));
    ASSERT_TRUE(f->bguardar->isEnabled());
    f->bguardarClick();
    EXPECT_EQ(activeRows(f->AdvStringGrid1), (QStringList{"SI", "SI", "SI"}));
    EXPECT_FALSE(f->bguardar->isEnabled());
    EXPECT_EQ(cellBackground(f->AdvStringGrid1, 0, 1), QColor(0, 128, 128));
    EXPECT_EQ(databaseRows(QStringLiteral("brz_dos"),
                           QStringLiteral("SELECT cuenta, fecha, hora, referencia, concepto, cargo, abono, "
                                          "conciliado FROM ban_movbancos_imp ORDER BY id")),
              (QStringList{"65501234567|2026-03-05|09:15|4521|TST1|0.00|1500.00|0",
                           "65501234567|2026-03-05|09:15|4521|TST1|0.00|1500.00|0",
                           "65501234567|2026-03-05|10:00|4522|COMISION|15.00|0.00|1"}));
    // Nothing went to the session's company database.
    EXPECT_EQ(intValue(QStringLiteral("brz_tst"), QStringLiteral("SELECT COUNT(*) FROM ban_movbancos_imp")), 0);

    // The same file again: every row "SI", nothing to save.
    f->importFile(path);
    EXPECT_EQ(activeRows(f->AdvStringGrid1), (QStringList{"SI", "SI", "SI"}));
    EXPECT_FALSE(f->bguardar->isEnabled());

    // A later file overlapping the first: only its new line is stored; a third
    // identical deposit is new.
    const QString other = santanderLine(kAccountTst, QStringLiteral("1100"), QLatin1Char('+'), QStringLiteral("5000"),
                                        QStringLiteral("4523"), QStringLiteral("TST2"));
    f->importFile(dataFile(QStringLiteral("b.txt"),
                           (deposit + "\n" + deposit + "\n" + deposit + "\n" + charge + "\n" + other).toLatin1()));
    EXPECT_EQ(activeRows(f->AdvStringGrid1), (QStringList{"SI", "SI", "NO", "SI", "NO"}));
    f->bguardarClick();
    EXPECT_EQ(savedCount(), 5);

    // A concept correction changes the concept, never the key: the line stays "SI".
    sql(QStringLiteral("UPDATE ban_movbancos_imp SET concepto = 'OTRO' WHERE concepto = 'TST2';"),
        QStringLiteral("brz_dos"));
    f->importFile(dataFile(QStringLiteral("c.txt"), other.toLatin1()));
    EXPECT_EQ(activeRows(f->AdvStringGrid1), (QStringList{"SI"}));

    f->close();
    EXPECT_EQ(dm->Conexion_Brezal_Emp.params().database, QStringLiteral("brz_tst"));
}

TEST_F(StatementImport, SantanderConciliadoRuleAndRefusedFiles)
{
    const QString deposit = santanderLine(kAccountTst, QStringLiteral("0915"), QLatin1Char('+'),
                                          QStringLiteral("150000"), QStringLiteral("4521"), QStringLiteral("TST1"));
    sql(QStringLiteral("INSERT INTO colegios (id_colegio, nombre_colegio, homoclabe, FKempresa, cuenta, banco_cuenta) "
                       "VALUES (3, 'COLEGIO TRES', 'TRS', 1, '7770001', 'SANTANDER');"),
        QStringLiteral("kvr"));
    f->CheckBox1->setChecked(false);
    f->importFile(dataFile(QStringLiteral("a.txt"), deposit.toLatin1()));
    f->bguardarClick();
    EXPECT_EQ(databaseRows(QStringLiteral("brz_dos"), QStringLiteral("SELECT conciliado FROM ban_movbancos_imp")),
              QStringList{"1"});

    struct Case {
        const char* name;
        QByteArray bytes;
        const char* message;
    };
    const Case cases[] = {
        {"unknown account",
         santanderLine(QStringLiteral("999"), QStringLiteral("0915"), QLatin1Char('+'), QStringLiteral("1"),
                       QStringLiteral("1"), {})
             .toLatin1(),
         "No existe el num. de cuenta en algun colegio"},
        {"account of another company",
         (deposit + "\n"
          + santanderLine(QStringLiteral("7770001"), QStringLiteral("0915"), QLatin1Char('+'), QStringLiteral("1"),
                          QStringLiteral("1"), {}))
             .toLatin1(),
         "Línea 2 del archivo: la cuenta 7770001 no es de ninguna escuela de la empresa brz_dos"},
        {"letters in an amount", (deposit + "\n" + deposit.left(80) + "X" + deposit.mid(81)).toLatin1(),
         "Línea 2 del archivo: el importe \"0000000X150000\" no es un número"},
    };
    for (const auto& c : cases) {
        messages.clear();
        f->importFile(dataFile(QStringLiteral("x.txt"), c.bytes));
        ASSERT_FALSE(messages.messages.empty()) << c.name;
        EXPECT_EQ(messages.messages.back().text, QString::fromUtf8(c.message)) << c.name;
        EXPECT_EQ(messages.messages.back().title, QStringLiteral("Aviso")) << c.name;
        EXPECT_FALSE(f->bguardar->isEnabled()) << c.name;
        f->bguardarClick();
    }
    EXPECT_EQ(savedCount(), 1);
}

TEST_F(StatementImport, TwoWorkstationsSavingOneFileStoreEachLineOnce)
{
    std::vector<StatementLine> lines;
    for (int i = 0; i < 300; ++i) {
        StatementLine l;
        l.cuenta = kAccountTst;
        l.fecha = QDate(2026, 3, 5);
        l.hora = QStringLiteral("09:15");
        l.abono = platform::Money::fromUnits(100 + i);
        l.referencia = QString::number(i);
        lines.push_back(l);
    }
    assignKeys(lines);
    std::vector<SaveResult> r(2);
    std::vector<std::thread> ts;
    for (int k = 0; k < 2; ++k)
        ts.emplace_back([&, k] {
            db::Connection c(QStringLiteral("ws%1").arg(k), db::OnLostConnection::Report);
            c.setParams(TestServer::instance().params(QStringLiteral("brz_dos")));
            r[size_t(k)] = saveLines(c, lines, true);
        });
    for (auto& t : ts) t.join();
    EXPECT_EQ(savedCount(), 300);
    const int saved = int(r[0].state == SaveResult::State::Saved) + int(r[1].state == SaveResult::State::Saved);
    EXPECT_EQ(saved, 1);
}

TEST_F(StatementImport, FailureMidSaveStoresNothing)
{
    // 1,001 lines take two statements; the second fails (a description longer
    // than its column), so the first must be rolled back too.
    std::vector<StatementLine> lines(1001);
    for (size_t i = 0; i < lines.size(); ++i) {
        lines[i].cuenta = kAccountTst;
        lines[i].fecha = QDate(2026, 3, 5);
        lines[i].hora = QStringLiteral("09:15");
        lines[i].referencia = QString::number(i);
    }
    lines.back().descripcion = QString(300, QLatin1Char('X'));
    assignKeys(lines);
    db::Connection c(QStringLiteral("falla"), db::OnLostConnection::Report);
    c.setParams(TestServer::instance().params(QStringLiteral("brz_dos")));
    EXPECT_THROW(saveLines(c, lines, true), db::Error);
    EXPECT_EQ(savedCount(), 0);
}

// What the save stores is each field as parsed: text outside ASCII, amounts
// wider than eight significant digits, blank fields, and a repeated key.
TEST_F(StatementImport, SaveStoresEachFieldAsParsed)
{
    struct Case {
        const char* description;
        const char* conceptCode;
        qint64 paymentCents, balanceCents;
        const char* branch;
    };
    const Case cases[] = {
        {"DEPÓSITO EN EFECTIVO", "PEÑA NIÑO ÁÉÍÓÚ", 1234567891, 99999999999999, "0123"},
        {"", "", 0, 0, ""},
        {"PAGO \"COMILLAS\" \\ /", "TAB\tY LÍNEA", 1, 100, "9"},
    };
    std::vector<StatementLine> lines;
    for (const Case& c : cases) {
        StatementLine l;
        l.cuenta = kAccountTst;
        l.fecha = QDate(2026, 3, 5);
        l.hora = QStringLiteral("09:15");
        l.sucursal = QString::fromUtf8(c.branch);
        l.descripcion = QString::fromUtf8(c.description);
        l.concepto = QString::fromUtf8(c.conceptCode);
        l.abono = platform::Money::fromCents(c.paymentCents);
        l.saldo = platform::Money::fromCents(c.balanceCents);
        l.referencia = QStringLiteral("R");
        lines.push_back(l);
    }
    lines.push_back(lines.front()); // an identical second deposit
    assignKeys(lines);
    // The same through the server's bulk path and, on a server that takes no
    // local load, through statements.
    struct RestoreLocalInfile {
        ~RestoreLocalInfile() { TestServer::instance().sql(QStringLiteral("SET GLOBAL local_infile = 1;")); }
    } back;
    for (const bool localInfile : {true, false}) {
        SCOPED_TRACE(localInfile ? "bulk path" : "statements");
        TestServer::instance().sql(QStringLiteral("SET GLOBAL local_infile = %1;").arg(int(localInfile)));
        sql(QStringLiteral("DELETE FROM ban_movbancos_imp;"), QStringLiteral("brz_dos"));
        db::Connection c(QStringLiteral("campos"), db::OnLostConnection::Report);
        c.setParams(TestServer::instance().params(QStringLiteral("brz_dos")));
        EXPECT_EQ(saveLines(c, lines, true).rowsStored, 4);
        EXPECT_EQ(
            databaseRows(
                QStringLiteral("brz_dos"),
                QStringLiteral("SELECT fecha, hora, sucursal, descripcion, cargo, abono, saldo, concepto, conciliado "
                               "FROM ban_movbancos_imp ORDER BY id")),
            (QStringList{
                "2026-03-05|09:15|0123|DEPÓSITO EN EFECTIVO|0.00|12345678.91|999999999999.99|PEÑA NIÑO ÁÉÍÓÚ|0",
                "2026-03-05|09:15|||0.00|0.00|0.00||0",
                "2026-03-05|09:15|9|PAGO \"COMILLAS\" \\ /|0.00|0.01|1.00|TAB\tY LÍNEA|0",
                "2026-03-05|09:15|0123|DEPÓSITO EN EFECTIVO|0.00|12345678.91|999999999999.99|PEÑA NIÑO ÁÉÍÓÚ|0"}));
        // Read back by key, every line is stored; a second save stores nothing.
        const std::vector<bool> saved = savedLines(c, lines);
        EXPECT_EQ(std::count(saved.begin(), saved.end(), true), 4);
        EXPECT_EQ(int(saveLines(c, lines, true).state), int(SaveResult::State::Duplicate));
        EXPECT_EQ(intValue(QStringLiteral("brz_dos"), QStringLiteral("SELECT COUNT(*) FROM ban_movbancos_imp")), 4);
    }
}

// The duplicate test of a statement of thousands of lines asks in several
// statements: the stored lines are named wherever they fall, at either side
// of a statement's first and last key, and no other line is.
TEST_F(StatementImport, DuplicateTestOfManyLinesNamesExactlyTheStoredOnes)
{
    std::vector<StatementLine> lines;
    for (int i = 0; i < 4500; ++i) {
        StatementLine l;
        l.cuenta = kAccountTst;
        l.fecha = QDate(2026, 3, 5).addDays(i % 20);
        l.hora = QStringLiteral("09:15");
        l.abono = platform::Money::fromCents(100 + i % 50);
        l.referencia = QString::number(i % 1000);
        lines.push_back(l);
    }
    assignKeys(lines); // many lines repeat: their ordinals tell them apart
    const std::vector<size_t> save{0, 1, 1999, 2000, 2001, 3999, 4000, 4498, 4499};
    std::vector<StatementLine> picked;
    for (size_t i : save) picked.push_back(lines[i]);
    db::Connection c(QStringLiteral("muchas"), db::OnLostConnection::Report);
    c.setParams(TestServer::instance().params(QStringLiteral("brz_dos")));
    ASSERT_EQ(saveLines(c, picked, true).rowsStored, int(save.size()));
    const std::vector<bool> saved = savedLines(c, lines);
    ASSERT_EQ(saved.size(), lines.size());
    std::vector<size_t> found;
    for (size_t i = 0; i < saved.size(); ++i)
        if (saved[i]) found.push_back(i);
    EXPECT_EQ(found, save);
}

// The connection lost at the COMMIT or inside the save: the outcome is
// looked up and told in Spanish, "Guardar" stays when nothing was stored, and
// saving again stores each line once.
TEST_F(StatementImport, ALostConnectionIsLookedUpAndTheLinesAreStoredOnce)
{
    testsupport::TcpRelay relay(TestServer::instance().port());
    const QString deposit = santanderLine(kAccountTst, QStringLiteral("0915"), QLatin1Char('+'),
                                          QStringLiteral("150000"), QStringLiteral("4521"), QStringLiteral("TST1"));
    const QString deposit2 = santanderLine(kAccountTst, QStringLiteral("0916"), QLatin1Char('+'),
                                           QStringLiteral("2500"), QStringLiteral("4522"), QStringLiteral("TST2"));
    const QString path = dataFile(QStringLiteral("p.txt"), (deposit + "\r\n" + deposit2 + "\r\n").toLatin1());
    for (const testsupport::LostConnectionCase& k : testsupport::lostConnectionCases("LOAD DATA LOCAL")) {
        SCOPED_TRACE(k.name);
        sql(QStringLiteral("DELETE FROM ban_movbancos_imp; DELETE FROM save_tokens;"), QStringLiteral("brz_dos"));
        f->importFile(path);
        ASSERT_TRUE(f->bguardar->isEnabled());
        f->companyConnection().setPort(relay.port());
        if (k.cut) relay.armCut(k.at, *k.cut);
        messages.clear();
        f->bguardarClick();
        EXPECT_EQ(relay.cutDone(), k.cut.has_value());
        const QStringList expected = !k.cut      ? QStringList{}
                                     : k.written ? QStringList{kLinesSavedAfterLoss}
                                                 : QStringList{kLinesNotSaved};
        EXPECT_EQ(messages.texts(), expected);
        EXPECT_EQ(savedCount(), k.written ? 2 : 0);
        EXPECT_EQ(f->bguardar->isEnabled(), !k.written);
        EXPECT_EQ(activeRows(f->AdvStringGrid1), k.written ? (QStringList{"SI", "SI"}) : (QStringList{"NO", "NO"}));
        messages.clear();
        f->bguardarClick();
        EXPECT_EQ(messages.texts(), QStringList{});
        EXPECT_EQ(savedCount(), 2);
        EXPECT_EQ(activeRows(f->AdvStringGrid1), (QStringList{"SI", "SI"}));
        EXPECT_FALSE(f->bguardar->isEnabled());
    }
    // A save tried again with the token of one that was stored says so and stores nothing.
    sql(QStringLiteral("DELETE FROM ban_movbancos_imp;"), QStringLiteral("brz_dos"));
    const auto lines =
        readFixedWidthStatement((deposit + "\r\n" + deposit2).toLatin1(), text::Encoding::Windows1252).lines;
    db::Connection c(QStringLiteral("token"), db::OnLostConnection::Report);
    c.setParams(TestServer::instance().params(QStringLiteral("brz_dos")));
    const QString token = db::newSaveToken();
    EXPECT_EQ(int(saveLines(c, lines, true, token).state), int(SaveResult::State::Saved));
    const SaveResult other = saveLines(c, lines, true, token);
    EXPECT_EQ(int(other.state), int(SaveResult::State::AlreadySavedReceipt));
    EXPECT_EQ(other.rowsStored, 2);
    EXPECT_EQ(savedCount(), 2);
}

// The server frozen, or the network between it and the workstation passing
// nothing any more, while a large import streams its lines: the save ends
// within the keepalive bound plus the server's lock-wait limit (not the
// write limit, twice), nothing is stored, and pressing again stores every line.
TEST_F(StatementImport, AServerGoneDuringALargeImportIsFoundWithinItsBoundAndTheNextPressStoresAll)
{
    constexpr int kLines = 100000;
    QByteArray file;
    file.reserve(kLines * 120);
    for (int i = 1; i <= kLines; ++i)
        file += (santanderLine(kAccountTst, QStringLiteral("0915"), QLatin1Char('+'), QString::number(100 + i),
                               QString::number(i), i > kLines / 20 ? QStringLiteral("CORTE") : QStringLiteral("TST1"))
                 + QStringLiteral("\r\n"))
                    .toLatin1();
    const std::vector<StatementLine> lines = readFixedWidthStatement(file, text::Encoding::Windows1252).lines;
    ASSERT_EQ(lines.size(), size_t(kLines));
    testsupport::TcpRelay relay(TestServer::instance().port());
    QFile pidFile(TestServer::instance().dir() + QStringLiteral("/mysqld.pid"));
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const pid_t server = pid_t(pidFile.readAll().trimmed().toLongLong());
    ASSERT_GT(server, 0);
    struct Thawed {
        pid_t pid;
        ~Thawed() { ::kill(pid, SIGCONT); }
    } thawed{server};
    enum class Gone { Frozen, Stalled };
    struct Case {
        const char* name;
        Gone how;
    };
    const Case cases[] = {{"the server frozen (SIGSTOP)", Gone::Frozen},
                          {"the relay between them stops forwarding", Gone::Stalled}};
    constexpr int kLockWaitSec = 3, kKeepAliveSec = 1;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        sql(QStringLiteral("DELETE FROM ban_movbancos_imp; DELETE FROM save_tokens;"), QStringLiteral("brz_dos"));
        db::ConnectionParams p = TestServer::instance().params(QStringLiteral("brz_dos"));
        // (Frozen: straight to the server, so that fewer of the rows fit in
        // the sockets' buffers before it stops reading.)
        if (k.how == Gone::Stalled) p.port = relay.port();
        p.keepAliveSec = kKeepAliveSec; // found after 1 s of silence and 3 probes 1 s apart
        p.writeTimeoutSec = 30;         // a load left without its bound runs into this instead, twice
        db::Connection c(QStringLiteral("empresa"), db::OnLostConnection::Rerun);
        c.setParams(p);
        // The server ends the half-sent load's session soon after it is back.
        db::Query(c)
            .sql(QStringLiteral("SET SESSION innodb_lock_wait_timeout = %1, net_read_timeout = 2").arg(kLockWaitSec))
            .exec();
        std::thread freeze;
        if (k.how == Gone::Frozen) {
            freeze = std::thread([&] {
                db::Connection watch(QStringLiteral("watch"), db::OnLostConnection::Report);
                watch.setParams(TestServer::instance().params(QStringLiteral("brz_dos")));
                for (int i = 0; i < 5000; ++i) {
                    db::Query q(watch);
                    q.sql(QStringLiteral("SELECT COUNT(*) AS n FROM information_schema.PROCESSLIST "
                                         "WHERE INFO LIKE 'LOAD DATA%'"))
                        .open();
                    if (q.field("n").integer() > 0) break;
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
                ::kill(server, SIGSTOP); // while the rows are still being sent
            });
        } else {
            // Early in the rows, so that more are left than the sockets' buffers hold.
            relay.armCut("CORTE", testsupport::TcpRelay::Cut::Stall);
        }
        const QString token = db::newSaveToken();
        const auto t0 = std::chrono::steady_clock::now();
        const SaveResult first = saveLines(c, lines, true, token);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (freeze.joinable()) freeze.join();
        ::kill(server, SIGCONT);
        if (k.how == Gone::Stalled) {
            EXPECT_TRUE(relay.cutDone());
        }
        EXPECT_EQ(int(first.state), int(SaveResult::State::NotSaved));
        EXPECT_LT(took, kLockWaitSec + kKeepAliveSec * 4 + 10.0) << "ended after " << took << " s";
        EXPECT_EQ(savedCount(), 0);

        const SaveResult again = saveLines(c, lines, true, token);
        EXPECT_EQ(int(again.state), int(SaveResult::State::Saved));
        EXPECT_EQ(again.rowsStored, kLines);
        EXPECT_EQ(savedCount(), kLines);
    }
}

// A field longer than its column is an error row of the screen, naming the
// line, the field and its limit; nothing can be saved until it is mended.
TEST_F(StatementImport, BancomerFieldOverItsColumnIsAnErrorRow)
{
    auto* b = fImportBancomer;
    b->show();
    QCoreApplication::processEvents();
    const QByteArray newFile = "Dia\tDescripcion\tReferencia\tCargo\tAbono\tSaldo\r\n"
                               "05/03/2026\tCE TST1\t4512\t\t10.00\t20.00\r\n"
                               "05/03/2026\tCE "
                               + QByteArray(101, 'C')
                               + "\t4513\t\t10.00\t30.00\r\n"
                                 "Total de movimientos: 2\r\n";
    b->importFile(dataFile(QStringLiteral("66778.txt"), newFile));
    EXPECT_EQ(b->ComboBox1->currentText(), QStringLiteral("COLEGIO DOS"));
    ASSERT_EQ(b->stg1->rows(), 3) << "the summary line is no row";
    EXPECT_EQ(b->EError->text(), QStringLiteral("1"));
    EXPECT_FALSE(b->bguardar->isEnabled());
    EXPECT_EQ(cellNotice(b->stg1, 0, 2),
              QStringLiteral("Línea 3 del archivo: el campo \"concepto\" tiene 101 caracteres y admite a lo más 100"));
    b->close();
}

// A "nuevo" file cut inside its last record's date shows that record as an
// error row, and nothing can be saved until the file is whole.
TEST_F(StatementImport, ACutLastRecordIsAnErrorRow)
{
    auto* b = fImportBancomer;
    b->show();
    QCoreApplication::processEvents();
    const QByteArray head = "Dia\tDescripcion\tReferencia\tCargo\tAbono\tSaldo\r\n";
    b->importFile(dataFile(QStringLiteral("66778.txt"), head
                                                            + "05/03/2026\tCE TST1\t4512\t\t10.00\t20.00\r\n"
                                                              "06/03/2026\tCE TST2\t4513\t\t10.00\t30.00\r\n"
                                                              "07/03/20"));
    EXPECT_EQ(b->ComboBox1->currentText(), QStringLiteral("COLEGIO DOS"));
    ASSERT_EQ(b->stg1->rows(), 4);
    EXPECT_EQ(b->EError->text(), QStringLiteral("1"));
    EXPECT_EQ(cellBackground(b->stg1, 0, 3), QColor(Qt::red));
    EXPECT_EQ(cellNotice(b->stg1, 0, 3), QStringLiteral("Línea 4 del archivo: el registro está incompleto"));
    EXPECT_FALSE(b->bguardar->isEnabled());
    b->close();
}

// A file of no movement, in either bank, says so.
TEST_F(StatementImport, AFileOfNoMovementSaysSo)
{
    auto* b = fImportBancomer;
    b->show();
    QCoreApplication::processEvents();
    const QByteArray head = "Dia\tDescripcion\tReferencia\tCargo\tAbono\tSaldo\r\n";
    struct Case {
        const char* name;
        bool santander, old;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"Bancomer, an empty file", false, false, {}},
        {"Bancomer, a heading only", false, false, head},
        {"Bancomer, 10 MB without a separator", false, false, QByteArray(10 * 1024 * 1024, 'X')},
        {"Bancomer Viejo, a heading only", false, true,
         "BANCOMER\r\n\r\n\r\n\r\nCUENTA\t0445566778\r\n\r\n\r\n\r\nDIA\tDESCRIPCION\r\n"},
        {"Santander, an empty file", true, false, {}},
        {"Santander, blank lines", true, false, "\r\n   \r\n\x1A"},
    };
    for (const auto& c : cases) {
        messages.clear();
        ImportScreen* screen = f;
        ui::Grid* grid = f->AdvStringGrid1;
        QPushButton* save = f->bguardar;
        if (!c.santander) {
            b->rbViejo->setChecked(c.old);
            b->rbNuevo->setChecked(!c.old);
            screen = b;
            grid = b->stg1;
            save = b->bguardar;
        }
        screen->importFile(dataFile(QStringLiteral("66778.txt"), c.bytes));
        QStringList told;
        for (const auto& m : messages.messages) told << m.text;
        EXPECT_EQ(told, QStringList{QStringLiteral("El archivo no contiene movimientos.")}) << c.name;
        EXPECT_EQ(grid->rows(), 2) << c.name;
        EXPECT_TRUE(grid->cell(ImportScreen::kNoColumn, 1).isEmpty()) << c.name;
        EXPECT_FALSE(save->isEnabled()) << c.name;
    }
    b->close();
}

TEST_F(StatementImport, BancomerFileNameSchoolErrorRowsAndCorrection)
{
    auto* b = fImportBancomer;
    b->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(b->ComboBox3->itemText(0), QStringLiteral("2014"));
    EXPECT_EQ(b->ComboBox3->itemText(b->ComboBox3->count() - 1), QString::number(QDate::currentDate().year()));
    b->rbViejo->setChecked(true);
    b->RadioGroup1Click();
    b->ComboBox2->setCurrentIndex(2);
    b->ComboBox3->setCurrentText(QStringLiteral("2026"));
    // The file is named after the last digits of COLEGIO DOS's account.
    b->importFile(dataFile(QStringLiteral("66778.txt"), readData(QStringLiteral("bancomer_viejo.txt"))));
    EXPECT_EQ(b->ComboBox1->currentText(), QStringLiteral("COLEGIO DOS"));
    EXPECT_EQ(b->Ecta->text(), kSecondAccount);
    EXPECT_EQ(b->Label3->text(), QStringLiteral("DOS"));
    // Each column as wide as its heading and the cells on screen: the
    // account, filled in after the file's lines, shows whole.
    QCoreApplication::processEvents();
    const QHeaderView* h = b->stg1->horizontalHeader();
    for (int c = 0; c < h->count(); ++c) {
        if (h->isSectionHidden(c)) continue;
        EXPECT_GE(h->sectionSize(c), h->sectionSizeHint(c)) << b->stg1->cell(c, 0).toStdString();
        EXPECT_GE(h->sectionSize(c), static_cast<QAbstractItemView*>(b->stg1)->sizeHintForColumn(c))
            << b->stg1->cell(c, 0).toStdString();
    }
    EXPECT_EQ(b->stg1->cell(ImportScreen::kAccountColumn, 1), kSecondAccount);
    // Row 4 has a "/" in its reference: red, counted, and "Guardar" blocked.
    EXPECT_EQ(b->EError->text(), QStringLiteral("1"));
    EXPECT_FALSE(b->bguardar->isEnabled());
    EXPECT_EQ(cellBackground(b->stg1, 0, 4), QColor(Qt::red));
    EXPECT_EQ(cellNotice(b->stg1, 0, 4), QStringLiteral("Línea 13 del archivo: el cargo \"B\" no es un número"));
    b->stg1DblClickCell(0, 1); // a sound row: no panel
    EXPECT_TRUE(b->CurvyPanel1->isHidden());
    b->stg1DblClickCell(0, 4);
    ASSERT_FALSE(b->CurvyPanel1->isHidden());
    EXPECT_EQ(b->Edit6->text(), QStringLiteral("0.00"));
    EXPECT_EQ(b->Edit10->text(), QStringLiteral("10755.44"));
    b->Button2Click();
    EXPECT_EQ(b->EError->text(), QStringLiteral("0"));
    ASSERT_TRUE(b->bguardar->isEnabled());
    b->bguardarClick();
    EXPECT_EQ(intValue(QStringLiteral("brz_dos"),
                       QStringLiteral("SELECT COUNT(*) FROM ban_movbancos_imp WHERE cuenta = '0445566778'")),
              5);
    EXPECT_EQ(databaseRows(QStringLiteral("brz_dos"),
                           QStringLiteral("SELECT descripcion, cargo, abono, saldo FROM ban_movbancos_imp "
                                          "WHERE fecha = '2026-03-08'")),
              QStringList{"SUC B|0.00|20.00|10755.44"});

    // A file without a school in its name: the user picks one; a "Viejo" file
    // whose own account is another school's is refused.
    sql(QStringLiteral("UPDATE colegios SET banco_cuenta = 'BANCOMER' WHERE id_colegio = 1;"), QStringLiteral("kvr"));
    b->FormShow();
    b->rbViejo->setChecked(true);
    b->ComboBox2->setCurrentIndex(2);
    b->ComboBox3->setCurrentText(QStringLiteral("2026"));
    messages.clear();
    b->importFile(dataFile(QStringLiteral("estado.txt"), readData(QStringLiteral("bancomer_viejo.txt"))));
    EXPECT_TRUE(messages.last(QStringLiteral("Favor de Selececcionar la escuela")));
    EXPECT_FALSE(b->bguardar->isEnabled());
    b->ComboBox1Change(b->ComboBox1->findText(QStringLiteral("COLEGIO PRUEBA")));
    EXPECT_EQ(messages.messages.back().title, QStringLiteral("Aviso"));
    EXPECT_TRUE(messages.messages.back().text.startsWith(QStringLiteral("La cuenta del archivo (0445566778)")));
    EXPECT_FALSE(b->bguardar->isEnabled());
    b->ComboBox1Change(b->ComboBox1->findText(QStringLiteral("COLEGIO DOS")));
    EXPECT_EQ(activeRows(b->stg1), (QStringList{"SI", "SI", "SI", "NO", "SI"})); // row 4 is in error again
    EXPECT_EQ(b->EError->text(), QStringLiteral("1"));
    b->close();
    EXPECT_EQ(dm->Conexion_Brezal_Emp.params().database, QStringLiteral("brz_tst"));
}

} // namespace
