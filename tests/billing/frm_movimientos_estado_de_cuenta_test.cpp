// The account statement screen: stored-ledger view, on-screen generation and
// save, the close check, the student screen's request, and the printed statement.
#include "billing/frm_movimientos_estado_de_cuenta.h"
#include "core/conexiones.h"
#include "core/sesion.h"
#include "platform/db/query.h"
#include "platform/report/engine.h"
#include "platform/report/render.h"
#include "platform/ui/fit.h"
#include "platform/ui/grid_pages.h"
#include "students/frm_alumnos.h"
#include "students/frm_busqueda_alumnos.h"
#include "support/app_fixture.h"
#include "support/previews.h"
#include "support/recorder.h"
#include "support/rows.h"
#include "support/school_db.h"
#include "support/widgets.h"
#include <QCoreApplication>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

const QString kStatementTitle = QStringLiteral("Estado de Cuenta");

// A ledger row: matricula, concept key, description, cycle, due-order date,
// charge, payment, receipt (0: none), cuota flag, status; ec_fecha = the date
// unless given.
QString ledgerRow(int m, const char* ref, const char* desc, const char* cycle, const char* date, const char* charge,
                  const char* payment, int receipt = 0, int fee = 1, const char* status = "0",
                  const char* chargeDate = nullptr)
{
    return QStringLiteral(
               "INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, "
               "ec_grado, ec_fecha, fecha_aux_recargos, ec_cargo, ec_abono, aplicado, diferencia, num_recibo, "
               "cuota, status) VALUES (%1, '%2', '%3', '%4', 3, '%5', '%6', %7, %8, 0, %7, %9, %10, '%11');")
        .arg(m)
        .arg(QString::fromUtf8(ref), QString::fromUtf8(desc), QLatin1String(cycle),
             QLatin1String(chargeDate ? chargeDate : date), QLatin1String(date), QLatin1String(charge),
             QLatin1String(payment), receipt ? QString::number(receipt) : QStringLiteral("NULL"))
        .arg(fee)
        .arg(QLatin1String(status));
}

class AccountStatement : public ::testing::Test {
protected:
    void SetUp() override
    {
        openTestSchool();
        sesion.id_usuario = QStringLiteral("1");
        sesion.username = QStringLiteral("prueba");
        sesion.nombre_colegio = QStringLiteral("COLEGIO PRUEBA");
        sesion.ciclo_escolar = QStringLiteral("2026-2027");
        sesion.modo_cobro = QStringLiteral("DGB");
        TestServer::instance().sql(QStringLiteral("INSERT INTO permisos_catalogos VALUES (1, '1', '1', '1');"),
                                   QStringLiteral("kvr"));
        TestServer::instance().sql(QStringLiteral("INSERT INTO cat_ciclos (id, ciclo) VALUES "
                                                  "(1, '2025-2026'), (2, '2026-2027'), (3, '2027-2028');"),
                                   QStringLiteral("aulario"));
        // Level 1 (PRIMARIA), grade 3 (PRIMERO) with group "A"; the plan of
        // 2026-2027: enrolment due 15 August, September and October fees, a
        // uniform and the cafeteria sold on demand; and a 2027-2028 plan of the
        // enrolment alone.
        schoolSql(QStringLiteral(R"SQL(
INSERT INTO niveles (idniveles, descripcion, status) VALUES (1, 'PRIMARIA', '1');
INSERT INTO grados (idgrados, descripcion, clave_nivel, status, correo) VALUES (3, 'PRIMERO', 1, '1', '0');
INSERT INTO grupos (idgrupos, grupo, clave_grado) VALUES (7, 'A', 3);
INSERT INTO cuotas_concepto (id, concepto, frecuencia_de_pago) VALUES
  (1, 'INSCRIPCIÓN', 'Único'), (2, 'MENSUALIDAD SEPTIEMBRE', 'Mensual'), (3, 'UNIFORME', 'Único'),
  (4, 'MENSUALIDAD OCTUBRE', 'Mensual'), (5, 'COMEDOR', 'Mensual');
INSERT INTO relacion_nivel_cuotas_concepto (id_cuotas_concepto, id_nivel, es_cuota, precio, fecha_pago, recargo, ciclo_actual) VALUES
  (1, 1, 'SI', 3000, '2026-08-15', 0, '2026-2027'), (2, 1, 'SI', 1000, '2026-09-05', 1, '2026-2027'),
  (4, 1, 'SI', 1000, '2026-10-05', 1, '2026-2027'), (3, 1, 'NO', 800, NULL, 0, '2026-2027'),
  (5, 1, 'NO', 450, NULL, 0, '2026-2027'),
  (1, 1, 'SI', 3200, '2027-08-15', 0, '2027-2028');
)SQL"),
                  Names::Utf8mb4);
        addStudent(1, "Inscripción", "Activo");
        f = f_movimientos_estado_de_cuenta;
    }
    void TearDown() override
    {
        f_alumnos->modulo.clear();
        f->Limpiar();
        if (f->isVisible()) f->hide();
    }

    static void addStudent(int m, const char* kind, const char* status, const char* history = "2026-09-20")
    {
        schoolSql(QStringLiteral(
                      "INSERT INTO alumnos (matricula, apellidop, apellidom, nombres, id_nivel, id_grado, id_grupo, "
                      "ciclo_escolar, tipo_insc, status) VALUES (%1, 'LOPEZ', 'DIAZ', 'ANA', 1, 3, 7, '2026-2027', "
                      "'%2', '%3');")
                      .arg(m)
                      .arg(QString::fromUtf8(kind), QLatin1String(status)),
                  Names::Utf8mb4);
        if (history)
            schoolSql(QStringLiteral(
                          "INSERT INTO historial_insc (matricula_alumno, status, fecha, ciclo_escolar, cuota_generada) "
                          "VALUES (%1, 'Inscripción', '%2', '2026-2027', '0');")
                          .arg(m)
                          .arg(QLatin1String(history)),
                      Names::Utf8mb4);
    }

    // Shows the screen as the menu does (its FormShow runs), without blocking.
    void openScreen()
    {
        f->show();
        QCoreApplication::processEvents();
    }
    // Types a matricula and presses Enter.
    void load(const QString& m, QLineEdit* edit = nullptr)
    {
        edit = edit ? edit : f->tmatricula;
        edit->setText(m);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(edit, &enter);
    }
    QStringList line(int r) const
    {
        QStringList l;
        for (int c = 1; c <= 8; ++c) l << f->g->cell(c, r);
        return l;
    }
    QStringList totals() const { return {f->Pcargo->text(), f->Pabono->text(), f->Psaldo->text()}; }
    void expectOne(const QString& text, const QString& title, ui::Icon icon, const std::string& where = {})
    {
        ASSERT_EQ(msgs.messages.size(), 1u) << where << ": " << msgs.texts().join(" / ").toStdString();
        EXPECT_EQ(msgs.messages[0].text, text) << where;
        EXPECT_EQ(msgs.messages[0].title, title) << where;
        EXPECT_EQ(msgs.messages[0].icon, icon) << where;
        msgs.clear();
    }

    Tf_movimientos_estado_de_cuenta* f = nullptr;
    MessageRecorder msgs;
};

QString fc(int y, int m, int d) { return platform::shortDate(QDate(y, m, d)); }

// ---- Stored-ledger view ----

TEST_F(AccountStatement, StoredViewListsEveryCycleInDueOrderWithRunningBalance)
{
    schoolSql(ledgerRow(1, "1", "INSCRIPCIÓN", "2026-2027", "2026-08-20", "3000", "0")
                  + ledgerRow(1, "EFECTIVO", "PAGO INSCRIPCIÓN", "2026-2027", "2026-08-20", "0", "3000", 15)
                  + ledgerRow(1, "2", "MENSUALIDAD SEPTIEMBRE", "2026-2027", "2026-09-05", "1000", "0")
                  + ledgerRow(1, "4", "MENSUALIDAD OCTUBRE", "2026-2027", "2026-10-05", "1000", "0", 0, 1, "C")
                  + ledgerRow(1, "1", "INSCRIPCIÓN", "2025-2026", "2025-08-01", "2800", "0")
                  + ledgerRow(1, "0", "RECARGO MENSUALIDAD SEPTIEMBRE", "2026-2027", "0001-01-01", "50", "0", 0, 1, "",
                              "2026-09-30")
                  + ledgerRow(2, "1", "INSCRIPCIÓN", "2026-2027", "2026-08-20", "3000", "0"),
              Names::Utf8mb4);
    openScreen();
    EXPECT_EQ(f->Combociclo_escolar->currentText(), "2026-2027");
    EXPECT_EQ(f->combociclo_escolar2->currentText(), "2026-2027");
    EXPECT_FALSE(f->Combociclo_escolar->isEnabled());
    load(QStringLiteral("1"));
    EXPECT_TRUE(msgs.messages.empty()) << msgs.texts().join(" / ").toStdString();
    EXPECT_EQ(f->palumno->text(), "LOPEZ DIAZ ANA");
    EXPECT_EQ(f->palumno2->text(), "LOPEZ DIAZ ANA");
    EXPECT_EQ(f->tmatricula2->text(), "1");
    EXPECT_FALSE(f->pgrado->text().isEmpty());
    EXPECT_EQ(f->pgrado->text(), f->pgrado2->text());

    // Surcharge first, the cycle before, then the charges and payment of the
    // cycle; the cancelled October fee and the other student's row left out.
    ASSERT_EQ(f->g->rows(), 6);
    EXPECT_EQ(line(1), (QStringList{"0", "RECARGO MENSUALIDAD SEPTIEMBRE", fc(2026, 9, 30), "50.00", "0.00", "50.00",
                                    "0.00", ""}));
    EXPECT_EQ(line(2), (QStringList{"1", "INSCRIPCIÓN", fc(2025, 8, 1), "2,800.00", "0.00", "2,850.00", "0.00", ""}));
    EXPECT_EQ(line(3), (QStringList{"1", "INSCRIPCIÓN", fc(2026, 8, 20), "3,000.00", "0.00", "5,850.00", "0.00", ""}));
    EXPECT_EQ(line(4), (QStringList{"EFECTIVO", "PAGO INSCRIPCIÓN", fc(2026, 8, 20), "0.00", "3,000.00", "2,850.00",
                                    "0.00", "15"}));
    EXPECT_EQ(line(5),
              (QStringList{"2", "MENSUALIDAD SEPTIEMBRE", fc(2026, 9, 5), "1,000.00", "0.00", "3,850.00", "0.00", ""}));
    EXPECT_EQ(totals(), (QStringList{"6,850.00", "3,000.00", "3,850.00"}));
    EXPECT_FALSE(f->bguardar->isEnabled());
    EXPECT_TRUE(f->bimprimir->isEnabled());

    // A stored statement closes without a question.
    f->bsalirClick();
    EXPECT_FALSE(f->isVisible());
    EXPECT_TRUE(msgs.messages.empty());
}

// A school database made before the statement's own index was added still
// shows the statement: the index speeds it up, nothing names it.
TEST_F(AccountStatement, StatementShowsWithoutItsPagingIndex)
{
    schoolSql(ledgerRow(1, "1", "INSCRIPCIÓN", "2026-2027", "2026-08-20", "3000", "0")
                  + ledgerRow(1, "EFECTIVO", "PAGO INSCRIPCIÓN", "2026-2027", "2026-08-20", "0", "1000", 15),
              Names::Utf8mb4);
    schoolSql(QStringLiteral("ALTER TABLE movimientos_edocuenta DROP INDEX ix_alumno_estado;"));
    struct PutIndexBack {
        ~PutIndexBack()
        {
            schoolSql(QStringLiteral("ALTER TABLE movimientos_edocuenta ADD KEY ix_alumno_estado "
                                     "(ec_matricula, fecha_aux_recargos);"));
        }
    } putBack;
    openScreen();
    load(QStringLiteral("1"));
    EXPECT_TRUE(msgs.messages.empty()) << msgs.texts().join(" / ").toStdString();
    ASSERT_EQ(f->g->rows(), 3);
    EXPECT_EQ(totals(), (QStringList{"3,000.00", "1,000.00", "2,000.00"}));
}

// Rows of one date follow the order they were written in, whatever their
// concept keys: a sale's charge comes before its payment, so the running
// balance never dips below what was owed.
TEST_F(AccountStatement, RowsOfOneDateKeepTheirInsertionOrder)
{
    schoolSql(ledgerRow(1, "3", "UNIFORME", "2026-2027", "2026-09-10", "800", "0")
                  + ledgerRow(1, "0000123", "PAGO UNIFORME", "2026-2027", "2026-09-10", "0", "800", 16)
                  + ledgerRow(1, "2", "MENSUALIDAD SEPTIEMBRE", "2026-2027", "2026-09-10", "1000", "0"),
              Names::Utf8mb4);
    openScreen();
    load(QStringLiteral("1"));
    ASSERT_EQ(f->g->rows(), 4);
    QStringList feeConcepts, balances;
    for (int r = 1; r <= 3; ++r) {
        feeConcepts << f->g->cell(2, r);
        balances << f->g->cell(6, r);
    }
    EXPECT_EQ(feeConcepts, (QStringList{"UNIFORME", "PAGO UNIFORME", "MENSUALIDAD SEPTIEMBRE"}));
    EXPECT_EQ(balances, (QStringList{"800.00", "0.00", "1,000.00"}));
    EXPECT_EQ(totals(), (QStringList{"1,800.00", "800.00", "1,000.00"}));
}

// At its opening size the statement shows its eight columns, "Recibo" last,
// and each total under a visible heading.
TEST_F(AccountStatement, OpensShowingEveryColumnAndTheTotalsHeadings)
{
    schoolSql(ledgerRow(1, "1", "INSCRIPCIÓN", "2026-2027", "2026-08-20", "3000", "0")
                  + ledgerRow(1, "EFECTIVO", "PAGO INSCRIPCIÓN", "2026-2027", "2026-08-20", "0", "3000", 1015)
                  + ledgerRow(1, "2", "ABONO MENSUALIDAD SEPTIEMBRE", "2026-2027", "2026-09-05", "1000", "0"),
              Names::Utf8mb4);
    openScreen();
    load(QStringLiteral("1"));
    QCoreApplication::processEvents();
    ASSERT_EQ(f->g->rows(), 4);
    EXPECT_TRUE(ui::showsAllColumns(*f->g));
    for (auto [total, titleText] :
         {std::pair{f->Pcargo, "Cargo"}, std::pair{f->Pabono, "Abono"}, std::pair{f->Psaldo, "Saldo"}}) {
        const QLabel* heading = nullptr;
        for (const QLabel* l : f->findChildren<QLabel*>())
            if (l->text() == QLatin1String(titleText) && l->isVisible()) heading = l;
        ASSERT_NE(heading, nullptr) << titleText;
        const QRect t = total->geometry(), h = heading->geometry();
        EXPECT_LE(h.bottom(), t.top()) << titleText;
        EXPECT_GE(h.right(), t.left()) << titleText;
    }
}

TEST_F(AccountStatement, OnlyTheCycleFeeChargesMakeTheStatementStored)
{
    struct Case {
        const char* name;
        QString rows;
        bool stored;
    };
    const Case cases[] = {
        {"a uniform sold at the cashier, and its payment",
         ledgerRow(1, "3", "UNIFORME", "2026-2027", "2026-07-10", "800", "0", 0, 0)
             + ledgerRow(1, "EFECTIVO", "PAGO UNIFORME", "2026-2027", "2026-07-10", "0", "800", 4),
         false},
        {"a cafeteria month", ledgerRow(1, "5", "COMEDOR SEPTIEMBRE", "2026-2027", "2026-09-01", "450", "0", 0, 1, ""),
         false},
        {"a surcharge", ledgerRow(1, "0", "RECARGO X", "2026-2027", "0001-01-01", "50", "0"), false},
        {"the fees of the cycle before", ledgerRow(1, "1", "INSCRIPCIÓN", "2025-2026", "2025-08-01", "2800", "0"),
         false},
        {"a fee charge of the cycle",
         ledgerRow(1, "2", "MENSUALIDAD SEPTIEMBRE", "2026-2027", "2026-09-05", "1000", "0"), true},
    };
    openScreen();
    for (const Case& c : cases) {
        schoolSql(QStringLiteral("DELETE FROM movimientos_edocuenta;") + c.rows, Names::Utf8mb4);
        f->Limpiar();
        load(QStringLiteral("1"));
        EXPECT_TRUE(msgs.messages.empty()) << c.name << ": " << msgs.texts().join(" / ").toStdString();
        msgs.clear();
        EXPECT_EQ(f->bguardar->isEnabled(), !c.stored) << c.name;
        EXPECT_EQ(f->bimprimir->isEnabled(), c.stored) << c.name;
        if (!c.stored) {
            ASSERT_EQ(f->g->rows(), 4) << c.name;
            EXPECT_EQ(f->g->cell(2, 1), QStringLiteral("INSCRIPCIÓN")) << c.name;
        }
    }
}

// ---- Generation on screen and save ----

TEST_F(AccountStatement, GeneratesSavesAndThenCloses)
{
    openScreen();
    load(QStringLiteral("1"));
    ASSERT_TRUE(msgs.messages.empty()) << msgs.texts().join(" / ").toStdString();
    // Late enrolment on 20 September: enrolment at the enrolment date, half the
    // September fee, October as planned; the uniform and the cafeteria are not fees.
    ASSERT_EQ(f->g->rows(), 4);
    EXPECT_EQ(line(1), (QStringList{"1", "INSCRIPCIÓN", fc(2026, 9, 20), "3,000.00", "0.00", "3,000.00", "0.00", ""}));
    EXPECT_EQ(line(2),
              (QStringList{"2", "MENSUALIDAD SEPTIEMBRE", fc(2026, 9, 20), "500.00", "0.00", "3,500.00", "0.00", ""}));
    EXPECT_EQ(line(3),
              (QStringList{"4", "MENSUALIDAD OCTUBRE", fc(2026, 10, 5), "1,000.00", "0.00", "4,500.00", "0.00", ""}));
    EXPECT_EQ(totals(), (QStringList{"4,500.00", "0.00", "4,500.00"}));
    EXPECT_TRUE(f->bguardar->isEnabled());
    EXPECT_FALSE(f->bimprimir->isEnabled());

    // Unsaved charges keep the screen open.
    f->bsalirClick();
    expectOne(QStringLiteral("El Estado de cuenta no ha sido guardado"), kStatementTitle, ui::Icon::Error);
    EXPECT_TRUE(f->isVisible());

    f->bguardarClick();
    expectOne(QStringLiteral("Guardado con éxito"), kStatementTitle, ui::Icon::Information);
    EXPECT_FALSE(f->bguardar->isEnabled());
    EXPECT_TRUE(f->bimprimir->isEnabled());
    EXPECT_EQ(
        schoolRows(QStringLiteral(
                       "SELECT ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, ec_grado, ec_fecha, "
                       "ec_cargo, diferencia, fecha_aux_recargos, status FROM movimientos_edocuenta ORDER BY idmov"),
                   QStringLiteral("NULL")),
        (QStringList{"1|1|INSCRIPCIÓN|2026-2027|3|2026-09-20|3000.00|3000.00|2026-09-20|0",
                     "1|2|MENSUALIDAD SEPTIEMBRE|2026-2027|3|2026-09-20|500.00|500.00|2026-09-20|0",
                     "1|4|MENSUALIDAD OCTUBRE|2026-2027|3|2026-10-05|1000.00|1000.00|2026-10-05|0"}));
    EXPECT_EQ(schoolRows(QStringLiteral("SELECT cuota_generada FROM historial_insc WHERE matricula_alumno = 1"),
                         QStringLiteral("NULL")),
              QStringList{"1"});
    EXPECT_EQ(schoolRows(QStringLiteral("SELECT modulo, documento, tipo_mov FROM log"), QStringLiteral("NULL")),
              QStringList{"Mov. Edo. Cuenta|1|Guardar"});

    // A second save is refused; the saved statement lets the screen close.
    f->bguardarClick();
    expectOne(QStringLiteral("El estado de cuenta ya ha sido Generado anteriormente"), kStatementTitle,
              ui::Icon::Error);
    EXPECT_EQ(schoolRows(QStringLiteral("SELECT COUNT(*) FROM movimientos_edocuenta"), QStringLiteral("NULL")),
              QStringList{"3"});
    f->bsalirClick();
    EXPECT_TRUE(msgs.messages.empty());
    EXPECT_FALSE(f->isVisible());

    // Loaded again, the student shows the stored ledger.
    openScreen();
    load(QStringLiteral("1"));
    EXPECT_FALSE(f->bguardar->isEnabled());
    EXPECT_EQ(f->g->rows(), 4);
}

TEST_F(AccountStatement, LimpiarLetsUnsavedChargesGo)
{
    openScreen();
    load(QStringLiteral("1"));
    ASSERT_TRUE(f->bguardar->isEnabled());
    f->reject(); // Esc or the window's close box take the same check
    expectOne(QStringLiteral("El Estado de cuenta no ha sido guardado"), kStatementTitle, ui::Icon::Error);
    EXPECT_TRUE(f->isVisible());
    f->Limpiar();
    EXPECT_TRUE(f->tmatricula->text().isEmpty());
    EXPECT_TRUE(f->palumno->text().isEmpty());
    EXPECT_EQ(f->g->rows(), 2);
    EXPECT_TRUE(f->g->cell(2, 1).isEmpty());
    EXPECT_TRUE(f->Pcargo->text().isEmpty());
    EXPECT_TRUE(f->bAlumnos->isEnabled());
    EXPECT_FALSE(f->bReinscripcion->isEnabled());
    f->bsalirClick();
    EXPECT_TRUE(msgs.messages.empty());
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(schoolRows(QStringLiteral("SELECT COUNT(*) FROM movimientos_edocuenta"), QStringLiteral("NULL")),
              QStringList{"0"});
}

TEST_F(AccountStatement, SaveRefusals)
{
    addStudent(2, "Inscripción", "Activo");
    struct Case {
        const char* name;
        const char* typed;
        const char* text;
        const char* title;
    };
    const Case cases[] = {
        {"empty matricula", "", "La matricula del alumno no puede estar vacia", "Estado de Cuenta"},
        {"no such student", "999", "La matricula del alumno no existe", "Estado de Cuenta"},
        // The charges shown are student 1's: typing another matricula without
        // loading it must not save them for that student.
        {"another student typed", "2", "No hay datos que guardar", "Estado de Cuenta"},
    };
    openScreen();
    for (const Case& c : cases) {
        f->Limpiar();
        load(QStringLiteral("1"));
        ASSERT_TRUE(msgs.messages.empty()) << c.name;
        f->tmatricula->setText(QLatin1String(c.typed));
        f->bguardarClick();
        expectOne(QString::fromUtf8(c.text), QString::fromUtf8(c.title), ui::Icon::Error, c.name);
        EXPECT_TRUE(f->bguardar->isEnabled()) << c.name;
    }
    // Without the right to create nothing is written.
    TestServer::instance().sql(QStringLiteral("UPDATE permisos_catalogos SET nuevo = '0'"), QStringLiteral("kvr"));
    f->Limpiar();
    load(QStringLiteral("1"));
    f->bguardarClick();
    expectOne(QStringLiteral("No tiene permiso para dar de alta"), QStringLiteral("Aviso"), ui::Icon::Error);
    EXPECT_EQ(schoolRows(QStringLiteral("SELECT COUNT(*) FROM movimientos_edocuenta"), QStringLiteral("NULL")),
              QStringList{"0"});
}

TEST_F(AccountStatement, GenerationRefusals)
{
    struct Case {
        const char* name;
        const char* kind;
        const char* status;
        const char* history;
        const char* extra;
        const char* text;
    };
    const char* dropped = "El Alumno es BAJA ó PREINSCRIPCIÓN no es posible generar Estado de cuenta";
    const char* withoutHistory = "El Alumno no ha sido actualizado y no cuenta con historial de inscripción";
    const Case cases[] = {
        {"dropped", "Inscripción", "Baja", "2026-09-20", "", dropped},
        {"pre-enrolled", "Preinscripción", "Activo", "2026-09-20", "", dropped},
        {"dropped without history", "Inscripción", "Baja", nullptr, "", dropped},
        {"no history", "Inscripción", "Activo", nullptr, "", withoutHistory},
        {"history already generated", "Inscripción", "Activo", "2026-09-20",
         "UPDATE historial_insc SET cuota_generada = '1';", withoutHistory},
        {"no plan for the level", "Inscripción", "Activo", "2026-09-20", "DELETE FROM relacion_nivel_cuotas_concepto;",
         "No es posible generar Estado de cuenta, no hay registros que cobrar"},
    };
    openScreen();
    for (const Case& c : cases) {
        schoolSql(QStringLiteral("DELETE FROM alumnos; DELETE FROM historial_insc;"), Names::Utf8mb4);
        addStudent(1, c.kind, c.status, c.history);
        schoolSql(QLatin1String(c.extra), Names::Utf8mb4);
        f->Limpiar();
        load(QStringLiteral("1"));
        expectOne(QString::fromUtf8(c.text), kStatementTitle, ui::Icon::Error, c.name);
        EXPECT_EQ(f->palumno->text(), "LOPEZ DIAZ ANA") << c.name;
        EXPECT_TRUE(f->g->cell(2, 1).isEmpty()) << c.name;
        // Nothing generated: the screen closes.
        f->bsalirClick();
        EXPECT_TRUE(msgs.messages.empty()) << c.name;
        openScreen();
    }
}

TEST_F(AccountStatement, UnknownMatriculaClearsWithoutMessage)
{
    openScreen();
    load(QStringLiteral("1"));
    ASSERT_EQ(f->g->rows(), 4);
    load(QStringLiteral("999"));
    EXPECT_TRUE(msgs.messages.empty()) << msgs.texts().join(" / ").toStdString();
    EXPECT_TRUE(f->palumno->text().isEmpty());
    EXPECT_TRUE(f->pgrado->text().isEmpty());
    EXPECT_EQ(f->g->rows(), 2);
    EXPECT_TRUE(f->g->cell(2, 1).isEmpty());
    EXPECT_TRUE(f->Pcargo->text().isEmpty());
    // The cafeteria page's matricula edit loads the same way.
    load(QStringLiteral("1"), f->tmatricula2);
    EXPECT_EQ(f->palumno->text(), "LOPEZ DIAZ ANA");
    EXPECT_EQ(f->tmatricula->text(), "1");
}

TEST_F(AccountStatement, SearchLoadsTheChosenStudentOnly)
{
    openScreen();
    {
        ModalScript modal;
        modal.on(QStringLiteral("f_busqueda_alumnos"), [](QDialog&) {
            f_busqueda_alumnos->grid_alumnos->setRow(1); // a row current, then left without a choice
            f_busqueda_alumnos->bsalirClick();
            return int(QDialog::Rejected);
        });
        f->bbuscar_alumnoClick();
    }
    EXPECT_TRUE(f->palumno->text().isEmpty());
    EXPECT_TRUE(f->matricula_alumno.isEmpty());
    {
        ModalScript modal;
        modal.on(QStringLiteral("f_busqueda_alumnos"), [](QDialog&) {
            ui::Grid* grid = f_busqueda_alumnos->grid_alumnos;
            for (int r = 1; r < grid->rows(); ++r)
                if (grid->cell(Tf_busqueda_alumnos::kEnrolmentColumn, r) == QLatin1String("1")) grid->setRow(r);
            f_busqueda_alumnos->grid_alumnosDblClick();
            return int(QDialog::Accepted);
        });
        f->bbuscar_alumno2->click();
    }
    EXPECT_EQ(f->palumno->text(), "LOPEZ DIAZ ANA");
    EXPECT_EQ(f->tmatricula->text(), "1");
    EXPECT_EQ(f->g->cell(2, 1), QStringLiteral("INSCRIPCIÓN"));
}

// ---- Opened by the student screen ----

TEST_F(AccountStatement, StudentScreenRequestShowsTheChosenCycle)
{
    // The 2027-2028 fees are stored; 2026-2027 has none.
    schoolSql(ledgerRow(1, "1", "INSCRIPCIÓN", "2027-2028", "2027-08-15", "3200", "0"), Names::Utf8mb4);
    struct Case {
        const char* name;
        const char* reenrolment;
        const char* cycle;
        bool stored;
    };
    const Case cases[] = {
        {"re-enrolment cycle chosen", "2027-2028", "2027-2028", true},
        {"no re-enrolment cycle", "Selecciona un ciclo", "2026-2027", false},
    };
    for (const Case& c : cases) {
        {
            const QSignalBlocker b1(f_alumnos->tmatricula), b2(f_alumnos->Combociclo_reinscripcion),
                b3(f_alumnos->Combociclo_escolar);
            f_alumnos->tmatricula->setText(QStringLiteral("1"));
            f_alumnos->Combociclo_reinscripcion->clear();
            f_alumnos->Combociclo_reinscripcion->addItems(
                {QStringLiteral("Selecciona un ciclo"), QStringLiteral("2027-2028")});
            f_alumnos->Combociclo_reinscripcion->setCurrentText(QLatin1String(c.reenrolment));
            f_alumnos->Combociclo_escolar->clear();
            f_alumnos->Combociclo_escolar->addItems({QStringLiteral("2026-2027")});
        }
        ModalScript modal;
        QStringList seen;
        bool studentsOn = true, saveOn = false;
        modal.on(QStringLiteral("f_movimientos_estado_de_cuenta"), [&](QDialog&) {
            seen << f->Combociclo_escolar->currentText() << f->combociclo_escolar2->currentText()
                 << f->tmatricula->text() << f->g->cell(2, 1);
            studentsOn = f->bAlumnos->isEnabled();
            saveOn = f->bguardar->isEnabled();
            return int(QDialog::Accepted);
        });
        f_alumnos->modulo = QStringLiteral("genera_edo_cuenta");
        ui::showModal(*f);
        f_alumnos->modulo.clear();
        EXPECT_EQ(seen, (QStringList{QLatin1String(c.cycle), QLatin1String(c.cycle), "1", "INSCRIPCIÓN"})) << c.name;
        EXPECT_FALSE(studentsOn) << c.name;
        EXPECT_EQ(saveOn, !c.stored) << c.name;
        EXPECT_TRUE(msgs.messages.empty()) << c.name << ": " << msgs.texts().join(" / ").toStdString();
        f->Limpiar();
    }
    // From the menu "Alumnos" is enabled again.
    openScreen();
    EXPECT_TRUE(f->bAlumnos->isEnabled());
}

// ---- Printed statement ----

TEST_F(AccountStatement, PrintsTheStatementOfTheScreenCycle)
{
    schoolSql(ledgerRow(1, "1", "INSCRIPCIÓN", "2026-2027", "2026-08-20", "3000", "0")
                  + ledgerRow(1, "EFECTIVO", "PAGO INSCRIPCIÓN", "2026-2027", "2026-08-21", "0", "1234.5", 15)
                  + ledgerRow(1, "2", "MENSUALIDAD SEPTIEMBRE", "2026-2027", "2026-09-05", "1000", "0")
                  + ledgerRow(1, "4", "MENSUALIDAD OCTUBRE", "2026-2027", "2026-10-05", "1000", "0", 0, 1, "C")
                  + ledgerRow(1, "0", "RECARGO MENSUALIDAD SEPTIEMBRE", "2026-2027", "0001-01-01", "50", "0", 0, 1, "",
                              "2026-09-30")
                  + ledgerRow(1, "1", "INSCRIPCIÓN", "2025-2026", "2025-08-01", "2800", "0"),
              Names::Utf8mb4);
    PreviewCapture previews;
    openScreen();
    load(QStringLiteral("1"));
    ASSERT_TRUE(f->bimprimir->isEnabled());
    f->bimprimirClick();
    ASSERT_TRUE(msgs.messages.empty()) << msgs.texts().join(" / ").toStdString();
    ASSERT_EQ(previews.docs.size(), 1u);
    EXPECT_EQ(previews.zooms[0], report::Zoom::pageWidth());
    const report::Document& d = previews.docs[0];
    ASSERT_EQ(d.pageCount(), 1);
    const report::Page& p = d.page(0);
    EXPECT_EQ(p.texts("groupName"), QStringList{"COLEGIO PRUEBA"});
    EXPECT_EQ(p.texts("title"), QStringList{"Estado de Cuenta"});
    EXPECT_EQ(p.texts("cycle"), QStringList{"CICLO ESCOLAR 2026-2027"});
    EXPECT_EQ(p.texts("date"), QStringList{platform::shortDate(QDate::currentDate())});
    EXPECT_EQ(p.texts("lNombre") + p.texts("nombre"), (QStringList{"Nombre", "LOPEZ DIAZ ANA"}));
    EXPECT_EQ(p.texts("lMatricula") + p.texts("matricula"), (QStringList{"Matricula", "1"}));
    EXPECT_EQ(p.texts("lNivel") + p.texts("nivel"), (QStringList{"Nivel", "PRIMERO \"A\" DE PRIMARIA"}));
    QStringList headings;
    for (const char* c : {"ec_idconcepto", "ec_concepto", "ec_fecha", "ec_cargo", "ec_abono", "saldo", "num_recibo"})
        headings += p.texts(QStringLiteral("h_") + QLatin1String(c));
    EXPECT_EQ(headings, (QStringList{"Referencia", "Concepto", "Fecha de Pago", "Cargo", "Abono", "Saldo", "Recibo"}));
    // By ec_fecha: the surcharge dated 30 September comes after the September fee;
    // the cancelled row and the other cycle's row are not printed.
    EXPECT_EQ(p.texts("ec_concepto"), (QStringList{"INSCRIPCIÓN", "PAGO INSCRIPCIÓN", "MENSUALIDAD SEPTIEMBRE",
                                                   "RECARGO MENSUALIDAD SEPTIEMBRE"}));
    EXPECT_EQ(p.texts("ec_idconcepto"), (QStringList{"1", "EFECTIVO", "2", "0"}));
    EXPECT_EQ(p.texts("ec_fecha"), (QStringList{fc(2026, 8, 20), fc(2026, 8, 21), fc(2026, 9, 5), fc(2026, 9, 30)}));
    EXPECT_EQ(p.texts("ec_cargo"), (QStringList{"3,000.00", "0.00", "1,000.00", "50.00"}));
    EXPECT_EQ(p.texts("ec_abono"), (QStringList{"0.00", "1,234.50", "0.00", "0.00"}));
    EXPECT_EQ(p.texts("saldo"), (QStringList{"3,000.00", "1,765.50", "2,765.50", "2,815.50"}));
    EXPECT_EQ(p.texts("num_recibo"), (QStringList{"", "15", "", ""}));
    EXPECT_EQ(p.texts("lTotales") + p.texts("totalCargo") + p.texts("totalAbono") + p.texts("totalSaldo"),
              (QStringList{"TOTALES:", "4,050.00", "1,234.50", "2,815.50"}));
    EXPECT_EQ(p.texts("page"), QStringList{"Página: 1"});
    EXPECT_EQ(f->totalcargo.plain(), "4050.00");
    EXPECT_EQ(f->totalabono.plain(), "1234.50");
    EXPECT_EQ(f->totalsaldo.plain(), "2815.50");

    // The totals start again at each printing.
    f->bimprimirClick();
    ASSERT_EQ(previews.docs.size(), 2u);
    EXPECT_EQ(f->totalcargo.plain(), "4050.00");
}

TEST_F(AccountStatement, PrintWithoutRowsOfTheCycle)
{
    // Only a row of another cycle and a cancelled one.
    schoolSql(ledgerRow(1, "1", "INSCRIPCIÓN", "2025-2026", "2025-08-01", "2800", "0")
                  + ledgerRow(1, "2", "MENSUALIDAD SEPTIEMBRE", "2026-2027", "2026-09-05", "1000", "0", 0, 1, "C"),
              Names::Utf8mb4);
    PreviewCapture previews;
    openScreen();
    f->matricula_alumno = QStringLiteral("1");
    f->bimprimirClick();
    expectOne(QStringLiteral("No existen datos para imprimir."), QStringLiteral("Atención"), ui::Icon::Error);
    EXPECT_TRUE(previews.docs.empty());
    // Nobody loaded at all.
    f->Limpiar();
    f->bimprimirClick();
    expectOne(QStringLiteral("No existen datos para imprimir."), QStringLiteral("Atención"), ui::Icon::Error);
    EXPECT_TRUE(previews.docs.empty());
}

TEST(AccountStatementLayout, TitleOnTheFirstPageOnlyAndPageNumbers)
{
    auto rows = std::make_shared<report::Table>(
        QStringList{"idmov", "ec_idconcepto", "ec_concepto", "ec_fecha", "ec_cargo", "ec_abono", "num_recibo"});
    for (int i = 1; i <= 120; ++i)
        rows->add({QString::number(i), QStringLiteral("2"), QStringLiteral("CARGO %1").arg(i),
                   QStringLiteral("2026-09-05"), QStringLiteral("10.00"), QStringLiteral("0.00"), std::nullopt});
    Tf_movimientos_estado_de_cuenta::StatementHeader e{QStringLiteral("LOPEZ DIAZ ANA"), QStringLiteral("1"),
                                                       QStringLiteral("PRIMERO \"A\" DE PRIMARIA"),
                                                       QStringLiteral("2026-2027")};
    platform::Money charge, payment, balance;
    const report::Document d =
        report::layOut(Tf_movimientos_estado_de_cuenta::statementLayout(e, rows, &charge, &payment, &balance));
    ASSERT_GE(d.pageCount(), 2);
    EXPECT_EQ(d.page(0).texts("nombre"), QStringList{"LOPEZ DIAZ ANA"});
    EXPECT_TRUE(d.page(1).texts("nombre").isEmpty());
    EXPECT_EQ(d.page(1).texts("title"), QStringList{"Estado de Cuenta"});
    EXPECT_EQ(d.page(1).texts("page"), QStringList{"Página: 2"});
    EXPECT_EQ(d.texts("ec_concepto").size(), 120);
    EXPECT_EQ(d.texts("saldo").last(), "1,200.00");
    EXPECT_EQ(d.page(d.pageCount() - 1).texts("totalSaldo"), QStringList{"1,200.00"});
    EXPECT_EQ(charge.plain(), "1200.00");
    EXPECT_EQ(balance.plain(), "1200.00");
}

// ---- A long ledger ----

// The generated ledger of student 1: about 1,200 rows over two cycles, five
// to a due date (ties go to the insertion order across page ends), a few
// without a due date (first in the order), some cancelled, and a 2026-2027
// fee row so that the stored view is what loading shows.
QString longStatementLedger()
{
    return ledgerRow(1, "1", "INSCRIPCIÓN", "2026-2027", "2026-08-20", "3000", "0")
           + QStringLiteral(
               "INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, "
               "ec_grado, ec_fecha, fecha_aux_recargos, ec_cargo, ec_abono, aplicado, diferencia, num_recibo, cuota, "
               "status) SELECT 1, seq % 7, CONCAT('MOV ', seq), IF(seq % 2, '2026-2027', '2025-2026'), 3, "
               "DATE '2025-08-01' + INTERVAL (seq DIV 5) DAY, IF(seq % 97 = 0, NULL, DATE '2025-08-01' + "
               "INTERVAL (seq DIV 5) DAY), IF(seq % 3, seq % 500 + 0.25, 0), IF(seq % 3, 0, seq % 300 + 0.5), "
               "seq % 4, 0, IF(seq % 3, NULL, seq), 1, IF(seq % 11 = 0, 'C', '0') FROM seq_1_to_1200;");
}

// The whole view computed at once, its balance by a window over every row:
// description | charge | payment | balance | receipt.
QStringList wholeStatementView()
{
    db::Query q(dm->q1.connection());
    q.sql(QStringLiteral("SELECT ec_concepto, ec_cargo, ec_abono, SUM(ec_cargo - ec_abono) OVER (ORDER BY "
                         "fecha_aux_recargos, idmov) AS saldo, num_recibo FROM movimientos_edocuenta "
                         "WHERE ec_matricula = 1 AND status <> 'C' ORDER BY fecha_aux_recargos, idmov"))
        .open();
    QStringList out;
    for (; !q.eof(); q.next())
        out << QStringList{q.field("ec_concepto").str(), q.field("ec_cargo").money().format(),
                           q.field("ec_abono").money().format(), q.field("saldo").money().format(),
                           q.field("num_recibo").str()}
                   .join(QLatin1Char('|'));
    q.close();
    return out;
}

// A long ledger comes a page at a time, each page going on from the balance
// the one before ended with; pages scrolled far out lose their cells and,
// fetched again out of order, start from the balance of every row before them
// as the ledger is then. Totals and the print cover every row; a new movement
// shows on the next load.
TEST_F(AccountStatement, ALongLedgerComesByPagesWithTheBalanceOfTheWholeList)
{
    schoolSql(longStatementLedger(), Names::Utf8mb4);
    const QStringList whole = wholeStatementView();
    ASSERT_GT(whole.size(), 1000);
    ui::Grid& g = *f->g;
    const auto row = [this](int r) {
        return QStringList{f->g->cell(2, r), f->g->cell(4, r), f->g->cell(5, r), f->g->cell(6, r), f->g->cell(8, r)}
            .join(QLatin1Char('|'));
    };
    const auto scrollToEnd = [&g] {
        for (int i = 0; i < 200 && ui::GridPages::of(g); ++i) {
            g.scrollToBottom();
            QCoreApplication::processEvents();
        }
    };

    // Through the screen: the first screen of rows, the totals of all of them.
    openScreen();
    load(QStringLiteral("1"));
    ASSERT_TRUE(msgs.messages.empty()) << msgs.texts().join(" / ").toStdString();
    ASSERT_NE(ui::GridPages::of(g), nullptr);
    EXPECT_LT(g.rows() - 1, whole.size());
    EXPECT_EQ(row(1), whole[0]);
    const QString sums =
        queryRows(dm->q1.connection(),
                  QStringLiteral("SELECT SUM(ec_cargo), SUM(ec_abono), SUM(ec_cargo) - SUM(ec_abono) FROM "
                                 "movimientos_edocuenta WHERE ec_matricula = 1 AND status <> 'C'"))
            .value(0);
    const QStringList s = sums.split(QLatin1Char('|'));
    EXPECT_EQ(totals(), (QStringList{platform::Money::parseOr0(s[0]).format(), platform::Money::parseOr0(s[1]).format(),
                                     platform::Money::parseOr0(s[2]).format()}));
    EXPECT_EQ(f->Psaldo->text(), whole.last().section(QLatin1Char('|'), 3, 3));

    // Small pages: every boundary carries its balance on.
    ASSERT_GE(billing::openStatement(g, dm->q1.connection(), 1, 40), 40);
    g.setRow(3);
    scrollToEnd();
    ASSERT_EQ(g.rows() - 1, whole.size());
    for (int r = g.rows() - 1; r > g.rows() - 1 - 40 * 6; --r) ASSERT_EQ(row(r), whole[r - 1]) << r;
    EXPECT_EQ(row(3), whole[2]) << "the current row keeps its cells";
    EXPECT_EQ(g.cell(2, 200), "") << "a page scrolled far out holds no cells";

    // Fetched again out of order, a page starts from the rows before it.
    g.scrollTo(g.model()->index(41 - 1, 1), QAbstractItemView::PositionAtTop); // column 0 is hidden
    QCoreApplication::processEvents();
    for (int r = 41; r <= 80; ++r) ASSERT_EQ(row(r), whole[r - 1]) << r;

    // A charge written meanwhile before every dated row (the first page, held
    // for the current row): the page fetched again shows other balances, so the
    // pages held come again too and the list is in line, the new row included.
    schoolSql(ledgerRow(1, "9", "CARGO NUEVO", "2026-2027", "2000-01-01", "1000", "0"), Names::Utf8mb4);
    const QStringList now = wholeStatementView();
    ASSERT_EQ(now.size(), whole.size() + 1);
    g.scrollTo(g.model()->index(401 - 1, 1), QAbstractItemView::PositionAtTop);
    QCoreApplication::processEvents();
    ASSERT_EQ(g.rows() - 1, now.size());
    for (int r = 401; r <= 440; ++r) ASSERT_EQ(row(r), now[r - 1]) << r;

    // Loaded again: the new row in its place, the totals and the walk over every row.
    load(QStringLiteral("1"));
    EXPECT_EQ(f->Pcargo->text(), (platform::Money::parseOr0(s[0]) + platform::Money::fromUnits(1000)).format());
    EXPECT_EQ(f->Psaldo->text(), now.last().section(QLatin1Char('|'), 3, 3));
    ui::GridPages* feed = ui::GridPages::keyed(g);
    ASSERT_NE(feed, nullptr);
    QStringList walked;
    feed->walk([&walked](int, const ui::FetchedRow& r) {
        walked << QStringList{r.cells[2], r.cells[4], r.cells[5], r.cells[6], r.cells[8]}.join(QLatin1Char('|'));
    });
    EXPECT_EQ(walked, now);

    // The print: every row of the cycle, its running balance over them all.
    PreviewCapture previews;
    f->bimprimirClick();
    ASSERT_EQ(previews.docs.size(), 1u);
    const report::Document& d = previews.docs[0];
    const QString printed =
        queryRows(dm->q1.connection(),
                  QStringLiteral("SELECT COUNT(*), SUM(ec_cargo) - SUM(ec_abono) FROM movimientos_edocuenta "
                                 "WHERE ec_matricula = 1 AND ec_ciclo_escolar = '2026-2027' AND status <> 'C'"))
            .value(0);
    EXPECT_GT(d.pageCount(), 5);
    EXPECT_EQ(d.texts("saldo").size(), printed.section(QLatin1Char('|'), 0, 0).toInt());
    EXPECT_EQ(d.texts("saldo").last(), platform::Money::parseOr0(printed.section(QLatin1Char('|'), 1, 1)).format());
    EXPECT_EQ(d.page(d.pageCount() - 1).texts("totalSaldo"), QStringList{d.texts("saldo").last()});
}

// The view's order keys as the ledger now is: idmov and due-order date of each row.
std::vector<std::pair<qint64, QString>> statementCodes()
{
    std::vector<std::pair<qint64, QString>> out;
    for (const QString& r :
         queryRows(dm->q1.connection(), QStringLiteral("SELECT idmov, DATE_FORMAT(fecha_aux_recargos, '%Y-%m-%d') FROM "
                                                       "movimientos_edocuenta WHERE ec_matricula = 1 AND status <> 'C' "
                                                       "ORDER BY fecha_aux_recargos, idmov")))
        out.emplace_back(r.section(QLatin1Char('|'), 0, 0).toLongLong(), r.section(QLatin1Char('|'), 1, 1));
    return out;
}

// Another workstation changes the ledger while the list is open, scrolled to
// its end with the current row on the first page. Scrolled back, the page
// fetched again brings the change: the rows in view are a run of the ledger as
// it now is and the totals panel shows its totals at once. Scrolled through,
// the list is every row and balance of one statement over the ledger, none
// lost, shown twice or blank, its last balance the totals panel's, and no
// more pages held than the window and the current row's.
TEST_F(AccountStatement, ALedgerChangedWhileTheListIsOpenIsShownAsItNowIs)
{
    // The change, made to the row at `row` of the list as loaded: %1 its idmov, %2 its due date.
    const QString insert = QStringLiteral(
        "INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, ec_grado, "
        "ec_fecha, fecha_aux_recargos, ec_cargo, ec_abono, aplicado, diferencia, num_recibo, cuota, status) VALUES "
        "(1, '9', 'CARGO NUEVO', '2026-2027', 3, '%2', '%2', 1000, 0, 0, 1000, NULL, 1, '0')");
    const QString cancel = QStringLiteral("UPDATE movimientos_edocuenta SET status = 'C' WHERE idmov = %1");
    const QString remove = QStringLiteral("DELETE FROM movimientos_edocuenta WHERE idmov = %1");
    const QString reload =
        QStringLiteral("UPDATE movimientos_edocuenta SET ec_cargo = ec_cargo + 1000 WHERE idmov = %1");
    struct Case {
        const char* name;
        int perPage; // 0: one whose fifth page starts on a new due date
        int row;     // -1: the last row of the fourth page
        QString change;
        int round; // the grid row scrolled back to; -1: a few rows before the fifth page
    };
    const Case cases[] = {
        // After the last row of its due date, it lands inside the fourth page.
        {"a charge inserted inside a released page", 40, 140, insert, 121},
        // After the fourth page's last row, first of its due date: the first row of the fifth.
        {"a charge inserted on a page boundary", 0, -1, insert, -1},
        {"a row cancelled inside a released page", 40, 140, cancel, 121},
        {"the row that ends a released page deleted", 40, 159, remove, 150},
        {"a charge raised: every balance after it", 40, 130, reload, 121},
        {"a charge inserted pages above the one fetched again", 40, 50, insert, 401},
    };
    db::Connection other(QStringLiteral("otra"), db::OnLostConnection::Report);
    other.setParams(schoolParams());
    ui::Grid& g = *f->g;
    const auto row = [&g](int r) {
        return QStringList{g.cell(2, r), g.cell(4, r), g.cell(5, r), g.cell(6, r), g.cell(8, r)}.join(QLatin1Char('|'));
    };
    const auto sums = [] {
        const QStringList s =
            queryRows(dm->q1.connection(),
                      QStringLiteral("SELECT SUM(ec_cargo), SUM(ec_abono), SUM(ec_cargo) - SUM(ec_abono) "
                                     "FROM movimientos_edocuenta WHERE ec_matricula = 1 AND status <> 'C'"))
                .value(0)
                .split(QLatin1Char('|'));
        return QStringList{platform::Money::parseOr0(s.value(0)).format(),
                           platform::Money::parseOr0(s.value(1)).format(),
                           platform::Money::parseOr0(s.value(2)).format()};
    };
    // Every row of the list, each read with its page in view, from the top down
    // (again from the top if rows above moved meanwhile).
    const auto walk = [&] { return testsupport::walkPagedGrid(g, 2, 1, row); };
    openScreen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        schoolSql(QStringLiteral("DELETE FROM movimientos_edocuenta;") + longStatementLedger(), Names::Utf8mb4);
        const auto codes = statementCodes();
        int perPage = c.perPage;
        for (int p = 25; !perPage && p < 60; ++p)
            if (codes[size_t(4 * p - 1)].second != codes[size_t(4 * p)].second) perPage = p;
        ASSERT_GT(perPage, 0);
        const int target = c.row >= 0 ? c.row : 4 * perPage - 1;
        const int round = c.round > 0 ? c.round : 4 * perPage - 5;
        f->movementsPerPage = perPage;
        load(QStringLiteral("1"));
        g.setRow(3);
        for (int i = 0; i < 200 && ui::GridPages::of(g); ++i) {
            g.scrollToBottom();
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(g.rows() - 1, int(codes.size()));
        ASSERT_EQ(g.cell(2, round), "") << "the page scrolled back to was let go";

        db::Query q(other);
        q.sql(QString(c.change)
                  .replace(QLatin1String("%1"), QString::number(codes[size_t(target)].first))
                  .replace(QLatin1String("%2"), codes[size_t(target)].second))
            .exec();
        const QStringList now = wholeStatementView();
        ASSERT_NE(now.size(), 0);

        g.scrollTo(g.model()->index(round - 1, 1), QAbstractItemView::PositionAtTop);
        QCoreApplication::processEvents();
        const int above = g.rowAt(0) + g.fixedRows();
        int below = g.rowAt(g.viewport()->height() - 1) + g.fixedRows();
        if (below < g.fixedRows()) below = g.rows() - 1;
        ASSERT_GT(below, above);
        const qsizetype en = now.indexOf(row(above));
        ASSERT_GE(en, 0) << row(above).toStdString();
        for (int r = above; r <= below; ++r) ASSERT_EQ(row(r), now.value(en + r - above)) << r;
        EXPECT_EQ(totals(), sums()) << "the totals as the ledger now is";

        const QStringList walkedRows = walk();
        ASSERT_EQ(walkedRows.size(), now.size());
        for (qsizetype i = 0; i < now.size(); ++i) ASSERT_EQ(walkedRows[i], now[i]) << "row " << i + 1;
        EXPECT_EQ(ui::GridPages::of(g), nullptr);
        EXPECT_EQ(g.cell(6, g.rows() - 1), f->Psaldo->text()) << "the last balance is the totals panel's";
        EXPECT_EQ(totals(), sums());
        ASSERT_NE(ui::GridPages::keyed(g), nullptr);
        EXPECT_LE(ui::GridPages::keyed(g)->heldPages(), ui::GridPages::kWindow + 1);
    }
}

} // namespace
