/*
 * Checks the catalogue of grades: adding, changing and deleting entries, the search dialog that
 * loads one back into the form, and the key filter on the percentages. The fixture shows the form
 * afresh for each test, `fill()` enters the fields and `storedRows()` reads the table directly, so
 * the results do not rest on what the form displays. Confirmations are answered from
 * `msgs.answers`, which has to be set before the button is pressed, and dialogs are played by
 * `modal` scripts.
 */
#include "academics/frm_busqueda_calificaciones.h"
#include "academics/frm_catalogo_calificaciones.h"
#include "core/frm_menu_principal.h"
#include "core/main_menu_items.h"
#include "students/alumnos_fixture.h"
#include <QCoreApplication>
#include <QKeyEvent>

using namespace studenttest;
using namespace testsupport;

namespace {

Tf_catalogo_calificaciones* catalogueForm() { return f_catalogo_calificaciones; }

class GradeCatalogue : public School {
protected:
    void SetUp() override
    {
        School::SetUp();
        catalogueForm()->FormShow();
    }
    // An empty `kind` leaves the combo box alone, and an `advising` other than 0 or 1 leaves both
    // radio buttons alone. That is how a test leaves these two unanswered, provided the form was
    // cleared before.
    static void fill(const char* grade, const char* kind, const char* low, const char* high, int advising)
    {
        catalogueForm()->Edit1->setText(QString::fromUtf8(grade));
        if (*kind)
            catalogueForm()->ComboBox1->setCurrentIndex(catalogueForm()->ComboBox1->findText(QLatin1String(kind)));
        catalogueForm()->Edit2->setText(QLatin1String(low));
        catalogueForm()->Edit3->setText(QLatin1String(high));
        if (advising == 1) catalogueForm()->RadioButton1->setChecked(true);
        if (advising == 0) catalogueForm()->RadioButton2->setChecked(true);
    }
    // One string per row with its fields joined by "|", in id order, so a position in the list
    // matches the order of insertion.
    static QStringList storedRows()
    {
        db::Query q(dm->CONEXION_COLEGIO);
        q.sql(QStringLiteral("SELECT calificacion, tipo, porBajo, porAlto, asesoria FROM calificaciones "
                             "ORDER BY idcalificaciones"))
            .open();
        QStringList l;
        for (; !q.eof(); q.next()) {
            QStringList r;
            for (int c = 0; c < 5; ++c) r << q.field(c).str();
            l << r.join(QLatin1Char('|'));
        }
        return l;
    }
    ModalScript modal;
};

// Each case leaves out a single field and expects its own message. A field holding only blanks
// counts as missing, as in the first and third cases.
TEST_F(GradeCatalogue, RequiredFieldsAreRefusedInOrder)
{
    struct Case {
        const char* grade;
        const char* kind;
        const char* low;
        const char* high;
        int advising;
        const char* msg;
    };
    const Case cases[] = {
        {"  ", "Aprobatoria", "60", "70", 1, "Introducir calificación !"},
        {"7", "", "60", "70", 1, "Seleccionar Tipo !"},
        {"7", "Aprobatoria", " ", "70", 1, "Introducir Porcentaje Bajo !"},
        {"7", "Aprobatoria", "60", "", 1, "Introducir Porcentaje Alto !"},
        {"7", "Aprobatoria", "60", "70", -1, "Seleccionar asesoria !"},
    };
    for (const Case& c : cases) {
        // `fill()` skips an empty kind and an unanswered advising, so without clearing, the
        // previous case's choices would remain and hide the missing field.
        catalogueForm()->limpiar();
        fill(c.grade, c.kind, c.low, c.high, c.advising);
        msgs.clear();
        catalogueForm()->btnAltasClick();
        // Exactly one message: the check stops at the first missing field.
        ASSERT_EQ(msgs.messages.size(), 1u) << c.msg;
        EXPECT_EQ(msgs.messages[0].text, QString::fromUtf8(c.msg));
        EXPECT_EQ(msgs.messages[0].title, "Calificaciones");
        EXPECT_EQ(msgs.messages[0].icon, ui::Icon::Error);
    }
    EXPECT_TRUE(storedRows().isEmpty());

    // The first right is the one to add. The entry below is complete, so only the missing right
    // can refuse it.
    setCatalogueRights("0", "1", "1");
    catalogueForm()->limpiar();
    fill("7", "Aprobatoria", "60", "70", 1);
    catalogueForm()->btnAltasClick();
    EXPECT_TRUE(msgs.last("No tiene permiso para dar de alta"));
    EXPECT_EQ(msgs.messages.back().title, "Aviso");
    EXPECT_TRUE(storedRows().isEmpty());
}

TEST_F(GradeCatalogue, AddChangeDeleteAndSearch)
{
    fill(" 10 ", "Aprobatoria", "95", "100", 0);
    catalogueForm()->btnAltasClick();
    EXPECT_TRUE(msgs.last("Calificación insertada correctamente !"));
    EXPECT_EQ(msgs.messages.back().icon, ui::Icon::Information);
    // A successful add empties the form.
    EXPECT_TRUE(catalogueForm()->Edit1->text().isEmpty());
    fill("5", "Reprobatoria", "0", "59.9", 1);
    catalogueForm()->btnAltasClick();
    fill("5", "Reprobatoria", "0", "59.9", 1); // the same grade twice is accepted
    catalogueForm()->btnAltasClick();
    // The blanks around " 10 " are stored as typed; only a grade of nothing but blanks is refused.
    EXPECT_EQ(storedRows(),
              (QStringList{" 10 |Aprobatoria|95|100|0", "5|Reprobatoria|0|59.9|1", "5|Reprobatoria|0|59.9|1"}));

    // The search lists every row, then narrows; "Si"/"No" for the tutoring.
    QStringList all, fives, nothing;
    modal.on("f_busqueda_calificaciones", [&](QDialog& d) {
        auto& b = static_cast<Tf_busqueda_calificaciones&>(d);
        auto read = [&b] {
            QStringList l;
            for (int r = 1; r < b.gridBusqueda->rows(); ++r) {
                QStringList c;
                // Starts at column 1 because column 0 is hidden from the user.
                for (int k = 1; k < 6; ++k) c << b.gridBusqueda->cell(k, r);
                l << c.join(QLatin1Char('|'));
            }
            return l;
        };
        all = read();
        b.Edit1->setText(QStringLiteral("zz"));
        // `setText()` does not emit `textEdited`, so the signal that runs the narrowing is sent by
        // hand.
        emit b.Edit1->textEdited(b.Edit1->text());
        nothing = read();
        b.Edit1->setText(QStringLiteral("5"));
        emit b.Edit1->textEdited(b.Edit1->text());
        fives = read();
        b.gridBusqueda->setRow(1);
        b.gridBusquedaDblClick();
        return b.result();
    });
    catalogueForm()->btnBuscarClick();
    EXPECT_EQ(all, (QStringList{" 10 |Aprobatoria|95|100|No", "5|Reprobatoria|0|59.9|Si", "5|Reprobatoria|0|59.9|Si"}));
    // No match leaves one blank row, and its five empty cells join into "||||".
    EXPECT_EQ(nothing, (QStringList{"||||"}));
    EXPECT_EQ(fives.size(), 2);
    EXPECT_TRUE(f_busqueda_calificaciones->gridBusqueda->isColumnHidden(0));
    // Loaded: "Si" checked, Altas off, Actualizar and Bajas on.
    EXPECT_EQ(catalogueForm()->Edit4->text(), "2");
    EXPECT_EQ(catalogueForm()->Edit1->text(), "5");
    EXPECT_EQ(catalogueForm()->ComboBox1->currentText(), "Reprobatoria");
    EXPECT_TRUE(catalogueForm()->RadioButton1->isChecked());
    EXPECT_FALSE(catalogueForm()->btnAltas->isEnabled());
    EXPECT_TRUE(catalogueForm()->btnActualizar->isEnabled());
    EXPECT_TRUE(catalogueForm()->btnBajas->isEnabled());

    catalogueForm()->Edit3->setText(QStringLiteral("59.99"));
    catalogueForm()->RadioButton2->setChecked(true);
    // Answers yes to the confirmation that comes before the change is written.
    msgs.answers = {true};
    catalogueForm()->btnActualizarClick();
    EXPECT_TRUE(msgs.last("Calificación modificada correctamente !"));
    // Only the loaded entry changes, although the third row held the same values.
    EXPECT_EQ(storedRows().value(1), "5|Reprobatoria|0|59.99|0");
    EXPECT_TRUE(catalogueForm()->btnAltas->isEnabled());

    catalogueForm()->Edit4->setText(QStringLiteral("3"));
    msgs.answers = {false};
    catalogueForm()->btnBajasClick();
    EXPECT_EQ(storedRows().size(), 3);
    // Declining keeps the row but still clears the id, so it has to be entered again before the
    // second attempt.
    EXPECT_TRUE(catalogueForm()->Edit4->text().isEmpty());
    catalogueForm()->Edit4->setText(QStringLiteral("3"));
    msgs.answers = {true};
    catalogueForm()->btnBajasClick();
    EXPECT_TRUE(msgs.last("Calificación eliminada correctamente !"));
    EXPECT_EQ(storedRows().size(), 2);
}

TEST_F(GradeCatalogue, PercentagesRefuseLetters)
{
    catalogueForm()->Edit2->setFocus();
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(catalogueForm()->Edit2, &letter);
    EXPECT_TRUE(msgs.last("No puedes escribir letras !"));
    EXPECT_EQ(msgs.messages.back().title, "Aviso");
    EXPECT_TRUE(catalogueForm()->Edit2->text().isEmpty());
    msgs.clear();
    for (const char* t : {"5", "-", "."}) {
        // The key code is 0, so the character reaches the field through the text of the event
        // alone.
        QKeyEvent k(QEvent::KeyPress, 0, Qt::NoModifier, QLatin1String(t));
        QCoreApplication::sendEvent(catalogueForm()->Edit3, &k);
    }
    // The filter judges single characters and not the whole number, so "5-." gets through.
    EXPECT_EQ(catalogueForm()->Edit3->text(), "5-.");
    EXPECT_TRUE(msgs.messages.empty());
    catalogueForm()->Edit3->insert(QStringLiteral("x")); // pasted: the same rule, silently
    EXPECT_EQ(catalogueForm()->Edit3->text(), "5-.");
}

TEST_F(GradeCatalogue, TheMainWindowRoutineShowsItModally)
{
    bool clean = false;
    modal.on("f_catalogo_calificaciones", [&](QDialog& d) {
        // Read while the dialog is open, to show the state the user meets: adding allowed,
        // deleting not, and no type chosen.
        clean = catalogueForm()->btnAltas->isEnabled() && !catalogueForm()->btnBajas->isEnabled()
                && catalogueForm()->ComboBox1->currentText() == QLatin1String("Seleccionar Tipo");
        d.reject();
        return d.result();
    });
    // A leftover from earlier use, which opening the catalogue has to clear.
    catalogueForm()->Edit1->setText(QStringLiteral("9"));
    f_menu_principal->showGradeScaleCatalogue();
    EXPECT_EQ(modal.shown, (QStringList{"f_catalogo_calificaciones"}));
    EXPECT_TRUE(clean);
    EXPECT_TRUE(catalogueForm()->Edit1->text().isEmpty());
    // No menu item carries it.
    for (const core::MenuEntry& m : core::mainMenuItems())
        EXPECT_NE(m.formClass, "Tf_catalogo_calificaciones") << m.caption.toStdString();
}

} // namespace
