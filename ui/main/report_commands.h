#pragma once
// The printed reports of the main window: which report each command prints and
// the period lines the reports show.
#include "ledger/report_variables.h"

#include <QString>

class TMainContext;
class TMemoryTable;
class TTranslationTable;
class QMenu;
class QWidget;

class TReportCommands
{
public:
    explicit TReportCommands(TMainContext &main);

    // A period line forced on the next printed report; the caller empties it afterwards.
    QString ReportCaption;
    // The search of the transactions page, named on its report.
    QString Search;
    // The report of a template ("REP_TRANSACTIONS", ...) over the dataset, shown to
    // the user. Nothing without a connection or dataset.
    void PrintPreviewReport(const QString &title, const QString &resourceName, TMemoryTable *dataset);
    // The period lines of the reports as the window shows the month now.
    TReportPeriod ReportPeriod() const;
    void PrintTransactions();
    // The category reports: the summary of the grid, by group (year to date, twelve months), by colour.
    void PrintCategorySummary();
    void PrintCategoriesByGroupYearToDate();
    void PrintCategoriesByGroupTwelveMonths();
    void PrintCategoriesByColor();
    // Budget vs. actual of the month shown, or of its year.
    void PrintBudget(bool wholeYear);
    // pmCategoryReports: the four category reports, made once.
    QMenu *CategoryReportsMenu(TTranslationTable &texts, QWidget *parent);

private:
    void print(TReportTemplate kind, const char *resourceName);

    TMainContext &FMain;
    QMenu *pmCategoryReports = nullptr;
};
