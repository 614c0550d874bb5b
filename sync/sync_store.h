#pragma once
// The sync's own tables in the budget file (docs/sync.md): its settings (ledger
// id, computer id, record numbers, folder), the global id and clock stamps of
// every synced row (tlw_sync_row), what it knows of the other computers
// (tlw_sync_peer), frames still owed to its own log (tlw_sync_frame) and
// references waiting for their row (tlw_sync_dangling). The capture's tables
// are store/sync_capture.h's.
#include "store/engine.h"

#include <QByteArray>
#include <QMap>
#include <QVariant>

void EnsureSyncTables(TDbConnection &db);
// True when the file syncs (it has a ledger id).
bool SyncEnabled(TDbConnection &db);

QVariant SyncSetting(TDbConnection &db, const QString &key);
void SetSyncSetting(TDbConnection &db, const QString &key, const QVariant &value);

struct TSyncPeer
{
    quint64 Computer = 0;
    qint64 Applied = 0;   // highest record number applied (all before it too)
    quint32 Segment = 0;  // where reading goes on
    qint64 Offset = 0;
    QMap<quint64, qint64> Acked; // its last ack: what it has applied
    qint64 Latest = 0;    // greatest clock time among its records
    qint64 Forgotten = 0; // time of the forget record that removed it; 0: a member
    qint64 LastRecordTime = 0;
};

QList<TSyncPeer> SyncPeers(TDbConnection &db);
TSyncPeer SyncPeer(TDbConnection &db, quint64 computer);
void StoreSyncPeer(TDbConnection &db, const TSyncPeer &peer);
