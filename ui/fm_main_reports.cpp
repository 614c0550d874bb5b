// Printed reports of the main window: which report each command prints and the
// period lines the reports show.
#include "fm_main.h"

#include "import/data_module.h"
#include "ledger/report_source.h"
#include "reports/print_report.h"

#include <QLineEdit>
#include <QMenu>

TReportPeriod TfmMain::ReportPeriod() const
{
    // Collects what the report header prints: the caption, the calendar date, the double-clicked
    // day only when a day is double-clicked, and the transactions search text when that box
    // exists.
    TReportPeriod period;
    period.reportCaption = ReportCaption;
    period.calendarDate = FViews.calendarDate();
    if (FViews.DoubleClickDay())
        period.dayView = FViews.DoubleClickDate();
    if (edSearchTransactions)
        period.search = edSearchTransactions->text();
    return period;
}

void TfmMain::PrintPreviewReport(const QString &title, const QString &resourceName, TMemoryTable *dataset)
{
    const std::unique_ptr<TReportDocument> report = MakeReport(FDm, title, resourceName, dataset, ReportPeriod());
    // A null report from MakeReport shows nothing.
    if (!report)
        return;
    // A ShowReport hook, when set, replaces the built-in preview.
    if (ShowReport)
        ShowReport(*report);
    else
        ShowReportPreview(FDm, *report, this);
}

namespace {
// The title of a report as this window's texts give it.
QString titleOf(Tdm &dm, TReportTemplate kind)
{
    // Builds report variables with empty data only to read a title, taking each text from the data
    // module.
    return TReportVariables({}, [&dm](const TDmText &t) { return dm.DmText(t); }).title(kind);
}
} // namespace

void TfmMain::sbPrintTransactionsClick()
{
    // Only the transactions report checks the connection; the category reports go straight to
    // printing.
    if (!FDm.CheckConnection())
        return;
    PrintPreviewReport(titleOf(FDm, TReportTemplate::Transactions), QStringLiteral("REP_TRANSACTIONS"),
                       ReportDataset(FDm, TReportTemplate::Transactions));
}

void TfmMain::sbPrintCategoriesClick()
{
    PrintPreviewReport(titleOf(FDm, TReportTemplate::CategoriesSimple), QStringLiteral("REP_CATEGORIES_SIMPLE"),
                       ReportDataset(FDm, TReportTemplate::CategoriesSimple));
}

void TfmMain::PrintCategoriesByGroupYearToDateClick()
{
    PrintPreviewReport(titleOf(FDm, TReportTemplate::Categories), QStringLiteral("REP_CATEGORIES"),
                       ReportDataset(FDm, TReportTemplate::Categories));
}

void TfmMain::PrintCategoriesByGroupTwelveMonthsClick()
{
    PrintPreviewReport(titleOf(FDm, TReportTemplate::Categories12Months), QStringLiteral("REP_CATEGORIES_12MONTHS"),
                       ReportDataset(FDm, TReportTemplate::Categories12Months));
}

void TfmMain::PrintCategoriesByColorClick()
{
    PrintPreviewReport(titleOf(FDm, TReportTemplate::CategoriesGroup), QStringLiteral("REP_CATEGORIES_GROUP"),
                       ReportDataset(FDm, TReportTemplate::CategoriesGroup));
}

QMenu *TfmMain::CategoryReportsMenu()
{
    // The menu is built on the first call and reused afterwards; the window is its parent.
    if (pmCategoryReports)
        return pmCategoryReports;
    pmCategoryReports = new QMenu(this);
    pmCategoryReports->setObjectName(QStringLiteral("pmCategoryReports"));
    menuItem(pmCategoryReports, "Summary1", 29067, [this] { PrintCategorySummaryClick(); });
    menuItem(pmCategoryReports, "CategoriesSummary1", 29071, [this] { PrintCategoriesByGroupYearToDateClick(); });
    menuItem(pmCategoryReports, "SummarybyGrouplast12months1", 29070, [this] { PrintCategoriesByGroupTwelveMonthsClick(); });
    menuItem(pmCategoryReports, "ColorGroupSummary1", 29068, [this] { PrintCategoriesByColorClick(); });
    return pmCategoryReports;
}
