#pragma once
// The merge (docs/sync.md, "The merge"): a row is a set of registers, one for
// whether it is there (with a deleted category's replacement) and one per
// column; each keeps the write with the greatest stamp. A pure function:
// merging is commutative, associative and idempotent, so records applied in
// any order, any number of times, give the same row.
#include "sync_record.h"

struct TSyncCell
{
    TSyncStamp Stamp;
    QCborValue Value;
    bool operator==(const TSyncCell &) const = default;
};

struct TSyncRowState
{
    QString Table;
    QByteArray Gid;
    TSyncStamp AliveStamp; // null: never written
    bool Alive = false;
    QCborValue Replacement; // of a deletion, as in TSyncRecord
    QMap<QString, TSyncCell> Columns;

    bool shown() const { return Alive; }
    bool operator==(const TSyncRowState &) const = default;
};

// The registers a row record writes, each with the record's stamp.
TSyncRowState SyncStateOf(const TSyncRecord &record);
// Merges from into into; true when into changed. Two writes with one stamp
// (which one computer never makes) are ordered by their encoded values, so
// the result still does not depend on the order.
bool SyncMerge(TSyncRowState &into, const TSyncRowState &from);
// The greatest stamp among the registers record would write in state (for
// "a local edit beats what it replaced").
TSyncStamp SyncGreatestOverwritten(const TSyncRowState &state, const TSyncRecord &record);
