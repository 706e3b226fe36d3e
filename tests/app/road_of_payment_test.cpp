// The road of a new student to the first receipt, through the screens as the
// office walks it: log in, the student form saves a pre-enrolled student, its
// update to "Inscripción" hands the student to the statement screen, which
// generates and saves the charges; the cashier takes two charges in full and a
// third in part under the next receipt number and prints the receipt; the
// dashboard and the receipt look-up then show the payment.
#include "billing/frm_ConsultaR.h"
#include "billing/frm_cob_recibos.h"
#include "billing/frm_movimientos_estado_de_cuenta.h"
#include "core/frm_login.h"
#include "core/frm_menu_principal.h"
#include "platform/report/render.h"
#include "reportkit/report_formats.h"
#include "students/alumnos_fixture.h"
#include "students/frm_alumnos.h"
#include "students/frm_busqueda_alumnos.h"
#include "support/school_db.h"
#include <QCoreApplication>

using namespace testsupport;
using namespace studenttest;

namespace {

// The cells of a grid from row 1 on, `cols` columns joined by "|".
QStringList gridCells(const ui::Grid* g, const std::vector<int>& cols)
{
    QStringList l;
    for (int r = 1; r < g->rows(); ++r) {
        QStringList c;
        for (int col : cols) c << g->cell(col, r);
        l << c.join(QLatin1Char('|'));
    }
    return l;
}

// "text [title]" of every message, in order; "(i)" marks an information box.
QStringList messageLines(const MessageRecorder& m)
{
    QStringList l;
    for (const ui::Message& x : m.messages)
        l << x.text + " [" + x.title + "]" + (x.icon == ui::Icon::Information ? " (i)" : "");
    return l;
}

// The dashboard of the main window, "saldo|alumnos|más antiguo|activos|vencido".
QString dashboardText()
{
    f_menu_principal->Timer1Timer();
    const Tf_menu_principal* m = f_menu_principal;
    return QStringList{m->LSaldo->text(), m->LASaldo->text(), m->LSant->text(), m->Lactivos->text(),
                       m->LSaldoven->text()}
        .join(QLatin1Char('|'));
}

// The student search, as a person answers it: types a piece of the surname
// and double-clicks the student's row.
void pickInSearch(ModalScript& modals, const QString& enrolment)
{
    modals.on(QStringLiteral("f_busqueda_alumnos"), [enrolment](QDialog&) {
        Tf_busqueda_alumnos* b = f_busqueda_alumnos;
        b->tbusqueda->setText(QStringLiteral("GARC"));
        b->tbusquedaKeyUp();
        ui::Grid* g = b->grid_alumnos;
        int row = -1;
        for (int r = 1; r < g->rows(); ++r)
            if (g->cell(Tf_busqueda_alumnos::kEnrolmentColumn, r) == enrolment) row = r;
        EXPECT_GT(row, 0) << "the student is listed by the search";
        if (row > 0) {
            g->setRow(row);
            b->grid_alumnosDblClick();
        } else {
            b->bsalirClick();
        }
        return int(row > 0 ? QDialog::Accepted : QDialog::Rejected);
    });
}

class RoadOfPayment : public StudentSave {
protected:
    void SetUp() override
    {
        StudentSave::SetUp();
        // The 2026-2027 plan of PRIMARIA as the office keeps it: the enrolment
        // (stored with its accent, looked up without it), two monthly fees and a
        // uniform sold on demand; the receipt counter of the school.
        sql(QStringLiteral(
            "UPDATE cuotas_concepto SET concepto = 'INSCRIPCIÓN' WHERE id = 1;"
            "INSERT INTO cuotas_concepto (id, concepto) VALUES (4, 'UNIFORME');"
            "DELETE FROM relacion_nivel_cuotas_concepto WHERE id_nivel = 2 AND ciclo_actual = '2026-2027';"
            "INSERT INTO relacion_nivel_cuotas_concepto (id_cuotas_concepto, id_nivel, es_cuota, precio, fecha_pago,"
            " recargo, ciclo_actual) VALUES (1, 2, 'SI', 3000, '2026-08-15', 0, '2026-2027'),"
            " (2, 2, 'SI', 2000, '2026-09-05', 1, '2026-2027'), (3, 2, 'SI', 2000, '2026-10-05', 1, '2026-2027'),"
            " (4, 2, 'NO', 800, NULL, 0, '2026-2027');"
            "INSERT INTO docfolios (id, documento, folio) VALUES (1, 'Recibo', 1001)"));
        // The office user: an administrator with every right the road asks and
        // the menu items it walks.
        userId = addUser({.username = "oficina",
                          .password = "clave-oficina",
                          .tipo = 1,
                          .hescuela = "TST",
                          .nombre = "OFICINA TST"});
        runStatements(dm->CONEXION_KVR,
                      QStringLiteral("INSERT INTO permisos_catalogos VALUES (%1, '1', '1', '1');"
                                     "INSERT INTO permisos (id, username, bajas, bancos, especiales, recibos) VALUES"
                                     " (%1, 'oficina', '0', '0', '0', '1')")
                          .arg(userId));
        addPrivileges(userId, {"Catálogos", "Alumnos", "Operaciones", "Cobranza", "Estado de cuenta", "Recibos",
                               "Consulta Recibos"});
    }
    void TearDown() override
    {
        f_alumnos->modulo.clear();
        for (QWidget* w :
             std::initializer_list<QWidget*>{f_alumnos, f_movimientos_estado_de_cuenta, F_cob_recibos, FConsultaR})
            if (w->isVisible()) w->hide();
        StudentSave::TearDown();
    }

    // The login as the main window's first show runs it, then the menu load.
    void logIn()
    {
        f_login->FormShow();
        f_login->txtUser->setText(QStringLiteral("oficina"));
        f_login->txtPass->setText(QStringLiteral("clave-oficina"));
        f_login->btnValidarClick();
        f_login->cmbEscuela->setCurrentIndex(f_login->cmbEscuela->findText(QStringLiteral("COLEGIO PRUEBA")));
        f_login->btnEntrarClick();
        ASSERT_TRUE(f_login->entrar_sistema) << msgs.texts().join(" | ").toStdString();
        f_menu_principal->recargamenu();
    }
    // A menu item, as a person picks it; false when it is not enabled.
    static bool menu(const QStringList& path)
    {
        QAction* a = f_menu_principal->itemByPath(path);
        if (!a || !a->isEnabled()) return false;
        a->trigger();
        return true;
    }

    int userId = 0;
};

TEST_F(RoadOfPayment, ANewStudentIsEnrolledChargedPaidAndItsReceiptFound)
{
    logIn();
    ASSERT_EQ(sesion.empresa, "EMPRESA PRUEBA SC");
    // The administrator moves the working date to the enrolment day.
    f_menu_principal->fhChange(QDate(2026, 8, 20));
    EXPECT_EQ(dashboardText(), "0.00|0.00|0.00|0.00|0.00") << "no student, no charge";

    // ---- 1. The student form: a new student, then its update out of pre-enrolment ----
    ModalScript modals;
    QString m;             // the matricula the database gives the new student
    QStringList generated; // the candidate charges the statement screen showed
    QString generatedTotal;
    modals.on(QStringLiteral("f_alumnos"), [&](QDialog&) {
        Tf_alumnos* f = f_alumnos;
        fillNew();
        f->bguardarClick();
        m = f->tmatricula->text();
        EXPECT_EQ(studentValue(m.toInt(), "tipo_insc") + "|" + studentValue(m.toInt(), "status"),
                  "Preinscripción|Activo");
        EXPECT_EQ(history(m.toInt()), QStringList{"Activo|2026-08-20|" + QString::number(userId) + "|2026-2027"});
        EXPECT_EQ(dashboardText(), "0.00|0.00|0.00|0.00|0.00") << "a pre-enrolled student is not counted";

        // Loaded again through the search, the type may now leave pre-enrolment.
        pickInSearch(modals, m);
        f->bbuscar_alumno->click();
        EXPECT_EQ(f->tnombre->text(), "ANA");
        EXPECT_TRUE(f->Combotipo_inscripcion->isEnabled());
        choose(f->Combotipo_inscripcion, QStringLiteral("Inscripción"), Qt::MatchExactly);

        // The statement screen generates from the plan and the enrolment day;
        // "Guardar" writes the charges and the screen is closed.
        modals.on(QStringLiteral("f_movimientos_estado_de_cuenta"), [&](QDialog&) {
            Tf_movimientos_estado_de_cuenta* e = f_movimientos_estado_de_cuenta;
            EXPECT_EQ(f->modulo, "genera_edo_cuenta");
            EXPECT_EQ(e->tmatricula->text(), m);
            EXPECT_EQ(e->Combociclo_escolar->currentText(), "2026-2027");
            EXPECT_EQ(e->palumno->text(), "GARCIA LOPEZ ANA");
            generated = gridCells(e->g, {1, 2, 3, 4});
            generatedTotal = e->Pcargo->text();
            EXPECT_TRUE(e->bguardar->isEnabled());
            e->bguardar->click();
            EXPECT_FALSE(e->bguardar->isEnabled());
            EXPECT_TRUE(e->bimprimir->isEnabled());
            e->bsalir->click();
            EXPECT_FALSE(e->isVisible()) << "saved charges let the screen close";
            return e->result();
        });
        f->bactualizarClick();
        EXPECT_EQ(f->modulo, "") << "the request word is cleared after the show";
        f->bsalirClick();
        return int(QDialog::Rejected);
    });
    ASSERT_TRUE(menu({"Catálogos", "Alumnos"}));
    ASSERT_FALSE(m.isEmpty());
    const int enrolmentNumber = m.toInt();
    EXPECT_EQ(modals.shown, (QStringList{"f_alumnos", "f_busqueda_alumnos", "f_movimientos_estado_de_cuenta"}));

    // Late enrolment (fee due 15 August, enrolled the 20th): the enrolment is
    // dated on the enrolment day; the uniform is no charge of the plan.
    const QString e = platform::shortDate(QDate(2026, 8, 20)), s = platform::shortDate(QDate(2026, 9, 5)),
                  o = platform::shortDate(QDate(2026, 10, 5));
    EXPECT_EQ(generated, (QStringList{"1|INSCRIPCIÓN|" + e + "|3,000.00", "2|MENSUALIDAD SEPTIEMBRE|" + s + "|2,000.00",
                                      "3|MENSUALIDAD OCTUBRE|" + o + "|2,000.00"}));
    EXPECT_EQ(generatedTotal, "7,000.00");
    EXPECT_EQ(studentValue(enrolmentNumber, "tipo_insc"), "Inscripción");
    EXPECT_EQ(schoolRows(QStringLiteral("SELECT ec_idconcepto, ec_concepto, ec_ciclo_escolar, ec_grado, ec_fecha, "
                                        "fecha_aux_recargos, ec_cargo, ec_abono, aplicado, diferencia, status "
                                        "FROM movimientos_edocuenta WHERE ec_matricula = %1 ORDER BY idmov")
                             .arg(enrolmentNumber),
                         QStringLiteral("NULL")),
              (QStringList{"1|INSCRIPCIÓN|2026-2027|2|2026-08-20|2026-08-20|3000.00|0.00|0.00|3000.00|0",
                           "2|MENSUALIDAD SEPTIEMBRE|2026-2027|2|2026-09-05|2026-09-05|2000.00|0.00|0.00|2000.00|0",
                           "3|MENSUALIDAD OCTUBRE|2026-2027|2|2026-10-05|2026-10-05|2000.00|0.00|0.00|2000.00|0"}));
    EXPECT_EQ(schoolRows(QStringLiteral("SELECT status, cuota_generada FROM historial_insc WHERE matricula_alumno = %1")
                             .arg(enrolmentNumber),
                         QStringLiteral("NULL")),
              QStringList{"Activo|1"})
        << "the history row the charges came from is marked generated";
    // Due by the enrolment day: the enrolment fee, not overdue yet.
    EXPECT_EQ(dashboardText(), "3,000.00|1|" + m + "|1|0.00");

    // ---- 2. The cashier: two charges in full, the third in part ----
    const QString reference =
        schoolValue(QStringLiteral("SELECT TRIM(referencia) FROM alumnos WHERE matricula = %1").arg(enrolmentNumber));
    ASSERT_FALSE(reference.isEmpty());
    std::vector<report::Document> printed;
    const auto anterior =
        report::setPreviewHandler([&](const report::Document& d, report::Zoom) { printed.push_back(d); });
    modals.on(QStringLiteral("F_cob_recibos"), [&](QDialog&) {
        TF_cob_recibos* c = F_cob_recibos;
        EXPECT_EQ(c->ERecibo->text(), "1001") << "the number the next receipt is expected to get";
        pickInSearch(modals, m);
        c->bbuscar->click();
        EXPECT_EQ(c->ENombre->text(), "ANA GARCIA LOPEZ");
        EXPECT_EQ(c->Egrupo->text(), "PRIMERO A de PRIMARIA");
        EXPECT_FALSE(c->CPanel1->isHidden()) << "after the search the open charges are shown at once";
        EXPECT_EQ(gridCells(c->minigrid, {0, 1, 3}),
                  (QStringList{"1|INSCRIPCIÓN|3,000.00", "2|MENSUALIDAD SEPTIEMBRE|2,000.00",
                               "3|MENSUALIDAD OCTUBRE|2,000.00"}));
        EXPECT_EQ(gridCells(c->lbExtra, {1}), QStringList{"UNIFORME"});
        const auto takes = [c](int row, const char* payment) {
            const int last = c->StringGrid1->rows() - 1;
            c->StringGrid1ClickCell(TF_cob_recibos::kIdColumn, last);
            c->minigridDblClickCell(0, row);
            c->StringGrid1ClickCell(TF_cob_recibos::kCreditColumn, last);
            c->Eabono->setText(QLatin1String(payment));
            c->EabonoKeyPress();
        };
        takes(1, "3000");
        takes(2, "2000");
        takes(3, "500");
        EXPECT_EQ(gridCells(c->StringGrid1, {0, 1, 2, 3, 4}),
                  (QStringList{"1|INSCRIPCIÓN|3000.00|3000.00|0.00", "2|MENSUALIDAD SEPTIEMBRE|2000.00|2000.00|0.00",
                               "3|ABONO MENSUALIDAD OCTUBRE|2000.00|500.00|1500.00"}));
        EXPECT_EQ(c->Etotal->text(), "5,500.00");
        c->txtreferencia->setText(reference);
        c->btnGuardar->click();
        EXPECT_EQ(c->ult_recibo, 1001);
        EXPECT_TRUE(c->btnImprimir->isEnabled());
        c->btnImprimir->click();
        c->btnSalir->click();
        return int(QDialog::Rejected);
    });
    ASSERT_TRUE(menu({"Operaciones", "Cobranza", "Recibos"}));
    report::setPreviewHandler(anterior);

    const QString today = QDate::currentDate().toString(Qt::ISODate); // the server's date on the rows written
    EXPECT_EQ(schoolValue("SELECT folio FROM docfolios WHERE documento = 'Recibo'"), "1002");
    EXPECT_EQ(
        schoolRows(QStringLiteral("SELECT recibo, r_matricula, r_idconcepto, r_concepto, r_ciclo_escolar, r_fecha, "
                                  "r_abono, r_idmov = (SELECT idmov FROM movimientos_edocuenta WHERE ec_matricula = "
                                  "r_matricula AND ec_idconcepto = r_idconcepto AND ec_cargo <> 0) FROM recibos "
                                  "ORDER BY id_recibo"),
                   QStringLiteral("NULL")),
        (QStringList{"1001|" + m + "|1|PAGO INSCRIPCIÓN|2026-2027|" + today + "|3000.00|1",
                     "1001|" + m + "|2|PAGO MENSUALIDAD SEPTIEMBRE|2026-2027|" + today + "|2000.00|1",
                     "1001|" + m + "|3|ABONO MENSUALIDAD OCTUBRE|2026-2027|" + today + "|500.00|1"}));
    EXPECT_EQ(
        schoolRows(QStringLiteral("SELECT ec_idconcepto, ec_concepto, ec_grado, ec_fecha, fecha_aux_recargos, "
                                  "ec_cargo, ec_abono, aplicado, diferencia, status FROM movimientos_edocuenta "
                                  "WHERE num_recibo = 1001 ORDER BY idmov"),
                   QStringLiteral("NULL")),
        (QStringList{reference + "|PAGO INSCRIPCIÓN|2|" + today + "|" + today + "|0.00|3000.00|0.00|0.00|0",
                     reference + "|PAGO MENSUALIDAD SEPTIEMBRE|2|" + today + "|" + today + "|0.00|2000.00|0.00|0.00|0",
                     reference + "|ABONO MENSUALIDAD OCTUBRE|2|" + today + "|" + today + "|0.00|500.00|0.00|0.00|0"}));
    EXPECT_EQ(schoolRows(QStringLiteral("SELECT ec_concepto, aplicado, diferencia FROM movimientos_edocuenta "
                                        "WHERE ec_matricula = %1 AND ec_cargo <> 0 ORDER BY idmov")
                             .arg(enrolmentNumber),
                         QStringLiteral("NULL")),
              (QStringList{"INSCRIPCIÓN|3000.00|0.00", "MENSUALIDAD SEPTIEMBRE|2000.00|0.00",
                           "MENSUALIDAD OCTUBRE|500.00|1500.00"}));
    // The special authorization lasted the visit.
    {
        db::Query q(dm->CONEXION_KVR);
        q.sql(QStringLiteral("SELECT recibos FROM permisos WHERE username = 'oficina'")).open();
        EXPECT_EQ(q.field("recibos").str(), "0");
    }

    // The printed receipt.
    ASSERT_EQ(printed.size(), 1u);
    const report::Document& r = printed[0];
    EXPECT_EQ(r.texts("empresa"), QStringList{"EMPRESA PRUEBA SC"});
    EXPECT_EQ(r.texts("recibo"), QStringList{"Recibo: 1001"});
    EXPECT_EQ(r.texts("fecha"), QStringList{"Fecha: " + reports::fecha(QDate::currentDate())});
    EXPECT_EQ(r.texts("ciclo"), QStringList{"Ciclo Escolar: 2026-2027"});
    EXPECT_EQ(r.texts("matricula") + r.texts("nombre"), (QStringList{m, "GARCIA LOPEZ ANA"}));
    EXPECT_EQ(r.texts("r_concepto"),
              (QStringList{"PAGO INSCRIPCIÓN", "PAGO MENSUALIDAD SEPTIEMBRE", "ABONO MENSUALIDAD OCTUBRE"}));
    EXPECT_EQ(r.texts("r_abono"), (QStringList{"3,000.00", "2,000.00", "500.00"}));
    EXPECT_EQ(r.texts("total"), QStringList{"5,500.00"});
    EXPECT_EQ(r.texts("saldoPendiente"), QStringList{"Saldo Pendiente: $ 1,500.00"}) << "the rest of October";

    // The dashboard: nothing owed by the enrolment day; by the end of October
    // the rest of its fee, overdue.
    EXPECT_EQ(dashboardText(), "0.00|0.00|0.00|1|0.00");
    f_menu_principal->fhChange(QDate(2026, 10, 31));
    EXPECT_EQ(dashboardText(), "1,500.00|1|" + m + "|1|1,500.00");

    // ---- 3. The receipt look-up lists the receipt for the student ----
    modals.on(QStringLiteral("FConsultaR"), [&](QDialog&) {
        TFConsultaR* k = FConsultaR;
        k->Edit1->setText(m);
        k->Edit1KeyPress();
        EXPECT_EQ(gridCells(k->GrSr, {1, 2, 3, 4, 5, 6, 7}),
                  QStringList{"1001|" + platform::shortDate(QDate::currentDate()) + "|" + reference + "|" + m
                              + "|ANA GARCIA LOPEZ|2026-2027|5500.00"});
        k->GrSrDblClickCell(0, 1);
        EXPECT_FALSE(k->cp->isHidden());
        EXPECT_EQ(gridCells(k->sgr, {0, 1, 2}),
                  (QStringList{"1|PAGO INSCRIPCIÓN|3000.00", "2|PAGO MENSUALIDAD SEPTIEMBRE|2000.00",
                               "3|ABONO MENSUALIDAD OCTUBRE|500.00"}));
        EXPECT_EQ(k->lblTotal->text(), "5,500.00");
        k->btnSalirClick();
        return int(QDialog::Rejected);
    });
    ASSERT_TRUE(menu({"Operaciones", "Cobranza", "Consulta Recibos"}));

    EXPECT_EQ(modals.shown, (QStringList{"f_alumnos", "f_busqueda_alumnos", "f_movimientos_estado_de_cuenta",
                                         "F_cob_recibos", "f_busqueda_alumnos", "FConsultaR"}));
    // Loading the student through the search also tells that it has no clinical history yet.
    EXPECT_EQ(messageLines(msgs),
              (QStringList{"Alumno Registrado Éxito [Alumnos] (i)",
                           "No Cuenta Con Historial Clinico Favor de Registrarlo [Nubra - Aviso] (i)",
                           "Alumno Actualizado con Éxito [Alumnos] (i)", "Guardado con éxito [Estado de Cuenta] (i)",
                           "Guardado con éxito [Recibo #1001] (i)", "IMPRIMIR RECIBO #1001 [Atención] (i)"}));
    EXPECT_EQ(auditLog(), (QStringList{"Alumnos|" + m + "|ALTAS", "Alumnos|" + m + "|ACTUALIZAR",
                                       "Mov. Edo. Cuenta|" + m + "|Guardar"}));
}

} // namespace
