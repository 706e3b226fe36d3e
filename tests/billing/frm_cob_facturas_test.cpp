// Invoice review on the invoicing fixture: the list, the student box's rules,
// the PDF page from a real HTTP server on 127.0.0.1, read-only access.
#include "billing/frm_cob_facturas.h"
#include "core/conexiones.h"
#include "core/sesion.h"
#include "support/app_fixture.h"
#include "support/recorder.h"
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QPdfDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Months outside 1 to 12 give an empty name instead of an error, and the list shows such a request
// with the year alone. In the address the base's final slash is not doubled, and the space and "&"
// of the student are encoded as %20 and %26, so the "&" cannot begin another parameter.
TEST(InvoiceRules, MonthNamesAndAddress)
{
    EXPECT_EQ(billing::invoiceMonthName(1), QStringLiteral("Enero"));
    EXPECT_EQ(billing::invoiceMonthName(9), QStringLiteral("Septiembre"));
    EXPECT_EQ(billing::invoiceMonthName(12), QStringLiteral("Diciembre"));
    EXPECT_EQ(billing::invoiceMonthName(0), QString());
    EXPECT_EQ(billing::invoiceMonthName(13), QString());
    EXPECT_EQ(billing::invoiceMonthName(-1), QString());
    EXPECT_EQ(billing::invoiceAddress(QStringLiteral("http://127.0.0.1:8080/"), QStringLiteral("TST 7&x"),
                                      QStringLiteral("12"))
                  .toEncoded(),
              QByteArray("http://127.0.0.1:8080/fe/crea_pdf.php?f=TST%207%26x&id=12"));
}

// The invoicing web server: answers the sample PDF and logs each request.
class PdfServer {
public:
    // Starts the Python server and takes its port from the first line it prints. The port stays 0
    // when no line comes, which the fixture's SetUp() checks.
    PdfServer()
    {
        log_ = dir_.path() + QStringLiteral("/peticiones.log");
        p_.start(QStringLiteral("python3"),
                 {QStringLiteral(NUBRA_SOURCE_DIR "/tests/support/pdf_peer.py"), QStringLiteral("--pdf"),
                  QStringLiteral(NUBRA_SOURCE_DIR "/tests/data/facturas/factura.pdf"), QStringLiteral("--log"), log_});
        // A loaded machine may take a while to start Python: wait for the port line.
        for (int i = 0; i < 12 && !p_.canReadLine(); ++i) p_.waitForReadyRead(10000);
        // By now up to twelve waits of ten seconds have passed. The test for a full line is
        // repeated because the loop also ends when they run out.
        if (p_.canReadLine()) port_ = p_.readLine().trimmed().toInt();
    }
    ~PdfServer()
    {
        // The process is killed and then waited for, so that the QProcess is not destroyed while
        // its program still runs.
        p_.kill();
        p_.waitForFinished(5000);
    }
    int port() const { return port_; }
    // Reads the whole log again at each call, one entry per request. A log that cannot be opened
    // counts as no requests.
    QStringList requests() const
    {
        QFile f(log_);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    // Members are destroyed in reverse order, so declared first the folder outlives the process
    // that writes its log there.
    QTemporaryDir dir_;
    QString log_;
    QProcess p_;
    int port_ = 0;
};

// The tests share one web server, while the database, the settings and the session are set up
// again for each of them.
class Invoices : public ::testing::Test {
protected:
    void SetUp() override
    {
        createProgramForms();
        TestServer::instance().resetData();
        addTestGroup();
        // A failure here leaves SetUp() early with f still null. TearDown() runs all the same,
        // which is why it checks the pointer.
        ASSERT_GT(server->port(), 0);
        TestServer::instance().writeSettings(
            {QStringLiteral("facturacion_web=http://127.0.0.1:%1").arg(server->port())});
        sesion = core::Session{};
        // The cashier types only the number; this prefix makes "7" the student "TST7".
        sesion.homoclave = QStringLiteral("TST");
        // TST7 has four invoices, TST8 has none, and DOS7 belongs to another school and must not
        // show up. Requests 14 and 16 carry the months 0 and 13, which have no name. Request 16 is
        // the latest request but has the earliest invoice date, so the list's order tells which of
        // the two dates it follows.
        TestServer::instance().sql(QStringLiteral(R"SQL(
INSERT INTO registro (usuario, homo) VALUES ('TST7', 'TST'), ('TST8', 'TST'), ('DOS7', 'DOS');
INSERT INTO solicitudes (id, matricula, estado, recibo, fecha, year, mes) VALUES
  (12, 'TST7', '1', 100, '2026-09-02', 2026, 9), (13, 'TST7', '1', 101, '2026-10-02', 2026, 10),
  (14, 'TST7', '1', 102, '2026-11-02', 2026, 0), (15, 'DOS7', '1', 5, '2026-11-02', 2026, 11),
  (16, 'TST7', '1', 103, '2026-12-02', 2026, 13);
INSERT INTO facturas (homoclave, id_solicitud, recibo, folio, fecha) VALUES
  ('TST7', 12, 100, 'A-1001', '2026-09-03 10:00:00'), ('TST7', 13, 101, 'A-1002', '2026-10-03 10:00:00'),
  ('TST7', 14, 102, 'A-1003', '2026-11-03 10:00:00'), ('DOS7', 15, 5, 'B-1', '2026-11-03 10:00:00'),
  ('TST7', 16, 103, 'A-1004', '2026-08-03 10:00:00');
)SQL"),
                                   QStringLiteral("facturacion"));
        f = f_cob_facturas;
        f->show();
        // Lets the pending show events run before a test sends keys to the box.
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        if (f) f->hide();
    }

    // Starts at row 0, so the titles are part of the result and the data begins at index 1.
    QStringList list() const
    {
        QStringList out;
        for (int r = 0; r < f->gridFacturacion->rows(); ++r) {
            QStringList c;
            for (int col = 0; col < 5; ++col) c << f->gridFacturacion->cell(col, r);
            out << c.join(QLatin1Char('|'));
        }
        return out;
    }
    // The text t matters besides the key: it is what the line edit would insert. The event is
    // handled before the method returns.
    void pressKey(Qt::Key k, const QString& t)
    {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier, t);
        QCoreApplication::sendEvent(f->txtMatricula, &e);
    }

    // One server for the suite, stopped while the application still runs.
    static void SetUpTestSuite() { server = new PdfServer; }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    static PdfServer* server;
    Tf_cob_facturas* f = nullptr;
    MessageRecorder rec;
};
PdfServer* Invoices::server = nullptr;

// Before a search the grid has its titles and one blank row, whose five empty cells join to
// "||||". The rows then follow the invoice date: request 16, invoiced in August, comes last
// although it was made in December. The months 0 and 13 leave " 2026", with the blank that
// separates name and year.
TEST_F(Invoices, ListNewestFirst)
{
    EXPECT_EQ(list(), (QStringList{"RECIBO|SOLICITUD|MES SOLICITUD|FOLIO|FECHA EMISIÓN", "||||"}));
    f->txtMatricula->setText(QStringLiteral("7"));
    pressKey(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(f->matricula, QStringLiteral("TST7"));
    EXPECT_EQ(
        list(),
        (QStringList{"RECIBO|SOLICITUD|MES SOLICITUD|FOLIO|FECHA EMISIÓN", "102|14| 2026|A-1003|2026-11-03 10:00:00",
                     "101|13|Octubre 2026|A-1002|2026-10-03 10:00:00",
                     "100|12|Septiembre 2026|A-1001|2026-09-03 10:00:00", "103|16| 2026|A-1004|2026-08-03 10:00:00"}));
    for (int col = 0; col < 5; ++col) EXPECT_EQ(f->gridFacturacion->cellAlign(col, 2), Qt::AlignCenter) << col;
    EXPECT_TRUE(rec.messages.empty());
}

// A letter is kept out of the box with a message; a digit goes in without one, so the count of
// messages stays at 1. An empty number is an error, while a student without invoices only gets a
// notice.
TEST_F(Invoices, StudentBoxRules)
{
    pressKey(Qt::Key_A, QStringLiteral("a"));
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages.back().text, QStringLiteral("Introduzca solo números,por favor"));
    EXPECT_EQ(rec.messages.back().title, QStringLiteral("Facturas"));
    EXPECT_EQ(rec.messages.back().icon, ui::Icon::Information);
    EXPECT_TRUE(f->txtMatricula->text().isEmpty());
    pressKey(Qt::Key_8, QStringLiteral("8"));
    EXPECT_EQ(f->txtMatricula->text(), QStringLiteral("8"));
    EXPECT_EQ(rec.messages.size(), 1u);

    f->txtMatricula->clear();
    pressKey(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(rec.messages.back().text, QStringLiteral("La matrícula del alumno no puede estar vacía"));
    EXPECT_EQ(rec.messages.back().icon, ui::Icon::Error);

    // A student without invoices: the message and an empty screen.
    f->txtMatricula->setText(QStringLiteral("8"));
    f->txtMatriculaEnter();
    EXPECT_EQ(rec.messages.back().text, QStringLiteral("No se encontraron facturas"));
    EXPECT_EQ(rec.messages.back().title, QStringLiteral("Facturas"));
    EXPECT_TRUE(f->txtMatricula->text().isEmpty());
    EXPECT_TRUE(f->matricula.isEmpty());
    // The titles and one blank row, the same as before a first search.
    EXPECT_EQ(list().size(), 2);
}

TEST_F(Invoices, DoubleClickShowsThePdf)
{
    f->txtMatricula->setText(QStringLiteral("7"));
    f->txtMatriculaEnter();
    // The title row and a row without request id open nothing.
    f->gridFacturacion->setRow(0);
    f->gridFacturacionDblClick();
    // Column 1 holds the request id; blanking it in row 4 makes a row that looks filled but has
    // nothing to ask for.
    f->gridFacturacion->setCell(1, 4, QString());
    f->gridFacturacion->setRow(4);
    f->gridFacturacionDblClick();
    // The log shows that no request left the program, not merely that no page appeared. The server
    // and its log are shared by the suite, so this also needs that no test before it has asked for
    // a PDF.
    EXPECT_TRUE(server->requests().isEmpty());
    EXPECT_EQ(f->documento->status(), QPdfDocument::Status::Null);

    // Row 3 is request 12, the third newest invoice; its id and the student go into the address
    // checked below.
    f->gridFacturacion->setRow(3);
    f->gridFacturacionDblClick();
    EXPECT_EQ(server->requests(), QStringList{"/fe/crea_pdf.php?f=TST7&id=12"});
    EXPECT_EQ(f->id_solicitud, QStringLiteral("12"));
    // Ready as soon as the call returns: the double click fetches and loads the page before it
    // gives control back.
    EXPECT_EQ(f->documento->status(), QPdfDocument::Status::Ready);
    EXPECT_EQ(f->documento->pageCount(), 1);
    EXPECT_TRUE(f->MensajeEspera->isHidden());
    EXPECT_TRUE(rec.messages.empty());

    // "Limpiar" empties the page.
    f->Limpiar();
    EXPECT_EQ(f->documento->status(), QPdfDocument::Status::Null);
}

// The address changes three times while the form stays open, and each double click goes by the one
// in force: no server on the port, a server that does not know the path, and no address at all.
// Each case has its own message and none leaves a document loaded.
TEST_F(Invoices, FailuresSayWhy)
{
    f->txtMatricula->setText(QStringLiteral("7"));
    f->txtMatriculaEnter();
    f->gridFacturacion->setRow(1);
    // A port nobody listens on, so the connection itself fails. Only the start of the message is
    // compared, as the rest depends on the error.
    TestServer::instance().writeSettings({QStringLiteral("facturacion_web=http://127.0.0.1:%1").arg(freePort())});
    f->gridFacturacionDblClick();
    ASSERT_FALSE(rec.messages.empty());
    EXPECT_TRUE(rec.messages.back().text.startsWith(QStringLiteral("No se pudo obtener")))
        << rec.messages.back().text.toStdString();
    EXPECT_EQ(rec.messages.back().title, QStringLiteral("Facturas"));
    EXPECT_TRUE(f->MensajeEspera->isHidden());
    // The server is the real one again, but the added "/otro" makes a path it does not serve,
    // hence the 404.
    TestServer::instance().writeSettings(
        {QStringLiteral("facturacion_web=http://127.0.0.1:%1/otro").arg(server->port())});
    f->gridFacturacionDblClick();
    EXPECT_EQ(rec.messages.back().text, QStringLiteral("El servidor de facturas respondió 404."));
    // Called without arguments, it leaves no facturacion_web in the settings.
    TestServer::instance().writeSettings();
    f->gridFacturacionDblClick();
    EXPECT_EQ(rec.messages.back().text,
              QStringLiteral("No está configurada la dirección del servidor de facturas (facturacion_web)."));
    EXPECT_EQ(f->documento->status(), QPdfDocument::Status::Null);
}

// Uses the program's own query object for the invoicing database, so the refusal concerns the
// account the program works with. The count at the end shows that this account can still read and
// that the five invoices of the fixture are there.
TEST_F(Invoices, InvoicingAccountCannotWrite)
{
    db::Query& q = dm->Qf;
    EXPECT_THROW(q.sql(QStringLiteral("INSERT INTO registro (usuario, homo) VALUES ('X1', 'TST')")).exec(), db::Error);
    EXPECT_THROW(q.sql(QStringLiteral("UPDATE facturas SET folio = 'X'")).exec(), db::Error);
    q.sql(QStringLiteral("SELECT COUNT(*) AS n FROM facturas")).open();
    EXPECT_EQ(q.field("n").integer(), 5);
}

} // namespace
