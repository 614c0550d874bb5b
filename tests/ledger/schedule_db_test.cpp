// Recurring transactions on a real budget file: storage, the proposal of due
// occurrences, the entering of approved ones and the count of due held ones.
#include "schedule_test_ledger.h"

TEST_F(ScheduleDb, StoresAndReadsBackARecurringTransaction)
{
    TSchedule s;
    s.FDate = QDate(2024, 4, 1);
    s.FEndDate = QDate(2024, 12, 31);
    s.FScheduleType = stMonthly;
    s.FHold = true;
    s.FTransactionType = ttIncome;
    s.FAmountIn = money("1234.5678");
    s.FCategory = salaryId;
    s.FNotes = QString(250, QLatin1Char('n'));
    // AddScheduleToDB returns the new atid, writes it into s.FId and sets Dirty.
    const qint32 atid = dm.AddScheduleToDB(s);
    EXPECT_GT(atid, 0);
    EXPECT_EQ(s.FId, atid);
    EXPECT_TRUE(dm.Dirty);

    auto rows = dm.GetTable(QStringLiteral("schedule"));
    ASSERT_EQ(rows->recordCount(), 1);
    TSchedule back;
    ASSERT_TRUE(dm.FillSchedule(back, *rows));
    EXPECT_EQ(back.FId, atid);
    EXPECT_EQ(back.FDate, QDate(2024, 4, 1));
    EXPECT_EQ(back.FEndDate, QDate(2024, 12, 31));
    EXPECT_EQ(back.FScheduleType, stMonthly);
    EXPECT_TRUE(back.FHold);
    EXPECT_EQ(back.FTransactionType, ttIncome);
    EXPECT_EQ(back.FAmountIn, money("1234.5678"));
    EXPECT_EQ(back.FAmountOut, Money());
    EXPECT_EQ(back.FCategory, salaryId);
    // The notes written were 250 characters long; the read-back length is checked against
    // MaxNotesLength.
    EXPECT_EQ(back.FNotes.size(), MaxNotesLength);
    // Stored as exact raw amounts and whole ISO dates.
    EXPECT_EQ(dm.GetOne(QStringLiteral("SELECT inflow FROM schedule")).toLongLong(), 12345678);
    EXPECT_EQ(dm.GetOne(QStringLiteral("SELECT tnext FROM schedule")).toString(), QStringLiteral("2024-04-01"));

    // No end date is stored as null and reads back as none.
    back.FEndDate = QDate();
    back.FHold = false;
    back.FAmountIn = money("99.99");
    dm.Dirty = false;
    // UpdateScheduleInDB finds the row by back.FId and sets Dirty only when it writes.
    dm.UpdateScheduleInDB(back);
    EXPECT_TRUE(dm.Dirty);
    EXPECT_TRUE(dm.GetOne(QStringLiteral("SELECT tend FROM schedule")).isNull());
    const QList<TSchedule> list = dm.GetScheduleList();
    ASSERT_EQ(list.size(), 1);
    EXPECT_FALSE(list[0].FEndDate.isValid());
    EXPECT_FALSE(list[0].FHold);
    EXPECT_EQ(list[0].FAmountIn, money("99.99"));

    // A missing row is skipped and changes nothing.
    TSchedule missing = back;
    // No row has this id, since the table holds only one row.
    missing.FId = atid + 100;
    dm.Dirty = false;
    dm.UpdateScheduleInDB(missing);
    EXPECT_FALSE(dm.Dirty);
    EXPECT_EQ(dm.GetOne(QStringLiteral("SELECT count(*) FROM schedule")).toLongLong(), 1);
}

TEST_F(ScheduleDb, DeletingKeepsTheTransactionsItProduced)
{
    const qint32 atid = addSchedule(QDate(2024, 3, 1), stMonthly);
    // With today at 2024-03-15, a monthly row from 2024-03-01 has one due occurrence; the next
    // one, 2024-04-01, still lies ahead.
    QList<TTransaction> due = dm.ProposeDueOccurrences();
    ASSERT_EQ(due.size(), 1);
    ASSERT_GT(dm.AddScheduledTransaction(due[0]), 0);
    dm.Dirty = false;
    dm.DeleteSchedule(atid);
    EXPECT_TRUE(dm.Dirty);
    EXPECT_EQ(dm.GetOne(QStringLiteral("SELECT count(*) FROM schedule")).toLongLong(), 0);
    // The transaction keeps the atid of the deleted row, so deleting does not touch the
    // transactions table.
    EXPECT_EQ(dm.GetOne(QStringLiteral("SELECT atid FROM transactions")).toLongLong(), atid);
}

TEST_F(ScheduleDb, AssignScheduleTakesListPositions)
{
    TSchedule s;
    // Position 7 is Monthly (code 4); position 1 of the income list is Salary.
    dm.AssignSchedule(s, QDate(2024, 5, 2), QDate(2025, 5, 2), ttIncome, 7, 1, money("10"), QStringLiteral("pay"), true);
    EXPECT_EQ(s.FScheduleType, stMonthly);
    EXPECT_EQ(s.FCategory, salaryId);
    EXPECT_EQ(s.FAmountIn, money("10"));
    EXPECT_EQ(s.FAmountOut, Money());
    EXPECT_EQ(s.FEndDate, QDate(2025, 5, 2));
    EXPECT_TRUE(s.FHold);

    // A refund keeps its amount in inflow; position 0 is Random, 15 is outside the list.
    dm.AssignSchedule(s, QDate(2024, 5, 2), {}, ttRefund, 0, 1, money("3"), {}, false);
    EXPECT_EQ(s.FScheduleType, stRandom);
    // For a refund, position 1 gives rentId where the income call gave salaryId, so the category
    // list depends on the transaction type.
    EXPECT_EQ(s.FCategory, rentId);
    EXPECT_EQ(s.FAmountIn, money("3"));
    dm.AssignSchedule(s, QDate(2024, 5, 2), {}, ttExpense, 15, 0, money("3"), {}, false);
    EXPECT_EQ(s.FScheduleType, stRandom);
    // Position 0 of the expense list gives category 0.
    EXPECT_EQ(s.FCategory, 0);
    EXPECT_EQ(s.FAmountOut, money("3"));
    // The same s is reused, so the expense call must move the amount to FAmountOut and clear the
    // FAmountIn left by the refund call.
    EXPECT_EQ(s.FAmountIn, Money());
}

TEST_F(ScheduleDb, ProposesTheDueOccurrences)
{
    // Today is 2024-03-15.
    struct Case
    {
        const char *name;
        QDate next;
        int code;
        QDate end;
        bool hold;
        QList<QDate> expected;
    };
    const QDate today(2024, 3, 15);
    QList<QDate> daily11;
    // Eleven dates, from ten days before today up to today inclusive, oldest first.
    for (int i = 10; i >= 0; --i)
        daily11 << today.addDays(-i);
    // Worked case: weekly from 2024-02-20 steps by seven days to 02-27, 03-05 and 03-12, and the
    // next step, 03-19, falls after today and ends the list. Monthly from 2023-12-31 keeps the
    // month's last day: 01-31, then 02-29.
    const QList<Case> cases = {
        {"daily from ten days ago", today.addDays(-10), stDaily, {}, false, daily11},
        {"daily ending five days ago", today.addDays(-10), stDaily, today.addDays(-5), false, daily11.mid(0, 6)},
        {"weekly", QDate(2024, 2, 20), stWeekly, {}, false,
         {QDate(2024, 2, 20), QDate(2024, 2, 27), QDate(2024, 3, 5), QDate(2024, 3, 12)}},
        {"weekly ending on an occurrence", QDate(2024, 2, 20), stWeekly, QDate(2024, 3, 5), false,
         {QDate(2024, 2, 20), QDate(2024, 2, 27), QDate(2024, 3, 5)}},
        {"monthly from the 31st", QDate(2023, 12, 31), stMonthly, {}, false,
         {QDate(2023, 12, 31), QDate(2024, 1, 31), QDate(2024, 2, 29)}},
        {"monthly ending before the second", QDate(2024, 1, 10), stMonthly, QDate(2024, 2, 9), false,
         {QDate(2024, 1, 10)}},
        {"monthly due today", QDate(2024, 3, 15), stMonthly, {}, false, {QDate(2024, 3, 15)}},
        {"monthly tomorrow", QDate(2024, 3, 16), stMonthly, {}, false, {}},
        {"finished", QDate(2024, 3, 1), stMonthly, QDate(2024, 2, 28), false, {}},
        {"on hold", QDate(2024, 1, 1), stMonthly, {}, true, {}},
        {"random", QDate(2024, 1, 1), stRandom, {}, false, {}},
        {"unknown code", QDate(2024, 1, 1), 20, {}, false, {}},
        {"no next date", QDate(), stDaily, {}, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case adds its own row, and rows from earlier cases stay in the table, so the atid
        // limits the proposal to this row.
        const qint32 atid = addSchedule(c.next, c.code, c.end, c.hold);
        const QList<TTransaction> due = dm.ProposeDueOccurrences(atid);
        QList<QDate> dates;
        for (const TTransaction &t : due) {
            dates << t.FDate;
            // Every proposal carries the row's atid and code, plus the fixture's amount, category,
            // type and notes.
            EXPECT_EQ(t.FAutoId, atid);
            EXPECT_EQ(t.FAutoScheduleId, c.code);
            EXPECT_EQ(t.FAmountOut, money("12.50"));
            EXPECT_EQ(t.FCategory, rentId);
            EXPECT_EQ(t.FTransactionType, ttExpense);
            EXPECT_EQ(t.FNotes, QStringLiteral("rent"));
        }
        EXPECT_EQ(dates, c.expected);
        // TryProcessSchedule with no callback and the same atid returns the number of those
        // proposals.
        EXPECT_EQ(dm.TryProcessSchedule({}, atid), c.expected.size());
    }
    // Proposing writes nothing.
    EXPECT_EQ(transactionCount(), 0);
    // The first case's row, atid 1, still has the next date of ten days ago, so neither call
    // advanced it.
    EXPECT_EQ(storedNext(1), today.addDays(-10));
}

TEST_F(ScheduleDb, AllRowsOrOneRow)
{
    const qint32 a = addSchedule(QDate(2024, 3, 1), stMonthly);
    const qint32 b = addSchedule(QDate(2024, 3, 14), stDaily);
    addSchedule(QDate(2024, 3, 1), stRandom);
    int messages = 0;
    // The counter records how often the run calls the ProcessPendingMessages hook.
    dm.ProcessPendingMessages = [&messages]() { ++messages; };
    std::vector<std::unique_ptr<TTransaction>> collected;
    // With no atid, every row is processed: a yields 2024-03-01, b yields 03-14 and 03-15, and the
    // Random row yields nothing. That makes 3 in all, each handed to the callback as its own
    // unique_ptr.
    EXPECT_EQ(dm.TryProcessSchedule([&](std::unique_ptr<TTransaction> t) { collected.push_back(std::move(t)); }), 3);
    EXPECT_EQ(collected.size(), 3u);
    EXPECT_EQ(messages, 3);
    EXPECT_EQ(proposedDates(a), (QList<QDate>{QDate(2024, 3, 1)}));
    EXPECT_EQ(proposedDates(b), (QList<QDate>{QDate(2024, 3, 14), QDate(2024, 3, 15)}));
    // An atid with no row, or -1, selects nothing and returns 0 instead of falling back to all
    // rows.
    EXPECT_EQ(dm.TryProcessSchedule({}, b + 100), 0);
    EXPECT_EQ(dm.TryProcessSchedule({}, -1), 0);
}

TEST_F(ScheduleDb, ALongBacklogIsProposedAThousandAtATime)
{
    const QDate start(2010, 1, 1);
    // A daily row left since 2010 has thousands of due days, more than one run proposes.
    const qint32 atid = addSchedule(start, stDaily);
    QList<TTransaction> due = dm.ProposeDueOccurrences(atid);
    ASSERT_EQ(due.size(), MaxProposedOccurrences);
    EXPECT_EQ(due.first().FDate, start);
    // The batch runs from start to start plus 999 days, so MaxProposedOccurrences is 1000 here.
    EXPECT_EQ(due.last().FDate, start.addDays(999));
    // Entering the last one moves past the whole batch; the next run goes on from there.
    ASSERT_GT(dm.AddScheduledTransaction(due.last()), 0);
    // The stored next date becomes one daily step after the entered date, which is start plus
    // 1000.
    EXPECT_EQ(storedNext(atid), start.addDays(1000));
    due = dm.ProposeDueOccurrences(atid);
    ASSERT_EQ(due.size(), MaxProposedOccurrences);
    EXPECT_EQ(due.first().FDate, start.addDays(1000));
}

TEST_F(ScheduleDb, ApprovalOrderDoesNotMatter)
{
    // Three monthly occurrences are due (January to March); each order of approving
    // them, or only the newest, leaves the next date at April.
    const QList<QList<int>> orders = {{0, 1, 2}, {2, 1, 0}, {1, 2, 0}, {2}, {2, 0}};
    for (const QList<int> &order : orders) {
        // Monthly from 2024-01-10 with today at 2024-03-15 gives 01-10, 02-10 and 03-10.
        const qint32 atid = addSchedule(QDate(2024, 1, 10), stMonthly);
        const QList<TTransaction> due = dm.ProposeDueOccurrences(atid);
        ASSERT_EQ(due.size(), 3);
        for (int i : order) {
            TTransaction t = due[i];
            dm.Dirty = false;
            EXPECT_GT(dm.AddScheduledTransaction(t), 0);
            // AddScheduledTransaction writes the new tid into the copy t that was passed in.
            EXPECT_GT(t.FId, 0);
            EXPECT_TRUE(dm.Dirty);
        }
        // The stored date only moves forward. Entering 03-10 sets it to 04-10, and a step from an
        // older date, such as 02-10 from 01-10, is earlier and is ignored.
        EXPECT_EQ(storedNext(atid), QDate(2024, 4, 10)) << "order of " << order.size();
        EXPECT_TRUE(dm.ProposeDueOccurrences(atid).isEmpty());
    }
    // Twelve transactions in all: three for each of the three full orders, one for {2} and two for
    // {2, 0}.
    EXPECT_EQ(transactionCount(), 3 + 3 + 3 + 1 + 2);
    // The first loop's row got atid 1 and holds all three of its occurrences.
    EXPECT_EQ(dm.GetOne(QStringLiteral("SELECT count(*) FROM transactions WHERE atid=1")).toLongLong(), 3);
}

TEST_F(ScheduleDb, AChangedDateAdvancesFromThatDateAndNeverBack)
{
    const qint32 atid = addSchedule(QDate(2024, 2, 10), stMonthly);
    // From 2024-02-10 the due dates are 02-10 and 03-10.
    QList<TTransaction> due = dm.ProposeDueOccurrences(atid);
    ASSERT_EQ(due.size(), 2);
    TTransaction moved = due[0];
    moved.FDate = QDate(2024, 3, 12);  // the user changed the date in the approval list
    ASSERT_GT(dm.AddScheduledTransaction(moved), 0);
    // The step starts from the changed date: 03-12 plus one month is 04-12, not the 03-10 that the
    // proposed date would give.
    EXPECT_EQ(storedNext(atid), QDate(2024, 4, 12));
    EXPECT_EQ(dm.GetOne(QStringLiteral("SELECT tdate FROM transactions")).toString(), QStringLiteral("2024-03-12"));
    // An older occurrence entered later does not move it back.
    ASSERT_GT(dm.AddScheduledTransaction(due[1]), 0);
    // Entering 03-10 gives 04-10, which is earlier than the stored 04-12, so the stored date
    // stays.
    EXPECT_EQ(storedNext(atid), QDate(2024, 4, 12));
    EXPECT_EQ(transactionCount(), 2);
}

TEST_F(ScheduleDb, AFailedAdvanceUndoesTheEnteredTransaction)
{
    const qint32 atid = addSchedule(QDate(2024, 3, 1), stMonthly);
    QList<TTransaction> due = dm.ProposeDueOccurrences(atid);
    ASSERT_EQ(due.size(), 1);
    // Renaming the schedule table makes advancing the next date fail after the transaction has
    // been written.
    dm.Connection().execute(QStringLiteral("ALTER TABLE schedule RENAME TO schedule_gone"));
    EXPECT_THROW(dm.AddScheduledTransaction(due[0]), TDbError);
    // The failure rolls everything back: t gets no id, no transaction row remains and no database
    // transaction is left open.
    EXPECT_EQ(due[0].FId, 0);
    EXPECT_EQ(transactionCount(), 0);
    EXPECT_FALSE(dm.Connection().inTransaction());
}

TEST_F(ScheduleDb, AnOccurrenceOfNoRecurringTransactionIsEnteredAlone)
{
    const qint32 atid = addSchedule(QDate(2024, 3, 1), stMonthly);
    TTransaction t;
    t.FDate = QDate(2024, 3, 2);
    t.FTransactionType = ttExpense;
    t.FAmountOut = money("1");
    t.FAutoId = atid;
    t.FAutoScheduleId = stRandom;  // no next date: the recurring transaction stays
    EXPECT_GT(dm.AddScheduledTransaction(t), 0);
    // The transaction is entered and linked to atid, yet the row's next date is untouched.
    EXPECT_EQ(storedNext(atid), QDate(2024, 3, 1));
}

TEST_F(ScheduleDb, DueHeldRecurringTransactionsAreCountedNotProposed)
{
    addSchedule(QDate(2024, 3, 1), stMonthly, {}, true);                       // due
    addSchedule(QDate(2024, 3, 15), stWeekly, {}, true, money("1"), "other");  // due since midnight
    addSchedule(QDate(2024, 3, 16), stWeekly, {}, true);                       // tomorrow
    addSchedule(QDate(2024, 3, 1), stMonthly, QDate(2024, 2, 1), true);        // finished
    addSchedule(QDate(2024, 3, 1), stRandom, {}, true);                        // random
    addSchedule(QDate(2024, 3, 1), stMonthly, {}, false);                      // not held
    EXPECT_EQ(dm.getDueScheduleCount(), 0);  // tmSchedule not loaded yet
    dm.LoadrecurringToMemoryTable(0);
    // Two rows count: the held monthly from 03-01 and the held weekly from 03-15. Tomorrow's row,
    // the finished one (end before next), the Random one and the row not on hold are left out.
    EXPECT_EQ(dm.getDueScheduleCount(), 2);
    // The count follows the filter of the recurring page.
    dm.SetViewFilter(veSchedule, QStringLiteral("other"));
    // Only the row whose notes hold "other" passes the filter.
    EXPECT_EQ(dm.getDueScheduleCount(), 1);
    dm.SetViewFilter(veSchedule, {});
    // Only the one that is not held is proposed.
    EXPECT_EQ(dm.ProposeDueOccurrences().size(), 1);

    dm.Now = QDateTime(QDate(2024, 3, 15), QTime(0, 0));  // midnight exactly: not yet later
    // At exactly midnight of 2024-03-15, the weekly row due that day is not counted yet, so only
    // the row from 03-01 remains.
    EXPECT_EQ(dm.getDueScheduleCount(), 1);
}

TEST_F(ScheduleDb, ClosedConnectionDoesNothing)
{
    addSchedule(QDate(2024, 3, 1), stMonthly);
    dm.LoadrecurringToMemoryTable(0);
    ASSERT_EQ(dm.tmSchedule().recordCount(), 1);
    // From here on, the calls below return 0 or an empty list.
    dm.DBConnectionClose();
    TSchedule s;
    s.FDate = QDate(2024, 3, 1);
    EXPECT_EQ(dm.AddScheduleToDB(s), 0);
    EXPECT_EQ(dm.TryProcessSchedule({}), 0);
    TTransaction t;
    t.FDate = QDate(2024, 3, 1);
    EXPECT_EQ(dm.AddScheduledTransaction(t), 0);
    EXPECT_EQ(dm.getDueScheduleCount(), 0);
    EXPECT_TRUE(dm.GetScheduleList().isEmpty());
    dm.DeleteSchedule(1);
    dm.RefreshRecurring(0);
    // RefreshRecurring cannot reload, so tmSchedule keeps the row it loaded before the close.
    EXPECT_EQ(dm.tmSchedule().recordCount(), 1);
}

TEST_F(ScheduleDb, HeldOccurrencesAreEnteredOneAtATime)
{
    struct Case
    {
        const char *name;
        QDate next;
        int code;
        QDate end;
        bool hold;
        QDate enteredOn;  // null: nothing entered
        QDate nextAfter;
    };
    // EnterHeldOccurrence enters only the occurrence at the stored next date and advances one
    // step, never a whole backlog: from 2023-01-31 it enters that date and moves to 2023-02-28. An
    // end date equal to the next date still allows that one entry.
    const QList<Case> cases = {
        {"due yesterday", QDate(2024, 3, 14), stMonthly, {}, true, QDate(2024, 3, 14), QDate(2024, 4, 14)},
        {"due long ago: one step only", QDate(2023, 1, 31), stMonthly, {}, true, QDate(2023, 1, 31), QDate(2023, 2, 28)},
        {"due today, last day", QDate(2024, 3, 15), stWeekly, QDate(2024, 3, 15), true, QDate(2024, 3, 15), QDate(2024, 3, 22)},
        {"next week", QDate(2024, 3, 22), stWeekly, {}, true, {}, QDate(2024, 3, 22)},
        {"finished", QDate(2024, 3, 1), stWeekly, QDate(2024, 2, 1), true, {}, QDate(2024, 3, 1)},
        {"not held", QDate(2024, 3, 1), stWeekly, {}, false, {}, QDate(2024, 3, 1)},
        {"random", QDate(2024, 3, 1), stRandom, {}, true, {}, QDate(2024, 3, 1)},
        {"unknown code", QDate(2024, 3, 1), 20, {}, true, {}, QDate(2024, 3, 1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const qint32 atid = addSchedule(c.next, c.code, c.end, c.hold);
        auto rows = dm.GetTable(QStringLiteral("schedule"));
        // Locate positions rows on this atid before FillSchedule reads it.
        ASSERT_TRUE(rows->Locate(QStringLiteral("atid"), qlonglong(atid)));
        TSchedule s;
        ASSERT_TRUE(dm.FillSchedule(s, *rows));
        TTransaction t;
        const qint64 before = transactionCount();
        const qint32 tid = dm.EnterHeldOccurrence(s, t);
        EXPECT_EQ(tid > 0, c.enteredOn.isValid());
        // Exactly one transaction is added when an entry is expected, and none otherwise.
        EXPECT_EQ(transactionCount(), before + (c.enteredOn.isValid() ? 1 : 0));
        EXPECT_EQ(storedNext(atid), c.nextAfter);
        if (tid > 0) {
            EXPECT_EQ(t.FId, tid);
            EXPECT_EQ(t.FDate, c.enteredOn);
            EXPECT_EQ(t.FAutoId, atid);
            // The TSchedule that was passed in is advanced in memory as well as in the table.
            EXPECT_EQ(s.FDate, c.nextAfter);
            EXPECT_EQ(dm.GetOne(QStringLiteral("SELECT tdate FROM transactions WHERE tid=%1").arg(tid)).toString(),
                      c.enteredOn.toString(Qt::ISODate));
            // outflow holds the raw integer of the fixture's 12.50.
            EXPECT_EQ(dm.GetOne(QStringLiteral("SELECT outflow FROM transactions WHERE tid=%1").arg(tid)).toLongLong(),
                      money("12.50").raw());
        }
    }
}

TEST_F(ScheduleDb, AFailedHeldEntryLeavesTheScheduleWhereItWas)
{
    const qint32 atid = addSchedule(QDate(2024, 3, 1), stMonthly, {}, true);
    auto rows = dm.GetTable(QStringLiteral("schedule"));
    TSchedule s;
    ASSERT_TRUE(dm.FillSchedule(s, *rows));
    // With the transactions table renamed, the insert fails and EnterHeldOccurrence throws.
    dm.Connection().execute(QStringLiteral("ALTER TABLE transactions RENAME TO transactions_gone"));
    TTransaction t;
    EXPECT_THROW(dm.EnterHeldOccurrence(s, t), TDbError);
    // Neither the stored next date nor s.FDate has moved, and no database transaction is left
    // open.
    EXPECT_EQ(storedNext(atid), QDate(2024, 3, 1));
    EXPECT_EQ(s.FDate, QDate(2024, 3, 1));
    EXPECT_FALSE(dm.Connection().inTransaction());
}
