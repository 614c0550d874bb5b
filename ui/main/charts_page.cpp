/*
 * Builds the overview page as a tab widget with two empty tabs and hands both to a
 * TOverviewChartsPage, which draws into them. Option and print signals from that object come back
 * here. Drawing takes the calendar date from the main views, and printing goes through the main
 * dialogs' chart preview. A refresh request from the views redraws both charts.
 */
#include "charts_page.h"
#include "main_context.h"

#include "i18n/translatable.h"
#include "import/data_module.h"
#include "ledger/ledger_edits.h"
#include "ledger/main_views.h"
#include "ui/charts/overview_page.h"

#include <QChartView>
#include <QTabWidget>
#include <QVBoxLayout>

TChartsPage::TChartsPage(TMainContext &main, TTranslationTable &texts, QWidget *parent)
    : QWidget(parent), FMain(main)
{
    setObjectName(QStringLiteral("tsTotal"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(2, 2, 2, 2);
    pcCharts = new QTabWidget(this);
    pcCharts->setObjectName(QStringLiteral("pcCharts"));
    pcCharts->setAccessibleName(QStringLiteral("Charts"));
    // Each tab starts without a caption; the translation callback below sets it on every language
    // pass.
    for (const auto &[name, key] : {std::pair{"tsRunningTotal", quint16(29074)}, std::pair{"tsExpenses", quint16(29028)}}) {
        auto *w = new QWidget(pcCharts);
        w->setObjectName(QLatin1String(name));
        pcCharts->addTab(w, QString());
        texts.text(key, [this, w](const QString &v) {
            // The tab is found by indexOf on each call, so the caption reaches the right tab even
            // if tabs are reordered.
            pcCharts->setTabText(pcCharts->indexOf(w), v);
            w->setAccessibleName(v);
        });
    }
    page->addWidget(pcCharts);

    // Tab 0 holds the running-total chart and tab 1 the expenses pie; PrintInView relies on the
    // same order.
    FOverviewCharts = new TOverviewChartsPage(FMain.Dm(), pcCharts->widget(0), pcCharts->widget(1), this);
    FOverviewCharts->registerTexts(texts);
    connect(FOverviewCharts, &TOverviewChartsPage::totalsOptionsChanged, this, &TChartsPage::DrawTotalsOverviewChart);
    connect(FOverviewCharts, &TOverviewChartsPage::pieOptionsChanged, this, &TChartsPage::DrawExpensesPieChart);
    connect(FOverviewCharts, &TOverviewChartsPage::printTotalsRequested, this, &TChartsPage::sbPrintOverviewClick);
    connect(FOverviewCharts, &TOverviewChartsPage::printPieRequested, this, &TChartsPage::sbPrintExpensesOverviewClick);
    // A refresh request from the views redraws both charts for the current calendar date, in this
    // order.
    connect(&FMain.Views(), &TMainViews::overviewRefreshRequested, this, [this] {
        DrawTotalsOverviewChart();
        DrawExpensesPieChart();
    });
}

void TChartsPage::DrawTotalsOverviewChart()
{
    FOverviewCharts->DrawTotalsOverviewChart(FMain.Views().calendarDate());
}

void TChartsPage::DrawExpensesPieChart()
{
    FOverviewCharts->DrawExpensesPieChart(FMain.Views().calendarDate());
}

void TChartsPage::sbPrintOverviewClick()
{
    FMain.Ask().PreviewChart(FOverviewCharts->Chart2);
}

void TChartsPage::sbPrintExpensesOverviewClick()
{
    FMain.Ask().PreviewChart(FOverviewCharts->PieChartExpenses);
}

void TChartsPage::PrintInView()
{
    // Any index other than 0 prints the expenses pie chart.
    if (pcCharts->currentIndex() == 0)
        sbPrintOverviewClick();
    else
        sbPrintExpensesOverviewClick();
}
