#include "ledger/approval.h"

#include "ledger/dm_schedule.h"
#include "store/engine.h"

#include <algorithm>

int TApproval::Propose(qint32 atid)
{
    FEntries.clear();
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
    for (TApprovalEntry &e : FEntries) {
        if (!e.Checked)
            continue;
        qint32 tid = 0;
        try {
            tid = FDm.AddScheduledTransaction(e.Record);
        } catch (const TDbError &error) {
            if (result.Error.isEmpty())
                result.Error = error.message();
        }
        if (tid > 0) {
            e.Record.FId = tid;
            result.LastId = tid;
            ++result.Entered;
        } else {
            e.Record.FId = 0;
            ++result.Failed;
        }
    }
    return result;
}
