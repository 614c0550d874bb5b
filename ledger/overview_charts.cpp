/*
 * Turns ledger queries into plain chart data: a twelve-month bar and line chart of income,
 * expenses, net income and running balance, and an expenses pie for a month or longer period.
 * Months are numbered as year * 12 + month - 1, and the month-table SQL computes that same number
 * so its rows line up with the chart loop. TExpensesPieChart keeps one summary query and rebuilds
 * it only when the grouping option changes. Pie colours without a source of their own come from
 * the data module, whose colour cursor is reported back in the chart data.
 */
#include "ledger/overview_charts.h"

#include "ledger/dm_totals.h"
#include "ledger/dm_totals_query.h"
#include "ledger/dm_totals_sql.h"

namespace {

const QString kFromDate = QStringLiteral("from_date");
const QString kToDate = QStringLiteral("to_date");

Money moneyOf(const QVariant &v)
{
    // A NULL sum, as the month SQL yields for a month without inflow or outflow rows, reads as
    // zero.
    return v.isNull() ? Money() : Money::fromRaw(v.toLongLong());
}

// Spending comes out negative, so ascending order puts the biggest spending first;
// the second key only makes equal amounts come out the same way every time.
QString pieSql(bool groups)
{
    // The left join keeps transactions whose category is missing; their groupname is NULL, which
    // Draw labels Unknown.
    if (groups)
        return QStringLiteral("SELECT c.groupname, sum(t.inflow-t.outflow) AS expense FROM transactions t left join "
                              "categories c on c.catid=t.catid where NOT %1 and t.typeid IS NOT 4 and t.tdate >= :from_date and "
                              "t.tdate < :to_date group by c.groupname\nORDER BY expense, c.groupname")
            .arg(IncomeRowCondition());
    return QStringLiteral("SELECT t.catid, sum(t.inflow-t.outflow) AS expense FROM transactions t where NOT %1 "
                          "and t.typeid IS NOT 4 and t.tdate >= :from_date and t.tdate < :to_date group by t.catid\nORDER BY expense, t.catid")
        .arg(IncomeRowCondition());
}

QList<TMemField> pieFields(bool groups)
{
    TMemField key;
    key.name = groups ? QStringLiteral("groupname") : QStringLiteral("catid");
    key.kind = groups ? TFieldKind::Text : TFieldKind::Integer;
    TMemField expense;
    expense.name = QStringLiteral("expense");
    expense.kind = TFieldKind::Money;
    return {key, expense};
}

// The same sums as the month query, read from the per-month category totals the
// ledger keeps: a dozen rows per category instead of every transaction of the year.
QString runTotalFromMonthTableSql()
{
    // Reads each "YYYY-MM" key as the chart month number, so "2024-03" gives 2024*12+3-1 = 24290.
    // The CASEs give NULL instead of a sum when a month had no inflow or outflow rows, HAVING
    // drops months without transactions, and the range compares the first seven characters of each
    // date.
    return QStringLiteral(
        "SELECT CAST(substr(m.ym,1,4) AS INTEGER)*12+CAST(substr(m.ym,6,2) AS INTEGER)-1 AS ym,"
        " CASE WHEN sum(m.innn)>0 THEN sum(m.insum) END AS inflow,"
        " CASE WHEN sum(m.outnn)>0 THEN sum(m.outsum) END AS outflow"
        " FROM tlw_month_cat m WHERE m.ym>=substr(:from_date,1,7) AND m.ym<substr(:to_date,1,7) AND m.ym<>''"
        " GROUP BY m.ym HAVING sum(m.tcount)>0\nORDER BY 1");
}

bool noColour(TColor c)
{
    return c == clWhite || c == clWindow;
}

} // namespace

int ChartMonthIndex(const QDate &date)
{
    return date.year() * 12 + date.month() - 1;
}

QDate ChartMonthFirstDay(int index)
{
    return QDate(index / 12, index % 12 + 1, 1);
}

QString ChartMonthLabel(int index, const QLocale &locale)
{
    const QDate first = ChartMonthFirstDay(index);
    return locale.monthName(first.month(), QLocale::ShortFormat) + QLatin1Char(' ')
           + QStringLiteral("%1").arg(first.year() % 100, 2, 10, QLatin1Char('0'));
}

TChartData DrawTotalsOverviewChart(TdmTotals &dm, const QDate &calendarDate, const TTotalsChartOptions &options,
                                   const TOverviewTexts &texts, const QLocale &locale)
{
    TChartData chart;
    if (!dm.CheckConnection() || !calendarDate.isValid())
        return chart;
    // The chart covers the calendar's month and the eleven before it; to is the first day after
    // the last month, matching the half-open tdate range of the queries.
    const int last = ChartMonthIndex(calendarDate);
    const int first = last - 11;
    const QDate from = ChartMonthFirstDay(first);
    const QDate to = ChartMonthFirstDay(last + 1);

    TSummaryQuery &q = dm.quRunTotalReport();
    // The month-table SQL is installed once per query object and kept across draws.
    if (!q.hasAlternateSql())
        q.setAlternateSql(runTotalFromMonthTableSql());
    dm.PrepareDataSet(q, from, to);
    dm.OpenSummary(q);
    const TMemoryTable &rows = q.table();
    int row = 0;

    // The balance before the first month seeds the running line, so its first point already
    // includes earlier history.
    Money running = dm.GetInitialRunningTotal(from);
    chart.Title = texts.TotalsTitle;

    TChartSeries income{TChartKind::Bar, texts.Income, ChartIncomeColor, clBlack};
    TChartSeries expenses{TChartKind::Bar, texts.Expenses, ChartExpensesColor, clBlack};
    TChartSeries net{TChartKind::Line, texts.NetIncome};
    net.LineWidth = 3;
    net.Marker = TChartMarker::Circle;
    TChartSeries balance{TChartKind::Line, texts.RunningTotal};
    balance.LineWidth = 3;
    balance.Marker = TChartMarker::Square;

    for (int k = first; k <= last; ++k) {
        Money in, out;
        // Rows come ordered by month number and omit empty months, so one cursor walks alongside
        // k; a month without a row keeps zero actuals.
        if (row < rows.recordCount() && rows.value(row, QStringLiteral("ym")).toInt() == k) {
            in = moneyOf(rows.value(row, QStringLiteral("inflow")));
            out = moneyOf(rows.value(row, QStringLiteral("outflow")));
            ++row;
        }
        Money expectedIn, expectedOut;
        // Expected recurring amounts of each month are added on top of the actuals, so every
        // series shows actual plus expected.
        dm.GetExpectedTotals(expectedIn, expectedOut, ChartMonthFirstDay(k));
        in += expectedIn;
        out += expectedOut;
        const Money monthNet = in - out;
        running += monthNet;
        const QString label = ChartMonthLabel(k, locale);
        income.Points << TChartPoint{label, in, ChartIncomeColor};
        expenses.Points << TChartPoint{label, out, ChartExpensesColor};
        net.Points << TChartPoint{label, monthNet};
        balance.Points << TChartPoint{label, running};
    }
    // All four series are computed because the running total needs each month's net; the options
    // only choose which are handed back.
    if (options.Income)
        chart.Series << income;
    if (options.Expenses)
        chart.Series << expenses;
    if (options.NetIncome)
        chart.Series << net;
    if (options.RunningTotal)
        chart.Series << balance;
    return chart;
}

TDateRange PiePeriodRange(const QDate &date, TPiePeriod period)
{
    const QDate monthStart(date.year(), date.month(), 1);
    const QDate after = monthStart.addMonths(1);
    switch (period) {
    case TPiePeriod::YearToDate:
        return {QDate(date.year(), 1, 1), after};
    case TPiePeriod::Last12Months: {
        // Steps back about a year and takes the following month, giving twelve whole months ending
        // with date's month: 2024-03-15 goes back to 2023-03-02, then 2023-04-01, with after
        // 2024-04-01.
        const QDate yearBack = monthStart.addDays(-365);
        return {QDate(yearBack.year(), yearBack.month(), 1).addMonths(1), after};
    }
    case TPiePeriod::Month:
        break;
    }
    return {monthStart, after};
}

TExpensesPieChart::TExpensesPieChart()
    : FQuery(std::make_unique<TSummaryQuery>(pieSql(false), pieFields(false)))
{
}

TExpensesPieChart::~TExpensesPieChart() = default;

TChartData TExpensesPieChart::Draw(TdmTotals &dm, const QDate &date, const TPieChartOptions &options,
                                   const TOverviewTexts &texts, const QLocale &locale)
{
    TChartData chart;
    chart.ColorCursor = dm.MaxColorUsed;
    if (!dm.CheckConnection() || !date.isValid())
        return chart;
    // Slices without a colour of their own keep the one they got at their first drawing.
    auto colourOf = [&dm](const QString &key) { return dm.ChartColorOf(key); };
    const auto categoryKey = [](qint32 catid) { return QStringLiteral("category %1").arg(catid); };
    FQuery->Close();

    chart.Title = texts.ExpensesFor + QLatin1Char(' ') + locale.monthName(date.month(), QLocale::LongFormat)
                  + QStringLiteral(", ") + QString::number(date.year());
    const TDateRange range = PiePeriodRange(date, options.Period);
    if (options.Period == TPiePeriod::YearToDate)
        chart.Title += QStringLiteral(", ") + texts.YearToDate;
    else if (options.Period == TPiePeriod::Last12Months)
        chart.Title += QStringLiteral(", ") + texts.Last12Months;

    // FGroups starts false to match the by-category query the constructor builds, so the query is
    // rebuilt only when the grouping option changes.
    if (options.Groups != FGroups) {
        FQuery = std::make_unique<TSummaryQuery>(pieSql(options.Groups), pieFields(options.Groups));
        FGroups = options.Groups;
    }
    chart.Title += QStringLiteral(", ") + (options.Groups ? texts.ByGroups : texts.ByCategories);

    Money income, spent;
    // Income rows and all other rows are summed separately over the same range; the other rows sum
    // negative for spending, so spent is that sum negated.
    if (std::unique_ptr<TDataSet> totals = dm.GetDataSetPrepare(
            QStringLiteral("SELECT sum(CASE WHEN %1 THEN t.inflow-t.outflow ELSE 0 END) as income, "
                           "sum(CASE WHEN %1 THEN 0 ELSE t.inflow-t.outflow END) AS expense FROM transactions t "
                           "where t.typeid IS NOT 4 and t.tdate >= :from_date and t.tdate < :to_date")
                .arg(IncomeRowCondition()),
            range.From, range.To)) {
        totals->First();
        if (!totals->Eof()) {
            income = moneyOf(totals->fieldByName(QStringLiteral("income")));
            spent = -moneyOf(totals->fieldByName(QStringLiteral("expense")));
        }
    }
    // One place goes to the net income slice when there is one.
    const int slices = income > spent ? 9 : 10;

    dm.PrepareDataSet(*FQuery, range.From, range.To);
    FQuery->Open(dm.Connection());
    TMemoryTable &rows = FQuery->table();

    TChartSeries main{TChartKind::Pie, texts.Expenses};
    main.RadiusDivisor = 6;
    main.MarksShowPercent = true;
    Money other;
    int i = 0;
    for (int r = 0; r < rows.recordCount(); ++r) {
        const Money s = -moneyOf(rows.value(r, QStringLiteral("expense")));
        // Categories or groups with zero or positive sums are skipped and do not use up one of the
        // shown places.
        if (s <= Money())
            continue;
        TChartPoint slice;
        slice.Value = s;
        if (options.Groups) {
            const QVariant group = rows.value(r, QStringLiteral("groupname"));
            // NULL means the left join found no category, an empty name a category without group;
            // colour keys are trimmed and lower-cased so names differing only in case or outer
            // blanks share a colour.
            slice.Label = group.isNull() ? texts.Unknown : group.toString().isEmpty() ? texts.Unassigned : group.toString();
            slice.Color = colourOf(group.isNull() ? QStringLiteral("unknown")
                                                  : QStringLiteral("group ") + group.toString().trimmed().toLower());
        } else {
            const qint32 catid = qint32(rows.value(r, QStringLiteral("catid")).toLongLong());
            TCategory *category = nullptr;
            if (catid > 0) {
                for (TCategory *c : dm.Categories())
                    if (c->FId == catid) {
                        category = c;
                        break;
                    }
            }
            if (catid <= 0) {
                slice.Label = texts.Unknown;
                slice.Color = colourOf(QStringLiteral("unknown"));
            } else if (category) {
                slice.Label = category->FName;
                slice.Color = category->FBackColor;
                if (noColour(slice.Color)) {
                    slice.Color = colourOf(categoryKey(catid));
                    category->FBackColorDefault = slice.Color;
                }
            } else {
                // A category id with no loaded category still gets a label from CategoryNumber and
                // the id, and a palette colour keyed by that id.
                slice.Label = texts.CategoryNumber + QStringLiteral(" #") + QString::number(catid);
                slice.Color = colourOf(categoryKey(catid));
            }
        }
        // Example: twelve spending rows with income above spending show nine slices, sum the other
        // three into Other and add the net income slice, eleven points in all.
        if (options.All || i < slices)
            main.Points << slice;
        else
            other += s;
        ++i;
    }
    if (other != Money())
        main.Points << TChartPoint{texts.Other, other, colourOf(QStringLiteral("other"))};
    // Either the net income slice or the inner income pie appears, and neither when income equals
    // spending.
    if (spent < income)
        main.Points << TChartPoint{texts.NetIncome, income - spent, clWindow};
    chart.Series << main;
    if (spent > income) {
        TChartSeries inner{TChartKind::Pie, texts.Income};
        inner.RadiusDivisor = 10;
        inner.MarksShowPercent = false;
        inner.Points << TChartPoint{texts.Income, income, colourOf(QStringLiteral("income"))};
        inner.Points << TChartPoint{texts.Overspent, spent - income, colourOf(QStringLiteral("overspent"))};
        chart.Series << inner;
    }
    // Read again after drawing so the caller sees the cursor moved on by any palette colours
    // taken.
    chart.ColorCursor = dm.MaxColorUsed;
    return chart;
}
