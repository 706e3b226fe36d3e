/*
 * Drives the level, grade and group catalogue screens against a test database and checks the
 * messages, the stored rows and the audit log. A test fills the widgets, calls the button's
 * handler directly and reads the recorded messages. Putting an id in a screen's Edit3 loads that
 * row, and the search dialogs pick one for the caller in the same way. Changes and deletions ask a
 * question first, so the answer has to be queued in the recorder before the press. Rights live in
 * a table and can be changed in the middle of a test.
 */
#include "core/conexiones.h"
#include "core/frm_menu_principal.h"
#include "core/sesion.h"
#include "platform/ui/builders.h"
#include "students/alumnos_fixture.h"
#include "students/frm_busqueda_grado.h"
#include "students/frm_busqueda_grupo.h"
#include "students/frm_busqueda_nivel.h"
#include "students/frm_grados.h"
#include "students/frm_grupos.h"
#include "students/frm_niveles.h"
#include "students/structure.h"
#include "support/app_fixture.h"
#include "support/commit_answers.h"
#include "support/recorder.h"
#include "support/school_db.h"
#include "support/widgets.h"
#include <QCoreApplication>
#include <QKeyEvent>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace testsupport;
using studenttest::auditLog;

namespace {

// Brings a pair to the state where nothing is chosen. Qt keeps the checked button of an exclusive
// group checked on setChecked(false), so a plain call would not do.
void uncheckBoth(QRadioButton* a, QRadioButton* b)
{
    ui::uncheck(a);
    ui::uncheck(b);
}

// Gives each test an opened school with all three catalogue rights granted, and helpers that add
// rows with fixed ids. The tests name those ids directly, so changing a helper's rows changes what
// many tests expect.
class SchoolStructure : public ::testing::Test {
protected:
    void SetUp() override
    {
        openTestSchool();
        setCatalogueRights("1", "1", "1");
        sesion.username = QStringLiteral("capturista");
    }
    // The rights are those to add, change and delete, in that order, with "1" for granted. REPLACE
    // lets a test call this again to take one right away, and the screens obey the new value
    // without another FormShow.
    void setCatalogueRights(const char* newValue, const char* edit, const char* remove)
    {
        TestServer::instance().sql(QStringLiteral("REPLACE INTO permisos_catalogos VALUES (20, '%1', '%2', '%3')")
                                       .arg(QLatin1String(newValue), QLatin1String(edit), QLatin1String(remove)),
                                   QStringLiteral("kvr"));
        sesion.id_usuario = QStringLiteral("20");
    }
    // Levels 1 and 2 are active; level 3 is inactive and the only one with semesters, so it shows
    // the opposite choice for both of those radio pairs.
    void levelRows()
    {
        schoolSql(QStringLiteral(
            "INSERT INTO niveles (idniveles, descripcion, status, semestral, cuatrimestral, calf, registro_sep) VALUES "
            "(1, 'PRIMARIA', '1', '0', '0', '6', 'SEP1'), (2, 'SECUNDARIA', '1', '0', '0', '6', ''),"
            "(3, 'PREPARATORIA', '0', '1', '0', '60', '')"));
    }
    // The levels go in first because clave_nivel holds their ids. PRIMERO exists under levels 1
    // and 3, which shows that a grade's name is single only within its level. Level 2 is left
    // without grades.
    void gradeRows()
    {
        levelRows();
        schoolSql(
            QStringLiteral("INSERT INTO grados (idgrados, descripcion, clave_nivel, status, correo) VALUES "
                           "(1, 'PRIMERO', 1, '1', '0'), (2, 'SEGUNDO', 1, '1', '0'), (3, 'PRIMERO', 3, '1', '1')"));
    }
    // Fills the level screen with a valid new level.
    void newLevel(const QString& name)
    {
        // RadioButton1 means active and RadioButton4 means no semester. The four-month pair,
        // RadioButton5 for yes and RadioButton6 for no, is left alone because a new level is valid
        // without that choice.
        f_niveles->FormShow();
        f_niveles->Edit2->setText(name);
        f_niveles->RadioButton1->setChecked(true);
        f_niveles->RadioButton4->setChecked(true);
        f_niveles->Edit1->setText(QStringLiteral("7.5"));
        f_niveles->Edit4->setText(QStringLiteral("REG"));
    }
    // Records each message with its title and icon, and answers the screens' questions from its
    // answers list.
    MessageRecorder msgs;
};

// ---- Levels ----

TEST_F(SchoolStructure, LevelValidationsOfAltas)
{
    // The change is applied to a form that is otherwise valid, so the message can only come from
    // the one fault it makes.
    struct Case {
        const char* name;
        std::function<void()> change;
        const char* messageText;
    };
    const Case cases[] = {
        {"blank description", [] { f_niveles->Edit2->setText("   "); }, "Introducir descripción !"},
        {"no status", [] { uncheckBoth(f_niveles->RadioButton1, f_niveles->RadioButton2); }, "Seleccinar status !"},
        {"no semester", [] { uncheckBoth(f_niveles->RadioButton3, f_niveles->RadioButton4); },
         "Seleccionar semestre si/no !"},
        {"semester and four-month term",
         [] {
             // RadioButton3 is yes for semesters and RadioButton5 yes for four-month terms; each
             // is allowed alone, but not both together.
             f_niveles->RadioButton3->setChecked(true);
             f_niveles->RadioButton5->setChecked(true);
         },
         "No se puede seleccionar semestral y cuatrimestral con SI!"},
        {"blank minimum grade", [] { f_niveles->Edit1->setText(" "); }, "Introducir calificación mínima !"},
    };
    for (const auto& c : cases) {
        // Filling the form again undoes the change of the case before, so faults do not add up.
        newLevel(QStringLiteral("PRIMARIA"));
        c.change();
        msgs.clear();
        f_niveles->btnAltasClick();
        ASSERT_EQ(msgs.messages.size(), 1u) << c.name;
        EXPECT_EQ(msgs.messages[0].text, QString::fromUtf8(c.messageText)) << c.name;
        EXPECT_EQ(msgs.messages[0].title, QStringLiteral("Niveles")) << c.name;
        EXPECT_EQ(msgs.messages[0].icon, ui::Icon::Error) << c.name;
        // The table started empty, so a count of 0 shows that the refused level was not written.
        EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM niveles"), "0") << c.name;
    }
}

TEST_F(SchoolStructure, LevelsAreAddedOnceAndLogged)
{
    newLevel(QStringLiteral("PRIMARIA"));
    f_niveles->btnAltasClick();
    ASSERT_TRUE(msgs.last(QStringLiteral("Nivel insertado correctamente !")));
    EXPECT_EQ(msgs.messages.back().icon, ui::Icon::Information);
    EXPECT_EQ(
        schoolValue(
            "SELECT CONCAT_WS('|', descripcion, status, semestral, cuatrimestral, calf, registro_sep) FROM niveles"),
        "PRIMARIA|1|0|0|7.5|REG")
        << "cuatrimestral left unchosen is 0";
    // One entry for the one insert, made of the catalogue, the row's name and the action.
    EXPECT_EQ(auditLog(), QStringList{"Catalogo Nivel|PRIMARIA|ALTAS"});
    EXPECT_TRUE(f_niveles->Edit2->text().isEmpty()) << "the screen clears";
    EXPECT_TRUE(f_niveles->btnAltas->isEnabled());
    EXPECT_FALSE(f_niveles->btnBajas->isEnabled());

    // The same name again, also in other letter case or with accents (the
    // database compares without them).
    for (const char* name : {"PRIMARIA", "primaria", "PRÍMARIA"}) {
        newLevel(QString::fromUtf8(name));
        msgs.clear();
        f_niveles->btnAltasClick();
        ASSERT_EQ(msgs.messages.size(), 1u) << name;
        EXPECT_EQ(msgs.messages[0].text, QStringLiteral("Ya existe el nivel, favor de corregirlo.")) << name;
        EXPECT_EQ(msgs.messages[0].title, QStringLiteral("Atención"));
    }
    EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM niveles"), "1");

    // The name is new and the form valid, so the missing right is the only reason left to refuse.
    // The count must stay at the one level added first.
    setCatalogueRights("0", "1", "1");
    newLevel(QStringLiteral("SECUNDARIA"));
    msgs.clear();
    f_niveles->btnAltasClick();
    ASSERT_EQ(msgs.messages.size(), 1u);
    EXPECT_EQ(msgs.messages[0].text, QStringLiteral("No tiene permiso para dar de alta"));
    EXPECT_EQ(msgs.messages[0].title, QStringLiteral("Aviso"));
    EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM niveles"), "1");
}

// The structure catalogues are single by their UNIQUE keys: a level and a
// grade whose answer is lost after the server applied the insert (the
// connection cut, or 1180 in place of the answer) are stored once, told of
// unknown outcome (never the lost connection or a raw code), and a second
// press is told the row exists. (Their audit row is written after the insert,
// by the press told it was added: after an unknown outcome there is none.)
TEST_F(SchoolStructure, StructureRowsWhoseAnswerIsLostAreStoredOnceAndToldSo)
{
    // The school's connection goes through a relay for the length of this test; the check at the
    // end uses that relay to lose the server's answer.
    ThroughRelay school(dm->CONEXION_COLEGIO);
    // Wraps a button handler so that each press starts with no recorded messages and returns just
    // its own. The handler runs inside ui::guarded, so what the user is told about a failed
    // statement is among the texts returned.
    const auto press = [this](void (*p)()) {
        return [this, p] {
            msgs.clear();
            ui::guarded(p);
            return msgs.texts();
        };
    };
    // Each entry gives a name, the preparation, the press, a query for the stored rows, the
    // message of a normal success and the message when the row already exists.
    std::vector<PressedSave> saves = {
        {"a level",
         [this] {
             // The table is emptied so that the preparation can run more than once: a PRIMARIA
             // left from an earlier run would turn the insert into a duplicate.
             schoolSql(QStringLiteral("DELETE FROM niveles; DELETE FROM log"));
             newLevel(QStringLiteral("PRIMARIA"));
         },
         press([] { f_niveles->btnAltasClick(); }),
         [] { return schoolRows("SELECT descripcion, calf FROM niveles"); },
         {QStringLiteral("Nivel insertado correctamente !")},
         {QStringLiteral("Ya existe el nivel, favor de corregirlo.")}},
        {"a grade",
         [this] {
             // Levels are put back before FormShow, because the screen's list must offer PRIMARIA
             // when it is chosen below. The grades and levels are emptied first so that the fixed
             // ids can be inserted again.
             schoolSql(QStringLiteral("DELETE FROM grados; DELETE FROM niveles; DELETE FROM log"));
             levelRows();
             f_grados->FormShow();
             f_grados->Edit2->setText(QStringLiteral("TERCERO"));
             choose(f_grados->ComboBox1, QStringLiteral("PRIMARIA"));
             f_grados->RadioButton1->setChecked(true);
             f_grados->RadioButton4->setChecked(true);
         },
         press([] { f_grados->btnAltasClick(); }),
         [] { return schoolRows("SELECT descripcion, clave_nivel FROM grados"); },
         {QStringLiteral("Grado insertado correctamente !")},
         {QStringLiteral("Ya existe grado, favor de corregirlo.")}},
    };
    // The answer is lost at the insert itself, the point where the row may be stored without the
    // screen knowing it.
    saves[0].lostAt = "INSERT INTO niveles";
    saves[1].lostAt = "INSERT INTO grados";
    for (PressedSave& s : saves) s.match = TcpRelay::Match::RunOnly;
    expectStoredOnceWhenAnswerLost(school.relay, saves);
}

TEST_F(SchoolStructure, LoadingAndChangingALevel)
{
    levelRows();
    f_niveles->FormShow();
    // Setting the id is the whole load; no button is pressed. Row 3 is stored with status 0,
    // semestral 1 and cuatrimestral 0, which must check RadioButton2, RadioButton3 and
    // RadioButton6.
    f_niveles->Edit3->setText(QStringLiteral("3"));
    EXPECT_EQ(f_niveles->Edit2->text(), QStringLiteral("PREPARATORIA"));
    EXPECT_TRUE(f_niveles->RadioButton2->isChecked());
    EXPECT_TRUE(f_niveles->RadioButton3->isChecked());
    EXPECT_TRUE(f_niveles->RadioButton6->isChecked());
    EXPECT_EQ(f_niveles->Edit1->text(), QStringLiteral("60"));
    // With a row loaded the screen offers changing and deleting but not adding, the reverse of its
    // empty state.
    EXPECT_FALSE(f_niveles->btnAltas->isEnabled());
    EXPECT_TRUE(f_niveles->btnActualizar->isEnabled());
    EXPECT_TRUE(f_niveles->btnBajas->isEnabled());

    // saved is the whole row expected after the press. The cases run in order on the same row and
    // build on each other: the fourth renames it to BACHILLERATO, and the fifth expects that name
    // with the grade 65.
    struct Case {
        const char* name;
        std::function<void()> change;
        bool answer;
        QStringList messages;
        QString saved;
    };
    const Case cases[] = {
        {"answered no: nothing written, the screen clears",
         [] { f_niveles->Edit1->setText("70"); },
         false,
         {"¿Desea modificar el Nivel?"},
         "PREPARATORIA|0|1|0|60"},
        {"both terms",
         [] { f_niveles->RadioButton5->setChecked(true); },
         true,
         {"¿Desea modificar el Nivel?", "No se puede seleccionar semestral y cuatrimestral con SI!"},
         "PREPARATORIA|0|1|0|60"},
        {"the name of another level",
         [] { f_niveles->Edit2->setText("SECUNDARIA"); },
         true,
         {"¿Desea modificar el Nivel?", "Ya existe el nivel, favor de corregirlo."},
         "PREPARATORIA|0|1|0|60"},
        {"a change",
         [] {
             f_niveles->Edit2->setText("BACHILLERATO");
             f_niveles->RadioButton1->setChecked(true);
         },
         true,
         {"¿Desea modificar el Nivel?", "Nivel modificado correctamente !"},
         "BACHILLERATO|1|1|0|60"},
        {"its own name kept",
         [] { f_niveles->Edit1->setText("65"); },
         true,
         {"¿Desea modificar el Nivel?", "Nivel modificado correctamente !"},
         "BACHILLERATO|1|1|0|65"},
    };
    for (const auto& c : cases) {
        // Opening and loading again drops the edits of the case before, so each case changes only
        // what it names.
        f_niveles->FormShow();
        f_niveles->Edit3->setText(QStringLiteral("3"));
        c.change();
        msgs.clear();
        // One answer is enough because one question is asked. It comes before the checks, which is
        // why a refused change still has the question as its first message.
        msgs.answers = {c.answer};
        f_niveles->btnActualizarClick();
        EXPECT_EQ(msgs.texts(), c.messages) << c.name;
        EXPECT_EQ(
            schoolValue(
                "SELECT CONCAT_WS('|', descripcion, status, semestral, cuatrimestral, calf) FROM niveles WHERE idniveles = 3"),
            c.saved)
            << c.name;
    }
    // Only the last two cases wrote anything, so there are two entries, both with the name the
    // level has after the change.
    EXPECT_EQ(auditLog(), (QStringList{"Catalogo Nivel|BACHILLERATO|CAMBIOS", "Catalogo Nivel|BACHILLERATO|CAMBIOS"}));

    // Without the right the refusal comes before the question, so the single message is the
    // refusal and no answer needs to be queued.
    setCatalogueRights("1", "0", "1");
    f_niveles->Edit3->setText(QStringLiteral("1"));
    msgs.clear();
    f_niveles->btnActualizarClick();
    EXPECT_EQ(msgs.texts(), QStringList{"No tiene permiso para hacer cambios"});
}

TEST_F(SchoolStructure, ALevelStillUsedIsNotDeleted)
{
    gradeRows();
    // Each level that must stay has just one kind of use, so each message can be traced to its own
    // check: level 2 has a student, 3 a grade from gradeRows, 5 a fee and 6 a document. Level 4
    // has none and can go.
    schoolSql(QStringLiteral(
        "INSERT INTO niveles (idniveles, descripcion) VALUES (4, 'VACIO'), (5, 'CON CUOTAS'), (6, 'CON DOCUMENTOS');"
        "INSERT INTO alumnos (matricula, status, ciclo_escolar, id_nivel) VALUES (1, 'Baja', '2019-2020', 2);"
        "INSERT INTO relacion_nivel_cuotas_concepto (id_cuotas_concepto, id_nivel, precio, ciclo_actual) "
        "VALUES (1, 5, 1000, '2019-2020');"
        "INSERT INTO documentos (id, documento, id_nivel) VALUES (91, 'ACTA', 6)"));
    struct Case {
        const char* id;
        const char* messageText;
        bool remains;
    };
    const Case cases[] = {
        {"2", "Ya existen alumnos en este nivel, no puedes eliminarlo.", true}, // a dropped student of an old cycle
        {"3", "Ya existen grados en este nivel, no puedes eliminarlo.", true},
        {"5", "Ya existen cuotas en este nivel, no puedes eliminarlo.", true}, // a plan of an old cycle
        {"6", "Ya existen documentos en este nivel, no puedes eliminarlo.", true},
        {"4", "Nivel eliminado correctamente !", false},
    };
    for (const auto& c : cases) {
        f_niveles->FormShow();
        f_niveles->Edit3->setText(QString::fromLatin1(c.id));
        msgs.clear();
        // The question comes before the search for uses, so even a level that cannot be deleted
        // needs a yes here.
        msgs.answers = {true};
        f_niveles->btnBajasClick();
        EXPECT_EQ(msgs.texts(), (QStringList{"¿Desea eliminar el nivel?", QString::fromUtf8(c.messageText)})) << c.id;
        EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM niveles WHERE idniveles = " + QString::fromLatin1(c.id)),
                  c.remains ? "1" : "0");
        EXPECT_TRUE(f_niveles->Edit2->text().isEmpty()) << "the screen clears";
    }
    // The four refused deletions leave no entry; only VACIO was really removed.
    EXPECT_EQ(auditLog(), QStringList{"Catalogo Nivel|VACIO|BAJAS"});

    setCatalogueRights("1", "1", "0");
    // Level 1 has grades and could not be deleted anyway, but the right is checked first and gives
    // the only message.
    f_niveles->Edit3->setText(QStringLiteral("1"));
    msgs.clear();
    f_niveles->btnBajasClick();
    EXPECT_EQ(msgs.texts(), QStringList{"No tiene permiso para dar de baja"});
    EXPECT_EQ(f_niveles->Edit2->text(), QStringLiteral("PRIMARIA")) << "the screen keeps its contents";
}

TEST_F(SchoolStructure, LevelEditsRefuseKeysWithAMessage)
{
    // Sends a key press straight to the widget. sendEvent returns after the event is handled, so
    // the text and the messages can be checked on the next line. The event carries the typed text
    // as well as the key code, because a line edit inserts the text.
    auto typeKey = [](QWidget* w, int key, const char* text) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, QString::fromLatin1(text));
        QCoreApplication::sendEvent(w, &e);
    };
    f_niveles->FormShow();
    typeKey(f_niveles->Edit2, Qt::Key_A, "a");
    typeKey(f_niveles->Edit2, Qt::Key_5, "5");
    // The letter is turned into a capital and the digit is refused, so a then 5 leaves A.
    EXPECT_EQ(f_niveles->Edit2->text(), QStringLiteral("A"));
    typeKey(f_niveles->Edit1, Qt::Key_8, "8");
    typeKey(f_niveles->Edit1, Qt::Key_Period, ".");
    typeKey(f_niveles->Edit1, Qt::Key_X, "x");
    EXPECT_EQ(f_niveles->Edit1->text(), QStringLiteral("8."));
    EXPECT_EQ(msgs.texts(), (QStringList{"No puedes escribir números !", "No puedes escribir letras !"}));
    EXPECT_EQ(msgs.messages[0].title, QStringLiteral("Aviso"));
    // The pasted text is refused as a whole: the X is not kept either, although it would be
    // allowed by itself.
    f_niveles->Edit2->insert(QStringLiteral("X9")); // pasted: refused silently
    EXPECT_EQ(f_niveles->Edit2->text(), QStringLiteral("A"));

    // The grade and group searches refuse digits in their filter too.
    msgs.clear();
    typeKey(f_busqueda_grado->Edit1, Qt::Key_1, "1");
    typeKey(f_busqueda_grupo->Edit1, Qt::Key_2, "2");
    EXPECT_EQ(msgs.texts(), (QStringList{"No puedes escribir números !", "No puedes escribir números !"}));
}

// ---- Grades ----

TEST_F(SchoolStructure, GradesOfferActiveLevelsAndKeepTheStoredOne)
{
    gradeRows();
    f_grados->FormShow();
    QStringList list;
    // Collects the entries on offer. The inactive PREPARATORIA must be missing, and the prompt is
    // shown as the current text without being one of the entries.
    for (int i = 0; i < f_grados->ComboBox1->count(); ++i) list << f_grados->ComboBox1->itemText(i);
    EXPECT_EQ(list, (QStringList{"PRIMARIA", "SECUNDARIA"}));
    EXPECT_EQ(f_grados->ComboBox1->currentText(), QStringLiteral("Seleccione un nivel"));

    // A grade of an inactive level shows its level, and saving it keeps it.
    f_grados->Edit3->setText(QStringLiteral("3"));
    // PREPARATORIA was not among the entries listed above, yet the loaded grade must show it. If
    // the screen fell back to the prompt, saving would lose the grade's level.
    EXPECT_EQ(f_grados->ComboBox1->currentText(), QStringLiteral("PREPARATORIA"));
    EXPECT_TRUE(f_grados->RadioButton3->isChecked());
    msgs.answers = {true};
    f_grados->btnActualizarClick();
    EXPECT_TRUE(msgs.last(QStringLiteral("Grado modificado correctamente !")));
    EXPECT_EQ(schoolValue("SELECT clave_nivel FROM grados WHERE idgrados = 3"), "3");

    // An empty key clears the screen.
    f_grados->Edit3->setText(QStringLiteral("1"));
    EXPECT_EQ(f_grados->Edit2->text(), QStringLiteral("PRIMERO"));
    f_grados->Edit3->clear();
    EXPECT_TRUE(f_grados->Edit2->text().isEmpty());
    EXPECT_TRUE(f_grados->btnAltas->isEnabled());
}

TEST_F(SchoolStructure, GradesAddedUnderTheirLevel)
{
    gradeRows();
    // A null level leaves the list on its prompt, and a false status or mail leaves that radio
    // pair with nothing chosen.
    struct Case {
        const char* name;
        const char* grade;
        const char* level;
        bool status, mail;
        const char* messageText;
    };
    // The first five cases have one fault each. The sixth is accepted although PRIMERO exists
    // under two other levels, since SECUNDARIA does not have it yet.
    const Case cases[] = {
        {"no description", " ", "PRIMARIA", true, true, "Introducir descripción !"},
        {"no level", "TERCERO", nullptr, true, true, "Seleccionar nivel !"},
        {"no status", "TERCERO", "PRIMARIA", false, true, "Seleccionar status !"},
        {"no mail", "TERCERO", "PRIMARIA", true, false, "Seleccionar correo !"},
        {"same grade, same level", "PRIMERO", "PRIMARIA", true, true, "Ya existe grado, favor de corregirlo."},
        {"same grade, another level", "PRIMERO", "SECUNDARIA", true, true, "Grado insertado correctamente !"},
        {"new grade", "TERCERO", "PRIMARIA", true, true, "Grado insertado correctamente !"},
    };
    for (const auto& c : cases) {
        f_grados->FormShow();
        f_grados->Edit2->setText(QString::fromUtf8(c.grade));
        if (c.level) choose(f_grados->ComboBox1, QString::fromUtf8(c.level));
        if (c.status) f_grados->RadioButton1->setChecked(true);
        if (c.mail) f_grados->RadioButton4->setChecked(true);
        msgs.clear();
        f_grados->btnAltasClick();
        EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8(c.messageText)}) << c.name;
    }
    // Ids 1 to 3 came from gradeRows, so this reads only the added grades. PRIMERO:2:1:0 is the
    // name, level 2, active and no mail, because RadioButton4 is the no of the mail pair.
    EXPECT_EQ(
        schoolValue(
            "SELECT GROUP_CONCAT(CONCAT(descripcion, ':', clave_nivel, ':', status, ':', correo) ORDER BY idgrados) "
            "FROM grados WHERE idgrados > 3"),
        "PRIMERO:2:1:0,TERCERO:1:1:0");
    EXPECT_EQ(auditLog(), (QStringList{"Catalogo Grados|PRIMERO|ALTAS", "Catalogo Grados|TERCERO|ALTAS"}));

    // A change into a grade that the level already has is refused too.
    f_grados->Edit3->setText(QStringLiteral("2"));
    f_grados->Edit2->setText(QStringLiteral("PRIMERO"));
    msgs.clear();
    msgs.answers = {true};
    f_grados->btnActualizarClick();
    EXPECT_EQ(msgs.texts(), (QStringList{"¿Desea modificar el grado?", "Ya existe grado, favor de corregirlo."}));
    EXPECT_EQ(schoolValue("SELECT descripcion FROM grados WHERE idgrados = 2"), "SEGUNDO");
}

TEST_F(SchoolStructure, AGradeStillUsedIsNotDeleted)
{
    gradeRows();
    // Grade 1 is used only by a student and grade 2 only by a group, so each refusal shows its own
    // check. Grade 3 has neither and is deleted.
    schoolSql(QStringLiteral("INSERT INTO grupos (idgrupos, grupo, clave_grado) VALUES (1, 'A', 2);"
                             "INSERT INTO alumnos (matricula, id_grado) VALUES (1, 1)"));
    struct Case {
        const char* id;
        const char* messageText;
        bool remains;
    };
    const Case cases[] = {
        {"1", "Ya existen alumnos en este grado, no puedes eliminarlo.", true},
        {"2", "Ya existen grupos en este grado, no puedes eliminarlo.", true},
        {"3", "Grado eliminado correctamente !", false},
    };
    for (const auto& c : cases) {
        f_grados->FormShow();
        f_grados->Edit3->setText(QString::fromLatin1(c.id));
        msgs.clear();
        msgs.answers = {true};
        f_grados->btnBajasClick();
        EXPECT_EQ(msgs.texts(), (QStringList{"¿Desea eliminar el grado?", QString::fromUtf8(c.messageText)})) << c.id;
        EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM grados WHERE idgrados = " + QString::fromLatin1(c.id)),
                  c.remains ? "1" : "0");
    }
}

// ---- Groups ----

TEST_F(SchoolStructure, GroupsOfEveryGrade)
{
    gradeRows();
    // Grade 2 is made inactive to show that this screen still lists it, unlike the grade screen,
    // which leaves inactive levels out.
    schoolSql(QStringLiteral("UPDATE grados SET status = '0' WHERE idgrados = 2;"
                             "INSERT INTO grupos (idgrupos, grupo, clave_grado) VALUES (1, 'A', 1);"
                             "INSERT INTO alumnos (matricula, id_grupo) VALUES (1, 1)"));
    f_grupos->FormShow();
    QStringList list;
    for (int i = 0; i < f_grupos->ComboBox1->count(); ++i) list << f_grupos->ComboBox1->itemText(i);
    // Each entry joins the grade and its level; without the level the two PRIMERO entries would
    // look the same.
    EXPECT_EQ(list, (QStringList{"PRIMERO PRIMARIA", "SEGUNDO PRIMARIA", "PRIMERO PREPARATORIA"}));

    struct Case {
        const char* name;
        const char* group;
        const char* grade;
        const char* messageText;
    };
    // The order matters for the steps after the loop: the two accepted rows are given ids 2 and 3,
    // which are used below. A group's name is single only within its grade, so A may exist in
    // grades 1 and 3.
    const Case cases[] = {
        {"no group", "  ", "SEGUNDO PRIMARIA", "Introducir grupo !"},
        {"no grade", "B", nullptr, "Seleccionar un grado !"},
        {"same group, same grade", "A", "PRIMERO PRIMARIA", "Ya existe el grupo, favor de corregirlo."},
        {"same group, another grade", "A", "PRIMERO PREPARATORIA", "Grupo insertado correctamente !"},
        {"digits in a group name", "1B", "SEGUNDO PRIMARIA", "Grupo insertado correctamente !"},
    };
    for (const auto& c : cases) {
        f_grupos->FormShow();
        f_grupos->Edit1->setText(QString::fromUtf8(c.group));
        if (c.grade) choose(f_grupos->ComboBox1, QString::fromUtf8(c.grade));
        msgs.clear();
        f_grupos->btnAltasClick();
        EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8(c.messageText)}) << c.name;
    }
    EXPECT_EQ(schoolValue("SELECT GROUP_CONCAT(CONCAT(grupo, ':', clave_grado) ORDER BY idgrupos) FROM grupos"),
              "A:1,A:3,1B:2");

    // Loaded, renamed onto a group its grade already has: refused, the screen clears.
    f_grupos->Edit3->setText(QStringLiteral("2"));
    EXPECT_EQ(f_grupos->ComboBox1->currentText(), QStringLiteral("PRIMERO PREPARATORIA"));
    choose(f_grupos->ComboBox1, QStringLiteral("PRIMERO PRIMARIA"));
    msgs.clear();
    msgs.answers = {true};
    f_grupos->btnActualizarClick();
    EXPECT_EQ(msgs.texts(), (QStringList{"¿Desea modificar el grupo?", "Ya existe el grupo, favor de corregirlo."}));
    EXPECT_TRUE(f_grupos->Edit1->text().isEmpty());
    EXPECT_EQ(schoolValue("SELECT clave_grado FROM grupos WHERE idgrupos = 2"), "3");

    // Group 1 has a student and stays; group 3 is the 1B added above, which nothing uses. The last
    // value is the count expected after the press, 1 for kept and 0 for gone.
    for (auto [id, messageText, remains] :
         {std::tuple{"1", "Ya existen alumnos en este grupo, no puedes eliminarlo.", "1"},
          std::tuple{"3", "Grupo eliminado correctamente !", "0"}}) {
        f_grupos->FormShow();
        f_grupos->Edit3->setText(QString::fromLatin1(id));
        msgs.clear();
        msgs.answers = {true};
        f_grupos->btnBajasClick();
        EXPECT_EQ(msgs.texts(), (QStringList{"¿Desea eliminar el grupo?", QString::fromUtf8(messageText)})) << id;
        EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM grupos WHERE idgrupos = " + QString::fromLatin1(id)), remains);
    }
    // The groups added earlier in this test are in the log too, so only its last entry is
    // compared.
    EXPECT_EQ(auditLog().last(), QStringLiteral("Catalogo Grupos|1B|BAJAS"));
}

// ---- Search dialogs and menu ----

TEST_F(SchoolStructure, SearchDialogsLoadTheChosenRow)
{
    gradeRows();
    ModalScript modal;
    // The handler runs on the dialog while it is open and returns the dialog's result, which
    // stands in for a user closing it. It must be set before the button that opens the dialog is
    // pressed.
    modal.on("f_busqueda_nivel", [](QDialog& d) {
        auto& f = static_cast<Tf_busqueda_nivel&>(d);
        // The count includes the heading row: three levels make four rows. cell takes the column
        // first and then the row, so row 3 is the third level.
        EXPECT_EQ(f.gridBusqueda->rows(), 4);
        EXPECT_EQ(f.gridBusqueda->cell(1, 3), QStringLiteral("PREPARATORIA"));
        EXPECT_EQ(f.gridBusqueda->cell(2, 3), QStringLiteral("No activo"));
        EXPECT_EQ(f.gridBusqueda->cell(3, 3), QStringLiteral("Si"));
        EXPECT_EQ(f.gridBusqueda->cell(5, 3), QStringLiteral("60"));
        f.Edit1->setText(QStringLiteral("ZZ"));
        // A filter that matches nothing leaves the heading and one blank row, two in all. That
        // blank row can be selected, so the double click has to ignore it.
        EXPECT_EQ(f.gridBusqueda->rows(), 2) << "one blank row";
        f.gridBusqueda->setRow(1);
        f.gridBusquedaDblClick();
        EXPECT_TRUE(f.isVisible()) << "the blank row is not a choice";
        f.Edit1->setText(QStringLiteral("SEC"));
        f.gridBusqueda->setRow(1);
        f.gridBusquedaDblClick();
        return f.result();
    });
    f_niveles->FormShow();
    // Returns after the dialog has closed, with the chosen level already loaded in the screen.
    f_niveles->AdvSmoothButton3Click();
    EXPECT_EQ(f_niveles->Edit2->text(), QStringLiteral("SECUNDARIA"));
    EXPECT_TRUE(f_niveles->btnActualizar->isEnabled());

    modal.on("f_busqueda_grado", [](QDialog& d) {
        auto& f = static_cast<Tf_busqueda_grado&>(d);
        // No grade's own name contains PREPA, so finding one row proves that the filter looks at
        // the level as well.
        f.Edit1->setText(QStringLiteral("PREPA")); // by the level's name
        EXPECT_EQ(f.gridBusqueda->rows(), 2);
        EXPECT_EQ(f.gridBusqueda->cell(2, 1), QStringLiteral("PREPARATORIA"));
        f.gridBusqueda->setRow(1);
        f.gridBusquedaDblClick();
        return f.result();
    });
    f_grados->FormShow();
    f_grados->AdvSmoothButton3Click();
    // The chosen grade's id is put in Edit3, so its level is shown just as when the id is entered
    // by hand.
    EXPECT_EQ(f_grados->Edit3->text(), QStringLiteral("3"));
    EXPECT_EQ(f_grados->ComboBox1->currentText(), QStringLiteral("PREPARATORIA"));
}

TEST_F(SchoolStructure, EveryScreenOpensFromItsMenuItem)
{
    ModalScript modal;
    // Each item is a path through the menu and the name of the dialog it has to open.
    const std::pair<QStringList, const char*> items[] = {
        {{"Catálogos", "Niveles"}, "f_niveles"},       {{"Catálogos", "Grados"}, "f_grados"},
        {{"Catálogos", "Grupos"}, "f_grupos"},         {{"Sistema", "Conf. Gral. Sistema"}, "f_conf_gral_sistema"},
        {{"Sistema", "Ciclos Escolares"}, "f_ciclos"},
    };
    QStringList expected;
    for (const auto& [path, wellFormed] : items) {
        QAction* a = f_menu_principal->itemByPath(path);
        // Stops the test if the path is not in the menu, since the next lines use the pointer.
        ASSERT_NE(a, nullptr) << path.join('/').toStdString();
        // Turned on by hand, because this test is about what the item opens and not about who may
        // use it.
        a->setEnabled(true);
        a->trigger();
        expected << QString::fromLatin1(wellFormed);
    }
    // Comparing the whole lists shows that each item opened its own dialog, once and in the order
    // triggered.
    EXPECT_EQ(modal.shown, expected);
}

} // namespace
