/*
 * Holds the proposed occurrences of recurring transactions and enters the checked ones. Propose
 * fills the list through the totals module, and callers may reorder or uncheck entries. Approve
 * then hands pointers into the list to TLedgerEdits in one call.
 */
#include "ledger/approval.h"

#include "ledger/dm_totals.h"
#include "ledger/ledger_edits.h"

#include <algorithm>

int TApproval::Propose(qint32 atid)
{
    FEntries.clear();
    // Each proposed transaction is moved out of its unique_ptr into a new entry that starts
    // checked.
    FDm.TryProcessSchedule(
        [this](std::unique_ptr<TTransaction> t) { FEntries.append(TApprovalEntry{std::move(*t), true}); }, atid);
    return int(FEntries.size());
}

QString TApproval::ScheduleName(const TApprovalEntry &entry) const
{
    return FDm.GetScheduleNameById(entry.Record.FAutoScheduleId);
}

void TApproval::SortByScheduleName()
{
    std::stable_sort(FEntries.begin(), FEntries.end(), [this](const TApprovalEntry &a, const TApprovalEntry &b) {
        return ScheduleName(a).localeAwareCompare(ScheduleName(b)) < 0;
    });
}

void TApproval::SetAllChecked(bool checked)
{
    for (TApprovalEntry &e : FEntries)
        e.Checked = checked;
}

TApprovalResult TApproval::Approve()
{
    TApprovalResult result;
    // Pointers into FEntries, so the list must not change until Approve returns.
    QList<TTransaction *> records;
    for (TApprovalEntry &e : FEntries)
        if (e.Checked)
            records << &e.Record;
    if (records.isEmpty())
        return result;
    TLedgerEdits edits(FDm);
    const TEditResult r = edits.Approve(records);
    if (!r.Ok) {
        result.Failed = int(records.size());
        result.Error = r.Message();
        return result;
    }
    result.Entered = r.Done;
    result.LastId = r.Id;
    result.Mask = r.Mask;
    return result;
}
