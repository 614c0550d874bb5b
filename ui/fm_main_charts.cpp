// The overview page: the charts of totals and expenses.
#include "fm_main.h"

#include "charts/chart_print.h"
#include "charts/overview_page.h"
#include "import/data_module.h"

#include <QChartView>
#include <QLayout>
#include <QTabWidget>

// Creates two empty tabs that TOverviewChartsPage fills: widget(0) for the running total,
// widget(1) for expenses. PrintInViewClick relies on that order through currentIndex.
void TfmMain::buildChartsPage()
{
    pcCharts = new QTabWidget(tsTotal);
    pcCharts->setObjectName(QStringLiteral("pcCharts"));
    for (const char *name : {"tsRunningTotal", "tsExpenses"}) {
        auto *w = new QWidget(pcCharts);
        w->setObjectName(QLatin1String(name));
        pcCharts->addTab(w, QString());
    }
    tsTotal->layout()->addWidget(pcCharts);

    // The two pages are passed in tab order and must match the charts the page draws into them.
    FOverviewCharts = new TOverviewChartsPage(FDm, pcCharts->widget(0), pcCharts->widget(1), this);
    FOverviewCharts->registerTexts(Texts());
    connect(FOverviewCharts, &TOverviewChartsPage::totalsOptionsChanged, this, &TfmMain::ckIncomeChartClick);
    connect(FOverviewCharts, &TOverviewChartsPage::pieOptionsChanged, this, &TfmMain::rgMonthOrYTDClick);
    connect(FOverviewCharts, &TOverviewChartsPage::printTotalsRequested, this, &TfmMain::sbPrintOverviewClick);
    connect(FOverviewCharts, &TOverviewChartsPage::printPieRequested, this, &TfmMain::sbPrintExpensesOverviewClick);
    // A refresh request redraws both charts for the calendar's date.
    connect(&FViews, &TMainViews::overviewRefreshRequested, this, [this] {
        DrawTotalsOverviewChart();
        DrawExpensesPieChart();
    });
    // Set here only; both print handlers do nothing while it is empty.
    PreviewChart = [this](QWidget *view) { PreviewChartPrint(view, this); };
}

void TfmMain::DrawTotalsOverviewChart()
{
    FOverviewCharts->DrawTotalsOverviewChart(FViews.calendarDate());
}

void TfmMain::DrawExpensesPieChart()
{
    FOverviewCharts->DrawExpensesPieChart(FViews.calendarDate());
}

void TfmMain::ckIncomeChartClick()
{
    DrawTotalsOverviewChart();
}

void TfmMain::rgMonthOrYTDClick()
{
    DrawExpensesPieChart();
}

void TfmMain::sbPrintOverviewClick()
{
    // Chart2 is the totals chart and PieChartExpenses the expenses chart; both go through the same
    // preview.
    if (PreviewChart)
        PreviewChart(FOverviewCharts->Chart2);
}

void TfmMain::sbPrintExpensesOverviewClick()
{
    if (PreviewChart)
        PreviewChart(FOverviewCharts->PieChartExpenses);
}
