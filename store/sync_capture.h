#pragma once
// What the write layer tells the sync (docs/sync.md, "Capture"): in the same
// transaction as an action, which rows of the synced tables it added, changed
// (and which columns) or deleted, with the action's clock time. The records
// themselves are made from these entries when the next sync run sends them.
// Nothing is written while the budget file does not sync.
#include "store/engine.h"

#include <QMap>

// Where rows an action adds come from, for their global ids.
enum class TSyncOrigin : int {
    Plain = 0,
    Statement = 1,  // entries of an imported statement
    Occurrence = 2, // occurrences of recurring items, approved or entered
};

// Kinds of tlw_sync_out entries.
enum TSyncOutKind : int {
    sokAdded = 1,   // ids lo..hi of tbl that exist now were added
    sokChanged = 2, // row lo changed in the columns cols (comma-separated)
    sokDeleted = 3, // row lo was deleted, its values were vals (tlw_sync_pack, of the columns cols);
                    // repl: a category's replacement (null: none chosen)
};

// Makes the tables the capture writes; does nothing when they exist.
void EnsureSyncCaptureTables(TDbConnection &db);
// True when the budget file syncs.
bool SyncCaptureOn(TDbConnection &db);
// The values tlw_sync_pack made, by column; nothing when they do not read.
QList<QVariant> SyncUnpack(const QByteArray &packed);

// The budget file's clock: the time of its next event, stored (docs/sync.md, "Clock").
qint64 SyncNextTime(TDbConnection &db);
// The clock after receiving time from another computer, stored.
void SyncReceiveTime(TDbConnection &db, qint64 time);

// One action's capture, inside the action's transaction.
class TSyncCapture
{
public:
    explicit TSyncCapture(TDbConnection &db);
    bool on() const { return m_on; }
    // An action of the history: the before-images of table are side 0 of
    // image for seq, and it added the ids lo..hi (none when lo > hi).
    // replacements: deleted rows and the row that replaces them (0: none),
    // as the action chose them.
    void action(const QString &table, const QString &image, qint64 seq, qint64 lo, qint64 hi, TSyncOrigin origin,
                const QMap<qint64, qint64> &replacements);
    // An undo or redo put the rows of side after of image in place of those of side before.
    void replaced(const QString &table, const QString &image, qint64 seq, int before, int after);

private:
    qint64 time();
    void changedAndDeleted(const QString &table, const QString &image, qint64 seq, int side,
                           const QMap<qint64, qint64> &replacements);

    TDbConnection &m_db;
    bool m_on = false;
    qint64 m_time = 0;
};
