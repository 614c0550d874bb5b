// Every change through the write layer happens whole or not at all, and is
// undone and redone exactly, rows, ids and month tables included, also after
// the budget file was closed and opened again.
#include "base/clock.h"
#include "ledger/approval.h"
#include "ledger/dm_totals_cache.h"
#include "ledger/ledger_edits.h"
#include "ledger_fixture.h"
#include "store/undo_log.h"
#include "support/fault_vfs.h"

#include <QFile>
#include <functional>

namespace {

// Used only with fixed dot-decimal text, so the parse result is taken as present.
Money M(const char *text) { return *Money::parse(QString::fromLatin1(text)); }

// Every row of the tables a user changes, ids and stamps included.
QStringList ledgerRows(TDbConnection &db)
{
    QStringList rows;
    // The four tables are dumped in a fixed order, each sorted by its first column, so two dumps
    // are equal only when every row, id and stamp is; NULL is written as <null> so it differs from
    // empty text.
    for (const char *table : {"transactions", "schedule", "categories", "catimle"}) {
        TDbQuery q = db.query(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(table)));
        while (q.next()) {
            QStringList values{QLatin1String(table)};
            for (int i = 0; i < q.columnCount(); ++i)
                values << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
            rows << values.join(QLatin1Char('|'));
        }
    }
    return rows;
}

QStringList monthRows(TDbConnection &db)
{
    QStringList rows;
    // Rows whose net or count is zero are left out, so a month emptied by a change and one never
    // written compare as equal after an undo.
    for (const char *sql : {"SELECT * FROM tlw_month_totals WHERE net<>0 ORDER BY 1",
                            "SELECT * FROM tlw_month_cat WHERE tcount<>0 ORDER BY 1, 2, 3"}) {
        TDbQuery q = db.query(QLatin1String(sql));
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.columnCount(); ++i)
                values << q.value(i).toString();
            rows << values.join(QLatin1Char('|'));
        }
    }
    return rows;
}

// The month tables as kept, and as rebuilt from the transactions (rolled back).
void expectMonthTablesExact(TDbConnection &db)
{
    // The kept rows are read first; the scratch transaction is left uncommitted, so the drop and
    // rebuild below do not stay in the file.
    const QStringList kept = monthRows(db);
    TDbTransaction scratch(db);
    // With the totals table gone, EnsureMonthTotalsCache has to build it again, and the comparison
    // then covers both month tables.
    db.execute(QStringLiteral("DROP TABLE tlw_month_totals"));
    EXPECT_TRUE(EnsureMonthTotalsCache(db));
    EXPECT_EQ(kept, monthRows(db));
}

// A small ledger on top of LedgerFixture: three categories, eight transactions, one catimle row
// and two monthly recurring transactions, one held and one not, all made with the clock fixed at
// 20 May 2024 10:00 so stamps and due dates are known.
struct EditsFixture : LedgerFixture
{
    void SetUp() override
    {
        LedgerFixture::SetUp();
        // The looping tests call SetUp again for each case, so the id lists are emptied first or
        // they would keep the ids of the case before.
        tids.clear();
        schedules.clear();
        // History stamps and due dates follow this clock; TearDown hands TClock an empty
        // QDateTime.
        TClock::setFixed(QDateTime(QDate(2024, 5, 20), QTime(10, 0)));
        food = addCategory(QStringLiteral("Food"), 1);
        rent = addCategory(QStringLiteral("Rent"), 1);
        salary = addCategory(QStringLiteral("Salary"), 2);
        // Trace: row i falls on month 3 + i % 3 and day 1 + i, so March holds rows 0, 3 and 6,
        // which is why deleting March is named Delete 3 Transactions; rows 3 and 7 have type 2,
        // odd rows go to food and even ones to rent, all for 12.50.
        for (int i = 0; i < 8; ++i)
            tids << addTransaction(QDate(2024, 3 + i % 3, 1 + i), i % 4 == 3 ? 2 : 1, "12.50", i % 2 ? food : rent,
                                   QStringLiteral("row %1").arg(i));
        // Gives catimle a row tied to food, so the dumps also cover that table when food is edited
        // or deleted.
        dm->Connection().execute(QStringLiteral("INSERT INTO catimle (patterntype, pattern, catid) VALUES (0, 'SHOP', ?1)"),
                                 {{QString(), food}});
        // held is due on 1 May and on hold; automatic is due from 15 March, so by 20 May it has
        // three occurrences to approve.
        held = schedule(QDate(2024, 5, 1), true, stMonthly);
        automatic = schedule(QDate(2024, 3, 15), false, stMonthly);
        EnsureMonthTotalsCache(dm->Connection());
    }
    void TearDown() override { TClock::setFixed(QDateTime()); }

    // Adds a recurring outflow of 40 in rent with the given next date, hold flag and type, and
    // returns the id AddScheduleToDB gives it.
    qint32 schedule(const QDate &next, bool hold, int stype)
    {
        TSchedule s;
        s.FDate = next;
        s.FTransactionType = 1;
        s.FAmountOut = M("40");
        s.FCategory = rent;
        s.FScheduleType = stype;
        s.FHold = hold;
        s.FNotes = QStringLiteral("plan");
        return dm->AddScheduleToDB(s);
    }
    // Reads a transaction back; a missing id fails the EXPECT but still returns an empty record.
    TTransaction stored(qint32 tid)
    {
        TTransaction t;
        EXPECT_TRUE(dm->GetTransactionData(tid, t));
        return t;
    }
    TDbConnection &db() { return dm->Connection(); }

    qint32 food = 0, rent = 0, salary = 0, held = 0, automatic = 0;
    QList<qint32> tids, schedules;
};

TEST_F(EditsFixture, EveryKindOfChangeIsUndoneAndRedoneExactly)
{
    // what names the case for the trace; name is the action's history name, checked as it appears
    // in the undo and redo texts.
    struct Case
    {
        const char *what;
        const char *name;
        std::function<TEditResult(EditsFixture &, TLedgerEdits &)> change;
    };
    const Case cases[] = {
        {"add transaction", "Add Transaction",
         [](EditsFixture &f, TLedgerEdits &e) {
             TTransaction t;
             t.FDate = QDate(2024, 4, 30);
             t.FTransactionType = 1;
             t.FAmountOut = M("3.20");
             t.FCategory = f.food;
             return e.AddTransaction(t);
         }},
        {"edit two transactions", "Edit 2 Transactions",
         [](EditsFixture &f, TLedgerEdits &e) {
             TTransaction a = f.stored(f.tids[0]), b = f.stored(f.tids[5]);
             a.FDate = QDate(2024, 7, 1);
             a.FAmountOut = M("99");
             b.FCategory = f.salary;
             b.FNotes = QStringLiteral("moved");
             return e.UpdateTransactions({a, b});
         }},
        {"delete three transactions", "Delete 3 Transactions",
         [](EditsFixture &f, TLedgerEdits &e) { return e.DeleteTransactions({f.tids[1], f.tids[4], f.tids[7]}); }},
        {"change the category of two", "Change Category of 2 Transactions",
         [](EditsFixture &f, TLedgerEdits &e) { return e.SetCategory({f.tids[2], f.tids[3]}, f.salary); }},
        {"delete a range of days", "Delete 3 Transactions",
         [](EditsFixture &, TLedgerEdits &e) { return e.DeleteRange(QDate(2024, 3, 1), QDate(2024, 3, 31)); }},
        {"add a recurring transaction", "Add Recurring Transaction",
         [](EditsFixture &f, TLedgerEdits &e) {
             TSchedule s;
             s.FDate = QDate(2024, 6, 1);
             s.FScheduleType = stWeekly;
             s.FTransactionType = 2;
             s.FAmountIn = M("7");
             s.FCategory = f.salary;
             return e.AddSchedule(s);
         }},
        {"edit a recurring transaction", "Edit Recurring Transaction",
         [](EditsFixture &f, TLedgerEdits &e) {
             TSchedule s;
             s.FId = f.automatic;
             s.FDate = QDate(2024, 8, 8);
             s.FEndDate = QDate(2025, 1, 1);
             s.FScheduleType = stYearly;
             s.FTransactionType = 1;
             s.FAmountOut = M("1");
             return e.UpdateSchedule(s);
         }},
        {"delete a recurring transaction", "Delete Recurring Transaction",
         [](EditsFixture &f, TLedgerEdits &e) { return e.DeleteSchedules({f.held}); }},
        {"enter a held occurrence", "Enter Recurring Transaction",
         [](EditsFixture &f, TLedgerEdits &e) {
             // The held schedule is read back into s through the schedule table, and both lookups
             // are expected to succeed before the occurrence is entered.
             TSchedule s;
             f.dm->RefreshRecurring(f.held);
             EXPECT_TRUE(f.dm->tmSchedule().Locate(QStringLiteral("atid"), qlonglong(f.held)));
             EXPECT_TRUE(f.dm->FillSchedule(s));
             TTransaction entered;
             return e.EnterHeldOccurrence(s, entered);
         }},
        {"save and process a random one", "Enter Recurring Transaction",
         [](EditsFixture &f, TLedgerEdits &e) {
             TSchedule s;
             // 19 May is before the fixed 20 May, so this one is entered at once, giving the
             // history name Enter Recurring Transaction.
             s.FDate = QDate(2024, 5, 19);
             s.FScheduleType = stRandom;
             s.FTransactionType = 1;
             s.FAmountOut = M("5");
             s.FCategory = f.food;
             return e.SaveAndProcessSchedule(s);
         }},
        {"save and process a held one not due yet", "Add Recurring Transaction",
         [](EditsFixture &f, TLedgerEdits &e) {
             TSchedule s;
             // 1 June is after the fixed 20 May, so nothing is entered: the result carries id 0,
             // entered stays empty and the action is only an addition.
             s.FDate = QDate(2024, 6, 1);
             s.FScheduleType = stMonthly;
             s.FHold = true;
             s.FTransactionType = 1;
             s.FAmountOut = M("5");
             TTransaction entered;
             const TEditResult r = e.SaveAndProcessSchedule(s, &entered);
             EXPECT_EQ(r.Name, QStringLiteral("Add Recurring Transaction"));
             EXPECT_EQ(r.Id, 0);
             EXPECT_EQ(entered.FId, 0);
             return r;
         }},
        {"approve due occurrences", "Approve 3 Recurring Transactions",
         [](EditsFixture &f, TLedgerEdits &) {
             TApproval approval(*f.dm);
             // Approval has its own result type; it is copied into a TEditResult so the same
             // checks apply, and its history entry is still found through edits.
             EXPECT_EQ(approval.Propose(f.automatic), 3); // 15 March, April and May
             const TApprovalResult r = approval.Approve();
             TEditResult e;
             e.Ok = r.Error.isEmpty();
             e.Done = r.Entered;
             e.Mask = r.Mask;
             return e;
         }},
        {"add a category", "Add Category",
         [](EditsFixture &, TLedgerEdits &e) {
             TCategory c;
             c.FName = QStringLiteral("Books");
             c.FCategoryType = 1;
             return e.AddCategory(c);
         }},
        {"edit a category", "Edit Category",
         [](EditsFixture &f, TLedgerEdits &e) {
             TCategory c = *f.dm->GetCategoryById(0, f.food);
             c.FName = QStringLiteral("Groceries");
             c.FGroupName = QStringLiteral("Home");
             return e.UpdateCategory(c);
         }},
        {"delete a category moving its rows", "Delete Category",
         [](EditsFixture &f, TLedgerEdits &e) { return e.DeleteCategory(f.food, f.rent); }},
        {"store an import", "Import 2 Transactions",
         [](EditsFixture &f, TLedgerEdits &e) {
             // StoreImport receives the count and a callback that writes the rows and returns the
             // last id. The rows go in between creating TMonthTotalsBulkInsert and its finish, and
             // the month tables are then compared with a rebuild, so totals written this way must
             // equal it.
             return e.StoreImport(2, [&f]() {
                 TMonthTotalsBulkInsert totals(f.db());
                 qint32 last = 0;
                 for (const char *amount : {"1.11", "2.22"}) {
                     TTransaction t;
                     t.FDate = QDate(2024, 9, 9);
                     t.FTransactionType = 1;
                     t.FAmountOut = M(amount);
                     t.FReference = QStringLiteral("REF-%1").arg(QLatin1String(amount));
                     last = f.dm->AddTransactionToDB(t);
                 }
                 totals.finish();
                 return last;
             });
         }},
    };
    // SetUp runs again for each case so every change starts from the same ledger; gtest adds one
    // SetUp before the body and one TearDown after it.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        TLedgerEdits edits(*dm);
        const QStringList before = ledgerRows(db());
        const TEditResult done = c.change(*this, edits);
        ASSERT_TRUE(done.Ok) << done.Message().toStdString();
        EXPECT_GT(done.Done, 0);
        EXPECT_NE(done.Mask, 0);
        const QStringList after = ledgerRows(db());
        EXPECT_NE(before, after);
        expectMonthTablesExact(db());
        EXPECT_EQ(edits.UndoName(), QStringLiteral("Undo %1").arg(QLatin1String(c.name)));

        const TEditResult undone = edits.Undo();
        ASSERT_TRUE(undone.Ok) << undone.Message().toStdString();
        EXPECT_EQ(undone.Name, QStringLiteral("Undo %1").arg(QLatin1String(c.name)));
        // The shown month reloads: no window puts the rows of an undo back in place.
        EXPECT_TRUE(undone.Mask & rfTransactions);
        // The rows come back with their old ids and stamps, since the dump includes them.
        EXPECT_EQ(ledgerRows(db()), before);
        expectMonthTablesExact(db());
        EXPECT_EQ(edits.RedoName(), QStringLiteral("Redo %1").arg(QLatin1String(c.name)));

        const TEditResult redone = edits.Redo();
        ASSERT_TRUE(redone.Ok) << redone.Message().toStdString();
        EXPECT_TRUE(redone.Mask & rfTransactions);
        // Redo gives back exactly the rows of the change, so ids given out by the change are the
        // same again.
        EXPECT_EQ(ledgerRows(db()), after);
        expectMonthTablesExact(db());

        // After the second undo nothing is left to undo, so the case's change was the only entry.
        ASSERT_TRUE(edits.Undo().Ok);
        EXPECT_EQ(ledgerRows(db()), before);
        EXPECT_EQ(edits.UndoName(), QString());
        TearDown();
    }
}

TEST_F(EditsFixture, AFailingRowRollsBackTheWholeChangeAndIsReported)
{
    struct Case
    {
        const char *what;
        const char *trigger; // makes the row of tids[3] fail
        std::function<TEditResult(EditsFixture &, TLedgerEdits &)> change;
    };
    const Case cases[] = {
        {"delete", "BEFORE DELETE ON transactions WHEN old.tid=%1",
         [](EditsFixture &f, TLedgerEdits &e) { return e.DeleteTransactions({f.tids[1], f.tids[3], f.tids[6]}); }},
        {"change category", "BEFORE UPDATE ON transactions WHEN old.tid=%1",
         [](EditsFixture &f, TLedgerEdits &e) { return e.SetCategory({f.tids[0], f.tids[3]}, f.salary); }},
        {"edit", "BEFORE UPDATE ON transactions WHEN old.tid=%1",
         [](EditsFixture &f, TLedgerEdits &e) {
             TTransaction a = f.stored(f.tids[3]), b = f.stored(f.tids[4]);
             a.FNotes = b.FNotes = QStringLiteral("x");
             // b comes first, so one row is already updated when tids[3] fails; the unchanged dump
             // shows that update was undone too.
             return e.UpdateTransactions({b, a});
         }},
        {"range", "BEFORE DELETE ON transactions WHEN old.tid=%1",
         [](EditsFixture &, TLedgerEdits &e) { return e.DeleteRange(QDate(2024, 1, 1), QDate(2024, 12, 31)); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // The trigger aborts only the statement touching tids[3], whose id is put into the trigger
        // text by the inner arg before the outer one builds the statement; the range case covers
        // all of 2024, so tids[3] on 4 March is among its rows.
        db().execute(QStringLiteral("CREATE TRIGGER locked_row %1 BEGIN SELECT RAISE(ABORT, 'row is locked'); END")
                         .arg(QString::fromLatin1(c.trigger).arg(tids[3])));
        const QStringList before = ledgerRows(db());
        TLedgerEdits edits(*dm);
        const TEditResult r = c.change(*this, edits);
        // A failed change reports nothing done and no mask, names the one failed row with the
        // trigger's message, leaves every row as it was and writes no history entry.
        EXPECT_FALSE(r.Ok);
        EXPECT_EQ(r.Done, 0);
        EXPECT_EQ(r.Mask, 0);
        ASSERT_EQ(r.Failed.size(), 1);
        EXPECT_TRUE(r.Message().contains(QStringLiteral("row is locked"))) << r.Message().toStdString();
        EXPECT_EQ(ledgerRows(db()), before);
        expectMonthTablesExact(db());
        EXPECT_TRUE(edits.History().isEmpty());
        TearDown();
    }
}

// A disk that fills up or fails at any write of a change of many rows: the
// change is afterwards either whole, with its history entry, or not there at
// all and reported as failed; never some rows, and never without its history.
TEST_F(EditsFixture, AFailingDiskNeverLeavesAManyRowChangeHalfDone)
{
    struct Case
    {
        const char *what;
        std::function<TEditResult(EditsFixture &, TLedgerEdits &)> change;
    };
    const Case cases[] = {
        {"delete", [](EditsFixture &f, TLedgerEdits &e) { return e.DeleteTransactions(f.tids); }},
        {"change category", [](EditsFixture &f, TLedgerEdits &e) { return e.SetCategory(f.tids, f.salary); }},
        {"edit",
         [](EditsFixture &f, TLedgerEdits &e) {
             QList<TTransaction> records;
             for (qint32 tid : f.tids) {
                 records << f.stored(tid);
                 records.last().FNotes += QStringLiteral(" edited");
             }
             return e.UpdateTransactions(records);
         }},
        {"delete recurring", [](EditsFixture &f, TLedgerEdits &e) { return e.DeleteSchedules(f.schedules); }},
        {"approve due occurrences",
         [](EditsFixture &f, TLedgerEdits &) {
             TApproval approval(*f.dm);
             approval.Propose();
             const TApprovalResult r = approval.Approve();
             TEditResult e;
             e.Ok = r.Error.isEmpty();
             e.Done = r.Entered;
             if (!e.Ok)
                 e.Failed << TEditFailure{0, r.Error};
             return e;
         }},
    };
    // A ledger of some pages with a small page cache, so that writes happen
    // while the rows are changed and not only when the change is committed.
    FaultVfs::install();
    // Disarms the fault layer however the test leaves, also when an ASSERT returns early, so a
    // fault still set cannot reach later tests.
    struct Disarm
    {
        ~Disarm() { FaultVfs::disarm(); }
    } disarmAtEnd;
    // A hundred rows, each note padded with 150 letters, and twenty monthly schedules on the 10th
    // of January to April, so the changes touch many pages and approval finds occurrences due.
    for (int i = 0; i < 100; ++i)
        tids << addTransaction(QDate(2024, 1 + i % 5, 1 + i % 28), 1, "3.25", food,
                               QStringLiteral("shop %1 ").arg(i) + QString(150, QLatin1Char('n')));
    for (int i = 0; i < 20; ++i)
        schedules << schedule(QDate(2024, 1 + i % 4, 10), false, stMonthly);
    // Every run works on a numbered copy of this file, so each starts from the same ledger however
    // the run before ended.
    const QString base = file;
    dm.reset();
    int opened = 0;
    // Trace: the third call destroys the open ledger, copies base to base.3 and opens that copy
    // with a page cache of four pages.
    const auto openCopy = [&] {
        dm.reset();
        file = QStringLiteral("%1.%2").arg(base).arg(++opened);
        EXPECT_TRUE(QFile::copy(base, file));
        dm = std::make_unique<Tdm>(nullptr, &ui);
        dm->CurrentBudgetFile = dm->AddBudgetFile(file, QStringLiteral("Test"));
        dm->InitData();
        EXPECT_TRUE(dm->CheckConnection());
        db().execute(QStringLiteral("PRAGMA cache_size=4"));
    };
    // The ledger as it is on disk, read afresh; with how many actions its history has.
    const auto onDisk = [&] {
        dm.reset();
        TDbConnection fresh;
        EXPECT_EQ(fresh.open(file, {}), TOpenResult::Opened);
        expectMonthTablesExact(fresh);
        return std::make_pair(ledgerRows(fresh), UndoHistory(fresh).size());
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        openCopy();
        // A copy starts with no history, so the state before the change is its rows with zero
        // actions.
        const auto before = std::make_pair(ledgerRows(db()), qsizetype(0));
        FaultVfs::failWrite(1 << 30, FaultVfs::Fault::IoError); // counts the writes of a good run
        {
            TLedgerEdits edits(*dm);
            // The edits object ends in this block, so whatever it writes on destruction is counted
            // too.
            ASSERT_TRUE(c.change(*this, edits).Ok);
        }
        const int writes = FaultVfs::writes();
        FaultVfs::disarm();
        const auto whole = onDisk();
        // The good run must change rows, record one action and make more than three writes, or the
        // fault points below would cover too little.
        ASSERT_NE(whole.first, before.first);
        ASSERT_EQ(whole.second, 1);
        ASSERT_GT(writes, 3);
        for (FaultVfs::Fault fault : {FaultVfs::Fault::DiskFull, FaultVfs::Fault::IoError}) {
            // About 25 write numbers are tried, evenly spread. Trace: with 100 writes the step is
            // 1 + 4 = 5, so writes 1, 6, 11 up to 96 fail, 20 runs for each fault.
            for (int at = 1; at <= writes; at += 1 + writes / 25) {
                SCOPED_TRACE(QStringLiteral("write %1 of %2, %3").arg(at).arg(writes)
                                 .arg(fault == FaultVfs::Fault::DiskFull ? "full" : "I/O error").toStdString());
                // Each fault starts on a fresh copy, so a failed run leaves nothing for the next
                // one.
                openCopy();
                FaultVfs::failWrite(at, fault);
                TEditResult r;
                {
                    TLedgerEdits edits(*dm);
                    r = c.change(*this, edits);
                }
                FaultVfs::disarm();
                const auto after = onDisk();
                const auto said = [&] {
                    return QStringLiteral("%1: %2 rows, %3 actions in the history").arg(r.Ok ? "done" : "failed")
                        .arg(after.first.size()).arg(after.second).toStdString();
                };
                // The file must hold either the whole change with its one history entry or the
                // copy as it was, whichever the result claims.
                EXPECT_TRUE(after == (r.Ok ? whole : before)) << said();
                // Done is zero exactly when the change failed, and a message is given exactly
                // then.
                EXPECT_EQ(r.Done == 0, !r.Ok) << said();
                EXPECT_EQ(r.Message().isEmpty(), r.Ok) << said();
            }
        }
    }
}

TEST_F(EditsFixture, ARowNamedTwiceIsChangedOnce)
{
    TLedgerEdits edits(*dm);
    // tids[1] is named twice but counted once, in Done and in the history name.
    const TEditResult r = edits.DeleteTransactions({tids[1], tids[1], tids[2]});
    EXPECT_TRUE(r.Ok) << r.Message().toStdString();
    EXPECT_EQ(r.Done, 2);
    EXPECT_EQ(r.Name, QStringLiteral("Delete 2 Transactions"));
}

// Rows and recurring transactions never point to a category that does not
// exist; a row that already does may keep it.
TEST_F(EditsFixture, AChangeToACategoryThatDoesNotExistIsRefused)
{
    TLedgerEdits edits(*dm);
    const QStringList before = ledgerRows(db());
    TTransaction t = stored(tids[0]);
    // With its id cleared the stored row becomes a new one to add, still naming category 9999.
    t.FId = 0;
    t.FCategory = 9999;
    TSchedule s;
    s.FDate = QDate(2024, 6, 1);
    s.FTransactionType = 1;
    s.FAmountOut = M("3");
    s.FScheduleType = stMonthly;
    s.FCategory = 9999;
    const struct
    {
        const char *what;
        std::function<TEditResult()> change;
        QString says;
    } cases[] = {
        {"add", [&] { return edits.AddTransaction(t); }, QStringLiteral("There is no category 9999.")},
        {"edit", [&] { TTransaction u = stored(tids[1]); u.FCategory = 9999; return edits.UpdateTransactions({u}); },
         QStringLiteral("There is no category 9999.")},
        {"set category", [&] { return edits.SetCategory({tids[0], tids[1]}, 9999); }, QStringLiteral("There is no category 9999.")},
        {"add recurring", [&] { return edits.AddSchedule(s); }, QStringLiteral("There is no category 9999.")},
        {"replace by a missing one", [&] { return edits.DeleteCategory(food, 9999); }, QStringLiteral("There is no category 9999.")},
        {"replace by itself", [&] { return edits.DeleteCategory(food, food); },
         QStringLiteral("A category cannot be replaced by itself.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const TEditResult r = c.change();
        EXPECT_FALSE(r.Ok);
        EXPECT_EQ(r.Message(), c.says);
        EXPECT_EQ(ledgerRows(db()), before);
    }
    // A row whose category is gone (an old file) can still be edited otherwise.
    db().execute(QStringLiteral("UPDATE transactions SET catid=777 WHERE tid=?1"), {{QString(), tids[2]}});
    TTransaction old = stored(tids[2]);
    old.FNotes = QStringLiteral("still editable");
    // The edit keeps catid 777 and is accepted; a refusal comes only when the change sets a
    // missing category, as the cases above do with 9999.
    EXPECT_TRUE(edits.UpdateTransactions({old}).Ok);
    // Category 0 is accepted as a target, unlike 9999.
    EXPECT_TRUE(edits.SetCategory({tids[2]}, 0).Ok);
}

TEST_F(EditsFixture, ARowThatIsGoneIsReportedAndNothingChanges)
{
    TLedgerEdits edits(*dm);
    // tids[2] is deleted through the history first, so the second delete names a row that is gone.
    ASSERT_TRUE(edits.DeleteTransactions({tids[2]}).Ok);
    const QStringList before = ledgerRows(db());
    const TEditResult r = edits.DeleteTransactions({tids[0], tids[2]});
    EXPECT_FALSE(r.Ok);
    ASSERT_EQ(r.Failed.size(), 1);
    EXPECT_EQ(r.Failed[0].Id, tids[2]);
    EXPECT_EQ(r.Message(), QStringLiteral("Row %1: The row is no longer in the budget file.").arg(tids[2]));
    EXPECT_EQ(ledgerRows(db()), before);
    // Only the first delete is in the history; the refused one added nothing.
    EXPECT_EQ(edits.History().size(), 1);
}

TEST_F(EditsFixture, AChangeMadeOutsideTheHistoryRefusesTheUndoOrRedo)
{
    TLedgerEdits edits(*dm);
    TTransaction t = stored(tids[0]);
    t.FNotes = QStringLiteral("edited");
    ASSERT_TRUE(edits.UpdateTransactions({t}).Ok);
    ASSERT_TRUE(edits.DeleteTransactions({tids[1], tids[2]}).Ok);

    // An older program brings one deleted row back by hand: undoing the deletion would clash.
    db().execute(QStringLiteral("INSERT INTO transactions (tid, tdate, inflow, outflow, notes) VALUES (?1, '2024-01-01', 0, 5, 'by hand')"),
                 {{QString(), tids[1]}});
    // The row inserted by hand takes the id of deleted tids[1], so putting the deleted row back
    // would clash; the dump taken here must survive the refused undo.
    QStringList before = ledgerRows(db());
    TEditResult r = edits.Undo();
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Message(), QStringLiteral("Delete 2 Transactions cannot be undone: the rows it changed were changed since by another program."));
    EXPECT_EQ(ledgerRows(db()), before);
    EXPECT_EQ(edits.UndoName(), QStringLiteral("Undo Delete 2 Transactions"));

    // Put back as it was, the undo goes through; then an outside edit blocks the redo.
    db().execute(QStringLiteral("DELETE FROM transactions WHERE tid=?1"), {{QString(), tids[1]}});
    ASSERT_TRUE(edits.Undo().Ok);
    // tids[2] is back after the undo; its new notes differ from what the deletion recorded, so the
    // redo is refused.
    db().execute(QStringLiteral("UPDATE transactions SET notes='other' WHERE tid=?1"), {{QString(), tids[2]}});
    before = ledgerRows(db());
    r = edits.Redo();
    EXPECT_FALSE(r.Ok);
    EXPECT_TRUE(r.Message().startsWith(QStringLiteral("Delete 2 Transactions cannot be redone")));
    EXPECT_EQ(ledgerRows(db()), before);

    // Rows the action never touched may change freely.
    db().execute(QStringLiteral("UPDATE transactions SET notes='free' WHERE tid=?1"), {{QString(), tids[5]}});
    // row 2 is what the fixture gave tids[2], so the row matches the record again and the redo
    // goes through, while tids[5] changed freely.
    db().execute(QStringLiteral("UPDATE transactions SET notes='row 2' WHERE tid=?1"), {{QString(), tids[2]}});
    EXPECT_TRUE(edits.Redo().Ok);
    expectMonthTablesExact(db());
}

TEST_F(EditsFixture, TheHistorySurvivesReopeningTheFile)
{
    // states[0] is the start, states[1] after the deletion and states[2] after the category
    // change; the undo leaves the file at states[1].
    QList<QStringList> states{ledgerRows(db())};
    {
        TLedgerEdits edits(*dm);
        ASSERT_TRUE(edits.DeleteTransactions({tids[0], tids[1], tids[2]}).Ok);
        states.append(ledgerRows(db()));
        ASSERT_TRUE(edits.SetCategory({tids[5]}, salary).Ok);
        states.append(ledgerRows(db()));
        ASSERT_TRUE(edits.Undo().Ok);
    }
    const QStringList partial = ledgerRows(db());
    // The ledger is opened again from the same file, as the fixture does, before a new
    // TLedgerEdits reads the history.
    dm.reset();
    dm = std::make_unique<Tdm>(nullptr, &ui);
    dm->CurrentBudgetFile = dm->AddBudgetFile(file, QStringLiteral("Test"));
    dm->InitData();
    ASSERT_TRUE(dm->CheckConnection());
    EXPECT_EQ(ledgerRows(db()), partial);
    TLedgerEdits edits(*dm);
    const QList<TEditHistoryEntry> history = edits.History();
    // The history lists the newest action first: the undone category change, then the deletion
    // still in force with its stamp from the fixed clock.
    ASSERT_EQ(history.size(), 2);
    EXPECT_EQ(history[0].Name, QStringLiteral("Change Category"));
    EXPECT_TRUE(history[0].Undone);
    EXPECT_EQ(history[1].Name, QStringLiteral("Delete 3 Transactions"));
    EXPECT_FALSE(history[1].Undone);
    EXPECT_EQ(history[1].Stamp, QDateTime(QDate(2024, 5, 20), QTime(10, 0)));
    EXPECT_EQ(edits.RedoName(), QStringLiteral("Redo Change Category"));
    // Redo and two undos walk the file through states[2] back to states[0].
    ASSERT_TRUE(edits.Redo().Ok);
    EXPECT_EQ(ledgerRows(db()), states[2]);
    ASSERT_TRUE(edits.Undo().Ok);
    ASSERT_TRUE(edits.Undo().Ok);
    EXPECT_EQ(ledgerRows(db()), states[0]);
    expectMonthTablesExact(db());
    EXPECT_EQ(edits.Undo().Message(), QStringLiteral("Nothing to undo."));
}

TEST_F(EditsFixture, ANewChangeEndsWhatCouldBeRedone)
{
    TLedgerEdits edits(*dm);
    ASSERT_TRUE(edits.DeleteTransactions({tids[0]}).Ok);
    ASSERT_TRUE(edits.Undo().Ok);
    // A new change after the undo drops the undone entry, so only the new deletion is left.
    ASSERT_TRUE(edits.DeleteTransactions({tids[1]}).Ok);
    EXPECT_EQ(edits.RedoName(), QString());
    EXPECT_EQ(edits.History().size(), 1);
    EXPECT_EQ(edits.Redo().Message(), QStringLiteral("Nothing to redo."));
}

TEST_F(EditsFixture, TheHistoryKeepsTheLastHundredActionsAndThirtyDays)
{
    TLedgerEdits edits(*dm);
    const QDateTime start(QDate(2024, 1, 1), QTime(9, 0));
    // Each edit is stamped a minute after the one before, starting at 9:00 on 1 January.
    for (int i = 0; i < UndoMaxActions + 5; ++i) {
        TClock::setFixed(start.addSecs(i * 60));
        TTransaction t = stored(tids[0]);
        t.FNotes = QStringLiteral("edit %1").arg(i);
        ASSERT_TRUE(edits.UpdateTransactions({t}).Ok);
    }
    EXPECT_EQ(edits.History().size(), UndoMaxActions);
    // Edits 0 to 4 were dropped to keep the count at UndoMaxActions, so the oldest entry left is
    // edit 5, stamped five minutes after the start.
    EXPECT_EQ(edits.History().last().Stamp, start.addSecs(5 * 60));

    // Compaction trims by age: only the newest of these is within 30 days of then.
    TClock::setFixed(start.addDays(30).addSecs((UndoMaxActions + 3) * 60 + 30));
    // Trace: edit i is stamped i minutes after the start, and the cut is 30 days before now,
    // UndoMaxActions + 3.5 minutes after the start; only edit UndoMaxActions + 4 is later, so
    // undoing it restores the notes of edit UndoMaxActions + 3.
    TrimUndoLog(db(), TClock::now());
    EXPECT_EQ(edits.History().size(), 1);
    ASSERT_TRUE(edits.Undo().Ok);
    EXPECT_EQ(stored(tids[0]).FNotes, QStringLiteral("edit %1").arg(UndoMaxActions + 3));
}

TEST_F(EditsFixture, CompactionDropsWhatIsOlderThanThirtyDays)
{
    {
        TLedgerEdits edits(*dm);
        // The deletion is stamped 20 May 10:00 by the fixture's clock.
        ASSERT_TRUE(edits.DeleteTransactions({tids[0]}).Ok);
    }
    TClock::setFixed(QDateTime(QDate(2024, 6, 18), QTime(10, 0))); // 29 days on: kept
    ASSERT_TRUE(dm->CompactDatabase());
    dm->InitData();
    EXPECT_EQ(TLedgerEdits(*dm).History().size(), 1);
    // 20 June 10:01 is 31 days and a minute after the deletion, so compaction drops it.
    TClock::setFixed(QDateTime(QDate(2024, 6, 20), QTime(10, 1))); // past 30 days
    ASSERT_TRUE(dm->CompactDatabase());
    dm->InitData();
    ASSERT_TRUE(dm->CheckConnection());
    EXPECT_TRUE(TLedgerEdits(*dm).History().isEmpty());
    EXPECT_EQ(TLedgerEdits(*dm).Undo().Message(), QStringLiteral("Nothing to undo."));
}

} // namespace

namespace {

// The history is part of the budget file: encrypted with it, back after reopening.
TEST(EditsHistoryFile, IsEncryptedWithTheFileAndOpensAgainWithIt)
{
    // A new file is created with a password, so everything in it, the history included, is stored
    // encrypted.
    const QString file = QDir(freshTestDir()).filePath(QStringLiteral("secret.tlwf"));
    const QString password = QStringLiteral("pass word");
    ASSERT_TRUE(TDbConnection::createFile(file, password));
    const QString notes = QStringLiteral("SECRET-NOTE-4711");
    {
        TScriptedUi ui;
        Tdm dm(nullptr, &ui);
        ASSERT_EQ(dm.OpenFile(file, password), TOpenResult::Opened);
        dm.CheckDatabase();
        dm.LoadLedgerData();
        TLedgerEdits edits(dm);
        TTransaction t;
        t.FDate = QDate(2024, 2, 2);
        t.FTransactionType = 1;
        t.FAmountOut = M("9.99");
        t.FNotes = notes;
        ASSERT_TRUE(edits.AddTransaction(t).Ok);
        ASSERT_TRUE(edits.DeleteTransactions({t.FId}).Ok); // the notes live on in the history only
    }
    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // The notes text does not appear in the raw bytes, though the history still holds it, as the
    // undo below shows.
    EXPECT_FALSE(raw.readAll().contains(notes.toUtf8()));
    raw.close();

    TScriptedUi ui;
    Tdm dm(nullptr, &ui);
    ASSERT_EQ(dm.OpenFile(file, password), TOpenResult::Opened);
    dm.LoadLedgerData();
    TLedgerEdits edits(dm);
    // Opened again with the password, the file has both actions, and undoing the deletion brings
    // the row back with its notes.
    ASSERT_EQ(edits.History().size(), 2);
    ASSERT_TRUE(edits.Undo().Ok);
    EXPECT_EQ(dm.Connection().scalar(QStringLiteral("SELECT notes FROM transactions")).toString(), notes);
}

} // namespace
