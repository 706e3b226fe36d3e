/*
 * Drives the student form through its own handlers against a school database and checks the
 * widgets, the form's public fields and the stored rows after each step. The fixture seeds the
 * lookup tables and shows the form, so a test begins in new mode; two full students are added
 * where a test asks for them. A search dialog is answered by a ModalScript action, which must be
 * registered under the dialog's name before the handler that opens it runs. Choices made through
 * choose fire the field rules, while setCurrentIndex does not.
 */
#include "core/frm_menu_principal.h"
#include "students/alumnos_fixture.h"
#include "students/frm_alumnos.h"
#include "students/frm_busqueda_alumnos.h"
#include "students/frm_busqueda_grupo.h"
#include "students/frm_busqueda_padres.h"
#include "students/frm_catalago_fiscal_busqueda.h"
#include "students/frm_catalogo_fiscal.h"
#include "students/student_rules.h"
#include <QLocale>
#include <functional>

using namespace testsupport;
using namespace studenttest;

namespace {

// The background of a closed edit; an open one is expected in white. Tests compare both through
// the palette.
const QColor kSilver(192, 192, 192);
// Base is the palette role Qt uses behind the text of entry widgets, so this reads the colour of
// the edit and not that of its frame.
QColor background(const QWidget* w) { return w->palette().color(QPalette::Base); }

// Starts each test with the lookup rows in place and the form freshly shown. The alumnos table
// gets no rows here, which is why the opening test can expect 1 as the first proposed number.
class StudentRecord : public School {
protected:
    void SetUp() override
    {
        School::SetUp();
        // Many tests end by checking that modulo is empty again after a search, so it has to be
        // empty before they begin.
        f_alumnos->modulo.clear();
        // The rows are chosen to differ where a test looks. Level 4 has three documents and level
        // 2 has one, so a change of level shows in the list. Family 3 has a web password and
        // family 4 has none. Customer 1 is ZETA and customer 2 is ALFA, so order by name and order
        // by id give different first rows.
        sql(QStringLiteral(
            "INSERT INTO autorizadores_beca (codigo) VALUES ('DG'), ('CP');"
            "INSERT INTO documentos (id, documento, id_nivel) VALUES (1, 'ACTA', 4), (2, 'CURP', 4), (3, 'BOLETA', 4),"
            " (4, 'ACTA', 2);"
            "INSERT INTO datos_padres (id, pa_nombre, pa_dom, pa_tel, pa_cel, ma_nombre, ma_dom, ma_tel, ma_cel, "
            " pa_correo, ma_correo, hermanos, estatus, pass_fweb) VALUES"
            " (3, 'PEDRO GARCIA', 'CALLE 1', '11', '12', 'LUCIA LOPEZ', 'CALLE 2', '21', '22', 'p@g.mx', 'l@l.mx', '2', "
            "  'Activo', '778899'),"
            " (4, 'SIN CLAVE', '', '', '', '', '', '', '', '', '', '1', '', '');"
            "INSERT INTO cat_datos_fiscales (id, nombre, rfc, calle, colonia, cp, municipio) VALUES"
            " (1, 'ZETA SA', 'ZZZ010101AAA', 'C', 'K', '1', '1'), (2, 'ALFA SC', 'GALA800101AB1', 'C', 'K', '1', '1')"));
        // Shown after the inserts, because value lists such as the scholarship authorisers DG and
        // CP are expected to come from the rows above.
        f_alumnos->FormShow();
    }
    // A complete stored student of level 4 and a plain one of level 2.
    static void storedStudents()
    {
        // Student 57 fills nearly every column, some in conflict on purpose: the row gives
        // 2026-07-01 as re-enrolment date and the history gives 2026-07-10; the main reference is
        // empty while the books one is stored. Student 58 covers the limits: birth year 1950,
        // discount 0, NULL dates, no invoices. Both belong to family 3. The delivered documents
        // are CURP for 57 and the level 2 ACTA for 58.
        sql(QStringLiteral(
            "INSERT INTO alumnos (matricula, apellidop, apellidom, nombres, sexo, ciudad_nacimiento, fecha_nacimiento, curp,"
            " id_nivel, id_grado, id_grupo, ciclo_escolar, ciclo_reinsc, tipo_insc, status, aut_beca_sep, descuento_beca_sep,"
            " aut_beca_emp, descuento_beca_emp, descripcion, beca_inscripcion, id_papa, estancia, comedor, fecha_comedor,"
            " dias_recargos, esc_procedencia, esc_publica, ult_promedio, fecha_inscripcion, fecha_reinscripcion,"
            " observaciones, factura, cliente_fiscal, folio_reloj_checador, correo_sistema, password, referencia,"
            " referencia_libros, referencia_uniformes, referencia_antigua, ahorro_por_transferencia, referencia_ahorro,"
            " banco_ahorro, titular_ahorro) VALUES"
            " (57, 'GARCIA', 'LOPEZ', 'ANA SOFIA', 'Femenino', 'SONORA', '2012-03-05', 'GALA120305MSRRPNA1', 4, 4, 4,"
            "  '2026-2027', '2027-2028', 'Reinscripción', 'Reactivar', 'SI', 10, 'DG', 12.5, 'BECA DE EXCELENCIA', 1, 3,"
            "  1, 1, '2025-08-15', 5, 'COLEGIO X', 'SI', '9.5', '2025-08-15', '2026-07-01', 'FALTA ACTA', 'SI', 2, 'R-57',"
            "  'TST57', '445566', '', 'VIEJA-L', '', 'ANT-57', 1, '012345678901234567', 'Banco Azteca', 'MARTA LOPEZ'),"
            " (58, 'RUIZ', '', 'LEO', 'Masculino', 'JALISCO', '1950-12-01', 'RULE501201HJCZXX01', 2, 2, 2,"
            "  '2026-2027', '', 'Inscripción', 'Activo', 'NO', 0, '', NULL, '', 0, 3, 0, 0, NULL, NULL, '', 'NO', '',"
            "  '2026-08-01', NULL, '', 'NO', NULL, '', '', '', 'TST589', 'TST58L0', 'TST58U0', '', 0, '', '', '');"
            "INSERT INTO historial_insc (matricula_alumno, status, fecha, id_usuario, ciclo_escolar) VALUES"
            " (57, 'Activo', '2025-08-15', 1, '2025-2026'), (57, 'Reinscripción', '2026-07-10', 1, '2026-2027');"
            "INSERT INTO documentos_alumnos (matricula_al, id_documento) VALUES (57, 2), (58, 4)"));
    }
    // Takes the texts as the lists show them, with two digits for day and month. A text that is
    // not listed gives -1, which leaves that combo empty. Set by code, so no field rule fires.
    static void birthDate(const char* d, const char* m, const char* a)
    {
        f_alumnos->Combodia->setCurrentIndex(f_alumnos->Combodia->findText(QLatin1String(d)));
        f_alumnos->Combomes->setCurrentIndex(f_alumnos->Combomes->findText(QLatin1String(m)));
        f_alumnos->Comboano->setCurrentIndex(f_alumnos->Comboano->findText(QLatin1String(a)));
    }
    // Builds the action that picks a group in the search dialog. The id is captured by value
    // because the action runs later, when the dialog opens. Row 0 is the heading, so the scan
    // starts at 1, and column 4 holds the group's id. If the id is not listed, nothing is chosen
    // and the dialog's current result is returned.
    static ModalScript::Action pickGroup(const QString& id)
    {
        return [id](QDialog& d) {
            auto& s = static_cast<Tf_busqueda_grupo&>(d);
            for (int r = 1; r < s.gridBusqueda->rows(); ++r)
                if (s.gridBusqueda->cell(4, r) == id) {
                    // The row is made current first, because a double click acts on the current
                    // row.
                    s.gridBusqueda->setRow(r);
                    s.gridBusquedaDblClick();
                    break;
                }
            return s.result();
        };
    }
};

// ---- Opening and value lists ----

TEST_F(StudentRecord, OpeningShowsTheValueListsInNewMode)
{
    Tf_alumnos* f = f_alumnos;
    EXPECT_EQ(comboItems(f->Combociclo_escolar), (QStringList{"2025-2026", "2026-2027", "2027-2028"}));
    EXPECT_EQ(comboItems(f->Combociclo_reinscripcion),
              (QStringList{"Selecciona un ciclo", "2025-2026", "2026-2027", "2027-2028"}));
    EXPECT_EQ(f->Combociclo_escolar->currentText(), QStringLiteral("2026-2027")) << "the configuration's cycle";
    EXPECT_EQ(f->Combociclo_reinscripcion->currentText(), QStringLiteral("Selecciona un ciclo"));
    EXPECT_EQ(f->Ldominio->text(), QStringLiteral("prueba.edu.mx"));
    const QStringList years = comboItems(f->Comboano);
    // The list runs from 1960 to the working date's year, both included: 2026 - 1960 + 1 = 67
    // entries. It grows with the working date.
    EXPECT_EQ(years.first(), QStringLiteral("1960"));
    EXPECT_EQ(years.last(), QStringLiteral("2026")) << "up to the working date's year";
    EXPECT_EQ(years.size(), 67);
    EXPECT_EQ(comboItems(f->Combodia).size(), 31);
    EXPECT_EQ(comboItems(f->Combodia).first(), QStringLiteral("01"));
    EXPECT_EQ(comboItems(f->Combomes).last(), QStringLiteral("12"));
    const QStringList states = comboItems(f->Combociudad_nacimiento);
    // The positions matter as well as the names: a later test selects EXTRANJERO by index 32, the
    // last of the 33.
    ASSERT_EQ(states.size(), 33);
    EXPECT_EQ(states[14], QStringLiteral("MÉXICO"));
    EXPECT_EQ(states[8], QStringLiteral("DISTRITO FEDERAL"));
    EXPECT_EQ(states[32], QStringLiteral("EXTRANJERO"));
    EXPECT_EQ(comboItems(f->ComboSexo), (QStringList{"Femenino", "Masculino"}));
    EXPECT_EQ(comboItems(f->Combotipo_inscripcion), (QStringList{"Preinscripción", "Inscripción", "Reinscripción"}));
    EXPECT_EQ(comboItems(f->ComboEstatus), (QStringList{"Activo", "Baja", "Reactivar"}));
    // The empty first entry stands for no authoriser, and choosing it closes the company discount
    // again.
    EXPECT_EQ(comboItems(f->Comboautoriza), (QStringList{"", "DG", "CP"}));
    EXPECT_EQ(comboItems(f->combodias_recargos).size(), 31);
    EXPECT_EQ(comboItems(f->combodias_recargos).first(), QStringLiteral("1"));
    const QStringList banks = comboItems(f->Comboahorro);
    ASSERT_EQ(banks.size(), 26);
    EXPECT_EQ(banks.first(), QStringLiteral("Banamex"));
    EXPECT_EQ(banks[20], QStringLiteral("BBVA Bancomer"));
    EXPECT_EQ(banks.last(), QStringLiteral("Scotiabank"));

    // New mode.
    EXPECT_EQ(f->tmatricula->text(), QStringLiteral("1")) << "an empty table proposes 1";
    // In new mode a person can save but not update or print, and status, enrolment type, cycles
    // and enrolment date are fixed at their starting values.
    EXPECT_TRUE(f->bguardar->isEnabled());
    EXPECT_FALSE(f->bactualizar->isEnabled());
    EXPECT_FALSE(f->bimprimir->isEnabled());
    EXPECT_FALSE(f->ComboEstatus->isEnabled());
    EXPECT_EQ(f->ComboEstatus->currentText(), QStringLiteral("Activo"));
    EXPECT_FALSE(f->Combotipo_inscripcion->isEnabled());
    EXPECT_EQ(f->Combotipo_inscripcion->currentText(), QStringLiteral("Preinscripción"));
    EXPECT_FALSE(f->Combociclo_reinscripcion->isEnabled());
    EXPECT_FALSE(f->Combociclo_escolar->isEnabled());
    EXPECT_FALSE(f->Datealumnos->isEnabled());
    // Pages 4, 5 and 6 open once a stored student has been loaded; the loading test checks the
    // other half of this rule.
    for (int p : {4, 5, 6}) EXPECT_FALSE(f->pagealumnos->isTabEnabled(p)) << p;
    EXPECT_EQ(f->pagealumnos->currentIndex(), 0);
    // This is the fixture's working date and not the computer's clock, so the test gives the same
    // result on any day.
    EXPECT_EQ(f->Datealumnos->date(), QDate(2026, 8, 20));
    EXPECT_EQ(f->Combobeca->currentText(), QStringLiteral("NO"));
    EXPECT_FALSE(f->tdescuento_beca->isEnabled());
    EXPECT_EQ(background(f->tdescuento_beca), kSilver);
    EXPECT_EQ(f->Comboescuela_publica->currentText(), QStringLiteral("NO"));
    EXPECT_EQ(f->Combofactura->currentText(), QStringLiteral("NO"));
    EXPECT_FALSE(f->combodias_recargos->isEnabled());
    // isHidden reads the widget's own flag. isVisible would also be false while the page or the
    // form is not on screen, and so could not tell a hidden date from one on another page.
    EXPECT_TRUE(f->Datereinscripcion->isHidden());
    EXPECT_EQ(comboItems(f->Combociclo_escolar).size(), 3) << "showing again lists each cycle once";
    // A second showing has to rebuild the lists and not add to them. Four entries are the
    // "Selecciona un ciclo" line plus the three cycles; appending would leave more.
    f->FormShow();
    EXPECT_EQ(comboItems(f->Combociclo_reinscripcion).size(), 4);
}

TEST_F(StudentRecord, MatriculaIsOnlyProposed)
{
    // The highest number is inserted first, so 42 can come from the largest matricula plus one,
    // but not from the last row (8) or from the row count (3).
    sql(QStringLiteral("INSERT INTO alumnos (matricula, apellidop) VALUES (41, 'X'), (7, 'Y')"));
    f_alumnos->bnuevoClick();
    EXPECT_EQ(f_alumnos->tmatricula->text(), QStringLiteral("42"));
    EXPECT_EQ(f_alumnos->matricula_alumno, QStringLiteral("42"));
    // Asking again without saving gives the same number, and the table still has two rows. Two
    // people with the form open can therefore be offered the same matricula.
    f_alumnos->bnuevoClick();
    EXPECT_EQ(f_alumnos->tmatricula->text(), QStringLiteral("42")) << "the proposal reserves nothing";
    EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM alumnos"), "2");
    EXPECT_TRUE(f_alumnos->tmatricula->isEnabled());
    EXPECT_EQ(background(f_alumnos->tmatricula), QColor(Qt::white));
}

// ---- Age rule and group pick ----

TEST(StudentRules, DiffYearsCountsTheBirthdayItself)
{
    struct Case {
        QDate d1, d2;
        int years;
    };
    // A year counts once the birthday is reached: born on 2008-08-20 gives 18 on 2026-08-20, born
    // a day later gives 17. A birthday on 29 February counts from 1 March in a year without that
    // day. With the dates exchanged the count is negative and drops the unfinished year, so one
    // day short of 18 years gives -17.
    const Case cases[] = {
        {QDate(2008, 8, 20), QDate(2026, 8, 20), 18},  {QDate(2008, 8, 21), QDate(2026, 8, 20), 17},
        {QDate(2008, 2, 29), QDate(2026, 2, 28), 17},  {QDate(2008, 2, 29), QDate(2026, 3, 1), 18},
        {QDate(2026, 8, 20), QDate(2008, 8, 21), -17}, {QDate(2026, 8, 20), QDate(2026, 8, 20), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(students::DiffYears(c.d1, c.d2), c.years)
            << c.d1.toString(Qt::ISODate).toStdString() << " " << c.d2.toString(Qt::ISODate).toStdString();
    // Takes day, month and year as texts, the way the combos hold them. A day the month lacks, or
    // an empty part, gives an invalid date and not a neighbouring one.
    EXPECT_TRUE(students::listsDate("29", "02", "2008").isValid());
    EXPECT_FALSE(students::listsDate("31", "02", "2010").isValid());
    EXPECT_FALSE(students::listsDate("", "02", "2010").isValid());
    EXPECT_EQ(students::RepetirCadena("ab", 3), QStringLiteral("ababab"));
    EXPECT_TRUE(students::RepetirCadena("ab", 0).isEmpty());
    // The key is random, so one sample proves little. If the first digit could be any of the ten,
    // fifty keys would all avoid zero in about 0.5% of runs, since 0.9 to the power of 50 is about
    // 0.005.
    for (int i = 0; i < 50; ++i) {
        const QString c = students::GenerarClave(6);
        ASSERT_EQ(c.size(), 6);
        EXPECT_NE(c[0], QLatin1Char('0'));
        for (QChar ch : c) EXPECT_TRUE(ch.isDigit());
    }
}

TEST_F(StudentRecord, GroupPickUnderTheAgeRule)
{
    // The flag taken says whether the group must be accepted. In the cases below, levels 4 and 5
    // refuse a person who has turned 18, while levels 1 and 2 accept adults: 20/08/2008 is 18 on
    // the working date and is refused for group 4, but 21/08/2008 is still 17 and is taken.
    struct Case {
        const char* name;
        const char* d;
        const char* m;
        const char* a;
        const char* groupId;
        bool taken;
    };
    // The working date is 20/08/2026; groups 4 and 5 are of levels 4 and 5.
    const Case cases[] = {
        {"level 4, 18th birthday today", "20", "08", "2008", "4", false},
        {"level 4, 18th birthday tomorrow", "21", "08", "2008", "4", true},
        {"level 5, an adult", "01", "01", "1990", "5", false},
        {"level 4, a child", "15", "06", "2012", "4", true},
        {"level 2, an adult", "01", "01", "1990", "2", true},
        {"level 1, 18 today", "20", "08", "2008", "1", true},
    };
    for (const auto& c : cases) {
        f_alumnos->bnuevoClick();
        // Each round starts from group 6, "B", which no case picks. After a refusal the old values
        // must still be there, and after an acceptance all of them must have changed.
        f_alumnos->id_grupo = f_alumnos->id_grupook = QStringLiteral("6");
        f_alumnos->tgrupo->setText(QStringLiteral("B"));
        birthDate(c.d, c.m, c.a);
        // Starts on page 2, so a refusal can be seen to bring the person to page 0, where the
        // birth date is.
        f_alumnos->pagealumnos->setCurrentIndex(2);
        ModalScript modal;
        modal.on("f_busqueda_grupo", pickGroup(QString::fromLatin1(c.groupId)));
        // Clears what the round before left, since accepted rounds expect no message at all and
        // refused ones exactly one.
        msgs.clear();
        f_alumnos->bbuscar_grupoClick();
        EXPECT_TRUE(f_alumnos->modulo.isEmpty()) << c.name;
        if (c.taken) {
            EXPECT_TRUE(msgs.messages.empty()) << c.name;
            EXPECT_EQ(f_alumnos->tgrupo->text(), QStringLiteral("A")) << c.name;
            EXPECT_EQ(f_alumnos->id_grupook, QLatin1String(c.groupId)) << c.name;
            EXPECT_EQ(f_alumnos->id_grupo, QLatin1String(c.groupId)) << c.name;
        } else {
            // The whole list is asserted, so the round stops here if it is wrong; messages[0] in
            // the next lines would not exist on an empty list.
            ASSERT_EQ(msgs.texts(),
                      QStringList{"El alumno no puede inscribirse ya que no cuenta con la edad requerida"})
                << c.name;
            EXPECT_EQ(msgs.messages[0].title, QStringLiteral("Alumnos"));
            EXPECT_EQ(msgs.messages[0].icon, ui::Icon::Error);
            EXPECT_EQ(f_alumnos->pagealumnos->currentIndex(), 0) << c.name;
            EXPECT_EQ(f_alumnos->tgrupo->text(), QStringLiteral("B")) << c.name;
            EXPECT_EQ(f_alumnos->id_grupook, QStringLiteral("6")) << c.name;
            EXPECT_EQ(f_alumnos->id_grupo, QStringLiteral("6")) << c.name;
        }
        // The same check the saves make.
        EXPECT_EQ(f_alumnos->checkAge(QString::fromLatin1(c.groupId).toInt()), c.taken) << c.name;
    }
}

TEST_F(StudentRecord, GroupPickThatTakesNoGroup)
{
    f_alumnos->bnuevoClick();
    f_alumnos->id_grupo = f_alumnos->id_grupook = QStringLiteral("6");
    f_alumnos->tgrupo->setText(QStringLiteral("B"));
    ModalScript modal;

    // No birth date.
    modal.on("f_busqueda_grupo", pickGroup("2"));
    // bnuevoClick left the birth date empty, so the pick ends in the message and group 6 stays,
    // although the script is ready to choose group 2.
    f_alumnos->bbuscar_grupoClick();
    EXPECT_EQ(msgs.texts(), QStringList{"La fecha de nacimiento es requerida"});
    EXPECT_EQ(msgs.messages[0].title, QStringLiteral("Alumnos"));
    EXPECT_EQ(f_alumnos->id_grupo, QStringLiteral("6"));

    // Closed without a choice.
    birthDate("01", "01", "2015");
    // Closes the search by its own button and returns whatever result the dialog then has, so the
    // form sees a real cancel.
    modal.on("f_busqueda_grupo", [](QDialog& d) {
        static_cast<Tf_busqueda_grupo&>(d).AdvSmoothButton7Click();
        return d.result();
    });
    msgs.clear();
    f_alumnos->bbuscar_grupoClick();
    EXPECT_TRUE(msgs.messages.empty());
    EXPECT_EQ(f_alumnos->id_grupo, QStringLiteral("6"));
    EXPECT_EQ(f_alumnos->tgrupo->text(), QStringLiteral("B"));
    EXPECT_TRUE(f_alumnos->modulo.isEmpty());

    // A group removed while the search was open.
    modal.on("f_busqueda_grupo", [](QDialog& d) {
        // The grid was filled before the delete and still lists group 2. The choice therefore
        // succeeds in the dialog, and the form finds no such row when it reads the group.
        sql(QStringLiteral("DELETE FROM grupos WHERE idgrupos = 2"));
        // pickGroup returns an action, which is run at once on the same open dialog.
        return pickGroup("2")(d);
    });
    f_alumnos->bbuscar_grupoClick();
    EXPECT_EQ(f_alumnos->id_grupo, QStringLiteral("6"));
    EXPECT_EQ(f_alumnos->tgrupo->text(), QStringLiteral("B"));

    // A day the month does not have stops the pick with the error box.
    birthDate("31", "02", "2010");
    modal.on("f_busqueda_grupo", pickGroup("4"));
    // The handler is called directly, so the exception reaches the test. The checks after it show
    // that it is thrown before any group field has been written.
    EXPECT_THROW(f_alumnos->bbuscar_grupoClick(), std::invalid_argument);
    EXPECT_EQ(f_alumnos->id_grupo, QStringLiteral("6"));
    EXPECT_EQ(f_alumnos->id_grupook, QStringLiteral("6"));
    EXPECT_EQ(f_alumnos->tgrupo->text(), QStringLiteral("B"));
}

TEST_F(StudentRecord, GroupPickSetsEnrolmentScholarshipAndDocuments)
{
    f_alumnos->bnuevoClick();
    birthDate("15", "06", "2012");
    ModalScript modal;
    // Ticked by code beforehand, so the pick of a level 2 group has something to undo: it must
    // remove the tick and close the box.
    f_alumnos->Checkbeca_inscripcion->setChecked(true);
    modal.on("f_busqueda_grupo", pickGroup("2"));
    f_alumnos->bbuscar_grupoClick();
    EXPECT_EQ(f_alumnos->tnivel->text(), QStringLiteral("PRIMARIA"));
    EXPECT_FALSE(f_alumnos->Checkbeca_inscripcion->isChecked());
    EXPECT_FALSE(f_alumnos->Checkbeca_inscripcion->isEnabled());
    // Level 2 has one document of its own. That ACTA is row 4 and not the ACTA of level 4, which
    // is row 1.
    EXPECT_EQ(listItems(f_alumnos->ListBox1), QStringList{"ACTA"});

    // A stray entry in the delivered list, which the next pick has to remove, because delivered
    // documents belong to the level chosen before.
    f_alumnos->ListBox2->addItem(QStringLiteral("VIEJO"));
    modal.on("f_busqueda_grupo", pickGroup("4"));
    f_alumnos->bbuscar_grupoClick();
    EXPECT_EQ(f_alumnos->tgrupo->text(), QStringLiteral("A"));
    EXPECT_EQ(f_alumnos->tgrado->text(), QStringLiteral("PRIMERO"));
    EXPECT_EQ(f_alumnos->tnivel->text(), QStringLiteral("PREPARATORIA"));
    EXPECT_TRUE(f_alumnos->Checkbeca_inscripcion->isEnabled());
    // Level 4 opens the box again but does not bring back the tick that the level 2 pick removed.
    EXPECT_FALSE(f_alumnos->Checkbeca_inscripcion->isChecked());
    EXPECT_EQ(listItems(f_alumnos->ListBox1), (QStringList{"ACTA", "CURP", "BOLETA"}));
    EXPECT_TRUE(listItems(f_alumnos->ListBox2).isEmpty()) << "the delivered list starts again";

    // Only groups of active grades and levels are offered (level 3 is not).
    modal.on("f_busqueda_grupo", [](QDialog& d) {
        QStringList ids;
        // The offered ids are checked inside the action, while the dialog and its grid are open.
        // Rejected then ends the search without a choice.
        auto& s = static_cast<Tf_busqueda_grupo&>(d);
        for (int r = 1; r < s.gridBusqueda->rows(); ++r) ids << s.gridBusqueda->cell(4, r);
        EXPECT_FALSE(ids.contains("3"));
        EXPECT_TRUE(ids.contains("4"));
        return QDialog::Rejected;
    });
    f_alumnos->bbuscar_grupoClick();
}

// ---- Field rules ----

TEST_F(StudentRecord, FieldRulesFollowAPersonsChoice)
{
    Tf_alumnos* f = f_alumnos;
    // choose acts as a person would, and that is what fires the rule: SI opens the discount, NO
    // empties, closes and greys it, so no amount stays behind a NO.
    choose(f->Combobeca, "SI", Qt::MatchExactly);
    EXPECT_TRUE(f->tdescuento_beca->isEnabled());
    EXPECT_EQ(background(f->tdescuento_beca), QColor(Qt::white));
    f->tdescuento_beca->setText(QStringLiteral("10"));
    choose(f->Combobeca, "NO", Qt::MatchExactly);
    EXPECT_TRUE(f->tdescuento_beca->text().isEmpty());
    EXPECT_FALSE(f->tdescuento_beca->isEnabled());
    EXPECT_EQ(background(f->tdescuento_beca), kSilver);

    choose(f->Comboautoriza, "CP", Qt::MatchExactly);
    EXPECT_TRUE(f->tdescuento_empresa->isEnabled());
    f->tdescuento_empresa->setText(QStringLiteral("5"));
    // The empty authoriser works like NO for the other scholarship: the company discount is
    // emptied and closed.
    choose(f->Comboautoriza, "", Qt::MatchExactly);
    EXPECT_TRUE(f->tdescuento_empresa->text().isEmpty());
    EXPECT_FALSE(f->tdescuento_empresa->isEnabled());

    // New mode keeps the enrolment type closed, so the test opens it by hand to reach the rule
    // behind it.
    f->Combotipo_inscripcion->setEnabled(true);
    choose(f->Combotipo_inscripcion, "Reinscripción", Qt::MatchExactly);
    EXPECT_FALSE(f->Datereinscripcion->isHidden());
    EXPECT_FALSE(f->lreinscripcion->isHidden());
    EXPECT_TRUE(f->Datereinscripcion->isEnabled());
    choose(f->Combotipo_inscripcion, "Inscripción", Qt::MatchExactly);
    EXPECT_TRUE(f->Datereinscripcion->isHidden());
    EXPECT_TRUE(f->lreinscripcion->isHidden());
    EXPECT_FALSE(f->Datereinscripcion->isEnabled());

    // The word EXTRANJERO takes the place of the CURP and the edit is locked, so nobody looks one
    // up for a birth abroad. Going back to a state has to empty the edit, or the word would be
    // saved as if it were a CURP.
    choose(f->Combociudad_nacimiento, "EXTRANJERO", Qt::MatchExactly);
    EXPECT_EQ(f->tcurp->text(), QStringLiteral("EXTRANJERO"));
    EXPECT_FALSE(f->tcurp->isEnabled());
    EXPECT_FALSE(f->btnBuscar->isEnabled());
    choose(f->Combociudad_nacimiento, "SONORA", Qt::MatchExactly);
    EXPECT_TRUE(f->tcurp->text().isEmpty());
    EXPECT_TRUE(f->tcurp->isEnabled());
    EXPECT_TRUE(f->btnBuscar->isEnabled());

    // A change made by code fires no rule.
    f->tcurp->setText(QStringLiteral("ABC"));
    // Index 32 is EXTRANJERO, so a rule that fired here would overwrite "ABC". Loading a student
    // depends on this: it sets the same combos by code and must keep the stored CURP.
    f->Combociudad_nacimiento->setCurrentIndex(32);
    f->Combobeca->setCurrentIndex(f->Combobeca->findText("SI"));
    EXPECT_EQ(f->tcurp->text(), QStringLiteral("ABC"));
    EXPECT_FALSE(f->tdescuento_beca->isEnabled());
}

TEST_F(StudentRecord, ReenrolmentCycleOfALoadedStudent)
{
    storedStudents();
    f_alumnos->consulta_alumno(QStringLiteral("57"));
    // Student 57 already has 2027-2028 stored as re-enrolment cycle, so choosing it again is no
    // new re-enrolment and the date stays closed. Another cycle opens it.
    choose(f_alumnos->Combociclo_reinscripcion, "2027-2028", Qt::MatchExactly);
    EXPECT_FALSE(f_alumnos->Datereinscripcion->isEnabled()) << "the cycle already stored";
    choose(f_alumnos->Combociclo_reinscripcion, "2025-2026", Qt::MatchExactly);
    EXPECT_TRUE(f_alumnos->Datereinscripcion->isEnabled());

    // A new record has no stored row: nothing happens.
    f_alumnos->bnuevoClick();
    // The date is closed and the combo opened by hand, so a rule that wrongly ran for a record
    // without a stored row would show as an open date.
    f_alumnos->Datereinscripcion->setEnabled(false);
    f_alumnos->Combociclo_reinscripcion->setEnabled(true);
    choose(f_alumnos->Combociclo_reinscripcion, "2025-2026", Qt::MatchExactly);
    EXPECT_FALSE(f_alumnos->Datereinscripcion->isEnabled());
}

TEST_F(StudentRecord, SavingsAuthorisationAndClearingEachPage)
{
    Tf_alumnos* f = f_alumnos;
    f->pagealumnos->setTabEnabled(6, true); // as a loaded student has it
    // The tick is set first and the handler called after it, the order a real click has. The
    // handler reads the state of the box to open or close the savings fields.
    f->checkahorro->setChecked(true);
    f->checkahorroClick();
    EXPECT_TRUE(f->Comboahorro->isEnabled());
    EXPECT_TRUE(f->tahorroclabe->isEnabled());
    // Gives the bank and the account number a value, so the next step can show that switching
    // savings off empties them and does not merely close them. The account holder's edit stays
    // open.
    f->Comboahorro->setCurrentIndex(3);
    f->tahorroclabe->setText(QStringLiteral("0123"));
    f->checkahorro->setChecked(false);
    f->checkahorroClick();
    EXPECT_EQ(f->Comboahorro->currentIndex(), -1);
    EXPECT_TRUE(f->tahorroclabe->text().isEmpty());
    EXPECT_FALSE(f->Comboahorro->isEnabled());
    EXPECT_TRUE(f->ttitular_cuenta->isEnabled());

    f->checkahorro->setChecked(true);
    f->checkahorroClick();
    f->tahorroclabe->setText(QStringLiteral("99"));
    f->ttitular_cuenta->setText(QStringLiteral("X"));
    // AdvSmoothButton4Click clears the page that is current, so the page has to be chosen before
    // each call. On page 6 it must also take back the tick and close the fields that hang on it.
    f->pagealumnos->setCurrentIndex(6);
    f->AdvSmoothButton4Click();
    EXPECT_FALSE(f->checkahorro->isChecked());
    EXPECT_FALSE(f->Comboahorro->isEnabled());
    EXPECT_FALSE(f->tahorroclabe->isEnabled());
    EXPECT_TRUE(f->ttitular_cuenta->text().isEmpty());

    f->bautorizar_RecargosClick();
    EXPECT_TRUE(f->combodias_recargos->isEnabled());

    // "Limpiar" clears only the page showing; the enrolment date is the working date.
    f->tapellidop->setText(QStringLiteral("PEREZ"));
    // Pages 0 and 1 both hold text. Clearing page 1 must empty the family id and leave the
    // surname, which goes when page 0 is cleared in its turn.
    f->tid_padre->setText(QStringLiteral("3"));
    f->Datealumnos->setDate(QDate(2020, 1, 1));
    f->pagealumnos->setCurrentIndex(1);
    f->AdvSmoothButton4Click();
    EXPECT_TRUE(f->tid_padre->text().isEmpty());
    EXPECT_EQ(f->tapellidop->text(), QStringLiteral("PEREZ"));
    f->pagealumnos->setCurrentIndex(0);
    f->AdvSmoothButton4Click();
    EXPECT_TRUE(f->tapellidop->text().isEmpty());
    EXPECT_EQ(f->Datealumnos->date(), QDate(2026, 8, 20));

    // Leaves several controls of page 2 in another state. Clearing has to put invoices back to NO
    // and close the fiscal customer, its search button and the web password along with it.
    f->checkestancia->setChecked(true);
    f->Combofactura->setCurrentIndex(0);
    f->tescuela_procedencia->setText(QStringLiteral("X"));
    f->pagealumnos->setCurrentIndex(2);
    f->AdvSmoothButton4Click();
    EXPECT_FALSE(f->checkestancia->isChecked());
    EXPECT_EQ(f->Combofactura->currentText(), QStringLiteral("NO"));
    EXPECT_TRUE(f->tescuela_procedencia->text().isEmpty());
    EXPECT_FALSE(f->tcliente_fiscal->isEnabled());
    EXPECT_FALSE(f->tPassFact->isEnabled());
    EXPECT_FALSE(f->bbuscar_cliente_fiscal->isEnabled());
}

TEST_F(StudentRecord, EditsTakeOnlyTheirCharacters)
{
    Tf_alumnos* f = f_alumnos;
    // Taken from the locale in force, so the test holds where the separator is a comma. The dot
    // has to be accepted as well, as the "12.5" case shows.
    const QString sep = QLocale().decimalPoint();
    struct Case {
        QLineEdit* e;
        QString typed;
        QString remains;
    };
    // A refused character is dropped and typing goes on: "12a3" leaves 123. The first discount
    // takes whole numbers, so "1.5" becomes 15, while the company discount keeps its decimals. The
    // lengths end at 18 digits for the savings account and 8 for the web password, and each case
    // types one digit more.
    const Case cases[] = {
        {f->tmatricula, "12a3", "123"},
        {f->tid_padre, "x7", "7"},
        {f->tdescuento_beca, "1.5", "15"},
        {f->tdescuento_empresa, "12.5", "12.5"},
        {f->tdescuento_empresa, "7" + sep + "5", "7" + sep + "5"},
        {f->tpromedio_anterior, "9.5b", "9.5"},
        {f->tcliente_fiscal, "4-", "4"},
        {f->tahorroclabe, "1234567890123456789", "123456789012345678"},
        {f->tPassFact, "123456789", "12345678"},
    };
    for (const auto& c : cases) {
        // Some of these edits are closed in new mode; opening them keeps the check on the
        // characters alone.
        c.e->setEnabled(true);
        c.e->clear();
        // insert goes through the edit's validation, which setText skips. The characters go in one
        // by one because a single refused letter in a longer insert could make the whole text
        // fail.
        for (QChar ch : c.typed) c.e->insert(QString(ch));
        EXPECT_EQ(c.e->text(), c.remains) << c.e->objectName().toStdString();
    }
    f->tapellidop->clear();
    // Capitals must come from the edit itself and include the accented letter: é becomes É.
    f->tapellidop->insert(QStringLiteral("pérez"));
    EXPECT_EQ(f->tapellidop->text(), QStringLiteral("PÉREZ"));
}

// ---- Loading a stored student ----

TEST_F(StudentRecord, LoadingAStoredStudentFillsEveryPage)
{
    // Loads 57, then 58, then a number without a student into the same form. The order is part of
    // the test: 58 lacks much of what 57 has, so a value the load forgets to reset shows up in the
    // second block.
    storedStudents();
    Tf_alumnos* f = f_alumnos;
    f->tmatricula->setText(QStringLiteral("57"));
    f->tmatriculaKeyPress();
    EXPECT_EQ(f->matricula_alumno, QStringLiteral("57"));
    // Only the clinical page speaks: the student has no clinical history.
    const QStringList withoutHistory{QStringLiteral("No Cuenta Con Historial Clinico Favor de Registrarlo")};
    EXPECT_EQ(msgs.texts(), withoutHistory);

    // The number is locked after a load, so the matricula on screen cannot drift away from the
    // student shown.
    EXPECT_FALSE(f->tmatricula->isEnabled());
    EXPECT_EQ(background(f->tmatricula), kSilver);
    EXPECT_EQ(f->tapellidop->text(), QStringLiteral("GARCIA"));
    EXPECT_EQ(f->tapellidom->text(), QStringLiteral("LOPEZ"));
    EXPECT_EQ(f->tnombre->text(), QStringLiteral("ANA SOFIA"));
    // The stored reference is empty, so it is worked out on loading. The trailing blanks belong to
    // the value and are compared too.
    EXPECT_EQ(f->treferencia->text(), QStringLiteral("TST577              ")) << "rebuilt by the school's bank";
    EXPECT_EQ(f->treferencia_libros->text(), QStringLiteral("VIEJA-L")) << "a stored one is kept";
    EXPECT_EQ(f->treferencia_uniformes->text(), QStringLiteral("TST57U1             "));
    // The reference just shown exists on the form alone; the row still has its empty string until
    // somebody saves.
    EXPECT_EQ(schoolValue("SELECT referencia FROM alumnos WHERE matricula = 57"), "") << "the load writes nothing";
    EXPECT_EQ(f->treferencia_antigua->text(), QStringLiteral("ANT-57"));
    EXPECT_EQ(f->tfolio_reloj_checador->text(), QStringLiteral("R-57"));
    EXPECT_EQ(f->Combociudad_nacimiento->currentText(), QStringLiteral("SONORA"));
    // The stored 2012-03-05 is split into the three combos, with the leading zeros the lists use.
    // Without them findText would not match.
    EXPECT_EQ(f->Combodia->currentText(), QStringLiteral("05"));
    EXPECT_EQ(f->Combomes->currentText(), QStringLiteral("03"));
    EXPECT_EQ(f->Comboano->currentText(), QStringLiteral("2012"));
    EXPECT_EQ(f->tcurp->text(), QStringLiteral("GALA120305MSRRPNA1")) << "the birth-state rule did not fire";
    EXPECT_EQ(f->ComboSexo->currentText(), QStringLiteral("Femenino"));
    EXPECT_EQ(f->Combociclo_reinscripcion->currentText(), QStringLiteral("2027-2028"));
    EXPECT_EQ(f->Combociclo_escolar->currentText(), QStringLiteral("2026-2027"));
    EXPECT_EQ(f->tgrupo->text(), QStringLiteral("A"));
    EXPECT_EQ(f->tnivel->text(), QStringLiteral("PREPARATORIA"));
    EXPECT_EQ(f->id_grupo, QStringLiteral("4"));
    EXPECT_EQ(f->id_grado, QStringLiteral("4"));
    EXPECT_EQ(f->id_nivel, QStringLiteral("4"));
    EXPECT_EQ(f->ComboEstatus->currentText(), QStringLiteral("Reactivar"));
    EXPECT_TRUE(f->Combotipo_inscripcion->isEnabled());
    EXPECT_EQ(f->Combotipo_inscripcion->currentText(), QStringLiteral("Reinscripción"));
    EXPECT_TRUE(f->Combociclo_reinscripcion->isEnabled());
    EXPECT_EQ(f->Datealumnos->date(), QDate(2025, 8, 15));
    EXPECT_FALSE(f->Datereinscripcion->isHidden());
    // The row itself says 2026-07-01. The date expected here is the one of the 'Reinscripción'
    // entry in historial_insc.
    EXPECT_EQ(f->Datereinscripcion->date(), QDate(2026, 7, 10)) << "the history row's date wins";
    EXPECT_EQ(f->Combobeca->currentText(), QStringLiteral("SI"));
    EXPECT_EQ(f->tdescuento_beca->text(), QStringLiteral("10"));
    EXPECT_TRUE(f->tdescuento_beca->isEnabled());
    EXPECT_EQ(f->Comboautoriza->currentText(), QStringLiteral("DG"));
    EXPECT_EQ(f->tdescuento_empresa->text(), QStringLiteral("12.5"));
    EXPECT_TRUE(f->tdescuento_empresa->isEnabled());
    // Stored as 1, the enrolment scholarship comes back ticked and locked; for student 58, stored
    // as 0, it comes back open.
    EXPECT_TRUE(f->Checkbeca_inscripcion->isChecked());
    EXPECT_FALSE(f->Checkbeca_inscripcion->isEnabled());
    EXPECT_EQ(f->Memodescripcion->toPlainText(), QStringLiteral("BECA DE EXCELENCIA"));

    EXPECT_EQ(f->tid_padre->text(), QStringLiteral("3"));
    EXPECT_EQ(f->tnombrep->text(), QStringLiteral("PEDRO GARCIA"));
    EXPECT_EQ(f->tcelm->text(), QStringLiteral("22"));
    EXPECT_EQ(f->tcorreom->text(), QStringLiteral("l@l.mx"));
    EXPECT_EQ(f->thermanos->text(), QStringLiteral("2"));
    EXPECT_EQ(f->TPass->text(), QStringLiteral("778899"));
    // The invoice password is the family's web password, so with invoices on SI both edits show
    // the same text.
    EXPECT_EQ(f->tPassFact->text(), QStringLiteral("778899"));

    EXPECT_TRUE(f->checkestancia->isChecked());
    EXPECT_TRUE(f->CheckComedor->isChecked());
    EXPECT_FALSE(f->CheckComedor->isEnabled()) << "dining cannot be switched off";
    EXPECT_EQ(f->combodias_recargos->currentText(), QStringLiteral("5"));
    EXPECT_EQ(f->tescuela_procedencia->text(), QStringLiteral("COLEGIO X"));
    EXPECT_EQ(f->Comboescuela_publica->currentText(), QStringLiteral("SI"));
    EXPECT_EQ(f->tpromedio_anterior->text(), QStringLiteral("9.5"));
    EXPECT_EQ(f->Combofactura->currentText(), QStringLiteral("SI"));
    EXPECT_EQ(f->tcliente_fiscal->text(), QStringLiteral("2"));
    EXPECT_EQ(f->id_fiscal, QStringLiteral("2"));
    // A load shows the bare RFC. The customer search puts "RFC: " in front of it, as the fiscal
    // test expects.
    EXPECT_EQ(f->lcliente_fiscal->text(), QStringLiteral("GALA800101AB1"));
    EXPECT_TRUE(f->tcliente_fiscal->isEnabled());
    EXPECT_TRUE(f->bbuscar_cliente_fiscal->isEnabled());
    EXPECT_TRUE(f->bllama_cliente_fiscal->isEnabled());
    EXPECT_EQ(f->tcorreo->text(), QStringLiteral("TST57"));
    EXPECT_EQ(f->tpassword->text(), QStringLiteral("445566"));
    EXPECT_FALSE(f->bcrear_correo->isEnabled());
    EXPECT_EQ(f->Memoobservaciones->toPlainText(), QStringLiteral("FALTA ACTA"));

    // The pending list is the level's documents less the delivered ones: ACTA, CURP and BOLETA
    // without CURP. An entry is in one list or the other.
    EXPECT_EQ(listItems(f->ListBox1), (QStringList{"ACTA", "BOLETA"}));
    EXPECT_EQ(listItems(f->ListBox2), QStringList{"CURP"});
    EXPECT_TRUE(f->benviar->isEnabled());
    EXPECT_TRUE(f->bregresar->isEnabled());

    EXPECT_TRUE(f->checkahorro->isChecked());
    EXPECT_EQ(f->tahorroclabe->text(), QStringLiteral("012345678901234567"));
    EXPECT_EQ(f->Comboahorro->currentText(), QStringLiteral("Banco Azteca"));
    EXPECT_EQ(f->ttitular_cuenta->text(), QStringLiteral("MARTA LOPEZ"));
    // Loading opens the three pages that new mode keeps shut, and saving gives way to updating and
    // printing.
    for (int p : {4, 5, 6}) EXPECT_TRUE(f->pagealumnos->isTabEnabled(p)) << p;
    EXPECT_FALSE(f->bguardar->isEnabled());
    EXPECT_TRUE(f->bactualizar->isEnabled());
    EXPECT_TRUE(f->bimprimir->isEnabled());
    EXPECT_TRUE(f->ComboEstatus->isEnabled());

    // The next student shows nothing of the previous one.
    f->consulta_alumno(QStringLiteral("58"));
    // From here on each check is about a value that 57 had and 58 lacks, or has differently.
    EXPECT_EQ(f->tnombre->text(), QStringLiteral("LEO"));
    EXPECT_EQ(f->treferencia->text(), QStringLiteral("TST589"));
    // The list begins at 1960, so there is no entry for 1950 and the combo must be left empty.
    // Keeping its old index would show 2012, the year of student 57.
    EXPECT_EQ(f->Comboano->currentIndex(), -1) << "1950 is not in the list";
    EXPECT_EQ(f->Combodia->currentText(), QStringLiteral("01"));
    EXPECT_TRUE(f->tdescuento_beca->text().isEmpty()) << "a discount of 0 shows empty";
    EXPECT_FALSE(f->tdescuento_beca->isEnabled());
    EXPECT_EQ(f->Comboautoriza->currentIndex(), 0) << "the empty entry";
    EXPECT_FALSE(f->Checkbeca_inscripcion->isChecked());
    EXPECT_TRUE(f->Checkbeca_inscripcion->isEnabled());
    EXPECT_TRUE(f->Datereinscripcion->isHidden());
    EXPECT_TRUE(f->ttitular_cuenta->text().isEmpty());
    EXPECT_FALSE(f->checkahorro->isChecked());
    EXPECT_FALSE(f->CheckComedor->isChecked());
    EXPECT_TRUE(f->CheckComedor->isEnabled());
    // Both students belong to family 3, so the family page shows the password again, but the
    // invoice field stays empty because 58 has factura NO.
    EXPECT_EQ(f->TPass->text(), QStringLiteral("778899"));
    EXPECT_TRUE(f->tPassFact->text().isEmpty()) << "no invoices: the web password is not shown";
    EXPECT_FALSE(f->tPassFact->isEnabled());
    EXPECT_FALSE(f->tcliente_fiscal->isEnabled());
    EXPECT_TRUE(f->id_fiscal.isEmpty());
    EXPECT_TRUE(f->tcorreo->text().isEmpty());
    EXPECT_EQ(listItems(f->ListBox2), QStringList{"ACTA"});
    EXPECT_TRUE(listItems(f->ListBox1).isEmpty());
    // The one document of level 2 is already delivered, so the pending list is empty and there is
    // nothing to send.
    EXPECT_FALSE(f->benviar->isEnabled());

    // A matricula without a student: the form clears, keeps the number and the mode.
    msgs.clear();
    // The edit is closed after a load but can still be filled by code. The number typed has to
    // survive the clearing, so the person sees which one was not found.
    f->tmatricula->setText(QStringLiteral("999"));
    f->tmatriculaKeyPress();
    EXPECT_EQ(msgs.texts(), withoutHistory);
    EXPECT_EQ(f->tmatricula->text(), QStringLiteral("999"));
    EXPECT_TRUE(f->tnombre->text().isEmpty());
    EXPECT_TRUE(f->bactualizar->isEnabled()) << "the mode stays";

    // Showing the form again: new mode, and no dining carried over.
    f->consulta_alumno(QStringLiteral("57"));
    // Student 57 left the dining box ticked and locked. Showing the form must undo both, or the
    // next new student would start with dining that nobody could remove.
    f->FormShow();
    EXPECT_FALSE(f->CheckComedor->isChecked());
    EXPECT_TRUE(f->CheckComedor->isEnabled());
    EXPECT_TRUE(f->bguardar->isEnabled());
}

TEST_F(StudentRecord, StudentSearchLoadsOrStartsANewRecord)
{
    storedStudents();
    ModalScript modal;
    // Looks for the matricula in column 0 and skips the heading row. The row is made current
    // before the double click, which takes the current row as the answer.
    modal.on("f_busqueda_alumnos", [](QDialog& d) {
        auto& s = static_cast<Tf_busqueda_alumnos&>(d);
        for (int r = 1; r < s.grid_alumnos->rows(); ++r)
            if (s.grid_alumnos->cell(0, r) == "57") s.grid_alumnos->setRow(r);
        s.grid_alumnosDblClick();
        return s.result();
    });
    f_alumnos->bbuscar_alumnoClick();
    EXPECT_EQ(f_alumnos->matricula_alumno, QStringLiteral("57"));
    EXPECT_EQ(f_alumnos->tnombre->text(), QStringLiteral("ANA SOFIA"));
    EXPECT_TRUE(f_alumnos->bactualizar->isEnabled());

    // Leaves the search by its exit button. The form must then empty the student loaded just
    // before and start a new record, not keep showing 57.
    modal.on("f_busqueda_alumnos", [](QDialog& d) {
        static_cast<Tf_busqueda_alumnos&>(d).bsalirClick();
        return d.result();
    });
    f_alumnos->bbuscar_alumnoClick();
    EXPECT_TRUE(f_alumnos->tnombre->text().isEmpty());
    EXPECT_TRUE(f_alumnos->bguardar->isEnabled()) << "new mode";
    // The stored students are 57 and 58, so the next free number is 59.
    EXPECT_EQ(f_alumnos->tmatricula->text(), QStringLiteral("59"));
    // The search dialog is a shared object, and its salir flag must not stay set after the form
    // has read it.
    EXPECT_FALSE(f_busqueda_alumnos->salir) << "reset for the next caller";
}

// ---- Family and fiscal links ----

TEST_F(StudentRecord, FamilyLinks)
{
    Tf_alumnos* f = f_alumnos;
    f->tid_padre->setText(QStringLiteral("3"));
    f->tid_padreKeyPress();
    EXPECT_EQ(f->tnombrem->text(), QStringLiteral("LUCIA LOPEZ"));
    EXPECT_EQ(f->tdomiciliop->text(), QStringLiteral("CALLE 1"));

    // No family has id 77. The lookup also wipes the parents of family 3 shown before, so their
    // names cannot stay beside a wrong id.
    f->tid_padre->setText(QStringLiteral("77"));
    f->tid_padreKeyPress();
    ASSERT_EQ(msgs.texts(), QStringList{"El Id del Padre de familia no existe"});
    EXPECT_EQ(msgs.messages[0].title, QStringLiteral("Alumnos"));
    EXPECT_TRUE(f->tid_padre->text().isEmpty()) << "the whole page is emptied, the id too";
    EXPECT_TRUE(f->tnombrem->text().isEmpty());

    ModalScript modal;
    modal.on("f_busqueda_padres", [](QDialog& d) {
        auto& s = static_cast<Tf_busqueda_padres&>(d);
        // Row 1 is the first one below the heading, and the checks after the call expect it to be
        // family 3.
        s.grid_padres->setRow(1);
        s.grid_padresDblClick();
        return s.result();
    });
    f->bbuscarClick();
    EXPECT_EQ(f->tid_padre->text(), QStringLiteral("3"));
    EXPECT_EQ(f->tnombrep->text(), QStringLiteral("PEDRO GARCIA"));
    EXPECT_TRUE(f->modulo.isEmpty());

    // A search left without a choice changes nothing, even with an older answer around.
    f->id_padres = QStringLiteral("4");
    // id_padres holds 4 from the line above. Had the form read it after a cancelled search, the
    // father would now be SIN CLAVE and not PEDRO GARCIA.
    modal.on("f_busqueda_padres", [](QDialog& d) {
        static_cast<Tf_busqueda_padres&>(d).bsalirClick();
        return d.result();
    });
    f->bbuscarClick();
    EXPECT_EQ(f->tnombrep->text(), QStringLiteral("PEDRO GARCIA"));
    EXPECT_TRUE(f->modulo.isEmpty());
}

TEST_F(StudentRecord, InvoicesAndTheWebPassword)
{
    Tf_alumnos* f = f_alumnos;
    // No family typed: the fields open, the password keeps its text.
    f->tPassFact->setText(QStringLiteral("111"));
    // With tid_padre empty there is no family to read a password from, so the text already in the
    // edit has to stay.
    choose(f->Combofactura, "SI", Qt::MatchExactly);
    EXPECT_TRUE(f->tcliente_fiscal->isEnabled());
    EXPECT_EQ(background(f->tcliente_fiscal), QColor(Qt::white));
    EXPECT_TRUE(f->tPassFact->isEnabled());
    EXPECT_TRUE(f->bbuscar_cliente_fiscal->isEnabled());
    EXPECT_TRUE(f->bllama_cliente_fiscal->isEnabled());
    EXPECT_EQ(f->tPassFact->text(), QStringLiteral("111"));

    f->tid_padre->setText(QStringLiteral("3"));
    // The combo already stands on SI. The rule has to run on each choice and not just on a change,
    // because this is how the password of a family typed later is fetched.
    choose(f->Combofactura, "SI", Qt::MatchExactly);
    EXPECT_EQ(f->tPassFact->text(), QStringLiteral("778899")) << "the family's password";

    f->tid_padre->setText(QStringLiteral("4"));
    // Family 4 has an empty pass_fweb, so a password is proposed: six characters, the first not
    // zero, as GenerarClave(6) gives them.
    choose(f->Combofactura, "SI", Qt::MatchExactly);
    const QString proposed = f->tPassFact->text();
    ASSERT_EQ(proposed.size(), 6) << "a family without one gets six digits";
    EXPECT_NE(proposed[0], QLatin1Char('0'));

    // The customer and its label are filled by code, so that choosing NO has something to empty as
    // well as fields to close.
    f->tcliente_fiscal->setText(QStringLiteral("2"));
    f->lcliente_fiscal->setText(QStringLiteral("X"));
    choose(f->Combofactura, "NO", Qt::MatchExactly);
    EXPECT_TRUE(f->tcliente_fiscal->text().isEmpty());
    EXPECT_FALSE(f->tcliente_fiscal->isEnabled());
    EXPECT_EQ(background(f->tcliente_fiscal), kSilver);
    EXPECT_TRUE(f->lcliente_fiscal->text().isEmpty());
    EXPECT_TRUE(f->tPassFact->text().isEmpty());
    EXPECT_FALSE(f->tPassFact->isEnabled());
    EXPECT_FALSE(f->bbuscar_cliente_fiscal->isEnabled());
    EXPECT_FALSE(f->bllama_cliente_fiscal->isEnabled());

    // A person typing a customer id unlocks the password.
    f->tcliente_fiscal->setEnabled(true);
    // The signal is emitted by hand because setText does not send textEdited; Qt keeps that one
    // for changes made by a person.
    emit f->tcliente_fiscal->textEdited(QStringLiteral("1"));
    EXPECT_TRUE(f->tPassFact->isEnabled());
}

TEST_F(StudentRecord, FiscalCustomerLinks)
{
    Tf_alumnos* f = f_alumnos;
    // Invoices go to SI first, since the customer fields and their buttons are closed under NO.
    choose(f->Combofactura, "SI", Qt::MatchExactly);
    f->tcliente_fiscal->setText(QStringLiteral("1"));
    f->tcliente_fiscalKeyPress();
    EXPECT_EQ(f->lcliente_fiscal->text(), QStringLiteral("ZZZ010101AAA"));
    // No customer has id 9, so the label must be emptied and not go on showing the RFC of customer
    // 1.
    f->tcliente_fiscal->setText(QStringLiteral("9"));
    emit f->tPassFact->returnPressed();
    EXPECT_TRUE(f->lcliente_fiscal->text().isEmpty()) << "Enter in the password field looks up too";

    ModalScript modal;
    modal.on("f_catalago_fiscal_busqueda", [](QDialog& d) {
        auto& s = static_cast<Tf_catalago_fiscal_busqueda&>(d);
        // Customer 2 comes first because ALFA sorts before ZETA. In id order row 1 would be ZETA,
        // and the checks below would get id 1.
        EXPECT_EQ(s.g->cell(1, 1), QStringLiteral("ALFA SC")) << "ordered by name";
        s.g->setRow(1);
        s.gDblClick();
        return s.result();
    });
    f->bbuscar_cliente_fiscalClick();
    EXPECT_EQ(f->tcliente_fiscal->text(), QStringLiteral("2"));
    EXPECT_EQ(f->id_fiscal, QStringLiteral("2"));
    EXPECT_EQ(f->lcliente_fiscal->text(), QStringLiteral("RFC: GALA800101AB1"));
    EXPECT_TRUE(f->modulo.isEmpty());

    // Cancelled: the customer shown stays, whatever id_fiscal holds.
    f->id_fiscal = QStringLiteral("1");
    // id_fiscal was set to 1 above while the form shows customer 2. After a cancel the form has to
    // leave the field alone and not copy the old id into it.
    modal.on("f_catalago_fiscal_busqueda", [](QDialog& d) {
        static_cast<Tf_catalago_fiscal_busqueda&>(d).btnCancelarClick();
        return d.result();
    });
    f->bbuscar_cliente_fiscalClick();
    EXPECT_EQ(f->tcliente_fiscal->text(), QStringLiteral("2"));
    EXPECT_TRUE(f->modulo.isEmpty());

    // The catalogue opens on the student's customer; its update answers by RFC.
    groupSql(QStringLiteral("INSERT INTO cat_estados (ID, ESTADO, NOMBRE) VALUES (1, '26', 'SONORA');"
                            "INSERT INTO cat_municipios (ID, ESTADO, NOMBRE) VALUES (1, '26', 'HERMOSILLO')"));
    // The state and municipality added above share the code 26, which the catalogue needs to offer
    // them. The action works on the global f_catalogo_fiscal, the same dialog it receives as d.
    modal.on("f_catalogo_fiscal", [](QDialog& d) {
        EXPECT_EQ(f_catalogo_fiscal->tnombre->text(), QStringLiteral("ALFA SC"));
        f_catalogo_fiscal->tRFC->setText(QStringLiteral("NUEV800101XY9"));
        f_catalogo_fiscal->btnActualizarClick();
        // A successful update closes the dialog by itself, so the action does not have to close it
        // before returning the result.
        EXPECT_FALSE(d.isVisible());
        return d.result();
    });
    f->bllama_cliente_fiscalClick();
    // Only the label changes after an update. The id stays 2 because the same customer was edited.
    EXPECT_EQ(f->lcliente_fiscal->text(), QStringLiteral("NUEV800101XY9"));
    EXPECT_EQ(f->tcliente_fiscal->text(), QStringLiteral("2"));
    EXPECT_TRUE(f->modulo.isEmpty());

    // A new customer: its id reaches the student.
    f->tcliente_fiscal->clear();
    // The customer id was emptied above, so the catalogue must open blank, ready for a new entry
    // and not on ALFA SC.
    modal.on("f_catalogo_fiscal", [](QDialog& d) {
        Tf_catalogo_fiscal* c = f_catalogo_fiscal;
        EXPECT_TRUE(c->tnombre->text().isEmpty());
        c->tnombre->setText(QStringLiteral("FAMILIA NUEVA"));
        c->tRFC->setText(QStringLiteral("FANU900101AA1"));
        c->tCalle->setText(QStringLiteral("C"));
        c->tCol->setText(QStringLiteral("K"));
        c->tcp->setText(QStringLiteral("83000"));
        // The state is chosen before the municipality, since municipalities are tied to a state by
        // its code.
        choose(c->cmbEdo, "SONORA", Qt::MatchExactly);
        choose(c->cmbMuni, "HERMOSILLO", Qt::MatchExactly);
        c->btnGuardarClick();
        return d.result();
    });
    f->bllama_cliente_fiscalClick();
    // The database gives the new id, so the expected value is read back by RFC and not written as
    // a number.
    EXPECT_EQ(f->tcliente_fiscal->text(), schoolValue("SELECT id FROM cat_datos_fiscales WHERE rfc = 'FANU900101AA1'"));

    // Left without saving: nothing changes and the request is withdrawn.
    modal.on("f_catalogo_fiscal", [](QDialog& d) {
        f_catalogo_fiscal->btnSalirClick();
        return d.result();
    });
    // Read just before the call, so the comparison holds whatever id the new customer got.
    const QString before = f->tcliente_fiscal->text();
    f->bllama_cliente_fiscalClick();
    EXPECT_EQ(f->tcliente_fiscal->text(), before);
    EXPECT_TRUE(f->modulo.isEmpty());
}

TEST_F(StudentRecord, StudentScreensOpenFromTheirMenuItems)
{
    // No action is registered for these dialogs; the script is used here for its record of which
    // ones were shown.
    ModalScript modal;
    // Each menu path is paired with the object name of the screen it must open. The names are
    // gathered in the same order, so a swapped menu item fails as well as a dead one.
    const std::pair<QStringList, const char*> paths[] = {
        {{"Catálogos", "Alumnos"}, "f_alumnos"},
        {{"Catálogos", "Documentos"}, "f_alum_doctos"},
        {{"Catálogos", "Padres de Fam."}, "f_padres"},
        {{"Catálogos", "Facturación clientes"}, "f_catalogo_fiscal"},
    };
    QStringList expected;
    for (const auto& [path, wellFormed] : paths) {
        QAction* a = f_menu_principal->itemByPath(path);
        // Stops the test when a menu text has changed, because the next lines use the pointer.
        ASSERT_NE(a, nullptr) << path.join('/').toStdString();
        // Enabled by hand because trigger does nothing on a disabled action, whatever the reason
        // it is closed.
        a->setEnabled(true);
        a->trigger();
        expected << QString::fromLatin1(wellFormed);
    }
    EXPECT_EQ(modal.shown, expected);
    EXPECT_TRUE(msgs.messages.empty()) << msgs.texts().join(';').toStdString();
}

} // namespace
