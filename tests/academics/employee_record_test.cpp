// The staff record beyond the employee row: fiscal data (one row per
// employee), service-record events, the groups of the session cycle, the
// mailbox state, and the CURP look-up and mailbox creation against a real
// web-panel peer on 127.0.0.1.
#include "academics/cadena_fixture.h"
#include "academics/frm_empleados.h"
#include "support/peers.h"
#include <QRegularExpression>

using namespace teaching_chain_test;
using testsupport::PanelPeer;

namespace {

const QString kCurpPath = QStringLiteral("/panel/generacurp.php");
// A teacher's mailbox is posted to this path too, although its name speaks of an alumno.
const QString kAddStudentPath = QStringLiteral("/panel/alta_alumno_vexor.php");

// The peer is shared, so a test that counts requests first clears those recorded by its earlier
// clicks.
PanelPeer& panel() { return testsupport::sharedPanel(); }

// Adds to the small school what the staff screen needs: a mail domain, two cycles, a fee-paid
// teacher and a teacher with fiscal and birth data. The screen is opened last, and each test then
// drives it through f.
class EmployeeRecord : public TeachingChain {
protected:
    void SetUp() override
    {
        // The base must run first: it resets the data, inserts the employees updated below, and
        // replaces the whole session, which would wipe a mail domain set earlier.
        TeachingChain::SetUp();
        testsupport::useSharedPanel();
        sesion.dominio_correo = QStringLiteral("prueba.edu.mx");
        TestServer::instance().sql(QStringLiteral("INSERT INTO cat_ciclos (ciclo) VALUES ('2025-2026'), ('2026-2027')"),
                                   QStringLiteral("aulario"));
        // Teacher 6 is fee-paid; teacher 1 has an RFC for the proposed mailbox.
        schoolSql(
            QStringLiteral("UPDATE empleados SET honorarios = 1 WHERE id = 6;"
                           "UPDATE empleados SET rfc = 'GOMA800101AB1', fecha_nac = '1985-03-07', sexo = 'FEMENINO',"
                           " estado = 'JALISCO' WHERE id = 1"));
        // The cycles have to be stored before this, since the tests find them in cmbCicloH without
        // loading an employee.
        f = open(f_empleados);
    }
    // Fills the screen straight from an employee id, without going through a search.
    void load(const char* id) { f->llenar_datos(QString::fromLatin1(id)); }
    // Points to the program's own form, which the test does not own.
    Tf_empleados* f = nullptr;
};

// Saves the fiscal data of a fee-paid employee several times and checks that there is still one
// row with the same id. The tab with index 4 is enabled when the loaded employee has honorarios =
// 1, and disabled again by limpiar.
TEST_F(EmployeeRecord, FiscalDataIsOneRowPerEmployee)
{
    load("1"); // salaried: no notice, no fiscal tab
    EXPECT_EQ(f->lblAnuncio->text(), QString());
    EXPECT_FALSE(f->pcDatos->isTabEnabled(4));

    load("6");
    EXPECT_EQ(f->lblAnuncio->text(), QStringLiteral("NO SE HAN CAPTURADO LOS DATOS FISCALES AL EMPLEADO."));
    EXPECT_TRUE(f->pcDatos->isTabEnabled(4));
    f->tNombref->setText(QStringLiteral("felipe quiroz"));
    f->btnGuardarFiscalClick();
    EXPECT_TRUE(msgs.last(QStringLiteral("Favor de capturar el RFC")));
    EXPECT_EQ(schoolValue(QStringLiteral("SELECT COUNT(*) FROM empleados_fiscal"), QString()), QStringLiteral("0"));
    EXPECT_EQ(f->tNombref->text(), QStringLiteral("FELIPE QUIROZ")); // kept as typed, in capitals

    // RFC and name only: stored with an empty address.
    f->tRFCf->setText(QStringLiteral("quif800101"));
    // An RFC of ten characters, without the last three, is accepted.
    f->btnGuardarFiscalClick();
    EXPECT_TRUE(msgs.last(QStringLiteral("Se guardaron los datos fiscales correctamente.")));
    EXPECT_EQ(f->lblAnuncio->text(), QString());
    const QString id = schoolValue(QStringLiteral("SELECT id FROM empleados_fiscal WHERE id_empleado = 6"), QString());
    EXPECT_EQ(f->lblIdFiscal->text(), id);
    // CONCAT_WS skips NULL but keeps empty strings, so the three bars at the end show that calle,
    // cp and pais were stored as empty strings.
    EXPECT_EQ(
        schoolValue(QStringLiteral("SELECT CONCAT_WS('|', nombre_fiscal, rfc, calle, cp, pais) FROM empleados_fiscal"),
                    QString()),
        QStringLiteral("FELIPE QUIROZ|QUIF800101|||"));

    // A second save, and a save after "Limpiar Datos Fiscales", update that row.
    f->tcpf->setText(QStringLiteral("44100"));
    f->btnGuardarFiscalClick();
    EXPECT_TRUE(msgs.last(QStringLiteral("Se actualizaron los datos fiscales correctamente.")));
    // Clearing also drops the row id from lblIdFiscal. The next save must therefore find the row
    // by its employee, or a second row would appear.
    f->btnLimpiarFiscalClick();
    EXPECT_EQ(f->lblIdFiscal->text(), QString());
    EXPECT_EQ(f->tRFCf->text(), QString());
    f->tRFCf->setText(QStringLiteral("QUIF800101XY2"));
    f->tCallef->setText(QStringLiteral("juarez"));
    f->btnGuardarFiscalClick();
    EXPECT_TRUE(msgs.last(QStringLiteral("Se actualizaron los datos fiscales correctamente.")));
    EXPECT_EQ(schoolValue(QStringLiteral("SELECT COUNT(*) FROM empleados_fiscal"), QString()), QStringLiteral("1"));
    EXPECT_EQ(f->lblIdFiscal->text(), id);

    load("6");
    EXPECT_EQ(f->lblAnuncio->text(), QString());
    EXPECT_EQ(f->lblIdFiscal->text(), id);
    EXPECT_EQ(f->tRFCf->text(), QStringLiteral("QUIF800101XY2"));
    EXPECT_EQ(f->tCallef->text(), QStringLiteral("JUAREZ"));
    // The 44100 of the second save is gone, because the clearing emptied the field and the third
    // save stored it empty.
    EXPECT_EQ(f->tcpf->text(), QString());
    f->limpiar();
    EXPECT_EQ(f->tRFCf->text(), QString());
    EXPECT_FALSE(f->pcDatos->isTabEnabled(4));
}

// Follows service-record events from entry to list and back. Saving with lblIdEvento empty inserts
// a row, and saving after a pick updates the picked one. In pcHoja, page 1 holds the entry fields
// and page 2 is the one shown after a save.
TEST_F(EmployeeRecord, ServiceRecordEventsPickedAndSavedAgain)
{
    ASSERT_EQ(f->cmbCicloH->count(), 2);
    EXPECT_EQ(f->cmbCicloH->itemText(0), QStringLiteral("2026-2027")); // newest first
    EXPECT_EQ(f->cmbActividadH->itemText(1), QStringLiteral("CONDECORACIÓN"));
    f->btnGuardarHistorialClick();
    EXPECT_TRUE(msgs.last(QStringLiteral("Seleccione al empleado.")));

    load("2");
    // An empty list still has two rows, row 0 and one blank row. With two events there are three,
    // so events start at row 1.
    EXPECT_EQ(f->gHist->rows(), 2);
    // The grid takes the column first and then the row.
    EXPECT_EQ(f->gHist->cell(0, 1), QString());
    // The blank row can be selected, so the double click has to refuse it.
    f->gHist->setRow(1);
    f->gHistDblClickCell();
    EXPECT_TRUE(msgs.last(QStringLiteral("Seleccione un evento.")));

    struct Event {
        QDate date;
        int cycle;
        const char* activity;
        const char* detail;
    };
    const Event events[] = {{QDate(2025, 11, 3), 1, "PERMISO", "tres dias"},
                            {QDate(2026, 9, 1), 0, "RECONOCIMIENTO", "mejor maestro"}};
    for (const Event& e : events) {
        // Going back to page 1 each time makes the later check for page 2 prove that the save
        // itself switched the page.
        f->pcHoja->setCurrentIndex(1);
        f->fecha_registroH->setDate(e.date);
        f->cmbCicloH->setCurrentIndex(e.cycle);
        f->cmbActividadH->setCurrentText(QString::fromUtf8(e.activity));
        f->tDetalleH->setPlainText(QString::fromUtf8(e.detail));
        f->btnGuardarHistorialClick();
        EXPECT_EQ(f->pcHoja->currentIndex(), 2);
        EXPECT_EQ(f->lblIdEvento->text(), QString());
        EXPECT_EQ(f->tDetalleH->toPlainText(), QString());
        EXPECT_EQ(f->cmbActividadH->currentIndex(), 0);
    }
    // The order by id makes the joined text predictable. It shows that the details are stored in
    // capitals and that cycle index 1 was 2025-2026, the older of the two.
    EXPECT_EQ(
        schoolValue(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS('|', id_empleado, fecha_registro, ciclo_escolar, "
                                   "actividad, detalles) ORDER BY id) FROM hoja_servicio"),
                    QString()),
        QStringLiteral("2|2025-11-03|2025-2026|PERMISO|TRES DIAS,2|2026-09-01|2026-2027|RECONOCIMIENTO|MEJOR MAESTRO"));
    ASSERT_EQ(f->gHist->rows(), 3); // highest id first, dates in the short format
    EXPECT_EQ(f->gHist->cell(3, 1), QStringLiteral("RECONOCIMIENTO"));
    EXPECT_EQ(f->gHist->cell(1, 2), platform::shortDate(QDate(2025, 11, 3)));

    // The pick takes the stored date, not the two-digit year of the cell.
    f->gHist->setRow(2);
    f->gHistDblClickCell();
    EXPECT_EQ(f->pcHoja->currentIndex(), 1);
    // The list runs from the highest id down, so row 2 of two events is the one saved first, which
    // has the lowest id.
    const QString id = schoolValue(QStringLiteral("SELECT MIN(id) FROM hoja_servicio"), QString());
    EXPECT_EQ(f->lblIdEvento->text(), id);
    EXPECT_EQ(f->fecha_registroH->date(), QDate(2025, 11, 3));
    EXPECT_EQ(f->cmbCicloH->currentText(), QStringLiteral("2025-2026"));
    EXPECT_EQ(f->cmbActividadH->currentText(), QStringLiteral("PERMISO"));
    EXPECT_EQ(f->tDetalleH->toPlainText(), QStringLiteral("TRES DIAS"));
    f->tDetalleH->setPlainText(QStringLiteral("cuatro dias"));
    f->btnGuardarHistorialClick();
    // Still two rows: the id left in lblIdEvento by the pick turned this save into an update.
    EXPECT_EQ(schoolValue(QStringLiteral("SELECT COUNT(*) FROM hoja_servicio"), QString()), QStringLiteral("2"));
    EXPECT_EQ(schoolValue(
                  QStringLiteral("SELECT CONCAT_WS('|', fecha_registro, detalles) FROM hoja_servicio WHERE id = ") + id,
                  QString()),
              QStringLiteral("2025-11-03|CUATRO DIAS"));

    // A stored cycle or activity that no entry has leaves the first entries.
    schoolSql(QStringLiteral("UPDATE hoja_servicio SET ciclo_escolar = '2019-2020', actividad = 'OTRA' WHERE id = ")
              + id);
    // The row was changed behind the screen, so the employee is loaded again before the pick.
    load("2");
    f->gHist->setRow(2);
    f->gHistDblClickCell();
    EXPECT_EQ(f->cmbCicloH->currentIndex(), 0);
    EXPECT_EQ(f->cmbActividadH->currentIndex(), 0);
    f->btnLimpiarHistorialClick();
    EXPECT_EQ(f->lblIdEvento->text(), QString());
    // Clearing takes today from the computer's clock, not from sesion.fecha_sistema, which the
    // fixture sets to a fixed day.
    EXPECT_EQ(f->fecha_registroH->date(), QDate::currentDate());

    // Another employee sees none of them.
    load("3");
    EXPECT_EQ(f->gHist->rows(), 2);
    EXPECT_EQ(f->gHist->cell(0, 1), QString());
}

// Teacher 1 has group 101 for two subjects, group 103, and group 102 in the previous cycle. The
// list shows 101 once, leaves out 102, and puts PRIMARIA before SECUNDARIA although 103 was
// inserted first.
TEST_F(EmployeeRecord, GroupsOfTheSessionCycleListedOnce)
{
    schoolSql(
        QStringLiteral("INSERT INTO relacion_maestros_grupo (id_maestro, id_grupo, id_materia, ciclo_escolar) VALUES "
                       "(1, 103, 5, '2026-2027'), (1, 101, 1, '2026-2027'), (1, 101, 2, '2026-2027'),"
                       "(1, 102, 1, '2025-2026'), (2, 102, 2, '2026-2027')"));
    const auto list = [this] {
        QStringList l;
        for (int i = 0; i < f->lstGrupos->count(); ++i) l << f->lstGrupos->item(i)->text();
        return l;
    };
    load("1");
    EXPECT_TRUE(f->pcDatos->isTabEnabled(2));
    EXPECT_EQ(list(), (QStringList{"PRIMERO A PRIMARIA", "PRIMERO A SECUNDARIA"}));
    load("3");
    // Loading a teacher without groups must also remove the entries of the teacher loaded before.
    EXPECT_EQ(list(), QStringList());
    load("2");
    EXPECT_EQ(list(), QStringList{"PRIMERO B PRIMARIA"});
    f->limpiar();
    EXPECT_EQ(list(), QStringList());
    EXPECT_FALSE(f->pcDatos->isTabEnabled(2));
}

// The state depends on the employee type and the correo flag. The button is enabled just for a
// teacher without a mailbox, the one case in which the screen proposes a user and a password.
TEST_F(EmployeeRecord, MailboxStateAtEachLoad)
{
    schoolSql(
        QStringLiteral("UPDATE empleados SET correo = 1, usuario = 'tst-pere5', password = '482913' WHERE id = 5;"
                       "UPDATE empleados SET correo = 1, usuario = 'tst-mora2', password = '735120' WHERE id = 2"));
    struct Case {
        const char* id;
        const char* user; // nullptr: a proposal
        const char* password;
        bool create;
        const char* messageText;
    };
    const Case cases[] = {
        {"4", "", "", false, "Imposible crear correo por no ser empleado tipo maestro."},
        {"5", "tst-pere5", "482913", false, "No es maestro pero tiene correo."},
        {"1", nullptr, nullptr, true, "Maestro sin correo."},
        {"2", "tst-mora2", "735120", false, "Maestro con correo."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        load(c.id);
        EXPECT_EQ(f->lblDominio->text(), QStringLiteral("prueba.edu.mx"));
        EXPECT_EQ(f->btnCorreo->isEnabled(), c.create);
        EXPECT_EQ(f->lblCorreo->text(), QString::fromUtf8(c.messageText));
        // A proposal contains fresh digits and cannot be compared with a fixed text, so it is
        // checked by its pattern further down.
        if (c.user) {
            EXPECT_EQ(f->tCorreo->text(), QLatin1String(c.user));
            EXPECT_EQ(f->tPassword->text(), QLatin1String(c.password));
        }
    }
    // A teacher without mailbox: school code, RFC start and id; fresh digits at each load.
    QStringList proposals;
    for (int i = 0; i < 3; ++i) {
        load("1");
        // Homoclave TST, the first four letters of GOMA800101AB1 and id 1 give tst-goma1. The
        // surname LOPEZ plays no part.
        EXPECT_EQ(f->tCorreo->text(), QStringLiteral("tst-goma1"));
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[1-9][0-9]{5}$")).match(f->tPassword->text()).hasMatch());
        proposals << f->tPassword->text();
    }
    proposals.removeDuplicates();
    // Two equal passwords among the three are tolerated; the check fails if all three are the
    // same.
    EXPECT_GT(proposals.size(), 1);
    EXPECT_TRUE(f->tCorreo->isReadOnly());
    EXPECT_TRUE(f->tPassword->isReadOnly());
    f->limpiar();
    EXPECT_EQ(f->tCorreo->text(), QString());
    EXPECT_EQ(f->tPassword->text(), QString());
    EXPECT_EQ(f->lblCorreo->text(), QString());
    EXPECT_FALSE(f->btnCorreo->isEnabled());
}

// Covers the order of the work: the panel must answer TRUE with a good status before the employee
// row is changed. After a failure the screen keeps the employee and the proposal, so a second try
// sends the same password.
TEST_F(EmployeeRecord, MailboxCreationOnThePanel)
{
    const auto row = [] {
        return schoolValue(
            QStringLiteral("SELECT CONCAT_WS('|', correo, usuario, password) FROM empleados WHERE id = 1"), QString());
    };
    load("1");
    const QString password = f->tPassword->text();
    struct Failure {
        const char* answer;
        int status;
        bool errorBox;
    };
    // The answer FALSE with status 200 leaves the row alone and shows no message. With status 500
    // the error wins even though the body says TRUE.
    for (const Failure& r : {Failure{"FALSE", 200, false}, Failure{"TRUE", 500, true}}) {
        SCOPED_TRACE(r.status);
        panel().reply(kAddStudentPath, QLatin1String(r.answer), r.status);
        msgs.clear();
        testsupport::clickAsUser(f->btnCorreo);
        EXPECT_EQ(row(), QStringLiteral("0||"));
        EXPECT_EQ(f->id_empleado_privada, QStringLiteral("1"));
        EXPECT_EQ(f->tPassword->text(), password);
        EXPECT_TRUE(f->btnCorreo->isEnabled());
        ASSERT_EQ(msgs.messages.size(), r.errorBox ? 1u : 0u);
        if (r.errorBox) {
            EXPECT_EQ(msgs.messages[0].icon, ui::Icon::Error);
            EXPECT_TRUE(msgs.messages[0].text.contains(QStringLiteral("500")));
        }
    }

    // Drops the two failed tries, so that the count below covers this click alone.
    panel().clearRequests();
    // The line break after TRUE must not turn the answer into a failure.
    panel().reply(kAddStudentPath, QStringLiteral("TRUE\n"));
    f->btnCorreoClick();
    const auto reqs = panel().requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].path, kAddStudentPath);
    EXPECT_EQ(reqs[0].names(), (QStringList{"nombre", "apell", "email", "passmail", "domain"}));
    EXPECT_EQ(reqs[0].field("nombre"), QStringLiteral("ANA"));
    // Both surnames travel in one field, joined by a space.
    EXPECT_EQ(reqs[0].field("apell"), QStringLiteral("LOPEZ RUIZ"));
    EXPECT_EQ(reqs[0].field("email"), QStringLiteral("tst-goma1"));
    EXPECT_EQ(reqs[0].field("passmail"), password);
    EXPECT_EQ(reqs[0].field("domain"), QStringLiteral("prueba.edu.mx"));
    EXPECT_EQ(row(), QStringLiteral("1|tst-goma1|") + password);
    ASSERT_FALSE(msgs.messages.empty());
    // The list still holds the error box of the last failed try, so the success message is looked
    // for at the end.
    EXPECT_EQ(msgs.messages.back().text, QStringLiteral("Correo Generado con éxito"));
    EXPECT_EQ(msgs.messages.back().title, QStringLiteral("Empleados"));
    EXPECT_EQ(msgs.messages.back().icon, ui::Icon::Information);
    EXPECT_EQ(f->id_empleado_privada, QString()); // the screen is cleared
    EXPECT_EQ(f->tNombre->text(), QString());
    EXPECT_EQ(f->tCorreo->text(), QString());

    load("1");
    // Once stored, the password is read back and no new digits are made.
    EXPECT_EQ(f->tPassword->text(), password);
    EXPECT_EQ(f->lblCorreo->text(), QStringLiteral("Maestro con correo."));
}

// Checks the look-up in three stages: missing data stops it before any request, an answer is
// written into tCurp without being saved, and a failed request leaves the fields as they were.
TEST_F(EmployeeRecord, CurpLookUpOnThePanel)
{
    load("1");
    // Checks first: nothing is sent.
    struct Missing {
        const char* name;
        std::function<void()> spoil;
        const char* messageText;
        // Page of pcDatos that holds the missing field and must be brought to the front.
        int tab;
    };
    const Missing missing[] = {
        {"first surname", [this] { f->tPaterno->setText(QStringLiteral(" ")); },
         "Favor de capturar el apellido paterno.", 0},
        {"names", [this] { f->tNombre->clear(); }, "Favor de capturar el nombre.", 0},
        {"state", [this] { f->cmbEdo->setCurrentIndex(0); }, "Favor de seleccionar el Estado.", 1},
    };
    for (const Missing& c : missing) {
        SCOPED_TRACE(c.name);
        // Loading again repairs the field spoiled in the previous round, so that just one is
        // missing at a time.
        load("1");
        c.spoil();
        // Starts from a page that no case expects, so the page check proves that the screen moved.
        f->pcDatos->setCurrentIndex(3);
        f->btnBuscarClick();
        EXPECT_TRUE(msgs.last(QString::fromUtf8(c.messageText)));
        EXPECT_EQ(f->pcDatos->currentIndex(), c.tab);
    }
    EXPECT_TRUE(panel().requests().empty());

    // A woman born in Jalisco; the panel's answers.
    struct Case {
        const char* answer;
        const char* curp;
    };
    const Case cases[] = {{"LORA850307MJCPZN05\r\n", "LORA850307MJCPZN05"},
                          {"Curp no encontrado.", "CURP NO ENCONTRADO!!!"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        load("1");
        panel().clearRequests();
        panel().reply(kCurpPath, QString::fromLatin1(c.answer));
        f->btnBuscarClick();
        const auto reqs = panel().requests();
        ASSERT_EQ(reqs.size(), 1u);
        EXPECT_EQ(reqs[0].path, kCurpPath);
        EXPECT_EQ(reqs[0].names(), (QStringList{"primerapellido", "segundoapellido", "nombre", "dianacimiento",
                                                "mesnacimiento", "anionacimiento", "sexo", "entidadnacimiento"}));
        QStringList values;
        for (const auto& [n, v] : reqs[0].fields) values << v;
        // The birth date 1985-03-07 is sent as day, month and year, with leading zeros kept.
        // FEMENINO goes out as M, for mujer, and JALISCO as JC, as the CURP codes them.
        EXPECT_EQ(values, (QStringList{"LOPEZ", "RUIZ", "ANA", "07", "03", "1985", "M", "JC"}));
        // The text is trimmed here, so the check does not depend on whether the screen keeps the
        // line break of the answer.
        EXPECT_EQ(f->tCurp->text().trimmed(), QLatin1String(c.curp));
        EXPECT_TRUE(f->pnlEspera->isHidden());
    }
    EXPECT_EQ(schoolValue(QStringLiteral("SELECT curp FROM empleados WHERE id = 1"), QString()),
              QString()); // nothing saved

    // An error status and a silent panel: the error box, the panel hidden, no field changed.
    struct Failure {
        const char* name;
        int status;
        double stall;
    };
    for (const Failure& c : {Failure{"status 500", 500, 0}, Failure{"stall", 200, 10}}) {
        SCOPED_TRACE(c.name);
        load("1");
        f->tCurp->setText(QStringLiteral("TECLEADA"));
        // Both failures carry a well-formed CURP in the body, so finding TECLEADA afterwards shows
        // that the answer was not used.
        panel().reply(kCurpPath, QStringLiteral("LORA850307MJCPZN05"), c.status, c.stall);
        msgs.clear();
        testsupport::clickAsUser(f->btnBuscar);
        ASSERT_EQ(msgs.messages.size(), 1u);
        EXPECT_EQ(msgs.messages[0].icon, ui::Icon::Error);
        EXPECT_TRUE(f->pnlEspera->isHidden());
        EXPECT_EQ(f->tCurp->text(), QStringLiteral("TECLEADA"));
        EXPECT_EQ(f->tPaterno->text(), QStringLiteral("LOPEZ"));
    }
}

} // namespace
