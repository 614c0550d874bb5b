// The data sets, sums, variables and HTML of the printed reports on a known ledger.
#include "ledger/main_views.h"
#include "ledger/report_html.h"
#include "ledger/report_source.h"
#include "ledger_fixture.h"

namespace {

// The same unchecked parse, so only valid literals should be passed.
Money M(const char *text) { return *Money::parse(QString::fromLatin1(text)); }

// March 2024: income Salary (Work), expenses Food and Rent (Home) and Unused (no group).
struct ReportLedger : LedgerFixture
{
    qint32 salary = 0, food = 0, rent = 0, unused = 0;
    void SetUp() override
    {
        LedgerFixture::SetUp();
        // Salary uses category type 2 and the rest use type 1; the reports show these as ctypeid
        // 10 (income) and 20 (expense).
        salary = addCategory(QStringLiteral("Salary"), 2, QStringLiteral("Work"));
        food = addCategory(QStringLiteral("Food"), 1, QStringLiteral("Home"));
        rent = addCategory(QStringLiteral("Rent"), 1, QStringLiteral("Home"));
        unused = addCategory(QStringLiteral("Unused"), 1);
        // The January and February rows count only toward March's year-to-date sums.
        addTransaction(QDate(2024, 1, 5), 2, "1000", salary);
        addTransaction(QDate(2024, 2, 10), 1, "30", food);
        addTransaction(QDate(2024, 3, 1), 2, "1200", salary);
        addTransaction(QDate(2024, 3, 3), 1, "45.5", food, QStringLiteral("<b>market</b> & more"));
        // This type 3 row on Food counts as inflow, which is the 5 in Home's inflow below.
        addTransaction(QDate(2024, 3, 4), 3, "5", food);
        addTransaction(QDate(2024, 3, 31), 1, "700", rent);
        addTransaction(QDate(2024, 4, 1), 1, "99", rent); // after the month
        dm->LoadCategories();
        views = std::make_unique<TMainViews>(*dm);
    }
    // Each test shows a page and a day in March 2024 and refreshes the views before calling
    // data(), since the report rows follow the shown grid.
    void show(int page)
    {
        views->setShownPage(page);
        views->CalendarClick(QDate(2024, 3, 15));
        views->RefreshDirtyViews(false);
    }
    // Builds the printable data set of a template from the ledger's result set for that template.
    TReportDataSet data(TReportTemplate kind) { return BuildReportDataSet(kind, *ReportDataset(*dm, kind)); }
    std::unique_ptr<TMainViews> views;
};

// Returns the row names of one group, in report order.
QStringList names(const TReportGroup &g)
{
    QStringList n;
    for (const TReportRow &r : g.rows)
        n << r.name;
    return n;
}

} // namespace

TEST_F(ReportLedger, TransactionsListKeepsTheGridOrderAndSumsTheMonth)
{
    show(TMainViews::pgTransactions);
    const TReportDataSet set = data(TReportTemplate::Transactions);
    ASSERT_EQ(set.types.size(), 1);
    ASSERT_EQ(set.types[0].groups.size(), 1);
    const TReportGroup &g = set.types[0].groups[0];
    // March only, in date order; the April rent falls outside the month.
    EXPECT_EQ(names(g), (QStringList{"Salary", "Food", "Food", "Rent"}));
    EXPECT_EQ(g.rows[1].notes, QStringLiteral("<b>market</b> & more"));
    // 1200 of salary plus the 5 on Food; the outflow is 45.5 + 700.
    EXPECT_EQ(set.total.inflow, M("1205"));
    EXPECT_EQ(set.total.outflow, M("745.5"));
}

TEST_F(ReportLedger, SummaryByGroupGroupsByTypeThenGroupWithTheirSums)
{
    show(TMainViews::pgCategories);
    const TReportDataSet set = data(TReportTemplate::Categories);
    // Income (10) before expense (20); in a type the groups and names in order, no group first.
    ASSERT_EQ(set.types.size(), 2);
    EXPECT_EQ(set.types[0].ctypeid, 10);
    EXPECT_EQ(set.types[1].ctypeid, 20);
    ASSERT_EQ(set.types[1].groups.size(), 2);
    EXPECT_EQ(set.types[1].groups[0].key, QString());
    EXPECT_EQ(names(set.types[1].groups[0]), QStringList{"Unused"});
    EXPECT_EQ(set.types[1].groups[1].key, QStringLiteral("Home"));
    EXPECT_EQ(names(set.types[1].groups[1]), (QStringList{"Food", "Rent"}));

    const TReportSums &home = set.types[1].groups[1].sums;
    // Home in March has Food twice and Rent once.
    EXPECT_EQ(home.tcount, 3);
    EXPECT_EQ(home.inflow, M("5"));
    EXPECT_EQ(home.outflow, M("745.5"));
    // 30 in February plus 45.5 and 700 in March; April's 99 comes after the month and is not
    // counted.
    EXPECT_EQ(home.outflowYTD, M("775.5"));
    EXPECT_EQ(set.types[1].sums.outflowYTD, M("775.5"));
    // 1000 in January plus 1200 in March.
    EXPECT_EQ(set.types[0].sums.inflowYTD, M("2200"));
    // A category without transactions: count 0, zero sums.
    EXPECT_EQ(set.types[1].groups[0].rows[0].tcount, 0);
    EXPECT_TRUE(set.types[1].groups[0].sums.outflowYTD.isZero());
    // The three Home rows plus Salary's one row in March.
    EXPECT_EQ(set.total.tcount, 4);
    EXPECT_EQ(set.total.inflowYTD, M("2205"));
    EXPECT_EQ(set.total.outflowYTD, M("775.5"));
    // net() works on the year-to-date sums: 2205 − 775.5 = 1429.5, where March alone would give
    // 459.5.
    EXPECT_EQ(set.total.net(), M("1429.5"));
}

TEST_F(ReportLedger, TwelveMonthsAndColourReportsReadTheirOwnResultSets)
{
    addTransaction(QDate(2023, 4, 1), 2, "10", salary); // in the last twelve months, not this year
    show(TMainViews::pgCategories);
    // The twelve months from April 2023 include that 10 as well: 2205 + 10 = 2215.
    EXPECT_EQ(data(TReportTemplate::Categories12Months).total.inflowYTD, M("2215"));
    EXPECT_EQ(data(TReportTemplate::Categories).total.inflowYTD, M("2205"));
    // The colour report puts every category under one type, with four rows across its groups.
    const TReportDataSet colour = data(TReportTemplate::CategoriesGroup);
    ASSERT_EQ(colour.types.size(), 1);
    int rows = 0;
    for (const TReportGroup &g : colour.types[0].groups)
        rows += int(g.rows.size());
    EXPECT_EQ(rows, 4);
    EXPECT_EQ(colour.total.inflow, M("1205"));
}

TEST_F(ReportLedger, ColourReportFillsEachGroupsShapeWithItsColour)
{
    // The colours are written straight into the categories table before the views load them.
    dm->Connection().execute(QStringLiteral("UPDATE categories SET backcolor='$000000FF' WHERE catid=?"), {{{}, food}});
    dm->Connection().execute(QStringLiteral("UPDATE categories SET backcolor='$0000FF00' WHERE catid=?"), {{{}, rent}});
    show(TMainViews::pgCategories);
    const TReportDataSet set = data(TReportTemplate::CategoriesGroup);
    const TReportVariables vars({{}, QDate(2024, 3, 15), std::nullopt, {}});
    const TReportHtml html = FillReportTemplate(ReportTemplateText(TReportTemplate::CategoriesGroup), set, vars, {});
    // Red for Food, green for Rent, the window colour for the rest.
    for (const char *colour : {"bgcolor=\"#ff0000\"", "bgcolor=\"#00ff00\"", "bgcolor=\"#ffffff\""})
        EXPECT_TRUE(html.body.contains(QLatin1String(colour))) << colour;
    QStringList keys;
    for (const TReportGroup &g : set.types[0].groups)
        keys << g.key;
    // Food's colour, Rent's colour and the default make three groups, so Salary and Unused share
    // one.
    EXPECT_EQ(keys.size(), 3) << keys.join(QLatin1Char(',')).toStdString();
}

TEST(ReportVariables, PeriodLines)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case
    {
        // Each period holds a title, the shown date, an optional single day and a search text.
        TReportPeriod period;
        const char *name;
        const char *expected;
    } cases[] = {
        {{{}, QDate(2024, 3, 15), std::nullopt, {}}, "period", "March, 2024"},
        {{{}, QDate(2024, 3, 15), std::nullopt, QStringLiteral("rent")}, "period", "March, 2024, search for \"rent\""},
        {{{}, QDate(2024, 3, 15), QDate(2024, 3, 9), {}}, "period", "3/9/24"},
        {{QStringLiteral("Food - March"), QDate(2024, 3, 15), std::nullopt, QStringLiteral("x")}, "period", "Food - March"},
        {{QStringLiteral("Food"), QDate(2024, 3, 15), std::nullopt, {}}, "period1", "March, 2024"},
        {{{}, QDate(2024, 3, 15), std::nullopt, {}}, "period2", "March, 2024, totals from April, 2023"},
        {{{}, QDate(2024, 3, 15), std::nullopt, {}}, "ReportTitleCategoriesYTD", "Monthly Summary - Categories ( Year To Date)"},
        {{{}, QDate(2024, 3, 15), std::nullopt, {}}, "YTD Net", "YTD Net"},
    };
    // A title replaces the whole period line, search included, and a single day prints as a short
    // date. period1 leaves the title out, and period2 adds where the twelve-month totals start.
    for (const Case &c : cases) {
        const TReportVariables v(c.period);
        EXPECT_EQ(v.value(QLatin1String(c.name)).value_or(QStringLiteral("?")), QString::fromUtf8(c.expected)) << c.name;
    }
    const TReportVariables v(TReportPeriod{});
    // ctypeidname names 10 and 20 and leaves any other id empty after the prefix.
    EXPECT_EQ(v.value(QStringLiteral("ctypeidname"), 10).value_or(QString()), QStringLiteral("Type: Income"));
    EXPECT_EQ(v.value(QStringLiteral("ctypeidname"), 20).value_or(QString()), QStringLiteral("Type: Expense"));
    EXPECT_EQ(v.value(QStringLiteral("ctypeidname"), 2).value_or(QString()), QStringLiteral("Type: "));
    // PAGE# is not a variable, so the fill leaves it as written.
    EXPECT_FALSE(v.value(QStringLiteral("PAGE#")).has_value());
    QLocale::setDefault(QLocale::system());
}

TEST_F(ReportLedger, EveryTemplateFillsWithEscapedTextsAndNoLeftOverPlaceholders)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    show(TMainViews::pgTransactions);
    // A search text with angle brackets checks that the header escapes it.
    const TReportVariables vars({{}, QDate(2024, 3, 15), std::nullopt, QStringLiteral("<i>")});
    for (TReportTemplate kind : AllReportTemplates()) {
        // Templates other than the transactions list need the categories page shown before their
        // data set is built.
        if (kind != TReportTemplate::Transactions)
            show(TMainViews::pgCategories);
        const QString source = ReportTemplateText(kind);
        ASSERT_FALSE(source.isEmpty()) << ReportResourceName(kind).toStdString();
        const TReportHtml html = FillReportTemplate(source, data(kind), vars, QDateTime(QDate(2024, 6, 15), QTime(12, 0)));
        const QString all = html.pageHeader + html.body + html.pageFooter;
        EXPECT_FALSE(all.contains(QLatin1Char('{'))) << ReportResourceName(kind).toStdString();
        // Only the page numbers wait for the page layout.
        QString rest = all;
        rest.remove(QStringLiteral("[PAGE#]")).remove(QStringLiteral("[TOTALPAGES#]"));
        EXPECT_FALSE(rest.contains(QLatin1Char('['))) << ReportResourceName(kind).toStdString();
        EXPECT_TRUE(html.body.contains(QStringLiteral("Food"))) << ReportResourceName(kind).toStdString();
        // The print time, 15 June 2024, appears in every page header as a short US date.
        EXPECT_TRUE(html.pageHeader.contains(QStringLiteral("6/15/24")));
    }
    // Switches back to the transactions page so the list's own data set can be built.
    show(TMainViews::pgTransactions);
    const TReportHtml list = FillReportTemplate(ReportTemplateText(TReportTemplate::Transactions),
                                                data(TReportTemplate::Transactions), vars, QDateTime());
    // Notes are escaped, not passed through as markup.
    EXPECT_TRUE(list.body.contains(QStringLiteral("&lt;b&gt;market&lt;/b&gt; &amp; more")));
    EXPECT_FALSE(list.body.contains(QStringLiteral("<b>market")));
    EXPECT_TRUE(list.pageHeader.contains(QStringLiteral("search for &quot;&lt;i&gt;&quot;")));
    // Totals; a zero amount of the list is an empty cell.
    EXPECT_TRUE(list.body.contains(QStringLiteral(">1,205.00<")));
    // The 745.5 outflow of the data set, printed with two decimals.
    EXPECT_TRUE(list.body.contains(QStringLiteral(">745.50<")));
    EXPECT_TRUE(list.body.contains(QStringLiteral("align=\"right\"></td>")));
    // Restores the system locale set at the start of the test.
    QLocale::setDefault(QLocale::system());
}
