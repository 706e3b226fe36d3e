// The structure screens' write on its own: a connection's query in, the
// outcome out; no box, no audit entry (the screen shows and logs them).
#include "students/alumnos_fixture.h"
#include "students/structure_write.h"
#include "support/app_fixture.h"
#include "support/recorder.h"
#include "support/school_db.h"
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Opens the test school and records messages, so that a box shown by the write functions would be
// noticed although no screen is used here.
class StructureWrites : public ::testing::Test {
protected:
    void SetUp() override { openTestSchool(); }
    MessageRecorder msgs;
};

TEST_F(StructureWrites, AWriteAnswersWhatHappenedAndShowsNothing)
{
    using students::StructureSave;
    using students::structure::Table;
    db::Query q(dm->CONEXION_COLEGIO);
    // A row is a list of column names with their values; these two differ only in the name, the
    // value that decides a duplicate.
    const students::structure::Row primaria{{QStringLiteral("descripcion"), QStringLiteral("PRIMARIA")},
                                            {QStringLiteral("status"), QStringLiteral("1")}};
    const students::structure::Row secundaria{{QStringLiteral("descripcion"), QStringLiteral("SECUNDARIA")},
                                              {QStringLiteral("status"), QStringLiteral("1")}};
    EXPECT_EQ(students::addStructure(q, Table::Levels, primaria), StructureSave::Written);
    EXPECT_EQ(students::addStructure(q, Table::Levels, primaria), StructureSave::Duplicate);
    EXPECT_EQ(students::addStructure(q, Table::Levels, secundaria), StructureSave::Written);
    // The database gave this id, so it is looked up by name rather than assumed.
    const QString second = schoolValue("SELECT idniveles FROM niveles WHERE descripcion = 'SECUNDARIA'");
    EXPECT_EQ(students::changeStructure(q, Table::Levels, second, primaria), StructureSave::Duplicate)
        << "a change to another level's name";
    // The check for duplicates must leave out the row being changed; otherwise a level could not
    // be saved under its own name.
    EXPECT_EQ(students::changeStructure(q, Table::Levels, second, secundaria), StructureSave::Written)
        << "a change that keeps its own name";
    EXPECT_EQ(schoolValue("SELECT GROUP_CONCAT(descripcion ORDER BY descripcion) FROM niveles"), "PRIMARIA,SECUNDARIA");
    EXPECT_TRUE(msgs.messages.empty());
    EXPECT_TRUE(studenttest::auditLog().isEmpty());
}

// A change names the row it writes over; without one (a screen with no row
// loaded) it adds none.
TEST_F(StructureWrites, AChangeWritesOverItsRowOnlyAndNeverAdds)
{
    using students::structure::Table;
    db::Query q(dm->CONEXION_COLEGIO);
    const students::structure::Row primaria{{QStringLiteral("descripcion"), QStringLiteral("PRIMARIA")},
                                            {QStringLiteral("status"), QStringLiteral("1")}};
    // Differs from the stored level in both name and status, so writing it over that level would
    // show in the comparison below.
    const students::structure::Row tercera{{QStringLiteral("descripcion"), QStringLiteral("PREPARATORIA")},
                                           {QStringLiteral("status"), QStringLiteral("0")}};
    students::addStructure(q, Table::Levels, primaria);
    // Holds the id, name and status of every level, so a row that was added or overwritten would
    // make the text differ.
    const QString before =
        schoolValue("SELECT GROUP_CONCAT(CONCAT(idniveles, ':', descripcion, ':', status)) FROM niveles");
    // The empty key is a screen with nothing loaded, and 999999 is an id that no level has.
    for (const QString& key : {QString(), QStringLiteral("999999")}) {
        // The outcome returned is not checked here; the test only asks that the table stays as it
        // was.
        students::changeStructure(q, Table::Levels, key, tercera);
        EXPECT_EQ(schoolValue("SELECT GROUP_CONCAT(CONCAT(idniveles, ':', descripcion, ':', status)) FROM niveles"),
                  before)
            << "key '" << key.toStdString() << "'";
    }
}

} // namespace
