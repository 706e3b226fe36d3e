// The level, grade and group cascade: a table of choices in the three lists
// and the ids they leave, including the reset of the ids below a new choice.
#include "reportkit/group_cascade.h"
#include "reports/fixtures.h"
#include <memory>

using namespace reporttest;

namespace {

// Three loose lists joined by a cascade over the school's rows. No form is involved: the tests act
// on the lists and read the ids from the cascade.
class Cascade : public ReportScreen {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the rows and dm are used after it. The rows must be
        // in place before reset(), which leaves the level list filled from them.
        ReportScreen::SetUp();
        structureRows();
        // An active level without grades, and one whose only grade has no group.
        schoolSql(QStringLiteral(
            "INSERT INTO niveles (idniveles, descripcion, status) VALUES (4, 'BACHILLERATO', '1'),"
            " (5, 'MATERNAL', '1');"
            "INSERT INTO grados (idgrados, descripcion, clave_nivel, status) VALUES (50, 'UNICO', 5, '1')"));
        levelBox = std::make_unique<QComboBox>();
        gradeBox = std::make_unique<QComboBox>();
        groupBox = std::make_unique<QComboBox>();
        // The cascade gets raw pointers to the lists and a function that yields the query, so
        // dm->q1 is looked up when it is needed.
        cascade = std::make_unique<reports::GroupCascade>(levelBox.get(), gradeBox.get(), groupBox.get(),
                                                          []() -> db::Query& { return dm->q1; });
        cascade->reset();
    }
    // A person's choice: the item, then the list's activated signal.
    static void pick(QComboBox* list, const QString& text)
    {
        // The index is found by text and set first; setCurrentIndex doesn't emit activated, so the
        // signal is sent by hand, as Qt does when a person chooses.
        const int i = list->findText(text);
        // A failed ASSERT leaves this helper only. The test goes on, but nothing is chosen and no
        // signal is sent.
        ASSERT_GE(i, 0) << text.toStdString();
        list->setCurrentIndex(i);
        emit list->activated(i);
    }
    static QStringList items(const QComboBox* l)
    {
        QStringList out;
        for (int i = 0; i < l->count(); ++i) out << l->itemText(i);
        return out;
    }
    // Members are destroyed in reverse order, so the cascade goes before the lists it points to.
    // Keep it declared last.
    std::unique_ptr<QComboBox> levelBox, gradeBox, groupBox;
    std::unique_ptr<reports::GroupCascade> cascade;
};

TEST_F(Cascade, ShowFillsActiveLevelsOnly)
{
    EXPECT_EQ(items(levelBox.get()), (QStringList{"PRIMARIA", "SECUNDARIA", "BACHILLERATO", "MATERNAL"}));
    EXPECT_EQ(levelBox->currentIndex(), -1);
    EXPECT_EQ(gradeBox->count(), 0);
    EXPECT_EQ(groupBox->count(), 0);
}

TEST_F(Cascade, ChoicesGiveIds)
{
    // Each step is (list, text); the ids are read after the last step.
    struct Step {
        // 'n' is the level list and 'g' the grade list; any other letter falls to the group list,
        // written 'r' in the table.
        char list;
        const char* text;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int levelIndex, gradeIndex, groupIndex;
        QStringList grades, groups;
    };
    // PRIMERO is grade 10 under PRIMARIA and 20 under SECUNDARIA, so a grade is found by its level
    // as well as its name. Choosing PRIMERO again still drops the group to 0 while A and B stay on
    // offer. A choice with nothing below it leaves its own id at 0: BACHILLERATO is level 4 but
    // gives 0, and UNICO is grade 50 but gives 0 while its level stays 5.
    const Case cases[] = {
        {"level, grade, group", {{'n', "PRIMARIA"}, {'g', "PRIMERO"}, {'r', "B"}}, 1, 10, 102, {"PRIMERO"}, {"A", "B"}},
        {"inactive grade left out", {{'n', "PRIMARIA"}}, 1, 0, 0, {"PRIMERO"}, {}},
        {"same grade name, other level",
         {{'n', "SECUNDARIA"}, {'g', "PRIMERO"}, {'r', "A"}},
         2,
         20,
         103,
         {"PRIMERO"},
         {"A"}},
        {"new level resets grade and group",
         {{'n', "PRIMARIA"}, {'g', "PRIMERO"}, {'r', "A"}, {'n', "SECUNDARIA"}},
         2,
         0,
         0,
         {"PRIMERO"},
         {}},
        {"new grade resets group",
         {{'n', "PRIMARIA"}, {'g', "PRIMERO"}, {'r', "A"}, {'g', "PRIMERO"}},
         1,
         10,
         0,
         {"PRIMERO"},
         {"A", "B"}},
        {"level without grades after a search",
         {{'n', "PRIMARIA"}, {'g', "PRIMERO"}, {'r', "A"}, {'n', "BACHILLERATO"}},
         0,
         0,
         0,
         {},
         {}},
        {"grade without groups",
         {{'n', "SECUNDARIA"}, {'g', "PRIMERO"}, {'r', "A"}, {'n', "MATERNAL"}, {'g', "UNICO"}},
         5,
         0,
         0,
         {"UNICO"},
         {}},
    };
    for (const Case& c : cases) {
        // All cases share the fixture's cascade, so each one starts from a reset and not from the
        // previous case's ids.
        cascade->reset();
        for (const Step& s : c.steps)
            pick(s.list == 'n'   ? levelBox.get()
                 : s.list == 'g' ? gradeBox.get()
                                 : groupBox.get(),
                 QString::fromUtf8(s.text));
        EXPECT_EQ(cascade->id_niveles, c.levelIndex) << c.name;
        EXPECT_EQ(cascade->id_grados, c.gradeIndex) << c.name;
        EXPECT_EQ(cascade->id_grupos, c.groupIndex) << c.name;
        EXPECT_EQ(items(gradeBox.get()), c.grades) << c.name;
        EXPECT_EQ(items(groupBox.get()), c.groups) << c.name;
    }
}

TEST_F(Cascade, GroupConditionFindsTheChosenGroupsStudents)
{
    // Just ANA matches on both counts: LUIS is in group 101 and EVA in an earlier cycle. ANA's
    // status is 'Baja' and she is still expected, so the list doesn't filter by status.
    schoolSql(
        QStringLiteral("INSERT INTO alumnos (matricula, nombres, apellidop, apellidom, id_nivel, id_grado, id_grupo, "
                       "ciclo_escolar, status) VALUES (1, 'ANA', 'LOPEZ', 'RUIZ', 1, 10, 102, '2026-2027', 'Baja'),"
                       " (2, 'LUIS', 'PEREZ', 'SOTO', 1, 10, 101, '2026-2027', 'Activo'),"
                       " (3, 'EVA', 'DIAZ', 'MORA', 1, 10, 102, '2025-2026', 'Activo')"));
    pick(levelBox.get(), "PRIMARIA");
    pick(gradeBox.get(), "PRIMERO");
    pick(groupBox.get(), "B");
    // This is the query the cascade itself uses. It can be taken over here because the three
    // choices are made and their ids are held in the cascade.
    db::Query& q = dm->q1;
    q.sql(reports::GroupCascade::studentList());
    // bindGroup supplies the values for the chosen group; the school cycle isn't among them and is
    // bound by the caller on the next line.
    cascade->bindGroup(q);
    q.param(QStringLiteral(":ciclo"), sesion.ciclo_escolar);
    q.open();
    ASSERT_EQ(q.rowCount(), 1);
    EXPECT_EQ(q.field(QStringLiteral("nombre")).str(), QStringLiteral("ANA LOPEZ RUIZ"));
    q.close();
    // Clearing drops the selection and the ids but keeps the four levels in the list, so a new
    // choice can be made without filling it again.
    cascade->clearChoices();
    EXPECT_EQ(levelBox->currentIndex(), -1);
    EXPECT_EQ(levelBox->count(), 4);
    EXPECT_EQ(cascade->id_grupos, 0);
}

} // namespace
