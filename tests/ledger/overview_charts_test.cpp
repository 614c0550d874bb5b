// The numbers of the overview charts on a small real budget file.
#include "ledger/overview_charts.h"
#include "ledger/schedule_types.h"
#include "money_print.h"
#include "totals_test_ledger.h"

namespace {

// The C locale fixes the month labels and number text the charts produce.
const QLocale C = QLocale::c();

// Books the amount as outflow with zero inflow in the given category.
qint64 spend(TotalsLedger &l, const QDate &d, const char *amount, const QVariant &catid)
{
    return l.tx(d, M("0"), M(amount), catid);
}

// Series titles, point labels and point values come back as lists, so a whole chart compares in
// one check.
QStringList titles(const TChartData &chart)
{
    QStringList out;
    for (const TChartSeries &s : chart.Series)
        out << s.Title;
    return out;
}

QStringList labels(const TChartSeries &s)
{
    QStringList out;
    for (const TChartPoint &p : s.Points)
        out << p.Label;
    return out;
}

QList<Money> values(const TChartSeries &s)
{
    QList<Money> out;
    for (const TChartPoint &p : s.Points)
        out << p.Value;
    return out;
}

} // namespace

// Twelve months up to June 2024: actual sums per month, the recurring income
// still due in June, and the running balance from the year before.
TEST(OverviewTotalsChart, TwelveMonthsOfActualPlusExpected)
{
    // A row without a readable date keeps the month table out of use: both ways must agree.
    for (const bool undatedRow : {false, true}) {
        // SCOPED_TRACE names in any failure which way the totals were read.
        SCOPED_TRACE(undatedRow ? "from the transactions" : "from the month table");
        TotalsLedger l;
        if (undatedRow)
            l.tx(QDate(), M("0"), M("0"), QVariant());
        const qint64 food = l.category(QStringLiteral("Food"), 1);
        l.tx(QDate(2023, 6, 30), M("1000"), M("0"), QVariant()); // before the first month
        l.tx(QDate(2023, 7, 10), M("200"), M("0"), QVariant());
        spend(l, QDate(2024, 3, 5), "50", food);
        l.tx(QDate(2024, 3, 20), M("300"), M("0"), QVariant());
        spend(l, QDate(2024, 6, 1), "25.5", food);
        l.tx(QDate(2024, 7, 1), M("999"), M("0"), QVariant()); // after the last month
        // A monthly schedule of 500 inflow due on 20 June, after the chart date, counts as June
        // income.
        l.schedule(QDate(2024, 6, 20), QVariant(), stMonthly, M("500"), M("0"));

        // Default options draw all four series over the twelve months ending with the date's
        // month, July 2023 to June 2024.
        const TChartData chart = DrawTotalsOverviewChart(l.dm, QDate(2024, 6, 15), {}, {}, C);
        EXPECT_EQ(chart.Title, QStringLiteral("Actual Plus Expected Overview"));
        ASSERT_EQ(titles(chart), (QStringList{"Income", "Expenses", "Net Income", "Running Total"}));
        const TChartSeries &in = chart.Series[0], &out = chart.Series[1], &net = chart.Series[2], &run = chart.Series[3];
        EXPECT_EQ(in.Kind, TChartKind::Bar);
        EXPECT_EQ(in.Color, ChartIncomeColor);
        EXPECT_EQ(out.Color, ChartExpensesColor);
        EXPECT_EQ(net.Marker, TChartMarker::Circle);
        EXPECT_EQ(run.Marker, TChartMarker::Square);
        EXPECT_EQ(labels(in), (QStringList{"Jul 23", "Aug 23", "Sep 23", "Oct 23", "Nov 23", "Dec 23", "Jan 24", "Feb 24",
                                           "Mar 24", "Apr 24", "May 24", "Jun 24"}));
        const Money z;
        EXPECT_EQ(values(in), (QList<Money>{M("200"), z, z, z, z, z, z, z, M("300"), z, z, M("500")}));
        EXPECT_EQ(values(out), (QList<Money>{z, z, z, z, z, z, z, z, M("50"), z, z, M("25.5")}));
        // Net is income minus expenses per month: 300 - 50 = 250 in March and 500 - 25.5 = 474.5
        // in June.
        EXPECT_EQ(values(net), (QList<Money>{M("200"), z, z, z, z, z, z, z, M("250"), z, z, M("474.5")}));
        // The running total starts from the 1000 before the window plus July's 200, adds March's
        // net to reach 1450 and June's to end at 1924.5; July 2024's 999 is outside.
        EXPECT_EQ(values(run).first(), M("1200"));
        EXPECT_EQ(values(run)[8], M("1450"));
        EXPECT_EQ(values(run).last(), M("1924.5"));
        EXPECT_EQ(l.dm.quRunTotalReport().usesAlternate(), !undatedRow);
    }
}

TEST(OverviewTotalsChart, TickedBoxesChooseTheSeries)
{
    TotalsLedger l;
    l.tx(QDate(2024, 6, 2), M("10"), M("0"), QVariant());
    const struct
    {
        // The four flags choose Income, Expenses, Net Income and Running Total in that order; all
        // false leaves no series, while the default options give all four.
        TTotalsChartOptions options;
        QStringList series;
    } cases[] = {
        {{false, false, false, false}, {}},
        {{true, false, false, true}, {"Income", "Running Total"}},
        {{false, true, true, false}, {"Expenses", "Net Income"}},
    };
    for (const auto &c : cases) {
        const TChartData chart = DrawTotalsOverviewChart(l.dm, QDate(2024, 6, 15), c.options, {}, C);
        EXPECT_EQ(chart.Title, QStringLiteral("Actual Plus Expected Overview"));
        EXPECT_EQ(titles(chart), c.series);
        for (const TChartSeries &s : chart.Series)
            EXPECT_EQ(s.Points.size(), 12);
    }
}

TEST(OverviewTotalsChart, NothingWithoutConnection)
{
    TotalsLedger l;
    // With the connection closed the chart has no series.
    l.dm.DBConnectionClose();
    EXPECT_TRUE(DrawTotalsOverviewChart(l.dm, QDate(2024, 6, 15), {}, {}, C).Series.isEmpty());
}

TEST(OverviewPieChart, PeriodRanges)
{
    const struct
    {
        QDate date;
        TPiePeriod period;
        QDate from, to;
    } cases[] = {
        {{2024, 6, 15}, TPiePeriod::Month, {2024, 6, 1}, {2024, 7, 1}},
        {{2024, 6, 15}, TPiePeriod::YearToDate, {2024, 1, 1}, {2024, 7, 1}},
        {{2024, 6, 15}, TPiePeriod::Last12Months, {2023, 7, 1}, {2024, 7, 1}},
        {{2024, 3, 31}, TPiePeriod::Last12Months, {2023, 4, 1}, {2024, 4, 1}},
        {{2024, 12, 31}, TPiePeriod::Month, {2024, 12, 1}, {2025, 1, 1}},
    };
    for (const auto &c : cases) {
        // To is the first day after the range: Last12Months from 15 June 2024 runs from 1 July
        // 2023 up to 1 July 2024, and December's month ends on 1 January.
        const TDateRange r = PiePeriodRange(c.date, c.period);
        EXPECT_EQ(r.From, c.from) << c.date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(r.To, c.to) << c.date.toString(Qt::ISODate).toStdString();
    }
}

// Spending in eleven categories: the nine or ten biggest get slices, the rest
// goes to "Other", and income either adds a net income slice or an inner pie.
TEST(OverviewPieChart, TopTenWithOtherAndIncome)
{
    // With income 1000 above the 660 spent, nine slices leave C2 and C1 to Other, 30, and Net
    // Income takes 1000 - 660 = 340; with 600 below it, ten slices leave only C1, 10, in Other,
    // and an inner pie shows Income 600 and Overspent 60.
    const struct
    {
        const char *income;
        QStringList labels;
        QList<Money> values;
        QStringList inner;
        QList<Money> innerValues;
    } cases[] = {
        {"1000",
         {"C11", "C10", "C9", "C8", "C7", "C6", "C5", "C4", "C3", "Other", "Net Income"},
         {M("110"), M("100"), M("90"), M("80"), M("70"), M("60"), M("50"), M("40"), M("30"), M("30"), M("340")},
         {},
         {}},
        {"600",
         {"C11", "C10", "C9", "C8", "C7", "C6", "C5", "C4", "C3", "C2", "Other"},
         {M("110"), M("100"), M("90"), M("80"), M("70"), M("60"), M("50"), M("40"), M("30"), M("20"), M("10")},
         {"Income", "Overspent"},
         {M("600"), M("60")}},
    };
    for (const auto &c : cases) {
        TotalsLedger l;
        // C1 to C11 spend 10 to 110 each in June, 660 in all.
        for (int k = 1; k <= 11; ++k)
            spend(l, QDate(2024, 6, 3), QByteArray::number(k * 10).constData(),
                  l.category(QStringLiteral("C%1").arg(k), 1));
        // May's 999 lies outside June and appears in no slice.
        spend(l, QDate(2024, 5, 31), "999", QVariant()); // another month
        const qint64 salary = l.category(QStringLiteral("Salary"), 2);
        l.tx(QDate(2024, 6, 1), M(c.income), M("0"), salary);

        TExpensesPieChart pie;
        const TChartData chart = pie.Draw(l.dm, QDate(2024, 6, 15), {}, {}, C);
        EXPECT_EQ(chart.Title, QStringLiteral("Expenses for June, 2024, by categories"));
        ASSERT_FALSE(chart.Series.isEmpty());
        EXPECT_EQ(chart.Series[0].Title, QStringLiteral("Expenses"));
        EXPECT_EQ(labels(chart.Series[0]), c.labels);
        EXPECT_EQ(values(chart.Series[0]), c.values);
        if (c.inner.isEmpty()) {
            EXPECT_EQ(chart.Series.size(), 1);
        } else {
            ASSERT_EQ(chart.Series.size(), 2);
            EXPECT_EQ(chart.Series[1].Title, QStringLiteral("Income"));
            EXPECT_EQ(labels(chart.Series[1]), c.inner);
            EXPECT_EQ(values(chart.Series[1]), c.innerValues);
        }

        // All gives every category a slice, so Other disappears and C1 shows.
        TPieChartOptions all;
        all.All = true;
        const TChartData every = pie.Draw(l.dm, QDate(2024, 6, 15), all, {}, C);
        EXPECT_FALSE(labels(every.Series[0]).contains(QStringLiteral("Other")));
        EXPECT_TRUE(labels(every.Series[0]).contains(QStringLiteral("C1")));
    }
}

TEST(OverviewPieChart, LabelsOfUnknownMissingAndGroupedSpending)
{
    TotalsLedger l;
    const qint64 rent = l.category(QStringLiteral("Rent"), 1, QStringLiteral("Home"));
    const qint64 power = l.category(QStringLiteral("Power"), 1, QStringLiteral("Home"));
    // Fun's group is an empty string rather than null.
    const qint64 fun = l.category(QStringLiteral("Fun"), 1, QVariant(QString(QLatin1String(""))));
    spend(l, QDate(2024, 6, 2), "300", rent);
    spend(l, QDate(2024, 6, 3), "100", power);
    spend(l, QDate(2024, 6, 4), "40", fun);
    spend(l, QDate(2024, 6, 5), "30", QVariant()); // no category
    spend(l, QDate(2024, 6, 6), "20", 4242);       // category that does not exist
    l.tx(QDate(2024, 6, 7), M("5"), M("0"), rent); // a refund lowers its category

    TExpensesPieChart pie;
    const TChartData byCategory = pie.Draw(l.dm, QDate(2024, 6, 15), {}, {}, C);
    // Slices sort by value; the row without a category is Unknown, and the missing category 4242
    // is labelled by its id.
    EXPECT_EQ(labels(byCategory.Series[0]), (QStringList{"Rent", "Power", "Fun", "Unknown", "Category # #4242"}));

    TPieChartOptions groups;
    groups.Groups = true;
    groups.Period = TPiePeriod::YearToDate;
    // By groups for year to date, Rent and Power form Home, Unknown gathers the 30 without a
    // category and the 20 of the missing one for 50, and Fun's empty group is Unassigned.
    const TChartData byGroup = pie.Draw(l.dm, QDate(2024, 6, 15), groups, {}, C);
    EXPECT_EQ(byGroup.Title, QStringLiteral("Expenses for June, 2024, Year To Date, by groups"));
    EXPECT_EQ(labels(byGroup.Series[0]), (QStringList{"Home", "Unknown", "Unassigned"}));
    EXPECT_EQ(values(byGroup.Series[0]), (QList<Money>{M("400"), M("50"), M("40")}));
}

// Money back without an expense category to come back to (none, "Unknown", a
// deleted one) is income, also in rows stored as refunds; a refund of an expense
// category lowers that category's spending.
TEST(OverviewPieChart, RefundsWithoutExpenseCategoryCountAsIncome)
{
    TotalsLedger l;
    const qint64 food = l.category(QStringLiteral("Food"), 1);
    spend(l, QDate(2024, 6, 2), "300", food);
    auto refund = [&](const char *amount, const QVariant &catid) {
        // Rows go straight into the table with typeid 3 and the raw Money value as inflow.
        l.db().execute(QStringLiteral("INSERT INTO transactions(tdate,inflow,outflow,catid,typeid,notes) "
                                      "VALUES('2024-06-03',?,0,?,3,'')"),
                       {{{}, M(amount).raw()}, {{}, catid}});
    };
    refund("30", food);
    refund("50", QVariant());
    refund("40", 0);
    refund("20", 4242);

    TExpensesPieChart pie;
    const TChartData chart = pie.Draw(l.dm, QDate(2024, 6, 15), {}, {}, C);
    ASSERT_EQ(chart.Series.size(), 2);
    EXPECT_EQ(labels(chart.Series[0]), QStringList{QStringLiteral("Food")});
    // Food's 300 less its 30 refund leaves 270.
    EXPECT_EQ(values(chart.Series[0]), QList<Money>{M("270")});
    EXPECT_EQ(labels(chart.Series[1]), (QStringList{QStringLiteral("Income"), QStringLiteral("Overspent")}));
    // Income adds the refunds with null, 0 and 4242 as category, 50 + 40 + 20 = 110, and Overspent
    // is 270 - 110 = 160.
    EXPECT_EQ(values(chart.Series[1]), (QList<Money>{M("110"), M("160")}));
}

// A slice without a colour of its own gets the next palette colour at its first
// draw and keeps it at every draw after, also when the categories were read again;
// a category's own colour always wins.
TEST(OverviewPieChart, SlicesKeepTheirColourFromOneDrawToTheNext)
{
    TotalsLedger l;
    const qint64 red = l.category(QStringLiteral("Red"), 1, {}, colorToString(0x000000FF));
    const qint64 plain = l.category(QStringLiteral("Plain"), 1);
    spend(l, QDate(2024, 6, 2), "300", red);
    spend(l, QDate(2024, 6, 3), "200", plain);
    spend(l, QDate(2024, 6, 4), "100", QVariant());
    // Starting at -1 makes the first palette colour handed out index 0.
    l.dm.MaxColorUsed = -1;

    TExpensesPieChart pie;
    const TChartData first = pie.Draw(l.dm, QDate(2024, 6, 15), {}, {}, C);
    ASSERT_EQ(labels(first.Series[0]), (QStringList{"Red", "Plain", "Unknown"}));
    const QList<TChartPoint> &a = first.Series[0].Points;
    EXPECT_EQ(a[0].Color, TColor(0x000000FF));
    // Plain and Unknown take palette colours 0 and 1 in slice order, while Red keeps its own.
    EXPECT_EQ(a[1].Color, l.dm.GetColor(0));
    EXPECT_EQ(a[2].Color, l.dm.GetColor(1));
    ASSERT_EQ(first.Series.size(), 2); // no income: everything is overspent
    // The inner pie's two points take the next colours, 2 and 3.
    EXPECT_EQ(first.Series[1].Points[0].Color, l.dm.GetColor(2));
    EXPECT_EQ(first.Series[1].Points[1].Color, l.dm.GetColor(3));
    EXPECT_EQ(l.dm.MaxColorUsed, 3);

    // Another month with a category seen for the first time, then the first month again.
    const qint64 later = l.category(QStringLiteral("Later"), 1);
    spend(l, QDate(2024, 7, 2), "50", later);
    spend(l, QDate(2024, 7, 3), "40", plain);
    const TChartData july = pie.Draw(l.dm, QDate(2024, 7, 15), {}, {}, C);
    ASSERT_EQ(labels(july.Series[0]), (QStringList{"Later", "Plain"}));
    // Later, new in July, takes colour 4; Plain keeps its 0.
    EXPECT_EQ(july.Series[0].Points[0].Color, l.dm.GetColor(4));
    EXPECT_EQ(july.Series[0].Points[1].Color, l.dm.GetColor(0));
    // Reading the categories again must not change the colours already given to slices.
    l.dm.LoadCategories();
    const TChartData second = pie.Draw(l.dm, QDate(2024, 6, 15), {}, {}, C);
    ASSERT_EQ(second.Series.size(), 2);
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < first.Series[s].Points.size(); ++i)
            EXPECT_EQ(second.Series[s].Points[i].Color, first.Series[s].Points[i].Color) << s << " " << i;
    // Redrawing June hands out no new colour, so MaxColorUsed stays at 4.
    EXPECT_EQ(l.dm.MaxColorUsed, 4);
}

TEST(OverviewPieChart, EmptyMonthHasAnEmptyPie)
{
    TotalsLedger l;
    TExpensesPieChart pie;
    // A month without transactions gives one series with no points and no inner pie.
    const TChartData chart = pie.Draw(l.dm, QDate(2024, 6, 15), {}, {}, C);
    ASSERT_EQ(chart.Series.size(), 1);
    EXPECT_TRUE(chart.Series[0].Points.isEmpty());
}
