// Accounts on the generated ledger: a savings account and a card beside the one
// the ledger has, transfers between them, the sidebar's balances, the
// transactions of one account with their running balance and cleared ticks, the
// accounts, transfer and reconcile dialogs; the page and the reconciliation also
// in German and Hebrew (right to left). Every change is undone afterwards.
#include "shots.h"
#include "support/scripted_questions.h"

#include "import/data_module.h"
#include "ledger/accounts.h"
#include "ledger/ledger_edits.h"
#include "ledger/reconcile.h"
#include "ui/fm_accounts.h"
#include "ui/fm_reconcile.h"
#include "ui/fm_transfer.h"
#include "ui/main/account_view.h"
#include "ui/main/fm_main.h"
#include "ui/main/transactions_page.h"

namespace {

Money units(int n) { return Money::fromRaw(qint64(n) * Money::Scale); }

// The accounts and transfers of the pictures; the number of actions to undo.
int makeAccounts(TfmMain &w, qint32 &home, qint32 &savings)
{
    TLedgerEdits &edits = w.Edits();
    int actions = 0;
    home = LoadAccounts(w.Dm().Connection()).value(0).Id;
    TAccount s;
    s.Name = QStringLiteral("Savings");
    s.Kind = akSavings;
    s.Opening = units(2500);
    s.OpeningDate = w.Views().currentSDate().addMonths(-6);
    actions += edits.AddAccount(s).Ok ? 1 : 0;
    savings = s.Id;
    TAccount card;
    card.Name = QStringLiteral("Credit card");
    card.Kind = akCard;
    actions += edits.AddAccount(card).Ok ? 1 : 0;
    const QDate first = w.Views().currentSDate();
    actions += edits.AddTransfer(first.addDays(1), units(400), home, s.Id, QStringLiteral("Monthly saving")).Ok ? 1 : 0;
    actions += edits.AddTransfer(first.addDays(4), units(185), home, card.Id, QStringLiteral("Card bill")).Ok ? 1 : 0;
    actions += edits.AddTransfer(first.addDays(9), units(120), s.Id, home, QStringLiteral("Holiday")).Ok ? 1 : 0;
    w.MarkDirty(rmAll | rfAccounts, true, false);
    return actions;
}

// Everything before the month shown reconciled, as after last month's statement.
int reconcileEarlier(TfmMain &w, qint32 home)
{
    const QDate day = w.Views().currentSDate().addDays(-1);
    const TReconciliation f = ReconcileFigures(w.Dm().Connection(), home, day, Money());
    Money balance = f.Reconciled;
    QList<qint32> ids;
    for (const TReconcileRow &r : f.Rows) {
        ids << qint32(r.Id);
        balance += r.Amount;
    }
    const TEditResult r = w.Edits().Reconcile(home, day, balance, ids);
    w.MarkDirty(r.Mask, true, false);
    return r.Ok ? 1 : 0;
}

// The household account's rows of the first ten days, cleared as a statement import leaves them.
int clearFirstDays(TfmMain &w, qint32 home)
{
    const QDate first = w.Views().currentSDate();
    const TReconciliation f = ReconcileFigures(w.Dm().Connection(), home, first.addDays(9), Money());
    QList<qint32> ids;
    for (const TReconcileRow &r : f.Rows)
        if (r.Date >= first)
            ids << qint32(r.Id);
    const TEditResult r = w.Edits().SetCleared(ids, csCleared);
    w.MarkDirty(r.Mask, true, false);
    return r.Ok ? 1 : 0;
}

// The reconciliation of the household account on the tenth, its statement
// balance what the cleared rows give: a difference of 0, Finish offered.
bool saveReconcile(TShotSession &s, qint32 home, const QString &name)
{
    TfmMain &w = s.fmMain;
    TReconcileRequest request;
    for (const TAccountBalance &b : w.Views().Accounts())
        request.Accounts << b.Account;
    request.Account = home;
    request.Date = w.Views().currentSDate().addDays(9);
    Tdm &dm = w.Dm();
    request.Figures = [&dm](qint32 acid, const QDate &day, Money balance) {
        return ReconcileFigures(dm.Connection(), acid, day, balance);
    };
    const TReconciliation f = request.Figures(home, request.Date, Money());
    request.Balance = f.Reconciled;
    for (const TReconcileRow &r : f.Rows)
        if (r.Ticked)
            request.Balance += r.Amount;
    TfmReconcile d(&w);
    d.LoadRequest(request);
    d.show();
    const bool ok = s.save(d, name);
    d.close();
    return ok;
}

const TShotRegistration accounts("accounts", [](TShotSession &s) {
    TfmMain &w = s.fmMain;
    w.ShowPage(TMainViews::pgTransactions);
    qint32 home = 0, savings = 0;
    int actions = makeAccounts(w, home, savings);
    actions += reconcileEarlier(w, home);
    actions += clearFirstDays(w, home);
    bool ok = s.save(w, QStringLiteral("accounts-sidebar"));

    TAccountView &view = *w.TransactionsPage().Accounts;
    view.ShowAccount(home);
    ok = s.save(w, QStringLiteral("accounts-running-balance")) && ok;
    ok = saveReconcile(s, home, QStringLiteral("accounts-reconcile")) && ok;
    {
        TAccountsRequest request;
        request.List = [&w] { return w.Views().Accounts(); };
        TfmAccounts d(request, &w);
        d.Reload(savings);
        d.show();
        ok = s.save(d, QStringLiteral("accounts-dialog")) && ok;
    }
    {
        TTransferRequest request;
        for (const TAccountBalance &b : w.Views().Accounts())
            request.Accounts << b.Account;
        request.Date = w.Views().calendarDate();
        request.From = home;
        request.To = savings;
        request.Amount = units(250);
        request.Notes = QStringLiteral("Savings for the car");
        TfmTransfer d(&w);
        d.LoadRequest(request);
        d.show();
        ok = s.save(d, QStringLiteral("accounts-transfer")) && ok;
    }

    if (s.suffix.isEmpty()) {
        for (const char *code : {"de-de", "he-il"}) {
            w.SwitchLanguage(QLatin1String(code));
            ok = s.save(w, QStringLiteral("accounts-running-balance-%1").arg(QLatin1String(code))) && ok;
            ok = saveReconcile(s, home, QStringLiteral("accounts-reconcile-%1").arg(QLatin1String(code))) && ok;
        }
        w.SwitchLanguage(QStringLiteral("en"));
    }
    view.ShowAccount(0);
    for (int i = 0; i < actions; ++i)
        w.MarkDirty(w.Edits().Undo().Mask, true, false);
    return ok;
});

} // namespace
