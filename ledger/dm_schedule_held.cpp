// Recurring transactions on hold: the user enters them one occurrence at a time.
#include "ledger/dm_schedule.h"

qint32 TdmSchedule::EnterHeldOccurrence(TSchedule &schedule, TTransaction &transaction)
{
    if (!CheckConnection() || !schedule.FHold || schedule.FScheduleType == stRandom || !schedule.FDate.isValid())
        return 0;
    if (CurrentDate() < schedule.FDate || (schedule.FEndDate.isValid() && schedule.FDate > schedule.FEndDate))
        return 0;
    const QDate following = GetNextScheduleDate(schedule.FDate, schedule.FScheduleType);
    // A code without a next date would leave the schedule without one.
    if (!following.isValid())
        return 0;
    TTransaction entered;
    FillTransactionFromSchedule(schedule, entered);
    entered.FAutoScheduleId = schedule.FScheduleType;
    TSchedule moved = schedule;
    moved.FDate = following;
    // The entry and the move stand or fall together.
    TDbTransaction tx(FDB);
    UpdateScheduleInDB(moved);
    const qint32 tid = AddTransactionToDB(entered);
    if (tid <= 0)
        return 0;
    tx.commit();
    Dirty = true;
    schedule = moved;
    transaction = entered;
    return tid;
}
