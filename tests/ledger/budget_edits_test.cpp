// Every budget change is one action of the history, undone and redone row for
// row; wrong ones change nothing; a read-only file refuses them; an older file
// gains the budget table at open.
#include "ledger/budget_figures.h"
#include "ledger/ledger_edits.h"
#include "ledger_fixture.h"
#include "money_print.h"
#include "store/undo_log.h"

#include <QFile>
#include <functional>

namespace {

// The parsed value is dereferenced unchecked, so every literal passed here must be valid money
// text.
Money M(const char *text) { return *Money::parse(QString::fromLatin1(text)); }

// Each budget row becomes one pipe-joined string, ordered by budid. Comparing two such lists
// therefore catches any added, removed or altered row, ids included.
QStringList budgetRows(TDbConnection &db)
{
    QStringList rows;
    TDbQuery q = db.query(QStringLiteral("SELECT budid, catid, kind, month, amount FROM budget ORDER BY budid"));
    while (q.next())
        rows << QStringLiteral("%1|%2|%3|%4|%5").arg(q.int64(0)).arg(q.int64(1)).arg(q.int64(2)).arg(q.text(3)).arg(q.int64(4));
    return rows;
}

// A null value leaves Amount empty, which the cases use to remove an amount. A valid month turns
// the change into a one-month amount instead of the every-month one.
TBudgetChange amount(qint32 catid, const char *value, const QDate &month = {})
{
    TBudgetChange c;
    c.Category = catid;
    c.SetAmount = true;
    if (value)
        c.Amount = M(value);
    c.OneMonth = month.isValid();
    c.Month = month;
    return c;
}

// Only carry-over changes here: SetAmount stays false, so no amount is touched.
TBudgetChange carry(qint32 catid, bool on, const QDate &month = {})
{
    TBudgetChange c;
    c.Category = catid;
    c.Carry = on;
    c.Month = month;
    return c;
}

// Food is an expense category in group Home and Pay is an income category. Food has spending in
// November and December 2024, and Pay has income in December.
struct BudgetEditsTest : LedgerFixture
{
    qint32 food = 0, pay = 0;
    void SetUp() override
    {
        LedgerFixture::SetUp();
        food = addCategory(QStringLiteral("Food"), ctExpense, QStringLiteral("Home"));
        pay = addCategory(QStringLiteral("Pay"), ctIncome);
        addTransaction(QDate(2024, 11, 4), ttExpense, "120", food);
        addTransaction(QDate(2024, 12, 4), ttExpense, "90", food);
        addTransaction(QDate(2024, 12, 20), ttIncome, "1500", pay);
    }
};

TEST_F(BudgetEditsTest, EachChangeIsOneActionUndoneAndRedoneExactly)
{
    TLedgerEdits edits(*dm);
    ASSERT_TRUE(edits.ChangeBudget(amount(food, "200")).Ok);
    ASSERT_TRUE(edits.ChangeBudget(amount(food, "180", QDate(2025, 3, 1))).Ok);

    struct TCase
    {
        const char *what;
        std::function<TEditResult()> change;
        const char *undoName;
    };
    // The cases run in list order on one ledger, each starting from what the earlier ones left.
    // Their order therefore decides the figures checked after the loop.
    const QList<TCase> cases = {
        {"every month", [&] { return edits.ChangeBudget(amount(food, "250")); }, "Undo Set Budget"},
        {"this month only", [&] { return edits.ChangeBudget(amount(food, "0", QDate(2025, 1, 1))); }, "Undo Set Budget"},
        {"remove a month's amount", [&] { return edits.ChangeBudget(amount(food, nullptr, QDate(2025, 3, 1))); }, "Undo Set Budget"},
        {"year", [&] {
             // Slots are months from January. An empty slot has no amount of its own.
             QList<std::optional<Money>> months(12);
             months[0] = M("210");
             months[1] = M("250"); // the every-month amount: no row of its own
             // A zero is kept as a real June amount, unlike an empty slot, which is why June reads
             // back 0 below.
             months[5] = M("0");
             return edits.SetBudgetYear(food, 2025, months);
         }, "Undo Edit Budget Year"},
        {"copy to next year", [&] { return edits.CopyBudgetToNextYear(2025); }, "Undo Copy Budget to Next Year"},
        {"carry on", [&] { return edits.ChangeBudget(carry(food, true, QDate(2024, 12, 1))); }, "Undo Change Carry-over"},
        {"amount and carry together",
         [&] {
             // OneMonth stays false because the month is set only after amount(). So this single
             // action sets Pay's every-month amount to 1400 and starts its carry-over in January
             // 2025.
             TBudgetChange c = amount(pay, "1400");
             c.Carry = true;
             c.Month = QDate(2025, 1, 1);
             return edits.ChangeBudget(c);
         },
         "Undo Set Budget"},
        {"remove every month", [&] { return edits.ChangeBudget(amount(food, nullptr)); }, "Undo Set Budget"},
        {"estimate", [&] { return edits.ApplyBudgetEstimate({{food, M("105")}, {pay, M("500")}}); }, "Undo Estimate 2 Budgets"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Row snapshots around each change check that undo restores exactly the earlier rows and
        // redo exactly the later ones, not just equal figures.
        const QStringList before = budgetRows(dm->Connection());
        const int actions = int(edits.History().size());
        const TEditResult r = c.change();
        ASSERT_TRUE(r.Ok) << r.Message().toStdString();
        EXPECT_EQ(r.Mask, int(rfBudget));
        const QStringList after = budgetRows(dm->Connection());
        // Each case must really change a row. Otherwise it would add no action, and the undo below
        // would undo the previous case instead.
        EXPECT_NE(after, before);
        EXPECT_EQ(int(edits.History().size()), actions + 1);
        EXPECT_EQ(edits.UndoName(), QLatin1String(c.undoName));
        ASSERT_TRUE(edits.Undo().Ok);
        EXPECT_EQ(budgetRows(dm->Connection()), before);
        ASSERT_TRUE(edits.Redo().Ok);
        EXPECT_EQ(budgetRows(dm->Connection()), after);
    }

    // What the changes left, read back as figures.
    const TBudgetFigures jan = ComputeBudgetMonth(*dm, QDate(2025, 1, 1));
    // January keeps 210 from the year edit. The every-month amount is 105 because the estimate set
    // it after "remove every month" had cleared the 250.
    EXPECT_EQ(jan.Find(food)->Budget, M("210"));
    EXPECT_EQ(jan.Find(food)->ThisMonth, M("210"));
    EXPECT_EQ(jan.Find(food)->EveryMonth, M("105"));
    EXPECT_EQ(jan.Find(food)->CarryFrom, QDate(2024, 12, 1));
    // Pay's carry-over starts in January 2025. Its every-month 1400 was later replaced by the
    // estimate's 500.
    EXPECT_EQ(jan.Find(pay)->CarryFrom, QDate(2025, 1, 1));
    EXPECT_EQ(jan.Find(pay)->Budget, M("500"));
    struct TMonth
    {
        QDate month;
        const char *budget;
    };
    // February and March fall back to the every-month 105: February's 250 never got a row, and
    // March's 180 was removed. June keeps its 0, and 2026 repeats 2025 through the copy to next
    // year.
    for (const TMonth &m : {TMonth{{2025, 2, 1}, "105"}, TMonth{{2025, 3, 1}, "105"}, TMonth{{2025, 6, 1}, "0"},
                            TMonth{{2026, 1, 1}, "210"}, TMonth{{2026, 2, 1}, "105"}, TMonth{{2026, 6, 1}, "0"}})
        EXPECT_EQ(ComputeBudgetMonth(*dm, m.month).Find(food)->Budget, M(m.budget)) << m.month.toString(Qt::ISODate).toStdString();
}

TEST_F(BudgetEditsTest, WrongOrEmptyChangesWriteNothing)
{
    TLedgerEdits edits(*dm);
    ASSERT_TRUE(edits.ChangeBudget(amount(food, "200")).Ok);
    const QStringList rows = budgetRows(dm->Connection());
    const int actions = int(edits.History().size());

    // Each of these is refused, and the row and history checks below show that none left a trace.
    const TEditResult negative = edits.ChangeBudget(amount(food, "-1"));
    EXPECT_FALSE(negative.Ok);
    EXPECT_EQ(negative.Message(), QStringLiteral("A budget cannot be negative."));
    const TEditResult missing = edits.ChangeBudget(amount(9999, "10"));
    EXPECT_FALSE(missing.Ok);
    EXPECT_EQ(missing.Message(), QStringLiteral("The category of the budget does not exist."));
    // One unknown category fails the whole estimate, including the valid food entry.
    EXPECT_FALSE(edits.ApplyBudgetEstimate({{food, M("1")}, {9999, M("1")}}).Ok);
    QList<std::optional<Money>> year(12);
    year[3] = M("-5");
    EXPECT_FALSE(edits.SetBudgetYear(food, 2025, year).Ok);

    // The same amount again, and carry-over off where it was never on: nothing to do.
    const TEditResult same = edits.ChangeBudget(amount(food, "200"));
    // A change that alters nothing still succeeds, but reports Done as zero and adds no action.
    EXPECT_TRUE(same.Ok);
    EXPECT_EQ(same.Done, 0);
    EXPECT_TRUE(edits.ChangeBudget(carry(food, false)).Ok);
    EXPECT_EQ(budgetRows(dm->Connection()), rows);
    EXPECT_EQ(int(edits.History().size()), actions);
}

TEST_F(BudgetEditsTest, AReadOnlyFileRefusesBudgetChanges)
{
    // A budget row is written while the file is still writable, so the read-only open below has
    // something to read.
    ASSERT_TRUE(TLedgerEdits(*dm).ChangeBudget(amount(food, "200")).Ok);
    dm->DBConnectionClose();
    dm.reset();
    // Without write permission, the next open is expected to come up read-only.
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    Tdm readOnly(nullptr, &ui);
    readOnly.CurrentBudgetFile = readOnly.AddBudgetFile(file, QStringLiteral("Test"));
    readOnly.InitData();
    ASSERT_TRUE(readOnly.IsReadOnly());
    const TEditResult r = TLedgerEdits(readOnly).ChangeBudget(amount(food, "300"));
    EXPECT_FALSE(r.Ok);
    // The refused 300 left the earlier 200 in place.
    EXPECT_EQ(ComputeBudgetMonth(readOnly, QDate(2025, 1, 1)).Find(food)->Budget, M("200"));
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(BudgetEditsTest, AnOlderFileGainsTheTableAndOneOpenedReadOnlyShowsNoBudget)
{
    // A file as an earlier version left it: a history, no budget table.
    ASSERT_TRUE(TLedgerEdits(*dm).UpdateCategory(*dm->GetCategoryById(0, food)).Ok);
    // Dropping the budget table and its undo table leaves the file without either.
    dm->Connection().execute(QStringLiteral("DROP TABLE budget"));
    dm->Connection().execute(QStringLiteral("DROP TABLE IF EXISTS tlw_undo_budget"));
    dm->DBConnectionClose();
    dm.reset();
    // The file is opened read-only first, to show that the table is not created on such an open.
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    {
        Tdm older(nullptr, &ui);
        older.CurrentBudgetFile = older.AddBudgetFile(file, QStringLiteral("Older"));
        older.InitData();
        ASSERT_TRUE(older.IsReadOnly());
        EXPECT_FALSE(older.Connection().tableNames().contains(QStringLiteral("budget")));
        const TBudgetFigures f = ComputeBudgetMonth(older, QDate(2024, 12, 1));
        EXPECT_FALSE(f.HasBudget);
        // Without a budget table, December's 90 of food spending still counts, and it counts as
        // unbudgeted.
        EXPECT_EQ(f.Find(food)->Spent, M("90"));
        EXPECT_FALSE(f.Find(food)->Budgeted);
        EXPECT_EQ(f.Unbudgeted, M("90"));
        EXPECT_FALSE(TLedgerEdits(older).ChangeBudget(amount(food, "300")).Ok);
        // The refused change left the category edit as the newest action.
        EXPECT_EQ(TLedgerEdits(older).UndoName(), QStringLiteral("Undo Edit Category"));
    }
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    Tdm reopened(nullptr, &ui);
    reopened.CurrentBudgetFile = reopened.AddBudgetFile(file, QStringLiteral("Older"));
    reopened.InitData();
    ASSERT_FALSE(reopened.IsReadOnly());
    // Opening the file writable adds the budget table.
    EXPECT_TRUE(reopened.Connection().tableNames().contains(QStringLiteral("budget")));
    TLedgerEdits edits(reopened);
    // The action of before the table is still undone, and a budget is one action after it.
    ASSERT_TRUE(edits.ChangeBudget(amount(food, "300")).Ok);
    // Undoing the budget empties the table and leaves the older category edit as the next undo,
    // which still succeeds.
    ASSERT_TRUE(edits.Undo().Ok);
    EXPECT_TRUE(budgetRows(reopened.Connection()).isEmpty());
    EXPECT_EQ(edits.UndoName(), QStringLiteral("Undo Edit Category"));
    ASSERT_TRUE(edits.Undo().Ok);
}

} // namespace
