// The receipt look-up: the full list and one student's, the details of a
// receipt and its reprint.
#include "billing/frm_ConsultaR.h"
#include "core/conexiones.h"
#include "core/sesion.h"
#include "platform/report/render.h"
#include "platform/ui/fit.h"
#include "platform/ui/grid_pages.h"
#include "support/app_fixture.h"
#include "support/recorder.h"
#include <QCoreApplication>
#include <QHeaderView>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

class ReceiptQuery : public ::testing::Test {
protected:
    void SetUp() override
    {
        openTestSchool();
        sesion = core::Session{};
        sesion.id_usuario = QStringLiteral("1");
        sesion.empresa = QStringLiteral("EMPRESA PRUEBA SC");
        sesion.ciclo_escolar = QStringLiteral("2026-2027");
        // 10: student 7, two payment rows; 11: student 8, cancelled; 12: student
        // 7, dated after today; 13: student 8, ledger rows without receipt lines.
        TestServer::instance().sql(QStringLiteral(R"SQL(
SET NAMES utf8mb4;
INSERT INTO alumnos (matricula, apellidop, apellidom, nombres, status) VALUES (7, 'LOPEZ', 'PEREZ', 'ANA', 'Activo'), (8, 'GOMEZ', '', 'LUIS', 'Activo');
INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, ec_fecha, ec_cargo, ec_abono, num_recibo, status) VALUES
  (7, 'TST0000071', 'PAGO INSCRIPCIÓN', '2026-2027', CURDATE() - INTERVAL 5 DAY, 0, 100, 10, '0'),
  (7, 'TST0000071', 'PAGO SEPTIEMBRE', '2026-2027', CURDATE() - INTERVAL 5 DAY, 0, 200.5, 10, '0'),
  (8, 'EFECTIVO', 'PAGO UNIFORME', '2025-2026', CURDATE() - INTERVAL 3 DAY, 0, 800, 11, 'C'),
  (7, 'EFECTIVO', 'PAGO CREDENCIAL', '2026-2027', CURDATE() + INTERVAL 5 DAY, 0, 50, 12, '0'),
  (8, 'BANCO', 'PAGO OCTUBRE', '2026-2027', CURDATE() - INTERVAL 1 DAY, 0, 1500, 13, '0'),
  (7, '1', 'INSCRIPCIÓN', '2026-2027', CURDATE() - INTERVAL 9 DAY, 3000, 0, NULL, '0');
INSERT INTO recibos (recibo, r_matricula, r_idconcepto, r_concepto, r_ciclo_escolar, r_fecha, r_abono) VALUES
  (10, 7, '1', 'PAGO INSCRIPCIÓN', '2026-2027', CURDATE(), 100), (10, 7, '2', 'PAGO SEPTIEMBRE', '2026-2027', CURDATE(), 200.5),
  (11, 8, '4', 'PAGO UNIFORME', '2025-2026', CURDATE(), 800), (12, 7, '5', 'PAGO CREDENCIAL', '2026-2027', CURDATE(), 50);
)SQL"),
                                   QStringLiteral("aulario_TST"));
        f = FConsultaR;
        f->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override { f->hide(); }

    QStringList list() const
    {
        QStringList out;
        for (int r = 1; r < f->GrSr->rows(); ++r) {
            QStringList c;
            for (int col = 0; col < 9; ++col) c << f->GrSr->cell(col, r);
            out << c.join(QLatin1Char('|'));
        }
        return out;
    }
    int rowOf(const QString& receipt) const
    {
        for (int r = 1; r < f->GrSr->rows(); ++r)
            if (f->GrSr->cell(TFConsultaR::kReceiptColumn, r) == receipt) return r;
        return -1;
    }
    bool isRed(int row) const { return f->GrSr->cellColor(1, row) == QColor(Qt::red); }
    static QString day(int offset) { return platform::shortDate(QDate::currentDate().addDays(offset)); }

    MessageRecorder msgs;
    TFConsultaR* f = nullptr;
};

TEST_F(ReceiptQuery, TheFullListIsNewestFirstUpToToday)
{
    EXPECT_EQ(list(), (QStringList{"1|13|" + day(-1) + "|BANCO|8|LUIS GOMEZ |2026-2027|1500.00|0",
                                   "2|11|" + day(-3) + "|EFECTIVO|8|LUIS GOMEZ |2025-2026|800.00|C",
                                   "3|10|" + day(-5) + "|TST0000071|7|ANA LOPEZ PEREZ|2026-2027|300.50|0"}));
    EXPECT_TRUE(isRed(rowOf(QStringLiteral("11"))));
    EXPECT_FALSE(isRed(rowOf(QStringLiteral("10"))));
    EXPECT_TRUE(f->GrSr->isColumnHidden(TFConsultaR::kStatusColumn));

    // A short list is one page: its statement and the one of its names.
    const uint64_t before = db::Connection::statementsSent();
    f->llenagrid();
    EXPECT_EQ(db::Connection::statementsSent() - before, 2u);
    EXPECT_EQ(ui::GridPages::of(*f->GrSr), nullptr);
    EXPECT_EQ(dm->q1.columnCount(), 0);
}

// At its opening size the list shows its eight columns and the details panel
// its three columns and several lines.
TEST_F(ReceiptQuery, OpensShowingEveryColumnAndSeveralDetailLines)
{
    EXPECT_TRUE(ui::showsAllColumns(*f->GrSr));
    f->GrSrDblClickCell(0, rowOf(QStringLiteral("10")));
    QCoreApplication::processEvents();
    ASSERT_TRUE(f->cp->isVisible());
    EXPECT_TRUE(ui::showsAllColumns(*f->sgr));
    EXPECT_TRUE(ui::showsAllColumns(*f->GrSr));
    EXPECT_GE(f->sgr->viewport()->height(), 4 * f->sgr->verticalHeader()->defaultSectionSize());
}

TEST_F(ReceiptQuery, OneStudentsListHasNoDateLimitAndNoColour)
{
    f->Edit1->setText(QStringLiteral("8"));
    f->Edit1KeyPress();
    EXPECT_EQ(list(), (QStringList{"1|11|" + day(-3) + "|EFECTIVO|8|LUIS GOMEZ |2025-2026|800.00|",
                                   "2|13|" + day(-1) + "|BANCO|8|LUIS GOMEZ |2026-2027|1500.00|"}));
    EXPECT_FALSE(isRed(1));
    f->Edit1->setText(QStringLiteral("7"));
    f->Edit1KeyPress();
    EXPECT_EQ(list().size(), 2);
    EXPECT_EQ(f->GrSr->cell(TFConsultaR::kReceiptColumn, 2), "12") << "a receipt dated after today";

    // A student without receipts: the message, then the full list again.
    f->Edit1->setText(QStringLiteral("99"));
    f->Edit1KeyPress();
    ASSERT_EQ(msgs.messages.size(), 1u);
    EXPECT_EQ(msgs.messages[0].text, QStringLiteral("No exiten recibos para mostrar"));
    EXPECT_EQ(msgs.messages[0].title, QStringLiteral("Atencion"));
    EXPECT_EQ(msgs.messages[0].icon, ui::Icon::Error);
    EXPECT_EQ(list().size(), 3);
    EXPECT_TRUE(f->Edit1->text().isEmpty());
}

TEST_F(ReceiptQuery, DetailsAndTheReprintOfTheOpenReceipt)
{
    f->GrSrDblClickCell(0, rowOf(QStringLiteral("10")));
    ASSERT_FALSE(f->cp->isHidden());
    EXPECT_EQ(f->lblRecibo->text(), "10");
    EXPECT_EQ(f->lblFecha->text(), day(-5));
    EXPECT_EQ(f->lblAlumno->text(), QStringLiteral("ANA LOPEZ PEREZ"));
    ASSERT_EQ(f->sgr->rows(), 3);
    EXPECT_EQ(f->sgr->cell(0, 2) + "|" + f->sgr->cell(1, 2) + "|" + f->sgr->cell(2, 2),
              QStringLiteral("2|PAGO SEPTIEMBRE|200.50"));
    EXPECT_EQ(f->lblTotal->text(), "300.50");

    // Ledger rows without receipt lines: listed, but no details.
    f->GrSrDblClickCell(0, rowOf(QStringLiteral("13")));
    EXPECT_EQ(f->openReceipt(), 10);
    EXPECT_EQ(f->lblRecibo->text(), "10");

    // The reprint is of the open receipt, whatever row is current.
    f->GrSr->setRow(rowOf(QStringLiteral("11")));
    std::vector<report::Document> docs;
    std::vector<report::Zoom> zooms;
    const auto prev = report::setPreviewHandler([&](const report::Document& d, report::Zoom z) {
        docs.push_back(d);
        zooms.push_back(z);
    });
    f->Button3Click();
    report::setPreviewHandler(prev);
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(zooms[0], report::Zoom::percentOf(70));
    EXPECT_EQ(docs[0].texts(QStringLiteral("recibo")), QStringList{"Recibo: 10"});
    EXPECT_EQ(docs[0].texts(QStringLiteral("matricula")), QStringList{"7"});
    EXPECT_EQ(docs[0].texts(QStringLiteral("total")), QStringList{"300.50"});

    f->Button2Click();
    EXPECT_TRUE(f->cp->isHidden());
}

// A list longer than a page comes a page at a time: the first one at once (the
// page and its names: two statements whatever the size), the next ones as the
// view reaches the end; walked to its end it holds the same rows, in the same
// order, as the whole list grouped and joined in one statement.
TEST_F(ReceiptQuery, TheFullListComesAPageAtATimeAndEndsAsTheWholeList)
{
    TestServer::instance().sql(
        QStringLiteral("INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, "
                       "ec_fecha, ec_cargo, ec_abono, num_recibo, status) SELECT 7 + seq % 3, 'EFECTIVO', 'PAGO', "
                       "'2026-2027', CURDATE() - INTERVAL seq % 40 DAY, 0, seq, 100 + seq DIV 2, "
                       "IF(seq % 14 < 2, 'C', '0') FROM seq_1_to_2400"),
        QStringLiteral("aulario_TST"));
    const int receipts = 1201 + 3; // 100 .. 1300, and 10, 11, 13 of the fixture
    const uint64_t before = db::Connection::statementsSent();
    f->llenagrid();
    EXPECT_EQ(db::Connection::statementsSent() - before, 2u);
    ASSERT_EQ(f->GrSr->rows() - 1, kReceiptsPerPage);
    ASSERT_NE(ui::GridPages::of(*f->GrSr), nullptr);
    EXPECT_EQ(f->GrSr->cell(TFConsultaR::kReceiptColumn, 1), "1300");

    f->GrSr->scrollToBottom();
    QCoreApplication::processEvents();
    EXPECT_GT(f->GrSr->rows() - 1, kReceiptsPerPage) << "reaching the end fetches more";
    ui::GridPages::of(*f->GrSr)->fetchAll();
    ASSERT_EQ(f->GrSr->rows() - 1, receipts);

    // The whole list as one statement (student 9 has no name: an empty cell).
    db::Connection c(QStringLiteral("lista"), db::OnLostConnection::Report);
    c.setParams(TestServer::instance().params(QStringLiteral("aulario_TST")));
    db::Query q(c);
    q
        .sql(QStringLiteral(
            "SELECT g.*, CONCAT(a.nombres, ' ', a.apellidop, ' ', a.apellidom) AS alumno FROM (SELECT num_recibo, "
            "MIN(ec_fecha) AS f, MIN(ec_idconcepto) AS ref, MIN(ec_matricula) AS mat, MIN(ec_ciclo_escolar) AS ciclo, "
            "SUM(ec_abono) AS total, MAX(status) AS status FROM movimientos_edocuenta WHERE num_recibo <> 0 "
            "AND ec_fecha <= CURDATE() GROUP BY num_recibo) g LEFT JOIN alumnos a ON a.matricula = g.mat "
            "ORDER BY g.num_recibo DESC"))
        .open();
    QStringList whole;
    for (int n = 1; !q.eof(); q.next(), ++n)
        whole << QStringList{QString::number(n),
                             q.field("num_recibo").str(),
                             platform::shortDate(q.field("f").date()),
                             q.field("ref").str(),
                             q.field("mat").str(),
                             q.field("alumno").str(),
                             q.field("ciclo").str(),
                             q.field("total").money().plain(),
                             q.field("status").str()}
                     .join(QLatin1Char('|'));
    EXPECT_EQ(list(), whole);
    int red = 0;
    for (int r = 1; r < f->GrSr->rows(); ++r) {
        EXPECT_EQ(isRed(r), f->GrSr->cell(TFConsultaR::kStatusColumn, r) == "C") << r;
        red += isRed(r);
    }
    EXPECT_GT(red, 100);

    // One student's list fills the grid anew: nothing of the old pages follows.
    f->Edit1->setText(QStringLiteral("8"));
    f->Edit1KeyPress();
    EXPECT_EQ(ui::GridPages::of(*f->GrSr), nullptr);
}

// Scrolled through to its end, a long list holds a window of its pages: the
// rows scrolled far out lose their cells (the current row keeps them) and get
// them back, fetched again by key, when scrolled back to; receipts saved after
// the first screen do not shift the pages that follow it, and a page fetched
// later shows its receipts as they are then.
TEST_F(ReceiptQuery, ScrollingALongListHoldsAWindowOfPagesFetchedAgainByKey)
{
    auto& server = TestServer::instance();
    server.sql(QStringLiteral(
                   "INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, "
                   "ec_fecha, ec_cargo, ec_abono, num_recibo, status) SELECT 7 + seq % 2, 'EFECTIVO', 'PAGO', "
                   "'2026-2027', CURDATE() - INTERVAL seq % 40 DAY, 0, seq, 100 + seq DIV 2, '0' FROM seq_1_to_2400"),
               QStringLiteral("aulario_TST"));
    ui::Grid& g = *f->GrSr;
    billing::openReceiptList(g, dm->q1.connection(), QDate::currentDate(), 50);
    ASSERT_EQ(g.rows() - 1, 50);
    g.setRow(3);
    ASSERT_EQ(g.cell(TFConsultaR::kReceiptColumn, 3), "1298");
    // Saved meanwhile: two newer receipts and a cancellation further down.
    server.sql(
        QStringLiteral(
            "INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, "
            "ec_fecha, ec_abono, num_recibo, status) VALUES (7, 'EFECTIVO', 'PAGO', '2026-2027', CURDATE(), 5, 1400, '0'), "
            "(8, 'EFECTIVO', 'PAGO', '2026-2027', CURDATE(), 5, 1401, '0');"
            "UPDATE movimientos_edocuenta SET status = 'C' WHERE num_recibo = 1240;"),
        QStringLiteral("aulario_TST"));

    for (int i = 0; i < 400 && ui::GridPages::of(g); ++i) {
        g.scrollToBottom();
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(g.rows() - 1, 1201 + 3);
    EXPECT_EQ(g.cell(TFConsultaR::kReceiptColumn, g.rows() - 1), "10");
    EXPECT_EQ(g.cell(TFConsultaR::kNoColumn, g.rows() - 1), "1204");
    EXPECT_EQ(g.cell(TFConsultaR::kReceiptColumn, 200), "") << "a page scrolled far out holds no cells";
    EXPECT_EQ(g.cell(TFConsultaR::kReceiptColumn, 3), "1298") << "the current row keeps its cells";
    EXPECT_EQ(g.row(), 3);

    // Back to the second page: fetched again below the first, numbered in place.
    g.scrollTo(g.model()->index(51 - 1, 0), QAbstractItemView::PositionAtTop);
    QCoreApplication::processEvents();
    EXPECT_EQ(g.cell(TFConsultaR::kReceiptColumn, 51), "1250");
    EXPECT_EQ(g.cell(TFConsultaR::kNoColumn, 51), "51");
    EXPECT_EQ(g.cell(TFConsultaR::kReceiptColumn, 61), "1240");
    EXPECT_TRUE(isRed(61)) << "cancelled after the first screen";
    g.scrollToTop();
    QCoreApplication::processEvents();
    EXPECT_EQ(g.cell(TFConsultaR::kReceiptColumn, 1), "1300") << "the first page keeps its place in the list";
    EXPECT_EQ(g.cell(TFConsultaR::kReceiptColumn, 200), "");

    // A double click on a row fetched again opens that receipt.
    server.sql(
        QStringLiteral("INSERT INTO recibos (recibo, r_matricula, r_idconcepto, r_concepto, r_ciclo_escolar, r_fecha, "
                       "r_abono) VALUES (1299, 8, '1', 'PAGO', '2026-2027', CURDATE(), 1)"),
        QStringLiteral("aulario_TST"));
    emit g.rowChosen(1, 2);
    EXPECT_TRUE(f->cp->isVisibleTo(f));
    EXPECT_EQ(f->lblRecibo->text(), "1299");
}

} // namespace
