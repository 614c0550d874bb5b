#pragma once
// One way for every test to put a recurring transaction into a budget file.
#include "ledger/dm_schedule.h"

struct TRecurringRow
{
    QDate next;
    QDate end;
    int code = stMonthly;
    int typeId = ttExpense;
    Money in;   // stored as given: a row may hold both amounts, as old files can
    Money out;
    qint32 catid = 0;
    bool hold = false;
    QString notes;
};

// The new atid.
inline qint32 addRecurring(TdmSchedule &dm, const TRecurringRow &r)
{
    TSchedule s;
    s.FDate = r.next;
    s.FEndDate = r.end;
    s.FScheduleType = r.code;
    s.FTransactionType = r.typeId;
    s.FAmountIn = r.in;
    s.FAmountOut = r.out;
    s.FCategory = r.catid;
    s.FHold = r.hold;
    s.FNotes = r.notes;
    return dm.AddScheduleToDB(s);
}
