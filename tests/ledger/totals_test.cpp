/*
 * Tests the data module's totals and the month tables behind its running total. Actual totals sum
 * a shown month's rows into inflow, outflow, net, the running balance, and per-day income, expense
 * and refund. Expected totals count the month's scheduled occurrences. The month tables are kept
 * by row triggers named tlw_totals3_*, checked or rebuilt by EnsureMonthTotalsCache, and compared
 * against literalBalanceBefore, a sum over the rows themselves. TMonthTotalsBulkInsert removes
 * those triggers during an import inside a transaction, and its finish() puts them back with the
 * tables brought up to date.
 */
#include "support/query_rows.h"
#include "ledger/dm_totals_cache.h"
#include "money_print.h"
#include "totals_test_ledger.h"

#include <QRandomGenerator>

namespace {

// Expected sums of one day, as decimal strings for M.
struct DayExpect
{
    int day;
    const char *income, *expense, *refund;
};

} // namespace

TEST(ActualTotals, MonthSumsAndDailyKinds)
{
    TotalsLedger l;
    const qint64 salary = l.category(QStringLiteral("Salary"), ctIncome);
    const qint64 food = l.category(QStringLiteral("Food"), ctExpense);
    // The 29 February row reaches only RunningTotal; the April row reaches nothing here.
    l.tx(QDate(2024, 2, 29), M("1000"), M("0"), salary);           // before the month
    l.tx(QDate(2024, 3, 1), M("2500.10"), M("0"), salary);
    l.tx(QDate(2024, 3, 1), M("0"), M("30"), salary);              // income category, outflow
    l.tx(QDate(2024, 3, 5), M("0"), M("12.34"), food);
    l.tx(QDate(2024, 3, 5), M("0"), M("0.66"), food);
    l.tx(QDate(2024, 3, 5), M("20"), M("0"), QVariant());          // no category: income
    l.tx(QDate(2024, 3, 31), M("3.5"), M("0"), food);              // refund of an expense category
    l.tx(QDate(2024, 3, 31), M("0"), M("7"), 999);                 // missing category: expense
    l.tx(QDate(2024, 4, 1), M("0"), M("400"), food);               // after the month

    // Any day of March selects the same month, so both shown dates must give the same sums.
    for (const QDate &shown : {QDate(2024, 3, 1), QDate(2024, 3, 17)}) {
        l.showMonth(shown, TMainViews::pgTransactions);
        // TotalIn = 2500.10 + 20 + 3.5 = 2523.60: an uncategorised inflow and an inflow into an
        // expense category both count.
        EXPECT_EQ(l.dm.TotalIn, M("2523.60"));
        // TotalOut = 30 + 12.34 + 0.66 + 7 = 50. NetIncome is therefore 2473.60, and RunningTotal
        // adds February's 1000.
        EXPECT_EQ(l.dm.TotalOut, M("50"));
        EXPECT_EQ(l.dm.NetIncome, M("2473.60"));
        EXPECT_EQ(l.dm.RunningTotal, M("3473.60"));
        // Day 1 shows only the 2500.10: the 30 outflow in an income category is in TotalOut but in
        // none of that day's columns. Day 5's expense is 12.34 + 0.66 = 13. On day 31 the 3.5 into
        // Food is a refund and the 7 in category 999 is an expense.
        const DayExpect days[] = {{1, "2500.10", "0", "0"}, {5, "20", "13", "0"}, {31, "0", "7", "3.5"}};
        ASSERT_EQ(l.dm.DailyTotals.Count(), 3);
        for (const DayExpect &d : days) {
            SCOPED_TRACE(d.day);
            EXPECT_EQ(l.dm.DailyTotals.GetTotalIncome(d.day), M(d.income));
            EXPECT_EQ(l.dm.DailyTotals.GetTotalExpense(d.day), M(d.expense));
            EXPECT_EQ(l.dm.DailyTotals.GetTotalRefund(d.day), M(d.refund));
        }
        // Day 2 has no item: GetTotal gives nullptr and the getters give zero.
        EXPECT_EQ(l.dm.DailyTotals.GetTotal(2), nullptr);
        EXPECT_EQ(l.dm.DailyTotals.GetTotalExpense(2), Money());
    }

    // A single day shows the sums of its whole month.
    l.dm.UpdateDays(QDate(2024, 3, 5));
    // After UpdateDays on one day, the refresh still sums the whole of March: three day items, the
    // same TotalIn.
    l.dm.RefreshActualTotals();
    EXPECT_EQ(l.dm.TotalIn, M("2523.60"));
    EXPECT_EQ(l.dm.DailyTotals.Count(), 3);
}

TEST(ActualTotals, EmptyMonthKeepsEarlierBalance)
{
    TotalsLedger l;
    const qint64 food = l.category(QStringLiteral("Food"), ctExpense);
    l.tx(QDate(2023, 12, 31), M("100.01"), M("0"), food);
    l.tx(QDate(2024, 1, 15), M("0"), M("40"), food);
    l.tx(QDate(2024, 3, 1), M("0"), M("1"), food);
    l.dm.UpdateMonth(QDate(2024, 2, 10));
    l.dm.TotalIn = M("5"); // stale values are reset
    l.dm.RefreshActualTotals();
    EXPECT_EQ(l.dm.TotalIn, Money());
    EXPECT_EQ(l.dm.TotalOut, Money());
    EXPECT_EQ(l.dm.NetIncome, Money());
    EXPECT_EQ(l.dm.DailyTotals.Count(), 0);
    // 100.01 − 40 = 60.01: only rows before February; the March row is left out.
    EXPECT_EQ(l.dm.RunningTotal, M("60.01"));
}

TEST(ActualTotals, SumsStayExact)
{
    TotalsLedger l;
    const qint64 food = l.category(QStringLiteral("Food"), ctExpense);
    // One database transaction around the thousand inserts; totals are read after the commit.
    TDbTransaction batch(l.db());
    for (int i = 0; i < 1000; ++i)
        l.tx(QDate(2024, 5, 1 + i % 31), M("0"), M("0.1"), food);
    l.tx(QDate(2024, 5, 2), M("0.2"), M("0"), food);
    batch.commit();
    l.showMonth(QDate(2024, 5, 1), TMainViews::pgTransactions);
    // A thousand times 0.1 must be exactly 100; NetIncome is 0.2 − 100 = −99.8.
    EXPECT_EQ(l.dm.TotalOut, M("100"));
    EXPECT_EQ(l.dm.NetIncome, M("-99.8"));
    // 33 rows × 0.1 = 3.3 on day 1.
    EXPECT_EQ(l.dm.DailyTotals.GetTotalExpense(1), M("3.3"));
}

TEST(ActualTotals, ClosedConnectionChangesNothing)
{
    TSilentUi ui;
    // No connection is passed; the calls below must leave their results untouched.
    TdmTotals dm(nullptr, &ui);
    dm.TotalIn = M("1");
    dm.DailyTotals.Add(3);
    dm.RefreshActualTotals();
    // The refresh keeps the stale TotalIn and the one day item.
    EXPECT_EQ(dm.TotalIn, M("1"));
    EXPECT_EQ(dm.DailyTotals.Count(), 1);
    Money in = M("2"), out = M("3");
    // Returns true yet leaves the in and out arguments as they were passed.
    EXPECT_TRUE(dm.GetExpectedTotals(in, out, QDate(2024, 1, 1)));
    EXPECT_EQ(in, M("2"));
    EXPECT_EQ(out, M("3"));
    EXPECT_EQ(dm.GetInitialRunningTotal(QDate(2024, 1, 1)), Money());
}

TEST(DailyTotals, ItemsByDay)
{
    TDailyTotals t;
    // Add returns the new item for the caller to fill.
    t.Add(4).FIncome = M("2");
    t.Add(4).FIncome = M("9"); // a second item of the same day is never found
    EXPECT_EQ(t.GetTotalIncome(4), M("2"));
    EXPECT_EQ(t.Count(), 2);
    EXPECT_EQ(t.GetTotalRefund(5), Money());
}

// Month steps and their counts in the expected totals of March 2024 (31 days).
struct ExpectedCase
{
    const char *what;
    QDate next;
    QDate end;
    int stype;
    bool hold;
    int count; // occurrences counted in March 2024
};

TEST(ExpectedTotals, OccurrencesOfTheMonth)
{
    // With 20 March shown: weekly from the 3rd gives 3, 10, 17, 24, 31, that is 5. An end on the
    // 10th still counts the 10th. Daily from the 30th gives 2. A yearly date of 31 March 2023
    // falls once, on 31 March 2024.
    const ExpectedCase cases[] = {
        {"monthly, next date last month", QDate(2024, 2, 10), {}, stMonthly, false, 1},
        {"weekly from the 3rd", QDate(2024, 3, 3), {}, stWeekly, false, 5},
        {"weekly until the 15th", QDate(2024, 3, 3), QDate(2024, 3, 15), stWeekly, false, 2},
        {"weekly ending on an occurrence", QDate(2024, 3, 3), QDate(2024, 3, 10), stWeekly, false, 2},
        {"on hold counts too", QDate(2024, 3, 3), {}, stWeekly, true, 5},
        {"random never", QDate(2024, 3, 3), {}, stRandom, false, 0},
        {"next month", QDate(2024, 4, 1), {}, stDaily, false, 0},
        {"ended before the month", QDate(2024, 1, 5), QDate(2024, 2, 20), stWeekly, false, 0},
        {"daily from the 30th", QDate(2024, 3, 30), {}, stDaily, false, 2},
        {"yearly from last year", QDate(2023, 3, 31), {}, stYearly, false, 1},
    };
    for (const ExpectedCase &c : cases) {
        SCOPED_TRACE(c.what);
        TotalsLedger l;
        // One outflow-only and one inflow-only schedule per case, so both sides scale with the
        // count: five occurrences give out 62.5 and in 500.05.
        l.schedule(c.next, c.end.isValid() ? QVariant(c.end) : QVariant(), c.stype, M("0"), M("12.5"), c.hold);
        l.schedule(c.next, c.end.isValid() ? QVariant(c.end) : QVariant(), c.stype, M("100.01"), M("0"), c.hold);
        Money in, out;
        EXPECT_TRUE(l.dm.GetExpectedTotals(in, out, QDate(2024, 3, 20)));
        EXPECT_EQ(out, M("12.5") * c.count);
        EXPECT_EQ(in, M("100.01") * c.count);
    }
}

TEST(ExpectedTotals, WithoutNextDateCountsNothing)
{
    TotalsLedger l;
    // The schedule without a next date adds nothing. Only the 1 from 9 March reaches ExpectedOut,
    // replacing the stale 999.
    l.schedule(QVariant(), QVariant(), stMonthly, M("0"), M("10"));
    l.schedule(QDate(2024, 3, 9), QVariant(), stMonthly, M("0"), M("1"));
    l.dm.UpdateMonth(QDate(2024, 3, 1));
    l.dm.ExpectedOut = M("999");
    l.dm.RefreshExpectedTotals();
    EXPECT_EQ(l.dm.ExpectedOut, M("1"));
    EXPECT_EQ(l.dm.ExpectedIn, Money());
}

TEST(InitialRunningTotal, EqualsTheSumOfEarlierRows)
{
    TotalsLedger l;
    EXPECT_EQ(l.dm.GetInitialRunningTotal(QDate(2020, 1, 1)), Money());
    // A fixed seed makes the 400 random rows the same on every run.
    QRandomGenerator rng(7);
    const QDate base(2022, 11, 1);
    TDbTransaction batch(l.db());
    for (int i = 0; i < 400; ++i) {
        // Dates fall within 400 days of the base. Amounts are raw Money units, each row all inflow
        // or all outflow.
        const QDate d = base.addDays(int(rng.bounded(400)));
        const Money a = Money::fromRaw(qint64(rng.bounded(10000000)));
        if (rng.bounded(2))
            l.tx(d, a, Money(), 1);
        else
            l.tx(d, Money(), a, 1);
    }
    batch.commit();
    // No row is dated before the base, and rows on the date itself are excluded, so the balance is
    // zero.
    EXPECT_EQ(l.dm.GetInitialRunningTotal(base), Money()); // before the first transaction
    for (int i = 0; i < 60; ++i) {
        // Weekly probes from three days before the base to 410 days after it, so dates before,
        // inside and after the rows' range are all checked.
        const QDate d = base.addDays(i * 7 - 3);
        ASSERT_EQ(l.dm.GetInitialRunningTotal(d), l.literalBalanceBefore(d)) << d.toString(Qt::ISODate).toStdString();
    }
}

// The month table behind the running total follows every kind of write.
TEST(RunningTotalCache, FollowsInsertsUpdatesDeletesAndRebuilds)
{
    TotalsLedger l;
    QList<qint64> ids;
    // Fifty rows five days apart, 1 January to 2 September 2024, each netting 10.25 − 3 = 7.25.
    for (int i = 0; i < 50; ++i)
        ids << l.tx(QDate(2024, 1, 1).addDays(i * 5), M("10.25"), M("3"), 1);
    auto check = [&](const char *step) {
        SCOPED_TRACE(step);
        // The 1st and 14th of January to October, so month boundaries and mid-month dates are both
        // compared.
        for (int m = 0; m < 10; ++m)
            for (int day : {1, 14}) {
                const QDate d(2024, 1 + m, day);
                ASSERT_EQ(BalanceBefore(l.db(), d), l.literalBalanceBefore(d));
            }
    };
    check("first build");
    // Moves a row to September and raises its outflow. The next lines null an amount, null a date,
    // add a time of day and delete two rows.
    l.db().execute(QStringLiteral("UPDATE transactions SET tdate='2024-09-09', outflow=outflow+1 WHERE tid=?"), {{{}, ids[2]}});
    l.db().execute(QStringLiteral("UPDATE transactions SET inflow=NULL WHERE tid=?"), {{{}, ids[3]}});
    l.db().execute(QStringLiteral("UPDATE transactions SET tdate=NULL WHERE tid=?"), {{{}, ids[4]}});
    l.db().execute(QStringLiteral("UPDATE transactions SET tdate='2024-03-07 12:30:00' WHERE tid=?"), {{{}, ids[5]}});
    l.db().execute(QStringLiteral("DELETE FROM transactions WHERE tid IN (?,?)"), {{{}, ids[6]}, {{}, ids[30]}});
    check("after writes");
    // The category sums of the month table follow the same writes, a change of category too.
    l.db().execute(QStringLiteral("UPDATE transactions SET catid=NULL WHERE tid=?"), {{{}, ids[8]}});
    l.db().execute(QStringLiteral("UPDATE transactions SET catid=7, inflow=0 WHERE tid=?"), {{{}, ids[9]}});
    for (const QDate &month : {QDate(2024, 2, 1), QDate(2024, 9, 1)}) {
        l.showMonth(month);
        TSummaryQuery &q = l.dm.quCategories();
        // The summary must come from the month table here. The same query reopened with the
        // alternate off is the reference.
        ASSERT_TRUE(q.usesAlternate());
        QList<QVariantList> fromTable, fromRows;
        for (int r = 0; r < q.recordCount(); ++r)
            fromTable << QVariantList{q.table().value(r, QStringLiteral("catid")), q.table().value(r, QStringLiteral("tcount")),
                                      q.table().value(r, QStringLiteral("inflow")), q.table().value(r, QStringLiteral("outflowYTD"))};
        q.setUseAlternate(false);
        q.Open(l.db());
        for (int r = 0; r < q.recordCount(); ++r)
            fromRows << QVariantList{q.table().value(r, QStringLiteral("catid")), q.table().value(r, QStringLiteral("tcount")),
                                     q.table().value(r, QStringLiteral("inflow")), q.table().value(r, QStringLiteral("outflowYTD"))};
        EXPECT_EQ(fromTable, fromRows);
        EXPECT_GE(fromRows.size(), 2);
    }
    // The schema check rebuilds tables without the triggers; the next read notices.
    l.db().execute(QStringLiteral("DROP TRIGGER tlw_totals3_ai"));
    // This insert runs with one trigger gone. EnsureMonthTotalsCache then reports a rebuild, a
    // second call finds nothing to do, and the check shows the rebuilt table includes the row.
    l.tx(QDate(2024, 2, 2), M("1000"), M("0"), 1);
    EXPECT_TRUE(EnsureMonthTotalsCache(l.db()));
    EXPECT_FALSE(EnsureMonthTotalsCache(l.db()));
    check("after rebuild");
    // The covering index comes back on its own, without a rebuild of the month table.
    l.db().execute(QStringLiteral("DROP INDEX tlw_totals_cover"));
    // Returns false, so no rebuild, yet the index exists again afterwards.
    EXPECT_FALSE(EnsureMonthTotalsCache(l.db()));
    EXPECT_EQ(l.db().scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name='tlw_totals_cover'")).toLongLong(), 1);
    // A range deletion through the data module must keep the month table in step too.
    l.dm.DeleleTransactionsInDateRange(QDate(2024, 2, 1), QDate(2024, 4, 30));
    check("after range deletion");
}

// A compacted or password-changed copy carries the month tables and triggers
// along with the rows; the copy's sums must not count the rows twice.
TEST(RunningTotalCache, ExactInAnExportedCopy)
{
    TotalsLedger l;
    {
        TDbTransaction batch(l.db());
        // 120 rows three days apart from 1 November 2023, categories 0 to 4 in turn.
        for (int i = 0; i < 120; ++i)
            l.tx(QDate(2023, 11, 1).addDays(i * 3), M("4.75"), M("1.5"), i % 5);
        batch.commit();
    }
    const QDate probe(2024, 2, 1);
    const Money expected = l.literalBalanceBefore(probe);
    ASSERT_EQ(BalanceBefore(l.db(), probe), expected);
    const QString copy = QDir(freshTestDir(QStringLiteral("copy"))).filePath(QStringLiteral("copy.tlwf"));
    l.db().exportTo(copy, QStringLiteral("pw"));
    TDbConnection db;
    ASSERT_EQ(db.open(copy, QStringLiteral("pw")), TOpenResult::Opened);
    // false means the copy needed no rebuild: its month tables and triggers came with it.
    EXPECT_FALSE(EnsureMonthTotalsCache(db)); // came along
    EXPECT_EQ(BalanceBefore(db, probe), expected);
    // tcount over every month and category equals the 120 rows, not twice that.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT sum(tcount) FROM tlw_month_cat")).toLongLong(), 120);
    // And its triggers work there.
    db.execute(QStringLiteral("DELETE FROM transactions WHERE tdate < '2024-01-01'"));
    // After the 2023 rows are deleted in the copy, tcount still matches the row count, so the
    // triggers fire there.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT sum(tcount) FROM tlw_month_cat")).toLongLong(),
              db.scalar(QStringLiteral("SELECT count(*) FROM transactions")).toLongLong());
}

namespace {

// Rows of every kind the month keys tell apart.
struct BulkRow
{
    const char *what;
    QVariant tdate, inflow, outflow, catid;
};

// A file set up by EnsureMonthTotalsCache has three of these triggers.
int monthTriggers(TDbConnection &db)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='trigger' AND name LIKE 'tlw_totals3_%'"))
        .toInt();
}

// Binds the values as given, text and nulls included, with typeid 1. The row triggers fire when
// they exist.
void insertRaw(TDbConnection &db, const BulkRow &r)
{
    db.execute(QStringLiteral("INSERT INTO transactions(tdate,inflow,outflow,catid,typeid) VALUES(?,?,?,?,1)"),
               {{{}, r.tdate}, {{}, r.inflow}, {{}, r.outflow}, {{}, r.catid}});
}

} // namespace

// An import updates the month tables once at its end: the tables must come out
// exactly as the row triggers leave them, and a rollback must leave them as they were.
TEST(MonthTablesBulkInsert, EqualsTheRowTriggersAndRollsBack)
{
    const BulkRow rows[] = {
        {"month with a totals row", QStringLiteral("2024-02-10"), 500, 0, 1},
        {"same month and category", QStringLiteral("2024-02-11"), 0, 120, 1},
        {"month without any row yet", QStringLiteral("2025-07-01"), 0, 999, 2},
        {"second row of that new month", QStringLiteral("2025-07-31"), 1, 0, 3},
        {"no category", QStringLiteral("2024-02-12"), 0, 5, QVariant()},
        {"no inflow", QStringLiteral("2024-03-01"), QVariant(), 7, 2},
        {"no outflow", QStringLiteral("2024-03-02"), 8, QVariant(), 2},
        {"date with a time", QStringLiteral("2024-03-05 12:30:00"), 3, 0, 1},
        {"date not in ISO form", QStringLiteral("05/03/2024"), 0, 11, 1},
        {"no date", QVariant(), 40, 0, 1},
        {"category as text", QStringLiteral("2024-02-13"), 0, 2, QStringLiteral("x")},
    };
    TotalsLedger byRow, bulk;
    for (TotalsLedger *l : {&byRow, &bulk}) {
        for (int i = 0; i < 30; ++i)
            l->tx(QDate(2024, 1, 1).addDays(i * 3), M("10.25"), M("3"), 1 + i % 3);
        // Builds the month tables and triggers over the 30 rows, as in a file already in use.
        EnsureMonthTotalsCache(l->db()); // a used file
        ASSERT_EQ(monthTriggers(l->db()), 3);
    }
    // Snapshot before the import, to show the import changed the tables.
    const QList<QVariantList> before = MonthTableRows(bulk.db());

    {
        TDbTransaction tr(byRow.db());
        for (const BulkRow &r : rows)
            insertRaw(byRow.db(), r);
        tr.commit();
    }
    {
        TDbTransaction tr(bulk.db());
        TMonthTotalsBulkInsert sums(bulk.db());
        // While the inserter lives inside the transaction, no month triggers are present.
        EXPECT_EQ(monthTriggers(bulk.db()), 0);
        for (const BulkRow &r : rows)
            insertRaw(bulk.db(), r);
        // finish puts the triggers back and updates the tables, so EnsureMonthTotalsCache finds
        // nothing to rebuild.
        sums.finish();
        tr.commit();
    }
    EXPECT_EQ(monthTriggers(bulk.db()), 3);
    EXPECT_FALSE(EnsureMonthTotalsCache(bulk.db()));
    EXPECT_EQ(MonthTableRows(bulk.db()), MonthTableRows(byRow.db()));
    EXPECT_NE(MonthTableRows(bulk.db()), before);
    // Dates inside and after the inserted months, including July 2025, which had no row before.
    for (const QDate &d : {QDate(2024, 2, 12), QDate(2024, 3, 3), QDate(2025, 7, 15), QDate(2025, 8, 1)})
        EXPECT_EQ(BalanceBefore(bulk.db(), d), bulk.literalBalanceBefore(d)) << d.toString(Qt::ISODate).toStdString();

    // The triggers are back: a later single insert counts again.
    insertRaw(bulk.db(), rows[0]);
    insertRaw(byRow.db(), rows[0]);
    EXPECT_EQ(MonthTableRows(bulk.db()), MonthTableRows(byRow.db()));

    // A rollback takes the rows, the sums and the missing triggers back together.
    const QList<QVariantList> committed = MonthTableRows(bulk.db());
    {
        TDbTransaction tr(bulk.db());
        TMonthTotalsBulkInsert sums(bulk.db());
        for (const BulkRow &r : rows)
            insertRaw(bulk.db(), r);
        sums.finish();
    }
    EXPECT_EQ(monthTriggers(bulk.db()), 3);
    EXPECT_EQ(MonthTableRows(bulk.db()), committed);

    // Outside a transaction, or in a file without the month tables, it leaves the triggers alone.
    TMonthTotalsBulkInsert outside(bulk.db());
    EXPECT_EQ(monthTriggers(bulk.db()), 3);
    outside.finish();
}

namespace {
struct ToldRow
{
    QDate day;
    qint64 inflow, outflow, catid;
};
// Same insert as insertRaw, but with typed values and a QDate for the date.
void insertTold(TDbConnection &db, const ToldRow &r)
{
    db.execute(QStringLiteral("INSERT INTO transactions(tdate,inflow,outflow,catid,typeid) VALUES(?,?,?,?,1)"),
               {{{}, r.day}, {{}, r.inflow}, {{}, r.outflow}, {{}, r.catid}});
}
} // namespace

// A writer that tells its rows gets them summed without reading them back; when
// the told rows cannot be the whole story the rows are read back, and either way
// the tables come out as the row triggers leave them.
TEST(MonthTablesBulkInsert, ToldRowsEqualTheRowTriggers)
{
    // 2^62: an inflow of 2^62 against an outflow of −2^62 makes inflow − outflow = 2^63, one past
    // qint64's maximum.
    constexpr qint64 kHuge = qint64(1) << 62;
    // Rows in three months of 2024 and two of 2025, including a category 0 row and an all-zero
    // row.
    const ToldRow regular[] = {
        {QDate(2024, 2, 10), 500, 0, 1},   {QDate(2024, 2, 11), 0, 120, 1}, {QDate(2024, 2, 12), 0, 5, 0},
        {QDate(2025, 7, 1), 0, 999, 2},    {QDate(2025, 7, 31), 1, 0, 3},   {QDate(2024, 1, 31), 0, 0, 2},
        {QDate(2024, 3, 1), 7, 3, 2},
    };
    struct Case
    {
        const char *what;
        bool tellExtra;
        ToldRow extra;
    };
    // Except for the first case, each gives the inserter something its told rows may not cover: an
    // untold row, a year before 1000, or a net beyond 64 bits. Every case must still equal the
    // triggers' result.
    const Case cases[] = {
        {"every row told", true, {QDate(2024, 2, 13), 0, 2, 1}},
        {"a row not told", false, {QDate(2024, 2, 13), 0, 2, 1}},
        {"a year before 1000", true, {QDate(999, 12, 31), 4, 0, 1}},
        {"a difference beyond 64 bits", true, {QDate(2024, 2, 14), kHuge, -kHuge, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TotalsLedger byRow, bulk;
        for (TotalsLedger *l : {&byRow, &bulk}) {
            for (int i = 0; i < 30; ++i)
                l->tx(QDate(2024, 1, 1).addDays(i * 3), M("10.25"), M("3"), 1 + i % 3);
            EnsureMonthTotalsCache(l->db());
        }
        {
            TDbTransaction tr(byRow.db());
            for (const ToldRow &r : regular)
                insertTold(byRow.db(), r);
            insertTold(byRow.db(), c.extra);
            tr.commit();
        }
        {
            TDbTransaction tr(bulk.db());
            TMonthTotalsBulkInsert sums(bulk.db());
            for (const ToldRow &r : regular) {
                insertTold(bulk.db(), r);
                // Each row is told with the same values that were inserted.
                sums.inserted(r.day, r.catid, r.inflow, r.outflow);
            }
            insertTold(bulk.db(), c.extra);
            if (c.tellExtra)
                sums.inserted(c.extra.day, c.extra.catid, c.extra.inflow, c.extra.outflow);
            sums.finish();
            tr.commit();
        }
        EXPECT_EQ(monthTriggers(bulk.db()), 3);
        EXPECT_EQ(MonthTableRows(bulk.db()), MonthTableRows(byRow.db()));
    }

    // The told sums are what is added: here a told amount that is not the row's.
    TotalsLedger told;
    told.tx(QDate(2024, 1, 5), M("1"), M("0"), 1);
    EnsureMonthTotalsCache(told.db());
    {
        TDbTransaction tr(told.db());
        TMonthTotalsBulkInsert sums(told.db());
        insertTold(told.db(), {QDate(2024, 1, 6), 5, 0, 1});
        sums.inserted(QDate(2024, 1, 6), 1, 7, 0);
        sums.finish();
        tr.commit();
    }
    // January's net is the earlier 1 in raw units plus the told 7, not 5: the told sum is added
    // without reading the row.
    EXPECT_EQ(told.db().scalar(QStringLiteral("SELECT net FROM tlw_month_totals WHERE ym='2024-01'")).toLongLong(),
              M("1").raw() + 7);
}
