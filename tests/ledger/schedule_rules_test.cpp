/*
 * Tests the date rules for recurring transactions without a database. GetNextScheduleDate steps
 * one occurrence for each schedule code. DueOccurrenceDates lists the occurrences from a next date
 * up to today and an optional end date, capped per run. ScheduleNextDateShown decides whether the
 * next date is displayed, and IsDueHeldSchedule whether a held row counts as due at a given
 * moment. Month-based steps keep a month's last day as the last day, and codes outside the known
 * ones give no date or an empty list.
 */
#include <gtest/gtest.h>

#include "ledger/schedule_rules.h"
#include "ledger/schedule_types.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace {

QDate d(int y, int m, int day)
{
    return QDate(y, m, day);
}

// Invalid dates print as "none", so failures read clearly and two invalid dates compare equal as
// strings.
std::string text(const QDate &date)
{
    return date.isValid() ? date.toString(Qt::ISODate).toStdString() : std::string("none");
}

} // namespace

TEST(NextScheduleDate, EveryCodeFromAnOrdinaryDay)
{
    const QDate start = d(2023, 3, 15);
    struct Case { int code; QDate next; };
    // From 2023-03-15, semi-monthly adds 15 days to reach 03-30 and four weeks adds 28 days to
    // reach 04-12; Random and the codes 15, -1 and 255 give no date.
    const Case cases[] = {
        {stDaily, d(2023, 3, 16)},       {stWeekly, d(2023, 3, 22)},
        {stBiWeekly, d(2023, 3, 29)},    {stSemiMonthly, d(2023, 3, 30)},
        {stMonthly, d(2023, 4, 15)},     {stYearly, d(2024, 3, 15)},
        {stRandom, QDate()},             {stTwoMonths, d(2023, 5, 15)},
        {stThreeMonths, d(2023, 6, 15)}, {stFourMonths, d(2023, 7, 15)},
        {stHalfYear, d(2023, 9, 15)},    {stFourWeeks, d(2023, 4, 12)},
        {stThreeWeeks, d(2023, 4, 5)},   {stFiveWeeks, d(2023, 4, 19)},
        {stSixWeeks, d(2023, 4, 26)},    {15, QDate()},
        {-1, QDate()},                   {255, QDate()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(text(GetNextScheduleDate(start, c.code)), text(c.next)) << "code " << c.code;
}

TEST(NextScheduleDate, MonthStepsKeepTheLastDayOfTheMonth)
{
    struct Case { QDate from; int code; QDate next; };
    // A month's last day lands on the target month's last day, and other days keep their number,
    // cut to the month's length. So 2023-04-30 goes to 05-31, while 2023-05-30 goes to 06-30 and
    // 2023-12-30 plus two months gives 2024-02-29.
    const Case cases[] = {
        {d(2023, 1, 31), stMonthly, d(2023, 2, 28)},
        {d(2023, 2, 28), stMonthly, d(2023, 3, 31)},   // last day stays last day
        {d(2023, 1, 30), stMonthly, d(2023, 2, 28)},
        {d(2024, 1, 31), stMonthly, d(2024, 2, 29)},   // leap year
        {d(2024, 2, 29), stMonthly, d(2024, 3, 31)},
        {d(2024, 1, 29), stMonthly, d(2024, 2, 29)},
        {d(2024, 2, 28), stMonthly, d(2024, 3, 28)},   // not the last day in a leap year
        {d(2023, 4, 30), stMonthly, d(2023, 5, 31)},
        {d(2023, 5, 30), stMonthly, d(2023, 6, 30)},
        {d(2023, 5, 31), stMonthly, d(2023, 6, 30)},
        {d(2023, 12, 31), stMonthly, d(2024, 1, 31)},  // into the next year
        {d(2023, 12, 15), stMonthly, d(2024, 1, 15)},
        {d(2023, 8, 31), stHalfYear, d(2024, 2, 29)},
        {d(2024, 2, 29), stHalfYear, d(2024, 8, 31)},
        {d(2022, 8, 31), stHalfYear, d(2023, 2, 28)},
        {d(2023, 2, 28), stHalfYear, d(2023, 8, 31)},
        {d(2023, 11, 15), stFourMonths, d(2024, 3, 15)},
        {d(2023, 10, 31), stFourMonths, d(2024, 2, 29)},
        {d(2023, 12, 31), stTwoMonths, d(2024, 2, 29)},
        {d(2023, 12, 30), stTwoMonths, d(2024, 2, 29)},
        {d(2023, 11, 30), stThreeMonths, d(2024, 2, 29)},
        {d(2023, 11, 29), stThreeMonths, d(2024, 2, 29)},
        {d(2023, 9, 30), stThreeMonths, d(2023, 12, 31)},
        {d(2023, 7, 31), stHalfYear, d(2024, 1, 31)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(text(GetNextScheduleDate(c.from, c.code)), text(c.next))
            << text(c.from) << " code " << c.code;
    }
}

TEST(NextScheduleDate, MonthlyChainFromEndOfJanuary)
{
    QDate date = d(2023, 1, 31);
    const QDate expected[] = {d(2023, 2, 28), d(2023, 3, 31), d(2023, 4, 30), d(2023, 5, 31)};
    for (const QDate &next : expected) {
        // Each step starts from the previous result: 02-28 is the last day of February 2023, so
        // the next date is 03-31, then 04-30.
        date = GetNextScheduleDate(date, stMonthly);
        EXPECT_EQ(text(date), text(next));
    }
}

TEST(NextScheduleDate, SemiMonthlyChains)
{
    struct Chain { QDate start; QList<QDate> steps; };
    const Chain chains[] = {
        {d(2023, 1, 1), {d(2023, 1, 16), d(2023, 2, 1), d(2023, 2, 15), d(2023, 3, 1)}},
        {d(2023, 1, 15), {d(2023, 1, 30), d(2023, 2, 14), d(2023, 2, 28), d(2023, 3, 14)}},
        {d(2024, 1, 16), {d(2024, 2, 1), d(2024, 2, 15), d(2024, 3, 1), d(2024, 3, 16)}},
        {d(2023, 4, 15), {d(2023, 4, 30), d(2023, 5, 15), d(2023, 5, 30), d(2023, 6, 14)}},
        {d(2023, 12, 31), {d(2024, 1, 15), d(2024, 1, 30), d(2024, 2, 14)}},
    };
    for (const Chain &chain : chains) {
        QDate date = chain.start;
        for (const QDate &next : chain.steps) {
            const QDate got = GetNextScheduleDate(date, stSemiMonthly);
            EXPECT_EQ(text(got), text(next)) << "from " << text(date);
            // The next step starts from the expected date, not from got, so one wrong step does
            // not spoil the rest of the chain.
            date = next;
        }
    }
}

TEST(NextScheduleDate, YearlyFromLeapDayStaysInFebruary)
{
    // The stated rule would jump to 31 December of the next year and lose ten months.
    EXPECT_EQ(text(GetNextScheduleDate(d(2024, 2, 29), stYearly)), text(d(2025, 2, 28)));
    EXPECT_EQ(text(GetNextScheduleDate(d(2025, 2, 28), stYearly)), text(d(2026, 2, 28)));
    // Unlike the month steps, a yearly step from 2023-02-28, the last day of that February, keeps
    // the 28th in the leap year 2024.
    EXPECT_EQ(text(GetNextScheduleDate(d(2023, 2, 28), stYearly)), text(d(2024, 2, 28)));
    EXPECT_EQ(text(GetNextScheduleDate(d(2023, 12, 31), stYearly)), text(d(2024, 12, 31)));
    EXPECT_EQ(text(GetNextScheduleDate(d(2023, 3, 1), stYearly)), text(d(2024, 3, 1)));
}

TEST(NextScheduleDate, InvalidStartGivesNone)
{
    // Every code from 0 to ScheduleTypeCount minus one gives no next date for an invalid start.
    for (int code = 0; code < ScheduleTypeCount; ++code)
        EXPECT_FALSE(GetNextScheduleDate(QDate(), code).isValid()) << code;
}

TEST(DueOccurrences, DailyBacklogUpToTodayAndEndDate)
{
    const QDate today = d(2024, 5, 20);
    // Ten days ago up to today: 11 occurrences.
    const QList<QDate> all = DueOccurrenceDates(today.addDays(-10), QDate(), today, stDaily);
    ASSERT_EQ(all.size(), 11);
    EXPECT_EQ(all.first(), today.addDays(-10));
    EXPECT_EQ(all.last(), today);
    // With an end date five days ago: 6 occurrences.
    EXPECT_EQ(DueOccurrenceDates(today.addDays(-10), today.addDays(-5), today, stDaily).size(), 6);
}

TEST(DueOccurrences, NothingForFutureRandomUnknownOrMissingDates)
{
    const QDate today = d(2024, 5, 20);
    EXPECT_TRUE(DueOccurrenceDates(today.addDays(1), QDate(), today, stDaily).isEmpty());
    EXPECT_TRUE(DueOccurrenceDates(today.addDays(-3), QDate(), today, stRandom).isEmpty());
    EXPECT_TRUE(DueOccurrenceDates(today.addDays(-3), QDate(), today, 42).isEmpty());
    // Without a next date the list is empty.
    EXPECT_TRUE(DueOccurrenceDates(QDate(), QDate(), today, stDaily).isEmpty());
    // Finished: the next date already lies after the end date.
    EXPECT_TRUE(DueOccurrenceDates(today.addDays(-3), today.addDays(-4), today, stDaily).isEmpty());
}

TEST(DueOccurrences, MonthlyBacklogAndCap)
{
    // 2024-01-31 steps to 02-29, 03-31 and 04-30; 05-31 falls after 05-30, so it is left out.
    const QList<QDate> monthly = DueOccurrenceDates(d(2024, 1, 31), QDate(), d(2024, 5, 30), stMonthly);
    const QList<QDate> expected = {d(2024, 1, 31), d(2024, 2, 29), d(2024, 3, 31), d(2024, 4, 30)};
    EXPECT_EQ(monthly, expected);
    // A daily item left for years is proposed at most 1000 times per run.
    const QList<QDate> capped = DueOccurrenceDates(d(2010, 1, 1), QDate(), d(2024, 1, 1), stDaily);
    ASSERT_EQ(capped.size(), MaxProposedOccurrences);
    // The cap keeps the oldest dates, so the last one is the start plus 999 days.
    EXPECT_EQ(capped.last(), d(2010, 1, 1).addDays(MaxProposedOccurrences - 1));
}

TEST(ScheduleDisplay, NextDateShownUnlessRandomOrFinished)
{
    const QDate next = d(2024, 5, 20);
    // The next date is shown while there is no end date or the end is on or after it; an end one
    // day earlier hides it.
    EXPECT_TRUE(ScheduleNextDateShown(stMonthly, next, QDate()));
    EXPECT_TRUE(ScheduleNextDateShown(stMonthly, next, next));
    EXPECT_FALSE(ScheduleNextDateShown(stMonthly, next, next.addDays(-1)));
    EXPECT_FALSE(ScheduleNextDateShown(stRandom, next, QDate()));
}

TEST(ScheduleDisplay, DueHeldCountsFromMidnightOfTheNextDate)
{
    const QDate next = d(2024, 5, 20);
    const QDateTime morning(next, QTime(8, 0));
    const QDateTime dayBefore(next.addDays(-1), QTime(23, 59));
    // The arguments are hold, next date, end date, code and the current moment. At 08:00 on the
    // next date the row counts, at 23:59 the day before it does not, and an end date equal to the
    // next date still counts.
    EXPECT_TRUE(IsDueHeldSchedule(true, next, QDate(), stMonthly, morning));
    EXPECT_FALSE(IsDueHeldSchedule(true, next, QDate(), stMonthly, dayBefore));
    EXPECT_FALSE(IsDueHeldSchedule(false, next, QDate(), stMonthly, morning));
    EXPECT_FALSE(IsDueHeldSchedule(true, next, QDate(), stRandom, morning));
    EXPECT_TRUE(IsDueHeldSchedule(true, next, next, stMonthly, morning));
    EXPECT_FALSE(IsDueHeldSchedule(true, next, next.addDays(-1), stMonthly, morning));
}
