// Books-and-uniforms receipts on a real database and a real ERP file: a bank
// sale over several rows, the refusals, two workstations at once, a failure
// after the number is taken, kits, stock failures and cash sales.
#include "billing/book_receipts.h"
#include "billing/dmm.h"
#include "billing/frm_busqueda_pagos_libros_uniformes.h"
#include "billing/frm_inv_cons_clave.h"
#include "billing/frm_recibos_libros_uniformes.h"
#include "billing/receipts.h"
#include "core/conexiones.h"
#include "core/lookups.h"
#include "core/sesion.h"
#include "platform/db/query.h"
#include "support/app_fixture.h"
#include "support/erp_file.h"
#include "support/lost_connection.h"
#include "support/recorder.h"
#include "support/rows.h"
#include "support/school_db.h"
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>
#include <thread>

using namespace testsupport;

namespace {

const QString kBooksRef = QStringLiteral("TST7L5");

platform::Money m(const char* t) { return *platform::Money::parse(QString::fromLatin1(t)); }

TEST(BookReceiptRules, Distribution)
{
    struct Case {
        const char* name;
        std::vector<platform::Money> balances;
        platform::Money deposit;
        bool bank, other;
        std::vector<platform::Money> payments;
        QString lresto;
    };
    const std::vector<Case> cases = {
        {"every row fits", {m("300"), m("120")}, m("500"), true, false, {m("300"), m("120")}, "$80.00"},
        {"the first that does not fit takes the remaining",
         {m("300"), m("250"), m("10")},
         m("500"),
         true,
         false,
         {m("300"), m("200"), m("10")},
         "$190.00"},
        {"the last does not fit", {m("300"), m("250")}, m("500"), true, false, {m("300"), m("200")}, "$0.00"},
        {"Otro pays the row in full", {m("600")}, m("500"), true, true, {m("600")}, "$0.00"},
        {"cash pays every row", {m("300"), m("120")}, platform::Money(), false, false, {m("300"), m("120")}, "0.00"},
        {"bank without rows", {}, m("1234.5"), true, false, {}, "1,234.50"},
    };
    for (const Case& c : cases) {
        const billing::Distribution d = billing::distributePayment(c.balances, c.deposit, c.bank, c.other);
        EXPECT_EQ(d.payments, c.payments) << c.name;
        EXPECT_EQ(d.lresto, c.lresto) << c.name;
    }
    std::vector<billing::SaleArticle> articles(2);
    articles[0].cantidad = 3;
    articles[0].precio = m("35.55");
    articles[0].iva = 16;
    articles[1].cantidad = 1;
    articles[1].precio = m("150");
    const billing::SaleTotals t = billing::saleTotals(articles);
    EXPECT_EQ(t.subtotal, m("256.65"));
    EXPECT_EQ(t.tax, m("17.06")); // 106.65 x 16 % = 17.064
    EXPECT_EQ(billing::totalText(t.total()), QStringLiteral("        273.71"));
}

class BookReceipts : public ::testing::Test {
protected:
    // The ERP file is detached before the binary's end removes its folder.
    static void TearDownTestSuite() { DMM->ZConnection1.close(); }
    void SetUp() override
    {
        createProgramForms();
        static const erp::Params erp = erpFile(QStringLiteral("ventas"));
        DMM->ZConnection1.setParams(erp);
        TestServer::instance().resetData();
        addTestGroup();
        dm->pointAtUnit(QStringLiteral("TST"), QStringLiteral("brz_tst"));
        sesion = core::Session{};
        sesion.id_usuario = QStringLiteral("1");
        sesion.homoclave = QStringLiteral("TST");
        sesion.ciclo_escolar = kCycle;
        sesion.almacen_microsip = QStringLiteral("MCE");
        sesion.fecha_sistema = QDate::currentDate();
        TestServer::instance().sql(QStringLiteral("INSERT INTO permisos_catalogos VALUES (1, '1', '0', '0');"),
                                   QStringLiteral("kvr"));
        schoolSql(QStringLiteral(R"SQL(
INSERT INTO niveles (idniveles, descripcion, status) VALUES (1, 'PRIMARIA', '1');
INSERT INTO grados (idgrados, descripcion, clave_nivel, status, correo) VALUES (3, 'PRIMERO', 1, '1', '1');
INSERT INTO grupos (idgrupos, grupo, clave_grado) VALUES (100, 'A', 3);
INSERT INTO docfolios (id, documento, folio) VALUES (1, 'Recibo', 15);
INSERT INTO alumnos (matricula, apellidop, apellidom, nombres, id_nivel, id_grado, id_grupo, ciclo_escolar, status,
                     referencia_libros, referencia_uniformes) VALUES
  (7, 'LOPEZ', 'PEREZ', 'ANA', 1, 3, 100, '2026-2027', 'Activo', 'TST7L5', 'TST7U2'),
  (8, 'GOMEZ', 'RUIZ', 'LUIS', 1, 3, 100, '2026-2027', 'Baja', 'TST8L1', 'TST8U9');
INSERT INTO conciliacion_libros_uniformes (referencia_alumno, referencia_deposito, fecha, total_deposito, estatus) VALUES
  ('TST7L5', 'DEP001', '2026-11-02 00:00:00', 300, 'NC'),
  ('TST7L5', 'DEP002', '2026-11-03 00:00:00', 200, 'NC'),
  ('TST7L5', 'DEP000', '2026-10-01 00:00:00', 1000, 'C'),
  ('TST7U2', 'DEP003', '2026-11-04 00:00:00', 200, 'NC');
)SQL"),
                  Names::Utf8mb4);
        f = f_recibos_libros_uniformes;
        // The kind of sale survives between uses of the screen: start without one.
        for (QRadioButton* r : {f->rlibros, f->runiformes, f->rotro}) {
            r->setAutoExclusive(false);
            r->setChecked(false);
            r->setAutoExclusive(true);
        }
        f->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        if (f) f->hide();
    }

    QStringList selectRows(const QString& sql) { return testsupport::queryRows(conn, sql); }
    int folio() { return selectRows(QStringLiteral("SELECT folio FROM docfolios")).value(0).toInt(); }

    // What a person does on the screen.
    void load(QRadioButton* payment, QRadioButton* kind, const QString& enrolment)
    {
        payment->click();
        kind->setChecked(true);
        f->Ematricula->setText(enrolment);
        f->EmatriculaEnter();
    }
    void article(const QString& code, int quantity = 0)
    {
        script.on(QStringLiteral("FrmInvConsClave"), [code](QDialog&) {
            FrmInvConsClave->InvClavArt = code;
            return int(QDialog::Accepted);
        });
        const int row = int(f->articles().size()) + 1;
        f->StringGrid1Click(0, row);
        if (quantity > 0 && int(f->articles().size()) >= row) {
            f->StringGrid1->setRow(row);
            f->ECantidad->setText(QString::number(quantity));
            f->ECantidadEnter();
        }
    }
    QStringList grid(int cols = 8)
    {
        QStringList out;
        for (int r = 1; r < f->StringGrid1->rows(); ++r) {
            QStringList c;
            for (int col = 0; col < cols; ++col) c << f->StringGrid1->cell(col, r);
            out << c.join(QLatin1Char('|'));
        }
        return out;
    }

    Tf_recibos_libros_uniformes* f = nullptr;
    MessageRecorder rec;
    ModalScript script;
    db::Connection conn{QStringLiteral("test-libros"), db::OnLostConnection::Report};

public:
    BookReceipts() { conn.setParams(TestServer::instance().params(QStringLiteral("aulario_TST"))); }
};

TEST_F(BookReceipts, BankSaleOverSeveralRows)
{
    load(f->rbanco, f->rlibros, QStringLiteral("7"));
    EXPECT_EQ(f->ENombre->text(), QStringLiteral("ANA LOPEZ PEREZ"));
    EXPECT_EQ(f->Egrupo->text(), QStringLiteral("PRIMERO A de PRIMARIA"));
    EXPECT_EQ(f->treferencia_alumno->text(), kBooksRef);
    EXPECT_EQ(f->lsaldo->text(), QStringLiteral("$500.00"));
    EXPECT_EQ(f->Label14->text(), QStringLiteral("de"));
    EXPECT_EQ(f->ERecibo->text(), QStringLiteral("15"));
    article(QStringLiteral("LM1"), 2);
    article(QStringLiteral("LE1"), 1);
    EXPECT_EQ(grid(), (QStringList{"LM1|LIBRO MATEMATICAS 1|2|150.00|300.00|300.00|0.00|10",
                                   "LE1|LIBRO ESPAÑOL 1|1|120.00|120.00|120.00|0.00|5", "|||||||"}));
    EXPECT_EQ(f->lresto->text(), QStringLiteral("$80.00"));
    EXPECT_EQ(f->Etotal->text().trimmed(), QStringLiteral("420.00"));
    f->txtreferencia->setText(QStringLiteral("DEP002"));
    f->btnGuardarClick();
    ASSERT_FALSE(rec.messages.empty());
    EXPECT_EQ(rec.messages.back().text, QStringLiteral("Guardado con éxito"));
    EXPECT_EQ(rec.messages.back().title, QStringLiteral("Recibo #15"));
    EXPECT_EQ(f->ult_recibo, 15);
    EXPECT_FALSE(f->btnGuardar->isEnabled());
    EXPECT_TRUE(f->btnImprimir->isEnabled());
    EXPECT_EQ(folio(), 16);

    EXPECT_EQ(selectRows(
                  QStringLiteral("SELECT ec_idconcepto, ec_concepto, ec_ciclo_escolar, ec_grado, ec_fecha = CURDATE(), "
                                 "ec_cargo, ec_abono, aplicado, diferencia, cuota, num_recibo IS NULL "
                                 "FROM movimientos_edocuenta WHERE ec_cargo <> 0 ORDER BY idmov")),
              (QStringList{"LM1|LIBRO MATEMATICAS 1|2026-2027|3|1|300.00|0.00|300.00|0.00|0|1",
                           "LE1|LIBRO ESPAÑOL 1|2026-2027|3|1|120.00|0.00|120.00|0.00|0|1"}));
    EXPECT_EQ(
        selectRows(QStringLiteral("SELECT r.recibo, r.r_idconcepto, r.r_concepto, r.r_cantidad, r.r_precio, r.r_iva, "
                                  "r.r_abono, m.ec_idconcepto FROM recibos r JOIN movimientos_edocuenta m "
                                  "ON m.idmov = r.r_idmov ORDER BY r.id_recibo")),
        (QStringList{"15|LM1|LIBRO MATEMATICAS 1|2.00|150.00|0.00|300.00|LM1",
                     "15|LE1|LIBRO ESPAÑOL 1|1.00|120.00|0.00|120.00|LE1"}));
    EXPECT_EQ(selectRows(QStringLiteral("SELECT ec_idconcepto, ec_concepto, ec_abono, num_recibo, status FROM "
                                        "movimientos_edocuenta WHERE ec_abono <> 0 ORDER BY idmov")),
              (QStringList{"DEP002|PAGO LIBRO MATEMATICAS 1|300.00|15|0", "DEP002|PAGO LIBRO ESPAÑOL 1|120.00|15|0"}));
    // The deposits used are closed; what the sale left of them stays pending.
    EXPECT_EQ(selectRows(QStringLiteral("SELECT referencia_alumno, referencia_deposito, total_deposito, estatus "
                                        "FROM conciliacion_libros_uniformes ORDER BY id")),
              (QStringList{"TST7L5|DEP001|300.00|C", "TST7L5|DEP002|200.00|C", "TST7L5|DEP000|1000.00|C",
                           "TST7U2|DEP003|200.00|NC", "TST7L5|DEP002|80.00|NC"}));
}

TEST_F(BookReceipts, Refusals)
{
    const QString kSaveCaption = QStringLiteral("LIBROS Y UNIFORMES - Recibos");
    const QString kCollections = QStringLiteral("Cobranza - Recibo");
    // Without a kind, nothing loads.
    f->rbanco->click();
    f->Ematricula->setText(QStringLiteral("7"));
    f->EmatriculaEnter();
    EXPECT_TRUE(rec.last(QStringLiteral("Elija un tipo de referencia")));
    EXPECT_TRUE(f->ENombre->text().isEmpty());
    // Unknown student; a student without deposits of the kind.
    load(f->rbanco, f->rlibros, QStringLiteral("99"));
    EXPECT_TRUE(rec.last(QStringLiteral("La matricula no existe")));
    schoolSql(
        QStringLiteral("UPDATE conciliacion_libros_uniformes SET estatus = 'C' WHERE referencia_alumno = 'TST7U2'"),
        Names::Utf8mb4);
    load(f->rbanco, f->runiformes, QStringLiteral("7"));
    EXPECT_TRUE(rec.last(QStringLiteral("El alumno no tiene depositos bancarios")));
    EXPECT_TRUE(f->Ematricula->text().isEmpty());
    EXPECT_TRUE(f->ENombre->text().isEmpty());
    EXPECT_TRUE(f->treferencia_alumno->text().isEmpty());
    schoolSql(
        QStringLiteral("UPDATE conciliacion_libros_uniformes SET estatus = 'NC' WHERE referencia_alumno = 'TST7U2'"),
        Names::Utf8mb4);

    struct Case {
        const char* name;
        std::function<void()> prepare;
        QString content, titleText;
    };
    const std::vector<Case> cases = {
        {"empty matricula",
         [&] {
             load(f->rbanco, f->rlibros, QStringLiteral("7"));
             article("LM1", 1);
             f->Ematricula->clear();
             f->txtreferencia->setText("X");
         },
         "La matricula del alumno no puede estar vacia", kSaveCaption},
        {"empty bank reference",
         [&] {
             load(f->rbanco, f->rlibros, QStringLiteral("7"));
             article("LM1", 1);
         },
         "La referencia no puede estar vacia", kSaveCaption},
        {"payment below the row",
         [&] {
             load(f->rbanco, f->runiformes, QStringLiteral("7"));
             article("LM1", 2);
             f->txtreferencia->setText("DEP003");
         },
         "El pago es menor al saldo", kCollections},
        {"total with tax above the deposit",
         [&] {
             load(f->rbanco, f->runiformes, QStringLiteral("7"));
             article("UPD-CH", 1);
             f->txtreferencia->setText("DEP003");
         },
         "El Total es mayor al deposito", kCollections},
        {"no right to create",
         [&] {
             TestServer::instance().sql("UPDATE permisos_catalogos SET nuevo = '0'", "kvr");
             load(f->rbanco, f->rlibros, QStringLiteral("7"));
             article("LM1", 1);
             f->txtreferencia->setText("X");
         },
         "No tiene permiso para dar de alta", "Aviso"},
    };
    for (const Case& c : cases) {
        f->btnLimpiarClick();
        c.prepare();
        f->btnGuardarClick();
        ASSERT_FALSE(rec.messages.empty()) << c.name;
        EXPECT_EQ(rec.messages.back().text, c.content) << c.name;
        EXPECT_EQ(rec.messages.back().title, c.titleText) << c.name;
        EXPECT_EQ(folio(), 15) << c.name;
        EXPECT_EQ(selectRows("SELECT COUNT(*) FROM movimientos_edocuenta"), QStringList{"0"}) << c.name;
    }
    // The payment column shows the part payment and no remaining.
    f->btnLimpiarClick();
    load(f->rbanco, f->runiformes, QStringLiteral("7"));
    article(QStringLiteral("LM1"), 2);
    EXPECT_EQ(grid(5).value(0), QStringLiteral("LM1|LIBRO MATEMATICAS 1|2|150.00|200.00"));
    EXPECT_EQ(f->lresto->text(), QStringLiteral("$0.00"));
}

TEST_F(BookReceipts, NothingToSellTakesNoNumber)
{
    load(f->refectivo, f->rotro, QStringLiteral("7"));
    EXPECT_TRUE(f->btnGuardar->isEnabled());
    f->btnGuardarClick();
    EXPECT_EQ(folio(), 15);
    EXPECT_EQ(selectRows("SELECT COUNT(*) FROM recibos"), QStringList{"0"});
}

TEST_F(BookReceipts, CashSale)
{
    // A dropped student is not loaded in cash mode.
    load(f->refectivo, f->runiformes, QStringLiteral("8"));
    EXPECT_TRUE(f->ENombre->text().isEmpty());
    EXPECT_FALSE(f->StringGrid1->isEnabled());
    load(f->refectivo, f->runiformes, QStringLiteral("7"));
    EXPECT_TRUE(f->StringGrid1->isEnabled());
    EXPECT_FALSE(f->txtreferencia->isEnabled());
    article(QStringLiteral("UPD-CH"), 2);
    EXPECT_EQ(f->Etotal->text().trimmed(), QStringLiteral("464.00"));
    f->btnGuardarClick();
    EXPECT_EQ(rec.messages.back().title, QStringLiteral("Recibo #15"));
    EXPECT_EQ(
        selectRows(
            "SELECT ec_idconcepto, ec_concepto, ec_abono, num_recibo FROM movimientos_edocuenta WHERE ec_abono <> 0"),
        QStringList{"Efectivo|PAGO PLAYERA DEPORTIVA CH|400.00|15"});
    EXPECT_EQ(selectRows("SELECT COUNT(*) FROM conciliacion_libros_uniformes WHERE estatus = 'NC'"), QStringList{"3"});
}

TEST_F(BookReceipts, KitsAndStock)
{
    load(f->rbanco, f->rlibros, QStringLiteral("7"));
    article(QStringLiteral("LE1"), 1);
    // A kit chosen on the first row replaces it and every row below.
    rec.answers.push_back(true);
    script.on(QStringLiteral("FrmInvConsClave"), [](QDialog&) {
        FrmInvConsClave->InvClavArt = QStringLiteral("PAQ1");
        return int(QDialog::Accepted);
    });
    f->StringGrid1Click(0, 1);
    EXPECT_EQ(rec.messages.back().text, QStringLiteral("Es paquete de libros, ¿ Cargar el paquete ?"));
    EXPECT_EQ(rec.messages.back().title, QStringLiteral("Juego de Libros"));
    EXPECT_EQ(grid(7), (QStringList{"MAT1|LIBRO MATEMATICAS 1|1|150.00|150.00|150.00|0.00",
                                    "LE1|LIBRO ESPAÑOL 1|1|120.00|120.00|120.00|0.00",
                                    "CP100|CUADERNO PROFESIONAL|1|35.50|35.50|35.50|16.00", "||||||"}));
    EXPECT_EQ(f->Etotal->text().trimmed(), QStringLiteral("311.18"));
    // Answering No keeps the kit's key alone.
    rec.answers.push_back(false);
    article(QStringLiteral("PAQ1"));
    EXPECT_EQ(grid(3).value(3), QStringLiteral("PAQ1||"));
    f->deleteLastRecord();
    EXPECT_EQ(f->articles().size(), 3u);

    // No stock: the failing row goes and the others stay.
    rec.clear();
    article(QStringLiteral("LC1"));
    EXPECT_TRUE(rec.last(QStringLiteral("Articulo LIBRO CIENCIAS 1 no tiene existencias.")));
    EXPECT_EQ(f->articles().size(), 3u);
    // More than the stock, on an upper row: that row goes.
    f->StringGrid1->setRow(2);
    f->ECantidad->setText(QStringLiteral("6"));
    f->ECantidadEnter();
    EXPECT_TRUE(rec.last(QStringLiteral("La cantidad del Artículo LIBRO ESPAÑOL 1 sobrepasa las Existencias")));
    EXPECT_EQ(grid(3), (QStringList{"MAT1|LIBRO MATEMATICAS 1|1", "CP100|CUADERNO PROFESIONAL|1", "||"}));
    EXPECT_EQ(f->Etotal->text().trimmed(), QStringLiteral("191.18"));

    f->txtreferencia->setText(QStringLiteral("DEP001"));
    f->btnGuardarClick();
    EXPECT_EQ(rec.messages.back().title, QStringLiteral("Recibo #15"));
    EXPECT_EQ(selectRows("SELECT r_idconcepto, r_iva, r_abono FROM recibos ORDER BY id_recibo"),
              (QStringList{"MAT1|0.00|150.00", "CP100|16.00|35.50"}));
    EXPECT_EQ(selectRows("SELECT total_deposito FROM conciliacion_libros_uniformes WHERE estatus = 'NC' ORDER BY id"),
              (QStringList{"200.00", "308.82"}));
}

// The note box taking the focus puts the ERP's article id, found by the
// article's exact name, into "Clave" of every row with a concept; the receipt
// is saved with those ids. A row without a concept keeps its key, and the
// rows keep their stock check.
TEST_F(BookReceipts, TheNoteBoxPutsTheArticleIdsIntoTheKeys)
{
    load(f->refectivo, f->rlibros, QStringLiteral("7"));
    article(QStringLiteral("MAT1"), 2); // the second key of article 101
    article(QStringLiteral("CP100"), 1);
    rec.answers.push_back(false);
    article(QStringLiteral("PAQ1")); // the kit not loaded: a key alone
    EXPECT_EQ(grid(2), (QStringList{"MAT1|LIBRO MATEMATICAS 1", "CP100|CUADERNO PROFESIONAL", "PAQ1|", "|"}));

    f->activateWindow();
    QApplication::setActiveWindow(f);
    f->Memo1->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(f->Memo1->hasFocus());
    EXPECT_EQ(grid(3), (QStringList{"101|LIBRO MATEMATICAS 1|2", "105|CUADERNO PROFESIONAL|1", "PAQ1||", "||"}));

    // A quantity changed afterwards is still checked against the article's stock.
    rec.clear();
    f->StringGrid1->setRow(1);
    f->ECantidad->setText(QStringLiteral("3"));
    f->ECantidadEnter();
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join('|').toStdString();
    EXPECT_EQ(grid(8).value(0), QStringLiteral("101|LIBRO MATEMATICAS 1|3|150.00|450.00|450.00|0.00|10"));
    f->StringGrid1->setRow(1);
    f->ECantidad->setText(QStringLiteral("11"));
    f->ECantidadEnter();
    EXPECT_TRUE(rec.last(QStringLiteral("La cantidad del Artículo LIBRO MATEMATICAS 1 sobrepasa las Existencias")));
    EXPECT_EQ(grid(2), (QStringList{"105|CUADERNO PROFESIONAL", "PAQ1|", "|"}));

    f->btnGuardarClick();
    ASSERT_EQ(rec.messages.back().title, QStringLiteral("Recibo #15")) << rec.texts().join('|').toStdString();
    EXPECT_EQ(selectRows("SELECT r.r_idconcepto, r.r_concepto, m.ec_idconcepto FROM recibos r "
                         "JOIN movimientos_edocuenta m ON m.idmov = r.r_idmov ORDER BY r.id_recibo"),
              QStringList{"105|CUADERNO PROFESIONAL|105"});
}

TEST_F(BookReceipts, PendingDepositList)
{
    f->rbanco->click();
    f->rlibros->setChecked(true);
    QStringList listing;
    script.on(QStringLiteral("f_busqueda_pagos_libros_uniformes"), [&](QDialog&) {
        ui::Grid* g = f_busqueda_pagos_libros_uniformes->g;
        for (int r = 1; r < g->rows(); ++r) {
            QStringList c;
            for (int col = 1; col < 7; ++col) c << g->cell(col, r);
            listing << c.join(QLatin1Char('|'));
        }
        g->setRow(2);
        f_busqueda_pagos_libros_uniformes->gDblClick();
        return int(QDialog::Accepted);
    });
    f->bbuscarClick();
    EXPECT_EQ(listing,
              (QStringList{"TST7L5|LOPEZ PEREZ ANA|DEP001|" + platform::shortDate(QDate(2026, 11, 2)) + "|300.00|7",
                           "TST7L5|LOPEZ PEREZ ANA|DEP002|" + platform::shortDate(QDate(2026, 11, 3)) + "|200.00|7"}));
    EXPECT_TRUE(f_busqueda_pagos_libros_uniformes->salir);
    EXPECT_EQ(f->Ematricula->text(), QStringLiteral("7"));
    EXPECT_EQ(f->treferencia_alumno->text(), kBooksRef);
    EXPECT_EQ(f->txtreferencia->text(), QStringLiteral("DEP002"));
    EXPECT_EQ(f->lsaldo->text(), QStringLiteral("$500.00"));
    EXPECT_TRUE(f->btnGuardar->isEnabled());
}

billing::BookReceiptData sale(db::Connection& c, const QString& ref)
{
    billing::BookReceiptData d;
    d.matricula = 7;
    d.ciclo = kCycle;
    d.paymentReference = QStringLiteral("DEP001");
    d.studentReference = ref;
    d.deposits = billing::pendingDeposits(c, ref);
    billing::SaleArticle a;
    a.clave = QStringLiteral("LM1");
    a.concepto = QStringLiteral("LIBRO MATEMATICAS 1");
    a.cantidad = 1;
    a.precio = m("150");
    a.payment = a.saldo();
    d.articles = {a};
    return d;
}

TEST_F(BookReceipts, TwoWorkstationsOneSale)
{
    db::Connection a{QStringLiteral("a"), db::OnLostConnection::Report},
        b{QStringLiteral("b"), db::OnLostConnection::Report};
    a.setParams(TestServer::instance().params(QStringLiteral("aulario_TST")));
    b.setParams(TestServer::instance().params(QStringLiteral("aulario_TST")));
    const billing::BookReceiptData da = sale(a, kBooksRef), dbb = sale(b, kBooksRef);
    billing::SavedBookReceipt ga, gb;
    std::thread ta([&] { ga = billing::saveBookReceipt(a, da); }), tb([&] { gb = billing::saveBookReceipt(b, dbb); });
    ta.join();
    tb.join();
    std::vector<billing::SavedBookReceipt::State> states{ga.state, gb.state};
    std::sort(states.begin(), states.end());
    EXPECT_EQ(states, (std::vector<billing::SavedBookReceipt::State>{
                          billing::SavedBookReceipt::State::Saved, billing::SavedBookReceipt::State::DepositsChanged}));
    EXPECT_EQ(folio(), 16);
    EXPECT_EQ(selectRows("SELECT COUNT(DISTINCT recibo), COUNT(*) FROM recibos"), QStringList{"1|1"});
    EXPECT_EQ(selectRows("SELECT total_deposito FROM conciliacion_libros_uniformes WHERE referencia_alumno = 'TST7L5' "
                         "AND estatus = 'NC'"),
              QStringList{"350.00"});
}

TEST_F(BookReceipts, FailureAfterTheNumberLeavesNothing)
{
    schoolSql(QStringLiteral("CREATE TRIGGER falla_recibo BEFORE INSERT ON recibos FOR EACH ROW "
                             "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falla inyectada';"),
              Names::Utf8mb4);
    const billing::BookReceiptData d = sale(conn, kBooksRef);
    EXPECT_THROW(billing::saveBookReceipt(conn, d), db::Error);
    schoolSql(QStringLiteral("DROP TRIGGER falla_recibo;"), Names::Utf8mb4);
    EXPECT_EQ(folio(), 15);
    EXPECT_EQ(selectRows("SELECT COUNT(*) FROM movimientos_edocuenta"), QStringList{"0"});
    EXPECT_EQ(selectRows("SELECT COUNT(*) FROM conciliacion_libros_uniformes WHERE estatus = 'NC'"), QStringList{"3"});
    EXPECT_EQ(billing::saveBookReceipt(conn, d).state, billing::SavedBookReceipt::State::Saved);
}

// The connection lost at the COMMIT or inside the save: the screen tells the
// true outcome, and "Guardar" again with the same sale writes it once.
TEST_F(BookReceipts, ALostConnectionIsLookedUpAndTheSaleIsWrittenOnce)
{
    TcpRelay relay(TestServer::instance().port());
    struct BackToServer {
        ~BackToServer() { dm->CONEXION_COLEGIO.setPort(TestServer::instance().port()); }
    } back;
    for (const LostConnectionCase& k : lostConnectionCases("CALL EscribeRecibo")) {
        SCOPED_TRACE(k.name);
        TearDown();
        SetUp();
        dm->CONEXION_COLEGIO.setPort(relay.port());
        load(f->rbanco, f->rlibros, QStringLiteral("7"));
        article(QStringLiteral("LM1"), 1);
        f->txtreferencia->setText(QStringLiteral("DEP002"));
        if (k.cut) relay.armCut(k.at, *k.cut);
        f->btnGuardarClick();
        EXPECT_EQ(relay.cutDone(), k.cut.has_value());
        ASSERT_FALSE(rec.messages.empty());
        EXPECT_EQ(rec.messages.back().text, k.written ? QStringLiteral("Guardado con éxito") : kNotSaved);
        EXPECT_EQ(rec.messages.back().title,
                  k.written ? QStringLiteral("Recibo #15") : QStringLiteral("Cobranza - Recibo"));
        EXPECT_EQ(f->btnGuardar->isEnabled(), !k.written);
        EXPECT_EQ(folio(), k.written ? 16 : 15);
        f->btnGuardarClick();
        EXPECT_EQ(rec.messages.back().text, k.written ? kAlreadySaved : QStringLiteral("Guardado con éxito"));
        EXPECT_EQ(rec.messages.back().title, QStringLiteral("Recibo #15"));
        EXPECT_EQ(folio(), 16);
        EXPECT_EQ(selectRows("SELECT COUNT(DISTINCT recibo), COUNT(*) FROM recibos"), QStringList{"1|1"});
        EXPECT_EQ(
            selectRows("SELECT total_deposito FROM conciliacion_libros_uniformes WHERE referencia_alumno = 'TST7L5' "
                       "AND estatus = 'NC'"),
            QStringList{"350.00"});
    }
}

} // namespace
