#pragma once
// The main window's views without the window: the month shown, the day view and the
// refresh flags. The desktop window forwards to it; tallowby-cli, bench and tests
// drive the same sequence, so every face refreshes the same way.
#include "ledger/accounts.h"
#include "ledger/budget_figures.h"
#include "ledger/month_totals.h"

#include <QDate>
#include <QObject>
#include <functional>

class TdmTotals;

// Refresh flags, raised with a bit mask.
enum TRefreshFlag : int {
    rfTransactions = 1,
    rfRecurring = 2,
    rfCategories = 4,
    rfOverview = 8,
    rfActualTotals = 16,
    rfScheduleTotals = 32,
    // The budget page and the sidebar's budget left; any change of transactions,
    // recurring transactions or categories makes them stale too.
    rfBudget = 64,
    // The accounts and their balances (sidebar, account selector); stale with any
    // change of transactions too.
    rfAccounts = 128,
};
// The masks in use.
enum TRefreshMask : int { rmAll = 63, rmAllButTransactions = 62, rmAllButRecurring = 61, rmRecurringAndExpected = 34 };

class TMainViews : public QObject
{
    Q_OBJECT
public:
    // The pages of the main window.
    enum TPage { pgTransactions = 0, pgRecurring = 1, pgCategories = 2, pgOverview = 3, pgBudget = 4 };

    explicit TMainViews(TdmTotals &dm, QObject *parent = nullptr);

    // ---- which page is shown (input from the window) -------------------------------
    void setShownPage(int page);
    int shownPage() const { return FShownPage; }
    // Category id of the current categories grid row, asked when categories refresh
    // on the categories page; without it the data module's last category is used.
    void setCurrentCategoryProvider(std::function<qint32()> provider);

    // ---- refresh model -------------------------------------------------------------
    void MarkDirty(int mask, bool refreshNow, bool force);
    void RefreshDirtyViews(bool force);
    bool isDirty(int flag) const { return (FDirty & flag) != 0; }
    // After any change of the database file or connection.
    void ReloadDatabaseViews();
    // After another connection (a sync run) changed the open file: the caches and
    // every view read it again, without reopening it; the month and position stay.
    void ReloadAfterOutsideChange();
    // The budget of the month shown, as of the last refresh: computed while the
    // budget page is shown or the file has a budget, empty otherwise.
    const TBudgetFigures &BudgetFigures() const { return FBudget; }
    // Every account, open ones first, as of the last refresh; read again when the
    // file changed. Their balances today (the future one is today's too) only
    // while two or more accounts are open: otherwise they are 0.
    const QList<TAccountBalance> &Accounts() const { return FAccounts; }
    // The accounts new rows may go to; one or none is the simple case, without any account UI.
    int OpenAccountCount() const;
    // True until the window's first activation has run.
    bool ActiveFirstTime = true;

    // ---- month and day -------------------------------------------------------------
    // The window's first view: calendar on date, recurring rows and expected totals
    // when connected, the month of date, then every view refreshed, shown or not.
    void ShowFirstMonth(const QDate &date);
    QDate calendarDate() const { return FCalendarDate; }
    int currentMonth() const { return FCurrentMonth; }   // year * 100 + month
    QDate currentSDate() const { return FCurrentSDate; } // first day of the month shown
    QDate currentEDate() const { return FCurrentEDate; } // last day of the month shown
    bool DoubleClickDay() const { return FDoubleClickDay; }
    QDate DoubleClickDate() const { return FDoubleClickDate; }

    // Sets the calendar date without any refresh (creation, before the first load).
    void setCalendarDate(const QDate &date);
    // A click on a calendar day: a new month changes the month; in day view the day
    // is shown; else the transactions move to that date. Returns true when the month changed.
    bool CalendarClick(const QDate &date);
    // A double click that follows a click that kept the month: toggles the day view.
    void CalendarDoubleClick(const QDate &date);
    void ChangeMonth();
    // Moves the calendar to date when it lies in another month, unless the
    // categories page is shown.
    void GoToDate(const QDate &date);
    // Handed to the data module to move the calendar to the latest transaction.
    void DateUpdateCallback(const QDate &date);

Q_SIGNALS:
    // The calendar and the quick-entry date follow (every calendar click too).
    void calendarDateChanged(const QDate &date);
    // Calendar cursor; on entering day view the window also shows that day's summary.
    void dayViewChanged(bool on);
    // Emitted after each refresh step has run, so the window repaints what changed.
    void transactionsRefreshed();
    void recurringRefreshed(int dueCount);
    // The window clears the selection of the category's transactions grid.
    void categoriesRefreshed();
    void overviewRefreshRequested();
    void budgetRefreshed(const TBudgetFigures &figures);
    // A change in the month shown took an expense category further over its
    // budget (the one most over, when several).
    void budgetOverspent(const TBudgetLine &line);
    void actualTotalsRefreshed(const TMonthTotals &totals);
    void expectedTotalsRefreshed(const TMonthTotals &totals);
    // Accounts() was read again.
    void accountsRefreshed();
    // ReloadDatabaseViews has run (also when a step failed): combos and caption follow.
    void databaseViewsReloaded();
    // Clear the transactions grid's selection (month change, day view left).
    void transactionSelectionCleared();

private:
    TdmTotals &FDm;
    int FShownPage = pgTransactions;
    int FDirty = 0;
    std::function<qint32()> FCurrentCategory;
    QDate FCalendarDate;
    int FCurrentMonth = 0;
    QDate FCurrentSDate, FCurrentEDate;
    bool FDoubleClickDay = false;
    QDate FDoubleClickDate;
    bool FClickChangedMonth = false;

    TBudgetFigures FBudget;
    QList<TAccountBalance> FAccounts;
    QString FAccountsStamp; // what the file and the day were when FAccounts was read

    void setDayView(bool on);
    void refreshBudget();
    void refreshAccounts();
    // The connection's changes, other programs' commits and the day, as one text.
    QString fileStamp();
    qint32 categoryToKeep() const;
    void finishReload();
};
