/*
 * Deletes transactions in a date range through the totals data module and checks what is removed.
 * Every transaction dated from the first day through the last goes, whatever the times, while the
 * schedule row and the categories stay. The deletion sets Dirty, and the refreshed running total
 * drops with the removed rows. A module with no connection counts nothing and stays clean.
 */
#include "money_print.h"
#include "totals_test_ledger.h"

namespace {

// Returns the dates of the transactions that remain, in date then id order, so a day may appear
// twice.
QList<QDate> remainingDates(TotalsLedger &l)
{
    QList<QDate> dates;
    TDbQuery q = l.db().query(QStringLiteral("SELECT tdate FROM transactions ORDER BY tdate, tid"));
    while (q.next())
        dates << QDate::fromString(q.text(0), Qt::ISODate);
    return dates;
}

} // namespace

TEST(RangeDeletion, CoversExactlyTheDaysAsked)
{
    struct Case
    {
        const char *what;
        QDateTime from, to;
        int count;
        QList<QDate> left;
    };
    const QDate d1(2024, 2, 28), d2(2024, 2, 29), d3(2024, 3, 1);
    const QList<QDate> all{d1, d2, d2, d3};
    // There are four rows, two of them on 29 February. The first case's start time is later than
    // its end time on the same day, yet it still removes both rows of that day. The last range
    // lies wholly in 2023.
    const Case cases[] = {
        {"one day, times ignored", QDateTime(d2, QTime(23, 59)), QDateTime(d2, QTime(0, 1)), 2, {d1, d3}},
        {"whole range", QDateTime(d1, QTime(12, 0)), QDateTime(d3, QTime(6, 0)), 4, {}},
        {"first day only", QDateTime(d1, {}), QDateTime(d1, {}), 1, {d2, d2, d3}},
        {"last day of a range", QDateTime(d3, QTime(0, 0)), QDateTime(QDate(2024, 3, 31), QTime(0, 0)), 1, {d1, d2, d2}},
        {"empty range", QDateTime(QDate(2023, 1, 1), {}), QDateTime(QDate(2023, 12, 31), {}), 0, all},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TotalsLedger l;
        for (const QDate &d : all)
            l.tx(d, M("0"), M("1"), 0);
        l.schedule(d2, QVariant(), stMonthly, M("0"), M("5"));
        const qint64 cat = l.category(QStringLiteral("Food"), ctExpense);
        EXPECT_EQ(l.dm.GetTransactionCount(c.from, c.to), c.count);
        // Cleared so the check below sees only what the deletion set.
        l.dm.Dirty = false;
        l.dm.DeleleTransactionsInDateRange(c.from, c.to);
        EXPECT_EQ(remainingDates(l), c.left);
        EXPECT_EQ(l.dm.GetTransactionCount(c.from, c.to), 0);
        EXPECT_TRUE(l.dm.Dirty);
        // Recurring transactions and categories stay.
        EXPECT_EQ(l.db().scalar(QStringLiteral("SELECT count(*) FROM schedule")).toLongLong(), 1);
        EXPECT_EQ(l.db().scalar(QStringLiteral("SELECT count(*) FROM categories WHERE catid=?"), {{{}, cat}}).toLongLong(), 1);
    }
}

TEST(RangeDeletion, RunningTotalFollowsAndClosedDoesNothing)
{
    TotalsLedger l;
    TDbTransaction batch(l.db());
    for (int i = 0; i < 90; ++i)
        l.tx(QDate(2024, 1, 1).addDays(i), M("2"), M("0.5"), 0);
    batch.commit();
    l.dm.UpdateMonth(QDate(2024, 3, 1));
    l.dm.RefreshActualTotals();
    // Each day nets 1.5 between its two amounts, so 90 days give 135.
    EXPECT_EQ(l.dm.RunningTotal, M("1.5") * 90);
    // 10 through 19 February is ten whole days, which leaves 80 rows.
    l.dm.DeleleTransactionsInDateRange(QDate(2024, 2, 10), QDate(2024, 2, 19));
    l.dm.RefreshActualTotals();
    EXPECT_EQ(l.dm.RunningTotal, M("1.5") * 80);

    TSilentUi ui;
    // Built without a database, so there is nothing to count or delete.
    TdmTotals closed(nullptr, &ui);
    EXPECT_EQ(closed.GetTransactionCount(QDate(2024, 1, 1), QDate(2024, 12, 31)), 0);
    closed.DeleleTransactionsInDateRange(QDate(2024, 1, 1), QDate(2024, 12, 31));
    EXPECT_FALSE(closed.Dirty);
}
