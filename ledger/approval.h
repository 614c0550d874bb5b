#pragma once
// The approval of due occurrences of recurring transactions: the list of proposed
// occurrences, each with its check mark, and the entering of the checked ones.
// Used by the approval window and by the command line.
#include "ledger/business_model.h"

#include <QList>
#include <QString>

class TdmSchedule;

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
    // The engine's message of the first failure, empty without one.
    QString Error;
};

class TApproval
{
public:
    explicit TApproval(TdmSchedule &dm) : FDm(dm) {}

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

    // Enters every checked occurrence in list order. A failing one does not stop
    // the others; its record keeps id 0.
    TApprovalResult Approve();

private:
    TdmSchedule &FDm;
    QList<TApprovalEntry> FEntries;
};
