// The employee record: the type, fee-paid and hours rules as one table over
// the add, the assignment rule of a change, the clock number of a dropped
// employee, two workstations adding one RFC, and the screen's own flow.
#include "academics/cadena_fixture.h"
#include "academics/employee_rules.h"
#include "academics/frm_empleados.h"
#include "reportkit/report_form.h"
#include "support/commit_answers.h"
#include "support/concurrent_pairs.h"
#include "support/lock_waits.h"
#include <array>
#include <atomic>
#include <thread>

using namespace teaching_chain_test;
using academics::employees::Employee;
using academics::employees::Tab;
using testsupport::SeeLockWaits;
using testsupport::waitsForLock;

namespace {

// A complete record of each type: what a person fills in.
Employee base(int kind, bool feeBased, const QString& rfc)
{
    // The record passes the add's rules as it stands, so a test that spoils one field is refused
    // for that field alone. The key is built from the RFC, which keeps records with different RFCs
    // from meeting on the key.
    Employee e;
    e.tipo = kind;
    e.honorarios = feeBased;
    e.clave = "K-" + rfc;
    e.nombre = "LUZ";
    e.paternal = "SOLIS";
    e.rfc = rfc;
    e.curp = "SOLL800101MJCLZZ09";
    e.imss = "1234";
    e.estado = "JALISCO";
    e.tel_casa = "3312345678";
    e.horas = "20";
    e.cost = "150";
    // Administrative staff, type 1, are refused without a schedule; the other two types are saved
    // with this column empty.
    e.clave_hr = kind == 1 ? "MATUTINO" : "";
    e.ingreso = QDate(2026, 8, 1);
    e.fecha_nac = QDate(1980, 1, 1);
    e.sexo = "FEMENINO";
    return e;
}

using Employees = TeachingChain;

TEST_F(Employees, EmployeeRulesOnAdd)
{
    // One row is one departure from a valid record. A refused row names the message, the tab and
    // the field to go to; a saved row gives the stored columns instead and leaves savedRow null,
    // or not, accordingly: it is read only when messageText is empty.
    struct Case {
        const char* name;
        int kind;
        bool feeBased;
        std::function<void(Employee&)> edit;
        const char* messageText; // empty: saved
        Tab tab;
        const char* field;
        const char* savedRow; // clave|honorarios|horas|costo|clave_hr|baja of the saved row
    };
    // The keys K-R3 and K-R8 come from the position in this table: the fourth row gets RFC R3 and
    // the ninth R8. A row put in above them shifts the number and breaks both expectations.
    const Case cases[] = {
        {"fee-paid teacher without key or IMSS", 2, true,
         [](Employee& e) {
             // Both are cleared at once because a fee-paid teacher needs neither, while the next
             // two rows show a salaried one refused for lacking either.
             e.clave.clear();
             e.imss.clear();
         },
         "", Tab::NoTab, "", "|1|20|150.00||NULL"},
        {"salaried teacher without key", 2, false, [](Employee& e) { e.clave.clear(); }, "Favor de capturar la clave.",
         Tab::EmployeeData, "tClave", nullptr},
        {"salaried teacher without IMSS", 2, false, [](Employee& e) { e.imss.clear(); },
         "Favor de capturar el número de afiliación.", Tab::EmployeeData, "tImss", nullptr},
        {"salaried teacher keeps no hours", 2, false, [](Employee&) {}, "", Tab::NoTab, "", "K-R3|0|0|0.00||NULL"},
        {"tutor always fee-paid, no key", 3, false, [](Employee&) {}, "", Tab::NoTab, "", "|1|20|150.00||NULL"},
        {"tutor with 45 hours", 3, true, [](Employee& e) { e.horas = "45"; }, "No se pueden asignar más de 40 horas.",
         Tab::EmployeeData, "tHoras", nullptr},
        {"tutor with zero pay", 3, true, [](Employee& e) { e.cost = "0.00"; },
         "Favor de capturar las horas contratadas y el costo por hora", Tab::EmployeeData, "", nullptr},
        {"fee-paid teacher with hours 00", 2, true, [](Employee& e) { e.horas = "00"; },
         "Favor de capturar las horas contratadas y el costo por hora", Tab::EmployeeData, "", nullptr},
        {"administrative never fee-paid", 1, true, [](Employee&) {}, "", Tab::NoTab, "", "K-R8|0|0|0.00|MATUTINO|NULL"},
        {"administrative without schedule", 1, false, [](Employee& e) { e.clave_hr.clear(); },
         "Selecciona el horario del empleado", Tab::NoTab, "", nullptr},
        {"no surname", 2, true, [](Employee& e) { e.paternal = "  "; }, "Favor de capturar el apellido paterno.",
         Tab::EmployeeData, "tPaterno", nullptr},
        {"no state", 2, true, [](Employee& e) { e.estado = "SELECCIONAR"; }, "Favor de seleccionar el Estado.",
         Tab::PersonalData, "cmbEdo", nullptr},
        {"no phone", 2, true, [](Employee& e) { e.tel_casa.clear(); }, "Favor de capturar algún teléfono o celular.",
         Tab::PersonalData, "tTel", nullptr},
        {"mobile only, dropped", 2, true,
         [](Employee& e) {
             // The mobile number alone satisfies the phone rule. With alta false the leaving date
             // is stored, so the last column reads 2026-09-01 where the other saved rows read
             // NULL.
             e.tel_casa.clear();
             e.celular = "33";
             e.alta = false;
             e.baja = QDate(2026, 9, 1);
         },
         "", Tab::NoTab, "", "|1|20|150.00||2026-09-01"},
        {"key of another", 1, false, [](Employee& e) { e.clave = "M1"; }, "Ya existe un usuario con esta clave.",
         Tab::NoTab, "", nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The add refuses an RFC already on file, so the rows must not share one. R0, saved by the
        // first row, is used again after the loop to provoke that refusal.
        const QString rfc = "R" + QString::number(n++);
        Employee e = base(c.kind, c.feeBased, rfc);
        c.edit(e);
        qint64 id = 0;
        // The add hands back the new row's id through the pointer, and the check of a saved row
        // reads by it, since several saved rows have no key to look for.
        const auto r = academics::employees::add(dm->CONEXION_COLEGIO, e, &id);
        if (*c.messageText) {
            // The checks below dereference the result, so a record saved by mistake has to end the
            // test here.
            ASSERT_TRUE(r.has_value());
            EXPECT_EQ(r->messageText, QString::fromUtf8(c.messageText));
            EXPECT_EQ(r->tab, c.tab);
            EXPECT_EQ(r->field, QString::fromLatin1(c.field));
            // A refusal must leave nothing behind; the RFC belongs to this case alone, so the
            // count cannot pick up a row of another.
            EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM empleados WHERE rfc = '" + rfc + "'", QString()), "0");
        } else {
            ASSERT_FALSE(r.has_value()) << r->messageText.toStdString();
            // CONCAT_WS skips NULL arguments but keeps empty strings, so the leading bar in
            // "|1|20|150.00||NULL" also proves that the key was stored empty and not NULL. IFNULL
            // is needed on baja for the same reason: without it the column would vanish from the
            // text.
            EXPECT_EQ(
                schoolValue(QStringLiteral("SELECT CONCAT_WS('|', clave, honorarios, horas_contratadas, costo_hora, "
                                           "clave_hr, IFNULL(baja, 'NULL')) FROM empleados WHERE id = %1")
                                .arg(id),
                            QString()),
                QString::fromLatin1(c.savedRow));
        }
    }
    // A second RFC of another person is refused; a clock number of a dropped employee too.
    schoolSql("UPDATE empleados SET id_checador = '77', status = 0 WHERE id = 2");
    // The first table row was fee-paid and saved under R0, so this record differs from it in key
    // but meets it on the RFC.
    Employee e = base(2, true, "R0");
    EXPECT_EQ(academics::employees::add(dm->CONEXION_COLEGIO, e)->messageText, "Ya existe un usuario con este RFC.");
    e = base(2, true, "NUEVO");
    // The stored number is '77' without spaces. The leading space would make a plain comparison
    // miss it, so the refusal shows that the padding does not count.
    e.id_checador = " 77 ";
    const auto r = academics::employees::add(dm->CONEXION_COLEGIO, e);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->messageText, "Ya esta asignado ese ID Checador a otro empleado");
    EXPECT_EQ(r->titleText, "Nubra - Aviso");
    EXPECT_EQ(r->box, academics::employees::Box::Information);
}

TEST_F(Employees, AssignmentRuleOnChange)
{
    // Teacher 1 has a group row of an earlier cycle; tutor 4 has a subject.
    schoolSql(
        "INSERT INTO relacion_maestros_grupo VALUES (1, 101, 1, '2020-2021');"
        "INSERT INTO relacion_maestros_asignaturas VALUES (4, 1);"
        "UPDATE empleados SET rfc = CONCAT('RFC', id), curp = 'C', imss = '1', estado = 'JALISCO', tel_casa = '1', "
        "horas_contratadas = 10, costo_hora = 100");
    // savedType and addSaved describe the employee before the change and go to update as arguments
    // of their own; kind and active are the new values and travel in the record.
    struct Case {
        const char* name;
        const char* id;
        int savedType;
        bool addSaved;
        int kind;
        bool active;
        bool refused;
    };
    // Teacher 1 is refused both ways of ceasing to be an active teacher, by leaving and by
    // changing type, while the group row exists. The same teacher returning to active is accepted,
    // and so is a tutor with a subject who becomes a teacher. Teacher 2 has no rows and may leave.
    const Case cases[] = {
        {"teacher with a group row dropped", "1", 2, true, 2, false, true},
        {"teacher with a group row to administrative", "1", 2, true, 1, true, true},
        {"tutor with a subject to teacher", "4", 3, true, 2, true, false},
        {"dropped teacher back to ALTA", "1", 2, false, 2, true, false},
        {"teacher without rows dropped", "2", 2, true, 2, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Type 2 is taken as salaried here, which makes key and IMSS compulsory; the base record
        // supplies the IMSS and the next line the key.
        Employee e = base(c.kind, c.kind != 2, "RFC" + QString::fromLatin1(c.id));
        e.clave = "M" + QString::fromLatin1(c.id);
        e.alta = c.active;
        // The date is set for active employees too; alta decides the status that is checked below.
        e.baja = QDate(2026, 9, 30);
        const auto r = academics::employees::update(dm->CONEXION_COLEGIO, c.id, e, c.savedType, c.addSaved);
        EXPECT_EQ(r.has_value(), c.refused);
        if (r) {
            EXPECT_EQ(r->messageText, academics::employees::kAssigned);
        } else {
            // Type and status are read as one text: tutor 4 turned into an active teacher gives
            // "21", teacher 2 dropped gives "20".
            EXPECT_EQ(schoolValue(
                          QStringLiteral("SELECT CONCAT(tipo_empleado, status) FROM empleados WHERE id = %1").arg(c.id),
                          QString()),
                      QStringLiteral("%1%2").arg(c.kind).arg(c.active ? 1 : 0));
        }
    }
    // A change does not test the RFC against other rows.
    Employee e = base(2, false, "RFC3");
    // Employee 2 keeps the key M2 but takes RFC3, which the UPDATE above gave to employee 3. The
    // change goes through, so the count of that RFC becomes 2.
    e.clave = "M2";
    EXPECT_FALSE(academics::employees::update(dm->CONEXION_COLEGIO, "2", e, 2, true).has_value());
    EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM empleados WHERE rfc = 'RFC3'", QString()), "2");
}

TEST_F(Employees, TwoWorkstationsAddingOneRfcGiveOneRow)
{
    // Workstation B is in the middle of its add: it has written the adds'
    // turn row and inserted the RFC. A's add waits on that row, then finds
    // the row B committed.
    SeeLockWaits lockWaits;
    const db::ConnectionParams params = dm->parameters(QStringLiteral("aulario_TST"));
    db::Connection b(QStringLiteral("b"), db::OnLostConnection::Report);
    b.setParams(params);
    // The transaction stays open until the commit further down; it is what keeps the turn row
    // locked and the new employee unseen by A.
    b.begin();
    db::Query qb(b);
    // Whether the row exists or not, this statement writes it and so holds its lock. IFNULL
    // matters for a row with a NULL folio, since NULL + 1 would stay NULL.
    qb.sql("INSERT INTO docfolios (documento, folio) VALUES ('Empleados', 1) "
           "ON DUPLICATE KEY UPDATE folio = IFNULL(folio, 0) + 1")
        .exec();
    qb.sql("INSERT INTO empleados (tipo_empleado, honorarios, nombre, ap_paterno, rfc, curp) "
           "VALUES (2, 1, 'LUZ', 'SOLIS', 'DOBLE', 'SOLL800101MJCLZZ09')")
        .exec();
    db::Connection ca(QStringLiteral("a"), db::OnLostConnection::Report);
    ca.setParams(params);
    // One statement is run before the thread starts, so that the connection is up and has the
    // server thread id the wait below looks for.
    db::Query(ca).sql("SELECT 1").open();
    // Tells the wait that A has ended, so it need not go on looking for a lock if the add returned
    // without meeting one.
    std::atomic<bool> fin{false};
    // Written by the thread and read after the join, which is what makes the unguarded access
    // correct.
    std::optional<academics::employees::Rejection> deA;
    std::thread a([&] {
        // An exception leaving a std::thread function ends the whole program. Its text is carried
        // out as a rejection instead, and the comparison after the join then fails showing that
        // text.
        try {
            deA = academics::employees::add(ca, base(2, true, "DOBLE"));
        } catch (const std::exception& e) {
            academics::employees::Rejection r;
            r.messageText = QString::fromUtf8(e.what());
            deA = r;
        }
        fin = true;
    });
    // This has to be an EXPECT: an ASSERT would return with the thread still joinable, and
    // destroying it in that state terminates the program.
    EXPECT_TRUE(waitsForLock(params, ca.serverThreadId(), [&] { return fin.load(); })) << "A waits for B's turn";
    // The commit must come before the join, because A is waiting for the lock it releases; the
    // other way round the test would sit until A's wait timed out.
    b.commit();
    a.join();
    ASSERT_TRUE(deA.has_value());
    EXPECT_EQ(deA->messageText, "Ya existe un usuario con este RFC.");
    EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM empleados WHERE rfc = 'DOBLE'", QString()), "1");

    // Two adds at the same moment, many times: one row each time, the other told so.
    for (int i = 0; i < 20; ++i) {
        // A new RFC for every round, so that neither side can be refused because of an earlier
        // round's row.
        const QString rfc = QStringLiteral("PAR%1").arg(i);
        const std::array<QString, 2> r = testsupport::saveTwoAtOnce([&](int, const std::function<void()>& start) {
            // Each side needs a connection of its own to be a separate session. It is opened
            // before start(), so the time to connect does not pull the two adds apart.
            db::Connection c(QStringLiteral("lado"), db::OnLostConnection::Report);
            c.setParams(params);
            db::Query(c).sql("SELECT 1").open();
            start();
            const std::optional<academics::employees::Rejection> x = academics::employees::add(c, base(2, true, rfc));
            // An empty text stands for saved, which is how the checks below tell the winner from
            // the side that was refused.
            return x ? x->messageText : QString();
        });
        // The sum is 2 if both were saved and 0 if both were refused; one saved and one refused
        // gives 1.
        EXPECT_EQ(int(r[0].isEmpty()) + int(r[1].isEmpty()), 1) << rfc.toStdString();
        EXPECT_EQ(r[0].isEmpty() ? r[1] : r[0], "Ya existe un usuario con este RFC.") << rfc.toStdString();
        EXPECT_EQ(schoolValue(QStringLiteral("SELECT COUNT(*) FROM empleados WHERE rfc = '%1'").arg(rfc), QString()),
                  "1");
    }
}

// The adds keep apart by a row they write, not by a named lock (which holds
// on one server of a cluster only): a named lock of the old kind held
// elsewhere does not hold an add up.
TEST_F(Employees, AnAddTakesNoNamedLock)
{
    db::Connection other(QStringLiteral("otra"), db::OnLostConnection::Report);
    other.setParams(dm->parameters(QStringLiteral("aulario_TST")));
    db::Query q(other);
    q.sql("SELECT GET_LOCK(CONCAT('empleados_', DATABASE()), 0) AS ok").open();
    // GET_LOCK returns 1 when the lock was obtained. Without it the test would prove nothing,
    // since no other session would be holding the name.
    ASSERT_EQ(q.field("ok").integer(), 1);
    qint64 id = 0;
    // The lock belongs to the session of "other", which lives to the end of the test, so it is
    // still held while this add runs.
    EXPECT_FALSE(academics::employees::add(dm->CONEXION_COLEGIO, base(1, false, "SINCANDADO"), &id).has_value());
    EXPECT_EQ(schoolValue(QStringLiteral("SELECT rfc FROM empleados WHERE id = %1").arg(id), QString()), "SINCANDADO");
}

TEST_F(Employees, EmployeeScreenAddLoadChange)
{
    schoolSql(
        "INSERT INTO cat_hr_admin (clave, nombre, hr_entrada, hr_salida) VALUES ('M', 'MATUTINO', '07:00', '15:00')");
    Tf_empleados* f = open(f_empleados);
    EXPECT_EQ(f->g->rows(), 8);
    // The filter finds a second surname too; the list is by surname first.
    f->tFiltro->setText("RUIZ");
    // Cells are addressed by column, then row: LOPEZ RUIZ ANA stands in the first data row
    // although the filter matched her second surname.
    ASSERT_EQ(f->g->rows(), 2);
    EXPECT_EQ(f->g->cell(2, 1), "LOPEZ RUIZ ANA");

    // A tutor: fee-paid ticked and locked, key emptied, hours and pay open.
    f->limpiar();
    // A key is typed first so that there is something for the change of type to clear.
    f->tClave->setText("X");
    f->rdTipoClick(2);
    // The radio items count from 0 and the stored types from 1: index 2 is saved as type 3, and
    // index 0 further down as type 1.
    f->rdTipo->setItemIndex(2);
    f->rdTipoClick(2);
    EXPECT_TRUE(f->chkHonorarios->isChecked());
    EXPECT_FALSE(f->chkHonorarios->isEnabled());
    EXPECT_EQ(f->tClave->text(), "");
    EXPECT_TRUE(f->tHoras->isEnabled());
    f->tHoras->setText("45");
    // Setting the text does not leave the field, so the exit handler is called directly. It cuts
    // 45 down to 40 and warns, where the add itself refuses more than 40.
    f->tHorasExit();
    EXPECT_EQ(f->tHoras->text(), "40");
    EXPECT_TRUE(msgs.last("No se pueden asignar más de 40 horas."));
    f->tNombre->setText("rosa");
    f->tPaterno->setText("vera");
    f->tRfc->setText("VERR800101");
    f->tCurp->setText("VERR800101MJCLZZ09");
    f->tCosto->setText("120.5");
    // The state is still missing, so this save is refused and the screen turns to the page at
    // index 1, where the state is chosen.
    f->btnGuardarClick();
    EXPECT_TRUE(msgs.last("Favor de seleccionar el Estado."));
    EXPECT_EQ(f->pcDatos->currentIndex(), 1);
    f->cmbEdo->setCurrentText("JALISCO");
    f->tCel->setText("3311");
    f->btnGuardarClick();
    EXPECT_TRUE(msgs.last("Se guardo la información."));
    EXPECT_EQ(msgs.messages.back().title, "Aulario");
    EXPECT_FALSE(f->btnGuardar->isEnabled());
    // The row shows what was changed on the way: "rosa" is stored as ROSA, the hours as the
    // reduced 40 and the pay 120.5 as 120.50.
    EXPECT_EQ(
        schoolValue("SELECT CONCAT_WS('|', tipo_empleado, honorarios, clave, nombre, horas_contratadas, costo_hora, "
                    "estado, status, IFNULL(baja, 'NULL')) FROM empleados WHERE rfc = 'VERR800101'",
                    QString()),
        "3|1||ROSA|40|120.50|JALISCO|1|NULL");

    // Load it; a stored schedule that is no entry leaves none, so a change to
    // administrative asks for one.
    const QString id = schoolValue("SELECT id FROM empleados WHERE rfc = 'VERR800101'", QString());
    schoolSql("UPDATE empleados SET clave_hr = 'BORRADO' WHERE id = " + id);
    f->tFiltro->setText("VERA");
    f->g->setRow(1);
    f->gDblClickCell();
    EXPECT_EQ(f->id_empleado_privada, id);
    EXPECT_EQ(f->tFiltro->text(), "");
    // Loading an employee empties the filter, so the full list is back: the 8 of the start plus
    // the tutor just added.
    EXPECT_EQ(f->g->rows(), 9);
    EXPECT_EQ(f->tCosto->text(), "120.50");
    EXPECT_TRUE(f->pcDatos->isTabEnabled(4));
    EXPECT_EQ(f->cmbClave->currentIndex(), -1);
    f->rdTipo->setItemIndex(0);
    f->rdTipoClick(0);
    // The tutor was saved without key or IMSS. Both are filled in here so that the schedule is
    // what the change is refused for.
    f->tClave->setText("A9");
    f->tImss->setText("99");
    f->btnActualizarClick();
    EXPECT_TRUE(msgs.last("Selecciona el horario del empleado"));
    // The entry is the one inserted at the top of the test. Its name MATUTINO is what ends up in
    // clave_hr, not its key M.
    f->cmbClave->setCurrentIndex(0);
    f->btnActualizarClick();
    EXPECT_TRUE(msgs.last("Se actualizó la información."));
    EXPECT_EQ(
        schoolValue("SELECT CONCAT_WS('|', tipo_empleado, honorarios, clave, clave_hr) FROM empleados WHERE id = " + id,
                    QString()),
        "1|0|A9|MATUTINO");

    // An empty row chooses nothing.
    f->limpiar();
    f->tFiltro->setText("NADIE");
    // The filter matches nobody, so row 1 holds no employee, and the double click has to warn and
    // leave the chosen id empty.
    f->g->setRow(1);
    f->gDblClickCell();
    EXPECT_TRUE(msgs.last("Seleccione el empleado."));
    EXPECT_TRUE(f->id_empleado_privada.isEmpty());
}

// A change that touches nothing writes back what the screen shows, disabled
// fields too: the hours and pay of salaried and administrative staff, the
// stored key of a fee-paid teacher.
TEST_F(Employees, ChangeWithNothingTouchedKeepsTheRow)
{
    schoolSql(
        "INSERT INTO cat_hr_admin (clave, nombre, hr_entrada, hr_salida) VALUES ('M', 'MATUTINO', '07:00', '15:00');"
        "INSERT INTO empleados (id, clave, tipo_empleado, honorarios, nombre, ap_paterno, ap_materno, rfc, curp, imss, "
        "id_checador, status, ingreso, baja, direccion, cp, estado, ciudad, tel_casa, celular, email, fecha_nac, sexo, "
        "edo_civil, tipo_sangre, ocupacion, observaciones, profesion, egresado, estudios, cedula_profesional, "
        "horas_contratadas, costo_hora, clave_hr, correo, usuario, password) VALUES "
        "(11, 'M11', 2, 0, 'IRMA', 'SALAS', 'CRUZ', 'SACI800101', 'SACI800101MJCLRR01', '111', '41', 1, '2020-08-01', "
        "NULL, 'CALLE 1', '44100', 'JALISCO', 'ZAPOPAN', '3311111111', '', 'irma@x.mx', '1980-01-01', 'FEMENINO', "
        "'CASADA', 'O+', 'DOCENTE', 'NINGUNA', 'MAESTRA', 'UDG', 'LICENCIATURA', 'C11', 25, 180.00, '', 1, 'tst-saci11', "
        "'123456'),"
        "(12, 'A12', 1, 0, 'JORGE', 'TELLO', 'MENA', 'TEMJ800101', 'TEMJ800101HJCLNR02', '222', '', 1, '2019-01-07', "
        "NULL, '', '', 'COLIMA', '', '', '3122222222', '', '1979-05-05', 'MASCULINO', '', '', '', '', '', '', '', '', "
        "40, 9999999999.99, 'MATUTINO', 0, '', ''),"
        "(13, 'K-77', 2, 1, 'KARLA', 'URIBE', '', 'UIKA800101', 'UIKA800101MJCLRR03', '', '', 1, '2021-02-01', NULL, "
        "'', '', 'JALISCO', '', '3313333333', '', '', '1981-03-03', 'FEMENINO', '', '', '', '', '', '', '', '', 12, "
        "150.50, '', 0, '', '')");
    // Reads the whole row as name=value pairs, so a change in a column nobody thought of shows up
    // as well. NULL is spelled out because a field turned from NULL into an empty string would
    // otherwise look the same.
    const auto row = [](const char* id) {
        db::Query q(dm->CONEXION_COLEGIO);
        q.sql(QStringLiteral("SELECT * FROM empleados WHERE id = :id"));
        q.param(":id", QString::fromLatin1(id));
        q.open();
        QStringList l;
        for (int i = 0; i < q.columnCount(); ++i)
            l << q.columnName(i) + QLatin1Char('=') + (q.field(i).isNull() ? QStringLiteral("NULL") : q.field(i).str());
        return l.join(QLatin1Char('|'));
    };
    Tf_empleados* f = open(f_empleados);
    struct Case {
        const char* name;
        const char* id;
        const char* hours;
        const char* cost;
        const char* code;
    };
    // The first two hold hours and pay that an add would store as zero, and the third a key that
    // is not required of fee-paid teachers. The amount 9999999999.99 must also survive the trip
    // through the text field to the cent.
    const Case cases[] = {
        {"salaried teacher", "11", "25", "180.00", "M11"},
        {"administrative", "12", "40", "9999999999.99", "A12"},
        {"fee-paid teacher", "13", "12", "150.50", "K-77"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before the screen loads the employee, so the comparison at the end covers both the
        // loading and the writing.
        const QString before = row(c.id);
        f->llenar_datos(QString::fromLatin1(c.id));
        // The screen is checked before the update, which separates a value lost on loading from
        // one lost on writing.
        EXPECT_EQ(f->tHoras->text(), c.hours);
        EXPECT_EQ(f->tCosto->text(), c.cost);
        EXPECT_EQ(f->tClave->text(), c.code);
        f->btnActualizarClick();
        EXPECT_TRUE(msgs.last("Se actualizó la información."));
        EXPECT_EQ(row(c.id), before);
    }
}

// A new employee whose COMMIT is answered with an error after the server
// applied it, then added again: one row, told saved or of unknown outcome,
// and the second add refused as the clock number's (or the RFC's) own.
TEST_F(Employees, ANewEmployeeIsStoredOnceWhateverItsCommitIsAnswered)
{
    // Puts a relay between the school connection and the server; the check at the end uses it to
    // alter how a COMMIT is answered.
    testsupport::ThroughRelay school(dm->CONEXION_COLEGIO);
    Employee e = base(2, true, "ZUÑL800101AB1");
    // The clock number ties the entry together: the clean-up deletes by it, the read-back selects
    // by it, and a repeated add can be refused for it.
    e.id_checador = "777";
    const std::vector<testsupport::PressedSave> saves = {
        {"a new employee with a clock number",
         [] { schoolSql("DELETE FROM empleados WHERE id_checador = '777'"); },
         [&] {
             // A database error is returned as its user text and not let through, so an unknown
             // outcome can be compared like an answer the user would see.
             try {
                 const auto r = academics::employees::add(dm->CONEXION_COLEGIO, e);
                 return QStringList{r ? r->messageText : QStringLiteral("Saved")};
             } catch (const db::Error& x) {
                 return QStringList{db::userText(x)};
             }
         },
         [] {
             return testsupport::schoolRows("SELECT rfc, nombre, ap_paterno, id_checador FROM empleados "
                                            "WHERE id_checador = '777'");
         },
         {QStringLiteral("Saved")},
         {QStringLiteral("Ya esta asignado ese ID Checador a otro empleado"),
          QStringLiteral("Ya existe un usuario con este RFC.")}},
    };
    testsupport::expectStoredOnceUnderEveryCommitAnswer(school.relay, saves);
}

} // namespace
