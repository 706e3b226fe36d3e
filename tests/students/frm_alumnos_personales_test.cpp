// The student form's web-panel calls against a real panel peer: the CURP
// look-up and the student's mailbox.
#include "students/alumnos_fixture.h"
#include "students/frm_alumnos.h"
#include "support/peers.h"
#include <QCoreApplication>
#include <QRegularExpression>

using namespace testsupport;
using namespace studenttest;

namespace {

// The same constant both scripts the peer's reply and is compared with the path the form asked
// for, so a changed address has to be changed here alone.
const QString kCurp = QStringLiteral("/panel/generacurp.php");
const QString kStudentAdd = QStringLiteral("/panel/alta_alumno_vexor.php");

PanelPeer& panel() { return sharedPanel(); }

// Holds three students, one for each mailbox state the form can load: 70 has none but may get one,
// 71 is in a grade without mailboxes, and 72 has an address and password stored.
class StudentPanel : public School {
protected:
    void SetUp() override
    {
        School::SetUp();
        useSharedPanel();
        // Grade 3 gives a mailbox, grade 2 does not.
        sql(QStringLiteral(
            "INSERT INTO alumnos (matricula, apellidop, apellidom, nombres, id_nivel, id_grado, id_grupo, status,"
            " correo_sistema, password) VALUES"
            " (70, 'PÉREZ', 'LUNA', 'ANA', 3, 3, 3, 'Activo', '', ''),"
            " (71, 'RUIZ', 'DIAZ', 'LEO', 2, 2, 2, 'Activo', '', ''),"
            " (72, 'SOTO', 'MAR', 'EVA', 3, 3, 3, 'Activo', 'TST72', '918273')"));
        // The form is shown after the inserts, so it opens on a table that already holds the three
        // students.
        f_alumnos->FormShow();
    }
    // Fills what the CURP look-up needs. The combos set through findText change by code and fire
    // no rule; a text missing from a list gives index -1 and leaves that combo without a choice.
    // The birth place goes through choose instead, as a person's choice, so the rule that locks
    // the CURP for EXTRANJERO runs.
    static void fillPerson(const char* sex, const char* state)
    {
        Tf_alumnos* f = f_alumnos;
        f->tapellidop->setText(QStringLiteral("PÉREZ"));
        f->tapellidom->setText(QStringLiteral("LUNA"));
        f->tnombre->setText(QStringLiteral("ANA SOFÍA"));
        f->Combodia->setCurrentIndex(f->Combodia->findText(QStringLiteral("05")));
        f->Combomes->setCurrentIndex(f->Combomes->findText(QStringLiteral("03")));
        f->Comboano->setCurrentIndex(f->Comboano->findText(QStringLiteral("2015")));
        f->ComboSexo->setCurrentIndex(f->ComboSexo->findText(QString::fromUtf8(sex)));
        choose(f->Combociudad_nacimiento, QString::fromUtf8(state), Qt::MatchExactly);
    }
    // Loads by way of the key handler, as a person who types the enrolment number would, so the
    // text of the edit decides which student is read.
    static void load(const char* enrolment)
    {
        f_alumnos->tmatricula->setText(QLatin1String(enrolment));
        f_alumnos->tmatriculaKeyPress();
    }
    // Turns SQL NULL into '<null>', so that a check against an empty string fails on NULL instead
    // of passing. The column name is pasted into the statement, so pass a literal of a real
    // column.
    static QString studentColumn(int m, const char* col)
    {
        return schoolValue(QStringLiteral("SELECT IFNULL(%1, '<null>') FROM alumnos WHERE matricula = %2")
                               .arg(QLatin1String(col))
                               .arg(m));
    }
};

TEST_F(StudentPanel, CurpLookUpSendsTheFieldsInOrderAndShowsTheReply)
{
    // The first three fields are what goes in, from the form and from the panel; sentSex and
    // sentState are the codes that must go out, and curp is the text that must end up in the edit.
    struct Case {
        const char* sex;
        const char* state;
        const char* answer;
        const char* sentSex;
        const char* sentState;
        const char* curp;
    };
    // One row for each kind of reply. "Femenino" must go out as M and "Masculino" as H, the state
    // as two letters. A CURP is shown as received, the "no encontrado" reply becomes a fixed text
    // with exclamation marks, and other text is shown in capitals.
    const Case cases[] = {
        {"Femenino", "MÉXICO", "PELA150305MMCRNN09\r\n", "M", "MC", "PELA150305MMCRNN09\r\n"},
        {"Masculino", "DISTRITO FEDERAL", " Curp no encontrado.\n", "H", "DF", "CURP NO ENCONTRADO!!!"},
        {"Masculino", "ZACATECAS", "servicio en mantenimiento", "H", "ZS", "SERVICIO EN MANTENIMIENTO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // Without this the second round would count two requests and reqs[0] would still be the
        // one of the first round.
        panel().clearRequests();
        panel().reply(kCurp, QString::fromUtf8(c.answer));
        fillPerson(c.sex, c.state);
        f_alumnos->btnBuscarClick();
        const auto reqs = panel().requests();
        ASSERT_EQ(reqs.size(), 1u);
        EXPECT_EQ(reqs[0].path, kCurp);
        // The lists are compared element by element, so a field sent in another order fails even
        // when all eight are present.
        EXPECT_EQ(reqs[0].names(), (QStringList{"primerapellido", "segundoapellido", "nombre", "dianacimiento",
                                                "mesnacimiento", "anionacimiento", "sexo", "entidadnacimiento"}));
        EXPECT_EQ(reqs[0].field("primerapellido"), QStringLiteral("PÉREZ"));
        EXPECT_EQ(reqs[0].field("nombre"), QStringLiteral("ANA SOFÍA"));
        EXPECT_EQ(reqs[0].field("dianacimiento"), QStringLiteral("05"));
        EXPECT_EQ(reqs[0].field("mesnacimiento"), QStringLiteral("03"));
        EXPECT_EQ(reqs[0].field("anionacimiento"), QStringLiteral("2015"));
        EXPECT_EQ(reqs[0].field("sexo"), QLatin1String(c.sentSex));
        EXPECT_EQ(reqs[0].field("entidadnacimiento"), QLatin1String(c.sentState));
        // The edit keeps capitals; a CURP reply is written as it came.
        EXPECT_EQ(f_alumnos->tcurp->text().trimmed(), QString::fromUtf8(c.curp).trimmed());
        EXPECT_TRUE(f_alumnos->JvCaptionPanel1->isHidden());
    }
    // Even the "no encontrado" and maintenance replies are reported in the CURP edit and not in a
    // message box.
    EXPECT_TRUE(msgs.messages.empty());
}

TEST_F(StudentPanel, CurpLookUpChecksFirstAndSkipsBirthAbroad)
{
    struct Case {
        const char* name;
        void (*spoil)();
        const char* content;
        const char* focus;
    };
    // Each spoil leaves one gap, and a lambda without captures fits the plain function pointer.
    // Emptying the month alone is enough for the message about the whole birth date.
    const Case cases[] = {
        {"paternal surname", [] { f_alumnos->tapellidop->clear(); },
         "El apellido paterno del alumno no puede estar vacio", "tapellidop"},
        {"name", [] { f_alumnos->tnombre->clear(); }, "El nombre del alumno no puede estar vacio", "tnombre"},
        {"month", [] { f_alumnos->Combomes->setCurrentIndex(-1); },
         "La fecha de nacimiento del alumno no puede estar vacio", "Combodia"},
        {"sex", [] { f_alumnos->ComboSexo->setCurrentIndex(-1); }, "El sexo del alumno no puede estar vacio",
         "ComboSexo"},
        {"birth place", [] { f_alumnos->Combociudad_nacimiento->setCurrentIndex(-1); },
         "La ciudad de nacimiento del alumno no puede estar vacio", "Combociudad_nacimiento"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Refilling everything repairs the field spoiled in the round before, so each round has a
        // single required field missing and the message can be tied to it.
        fillPerson("Femenino", "SONORA");
        f_alumnos->tapellidom->clear(); // the maternal surname may be empty
        c.spoil();
        // Starts on another page, so that finding pPersonales afterwards proves the refusal
        // brought the person back to the fields.
        f_alumnos->pagealumnos->setCurrentIndex(Tf_alumnos::pMasDatos);
        msgs.clear();
        f_alumnos->btnBuscarClick();
        ASSERT_EQ(msgs.messages.size(), 1u);
        EXPECT_EQ(msgs.messages[0].text, QString::fromUtf8(c.content));
        EXPECT_EQ(msgs.messages[0].title, QStringLiteral("Alumnos"));
        EXPECT_EQ(f_alumnos->pagealumnos->currentIndex(), int(Tf_alumnos::pPersonales));
    }
    fillPerson("Femenino", "EXTRANJERO");
    EXPECT_EQ(f_alumnos->tcurp->text(), QStringLiteral("EXTRANJERO"));
    EXPECT_FALSE(f_alumnos->btnBuscar->isEnabled());
    msgs.clear();
    // The handler is called directly although the button is disabled, which shows that the handler
    // itself also stops for a birth abroad.
    f_alumnos->btnBuscarClick();
    // The requests are not cleared anywhere in this test, so an empty list also proves that none
    // of the five refused rounds reached the panel.
    EXPECT_TRUE(panel().requests().empty());
    EXPECT_TRUE(msgs.messages.empty());
}

TEST_F(StudentPanel, SilentPanelEndsInTheErrorBoxWithinItsLimit)
{
    panel().reply(kCurp, QStringLiteral("PELA150305MMCRNN09"), 200, 10);
    fillPerson("Femenino", "SONORA");
    // Typed after fillPerson, because choosing a birth state can empty the CURP edit. The text
    // differs from the scripted CURP, so a late reply written into the edit would show.
    f_alumnos->tcurp->setText(QStringLiteral("TECLEADA"));
    // Goes through a user's click and not straight into btnBuscarClick, since the failure is
    // expected as an error box and not as an exception in the test.
    clickAsUser(f_alumnos->btnBuscar);
    ASSERT_EQ(msgs.messages.size(), 1u);
    EXPECT_EQ(msgs.messages[0].icon, ui::Icon::Error);
    EXPECT_TRUE(f_alumnos->JvCaptionPanel1->isHidden());
    EXPECT_EQ(f_alumnos->tcurp->text(), QStringLiteral("TECLEADA"));
    EXPECT_EQ(f_alumnos->tapellidop->text(), QStringLiteral("PÉREZ"));
    EXPECT_EQ(f_alumnos->Combociudad_nacimiento->currentText(), QStringLiteral("SONORA"));
}

TEST_F(StudentPanel, MailboxProposalAndStoredMailbox)
{
    Tf_alumnos* f = f_alumnos;
    load("71"); // grade without mailbox
    EXPECT_EQ(f->tcorreo->text(), QString());
    EXPECT_EQ(f->tpassword->text(), QString());
    EXPECT_EQ(f->lcorreo_mensaje->text(), QString());
    EXPECT_FALSE(f->bcrear_correo->isEnabled());

    load("72"); // stored mailbox
    EXPECT_EQ(f->tcorreo->text(), QStringLiteral("TST72"));
    EXPECT_EQ(f->tpassword->text(), QStringLiteral("918273"));
    EXPECT_FALSE(f->bcrear_correo->isEnabled());

    // The proposal must have six digits without a leading zero, so 100000 is the smallest. The
    // passwords of three loads are gathered, and after duplicates are removed at least two must
    // remain; one chance repeat among the three still passes.
    QStringList proposals;
    for (int i = 0; i < 3; ++i) {
        load("70");
        EXPECT_EQ(f->tcorreo->text(), QStringLiteral("TST70"));
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[1-9][0-9]{5}$")).match(f->tpassword->text()).hasMatch())
            << f->tpassword->text().toStdString();
        EXPECT_EQ(f->lcorreo_mensaje->text(), QStringLiteral("NO se ha creado el correo del alumno"));
        EXPECT_TRUE(f->bcrear_correo->isEnabled());
        proposals << f->tpassword->text();
    }
    proposals.removeDuplicates();
    EXPECT_GT(proposals.size(), 1) << "each load proposes new digits";
}

TEST_F(StudentPanel, MailboxCreation)
{
    Tf_alumnos* f = f_alumnos;
    load("70");
    // Read before the mailbox is made, because another load would propose other digits. The same
    // value must then turn up in the request, in the table and after the final load.
    const QString password = f->tpassword->text();
    // The panel's refusal must change nothing: no message, the button still open for another try,
    // and the column still an empty string, not NULL.
    panel().reply(kStudentAdd, QStringLiteral("FALSE"));
    msgs.clear();
    f->bcrear_correoClick();
    EXPECT_TRUE(msgs.messages.empty());
    EXPECT_TRUE(f->bcrear_correo->isEnabled());
    EXPECT_EQ(studentColumn(70, "correo_sistema"), QString());

    panel().clearRequests();
    // The reply carries a line end, so the form has to recognise TRUE with the white space around
    // it.
    panel().reply(kStudentAdd, QStringLiteral("TRUE\r\n"));
    f->bcrear_correoClick();
    const auto reqs = panel().requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].names(), (QStringList{"nombre", "apell", "email", "passmail", "domain"}));
    EXPECT_EQ(reqs[0].field("nombre"), QStringLiteral("ANA"));
    // Both surnames travel in one field with a blank between them, while the given name has its
    // own.
    EXPECT_EQ(reqs[0].field("apell"), QStringLiteral("PÉREZ LUNA"));
    EXPECT_EQ(reqs[0].field("email"), QStringLiteral("TST70"));
    EXPECT_EQ(reqs[0].field("passmail"), password);
    EXPECT_EQ(reqs[0].field("domain"), QStringLiteral("prueba.edu.mx"));
    EXPECT_TRUE(msgs.last(QStringLiteral("Correo Generado con éxito")));
    EXPECT_EQ(msgs.messages.back().title, QStringLiteral("Alumnos"));
    EXPECT_FALSE(f->bcrear_correo->isEnabled());
    EXPECT_EQ(studentColumn(70, "correo_sistema"), QStringLiteral("TST70"));
    EXPECT_EQ(studentColumn(70, "password"), password);

    // With a mailbox stored, the load must show the saved password and no longer a fresh proposal,
    // and creation is closed.
    load("70");
    EXPECT_EQ(f->tpassword->text(), password);
    EXPECT_FALSE(f->bcrear_correo->isEnabled());
}

} // namespace
