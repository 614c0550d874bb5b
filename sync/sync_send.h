#pragma once
// Sending (docs/sync.md, "A sync run", step 2): the entries the write layer
// captured become records of this computer, numbered later by their frame.
// New rows get their global ids here, derived where two computers can make
// the same row (occurrences, statement entries), else random. Each record is
// merged into the rows at once, so the next one finds the ids it refers to.
#include "sync_record.h"

#include <QList>

class TDbConnection;
class TSyncRows;

// Takes every captured entry (and removes it) inside the caller's transaction.
QList<TSyncRecord> SyncTakeCaptured(TDbConnection &db, TSyncRows &rows);

// Maps every row of the synced tables that has no global id yet (a file that
// starts to sync, or rows written past the write layer), as rows made here at
// time; their records are not sent, a snapshot carries them. Returns how many.
qint64 SyncMapUnmapped(TDbConnection &db, qint64 time, quint64 me);

// Adds capture entries for rows written past the write layer since the last
// run: rows without a global id (sent as new) and mapped rows that are gone
// (sent as deleted). Cheap when there are none: counts are compared first.
void SyncCaptureStrays(TDbConnection &db);
