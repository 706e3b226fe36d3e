// "Actualizar" of the student form: status rules and enrolment events,
// scholarship re-pricing, grade changes in the ledger, family figures and the
// hand-off to the statement screen, all or nothing.
#include "billing/frm_movimientos_estado_de_cuenta.h"
#include "billing/receipts.h"
#include "platform/db/error.h"
#include "students/alumnos_fixture.h"
#include "students/documents.h"
#include "students/families.h"
#include "students/frm_alumnos.h"
#include "students/student_insert.h"
#include "students/student_update.h"
#include "support/concurrent_pairs.h"
#include "support/forced_deadlock.h"
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <memory>
#include <thread>

using namespace testsupport;
using namespace studenttest;

namespace {

// The name by which the modal script recognises the statement dialog.
const char* const kStatement = "f_movimientos_estado_de_cuenta";

// Fixture for changes to a stored student. SetUp writes two families, three students and a ledger,
// then loads student 57 into the form; a test changes controls, presses "Actualizar" and reads the
// tables back. The statement screen is a modal dialog, so it is answered by a script that records
// what it was given.
class StudentUpdate : public StudentSave {
protected:
    // The six ledger rows each stand for one kind: an enrolment fee, a month with 500 of 2000
    // applied and so 1500 owed, an untouched month, the same month with status "C", a surcharge
    // with grade 0, and a payment with no charge. The expected texts in the tests depend on these
    // numbers.
    void SetUp() override
    {
        StudentSave::SetUp();
        // 57 and 58 are children of family 3; 59, in "Reactivar", of family 4.
        sql(QStringLiteral(
            "UPDATE datos_padres SET hermanos = '2', estatus = 'Activo' WHERE id = 3;"
            "INSERT INTO alumnos (matricula, apellidop, apellidom, nombres, sexo, ciudad_nacimiento, fecha_nacimiento,"
            " curp, id_nivel, id_grado, id_grupo, ciclo_escolar, ciclo_reinsc, tipo_insc, status, aut_beca_sep,"
            " id_papa, fecha_inscripcion, fecha_reinscripcion, referencia) VALUES"
            " (57, 'GARCIA', 'LOPEZ', 'ANA', 'Femenino', 'SONORA', '2015-03-05', 'GALA150305MSRRPNA1', 2, 2, 2,"
            "  '2026-2027', '', 'Inscripción', 'Activo', 'NO', 3, '2026-08-01', '2026-08-01', 'TST57X'),"
            " (58, 'GARCIA', 'LOPEZ', 'LEO', 'Masculino', 'SONORA', '2016-01-01', 'GALE160101HSRRPNA1', 2, 2, 2,"
            "  '2026-2027', '', 'Inscripción', 'Activo', 'NO', 3, '2026-08-01', '2026-08-01', 'TST58X'),"
            " (59, 'RUIZ', 'DIAZ', 'EVA', 'Femenino', 'SONORA', '2016-01-01', 'RUDE160101MSRRPNA1', 2, 2, 2,"
            "  '2026-2027', '', 'Inscripción', 'Reactivar', 'NO', 4, '2026-08-01', '2026-08-01', 'TST59X');"
            "INSERT INTO historial_insc (matricula_alumno, status, fecha, id_usuario, ciclo_escolar) VALUES"
            " (57, 'Activo', '2026-08-01', 1, '2026-2027');"
            "INSERT INTO movimientos_edocuenta (idmov, ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar,"
            " ec_grado, fecha_aux_recargos, ec_cargo, ec_abono, aplicado, diferencia, status) VALUES"
            " (1, 57, '1', 'INSCRIPCION', '2026-2027', 2, '2026-08-01', 3000, 0, 0, 3000, '0'),"
            " (2, 57, '2', 'MENSUALIDAD SEPTIEMBRE', '2026-2027', 2, '2026-09-05', 2000, 0, 500, 1500, '0'),"
            " (3, 57, '3', 'MENSUALIDAD OCTUBRE', '2026-2027', 2, '2026-10-05', 2000, 0, 0, 2000, '0'),"
            " (4, 57, '3', 'MENSUALIDAD OCTUBRE', '2026-2027', 2, '2026-10-05', 2000, 0, 0, 2000, 'C'),"
            " (5, 57, '0', 'RECARGO MENSUALIDAD SEPTIEMBRE', '2026-2027', 0, '0001-01-01', 100, 0, 0, 100, ''),"
            " (6, 57, 'EFECTIVO', 'ABONO MENSUALIDAD SEPTIEMBRE', '2026-2027', 2, '2026-09-01', 0, 500, 0, 0, '0')"));
        // Last, because the form has to show the rows written just above.
        load();
    }
    static void load()
    {
        // The number goes into the form's own field as well as into the query; a test that moves
        // to another student has to set both in the same way.
        f_alumnos->matricula_alumno = QStringLiteral("57");
        f_alumnos->consulta_alumno(QStringLiteral("57"));
    }
    // Everything a refused or failed update must leave untouched.
    static QString fingerprint()
    {
        // An update changes rows in place, so values are compared here and not just counts.
        // CONCAT_WS skips NULL columns, whereas plain CONCAT would turn the whole row into NULL
        // and GROUP_CONCAT would then leave it out.
        return QStringList{
            schoolValue(
                "SELECT GROUP_CONCAT(CONCAT_WS(',', matricula, curp, id_grado, id_grupo, ciclo_escolar, ciclo_reinsc,"
                " tipo_insc, status, aut_beca_sep, descuento_beca_sep, id_papa, comedor, sorteo, ahorro_por_transferencia)"
                " ORDER BY matricula) FROM alumnos"),
            schoolValue("SELECT COUNT(*) FROM historial_insc"),
            schoolValue("SELECT GROUP_CONCAT(CONCAT_WS(':', idmov, ec_cargo, diferencia, ec_grado) ORDER BY idmov) "
                        "FROM movimientos_edocuenta"),
            schoolValue(
                "SELECT GROUP_CONCAT(CONCAT_WS(':', id, hermanos, estatus, pass_fweb) ORDER BY id) FROM datos_padres"),
            schoolValue("SELECT COUNT(*) FROM documentos_alumnos"),
            schoolValue("SELECT COUNT(*) FROM log")}
            .join(QLatin1Char('/'));
    }
    static QString charges()
    {
        // Rows come out as idmov:ec_cargo:diferencia, for example "2:2000.00:1500.00". The
        // payment, row 6, has no charge and is left out.
        return schoolValue("SELECT GROUP_CONCAT(CONCAT_WS(':', idmov, ec_cargo, diferencia) ORDER BY idmov) "
                           "FROM movimientos_edocuenta WHERE ec_cargo <> 0");
    }
    static QString ledgerGrades()
    {
        // One grade per ledger row in idmov order, "2,2,2,2,0,2" after SetUp; the 0 is the
        // surcharge.
        return schoolValue("SELECT GROUP_CONCAT(ec_grado ORDER BY idmov) FROM movimientos_edocuenta");
    }
    // Picks the cycle, the type and a date. The date differs from the stored 2026-08-01, so a
    // history row tells which of the two it was given.
    static void reenrol(const char* cycle)
    {
        choose(f_alumnos->Combociclo_reinscripcion, QLatin1String(cycle), Qt::MatchExactly);
        choose(f_alumnos->Combotipo_inscripcion, QStringLiteral("Reinscripción"), Qt::MatchExactly);
        f_alumnos->Datereinscripcion->setDate(QDate(2027, 6, 15));
    }
    // What the statement screen found when the student form showed it.
    struct Delivery {
        QString module, enrolment, cycle;
    };
    // The statement screen's next show is recorded in seen.
    void awaitStatement()
    {
        // The values are read while the dialog is being shown, because the form clears its request
        // word as soon as the show is over.
        modals.on(QString::fromLatin1(kStatement), [this](QDialog& d) {
            const QString reinsc = f_alumnos->Combociclo_reinscripcion->currentText();
            // The first entry of the re-enrolment list is a prompt and not a cycle. While it is
            // selected, the cycle handed over is that of the enrolment list: 2026-2027 without a
            // choice, 2027-2028 once that is chosen.
            Delivery e{f_alumnos->modulo, f_alumnos->tmatricula->text(),
                       reinsc == QLatin1String("Selecciona un ciclo") ? f_alumnos->Combociclo_escolar->currentText()
                                                                      : reinsc};
            // Once the statement screen has its controls, they show the same.
            if (auto* m = d.findChild<QLineEdit*>(QStringLiteral("tmatricula"))) {
                EXPECT_EQ(m->text(), e.enrolment);
            }
            if (auto* c = d.findChild<QComboBox*>(QStringLiteral("Combociclo_escolar"))) {
                EXPECT_EQ(c->currentText(), e.cycle);
            }
            seen.push_back(e);
            // Generated charges are left unsaved: "Limpiar" first, so that the screen may close.
            for (QPushButton* b : d.findChildren<QPushButton*>())
                if (b->text() == QLatin1String("Limpiar")) {
                    b->click();
                    break;
                }
            // The dialog is closed and its result handed back, so that the press which opened it
            // can go on.
            d.reject();
            return int(QDialog::Rejected);
        });
    }
    // Also keeps the list of dialogs shown, which tests use to prove that none was opened.
    ModalScript modals;
    // Belongs to the test object, so calling SetUp again does not empty it; a loop over cases has
    // to clear it.
    std::vector<Delivery> seen;
};

// ---- Refusals ----

TEST_F(StudentUpdate, RefusalsNameTheFieldAndChangeNothing)
{
    // The cases hold this pointer across every rebuilding of the fixture, so the form object must
    // stay the same.
    Tf_alumnos* f = f_alumnos;
    struct Case {
        const char* name;
        std::function<void()> prepare;
        const char* content;
        const char* titleText;
        int currentPage;
    };
    // Student 57 loads as a valid record, so each case needs to break just one thing. The tab
    // expected is that of the field at fault, 6 for savings; 3 is where the loop starts and means
    // that the form did not jump.
    const Case cases[] = {
        {"no right to change", [this] { setCatalogueRights("1", "0", "1"); }, "No tiene permiso para hacer cambios",
         "Aviso", 3 /* stays */},
        {"empty CURP", [f] { f->tcurp->clear(); }, "La CURP del alumno no puede estar vacia", "Alumnos", 0},
        {"no group", [f] { f->tgrupo->clear(); }, "El Grupo no puede estar vacio", "Alumnos", 0},
        {"SEP discount over 100",
         [f] {
             choose(f->Combobeca, "SI", Qt::MatchExactly);
             // The first whole number past the allowed 100.
             f->tdescuento_beca->setText("101");
         },
         "El descuento de la beca SEP debe estar entre 0 y 100", "Alumnos", 0},
        {"family that does not exist", [f] { f->tid_padre->setText("99"); }, "El Id del Padre de familia no existe",
         "Alumnos", 1},
        {"CURP of another student", [f] { f->tcurp->setText("GALE160101HSRRPNA1"); }, "La CURP ya fue registrada",
         "Alumnos", 0},
        {"invoice customer that does not exist",
         [f] {
             choose(f->Combofactura, "SI", Qt::MatchExactly);
             f->tcliente_fiscal->setText("77");
         },
         "El Id del Cliente Fiscal no existe", "Alumnos", 2},
        {"savings without a bank", [f] { f->checkahorro->click(); }, "Debe seleccionar banco de ahorrro", "Alumnos", 6},
        {"savings CLABE of 17 digits",
         [f] {
             // click() and not setChecked(), so that the handler of the check box runs as it does
             // for a user.
             f->checkahorro->click();
             f->Comboahorro->setCurrentIndex(0);
             // One digit short of 18. Bank and holder are filled in so that the length is all that
             // can be refused.
             f->tahorroclabe->setText("01234567890123456");
             f->ttitular_cuenta->setText("MARTA");
         },
         "La longitud de la clabe interbancaria del ahorro debe de ser 18 digitos", "Alumnos", 6},
        {"savings without holder",
         [f] {
             f->checkahorro->click();
             f->Comboahorro->setCurrentIndex(0);
             // A full 18 digits, which takes the save past the length check to the missing holder.
             f->tahorroclabe->setText("012345678901234567");
         },
         "El titular de la cuenta de ahorro no puede estar vacio", "Alumnos", 6},
        {"re-enrolment cycle without a fee plan", [] { reenrol("2025-2026"); },
         "Las cuotas del nivel no han sido generadas", "Alumnos", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        f->pagealumnos->setCurrentIndex(3);
        c.prepare();
        // Read after the preparation, so that the comparison covers the press alone.
        const QString before = fingerprint();
        msgs.clear();
        f->bactualizarClick();
        ASSERT_EQ(msgs.messages.size(), 1u) << msgs.texts().join(" | ").toStdString();
        EXPECT_EQ(msgs.messages[0].text, QString::fromUtf8(c.content));
        EXPECT_EQ(msgs.messages[0].title, QString::fromUtf8(c.titleText));
        EXPECT_EQ(f->pagealumnos->currentIndex(), c.currentPage);
        EXPECT_EQ(fingerprint(), before) << "nothing written";
        // A refused update must not go on to the statement screen either.
        EXPECT_TRUE(modals.shown.isEmpty());
    }
    // The invoice refusal leaves the customer field open for typing.
    TearDown();
    SetUp();
    choose(f->Combofactura, "SI", Qt::MatchExactly);
    f->tcliente_fiscal->setText("77");
    // Disabled by hand, so that finding it enabled afterwards can come from nothing but the
    // refusal.
    f->tcliente_fiscal->setEnabled(false);
    f->bactualizarClick();
    EXPECT_TRUE(f->tcliente_fiscal->isEnabled());
}

TEST_F(StudentUpdate, TheStudentsOwnCurpAndAForeignerOfOtherNamesAreAccepted)
{
    // This row carries the CURP that student 57 takes below, under other names. The first press
    // keeps the student's own CURP, which the duplicate check finds in row 57 itself and must
    // accept.
    sql("INSERT INTO alumnos (matricula, apellidop, nombres, curp, id_papa) VALUES (60, 'SMITH', 'JOHN', 'EXTRANJERO', 4)");
    f_alumnos->bactualizarClick();
    EXPECT_TRUE(msgs.last("Alumno Actualizado con Éxito")) << msgs.texts().join(" | ").toStdString();
    load();
    f_alumnos->tcurp->setText("EXTRANJERO");
    f_alumnos->bactualizarClick();
    EXPECT_TRUE(msgs.last("Alumno Actualizado con Éxito")) << msgs.texts().join(" | ").toStdString();
    EXPECT_EQ(studentValue(57, "curp"), "EXTRANJERO");
}

// ---- Status rules and enrolment events ----

TEST_F(StudentUpdate, StatusChangesFollowTheRulesAndAreRecorded)
{
    Tf_alumnos* f = f_alumnos;
    // The saved status, the chosen one and the optional re-enrolment, with either the refusal or
    // the history rows the save must add. The rows read status|date|user|cycle.
    struct Case {
        const char* name;
        const char* saved;
        const char* newStatus;
        const char* reenrolmentCycle; // nullptr: none
        const char* rejection;        // nullptr: accepted
        QStringList newRows;
        const char* kind = nullptr; // nullptr: unchanged
    };
    // "Baja" to "Activo" is refused within the cycle but accepted for 2027-2028, where the student
    // has no history yet. A cycle with history gets a "Reinscripción" row dated from the form.
    // When a drop and a re-enrolment come together, both are written, the drop first. Rows for a
    // status carry the student's 2026-08-01, not the working date.
    const Case cases[] = {
        {"dropped back to active", "Baja", "Activo", nullptr, "El estatus solo puede ser Reactivar", {}},
        {"dropped to reactivated", "Baja", "Reactivar", nullptr, nullptr, {"Reactivar|2026-08-01|20|2026-2027"}},
        {"reactivated to active", "Reactivar", "Activo", nullptr, "El estatus solo puede ser Baja", {}},
        {"reactivated to dropped", "Reactivar", "Baja", nullptr, nullptr, {"Baja|2026-08-01|20|2026-2027"}},
        {"active to dropped", "Activo", "Baja", nullptr, nullptr, {"Baja|2026-08-01|20|2026-2027"}},
        {"unchanged", "Activo", "Activo", nullptr, nullptr, {}},
        {"dropped to active in a cycle without history",
         "Baja",
         "Activo",
         "2027-2028",
         nullptr,
         {"Activo|2026-08-01|20|2027-2028"}},
        {"re-enrolled in a cycle with history",
         "Activo",
         "Activo",
         "2026-2027",
         nullptr,
         {"Reinscripción|2027-06-15|20|2026-2027"},
         "Reinscripción"},
        {"dropped and re-enrolled at once",
         "Activo",
         "Baja",
         nullptr,
         nullptr,
         {"Baja|2026-08-01|20|2026-2027", "Reinscripción|2027-06-15|20|2026-2027"},
         "Reinscripción"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // The starting status is set in the table, since the form would apply the very rules under
        // test. The form still shows the state from SetUp, so it is loaded again.
        sql(QStringLiteral("UPDATE alumnos SET status = '%1' WHERE matricula = 57").arg(QString::fromLatin1(c.saved)));
        load();
        if (c.reenrolmentCycle)
            choose(f->Combociclo_reinscripcion, QLatin1String(c.reenrolmentCycle), Qt::MatchExactly);
        choose(f->ComboEstatus, QString::fromLatin1(c.newStatus), Qt::MatchExactly);
        if (c.kind) {
            choose(f->Combotipo_inscripcion, QString::fromUtf8(c.kind), Qt::MatchExactly);
            f->Datereinscripcion->setDate(QDate(2027, 6, 15));
        }
        // Kept so that the check below covers both things: earlier rows stay as they were, and the
        // new ones are added at the end in the expected order.
        const QStringList before = history(57);
        msgs.clear();
        f->bactualizarClick();
        if (c.rejection) {
            // The whole list is compared, so a refusal followed by a success message would fail.
            EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8(c.rejection)});
            EXPECT_EQ(f->pagealumnos->currentIndex(), 0);
            EXPECT_EQ(studentValue(57, "status"), QString::fromLatin1(c.saved));
            EXPECT_EQ(history(57), before);
            continue;
        }
        EXPECT_TRUE(msgs.texts().contains("Alumno Actualizado con Éxito")) << msgs.texts().join(" | ").toStdString();
        EXPECT_EQ(studentValue(57, "status"), QString::fromLatin1(c.newStatus));
        EXPECT_EQ(history(57), before + c.newRows);
    }
}

TEST_F(StudentUpdate, WritesTheFormBackLogsAndKeepsTheDiningDate)
{
    Tf_alumnos* f = f_alumnos;
    f->tnombre->setText("ANA MARIA");
    f->CheckComedor->setChecked(true);
    // Moves the first document of the list to the delivered ones; it is the document stored with
    // id 1 below.
    f->ListBox1->setCurrentRow(0);
    f->enviadocumento();
    f->checkahorro->click();
    // Chosen by name, because the bank's text is what is stored and compared.
    f->Comboahorro->setCurrentIndex(f->Comboahorro->findText("Banco Azteca"));
    f->tahorroclabe->setText("012345678901234567");
    f->ttitular_cuenta->setText("MARTA LOPEZ");
    f->bactualizarClick();
    // Guards the indexing of the first message.
    ASSERT_FALSE(msgs.messages.empty());
    EXPECT_EQ(msgs.messages[0].text, "Alumno Actualizado con Éxito");
    EXPECT_EQ(msgs.messages[0].title, "Alumnos");
    EXPECT_EQ(msgs.messages[0].icon, ui::Icon::Information);
    EXPECT_EQ(auditLog(), QStringList{"Alumnos|57|ACTUALIZAR"});
    EXPECT_EQ(studentValue(57, "nombres"), "ANA MARIA");
    EXPECT_EQ(studentValue(57, "referencia"), "TST57X") << "stored as shown";
    EXPECT_EQ(studentValue(57, "comedor"), "1");
    EXPECT_EQ(studentValue(57, "fecha_comedor"), "2026-08-20");
    EXPECT_EQ(studentValue(57, "banco_ahorro") + "|" + studentValue(57, "referencia_ahorro") + "|"
                  + studentValue(57, "ahorro_por_transferencia"),
              "Banco Azteca|012345678901234567|1");
    EXPECT_EQ(schoolValue("SELECT GROUP_CONCAT(id_documento) FROM documentos_alumnos WHERE matricula_al = 57"), "1");
    EXPECT_FALSE(f->CheckComedor->isEnabled()) << "dining cannot be switched off afterwards";
    EXPECT_EQ(history(57).size(), 1) << "no change of status or type: no event";

    // The working date is moved on, so that a save which wrote the dining date again would store
    // 2026-09-30 and be noticed.
    sesion.fecha_sistema = QDate(2026, 9, 30);
    load();
    f->bactualizarClick();
    EXPECT_EQ(studentValue(57, "fecha_comedor"), "2026-08-20") << "the day dining was switched on stays";
    EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM documentos_alumnos WHERE matricula_al = 57"), "1")
        << "replaced, not added";
}

// ---- Ledger ----

TEST_F(StudentUpdate, TheSepScholarshipRepricesMonthlyChargesOnceFromThePlan)
{
    Tf_alumnos* f = f_alumnos;
    const QString withoutScholarship = charges();
    // Asserted, because all the amounts below are worked out from this starting state.
    ASSERT_EQ(withoutScholarship,
              "1:3000.00:3000.00,2:2000.00:1500.00,3:2000.00:2000.00,4:2000.00:2000.00,5:100.00:100.00");

    choose(f->Combobeca, "SI", Qt::MatchExactly);
    f->tdescuento_beca->setText("10");
    f->bactualizarClick();
    // 10 % of the plan's 2000.00 of the charge's own cycle, on live monthly charges only;
    // what is owed is recomputed over what was already applied.
    const QString withScholarship =
        "1:3000.00:3000.00,2:1800.00:1300.00,3:1800.00:1800.00,4:2000.00:2000.00,5:100.00:100.00";
    // Row 2 goes from 2000 to 1800, and with 500 already applied 1300 is owed; row 3 goes to 1800.
    // Row 4 has status "C", and rows 1 and 5 are not monthly charges, so they keep their amounts.
    EXPECT_EQ(charges(), withScholarship);

    choose(f->Combobeca, "NO", Qt::MatchExactly);
    // The discount stays on the charges while the scholarship is off. That is why switching it on
    // again at 10 finds nothing left to take off.
    f->bactualizarClick();
    EXPECT_EQ(charges(), withScholarship) << "turning it off changes no charge";

    choose(f->Combobeca, "SI", Qt::MatchExactly);
    f->tdescuento_beca->setText("10");
    f->bactualizarClick();
    EXPECT_EQ(charges(), withScholarship) << "on again: still one discount";

    f->tdescuento_beca->setText("20");
    // Re-pricing hangs on the change from "NO" to "SI". The scholarship was already on here, so
    // the new percentage is stored with the student and the charges stay.
    f->bactualizarClick();
    EXPECT_EQ(charges(), withScholarship) << "saved again with SI unchanged: no re-pricing";
    EXPECT_EQ(studentValue(57, "descuento_beca_sep"), "20.00");
}

// A charge the generation adjusted (here halved: 1,000.00 where the plan says
// 2,000.00) loses the discount of the plan price, not the plan price less it;
// a new percentage re-prices by the difference to the one the charge carries.
TEST_F(StudentUpdate, TheSepScholarshipDiscountsAdjustedChargesByTheDifferenceOnly)
{
    Tf_alumnos* f = f_alumnos;
    // Half the plan's price, which tells a discount taken off the charge from a price computed
    // afresh: 800 against 1800.
    sql("UPDATE movimientos_edocuenta SET ec_cargo = 1000, diferencia = 1000 WHERE idmov = 3");
    struct Step {
        const char* beca;
        const char* discount;
        const char* charges; // idmov:ec_cargo:diferencia of the live charges
    };
    // The discount is a share of the plan's 2000. At 10 it is 200, so row 3 goes from 1000 to 800.
    // At 12.5 it is 250, of which 200 is already off, so 50 more goes: 750. At 5 it is 100 against
    // 250 carried, so 150 comes back: 900. Row 2 moves by the same amounts and keeps its 500
    // applied.
    const Step steps[] = {
        {"SI", "10", "1:3000.00:3000.00,2:1800.00:1300.00,3:800.00:800.00,4:2000.00:2000.00,5:100.00:100.00"},
        {"NO", "10", "1:3000.00:3000.00,2:1800.00:1300.00,3:800.00:800.00,4:2000.00:2000.00,5:100.00:100.00"},
        {"SI", "10", "1:3000.00:3000.00,2:1800.00:1300.00,3:800.00:800.00,4:2000.00:2000.00,5:100.00:100.00"},
        {"NO", "", "1:3000.00:3000.00,2:1800.00:1300.00,3:800.00:800.00,4:2000.00:2000.00,5:100.00:100.00"},
        {"SI", "12.5", "1:3000.00:3000.00,2:1750.00:1250.00,3:750.00:750.00,4:2000.00:2000.00,5:100.00:100.00"},
        {"NO", "", "1:3000.00:3000.00,2:1750.00:1250.00,3:750.00:750.00,4:2000.00:2000.00,5:100.00:100.00"},
        {"SI", "5", "1:3000.00:3000.00,2:1900.00:1400.00,3:900.00:900.00,4:2000.00:2000.00,5:100.00:100.00"},
    };
    // The fixture is not rebuilt between steps: each one starts from the charges and the carried
    // discounts that the step before left.
    for (const Step& p : steps) {
        SCOPED_TRACE(std::string(p.beca) + " " + p.discount);
        choose(f->Combobeca, QString::fromLatin1(p.beca), Qt::MatchExactly);
        f->tdescuento_beca->setText(QString::fromLatin1(p.discount));
        f->bactualizarClick();
        EXPECT_EQ(charges(), p.charges);
    }
    // Each charge carries the discount taken off it, as an amount.
    EXPECT_EQ(
        schoolValue(
            "SELECT GROUP_CONCAT(CONCAT(idmov, ':', ec_descuento_sep) ORDER BY idmov) FROM movimientos_edocuenta"),
        "1:0.00,2:100.00,3:100.00,4:0.00,5:0.00,6:0.00");
}

// The discount comes only off what is still owed: a paid month keeps its
// price, a month paid all but 100.00 loses only those, and no charge is left
// owing less than nothing. A smaller percentage later gives back only what
// each charge actually had taken off.
TEST_F(StudentUpdate, TheSepScholarshipNeverPricesAChargeBelowWhatWasApplied)
{
    // September paid in full, October paid all but 100.00 (one live October only).
    sql("UPDATE movimientos_edocuenta SET aplicado = 2000, diferencia = 0 WHERE idmov = 2;"
        "UPDATE movimientos_edocuenta SET aplicado = 1900, diferencia = 100 WHERE idmov = 3");
    Tf_alumnos* f = f_alumnos;
    struct Step {
        const char* discount;
        const char* charges;   // idmov:ec_cargo:diferencia of the live charges
        const char* discounts; // idmov:ec_descuento_sep of the monthly charges
    };
    // At 10 the discount would be 200, but October owes just 100, so 100 is taken and September,
    // owing nothing, loses none. At 5 the discount is 100, which October already carries. At 2.5
    // it is 50, so October gets 50 back and owes 50; September had nothing taken off and gets
    // nothing back.
    const Step steps[] = {
        {"10", "1:3000.00:3000.00,2:2000.00:0.00,3:1900.00:0.00,4:2000.00:2000.00,5:100.00:100.00",
         "2:0.00,3:100.00,4:0.00"},
        {"5", "1:3000.00:3000.00,2:2000.00:0.00,3:1900.00:0.00,4:2000.00:2000.00,5:100.00:100.00",
         "2:0.00,3:100.00,4:0.00"},
        {"2.5", "1:3000.00:3000.00,2:2000.00:0.00,3:1950.00:50.00,4:2000.00:2000.00,5:100.00:100.00",
         "2:0.00,3:50.00,4:0.00"},
    };
    for (const Step& p : steps) {
        SCOPED_TRACE(p.discount);
        // Saved as "NO" first, because a new percentage re-prices the charges on the change to
        // "SI" and not while it stays on.
        choose(f->Combobeca, "NO", Qt::MatchExactly);
        f->bactualizarClick();
        choose(f->Combobeca, "SI", Qt::MatchExactly);
        f->tdescuento_beca->setText(QString::fromLatin1(p.discount));
        f->bactualizarClick();
        EXPECT_EQ(charges(), p.charges);
        EXPECT_EQ(
            schoolValue(
                "SELECT GROUP_CONCAT(CONCAT(idmov, ':', ec_descuento_sep) ORDER BY idmov) FROM movimientos_edocuenta "
                "WHERE ec_concepto LIKE 'MENSUALIDAD%'"),
            p.discounts);
        EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM movimientos_edocuenta WHERE diferencia < 0"), "0");
    }
}

TEST_F(StudentUpdate, AGradeChangeWithinTheCycleRewritesTheLedgerButNotItsZeroRows)
{
    // Group 7 belongs to grade 6, so both the grade and the group of the student change while the
    // cycle stays.
    setGroup("7", "A", "SEGUNDO", "PRIMARIA");
    f_alumnos->bactualizarClick();
    EXPECT_TRUE(msgs.texts().contains("Alumno Actualizado con Éxito"));
    // The surcharge keeps its 0, and even the row with status "C" takes the new grade.
    EXPECT_EQ(ledgerGrades(), "6,6,6,6,0,6");
    EXPECT_EQ(studentValue(57, "id_grado") + "|" + studentValue(57, "id_grupo"), "6|7");
    EXPECT_EQ(f_alumnos->id_grado, "6");
    EXPECT_TRUE(modals.shown.isEmpty()) << "the cycle and new grade have rows now";
}

TEST_F(StudentUpdate, ReenrolmentIntoANewCycleWritesItsFirstEventAndLeavesTheOldLedger)
{
    // Arranged before the press, because the statement screen opens in the middle of it.
    awaitStatement();
    reenrol("2027-2028");
    setGroup("7", "A", "SEGUNDO", "PRIMARIA");
    f_alumnos->bactualizarClick();
    EXPECT_TRUE(msgs.texts().contains("Alumno Actualizado con Éxito")) << msgs.texts().join(" | ").toStdString();
    EXPECT_EQ(studentValue(57, "ciclo_escolar") + "|" + studentValue(57, "ciclo_reinsc") + "|"
                  + studentValue(57, "tipo_insc"),
              "2027-2028|2027-2028|Reinscripción");
    // The new cycle has no history, so its first row is "Activo" with the stored date, although
    // the type chosen was "Reinscripción" with a date in 2027. The user is 20, the one saving,
    // while the row from SetUp has 1.
    EXPECT_EQ(history(57), (QStringList{"Activo|2026-08-01|1|2026-2027", "Activo|2026-08-01|20|2027-2028"}));
    EXPECT_EQ(ledgerGrades(), "2,2,2,2,0,2") << "a change of cycle leaves the old cycle's grades";
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].module, "genera_edo_cuenta");
    EXPECT_EQ(seen[0].enrolment, "57");
    EXPECT_EQ(seen[0].cycle, "2027-2028");
    EXPECT_EQ(f_alumnos->modulo, "") << "the request word is cleared after the show";
}

// A second save before the student is loaded again works in the cycle the
// first one wrote: the drop is recorded in the new cycle, so the dropped
// student does not qualify for its charges.
TEST_F(StudentUpdate, ADropSavedRightAfterAReenrolmentIsRecordedInTheNewCycle)
{
    awaitStatement();
    reenrol("2027-2028");
    f_alumnos->bactualizarClick();
    // The student is deliberately not loaded again here. The form has to know by itself that it
    // now works in 2027-2028.
    choose(f_alumnos->ComboEstatus, "Baja", Qt::MatchExactly);
    f_alumnos->bactualizarClick();
    EXPECT_EQ(msgs.texts().count("Alumno Actualizado con Éxito"), 2) << msgs.texts().join(" | ").toStdString();
    // The last row is the point: a drop recorded under 2026-2027 would mean that the second save
    // still used the cycle from before the first.
    EXPECT_EQ(history(57), (QStringList{"Activo|2026-08-01|1|2026-2027", "Activo|2026-08-01|20|2027-2028",
                                        "Baja|2026-08-01|20|2027-2028"}));
    EXPECT_EQ(studentValue(57, "ciclo_escolar") + "|" + studentValue(57, "status"), "2027-2028|Baja");
}

// A stored cycle or authoriser that its list no longer offers (rows brought
// over from the previous system) is shown as stored, and a save with nothing
// changed writes it back; the next student loaded does not inherit it.
TEST_F(StudentUpdate, StoredValuesMissingFromTheirListsAreShownAndWrittenBackUnchanged)
{
    Tf_alumnos* f = f_alumnos;
    // The fee plan is added along with the old cycle, because an update in a cycle without one is
    // refused, and the test is about writing the values back.
    sql("UPDATE alumnos SET ciclo_escolar = '2019-2020', aut_beca_emp = 'ANTIGUO', descuento_beca_emp = 15 "
        "WHERE matricula = 57;"
        "INSERT INTO relacion_nivel_cuotas_concepto (id_cuotas_concepto, id_nivel, precio, ciclo_actual) VALUES"
        " (1, 2, 2500, '2019-2020')");
    load();
    EXPECT_EQ(f->Combociclo_escolar->currentText(), "2019-2020");
    EXPECT_EQ(f->Comboautoriza->currentText(), "ANTIGUO");
    f->bactualizarClick();
    EXPECT_TRUE(msgs.texts().contains("Alumno Actualizado con Éxito")) << msgs.texts().join(" | ").toStdString();
    EXPECT_EQ(studentValue(57, "ciclo_escolar") + "|" + studentValue(57, "aut_beca_emp") + "|"
                  + studentValue(57, "descuento_beca_emp"),
              "2019-2020|ANTIGUO|15.00");

    // Student 58 has an ordinary cycle and no authoriser. The entries added to the lists for
    // student 57 must be gone, not just deselected, or a user could give them to someone else.
    f->matricula_alumno = QStringLiteral("58");
    f->consulta_alumno(QStringLiteral("58"));
    EXPECT_EQ(f->Combociclo_escolar->currentText(), "2026-2027");
    EXPECT_EQ(f->Combociclo_escolar->findText("2019-2020"), -1);
    EXPECT_EQ(f->Comboautoriza->currentText(), "");
    EXPECT_EQ(f->Comboautoriza->findText("ANTIGUO"), -1);
}

TEST_F(StudentUpdate, TheStatementScreenGeneratesOnlyWhenTheSavedCycleAndGradeHaveNoCharges)
{
    Tf_alumnos* f = f_alumnos;
    struct Case {
        const char* name;
        std::function<void()> prepare;
        const char* cycle; // nullptr: not shown
    };
    // The screen opens when the student is neither dropped nor in pre-enrolment, the saved cycle
    // and grade have no charges, and it is not showing already. The re-enrolment case keeps the
    // grade: the charges of 2026-2027 do not count for 2027-2028.
    const Case cases[] = {
        {"enrolled with charges of the cycle and grade", [] {}, nullptr},
        {"out of pre-enrolment without charges",
         [f] {
             // Both the type and the ledger are changed in the table and the form loaded again, so
             // that leaving pre-enrolment is the one change the save itself makes.
             sql("UPDATE alumnos SET tipo_insc = 'Preinscripción' WHERE matricula = 57;"
                 "DELETE FROM movimientos_edocuenta");
             load();
             choose(f->Combotipo_inscripcion, "Inscripción", Qt::MatchExactly);
         },
         "2026-2027"},
        {"still pre-enrolled",
         [] {
             sql("UPDATE alumnos SET tipo_insc = 'Preinscripción' WHERE matricula = 57;"
                 "DELETE FROM movimientos_edocuenta");
             load();
         },
         nullptr},
        {"dropped without charges",
         [f] {
             sql("DELETE FROM movimientos_edocuenta");
             load();
             choose(f->ComboEstatus, "Baja", Qt::MatchExactly);
         },
         nullptr},
        {"repeating the grade in a new cycle", [] { reenrol("2027-2028"); }, "2027-2028"},
        {"statement screen already showing",
         [] {
             sql("DELETE FROM movimientos_edocuenta");
             load();
             f_movimientos_estado_de_cuenta->show();
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // Deliveries of the case before would otherwise be counted again.
        seen.clear();
        msgs.clear();
        awaitStatement();
        c.prepare();
        f->bactualizarClick();
        // One case shows the screen itself, and left open it would affect what comes after.
        f_movimientos_estado_de_cuenta->hide();
        EXPECT_TRUE(msgs.texts().contains("Alumno Actualizado con Éxito")) << msgs.texts().join(" | ").toStdString();
        if (!c.cycle) {
            EXPECT_TRUE(seen.empty());
            continue;
        }
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].module, "genera_edo_cuenta");
        EXPECT_EQ(seen[0].enrolment, "57");
        EXPECT_EQ(seen[0].cycle, QString::fromLatin1(c.cycle));
        EXPECT_EQ(f->modulo, "");
    }
}

// ---- Families ----

TEST_F(StudentUpdate, FamilyFiguresFollowMovesDropsAndReactivations)
{
    Tf_alumnos* f = f_alumnos;
    struct Case {
        const char* name;
        std::function<void()> prepare;
        const char* family3; // "hermanos:estatus"
        const char* family4;
    };
    // At the start family 3 counts 57 and 58 and family 4 counts 59, whose "Reactivar" counts like
    // an active child. A family is "Activo" while it has a counted child: moving 57 gives 1 and 2,
    // while dropping it with 58 already dropped gives 0 and "Baja".
    const Case cases[] = {
        {"moved to another family", [f] { f->tid_padre->setText("4"); }, "1:Activo", "2:Activo"},
        {"one of two active children dropped", [f] { choose(f->ComboEstatus, "Baja", Qt::MatchExactly); }, "1:Activo",
         "1:Activo"},
        {"dropped beside a reactivated sibling",
         [f] {
             // The sibling's status is set in the table. It still counts, so the family keeps one
             // child and stays "Activo" when 57 is dropped.
             sql("UPDATE alumnos SET status = 'Reactivar' WHERE matricula = 58");
             load();
             choose(f->ComboEstatus, "Baja", Qt::MatchExactly);
         },
         "1:Activo", "1:Activo"},
        {"the family's last child dropped",
         [f] {
             sql("UPDATE alumnos SET status = 'Baja' WHERE matricula = 58");
             load();
             choose(f->ComboEstatus, "Baja", Qt::MatchExactly);
         },
         "0:Baja", "1:Activo"},
        {"a dropped only child moved out",
         [f] {
             // Changing students in the table does not recount their families, so the family's
             // figures are set to match before the form is loaded.
             sql("UPDATE alumnos SET status = 'Baja' WHERE matricula IN (57, 58);"
                 "UPDATE datos_padres SET hermanos = '0', estatus = 'Baja' WHERE id = 3");
             load();
             f->tid_padre->setText("4");
             choose(f->ComboEstatus, "Reactivar", Qt::MatchExactly);
         },
         "0:Baja", "2:Activo"},
        {"reactivated",
         [f] {
             sql("UPDATE alumnos SET status = 'Baja' WHERE matricula = 57;"
                 "UPDATE datos_padres SET hermanos = '1', estatus = 'Baja' WHERE id = 3");
             load();
             choose(f->ComboEstatus, "Reactivar", Qt::MatchExactly);
         },
         "2:Activo", "1:Activo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.prepare();
        f->bactualizarClick();
        EXPECT_TRUE(msgs.texts().contains("Alumno Actualizado con Éxito")) << msgs.texts().join(" | ").toStdString();
        EXPECT_EQ(familyValue(3, "hermanos") + ":" + familyValue(3, "estatus"), QString::fromLatin1(c.family3));
        EXPECT_EQ(familyValue(4, "hermanos") + ":" + familyValue(4, "estatus"), QString::fromLatin1(c.family4));
        // The family number as it stands after the save, 4 in the cases that move the student, so
        // the count shown must be that of the new family.
        const int newValue = f->tid_padre->text().toInt();
        EXPECT_EQ(f->thermanos->text(), familyValue(newValue, "hermanos"));
    }
}

// ---- Saves of one family from two workstations at once ----

// What the form holds for child 57 or 58 of family 3 as loaded, or for a new
// child of that family (matricula 0, its own CURP), as the saves take it.
students::StudentCapture captureFamily3(int m, const QString& status, int newValue = 0)
{
    // Children 57 and 58 get the values stored by SetUp, so a save changes nothing but what the
    // caller alters. New children differ from each other through newValue, which has to be unique
    // among the students kept at the same time.
    students::StudentCapture c;
    c.matricula = QString::number(m);
    c.apellidop = QStringLiteral("GARCIA");
    c.apellidom = QStringLiteral("LOPEZ");
    c.nombres = m == 57   ? QStringLiteral("ANA")
                : m == 58 ? QStringLiteral("LEO")
                          : QStringLiteral("NUEVO %1").arg(newValue);
    // A new CURP is 6 characters, four digits with leading zeros and 8 characters, 18 in all: the
    // value 7 gives "NUEV160007HSRRPNA1". Distinct values keep the enrolments from being refused
    // as duplicates of each other.
    c.curp = m == 57   ? QStringLiteral("GALA150305MSRRPNA1")
             : m == 58 ? QStringLiteral("GALE160101HSRRPNA1")
                       : QStringLiteral("NUEV16%1HSRRPNA1").arg(newValue, 4, 10, QLatin1Char('0')).left(18);
    c.dia = m == 57 ? QStringLiteral("05") : QStringLiteral("01");
    c.mes = m == 57 ? QStringLiteral("03") : QStringLiteral("01");
    c.ano = m == 57 ? QStringLiteral("2015") : QStringLiteral("2016");
    c.sexo = m == 57 ? QStringLiteral("Femenino") : QStringLiteral("Masculino");
    c.ciudad_nacimiento = QStringLiteral("SONORA");
    c.grupo = QStringLiteral("A");
    c.nivel = QStringLiteral("PRIMARIA");
    c.id_grupo = c.id_grado = c.id_nivel = QStringLiteral("2");
    c.ciclo_escolar = QStringLiteral("2026-2027");
    c.ciclo_reinscripcion = kNoReEnrolmentCycle;
    c.tipo_insc = QStringLiteral("Inscripción");
    c.status = status;
    c.beca_sep = QStringLiteral("NO");
    c.id_padre = QStringLiteral("3");
    c.fecha_inscripcion = c.fecha_reinscripcion = QDate(2026, 8, 1);
    c.factura = QStringLiteral("NO");
    // Matches the stored "TST57X" and "TST58X", so an update writes the same reference back.
    c.referencia = QStringLiteral("TST%1X").arg(m);
    return c;
}

// Statements on a connection of the test's own, one by one.
void runAll(db::Connection& c, const QStringList& statements)
{
    db::Query q(c);
    for (const QString& s : statements) q.sql(s).exec();
}

// Two workstations' connections to the school, one more that sets rows up
// between rounds, and the context both save in.
struct TwoStations {
    // Takes the parameters of the application's connection, so that the extra connections reach
    // the same test database.
    TwoStations()
    {
        const db::ConnectionParams p = dm->CONEXION_COLEGIO.params();
        for (int i = 0; i < 2; ++i) {
            // One connection for each thread, under a name of its own. The two saves must be
            // separate sessions on the server, since locks do not hold off statements of the same
            // session.
            stations.push_back(
                std::make_unique<db::Connection>(QStringLiteral("estacion%1").arg(i), db::OnLostConnection::Report));
            stations.back()->setParams(p);
        }
        prepare.setParams(p);
    }
    std::vector<std::unique_ptr<db::Connection>> stations;
    db::Connection prepare{QStringLiteral("prepara"), db::OnLostConnection::Report};
    // The user, the cycle, the school code and the working date, passed explicitly so that both
    // saves run without reading them from the form.
    const students::SaveContext ctx{QStringLiteral("20"), QStringLiteral("2026-2027"), QStringLiteral("TST"),
                                    QDate(2026, 8, 20)};
};

// Two workstations save into family 3 at the same moment, 200 times: two of
// its dropped children re-activated, or one re-activated while a new one is
// enrolled. Every save goes through, the family counts both children, and
// the raffle mark goes to exactly one of them (the one that was alone).
TEST_F(StudentUpdate, TwoSavesIntoOneFamilyAtOnceCountEveryChild)
{
    TwoStations two;
    auto& stations = two.stations;
    db::Connection& prepare = two.prepare;
    const students::SaveContext& ctx = two.ctx;
    const bool enrolmentChoices[] = {false, true};
    // The second round swaps one update for an enrolment, so that the two different saves also
    // meet on the family's row.
    for (const bool withEnrolment : enrolmentChoices) {
        SCOPED_TRACE(withEnrolment ? "re-activation and enrolment" : "two re-activations");
        PairFailures failures;
        int wrongCount = 0;
        QString firstValue;
        for (int pairIndex = 0; pairIndex < 200; ++pairIndex) {
            // Puts the family back to two dropped children, no raffle mark and a count of 0, and
            // removes the child enrolled by the round before. The "Activo" history row from SetUp
            // stays.
            runAll(prepare,
                   {QStringLiteral("DELETE FROM historial_insc WHERE matricula_alumno > 59 OR "
                                   "(matricula_alumno IN (57, 58) AND status <> 'Activo')"),
                    QStringLiteral("DELETE FROM alumnos WHERE matricula > 59"),
                    QStringLiteral("UPDATE alumnos SET status = 'Baja', sorteo = '0' WHERE matricula IN (57, 58)"),
                    QStringLiteral("UPDATE datos_padres SET hermanos = '0', estatus = 'Baja' WHERE id = 3")});
            failures.add(saveTwoAtOnce([&](int i, const std::function<void()>& start) {
                db::Connection& c = *stations[size_t(i)];
                // Each thread calls this once its connection is ready and saves right after it, so
                // the two saves overlap as far as possible.
                start();
                if (i == 1 && withEnrolment) {
                    const students::AddResult r =
                        students::addStudent(c, captureFamily3(0, QStringLiteral("Activo"), pairIndex), ctx);
                    // A refusal is handed back as text and counts as a failure of the pair; an
                    // empty text means saved.
                    return r.rejection ? r.rejection->content : QString();
                }
                const students::UpdateResult r =
                    students::updateStudent(c, captureFamily3(57 + i, QStringLiteral("Reactivar")), ctx);
                return r.rejection ? r.rejection->content : QString();
            }));
            // The family's own count, the children that really count, and the number of raffle
            // marks. The first save finds one counted child and gives it the mark, the second
            // finds two and gives none: "2|2|1". A save that missed the other one would leave a
            // count of 1 or a second mark.
            const QString done =
                schoolValue("SELECT CONCAT(h.hermanos, '|', "
                            "(SELECT COUNT(*) FROM alumnos WHERE id_papa = 3 AND status <> 'Baja'), '|', "
                            "(SELECT COUNT(*) FROM alumnos WHERE id_papa = 3 AND sorteo = '1')) "
                            "FROM datos_padres h WHERE h.id = 3");
            if (done != QLatin1String("2|2|1")) {
                ++wrongCount;
                // Keeps the first wrong result for the message, as the loop runs on to count the
                // rest.
                if (firstValue.isEmpty()) firstValue = QStringLiteral("pair %1: %2").arg(pairIndex).arg(done);
            }
        }
        EXPECT_EQ(failures.count, 0) << failures.first.toStdString();
        EXPECT_EQ(wrongCount, 0) << firstValue.toStdString();
    }
}

// An enrolment into a family that another workstation deletes at that moment,
// 200 times: either the family goes and the enrolment is refused, or the
// student is enrolled and the family stays; never a student without family.
TEST_F(StudentUpdate, AnEnrolmentIntoAFamilyBeingDeletedNeverLeavesAStudentWithoutOne)
{
    TwoStations two;
    auto& stations = two.stations;
    db::Connection& prepare = two.prepare;
    const students::SaveContext& ctx = two.ctx;
    PairFailures failures;
    int enrolled = 0, refused = 0;
    for (int pairIndex = 0; pairIndex < 200; ++pairIndex) {
        // A family of its own for each round, 100 to 299, so that a family left by one round plays
        // no part in the next.
        const QString family = QString::number(100 + pairIndex);
        runAll(prepare, {QStringLiteral("INSERT INTO datos_padres (id, pa_nombre, ma_nombre, hermanos, estatus) "
                                        "VALUES (%1, 'PADRE %1', 'MADRE %1', '0', 'Ninguno')")
                             .arg(family)});
        // Written by the enrolling thread and read after both have finished.
        std::optional<students::Rejection> rejection;
        const bool both = failures.add(saveTwoAtOnce([&](int i, const std::function<void()>& start) {
            if (i == 0) {
                students::StudentCapture c = captureFamily3(0, QStringLiteral("Activo"), pairIndex);
                c.id_padre = family;
                // Called after the data is built, so that little more than the save itself runs
                // after the start.
                start();
                rejection = students::addStudent(*stations[0], c, ctx).rejection;
            } else {
                db::Query q(*stations[1]);
                start();
                students::families::remove(q, family);
            }
            // A refused enrolment is a proper outcome here, so it is not reported as a failure; it
            // is judged below from the rejection.
            return QString();
        }));
        // When one of the two failed, the outcome says nothing. The round is missing from both
        // totals, and the last check of the test fails too.
        if (!both) continue;
        if (rejection) {
            EXPECT_EQ(rejection->content, QStringLiteral("El Id del Padre de familia no existe")) << pairIndex;
            ++refused;
        } else {
            // No rejection means the student must exist. These students are not removed between
            // rounds, so the number of rows above 59 can be compared with this total at the end.
            ++enrolled;
        }
    }
    EXPECT_EQ(failures.count, 0) << failures.first.toStdString();
    EXPECT_EQ(
        schoolValue("SELECT COUNT(*) FROM alumnos a LEFT JOIN datos_padres p ON p.id = a.id_papa WHERE p.id IS NULL"),
        "0");
    EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM alumnos WHERE matricula > 59"), QString::number(enrolled));
    EXPECT_EQ(enrolled + refused, 200);
}

TEST_F(StudentUpdate, TheFamilyPasswordIsWrittenOnlyWithInvoices)
{
    Tf_alumnos* f = f_alumnos;
    // The first save is made without invoices and must leave the stored password alone; the second
    // switches them on and writes the typed one.
    f->bactualizarClick();
    EXPECT_EQ(familyValue(3, "pass_fweb"), "778899") << "no invoices: left as it is";
    EXPECT_EQ(f->TPass->text(), "");
    choose(f->Combofactura, "SI", Qt::MatchExactly);
    f->tcliente_fiscal->setText("1");
    f->tPassFact->setText("4321");
    f->bactualizarClick();
    EXPECT_EQ(familyValue(3, "pass_fweb"), "4321");
    EXPECT_EQ(f->TPass->text(), "4321");
}

// ---- All or nothing ----

TEST_F(StudentUpdate, AFailureMidUpdateLeavesEverythingAsItWas)
{
    // The changes are chosen to touch the charges, the grades, the student's row and both families
    // in a single save, so that a part written outside the transaction would be seen.
    Tf_alumnos* f = f_alumnos;
    choose(f->Combobeca, "SI", Qt::MatchExactly);
    f->tdescuento_beca->setText("10");
    setGroup("7", "A", "SEGUNDO", "PRIMARIA");
    f->tid_padre->setText("4");
    choose(f->ComboEstatus, "Baja", Qt::MatchExactly); // a history event: the insert fails
    failHistory();
    // Taken after the form was filled in and the failure arranged, neither of which is part of the
    // save.
    const QString before = fingerprint();
    EXPECT_THROW(f->bactualizarClick(), db::Error);
    EXPECT_EQ(fingerprint(), before) << "charges, grades, student row, families and log as they were";
    EXPECT_FALSE(dm->CONEXION_COLEGIO.inTransaction());
    EXPECT_TRUE(modals.shown.isEmpty());
}

// ---- Field lengths ----

// Text longer than its column is cut by the edit, never sent to the server.
TEST_F(StudentUpdate, EditsTakeAtMostTheirColumnsWidth)
{
    Tf_alumnos* f = f_alumnos;
    struct Case {
        QLineEdit* edit;
        const char* column;
        int colWidth;
    };
    // The widths are the lengths expected in the table. A shorter stored text would mean an edit
    // that takes less than its column.
    const Case cases[] = {
        {f->tapellidop, "apellidop", 60},
        {f->tnombre, "nombres", 100},
        {f->tescuela_procedencia, "esc_procedencia", 100},
        {f->tfolio_reloj_checador, "folio_reloj_checador", 20},
    };
    // Far longer than any of the widths, so each edit has to cut the text as it is set.
    for (const Case& c : cases) c.edit->setText(QString(500, QLatin1Char('X')));
    f->bactualizarClick();
    EXPECT_TRUE(msgs.last(QStringLiteral("Alumno Actualizado con Éxito"))) << msgs.texts().join(" | ").toStdString();
    for (const Case& c : cases)
        EXPECT_EQ(studentValue(57, c.column), QString(c.colWidth, QLatin1Char('X'))) << c.column;
}

// ---- Two workstations ----

// Each student save that meets another workstation's save on a lock, and is
// ended by the server as a deadlock's victim, runs again whole: it completes
// once, with its rows as when it was alone.
TEST_F(StudentUpdate, SavesEndedByADeadlockRunAgainWhole)
{
    const students::SaveContext ctx{QStringLiteral("20"), QStringLiteral("2026-2027"), QStringLiteral("TST"),
                                    QDate(2026, 8, 20)};
    // A save, the table and kind of statement at which the deadlock is forced, and a query for
    // what must be left when it has run again.
    struct Case {
        const char* name;
        const char* table;
        const char* event;
        std::function<QString()> save; // the refusal's text, empty when saved
        const char* query;             // what the save leaves
        const char* expected;
    };
    // Each expected value would betray a half-finished or doubled run. The update leaves the one
    // history row from SetUp, since a new name is no event; the enrolment leaves one student with
    // one history row; the documents leave ids 1 and 2 once each.
    const Case cases[] = {
        {"the student update", "alumnos", "UPDATE",
         [&] {
             students::StudentCapture c = captureFamily3(57, QStringLiteral("Activo"));
             c.nombres = QStringLiteral("ANA MARIA");
             const students::UpdateResult r = students::updateStudent(dm->CONEXION_COLEGIO, c, ctx);
             return r.rejection ? r.rejection->content : QString();
         },
         "SELECT CONCAT(nombres, '|', (SELECT COUNT(*) FROM historial_insc WHERE matricula_alumno = 57)) "
         "FROM alumnos WHERE matricula = 57",
         "ANA MARIA|1"},
        {"the new student", "alumnos", "INSERT",
         [&] {
             const students::AddResult r =
                 students::addStudent(dm->CONEXION_COLEGIO, captureFamily3(0, QStringLiteral("Activo"), 1), ctx);
             return r.rejection ? r.rejection->content : QString();
         },
         "SELECT CONCAT(COUNT(*), '|', (SELECT COUNT(*) FROM historial_insc WHERE matricula_alumno > 59)) "
         "FROM alumnos WHERE matricula > 59",
         "1|1"},
        {"the delivered documents", "documentos_alumnos", "INSERT",
         [&] {
             students::documents::saveDelivered(dm->CONEXION_COLEGIO, QStringLiteral("57"), QStringLiteral("2"),
                                                {QStringLiteral("ACTA"), QStringLiteral("CURP")}, true);
             return QString();
         },
         "SELECT GROUP_CONCAT(id_documento ORDER BY id_documento) FROM documentos_alumnos WHERE matricula_al = 57",
         "1,2"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A text that is neither empty nor a refusal, so the check for an empty one fails if the
        // save was never called.
        QString rejection = QStringLiteral("<not run>");
        {
            // Lives in a block of its own, so that the forced deadlock is cleared away before the
            // results are read.
            ForcedDeadlock deadlock(kSchoolDb, QString::fromLatin1(k.table), QString::fromLatin1(k.event));
            EXPECT_EQ(deadlock.around([&] {
                // An error the save did not recover from becomes text and shows in the comparison
                // below, instead of leaving the callback.
                try {
                    rejection = k.save();
                } catch (const db::Error& e) {
                    rejection = e.message();
                }
            }),
                      1)
                << "the save met one deadlock";
        }
        EXPECT_EQ(rejection, QString());
        EXPECT_EQ(schoolValue(QString::fromLatin1(k.query)), QString::fromLatin1(k.expected));
        EXPECT_FALSE(dm->CONEXION_COLEGIO.inTransaction());
    }
}

// The SEP scholarship switched on while another workstation saves a payment
// of the same student: the re-pricing reads the charges as that payment left
// them, so a paid month keeps its price and no charge owes less than nothing.
// First with the payment's transaction held open until the update waits for
// it, then as two real saves (a receipt) at the same moment, many times.
TEST_F(StudentUpdate, AScholarshipSavedWhileAPaymentIsSavedKeepsThePaidMonthsPrice)
{
    // The enrolment and the surcharge paid: September (1,500.00 owed of
    // 2,000.00) is the first open charge.
    const QString begin = QStringLiteral(
        "UPDATE alumnos SET aut_beca_sep = 'NO', descuento_beca_sep = 0 WHERE matricula = 57;"
        "DELETE FROM recibos; DELETE FROM save_tokens; DELETE FROM movimientos_edocuenta WHERE idmov > 6;"
        "UPDATE movimientos_edocuenta SET ec_cargo = 3000, aplicado = 3000, diferencia = 0, ec_descuento_sep = 0 WHERE idmov = 1;"
        "UPDATE movimientos_edocuenta SET ec_cargo = 2000, aplicado = 500, diferencia = 1500, ec_descuento_sep = 0 WHERE idmov = 2;"
        "UPDATE movimientos_edocuenta SET ec_cargo = 2000, aplicado = 0, diferencia = 2000, ec_descuento_sep = 0 WHERE idmov IN (3, 4);"
        "UPDATE movimientos_edocuenta SET aplicado = 100, diferencia = 0 WHERE idmov = 5");
    // The receipt takes its number from this row. REPLACE sets it to 1 whether or not it exists
    // already.
    sql(QStringLiteral("REPLACE INTO docfolios (documento, folio) VALUES ('Recibo', 1)"));
    students::StudentCapture scholarship = captureFamily3(57, QStringLiteral("Activo"));
    scholarship.beca_sep = QStringLiteral("SI");
    scholarship.descuento_beca = QStringLiteral("10");
    const students::SaveContext ctx{QStringLiteral("20"), QStringLiteral("2026-2027"), QStringLiteral("TST"),
                                    QDate(2026, 8, 20)};
    // September and October as idmov:ec_cargo:ec_descuento_sep:aplicado:diferencia.
    const auto months = [] {
        return schoolValue(
            "SELECT GROUP_CONCAT(CONCAT_WS(':', idmov, ec_cargo, ec_descuento_sep, aplicado, diferencia) "
            "ORDER BY idmov) FROM movimientos_edocuenta WHERE idmov IN (2, 3)");
    };
    // September was paid in full before the re-pricing reached it, so it keeps 2000 and carries no
    // discount. October, still open, loses 10 % of 2000 and owes 1800.
    const QString paidAndScholarship = QStringLiteral("2:2000.00:0.00:2000.00:0.00,3:1800.00:200.00:0.00:1800.00");
    TwoStations two;

    {
        SCOPED_TRACE("the payment held open");
        sql(begin);
        db::Connection& b = *two.stations[1];
        // Held open on the second connection, so that its locks stand in the way of the update
        // started below.
        db::Transaction payment(b);
        // Pays 1500, exactly what September still owes of its 2000 after the 500 applied earlier.
        db::Query(b)
            .sql(QStringLiteral("CALL AplicaSaldo(:m, :i, :c)"))
            .param(":m", QStringLiteral("57"))
            .param(":i", QStringLiteral("1500.00"))
            .param(":c", kCycle)
            .exec();
        QString rejection = QStringLiteral("<not run>");
        std::thread a([&] {
            // Caught inside the thread, because an exception that leaves a std::thread ends the
            // whole program.
            try {
                const students::UpdateResult r = students::updateStudent(*two.stations[0], scholarship, ctx);
                rejection = r.rejection ? r.rejection->content : QString();
            } catch (const std::exception& e) {
                rejection = QString::fromUtf8(e.what());
            }
        });
        // EXPECT and not ASSERT: a return from here would destroy the running thread object
        // without a join, which ends the program.
        EXPECT_TRUE(waitForRowLockWait(dm->CONEXION_COLEGIO.params())) << "the update waits for the payment";
        // The commit has to come before the join. The update is waiting for the payment's locks,
        // so joining first would keep both waiting.
        payment.commit();
        a.join();
        EXPECT_EQ(rejection, QString());
        EXPECT_EQ(months(), paidAndScholarship);
    }

    PairFailures failures;
    int wrongCount = 0, paidCount = 0;
    QString firstValue;
    const int pairs = 200;
    for (int pairIndex = 0; pairIndex < pairs; ++pairIndex) {
        // Every round starts from the same charges, without receipts and without the rows that
        // earlier payments added.
        sql(begin);
        // Filled in by the paying thread and read after both have finished. Its state tells which
        // of the two saves came first.
        billing::SavedReceipt receipt;
        failures.add(saveTwoAtOnce([&](int i, const std::function<void()>& start) {
            db::Connection& c = *two.stations[size_t(i)];
            // The receipt is made out for the 1500 owed before any re-pricing, which is what lets
            // the server notice that the charge has changed in the meantime.
            const billing::ReceiptData details{
                57,
                kCycle,
                QStringLiteral("REF"),
                billing::ChargeKind::Fee,
                {{QStringLiteral("2"), QStringLiteral("MENSUALIDAD SEPTIEMBRE"), platform::Money::fromUnits(1500),
                  platform::Money::fromUnits(1500), 2}}};
            start();
            if (i == 1) {
                receipt = billing::saveReceipt(c, details);
                // A receipt refused because the charges changed is one of the two proper outcomes,
                // so nothing is reported here; the state is judged after the pair.
                return QString();
            }
            const students::UpdateResult r = students::updateStudent(c, scholarship, ctx);
            return r.rejection ? r.rejection->content : QString();
        }));
        // Paid first, then re-priced around the payment; or re-priced first,
        // and the receipt of the old amount refused as the charges changed.
        const bool paid = receipt.state == billing::SavedReceipt::State::Saved;
        paidCount += paid;
        const QString done = months();
        // Two results are right. Paid first gives the state worked out above. Re-priced first
        // gives September at 1800 with 500 applied and 1300 owed, which no longer fits a receipt
        // of 1500, so the payment is refused and changes nothing.
        const bool good =
            paid ? done == paidAndScholarship
                 : receipt.state == billing::SavedReceipt::State::ChargesChanged
                       && done == QStringLiteral("2:1800.00:200.00:500.00:1300.00,3:1800.00:200.00:0.00:1800.00");
        if (!good) {
            ++wrongCount;
            if (firstValue.isEmpty())
                firstValue =
                    QStringLiteral("pair %1 (receipt %2): %3").arg(pairIndex).arg(int(receipt.state)).arg(done);
        }
    }
    EXPECT_EQ(failures.count, 0) << failures.first.toStdString();
    EXPECT_EQ(wrongCount, 0) << firstValue.toStdString();
    // If the update had won every round, the order this test is about would not have been tried,
    // so at least one receipt must have been saved.
    EXPECT_GT(paidCount, 0);
}

} // namespace
