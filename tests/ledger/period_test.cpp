/*
 * Checks the half-open periods built from dates. A month period runs from the first of the month
 * up to the first of the next month. A days period ends on the day after its last day, so
 * contains() accepts the start and rejects the end.
 */
#include <gtest/gtest.h>

#include "ledger/period.h"

TEST(Period, MonthOfAnyDay)
{
    // 2024 is a leap year, so days 1 to 29 cover every day of February.
    for (int day = 1; day <= 29; ++day) {
        const TPeriod p = MonthPeriod(QDate(2024, 2, day));
        EXPECT_EQ(p.FromDate, QDate(2024, 2, 1));
        EXPECT_EQ(p.ToDate, QDate(2024, 3, 1));
    }
    const TPeriod december = MonthPeriod(QDate(2023, 12, 31));
    EXPECT_EQ(december.FromDate, QDate(2023, 12, 1));
    EXPECT_EQ(december.ToDate, QDate(2024, 1, 1));
    EXPECT_TRUE(december.contains(QDate(2023, 12, 31)));
    EXPECT_FALSE(december.contains(QDate(2024, 1, 1)));   // half-open
    EXPECT_FALSE(december.contains(QDate(2023, 11, 30)));
}

TEST(Period, Days)
{
    const TPeriod one = DaysPeriod(QDate(2024, 3, 5));
    EXPECT_EQ(one.FromDate, QDate(2024, 3, 5));
    EXPECT_EQ(one.ToDate, QDate(2024, 3, 6));
    // The last day asked is 1 March, so ToDate becomes 2 March.
    const TPeriod range = DaysPeriod(QDate(2024, 2, 27), QDate(2024, 3, 1));
    EXPECT_EQ(range.FromDate, QDate(2024, 2, 27));
    EXPECT_EQ(range.ToDate, QDate(2024, 3, 2));
    EXPECT_TRUE(range.contains(QDate(2024, 2, 29)));
    EXPECT_TRUE(range.contains(QDate(2024, 3, 1)));
    EXPECT_FALSE(range.contains(QDate(2024, 3, 2)));
}
