// Loading the recurring page (tmSchedule) and counting its held rows that are due.
#include "ledger/dm_schedule.h"

#include "ledger/schedule_table.h"

void TdmSchedule::RefreshRecurring(qint32 atid)
{
    Q_UNUSED(atid);
    if (CheckConnection())
        LoadrecurringToMemoryTable(0);
}

void TdmSchedule::LoadrecurringToMemoryTable(qint32 atid)
{
    std::unique_ptr<TDataSet> rows = GetTable(QStringLiteral("schedule"));
    if (!rows)
        return;
    TMemoryTable &t = *FSchedule;
    if (atid == 0 && FScheduleOpen && !t.Eof())
        atid = t.fieldByName(QStringLiteral("atid")).toInt();

    // One model reset; the filter and the sort apply once, when the load ends.
    TMemoryTable::TLoad load(t);
    FScheduleOpen = true;
    // Without a remembered field the rows keep the engine's order.
    t.setSort(SortMemoryDatasetRecurringBy, SortMemoryDatasetRecurringOrder);
    const QDate today = CurrentDate();
    const int fAtid = rows->fieldIndex(QStringLiteral("atid"));
    const int fStype = rows->fieldIndex(QStringLiteral("stype"));
    const int fNext = rows->fieldIndex(QStringLiteral("tnext"));
    const int fEnd = rows->fieldIndex(QStringLiteral("tend"));
    const int fIn = rows->fieldIndex(QStringLiteral("inflow"));
    const int fOut = rows->fieldIndex(QStringLiteral("outflow"));
    const int fCat = rows->fieldIndex(QStringLiteral("catid"));
    const int fType = rows->fieldIndex(QStringLiteral("typeid"));
    const int fNotes = rows->fieldIndex(QStringLiteral("notes"));
    const int fHold = rows->fieldIndex(QStringLiteral("hold"));
    for (int r = 0; r < rows->recordCount(); ++r) {
        const int code = rows->value(r, fStype).toInt();
        QDate next = dateFromDb(rows->value(r, fNext));
        if (!next.isValid())
            next = today;
        const QDate end = dateFromDb(rows->value(r, fEnd));
        const qint32 catid = rows->value(r, fCat).toInt();
        // Field order: atid, typeid, name, stype, tnext, tend, notes, inflow, outflow, catid, hold.
        t.appendRow({rows->value(r, fAtid).toLongLong(),
                     rows->value(r, fType).toLongLong(),
                     scheduleCategoryName(catid),
                     qlonglong(code),
                     next,
                     end.isValid() && code != stRandom ? QVariant(end) : QVariant(),
                     rows->value(r, fNotes).toString(),
                     rows->value(r, fIn).toLongLong(),
                     rows->value(r, fOut).toLongLong(),
                     qlonglong(catid),
                     rows->value(r, fHold).toLongLong()});
    }
    t.endLoad(); // the guard ends it only when a step above fails
    if (atid != 0)
        t.Locate(QStringLiteral("atid"), qlonglong(atid));
}

int TdmSchedule::getDueScheduleCount()
{
    if (!CheckConnection() || !FScheduleOpen)
        return 0;
    const TMemoryTable &t = *FSchedule;
    const QDateTime now = CurrentDateTime();
    int count = 0;
    for (int row = 0; row < t.recordCount(); ++row) {
        if (IsDueHeldSchedule(t.value(row, QStringLiteral("hold")).toLongLong() > 0,
                              t.value(row, QStringLiteral("tnext")).toDate(),
                              t.value(row, QStringLiteral("tend")).toDate(),
                              t.value(row, QStringLiteral("stype")).toInt(), now))
            ++count;
    }
    return count;
}
