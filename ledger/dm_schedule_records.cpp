// Recurring transactions as records: reading and writing rows, the editor's
// values, and storage in the schedule table.
#include "store/account_setup.h"
#include "ledger/dm_schedule.h"

#include "ledger/schedule_table.h"

namespace {
// Shorthand for dateFromDb, used for every date read in this file.
QDate dbDate(const QVariant &value) { return dateFromDb(value); }
// An invalid date is stored and shown as NULL, not as an empty or zero date.
QVariant dateOrNull(const QDate &date) { return date.isValid() ? QVariant(date) : QVariant(); }
} // namespace

// The base transaction fields come first, then the three schedule-only columns. Any hold value
// above 0 counts as held.
void TdmSchedule::FillScheduleFields(TSchedule &record, const TRowField &row) const
{
    FillBaseTransaction(record, row, true);
    record.FScheduleType = row(QStringLiteral("stype")).toInt();
    record.FHold = row(QStringLiteral("hold")).toLongLong() > 0;
    record.FEndDate = dbDate(row(QStringLiteral("tend")));
}

// Reads the current row of the recurring page. At Eof it returns false and leaves record as it
// was.
bool TdmSchedule::FillSchedule(TSchedule &record)
{
    if (FSchedule->Eof())
        return false;
    FillScheduleFields(record, rowOf(*FSchedule));
    return true;
}

// Same as above, but reads the current row of any dataset, such as one from GetTable.
bool TdmSchedule::FillSchedule(TSchedule &record, const TDataSet &dataset)
{
    if (dataset.Eof())
        return false;
    FillScheduleFields(record, rowOf(dataset));
    return true;
}

// Writes record into the current row of the in-memory page only, not the database. The name column
// is recomputed from the category, so the page shows the new name without a reload. The atid and
// account are not touched.
bool TdmSchedule::FillScheduleDataset(const TSchedule &record)
{
    TMemoryTable &t = *FSchedule;
    if (t.Eof())
        return false;
    const int row = t.currentRow();
    t.setValue(row, QStringLiteral("tnext"), dateOrNull(record.FDate));
    t.setValue(row, QStringLiteral("inflow"), record.FAmountIn.raw());
    t.setValue(row, QStringLiteral("outflow"), record.FAmountOut.raw());
    t.setValue(row, QStringLiteral("catid"), qlonglong(record.FCategory));
    t.setValue(row, QStringLiteral("name"), scheduleCategoryName(record.FCategory));
    // Notes longer than MaxNotesLength are cut here and in the database copy alike.
    t.setValue(row, QStringLiteral("notes"), record.FNotes.left(MaxNotesLength));
    t.setValue(row, QStringLiteral("typeid"), qlonglong(record.FTransactionType));
    t.setValue(row, QStringLiteral("stype"), qlonglong(record.FScheduleType));
    t.setValue(row, QStringLiteral("hold"), qlonglong(record.FHold ? 1 : 0));
    // As when loading: a Random row shows no end date.
    t.setValue(row, QStringLiteral("tend"),
               record.FScheduleType == stRandom ? QVariant() : dateOrNull(record.FEndDate));
    return true;
}

// The database counterpart: there is no name column, and tend is written even for a Random
// schedule.
bool TdmSchedule::FillScheduleDataset(const TSchedule &record, TDbRecord &row) const
{
    row.setValue(QStringLiteral("tnext"), dateOrNull(record.FDate));
    row.setValue(QStringLiteral("inflow"), record.FAmountIn.raw());
    row.setValue(QStringLiteral("outflow"), record.FAmountOut.raw());
    row.setValue(QStringLiteral("catid"), record.FCategory);
    row.setValue(QStringLiteral("notes"), record.FNotes.left(MaxNotesLength));
    row.setValue(QStringLiteral("typeid"), record.FTransactionType);
    row.setValue(QStringLiteral("stype"), record.FScheduleType);
    // The account is written only when it is known, so an update keeps the stored acid and
    // AddScheduleToDB can supply a default.
    if (record.FAccountId > 0)
        row.setValue(QStringLiteral("acid"), record.FAccountId);
    row.setValue(QStringLiteral("hold"), record.FHold ? 1 : 0);
    row.setValue(QStringLiteral("tend"), dateOrNull(record.FEndDate));
    return true;
}

// Turns the editor's choices into ids. aScheduleType and aCategoryIndex are list indexes mapped
// through GetScheduleIdByIndex and GetCategoryId. setAmountForType places the amount in the inflow
// or outflow that aType calls for.
void TdmSchedule::AssignSchedule(TSchedule &record, const QDate &aDate, const QDate &anEndDate, int aType,
                                 int aScheduleType, int aCategoryIndex, Money anAmount, const QString &aNotes,
                                 bool aHold) const
{
    record.FDate = aDate;
    record.FEndDate = anEndDate;
    record.FTransactionType = aType;
    record.FScheduleType = GetScheduleIdByIndex(aScheduleType);
    record.FCategory = GetCategoryId(aType, aCategoryIndex);
    record.setAmountForType(aType, anAmount);
    record.FNotes = aNotes;
    record.FHold = aHold;
    // A refund chosen with "Unknown" is stored as the income it is.
    FixTransactionType(record);
}

qint32 TdmSchedule::AddScheduleToDB(TSchedule &record)
{
    if (!CheckConnection())
        return 0;
    TDbTransaction tx(FDB);
    // An id of 0 asks for a new, empty row. Post returns the atid the database assigns to it.
    std::unique_ptr<TDbRecord> row = GetOneForUpdate(QStringLiteral("schedule"), QStringLiteral("atid"), 0);
    FillScheduleDataset(record, *row);
    // With no account chosen, the schedule is tied to the account that FirstOpenAccountSql
    // selects.
    if (record.FAccountId <= 0)
        row->setValue(QStringLiteral("acid"), FDB.scalar(FirstOpenAccountSql()));
    const qint32 atid = qint32(row->Post());
    tx.commit();
    // The caller's record now carries its new atid, so later UpdateScheduleInDB calls find the
    // row.
    record.FId = atid;
    Dirty = true;
    return atid;
}

void TdmSchedule::UpdateScheduleInDB(const TSchedule &record)
{
    // A record that was never stored (FId of 0 or less) is ignored without error.
    if (!CheckConnection() || record.FId <= 0)
        return;
    TDbTransaction tx(FDB);
    std::unique_ptr<TDbRecord> row = GetOneForUpdate(QStringLiteral("schedule"), QStringLiteral("atid"), record.FId);
    // A deleted row is not recreated: the guard ends without commit.
    if (row->isEmpty())
        return;
    FillScheduleDataset(record, *row);
    row->Post();
    tx.commit();
    Dirty = true;
}

void TdmSchedule::DeleteSchedule(qint32 atId)
{
    if (!CheckConnection())
        return;
    // Deleting an atid that does not exist changes nothing, but Dirty is still set.
    FDB.execute(QStringLiteral("DELETE FROM schedule WHERE atid=?1"), {{QString(), atId}});
    Dirty = true;
}

// Reads every stored schedule, giving an empty list when the table cannot be opened. The account
// id is not read into the records.
QList<TSchedule> TdmSchedule::GetScheduleList()
{
    QList<TSchedule> list;
    std::unique_ptr<TDataSet> rows = GetTable(QStringLiteral("schedule"));
    if (!rows)
        return list;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        TSchedule s;
        s.FId = qint32(rows->fieldByName(QStringLiteral("atid")).toLongLong());
        s.FDate = dbDate(rows->fieldByName(QStringLiteral("tnext")));
        s.FEndDate = dbDate(rows->fieldByName(QStringLiteral("tend")));
        s.FTransactionType = rows->fieldByName(QStringLiteral("typeid")).toInt();
        s.FAmountIn = Money::fromRaw(rows->fieldByName(QStringLiteral("inflow")).toLongLong());
        s.FAmountOut = Money::fromRaw(rows->fieldByName(QStringLiteral("outflow")).toLongLong());
        s.FCategory = rows->fieldByName(QStringLiteral("catid")).toInt();
        s.FNotes = rows->fieldByName(QStringLiteral("notes")).toString();
        s.FScheduleType = rows->fieldByName(QStringLiteral("stype")).toInt();
        s.FHold = rows->fieldByName(QStringLiteral("hold")).toLongLong() > 0;
        list << s;
    }
    return list;
}
