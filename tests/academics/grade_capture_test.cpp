/*
 * Checks the capture of a student's grades, from loading the subjects to the saved rows and the
 * printed report. Official subjects go to `g1` and complementary ones to `g2`; a double click on a
 * cell opens the entry box, and an accepted grade changes the cell and the averages. The usual
 * path is `load()`, `capture()`, the save button, then a reload or the printout, with `saved()`
 * reading the table behind the form. Levels are graded by bimesters or by semesters, and the scale
 * decides the limits, the visible columns and the extra exams. Two tests also call `saveGrades`
 * from several connections at once.
 */
#include "academics/frm_captura_calificaciones.h"
#include "academics/frm_captura_calificaciones_calif.h"
#include "academics/grade_capture.h"
#include "academics/grade_rules.h"
#include "academics/rpt_calificaciones.h"
#include "platform/report/engine.h"
#include "platform/report/render.h"
#include "students/alumnos_fixture.h"
#include "students/frm_busqueda_alumnos.h"
#include "support/concurrent_pairs.h"
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QValidator>
#include <atomic>
#include <thread>

using namespace studenttest;
using namespace testsupport;

namespace {

Tf_captura_calificaciones* captureForm() { return f_captura_calificaciones; }
Tf_captura_calificaciones_calif* captureBox() { return f_captura_calificaciones_calif; }

// Level 2 (PRIMARIA) grades by bimesters with 6 to pass, level 4
// (PREPARATORIA) by semesters with 60. Group 2 is level 2's, group 4 level 4's.
// Students: 101 and 102 in group 2 (102 dropped), 201 in group 4.
class GradeCapture : public School {
protected:
    void SetUp() override
    {
        School::SetUp();
        // The relations hold cases the subject list has to sort out: subject 1 has two teachers,
        // subject 2 appears in two cycles, subject 4 belongs only to 2025-2026, and the
        // complementary subjects 3 and 13 come before the official ones. The form is shown
        // afterwards, once the levels have their scales.
        sql(QStringLiteral(
            "UPDATE niveles SET semestral = '0', calf = '6' WHERE idniveles = 2;"
            "UPDATE niveles SET semestral = '1', calf = '60' WHERE idniveles = 4;"
            "INSERT INTO materias (idmaterias, materia, clave_grado, tipo) VALUES (1, 'ESPAÑOL', 2, '1'),"
            " (2, 'MATEMATICAS', 2, '1'), (3, 'INGLES', 2, '0'), (4, 'COMPUTACION', 2, '1'),"
            " (11, 'QUIMICA', 4, '1'), (12, 'FISICA', 4, '1'), (13, 'DEPORTES', 4, '0');"
            "INSERT INTO relacion_maestros_grupo (id_maestro, id_grupo, id_materia, ciclo_escolar) VALUES"
            " (1, 2, 3, '2026-2027'), (1, 2, 1, '2026-2027'), (2, 2, 1, '2026-2027'), (1, 2, 2, '2026-2027'),"
            " (1, 2, 2, '2025-2026'), (1, 2, 4, '2025-2026'),"
            " (1, 4, 13, '2026-2027'), (1, 4, 11, '2026-2027'), (1, 4, 12, '2026-2027');"
            "INSERT INTO alumnos (matricula, apellidop, apellidom, nombres, id_nivel, id_grado, id_grupo, status) VALUES"
            " (101, 'GARCIA', 'LOPEZ', 'ANA', 2, 2, 2, 'Activo'), (102, 'RUIZ', 'DIAZ', 'LUIS', 2, 2, 2, 'Baja'),"
            " (201, 'MENDEZ', 'SOTO', 'IVAN', 4, 4, 4, 'Activo')"));
        captureForm()->FormShow();
    }
    // Drops the trigger of the transaction test even if that test stopped halfway, since it would
    // make later saves fail. `IF EXISTS` covers the tests that create none.
    void TearDown() override { sql(QStringLiteral("DROP TRIGGER IF EXISTS falla_calificaciones")); }

    // Loads a student in the current cycle (the list's first is the next one).
    static void load(const char* enrolment)
    {
        {
            // Signals are blocked so that choosing the cycle sets nothing off before the enrolment
            // number is in place. The inner braces end the block before the enrolment is entered.
            const QSignalBlocker block(captureForm()->cmbCiclo);
            captureForm()->cmbCiclo->setCurrentIndex(captureForm()->cmbCiclo->findText(QStringLiteral("2026-2027")));
        }
        captureForm()->tMatricula->setText(QLatin1String(enrolment));
        // `setText()` does not emit `textEdited`, so it is sent by hand to make the entry look
        // typed.
        emit captureForm()->tMatricula->textEdited(captureForm()->tMatricula->text());
        captureForm()->tMatriculaEnter();
    }
    // Thirteen columns: 0 the subject, 1 the diagnostic, 2 to 6 the five periods, 7 and 8 the
    // subject's id and type, 9 to 11 the extra exams and 12 the average.
    static QStringList gridRow(ui::Grid* g, int r)
    {
        QStringList l;
        for (int c = 0; c < 13; ++c) l << g->cell(c, r);
        return l;
    }
    static QStringList gridColumn(ui::Grid* g, int c)
    {
        QStringList l;
        for (int r = 0; r < g->rows(); ++r) l << g->cell(c, r);
        return l;
    }
    // A double click on g1 (or g2) answered in the entry box with `content`
    // (a number, or "A"/"NA" for the choice).
    void capture(ui::Grid* g, int col, int row, const QString& content)
    {
        // Registered before the double click, which does not return until the box has been
        // answered. The content is copied into the script because `modal` outlives this call.
        // Which control is visible tells whether the box wants a number or a choice, where index 0
        // is "A" and 1 is "NA".
        modal.on("f_captura_calificaciones_calif", [content](QDialog&) {
            if (captureBox()->tCalif->isVisibleTo(captureBox())) {
                captureBox()->tCalif->setText(content);
                captureBox()->tCalifEnter();
            } else {
                captureBox()->cmbAc->setCurrentIndex(content == QLatin1String("NA") ? 1 : 0);
                captureBox()->cmbAcEnter();
            }
            return captureBox()->result();
        });
        if (g == captureForm()->g1)
            captureForm()->g1DblClick(col, row);
        else
            captureForm()->g2DblClick(col, row);
    }
    QStringList averages() const
    {
        QStringList l;
        for (QLineEdit* t : captureForm()->tProm) l << t->text();
        return l << captureForm()->lblProm->text();
    }
    static QStringList saved(const char* enrolment)
    {
        db::Query q(dm->CONEXION_COLEGIO);
        // The cast sorts `orden` as a number, so a tenth row would follow the ninth and not the
        // first.
        q.sql(QStringLiteral("SELECT orden, materia, tipo_materia, `1bim`, `2bim`, regularizacion, promedio_materias, "
                             "ciclo, id_grupo, grupo FROM captura_calificaciones WHERE matricula = :m "
                             "ORDER BY CAST(orden AS UNSIGNED)"));
        q.param(":m", QString::fromLatin1(enrolment)).open();
        QStringList l;
        for (; !q.eof(); q.next()) {
            QStringList r;
            for (int c = 0; c < q.columnCount(); ++c) r << q.field(c).str();
            l << r.join(QLatin1Char('|'));
        }
        return l;
    }
    ModalScript modal;
};

TEST_F(GradeCapture, NewListShowsEachSubjectOnceOfficialFirst)
{
    load("101");
    EXPECT_EQ(captureForm()->tAlumno->text(), "GARCIA LOPEZ ANA");
    EXPECT_EQ(captureForm()->tGrupo->text(), "PRIMERO A PRIMARIA");
    EXPECT_FALSE(captureForm()->tMatricula->isEnabled());
    // ESPAÑOL appears once despite its two teachers, and COMPUTACION is left out because its only
    // relation is from another cycle.
    EXPECT_EQ(gridColumn(captureForm()->g1, 0), (QStringList{"ESPAÑOL", "MATEMATICAS"}));
    EXPECT_EQ(gridRow(captureForm()->g1, 0), (QStringList{"ESPAÑOL", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00",
                                                          "1", "1", "0.00", "0.00", "0.00", "0.00"}));
    // A complementary subject starts with "--" and a blank average, where an official one starts
    // with zeros.
    EXPECT_EQ(gridRow(captureForm()->g2, 0),
              (QStringList{"INGLES", "--", "--", "--", "--", "--", "--", "3", "0", "--", "--", "--", ""}));
    EXPECT_EQ(captureForm()->g2->rows(), 1);
    EXPECT_FALSE(captureForm()->btnImprimir->isEnabled());
    EXPECT_TRUE(captureForm()->btnGuardar->isEnabled());
    EXPECT_FALSE(captureForm()->g1->isColumnHidden(5));
    EXPECT_TRUE(captureForm()->g1->isColumnHidden(9));
    EXPECT_FALSE(captureForm()->tProm[4]->isHidden());
    EXPECT_EQ(averages(), (QStringList{"0.00", "0.00", "0.00", "0.00", "0.00", "0.00"}));

    // The semester scale hides IV and V BIM in the three grids and their boxes.
    captureForm()->limpiar();
    load("201");
    EXPECT_EQ(gridColumn(captureForm()->g1, 0), (QStringList{"QUIMICA", "FISICA"}));
    for (ui::Grid* g : {captureForm()->g1, captureForm()->g2, captureForm()->g3}) {
        EXPECT_TRUE(g->isColumnHidden(5));
        EXPECT_TRUE(g->isColumnHidden(6));
        EXPECT_FALSE(g->isColumnHidden(4));
    }
    EXPECT_TRUE(captureForm()->tProm[3]->isHidden());
    EXPECT_TRUE(captureForm()->lblProm5->isHidden());

    // A past cycle without saved rows lists the same subjects, and cannot be saved.
    captureForm()->cmbCiclo->setCurrentIndex(captureForm()->cmbCiclo->findText("2025-2026"));
    // `setCurrentIndex()` does not emit `activated`, which stands for a choice made by the user,
    // so the test sends it.
    emit captureForm()->cmbCiclo->activated(captureForm()->cmbCiclo->currentIndex());
    // Group 4 has no relations in 2025-2026, so the subjects listed here do not come from the
    // chosen cycle.
    EXPECT_EQ(gridColumn(captureForm()->g1, 0), (QStringList{"QUIMICA", "FISICA"}));
    EXPECT_FALSE(captureForm()->btnGuardar->isEnabled());
}

TEST_F(GradeCapture, LoadRefusalsAndTheStudentSearch)
{
    captureForm()->tMatriculaEnter();
    EXPECT_TRUE(msgs.last("Favor de seleccionar al alumno"));
    captureForm()->btnBuscarClick();
    EXPECT_TRUE(msgs.last("Seleccione al alumno."));
    load("999");
    EXPECT_TRUE(msgs.last("No existe la matricula solicitada."));
    EXPECT_TRUE(captureForm()->tAlumno->text().isEmpty());

    bool requested = false;
    modal.on("f_busqueda_alumnos", [&](QDialog& d) {
        // Read inside the script because the flag is up only while the dialog is open. It marks
        // the pick as meant for this form; by the time the click returns it is down again.
        requested = captureForm()->buscar_alumno;
        auto& b = static_cast<Tf_busqueda_alumnos&>(d);
        for (int r = 1; r < b.grid_alumnos->rows(); ++r)
            if (b.grid_alumnos->cell(0, r) == QLatin1String("201")) b.grid_alumnos->setRow(r);
        b.grid_alumnosDblClick();
        return b.result();
    });
    captureForm()->btnBuscarAlumnoClick();
    EXPECT_TRUE(requested);
    EXPECT_FALSE(captureForm()->buscar_alumno);
    EXPECT_EQ(captureForm()->tMatricula->text(), "201");
    EXPECT_EQ(captureForm()->tAlumno->text(), "MENDEZ SOTO IVAN");
    EXPECT_EQ(captureForm()->g1->rows(), 2);
    // Another form's pick no longer reaches this one.
    modal.on("f_busqueda_alumnos", [&](QDialog& d) {
        auto& b = static_cast<Tf_busqueda_alumnos&>(d);
        b.grid_alumnos->setRow(1);
        b.grid_alumnosDblClick();
        return b.result();
    });
    ui::showModal(*f_busqueda_alumnos);
    // The pick in the dialog opened directly, with the flag down, leaves the loaded student as it
    // was.
    EXPECT_EQ(captureForm()->lblMatricula->text(), "201");
}

TEST_F(GradeCapture, DroppedStudentIsRedAndRefused)
{
    load("102");
    for (QLineEdit* e : {captureForm()->tAlumno, captureForm()->tMatricula, captureForm()->tGrupo})
        EXPECT_EQ(e->palette().color(QPalette::Base), QColor(Qt::red));
    captureForm()->g1DblClick(1, 0);
    EXPECT_TRUE(msgs.last("Imposible capturar calificación para un alumno que esta dado de baja."));
    // The refusal comes before the entry box opens, so no dialog was shown.
    EXPECT_TRUE(modal.shown.isEmpty());
    captureForm()->btnGuardarClick();
    EXPECT_TRUE(msgs.last("Imposible capturar calificación para un alumno que esta dado de baja."));
    EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM captura_calificaciones"), "0");
    // Dropped after loading: the save re-reads the status.
    captureForm()->limpiar();
    load("101");
    sql(QStringLiteral("UPDATE alumnos SET status = 'Baja' WHERE matricula = 101"));
    captureForm()->btnGuardarClick();
    EXPECT_TRUE(msgs.last("Imposible capturar calificación para un alumno que esta dado de baja."));
    EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM captura_calificaciones"), "0");
    captureForm()->limpiar();
    for (QLineEdit* e : {captureForm()->tAlumno, captureForm()->tMatricula, captureForm()->tGrupo})
        EXPECT_EQ(e->palette().color(QPalette::Base), QColor(Qt::white));
}

TEST_F(GradeCapture, BimesterCaptureInOrderSavesAndReloads)
{
    // A workstation whose decimal mark is ",".
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    load("101");
    ui::Grid* g1 = captureForm()->g1;
    // Column 3 is II BIM. It is refused because I BIM still holds no grade.
    captureForm()->g1DblClick(3, 0);
    EXPECT_TRUE(msgs.last("Hay que calificar el bimestre anterior primero."));
    capture(g1, 1, 0, "7"); // diagnostic
    capture(g1, 2, 0, "8");
    capture(g1, 3, 0, "9");
    capture(g1, 1, 1, "6");
    capture(g1, 2, 1, "10.5"); // refused: the box stays open, nothing written
    EXPECT_TRUE(msgs.last("La calificación no puede ser mayor a 10."));
    EXPECT_EQ(g1->cell(2, 1), "0.00");
    EXPECT_EQ(gridRow(g1, 0).mid(1, 6), (QStringList{"7.00", "8.00", "9.00", "0.00", "0.00", "0.00"}));
    // Only captured periods count: (8 + 9) / 2 = 8.50, without the diagnostic 7 or the periods
    // still at zero. The blank at the end is part of the text of a calculated average and is saved
    // with it.
    EXPECT_EQ(g1->cell(12, 0), "8.50 ");
    // This subject has only its diagnostic, which gives no average.
    EXPECT_EQ(g1->cell(12, 1), "0.00 ");
    // Here a subject without a grade counts as zero: I BIM is (8 + 0) / 2 = 4.00, II BIM (9 + 0) /
    // 2 = 4.50, and the general average (8.50 + 0.00) / 2 = 4.25.
    EXPECT_EQ(averages(), (QStringList{"4.00", "4.50", "0.00", "0.00", "0.00", "4.25 "}));
    EXPECT_TRUE(g1->isColumnHidden(9)); // the bimester scale leaves the extra exams hidden

    capture(captureForm()->g2, 1, 0, "8.5"); // complementary on the bimester scale: a number
    EXPECT_EQ(captureForm()->g2->cell(1, 0), "8.50");
    // Complementary grades stay out of the averages.
    EXPECT_EQ(averages().last(), "4.25 ");
    QLocale::setDefault(previous);

    captureForm()->btnGuardarClick();
    EXPECT_TRUE(msgs.last("Se han guardado las calificaciones."));
    EXPECT_TRUE(captureForm()->btnImprimir->isEnabled());
    // The numbering runs on from the official subjects to the complementary ones.
    EXPECT_EQ(saved("101"), (QStringList{"1|ESPAÑOL|1|8.00|9.00|0.00|8.50 |2026-2027|2|A",
                                         "2|MATEMATICAS|1|0.00|0.00|0.00|0.00 |2026-2027|2|A",
                                         "3|INGLES|0|--|--|--||2026-2027|2|A"}));
    // A new save replaces the set as a whole.
    capture(g1, 2, 1, "6");
    // A grade not yet saved switches printing off, because the report shows the saved rows.
    EXPECT_FALSE(captureForm()->btnImprimir->isEnabled());
    captureForm()->btnGuardarClick();
    EXPECT_EQ(saved("101").value(1), "2|MATEMATICAS|1|6.00|0.00|0.00|6.00 |2026-2027|2|A");
    EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM captura_calificaciones"), "3");

    // Reloading: one-decimal grades show with two, "NA" as stored.
    sql(QStringLiteral("UPDATE captura_calificaciones SET `1bim` = '8.5', diagnostico = '7' WHERE materia = 'ESPAÑOL';"
                       "UPDATE captura_calificaciones SET diagnostico = 'NA' WHERE materia = 'INGLES'"));
    captureForm()->limpiar();
    load("101");
    EXPECT_EQ(gridRow(g1, 0).mid(1, 6), (QStringList{"7.00", "8.50", "9.00", "0.00", "0.00", "0.00"}));
    // Worked out from the periods it would be (8.50 + 9.00) / 2 = 8.75.
    EXPECT_EQ(g1->cell(12, 0), "8.50 "); // the stored average
    EXPECT_EQ(captureForm()->g2->cell(1, 0), "NA");
    EXPECT_EQ(captureForm()->g2->cell(12, 0), "");
    EXPECT_TRUE(captureForm()->btnImprimir->isEnabled());
    // I BIM is worked out from the reloaded grades, (8.50 + 6.00) / 2 = 7.25. The general average
    // uses the subjects' stored averages, 8.50 and 6.00, and also gives 7.25.
    EXPECT_EQ(averages(), (QStringList{"7.25", "4.50", "0.00", "0.00", "0.00", "7.25 "}));

    // A past cycle shows nothing of this one and cannot be saved or captured.
    captureForm()->cmbCiclo->setCurrentIndex(captureForm()->cmbCiclo->findText("2025-2026"));
    emit captureForm()->cmbCiclo->activated(captureForm()->cmbCiclo->currentIndex());
    EXPECT_EQ(g1->cell(2, 0), "0.00");
    EXPECT_FALSE(captureForm()->btnGuardar->isEnabled());
    captureForm()->g1DblClick(1, 0);
    EXPECT_TRUE(msgs.last("No se puede introducir calificaciones a un ciclo diferente al actual"));
}

TEST_F(GradeCapture, SemesterCaptureWithExtraExams)
{
    load("201");
    ui::Grid* g1 = captureForm()->g1;
    // QUIMICA gets 60 in the diagnostic and 55 in its three periods, so its average is 55, below
    // the 60 needed to pass. FISICA averages 80.
    for (int c = 1; c <= 4; ++c) capture(g1, c, 0, c == 1 ? "60" : "55");
    for (int c = 1; c <= 4; ++c) capture(g1, c, 1, "80");
    EXPECT_EQ(g1->cell(12, 0), "55.00 ");
    EXPECT_FALSE(g1->isColumnHidden(9)); // a failing subject shows the extra exams
    EXPECT_EQ(g1->columnWidth(11), 75);
    captureForm()->g1DblClick(9, 1);
    EXPECT_TRUE(msgs.last("Imposible introducir calificación por que el promedio de esta materia es aprobatorio1."));
    capture(g1, 9, 0, "49");
    EXPECT_TRUE(msgs.last("La calificación no puede ser menor a 50."));
    // An extra exam replaces the average outright. At 58 the subject still fails, which is what
    // opens the next exam in column 10.
    capture(g1, 9, 0, "58");
    EXPECT_EQ(g1->cell(12, 0), "58.00");
    // Once there is an extra exam the periods are locked, since the average no longer comes from
    // them.
    captureForm()->g1DblClick(2, 0);
    EXPECT_TRUE(msgs.last("Ya tiene un examen extra capturado, es imposible modificar calificación bimestral."));
    // A pass with 70 closes the third exam. Lowering it to 59 further down makes the subject fail
    // again and opens column 11.
    capture(g1, 10, 0, "70");
    EXPECT_EQ(g1->cell(12, 0), "70.00");
    captureForm()->g1DblClick(11, 0);
    EXPECT_TRUE(msgs.last("Imposible introducir calificación por que el promedio de esta materia es aprobatorio3."));
    capture(g1, 10, 0, "59"); // corrected until the inter-semester exam
    capture(g1, 11, 0, "65");
    EXPECT_EQ(g1->cell(12, 0), "65.00");
    // Another subject's partial period keeps the passed extra exam and the columns.
    capture(g1, 4, 1, "90");
    EXPECT_EQ(g1->cell(12, 0), "65.00");
    // (80 + 80 + 90) / 3 = 83.33.
    EXPECT_EQ(g1->cell(12, 1), "83.33 ");
    EXPECT_FALSE(g1->isColumnHidden(10));
    EXPECT_EQ(averages(), (QStringList{"67.50", "67.50", "72.50", "0.00", "0.00", "74.17 "}));

    // Complementary: the "A"/"NA" choice, preselected from the cell.
    int chosen = -1;
    modal.on("f_captura_calificaciones_calif", [&](QDialog&) {
        EXPECT_FALSE(captureBox()->tCalif->isVisibleTo(captureBox()));
        chosen = captureBox()->cmbAc->currentIndex();
        captureBox()->cmbAc->setCurrentIndex(1);
        captureBox()->cmbAcEnter();
        return captureBox()->result();
    });
    captureForm()->g2DblClick(1, 0);
    EXPECT_EQ(chosen, 0);
    EXPECT_EQ(captureForm()->g2->cell(1, 0), "NA");
    modal.on("f_captura_calificaciones_calif", [&](QDialog&) {
        chosen = captureBox()->cmbAc->currentIndex();
        captureBox()->reject();
        return captureBox()->result();
    });
    // Set to "A" beforehand, so the "NA" found when the box opens can only come from the cell.
    captureBox()->cmbAc->setCurrentIndex(0);
    captureForm()->g2DblClick(1, 0);
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(captureForm()->g2->cell(1, 0), "NA"); // closed otherwise: nothing written
    captureForm()->g2DblClick(9, 0);
    EXPECT_TRUE(msgs.last("Las asignaturas complementarias no pueden ser capturadas en examenes extras."));

    captureForm()->btnGuardarClick();
    EXPECT_EQ(saved("201"), (QStringList{"1|QUIMICA|1|55.00|55.00|58.00|65.00|2026-2027|4|A",
                                         "2|FISICA|1|80.00|80.00|0.00|83.33 |2026-2027|4|A",
                                         "3|DEPORTES|0|--|--|--||2026-2027|4|A"}));
    // Reloaded: the extra-exam columns show because a row holds one.
    captureForm()->limpiar();
    // Clearing hides the extra exams, so their return after the load is due to the saved row.
    EXPECT_TRUE(g1->isColumnHidden(9));
    load("201");
    EXPECT_FALSE(g1->isColumnHidden(9));
    EXPECT_EQ(g1->cell(11, 0), "65.00");
}

TEST_F(GradeCapture, EntryBoxTakesOnlyOneMark)
{
    const QValidator* v = captureBox()->tCalif->validator();
    ASSERT_NE(v, nullptr);
    struct Case {
        const char* content;
        bool accepted;
    };
    // The validator only rules on the form of the text: digits with at most one point. Incomplete
    // entries such as "." or an empty field pass here and are refused on Enter; limits are checked
    // then too.
    const Case cases[] = {{"8", true},     {"8.5", true},   {"85.25", true}, {".", true},   {"", true},
                          {"8.555", true}, {"8..5", false}, {"8,5", false},  {"-1", false}, {"A", false}};
    for (const Case& c : cases) {
        QString t = QString::fromLatin1(c.content);
        int pos = int(t.size());
        EXPECT_EQ(v->validate(t, pos) != QValidator::Invalid, c.accepted) << c.content;
    }
    // Pasted text obeys the same rule.
    captureBox()->tCalif->clear();
    captureBox()->tCalif->insert(QStringLiteral("8..5"));
    EXPECT_EQ(captureBox()->tCalif->text(), "");

    load("101");
    // None of these is a number, so the box asks for the grade and the cell keeps its value.
    for (const char* t : {"", ".", "--"}) {
        capture(captureForm()->g1, 1, 0, QString::fromLatin1(t));
        EXPECT_TRUE(msgs.last("Capture la calificación.")) << t;
        EXPECT_EQ(captureForm()->g1->cell(1, 0), "0.00");
    }
    // On the bimester scale grades run from 5 to 10 with both ends allowed: 4.99 is refused and 10
    // is taken.
    for (const char* t : {"4.99", "4"}) {
        capture(captureForm()->g1, 1, 0, QString::fromLatin1(t));
        EXPECT_TRUE(msgs.last("La calificación no puede ser menor a 5.")) << t;
    }
    capture(captureForm()->g1, 1, 0, "10");
    EXPECT_EQ(captureForm()->g1->cell(1, 0), "10.00");
    // Typed key by key, more decimals go in; the cell gets two.
    modal.on("f_captura_calificaciones_calif", [](QDialog&) {
        QLineEdit* t = captureBox()->tCalif;
        t->clear();
        for (const QChar ch : QStringLiteral("8.555")) {
            QKeyEvent k(QEvent::KeyPress, ch.unicode(), Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(t, &k);
        }
        EXPECT_EQ(t->text(), "8.555");
        captureBox()->tCalifEnter();
        return captureBox()->result();
    });
    captureForm()->g1DblClick(1, 0);
    // Rounded to the nearest hundredth, not cut to 8.55.
    EXPECT_EQ(captureForm()->g1->cell(1, 0), "8.56");
}

TEST_F(GradeCapture, SaveIsOneTransaction)
{
    load("101");
    capture(captureForm()->g1, 1, 0, "9");
    captureForm()->btnGuardarClick();
    const QStringList before = saved("101");
    ASSERT_EQ(before.size(), 3);
    // Makes every insert into the table fail, so the save breaks partway through replacing the
    // set.
    sql(QStringLiteral("CREATE TRIGGER falla_calificaciones BEFORE INSERT ON captura_calificaciones FOR EACH ROW "
                       "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falla provocada'"));
    capture(captureForm()->g1, 2, 0, "8");
    // The error reaches the caller. The old rows must still be there and no transaction left open,
    // as later work uses the same connection.
    EXPECT_THROW(captureForm()->btnGuardarClick(), db::Error);
    EXPECT_EQ(saved("101"), before);
    EXPECT_FALSE(dm->CONEXION_COLEGIO.inTransaction());
    // Has to go before the concurrent saves, which would otherwise all fail.
    sql(QStringLiteral("DROP TRIGGER falla_calificaciones"));

    // Two workstations saving the same student at once leave one complete set.
    using namespace academics::grading;
    StudentGrades a;
    a.matricula = QStringLiteral("101");
    a.groupId = QStringLiteral("2");
    // Names each subject with the set's letter and its position, A0 to A4 and B0 to B7, so a
    // mixture shows in the names as well as in the number of rows.
    auto set = [](const QString& mark, int n) {
        Rows r;
        for (int i = 0; i < n; ++i)
            r.official.push_back(
                academics::grading::newRow(mark + QString::number(i), QString::number(100 + i), QStringLiteral("1")));
        return r;
    };
    const Rows ra = set(QStringLiteral("A"), 5), rb = set(QStringLiteral("B"), 8);
    std::atomic<int> errors{0};
    // Each thread opens its own connection, so the two saves run as separate transactions on the
    // server.
    auto save = [&](const Rows& r) {
        db::Connection c(QStringLiteral("workstation"), db::OnLostConnection::Report);
        c.setParams(TestServer::instance().params(kSchoolDb));
        for (int i = 0; i < 15; ++i) {
            // Errors are counted here because an exception leaving a thread's function would end
            // the whole program.
            try {
                saveGrades(c, a, QStringLiteral("2026-2027"), r);
            } catch (const db::Error&) {
                ++errors;
            }
        }
    };
    // `std::cref` avoids copying the sets, which stay alive past both joins.
    std::thread t1(save, std::cref(ra)), t2(save, std::cref(rb));
    t1.join();
    t2.join();
    EXPECT_EQ(errors.load(), 0);
    const QStringList fin = saved("101");
    // Whichever save came last leaves 5 or 8 rows; any other count means rows of both were kept.
    ASSERT_TRUE(fin.size() == 5 || fin.size() == 8) << fin.size();
    const QChar mark = fin.first().section(QLatin1Char('|'), 1, 1).at(0);
    // Numbers must run from 1 without gaps and each name must carry the same letter as the first
    // row.
    for (int i = 0; i < fin.size(); ++i) {
        EXPECT_EQ(fin[i].section(QLatin1Char('|'), 0, 0), QString::number(i + 1));
        EXPECT_EQ(fin[i].section(QLatin1Char('|'), 1, 1), QString(mark) + QString::number(i));
    }
}

// Two teachers save the grades of two students of one group at the same
// moment, many times, each pair the first save of its two students (next to
// each other, nothing stored yet): every save is written.
TEST_F(GradeCapture, TwoStudentsOfOneGroupSaveAtOnce)
{
    using namespace academics::grading;
    sql(QStringLiteral(
        "INSERT INTO alumnos (matricula, apellidop, apellidom, nombres, id_nivel, id_grado, id_grupo, status) "
        "SELECT 5000 + seq, 'PAR', 'DE', 'ALUMNOS', 2, 2, 2, 'Activo' FROM seq_0_to_399"));
    // Builds the save for one of the two teachers. In round r they take students 5000 + 2r and
    // 5001 + 2r, so 200 rounds use up 5000 to 5399 and none is saved twice.
    const auto side = [](int which) {
        return [=](db::Connection& c, int round) {
            StudentGrades a;
            a.matricula = QString::number(5000 + 2 * round + which);
            a.groupId = QStringLiteral("2");
            Rows r;
            for (int i = 0; i < 3; ++i)
                r.official.push_back(
                    newRow(QStringLiteral("M%1").arg(i), QString::number(100 + i), QStringLiteral("1")));
            // A save can also be turned down without throwing. Raising an error here makes that
            // count as a failure too.
            if (saveGrades(c, a, QStringLiteral("2026-2027"), r) != Saved::Saved)
                throw db::Error(0, {}, QStringLiteral("no guardado"));
        };
    };
    const PairsOutcome r = savePairs(TestServer::instance().params(kSchoolDb), 200, side(0), side(1));
    EXPECT_EQ(r.failures, 0) << r.firstError.toStdString();
    db::Query q(dm->CONEXION_COLEGIO);
    q.sql(QStringLiteral("SELECT COUNT(*) AS n, COUNT(DISTINCT matricula) AS a FROM captura_calificaciones "
                         "WHERE matricula >= 5000"))
        .open();
    // 400 students with three subjects each.
    EXPECT_EQ(q.field("n").integer(), 1200);
    EXPECT_EQ(q.field("a").integer(), 400);
}

TEST_F(GradeCapture, PrintShowsTheSavedRows)
{
    load("101");
    captureForm()->btnImprimirClick();
    // Nothing has been saved yet, and the report reads the saved rows, so there is nothing to
    // print.
    EXPECT_TRUE(msgs.last("No hay registros."));
    capture(captureForm()->g1, 1, 0, "9");
    capture(captureForm()->g1, 2, 0, "8");
    captureForm()->btnGuardarClick();
    std::vector<report::Document> docs;
    const auto previous =
        report::setPreviewHandler([&](const report::Document& d, report::Zoom) { docs.push_back(d); });
    captureForm()->btnImprimirClick();
    ASSERT_EQ(docs.size(), 1u);
    const report::Page& p = docs[0].pages.at(0);
    for (const char* t :
         {"Reporte de Calificaciones", "SISTEMA EDUCATIVO MONTALBO", "Ciclo: 2026-2027", "GRUPO: PRIMERO A PRIMARIA",
          "ALUMNO: GARCIA LOPEZ ANA", "MATRICULA: 101", "ASIGNATURA", "DIAGNOSTICO", "IV BIM", "V BIM", "FINAL",
          "ESPAÑOL", "*INGLES", "--", "8.00 ", "PROMEDIO BIMESTRAL:", "PROMEDIO GENERAL:", "4.00 "})
        EXPECT_TRUE(p.contains(QString::fromUtf8(t))) << t;
    // The extra exams get no headings on the bimester scale.
    EXPECT_FALSE(p.contains(QStringLiteral("REGULARIZACIÓN")));
    // (8 + 0) / 2, since MATEMATICAS has no grade yet.
    EXPECT_EQ(p.texts(QStringLiteral("promBim1")), (QStringList{"4.00"}));

    captureForm()->limpiar();
    load("201");
    for (int c = 1; c <= 4; ++c) capture(captureForm()->g1, c, 0, "55");
    // Allowed only because the three periods at 55 leave the subject failing.
    capture(captureForm()->g1, 9, 0, "70");
    captureForm()->btnGuardarClick();
    docs.clear();
    captureForm()->btnImprimirClick();
    ASSERT_EQ(docs.size(), 1u);
    const report::Page& s = docs[0].pages.at(0);
    for (const char* t : {"REGULARIZACIÓN", "ESPECIAL", "INTERSEMESTRAL", "70.00", "*DEPORTES"})
        EXPECT_TRUE(s.contains(QString::fromUtf8(t))) << t;
    EXPECT_FALSE(s.contains(QStringLiteral("IV BIM")));
    // Extra exams not taken print empty; three bimester averages only.
    EXPECT_EQ(s.texts(QStringLiteral("especial")), (QStringList{"", "", "--"}));
    EXPECT_FALSE(s.texts(QStringLiteral("promBim4")).size());
    report::setPreviewHandler(previous);
}

} // namespace
