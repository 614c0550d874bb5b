#pragma once
// Ledger layer 4: the totals of the shown months (actual, expected, running),
// the category summaries with their report variants, and deletion of a range of days.
#include "ledger/dm_schedule.h"
#include "ledger/dm_totals_daily.h"
#include "ledger/dm_totals_query.h"
#include "ledger/month_totals.h"

#include <QMetaType>
#include <memory>
#include <optional>

class TdmTotals : public TdmSchedule
{
public:
    explicit TdmTotals(TSettingsStore *settings = nullptr, TDataModuleUi *ui = nullptr);
    ~TdmTotals() override;

    // ---- totals of the shown months -------------------------------------------------
    Money TotalIn;
    Money TotalOut;
    Money NetIncome;
    Money RunningTotal;
    Money ExpectedIn;
    Money ExpectedOut;
    TDailyTotals DailyTotals;

    void RefreshActualTotals();
    void RefreshExpectedTotals();
    // The totals above as one value.
    TMonthTotals MonthTotals() const { return {TotalIn, TotalOut, NetIncome, RunningTotal, ExpectedIn, ExpectedOut}; }
    // Expected amounts of the recurring transactions in the month of aDate; the
    // outputs stay untouched while the connection is closed. Always true.
    bool GetExpectedTotals(Money &ExpectedInResult, Money &ExpectedOutResult, const QDate &aDate);
    // Balance of every transaction before fromDate.
    Money GetInitialRunningTotal(const QDate &fromDate);

    // ---- category summaries ----------------------------------------------------------
    TSummaryQuery &quCategories() { return *FCategoriesQuery; }
    TSummaryQuery &quCategoriesColor() { return *FCategoriesColor; }
    TSummaryQuery &quMonthlyReport() { return *FMonthlyReport; }
    TSummaryQuery &quLast12MonthsReport() { return *FLast12MonthsReport; }
    TSummaryQuery &quTransCat() { return *FTransCat; }
    TSummaryQuery &quCategoriesReport() { return *FCategoriesReport; }
    TSummaryQuery &quRunTotalReport() { return *FRunTotalReport; }
    TSummaryQuery &quInitialRunning() { return *FInitialRunning; }

    // Re-runs quCategories for the shown months and moves to catid (-1: the
    // current row's category), then quTransCat for that category.
    void RefreshCategories(qint32 catid);
    // Re-runs quTransCat for the current category of quCategories and moves to tid (> 0).
    void RefreshTransCat(qint32 tid);
    // The master-detail link: call when the current row of quCategories changed.
    void CategoriesRowChanged();
    // Moves the current row of quCategories to that category.
    void LocateCategory(qint32 catid);
    // Opens (or re-runs) a report result set with the parameters it holds.
    void OpenSummary(TSummaryQuery &query);
    // Sets one named parameter; true when its value changed.
    bool RefreshParameter(TSummaryQuery &dataset, const QString &ParamName, const QVariant &ParamValue,
                          QMetaType::Type ParamType);
    // Sets from_date and to_date to whole days; true when either changed.
    bool PrepareDataSet(TSummaryQuery &dataset, const QDate &fromDate, const QDate &toDate);

    // veCategories and veTransCat filter the summaries; other views go below.
    void ApplyViewFilter(TViewEntity ViewEntity) override;

    // ---- deletion by date range --------------------------------------------------------
    // Transactions from the first to the last day, whatever the time of day given.
    int GetTransactionCount(const QDateTime &from, const QDateTime &to);
    int GetTransactionCount(const QDate &from, const QDate &to);
    void DeleleTransactionsInDateRange(const QDateTime &from, const QDateTime &to);
    void DeleleTransactionsInDateRange(const QDate &from, const QDate &to);

    // The months of the period: first day of FromDate's month, and the first day
    // after the month of the period's last day.
    QDate PeriodMonthsStart() const;
    QDate PeriodMonthsEnd() const;

protected:
    void retranslateSummaryLabels();
    void registerSummaryTexts();

private:
    bool acceptCategoryRow(const TMemoryTable &table, int rowIndex);
    bool acceptTransCatRow(const TMemoryTable &table, int rowIndex);

    std::unique_ptr<TSummaryQuery> FCategoriesQuery, FCategoriesColor, FMonthlyReport, FLast12MonthsReport;
    std::unique_ptr<TSummaryQuery> FTransCat, FCategoriesReport, FRunTotalReport, FInitialRunning;
    // The number form of the summary search text, prepared once per filter pass.
    QString FSummaryFilterText;
    std::optional<QString> FSummaryFilterNumber;
};
