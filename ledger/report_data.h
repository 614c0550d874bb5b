#pragma once
// The rows, groups and sums that a printed report shows, read from the result set
// it is printed over. The category reports sort and group here; the list of
// transactions and the simple category summary keep the order their grid shows.
#include "ledger/memory_table.h"
#include "ledger/money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// The budget reports come last: they are made from the budget figures, not a result set.
enum class TReportTemplate { Transactions, CategoriesSimple, Categories, Categories12Months, CategoriesGroup, Budget, BudgetYear };

// "REP_TRANSACTIONS", ... ; nullopt for an unknown name.
std::optional<TReportTemplate> ReportTemplateByName(const QString &resourceName);
QString ReportResourceName(TReportTemplate kind);
// The reports printed over a result set (all but the budget reports).
QList<TReportTemplate> AllReportTemplates();

struct TReportRow
{
    QDate tdate;
    QString name, notes, groupname, backcolor;
    std::optional<qint64> ctypeid;
    qint64 tcount = 0;
    Money inflow, outflow, inflowYTD, outflowYTD;
    // The budget reports' figures.
    Money budget, carried, spent, planned, left;
};

struct TReportSums
{
    qint64 tcount = 0;
    Money inflow, outflow, inflowYTD, outflowYTD;
    Money budget, carried, spent, planned, left;
    Money net() const { return inflowYTD - outflowYTD; }
    void add(const TReportRow &row);
    void add(const TReportSums &sums);
};

// The inner group: rows of one group name (or one colour); the whole report where
// the template has no groups.
struct TReportGroup
{
    QString key;
    QList<TReportRow> rows;
    TReportSums sums;
};

// The outer group: one category type; the whole report where the template has none.
struct TReportTypeGroup
{
    std::optional<qint64> ctypeid;
    QList<TReportGroup> groups;
    TReportSums sums;
};

struct TReportDataSet
{
    TReportTemplate kind = TReportTemplate::Transactions;
    QList<TReportTypeGroup> types;
    TReportSums total;
    int rowCount() const;
};

// Reads the view rows of table (filtered and in its order) into the report's groups.
TReportDataSet BuildReportDataSet(TReportTemplate kind, const TMemoryTable &table);
