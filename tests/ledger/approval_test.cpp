/*
 * Exercises TApproval on a schedule fixture. Propose collects the due occurrences without writing
 * anything, and SortByScheduleName orders them. Approve then enters only the checked occurrences
 * and moves each schedule's stored next date past what it entered. The second test shows that one
 * refused insert leaves the whole approval unentered, with no ids and no moved dates.
 */
#include "ledger/approval.h"
#include "ledger/schedule_test_ledger.h"

namespace {

TEST_F(ScheduleDb, ApprovalListsSortsAndEntersTheCheckedOccurrences)
{
    const qint32 monthly = addSchedule(QDate(2024, 1, 15), stMonthly, {}, false, money("700"), QStringLiteral("flat"));
    const qint32 daily = addSchedule(QDate(2024, 3, 14), stDaily, {}, false, money("2"), QStringLiteral("milk"));
    addSchedule(QDate(2024, 3, 1), stDaily, {}, true, money("3"), QStringLiteral("held"));
    TApproval approval(dm);
    // The monthly schedule gives three occurrences: January 15, February 15 and March 15. The
    // daily schedule gives two: March 14 and March 15. The held schedule gives none, so the count
    // is five.
    ASSERT_EQ(approval.Propose(), 5);
    // The expected order shows the sort is by schedule name first and by date within each name.
    approval.SortByScheduleName();
    QStringList order;
    for (const TApprovalEntry &e : approval.Entries()) {
        EXPECT_TRUE(e.Checked);
        order << approval.ScheduleName(e) + QLatin1Char(' ') + e.Record.FDate.toString(Qt::ISODate);
    }
    EXPECT_EQ(order, (QStringList{QStringLiteral("Daily 2024-03-14"), QStringLiteral("Daily 2024-03-15"),
                                  QStringLiteral("Monthly 2024-01-15"), QStringLiteral("Monthly 2024-02-15"),
                                  QStringLiteral("Monthly 2024-03-15")}));
    EXPECT_EQ(transactionCount(), 0) << "proposing enters nothing";

    // Only the newest monthly one and the first daily one.
    approval.SetAllChecked(false);
    // After sorting, index 0 is the daily March 14 occurrence and index 4 is the monthly March 15
    // one.
    approval.Entries()[0].Checked = true;
    approval.Entries()[4].Checked = true;
    const TApprovalResult result = approval.Approve();
    EXPECT_EQ(result.Entered, 2);
    EXPECT_EQ(result.Failed, 0);
    // LastId is the id of the last entered entry in list order, here index 4. Entries left
    // unchecked keep FId 0.
    EXPECT_EQ(result.LastId, approval.Entries()[4].Record.FId);
    EXPECT_GT(result.LastId, 0);
    EXPECT_EQ(approval.Entries()[1].Record.FId, 0);
    EXPECT_EQ(transactionCount(), 2);
    // Entering March 15 moves the monthly schedule to April 15, even though January and February
    // were skipped. The daily schedule moves only past March 14.
    EXPECT_EQ(storedNext(monthly), QDate(2024, 4, 15));
    EXPECT_EQ(storedNext(daily), QDate(2024, 3, 15));

    approval.SetAllChecked(false);
    // Approving with nothing checked enters nothing and reports LastId 0.
    EXPECT_EQ(approval.Approve().LastId, 0);
    approval.Entries().clear();
    EXPECT_EQ(approval.Propose(42), 0);
}

TEST_F(ScheduleDb, AFailingOccurrenceEntersNoneAndSaysWhy)
{
    const qint32 good = addSchedule(QDate(2024, 3, 15), stMonthly, {}, false, money("1"), QStringLiteral("good"));
    const qint32 bad = addSchedule(QDate(2024, 3, 15), stYearly, {}, false, money("1"), QStringLiteral("boom"));
    // The trigger aborts any insert whose notes are "boom", so only the yearly schedule's
    // occurrence is refused.
    dm.Connection().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON transactions "
                                           "WHEN NEW.notes='boom' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    TApproval approval(dm);
    ASSERT_EQ(approval.Propose(), 2);
    approval.SortByScheduleName(); // "Monthly" before "Yearly": the failing one comes last
    ASSERT_EQ(approval.Entries()[1].Record.FAutoId, bad);
    const TApprovalResult result = approval.Approve();
    // One approval is one change: the good occurrence is not entered alone.
    EXPECT_EQ(result.Entered, 0);
    // Failed counts both occurrences, the good one included, because neither is kept.
    EXPECT_EQ(result.Failed, 2);
    EXPECT_TRUE(result.Error.contains(QLatin1String("refused"))) << result.Error.toStdString();
    EXPECT_EQ(result.LastId, 0);
    EXPECT_EQ(approval.Entries()[0].Record.FId, 0);
    EXPECT_EQ(approval.Entries()[1].Record.FId, 0);
    EXPECT_EQ(transactionCount(), 0);
    EXPECT_EQ(storedNext(good), QDate(2024, 3, 15));
    EXPECT_EQ(storedNext(bad), QDate(2024, 3, 15));
}

} // namespace
