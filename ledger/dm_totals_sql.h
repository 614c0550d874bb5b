#pragma once
// SQL and fields of the summary result sets.
#include "ledger/memory_table.h"

#include <QString>

enum class TCategorySummaryKind {
    Categories,      // quCategories: group names, types 1/2
    CategoriesColor, // quCategoriesColor: no group, ordered by colour
    Report,          // quMonthlyReport, quLast12MonthsReport: report type codes 10/20
};

// One row per category, plus one row per category id of transactions that has
// no categories row (null for transactions without category). Name, type, group
// and colour come from the categories row whenever there is one. fromMonthTable:
// the sums come from tlw_month_cat, valid only when every date parameter is the
// first of a month and MonthCategoryTableUsable.
QString CategorySummarySql(TCategorySummaryKind kind, bool fromMonthTable = false);
QList<TMemField> CategorySummaryFields(TCategorySummaryKind kind);

QString TransCatSql();
QList<TMemField> TransCatFields();
QString CategoriesReportSql();
QString RunTotalReportSql();
QList<TMemField> MonthReportFields(bool inOut);
QString InitialRunningSql();

// Condition on a row of transactions (alias t) that counts it as income: stored as
// income, or as a refund without an expense category to come back to (none,
// "Unknown", a deleted one, an income one), as FixTransactionType reads it.
QString IncomeRowCondition();
