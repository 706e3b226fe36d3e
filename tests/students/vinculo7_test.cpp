// The parents programme: registration into the survey database and the
// validation mail on a real port-25 mail peer.
#include "students/alumnos_fixture.h"
#include "students/frm_busqueda_alumnos.h"
#include "students/frm_v7_registro.h"
#include "students/frm_v7_validacion.h"
#include "students/vinculo7.h"
#include "support/peers.h"
#include <QCoreApplication>
#include <QRegularExpression>

using namespace testsupport;
using namespace studenttest;

namespace {

// Writes through the survey connection of the data module, the same one oneSurvey reads back from.
void surveySql(const QString& text) { runStatements(dm->CONEXION_LIME_SURVEY, text); }
QString oneSurvey(const QString& select)
{
    db::Query q(dm->CONEXION_LIME_SURVEY);
    q.sql(select).open();
    return q.eof() ? QStringLiteral("<none>") : q.field(0).str();
}

// Fixture of the registration screen. The students are picked to differ: 60 is in level 3 with a
// choice of teachers, 61 in level 2 with one teacher, 62 in a group without a teacher, and 63 has
// NULL for level, grade and group.
class Vinculo7 : public School {
protected:
    void SetUp() override
    {
        // The rows below refer to levels, grades and groups that are not inserted here, so the
        // base set-up has to run first.
        School::SetUp();
        // Level 3 (SECUNDARIA) lists its teachers; level 2 has one per group.
        sql(QStringLiteral(
            "INSERT INTO grados (idgrados, descripcion, clave_nivel, status, correo) VALUES (7, 'SEGUNDO', 3, '1', '0');"
            "INSERT INTO grupos (idgrupos, grupo, clave_grado) VALUES (8, 'B', 7);"
            "INSERT INTO datos_padres (id, pa_nombre, pa_correo, pa_tel, pa_cel, pa_trabajo, ma_nombre, ma_correo,"
            " ma_tel, ma_cel, ma_trabajo) VALUES"
            " (3, 'PEDRO GARCIA', 'p@g.mx', '111', '112', '113', 'LUCIA LOPEZ', 'l@l.mx', '', '222', ''),"
            " (4, 'Nill', '', '', '', '', 'ROSA DIAZ', 'r@d.mx', '3', '4', '5');"
            "INSERT INTO alumnos (matricula, apellidop, apellidom, nombres, id_nivel, id_grado, id_grupo, status, id_papa)"
            " VALUES (60, 'GARCIA', 'LOPEZ', 'ANA', 3, 3, 3, 'Activo', 3),"
            " (61, 'RUIZ', 'DIAZ', 'LEO', 2, 2, 2, 'Activo', 4),"
            " (62, 'SOTO', 'MAR', 'EVA', 2, 2, 6, 'Activo', 3),"
            " (63, 'SIN', 'GRUPO', 'UNO', NULL, NULL, NULL, 'Activo', 3);"
            "INSERT INTO empleados (id, nombre, ap_paterno, ap_materno, status) VALUES"
            " (1, 'MARIA', 'ZETA', 'VEGA', 1), (2, 'JOSE', 'ALBA', 'RIOS', 1), (3, 'LUIS', 'MORA', 'PAZ', 1);"
            "INSERT INTO relacion_maestros_grupo (id_maestro, id_grupo, id_materia, ciclo_escolar) VALUES"
            " (1, 3, 1, '2026-2027'), (2, 8, 1, '2026-2027'), (1, 8, 2, '2026-2027'), (3, 2, 1, '2026-2027')"));
        // Calls the show handler directly, once the rows are in, so that it runs against the
        // finished data.
        f_v7_registro->FormShow();
    }
    // Looks a student up as the screen does it: the number goes into the box and the box's Enter
    // handler is called directly, without a key event.
    static void load(const char* m)
    {
        f_v7_registro->EditMatricula->setText(QLatin1String(m));
        f_v7_registro->EditMatriculaEnter();
    }
};

// Loads several students into the same form one after the other, so each step also checks that
// nothing of the student before remains.
TEST_F(Vinculo7, TeacherOfTheStudent)
{
    Tf_v7_registro* f = f_v7_registro;
    load("60");
    EXPECT_EQ(f->EditNomAl->text(), QStringLiteral("GARCIA LOPEZ ANA"));
    EXPECT_EQ(f->EditNivel->text(), QStringLiteral("SECUNDARIA"));
    EXPECT_EQ(f->EditGdo->text(), QStringLiteral("PRIMERO A"));
    EXPECT_TRUE(f->EditMaestro->isHidden());
    EXPECT_FALSE(f->Combomaestro->isHidden());
    // MARIA is tied to groups 3 and 8, both of level 3, so a plain join would give her twice. JOSE
    // ALBA comes before MARIA ZETA by surname although his id is higher. LUIS teaches only group
    // 2, of level 2, and is absent.
    EXPECT_EQ(comboItems(f->Combomaestro), (QStringList{".::SELECCIONAR::.", "JOSE ALBA RIOS", "MARIA ZETA VEGA"}))
        << "each teacher of any group of the level once, by surname";
    choose(f->Combomaestro, QStringLiteral("MARIA ZETA VEGA"), Qt::MatchExactly);
    EXPECT_EQ(f->EditMaestro->text(), QStringLiteral("MARIA ZETA VEGA"));

    // Group 2 has a single teacher, so the text box takes the place of the list that student 60
    // needed.
    load("61");
    EXPECT_EQ(f->EditMaestro->text(), QStringLiteral("LUIS MORA PAZ"));
    EXPECT_FALSE(f->EditMaestro->isHidden());
    EXPECT_TRUE(f->Combomaestro->isHidden());
    // Group 6 has no row in relacion_maestros_grupo: the teacher box shows a fixed text, while
    // level and grade still load.
    load("62");
    EXPECT_EQ(f->EditMaestro->text(), QStringLiteral("Maestro NO Registrado"));
    EXPECT_EQ(f->EditGdo->text(), QStringLiteral("PRIMERO B"));
    // A student without level, grade or group is a valid one: the boxes go empty, and no message
    // is shown.
    load("63");
    EXPECT_EQ(f->EditNivel->text(), QString());
    EXPECT_EQ(f->EditMaestro->text(), QString());
    EXPECT_TRUE(msgs.messages.empty());

    load("999");
    EXPECT_TRUE(msgs.last(QStringLiteral("No se encontro el alumno !")));
    EXPECT_EQ(msgs.messages.back().title, QStringLiteral("Vinculo 7"));
    EXPECT_EQ(f->EditMatricula->text(), QString());
    // The failed search has emptied the number box, so a second Enter meets the other check, the
    // one for a missing number.
    f->EditMatriculaEnter();
    EXPECT_TRUE(msgs.last(QStringLiteral("Debes introducir el número de registro !")));
}

// Goes from one parent to the other both within a student and across students. The two ticks
// exclude each other, and quien holds the prefix of the chosen parent's columns, "pa" or "ma".
TEST_F(Vinculo7, ParentBoxesHoldOnlyTheChosenParent)
{
    Tf_v7_registro* f = f_v7_registro;
    // Student 61 points to parents row 4, whose father is stored as "Nill"; the form has to treat
    // that text as an empty name.
    load("61");
    f->CheckBoxPapa->click();
    EXPECT_EQ(f->quien, QStringLiteral("pa"));
    EXPECT_EQ(f->EditNombre->text(), QString()) << "\"Nill\" is no name";
    f->CheckBoxMama->click();
    EXPECT_FALSE(f->CheckBoxPapa->isChecked());
    EXPECT_EQ(f->quien, QStringLiteral("ma"));
    EXPECT_EQ((QStringList{f->EditNombre->text(), f->EditCorreo->text(), f->edittelcasa->text(), f->EditCel->text(),
                           f->EditTelWork->text()}),
              (QStringList{"ROSA DIAZ", "r@d.mx", "3", "4", "5"}));
    // In parents row 3 the father has 111 and 113 where the mother has empty fields. If only
    // filled fields were copied, his numbers would still stand in her boxes.
    load("60");
    f->CheckBoxPapa->click();
    f->CheckBoxMama->click();
    EXPECT_EQ((QStringList{f->EditNombre->text(), f->EditCorreo->text(), f->edittelcasa->text(), f->EditCel->text(),
                           f->EditTelWork->text()}),
              (QStringList{"LUCIA LOPEZ", "l@l.mx", "", "222", ""}))
        << "the father's data does not stay";
    // Saving is open even with empty boxes; whether they are complete is decided on the click, as
    // the next test shows.
    EXPECT_TRUE(f->bguardar->isEnabled());
}

// Walks through the checks of the save button in their order: first the teacher, then the empty
// boxes, and only then the insert.
TEST_F(Vinculo7, EmptyBoxesAndTheTeacherAreRequired)
{
    Tf_v7_registro* f = f_v7_registro;
    load("60");
    f->CheckBoxMama->click();
    // The mother's home and work phones are empty too, yet only the teacher is asked for, because
    // that check ends the click before the boxes are looked at.
    f->bguardarClick();
    EXPECT_EQ(msgs.texts(), QStringList{"Selecciona el maestro asesor de grupo"});
    choose(f->Combomaestro, QStringLiteral("JOSE ALBA RIOS"), Qt::MatchExactly);
    msgs.clear();
    f->bguardarClick();
    // One message for each empty box, here the home phone and the work phone.
    EXPECT_EQ(msgs.texts(), (QStringList(2, QStringLiteral("Favor de completar los datos"))));
    // The boxes that must be completed become writable, while the cell phone, loaded as 222, stays
    // locked.
    for (QLineEdit* e : {f->edittelcasa, f->EditTelWork})
        EXPECT_FALSE(e->isReadOnly()) << e->objectName().toStdString();
    EXPECT_TRUE(f->EditCel->isReadOnly());
    EXPECT_EQ(oneSurvey(QStringLiteral("SELECT COUNT(*) FROM user_encuesta")), QStringLiteral("0"));

    // Three empty boxes: three messages, each box made writable.
    f->edittelcasa->clear();
    f->EditTelWork->clear();
    f->EditCorreo->clear();
    msgs.clear();
    f->bguardarClick();
    EXPECT_EQ(msgs.texts(), (QStringList(3, QStringLiteral("Favor de completar los datos"))));
    EXPECT_FALSE(f->EditCorreo->isReadOnly());

    // setText works on a read-only box as well, so it is the isReadOnly checks above that show a
    // user could type here.
    f->edittelcasa->setText(QStringLiteral("9"));
    f->EditTelWork->setText(QStringLiteral("8"));
    f->EditCorreo->setText(QStringLiteral("l@l.mx"));
    msgs.clear();
    f->bguardarClick();
    EXPECT_EQ(msgs.texts(), QStringList{"Padre registrado con éxito"});
    // The stored row must hold the teacher chosen in the list and the typed phones, not the empty
    // values loaded from the parents table.
    EXPECT_EQ(oneSurvey(QStringLiteral("SELECT CONCAT_WS('|', maestro, telefono, telwork, nivel) FROM user_encuesta")),
              QStringLiteral("JOSE ALBA RIOS|9|8|SECUNDARIA"));
}

// Covers the stored row first, then the password and user name makers by themselves, where fixed
// inputs allow exact results.
TEST_F(Vinculo7, RegistrationWritesNewCredentials)
{
    Tf_v7_registro* f = f_v7_registro;
    load("61");
    f->CheckBoxMama->click();
    f->bguardarClick();
    EXPECT_EQ(msgs.texts(), QStringList{"Padre registrado con éxito"});
    // CONCAT_WS leaves out NULL arguments, so a column left NULL would shorten the text and fail
    // the comparison. The last two parts are conditions and give 1 when true: fec_insc is set,
    // while fecha stays NULL until the validation.
    EXPECT_EQ(oneSurvey(QStringLiteral(
                  "SELECT CONCAT_WS('|', nombre, homo, grupo, nivel, grado, maestro, celular, telefono, telwork, mail,"
                  " asistio, matricula, fec_insc IS NOT NULL, fecha IS NULL) FROM user_encuesta")),
              QStringLiteral("ROSA DIAZ|TST|A|PRIMARIA|PRIMERO|LUIS MORA PAZ|4|3|5|r@d.mx|0|61|1|1"));
    // This user name is made from the running clock, so only its shape is checked: the school's
    // key and twelve digits for day, month, year, hour, minute and second.
    const QString code = oneSurvey(QStringLiteral("SELECT clave FROM user_encuesta"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^TST[0-3][0-9][01][0-9][0-9]{2}[0-2][0-9][0-5][0-9][0-5][0-9]$"))
                    .match(code)
                    .hasMatch())
        << code.toStdString();
    EXPECT_TRUE(f->EditMatricula->text().isEmpty()) << "the screen is cleared";

    // A whole number from 0 to 999998, written plainly in decimal.
    const auto validate = [](const QString& p) {
        bool ok = false;
        // toInt also accepts forms such as "012" and "+5". Writing the number out again gives "12"
        // and "5", which differ from the input, so these are refused.
        const int n = p.toInt(&ok);
        return ok && n >= 0 && n <= 999998 && p == QString::number(n);
    };
    // The checker is tried on both sides of its limits first; otherwise the loop over pswd() could
    // pass with a checker that accepts everything.
    for (const char* bad : {"999999", "1000000", "-1", "012", "+5", " 7", "", "1e3"})
        EXPECT_FALSE(validate(QString::fromLatin1(bad))) << bad;
    for (const char* good : {"0", "7", "999998"}) EXPECT_TRUE(validate(QString::fromLatin1(good))) << good;
    for (int i = 0; i < 200; ++i) {
        const QString p = students::vinculo7::pswd();
        EXPECT_TRUE(validate(p)) << p.toStdString();
    }
    // 4 September 2026 at 07:05:09 becomes 040926 and 070509, each part padded to two digits.
    EXPECT_EQ(students::vinculo7::clave(QStringLiteral("TST"), QDateTime(QDate(2026, 9, 4), QTime(7, 5, 9))),
              QStringLiteral("TST040926070509"));

    // Two registrations of the school in the same second get two user names.
    const QDateTime moment(QDate(2026, 9, 4), QTime(7, 5, 59));
    students::vinculo7::Record r;
    r.homo = QStringLiteral("TST");
    r.nombre = QStringLiteral("UNO");
    // The clock is passed in and gives the same moment on every call, so the two registrations are
    // sure to collide.
    EXPECT_EQ(students::vinculo7::addRegistration(dm->qa, r, [&] { return moment; }),
              QStringLiteral("TST040926070559"));
    r.nombre = QStringLiteral("DOS");
    // The second name moves on by one second as a time, not as a number: 07:05:59 becomes
    // 07:06:00, so the text ends in 070600 and not in 070560.
    EXPECT_EQ(students::vinculo7::addRegistration(dm->qa, r, [&] { return moment; }),
              QStringLiteral("TST040926070600"));
}

// v7reg is 1 while the search dialog is open and has to fall back to 0 afterwards.
TEST_F(Vinculo7, SearchButtonWaitsOnlyWhileTheSearchIsShown)
{
    ModalScript modals;
    // Starts at a value the flag is not expected to take, so a script that never ran is told apart
    // from a flag of 0.
    int during = -1;
    // The answer has to be registered before the click, because a modal dialog holds the caller
    // until it is closed.
    modals.on(QStringLiteral("f_busqueda_alumnos"), [&](QDialog&) {
        during = f_v7_registro->v7reg;
        f_v7_registro->matricula = QStringLiteral("61"); // as the search's answer writes it
        return int(QDialog::Accepted);
    });
    f_v7_registro->bbuscar_alumnoClick();
    EXPECT_EQ(during, 1);
    EXPECT_EQ(f_v7_registro->v7reg, 0);
    // The number left in matricula is carried into the box and looked up at once, without a
    // further Enter.
    EXPECT_EQ(f_v7_registro->EditMatricula->text(), QStringLiteral("61"));
    EXPECT_EQ(f_v7_registro->EditNomAl->text(), QStringLiteral("RUIZ DIAZ LEO"));
}

// ---- Validation ----

class Vinculo7Validation : public School {
protected:
    // Prepares three pending rows of school TST and two that must stay out of the list: row 4
    // already has asistio 1, and row 5 belongs to DOS. Both carry ANA in the name, so a filter by
    // name alone would not hide them.
    void SetUp() override
    {
        School::SetUp();
        // The peer starts before the settings are written, since they need its port.
        sink.start({false, QString(), QString(), false});
        TestServer::instance().writeSettings({
            QStringLiteral("[correo_vinculo7]"),
            QStringLiteral("host=127.0.0.1"),
            QStringLiteral("puerto=%1").arg(sink.port()),
            QStringLiteral("usuario=vinculo7@montalbo.edu.mx"),
            QStringLiteral("sitio=https://montalbo.example"),
            QStringLiteral("institucion=COLEGIO MONTALBO"),
            QStringLiteral("lema=Educar en familia"),
            QStringLiteral("imagen_logo=https://montalbo.example/logo.png"),
            QStringLiteral("imagen_banner=https://montalbo.example/banner.png"),
            QStringLiteral("[correo_notificaciones]"),
            QStringLiteral("segundo_destinatario=direccion@montalbo.edu.mx"),
        });
        surveySql(QStringLiteral(
            "INSERT INTO user_encuesta (iduser_encuesta, nombre, clave, pswd, homo, maestro, mail, asistio, matricula,"
            " fec_insc) VALUES"
            " (1, 'CARLA <C>', 'TST1', '123', 'TST', 'M1', 'c@x.mx', '0', '1', '2026-09-01 08:00:00'),"
            " (2, 'ANA', 'TST2', '7', 'TST', 'M2', 'a@x.mx', '0', '2', '2026-09-01 09:00:00'),"
            " (3, 'BETO', 'TST3', '99', 'TST', 'M3', 'b@x.mx', '0', '3', '2026-09-02 10:00:00'),"
            " (4, 'ANA YA', 'TST4', '1', 'TST', 'M4', 'y@x.mx', '1', '4', '2026-09-02 10:00:00'),"
            " (5, 'ANA OTRA', 'DOS5', '1', 'DOS', 'M5', 'o@x.mx', '0', '5', '2026-09-02 10:00:00')"));
        f_v7_validacion->FormShow();
    }
    void TearDown() override { sink.stop(); }
    // Reads column 1 from row 1 on, because row 0 is the grid's heading. Cells are addressed by
    // column first, then row.
    static QStringList surveyNames()
    {
        QStringList l;
        for (int r = 1; r < f_v7_validacion->stringvalida->rows(); ++r) l << f_v7_validacion->stringvalida->cell(1, r);
        return l;
    }
    // Sets the tick and then calls the handler for tick clicks, on which the state of the validate
    // button depends in these tests.
    static void mark(int r, bool v)
    {
        f_v7_validacion->stringvalida->setCheckCell(0, r, v);
        f_v7_validacion->stringvalidaCheckBoxClick();
    }
    // The click is only queued by the first line and runs inside processEvents. Without the second
    // line the checks that follow would still see the state before the click.
    static void validate()
    {
        QMetaObject::invokeMethod(f_v7_validacion->bvalidar, &QPushButton::click, Qt::QueuedConnection);
        QCoreApplication::processEvents();
    }
    // All asistio values in id order, not in list order; the seeded rows give "0,0,0,1,0".
    static QString asistio()
    {
        return oneSurvey(QStringLiteral("SELECT GROUP_CONCAT(asistio ORDER BY iduser_encuesta) FROM user_encuesta"));
    }
    SmtpPeer sink;
};

// The list is ordered by name, not by id, so grid row 1 is ANA with id 2 and the code TST2.
TEST_F(Vinculo7Validation, ListsPendingRowsOfTheSchoolAndFollowsTheName)
{
    Tf_v7_validacion* f = f_v7_validacion;
    EXPECT_EQ(surveyNames(), (QStringList{"ANA", "BETO", "CARLA <C>"}));
    EXPECT_EQ(f->stringvalida->cell(4, 1), QStringLiteral("TST2"));
    EXPECT_TRUE(f->stringvalida->hasCheck(0, 1));
    EXPECT_FALSE(f->bvalidar->isEnabled());
    EXPECT_TRUE(f->bmarcar->isEnabled());

    mark(2, true);
    EXPECT_TRUE(f->bvalidar->isEnabled());
    mark(2, false);
    EXPECT_FALSE(f->bvalidar->isEnabled());
    // With nothing ticked, the button ticks all rows and changes its caption; the next click does
    // the reverse.
    f->bmarcarClick();
    EXPECT_EQ(f->bmarcar->text(), QStringLiteral("Desmarcar Todos"));
    EXPECT_TRUE(f->stringvalida->isChecked(0, 3));
    EXPECT_TRUE(f->bvalidar->isEnabled());
    f->bmarcarClick();
    EXPECT_EQ(f->bmarcar->text(), QStringLiteral("Marcar Todos"));
    EXPECT_FALSE(f->stringvalida->isChecked(0, 1));

    f->EditNombre->setText(QStringLiteral("AR"));
    // Qt sends textEdited only for a user's typing and not for setText, so the test has to emit
    // it.
    emit f->EditNombre->textEdited(f->EditNombre->text());
    EXPECT_EQ(surveyNames(), QStringList{"CARLA <C>"}) << "the list follows the text as it stands";
    f->EditNombre->setText(QStringLiteral("ZZZ"));
    emit f->EditNombre->textEdited(f->EditNombre->text());
    // An empty list leaves nothing to tick or validate, so both buttons go off.
    EXPECT_TRUE(surveyNames().isEmpty());
    EXPECT_FALSE(f->bmarcar->isEnabled());
    EXPECT_FALSE(f->bvalidar->isEnabled());
}

// The name box's "_", "%" and "\" are letters of the name like any other,
// not wildcards of the search.
TEST_F(Vinculo7Validation, TheNameIsMatchedAsTyped)
{
    // In the raw string both backslashes reach the SQL text, where they are the escape for one, so
    // the stored name is JOSE\LUIS.
    surveySql(QStringLiteral(
        R"(INSERT INTO user_encuesta (iduser_encuesta, nombre, clave, pswd, homo, maestro, mail, asistio, matricula)
           VALUES (6, 'ANAXMARIA', 'TST6', '1', 'TST', 'M', 'x@x.mx', '0', '6'),
                  (7, 'ANA_MARIA', 'TST7', '1', 'TST', 'M', 'x@x.mx', '0', '7'),
                  (8, 'LUIS 1000', 'TST8', '1', 'TST', 'M', 'x@x.mx', '0', '8'),
                  (9, 'LUIS %', 'TST9', '1', 'TST', 'M', 'x@x.mx', '0', '9'),
                  (10, 'JOSE\\LUIS', 'TST10', '1', 'TST', 'M', 'x@x.mx', '0', '10'))"));
    struct Case {
        const char* typed;
        QStringList listed;
    };
    // Read as wildcards, "_" and "%" would list every row, "A_M" would also find ANAXMARIA, and "S
    // %" would also find LUIS 1000. MARIA has no special character and shows that a part of a name
    // still finds both.
    const Case cases[] = {
        {"_", {"ANA_MARIA"}}, {"A_M", {"ANA_MARIA"}}, {"S %", {"LUIS %"}},
        {"%", {"LUIS %"}},    {"\\", {"JOSE\\LUIS"}}, {"MARIA", {"ANA_MARIA", "ANAXMARIA"}},
    };
    Tf_v7_validacion* f = f_v7_validacion;
    for (const Case& c : cases) {
        f->EditNombre->setText(QString::fromUtf8(c.typed));
        emit f->EditNombre->textEdited(f->EditNombre->text());
        EXPECT_EQ(surveyNames(), c.listed) << c.typed;
    }
}

TEST_F(Vinculo7Validation, TwoTickedRowsGetTwoMailsAndLeaveTheList)
{
    // The arguments are grid rows in name order: 1 is ANA and 3 is CARLA, while BETO between them
    // stays unticked.
    mark(1, true); // ANA
    mark(3, true); // CARLA <C>
    validate();
    EXPECT_EQ(msgs.texts(), QStringList{"Registro(s) validados !"});
    const auto mails = sink.mails();
    // An ASSERT, because the lines below index both mails.
    ASSERT_EQ(mails.size(), 2u);
    // Each mail goes to the parent and also to the second recipient named in the settings.
    EXPECT_EQ(mails[0].to, (QStringList{"a@x.mx", "direccion@montalbo.edu.mx"}));
    EXPECT_EQ(mails[1].to, (QStringList{"c@x.mx", "direccion@montalbo.edu.mx"}));
    EXPECT_EQ(mails[0].from, QStringLiteral("vinculo7@montalbo.edu.mx"));
    const QByteArray& d = mails[1].data;
    // The body is base64 and starts after the first empty line; the 4 skips the two line ends
    // found. CARLA's mail is the one decoded because her name holds "<" and ">", which must arrive
    // escaped in the HTML.
    const QString html = QString::fromUtf8(QByteArray::fromBase64(d.mid(d.indexOf("\r\n\r\n") + 4)));
    EXPECT_TRUE(d.contains("Subject: Vinculo 7\r\n"));
    EXPECT_TRUE(html.startsWith(QStringLiteral("<body>")));
    for (
        const char* s :
        {"Sistema de encuestas Vinculo 7", "Hola CARLA &lt;C&gt;", "Nombre de usuario: <b>TST1</b>",
         "Password: <b>123</b>", "Fecha de solicitud: <b>2026-09-01 08:00:00.</b>",
         "https://montalbo.example/vinculo7/panel/manual-de-acceso-para-padres-de-familia.pdf",
         "Gracias por haber  asistido y ser parte del  Programa Vinculo 7: Educar en familia",
         "deber&aacute; contestar su encuesta desde las instalaciones del Colegio antes de retirarse el d&iacute;a de su visita. ",
         "Entra a este enlace para realizar la encuesta <a href=\"https://montalbo.example/vinculo7/\">https://montalbo.example/vinculo7/</a>",
         " | Powered by Depto. de TIC | "})
        EXPECT_TRUE(html.contains(QString::fromUtf8(s))) << s;
    // Ids 1 and 2 have turned to 1, id 3 was not ticked, id 4 was 1 from the start, and id 5 is of
    // the other school.
    EXPECT_EQ(asistio(), QStringLiteral("1,1,0,1,0"));
    EXPECT_EQ(oneSurvey(QStringLiteral("SELECT COUNT(*) FROM user_encuesta WHERE fecha IS NOT NULL")),
              QStringLiteral("2"));
    EXPECT_EQ(surveyNames(), QStringList{"BETO"});
}

// All three rows are ticked, in the order ANA, BETO, CARLA, so the failure falls in the middle.
// BETO's stored address contains a line end followed by another mail command.
TEST_F(Vinculo7Validation, AFailureStopsAtTheFailingRow)
{
    // BETO's address cannot be sent to.
    surveySql(
        QStringLiteral("UPDATE user_encuesta SET mail = 'b@x.mx\\r\\nRCPT TO:<otro@x.mx>' WHERE iduser_encuesta = 3"));
    // Loads the list again, so that the form works with the changed address.
    f_v7_validacion->FormShow();
    f_v7_validacion->bmarcarClick();
    validate();
    ASSERT_EQ(msgs.messages.size(), 1u);
    EXPECT_EQ(msgs.messages[0].icon, ui::Icon::Error);
    EXPECT_EQ(sink.mails().size(), 1u);
    // Each row is marked as its own mail goes out, not all at the end: ANA, id 2, keeps her 1
    // although the run fails after her.
    EXPECT_EQ(asistio(), QStringLiteral("0,1,0,1,0")) << "ANA marked, BETO and CARLA pending";
}

} // namespace
