/*
 * Turns the main window's account commands into dialog requests and writes the answers through the
 * edit layer. Each method fills a request from the views and the account the transactions page
 * shows, asks through FMain.Ask() and stores with FMain.Edits(). When a change was made, it marks
 * the affected views dirty or moves to the edited row. ManageAccounts, AddTransfer and Reconcile
 * do nothing unless OpenManagerIfDisconnected succeeds.
 */
#include "account_commands.h"
#include "account_view.h"
#include "main_context.h"
#include "transactions_page.h"

#include "base/clock.h"
#include "import/data_module.h"
#include "ledger/ledger_edits.h"
#include "ledger/main_views.h"

namespace {
QList<TAccount> accountsOf(const QList<TAccountBalance> &balances)
{
    QList<TAccount> out;
    for (const TAccountBalance &b : balances)
        out << b.Account;
    return out;
}

// With accounts 3 (closed), 5 and 7 and except 5, this returns 7; it returns 0 when no other open
// account exists.
qint32 firstOpen(const QList<TAccountBalance> &balances, qint32 except = 0)
{
    for (const TAccountBalance &b : balances)
        if (!b.Account.Closed && b.Account.Id != except)
            return b.Account.Id;
    return 0;
}
} // namespace

void TAccountCommands::ManageAccounts()
{
    if (!FMain.OpenManagerIfDisconnected())
        return;
    TAccountsRequest request;
    // With their balances, which the views read only from the second open account on.
    request.List = [this] {
        // Each time the dialog asks for the list, the accounts view is marked dirty and balances
        // are read as of today.
        FMain.MarkDirty(rfAccounts, true, false);
        const QDate today = TClock::today();
        return AccountBalances(FMain.Dm().Connection(), today, today);
    };
    request.Store = [this](TAccount &account, bool isNew) {
        const TEditResult r = isNew ? FMain.Edits().AddAccount(account) : FMain.Edits().UpdateAccount(account);
        // A store the write layer rejects returns false to the dialog, and nothing is marked.
        if (!FMain.changeMade(r))
            return false;
        FMain.MarkDirty(r.Mask, true, false);
        return true;
    };
    FMain.Ask().ManageAccounts(request);
}

void TAccountCommands::AddTransfer()
{
    if (!FMain.OpenManagerIfDisconnected())
        return;
    const QList<TAccountBalance> &balances = FMain.Views().Accounts();
    TTransferRequest request;
    request.Accounts = accountsOf(balances);
    // Uses the calendar's date when it has a valid one, otherwise today.
    request.Date = FMain.Views().calendarDate().isValid() ? FMain.Views().calendarDate() : TClock::today();
    const qint32 shown = FMain.TransactionsPage().Accounts->shownAccount();
    request.From = shown > 0 ? shown : firstOpen(balances);
    // The destination defaults to the first open account other than the source, or 0 when there is
    // none.
    request.To = firstOpen(balances, request.From);
    if (!FMain.Ask().GetTransfer(request))
        return;
    const TEditResult r = FMain.Edits().AddTransfer(request.Date, request.Amount, request.From, request.To, request.Notes);
    if (!FMain.changeMade(r))
        return;
    FMain.Views().GoToDate(request.Date);
    FMain.MarkDirty(r.Mask, true, false);
}

void TAccountCommands::EditTransfer(const TTransaction &side)
{
    TTransferRequest request;
    request.Accounts = accountsOf(FMain.Views().Accounts());
    request.Id = side.FId;
    request.Date = side.FDate;
    // The side shown is the outflow or the inflow; the other account is the partner's.
    TTransaction partner;
    // The partner side, found through FTransferId, gives the other account; without it, that end
    // is 0.
    const bool hasPartner = side.FTransferId > 0 && FMain.Dm().GetTransactionData(side.FTransferId, partner);
    const bool out = side.FAmountOut > Money();
    // A side with an outflow above zero is the From end, otherwise the To end. A side paying 50
    // out of account 3 whose partner is in account 8 gives From 3, To 8 and Amount 50.
    request.Amount = out ? side.FAmountOut : side.FAmountIn;
    request.From = out ? side.FAccountId : (hasPartner ? partner.FAccountId : 0);
    request.To = out ? (hasPartner ? partner.FAccountId : 0) : side.FAccountId;
    request.Notes = side.FNotes;
    if (!FMain.Ask().GetTransfer(request))
        return;
    TTransaction record = side;
    record.FDate = request.Date;
    record.FNotes = request.Notes;
    (out ? record.FAmountOut : record.FAmountIn) = request.Amount;
    const TEditResult r = FMain.Edits().UpdateTransactions({record});
    if (FMain.changeMade(r))
        FMain.ChangeViewForTransaction(record);
}

void TAccountCommands::Reconcile()
{
    if (!FMain.OpenManagerIfDisconnected())
        return;
    // The accounts are marked dirty before their balances are read for the request.
    FMain.MarkDirty(rfAccounts, true, false);
    const QList<TAccountBalance> &balances = FMain.Views().Accounts();
    TReconcileRequest request;
    request.Accounts = accountsOf(balances);
    const qint32 shown = FMain.TransactionsPage().Accounts->shownAccount();
    request.Account = shown > 0 ? shown : firstOpen(balances);
    request.Date = TClock::today();
    // The statement's closing balance is preferred, with its date when valid. Otherwise the last
    // reconciled balance is used, dated today.
    for (const TAccount &a : request.Accounts)
        if (a.Id == request.Account) {
            // The last imported statement's closing balance, when there is one.
            if (a.StatementBalance) {
                request.Date = a.StatementDate.isValid() ? a.StatementDate : request.Date;
                request.Balance = *a.StatementBalance;
            } else {
                request.Balance = a.LastReconciledBalance;
            }
        }
    Tdm &dm = FMain.Dm();
    // The dialog recomputes figures for whichever account, day and balance it currently holds.
    request.Figures = [&dm](qint32 acid, const QDate &day, Money balance) {
        return ReconcileFigures(dm.Connection(), acid, day, balance);
    };
    if (!FMain.Ask().GetReconciliation(request))
        return;
    const TEditResult r = FMain.Edits().Reconcile(request.Account, request.Date, request.Balance, request.Ticked);
    if (FMain.changeMade(r))
        FMain.MarkDirty(r.Mask, true, false);
}
