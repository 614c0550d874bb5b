// Tests the category summaries and month reports of the totals data module, first on a small
// hand-built March 2024 ledger and then on generated data. The March fixture places transactions
// on the edges of the month, year-to-date and twelve-month ranges, and the tests read the
// resulting memory tables through the row, money and rowOf helpers. The comparison test rebuilds
// each summary as one literal union query, runs it straight through sqlite with a registered
// lastby aggregate, and turns both result sets into sorted text rows. It checks that the module
// gives the same rows whether it uses its alternate month source or reads the transactions
// themselves.
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include "ledger/dm_totals_sql.h"
#include "money_print.h"
#include "totals_test_ledger.h"

#include <QRandomGenerator>
#include <cmath>

namespace {

// Reads a field of row r by column name from the summary's memory table.
QVariant row(TSummaryQuery &q, int r, const char *field) { return q.table().value(r, QLatin1String(field)); }
// Amounts are stored as whole raw units, so the field is read as an integer and wrapped with
// fromRaw rather than parsed.
Money money(TSummaryQuery &q, int r, const char *field) { return Money::fromRaw(row(q, r, field).toLongLong()); }

// Row of the summary for a category id (null: transactions without category).
int rowOf(TSummaryQuery &q, const QVariant &catid)
{
    // Linear search; it returns -1 when nothing matches, which callers catch with ASSERT_GE or
    // pass on as they are.
    for (int r = 0; r < q.recordCount(); ++r) {
        const QVariant v = row(q, r, "catid");
        // Both sides are null-checked because a null QVariant converts to 0, so without the check
        // the row without category would also match a category id of 0.
        if (catid.isNull() ? v.isNull() : (!v.isNull() && v.toLongLong() == catid.toLongLong()))
            return r;
    }
    return -1;
}

// With the month set to 15 March 2024, the year to date runs from 1 January 2024 and the twelve
// months run from 1 April 2023 up to 1 April 2024, exclusive.
struct March
{
    TotalsLedger l;
    qint64 salary, food, rent, bare;
    March()
    {
        salary = l.category(QStringLiteral("Salary"), ctIncome, QStringLiteral("Work"), QStringLiteral("$00FF00"));
        food = l.category(QStringLiteral("Food"), ctExpense, QVariant(), QStringLiteral("$0000FF"));
        rent = l.category(QStringLiteral("Rent"), ctExpense, QStringLiteral("Home"), QStringLiteral("$000010"));
        // No group and no colour, and no transactions: it still appears in the summary through the
        // per-category rows with zero totals.
        bare = l.category(QStringLiteral("Unused"), ctExpense);
        // All fourteen inserts become part of one transaction, committed before the month is
        // shown.
        TDbTransaction batch(l.db());
        l.tx(QDate(2023, 3, 31), M("900"), M("0"), salary);   // outside every range
        l.tx(QDate(2023, 4, 1), M("800"), M("0"), salary);    // twelve months only
        l.tx(QDate(2023, 12, 31), M("0"), M("5"), food);      // twelve months only
        l.tx(QDate(2024, 1, 1), M("1000"), M("0"), salary);
        l.tx(QDate(2024, 2, 15), M("0"), M("100.5"), food);
        l.tx(QDate(2024, 2, 20), M("7.25"), M("0"), food);    // refund
        l.tx(QDate(2024, 3, 1), M("1000"), M("0"), salary);
        l.tx(QDate(2024, 3, 2), M("0"), M("20"), salary);     // income category, outflow
        l.tx(QDate(2024, 3, 10), M("0"), M("40.4"), food);
        l.tx(QDate(2024, 3, 31), M("0"), M("600"), rent);
        // A null category id gives a summary row of its own with a null name.
        l.tx(QDate(2024, 3, 12), M("20"), M("0"), QVariant()); // no category
        l.tx(QDate(2024, 1, 12), M("0"), M("3"), QVariant());
        // 999 has no row in categories, so the transaction is counted under a row whose name and
        // type are null.
        l.tx(QDate(2024, 3, 13), M("0"), M("9"), 999);         // deleted category
        // Left out everywhere because the ranges stop before to_date, 1 April 2024.
        l.tx(QDate(2024, 4, 1), M("0"), M("55"), food);        // after the period
        batch.commit();
        // Sets the date parameters of every summary from this day and runs the categories summary.
        l.showMonth(QDate(2024, 3, 15));
    }
};

} // namespace

TEST(CategorySummary, March2024CountsTheMonthAndTheYear)
{
    March m;
    TSummaryQuery &q = m.l.dm.quCategories();
    // Four categories plus the rows for no category and for the missing id 999.
    ASSERT_EQ(q.recordCount(), 6);
    // Ordered by category id, the row without category first.
    EXPECT_TRUE(row(q, 0, "catid").isNull());
    EXPECT_EQ(row(q, 1, "catid").toLongLong(), m.salary);
    EXPECT_EQ(row(q, 5, "catid").toLongLong(), 999);

    struct Expect
    {
        QVariant catid;
        const char *name;
        QVariant type;
        const char *group;
        int count;
        const char *in, *out, *inYtd, *outYtd, *net;
    };
    // For example, Food: month out 40.4; YTD out 100.5 + 40.4 = 140.9 (the 2023 row is before 1
    // January); net for a non-income type is out minus in, 140.9 - 7.25 = 133.65. The no-category
    // row has a null type, so it also takes the minus sign: -(20 - 3) = -17.
    const Expect expect[] = {
        {m.salary, "Salary", 2, "Work", 2, "1000", "20", "2000", "20", "1980"},
        {m.food, "Food", 1, "", 1, "0", "40.4", "7.25", "140.9", "133.65"},
        {m.rent, "Rent", 1, "Home", 1, "0", "600", "0", "600", "600"},
        {m.bare, "Unused", 1, "", 0, "0", "0", "0", "0", "0"},
        {QVariant(), nullptr, QVariant(), "", 1, "20", "0", "20", "3", "-17"},
        {999, nullptr, QVariant(), "", 1, "0", "9", "0", "9", "9"},
    };
    for (const Expect &e : expect) {
        const int r = rowOf(q, e.catid);
        SCOPED_TRACE(e.name ? e.name : "missing");
        ASSERT_GE(r, 0);
        if (e.name)
            EXPECT_EQ(row(q, r, "name").toString(), QLatin1String(e.name));
        else
            EXPECT_TRUE(row(q, r, "name").isNull());
        // Known categories give their type as a 64-bit integer; rows with no category keep a null
        // type.
        EXPECT_EQ(row(q, r, "ctypeid"), e.type.isNull() ? QVariant() : QVariant(qlonglong(e.type.toInt())));
        EXPECT_EQ(row(q, r, "groupname").toString(), QLatin1String(e.group));
        EXPECT_EQ(row(q, r, "tcount").toLongLong(), e.count);
        EXPECT_EQ(money(q, r, "inflow"), M(e.in));
        EXPECT_EQ(money(q, r, "outflow"), M(e.out));
        EXPECT_EQ(money(q, r, "inflowYTD"), M(e.inYtd));
        EXPECT_EQ(money(q, r, "outflowYTD"), M(e.outYtd));
        EXPECT_EQ(money(q, r, "YTDNet"), M(e.net));
    }
    EXPECT_EQ(row(q, rowOf(q, m.salary), "backcolor").toString(), QStringLiteral("$00FF00"));
    // A zero count shows blank, like the amounts.
    const QModelIndex zero = q.table().index(rowOf(q, m.bare), q.table().fieldIndex(QStringLiteral("tcount")));
    // The display role turns a zero count into a single space instead of "0".
    EXPECT_EQ(q.table().data(zero, Qt::DisplayRole).toString(), QStringLiteral(" "));
}

TEST(CategorySummary, ReportRangesAndCodes)
{
    March m;
    TSummaryQuery &twelve = m.l.dm.quLast12MonthsReport();
    // Its parameters are set by showMonth, but the query stays closed until OpenSummary runs it.
    EXPECT_FALSE(twelve.Active()); // opened by the report that prints it
    EXPECT_EQ(twelve.param(QStringLiteral("from_date")).toDate(), QDate(2023, 4, 1));
    EXPECT_EQ(twelve.param(QStringLiteral("to_date")).toDate(), QDate(2024, 4, 1));
    EXPECT_EQ(twelve.param(QStringLiteral("from_date1")).toDate(), QDate(2024, 3, 1));
    // The monthly report starts at the first day of the shown month's year.
    EXPECT_EQ(m.l.dm.quMonthlyReport().param(QStringLiteral("from_date")).toDate(), QDate(2024, 1, 1));
    m.l.dm.OpenSummary(twelve);
    const int salary = rowOf(twelve, m.salary);
    // 800 + 1000 + 1000 = 2800 for the twelve months from 1 April 2023.
    EXPECT_EQ(money(twelve, salary, "inflowYTD"), M("2800")); // 1 April 2023 in, 31 March 2023 out
    EXPECT_EQ(money(twelve, salary, "inflow"), M("1000"));
    EXPECT_EQ(row(twelve, salary, "ctypeid").toLongLong(), 10);
    // Reports give income type 10 and expense 20, and the net takes a plus sign only for type 2,
    // so income turns negative: -(2800 - 20) = -2780.
    EXPECT_EQ(money(twelve, salary, "YTDNet"), M("-2780")); // report signs are reversed
    const int food = rowOf(twelve, m.food);
    EXPECT_EQ(row(twelve, food, "ctypeid").toLongLong(), 20);
    EXPECT_TRUE(row(twelve, food, "groupname").isNull()); // null group stays null here
    EXPECT_EQ(money(twelve, food, "outflowYTD"), M("145.9"));
    const int none = rowOf(twelve, QVariant());
    // In reports, a transaction without a category gets type 2 from the inner CASE over a null
    // typeid, so its net keeps the plus sign: 20 - 3 = 17.
    EXPECT_EQ(row(twelve, none, "ctypeid").toLongLong(), 2);
    EXPECT_EQ(money(twelve, none, "YTDNet"), M("17"));

    TSummaryQuery &color = m.l.dm.quCategoriesColor();
    m.l.dm.OpenSummary(color);
    // The colour variant has no group column at all.
    EXPECT_EQ(color.table().fieldIndex(QStringLiteral("groupname")), -1);
    QStringList colours;
    for (int r = 0; r < color.recordCount(); ++r)
        colours << row(color, r, "backcolor").toString();
    // Rows come out in colour order: the three rows without colour (no category, 999 and Unused)
    // first, then the colour texts in ascending order.
    EXPECT_EQ(colours, (QStringList{{}, {}, {}, QStringLiteral("$000010"), QStringLiteral("$0000FF"), QStringLiteral("$00FF00")}));

    // Over a leap day too, the twelve months start on the first of a month.
    m.l.showMonth(QDate(2024, 2, 1));
    // Showing February 2024 starts the twelve months on 1 March 2023, not on a day taken from the
    // leap day.
    EXPECT_EQ(twelve.param(QStringLiteral("from_date")).toDate(), QDate(2023, 3, 1));
    m.l.showMonth(QDate(2023, 3, 1));
    EXPECT_EQ(twelve.param(QStringLiteral("from_date")).toDate(), QDate(2022, 4, 1));

}

TEST(CategorySummary, CurrentRowDetailAndParameters)
{
    March m;
    TdmTotals &dm = m.l.dm;
    // Passing an id also makes that category the current row, which fills the detail query with
    // its transactions in the shown month: for Food, only the one on 10 March.
    dm.RefreshCategories(qint32(m.food));
    EXPECT_EQ(dm.quCategories().fieldByName(QStringLiteral("catid")).toLongLong(), m.food);
    TSummaryQuery &detail = dm.quTransCat();
    ASSERT_EQ(detail.recordCount(), 1);
    EXPECT_EQ(Money::fromRaw(detail.fieldByName(QStringLiteral("outflow")).toLongLong()), M("40.4"));
    EXPECT_EQ(detail.fieldByName(QStringLiteral("tdate")).toDate(), QDate(2024, 3, 10));

    // -1 keeps the current category across a re-run, even with new rows.
    m.l.category(QStringLiteral("Aaa"), ctExpense);
    dm.RefreshCategories(-1);
    EXPECT_EQ(dm.quCategories().fieldByName(QStringLiteral("catid")).toLongLong(), m.food);

    // Moving the master row re-runs the detail.
    dm.LocateCategory(qint32(m.salary));
    // Locating alone only moves the row; this call re-runs the detail for Salary's two March rows,
    // ordered by date.
    dm.CategoriesRowChanged();
    ASSERT_EQ(detail.recordCount(), 2);
    EXPECT_EQ(detail.table().value(0, QStringLiteral("tdate")).toDate(), QDate(2024, 3, 1));
    EXPECT_EQ(detail.table().value(1, QStringLiteral("tdate")).toDate(), QDate(2024, 3, 2));
    const qint64 second = detail.table().value(1, QStringLiteral("tid")).toLongLong();
    // Re-runs the detail and puts its current row on the given transaction id.
    dm.RefreshTransCat(qint32(second));
    EXPECT_EQ(detail.fieldByName(QStringLiteral("tid")).toLongLong(), second);

    // Parameters: unchanged values report false, unknown names false.
    EXPECT_FALSE(dm.PrepareDataSet(detail, QDate(2024, 3, 1), QDate(2024, 4, 1)));
    EXPECT_TRUE(dm.PrepareDataSet(detail, QDate(2024, 3, 1), QDate(2024, 5, 1)));
    EXPECT_FALSE(dm.RefreshParameter(detail, QStringLiteral("nothing"), QDate(2024, 1, 1), QMetaType::QDate));
    // Text that is no date still counts as a change and is stored as 30 December 1899.
    EXPECT_TRUE(dm.RefreshParameter(detail, QStringLiteral("from_date"), QStringLiteral("not a date"), QMetaType::QDate));
    EXPECT_EQ(detail.param(QStringLiteral("from_date")).toDate(), QDate(1899, 12, 30));

    // A missing category id in the summary finds nothing to locate and stays put.
    dm.LocateCategory(4242);
    // Salary stays the current row from the earlier LocateCategory.
    EXPECT_EQ(dm.quCategories().fieldByName(QStringLiteral("catid")).toLongLong(), m.salary);
}

TEST(CategorySummary, SearchFilterByNameOrAmount)
{
    March m;
    TdmTotals &dm = m.l.dm;
    dm.RefreshCategories(-1);
    auto names = [&] {
        QStringList n;
        for (int r = 0; r < dm.quCategories().recordCount(); ++r)
            n << row(dm.quCategories(), r, "name").toString();
        return n;
    };
    struct Case { const char *search; QStringList names; };
    // The search is trimmed and ignores case, and it matches names as well as amounts: "600" finds
    // Rent's outflow and "40.4" finds Food's.
    const Case cases[] = {
        {"", {{}, QStringLiteral("Salary"), QStringLiteral("Food"), QStringLiteral("Rent"), QStringLiteral("Unused"), {}}},
        {"  FOO ", {QStringLiteral("Food")}},
        {"r", {QStringLiteral("Salary"), QStringLiteral("Rent")}},
        {"600", {QStringLiteral("Rent")}},
        {"40.4", {QStringLiteral("Food")}},
        {"nothing", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.search);
        dm.SetViewFilter(veCategories, QLatin1String(c.search));
        EXPECT_EQ(names(), c.names);
    }
    // Re-running keeps the filter.
    dm.SetViewFilter(veCategories, QStringLiteral("foo"));
    dm.RefreshCategories(-1);
    EXPECT_EQ(names(), QStringList{QStringLiteral("Food")});
}

TEST(MonthReports, MonthsNumberedConsecutively)
{
    March m;
    TdmTotals &dm = m.l.dm;
    TSummaryQuery &run = dm.quRunTotalReport();
    // From 1 December 2023 up to 1 April 2024: four months.
    dm.PrepareDataSet(run, QDate(2023, 12, 1), QDate(2024, 4, 1));
    dm.OpenSummary(run);
    ASSERT_EQ(run.recordCount(), 4);
    // Months are numbered year * 12 + month - 1, so December 2023 is 24287 and March 2024 is
    // 24290.
    EXPECT_EQ(row(run, 0, "ym").toLongLong(), 2023 * 12 + 11);
    EXPECT_EQ(row(run, 3, "ym").toLongLong(), 24290);
    // March in: salary 1000 + the uncategorised 20; out: 20 + 40.4 + 600 + 9 = 669.4.
    EXPECT_EQ(money(run, 3, "inflow"), M("1020"));
    EXPECT_EQ(money(run, 3, "outflow"), M("669.4"));

    TSummaryQuery &cat = dm.quCategoriesReport();
    dm.RefreshParameter(cat, QStringLiteral("catid"), m.food, QMetaType::LongLong);
    dm.PrepareDataSet(cat, QDate(2023, 10, 1), QDate(2024, 4, 1));
    dm.OpenSummary(cat);
    ASSERT_EQ(cat.recordCount(), 3);
    // Food's three months with rows are December, February and March; February nets 7.25 - 100.5 =
    // -93.25.
    EXPECT_EQ(money(cat, 1, "amount"), M("-93.25"));
    // Every transaction before 1 March 2024, with no lower bound: 900 + 800 - 5 + 1000 - 3 - 100.5
    // + 7.25 = 2598.75.
    EXPECT_EQ(dm.GetInitialRunningTotal(QDate(2024, 3, 1)), M("2598.75"));
}

// ---------------------------------------------------------------------------
// The summary SQL against the plain group-and-last form on generated data.

namespace {

// lastby(value, order): the value of the row with the highest order, the later
// one among equals: "last" over rows fed in the order of the union.
struct LastBy
{
    // False until the first row of the group is seen, so the first row is always taken whatever
    // its order.
    bool set = false;
    sqlite3_int64 order = 0;
    // Owned copy of the current value; it is freed when it is replaced and again in lastFinal.
    sqlite3_value *value = nullptr;
};

void lastStep(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    auto *s = static_cast<LastBy *>(sqlite3_aggregate_context(ctx, sizeof(LastBy)));
    const sqlite3_int64 order = sqlite3_value_int64(argv[1]);
    // The >= lets a later row with the same order replace an earlier one.
    if (!s->set || order >= s->order) {
        sqlite3_value_free(s->value);
        // The argument value lives only for this call, so it is duplicated before it is kept.
        s->value = sqlite3_value_dup(argv[0]);
        s->order = order;
        s->set = true;
    }
}

void lastFinal(sqlite3_context *ctx)
{
    // A size of 0 returns no context when the step never ran, and the group then yields null.
    auto *s = static_cast<LastBy *>(sqlite3_aggregate_context(ctx, 0));
    if (s && s->value) {
        // sqlite keeps its own copy of the result, so the held value can be freed straight after.
        sqlite3_result_value(ctx, s->value);
        sqlite3_value_free(s->value);
    } else {
        sqlite3_result_null(ctx);
    }
}

// Part 1 sums the transactions in range for each category id, with month columns gated by
// from_date1 to from_date3. Part 2 adds one zero row per category, so unused categories appear.
// The outer query sums both parts and takes names and types from part 2 through lastby, so ids
// without a category keep part 1's nulls. Reports map types to 1/2 and 10/20 and keep null groups;
// the categories kind turns null groups into ''; the colour kind drops the group and groups by
// colour first.
QString literalSummary(TCategorySummaryKind kind)
{
    const bool report = kind == TCategorySummaryKind::Report;
    const bool color = kind == TCategorySummaryKind::CategoriesColor;
    const QString outerGroup = color ? QString()
                               : report ? QStringLiteral("lastby(a.groupname, a.part) as groupname, ")
                                        : QStringLiteral("lastby(CASE WHEN a.groupname is null THEN '' ELSE a.groupname END, a.part) as groupname, ");
    const QString innerGroup = color ? QString() : QStringLiteral("max(c.groupname) as groupname, ");
    const QString catGroup = color ? QString() : QStringLiteral("groupname, ");
    const QString innerType = report ? QStringLiteral("max(CASE WHEN c.typeid=2 THEN 1 ELSE 2 END)") : QStringLiteral("max(c.typeid)");
    const QString catType = report ? QStringLiteral("CASE WHEN typeid=2 THEN 10 ELSE 20 END") : QStringLiteral("typeid");
    return QStringLiteral(
               "select a.catid, lastby(a.ctypeid, a.part) as ctypeid, %1lastby(a.name, a.part) as name, "
               "lastby(a.backcolor, a.part) as backcolor, sum(a.tcount) as tcount, sum(a.inflow) as inflow, "
               "sum(a.outflow) as outflow, sum(a.inflowYTD) as inflowYTD, sum(a.outflowYTD) as outflowYTD, "
               "sum(CASE WHEN a.ctypeid=2 THEN 1 ELSE -1 END*(a.inflowYTD-a.outflowYTD)) as YTDNet from (\n"
               "SELECT 1 as part, t.catid, %2 as ctypeid, %3max(c.name) as name, max(c.backcolor) as backcolor, "
               "sum(CASE WHEN t.tdate>=:from_date1 THEN 1 ELSE 0 END) as tcount, "
               "sum(CASE WHEN t.tdate>=:from_date2 THEN t.inflow ELSE 0.00 END) AS inflow, "
               "sum(CASE WHEN t.tdate>=:from_date3 THEN t.outflow ELSE 0.00 END) as outflow,  sum(t.inflow) AS inflowYTD, "
               "sum(t.outflow) as outflowYTD FROM transactions t left join categories c on c.catid=t.catid "
               "where t.tdate >= :from_date and t.tdate < :to_date group by t.catid\n"
               "union all\n"
               "select 2, catid, %4 as ctypeid, %5name, backcolor, 0 as tcount, 0.0 as inflow, 0.0 as outflow, "
               "0.0 as inflowYTD, 0.0 as outflowYTD from categories\n"
               ") as a\n"
               "group by %6a.catid")
        .arg(outerGroup, innerType, innerGroup, catType, catGroup, color ? QStringLiteral("a.backcolor, ") : QString());
}

// Every value as text, numbers as whole raw amounts, so REAL and INTEGER sums compare.
QStringList literalRows(const QString &file, const QString &sql, const TDbParams &params)
{
    sqlite3 *db = nullptr;
    // Opens the ledger file read-only on a second connection, apart from the module's own.
    EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_create_function(db, "lastby", 2, SQLITE_UTF8, nullptr, nullptr, lastStep, lastFinal);
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    EXPECT_EQ(sqlite3_prepare_v2(db, text.constData(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    // Names already carry the ':' prefix, and every value is bound as ISO date text.
    for (const auto &[name, value] : params) {
        const QByteArray v = value.toDate().toString(Qt::ISODate).toUtf8();
        sqlite3_bind_text(stmt, sqlite3_bind_parameter_index(stmt, name.toUtf8().constData()), v.constData(), -1,
                          SQLITE_TRANSIENT);
    }
    QStringList rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        QStringList cells;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            // Names are lowercased and cells sorted below, so case and column order don't affect
            // the comparison.
            const QString name = QString::fromUtf8(sqlite3_column_name(stmt, i)).toLower();
            QString cell;
            switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_NULL: cell = QStringLiteral("null"); break;
            // Floating sums are rounded to whole raw units so that they equal the module's integer
            // amounts.
            case SQLITE_FLOAT: cell = QString::number(qint64(std::llround(sqlite3_column_double(stmt, i)))); break;
            default: cell = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)));
            }
            cells << name + QLatin1Char('=') + cell;
        }
        cells.sort();
        rows << cells.join(QLatin1Char(';'));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

// Turns the module's table into the same text form, with null written as "null".
QStringList tableRows(const TMemoryTable &t)
{
    QStringList rows;
    for (int r = 0; r < t.recordCount(); ++r) {
        QStringList cells;
        for (const TMemField &f : t.fields()) {
            const QVariant v = t.value(r, f.name);
            cells << f.name.toLower() + QLatin1Char('=') + (v.isNull() ? QStringLiteral("null") : v.toString());
        }
        cells.sort();
        rows << cells.join(QLatin1Char(';'));
    }
    return rows;
}

} // namespace

TEST(CategorySummary, SameRowsAsThePlainGroupedQuery)
{
    TotalsLedger l;
    // A fixed seed makes the generated ledger the same on every run.
    QRandomGenerator rng(2024);
    QList<qint64> ids;
    const char *groups[] = {"Home", "Car", "Work"};
    for (int i = 0; i < 25; ++i) {
        // Every fourth category has no group, every fifth no colour, and every third is income.
        const QVariant group = i % 4 == 0 ? QVariant() : QVariant(QString::fromLatin1(groups[i % 3]));
        const QVariant colour = i % 5 == 0 ? QVariant() : QVariant(QStringLiteral("$%1").arg(rng.bounded(4) * 1000));
        ids << l.category(QStringLiteral("Cat %1").arg(i), i % 3 == 0 ? ctIncome : ctExpense, group, colour);
    }
    TDbTransaction batch(l.db());
    for (int i = 0; i < 3000; ++i) {
        const QDate d = QDate(2022, 6, 1).addDays(int(rng.bounded(900)));
        const Money a = Money::fromRaw(qint64(rng.bounded(5000000)));
        const int pick = int(rng.bounded(30));
        // Picks 0 to 24 choose a category, 25 and 26 give no category, and 27 to 29 give ids 927
        // to 929, which have no category row.
        const QVariant catid = pick < 25 ? QVariant(ids[pick]) : pick < 27 ? QVariant() : QVariant(900 + pick);
        if (rng.bounded(3) == 0)
            l.tx(d, a, Money(), catid);
        else
            l.tx(d, Money(), a, catid);
    }
    // Stray rows: a null amount, a stamp with a time of day.
    l.db().execute(QStringLiteral("INSERT INTO transactions(tdate,inflow,outflow,catid) VALUES('2024-03-05',NULL,100,?)"), {{{}, ids[1]}});
    l.db().execute(QStringLiteral("INSERT INTO transactions(tdate,inflow,outflow,catid) VALUES('2024-03-31 23:00:00',5,0,?)"), {{{}, ids[2]}});
    batch.commit();
    // Deleting after the commit leaves that category's transactions behind with an id that no
    // longer exists.
    l.db().execute(QStringLiteral("DELETE FROM categories WHERE catid=?"), {{{}, ids[7]}});
    l.dm.LoadCategories();

    using K = TCategorySummaryKind;
    struct Q { TSummaryQuery *q; K kind; };
    const Q queries[] = {{&l.dm.quCategories(), K::Categories}, {&l.dm.quCategoriesColor(), K::CategoriesColor},
                         {&l.dm.quMonthlyReport(), K::Report}, {&l.dm.quLast12MonthsReport(), K::Report}};
    auto compare = [&](const Q &q, bool monthTable) {
        TDbParams params;
        for (const QString &p : q.q->paramNames())
            params << qMakePair(QLatin1Char(':') + p, q.q->param(p));
        const QStringList expected = literalRows(l.file, literalSummary(q.kind), params);
        l.dm.OpenSummary(*q.q);
        // When true, the module served the summary from its month source rather than from the
        // rows.
        EXPECT_EQ(q.q->usesAlternate(), monthTable);
        ASSERT_EQ(tableRows(q.q->table()).join(QLatin1Char('\n')).toStdString(),
                  expected.join(QLatin1Char('\n')).toStdString());
        // The same rows read from the transactions themselves.
        q.q->setUseAlternate(false);
        q.q->Open(l.db());
        ASSERT_EQ(tableRows(q.q->table()).join(QLatin1Char('\n')).toStdString(),
                  expected.join(QLatin1Char('\n')).toStdString());
    };
    for (const QDate &month : {QDate(2024, 3, 1), QDate(2023, 1, 1), QDate(2022, 12, 1), QDate(2025, 6, 1)}) {
        SCOPED_TRACE(month.toString(Qt::ISODate).toStdString());
        l.showMonth(month);
        for (const Q &q : queries)
            compare(q, true);
    }
    // A bound inside a month: the rows are read.
    l.showMonth(QDate(2024, 3, 1));
    for (const Q &q : queries) {
        // A from_date2 in the middle of the month can't be served by whole months, so the rows are
        // read.
        l.dm.RefreshParameter(*q.q, QStringLiteral("from_date2"), QDate(2024, 3, 15), QMetaType::QDate);
        compare(q, false);
    }
    // Rows the month table cannot place (a date without day, an amount with a
    // fraction of the stored unit) send every summary back to the rows.
    l.db().execute(QStringLiteral("INSERT INTO transactions(tdate,inflow,outflow,catid) VALUES('2024-03',0,700,?)"), {{{}, ids[3]}});
    // 2.5 is a fraction of the stored raw unit.
    l.db().execute(QStringLiteral("INSERT INTO transactions(tdate,inflow,outflow,catid) VALUES('2024-02-10',2.5,0,?)"), {{{}, ids[4]}});
    l.dm.RefreshCategories(-1);
    for (const Q &q : queries) {
        l.dm.RefreshParameter(*q.q, QStringLiteral("from_date2"), QDate(2024, 3, 1), QMetaType::QDate);
        compare(q, false);
    }
    // Once they are gone the month table serves again.
    l.db().execute(QStringLiteral("DELETE FROM transactions WHERE tdate='2024-03' OR inflow=2.5"));
    for (const Q &q : queries)
        compare(q, true);
}

TEST(CategorySummary, LabelsAndTypeNames)
{
    March m;
    m.l.dm.RefreshCategories(qint32(m.salary));
    TMemoryTable &t = m.l.dm.quCategories().table();
    // Column headers come from display captions, not from the field names.
    EXPECT_EQ(t.headerData(t.fieldIndex(QStringLiteral("inflowYTD")), Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("YTD In"));
    EXPECT_EQ(t.headerData(t.fieldIndex(QStringLiteral("groupname")), Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Group"));
    const QModelIndex type = t.index(t.currentRow(), t.fieldIndex(QStringLiteral("ctypeid")));
    // The categories summary shows type 2 as Income; the report's type 20 for Food shows as
    // Expense.
    EXPECT_EQ(t.data(type, Qt::DisplayRole).toString(), QStringLiteral("Income"));
    TSummaryQuery &report = m.l.dm.quMonthlyReport();
    m.l.dm.OpenSummary(report);
    report.Locate(QStringLiteral("catid"), m.food);
    const QModelIndex reportType = report.table().index(report.table().currentRow(), report.table().fieldIndex(QStringLiteral("ctypeid")));
    EXPECT_EQ(report.table().data(reportType, Qt::DisplayRole).toString(), QStringLiteral("Expense"));
    TMemoryTable &detail = m.l.dm.quTransCat().table();
    EXPECT_EQ(detail.headerData(detail.fieldIndex(QStringLiteral("tdate")), Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Date"));
}
