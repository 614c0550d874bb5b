#pragma once
// The totals of the shown month: the sidebar's panels (actual, expected, running)
// and, under the transactions, the day's totals and the netbook strip that holds
// all of them in one line.
#include "i18n/message_text.h"
#include "ledger/budget_figures.h"
#include "ledger/month_totals.h"

#include <QDate>
#include <QObject>

class Tdm;
class TShape;
class TTranslationTable;
class QLabel;
class QWidget;

class TSidebarTotals : public QObject
{
    Q_OBJECT
public:
    // The panels go into sidebar, the day's line and the strip into transactionsPage.
    TSidebarTotals(Tdm &dm, TTranslationTable &texts, QWidget *sidebar, QWidget *transactionsPage);

    // Paints every total of the month.
    void Show(const TMonthTotals &totals);
    // The day's line: its name (today, yesterday or the date) and its sums.
    void ShowDay(const QDate &day, Money income, Money expense, Money refund);
    // The panels, or the strip under the transactions.
    void setNetbookMode(bool on);
    // Budget left: what is left of the month's expense budget, shown while the file has a budget.
    void ShowBudget(const TBudgetFigures &figures);

    QWidget *paActualTotals = nullptr, *paExpectedTotals = nullptr, *paRunningTotal = nullptr;
    QWidget *paBudgetLeft = nullptr;
    QWidget *paDaySummary = nullptr, *paBottomTotals = nullptr;

private:
    void buildPanels(TTranslationTable &texts, QWidget *sidebar);
    void buildDaySummary(TTranslationTable &texts, QWidget *page);
    // Names each total after its caption with its amount, as a screen reader should read it.
    void NameTotalLabels();

    Tdm &FDm;
    QLabel *laIncome = nullptr, *laExpenses = nullptr, *laNetIncome = nullptr;
    QLabel *laExpectedIncome = nullptr, *laExpectedExpense = nullptr, *laExpectedTotal = nullptr;
    QLabel *laRunningTotal = nullptr, *laBudgetLeft = nullptr;
    TShape *ShapeBudgetLeft = nullptr;
    bool FHasBudget = false, FNetbook = false;
    TShape *ShapeNetIncome = nullptr, *ShapeExpectedTotal = nullptr, *ShapeRunningTotal = nullptr;
    QLabel *laDailyTotalLabel = nullptr, *laDailyTotal = nullptr;
    QLabel *laIncomeBottom = nullptr, *laExpensesBottom = nullptr, *laNetIncomeBottom = nullptr;
    QLabel *laExpectedIncomeBottom = nullptr, *laExpectedExpenseBottom = nullptr, *laExpectedTotalBottom = nullptr;
    QLabel *laRunningTotalBottom = nullptr, *laDailyTotalLabelBottom = nullptr;
    QLabel *laTodayIncomeBottom = nullptr, *laTodayExpensesBottom = nullptr, *laTodayNetIncomeBottom = nullptr;
    TShape *ShapeNetIncomeBottom = nullptr, *ShapeExpectedTotalBottom = nullptr, *ShapeRunningTotalBottom = nullptr;
    TMessageText msgToday{u"TfmMain", 29002};
    TMessageText msgYesterday{u"TfmMain", 29125};
    TMessageText msgExpenses{u"TfmMain", 29126};
    TMessageText msgRefunds{u"TfmMain", 29105};
};
