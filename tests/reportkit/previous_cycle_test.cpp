// The previous-cycle rule: the rule itself as a table, and the cycle list of a
// report form filled from cat_ciclos with the refusals it shows.
#include "reportkit/previous_cycle.h"
#include "reportkit/report_form.h"
#include "reports/fixtures.h"

using namespace reporttest;
using reports::CycleChoice;

namespace {

TEST(PreviousCycle, Rule)
{
    // Item 0 is the prompt and the cycles follow from newest to oldest, so the previous cycle is
    // the item just after the chosen one.
    const QStringList list{"SELECCIONA UN CICLO", "2026-2027", "2025-2026", "2024-2025"};
    struct Case {
        const char* name;
        QStringList items;
        int index;
        CycleChoice::Outcome outcome;
        const char* cycle;
        const char* previous;
        const char* refusal;
    };
    // Index 2 gives 2025-2026 with item 3, 2024-2025, as its previous. Index 3 is the last item,
    // so there is no previous, yet the chosen cycle is still reported. Index 4 is past the end and
    // counts as no choice, like -1 and the prompt at 0.
    const Case cases[] = {
        {"placeholder chosen", list, 0, CycleChoice::Outcome::NoCycle, "", "", "Selecciona un Ciclo Escolar"},
        {"nothing chosen", list, -1, CycleChoice::Outcome::NoCycle, "", "", "Selecciona un Ciclo Escolar"},
        {"newest cycle", list, 1, CycleChoice::Outcome::Chosen, "2026-2027", "2025-2026", ""},
        {"a middle cycle", list, 2, CycleChoice::Outcome::Chosen, "2025-2026", "2024-2025", ""},
        {"oldest cycle", list, 3, CycleChoice::Outcome::NoPrevious, "2024-2025", "",
         "No existen ciclos anteriores al seleccionado."},
        {"the only cycle",
         {"SELECCIONA UN CICLO", "2026-2027"},
         1,
         CycleChoice::Outcome::NoPrevious,
         "2026-2027",
         "",
         "No existen ciclos anteriores al seleccionado."},
        {"no cycles at all",
         {"SELECCIONA UN CICLO"},
         0,
         CycleChoice::Outcome::NoCycle,
         "",
         "",
         "Selecciona un Ciclo Escolar"},
        {"index past the list", list, 4, CycleChoice::Outcome::NoCycle, "", "", "Selecciona un Ciclo Escolar"},
    };
    for (const Case& c : cases) {
        const CycleChoice r = reports::previousCycle(c.items, c.index);
        EXPECT_EQ(r.outcome, c.outcome) << c.name;
        EXPECT_EQ(r.cycle, QString::fromUtf8(c.cycle)) << c.name;
        EXPECT_EQ(r.previous, QString::fromUtf8(c.previous)) << c.name;
        // A valid choice has an empty refusal, so the text can be compared in every case.
        EXPECT_EQ(r.refusal(), QString::fromUtf8(c.refusal)) << c.name;
    }
}

// Adds nothing to ReportScreen; it gives these tests a suite name of their own.
class CycleList : public ReportScreen { };

TEST_F(CycleList, FilledNewestFirstAndRefusingWithTheReportsSubject)
{
    // The cycles go in out of order, so the order checked below can't come from the order of
    // insertion.
    TestServer::instance().sql(
        QStringLiteral("INSERT INTO cat_ciclos (ciclo) VALUES ('2025-2026'), ('2026-2027'), ('2024-2025');"),
        QStringLiteral("aulario"));
    reports::ReportForm form(QStringLiteral("f_ciclos"), QStringLiteral("Comparativo"),
                             QStringLiteral("   Comparativo"));
    auto* list = new QComboBox;
    list->setObjectName(QStringLiteral("cmbCiclo"));
    // A second control to hold the focus before each check. Without it the list might already have
    // the focus, and the last expectation would prove nothing.
    auto* other = new QComboBox;
    form.addFilter(QStringLiteral("Ciclo :"), list);
    form.addFilter(QString(), other);
    form.show();
    reports::fillCycleList(list, dm->q4);
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
    EXPECT_EQ(items, (QStringList{"SELECCIONA UN CICLO", "2026-2027", "2025-2026", "2024-2025"}));
    EXPECT_EQ(list->currentIndex(), 0);
    // No columns left on the query means that filling the list also closed it, so dm->q4 is free
    // for the next user.
    EXPECT_EQ(dm->q4.columnCount(), 0);

    struct Case {
        int index;
        bool ok;
        const char* message;
        const char* previous;
    };
    const Case cases[] = {
        {0, false, "Selecciona un Ciclo Escolar", ""},
        {3, false, "No existen ciclos anteriores al seleccionado.", ""},
        {2, true, "", "2024-2025"},
    };
    for (const Case& c : cases) {
        msgs.clear();
        other->setFocus();
        list->setCurrentIndex(c.index);
        // New strings for each case, so a previous cycle left over from another case can't show up
        // after a refusal.
        QString cycle, previous;
        // The title is passed in by the caller, so the box carries the report's subject while the
        // message comes from the rule.
        EXPECT_EQ(reports::cycleAndPrevious(list, QStringLiteral("Reportes Supervisión"), &cycle, &previous), c.ok)
            << c.index;
        EXPECT_EQ(previous, QString::fromUtf8(c.previous)) << c.index;
        if (c.ok) {
            EXPECT_TRUE(msgs.messages.empty());
            continue;
        }
        // Asserted, not just expected, because the lines below index the first message.
        ASSERT_EQ(msgs.messages.size(), 1u) << c.index;
        EXPECT_EQ(msgs.messages[0].text, QString::fromUtf8(c.message)) << c.index;
        EXPECT_EQ(msgs.messages[0].title, QStringLiteral("Reportes Supervisión")) << c.index;
        EXPECT_EQ(msgs.messages[0].icon, ui::Icon::Error) << c.index;
        // The refusal must have moved the focus from the other control back to the list the person
        // has to correct.
        EXPECT_EQ(form.focusWidget(), list) << c.index;
    }
}

} // namespace
