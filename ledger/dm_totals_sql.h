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
// and colour come from the categories row whenever there is one.
QString CategorySummarySql(TCategorySummaryKind kind);
QList<TMemField> CategorySummaryFields(TCategorySummaryKind kind);

QString TransCatSql();
QList<TMemField> TransCatFields();
QString CategoriesReportSql();
QString RunTotalReportSql();
QList<TMemField> MonthReportFields(bool inOut);
QString InitialRunningSql();
