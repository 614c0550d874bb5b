// Accounts: an older file's one account, balances kept exact through every kind
// of write, transfers that are in no total and move as one, and reconciliation.
#include "base/clock.h"
#include "import/import_rows_writer.h"
#include "ledger/accounts.h"
#include "ledger/account_balance_cache.h"
#include "ledger/dm_totals_cache.h"
#include "ledger/ledger_edits.h"
#include "ledger/reconcile.h"
#include "ledger_fixture.h"

namespace {

// Turns a literal such as "-12.50" into Money; only literals that parse are passed in.
Money M(const char *text) { return *Money::parse(QString::fromLatin1(text)); }

// food and salary are the default categories for expenses and incomes. household is the first
// account LoadAccounts returns. cardId is a card account that opens at -100.
struct AccountsFixture : LedgerFixture
{
    void SetUp() override
    {
        LedgerFixture::SetUp();
        // TClock::today() becomes the 20th, so rows dated later count toward Future but not toward
        // Today.
        TClock::setFixed(QDateTime(QDate(2024, 5, 20), QTime(10, 0)));
        food = addCategory(QStringLiteral("Food"), 1);
        salary = addCategory(QStringLiteral("Salary"), 2);
        household = LoadAccounts(db()).value(0).Id;
        TAccount card;
        card.Name = QStringLiteral("Card");
        card.Kind = akCard;
        card.Opening = M("-100");
        ASSERT_TRUE(edits().AddAccount(card).Ok);
        cardId = card.Id;
    }
    // An empty QDateTime is passed to release the fixed clock after each test.
    void TearDown() override { TClock::setFixed(QDateTime()); }
    TDbConnection &db() { return dm->Connection(); }
    TLedgerEdits edits() { return TLedgerEdits(*dm); }

    // A negative amount becomes an expense: "-12.50" stores 12.50 in FAmountOut under food. Any
    // other amount, zero included, becomes an income in FAmountIn under salary, unless catid is
    // given. A non-zero cleared state is set by a second edit. Returns the id that AddTransaction
    // put in t.
    qint32 add(const QDate &day, const char *amount, qint32 acid, int cleared = 0, qint32 catid = 0)
    {
        TTransaction t;
        t.FDate = day;
        const Money m = M(amount);
        t.FTransactionType = m < Money() ? ttExpense : ttIncome;
        (m < Money() ? t.FAmountOut : t.FAmountIn) = m < Money() ? -m : m;
        t.FCategory = catid ? catid : (m < Money() ? food : salary);
        t.FAccountId = acid;
        EXPECT_TRUE(edits().AddTransaction(t).Ok);
        if (cleared)
            EXPECT_TRUE(edits().SetCleared({t.FId}, cleared).Ok);
        return t.FId;
    }

    // The balances as the rows say, read the slow way.
    TAccountBalance recomputed(qint32 acid, const QDate &today)
    {
        const std::optional<TAccount> a = FindAccount(db(), QString::number(acid));
        auto sum = [&](const QString &where) {
            return a->Opening
                + Money::fromRaw(db().scalar(QStringLiteral("SELECT sum(inflow-outflow) FROM transactions WHERE acid=?1 AND %1").arg(where),
                                             {{QString(), acid}})
                                     .toLongLong());
        };
        TAccountBalance b;
        b.Today = sum(QStringLiteral("tdate < '%1'").arg(today.addDays(1).toString(Qt::ISODate)));
        b.Cleared = sum(QStringLiteral("cleared >= 1"));
        b.Reconciled = sum(QStringLiteral("cleared = 2"));
        return b;
    }
    // Compares every account's balances from AccountBalances with the slow recomputation; when
    // labels any failure.
    void expectBalancesExact(const char *when)
    {
        SCOPED_TRACE(when);
        const QDate today = TClock::today();
        for (const TAccountBalance &b : AccountBalances(db(), today, today)) {
            const TAccountBalance r = recomputed(b.Account.Id, today);
            EXPECT_EQ(b.Today, r.Today) << b.Account.Name.toStdString();
            EXPECT_EQ(b.Cleared, r.Cleared) << b.Account.Name.toStdString();
            EXPECT_EQ(b.Reconciled, r.Reconciled) << b.Account.Name.toStdString();
        }
    }
    // Dumps the non-zero rows of both month total tables as text, using columns 0, 1, 2 and 4, so
    // a change that should leave the totals alone can be compared before and after.
    QString monthTables()
    {
        QStringList rows;
        for (const char *sql : {"SELECT * FROM tlw_month_totals WHERE net<>0 ORDER BY 1",
                                "SELECT * FROM tlw_month_cat WHERE tcount<>0 ORDER BY 1, 2, 3"}) {
            TDbQuery q = db().query(QLatin1String(sql));
            while (q.next())
                rows << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString() + QLatin1Char('|')
                            + q.value(2).toString() + QLatin1Char('|') + q.value(4).toString();
        }
        return rows.join(QLatin1Char('\n'));
    }

    qint32 food = 0, salary = 0, household = 0, cardId = 0;
};

TEST_F(AccountsFixture, AnOlderFileGetsOneAccountHoldingEveryRow)
{
    // As a file from before accounts: no table, no account on the rows.
    add(QDate(2023, 11, 3), "-12.50", household);
    add(QDate(2024, 2, 1), "1000", household);
    // Dropping the table and clearing acid makes the file look as if it had no accounts. InitData
    // must then create one account named Household, opening on the earliest row's day, and attach
    // both rows to it.
    db().execute(QStringLiteral("DROP TABLE accounts"));
    db().execute(QStringLiteral("UPDATE transactions SET acid=NULL"));
    dm->InitData();
    const QList<TAccount> accounts = LoadAccounts(db());
    ASSERT_EQ(accounts.size(), 1);
    EXPECT_EQ(accounts.first().Name, QStringLiteral("Household"));
    EXPECT_EQ(accounts.first().OpeningDate, QDate(2023, 11, 3));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM transactions WHERE acid=?1"), {{QString(), accounts.first().Id}}).toInt(), 2);
    // A row another program added without an account goes to the first open one at the next open.
    db().execute(QStringLiteral("INSERT INTO transactions (tdate, inflow, outflow, catid, typeid) VALUES ('2024-03-01', 0, 50000, NULL, 1)"));
    dm->InitData();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM transactions WHERE acid IS NULL")).toInt(), 0);
    // 982.50 = 1000 - 12.50 - 5.00. The outflow of 50000 written in raw units is 5.00, and that
    // row now belongs to the account.
    EXPECT_EQ(AccountBalances(db(), TClock::today(), TClock::today()).first().Today, M("982.50"));
}

TEST_F(AccountsFixture, BalancesStayExactThroughEveryWrite)
{
    // The cache exists before any write, so every edit below has to keep it up to date.
    EnsureAccountBalanceCache(db());
    QList<qint32> ids;
    // Twelve rows alternate between household and card. Every third row is an income of 300 and
    // the rest are expenses of 20.25. i % 3 also sets the cleared state to 0, 1 or 2. The days run
    // 1, 3 and so on up to 23, over six months.
    for (int i = 0; i < 12; ++i)
        ids << add(QDate(2024, 1 + i % 6, 1 + 2 * i), i % 3 ? "-20.25" : "300", i % 2 ? cardId : household, i % 3);
    expectBalancesExact("added");
    TTransaction moved;
    ASSERT_TRUE(dm->GetTransactionData(ids[0], moved));
    moved.FAccountId = cardId;
    moved.FDate = QDate(2024, 5, 25); // after today: out of today's balance, in the future one
    moved.FAmountIn = M("310");
    // One update changes the account, month, day and amount together, so the old row's amounts
    // must leave the old account and month.
    ASSERT_TRUE(edits().UpdateTransactions({moved}).Ok);
    expectBalancesExact("moved to another account and month");
    ASSERT_TRUE(edits().SetCleared({ids[1], ids[2]}, csReconciled).Ok);
    ASSERT_TRUE(edits().DeleteTransactions({ids[3], ids[4]}).Ok);
    expectBalancesExact("cleared and deleted");
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(edits().Undo().Ok);
    expectBalancesExact("undone");
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(edits().Redo().Ok);
    expectBalancesExact("redone");
    {
        // An import's many rows, summed once at the end.
        TDbTransaction tx(db());
        TMonthTotalsBulkInsert totals(db());
        TImportRowsWriter writer(db(), &totals);
        std::vector<TTransaction> rows(150);
        for (int i = 0; i < 150; ++i) {
            rows[i].FDate = QDate(2024, 1 + i % 5, 1 + i % 28);
            rows[i].FAmountOut = M("1.10");
            rows[i].FTransactionType = ttExpense;
            // Even rows carry account 0, and every row is an expense of 1.10 written through the
            // bulk writer, not through the edits above.
            rows[i].FAccountId = i % 2 ? cardId : 0;
            writer.add(rows[i]);
        }
        writer.flush();
        totals.finish();
        tx.commit();
    }
    expectBalancesExact("imported");
    // Every imported row is stored cleared, with 11000 as the raw form of 1.10, just as 50000 was
    // the raw form of 5.00.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM transactions WHERE cleared=1 AND outflow=11000")).toInt(), 150);
    // The kept sums equal sums rebuilt from the rows.
    auto table = [&] {
        QStringList rows;
        TDbQuery q = db().query(QStringLiteral("SELECT acid, ym, net, cnet, rnet FROM tlw_month_acct "
                                               "WHERE net<>0 OR cnet<>0 OR rnet<>0 ORDER BY 1, 2"));
        while (q.next())
            rows << QStringList{q.text(0), q.text(1), q.text(2), q.text(3), q.text(4)}.join(QLatin1Char('|'));
        return rows;
    };
    const QStringList kept = table();
    // The table is rebuilt from the rows and must match the kept one row for row, which shows the
    // kept sums were exact after all these writes.
    db().execute(QStringLiteral("DROP TABLE tlw_month_acct"));
    EXPECT_TRUE(EnsureAccountBalanceCache(db()));
    EXPECT_EQ(kept, table());
}

TEST_F(AccountsFixture, FutureBalanceCountsLaterRowsAndRecurringOccurrences)
{
    add(QDate(2024, 5, 2), "-40", cardId);
    add(QDate(2024, 5, 28), "-60", cardId);
    TSchedule rent;
    rent.FDate = QDate(2024, 5, 25);
    rent.FTransactionType = ttExpense;
    rent.FAmountOut = M("500");
    rent.FCategory = food;
    rent.FScheduleType = stWeekly;
    rent.FAccountId = cardId;
    ASSERT_TRUE(edits().AddSchedule(rent).Ok);
    const QList<TAccountBalance> b = AccountBalances(db(), QDate(2024, 5, 20), QDate(2024, 5, 31));
    ASSERT_EQ(b.size(), 2);
    EXPECT_EQ(b[1].Account.Name, QStringLiteral("Card"));
    // Today is -100 - 40 = -140. Future adds the -60 row and one -500 occurrence: -140 - 60 - 500
    // = -700.
    EXPECT_EQ(b[1].Today, M("-140"));
    EXPECT_EQ(b[1].Future, M("-700")); // the row of the 28th and one weekly occurrence (the 25th; the next is in June)
    // Household has no rows and no schedule, so its Future equals its Today.
    EXPECT_EQ(b[0].Future, b[0].Today);
}

TEST_F(AccountsFixture, TransfersAreInNoTotalAndMoveAsOne)
{
    add(QDate(2024, 5, 3), "-30", household);
    add(QDate(2024, 5, 4), "2000", household);
    dm->RefreshActualTotals();
    const Money inBefore = dm->TotalIn, outBefore = dm->TotalOut;
    const QString tablesBefore = monthTables();

    // The transfer creates two rows, each naming the other in xferid: money leaves household and
    // enters the card.
    const TEditResult t = edits().AddTransfer(QDate(2024, 5, 10), M("250"), household, cardId, QStringLiteral("pay off"));
    ASSERT_TRUE(t.Ok) << t.Message().toStdString();
    const qint32 in = db().scalar(QStringLiteral("SELECT xferid FROM transactions WHERE tid=?1"), {{QString(), t.Id}}).toInt();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT xferid FROM transactions WHERE tid=?1"), {{QString(), in}}).toInt(), t.Id);
    dm->RefreshActualTotals();
    EXPECT_EQ(dm->TotalIn, inBefore);
    EXPECT_EQ(dm->TotalOut, outBefore);
    EXPECT_EQ(monthTables(), tablesBefore);
    const QList<TAccountBalance> b = AccountBalances(db(), TClock::today(), TClock::today());
    // Household is 2000 - 30 - 250 = 1720, and the card's -100 opening plus 250 gives 150. The
    // month tables and TotalIn and TotalOut are unchanged.
    EXPECT_EQ(b[0].Today, M("1720"));
    EXPECT_EQ(b[1].Today, M("150"));

    // One side edited: the other follows its day and amount; deleted: both go; undo: both come back.
    TTransaction side;
    ASSERT_TRUE(dm->GetTransactionData(in, side));
    side.FAmountIn = M("300");
    side.FDate = QDate(2024, 5, 11);
    side.FCategory = food; // a transfer keeps no category
    ASSERT_TRUE(edits().UpdateTransactions({side}).Ok);
    TTransaction other;
    ASSERT_TRUE(dm->GetTransactionData(t.Id, other));
    EXPECT_EQ(other.FAmountOut, M("300"));
    EXPECT_EQ(other.FDate, QDate(2024, 5, 11));
    ASSERT_TRUE(dm->GetTransactionData(in, side));
    // The category set on the edit is dropped, and the row stays a transfer.
    EXPECT_EQ(side.FCategory, 0);
    EXPECT_EQ(side.FTransactionType, int(ttTransfer));
    EXPECT_EQ(monthTables(), tablesBefore);

    // A transfer row refuses a category. Deleting one side removes both, so the count of typeid 4
    // rows drops from 2 to 0.
    EXPECT_FALSE(edits().SetCategory({in}, food).Ok);
    ASSERT_TRUE(edits().DeleteTransactions({in}).Ok);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM transactions WHERE typeid=4")).toInt(), 0);
    const TEditResult undoDelete = edits().Undo();
    ASSERT_TRUE(undoDelete.Ok) << undoDelete.Message().toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM transactions WHERE typeid=4")).toInt(), 2);
    // Undo steps go back in reverse order: first the delete, then the edit, then the transfer.
    // That leaves no typeid 4 rows at all.
    const TEditResult undoEdit = edits().Undo();
    ASSERT_TRUE(undoEdit.Ok) << undoEdit.Message().toStdString(); // the edit
    ASSERT_TRUE(edits().Undo().Ok); // the transfer itself
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM transactions WHERE typeid=4")).toInt(), 0);
    expectBalancesExact("after the undos");
}

TEST_F(AccountsFixture, RefusedAccountAndTransferChangesChangeNothing)
{
    TAccount closed;
    closed.Name = QStringLiteral("Old savings");
    ASSERT_TRUE(edits().AddAccount(closed).Ok);
    closed.Closed = true;
    ASSERT_TRUE(edits().UpdateAccount(closed).Ok);
    TAccount twin;
    // twin differs from Card only in case and a trailing space, yet it must count as a name that
    // is already taken.
    twin.Name = QStringLiteral("card ");
    // An account may be named like another's id: ids are never read as names.
    TAccount named;
    named.Name = QString::number(cardId);
    ASSERT_TRUE(edits().AddAccount(named).Ok);
    // A transfer by id succeeds even though an account is named with cardId's digits. It is
    // undone, so the table has no rows for the count below.
    const TEditResult byId = edits().AddTransfer(QDate(2024, 5, 1), M("5"), household, cardId);
    ASSERT_TRUE(byId.Ok) << byId.Message().toStdString();
    ASSERT_TRUE(edits().Undo().Ok);
    // None of the refused changes below may add an undo step.
    const qint64 historyBefore = edits().History().size();
    const struct
    {
        const char *what;
        std::function<TEditResult()> change;
    } cases[] = {
        {"a name taken by an open account", [&] { return edits().AddAccount(twin); }},
        {"no name", [&] { TAccount a; a.Name = QStringLiteral("  "); return edits().AddAccount(a); }},
        {"a transfer to itself", [&] { return edits().AddTransfer(QDate(2024, 5, 1), M("5"), household, household); }},
        {"a transfer of nothing", [&] { return edits().AddTransfer(QDate(2024, 5, 1), M("0"), household, cardId); }},
        {"a transfer into a closed account", [&] { return edits().AddTransfer(QDate(2024, 5, 1), M("5"), household, closed.Id); }},
        {"a transfer from no account", [&] { return edits().AddTransfer(QDate(2024, 5, 1), M("5"), 999, household); }},
    };
    for (const auto &c : cases) {
        const TEditResult r = c.change();
        EXPECT_FALSE(r.Ok) << c.what;
        EXPECT_FALSE(r.Message().isEmpty()) << c.what;
    }
    EXPECT_EQ(edits().History().size(), historyBefore);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM transactions")).toInt(), 0);

    // Card and the named account can be closed, but closing household, the last open account, is
    // refused and leaves it open.
    TAccount card = *FindAccount(db(), QStringLiteral("Card"));
    card.Closed = true;
    ASSERT_TRUE(edits().UpdateAccount(card).Ok);
    named.Closed = true;
    ASSERT_TRUE(edits().UpdateAccount(named).Ok);
    TAccount lastOpen = *FindAccount(db(), QString::number(household));
    lastOpen.Closed = true;
    EXPECT_FALSE(edits().UpdateAccount(lastOpen).Ok);
    EXPECT_FALSE(FindAccount(db(), QString::number(household))->Closed);
}

TEST_F(AccountsFixture, ReconcileMarksTheClearedRowsOnlyWhenTheyAddUp)
{
    const qint32 a = add(QDate(2024, 5, 1), "-40", cardId, csCleared);
    const qint32 b = add(QDate(2024, 5, 5), "-10", cardId, csCleared);
    add(QDate(2024, 5, 6), "-7", cardId);                   // not cleared: waits
    add(QDate(2024, 5, 30), "-99", cardId, csCleared);       // after the statement
    // On the 15th with a statement of -150: Reconciled is the opening -100, and Ticked is the two
    // cleared rows, -40 and -10. Difference is -150 - (-100 - 50) = 0. Rows holds the three rows
    // up to the 15th, without the one on the 30th.
    TReconciliation r = ReconcileFigures(db(), cardId, QDate(2024, 5, 15), M("-150"));
    EXPECT_EQ(r.Reconciled, M("-100"));
    EXPECT_EQ(r.Ticked, M("-50"));
    EXPECT_EQ(r.Difference, M("0"));
    ASSERT_EQ(r.Rows.size(), 3);

    // -151 does not match the ticked rows and is refused. -150 marks a and b reconciled and
    // records the day and balance on the account.
    EXPECT_FALSE(edits().Reconcile(cardId, QDate(2024, 5, 15), M("-151"), {a, b}).Ok);
    ASSERT_TRUE(edits().Reconcile(cardId, QDate(2024, 5, 15), M("-150"), {a, b}).Ok);
    const TAccount card = *FindAccount(db(), QStringLiteral("Card"));
    EXPECT_EQ(card.LastReconciled, QDate(2024, 5, 15));
    EXPECT_EQ(card.LastReconciledBalance, M("-150"));
    // At month end with -256: Reconciled is now -150, and the cleared row of the 30th is ticked.
    // That leaves -256 - (-150 - 99) = -7, which is the uncleared row.
    r = ReconcileFigures(db(), cardId, QDate(2024, 5, 31), M("-256"));
    EXPECT_EQ(r.Reconciled, M("-150"));
    EXPECT_EQ(r.Difference, M("-7")); // the row still not cleared
    // One undo takes back the whole reconciliation: the account's last reconciled day and every
    // reconciled mark.
    ASSERT_TRUE(edits().Undo().Ok);
    EXPECT_FALSE(FindAccount(db(), QStringLiteral("Card"))->LastReconciled.isValid());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM transactions WHERE cleared=2")).toInt(), 0);
    expectBalancesExact("reconciliation undone");
}

} // namespace
