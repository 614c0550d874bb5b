#pragma once
// The overview page: the charts of the month's totals and of its expenses.
#include <QWidget>

class TMainContext;
class TOverviewChartsPage;
class TTranslationTable;
class QTabWidget;

class TChartsPage : public QWidget
{
    Q_OBJECT
public:
    TChartsPage(TMainContext &main, TTranslationTable &texts, QWidget *parent);

    void DrawTotalsOverviewChart();
    void DrawExpensesPieChart();
    void sbPrintOverviewClick();
    void sbPrintExpensesOverviewClick();
    // Print: the chart in view.
    void PrintInView();
    TOverviewChartsPage *OverviewCharts() const { return FOverviewCharts; }

    QTabWidget *pcCharts = nullptr;

private:
    TMainContext &FMain;
    TOverviewChartsPage *FOverviewCharts = nullptr;
};
