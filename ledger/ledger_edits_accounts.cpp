// Accounts through the write layer: adding and changing them, transfers between
// them, the cleared tick and the reconciliation against a statement.
#include "ledger/ledger_edits.h"

#include "i18n/message_format.h"
#include "ledger/accounts.h"
#include "ledger/dm_totals.h"
#include "ledger/reconcile.h"
#include "store/undo_log.h"

namespace {

// Texts for DmText, looked up by their number; the ones with %s get an account's name, an account
// id or the reconciliation difference through formatMessage.
constexpr TDmText kNoName{30807, "Give the account a name."};
constexpr TDmText kNameTaken{30808, "There is already an account named %s."};
constexpr TDmText kNoAccount{30809, "There is no account %s."};
constexpr TDmText kSameAccount{30810, "A transfer needs two different accounts."};
constexpr TDmText kNotPositive{30811, "The amount of a transfer must be above zero."};
constexpr TDmText kLastOpen{30812, "The last open account cannot be closed."};
constexpr TDmText kAccountClosed{30815, "The account %s is closed."};
constexpr TDmText kNotBalanced{30814, "The statement balance and the reconciled rows differ by %s: nothing was marked."};

// Table names handed to history.keep and rowExists.
const QString kTransactions = QStringLiteral("transactions");
const QString kAccounts = QStringLiteral("accounts");

// By id only: an account may be named like another one's id.
std::optional<TAccount> accountById(TDbConnection &db, qint32 acid)
{
    // A linear scan over every account; nullopt when no account has this id, whatever the names
    // are.
    for (const TAccount &a : LoadAccounts(db))
        if (a.Id == acid)
            return a;
    return std::nullopt;
}

// Joins the ids with commas for an SQL IN list, e.g. {4, 7} gives "4,7"; transferColumn never
// calls it with an empty list.
QString idList(const QList<qint32> &ids)
{
    QStringList parts;
    for (qint32 id : ids)
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}

} // namespace

QString TLedgerEdits::accountProblem(const TAccount &account)
{
    // Both the empty check and the duplicate check use the trimmed name, so "  Cash " clashes with
    // "cash".
    const QString name = account.Name.trimmed();
    if (name.isEmpty())
        return FDm.DmText(kNoName);
    // Compares names case-insensitively against open accounts only, and acid<>?2 leaves out the
    // account being edited.
    const QVariant other = FDm.Connection().scalar(
        QStringLiteral("SELECT count(*) FROM accounts WHERE lower(name)=lower(?1) AND acid<>?2 AND coalesce(closed,0)=0"),
        {{QString(), name}, {QString(), account.Id}});
    // A name clash matters only when the stored account stays open: closing an account named like
    // another open one is allowed.
    if (!account.Closed && other.toLongLong() > 0)
        return formatMessage(FDm.DmText(kNameTaken), {name});
    return {};
}

namespace {
// Column of the rows among ids whose other side still exists: their own id or that side's.
QList<qint32> transferColumn(TDbConnection &db, const QList<qint32> &ids, const char *column)
{
    QList<qint32> out;
    // An empty id list returns at once, so the query below never holds an empty IN ().
    if (ids.isEmpty())
        return out;
    // Only rows linked to a partner (xferid > 0) whose partner row still exists; a side whose
    // other half was deleted is left out.
    TDbQuery q = db.query(QStringLiteral("SELECT %1 FROM transactions WHERE tid IN (%2) AND xferid>0 "
                                         "AND xferid IN (SELECT tid FROM transactions)")
                              .arg(QLatin1String(column), idList(ids)));
    while (q.next())
        out << qint32(q.int64(0));
    return out;
}
} // namespace

QList<qint32> TLedgerEdits::transferPartners(const QList<qint32> &ids)
{
    // Reads xferid, giving the other sides of the transfers among ids.
    return transferColumn(FDm.Connection(), ids, "xferid");
}

QList<qint32> TLedgerEdits::transferSides(const QList<qint32> &ids)
{
    // Reads tid, giving those ids that are themselves the side of a live transfer.
    return transferColumn(FDm.Connection(), ids, "tid");
}

TEditResult TLedgerEdits::AddAccount(TAccount &account)
{
    TEditResult r = run(ekAddAccount, 1, rfAccounts, [&](TUndoRecorder &, TEditResult &res) {
        // A problem goes into res.Failed, and run then rolls the action back, so nothing is
        // inserted.
        if (const QString problem = accountProblem(account); !problem.isEmpty()) {
            res.Failed << TEditFailure{0, problem};
            return;
        }
        TDbConnection &db = FDm.Connection();
        // The name is stored trimmed and cut to 63 characters, an invalid opening date as NULL,
        // and a new account always starts open.
        db.execute(QStringLiteral("INSERT INTO accounts (name, kind, opening, openingdate, closed) VALUES (?1, ?2, ?3, ?4, 0)"),
                   {{QString(), account.Name.trimmed().left(63)},
                    {QString(), account.Kind},
                    {QString(), account.Opening.raw()},
                    {QString(), account.OpeningDate.isValid() ? QVariant(account.OpeningDate) : QVariant()}});
        res.Id = qint32(db.lastInsertId());
        res.Done = 1;
    });
    // The caller's record gets the new acid only when the action was kept; on failure it is set to
    // 0.
    account.Id = r.Ok ? r.Id : 0;
    return r;
}

TEditResult TLedgerEdits::UpdateAccount(const TAccount &account)
{
    return run(ekEditAccount, 1, rfAccounts | rfTransactions, [&](TUndoRecorder &history, TEditResult &res) {
        TDbConnection &db = FDm.Connection();
        // The row's state goes to the history before the existence check and before any write, so
        // undo can restore it.
        history.keep(kAccounts, {account.Id});
        if (!rowExists(res, kAccounts, QStringLiteral("acid"), account.Id))
            return;
        if (const QString problem = accountProblem(account); !problem.isEmpty()) {
            res.Failed << TEditFailure{account.Id, problem};
            return;
        }
        // Closing is refused when no other account is open. With accounts 1 and 2 open, closing 1
        // counts one other and goes ahead; closing 2 afterwards counts none and fails with
        // kLastOpen.
        if (account.Closed
            && db.scalar(QStringLiteral("SELECT count(*) FROM accounts WHERE acid<>?1 AND coalesce(closed,0)=0"),
                         {{QString(), account.Id}})
                       .toLongLong()
                == 0) {
            res.Failed << TEditFailure{account.Id, FDm.DmText(kLastOpen)};
            return;
        }
        // Done is the count of rows the UPDATE touched: 1 for the existing acid.
        res.Done = db.execute(QStringLiteral("UPDATE accounts SET name=?2, kind=?3, opening=?4, openingdate=?5, closed=?6 "
                                             "WHERE acid=?1"),
                              {{QString(), account.Id},
                               {QString(), account.Name.trimmed().left(63)},
                               {QString(), account.Kind},
                               {QString(), account.Opening.raw()},
                               {QString(), account.OpeningDate.isValid() ? QVariant(account.OpeningDate) : QVariant()},
                               {QString(), account.Closed ? 1 : 0}});
        res.Id = account.Id;
    });
}

TEditResult TLedgerEdits::AddTransfer(const QDate &day, Money amount, qint32 from, qint32 to, const QString &notes)
{
    return run(ekTransfer, 1, int(rmAll) | rfAccounts, [&](TUndoRecorder &, TEditResult &res) {
        TDbConnection &db = FDm.Connection();
        // Both accounts are checked in the order from, then to; the first missing or closed one
        // ends the action with its reason.
        for (qint32 acid : {from, to}) {
            const std::optional<TAccount> a = accountById(db, acid);
            if (!a) {
                res.Failed << TEditFailure{0, formatMessage(FDm.DmText(kNoAccount), {QString::number(acid)})};
                return;
            }
            if (a->Closed) {
                res.Failed << TEditFailure{0, formatMessage(FDm.DmText(kAccountClosed), {a->Name})};
                return;
            }
        }
        // The same-account check comes after the existence checks, so an unknown id is reported
        // before this one.
        if (from == to) {
            res.Failed << TEditFailure{0, FDm.DmText(kSameAccount)};
            return;
        }
        // Zero and negative amounts are refused; the direction comes from which account is from
        // and which is to.
        if (amount <= Money()) {
            res.Failed << TEditFailure{0, FDm.DmText(kNotPositive)};
            return;
        }
        // Two rows with the same date, transfer type and notes: out carries the amount leaving
        // from, in carries it arriving at to.
        TTransaction out, in;
        for (TTransaction *t : {&out, &in}) {
            t->FDate = day;
            t->FTransactionType = ttTransfer;
            t->FNotes = notes;
        }
        out.FAmountOut = amount;
        out.FAccountId = from;
        in.FAmountIn = amount;
        in.FAccountId = to;
        FDm.AddTransactionToDB(out);
        FDm.AddTransactionToDB(in);
        // Links the pair both ways: with out 10 and in 11, row 10 gets xferid 11 and row 11 gets
        // xferid 10. transferColumn reads this link.
        db.execute(QStringLiteral("UPDATE transactions SET xferid=CASE tid WHEN ?1 THEN ?2 ELSE ?1 END WHERE tid IN (?1, ?2)"),
                   {{QString(), out.FId}, {QString(), in.FId}});
        // Res.Id is the out side, and Done is 1 for the whole transfer although two rows were
        // added.
        res.Id = out.FId;
        res.Done = 1;
    });
}

TEditResult TLedgerEdits::SetCleared(const QList<qint32> &ids, int state)
{
    return run(ekSetCleared, int(ids.size()), rfTransactions | rfAccounts, [&](TUndoRecorder &history, TEditResult &res) {
        // history.keep takes 64-bit ids, so the list is widened first.
        QList<qint64> wideIds;
        for (qint32 id : ids)
            wideIds << id;
        history.keep(kTransactions, wideIds);
        // A missing id puts its reason in res through rowExists; any failure makes run roll back
        // every row, not just that one.
        for (qint32 id : ids)
            if (rowExists(res, kTransactions, QStringLiteral("tid"), id))
                res.Done += changeRow(res, id, [&] {
                    FDm.Connection().execute(QStringLiteral("UPDATE transactions SET cleared=?2 WHERE tid=?1"),
                                             {{QString(), id}, {QString(), state}});
                });
    });
}

TEditResult TLedgerEdits::Reconcile(qint32 acid, const QDate &day, Money balance, const QList<qint32> &ids)
{
    return run(ekReconcile, 1, rfTransactions | rfAccounts, [&](TUndoRecorder &history, TEditResult &res) {
        TDbConnection &db = FDm.Connection();
        const std::optional<TAccount> account = accountById(db, acid);
        if (!account) {
            res.Failed << TEditFailure{0, formatMessage(FDm.DmText(kNoAccount), {QString::number(acid)})};
            return;
        }
        // ReconcileFigures works out the figures for the given ids. With a reconciled balance of
        // 300, ticked rows of 200 and a statement balance of 500, the difference is 0 and the rows
        // are marked; any other difference refuses the action.
        const TReconciliation r = ReconcileFigures(db, acid, day, balance, &ids);
        if (r.Difference != Money()) {
            res.Failed << TEditFailure{acid, formatMessage(FDm.DmText(kNotBalanced), {r.Difference.toString()})};
            return;
        }
        // Only the rows ReconcileFigures reports as Ticked are marked, not every id passed in.
        QList<qint64> marked;
        for (const TReconcileRow &row : r.Rows)
            if (row.Ticked)
                marked << row.Id;
        // Both the rows and the account are kept in the history before the writes below.
        history.keep(kTransactions, marked);
        history.keep(kAccounts, {acid});
        // Cleared state 2 marks a row reconciled.
        for (qint64 id : marked)
            db.execute(QStringLiteral("UPDATE transactions SET cleared=2 WHERE tid=?1"), {{QString(), id}});
        // The account remembers the statement's day and balance as its last reconciliation.
        db.execute(QStringLiteral("UPDATE accounts SET lastrecdate=?2, lastrecbal=?3 WHERE acid=?1"),
                   {{QString(), acid}, {QString(), day}, {QString(), balance.raw()}});
        res.Id = acid;
        res.Done = 1;
    });
}
