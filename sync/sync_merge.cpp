/*
 * Turns row records into register states and merges them by the latest stamp. SyncStateOf gives
 * the registers one record writes, SyncMerge folds one state into another register by register,
 * and SyncGreatestOverwritten finds the stamp a new local record has to beat to win over what it
 * replaces.
 */
#include "sync_merge.h"

#include <QCborArray>
#include <algorithm>

namespace {

// Whether b wins over a: the later stamp; for one stamp, the greater encoding.
bool wins(const TSyncStamp &a, const QCborValue &va, const TSyncStamp &b, const QCborValue &vb)
{
    // Stamps order by Time first, then Computer; only for equal stamps are the CBOR encodings
    // compared as byte strings.
    if (a != b)
        return a < b;
    return va.toCbor() < vb.toCbor();
}

// The alive register's value for the tie-break is the pair [alive, replacement], so two deletions
// with one stamp and different replacements still order the same way everywhere.
QCborValue aliveValue(bool alive, const QCborValue &replacement)
{
    return QCborArray{alive, replacement};
}

} // namespace

TSyncRowState SyncStateOf(const TSyncRecord &r)
{
    TSyncRowState s;
    s.Table = r.Table;
    s.Gid = r.Gid;
    const TSyncStamp stamp = r.stamp();
    // Upsert and Delete write the alive register; Update leaves it unwritten, with a null stamp.
    if (r.Op != TSyncOp::Update) {
        s.AliveStamp = stamp;
        s.Alive = r.Op == TSyncOp::Upsert;
        // Only a deletion carries a replacement; an upsert leaves it undefined.
        s.Replacement = r.Op == TSyncOp::Delete ? r.Replacement : QCborValue();
    }
    // A deletion writes no columns; upserts and updates stamp every value they carry with the
    // record's stamp.
    if (r.Op != TSyncOp::Delete)
        for (auto it = r.Values.cbegin(); it != r.Values.cend(); ++it)
            s.Columns.insert(it.key(), TSyncCell{stamp, it.value()});
    return s;
}

bool SyncMerge(TSyncRowState &into, const TSyncRowState &from)
{
    bool changed = false;
    // An empty state takes the table and global id of the first non-empty one merged into it.
    if (into.Table.isEmpty() && !from.Table.isEmpty()) {
        into.Table = from.Table;
        into.Gid = from.Gid;
        changed = true;
    }
    // A null stamp in from means no alive write to offer; a null stamp in into loses to any write.
    if (from.AliveStamp != TSyncStamp{}
        && (into.AliveStamp == TSyncStamp{}
            || wins(into.AliveStamp, aliveValue(into.Alive, into.Replacement), from.AliveStamp,
                    aliveValue(from.Alive, from.Replacement)))) {
        // Assigning only on a real difference keeps merging one state twice from reporting a
        // change.
        if (into.AliveStamp != from.AliveStamp || into.Alive != from.Alive || into.Replacement != from.Replacement) {
            into.AliveStamp = from.AliveStamp;
            into.Alive = from.Alive;
            into.Replacement = from.Replacement;
            changed = true;
        }
    }
    for (auto it = from.Columns.cbegin(); it != from.Columns.cend(); ++it) {
        auto mine = into.Columns.find(it.key());
        // A column into has never seen is taken whatever its stamp.
        if (mine == into.Columns.end()) {
            into.Columns.insert(it.key(), it.value());
            changed = true;
        } else if (wins(mine->Stamp, mine->Value, it->Stamp, it->Value) && !(*mine == *it)) {
            *mine = *it;
            changed = true;
        }
    }
    return changed;
}

TSyncStamp SyncGreatestOverwritten(const TSyncRowState &state, const TSyncRecord &record)
{
    TSyncStamp greatest;
    // For example, an update of amount against a state whose alive stamp is at 500 and amount at
    // 300 gives 300; a delete or upsert of it gives 500.
    if (record.Op != TSyncOp::Update)
        greatest = std::max(greatest, state.AliveStamp);
    if (record.Op != TSyncOp::Delete)
        for (auto it = record.Values.cbegin(); it != record.Values.cend(); ++it) {
            const auto cell = state.Columns.constFind(it.key());
            if (cell != state.Columns.cend())
                greatest = std::max(greatest, cell->Stamp);
        }
    return greatest;
}
