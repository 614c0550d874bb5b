#pragma once
// The printed "Budget vs. actual" of a month or a year: the categories with a
// budget by type (expenses, then income) and group, with budget, carried in,
// spent, planned and left or over, summed per group and type. Made from the
// budget figures the window shows (ledger/budget_figures.h).
#include "ledger/budget_figures.h"
#include "ledger/report_data.h"

// The figures of a whole year, per category: budget, spent and planned summed
// over its twelve months, carried in as January has it, and left as December
// ends it (carried in plus what each month left). Groups and totals sum the
// categories with a budget in any month of the year.
TBudgetFigures BudgetYearFigures(TdmTotals &dm, int year);

// The report's rows of the figures: the categories with a budget.
TReportDataSet BuildBudgetReportDataSet(TReportTemplate kind, const TBudgetFigures &figures);
