// Two and three computers through sync folders: setting up, joining, edits on
// both sides merged, and the rules where plain last-writer-wins is wrong for a
// ledger (docs/sync.md, "Rules for a ledger").
#include "sync_fixture.h"

using namespace synctest;

namespace {

// Fixture shared by every test in this file; each test calls twoComputers first, because a, b,
// food and rent stay null or zero until it runs.
struct ExchangeTest : SyncFixture
{
    // A has a ledger and sets the folder up; B joins with a new file.
    void twoComputers()
    {
        // computer() returns a reference held by the fixture, and only its address is kept here,
        // so a and b do not own the computers.
        a = &computer(QStringLiteral("a"));
        food = a->category(QStringLiteral("Food"));
        rent = a->category(QStringLiteral("Rent"));
        // Both rows are added before A's first sync, so they go into what A writes when it sets
        // the folder up, and B gets them by joining rather than by a later exchange.
        a->add(QDate(2024, 5, 1), "12.50", food, QStringLiteral("bread"));
        a->add(QDate(2024, 5, 2), "900", rent, QStringLiteral("may rent"));
        // The report's Problems are joined into the failure message only, so a failed assert shows
        // why the setup was refused.
        const TSyncReport set = a->sync();
        ASSERT_TRUE(set.Ok) << qPrintable(set.Problems.join(QLatin1Char('\n')));
        EXPECT_TRUE(set.SetUp);
        b = &computer(QStringLiteral("b"));
        // The delivery must come before B's sync; otherwise B's first run would find none of A's
        // files and could not report Joined.
        deliver(*a, *b);
        const TSyncReport joined = b->sync();
        ASSERT_TRUE(joined.Ok) << qPrintable(joined.Problems.join(QLatin1Char('\n')));
        EXPECT_TRUE(joined.Joined);
        // A has not yet read what B wrote while joining; tests that need both sides fully applied
        // call settleAll afterwards.
        deliverAll(all());
    }
    // Makes a three-way check: B matches A, and A matches the reference view built from all
    // computers, so two computers agreeing on the same wrong merge still fails.
    void expectSame()
    {
        const QStringList va = ledgerView(a->db());
        EXPECT_TRUE(sameRows(ledgerView(b->db()), va));
        EXPECT_TRUE(sameRows(va, referenceView(all(), a->db())));
    }
    TComputer *a = nullptr, *b = nullptr;
    // Ids as A returned them; later tests look B's ids up by name with categoryId where they need
    // B's own.
    qint32 food = 0, rent = 0;
};

} // namespace

// Checks that a joined file has every row and category, and that each transaction is still linked
// to the right category by name, not merely that the counts agree.
TEST_F(ExchangeTest, AJoiningComputerGetsTheWholeLedger)
{
    twoComputers();
    EXPECT_EQ(b->count(QStringLiteral("SELECT count(*) FROM transactions")), 2);
    EXPECT_EQ(b->count(QStringLiteral("SELECT count(*) FROM categories")), 2);
    // The join on catid with the name filter proves the bread row points at B's Food category,
    // which a bare row count could not show.
    EXPECT_EQ(b->count(QStringLiteral("SELECT count(*) FROM transactions t JOIN categories c ON c.catid=t.catid"
                                      " WHERE t.notes='bread' AND c.name='Food'")),
              1);
    expectSame();
    // The month tables of the joined file are exact.
    EXPECT_EQ(BalanceBefore(b->db(), QDate(2024, 6, 1)).raw(), BalanceBefore(a->db(), QDate(2024, 6, 1)).raw());
}

// settleAll first, so both computers start the offline edits from the same ledger.
TEST_F(ExchangeTest, EditsOnBothComputersOfflineAllArriveOnBoth)
{
    twoComputers();
    settleAll(all());
    // Offline on both: different columns of one row, new rows, a deletion.
    TTransaction onA = a->stored(a->tidOf(QStringLiteral("bread")));
    onA.FNotes = QStringLiteral("bread and butter");
    ASSERT_TRUE(a->edits->UpdateTransactions({onA}).Ok);
    a->add(QDate(2024, 5, 3), "4", food, QStringLiteral("milk"));
    TTransaction onB = b->stored(b->tidOf(QStringLiteral("bread")));
    onB.FAmountOut = M("13.75");
    ASSERT_TRUE(b->edits->UpdateTransactions({onB}).Ok);
    b->add(QDate(2024, 5, 4), "8", food, QStringLiteral("cheese"));
    // B deletes a row that A did not touch offline, so after settling it must be gone on both.
    ASSERT_TRUE(b->edits->DeleteTransactions({b->tidOf(QStringLiteral("may rent"))}).Ok);
    settleAll(all());
    // tidOf gives 0 for a row that is not there, which is how the deleted "may rent" is checked.
    for (TComputer *c : all()) {
        const TTransaction t = c->stored(c->tidOf(QStringLiteral("bread and butter")));
        EXPECT_EQ(t.FAmountOut.raw(), M("13.75").raw()) << qPrintable(c->name);
        EXPECT_GT(c->tidOf(QStringLiteral("milk")), 0);
        EXPECT_GT(c->tidOf(QStringLiteral("cheese")), 0);
        EXPECT_EQ(c->tidOf(QStringLiteral("may rent")), 0);
    }
    expectSame();
}

// B stamps its edit at 13:00 and A edits at 10:05, so comparing wall times alone would keep B's
// value; the test expects A's edit to win because A made it after applying B's.
TEST_F(ExchangeTest, AnEditMadeAfterSeeingAValueWinsWhateverTheClocks)
{
    twoComputers();
    // B's clock is three hours ahead: its edit carries a later time.
    TClock::setFixed(QDateTime(QDate(2024, 5, 20), QTime(13, 0)));
    TTransaction t = b->stored(b->tidOf(QStringLiteral("bread")));
    t.FNotes = QStringLiteral("from b");
    ASSERT_TRUE(b->edits->UpdateTransactions({t}).Ok);
    // The order matters: B syncs, its files reach A, and A syncs before editing, so A's edit
    // follows B's value rather than running alongside it.
    ASSERT_TRUE(b->sync().Ok);
    deliver(*b, *a);
    // A's clock is set earlier only after B's record is written, so A's edit carries the earlier
    // wall time.
    TClock::setFixed(QDateTime(QDate(2024, 5, 20), QTime(10, 5)));
    ASSERT_TRUE(a->sync().Ok);
    // A sees B's value and changes it with its own (earlier) clock.
    TTransaction seen = a->stored(a->tidOf(QStringLiteral("from b")));
    seen.FNotes = QStringLiteral("corrected on a");
    ASSERT_TRUE(a->edits->UpdateTransactions({seen}).Ok);
    settleAll(all());
    EXPECT_GT(b->tidOf(QStringLiteral("corrected on a")), 0);
    expectSame();
}

// A plan due on May 10 reaches both computers, and each approves it on its own before any
// exchange.
TEST_F(ExchangeTest, AnOccurrenceApprovedOnBothComputersIsOneTransaction)
{
    twoComputers();
    a->recurring(QDate(2024, 5, 10), rent, QStringLiteral("plan"));
    settleAll(all());
    ASSERT_TRUE(a->approveDue().Ok);
    ASSERT_TRUE(b->approveDue().Ok);
    // Checked on A before settling, so approval itself makes exactly one row locally.
    EXPECT_EQ(a->count(QStringLiteral("SELECT count(*) FROM transactions WHERE notes='plan'")), 1);
    settleAll(all());
    for (TComputer *c : all()) {
        EXPECT_EQ(c->count(QStringLiteral("SELECT count(*) FROM transactions WHERE notes='plan'")), 1) << qPrintable(c->name);
        // The join on atid checks that the one surviving transaction is still tied to its schedule
        // row on each computer.
        EXPECT_EQ(c->count(QStringLiteral("SELECT count(*) FROM transactions t JOIN schedule s ON s.atid=t.atid"
                                          " WHERE t.notes='plan'")),
                  1);
    }
    expectSame();
}

// Each computer imports the same five entries, ten in all; the expected counts after settling are
// 2 + 1 + 2 = 5, so an entry matched across computers is stored once.
TEST_F(ExchangeTest, TheSameStatementImportedOnBothStoresEachEntryOnce)
{
    twoComputers();
    // The two coffee entries share date, amount and text but carry different references, so they
    // stay two; the grocer entry has no reference and is imported on both, yet ends as one.
    const QList<TTransaction> statement{
        entry(QDate(2024, 5, 6), "3.10", QStringLiteral("COFFEE SHOP"), QStringLiteral("FIT-1")),
        entry(QDate(2024, 5, 6), "3.10", QStringLiteral("COFFEE SHOP"), QStringLiteral("FIT-2")),
        entry(QDate(2024, 5, 7), "20", QStringLiteral("GROCER 7781")),
        // Two equal entries without a reference are two entries.
        entry(QDate(2024, 5, 8), "2.50", QStringLiteral("PARKING")),
        entry(QDate(2024, 5, 8), "2.50", QStringLiteral("PARKING")),
    };
    ASSERT_TRUE(a->import(statement).Ok);
    ASSERT_TRUE(b->import(statement).Ok);
    settleAll(all());
    for (TComputer *c : all()) {
        EXPECT_EQ(c->count(QStringLiteral("SELECT count(*) FROM transactions WHERE notes='COFFEE SHOP'")), 2);
        EXPECT_EQ(c->count(QStringLiteral("SELECT count(*) FROM transactions WHERE notes='GROCER 7781'")), 1);
        EXPECT_EQ(c->count(QStringLiteral("SELECT count(*) FROM transactions WHERE notes='PARKING'")), 2);
    }
    expectSame();
}

// "Travel" on A and "travel " on B differ in case and a trailing space; the checks compare
// upper(trim(name)), so both must become one category.
TEST_F(ExchangeTest, ACategoryMadeWithOneNameOnBothEndsAsOneWithAllItsRows)
{
    twoComputers();
    const qint32 onA = a->category(QStringLiteral("Travel"));
    a->add(QDate(2024, 5, 9), "50", onA, QStringLiteral("train"));
    const qint32 onB = b->category(QStringLiteral("travel "));
    b->add(QDate(2024, 5, 9), "30", onB, QStringLiteral("bus"));
    settleAll(all());
    for (TComputer *c : all()) {
        EXPECT_EQ(c->count(QStringLiteral("SELECT count(*) FROM categories WHERE upper(trim(name))='TRAVEL'")), 1)
            << qPrintable(c->name);
        // One distinct catid across train and bus shows that both rows were moved onto the
        // surviving category.
        EXPECT_EQ(c->count(QStringLiteral("SELECT count(DISTINCT catid) FROM transactions WHERE notes IN ('train','bus')")), 1);
        EXPECT_EQ(c->count(QStringLiteral("SELECT count(*) FROM transactions t JOIN categories c ON c.catid=t.catid"
                                          " WHERE t.notes IN ('train','bus')")),
                  2);
    }
    expectSame();
}

// Checks that when A deletes Food into Rent, B's offline use of Food follows the replacement A
// chose instead of keeping Food alive.
TEST_F(ExchangeTest, RowsOfACategoryDeletedElsewhereGetTheReplacementChosenThere)
{
    twoComputers();
    settleAll(all());
    // B still uses Food offline while A deletes it, moving its rows to Rent.
    b->add(QDate(2024, 5, 11), "6", b->categoryId(QStringLiteral("Food")), QStringLiteral("apples"));
    ASSERT_TRUE(a->edits->DeleteCategory(food, rent).Ok);
    settleAll(all());
    for (TComputer *c : all()) {
        EXPECT_EQ(c->count(QStringLiteral("SELECT count(*) FROM categories WHERE name='Food'")), 0);
        // Expects 2: bread moved by A's deletion, and apples added on B after it had last synced.
        EXPECT_EQ(c->count(QStringLiteral("SELECT count(*) FROM transactions t JOIN categories c ON c.catid=t.catid"
                                          " WHERE t.notes IN ('apples','bread') AND c.name='Rent'")),
                  2)
            << qPrintable(c->name);
    }
    expectSame();
}

// Gifts is deleted on A with no replacement while B has used it offline; after settling, the
// category must exist again with flowers attached.
TEST_F(ExchangeTest, ACategoryDeletedWithoutReplacementThatIsStillUsedComesBack)
{
    twoComputers();
    const qint32 gifts = a->category(QStringLiteral("Gifts"));
    settleAll(all());
    b->add(QDate(2024, 5, 12), "25", b->categoryId(QStringLiteral("Gifts")), QStringLiteral("flowers"));
    ASSERT_TRUE(a->edits->DeleteCategory(gifts).Ok);
    settleAll(all());
    for (TComputer *c : all())
        EXPECT_EQ(c->count(QStringLiteral("SELECT count(*) FROM transactions t JOIN categories c ON c.catid=t.catid"
                                          " WHERE t.notes='flowers' AND c.name='Gifts'")),
                  1)
            << qPrintable(c->name);
    expectSame();
}

// Checks that A's undo reaches B as an ordinary change, while B's undo history does not grow from
// records applied from A.
TEST_F(ExchangeTest, AnUndoSyncsAndEachHistoryStaysItsOwn)
{
    twoComputers();
    settleAll(all());
    // The size is taken after settling, so later growth could only come from A's delete and undo
    // arriving.
    const int historyOfB = int(b->edits->History().size());
    ASSERT_TRUE(a->edits->DeleteTransactions({a->tidOf(QStringLiteral("bread"))}).Ok);
    settleAll(all());
    EXPECT_EQ(b->tidOf(QStringLiteral("bread")), 0);
    ASSERT_TRUE(a->edits->Undo().Ok);
    settleAll(all());
    EXPECT_GT(b->tidOf(QStringLiteral("bread")), 0);
    // What came from A is not in B's history: B's undo does not undo A's change.
    EXPECT_EQ(int(b->edits->History().size()), historyOfB);
    expectSame();
}

// A edits bread, B edits A's result, and both settle; A's undo would overwrite B's newer value, so
// it is expected to fail and leave B's notes in place.
TEST_F(ExchangeTest, ARemoteChangeOverTakesALocalUndo)
{
    twoComputers();
    settleAll(all());
    TTransaction t = a->stored(a->tidOf(QStringLiteral("bread")));
    t.FNotes = QStringLiteral("edited on a");
    ASSERT_TRUE(a->edits->UpdateTransactions({t}).Ok);
    settleAll(all());
    TTransaction u = b->stored(b->tidOf(QStringLiteral("edited on a")));
    u.FNotes = QStringLiteral("edited on b");
    ASSERT_TRUE(b->edits->UpdateTransactions({u}).Ok);
    settleAll(all());
    // The row A's edit changed was changed since by B: A's undo is refused, nothing changes.
    const TEditResult undo = a->edits->Undo();
    EXPECT_FALSE(undo.Ok);
    EXPECT_GT(a->tidOf(QStringLiteral("edited on b")), 0);
}

// Checks that the cached month totals stay exact while records of adds, a move across a year, a
// deletion and a category merge are applied.
TEST_F(ExchangeTest, TheMonthTablesStayExactWhileRecordsAreApplied)
{
    twoComputers();
    settleAll(all());
    // The caches are built on both files first, so applying records must keep existing caches up
    // to date rather than build them from scratch.
    EnsureMonthTotalsCache(a->db());
    EnsureMonthTotalsCache(b->db());
    const qint32 extra = a->category(QStringLiteral("Extra"));
    for (int i = 0; i < 5; ++i)
        a->add(QDate(2024, 3 + i, 10), "7.25", i % 2 ? food : extra, QStringLiteral("m%1").arg(i));
    TTransaction moved = a->stored(a->tidOf(QStringLiteral("m1")));
    // m1 moves from April 2024 to December 2023 and its amount changes to 99, so two months in
    // different years change totals.
    moved.FDate = QDate(2023, 12, 31);
    moved.FAmountOut = M("99");
    ASSERT_TRUE(a->edits->UpdateTransactions({moved}).Ok);
    ASSERT_TRUE(a->edits->DeleteTransactions({a->tidOf(QStringLiteral("m2"))}).Ok);
    // B's rows of Food move with the deletion A makes.
    b->add(QDate(2024, 6, 3), "4", b->categoryId(QStringLiteral("Food")), QStringLiteral("from b"));
    // Food is deleted into Rent after B added "from b" to Food offline, so B's June row must also
    // move into Rent's month totals.
    ASSERT_TRUE(a->edits->DeleteCategory(food, rent).Ok);
    settleAll(all());
    expectMonthTablesExact(b->db());
    expectMonthTablesExact(a->db());
    expectSame();
}

// Checks that a value in a column this schema lacks is kept when it arrives and shows once the
// column is added.
TEST_F(ExchangeTest, AColumnThisVersionLacksIsKeptAndShownOnceTheTableHasIt)
{
    twoComputers();
    settleAll(all());
    // A newer version on A has a column B's tables lack.
    a->db().execute(QStringLiteral("ALTER TABLE transactions ADD COLUMN future TEXT"));
    a->db().execute(QStringLiteral("ALTER TABLE tlw_undo_transactions ADD COLUMN future TEXT"));
    a->add(QDate(2024, 5, 7), "5", food, QStringLiteral("from a newer version"));
    // The value is set with raw SQL after the add.
    a->db().execute(QStringLiteral("UPDATE transactions SET future='kept' WHERE notes='from a newer version'"));
    ASSERT_TRUE(a->sync().Ok);
    deliver(*a, *b);
    ASSERT_TRUE(b->sync().Ok);
    EXPECT_GT(b->tidOf(QStringLiteral("from a newer version")), 0);
    // B is updated: its schema gains the column, and the value it kept shows.
    b->db().execute(QStringLiteral("ALTER TABLE transactions ADD COLUMN future TEXT"));
    // No new files are delivered before this sync, so the value can only come from what B kept
    // from the earlier run.
    ASSERT_TRUE(b->sync().Ok);
    EXPECT_EQ(b->db().scalar(QStringLiteral("SELECT future FROM transactions WHERE notes='from a newer version'")).toString(),
              QStringLiteral("kept"));
}

namespace {
// Helper for the budget tests; SetAmount is always true, and a null amount leaves Amount unset,
// which the budget test uses to remove a row.
TBudgetChange budgetChange(qint32 category, const QDate &month, bool oneMonth, const char *amount)
{
    TBudgetChange c;
    c.Category = category;
    c.Month = month;
    c.OneMonth = oneMonth;
    c.SetAmount = true;
    if (amount)
        c.Amount = M(amount);
    return c;
}
} // namespace

// Going by the queries below, kind 2 is a one-month row keyed by month, kind 1 is the every-month
// row and kind 3 is carry-over; Food is expected to end with one row of each, three in all.
TEST_F(ExchangeTest, OneCategoryAndMonthBudgetedOnBothEndsAsOneRowWithTheLaterAmount)
{
    twoComputers();
    settleAll(all());
    const QDate may(2024, 5, 1);
    // Offline: both set Food's May amount and its every-month amount; A first, B later.
    ASSERT_TRUE(a->edits->ChangeBudget(budgetChange(food, may, true, "200")).Ok);
    ASSERT_TRUE(a->edits->ChangeBudget(budgetChange(food, may, false, "150")).Ok);
    // Moving the fixed clock on by 60 seconds makes each of B's writes later than A's, which
    // decides the amounts: 250 over 200 and 175 over 150.
    TClock::setFixed(TClock::now().addSecs(60));
    const qint32 foodOnB = b->categoryId(QStringLiteral("Food"));
    ASSERT_TRUE(b->edits->ChangeBudget(budgetChange(foodOnB, may, true, "250")).Ok);
    ASSERT_TRUE(b->edits->ChangeBudget(budgetChange(foodOnB, may, false, "175")).Ok);
    // Carry-over switched on in different months: one row, the later start.
    TBudgetChange carryA;
    carryA.Category = food;
    carryA.Month = may;
    carryA.Carry = true;
    ASSERT_TRUE(a->edits->ChangeBudget(carryA).Ok);
    TBudgetChange carryB = carryA;
    carryB.Category = foodOnB;
    // A switches carry-over on from May and B, later, from June; the check expects a single kind 3
    // row for 2024-06.
    carryB.Month = QDate(2024, 6, 1);
    TClock::setFixed(TClock::now().addSecs(60));
    ASSERT_TRUE(b->edits->ChangeBudget(carryB).Ok);
    settleAll(all());
    for (TComputer *c : all()) {
        SCOPED_TRACE(qPrintable(c->name));
        const qint32 id = c->categoryId(QStringLiteral("Food"));
        // count binds ?1 to the id and returns the first column, so it also reads amount values
        // compared as raw money.
        EXPECT_EQ(c->count(QStringLiteral("SELECT count(*) FROM budget WHERE catid=?1"), {{QString(), id}}), 3);
        EXPECT_EQ(c->count(QStringLiteral("SELECT amount FROM budget WHERE catid=?1 AND kind=2 AND month='2024-05'"),
                           {{QString(), id}}),
                  M("250").raw());
        EXPECT_EQ(c->count(QStringLiteral("SELECT amount FROM budget WHERE catid=?1 AND kind=1"), {{QString(), id}}),
                  M("175").raw());
        EXPECT_EQ(c->count(QStringLiteral("SELECT count(*) FROM budget WHERE catid=?1 AND kind=3 AND month='2024-06'"),
                           {{QString(), id}}),
                  1);
    }
    expectSame();
    // Removed on one computer, set again on the other later: the later one stands.
    ASSERT_TRUE(a->edits->ChangeBudget(budgetChange(food, may, true, nullptr)).Ok);
    settleAll(all());
    EXPECT_EQ(b->count(QStringLiteral("SELECT count(*) FROM budget WHERE kind=2")), 0);
    TClock::setFixed(TClock::now().addSecs(60));
    ASSERT_TRUE(b->edits->ChangeBudget(budgetChange(foodOnB, may, true, "90")).Ok);
    settleAll(all());
    EXPECT_EQ(a->count(QStringLiteral("SELECT amount FROM budget WHERE kind=2 AND month='2024-05'")), M("90").raw());
    expectSame();
}

// A's Travel has May 80 and every-month 60; B's "travel", made later, has May 120 and July 40.
// After the join, one category holds three rows: May 120, July 40 and every-month 60.
TEST_F(ExchangeTest, BudgetsFollowACategoryJoinedByNameOrDeletedWithAReplacement)
{
    twoComputers();
    settleAll(all());
    const QDate may(2024, 5, 1);
    // "Travel" made on both with a May budget each, B's later: one category, one May row, B's amount.
    const qint32 onA = a->category(QStringLiteral("Travel"));
    ASSERT_TRUE(a->edits->ChangeBudget(budgetChange(onA, may, true, "80")).Ok);
    ASSERT_TRUE(a->edits->ChangeBudget(budgetChange(onA, may, false, "60")).Ok);
    TClock::setFixed(TClock::now().addSecs(60));
    const qint32 onB = b->category(QStringLiteral("travel"));
    ASSERT_TRUE(b->edits->ChangeBudget(budgetChange(onB, may, true, "120")).Ok);
    ASSERT_TRUE(b->edits->ChangeBudget(budgetChange(onB, QDate(2024, 7, 1), true, "40")).Ok);
    settleAll(all());
    for (TComputer *c : all()) {
        SCOPED_TRACE(qPrintable(c->name));
        EXPECT_EQ(c->count(QStringLiteral("SELECT count(*) FROM budget b JOIN categories c ON c.catid=b.catid"
                                          " WHERE upper(c.name)='TRAVEL'")),
                  3);
        EXPECT_EQ(c->count(QStringLiteral("SELECT amount FROM budget WHERE kind=2 AND month='2024-05'")), M("120").raw());
        EXPECT_EQ(c->count(QStringLiteral("SELECT amount FROM budget WHERE kind=1")), M("60").raw());
        // No budget row may be left pointing at the category id that the join removed.
        EXPECT_EQ(c->count(QStringLiteral("SELECT count(*) FROM budget WHERE catid NOT IN (SELECT catid FROM categories)")), 0);
    }
    expectSame();
    // A deletes Travel into Rent while B, offline, budgets Travel in August: the row goes to Rent.
    const qint32 travelOnB = b->categoryId(QStringLiteral("Travel"));
    // B budgets Travel for August offline, after the last settle, while A deletes Travel into
    // Rent.
    ASSERT_TRUE(b->edits->ChangeBudget(budgetChange(travelOnB, QDate(2024, 8, 1), true, "33")).Ok);
    ASSERT_TRUE(a->edits->DeleteCategory(a->categoryId(QStringLiteral("Travel")), rent).Ok);
    settleAll(all());
    for (TComputer *c : all()) {
        SCOPED_TRACE(qPrintable(c->name));
        const qint32 r = c->categoryId(QStringLiteral("Rent"));
        // Every budget row must now be on Rent: May 120, July 40, every-month 60 and B's August
        // 33.
        EXPECT_EQ(c->count(QStringLiteral("SELECT count(*) FROM budget WHERE catid<>?1"), {{QString(), r}}), 0);
        EXPECT_EQ(c->count(QStringLiteral("SELECT amount FROM budget WHERE catid=?1 AND kind=2 AND month='2024-08'"),
                           {{QString(), r}}),
                  M("33").raw());
        EXPECT_EQ(c->count(QStringLiteral("SELECT amount FROM budget WHERE catid=?1 AND kind=2 AND month='2024-05'"),
                           {{QString(), r}}),
                  M("120").raw());
    }
    expectSame();
}

// Trace with t as A's first write: A sets 80 at t, B sets 120 at t+60, A sets 95 at t+120, and B
// joins at t+180. The joined row must keep 120's own time t+60, not the join time t+180, or it
// would beat A's 95.
TEST_F(ExchangeTest, JoiningBudgetRowsCopiesTheLatestWriteWithItsOwnTimeSoALaterEditStands)
{
    twoComputers();
    settleAll(all());
    const QDate may(2024, 5, 1);
    // A makes "Travel" with May 80 and syncs; B gets it only after making "travel" with May 120.
    const qint32 onA = a->category(QStringLiteral("Travel"));
    ASSERT_TRUE(a->edits->ChangeBudget(budgetChange(onA, may, true, "80")).Ok);
    ASSERT_TRUE(a->sync().Ok);
    TClock::setFixed(TClock::now().addSecs(60));
    const qint32 onB = b->category(QStringLiteral("travel"));
    ASSERT_TRUE(b->edits->ChangeBudget(budgetChange(onB, may, true, "120")).Ok);
    ASSERT_TRUE(b->sync().Ok);
    // Later, offline, A changes its own May row to 95.
    TClock::setFixed(TClock::now().addSecs(60));
    ASSERT_TRUE(a->edits->ChangeBudget(budgetChange(onA, may, true, "95")).Ok);
    // Later still, B sees A's Travel and joins the rows: its copy of 120 must not beat A's 95.
    TClock::setFixed(TClock::now().addSecs(60));
    // A's files reach B only here, after B made its own "travel", so B's sync is the one that
    // joins the two categories.
    deliver(*a, *b);
    ASSERT_TRUE(b->sync().Ok);
    settleAll(all());
    for (TComputer *c : all()) {
        SCOPED_TRACE(qPrintable(c->name));
        EXPECT_EQ(c->count(QStringLiteral("SELECT count(*) FROM budget WHERE kind=2 AND month='2024-05'")), 1);
        EXPECT_EQ(c->count(QStringLiteral("SELECT amount FROM budget WHERE kind=2 AND month='2024-05'")), M("95").raw());
    }
    expectSame();
}

// A deletes Travel into no category while B budgets Travel's May; the budget waits unseen, even in
// a snapshot a late computer starts from, and appears when A undoes the deletion.
TEST_F(ExchangeTest, ABudgetWhoseCategoryWentIntoNoCategoryWaitsAndShowsWhenTheDeletionIsUndone)
{
    twoComputers();
    const qint32 travel = a->category(QStringLiteral("Travel"));
    a->add(QDate(2024, 5, 6), "30", travel, QStringLiteral("train"));
    settleAll(all());
    // Offline: A deletes Travel into "no category"; B budgets Travel's May.
    ASSERT_TRUE(a->edits->DeleteCategory(travel, 0).Ok);
    ASSERT_TRUE(b->edits->ChangeBudget(budgetChange(b->categoryId(QStringLiteral("Travel")), QDate(2024, 5, 1), true, "70")).Ok);
    settleAll(all());
    // B's next run writes a snapshot (its own records since the last one are a quarter
    // of the rows) with the waiting row in it; a computer joining later starts from it.
    b->snapshotEvery = 1;
    for (int i = 0; i < 4; ++i)
        b->add(QDate(2024, 5, 7 + i), "3", b->categoryId(QStringLiteral("Food")), QStringLiteral("tea %1").arg(i));
    ASSERT_TRUE(b->sync().Ok);
    // The late computer is made only after B's snapshot run, and deliverAll runs before its first
    // sync so it finds every file there.
    TComputer &late = computer(QStringLiteral("late"));
    deliverAll(all());
    const TSyncReport joined = late.sync();
    ASSERT_TRUE(joined.Ok) << qPrintable(joined.Problems.join(QLatin1Char('\n')));
    settleAll(all());
    for (TComputer *c : all()) {
        SCOPED_TRACE(qPrintable(c->name));
        // B's May 70 budget has no category to show under, so no computer has any budget row while
        // the deletion stands.
        EXPECT_EQ(c->count(QStringLiteral("SELECT count(*) FROM budget")), 0);
        EXPECT_EQ(c->count(QStringLiteral("SELECT count(*) FROM transactions WHERE notes='train' AND catid=0")), 1);
    }
    expectSame();
    // Checked on its own because expectSame compares only a and b with the reference.
    EXPECT_TRUE(sameRows(ledgerView(late.db()), ledgerView(a->db())));
    // A takes the deletion back: the category returns with B's budget.
    ASSERT_TRUE(a->edits->Undo().Ok);
    settleAll(all());
    for (TComputer *c : all()) {
        SCOPED_TRACE(qPrintable(c->name));
        EXPECT_EQ(c->count(QStringLiteral("SELECT amount FROM budget b JOIN categories c ON c.catid=b.catid"
                                          " WHERE c.name='Travel' AND b.kind=2 AND b.month='2024-05'")),
                  M("70").raw());
    }
    expectSame();
    EXPECT_TRUE(sameRows(ledgerView(late.db()), ledgerView(a->db())));
}
