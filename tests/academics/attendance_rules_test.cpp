/*
 * Checks how a school month is laid out on a sheet of weekday cells, five to a week, and how
 * months are looked up by position or name. A table of real months goes through layOutMonth, and
 * the result is compared with dates written out beforehand. The other tests cover the month list,
 * whose first entry is a prompt and not a month, and malformed cycles, which are refused with an
 * exception. No fixture is needed, because the tests call free functions with their own input.
 */
#include "academics/attendance_rules.h"
#include <gtest/gtest.h>
#include <stdexcept>

using namespace academics::attendance;

namespace {

struct Case {
    const char* name;
    const char* cycle;
    int month;
    int year;
    int since, upTo; // cells with a box form one run [desde, hasta]
    // Weekdays of the month's first and last calendar days, with Sunday as 1 and Saturday as 7.
    // They need not belong to a box: August 2014 ends on Sunday the 31st, so lastDay is 1 although
    // the last box is Friday the 29th.
    int firstDay, lastDay;
    const char* first; // date of the first box
    const char* last;  // date of the last box
};

TEST(AttendanceRules, MonthLayouts)
{
    const Case cases[] = {
        {"august 2014, 1st Friday", "2014-2015", 8, 2014, 5, 25, 6, 1, "2014-08-01", "2014-08-29"},
        {"february 2014, 1st Saturday", "2013-2014", 2, 2014, 1, 20, 7, 6, "2014-02-03", "2014-02-28"},
        {"february 2015, 1st Sunday", "2014-2015", 2, 2015, 1, 20, 1, 7, "2015-02-02", "2015-02-27"},
        {"february 2020, leap, 1st Saturday", "2019-2020", 2, 2020, 1, 20, 7, 7, "2020-02-03", "2020-02-28"},
        {"february 2010, 1st Monday", "2009-2010", 2, 2010, 1, 20, 2, 1, "2010-02-01", "2010-02-26"},
        {"june 2014, 1st Sunday", "2013-2014", 6, 2014, 1, 21, 1, 2, "2014-06-02", "2014-06-30"},
        {"december 2014, 1st Monday", "2014-2015", 12, 2014, 1, 23, 2, 4, "2014-12-01", "2014-12-31"},
        {"august 2015, 1st Saturday", "2015-2016", 8, 2015, 1, 21, 7, 2, "2015-08-03", "2015-08-31"},
        {"october 2014, first year", "2014-2015", 10, 2014, 3, 25, 4, 6, "2014-10-01", "2014-10-31"},
        {"january 2015, second year", "2014-2015", 1, 2015, 4, 25, 5, 7, "2015-01-01", "2015-01-30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MonthLayout m = layOutMonth(QString::fromLatin1(c.cycle), c.month);
        EXPECT_EQ(m.anio, c.year);
        EXPECT_EQ(yearOfMonth(QString::fromLatin1(c.cycle), c.month), c.year);
        EXPECT_EQ(m.firstDay, c.firstDay);
        EXPECT_EQ(m.lastDay, c.lastDay);
        for (int k = 1; k <= kCells; ++k) EXPECT_EQ(m.hasCell(k), k >= c.since && k <= c.upTo) << "cell " << k;
        EXPECT_EQ(m.cells(), c.upTo - c.since + 1);
        EXPECT_EQ(m.gridCells[c.since - 1], QDate::fromString(QString::fromLatin1(c.first), Qt::ISODate));
        EXPECT_EQ(m.gridCells[c.upTo - 1], QDate::fromString(QString::fromLatin1(c.last), Qt::ISODate));
        // For k = 5 the formula gives 4 % 5 + 1 = 5, Friday in Qt's count from Monday, and k = 6
        // starts again at 1.
        for (int k = c.since; k <= c.upTo; ++k) // each box falls on its own week's weekday
            EXPECT_EQ(m.gridCells[k - 1].dayOfWeek(), (k - 1) % 5 + 1) << "cell " << k;
    }
}

TEST(AttendanceRules, MonthListAndNames)
{
    EXPECT_EQ(monthList().size(), 13);
    EXPECT_EQ(monthList().first(), "Seleccionar un mes");
    EXPECT_FALSE(monthAt("2014-2015", 0).has_value());
    ASSERT_TRUE(monthAt("2014-2015", 9).has_value());
    EXPECT_EQ(monthAt("2014-2015", 9)->anio, 2014);
    EXPECT_EQ(academics::attendance::numero_mes("Marzo"), 3);
    EXPECT_EQ(academics::attendance::numero_mes("Seleccionar un mes"), 0);
    ASSERT_EQ(columns().size(), kCells);
    // The list counts from 0 and the cells from 1, so index 15 is cell 16.
    EXPECT_EQ(columns()[15], "diesciseis");
    EXPECT_EQ(columns()[24], "veinticinco");
}

TEST(AttendanceRules, EmptyOrMalformedCycleIsRefused)
{
    // Position 9 is accepted with a good cycle, so the throw from monthAt comes from the cycle.
    for (const char* cycle : {"", "2014", "20142015", "2014/2015", "abcd-efgh", "2014-20x5", " 2014-2015"}) {
        SCOPED_TRACE(cycle);
        EXPECT_THROW(layOutMonth(QString::fromLatin1(cycle), 3), std::runtime_error);
        EXPECT_THROW(monthAt(QString::fromLatin1(cycle), 9), std::runtime_error);
    }
    try {
        layOutMonth("", 3);
    } catch (const std::runtime_error& e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf("ciclo escolar"), -1);
    }
}

} // namespace
