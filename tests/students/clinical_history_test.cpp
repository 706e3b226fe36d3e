// The clinical page of the student form: loading, clearing and saving the 46
// answers of historial_clinico with the student update.
#include "students/alumnos_fixture.h"
#include "students/clinical_history.h"
#include "students/frm_alumnos.h"
#include <QCoreApplication>

using namespace testsupport;
using namespace studenttest;

namespace {

// Checks that the clinical answers survive the trip between historial_clinico and the student
// form. The fixture stores student 57 without a clinical row; a test may write one with saveRow(),
// bring the student into the form with load(), save with update() and read the result with
// savedRow(). The helpers take their columns from students::clinic::campos(), so position i means
// the same answer in the values written, shown and read back. load() must precede a save, because
// the form saves the student it has on screen.
const QString kNoHistory = QStringLiteral("No Cuenta Con Historial Clinico Favor de Registrarlo");

class ClinicalHistory : public StudentSave {
protected:
    // The base SetUp() must run first: it creates family 3 and the level, grade and group with id
    // 2 that student 57 refers to.
    void SetUp() override
    {
        StudentSave::SetUp();
        sql(QStringLiteral(
            "INSERT INTO alumnos (matricula, apellidop, apellidom, nombres, sexo, ciudad_nacimiento, fecha_nacimiento,"
            " curp, id_nivel, id_grado, id_grupo, ciclo_escolar, ciclo_reinsc, tipo_insc, status, aut_beca_sep,"
            " id_papa, fecha_inscripcion, fecha_reinscripcion, referencia) VALUES"
            " (57, 'GARCIA', 'LOPEZ', 'ANA', 'Femenino', 'SONORA', '2015-03-05', 'GALA150305MSRRPNA1', 2, 2, 2,"
            "  '2026-2027', '', 'Preinscripción', 'Activo', 'NO', 3, '2026-08-01', '2026-08-01', 'TST57X');"
            "INSERT INTO historial_insc (matricula_alumno, status, fecha, id_usuario, ciclo_escolar) VALUES"
            " (57, 'Activo', '2026-08-01', 1, '2026-2027')"));
    }
    // TearDown() also runs when an assertion ends a test early, so the failing trigger cannot
    // outlast its test. IF EXISTS covers the tests that never create it.
    void TearDown() override
    {
        sql(QStringLiteral("DROP TRIGGER IF EXISTS falla_clinica"));
        StudentSave::TearDown();
    }
    // Types the enrolment number and calls the key handler directly, which loads the student
    // together with the clinical page.
    static void load()
    {
        f_alumnos->tmatricula->setText(QStringLiteral("57"));
        f_alumnos->tmatriculaKeyPress();
    }
    static QStringList columns()
    {
        QStringList l;
        for (const students::clinic::Field& c : students::clinic::campos()) l << QString::fromLatin1(c.columna);
        return l;
    }
    // Stores a row for 57: one value per column, NULL for a null entry.
    static void saveRow(const std::vector<std::optional<QString>>& v)
    {
        // Values are bound to numbered markers, :v0 onwards, so line breaks and quotes need no
        // escaping. The vector must have one entry per column, or the two lists of the REPLACE
        // differ in length and the statement fails.
        db::Query q(dm->CONEXION_COLEGIO);
        QStringList marks;
        for (int i = 0; i < int(v.size()); ++i) marks << QStringLiteral(":v%1").arg(i);
        q.sql(QStringLiteral("REPLACE INTO historial_clinico (matricula, %1) VALUES (57, %2)")
                  .arg(columns().join(','), marks.join(',')));
        for (int i = 0; i < int(v.size()); ++i)
            q.param(QStringLiteral(":v%1").arg(i), v[size_t(i)] ? db::Value(*v[size_t(i)]) : db::Value());
        q.exec();
    }
    // Without a row for 57 the list is empty. A NULL is returned as a visible mark, which lets a
    // comparison tell it from an empty text.
    static QStringList savedRow()
    {
        db::Query q(dm->CONEXION_COLEGIO);
        q.sql(QStringLiteral("SELECT %1 FROM historial_clinico WHERE matricula = 57").arg(columns().join(','))).open();
        QStringList l;
        if (!q.eof())
            for (int i = 0; i < q.columnCount(); ++i)
                l << (q.field(i).isNull() ? QStringLiteral("<null>") : q.field(i).str());
        return l;
    }
    // A whole questionnaire: texts per column, yes/no answers and frequencies as given.
    static std::vector<std::optional<QString>> answers(const QString& yesNo, const QString& frequency)
    {
        std::vector<std::optional<QString>> v;
        for (const students::clinic::Field& c : students::clinic::campos()) {
            // Free texts contain their own column name, so two swapped text columns are noticed,
            // and memos get a second line to check that breaks survive. Yes/no answers share one
            // value, so a swap among those goes unseen here.
            switch (c.tipo) {
            case students::clinic::Kind::Slot:
            case students::clinic::Kind::SiNo: v.push_back(yesNo); break;
            case students::clinic::Kind::Frequency: v.push_back(frequency); break;
            default:
                v.push_back(c.memo
                                ? QStringLiteral("LINEA UNO\nLINEA DE %1").arg(QString::fromLatin1(c.columna).toUpper())
                                : QString::fromLatin1(c.columna).toUpper() + yesNo);
            }
        }
        return v;
    }
    // The click is queued and then delivered by processEvents(), so it runs from the event loop;
    // by the time this returns, the save has run and its message is recorded.
    static void update()
    {
        QMetaObject::invokeMethod(f_alumnos->bactualizar, &QPushButton::click, Qt::QueuedConnection);
        QCoreApplication::processEvents();
    }
};

TEST_F(ClinicalHistory, EveryAnswerTravelsBothWays)
{
    ASSERT_EQ(students::clinic::campos().size(), 46u);
    // Two rounds with opposite answers catch a control that is never written or never reset: one
    // stuck at checked passes the first round and fails the second.
    for (const auto& [yesNo, frequency] : {std::pair{"1", "Diario"}, std::pair{"0", "A Veces"}}) {
        SCOPED_TRACE(yesNo);
        const auto row = answers(QLatin1String(yesNo), QLatin1String(frequency));
        saveRow(row);
        // The previous round ended with a success message; clearing it makes the next check speak
        // of the load alone.
        msgs.clear();
        load();
        EXPECT_TRUE(msgs.messages.empty()) << msgs.texts().join(';').toStdString();
        // Dereferencing is allowed because answers() gives a value to every entry.
        QStringList expected;
        for (const auto& v : row) expected << *v;
        EXPECT_EQ(f_alumnos->clinicalAnswers(), expected);
        EXPECT_EQ(f_alumnos->Chasma->isChecked(), QLatin1String(yesNo) == QLatin1String("1"));
        EXPECT_EQ(f_alumnos->rbvacunas_si->isChecked(), QLatin1String(yesNo) == QLatin1String("1"));
        EXPECT_EQ(f_alumnos->cespalda->currentText(), QLatin1String(frequency));

        // With the row deleted, what is read back after the update can only have come from the
        // form's controls.
        sql(QStringLiteral("DELETE FROM historial_clinico"));
        update();
        EXPECT_TRUE(msgs.last(QStringLiteral("Alumno Actualizado con Éxito"))) << msgs.texts().join(';').toStdString();
        EXPECT_EQ(savedRow(), expected);
        EXPECT_EQ(schoolValue(QStringLiteral("SELECT COUNT(*) FROM historial_clinico")), QStringLiteral("1"));
    }
    // A second update replaces the one row.
    f_alumnos->Chotro->setChecked(true);
    update();
    EXPECT_EQ(schoolValue(QStringLiteral("SELECT COUNT(*) FROM historial_clinico")), QStringLiteral("1"));
    // The second round left both answers at 0 and only Chotro was ticked since, so otro is 1 and
    // otros 0. Columns fed from the same control would read 11 or 00.
    EXPECT_EQ(schoolValue(QStringLiteral("SELECT CONCAT(otro, otros) FROM historial_clinico")), QStringLiteral("10"))
        << "the medical service and the illness are distinct answers";
}

TEST_F(ClinicalHistory, NullsEmptiesAndUnknownWords)
{
    auto row = answers(QStringLiteral("1"), QStringLiteral("Nunca"));
    // The position in columns() is also the position in the row to be stored and in the one read
    // back.
    const int allergiesAt = int(columns().indexOf(QStringLiteral("alergias")));
    const int illnessesAt = int(columns().indexOf(QStringLiteral("enfermedades")));
    const int noseBleedAt = int(columns().indexOf(QStringLiteral("sangrado_nariz")));
    struct Case {
        const char* name;
        std::optional<QString> alergias;
        std::optional<QString> enfermedades;
        std::optional<QString> sangrado_nariz;
    };
    // The second case pairs empty texts with Siempre, a word the frequency list does not offer.
    // Both cases must look the same on the form: allergies at no, an empty memo and no frequency
    // selected.
    const Case cases[] = {
        {"null", std::nullopt, std::nullopt, std::nullopt},
        {"empty", QString(), QString(), QStringLiteral("Siempre")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only these three answers change between cases; the others keep 1 or Nunca from
        // answers().
        row[size_t(allergiesAt)] = c.alergias;
        row[size_t(illnessesAt)] = c.enfermedades;
        row[size_t(noseBleedAt)] = c.sangrado_nariz;
        saveRow(row);
        load();
        EXPECT_TRUE(f_alumnos->rbalergias_no->isChecked());
        EXPECT_FALSE(f_alumnos->rbalergias->isChecked());
        EXPECT_EQ(f_alumnos->Memoenfermedades->toPlainText(), QString());
        EXPECT_EQ(f_alumnos->csangrado->currentIndex(), -1);
        update();
        const QStringList saved = savedRow();
        // This has to be a fatal check, because the next lines index into the list, which is empty
        // if no row was saved.
        ASSERT_EQ(saved.size(), 46);
        // Saving normalises what was loaded: a NULL or empty allergy answer comes back as 0, and
        // the unknown word is replaced by an empty text rather than kept.
        EXPECT_EQ(saved[allergiesAt], QStringLiteral("0"));
        EXPECT_EQ(saved[noseBleedAt], QString()) << "an unanswered frequency stores an empty text";
    }
}

TEST_F(ClinicalHistory, NoHistoryShowsTheNoticeAndTheUpdateCreatesIt)
{
    // Leftovers of another student must not survive the load.
    f_alumnos->Chasma->setChecked(true);
    f_alumnos->tllamar_a->setText(QStringLiteral("OTRA PERSONA"));
    load();
    // The missing history produces a single notice and no error, and the page falls back to its
    // blank state, with allergies and vaccines at no.
    ASSERT_EQ(msgs.messages.size(), 1u);
    EXPECT_EQ(msgs.messages[0].text, kNoHistory);
    EXPECT_EQ(msgs.messages[0].title, QStringLiteral("Nubra - Aviso"));
    EXPECT_EQ(msgs.messages[0].icon, ui::Icon::Information);
    EXPECT_FALSE(f_alumnos->Chasma->isChecked());
    EXPECT_EQ(f_alumnos->tllamar_a->text(), QString());
    EXPECT_TRUE(f_alumnos->rbalergias_no->isChecked());
    EXPECT_TRUE(f_alumnos->rbvacunas_no->isChecked());

    f_alumnos->rbvacunas_si->setChecked(true);
    f_alumnos->tllamar_a->setText(QStringLiteral("MARTA"));
    // The word is looked up in the list; if it were not offered, findText() would return -1 and
    // the answer would be saved empty.
    f_alumnos->Cdiabetes->setCurrentIndex(f_alumnos->Cdiabetes->findText(QStringLiteral("Con Frecuencia")));
    update();
    // CONCAT_WS skips NULLs but keeps empty texts, so the final bar proves that the untouched
    // cancer answer was stored as an empty text. A NULL there would end the string at the 0 of
    // asma.
    EXPECT_EQ(schoolValue(
                  QStringLiteral("SELECT CONCAT_WS('|', llamar_a, vacunas_completas, alergias, diabetes, asma, cancer) "
                                 "FROM historial_clinico WHERE matricula = 57")),
              QStringLiteral("MARTA|1|0|Con Frecuencia|0|"));

    // The new student's first save stores no history.
    EXPECT_EQ(schoolValue(QStringLiteral("SELECT COUNT(*) FROM historial_clinico")), QStringLiteral("1"));
}

// The form's own save of the page: the student's one row, created and then
// replaced, from what the page shows.
TEST_F(ClinicalHistory, TheFormStoresThePageByItsOwnMethod)
{
    load();
    f_alumnos->tllamar_a->setText(QStringLiteral("MARTA"));
    f_alumnos->Chasma->setChecked(true);
    // Called directly, without the student update around it. Comparing the whole row with
    // clinicalAnswers() also shows that no column was left NULL, since savedRow() would mark it.
    f_alumnos->inserta_actualiza_HClinico(QStringLiteral("57"));
    EXPECT_EQ(savedRow(), f_alumnos->clinicalAnswers());
    EXPECT_EQ(schoolValue(
                  QStringLiteral("SELECT CONCAT_WS('|', llamar_a, asma) FROM historial_clinico WHERE matricula = 57")),
              QStringLiteral("MARTA|1"));
    f_alumnos->Chasma->setChecked(false);
    f_alumnos->inserta_actualiza_HClinico(QStringLiteral("57"));
    // MAX(asma) would still be 1 if the first row had survived beside the second, so 1|0 means one
    // row with the new answer.
    EXPECT_EQ(schoolValue(QStringLiteral("SELECT CONCAT_WS('|', COUNT(*), MAX(asma)) FROM historial_clinico")),
              QStringLiteral("1|0"));
}

TEST_F(ClinicalHistory, AFailedHistoryWriteLeavesTheStudentUnchanged)
{
    load();
    // Student 57 has no clinical row yet, so the save must insert one and meets the trigger.
    sql(QStringLiteral("CREATE TRIGGER falla_clinica BEFORE INSERT ON historial_clinico FOR EACH ROW "
                       "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falla provocada'"));
    // A changed surname gives the student update something to write, which would remain visible if
    // it were kept without the history.
    f_alumnos->tapellidom->setText(QStringLiteral("MORALES"));
    f_alumnos->Chasma->setChecked(true);
    // Loading has just shown the notice about the missing history; without this the count of one
    // message below would be wrong.
    msgs.clear();
    update();
    ASSERT_EQ(msgs.messages.size(), 1u);
    EXPECT_EQ(msgs.messages[0].icon, ui::Icon::Error);
    // Surname, clinical row and audit entry stand or fall together: the old surname is still there
    // and neither of the two tables gained a row.
    EXPECT_EQ(schoolValue(QStringLiteral("SELECT apellidom FROM alumnos WHERE matricula = 57")),
              QStringLiteral("LOPEZ"));
    EXPECT_EQ(schoolValue(QStringLiteral("SELECT COUNT(*) FROM historial_clinico")), QStringLiteral("0"));
    EXPECT_EQ(schoolValue(QStringLiteral("SELECT COUNT(*) FROM log")), QStringLiteral("0"));
}

} // namespace
