#include "ledger/ledger_edits.h"

#include "base/clock.h"
#include "i18n/message_format.h"
#include "ledger/dm_totals.h"
#include "ledger/dm_totals_cache.h"
#include "store/undo_log.h"

namespace {

struct TKindText
{
    int kind;
    TDmText one, many;
};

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
};

constexpr TDmText kUndoName{30120, "Undo %s"};
constexpr TDmText kRedoName{30121, "Redo %s"};
constexpr TDmText kNothingToUndo{30125, "Nothing to undo."};
constexpr TDmText kNothingToRedo{30126, "Nothing to redo."};
constexpr TDmText kUndoConflict{30127, "%s cannot be undone: the rows it changed were changed since by another program."};
constexpr TDmText kRedoConflict{30128, "%s cannot be redone: the rows it changed were changed since by another program."};
constexpr TDmText kNotMoved{30129, "The transactions of the category could not be moved to the other one."};
constexpr TDmText kRowFailed{30130, "Row %d: %s"};
constexpr TDmText kRowMissing{30131, "The row is no longer in the budget file."};

bool exists(TDbConnection &db, const QString &table, const QString &idColumn, qint64 id)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2=?1").arg(table, idColumn), {{QString(), id}})
               .toLongLong()
        > 0;
}

QList<qint64> wide(const QList<qint32> &ids)
{
    QList<qint64> out;
    out.reserve(ids.size());
    for (qint32 id : ids)
        out << id;
    return out;
}

} // namespace

QString TEditResult::Message() const
{
    if (Failed.isEmpty())
        return {};
    QStringList lines;
    for (const TEditFailure &f : Failed)
        lines << f.Reason;
    return lines.join(QLatin1Char('\n'));
}

QString TLedgerEdits::text(int key, const char *english) const { return FDm.DmText(TDmText{key, english}); }

QString TLedgerEdits::NameOf(int kind, int count) const
{
    for (const TKindText &k : kKindTexts) {
        if (k.kind != kind)
            continue;
        const TDmText &t = count == 1 ? k.one : k.many;
        return formatMessage(FDm.DmText(t), {count});
    }
    return {};
}

TEditResult TLedgerEdits::run(TEditKind kind, int count, int mask, const TChange &change)
{
    TEditResult result;
    result.Name = NameOf(kind, count);
    if (!FDm.CheckConnection()) {
        result.Ok = false;
        result.Failed << TEditFailure{0, QStringLiteral("the budget file is not open")};
        return result;
    }
    TDbConnection &db = FDm.Connection();
    try {
        TDbTransaction tx(db);
        TUndoRecorder history(db, kind, count, mask, TClock::now());
        change(history, result);
        if (!result.Failed.isEmpty() || result.Done == 0) {
            // Nothing at all is kept: neither the rows nor the history entry.
            result.Ok = result.Failed.isEmpty();
            result.Done = 0;
            result.Id = 0;
            return result;
        }
        history.finish(result.Done);
        tx.commit();
    } catch (const TDbError &e) {
        result.Failed << TEditFailure{0, e.message()};
        result.Ok = false;
        result.Done = 0;
        result.Id = 0;
        FDm.LoadLedgerData(); // the caches may hold what was rolled back
        return result;
    }
    result.Name = NameOf(kind, result.Done);
    result.Mask = mask;
    FDm.Dirty = true;
    return result;
}

// ---- transactions ------------------------------------------------------------------------

TEditResult TLedgerEdits::AddTransaction(TTransaction &record)
{
    TEditResult r = run(ekAddTransaction, 1, rmAll, [&](TUndoRecorder &, TEditResult &res) {
        res.Id = FDm.AddTransactionToDB(record);
        res.Done = res.Id > 0 ? 1 : 0;
    });
    if (!r.Ok)
        record.FId = 0;
    return r;
}

TEditResult TLedgerEdits::UpdateTransactions(const QList<TTransaction> &records)
{
    return run(ekEditTransactions, int(records.size()), rmAll, [&](TUndoRecorder &history, TEditResult &res) {
        QList<qint64> ids;
        for (const TTransaction &t : records)
            ids << t.FId;
        history.keep(QStringLiteral("transactions"), ids);
        for (const TTransaction &t : records) {
            if (!exists(FDm.Connection(), QStringLiteral("transactions"), QStringLiteral("tid"), t.FId)) {
                res.Failed << TEditFailure{t.FId, formatMessage(FDm.DmText(kRowFailed), {t.FId, FDm.DmText(kRowMissing)})};
                continue;
            }
            try {
                FDm.UpdateTransactionInDB(t);
                ++res.Done;
                res.Id = t.FId;
            } catch (const TDbError &e) {
                res.Failed << TEditFailure{t.FId, formatMessage(FDm.DmText(kRowFailed), {t.FId, e.message()})};
            }
        }
    });
}

TEditResult TLedgerEdits::DeleteTransactions(const QList<qint32> &ids)
{
    return run(ekDeleteTransactions, int(ids.size()), rmAll, [&](TUndoRecorder &history, TEditResult &res) {
        history.keep(QStringLiteral("transactions"), wide(ids));
        for (qint32 id : ids) {
            if (!exists(FDm.Connection(), QStringLiteral("transactions"), QStringLiteral("tid"), id)) {
                res.Failed << TEditFailure{id, formatMessage(FDm.DmText(kRowFailed), {id, FDm.DmText(kRowMissing)})};
                continue;
            }
            // Every row is tried, so that the answer names all that would fail.
            try {
                FDm.DeleteTransaction(id);
                ++res.Done;
            } catch (const TDbError &e) {
                res.Failed << TEditFailure{id, formatMessage(FDm.DmText(kRowFailed), {id, e.message()})};
            }
        }
    });
}

TEditResult TLedgerEdits::SetCategory(const QList<qint32> &ids, qint32 catid)
{
    // The rows keep their place in the grid: the window shows the new name itself.
    return run(ekSetCategory, int(ids.size()), rmAllButTransactions, [&](TUndoRecorder &history, TEditResult &res) {
        history.keep(QStringLiteral("transactions"), wide(ids));
        for (qint32 id : ids) {
            if (!exists(FDm.Connection(), QStringLiteral("transactions"), QStringLiteral("tid"), id)) {
                res.Failed << TEditFailure{id, formatMessage(FDm.DmText(kRowFailed), {id, FDm.DmText(kRowMissing)})};
                continue;
            }
            try {
                FDm.UpdateTransactionCategoryInDB(id, catid);
                ++res.Done;
            } catch (const TDbError &e) {
                res.Failed << TEditFailure{id, formatMessage(FDm.DmText(kRowFailed), {id, e.message()})};
            }
        }
    });
}

TEditResult TLedgerEdits::DeleteRange(const QDate &from, const QDate &to)
{
    const int count = FDm.GetTransactionCount(from, to);
    return run(ekDeleteRange, count, rmAll, [&](TUndoRecorder &history, TEditResult &res) {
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
        res.Id = FDm.AddScheduleToDB(record);
        res.Done = res.Id > 0 ? 1 : 0;
    });
}

TEditResult TLedgerEdits::UpdateSchedule(const TSchedule &record)
{
    return run(ekEditRecurring, 1, rmRecurringAndExpected, [&](TUndoRecorder &history, TEditResult &res) {
        history.keep(QStringLiteral("schedule"), {record.FId});
        if (!exists(FDm.Connection(), QStringLiteral("schedule"), QStringLiteral("atid"), record.FId)) {
            res.Failed << TEditFailure{record.FId, FDm.DmText(kRowMissing)};
            return;
        }
        FDm.UpdateScheduleInDB(record);
        res.Id = record.FId;
        res.Done = 1;
    });
}

TEditResult TLedgerEdits::DeleteSchedules(const QList<qint32> &ids)
{
    return run(ekDeleteRecurring, int(ids.size()), rmRecurringAndExpected, [&](TUndoRecorder &history, TEditResult &res) {
        history.keep(QStringLiteral("schedule"), wide(ids));
        for (qint32 id : ids) {
            if (!exists(FDm.Connection(), QStringLiteral("schedule"), QStringLiteral("atid"), id)) {
                res.Failed << TEditFailure{id, formatMessage(FDm.DmText(kRowFailed), {id, FDm.DmText(kRowMissing)})};
                continue;
            }
            try {
                FDm.DeleteSchedule(id);
                ++res.Done;
            } catch (const TDbError &e) {
                res.Failed << TEditFailure{id, formatMessage(FDm.DmText(kRowFailed), {id, e.message()})};
            }
        }
    });
}

TEditResult TLedgerEdits::SaveAndProcessSchedule(TSchedule &record, TTransaction *entered)
{
    const bool isNew = record.FId <= 0;
    const TEditKind kind = isNew ? ekAddRecurring : ekEditRecurring;
    const bool enters = record.FScheduleType == stRandom || record.FHold;
    TSchedule work = record;
    TTransaction made;
    TEditResult r = run(enters ? ekEnterRecurring : kind, 1, enters ? rmAll : rmRecurringAndExpected,
                        [&](TUndoRecorder &history, TEditResult &res) {
        if (isNew) {
            if (FDm.AddScheduleToDB(work) <= 0)
                return;
        } else {
            history.keep(QStringLiteral("schedule"), {work.FId});
            if (!exists(FDm.Connection(), QStringLiteral("schedule"), QStringLiteral("atid"), work.FId)) {
                res.Failed << TEditFailure{work.FId, FDm.DmText(kRowMissing)};
                return;
            }
            FDm.UpdateScheduleInDB(work);
        }
        res.Done = 1;
        res.Id = 0;
        if (work.FScheduleType == stRandom) {
            FDm.FillTransactionFromSchedule(work, made);
            res.Id = FDm.AddTransactionToDB(made);
        } else if (work.FHold) {
            history.setAddedOrigin(TSyncOrigin::Occurrence);
            res.Id = FDm.EnterHeldOccurrence(work, made);
        }
        // An item on hold that is not due yet was only stored: named so in the history.
        if (res.Id <= 0 && enters)
            history.setKind(kind);
    });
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
        for (const TTransaction *t : records)
            if (t->FAutoId > 0 && !schedules.contains(t->FAutoId))
                schedules << t->FAutoId;
        history.keep(QStringLiteral("schedule"), schedules);
        history.setAddedOrigin(TSyncOrigin::Occurrence);
        for (TTransaction *t : records) {
            try {
                const qint32 tid = FDm.AddScheduledTransaction(*t);
                if (tid > 0) {
                    ++res.Done;
                    res.Id = tid;
                }
            } catch (const TDbError &e) {
                res.Failed << TEditFailure{t->FAutoId, e.message()};
            }
        }
    });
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
        history.keep(QStringLiteral("categories"), {catid});
        history.keepWhere(QStringLiteral("catimle"), QStringLiteral("catid=:catid"), of);
        if (!exists(FDm.Connection(), QStringLiteral("categories"), QStringLiteral("catid"), catid)) {
            res.Failed << TEditFailure{catid, FDm.DmText(kRowMissing)};
            return;
        }
        if (replacement >= 0) {
            history.keepWhere(QStringLiteral("transactions"), QStringLiteral("catid=:catid"), of);
            history.keepWhere(QStringLiteral("schedule"), QStringLiteral("catid=:catid"), of);
            if (!FDm.ReplaceCategory(catid, replacement)) {
                res.Failed << TEditFailure{catid, FDm.DmText(kNotMoved)};
                return;
            }
            history.noteReplacement(QStringLiteral("categories"), catid, replacement);
        }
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
    return StoreImport(count, store, none, QDate());
}

TEditResult TLedgerEdits::StoreImport(int count, const std::function<qint32()> &store, QList<TRuleUse> &rules,
                                      const QDate &day)
{
    return run(ekImport, count, rmAll, [&](TUndoRecorder &history, TEditResult &res) {
        history.setAddedOrigin(TSyncOrigin::Statement);
        res.Id = store();
        res.Done = res.Id > 0 ? count : 0;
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
    TDbConnection &db = FDm.Connection();
    TUndoApplied applied;
    try {
        TDbTransaction tx(db);
        TMonthTotalsUndo months;
        applied = undo ? UndoLastAction(db, &months) : RedoNextAction(db, &months);
        if (applied.Outcome == TUndoOutcome::Applied)
            tx.commit();
    } catch (const TDbError &e) {
        result.Ok = false;
        result.Failed << TEditFailure{0, e.message()};
        return result;
    }
    const QString name = NameOf(applied.Entry.Kind, applied.Entry.Count);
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
    result.Name = formatMessage(FDm.DmText(undo ? kUndoName : kRedoName), {name});
    result.Done = applied.Entry.Count;
    // Categories may have come or gone with any action: the caches follow.
    result.Mask = applied.Entry.Mask | rfCategories;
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
    return e ? formatMessage(FDm.DmText(kUndoName), {NameOf(e->Kind, e->Count)}) : QString();
}

QString TLedgerEdits::RedoName()
{
    if (!FDm.CheckConnection())
        return {};
    const std::optional<TUndoEntry> e = NextRedoAction(FDm.Connection());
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
