// Due occurrences of recurring transactions: proposing them and entering the
// ones the user approves.
#include "ledger/dm_schedule.h"

// Returns how many occurrences were built and offered, whether or not a callback was given. A
// nonzero atid handles that one schedule row: a negative or unknown atid gives 0. An atid of 0
// walks every row and adds up the counts.
int TdmSchedule::TryProcessSchedule(const TViewCallback &ViewCallback, qint32 atid)
{
    std::unique_ptr<TDataSet> rows = GetTable(QStringLiteral("schedule"));
    if (!rows)
        return 0;
    if (atid != 0) {
        if (atid < 0 || !rows->Locate(QStringLiteral("atid"), qlonglong(atid)))
            return 0;
        // The row was just located, so ProcessScheduleItem reads it without moving the cursor
        // again.
        return ProcessScheduleItem(*rows, atid, ViewCallback);
    }
    int count = 0;
    // Each row is current when its atid is passed, so ProcessScheduleItem never has to call Locate
    // inside this loop.
    for (rows->First(); !rows->Eof(); rows->Next())
        count += ProcessScheduleItem(*rows, qint32(rows->fieldByName(QStringLiteral("atid")).toLongLong()),
                                     ViewCallback);
    return count;
}

// Moves the cursor only when it is not already on atid, so the caller's position is kept when it
// already matches. Random rows and rows with any nonzero hold give 0. Held rows are entered one at
// a time by EnterHeldOccurrence instead.
int TdmSchedule::ProcessScheduleItem(TDataSet &rows, qint32 atid, const TViewCallback &ViewCallback)
{
    if (rows.Eof() || rows.fieldByName(QStringLiteral("atid")).toLongLong() != atid) {
        if (!rows.Locate(QStringLiteral("atid"), qlonglong(atid)))
            return 0;
    }
    const int code = rows.fieldByName(QStringLiteral("stype")).toInt();
    if (code == stRandom || rows.fieldByName(QStringLiteral("hold")).toLongLong() != 0)
        return 0;
    const QDate next = dateFromDb(rows.fieldByName(QStringLiteral("tnext")));
    const QDate end = dateFromDb(rows.fieldByName(QStringLiteral("tend")));
    // At most MaxProposedOccurrences: a long backlog is proposed over several runs.
    const QList<QDate> dates = DueOccurrenceDates(next, end, CurrentDate(), code);
    const Money inflow = Money::fromRaw(rows.fieldByName(QStringLiteral("inflow")).toLongLong());
    const Money outflow = Money::fromRaw(rows.fieldByName(QStringLiteral("outflow")).toLongLong());
    const qint32 catid = rows.fieldByName(QStringLiteral("catid")).toInt();
    const qint32 typeId = rows.fieldByName(QStringLiteral("typeid")).toInt();
    const QString notes = rows.fieldByName(QStringLiteral("notes")).toString();
    int count = 0;
    // Each due date becomes its own transaction. FAutoId and FAutoScheduleId let
    // AddScheduledTransaction advance tnext when the user approves it. Ownership passes to the
    // callback, and the count rises even when there is none.
    for (const QDate &date : dates) {
        auto t = std::make_unique<TTransaction>();
        t->FAmountIn = inflow;
        t->FAmountOut = outflow;
        t->FCategory = catid;
        t->FDate = date;
        t->FTransactionType = typeId;
        t->FNotes = notes;
        t->FAutoId = atid;
        t->FAutoScheduleId = code;
        if (ViewCallback)
            ViewCallback(std::move(t));
        if (ProcessPendingMessages)
            ProcessPendingMessages();
        ++count;
    }
    return count;
}

// The callback copies each proposal into the list. Nothing is written to the database here.
QList<TTransaction> TdmSchedule::ProposeDueOccurrences(qint32 atid)
{
    QList<TTransaction> proposed;
    TryProcessSchedule([&proposed](std::unique_ptr<TTransaction> t) { proposed << *t; }, atid);
    return proposed;
}

// Inserts the approved transaction and advances its schedule row inside one database transaction.
// When the insert gives a tid of 0 or less, that value is returned and the group is not committed.
qint32 TdmSchedule::AddScheduledTransaction(TTransaction &transaction)
{
    if (!CheckConnection())
        return 0;
    try {
        TDbTransaction tx(FDB);
        const qint32 tid = AddTransactionToDB(transaction);
        if (tid <= 0)
            return tid;
        // For example, with three due occurrences, approving the second moves tnext past it.
        // Approving the first afterwards yields an earlier following date, which fails the "<"
        // test, so tnext stays where it is.
        const QDate following = GetNextScheduleDate(transaction.FDate, transaction.FAutoScheduleId);
        // Only forward: approving a later occurrence passes over earlier ones left
        // unchecked, and the order of approvals does not matter.
        if (transaction.FAutoId > 0 && following.isValid())
            FDB.execute(QStringLiteral("UPDATE schedule SET tnext=?1 WHERE atid=?2 AND substr(tnext,1,10)<?1"),
                        {{QString(), following}, {QString(), transaction.FAutoId}});
        tx.commit();
        Dirty = true;
        return tid;
    } catch (...) {
        // The insert was rolled back with the group.
        transaction.FId = 0;
        throw;
    }
}
