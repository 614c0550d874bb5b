#include "ledger/main_views.h"

#include "base/clock.h"
#include "ledger/dm_totals.h"
#include "store/engine.h"

namespace {
int monthKey(const QDate &date) { return date.year() * 100 + date.month(); }
} // namespace

TMainViews::TMainViews(TdmTotals &dm, QObject *parent) : QObject(parent), FDm(dm) {}

void TMainViews::setShownPage(int page)
{
    FShownPage = page;
    // A file without a budget computes none until the budget page shows one.
    if (page == pgBudget && (FBudget.Month != FCurrentSDate || FBudget.Categories.isEmpty()))
        FDirty |= rfBudget;
}

void TMainViews::setCurrentCategoryProvider(std::function<qint32()> provider)
{
    FCurrentCategory = std::move(provider);
}

void TMainViews::MarkDirty(int mask, bool refreshNow, bool force)
{
    FDirty |= mask & (int(rmAll) | int(rfBudget) | int(rfAccounts));
    // Balances follow every change of rows.
    if (mask & (rfTransactions | rfActualTotals))
        FDirty |= rfAccounts;
    // What is spent, planned or how categories are arranged is in the budget too.
    if (mask & (rfActualTotals | rfScheduleTotals | rfCategories))
        FDirty |= rfBudget;
    if (refreshNow)
        RefreshDirtyViews(force);
}

qint32 TMainViews::categoryToKeep() const
{
    if (FShownPage == pgCategories && FDm.quCategories().Active()) {
        if (FCurrentCategory)
            return FCurrentCategory();
        // A row without category id reads as 0, like any empty integer field.
        return qint32(FDm.quCategories().fieldByName(QStringLiteral("catid")).toLongLong());
    }
    return FDm.LastCategory;
}

void TMainViews::RefreshDirtyViews(bool force)
{
    // A flag is cleared only once its step has run, so a step that throws is tried again.
    if (FDirty & rfActualTotals) {
        FDm.RefreshActualTotals();
        Q_EMIT actualTotalsRefreshed(FDm.MonthTotals());
    }
    // Before the transactions: the page decides from the accounts which account it shows.
    if (FDirty & rfAccounts) {
        refreshAccounts();
        FDirty &= ~rfAccounts;
    }
    if ((FDirty & rfTransactions) && (force || FShownPage == pgTransactions)) {
        FDm.RefreshTransactions(0);
        FDirty &= ~rfTransactions;
        Q_EMIT transactionsRefreshed();
    }
    if (FDirty & rfRecurring) {
        FDm.RefreshRecurring(0);
        FDirty &= ~rfRecurring;
        Q_EMIT recurringRefreshed(FDm.getDueScheduleCount());
    }
    if (FDirty & rfScheduleTotals) {
        FDm.RefreshExpectedTotals();
        Q_EMIT expectedTotalsRefreshed(FDm.MonthTotals());
    }
    if ((FDirty & rfCategories) && (force || FShownPage == pgCategories)) {
        FDm.RefreshCategories(categoryToKeep());
        FDirty &= ~rfCategories;
        Q_EMIT categoriesRefreshed();
    }
    if ((FDirty & rfOverview) && FShownPage == pgOverview) {
        FDirty &= ~rfOverview;
        Q_EMIT overviewRefreshRequested();
    }
    if (FDirty & rfBudget) {
        refreshBudget();
        FDirty &= ~rfBudget;
    }
}

QString TMainViews::fileStamp()
{
    if (!FDm.CheckConnection())
        return QString();
    TDbConnection &db = FDm.Connection();
    return QStringLiteral("%1/%2/%3")
        .arg(db.scalar(QStringLiteral("SELECT total_changes()")).toLongLong())
        .arg(db.scalar(QStringLiteral("PRAGMA data_version")).toLongLong())
        .arg(TClock::today().toJulianDay());
}

void TMainViews::refreshAccounts()
{
    // Read again only when the file changed (here or by another program) or the
    // day did: a month click changes no balance.
    const QString stamp = fileStamp();
    if (!stamp.isEmpty() && stamp == FAccountsStamp)
        return;
    FAccounts.clear();
    if (!stamp.isEmpty()) {
        // One open account is the simple case: no balance is shown, none is read
        // (the first read of a large file sums every row once).
        const QList<TAccount> accounts = LoadAccounts(FDm.Connection());
        const auto open = std::count_if(accounts.cbegin(), accounts.cend(), [](const TAccount &a) { return !a.Closed; });
        if (open >= 2) {
            const QDate today = TClock::today();
            FAccounts = AccountBalances(FDm.Connection(), today, today);
        } else {
            for (const TAccount &a : accounts)
                FAccounts << TAccountBalance{a, {}, {}, {}, {}};
        }
    }
    // After the read: a first read writes the sums it keeps.
    FAccountsStamp = fileStamp();
    Q_EMIT accountsRefreshed();
}

int TMainViews::OpenAccountCount() const
{
    return int(std::count_if(FAccounts.cbegin(), FAccounts.cend(),
                             [](const TAccountBalance &b) { return !b.Account.Closed; }));
}

void TMainViews::refreshBudget()
{
    TBudgetFigures now;
    now.Month = FCurrentSDate;
    if (FDm.CheckConnection() && (FShownPage == pgBudget || HasBudgetRows(FDm.Connection())))
        now = ComputeBudgetMonth(FDm, FCurrentSDate);
    const QList<TBudgetLine> over = FBudget.Month == now.Month ? NewlyOverspent(FBudget, now) : QList<TBudgetLine>();
    FBudget = std::move(now);
    Q_EMIT budgetRefreshed(FBudget);
    if (!over.isEmpty())
        Q_EMIT budgetOverspent(over.first());
}

void TMainViews::ReloadDatabaseViews()
{
    try {
        FDm.InitData();
        // Account ids are the file's own: another file (or this one afresh) shows every account.
        FDm.AccountFilter = 0;
        if (FDm.CheckConnection()) {
            FDm.UpdateMonth(FCalendarDate);
            FDm.LoadTransactionsToMemoryTable(0);
            FDm.OpenSummary(FDm.quCategories());
            FDm.RefreshTransCat(0);
            FDm.LoadrecurringToMemoryTable(0);
            if (!ActiveFirstTime)
                FDm.RestoreLastTransactionId([this](const QDate &d) { DateUpdateCallback(d); });
        }
    } catch (...) {
        finishReload();
        throw;
    }
    finishReload();
}

void TMainViews::ReloadAfterOutsideChange()
{
    if (!FDm.CheckConnection())
        return;
    FDm.LoadLedgerData();
    FDm.UpdateMonth(FCalendarDate);
    FDm.LoadTransactionsToMemoryTable(0);
    FDm.OpenSummary(FDm.quCategories());
    FDm.RefreshTransCat(0);
    FDm.LoadrecurringToMemoryTable(0);
    Q_EMIT databaseViewsReloaded();
    MarkDirty(rmAll, true, true);
}

void TMainViews::finishReload()
{
    // Another file (or the same one afresh): its budget is not compared with what was shown before.
    FBudget = TBudgetFigures();
    FAccountsStamp.clear(); // another file's changes count from nothing too
    Q_EMIT databaseViewsReloaded();
    MarkDirty(rmAll, true, false);
}

void TMainViews::setCalendarDate(const QDate &date)
{
    FCalendarDate = date;
    FCurrentMonth = monthKey(date);
    FCurrentSDate = QDate(date.year(), date.month(), 1);
    FCurrentEDate = FCurrentSDate.addMonths(1).addDays(-1);
    Q_EMIT calendarDateChanged(date);
}

void TMainViews::ShowFirstMonth(const QDate &date)
{
    setCalendarDate(date);
    if (FDm.CheckConnection()) {
        FDm.LoadrecurringToMemoryTable(0);
        FDm.RefreshExpectedTotals();
        Q_EMIT expectedTotalsRefreshed(FDm.MonthTotals());
        FDm.UpdateMonth(date);
    }
    FDoubleClickDate = QDate();
    setDayView(false);
    MarkDirty(rmAll, true, true);
}

void TMainViews::setDayView(bool on)
{
    if (FDoubleClickDay == on)
        return;
    FDoubleClickDay = on;
    Q_EMIT dayViewChanged(on);
}

bool TMainViews::CalendarClick(const QDate &date)
{
    FCalendarDate = date;
    FClickChangedMonth = false;
    const int m = monthKey(date);
    if (m != FCurrentMonth) {
        FClickChangedMonth = true;
        FCurrentMonth = m;
        ChangeMonth();
    } else if (FDoubleClickDay) {
        FDoubleClickDate = date;
        FDm.UpdateDays(date);
        MarkDirty(rmAll, true, false);
    } else {
        FDm.LocateDate(date);
    }
    // The calendar and the quick-entry date follow every click.
    Q_EMIT calendarDateChanged(date);
    return FClickChangedMonth;
}

void TMainViews::CalendarDoubleClick(const QDate &date)
{
    if (FClickChangedMonth)
        return;
    if (date != FDoubleClickDate) {
        FDoubleClickDay = false;
        FDoubleClickDate = date;
    }
    FDoubleClickDay = !FDoubleClickDay;
    if (!FDoubleClickDay) {
        FDm.UpdateMonth(date);
        MarkDirty(rfTransactions, true, false);
        Q_EMIT transactionSelectionCleared();
        FDm.LocateDate(date);
    } else {
        FDm.UpdateDays(date);
        MarkDirty(rfTransactions, true, false);
    }
    // Cursor and day summary follow.
    Q_EMIT dayViewChanged(FDoubleClickDay);
}

void TMainViews::ChangeMonth()
{
    FCurrentSDate = QDate(FCalendarDate.year(), FCalendarDate.month(), 1);
    FCurrentEDate = FCurrentSDate.addMonths(1).addDays(-1);
    FDm.UpdateMonth(FCalendarDate);
    setDayView(false);
    MarkDirty(rmAll, true, false);
    Q_EMIT transactionSelectionCleared();
    FDm.LocateDate(FCalendarDate);
}

void TMainViews::GoToDate(const QDate &date)
{
    if (FShownPage == pgCategories || monthKey(date) == monthKey(FCalendarDate))
        return;
    try {
        CalendarClick(date);
    } catch (...) {
        // Moving the calendar is a convenience; the view stays as it was.
    }
}

void TMainViews::DateUpdateCallback(const QDate &date) { CalendarClick(date); }
