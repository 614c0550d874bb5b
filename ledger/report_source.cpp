/*
 * Picks the table each result-set report prints from. The summary queries are opened first so
 * their rows match the months shown now.
 */
#include "ledger/report_source.h"

#include "ledger/dm_totals.h"

TMemoryTable *ReportDataset(TdmTotals &dm, TReportTemplate kind)
{
    // Without a connection the result is nullptr, as it is for the budget kinds.
    if (!dm.CheckConnection())
        return nullptr;
    switch (kind) {
    case TReportTemplate::Transactions:
        return &dm.tmTransactions();
    case TReportTemplate::CategoriesSimple:
        return &dm.quCategories().table();
    case TReportTemplate::Categories:
        dm.OpenSummary(dm.quMonthlyReport());
        return &dm.quMonthlyReport().table();
    case TReportTemplate::Categories12Months:
        dm.OpenSummary(dm.quLast12MonthsReport());
        return &dm.quLast12MonthsReport().table();
    case TReportTemplate::CategoriesGroup:
        dm.OpenSummary(dm.quCategoriesColor());
        return &dm.quCategoriesColor().table();
    case TReportTemplate::Budget:
    case TReportTemplate::BudgetYear:
        return nullptr; // made from the budget figures (ledger/report_budget.h)
    }
    return nullptr;
}

