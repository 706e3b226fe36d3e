/*
 * Checks how a student's three payment references are built, stored and shown. The expected texts
 * share one shape: the homoclave in capitals, the matricula without leading zeros, an L for books
 * or a U for uniforms, and a last digit that depends on the bank. The bank is looked up by school
 * cycle, so the fixture tests change configuracion_sistema and watch the result follow. The last
 * test goes through the student screen, where stored references win and empty ones are rebuilt for
 * display.
 */
#include "students/alumnos_fixture.h"
#include "students/frm_alumnos.h"
#include "students/references.h"

using namespace testsupport;
using namespace studenttest;

namespace {

// Pads with blanks on the right to 20 characters, the width expected for BANCOMER and HSBC; a
// longer text would stay uncut. SANTANDER texts are compared without padding.
QString a20(const char* s) { return QString::fromLatin1(s).leftJustified(20, QLatin1Char(' ')); }

// The expected texts were worked out by hand from the two banks' rules.
TEST(StudentReferences, ThreeReferencesByTheBanksRule)
{
    // The last three fields are the expected general, books and uniforms references, in that
    // order.
    struct Case {
        const char* bank;
        const char* homoclave;
        const char* matricula;
        QString r, l, u;
    };
    // For BANCOMER, "tst" with "0057" has the base TST57, so it must give the same texts as "TST"
    // with "57": TST577, TST57L1 and TST57U1. SANTANDER ends the same bases in 1, 0 and 0.
    const Case cases[] = {
        {"BANCOMER", "TST", "1", a20("TST18"), a20("TST1L9"), a20("TST1U9")},
        {"BANCOMER", "TST", "57", a20("TST577"), a20("TST57L1"), a20("TST57U1")},
        {"BANCOMER", "tst", "0057", a20("TST577"), a20("TST57L1"), a20("TST57U1")},
        {"BANCOMER", "TST", "1234", a20("TST12349"), a20("TST1234L0"), a20("TST1234U0")},
        {"HSBC", "TST", "57", a20("TST577"), a20("TST57L1"), a20("TST57U1")},
        {"SANTANDER", "TST", "1", "TST12", "TST1L4", "TST1U4"},
        {"SANTANDER", "TST", "57", "TST571", "TST57L0", "TST57U0"},
        {"SANTANDER", "tst", "57", "TST571", "TST57L0", "TST57U0"},
        {"SANTANDER", "TST", "1234", "TST12345", "TST1234L4", "TST1234U4"},
    };
    for (const auto& c : cases) {
        const students::StudentReferences r = students::studentReferences(c.bank, c.homoclave, c.matricula);
        const std::string name = std::string(c.bank) + " " + c.homoclave + c.matricula;
        EXPECT_EQ(r.referencia, c.r) << name;
        EXPECT_EQ(r.books, c.l) << name;
        EXPECT_EQ(r.uniformes, c.u) << name;
    }
    EXPECT_EQ(students::referenceBase("mce", "007"), QStringLiteral("MCE7"));
}

class References : public School { };

TEST_F(References, TheBankIsThatOfTheCurrentCyclesConfiguration)
{
    db::Query q(dm->CONEXION_COLEGIO);
    const auto bank = students::cycleBank(q, "2026-2027");
    ASSERT_TRUE(bank.has_value());
    const students::StudentReferences r = students::studentReferences(*bank, "TST", "57");
    EXPECT_EQ(r.referencia, a20("TST577")) << "TST's configuration names BANCOMER";
    EXPECT_FALSE(students::cycleBank(q, "2030-2031").has_value()) << "no row, no reference";
    EXPECT_FALSE(students::completeReference(q, "2030-2031", "TST57L").has_value());

    // The same cycle that gave no bank above now has one, so the stem TST57L gets its last digit
    // by the SANTANDER rule, 0, where BANCOMER gives 1.
    sql(QStringLiteral(
        "INSERT INTO configuracion_sistema (homoclave, ciclo, banco) VALUES ('TST', '2030-2031', 'SANTANDER')"));
    EXPECT_EQ(students::completeReference(q, "2030-2031", "TST57L").value_or("?"), QStringLiteral("TST57L0"));

    sql(QStringLiteral("INSERT INTO alumnos (matricula, apellidop) VALUES (57, 'X')"));
    // r still holds the BANCOMER texts built above, and they are stored as given, although another
    // cycle now names SANTANDER.
    students::saveReferences(q, "57", r);
    EXPECT_EQ(schoolValue("SELECT CONCAT(referencia, '|', referencia_libros, '|', referencia_uniformes) FROM alumnos"),
              a20("TST577") + '|' + a20("TST57L1") + '|' + a20("TST57U1"))
        << "the blanks are kept";
}

TEST_F(References, TheLoadRebuildsOnlyMissingReferencesUnderTheBankOfNow)
{
    sql(QStringLiteral(
        "INSERT INTO alumnos (matricula, apellidop, referencia, referencia_libros, referencia_uniformes) VALUES"
        " (57, 'SIN REFERENCIAS', '', '', ''), (58, 'CON REFERENCIA', 'TST589', '', 'TST58U0')"));
    f_alumnos->FormShow();
    // Saved while the cycle had no configuration row: nothing to show.
    sql(QStringLiteral("DELETE FROM configuracion_sistema"));
    f_alumnos->consulta_alumno("57");
    EXPECT_TRUE(f_alumnos->treferencia->text().isEmpty());
    EXPECT_TRUE(f_alumnos->treferencia_libros->text().isEmpty());

    // Once the row exists (now with SANTANDER), the load shows rebuilt references.
    sql(QStringLiteral(
        "INSERT INTO configuracion_sistema (homoclave, ciclo, banco) VALUES ('TST', '2026-2027', 'SANTANDER')"));
    // A lower-case homoclave in the session must still give references in capitals.
    sesion.homoclave = QStringLiteral("tst");
    f_alumnos->consulta_alumno("57");
    EXPECT_EQ(f_alumnos->treferencia->text(), QStringLiteral("TST571"));
    EXPECT_EQ(f_alumnos->treferencia_libros->text(), QStringLiteral("TST57L0"));
    EXPECT_EQ(f_alumnos->treferencia_uniformes->text(), QStringLiteral("TST57U0"));
    // The rebuilt text is only on the screen: loading a student writes nothing back, so the column
    // is still empty.
    EXPECT_EQ(schoolValue("SELECT referencia FROM alumnos WHERE matricula = 57"), "");

    // A stored reference stays as stored though the bank changed; the empty one follows the new bank.
    f_alumnos->consulta_alumno("58");
    EXPECT_EQ(f_alumnos->treferencia->text(), QStringLiteral("TST589"));
    EXPECT_EQ(f_alumnos->treferencia_libros->text(), QStringLiteral("TST58L") + QStringLiteral("9"))
        << "SANTANDER rule for TST58L";
    EXPECT_EQ(f_alumnos->treferencia_uniformes->text(), QStringLiteral("TST58U0"));
}

} // namespace
