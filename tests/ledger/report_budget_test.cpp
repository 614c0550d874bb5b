// Budget vs. actual: the year's figures are the sums of its months (carry-over
// included), the report holds the categories with a budget by type and group,
// and its template fills without a placeholder left, left and over apart.
#include "ledger/budget_figures.h"
#include "ledger/ledger_edits.h"
#include "ledger/report_budget.h"
#include "ledger/report_html.h"
#include "ledger_fixture.h"
#include "money_print.h"

namespace {

// Parses a literal amount and dereferences the result unchecked, so only well-formed amounts
// should be passed.
Money M(const char *text) { return *Money::parse(QString::fromLatin1(text)); }

struct ReportBudgetTest : LedgerFixture
{
    // Idle gets no budget and spends 15 in March 2025, so it counts only as unbudgeted spending.
    qint32 food = 0, fun = 0, rent = 0, pay = 0, idle = 0;
    void SetUp() override
    {
        LedgerFixture::SetUp();
        food = addCategory(QStringLiteral("Food"), ctExpense, QStringLiteral("Home"));
        rent = addCategory(QStringLiteral("Rent"), ctExpense, QStringLiteral("Home"));
        fun = addCategory(QStringLiteral("Fun <b>"), ctExpense);
        pay = addCategory(QStringLiteral("Pay"), ctIncome);
        idle = addCategory(QStringLiteral("Idle"), ctExpense);
        TLedgerEdits edits(*dm);
        // Without a month the amount is the standing budget. With a month and no carry it sets
        // that month only. With carry it keeps the amount with carry-over, and Fun's year budget
        // of 600 shows it holds for every month of 2025.
        const auto set = [&](qint32 c, const char *amount, const QDate &month = {}, bool carry = false) {
            TBudgetChange ch;
            ch.Category = c;
            ch.SetAmount = true;
            ch.Amount = M(amount);
            ch.OneMonth = month.isValid() && !carry;
            ch.Month = month;
            if (carry)
                ch.Carry = true;
            ASSERT_TRUE(edits.ChangeBudget(ch).Ok);
        };
        set(food, "300");
        set(food, "350", QDate(2025, 12, 1));
        set(rent, "900");
        set(fun, "50", QDate(2024, 11, 1), true);
        set(pay, "2000");
        // Each month of 2025 spends Food 280 against 300, Rent 900 against 900, Pay 2100 against
        // 2000, and Fun 30, except 400 in June.
        for (int m = 1; m <= 12; ++m) {
            addTransaction(QDate(2025, m, 5), ttExpense, "280", food);
            addTransaction(QDate(2025, m, 1), ttExpense, "900", rent);
            addTransaction(QDate(2025, m, 25), ttIncome, "2100", pay);
            addTransaction(QDate(2025, m, 9), ttExpense, m == 6 ? "400" : "30", fun);
        }
        addTransaction(QDate(2024, 12, 9), ttExpense, "70", fun); // December leaves -20 + 30 carried
        addTransaction(QDate(2025, 3, 9), ttExpense, "15", idle);
        dm->LoadCategories();
    }
};

TEST_F(ReportBudgetTest, TheYearSumsItsMonthsAndEndsWhereDecemberEnds)
{
    const TBudgetFigures year = BudgetYearFigures(*dm, 2025);
    for (const TBudgetLine &y : year.Categories) {
        SCOPED_TRACE(y.Name.toStdString());
        Money budget, spent, planned;
        bool budgeted = false;
        for (int m = 1; m <= 12; ++m) {
            // Every category in the year figures must also have a line in each of its months.
            const TBudgetLine *l = ComputeBudgetMonth(*dm, QDate(2025, m, 1)).Find(y.Category);
            ASSERT_NE(l, nullptr);
            budget += l->Budget;
            spent += l->Spent;
            planned += l->Planned;
            budgeted = budgeted || l->Budgeted;
        }
        EXPECT_EQ(y.Budget, budget);
        EXPECT_EQ(y.Spent, spent);
        EXPECT_EQ(y.Planned, planned);
        EXPECT_EQ(y.Budgeted, budgeted);
        EXPECT_EQ(y.CarriedIn, ComputeBudgetMonth(*dm, QDate(2025, 1, 1)).Find(y.Category)->CarriedIn);
        if (y.CarryFrom.isValid()) // what December leaves is carried into the next January
            EXPECT_EQ(y.Left, ComputeBudgetMonth(*dm, QDate(2026, 1, 1)).Find(y.Category)->CarriedIn);
    }
    // Eleven months at 300 plus December's one-month 350 give 3300 + 350 = 3650.
    EXPECT_EQ(year.Find(food)->Budget, M("3650"));
    // Fun carries from November 2024: 50 left, then 50 + 50 - 70 = 30 into January.
    EXPECT_EQ(year.Find(fun)->CarriedIn, M("30"));
    // Fun spends 11 × 30 + 400 = 730 against 12 × 50 = 600 plus the 30 carried in, so it ends 100
    // over.
    EXPECT_EQ(year.Find(fun)->Left, M("30") + M("600") - M("730"));
    // Only Idle's 15 in March has no budget.
    EXPECT_EQ(year.Unbudgeted, M("15"));
    // Counts expense budgets only, Food, Rent and Fun; Pay's income budget is not included.
    EXPECT_EQ(year.ExpenseTotal.Budget, M("3650") + M("10800") + M("600"));
    ASSERT_EQ(year.Groups.size(), 1);
    // Only Food and Rent have a group, Home, and they spend 12 × 280 and 12 × 900.
    EXPECT_EQ(year.Groups[0].Spent, M("3360") + M("10800"));
}

TEST_F(ReportBudgetTest, TheReportHoldsTheBudgetedCategoriesAndSaysLeftOrOver)
{
    const TBudgetFigures june = ComputeBudgetMonth(*dm, QDate(2025, 6, 1));
    const TReportDataSet data = BuildBudgetReportDataSet(TReportTemplate::Budget, june);
    ASSERT_EQ(data.types.size(), 2);
    EXPECT_EQ(data.types[0].ctypeid, 20); // expenses first
    EXPECT_EQ(data.types[1].ctypeid, 10);
    // Idle has no budget, so four rows remain: Food, Rent and Fun under expenses, and Pay under
    // income.
    QStringList names;
    for (const TReportTypeGroup &t : data.types)
        for (const TReportGroup &g : t.groups)
            for (const TReportRow &r : g.rows)
                names << r.name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("Food"), QStringLiteral("Rent"), QStringLiteral("Fun <b>"), QStringLiteral("Pay")}));
    EXPECT_EQ(data.types[0].sums.budget, june.ExpenseTotal.Budget);
    EXPECT_EQ(data.types[0].sums.left, june.ExpenseTotal.Left);
    // Home's June spending is Food's 280 plus Rent's 900.
    EXPECT_EQ(data.types[0].groups[0].sums.spent, M("1180"));

    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // A June 2025 period with no title, no single day and no search text.
    const TReportVariables vars({{}, QDate(2025, 6, 15), std::nullopt, {}});
    for (TReportTemplate kind : {TReportTemplate::Budget, TReportTemplate::BudgetYear}) {
        const QString source = ReportTemplateText(kind);
        ASSERT_FALSE(source.isEmpty());
        // The last argument is the print time.
        const TReportHtml html = FillReportTemplate(source, data, vars, QDateTime(QDate(2025, 6, 15), QTime(12, 0)));
        QString all = html.pageHeader + html.body + html.pageFooter;
        // A brace left in the output would be a placeholder the fill did not replace.
        EXPECT_FALSE(all.contains(QLatin1Char('{')));
        all.remove(QStringLiteral("[PAGE#]")).remove(QStringLiteral("[TOTALPAGES#]"));
        EXPECT_FALSE(all.contains(QLatin1Char('['))) << all.toStdString();
        EXPECT_TRUE(all.contains(QStringLiteral("Budget vs. Actual")));
        // Category names are HTML-escaped, so Fun's angle bracket prints as an entity.
        EXPECT_TRUE(all.contains(QStringLiteral("Fun &lt;b&gt;")));
        // Idle has no budget, so the printed report leaves it out as well.
        EXPECT_FALSE(all.contains(QStringLiteral("Idle")));
        // Fun in June: 50 budget, 130 carried in, 400 spent: 220.00 over, and nothing in Left.
        EXPECT_TRUE(all.contains(QStringLiteral("<td align=\"right\"></td><td align=\"right\" style=\"font-weight: bold;\">220.00</td>")))
            << all.toStdString();
    }
    QLocale::setDefault(QLocale::system());
}

} // namespace
