// "Guardar" of the student form: a new student with its references, family
// figures, delivered documents and first history row, all or nothing.
#include "core/check_digits.h"
#include "platform/db/error.h"
#include "students/alumnos_fixture.h"
#include "students/frm_alumnos.h"
#include "students/references.h"
#include "support/commit_answers.h"
#include <QClipboard>
#include <QGuiApplication>
#include <functional>

using namespace testsupport;
using namespace studenttest;

namespace {

// Fixture for saves made from new mode. It adds to the shared student fixture a press of "Guardar"
// that can be repeated under different COMMIT answers, a one-line picture of the tables a save
// writes to, and a direct way to store a rival student.
class StudentInsert : public StudentSave {
protected:
    // What a press tells when "Guardar" is no longer enabled.
    static inline const QString kGuardarDisabled = QStringLiteral("(Guardar is disabled)");
    // A new student typed on a fresh start and saved by "Guardar"; `stored`
    // reads what it stores, `again` what a press after it may tell besides.
    PressedSave newStudentPressed(std::function<QStringList()> stored, QStringList again)
    {
        // The parts are positional: the case's name, how to get ready, the press itself, the
        // reader of the stored rows, the message of a normal save, and the messages also allowed
        // to a later press. Swapping the two lists would let a first press pass on a text meant
        // for the second.
        return {"a new student",
                [this] {
                    // The fixture is rebuilt inside the test because one PressedSave may be run
                    // several times. Without it the student stored by one run would meet the next
                    // run as a duplicate CURP.
                    TearDown();
                    SetUp();
                    msgs.clear();
                    fillNew();
                },
                [this] {
                    // Emptied on every press, so that the returned texts are those of this press
                    // and not of the one before.
                    msgs.clear();
                    // The handler is called as a plain method, which a disabled button does not
                    // stop. The enabled state is therefore asked first, and a marker text stands
                    // for the press a user could not make.
                    if (!f_alumnos->bguardar->isEnabled()) return QStringList{kGuardarDisabled};
                    ui::guarded([] { f_alumnos->bguardarClick(); });
                    return msgs.texts();
                },
                std::move(stored),
                {QStringLiteral("Alumno Registrado Éxito")},
                std::move(again)};
    }
    // Everything a refused or failed save must leave untouched.
    static QString fingerprint()
    {
        // The parts are joined as students/history/documents/families/log. A new student adds rows
        // to four of these tables, so a count shows a leftover there; family rows are changed in
        // place, so their values are compared, in id order to keep the text stable.
        return QStringList{
            schoolValue("SELECT COUNT(*) FROM alumnos"), schoolValue("SELECT COUNT(*) FROM historial_insc"),
            schoolValue("SELECT COUNT(*) FROM documentos_alumnos"),
            schoolValue("SELECT GROUP_CONCAT(id, hermanos, estatus, pass_fweb ORDER BY id) FROM datos_padres"),
            schoolValue("SELECT COUNT(*) FROM log")}
            .join(QLatin1Char('/'));
    }
    // Another student already stored (matricula 40) of family 4.
    static void anotherStudent(const char* curp, const char* paternalSurname, const char* names,
                               const char* status = "Activo", int enrolment = 40, int family = 4)
    {
        // Written straight into the table, past the form's checks, and without recounting the
        // family's "hermanos". The parameters come as CURP, surname, names, but the placeholders
        // want surname, names, CURP, hence the changed order in the three-value arg call. With the
        // default matricula 40 the next new student gets 41.
        sql(QStringLiteral("INSERT INTO alumnos (matricula, apellidop, apellidom, nombres, curp, id_papa, status, "
                           "ciclo_escolar) VALUES (%1, '%2', 'LOPEZ', '%3', '%4', %5, '%6', '2026-2027')")
                .arg(enrolment)
                .arg(QLatin1String(paternalSurname), QLatin1String(names), QLatin1String(curp))
                .arg(family)
                .arg(QLatin1String(status)));
    }
};

// ---- Refusals ----

TEST_F(StudentInsert, RefusalsNameTheFieldAndWriteNothing)
{
    // The pointer is captured by the cases before the loop rebuilds the fixture, so the test
    // relies on TearDown and SetUp keeping the same form object.
    Tf_alumnos* f = f_alumnos;
    // One way to spoil a complete form, with the message, the title and the tab index expected
    // after the press.
    struct Case {
        const char* name;
        std::function<void()> prepare;
        const char* content;
        const char* titleText;
        int currentPage;
    };
    // Each case spoils one thing on a form that would otherwise be saved, so the single message
    // can be traced to it. The tab follows the field at fault: 0 for the student's data, 1 for the
    // family, 2 for invoices, while 3 is the tab chosen before the press and means no jump.
    const Case cases[] = {
        {"no right to add", [this] { setCatalogueRights("0", "1", "1"); }, "No tiene permiso para dar de alta", "Aviso",
         0},
        {"empty matricula", [f] { f->tmatricula->clear(); }, "La matricula del alumno no puede estar vacia", "Alumnos",
         0},
        {"blank surname", [f] { f->tapellidop->setText("  "); }, "El apellido paterno del alumno no puede estar vacio",
         "Alumnos", 0},
        {"empty names", [f] { f->tnombre->clear(); }, "El nombre del alumno no puede estar vacio", "Alumnos", 0},
        {"CURP look-up found nothing", [f] { f->tcurp->setText("CURP NO ENCONTRADO!!!"); },
         "La CURP del alumno no puede estar vacia", "Alumnos", 0},
        {"CURP look-up found nothing (dot)", [f] { f->tcurp->setText("CURP NO ENCONTRADO."); },
         "La CURP del alumno no puede estar vacia", "Alumnos", 0},
        {"no birth month", [f] { f->Combomes->setCurrentIndex(-1); },
         "La fecha de nacimiento del alumno no puede estar vacio", "Alumnos", 0},
        {"no sex", [f] { f->ComboSexo->setCurrentIndex(-1); }, "El sexo del alumno no puede estar vacio", "Alumnos", 0},
        {"no group", [f] { f->tgrupo->clear(); }, "El Grupo no puede estar vacio", "Alumnos", 0},
        {"SEP scholarship without discount", [f] { choose(f->Combobeca, "SI", Qt::MatchExactly); },
         "El descuento de la beca SEP no puede estar vacio", "Alumnos", 0},
        {"SEP discount over 100",
         [f] {
             // The scholarship has to be switched on for its discount to be looked at. With "SI"
             // and an empty discount the previous case gets another message, so 150 is typed to
             // reach the check of the range 0 to 100.
             choose(f->Combobeca, "SI", Qt::MatchExactly);
             f->tdescuento_beca->setText("150");
         },
         "El descuento de la beca SEP debe estar entre 0 y 100", "Alumnos", 0},
        {"company discount not a number",
         [f] {
             // The authoriser is put into the list first, because an exact match can select
             // nothing that the list lacks.
             f->Comboautoriza->addItem("DG");
             choose(f->Comboautoriza, "DG", Qt::MatchExactly);
             // Made of digits and dots, yet not a number. It is refused with the same message as a
             // value out of range.
             f->tdescuento_empresa->setText("1.2.3");
         },
         "El descuento de la Empresa debe estar entre 0 y 100", "Alumnos", 0},
        {"no family", [f] { f->tid_padre->clear(); }, "El id del padre no puede estar vacio", "Alumnos", 1},
        {"family that does not exist", [f] { f->tid_padre->setText("99"); }, "El Id del Padre de familia no existe",
         "Alumnos", 1},
        {"invoice without customer", [f] { choose(f->Combofactura, "SI", Qt::MatchExactly); },
         "El Cliente Fiscal no puede estar vacio", "Alumnos", 2},
        {"invoice customer that does not exist",
         [f] {
             // "SI" makes the customer required, as the case before shows. The number 77 gets past
             // the empty check and fails on the look-up.
             choose(f->Combofactura, "SI", Qt::MatchExactly);
             f->tcliente_fiscal->setText("77");
         },
         "El Id del Cliente Fiscal no existe", "Alumnos", 2},
        {"CURP of another student", [] { anotherStudent("GALA150305MSRRPNA1", "PEREZ", "LUIS"); },
         "El Alumno ya fue dado de alta, La CURP ya existe", "Alumnos", 0},
        {"foreign student of the same names, not the first such row",
         [f] {
             // "EXTRANJERO" is shared by foreign students, so names decide. The first stored row
             // is SMITH JOHN and the match, GARCIA LOPEZ ANA, is the second; a check that read one
             // row would let the duplicate in.
             anotherStudent("EXTRANJERO", "SMITH", "JOHN", "Activo", 40);
             anotherStudent("EXTRANJERO", "GARCIA", "ANA", "Activo", 41);
             f->tcurp->setText("EXTRANJERO");
         },
         "El Alumno ya fue dado de alta, Los nombres y apellidos ya existen", "Alumnos", 0},
        {"CURP stored with a leading blank (caught by the unique key)",
         [] { anotherStudent(" GALA150305MSRRPNA1", "PEREZ", "LUIS"); },
         "El Alumno ya fue dado de alta, La CURP ya existe", "Alumnos", 0},
        {"level without a fee plan for the cycle", [] { setGroup("1", "A", "PRIMERO", "PREESCOLAR"); },
         "Las cuotas del nivel no han sido generadas", "Alumnos", 3 /* unchanged */},
        {"18 on the working date in level 4",
         [] {
             setGroup("4", "A", "PRIMERO", "PREPARATORIA");
             // From 2008-08-20 to the working date 2026-08-20 is exactly 18 years, so the birthday
             // itself already counts as too old for this level.
             birthDate("20", "08", "2008");
         },
         "El alumno no puede inscribirse ya que no cuenta con la edad requerida", "Alumnos", 0},
        {"school code the bank rule cannot weigh",
         [] {
             // The rule that weighs characters belongs to this bank, so the configuration is
             // switched before a "-" is put into the school code. The references are worked out
             // from that code, and the save is refused when they cannot be.
             sql("UPDATE configuracion_sistema SET banco = 'SANTANDER'");
             sesion.homoclave = "T-T";
         },
         "Carácter no válido en la referencia: '-'.", "Alumnos", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        fillNew();
        // Starting on tab 3 makes a jump to the tab of the faulty field visible.
        f->pagealumnos->setCurrentIndex(3);
        c.prepare();
        // Taken after the preparation, since some cases store another student themselves and those
        // rows are not the save's doing.
        const QString before = fingerprint();
        msgs.clear();
        f->bguardarClick();
        // The count is asserted because the next lines index the first message, and a second
        // message would mean that checking went on after a refusal.
        ASSERT_EQ(msgs.messages.size(), 1u) << msgs.texts().join(" | ").toStdString();
        EXPECT_EQ(msgs.messages[0].text, QString::fromUtf8(c.content));
        EXPECT_EQ(msgs.messages[0].title, QString::fromUtf8(c.titleText));
        EXPECT_EQ(msgs.messages[0].icon, ui::Icon::Error);
        EXPECT_EQ(f->pagealumnos->currentIndex(), c.currentPage);
        EXPECT_EQ(fingerprint(), before) << "nothing written";
        EXPECT_TRUE(f->bguardar->isEnabled()) << "still in new mode";
    }
}

TEST_F(StudentInsert, ABirthDateTheCalendarLacksStopsTheSaveBeforeAnyWrite)
{
    // Day, month and year are each valid choices, but 31 February does not exist. This ends in an
    // exception and not in a message, so the test expects the throw and then compares the tables.
    fillNew();
    birthDate("31", "02", "2015");
    const QString before = fingerprint();
    EXPECT_THROW(f_alumnos->bguardarClick(), std::invalid_argument);
    EXPECT_EQ(fingerprint(), before);
}

TEST_F(StudentInsert, AForeignStudentOfOtherNamesIsTaken)
{
    anotherStudent("EXTRANJERO", "SMITH", "JOHN");
    fillNew("EXTRANJERO");
    f_alumnos->bguardarClick();
    EXPECT_TRUE(msgs.last("Alumno Registrado Éxito")) << msgs.texts().join(" | ").toStdString();
    // Two rows may carry this CURP: the stored SMITH and the new student. With any other CURP the
    // second one would be refused.
    EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM alumnos WHERE curp = 'EXTRANJERO'"), "2");
}

// A name pasted longer than its edit is cut at the edit's limit; a blank
// that falls at the cut is not stored.
TEST_F(StudentInsert, NamesCutAtTheirLimitAreStoredWithoutBlanksAtTheirEnds)
{
    fillNew();
    struct Case {
        QLineEdit* edit;
        QString pasted;
    };
    // Each text puts a blank on the last place that fits. Eight times "ZÚÑIGA " is 56 characters
    // and "ZÚÑ" makes 59, so the blank is the 60th; the second name has 2 blanks and 57 letters
    // before it. Sixteen times "MARÍA " is 96, "MAR" makes 99, and the blank is the 100th.
    const Case cases[] = {
        {f_alumnos->tapellidop,
         QString(QStringLiteral("ZÚÑIGA ")).repeated(9).left(59) + QStringLiteral(" DE LA GARZA")},
        {f_alumnos->tapellidom, QStringLiteral("  ") + QString(57, QChar(u'Ñ')) + QStringLiteral(" MORALES")},
        {f_alumnos->tnombre, QString(QStringLiteral("MARÍA ")).repeated(17).left(99) + QStringLiteral(" JOSÉ")},
    };
    for (const Case& c : cases) {
        // Pasting inserts at the cursor into the room that is left, so the edit must be empty for
        // the cut to fall where the case wants it.
        c.edit->clear();
        QGuiApplication::clipboard()->setText(c.pasted);
        c.edit->paste();
        // These two checks prove the case itself: the text was really cut, and a blank really
        // stands at one end. Otherwise the comparison of the stored names would pass without
        // testing the trimming.
        ASSERT_EQ(c.edit->text().size(), c.edit->maxLength()) << c.edit->objectName().toStdString();
        ASSERT_TRUE(c.edit->text().endsWith(' ') || c.edit->text().startsWith(' '));
    }
    QStringList typed;
    // Built from what the edits hold after the cut, not from the pasted text, and before the press
    // can change the form.
    for (const Case& c : cases) typed << c.edit->text().trimmed();
    f_alumnos->bguardarClick();
    EXPECT_TRUE(msgs.last("Alumno Registrado Éxito")) << msgs.texts().join(" | ").toStdString();
    // The brackets and bars make a stray blank at either end visible. The number is cast because
    // as text "9" would sort after "10", and the row wanted is the one with the highest number.
    EXPECT_EQ(schoolValue("SELECT CONCAT('[', apellidop, '|', apellidom, '|', nombres, ']') FROM alumnos "
                          "ORDER BY CAST(matricula AS UNSIGNED) DESC LIMIT 1"),
              QStringLiteral("[%1]").arg(typed.join('|')));
}

// ---- The save ----

TEST_F(StudentInsert, SavesTheStudentUnderTheDatabasesNumberWithReferencesHistoryAndLog)
{
    anotherStudent("PELU100101HSRRRSA1", "PEREZ", "LUIS"); // takes matricula 40
    Tf_alumnos* f = f_alumnos;
    fillNew();
    f->tmatricula->setText("7"); // typed; never the student's number
    f->checkestancia->setChecked(true);
    f->tescuela_procedencia->setText("KINDER SOL");
    f->bguardarClick();

    ASSERT_EQ(msgs.texts(), QStringList{"Alumno Registrado Éxito"});
    EXPECT_EQ(msgs.messages[0].title, "Alumnos");
    EXPECT_EQ(msgs.messages[0].icon, ui::Icon::Information);
    // One more than the 40 stored above. The 7 typed into the form must not appear anywhere.
    const int m = 41;
    EXPECT_EQ(f->tmatricula->text(), "41");
    EXPECT_EQ(f->matricula_alumno, "41");
    EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM alumnos WHERE matricula = 7"), "0");

    // The order of this list is the order of the expected values further down; a column added here
    // needs its value at the same place there.
    const QStringList columns{"apellidop",
                              "apellidom",
                              "nombres",
                              "sexo",
                              "ciudad_nacimiento",
                              "fecha_nacimiento",
                              "curp",
                              "id_nivel",
                              "id_grado",
                              "id_grupo",
                              "ciclo_escolar",
                              "ciclo_reinsc",
                              "tipo_insc",
                              "status",
                              "aut_beca_sep",
                              "id_papa",
                              "estancia",
                              "comedor",
                              "fecha_comedor",
                              "esc_procedencia",
                              "fecha_inscripcion",
                              "fecha_reinscripcion",
                              "factura",
                              "cliente_fiscal",
                              "descuento_beca_sep",
                              "dias_recargos",
                              "sorteo"};
    // Collected first and compared as one list, so that a single failure shows the whole row.
    // "sorteo" is "1" because the other stored student belongs to family 4, which leaves this one
    // alone in family 3.
    QStringList values;
    for (const QString& c : columns) values << studentValue(m, c.toLatin1().constData());
    EXPECT_EQ(values, (QStringList{"GARCIA",
                                   "LOPEZ",
                                   "ANA",
                                   "Femenino",
                                   "SONORA",
                                   "2015-03-05",
                                   "GALA150305MSRRPNA1",
                                   "2",
                                   "2",
                                   "2",
                                   "2026-2027",
                                   "",
                                   "Preinscripción",
                                   "Activo",
                                   "NO",
                                   "3",
                                   "1",
                                   "0",
                                   "",
                                   "KINDER SOL",
                                   "2026-08-20",
                                   "2026-08-20",
                                   "NO",
                                   "",
                                   "",
                                   "",
                                   "1"}));

    // The configuration's bank (not "SANTANDER") gives 20-character references.
    const students::StudentReferences expected = students::studentReferences(QStringLiteral("BANCOMER"), "TST", "41");
    // Checking the expected value first keeps the comparisons below from passing on two empty
    // strings.
    EXPECT_EQ(expected.referencia.size(), 20);
    EXPECT_EQ(studentValue(m, "referencia"), expected.referencia);
    EXPECT_EQ(studentValue(m, "referencia_libros"), expected.books);
    EXPECT_EQ(studentValue(m, "referencia_uniformes"), expected.uniformes);
    EXPECT_EQ(f->treferencia->text(), expected.referencia);
    EXPECT_EQ(f->treferencia_uniformes->text(), expected.uniformes);

    // Status, date, user and cycle of the one history row; the date is the working date.
    EXPECT_EQ(history(m), QStringList{"Activo|2026-08-20|20|2026-2027"});
    EXPECT_EQ(schoolValue("SELECT GROUP_CONCAT(id_documento) FROM documentos_alumnos WHERE matricula_al = 41"), "1");
    EXPECT_EQ(auditLog(), QStringList{"Alumnos|41|ALTAS"});

    // Loaded mode, but the type and re-enrolment lists stay locked.
    EXPECT_FALSE(f->bguardar->isEnabled());
    EXPECT_TRUE(f->bactualizar->isEnabled());
    EXPECT_TRUE(f->ComboEstatus->isEnabled());
    EXPECT_FALSE(f->tmatricula->isEnabled());
    EXPECT_FALSE(f->Combotipo_inscripcion->isEnabled());
    EXPECT_TRUE(f->pagealumnos->isTabEnabled(Tf_alumnos::pAhorros));
    EXPECT_EQ(f->pagealumnos->currentIndex(), 0);
}

TEST_F(StudentInsert, FamilyFiguresFollowTheCountedChildren)
{
    Tf_alumnos* f = f_alumnos;
    // Family 3 already has a dropped child (not counted) and one in "Reactivar" (counted).
    anotherStudent("BAJA000101HSRRRSA1", "GARCIA", "LEO", "Baja", 30, 3);
    // The highest stored number is now 31, so the student saved below becomes 32. The count for
    // family 3 is EVA plus the new child, 2, without LEO.
    anotherStudent("REAC000101HSRRRSA1", "GARCIA", "EVA", "Reactivar", 31, 3);
    fillNew();
    f->bguardarClick();
    ASSERT_TRUE(msgs.last("Alumno Registrado Éxito"));
    EXPECT_EQ(familyValue(3, "hermanos"), "2");
    EXPECT_EQ(f->thermanos->text(), "2");
    EXPECT_EQ(familyValue(3, "estatus"), "");
    EXPECT_EQ(studentValue(32, "sorteo"), "") << "not the only counted child";
    EXPECT_EQ(familyValue(3, "pass_fweb"), "778899") << "no invoices: the family's password stays";
}

TEST_F(StudentInsert, TheFirstChildDrawsTheRaffleAndASecondDoesNot)
{
    Tf_alumnos* f = f_alumnos;
    fillNew();
    f->bguardarClick();
    ASSERT_TRUE(msgs.last("Alumno Registrado Éxito"));
    EXPECT_EQ(familyValue(3, "hermanos"), "1");
    EXPECT_EQ(studentValue(1, "sorteo"), "1");

    // A saved student leaves the form in loaded mode with "Guardar" disabled, so new mode has to
    // be entered again before the second child.
    f->bnuevoClick();
    // The second child needs a CURP of its own, or the save would be refused as a duplicate. It
    // gets number 2, and the mark given to number 1 is not taken back.
    fillNew("GALA170101HSRRPNA2");
    f->tnombre->setText("LUIS");
    f->bguardarClick();
    ASSERT_TRUE(msgs.last("Alumno Registrado Éxito"));
    EXPECT_EQ(familyValue(3, "hermanos"), "2");
    EXPECT_EQ(studentValue(2, "sorteo"), "");
    EXPECT_EQ(studentValue(1, "sorteo"), "1");
}

TEST_F(StudentInsert, InvoicesWriteTheFamilyPasswordAndDiningTakesTheWorkingDate)
{
    Tf_alumnos* f = f_alumnos;
    fillNew();
    choose(f->Combofactura, "SI", Qt::MatchExactly);
    // Customer 1 exists in the test data, unlike the 77 of the refusals, so the save gets as far
    // as writing the family's password.
    f->tcliente_fiscal->setText("1");
    f->tPassFact->setText("1234");
    f->CheckComedor->setChecked(true);
    f->bguardarClick();
    ASSERT_TRUE(msgs.last("Alumno Registrado Éxito"));
    EXPECT_EQ(familyValue(3, "pass_fweb"), "1234");
    EXPECT_EQ(studentValue(1, "factura"), "SI");
    EXPECT_EQ(studentValue(1, "cliente_fiscal"), "1");
    EXPECT_EQ(studentValue(1, "comedor"), "1");
    EXPECT_EQ(studentValue(1, "fecha_comedor"), "2026-08-20");
}

TEST_F(StudentInsert, NoConfigurationForTheCycleLeavesTheReferencesEmpty)
{
    // A cycle with a fee plan but without a configuration row: the save is not refused, and the
    // references stay empty both in the table and on the form.
    sesion.ciclo_escolar = "2027-2028";
    fillNew();
    f_alumnos->bguardarClick();
    ASSERT_TRUE(msgs.last("Alumno Registrado Éxito"));
    EXPECT_EQ(studentValue(1, "referencia"), "");
    EXPECT_EQ(f_alumnos->treferencia->text(), "");
}

TEST_F(StudentInsert, AFailureAfterTheInsertLeavesNothingWritten)
{
    fillNew();
    // The history row is written after the student's, so when its insert fails there is already
    // something to roll back.
    failHistory();
    const QString before = fingerprint();
    EXPECT_THROW(f_alumnos->bguardarClick(), db::Error);
    EXPECT_EQ(fingerprint(), before) << "no student, references, documents, family change, history or log";
    EXPECT_TRUE(f_alumnos->bguardar->isEnabled());
    // A transaction left open would take in whatever the same connection writes next, and the
    // comparison above, read before any commit, would not reveal it.
    EXPECT_FALSE(dm->CONEXION_COLEGIO.inTransaction());
}

// A new student whose COMMIT is answered with an error after the server
// applied it, then "Guardar" pressed again while it is still enabled: one
// student with its history and documents, told saved or of unknown outcome,
// and the second press refused as the CURP's own.
TEST_F(StudentInsert, ANewStudentIsStoredOnceWhateverItsCommitIsAnswered)
{
    // Sends the application's own connection through a relay for the length of this test. The
    // relay is handed to the check below, which uses it to vary what the COMMIT is answered.
    ThroughRelay school(dm->CONEXION_COLEGIO);
    const std::vector<PressedSave> saves = {
        newStudentPressed(
            [] {
                // Numbers left out: a try rolled back by a certification abort uses one.
                return schoolRows("SELECT apellidop, apellidom, nombres, curp FROM alumnos")
                       + schoolRows("SELECT status, ciclo_escolar FROM historial_insc")
                       + schoolRows("SELECT COUNT(*) FROM documentos_alumnos");
            },
            {QStringLiteral("El Alumno ya fue dado de alta, La CURP ya existe"), kGuardarDisabled}),
    };
    expectStoredOnceUnderEveryCommitAnswer(school.relay, saves);
}

// A new student under an unknown outcome (the COMMIT's answer cut, or an
// error in its place after the server applied it), then "Guardar" pressed
// again: one student with its one "ALTAS" audit row (written in the save's
// own transaction), and the second press, meeting its own earlier save, told
// it was saved, never refused as a CURP already registered.
TEST_F(StudentInsert, ANewStudentUnderAnUnknownOutcomeKeepsItsAuditRowAndIsToldSaved)
{
    ThroughRelay school(dm->CONEXION_COLEGIO);
    const std::vector<PressedSave> saves = {
        newStudentPressed(
            [] {
                // Unlike the test before, the audit rows are part of what must be stored once, so
                // a save that lost or doubled its "ALTAS" row would show here.
                return schoolRows("SELECT apellidop, apellidom, nombres, curp FROM alumnos")
                       + schoolRows("SELECT status, ciclo_escolar FROM historial_insc")
                       + schoolRows("SELECT modulo, tipo_mov FROM log")
                       + schoolRows("SELECT COUNT(*) FROM documentos_alumnos");
            },
            {kGuardarDisabled}),
    };
    // First the outcomes in which the answer is lost, then the whole range of answers. The same
    // saves serve both, because their first step rebuilds the fixture.
    expectStoredOnceWhenAnswerLost(school.relay, saves);
    expectStoredOnceUnderEveryCommitAnswer(school.relay, saves);
}

} // namespace
