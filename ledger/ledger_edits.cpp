/*
 * Carries out each change the ledger's windows make to the budget file as one recorded action. run
 * opens a database transaction and an undo recorder, then lets the action's lambda check and write
 * rows and fill a TEditResult. It commits, together with a history entry, only when at least one
 * row changed and none was refused. Checks such as categoryExists and rowExists add a failure
 * instead of throwing, and changeRow turns one row's engine error into a failure, so a multi-row
 * action names every bad row before it is rolled back. Undo and redo replay that history in their
 * own transaction, and names for menus and the log come from kKindTexts.
 */
#include "ledger/ledger_edits.h"

#include "base/clock.h"
#include "base/log.h"
#include "i18n/message_format.h"
#include "ledger/dm_totals.h"
#include "ledger/dm_totals_cache.h"
#include "store/undo_log.h"

#include <QSet>

namespace {

// One row per action kind: the text for a single row, and the text with a %d count for several.
// Kinds whose two texts are equal never show a count.
struct TKindText
{
    int kind;
    TDmText one, many;
};

// Searched linearly by NameOf and englishName; a kind missing here gets an empty name and logs as
// "unknown action". Some kinds share keys, as both deletes or both category adds, and read alike.
const TKindText kKindTexts[] = {
    {ekAddTransaction, {30101, "Add Transaction"}, {30101, "Add Transaction"}},
    {ekEditTransactions, {30102, "Edit Transaction"}, {30103, "Edit %d Transactions"}},
    {ekDeleteTransactions, {30104, "Delete Transaction"}, {30105, "Delete %d Transactions"}},
    {ekDeleteRange, {30104, "Delete Transaction"}, {30105, "Delete %d Transactions"}},
    {ekSetCategory, {30106, "Change Category"}, {30107, "Change Category of %d Transactions"}},
    {ekAddRecurring, {30108, "Add Recurring Transaction"}, {30108, "Add Recurring Transaction"}},
    {ekEditRecurring, {30109, "Edit Recurring Transaction"}, {30109, "Edit Recurring Transaction"}},
    {ekDeleteRecurring, {30110, "Delete Recurring Transaction"}, {30111, "Delete %d Recurring Transactions"}},
    {ekEnterRecurring, {30112, "Enter Recurring Transaction"}, {30112, "Enter Recurring Transaction"}},
    {ekAddCategory, {30113, "Add Category"}, {30113, "Add Category"}},
    {ekEditCategory, {30114, "Edit Category"}, {30114, "Edit Category"}},
    {ekDeleteCategory, {30115, "Delete Category"}, {30115, "Delete Category"}},
    {ekImport, {30116, "Import Transaction"}, {30117, "Import %d Transactions"}},
    {ekApprove, {30118, "Approve Recurring Transaction"}, {30119, "Approve %d Recurring Transactions"}},
    {ekAddRule, {30170, "Add Rule"}, {30170, "Add Rule"}},
    {ekEditRule, {30171, "Edit Rule"}, {30171, "Edit Rule"}},
    {ekDeleteRule, {30172, "Delete Rule"}, {30172, "Delete Rule"}},
    {ekLearnRules, {30173, "Learn Rule"}, {30174, "Learn %d Rules"}},
    {ekSetBudget, {30600, "Set Budget"}, {30600, "Set Budget"}},
    {ekEstimateBudget, {30601, "Estimate Budget"}, {30602, "Estimate %d Budgets"}},
    {ekCopyBudgetYear, {30603, "Copy Budget to Next Year"}, {30603, "Copy Budget to Next Year"}},
    {ekEditBudgetYear, {30604, "Edit Budget Year"}, {30604, "Edit Budget Year"}},
    {ekBudgetCarry, {30605, "Change Carry-over"}, {30605, "Change Carry-over"}},
    {ekAddCategories, {30113, "Add Category"}, {30134, "Add %d Categories"}},
    {ekAddAccount, {30801, "Add Account"}, {30801, "Add Account"}},
    {ekEditAccount, {30802, "Edit Account"}, {30802, "Edit Account"}},
    {ekTransfer, {30803, "Transfer"}, {30803, "Transfer"}},
    {ekSetCleared, {30804, "Change Cleared"}, {30805, "Change Cleared of %d Transactions"}},
    {ekReconcile, {30806, "Reconcile Account"}, {30806, "Reconcile Account"}},
};

// The %s takes the action's own name from NameOf, as in "Undo Delete 3 Transactions".
constexpr TDmText kUndoName{30120, "Undo %s"};
constexpr TDmText kRedoName{30121, "Redo %s"};
constexpr TDmText kNothingToUndo{30125, "Nothing to undo."};
constexpr TDmText kNothingToRedo{30126, "Nothing to redo."};
constexpr TDmText kUndoConflict{30127, "%s cannot be undone: the rows it changed were changed since by another program."};
constexpr TDmText kRedoConflict{30128, "%s cannot be redone: the rows it changed were changed since by another program."};
constexpr TDmText kNotMoved{30129, "The transactions of the category could not be moved to the other one."};
constexpr TDmText kRowFailed{30130, "Row %d: %s"};
constexpr TDmText kRowMissing{30131, "The row is no longer in the budget file."};
constexpr TDmText kNoSuchCategory{30132, "There is no category %d."};
constexpr TDmText kReplaceBySelf{30133, "A category cannot be replaced by itself."};
constexpr TDmText kTransferNoCategory{30813, "A transfer between accounts has no category."};

// The action's name for the log, in English whatever the program's language.
const char *englishName(int kind)
{
    // Takes the one-row text even for several rows; the log lines print their counts separately.
    for (const TKindText &t : kKindTexts)
        if (t.kind == kind)
            return t.one.English;
    return "unknown action";
}

bool exists(TDbConnection &db, const QString &table, const QString &idColumn, qint64 id)
{
    // Table and column names are joined into the SQL text, and every call in this file passes
    // literal names. Only the id is bound, as ?1.
    return db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2=?1").arg(table, idColumn), {{QString(), id}})
               .toLongLong()
        > 0;
}

// The ids once each, in their first order: a row named twice is changed once.
QList<qint32> distinct(const QList<qint32> &ids)
{
    // Example: [5, 3, 5] gives [5, 3].
    QList<qint32> out;
    QSet<qint32> seen;
    for (qint32 id : ids)
        if (!seen.contains(id)) {
            seen.insert(id);
            out << id;
        }
    return out;
}

// Widens the ids to the 64-bit form that the history recorder's keep takes.
QList<qint64> wide(const QList<qint32> &ids)
{
    QList<qint64> out;
    out.reserve(ids.size());
    for (qint32 id : ids)
        out << id;
    return out;
}

} // namespace

// Changes one row of a multi-row action. A row that fails alone is noted and the
// next one tried, so that the answer names every row that would fail (the action
// is then rolled back whole). When the engine has given up the whole transaction
// (a full disk, an I/O error), the failure is the action's: it goes up at once.
bool TLedgerEdits::changeRow(TEditResult &res, qint64 id, const std::function<void()> &change, bool named)
{
    try {
        change();
        return true;
    } catch (const TDbError &e) {
        // Rethrown, so run's catch rolls the whole action back and reports the engine's reason.
        if (FDm.Connection().transactionLost())
            throw;
        // named adds the "Row %d:" prefix. Approve passes false, with the schedule id as the
        // failure's id.
        res.Failed << TEditFailure{id, named ? formatMessage(FDm.DmText(kRowFailed), {id, e.message()}) : e.message()};
        return false;
    }
}

bool TLedgerEdits::categoryExists(TEditResult &res, qint32 catid)
{
    // Category 0 is the empty category of transfers and is always accepted. A missing category is
    // reported with id 0, since it is not the row being changed.
    if (catid == 0 || exists(FDm.Connection(), QStringLiteral("categories"), QStringLiteral("catid"), catid))
        return true;
    res.Failed << TEditFailure{0, formatMessage(FDm.DmText(kNoSuchCategory), {catid})};
    return false;
}

bool TLedgerEdits::keepsCategory(TEditResult &res, const QString &table, const QString &idColumn, qint64 id,
                                 qint32 catid)
{
    const QVariant stored = FDm.Connection().scalar(
        QStringLiteral("SELECT catid FROM %1 WHERE %2=?1").arg(table, idColumn), {{QString(), id}});
    // A row may keep the category it already stores even if that category is gone; only a changed
    // category must exist. Example: a transaction stored with catid 7 and saved again with 7
    // passes without looking up category 7.
    return (!stored.isNull() && stored.toLongLong() == catid) || categoryExists(res, catid);
}

bool TLedgerEdits::rowExists(TEditResult &res, const QString &table, const QString &idColumn, qint64 id)
{
    // Checked before each row, so a row deleted elsewhere is named in the answer, which refuses
    // the action, rather than being skipped.
    if (exists(FDm.Connection(), table, idColumn, id))
        return true;
    res.Failed << TEditFailure{id, formatMessage(FDm.DmText(kRowFailed), {id, FDm.DmText(kRowMissing)})};
    return false;
}

namespace {

} // namespace

QString TEditResult::Message() const
{
    // Empty when nothing failed; otherwise one line per failure, in the order they were found.
    if (Failed.isEmpty())
        return {};
    QStringList lines;
    for (const TEditFailure &f : Failed)
        lines << f.Reason;
    return lines.join(QLatin1Char('\n'));
}

QString TLedgerEdits::failureReason(const TDbError &e) const
{
    // Replaced between the check and the write, the engine says only "readonly database".
    return FDm.CheckReplacedOnDisk() ? FDm.ReadOnlyReason() : e.message();
}

QString TLedgerEdits::text(int key, const char *english) const { return FDm.DmText(TDmText{key, english}); }

QString TLedgerEdits::NameOf(int kind, int count) const
{
    for (const TKindText &k : kKindTexts) {
        if (k.kind != kind)
            continue;
        // A count of 1 picks the single text; 0 or several pick the %d text, so an action that
        // changed none reads "Delete 0 Transactions".
        const TDmText &t = count == 1 ? k.one : k.many;
        return formatMessage(FDm.DmText(t), {count});
    }
    return {};
}

TEditResult TLedgerEdits::run(TEditKind kind, int count, int mask, const TChange &change)
{
    TEditResult result;
    // Named first with the requested count, so a refused action still has a name. It is named
    // again after the commit with the count actually changed.
    result.Name = NameOf(kind, count);
    if (!FDm.CheckConnection()) {
        result.Ok = false;
        result.Failed << TEditFailure{0, QStringLiteral("the budget file is not open")};
        return result;
    }
    // A copy renamed over the file since it was opened is not written to; the
    // engine then refuses each write with the reason.
    FDm.CheckReplacedOnDisk();
    TDbConnection &db = FDm.Connection();
    try {
        // Leaving this block without tx.commit() keeps nothing; the early return below relies on
        // that.
        TDbTransaction tx(db);
        // Each action's lambda calls keep on the rows it will change before writing them, so the
        // recorder holds their earlier state. The recorder is finished only on success.
        TUndoRecorder history(db, kind, count, mask, TClock::now());
        change(history, result);
        // All or nothing: one refused row refuses the whole action, and an action that changed
        // nothing is not recorded. In the second case Ok stays true, so a no-op is not shown as an
        // error.
        if (!result.Failed.isEmpty() || result.Done == 0) {
            qCInfo(lcLedger, "%s: nothing changed, %d refused", englishName(kind), int(result.Failed.size()));
            // Nothing at all is kept: neither the rows nor the history entry.
            result.Ok = result.Failed.isEmpty();
            result.Done = 0;
            result.Id = 0;
            return result;
        }
        // The history entry is finished inside the same transaction as the rows, so both are
        // committed or neither is.
        history.finish(result.Done);
        tx.commit();
    } catch (const TDbError &e) {
        qCWarning(lcLedger, "%s: rolled back after an engine error", englishName(kind));
        result.Failed << TEditFailure{0, failureReason(e)};
        result.Ok = false;
        result.Done = 0;
        result.Id = 0;
        // The caches may hold what was rolled back. On a failing disk even reading
        // may fail now; the next refresh reads them again.
        try {
            FDm.LoadLedgerData();
        } catch (const TDbError &) {
        }
        return result;
    }
    qCInfo(lcLedger, "%s: %d rows", englishName(kind), result.Done);
    // Done can be below the requested count, as when Approve gets no id for a row without an
    // error. The name follows what was stored.
    result.Name = NameOf(kind, result.Done);
    result.Mask = mask;
    // Set only after a commit.
    FDm.Dirty = true;
    return result;
}

// ---- transactions ------------------------------------------------------------------------

TEditResult TLedgerEdits::AddTransaction(TTransaction &record)
{
    TEditResult r = run(ekAddTransaction, 1, rmAll, [&](TUndoRecorder &, TEditResult &res) {
        if (!categoryExists(res, record.FCategory))
            return;
        res.Id = FDm.AddTransactionToDB(record);
        // One row is done only when the insert returned a positive id.
        res.Done = res.Id > 0 ? 1 : 0;
    });
    // On any failure the record's id is cleared, since an id the rolled-back insert gave it names
    // no row.
    if (!r.Ok)
        record.FId = 0;
    return r;
}

TEditResult TLedgerEdits::UpdateTransactions(const QList<TTransaction> &records)
{
    return run(ekEditTransactions, int(records.size()), int(rmAll) | rfAccounts, [&](TUndoRecorder &history, TEditResult &res) {
        QList<qint32> named;
        for (const TTransaction &t : records)
            named << t.FId;
        // The named rows and their transfer partners are all kept before any write, so undo
        // restores the other sides too.
        history.keep(QStringLiteral("transactions"), wide(named + transferPartners(named)));
        for (const TTransaction &record : records) {
            // A side of a transfer stays one, and its other side follows its day and amount.
            TTransaction t = record;
            // value(0) gives 0 when the row is not part of a transfer.
            const qint32 partner = transferPartners({t.FId}).value(0);
            // A transfer side stays a transfer with no category, whatever the edit sent.
            if (partner > 0) {
                t.FTransactionType = ttTransfer;
                t.FCategory = 0;
            }
            // Short-circuit order: the row must exist, then its category must be allowed, then the
            // write runs. Each check adds its own failure and stops the row there.
            if (rowExists(res, QStringLiteral("transactions"), QStringLiteral("tid"), t.FId)
                && keepsCategory(res, QStringLiteral("transactions"), QStringLiteral("tid"), t.FId, t.FCategory)
                && changeRow(res, t.FId, [&] {
                       FDm.UpdateTransactionInDB(t);
                       // The partner gets the same date with the amounts swapped: an outflow of 50
                       // here becomes an inflow of 50 there.
                       if (partner > 0)
                           FDm.Connection().execute(
                               QStringLiteral("UPDATE transactions SET tdate=?2, inflow=?3, outflow=?4, stamp=now() WHERE tid=?1"),
                               {{QString(), partner}, {QString(), t.FDate}, {QString(), t.FAmountOut.raw()},
                                {QString(), t.FAmountIn.raw()}});
                   })) {
                ++res.Done;
                res.Id = t.FId;
            }
        }
    });
}

TEditResult TLedgerEdits::DeleteTransactions(const QList<qint32> &named)
{
    // Both sides of a transfer go together.
    const QList<qint32> ids = distinct(named + transferPartners(named));
    return run(ekDeleteTransactions, int(ids.size()), int(rmAll) | rfAccounts, [&](TUndoRecorder &history, TEditResult &res) {
        history.keep(QStringLiteral("transactions"), wide(ids));
        for (qint32 id : ids)
            if (rowExists(res, QStringLiteral("transactions"), QStringLiteral("tid"), id))
                res.Done += changeRow(res, id, [&] { FDm.DeleteTransaction(id); });
    });
}

TEditResult TLedgerEdits::SetCategory(const QList<qint32> &named, qint32 catid)
{
    const QList<qint32> ids = distinct(named);
    // The rows keep their place in the grid: the window shows the new name itself.
    return run(ekSetCategory, int(ids.size()), rmAllButTransactions, [&](TUndoRecorder &history, TEditResult &res) {
        history.keep(QStringLiteral("transactions"), wide(ids));
        if (!categoryExists(res, catid))
            return;
        // Any transfer side among the rows refuses the whole action, with each such row named,
        // before anything is written.
        for (qint32 id : transferSides(ids))
            res.Failed << TEditFailure{id, formatMessage(FDm.DmText(kRowFailed), {id, FDm.DmText(kTransferNoCategory)})};
        if (!res.Failed.isEmpty())
            return;
        for (qint32 id : ids)
            if (rowExists(res, QStringLiteral("transactions"), QStringLiteral("tid"), id))
                res.Done += changeRow(res, id, [&] { FDm.UpdateTransactionCategoryInDB(id, catid); });
    });
}

TEditResult TLedgerEdits::DeleteRange(const QDate &from, const QDate &to)
{
    // The count is read before the run, for the action's name, and becomes Done as it is; it is
    // not measured from the delete. A count of 0 therefore keeps nothing.
    const int count = FDm.GetTransactionCount(from, to);
    return run(ekDeleteRange, count, rmAll, [&](TUndoRecorder &history, TEditResult &res) {
        // The range ends before the day after to, so rows dated on to itself are also kept for
        // undo.
        history.keepWhere(QStringLiteral("transactions"), QStringLiteral("tdate>=:first AND tdate<:after"),
                          {{QStringLiteral(":first"), from}, {QStringLiteral(":after"), to.addDays(1)}});
        FDm.DeleleTransactionsInDateRange(from, to);
        res.Done = count;
    });
}

// ---- recurring transactions ----------------------------------------------------------------

TEditResult TLedgerEdits::AddSchedule(TSchedule &record)
{
    return run(ekAddRecurring, 1, rmRecurringAndExpected, [&](TUndoRecorder &, TEditResult &res) {
        if (!categoryExists(res, record.FCategory))
            return;
        res.Id = FDm.AddScheduleToDB(record);
        res.Done = res.Id > 0 ? 1 : 0;
    });
}

TEditResult TLedgerEdits::UpdateSchedule(const TSchedule &record)
{
    return run(ekEditRecurring, 1, rmRecurringAndExpected, [&](TUndoRecorder &history, TEditResult &res) {
        history.keep(QStringLiteral("schedule"), {record.FId});
        // Only one row is edited, so the reason has no "Row %d:" prefix.
        if (!exists(FDm.Connection(), QStringLiteral("schedule"), QStringLiteral("atid"), record.FId)) {
            res.Failed << TEditFailure{record.FId, FDm.DmText(kRowMissing)};
            return;
        }
        if (!keepsCategory(res, QStringLiteral("schedule"), QStringLiteral("atid"), record.FId, record.FCategory))
            return;
        FDm.UpdateScheduleInDB(record);
        res.Id = record.FId;
        res.Done = 1;
    });
}

TEditResult TLedgerEdits::DeleteSchedules(const QList<qint32> &named)
{
    const QList<qint32> ids = distinct(named);
    return run(ekDeleteRecurring, int(ids.size()), rmRecurringAndExpected, [&](TUndoRecorder &history, TEditResult &res) {
        history.keep(QStringLiteral("schedule"), wide(ids));
        for (qint32 id : ids)
            if (rowExists(res, QStringLiteral("schedule"), QStringLiteral("atid"), id))
                res.Done += changeRow(res, id, [&] { FDm.DeleteSchedule(id); });
    });
}

TEditResult TLedgerEdits::SaveAndProcessSchedule(TSchedule &record, TTransaction *entered)
{
    const bool isNew = record.FId <= 0;
    const TEditKind kind = isNew ? ekAddRecurring : ekEditRecurring;
    // A Random item, or one on hold, also enters a transaction now, so the action is recorded as
    // Enter and refreshes every view. Other items only store the schedule.
    const bool enters = record.FScheduleType == stRandom || record.FHold;
    // The work is done on copies, so the caller's record and transaction change only after a
    // commit.
    TSchedule work = record;
    TTransaction made;
    TEditResult r = run(enters ? ekEnterRecurring : kind, 1, enters ? rmAll : rmRecurringAndExpected,
                        [&](TUndoRecorder &history, TEditResult &res) {
        if (isNew) {
            if (!categoryExists(res, work.FCategory) || FDm.AddScheduleToDB(work) <= 0)
                return;
        } else {
            history.keep(QStringLiteral("schedule"), {work.FId});
            if (!exists(FDm.Connection(), QStringLiteral("schedule"), QStringLiteral("atid"), work.FId)) {
                res.Failed << TEditFailure{work.FId, FDm.DmText(kRowMissing)};
                return;
            }
            if (!keepsCategory(res, QStringLiteral("schedule"), QStringLiteral("atid"), work.FId, work.FCategory))
                return;
            FDm.UpdateScheduleInDB(work);
        }
        res.Done = 1;
        // From here on, Id is the entered transaction's id, and 0 when none was entered.
        res.Id = 0;
        if (work.FScheduleType == stRandom) {
            FDm.FillTransactionFromSchedule(work, made);
            res.Id = FDm.AddTransactionToDB(made);
        } else if (work.FHold) {
            // The rows added next are recorded in the history with the Occurrence origin.
            history.setAddedOrigin(TSyncOrigin::Occurrence);
            res.Id = FDm.EnterHeldOccurrence(work, made);
        }
        // An item on hold that is not due yet was only stored: named so in the history.
        if (res.Id <= 0 && enters)
            history.setKind(kind);
    });
    // Copied back only on success. When no transaction was entered, the result gets the plain Add
    // or Edit name that the history was given.
    if (r.Ok && r.Done > 0) {
        record = work;
        if (entered && r.Id > 0)
            *entered = made;
        if (r.Id <= 0)
            r.Name = NameOf(kind, 1);
    }
    return r;
}

TEditResult TLedgerEdits::EnterHeldOccurrence(TSchedule &record, TTransaction &entered)
{
    TSchedule work = record;
    TTransaction made;
    TEditResult r = run(ekEnterRecurring, 1, rmAll, [&](TUndoRecorder &history, TEditResult &res) {
        // The schedule row is kept for undo along with the transaction that is added.
        history.keep(QStringLiteral("schedule"), {work.FId});
        history.setAddedOrigin(TSyncOrigin::Occurrence);
        res.Id = FDm.EnterHeldOccurrence(work, made);
        res.Done = res.Id > 0 ? 1 : 0;
    });
    if (r.Ok && r.Done > 0) {
        record = work;
        entered = made;
    }
    return r;
}

TEditResult TLedgerEdits::Approve(QList<TTransaction *> records)
{
    TEditResult r = run(ekApprove, int(records.size()), rmAll, [&](TUndoRecorder &history, TEditResult &res) {
        QList<qint64> schedules;
        // Each positive schedule id is kept once, however many of its occurrences are approved.
        for (const TTransaction *t : records)
            if (t->FAutoId > 0 && !schedules.contains(t->FAutoId))
                schedules << t->FAutoId;
        history.keep(QStringLiteral("schedule"), schedules);
        history.setAddedOrigin(TSyncOrigin::Occurrence);
        for (TTransaction *t : records) {
            qint32 tid = 0;
            // A row that throws is reported with its schedule id; an add that returns no tid is
            // neither done nor failed.
            if (changeRow(res, t->FAutoId, [&] { tid = FDm.AddScheduledTransaction(*t); }, false) && tid > 0) {
                ++res.Done;
                res.Id = tid;
            }
        }
    });
    // A refusal rolls back the whole batch, so the FId of every record is cleared, including those
    // that had been added.
    if (!r.Ok || r.Done == 0)
        for (TTransaction *t : records)
            t->FId = 0;
    return r;
}

// ---- categories ------------------------------------------------------------------------------

TEditResult TLedgerEdits::AddCategory(TCategory &category)
{
    TEditResult r = run(ekAddCategory, 1, rfCategories, [&](TUndoRecorder &, TEditResult &res) {
        res.Id = FDm.AddCategory(category, false);
        res.Done = res.Id > 0 ? 1 : 0;
    });
    // The categories are reloaded whether or not the action succeeded.
    FDm.LoadCategories();
    return r;
}

TEditResult TLedgerEdits::SetUpCategories()
{
    // The person chooses first, so that no write waits on the dialog.
    QList<TCategory> chosen;
    FDm.Ui().InitialCategories([this](const QString &name) { return FDm.CheckCategoryNameExists(name); },
                               [&](TCategory &c) { chosen << c; }, FDm.DmText(DmTextExpense));
    // A cancelled or empty choice returns a default result and records nothing.
    if (chosen.isEmpty())
        return {};
    TEditResult r = run(ekAddCategories, int(chosen.size()), rfCategories, [&](TUndoRecorder &, TEditResult &res) {
        // A category that gets no id is skipped without a failure, so Done can be below the number
        // chosen.
        for (TCategory &c : chosen)
            if (FDm.AddCategoryInitial(c) > 0)
                ++res.Done;
    });
    FDm.LoadCategories();
    return r;
}

TEditResult TLedgerEdits::UpdateCategory(const TCategory &category)
{
    TEditResult r = run(ekEditCategory, 1, rmAll, [&](TUndoRecorder &history, TEditResult &res) {
        history.keep(QStringLiteral("categories"), {category.FId});
        if (!exists(FDm.Connection(), QStringLiteral("categories"), QStringLiteral("catid"), category.FId)) {
            res.Failed << TEditFailure{category.FId, FDm.DmText(kRowMissing)};
            return;
        }
        FDm.UpdateCategory(category);
        res.Id = category.FId;
        res.Done = 1;
    });
    FDm.LoadCategories();
    return r;
}

TEditResult TLedgerEdits::DeleteCategory(qint32 catid, qint32 replacement)
{
    TEditResult r = run(ekDeleteCategory, 1, rmAll, [&](TUndoRecorder &history, TEditResult &res) {
        const TDbParams of{{QStringLiteral(":catid"), catid}};
        // The category and its catimle rows are kept before any check, so undo can restore them.
        history.keep(QStringLiteral("categories"), {catid});
        history.keepWhere(QStringLiteral("catimle"), QStringLiteral("catid=:catid"), of);
        if (!exists(FDm.Connection(), QStringLiteral("categories"), QStringLiteral("catid"), catid)) {
            res.Failed << TEditFailure{catid, FDm.DmText(kRowMissing)};
            return;
        }
        // A negative replacement means no move: only the budget is handed to moveBudget and the
        // category is deleted.
        if (replacement == catid) {
            res.Failed << TEditFailure{catid, FDm.DmText(kReplaceBySelf)};
            return;
        }
        // Replacement 0 passes categoryExists, so the rows can be moved to no category.
        if (replacement >= 0 && !categoryExists(res, replacement))
            return;
        if (replacement >= 0) {
            // Rows using the category are kept only when they are about to be rewritten.
            history.keepWhere(QStringLiteral("transactions"), QStringLiteral("catid=:catid"), of);
            history.keepWhere(QStringLiteral("schedule"), QStringLiteral("catid=:catid"), of);
            if (!FDm.ReplaceCategory(catid, replacement)) {
                res.Failed << TEditFailure{catid, FDm.DmText(kNotMoved)};
                return;
            }
            history.noteReplacement(QStringLiteral("categories"), catid, replacement);
        }
        // The budget is moved before the category row is deleted, with a negative replacement
        // passed as it is.
        moveBudget(history, catid, replacement);
        FDm.DeleteCategory(catid);
        res.Done = 1;
    });
    FDm.LoadCategories();
    return r;
}

// ---- imports -----------------------------------------------------------------------------------

TEditResult TLedgerEdits::StoreImport(int count, const std::function<qint32()> &store)
{
    QList<TRuleUse> none;
    // Forwards with no rules and an invalid day.
    return StoreImport(count, store, none, QDate());
}

TEditResult TLedgerEdits::StoreImport(int count, const std::function<qint32()> &store, QList<TRuleUse> &rules,
                                      const QDate &day, const QList<qint64> &accounts)
{
    return run(ekImport, count, int(rmAll) | rfAccounts, [&](TUndoRecorder &history, TEditResult &res) {
        history.setAddedOrigin(TSyncOrigin::Statement);
        if (!accounts.isEmpty())
            history.keep(QStringLiteral("accounts"), accounts);
        res.Id = store();
        // store returns one id for the whole import; any positive id counts all count rows as
        // done.
        res.Done = res.Id > 0 ? count : 0;
        // Rules are written only when rows were stored, within the same action, so undo removes
        // both.
        if (res.Done > 0)
            writeRules(history, rules, day);
    });
}

// ---- history -----------------------------------------------------------------------------------

TEditResult TLedgerEdits::applyHistory(bool undo)
{
    TEditResult result;
    if (!FDm.CheckConnection()) {
        result.Ok = false;
        result.Failed << TEditFailure{0, QStringLiteral("the budget file is not open")};
        return result;
    }
    FDm.CheckReplacedOnDisk();
    TDbConnection &db = FDm.Connection();
    TUndoApplied applied;
    try {
        TDbTransaction tx(db);
        TMonthTotalsUndo months;
        applied = undo ? UndoLastAction(db, &months) : RedoNextAction(db, &months);
        // Only an applied step commits; a conflict or nothing to do leaves the transaction
        // uncommitted.
        if (applied.Outcome == TUndoOutcome::Applied)
            tx.commit();
    } catch (const TDbError &e) {
        result.Ok = false;
        result.Failed << TEditFailure{0, failureReason(e)};
        return result;
    }
    const QString name = NameOf(applied.Entry.Kind, applied.Entry.Count);
    qCInfo(lcLedger, "%s of %s: %s", undo ? "undo" : "redo", englishName(applied.Entry.Kind),
           applied.Outcome == TUndoOutcome::Applied    ? "applied"
           : applied.Outcome == TUndoOutcome::Conflict ? "refused, the rows changed since"
                                                       : "nothing to do");
    switch (applied.Outcome) {
    case TUndoOutcome::NothingToDo:
        result.Ok = false;
        result.Failed << TEditFailure{0, FDm.DmText(undo ? kNothingToUndo : kNothingToRedo)};
        return result;
    case TUndoOutcome::Conflict:
        result.Ok = false;
        result.Failed << TEditFailure{0, formatMessage(FDm.DmText(undo ? kUndoConflict : kRedoConflict), {name})};
        return result;
    case TUndoOutcome::Applied: break;
    }
    // The %s gets the name of the entry that was applied, as in "Undo Edit 2 Transactions".
    result.Name = formatMessage(FDm.DmText(undo ? kUndoName : kRedoName), {name});
    // Done is the entry's recorded count.
    result.Done = applied.Entry.Count;
    // Categories may have come or gone with any action: the caches follow. The rows
    // come back as stored, not in place like a change of category: the month reloads.
    result.Mask = applied.Entry.Mask | rfCategories | rfTransactions;
    FDm.LoadLedgerData();
    FDm.Dirty = true;
    return result;
}

TEditResult TLedgerEdits::Undo() { return applyHistory(true); }
TEditResult TLedgerEdits::Redo() { return applyHistory(false); }

QString TLedgerEdits::UndoName()
{
    if (!FDm.CheckConnection())
        return {};
    const std::optional<TUndoEntry> e = NextUndoAction(FDm.Connection());
    // Empty when the history has nothing to undo.
    return e ? formatMessage(FDm.DmText(kUndoName), {NameOf(e->Kind, e->Count)}) : QString();
}

QString TLedgerEdits::RedoName()
{
    if (!FDm.CheckConnection())
        return {};
    const std::optional<TUndoEntry> e = NextRedoAction(FDm.Connection());
    // Empty when the history has nothing to redo.
    return e ? formatMessage(FDm.DmText(kRedoName), {NameOf(e->Kind, e->Count)}) : QString();
}

QList<TEditHistoryEntry> TLedgerEdits::History()
{
    QList<TEditHistoryEntry> list;
    if (!FDm.CheckConnection())
        return list;
    for (const TUndoEntry &e : UndoHistory(FDm.Connection()))
        list << TEditHistoryEntry{e.Seq, NameOf(e.Kind, e.Count), e.Stamp, e.Undone};
    return list;
}
