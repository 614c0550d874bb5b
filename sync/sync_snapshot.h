#pragma once
// Snapshots (docs/sync.md, "A sync run", step 4, and "Joining"): the whole
// merged state of a ledger, every row with its stamps (deleted rows too, so a
// deletion is never undone by a snapshot), and the record numbers of every
// computer it covers. Its frames are sealed like a log's; the last one holds
// the numbers, so a snapshot without it is not complete and not used.
#include "sync_crypto.h"
#include "sync_merge.h"

#include <QCborArray>

#include <QMap>
#include <optional>

class TDbConnection;
class TSyncRows;

// Writes the budget file's state as computer me's snapshot at path (replaced
// whole, by rename). False with the reason.
bool SyncWriteSnapshot(TDbConnection &db, const QString &path, const TSyncKey &key, const QByteArray &ledger,
                       quint64 me, const QMap<quint64, qint64> &covers, QString *error);

struct TSyncSnapshotRead
{
    bool Complete = false;
    bool Refused = false; // a frame failed authentication
    QMap<quint64, qint64> Covers;
    qint64 Rows = 0;
};

// What a snapshot covers, its frames checked but its rows not read.
TSyncSnapshotRead SyncSnapshotCovers(const QString &path, const QByteArray &ledger, const TSyncKey &key);
// Loads the snapshot into a budget file whose synced tables are empty (a
// computer joining), in bulk: ledger rows in the order rows refer to each
// other, the sync table in the order of its key. Same result as merging each
// row. Inside the caller's transaction.
TSyncSnapshotRead SyncJoinSnapshot(TDbConnection &db, const QString &path, const QByteArray &ledger,
                                   const TSyncKey &key);
// One row of a snapshot's frame, with the frame's columns.
TSyncRowState SyncSnapshotRow(const QString &table, const QCborArray &columns, const QCborArray &row);
// Merges every row of the snapshot into rows (inside the caller's transaction).
TSyncSnapshotRead SyncApplySnapshot(TSyncRows &rows, const QString &path, const QByteArray &ledger,
                                    const TSyncKey &key);
