#pragma once
// The approval of due occurrences of recurring transactions: the list of proposed
// occurrences, each with its check mark, and the entering of the checked ones.
// Used by the approval window and by the command line.
#include "ledger/business_model.h"

#include <QList>
#include <QString>

class TdmTotals;

struct TApprovalEntry
{
    TTransaction Record;
    bool Checked = true;
};

struct TApprovalResult
{
    // tid of the last occurrence entered; 0 when none was.
    qint32 LastId = 0;
    int Entered = 0;
    int Failed = 0;
    // Why nothing was entered, empty without a failure.
    QString Error;
    // Views to refresh after the approval.
    int Mask = 0;
};

class TApproval
{
public:
    explicit TApproval(TdmTotals &dm) : FDm(dm) {}

    // Clears the list and collects the due occurrences of every recurring
    // transaction (atid 0) or of one, in proposal order, all checked. Returns how many.
    int Propose(qint32 atid = 0);
    // Orders the list by the name of each occurrence's schedule type; occurrences
    // of the same name keep their order.
    void SortByScheduleName();
    void SetAllChecked(bool checked);

    QList<TApprovalEntry> &Entries() { return FEntries; }
    const QList<TApprovalEntry> &Entries() const { return FEntries; }
    bool IsEmpty() const { return FEntries.isEmpty(); }
    // Name of the schedule type an occurrence came from.
    QString ScheduleName(const TApprovalEntry &entry) const;

    // Enters every checked occurrence in list order, all as one change: when one
    // fails none is entered, every record keeps id 0 and Error says why.
    TApprovalResult Approve();

private:
    TdmTotals &FDm;
    QList<TApprovalEntry> FEntries;
};
