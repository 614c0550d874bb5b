/*
 * Turns the main window's report commands into reports shown to the user. Each transactions and
 * category command goes through print, which takes the template's title from TReportVariables and
 * the dataset from ReportDataset and hands both to PrintPreviewReport. That builds the document
 * with MakeReport over the period ReportPeriod derives from the views, and shows it only when a
 * document was made. The budget report takes its own path through MakeBudgetReport, and the
 * category reports menu is built on the first request and reused afterwards.
 */
#include "report_commands.h"
#include "main_context.h"
#include "page_tools.h"

#include "import/data_module.h"
#include "ledger/ledger_edits.h"
#include "ledger/main_views.h"
#include "ledger/report_source.h"
#include "ui/reports/print_report.h"

#include <QMenu>

TReportCommands::TReportCommands(TMainContext &main)
    : FMain(main)
{
}

TReportPeriod TReportCommands::ReportPeriod() const
{
    TMainViews &views = FMain.Views();
    TReportPeriod period;
    period.reportCaption = ReportCaption;
    period.calendarDate = views.calendarDate();
    // A day the user double-clicked narrows the period to that day; otherwise dayView keeps its
    // default.
    if (views.DoubleClickDay())
        period.dayView = views.DoubleClickDate();
    // The search and the caption are copied as they are now, so the caller must set them before
    // printing and empty ReportCaption afterwards.
    period.search = Search;
    return period;
}

void TReportCommands::PrintPreviewReport(const QString &title, const QString &resourceName, TMemoryTable *dataset)
{
    const std::unique_ptr<TReportDocument> report = MakeReport(FMain.Dm(), title, resourceName, dataset, ReportPeriod());
    if (report)
        FMain.Ask().ShowReport(*report);
}

void TReportCommands::print(TReportTemplate kind, const char *resourceName)
{
    Tdm &dm = FMain.Dm();
    // The title of a report as the window's texts give it.
    const QString title = TReportVariables(TReportPeriod{}).title(kind);
    PrintPreviewReport(title, QLatin1String(resourceName), ReportDataset(dm, kind));
}

void TReportCommands::PrintTransactions()
{
    // Only the transactions report checks the connection first; the category reports go straight
    // to print.
    if (FMain.Dm().CheckConnection())
        print(TReportTemplate::Transactions, "REP_TRANSACTIONS");
}

void TReportCommands::PrintCategorySummary()
{
    print(TReportTemplate::CategoriesSimple, "REP_CATEGORIES_SIMPLE");
}

void TReportCommands::PrintCategoriesByGroupYearToDate()
{
    print(TReportTemplate::Categories, "REP_CATEGORIES");
}

void TReportCommands::PrintCategoriesByGroupTwelveMonths()
{
    print(TReportTemplate::Categories12Months, "REP_CATEGORIES_12MONTHS");
}

void TReportCommands::PrintCategoriesByColor()
{
    print(TReportTemplate::CategoriesGroup, "REP_CATEGORIES_GROUP");
}

void TReportCommands::PrintBudget(bool wholeYear)
{
    // The budget report uses the date the views show now; wholeYear widens it from that month to
    // its year.
    const std::unique_ptr<TReportDocument> report = MakeBudgetReport(FMain.Dm(), FMain.Views().currentSDate(), wholeYear);
    if (report)
        FMain.Ask().ShowReport(*report);
}

QMenu *TReportCommands::CategoryReportsMenu(TTranslationTable &texts, QWidget *parent)
{
    // Made once: later calls return the same menu and ignore the texts and parent they are given.
    if (pmCategoryReports)
        return pmCategoryReports;
    pmCategoryReports = new QMenu(parent);
    pmCategoryReports->setObjectName(QStringLiteral("pmCategoryReports"));
    menuItem(texts, pmCategoryReports, "Summary1", 29067, [this] { PrintCategorySummary(); });
    menuItem(texts, pmCategoryReports, "CategoriesSummary1", 29071, [this] { PrintCategoriesByGroupYearToDate(); });
    menuItem(texts, pmCategoryReports, "SummarybyGrouplast12months1", 29070,
             [this] { PrintCategoriesByGroupTwelveMonths(); });
    menuItem(texts, pmCategoryReports, "ColorGroupSummary1", 29068, [this] { PrintCategoriesByColor(); });
    return pmCategoryReports;
}
