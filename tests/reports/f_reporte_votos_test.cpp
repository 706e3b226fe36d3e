// The votes report: five variants over one fixture.
#include "reports/f_reporte_votos.h"
#include "reports/fixtures.h"

using namespace reporttest;

namespace {

// Both tests print through printVariant over these votes, so their expected totals share the same
// sums: 100 + 50.50 = 150.50 for ANA in 2026-2027, 157.50 with the 7 of the cycle before, and
// 1,000 for LUIS.
class VotesReport : public ReportScreen {
protected:
    void SetUp() override
    {
        ReportScreen::SetUp();
        structureRows();
        // The last cycle has no votes. It is the one the form opens with, and it serves as the
        // empty case.
        TestServer::instance().sql(
            QStringLiteral("INSERT INTO cat_ciclos (ciclo) VALUES ('2025-2026'), ('2026-2027'), ('2027-2028');"),
            QStringLiteral("aulario"));
        // ANA (PRIMERO A PRIMARIA) has two votes in the cycle and one before;
        // LUIS (PRIMERO A SECUNDARIA) one at 23:59 of 30 September; a vote of
        // a level that no longer exists counts nowhere.
        schoolSql(QStringLiteral(
            "INSERT INTO votos (nombre, matricula, grupo, grado, nivel, ciclo_escolar, cantidad, fecha) VALUES"
            " ('PEREZ LOPEZ ANA', 1, 101, 10, 1, '2026-2027', 100, '2026-09-01 10:00:00'),"
            " ('PEREZ LOPEZ ANA', 1, 101, 10, 1, '2026-2027', 50.5, '2026-10-02 10:00:00'),"
            " ('PEREZ LOPEZ ANA', 1, 101, 10, 1, '2025-2026', 7, '2025-09-01 10:00:00'),"
            " ('RUIZ SOTO LUIS', 3, 103, 20, 2, '2026-2027', 1000, '2026-09-30 23:59:00'),"
            " ('FANTASMA', 9, 101, 10, 77, '2026-2027', 5000, '2026-09-15 10:00:00');"));
    }
    // The filter is 0 for levels, 1 for candidates and 2 for dates; kind 1 asks for the detailed
    // form. The cycle must be chosen each time because the form opens on one without votes. The
    // dates are set for every variant, though the results show them at work with filter 2.
    // Clearing the previews just before the print lets callers expect exactly one.
    void printVariant(int filter, int kind)
    {
        Tf_reporte_votos* f = open(f_reporte_votos);
        f->cmbCiclo->setCurrentIndex(f->cmbCiclo->findText(QStringLiteral("2026-2027")));
        f->rdFiltro->setItemIndex(filter);
        f->rdFiltroClick();
        f->rdTipo->setItemIndex(kind);
        f->DateTimePicker1->setDate(QDate(2026, 9, 1));
        f->DateTimePicker2->setDate(QDate(2026, 9, 30));
        previews.docs.clear();
        f->btnGuardarClick();
    }
};

TEST_F(VotesReport, TheFiveVariants)
{
    Tf_reporte_votos* f = open(f_reporte_votos);
    EXPECT_EQ(f->cmbCiclo->currentText(), "2027-2028");
    EXPECT_FALSE(f->DateTimePicker1->isEnabled());

    // item names the text that tells the variant's rows apart, such as the level, the name or the
    // date of the vote; quantities runs parallel to values. totals holds one entry for a grand
    // total, or one for each block.
    struct Case {
        const char* name;
        int filter, kind;
        QString item;
        QStringList values, quantities, totals;
        QString footer;
    };
    // "candidates detailed" lists the 2025-2026 vote as well, although 2026-2027 is chosen, so
    // ANA's block is 7 + 100 + 50.50 = 157.50. "dates" leaves out her vote of 2 October and keeps
    // LUIS's at 23:59 on the last day, so the range covers that whole day.
    const Case cases[] = {
        {"levels", 0, 0, "nivel", {"PRIMARIA", "SECUNDARIA"}, {"150.50 ", "1,000.00 "}, {"1,150.50"}, "Página: 1"},
        {"levels detailed",
         0,
         1,
         "nombre",
         {"PEREZ LOPEZ ANA", "RUIZ SOTO LUIS"},
         {"150.50 ", "1,000.00 "},
         {"150.50", "1,000.00"},
         "Página: 1"},
        {"candidates",
         1,
         0,
         "salon",
         {"PRIMERO A PRIMARIA", "PRIMERO A SECUNDARIA"},
         {"150.50 ", "1,000.00 "},
         {"1,150.50"},
         "Página: 1"},
        {"candidates detailed",
         1,
         1,
         "fechaVoto",
         {"2025-09-01 10:00:00", "2026-09-01 10:00:00", "2026-10-02 10:00:00", "2026-09-30 23:59:00"},
         {"7.00 ", "100.00 ", "50.50 ", "1,000.00 "},
         {"157.50", "1,000.00"},
         QString()},
        {"dates",
         2,
         1,
         "fechaVoto",
         {"2026-09-01 10:00:00", "2026-09-30 23:59:00"},
         {"100.00 ", "1,000.00 "},
         {"100.00", "1,000.00"},
         QString()},
    };
    for (const Case& c : cases) {
        printVariant(c.filter, c.kind);
        ASSERT_EQ(previews.docs.size(), 1u) << c.name;
        const report::Document& d = previews.docs[0];
        EXPECT_EQ(d.texts(c.item), c.values) << c.name;
        EXPECT_EQ(d.texts("cantidad"), c.quantities) << c.name;
        // The two summaries end in one grand total; the detailed variants have a total for each
        // block. Filter 2 prints blocks whatever the kind, hence the extra condition.
        const QStringList totals = c.kind == 0 && c.filter != 2 ? d.texts("total") : d.texts("totalBloque");
        EXPECT_EQ(totals, c.totals) << c.name;
        // value(0) gives an empty string when there is no such text, so a variant without a page
        // footer compares equal to QString() and no index is out of range.
        EXPECT_EQ(d.texts("page").value(0), c.footer) << c.name;
        EXPECT_EQ(d.texts("title"), QStringList{"Reporte de Votos"});
        EXPECT_TRUE(d.texts("cycle").join("").isEmpty()) << c.name;
    }
    // The type is ignored with "Fecha".
    printVariant(2, 0);
    EXPECT_EQ(previews.docs.at(0).texts("totalBloque"), (QStringList{"100.00", "1,000.00"}));

    // A cycle without votes opens nothing and says nothing.
    f = open(f_reporte_votos);
    f->cmbCiclo->setCurrentIndex(f->cmbCiclo->findText(QStringLiteral("2027-2028")));
    previews.docs.clear();
    f->btnGuardarClick();
    EXPECT_TRUE(previews.docs.empty());
    EXPECT_TRUE(msgs.messages.empty());
    EXPECT_TRUE(queriesClosed());
}

// The per-candidate lines sit under a group caption: a vote cast in a group
// or grade deleted since (one of an earlier cycle, one of the chosen cycle in
// the range) is neither printed nor in the block's total.
TEST_F(VotesReport, VotesOfDeletedGroupsAreLeftOutOfTheCandidateLines)
{
    // Each amount would show if its vote slipped in: 7.01 and 3 would raise ANA's 157.50, and 0.10
    // would make LUIS's block 1,000.10. The first two have a missing group and a missing grade, so
    // both lookups are covered. The third lies in the chosen cycle and range, so it tests the
    // dates variant too.
    schoolSql(QStringLiteral(
        "INSERT INTO votos (nombre, matricula, grupo, grado, nivel, ciclo_escolar, cantidad, fecha) VALUES"
        " ('PEREZ LOPEZ ANA', 1, 199, 10, 1, '2024-2025', 7.01, '2024-09-01 10:00:00'),"
        " ('PEREZ LOPEZ ANA', 1, 101, 99, 1, '2024-2025', 3, '2024-09-02 10:00:00'),"
        " ('RUIZ SOTO LUIS', 3, 199, 20, 2, '2026-2027', 0.10, '2026-09-10 10:00:00');"));
    struct Case {
        const char* name;
        int filter;
        QStringList dates, totals;
    };
    // The same dates and totals as in TheFiveVariants: the added votes must change nothing.
    const Case cases[] = {
        {"candidates detailed",
         1,
         {"2025-09-01 10:00:00", "2026-09-01 10:00:00", "2026-10-02 10:00:00", "2026-09-30 23:59:00"},
         {"157.50", "1,000.00"}},
        {"dates", 2, {"2026-09-01 10:00:00", "2026-09-30 23:59:00"}, {"100.00", "1,000.00"}},
    };
    for (const Case& c : cases) {
        printVariant(c.filter, 1);
        ASSERT_EQ(previews.docs.size(), 1u) << c.name;
        EXPECT_EQ(previews.docs[0].texts("fechaVoto"), c.dates) << c.name;
        EXPECT_EQ(previews.docs[0].texts("totalBloque"), c.totals) << c.name;
    }
}

} // namespace
