// The error boundary of the handlers: an error of any kind thrown from a real
// click, a key press in a grid or a scroll ends that handler alone, shown in
// Spanish, while the other signals of the same event still arrive.
#include "platform/db/query.h"
#include "platform/erp/database.h"
#include "platform/errors.h"
#include "platform/net/error.h"
#include "platform/net/http_get.h"
#include "platform/report/document.h"
#include "platform/report/error.h"
#include "platform/report/render.h"
#include "platform/sheet/xls_writer.h"
#include "platform/ui/grid.h"
#include "platform/ui/grid_pages.h"
#include "platform/ui/guard.h"
#include "support/recorder.h"
#include "support/test_server.h"
#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>

using testsupport::MessageRecorder;
using testsupport::TestServer;

namespace {

// Words of English error texts (the server's, Qt's, the engine's own).
QStringList englishWords(const QString& text)
{
    static const QStringList words{
        "the",        "could",   "not",       "be",      "been",       "written", "printer",   "started",  "has",
        "have",       "denied",  "user",      "command", "failed",     "cannot",  "unable",    "file",     "is",
        "of",         "to",      "for",       "with",    "column",     "rows",    "pages",     "layout",   "report",
        "too",        "large",   "holds",     "most",    "permission", "such",    "directory", "out",      "memory",
        "connection", "refused", "timeout",   "timed",   "table",      "doesn't", "exist",     "error",    "unknown",
        "an",         "at",      "exception", "invalid", "argument",   "lost",    "server",    "couldn't", "connect",
        "host",       "failure", "write"};
    QStringList found;
    // Names the message quotes (a file, a column) are not its words.
    QString words_ = text;
    words_.remove(QRegularExpression(QStringLiteral("\"[^\"]*\"")));
    for (const QString& w :
         words_.toLower().split(QRegularExpression(QStringLiteral("[^a-zñáéíóúü']+")), Qt::SkipEmptyParts))
        if (words.contains(w) && !found.contains(w)) found << w;
    // "error" is also Spanish: only a sentence with it and another English word is English.
    if (found == QStringList{"error"}) found.clear();
    return found;
}

std::exception_ptr caught(const std::function<void()>& f)
{
    try {
        f();
    } catch (...) {
        return std::current_exception();
    }
    ADD_FAILURE() << "nothing was thrown";
    return {};
}

db::Connection& connection()
{
    static db::Connection c(QStringLiteral("errores"), db::OnLostConnection::Report);
    static bool open = false;
    if (!open) {
        c.setParams(TestServer::instance().params(QStringLiteral("aulario_TST")));
        c.open();
        open = true;
    }
    return c;
}

void runSql(const QString& sql)
{
    db::Query q(connection());
    q.sql(sql).exec();
}

struct Kind {
    const char* name;
    std::function<void()> raise;
    QString shown; // the whole text, or empty to check only that it is Spanish
};

// Every kind of error the program meets, thrown by the code that throws it
// where a test can make it fail for real.
std::vector<Kind> kinds()
{
    const QString noFolder = QStringLiteral("/nonexistent-folder-of-nubra/x");
    return {
        {"database: a write the account may not do",
         [] { runSql(QStringLiteral("INSERT INTO mysql.user (Host, User) VALUES ('x', 'y')")); },
         QStringLiteral("La cuenta de la base de datos no tiene permiso para esta operación.")},
        {"database: a table that is missing", [] { runSql(QStringLiteral("SELECT * FROM no_existe")); },
         QStringLiteral("La base de datos de la unidad no está completa o no existe.")},
        {"database: a stored amount wider than Money",
         [] {
             db::Query q(connection());
             q.sql(QStringLiteral("SELECT CAST('99999999999999999.99' AS DECIMAL(20,2)) AS abono")).open();
             (void)q.field("abono").money();
         },
         QString()},
        {"report: a PDF into a folder that does not exist",
         [noFolder] {
             report::Document d;
             d.pages.push_back(report::Page{});
             report::writePdf(d, noFolder + QStringLiteral(".pdf"));
         },
         QStringLiteral("No se pudo escribir el archivo PDF \"/nonexistent-folder-of-nubra/x.pdf\". Revise que la "
                        "carpeta exista y se pueda escribir en ella.")},
        {"report: nothing to write", [] { report::writePdf(report::Document(), QStringLiteral("/tmp/x.pdf")); },
         QStringLiteral("El reporte no tiene páginas que imprimir.")},
        {"report: the printer",
         [] { throw report::Error(report::Error::Kind::Printer, QStringLiteral("The printer could not be started")); },
         QStringLiteral("No se pudo iniciar la impresora. Revise que esté encendida y disponible.")},
        {"report: a layout that names what is not there",
         [] { throw report::Error(QStringLiteral("The band has no item \"x\"")); },
         QStringLiteral("No se pudo preparar el reporte. Avise al administrador.")},
        {"sheet: a file that cannot be written",
         [noFolder] { sheet::writeXls(noFolder + QStringLiteral(".xls"), {{"a"}}); },
         QStringLiteral("No se pudo escribir el archivo \"/nonexistent-folder-of-nubra/x.xls\".")},
        {"sheet: too many columns", [] { (void)sheet::xlsBytes({QStringList(300, QStringLiteral("x"))}); }, QString()},
        {"network: a server that does not answer",
         [] { (void)net::httpGet(QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(testsupport::freePort())), 5); },
         QStringLiteral("No se pudo obtener http://127.0.0.1:%1/x.")},
        {"ERP database", [] { throw erp::Error(QStringLiteral("isc_dsql_prepare: Dynamic SQL Error"), -104); },
         QStringLiteral("No se pudo leer la base de datos de Microsip. Intente de nuevo o avise al administrador.")},
        {"update", [] { throw errors::UpdateError(QStringLiteral("SHA-256 could not start")); },
         QStringLiteral("No se pudo actualizar el sistema. Intente de nuevo o avise al administrador.")},
        {"our own refusal",
         [] { throw errors::Refused<std::invalid_argument>(QStringLiteral("'31/02/2020' no es una fecha válida")); },
         QStringLiteral("'31/02/2020' no es una fecha válida")},
        {"a fault of the program",
         [] { throw std::logic_error("toma_folio_recibo: outside the receipt's transaction"); },
         QStringLiteral("Ocurrió un error inesperado en el programa. Avise al administrador.")},
        {"no memory", [] { throw std::bad_alloc(); },
         QStringLiteral("La memoria del equipo no alcanzó para esta operación.")},
        {"not even an exception", [] { throw 7; },
         QStringLiteral("Ocurrió un error inesperado en el programa. Avise al administrador.")},
    };
}

class ErrorBoundary : public ::testing::Test {
protected:
    void SetUp() override { TestServer::instance(); }

    // The one message shown for the kind: its Spanish text, in the default error box.
    void expectShown(const Kind& k, const char* where)
    {
        ASSERT_EQ(msgs.messages.size(), 1u) << k.name << " from " << where;
        const ui::Message& m = msgs.messages[0];
        EXPECT_EQ(m.icon, ui::Icon::Error) << k.name;
        EXPECT_EQ(m.title, QStringLiteral("Aulario")) << k.name;
        EXPECT_TRUE(englishWords(m.text).isEmpty())
            << k.name << " from " << where << ": English shown: " << m.text.toStdString() << " ("
            << englishWords(m.text).join(',').toStdString() << ")";
        if (k.shown.contains(QLatin1String("%1"))) {
            EXPECT_TRUE(m.text.startsWith(k.shown.section(QLatin1String("%1"), 0, 0))) << m.text.toStdString();
        } else if (!k.shown.isEmpty()) {
            EXPECT_EQ(m.text, k.shown) << k.name;
        }
        msgs.clear();
    }

    MessageRecorder msgs;
};

// Every error kind's text is the Spanish one of its kind; never the English
// the library, the server or the engine wrote.
TEST_F(ErrorBoundary, EveryKindOfErrorIsShownInSpanish)
{
    for (const Kind& k : kinds()) {
        const std::exception_ptr e = caught(k.raise);
        const QString text = errors::userText(e);
        EXPECT_TRUE(englishWords(text).isEmpty()) << k.name << ": " << text.toStdString();
        EXPECT_FALSE(errors::detail(e).isEmpty()) << k.name << ": the log keeps the detail";
        ui::showError(e);
        expectShown(k, "showError");
    }
}

// A stored amount wider than Money is an error naming its column, never 0.00.
TEST_F(ErrorBoundary, AnAmountTooWideNamesItsColumn)
{
    db::Query q(connection());
    q.sql(QStringLiteral("SELECT CAST('99999999999999999.99' AS DECIMAL(20,2)) AS abono")).open();
    try {
        (void)q.field("abono").money();
        ADD_FAILURE() << "read as " << q.field("abono").money().plain().toStdString();
    } catch (const db::Error& e) {
        EXPECT_TRUE(errors::userText(e).contains(QLatin1String("\"abono\""))) << errors::userText(e).toStdString();
    }
}

// Every money column of the schema (DECIMAL with two decimals) reads back
// through Field::money() whole at its largest and smallest value.
TEST_F(ErrorBoundary, EveryMoneyColumnOfTheSchemaReadsWholeAtItsLargestValue)
{
    db::Query cols(connection());
    cols.sql(QStringLiteral(
                 "SELECT DISTINCT table_schema AS s, table_name AS t, column_name AS c, numeric_precision AS p "
                 "FROM information_schema.columns WHERE data_type = 'decimal' AND numeric_scale = 2 "
                 "AND table_schema NOT IN ('mysql', 'information_schema', 'performance_schema', 'sys') "
                 "ORDER BY p DESC, s, t, c"))
        .open();
    int checked = 0, widest = 0;
    for (; !cols.eof(); cols.next()) {
        const int p = int(cols.field("p").integer());
        widest = std::max(widest, p);
        const QString name = cols.field("s").str() + '.' + cols.field("t").str() + '.' + cols.field("c").str();
        const QString largest = QString(p - 2, QLatin1Char('9')) + QStringLiteral(".99");
        db::Query q(connection());
        q.sql(QStringLiteral("SELECT CAST('%1' AS DECIMAL(%2,2)) AS hi, CAST('-%1' AS DECIMAL(%2,2)) AS lo")
                  .arg(largest)
                  .arg(p))
            .open();
        int64_t cents = 0;
        for (int i = 0; i < p; ++i) cents = cents * 10 + 9;
        try {
            EXPECT_EQ(q.field("hi").money().cents(), cents) << name.toStdString();
            EXPECT_EQ(q.field("lo").money().cents(), -cents) << name.toStdString();
        } catch (const db::Error& e) {
            ADD_FAILURE() << name.toStdString() << ": " << e.message().toStdString();
        }
        ++checked;
    }
    EXPECT_GT(checked, 20);
    EXPECT_EQ(widest, 14) << "the widest money column";
}

void mouseClick(QWidget* w)
{
    const QPoint p = w->rect().center();
    for (const QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(t, p, w->mapToGlobal(p), Qt::LeftButton,
                      t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
}

// A click whose handler throws: the message is shown, and the button's other
// handlers of the same click still run.
TEST_F(ErrorBoundary, AClickThatThrowsEndsItsHandlerAlone)
{
    for (const Kind& k : kinds()) {
        QPushButton b(QStringLiteral("Guardar"));
        b.resize(100, 30);
        b.show();
        int after = 0, released = 0;
        ui::connect(&b, &QPushButton::clicked, &b, [&] { k.raise(); });
        ui::connect(&b, &QPushButton::clicked, &b, [&] { ++after; });
        QObject::connect(&b, &QPushButton::released, &b, [&] { ++released; });
        mouseClick(&b);
        expectShown(k, "a click");
        EXPECT_EQ(after, 1) << k.name << ": the click's other handler";
        EXPECT_EQ(released, 1) << k.name;
        EXPECT_FALSE(b.isDown()) << k.name << ": the button came back up";
    }
}

// A grid fed a page at a time whose next page fails: the key press that moves
// to the last row scrolls to the end, the fetch throws in the scroll bar's
// handler; the message is shown and the same key press still tells the new
// current row.
TEST_F(ErrorBoundary, AKeyPressWhoseScrollFetchThrowsStillMovesTheCurrentRow)
{
    for (const Kind& k : kinds()) {
        ui::Grid g;
        g.setCols(1);
        g.setHeaders({"N"});
        g.resize(200, 150);
        g.show();
        QApplication::processEvents();
        int pages = 0;
        ui::GridPages::feed(
            g, [&](const QVariant&, const QVariant&, int first, std::vector<ui::FetchedRow>& out, QVariant& next) {
                if (pages++ > 0) k.raise();
                for (int i = 0; i < 20; ++i) out.push_back({{QString::number(first + i + 1)}, QColor(), QColor()});
                next = first + 20;
                return true;
            });
        ASSERT_EQ(g.rows(), 21) << k.name;
        msgs.clear();
        g.setRow(19);
        QApplication::processEvents();
        int rowChanged = 0, currentChanged = 0;
        QObject::connect(g.selectionModel(), &QItemSelectionModel::currentChanged, &g, [&] { ++currentChanged; });
        QObject::connect(g.selectionModel(), &QItemSelectionModel::currentRowChanged, &g, [&] { ++rowChanged; });
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(&g, &down);
        expectShown(k, "a key press");
        EXPECT_EQ(g.row(), 20) << k.name;
        EXPECT_EQ(currentChanged, 1) << k.name;
        EXPECT_EQ(rowChanged, 1) << k.name << ": the same key press's currentRowChanged";
        EXPECT_EQ(pages, 2) << k.name << ": a feed that threw is not asked again";
    }
}

// A scroll to the end whose fetch throws: the message is shown and the scroll
// bar's later handlers of the same change still run.
TEST_F(ErrorBoundary, AScrollWhoseFetchThrowsStillReachesTheOtherHandlers)
{
    for (const Kind& k : kinds()) {
        ui::Grid g;
        g.setCols(1);
        g.setHeaders({"N"});
        g.resize(200, 150);
        g.show();
        QApplication::processEvents();
        bool fail = false;
        ui::GridPages::feed(
            g, [&](const QVariant&, const QVariant&, int first, std::vector<ui::FetchedRow>& out, QVariant& next) {
                if (fail) k.raise();
                for (int i = 0; i < 20; ++i) out.push_back({{QString::number(first + i + 1)}, QColor(), QColor()});
                next = first + 20;
                return true;
            });
        QApplication::processEvents();
        ASSERT_GT(g.verticalScrollBar()->maximum(), 0) << k.name;
        msgs.clear();
        fail = true;
        int seen = 0;
        QObject::connect(g.verticalScrollBar(), &QScrollBar::valueChanged, &g, [&] { ++seen; });
        g.verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
        expectShown(k, "a scroll");
        EXPECT_EQ(seen, 1) << k.name << ": the scroll bar's other handler";
    }
}

// The program's sources connect no handler past the boundary and start every
// overridden event handler guarded.
TEST(ErrorBoundarySources, EveryHandlerIsConnectedAndStartedGuarded)
{
    // A raw connect: QObject's own, or the member one inside a QObject.
    const QRegularExpression raw(QStringLiteral(R"((^|[^:\w])connect\(|QObject::connect\()"));
    const QRegularExpression handler(
        QStringLiteral(R"(^(\s*)(?:bool|void)\s+(?:\w+::)*(\w+Event|eventFilter|done)\(.*\)\s*(?:override)?\s*$)"));
    // The boundary itself, and Qt's own notification that every handler passes through.
    const QStringList allowed{QStringLiteral("platform/ui/guard.h"), QStringLiteral("platform/ui/application.cpp")};
    QStringList faults;
    int files = 0;
    for (QDirIterator it(QStringLiteral(NUBRA_SOURCE_DIR "/src"), {"*.cpp", "*.h"}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        const QString rel = path.mid(int(qstrlen(NUBRA_SOURCE_DIR "/src/")));
        if (allowed.contains(rel)) continue;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        ++files;
        for (int i = 0; i < lines.size(); ++i) {
            QString code = lines[i].section(QStringLiteral("//"), 0, 0);
            code.remove(QStringLiteral("ui::connect("));
            code.remove(QStringLiteral("mysql_real_connect("));
            code.remove(QRegularExpression(QStringLiteral(R"(::connect\(fd)")));
            if (code.contains(raw)) faults << QStringLiteral("%1:%2: %3").arg(rel).arg(i + 1).arg(lines[i].trimmed());
            const QRegularExpressionMatch m = handler.match(lines[i]);
            if (m.hasMatch() && i + 2 < lines.size() && lines[i + 1] == m.captured(1) + QLatin1Char('{')
                && !lines[i + 2].contains(QLatin1String("guarded(")))
                faults << QStringLiteral("%1:%2: %3 does not start guarded").arg(rel).arg(i + 1).arg(m.captured(2));
        }
    }
    EXPECT_GT(files, 100);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

} // namespace
