// The budget figures against a recomputation of their own on a generated
// ledger: every transaction read and summed here, the recurring occurrences
// walked here, carry-over chained here across a year end.
#include "ledger/budget_figures.h"
#include "ledger/dm_totals_cache.h"
#include "ledger/ledger_edits.h"
#include "ledger/schedule_rules.h"
#include "ledger_fixture.h"
#include "money_print.h"

#include <cmath>
#include <map>
#include <random>
#include <vector>

namespace {

// The parsed value is dereferenced unchecked, so every literal here must be valid money text.
Money M(const char *text) { return *Money::parse(QString::fromLatin1(text)); }
// Months are numbered in one running count. For example, ym(2024, 12) is 24299 and ym(2025, 1) is
// 24300, so the next month is always plus one, even across a year end.
int ym(int y, int m) { return y * 12 + m - 1; }
// Inverts ym: 24300 gives 2025-01-01.
QDate first(int index) { return QDate(index / 12, index % 12 + 1, 1); }

// The plan as this test wrote it.
struct TTestBudget
{
    std::optional<Money> every;
    std::map<int, Money> months;
    std::optional<int> carryFrom;
    // A one-month amount wins over the every-month one. With neither, the month has no amount at
    // all, which is not the same as an amount of zero.
    std::optional<Money> amount(int m) const
    {
        const auto it = months.find(m);
        return it != months.end() ? std::optional<Money>(it->second) : every;
    }
};

struct TExpected
{
    // These are the figures one category should show for one month, worked out independently of
    // ComputeBudgetMonth.
    Money budget, carried, spent, planned, left;
    bool budgeted = false;
};

struct BudgetFiguresTest : LedgerFixture
{
    std::map<qint32, TTestBudget> plan;
    // Besides the income flag, this map is the list of every category that checkMonth visits.
    std::map<qint32, bool> income;
    // An empty name means the category has no group.
    std::map<qint32, QString> group;

    // Registers the category in the ledger and in the maps, so that checkMonth checks it.
    qint32 category(const char *name, int type, const char *groupName = "")
    {
        const qint32 id = addCategory(QString::fromLatin1(name), type, QString::fromLatin1(groupName));
        income[id] = type == ctIncome;
        group[id] = QString::fromLatin1(groupName);
        return id;
    }
    // Each budget helper writes through TLedgerEdits and records the same change in plan, keeping
    // the ledger and the expected side in step.
    void every(qint32 c, const char *amount)
    {
        TBudgetChange ch;
        ch.Category = c;
        ch.SetAmount = true;
        ch.Amount = M(amount);
        ASSERT_TRUE(TLedgerEdits(*dm).ChangeBudget(ch).Ok);
        plan[c].every = M(amount);
    }
    void oneMonth(qint32 c, int month, const char *amount)
    {
        TBudgetChange ch;
        ch.Category = c;
        ch.Month = first(month);
        ch.OneMonth = true;
        ch.SetAmount = true;
        ch.Amount = M(amount);
        ASSERT_TRUE(TLedgerEdits(*dm).ChangeBudget(ch).Ok);
        plan[c].months[month] = M(amount);
    }
    void carry(qint32 c, int month)
    {
        TBudgetChange ch;
        ch.Category = c;
        ch.Month = first(month);
        ch.Carry = true;
        ASSERT_TRUE(TLedgerEdits(*dm).ChangeBudget(ch).Ok);
        plan[c].carryFrom = month;
    }
    // The end date defaults to none and hold defaults to off.
    qint32 schedule(int stype, int type, const char *amount, qint32 catid, const QDate &next, const QDate &end = {},
                    bool hold = false)
    {
        TSchedule s;
        s.FScheduleType = stype;
        s.FTransactionType = type;
        s.setAmountForType(type, M(amount));
        s.FCategory = catid;
        s.FDate = next;
        s.FEndDate = end;
        s.FHold = hold;
        return dm->AddScheduleToDB(s);
    }

    // Every transaction row as (category, month, in, out), read again for each month checked.
    struct TRow
    {
        qint64 catid;
        int month;
        Money in, out;
    };
    std::vector<TRow> rows;
    // All rows are reread for each checked month, so rows inserted after earlier checks are
    // included too.
    void readRows()
    {
        rows.clear();
        TDbQuery q = dm->Connection().query(QStringLiteral("SELECT tdate, catid, inflow, outflow FROM transactions"));
        // A value the database returns as a double is rounded to the nearest raw unit, and any
        // other value is read as an integer. A row written with a fraction of the unit still sums
        // in whole units.
        const auto raw = [](const QVariant &v) {
            return v.typeId() == QMetaType::Double ? Money::fromRaw(qint64(std::llround(v.toDouble())))
                                                   : Money::fromRaw(v.toLongLong());
        };
        while (q.next()) {
            // Only the first ten characters are parsed, so a stored date that carries more text
            // after the day still reads as an ISO date.
            const QDate d = QDate::fromString(q.text(0).left(10), Qt::ISODate);
            rows.push_back({q.int64(1), d.year() * 12 + d.month() - 1, raw(q.value(2)), raw(q.value(3))});
        }
    }
    Money spentFromRows(qint32 c, int month)
    {
        Money in, out;
        for (const TRow &r : rows)
            if (r.catid == c && r.month == month) {
                in += r.in;
                out += r.out;
            }
        // Income categories count inflow minus outflow, and expense categories count outflow minus
        // inflow. A refund therefore lowers an expense category's spending.
        return income[c] ? in - out : out - in;
    }
    // The recurring occurrences in the month, walked from each row's next date.
    Money plannedFromSchedule(qint32 c, int month)
    {
        // Random schedules are left out, but held ones are not. Each row is walked from its next
        // date with GetNextScheduleDate until a date passes the month's last day or the end date.
        // Only the dates inside the month are counted.
        Money sum;
        const QDate from = first(month), to = first(month + 1).addDays(-1);
        for (const TSchedule &s : dm->GetScheduleList()) {
            if (s.FCategory != c || s.FScheduleType == stRandom)
                continue;
            // This uses the same sign rule as spentFromRows, so a refund schedule lowers planned
            // spending.
            const Money each = income[c] ? s.FAmountIn - s.FAmountOut : s.FAmountOut - s.FAmountIn;
            for (QDate d = s.FDate; d.isValid() && d <= to && (!s.FEndDate.isValid() || d <= s.FEndDate);
                 d = GetNextScheduleDate(d, s.FScheduleType))
                if (d >= from)
                    sum += each;
        }
        return sum;
    }
    TExpected expected(qint32 c, int month)
    {
        // A category never budgeted gets an empty plan: no amount and no carry.
        const TTestBudget b = plan.count(c) ? plan[c] : TTestBudget();
        TExpected e;
        // The carried amount is the previous month's left, found by recursing one month back. The
        // recursion stops at the carry's first month, which carries nothing in. For a carry from
        // November, December carries November's left.
        if (b.carryFrom && *b.carryFrom < month) {
            const TExpected before = expected(c, month - 1);
            e.carried = before.left;
        }
        e.budget = b.amount(month).value_or(Money());
        // A month counts as budgeted when it has an amount or lies at or after the carry start, so
        // a carry alone makes a category budgeted.
        e.budgeted = b.amount(month).has_value() || (b.carryFrom && *b.carryFrom <= month);
        e.spent = spentFromRows(c, month);
        e.planned = plannedFromSchedule(c, month);
        // For December in the hand-worked test: 100 + 30 - 175 - 0 = -45.
        e.left = e.budget + e.carried - e.spent - e.planned;
        return e;
    }

    void checkMonth(int month)
    {
        SCOPED_TRACE(first(month).toString(Qt::ISODate).toStdString());
        const TBudgetFigures f = ComputeBudgetMonth(*dm, first(month));
        readRows();
        TBudgetLine expense, incomes;
        std::map<QString, TBudgetLine> groups;
        Money unbudgeted;
        int seen = 0;
        // The seen count must equal the figures' category count, so the figures contain no line
        // this test does not expect.
        for (const auto &[c, isIncome] : income) {
            SCOPED_TRACE(c);
            const TBudgetLine *l = f.Find(c);
            ASSERT_NE(l, nullptr);
            ++seen;
            const TExpected e = expected(c, month);
            EXPECT_EQ(l->Budget, e.budget);
            EXPECT_EQ(l->CarriedIn, e.carried);
            EXPECT_EQ(l->Spent, e.spent);
            EXPECT_EQ(l->Planned, e.planned);
            EXPECT_EQ(l->Left, e.left);
            EXPECT_EQ(l->Budgeted, e.budgeted);
            // Only budgeted expense lines with a negative left count as over; income lines never
            // do.
            EXPECT_EQ(l->Over(), !isIncome && e.budgeted && e.left < Money());
            if (!e.budgeted) {
                // Unbudgeted collects spent plus planned of expense categories without a budget.
                // Income categories without a budget add nothing.
                if (!isIncome)
                    unbudgeted += e.spent + e.planned;
                continue;
            }
            TBudgetLine one;
            one.Budget = e.budget;
            one.CarriedIn = e.carried;
            one.Spent = e.spent;
            one.Planned = e.planned;
            one.Left = e.left;
            (isIncome ? incomes : expense).Add(one);
            // Group keys carry an income or expense prefix, so an income group and an expense
            // group with the same name are kept apart.
            if (!group[c].isEmpty())
                groups[(isIncome ? QStringLiteral("i:") : QStringLiteral("e:")) + group[c]].Add(one);
        }
        EXPECT_EQ(seen, int(f.Categories.size()));
        EXPECT_EQ(f.Unbudgeted, unbudgeted);
        for (const auto &[total, want] : {std::pair{&f.ExpenseTotal, &expense}, std::pair{&f.IncomeTotal, &incomes}}) {
            EXPECT_EQ(total->Budget, want->Budget);
            EXPECT_EQ(total->CarriedIn, want->CarriedIn);
            EXPECT_EQ(total->Spent, want->Spent);
            EXPECT_EQ(total->Planned, want->Planned);
            EXPECT_EQ(total->Left, want->Left);
        }
        // Categories without a group join no group total, so only named groups are counted.
        EXPECT_EQ(f.Groups.size(), qsizetype(groups.size()));
        for (const TBudgetLine &g : f.Groups) {
            const QString key = (g.Income ? QStringLiteral("i:") : QStringLiteral("e:")) + g.Name;
            ASSERT_TRUE(groups.count(key)) << key.toStdString();
            EXPECT_EQ(g.Budget, groups[key].Budget);
            EXPECT_EQ(g.Spent, groups[key].Spent);
            EXPECT_EQ(g.Left, groups[key].Left);
        }
    }
};

TEST_F(BudgetFiguresTest, EveryCategoryAndMonthMatchesARecomputationFromTheRows)
{
    const qint32 groceries = category("Groceries", ctExpense, "Home");
    const qint32 rent = category("Rent", ctExpense, "Home");
    const qint32 fuel = category("Fuel", ctExpense, "Car");
    const qint32 repairs = category("Repairs", ctExpense, "Car");
    const qint32 gifts = category("Gifts", ctExpense);
    const qint32 old = category("Old", ctExpense, "Home");
    const qint32 salary = category("Salary", ctIncome, "Work");
    const qint32 bonus = category("Bonus", ctIncome);
    const QList<qint32> expenses{groceries, rent, fuel, repairs, gifts, old};
    const QList<qint32> incomes{salary, bonus};

    // A fixed seed makes the generated ledger the same on every run.
    std::mt19937 random(36);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    // All generated rows are inserted inside one transaction, committed once after the loop.
    TDbTransaction rowsTogether(dm->Connection());
    for (int month = ym(2024, 8); month <= ym(2025, 4); ++month) {
        for (int i = 0; i < 40; ++i) {
            const QDate day = first(month).addDays(pick(28));
            // The whole part runs from 1 to 20000 and the decimals from 10 to 99.
            const QByteArray amount = QByteArray::number(1 + pick(20000)) + "." + QByteArray::number(10 + pick(90));
            // About 80 percent of rows are expenses, and one in seven of those are refunds. About
            // 4 percent have no category, and the remaining 16 percent are income.
            if (pick(10) < 8) {
                const int type = pick(7) == 0 ? ttRefund : ttExpense;
                addTransaction(day, type, amount.constData(), expenses.at(pick(expenses.size())));
            } else if (pick(5) == 0) {
                addTransaction(day, ttExpense, amount.constData(), 0); // no category: in no budget
            } else {
                addTransaction(day, ttIncome, amount.constData(), incomes.at(pick(incomes.size())));
            }
        }
    }
    rowsTogether.commit();
    // The schedules cover several cases: a monthly expense, a held weekly one with an end date,
    // and a random one that planned must ignore. There is also an income, a refund that lowers
    // planned spending, and a two-monthly one starting before the checked months.
    schedule(stMonthly, ttExpense, "800", rent, QDate(2025, 2, 1));
    schedule(stWeekly, ttExpense, "40.50", fuel, QDate(2025, 1, 20), QDate(2025, 3, 10), true);
    schedule(stRandom, ttExpense, "99", gifts, QDate(2025, 2, 3));
    schedule(stMonthly, ttIncome, "3000", salary, QDate(2025, 1, 25));
    schedule(stMonthly, ttRefund, "10.25", groceries, QDate(2025, 2, 15));
    schedule(stTwoMonths, ttExpense, "120", old, QDate(2024, 12, 5));

    // The budget choices cover several cases: one-month amounts over every-month ones, and
    // carry-over with an every-month amount (fuel). Repairs carries over with only one month's
    // amount, and Bonus has a zero amount that still counts as budgeted.
    every(groceries, "400");
    oneMonth(groceries, ym(2025, 1), "450");
    every(rent, "800");
    every(fuel, "150");
    carry(fuel, ym(2024, 11));
    oneMonth(repairs, ym(2025, 2), "100");
    carry(repairs, ym(2024, 12));
    every(old, "50");
    oneMonth(old, ym(2025, 2), "70");
    every(salary, "3000");
    oneMonth(bonus, ym(2024, 12), "0");
    dm->LoadCategories();

    // October 2024 to April 2025 includes the months before each carry starts.
    for (int month = ym(2024, 10); month <= ym(2025, 4); ++month)
        checkMonth(month);

    // The same figures where the month table cannot be used: a row with an amount
    // another program wrote as a fraction of the stored unit sends them to the rows themselves.
    dm->Connection().execute(QStringLiteral("INSERT INTO transactions (tdate, inflow, outflow, catid, typeid, atid) "
                                            "VALUES ('2025-01-09', 0, 1234500.5, ?1, 1, 0)"),
                             {{QString(), fuel}});
    // The checks below include the new row on the expected side as well, because checkMonth
    // rereads the rows and rounds the double outflow.
    ASSERT_FALSE(MonthCategoryTableUsable(dm->Connection()));
    for (int month = ym(2024, 12); month <= ym(2025, 3); ++month)
        checkMonth(month);
}

TEST_F(BudgetFiguresTest, ADeletedCategoryAddsItsBudgetAndItsMoneyToTheReplacement)
{
    const qint32 food = category("Food", ctExpense, "Home");
    const qint32 snacks = category("Snacks", ctExpense, "Home");
    // Each month from November 2024 to March 2025 gets one food expense and one snacks expense.
    for (int month = ym(2024, 11); month <= ym(2025, 3); ++month) {
        addTransaction(first(month).addDays(3), ttExpense, "61.10", food);
        addTransaction(first(month).addDays(9), ttExpense, "17.45", snacks);
    }
    schedule(stMonthly, ttExpense, "5", snacks, QDate(2025, 3, 20));
    every(food, "300");
    oneMonth(food, ym(2025, 2), "280");
    every(snacks, "40");
    oneMonth(snacks, ym(2025, 1), "25");
    oneMonth(snacks, ym(2025, 3), "0");
    dm->LoadCategories();

    // Figures are kept per month through May 2025, beyond the last transaction, to compare each
    // with the merged line afterwards.
    std::map<int, TBudgetFigures> before;
    for (int month = ym(2024, 11); month <= ym(2025, 5); ++month)
        before[month] = ComputeBudgetMonth(*dm, first(month));
    const QString rowsBefore = dm->Connection().scalar(QStringLiteral("SELECT group_concat(budid||':'||catid||':'||kind||':'||month||':'||amount, ';') FROM (SELECT * FROM budget ORDER BY budid)")).toString();

    TLedgerEdits edits(*dm);
    ASSERT_TRUE(edits.DeleteCategory(snacks, food).Ok);
    for (const auto &[month, b] : before) {
        SCOPED_TRACE(month);
        const TBudgetFigures after = ComputeBudgetMonth(*dm, first(month));
        EXPECT_EQ(after.Find(snacks), nullptr);
        const TBudgetLine *f = after.Find(food);
        ASSERT_NE(f, nullptr);
        // Each merged figure is the sum of the two former lines.
        EXPECT_EQ(f->Budget, b.Find(food)->Budget + b.Find(snacks)->Budget);
        EXPECT_EQ(f->Spent, b.Find(food)->Spent + b.Find(snacks)->Spent);
        EXPECT_EQ(f->Planned, b.Find(food)->Planned + b.Find(snacks)->Planned);
        EXPECT_EQ(f->Left, b.Find(food)->Left + b.Find(snacks)->Left);
        // Merging only moves budget between lines, so the expense total stays the same.
        EXPECT_EQ(after.ExpenseTotal.Budget, b.ExpenseTotal.Budget);
    }
    // March is 300 + 0, January is 300 + 25 = 325, and February is 280 + 40 = 320.
    EXPECT_EQ(ComputeBudgetMonth(*dm, first(ym(2025, 3))).Find(food)->Budget, M("300"));
    EXPECT_EQ(ComputeBudgetMonth(*dm, first(ym(2025, 1))).Find(food)->Budget, M("325"));
    EXPECT_EQ(ComputeBudgetMonth(*dm, first(ym(2025, 2))).Find(food)->Budget, M("320"));

    // One action: undo puts both categories' budgets back row for row.
    ASSERT_TRUE(edits.Undo().Ok);
    // The rows are compared exactly, ids included, as one concatenated string.
    EXPECT_EQ(dm->Connection().scalar(QStringLiteral("SELECT group_concat(budid||':'||catid||':'||kind||':'||month||':'||amount, ';') FROM (SELECT * FROM budget ORDER BY budid)")).toString(), rowsBefore);
    dm->LoadCategories();
    EXPECT_EQ(ComputeBudgetMonth(*dm, first(ym(2025, 1))).Find(snacks)->Budget, M("25"));
    ASSERT_TRUE(edits.Redo().Ok);
    dm->LoadCategories();
    EXPECT_EQ(ComputeBudgetMonth(*dm, first(ym(2025, 1))).Find(food)->Budget, M("325"));

    // Without a replacement the budget goes with the category.
    ASSERT_TRUE(edits.DeleteCategory(food, 0).Ok);
    // With replacement 0 no budget row remains, including those that came over from snacks.
    EXPECT_EQ(dm->Connection().scalar(QStringLiteral("SELECT count(*) FROM budget")).toLongLong(), 0);
}

// A small ledger whose figures are worked out by hand: carry-over from
// November into the next year, overspending carried as well.
TEST_F(BudgetFiguresTest, CarryOverChainsAcrossTheYearEndByHand)
{
    const qint32 fun = category("Fun", ctExpense);
    every(fun, "100");
    carry(fun, ym(2024, 11));
    addTransaction(QDate(2024, 10, 5), ttExpense, "500", fun); // before the chain: never carried
    addTransaction(QDate(2024, 11, 5), ttExpense, "70", fun);  // left 30
    addTransaction(QDate(2024, 12, 5), ttExpense, "180", fun); // 100 + 30 - 180 = -50
    addTransaction(QDate(2024, 12, 6), ttRefund, "5", fun);    // refund: -45
    schedule(stMonthly, ttExpense, "20", fun, QDate(2025, 1, 15)); // planned 20 a month from January
    dm->LoadCategories();

    struct TCase
    {
        int month;
        const char *carried, *spent, *planned, *left;
        bool over;
    };
    // October lies before the chain, so its -400 is never passed on. From December, overspending
    // is carried like savings: January starts from -45.
    const TCase cases[] = {
        {ym(2024, 10), "0", "500", "0", "-400", true},
        {ym(2024, 11), "0", "70", "0", "30", false},
        {ym(2024, 12), "30", "175", "0", "-45", true},
        {ym(2025, 1), "-45", "0", "20", "35", false},
        {ym(2025, 2), "35", "0", "20", "115", false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.month);
        const TBudgetLine *l = ComputeBudgetMonth(*dm, first(c.month)).Find(fun);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->Budget, M("100"));
        EXPECT_EQ(l->CarriedIn, M(c.carried));
        EXPECT_EQ(l->Spent, M(c.spent));
        EXPECT_EQ(l->Planned, M(c.planned));
        EXPECT_EQ(l->Left, M(c.left));
        EXPECT_EQ(l->Over(), c.over);
    }
}

TEST_F(BudgetFiguresTest, EstimateIsTheRoundedAverageOfTheMonthsBefore)
{
    struct TCase
    {
        const char *total;
        int count;
        const char *step, *want;
    };
    const TCase cases[] = {
        {"1000", 3, "1", "333"},       {"1000", 3, "10", "330"},   {"1000", 3, "0.01", "333.33"},
        {"1001.5", 3, "1", "334"},      {"15", 2, "5", "10"},       {"7.49", 1, "0.5", "7.5"},
        {"12.5", 1, "5", "15"},         {"0.0002", 3, "0", "0.0001"}, {"900", 12, "100", "100"},
    };
    // RoundedShare divides the total by the count and rounds to the nearest multiple of step, with
    // halves going up. For example, 1000/3 by 10 gives 330, 15/2 = 7.5 by 5 gives 10, and 12.5 by
    // 5 gives 15. A zero step leaves only Money's smallest unit, so 0.0002/3 gives 0.0001.
    for (const TCase &c : cases)
        EXPECT_EQ(RoundedShare(M(c.total), c.count, M(c.step)), M(c.want)) << c.total << "/" << c.count << " by " << c.step;

    const qint32 food = category("Food", ctExpense);
    const qint32 pay = category("Pay", ctIncome);
    const qint32 idle = category("Idle", ctExpense);
    addTransaction(QDate(2024, 12, 3), ttExpense, "90", food);
    addTransaction(QDate(2025, 1, 3), ttExpense, "120", food);
    addTransaction(QDate(2025, 1, 4), ttRefund, "10", food);
    addTransaction(QDate(2025, 2, 3), ttExpense, "999", food); // the month itself is not in the average
    addTransaction(QDate(2024, 12, 28), ttIncome, "2000", pay);
    addTransaction(QDate(2024, 9, 28), ttExpense, "50", idle); // before the three months
    every(food, "150");
    dm->LoadCategories();

    // The three months before February 10 are November to January. Food spent 0, 90 and 110 (120
    // less the 10 refund), so 200/3 = 66.6667, rounded by 10 to 70. Pay's 2000/3 rounds to 670.
    const QList<TBudgetEstimate> three = EstimateBudgets(*dm, QDate(2025, 2, 10), 3, M("10"));
    // A month with no spending still counts in the divisor, as food's November shows. Idle is
    // absent because its only row is in September.
    ASSERT_EQ(three.size(), 2);
    EXPECT_EQ(three[0].Category, food);
    EXPECT_EQ(three[0].Average, M("66.6667"));
    EXPECT_EQ(three[0].Estimate, M("70"));
    // EveryMonth reports food's existing 150, while Pay has none.
    EXPECT_EQ(three[0].EveryMonth, M("150"));
    EXPECT_EQ(three[1].Category, pay);
    EXPECT_EQ(three[1].Estimate, M("670"));
    EXPECT_FALSE(three[1].EveryMonth.has_value());
    // Six months before February 1 reach back to August and take in Idle's September row, so there
    // are three estimates.
    EXPECT_EQ(EstimateBudgets(*dm, QDate(2025, 2, 1), 6, M("1")).size(), 3);
}

// Which categories a change took further over budget: only spending that grew
// and left less, in the same month, most over first.
TEST(NewlyOverspent, OnlyMoreSpentAndLessLeftInTheSameMonth)
{
    const auto line = [](qint32 id, const char *spent, const char *left, bool budgeted = true, bool income = false) {
        TBudgetLine l;
        l.Category = id;
        l.Spent = M(spent);
        l.Left = M(left);
        l.Budgeted = budgeted;
        l.Income = income;
        return l;
    };
    TBudgetFigures before, after;
    before.Month = after.Month = QDate(2025, 3, 1);
    before.Categories = {line(1, "90", "10"), line(2, "50", "-5"), line(3, "10", "5"), line(4, "0", "0", false),
                         line(5, "100", "-1", true, true), line(6, "20", "1")};
    after.Categories = {line(1, "120", "-20"),      // an expense took it over
                        line(2, "60", "-15"),       // further over
                        line(3, "10", "-5"),        // over by a smaller budget, nothing spent
                        line(4, "30", "-30", false), // no budget
                        line(5, "150", "-51", true, true), // income
                        line(6, "10", "-1")};        // less spent (an edit), over by its budget
    const QList<TBudgetLine> over = NewlyOverspent(before, after);
    ASSERT_EQ(over.size(), 2);
    EXPECT_EQ(over[0].Category, 1);
    EXPECT_EQ(over[1].Category, 2);
    // A different month in the two figures yields nothing, and so does an empty before.
    after.Month = QDate(2025, 4, 1);
    EXPECT_TRUE(NewlyOverspent(before, after).isEmpty());
    EXPECT_TRUE(NewlyOverspent(TBudgetFigures(), after).isEmpty());
}

} // namespace
