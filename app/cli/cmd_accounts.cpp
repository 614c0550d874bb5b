// accounts, account, transfer, reconcile: where the money is kept, the balances
// of each account, transfers between them and the reconciliation against a bank
// statement (docs/accounts.md).
#include "cli_ledger.h"

#include "base/clock.h"
#include "ledger/accounts.h"
#include "ledger/ledger_edits.h"
#include "ledger/reconcile.h"
#include "ledger/typed_amount.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// Shared by runAccounts and runReconcile; kPasswordEnv is also listed by all four registrations
// below.
const QString kJson = QStringLiteral("--json");
const QString kPasswordEnv = QStringLiteral("--password-env");

// An unset date becomes an empty string in text and tab output, while dayJson gives JSON null so a
// reader can tell it from a real day.
QString dayText(const QDate &d) { return d.isValid() ? d.toString(Qt::ISODate) : QString(); }
QJsonValue dayJson(const QDate &d) { return d.isValid() ? QJsonValue(d.toString(Qt::ISODate)) : QJsonValue(); }

// Exactly yyyy-mm-dd; invalid otherwise.
QDate dayOf(const QString &text)
{
    // The pattern lets through only four, two and two digits joined by hyphens; fromString then
    // refuses days that do not exist, so 2024-02-30 yields an invalid date and every caller
    // refuses it.
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    return form.match(text).hasMatch() ? QDate::fromString(text, Qt::ISODate) : QDate();
}

// An amount as the amount fields read it; nothing, with the reason printed, when it is not one.
std::optional<Money> amountOf(const QString &typed)
{
    // The text is read in the system locale the same way the amount fields read it; on a problem
    // the reason is printed through cliRefuse and the callers return cliUsage themselves.
    const TTypedAmount read = ReadTypedAmount(typed, QLocale());
    if (!read.ok()) {
        cliRefuse(TypedAmountMessage(read.Problem, typed));
        return std::nullopt;
    }
    return read.Value;
}

std::optional<TAccount> accountNamed(Tdm &dm, const QString &given)
{
    // Printing the miss here lets each caller simply return cliFailed.
    const std::optional<TAccount> a = FindAccount(dm.Connection(), given);
    if (!a)
        cliErr() << "no account " << given << "\n";
    return a;
}

void printJson(const QJsonObject &o) { cliOut() << QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)) << "\n"; }

// Only reads, so cliOpenLedger is called with refuseInUse false and a file that is open elsewhere
// or read-only is still listed.
int runAccounts(const TCliArgs &args)
{
    if (args.positional.size() != 1)
        return cliRefuse(QStringLiteral("wants 1 argument (FILE)"));
    TCliUi ui;
    Tdm dm(nullptr, &ui);
    if (!cliOpenLedger(dm, args, args.positional.first(), false))
        return cliFailed;
    const QDate today = TClock::today();
    // The last day of the current month: on 2024-02-14 the first is 2024-02-01, a month later is
    // 2024-03-01, and one day back is 2024-02-29. It goes to AccountBalances and is shown as
    // future_until.
    const QDate monthEnd = QDate(today.year(), today.month(), 1).addMonths(1).addDays(-1);
    const QList<TAccountBalance> list = AccountBalances(dm.Connection(), today, monthEnd);
    // JSON keeps every field; a missing statement balance, and the last reconciled balance of an
    // account never reconciled, become null rather than a zero amount.
    if (args.has(kJson)) {
        QJsonArray rows;
        for (const TAccountBalance &b : list)
            rows.append(QJsonObject{{QStringLiteral("acid"), b.Account.Id},
                                    {QStringLiteral("name"), b.Account.Name},
                                    {QStringLiteral("kind"), AccountKindName(b.Account.Kind)},
                                    {QStringLiteral("closed"), b.Account.Closed},
                                    {QStringLiteral("opening"), b.Account.Opening.toString()},
                                    {QStringLiteral("opening_date"), dayJson(b.Account.OpeningDate)},
                                    {QStringLiteral("today"), b.Today.toString()},
                                    {QStringLiteral("cleared"), b.Cleared.toString()},
                                    {QStringLiteral("reconciled"), b.Reconciled.toString()},
                                    {QStringLiteral("future"), b.Future.toString()},
                                    {QStringLiteral("last_reconciled"), dayJson(b.Account.LastReconciled)},
                                    {QStringLiteral("statement_date"), dayJson(b.Account.StatementDate)},
                                    {QStringLiteral("statement_balance"),
                                     b.Account.StatementBalance ? QJsonValue(b.Account.StatementBalance->toString()) : QJsonValue()},
                                    {QStringLiteral("last_reconciled_balance"),
                                     b.Account.LastReconciled.isValid() ? QJsonValue(b.Account.LastReconciledBalance.toString())
                                                                         : QJsonValue()}});
        printJson({{QStringLiteral("date"), dayText(today)}, {QStringLiteral("future_until"), dayText(monthEnd)},
                   {QStringLiteral("accounts"), rows}});
        return cliOk;
    }
    // The tab table leaves out opening, reconciled and the statement fields; its last column joins
    // the last reconcile day and balance, and is empty when there is none.
    cliOut() << "acid\tname\tkind\tstate\ttoday\tcleared\tfuture\tlast_reconciled\n";
    for (const TAccountBalance &b : list)
        cliOut() << b.Account.Id << '\t' << b.Account.Name << '\t' << AccountKindName(b.Account.Kind) << '\t'
                 << (b.Account.Closed ? "closed" : "open") << '\t' << b.Today.toString() << '\t' << b.Cleared.toString()
                 << '\t' << b.Future.toString() << '\t'
                 << (b.Account.LastReconciled.isValid()
                         ? dayText(b.Account.LastReconciled) + QLatin1Char(' ') + b.Account.LastReconciledBalance.toString()
                         : QString())
                 << "\n";
    return cliOk;
}

int runAccount(const TCliArgs &args)
{
    const QString kAdd = QStringLiteral("--add"), kRename = QStringLiteral("--rename"), kClose = QStringLiteral("--close");
    // Exactly one action per run: counting the flags catches both none and two at once.
    const int actions = int(args.has(kAdd)) + int(args.has(kRename)) + int(args.has(kClose));
    if (actions != 1)
        return cliRefuse(QStringLiteral("give one of --add NAME, --rename OLD NEW, --close NAME"));
    const bool rename = args.has(kRename);
    // With --rename the old name is the option's value and the new name is the second positional,
    // so FILE NEW makes two.
    if (args.positional.size() != (rename ? 2 : 1))
        return cliRefuse(rename ? QStringLiteral("--rename takes OLD NEW") : QStringLiteral("wants 1 argument (FILE)"));
    const bool adding = args.has(kAdd);
    // All these checks come before the file is opened, so a wrong call never touches the file.
    if (!adding && (args.has(QStringLiteral("--kind")) || args.has(QStringLiteral("--opening")) || args.has(QStringLiteral("--date"))))
        return cliRefuse(QStringLiteral("--kind, --opening and --date go with --add"));
    if (args.has(QStringLiteral("--date")) && !args.has(QStringLiteral("--opening")))
        return cliRefuse(QStringLiteral("--date is the day of --opening"));
    TAccount account;
    if (adding) {
        account.Name = args.value(kAdd);
        if (args.has(QStringLiteral("--kind"))) {
            const std::optional<int> kind = AccountKindNamed(args.value(QStringLiteral("--kind")));
            if (!kind)
                return cliRefuse(QStringLiteral("--kind takes cash, current, card, savings or other"));
            account.Kind = *kind;
        }
        if (args.has(QStringLiteral("--opening"))) {
            const std::optional<Money> opening = amountOf(args.value(QStringLiteral("--opening")));
            if (!opening)
                return cliUsage;
            account.Opening = *opening;
            // Without --date the opening amount is dated today; a given --date that dayOf refuses
            // stops the run.
            account.OpeningDate = args.has(QStringLiteral("--date")) ? dayOf(args.value(QStringLiteral("--date")))
                                                                      : TClock::today();
            if (!account.OpeningDate.isValid())
                return cliRefuse(QStringLiteral("--date is a day written yyyy-mm-dd"));
        }
    }
    TCliUi ui;
    Tdm dm(nullptr, &ui);
    // refuseInUse is true: each action here writes, so a file open in the program or read-only is
    // refused before any change.
    if (!cliOpenLedger(dm, args, args.positional.first(), true))
        return cliFailed;
    TLedgerEdits edits(dm);
    if (adding) {
        const TEditResult r = edits.AddAccount(account);
        // On success the account id is printed first, then cliReportEdit prints the edit's name on
        // its own line.
        if (r.Ok)
            cliOut() << account.Id << "\n";
        return cliReportEdit(r);
    }
    // --rename finds the account by its value (OLD) and --close by NAME; accountNamed prints the
    // miss.
    const std::optional<TAccount> found = accountNamed(dm, args.value(rename ? kRename : kClose));
    if (!found)
        return cliFailed;
    // Starting from the found row keeps every other field as stored, so UpdateAccount changes only
    // the name or the closed flag.
    TAccount changed = *found;
    if (rename)
        changed.Name = args.positional.at(1);
    else
        changed.Closed = true;
    return cliReportEdit(edits.UpdateAccount(changed));
}

int runTransfer(const TCliArgs &args)
{
    if (args.positional.size() != 3)
        return cliRefuse(QStringLiteral("wants 3 arguments (FILE DATE AMOUNT)"));
    // DATE and AMOUNT are checked before the file is opened; AMOUNT's reason is already printed by
    // amountOf, hence cliUsage with no further text.
    const QDate day = dayOf(args.positional.at(1));
    if (!day.isValid())
        return cliRefuse(QStringLiteral("DATE is a day written yyyy-mm-dd, not %1").arg(args.positional.at(1)));
    const std::optional<Money> amount = amountOf(args.positional.at(2));
    if (!amount)
        return cliUsage;
    TCliUi ui;
    Tdm dm(nullptr, &ui);
    if (!cliOpenLedger(dm, args, args.positional.first(), true))
        return cliFailed;
    // Both lookups run before either result is checked, so two unknown names are both reported; an
    // absent --from or --to looks up an empty value.
    const std::optional<TAccount> from = accountNamed(dm, args.value(QStringLiteral("--from")));
    const std::optional<TAccount> to = accountNamed(dm, args.value(QStringLiteral("--to")));
    if (!from || !to)
        return cliFailed;
    const TEditResult r = TLedgerEdits(dm).AddTransfer(day, *amount, from->Id, to->Id, args.value(QStringLiteral("--notes")));
    // Success prints the new row's id and then, through cliReportEdit, the edit's name; a failure
    // prints only the reason.
    if (r.Ok)
        cliOut() << r.Id << "\n";
    return cliReportEdit(r);
}

int runReconcile(const TCliArgs &args)
{
    if (args.positional.size() != 2)
        return cliRefuse(QStringLiteral("wants 2 arguments (FILE ACCOUNT)"));
    const QDate day = dayOf(args.value(QStringLiteral("--date")));
    if (!day.isValid())
        return cliRefuse(QStringLiteral("--date is the statement's day, written yyyy-mm-dd"));
    const std::optional<Money> balance = amountOf(args.value(QStringLiteral("--balance")));
    if (!balance)
        return cliUsage;
    // Without --finish the run only compares, so the file is opened even where it is in use or
    // read-only; finishing writes and needs the file free.
    const bool finish = args.has(QStringLiteral("--finish"));
    TCliUi ui;
    Tdm dm(nullptr, &ui);
    if (!cliOpenLedger(dm, args, args.positional.first(), finish))
        return cliFailed;
    const std::optional<TAccount> account = accountNamed(dm, args.positional.at(1));
    if (!account)
        return cliFailed;
    // ReconcileFigures gives the reconciled, cleared (Ticked) and difference totals for the
    // account up to the statement day; only the rows it marks Ticked are handed to the finishing
    // edit and listed.
    const TReconciliation r = ReconcileFigures(dm.Connection(), account->Id, day, *balance);
    QList<qint32> ticked;
    for (const TReconcileRow &row : r.Rows)
        if (row.Ticked)
            ticked << qint32(row.Id);
    TEditResult done;
    // The edit runs before anything is printed, so a failed finish shows only the reason; the
    // figures shown afterwards are the ones computed before the edit.
    if (finish) {
        done = TLedgerEdits(dm).Reconcile(account->Id, day, *balance, ticked);
        if (!done.Ok) {
            cliErr() << "nothing was changed:\n" << done.Message() << "\n";
            return cliFailed;
        }
    }
    if (args.has(kJson)) {
        QJsonArray rows;
        for (const TReconcileRow &row : r.Rows)
            if (row.Ticked)
                rows.append(QJsonObject{{QStringLiteral("tid"), row.Id},
                                        {QStringLiteral("date"), dayText(row.Date)},
                                        {QStringLiteral("amount"), row.Amount.toString()},
                                        {QStringLiteral("notes"), row.Notes}});
        printJson({{QStringLiteral("account"), account->Name},
                   {QStringLiteral("date"), dayText(day)},
                   {QStringLiteral("balance"), balance->toString()},
                   {QStringLiteral("reconciled"), r.Reconciled.toString()},
                   {QStringLiteral("cleared"), r.Ticked.toString()},
                   {QStringLiteral("difference"), r.Difference.toString()},
                   {QStringLiteral("uncleared"), int(r.Rows.size() - ticked.size())},
                   {QStringLiteral("rows"), rows},
                   {QStringLiteral("finished"), finish}});
        return cliOk;
    }
    cliOut() << "reconciled\t" << r.Reconciled.toString() << "\ncleared\t" << r.Ticked.toString() << "\ndifference\t"
             << r.Difference.toString() << "\n";
    for (const TReconcileRow &row : r.Rows)
        if (row.Ticked)
            cliOut() << row.Id << '\t' << dayText(row.Date) << '\t' << row.Amount.toString() << "\n";
    // The last line is the edit's name after --finish, or, on a preview whose difference is not
    // zero, how far apart the statement and the cleared rows are; a zero difference prints nothing
    // more.
    if (finish)
        cliOut() << done.Name << "\n";
    else if (r.Difference != Money())
        cliOut() << "not reconciled: the statement and the cleared rows differ by " << r.Difference.toString() << "\n";
    return cliOk;
}

// Each registration is a namespace-scope object built at start-up; it pairs the command name with
// its usage line, the options that take a value and the function that runs it.
const TCliRegistration accounts(
    QStringLiteral("accounts"),
    {QStringLiteral("accounts FILE [--json] [--password-env VAR]"
                    "  the accounts with their balances today, cleared and at the end of the month, and when each was last reconciled"),
     {kPasswordEnv},
     runAccounts});

const TCliRegistration account(
    QStringLiteral("account"),
    {QStringLiteral("account FILE [--add NAME] [--kind K] [--opening AMOUNT] [--date D] [--rename OLD NEW] [--close NAME] "
                    "[--password-env VAR]  add, rename or close an account"),
     {kPasswordEnv, QStringLiteral("--add"), QStringLiteral("--kind"), QStringLiteral("--opening"), QStringLiteral("--date"),
      QStringLiteral("--rename"), QStringLiteral("--close")},
     runAccount,
     {},
     {},
     1});

const TCliRegistration transfer(
    QStringLiteral("transfer"),
    {QStringLiteral("transfer FILE DATE AMOUNT --from A --to B [--notes TEXT] [--password-env VAR]"
                    "  move AMOUNT from account A to account B: two linked rows, in no total"),
     {kPasswordEnv, QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--notes")},
     runTransfer});

// --finish sits in the fourth list rather than among the options with values, as --every-month and
// --apply do for budget.
const TCliRegistration reconcile(
    QStringLiteral("reconcile"),
    {QStringLiteral("reconcile FILE ACCOUNT --date D --balance AMOUNT [--finish] [--json] [--password-env VAR]"
                    "  compare the account's cleared rows up to D with a statement's ending balance; --finish marks them reconciled"),
     {kPasswordEnv, QStringLiteral("--date"), QStringLiteral("--balance")},
     runReconcile,
     {QStringLiteral("--finish")}});

} // namespace
