/*
 * Declares the controller of the two overview tabs. It keeps pointers to the widgets it builds on
 * the given pages, signals for option changes and print requests, the last drawn chart data, and
 * the message texts the charts need. FDm is held by reference, so the TdmTotals passed in must
 * outlive the page.
 */
#pragma once
// Page 3 of the main window: the totals overview and the expenses pie, each
// under its tool panel. Both are drawn afresh from the ledger on every redraw.
#include "i18n/message_text.h"
#include "ledger/overview_charts.h"

#include <QObject>

class TdmCategories;
class TdmTotals;
class TTranslationTable;
class QButtonGroup;
class QChartView;
class QCheckBox;
class QGroupBox;
class QToolButton;
class QWidget;

class TOverviewChartsPage : public QObject
{
    Q_OBJECT
public:
    TOverviewChartsPage(TdmTotals &dm, QWidget *tsRunningTotal, QWidget *tsExpenses, QObject *parent = nullptr);
    ~TOverviewChartsPage() override;

    void registerTexts(TTranslationTable &texts);

    void DrawTotalsOverviewChart(const QDate &calendarDate);
    void DrawExpensesPieChart(const QDate &calendarDate);

    TTotalsChartOptions totalsOptions() const;
    TPieChartOptions pieOptions() const;
    TOverviewTexts texts() const;
    // What was drawn last, as values.
    const TChartData &lastTotals() const { return FLastTotals; }
    const TChartData &lastPie() const { return FLastPie; }

    QWidget *paOverviewTotalsOverviewToolbar = nullptr, *paExpensesOverviewToolbar = nullptr;
    QToolButton *sbPrintOverview = nullptr, *sbPrintExpensesOverview = nullptr;
    QGroupBox *grCheckBoxesChartBasic = nullptr, *grCheckBoxesChartAdvanced = nullptr;
    QCheckBox *ckIncomeChart = nullptr, *ckExpensesChart = nullptr, *ckNetIncomeChart = nullptr,
              *ckRunningTotalChart = nullptr;
    QGroupBox *rgMonthOrYTD = nullptr, *rgCategoriesOrGroups = nullptr, *rgTop10OrAll = nullptr;
    // Created by radioGroup in the constructor; their checked ids are button indexes from 0, and
    // pieOptions reads them.
    QButtonGroup *FMonthOrYTD = nullptr, *FCategoriesOrGroups = nullptr, *FTop10OrAll = nullptr;
    QChartView *Chart2 = nullptr, *PieChartExpenses = nullptr;

Q_SIGNALS:
    void totalsOptionsChanged();
    void pieOptionsChanged();
    void printTotalsRequested();
    void printPieRequested();

private:
    QGroupBox *radioGroup(const char *name, QWidget *parent, const QList<quint16> &keys, QButtonGroup **group);

    TdmTotals &FDm;
    TExpensesPieChart FPie;
    // Set only by the draw methods after a successful connection check, and returned by lastTotals
    // and lastPie.
    TChartData FLastTotals, FLastPie;
    // Pairs of text key and radio button, filled by radioGroup and read by registerTexts.
    QList<QPair<quint16, QWidget *>> FCaptions;

    // Each of these is registered in registerTexts and read by texts() when the charts are drawn.
    TMessageText msgTotalsTitle{u"TfmMain", 29082};
    TMessageText msgIncome{u"TfmMain", 29041};
    TMessageText msgExpenses{u"TfmMain", 29126};
    TMessageText msgNetIncome{u"TfmMain", 29098};
    TMessageText msgRunningTotal{u"TfmMain", 29109};
    TMessageText msgExpensesFor{u"TfmMain", 29092};
    TMessageText msgYearToDate{u"TfmMain", 29078};
    TMessageText msgLast12Months{u"TfmMain", 29094};
    TMessageText msgByGroups{u"TfmMain", 29080};
    TMessageText msgByCategories{u"TfmMain", 29079};
    TMessageText msgCategoryNumber{u"TfmMain", 29085};
    TMessageText msgOther{u"TfmMain", 29104};
    TMessageText msgOverspent{u"TfmMain", 29141};
    TMessageText msgUnassigned{u"TfmMain", 29124};
};
