// Totals of the shown months: actual, expected from recurring transactions, running.
#include "ledger/dm_totals.h"

#include "ledger/dm_totals_cache.h"
#include "ledger/dm_totals_sql.h"
#include "ledger/expected_occurrences.h"
#include "ledger/period.h"

namespace {

// NULL sums, such as sum() over no rows, become zero instead of depending on toLongLong's handling
// of null.
Money moneyOf(const QVariant &v)
{
    return Money::fromRaw(v.isNull() ? 0 : v.toLongLong());
}

} // namespace

// Builds every summary query once. Each field list gets a display function for its ctypeid column,
// and the report kind uses the report's own type names. The categories and
// transactions-by-category tables are filtered through acceptCategoryRow and acceptTransCatRow.
TdmTotals::TdmTotals(TSettingsStore *settings, TDataModuleUi *ui)
    : TdmSchedule(settings, ui)
{
    using K = TCategorySummaryKind;
    // The type column shows its name: "Expense"/"Income", in the reports by their codes.
    auto fields = [this](K kind) {
        QList<TMemField> f = CategorySummaryFields(kind);
        for (TMemField &field : f)
            if (field.name == QLatin1String("ctypeid"))
                field.display = [this, kind](const QVariant &v) {
                    if (v.isNull())
                        return QString();
                    return kind == K::Report ? GetCTypeIdNameInReport(v.toInt()) : GetCTypeIdName(v.toInt());
                };
        return f;
    };
    FCategoriesQuery = std::make_unique<TSummaryQuery>(CategorySummarySql(K::Categories), fields(K::Categories));
    FCategoriesColor = std::make_unique<TSummaryQuery>(CategorySummarySql(K::CategoriesColor), fields(K::CategoriesColor));
    FMonthlyReport = std::make_unique<TSummaryQuery>(CategorySummarySql(K::Report), fields(K::Report));
    FLast12MonthsReport = std::make_unique<TSummaryQuery>(CategorySummarySql(K::Report), fields(K::Report));
    // The four category queries also get the alternate form of their SQL.
    for (auto [q, kind] : {std::pair{FCategoriesQuery.get(), K::Categories}, std::pair{FCategoriesColor.get(), K::CategoriesColor},
                           std::pair{FMonthlyReport.get(), K::Report}, std::pair{FLast12MonthsReport.get(), K::Report}})
        q->setAlternateSql(CategorySummarySql(kind, true));
    FTransCat = std::make_unique<TSummaryQuery>(TransCatSql(), TransCatFields());
    FCategoriesReport = std::make_unique<TSummaryQuery>(CategoriesReportSql(), MonthReportFields(false));
    FRunTotalReport = std::make_unique<TSummaryQuery>(RunTotalReportSql(), MonthReportFields(true));
    FInitialRunning = std::make_unique<TSummaryQuery>(InitialRunningSql(), QList<TMemField>{{QStringLiteral("amount"), TFieldKind::Money}});
    FCategoriesQuery->table().setFilter([this](const TMemoryTable &t, int r) { return acceptCategoryRow(t, r); });
    FTransCat->table().setFilter([this](const TMemoryTable &t, int r) { return acceptTransCatRow(t, r); });
    registerSummaryTexts();
}

TdmTotals::~TdmTotals() = default;

QDate TdmTotals::PeriodMonthsStart() const
{
    return QDate(FromDate.year(), FromDate.month(), 1);
}

// ToDate is the first day after the period. ToDate on the 1st of a month gives back that same day.
// ToDate on the 15th gives the 1st of the following month.
QDate TdmTotals::PeriodMonthsEnd() const
{
    const QDate last = ToDate.addDays(-1);
    return QDate(last.year(), last.month(), 1).addMonths(1);
}

// Recomputes the actual totals from transactions in the whole months of the period. Typeid 4 rows
// are left out of every sum except RunningTotal. Rows are grouped by day and category, and
// DailyTotals is keyed by day of month.
void TdmTotals::RefreshActualTotals()
{
    if (!CheckConnection())
        return;
    RunningTotal = NetIncome = TotalIn = TotalOut = Money();
    DailyTotals.Clear();
    const QDate first = PeriodMonthsStart();
    const QDate after = PeriodMonthsEnd();
    TDbQuery q = FDB.query(QStringLiteral("SELECT tdate, catid, sum(inflow) as inflow, sum(outflow) as outflow "
                                          "FROM transactions where tdate >= :from_date and tdate < :to_date "
                                          "and typeid IS NOT 4 group by tdate, catid"),
                           {{QStringLiteral(":from_date"), first}, {QStringLiteral(":to_date"), after}});
    while (q.next()) {
        const QDate day = dateFromDb(q.value(0));
        TDailyTotal *item = DailyTotals.GetTotal(day.day());
        if (!item)
            item = &DailyTotals.Add(day.day());
        const Money in = moneyOf(q.value(2));
        const Money out = moneyOf(q.value(3));
        // A NULL catid, or an id GetCategoryById does not find, takes the no-category branch
        // below.
        const TCategory *c = q.isNull(1) ? nullptr : GetCategoryById(0, qint32(q.int64(1)));
        if (c && isIncomeCategoryType(c->CategoryType())) {
            // An income category's outflow reaches the month's total but no daily sum.
            item->FIncome += in;
        } else if (c) {
            // For an expense category, money in is a refund and is kept apart from income.
            item->FExpense += out;
            item->FRefund += in;
        } else {
            // Without a category (none, "Unknown", deleted) money in is income
            // whatever type the row was stored with: only an expense category has refunds.
            item->FIncome += in;
            item->FExpense += out;
        }
        // The period totals take every row, whichever branch it took for the daily sums.
        TotalIn += in;
        TotalOut += out;
    }
    NetIncome = TotalIn - TotalOut;
    // The balance of all rows dated before PeriodMonthsEnd, read through the month cache.
    RunningTotal = BalanceBefore(FDB, after);
}

void TdmTotals::RefreshExpectedTotals()
{
    // Covers only the month of FromDate, even when the shown period spans several months.
    GetExpectedTotals(ExpectedIn, ExpectedOut, FromDate);
}

// For each schedule row, every occurrence that ForEachExpectedOccurrence reports between the
// month's first and last day adds the row's full inflow and outflow. For example, four occurrences
// with outflow 10 add 40 to ExpectedOutResult.
bool TdmTotals::GetExpectedTotals(Money &ExpectedInResult, Money &ExpectedOutResult, const QDate &aDate)
{
    if (!CheckConnection())
        return true;
    std::unique_ptr<TDataSet> rows = GetTable(QStringLiteral("schedule"));
    // The outputs are zeroed only after the connection check, so a closed connection leaves them
    // as they were.
    ExpectedInResult = ExpectedOutResult = Money();
    if (!rows)
        return true;
    const QDate start(aDate.year(), aDate.month(), 1);
    const QDate end = start.addMonths(1).addDays(-1);
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const int stype = int(rows->fieldByName(QStringLiteral("stype")).toLongLong());
        const Money in = moneyOf(rows->fieldByName(QStringLiteral("inflow")));
        const Money out = moneyOf(rows->fieldByName(QStringLiteral("outflow")));
        ForEachExpectedOccurrence(stype, dateFromDb(rows->fieldByName(QStringLiteral("tnext"))),
                                  dateFromDb(rows->fieldByName(QStringLiteral("tend"))), start, end,
                                  [&](const QDate &) {
                                      ExpectedInResult += in;
                                      ExpectedOutResult += out;
                                  });
    }
    return true;
}

Money TdmTotals::GetInitialRunningTotal(const QDate &fromDate)
{
    if (!CheckConnection())
        return {};
    // Keeps the report query's parameter in step, while the returned value comes from
    // BalanceBefore, not from that query.
    FInitialRunning->setParam(QStringLiteral("from_date"), fromDate);
    return BalanceBefore(FDB, fromDate);
}
