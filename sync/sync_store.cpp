/*
 * Creates and reads the sync's bookkeeping in the budget database. EnsureSyncTables sets up the
 * capture's tables and then the row, peer, frame and dangling-reference tables, using IF NOT
 * EXISTS throughout so it can run on a file that already has them. Settings are key/value rows in
 * tlw_sync_state: SyncSetting reads one value and SetSyncSetting overwrites it. Peer rows convert
 * to and from TSyncPeer through the single column list kPeerColumns, so the SELECT order that
 * peerOf reads by index and the INSERT placeholders stay in step. The Acked map is stored as CBOR
 * in the ack column.
 */
#include "sync_store.h"

#include "store/sync_capture.h"

#include <QCborMap>
#include <QCborValue>

void EnsureSyncTables(TDbConnection &db)
{
    // The capture's tables are ensured before the sync's own; every statement in this function
    // uses IF NOT EXISTS, so calling it again on an existing file leaves its tables and data as
    // they are.
    EnsureSyncCaptureTables(db);
    // Stamps: (at, an) of the row's presence, (bt, bn) of every column without
    // its own stamp in cst; vals: the values the ledger row does not show.
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS tlw_sync_row (gid BLOB PRIMARY KEY, tbl TEXT NOT NULL,"
                              " lid INTEGER, alive INTEGER NOT NULL DEFAULT 0, at INTEGER NOT NULL DEFAULT 0,"
                              " an INTEGER NOT NULL DEFAULT 0, repl BLOB, bt INTEGER NOT NULL DEFAULT 0,"
                              " bn INTEGER NOT NULL DEFAULT 0, cst BLOB, vals BLOB) WITHOUT ROWID"));
    // By local id; with alive, so that counting a table's shown rows reads the index only.
    db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS tlw_sync_row_lid ON tlw_sync_row (tbl, lid, alive)"));
    // One row per computer id; the eight columns match TSyncPeer field for field, in the order
    // kPeerColumns names them.
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS tlw_sync_peer (computer INTEGER PRIMARY KEY,"
                              " applied INTEGER NOT NULL DEFAULT 0, segment INTEGER NOT NULL DEFAULT 0,"
                              " offset INTEGER NOT NULL DEFAULT 0, ack BLOB, latest INTEGER NOT NULL DEFAULT 0,"
                              " forgotten INTEGER NOT NULL DEFAULT 0, lasttime INTEGER NOT NULL DEFAULT 0)"));
    // seq is an INTEGER PRIMARY KEY, so SQLite uses it as the rowid and frames can be read back in
    // seq order; bytes may not be NULL.
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS tlw_sync_frame (seq INTEGER PRIMARY KEY,"
                              " count INTEGER NOT NULL, segment INTEGER NOT NULL, bytes BLOB NOT NULL)"));
    // The composite key stores each (target, gid, col) triple once; inserting the same triple
    // again fails the key instead of making a duplicate.
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS tlw_sync_dangling (target BLOB NOT NULL, gid BLOB NOT NULL,"
                              " col TEXT NOT NULL, PRIMARY KEY (target, gid, col)) WITHOUT ROWID"));
    // The primary key starts with target, so this second index serves lookups by gid alone without
    // a scan.
    db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS tlw_sync_dangling_gid ON tlw_sync_dangling (gid)"));
}

bool SyncEnabled(TDbConnection &db)
{
    // Checks that the settings table exists before SyncSetting queries it, so a file that never
    // had sync tables reads as not syncing.
    if (db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name='tlw_sync_state'"))
            .toLongLong()
        == 0)
        return false;
    // A missing ledger key and a stored empty value both give an empty byte array, so only a
    // non-empty ledger id turns syncing on.
    return !SyncSetting(db, QStringLiteral("ledger")).toByteArray().isEmpty();
}

QVariant SyncSetting(TDbConnection &db, const QString &key)
{
    return db.scalar(QStringLiteral("SELECT value FROM tlw_sync_state WHERE key=?1"), {{QString(), key}});
}

void SetSyncSetting(TDbConnection &db, const QString &key, const QVariant &value)
{
    // INSERT OR REPLACE makes a second write of the same key overwrite the first wherever key
    // carries a unique constraint.
    db.execute(QStringLiteral("INSERT OR REPLACE INTO tlw_sync_state (key, value) VALUES (?1, ?2)"),
               {{QString(), key}, {QString(), value}});
}

namespace {

// Keys are cast to qint64 because QCborMap takes signed integer keys; an id above the qint64 range
// is stored as a negative number, for example 2^63 becomes -2^63, and ackOf's cast back to quint64
// restores 2^63.
QByteArray ackBytes(const QMap<quint64, qint64> &acked)
{
    QCborMap m;
    for (auto it = acked.cbegin(); it != acked.cend(); ++it)
        m.insert(qint64(it.key()), it.value());
    return m.toCborValue().toCbor();
}

// Empty or unreadable bytes, such as a NULL ack column, give a CBOR value that is not a map, so
// toMap returns an empty map and the peer has no acks.
QMap<quint64, qint64> ackOf(const QByteArray &bytes)
{
    QMap<quint64, qint64> acked;
    const QCborMap m = QCborValue::fromCbor(bytes).toMap();
    for (auto it = m.constBegin(); it != m.constEnd(); ++it)
        acked.insert(quint64(it.key().toInteger()), it.value().toInteger());
    return acked;
}

// Reads by column position, so indexes 0 to 7 must follow the order of kPeerColumns; Segment is
// narrowed to 32 bits.
TSyncPeer peerOf(const TDbQuery &q)
{
    TSyncPeer p;
    p.Computer = quint64(q.int64(0));
    p.Applied = q.int64(1);
    p.Segment = quint32(q.int64(2));
    p.Offset = q.int64(3);
    p.Acked = ackOf(q.value(4).toByteArray());
    p.Latest = q.int64(5);
    p.Forgotten = q.int64(6);
    p.LastRecordTime = q.int64(7);
    return p;
}

// Shared by the SELECTs and by StoreSyncPeer; adding a column means changing this list, peerOf's
// indexes and the placeholder count together.
const QString kPeerColumns = QStringLiteral("computer, applied, segment, offset, ack, latest, forgotten, lasttime");

} // namespace

QList<TSyncPeer> SyncPeers(TDbConnection &db)
{
    QList<TSyncPeer> peers;
    // Ordered by computer, so the list comes back in the same order on every call.
    TDbQuery q = db.query(QStringLiteral("SELECT %1 FROM tlw_sync_peer ORDER BY computer").arg(kPeerColumns));
    while (q.next())
        peers << peerOf(q);
    return peers;
}

TSyncPeer SyncPeer(TDbConnection &db, quint64 computer)
{
    TDbQuery q = db.query(QStringLiteral("SELECT %1 FROM tlw_sync_peer WHERE computer=?1").arg(kPeerColumns),
                          {{QString(), qint64(computer)}});
    if (q.next())
        return peerOf(q);
    // An unknown computer gives a default peer with only Computer set, all counters zero and Acked
    // empty; nothing is written to the table.
    TSyncPeer p;
    p.Computer = computer;
    return p;
}

void StoreSyncPeer(TDbConnection &db, const TSyncPeer &p)
{
    // Replaces the whole row with every field of p, so the caller should pass a complete peer,
    // such as one read with SyncPeer and then changed.
    db.execute(QStringLiteral("INSERT OR REPLACE INTO tlw_sync_peer (%1) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")
                   .arg(kPeerColumns),
               {{QString(), qint64(p.Computer)},
                {QString(), p.Applied},
                {QString(), qint64(p.Segment)},
                {QString(), p.Offset},
                {QString(), ackBytes(p.Acked)},
                {QString(), p.Latest},
                {QString(), p.Forgotten},
                {QString(), p.LastRecordTime}});
}
