/*
 * Turns the changes captured in tlw_sync_out into sync records and keeps the global-id mapping in
 * tlw_sync_row current. SyncTakeCaptured reads every pending entry in capture order and walks the
 * tables in SyncTables order. For each entry it builds Upsert, Update or Delete records, merges
 * each through TSyncRows, then deletes the entries it read. SyncMapUnmapped gives global ids to
 * rows that have none. SyncCaptureStrays adds entries for rows added or removed without capture,
 * so the next take sends them.
 */
#include "sync_send.h"

#include "store/sync_capture.h"
#include "store/sync_tables.h"
#include "sync_ids.h"
#include "sync_rows.h"

#include <QCborMap>
#include <algorithm>
#include <QHash>

namespace {

// One tlw_sync_out row: an action kind on the local ids lo..hi, with the changed column names and,
// for deletions, the row's packed last values.
struct TEntry
{
    qint64 n = 0;
    qint64 time = 0;
    QString table;
    int kind = 0;
    qint64 lo = 0, hi = 0;
    QStringList cols;
    int origin = 0;
    QVariant repl;
    QByteArray vals;
};

QString quoted(const QString &name) { return TDbConnection::quoteIdentifier(name); }

// What the possible-duplicate rule compares of notes: letters only, case folded.
QString letters(const QString &notes)
{
    QString key;
    for (const QChar c : notes)
        if (c.isLetter())
            key += c.toCaseFolded();
    return key;
}

// Integers become decimal text, so 5 and "5" give the same key bytes.
QByteArray text(const QCborValue &v)
{
    if (v.isInteger())
        return QByteArray::number(v.toInteger());
    return v.toString().toUtf8();
}

} // namespace

QList<TSyncRecord> SyncTakeCaptured(TDbConnection &db, TSyncRows &rows)
{
    QList<TEntry> entries;
    {
        TDbQuery q = db.query(QStringLiteral("SELECT n, hlc, tbl, kind, lo, hi, cols, origin, repl, vals FROM tlw_sync_out"
                                             " ORDER BY n"));
        while (q.next()) {
            TEntry e;
            e.n = q.int64(0);
            e.time = q.int64(1);
            e.table = q.text(2);
            e.kind = int(q.int64(3));
            e.lo = q.int64(4);
            // A null hi means the entry names a single row.
            e.hi = q.isNull(5) ? e.lo : q.int64(5);
            e.cols = q.text(6).split(QLatin1Char(','), Qt::SkipEmptyParts);
            e.origin = int(q.int64(7));
            e.repl = q.value(8);
            e.vals = q.value(9).toByteArray();
            entries << e;
        }
    }
    QList<TSyncRecord> records;
    // Nothing captured: the table is left alone and no records are made.
    if (entries.isEmpty())
        return records;
    // Table by table in the order rows refer to each other, each in the order of its actions.
    for (const TSyncTable &t : SyncTables()) {
        // Every entry is visited once per table, so a table's entries keep their capture order.
        for (const TEntry &e : entries) {
            if (e.table != t.name)
                continue;
            if (e.kind == sokAdded) {
                // Rows that came back (an undone deletion) keep the global ids they had.
                QHash<qint64, QByteArray> known;
                {
                    // Local ids in the range that are still mapped had a global id before and keep
                    // it.
                    TDbQuery q = db.query(QStringLiteral("SELECT lid, gid FROM tlw_sync_row WHERE tbl=?1 AND lid BETWEEN ?2 AND ?3"),
                                          {{QString(), t.name}, {QString(), e.lo}, {QString(), e.hi}});
                    while (q.next())
                        known.insert(q.int64(0), q.value(1).toByteArray());
                }
                // Counts equal keys within this entry. For example, two identical statement lines
                // get ids from n 0 and n 1, so each line has a distinct id.
                QHash<QByteArray, int> equalBefore; // statement entries without a reference
                for (const auto &[lid, values] : rows.canonicalRange(t.name, e.lo, e.hi)) {
                    TSyncRecord r;
                    r.Time = e.time;
                    r.Table = t.name;
                    r.Op = TSyncOp::Upsert;
                    r.Values = values;
                    r.Gid = known.value(lid);
                    bool derived = false;
                    if (r.Gid.isEmpty() && t.name == QLatin1String("transactions")) {
                        const QByteArray day = text(r.Values.value(QStringLiteral("tdate"))).left(10);
                        const QCborValue item = r.Values.value(QStringLiteral("atid"));
                        if (e.origin == int(TSyncOrigin::Occurrence) && item.isByteArray()) {
                            // An occurrence's id comes from its item and day, so the same
                            // occurrence entered on two computers gets the same id.
                            r.Gid = SyncDerivedGid({"occurrence", item.toByteArray(), day});
                        } else if (e.origin == int(TSyncOrigin::Statement)) {
                            const QByteArray reference = text(r.Values.value(QStringLiteral("reference"))).trimmed();
                            if (!reference.isEmpty()) {
                                // A statement line with a reference gets its id from account and
                                // reference.
                                r.Gid = SyncDerivedGid(
                                    {"reference", text(r.Values.value(QStringLiteral("account"))), reference});
                            } else {
                                const QByteArray key = day + '|' + text(r.Values.value(QStringLiteral("inflow"))) + '|'
                                    + text(r.Values.value(QStringLiteral("outflow"))) + '|'
                                    + letters(r.Values.value(QStringLiteral("notes")).toString()).toUtf8();
                                const int n = equalBefore[key]++;
                                r.Gid = SyncDerivedGid({"entry", key, QByteArray::number(n)});
                            }
                        }
                    } else if (r.Gid.isEmpty() && !t.naturalKey.isEmpty()) {
                        r.Gid = rows.naturalGid(t, lid);
                    }
                    // A derived id another row here holds already is that row's: this is another one.
                    if (!r.Gid.isEmpty() && !known.contains(lid)) {
                        const std::optional<TSyncMapped> m = rows.mapped(r.Gid);
                        if (m && m->Alive && m->LocalId != lid)
                            r.Gid.clear();
                        // derived is set when the id already exists in the mapping, for a dead row
                        // or for this same local id.
                        derived = !r.Gid.isEmpty() && m.has_value();
                    }
                    // fresh means the row is new to the ledger: it has no id yet, or it is a new
                    // local id whose derived id nobody holds.
                    const bool fresh = r.Gid.isEmpty() || (!known.contains(lid) && !derived);
                    if (r.Gid.isEmpty())
                        r.Gid = SyncNewGid();
                    rows.mergeLocal(r, lid, fresh);
                    records << r;
                }
            } else if (e.kind == sokChanged) {
                const QByteArray gid = rows.gidOf(t.name, e.lo);
                TSyncRecord r;
                r.Time = e.time;
                r.Table = t.name;
                // A row with no global id cannot be updated by id, so it is sent whole under a new
                // id.
                if (gid.isEmpty()) {
                    // A row written past the write layer and changed now: sent whole.
                    r.Op = TSyncOp::Upsert;
                    r.Values = rows.canonicalRow(t.name, e.lo);
                    r.Gid = SyncNewGid();
                } else {
                    r.Op = TSyncOp::Update;
                    r.Gid = gid;
                    r.Values = rows.canonicalRow(t.name, e.lo, e.cols);
                }
                // Gone since: its deletion follows.
                if (r.Values.isEmpty() || !db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2=?1")
                                                         .arg(quoted(t.name), quoted(t.id)),
                                                     {{QString(), e.lo}})
                                               .toLongLong())
                    continue;
                // A new id is merged together with its local id, so the row becomes mapped.
                rows.mergeLocal(r, gid.isEmpty() ? e.lo : 0);
                records << r;
            } else if (e.kind == sokDeleted) {
                const QByteArray gid = rows.gidOf(t.name, e.lo);
                // A row never mapped was never sent, so its deletion is not sent either.
                if (gid.isEmpty())
                    continue;
                // Deleted and then back within the same batch (an undo): nothing to say.
                if (db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2=?1").arg(quoted(t.name), quoted(t.id)),
                              {{QString(), e.lo}})
                        .toLongLong()
                    > 0)
                    continue;
                // Its last values stay with the deleted row, as they were when it went.
                const QList<QVariant> packed = SyncUnpack(e.vals);
                // Last values are stored only when the packed list matches the column names one
                // for one.
                if (!packed.isEmpty() && packed.size() == e.cols.size()) {
                    QMap<QString, QVariant> values;
                    for (qsizetype i = 0; i < packed.size(); ++i)
                        values.insert(e.cols[i], packed[i]);
                    rows.setGoneValues(t.name, e.lo, values);
                }
                TSyncRecord r;
                r.Time = e.time;
                r.Table = t.name;
                r.Gid = gid;
                r.Op = TSyncOp::Delete;
                // A replacement is recorded only when the entry has one; an id of 0 or without a
                // mapping is sent as null.
                if (!e.repl.isNull()) {
                    const qint64 to = e.repl.toLongLong();
                    const QByteArray replacement = to > 0 ? rows.gidOf(t.name, to) : QByteArray();
                    r.Replacement = replacement.isEmpty() ? QCborValue(QCborValue::Null) : QCborValue(replacement);
                }
                rows.mergeLocal(r);
                records << r;
            }
        }
    }
    // Only entries up to the last one read are deleted, so entries added after the query stay for
    // the next take.
    db.execute(QStringLiteral("DELETE FROM tlw_sync_out WHERE n <= ?1"), {{QString(), entries.last().n}});
    return records;
}

qint64 SyncMapUnmapped(TDbConnection &db, qint64 time, quint64 me)
{
    qint64 mapped = 0;
    int table = 0;
    for (const TSyncTable &t : SyncTables()) {
        // The counter moves before the skip, so a table's number follows its place in the list
        // even when earlier tables are missing.
        ++table;
        if (db.columns(t.name).isEmpty())
            continue;
        // A prefix of the moment and random bits, then the table and the row's id: every
        // row goes to the end of the sync table's key, and no two computers make the same.
        QByteArray prefix = SyncGidPrefix();
        prefix[prefix.size() - 1] = char(table);
        // Only rows without a mapping get one, in id order, and both time stamps are set to time
        // and me; the result is the count inserted.
        mapped += db.execute(QStringLiteral("INSERT INTO tlw_sync_row (gid, tbl, lid, alive, at, an, bt, bn)"
                                            " SELECT tlw_sync_gid(?4, r.%1), ?1, r.%1, 1, ?2, ?3, ?2, ?3 FROM %2 r"
                                            " WHERE NOT EXISTS (SELECT 1 FROM tlw_sync_row s WHERE s.tbl=?1 AND s.lid=r.%1)"
                                            " ORDER BY r.%1")
                                 .arg(quoted(t.id), quoted(t.name)),
                             {{QString(), t.name}, {QString(), time}, {QString(), qint64(me)}, {QString(), prefix}});
    }
    return mapped;
}

void SyncCaptureStrays(TDbConnection &db)
{
    for (const TSyncTable &t : SyncTables()) {
        if (db.columns(t.name).isEmpty())
            continue;
        // Equal counts of rows and live mapped rows skip the table without looking for strays.
        const qint64 rows = db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(quoted(t.name))).toLongLong();
        const qint64 shown = db.scalar(QStringLiteral("SELECT count(*) FROM tlw_sync_row WHERE tbl=?1 AND alive<>0"
                                                      " AND lid IS NOT NULL"),
                                       {{QString(), t.name}})
                                 .toLongLong();
        if (rows == shown)
            continue;
        const qint64 time = SyncNextTime(db);
        // Each unmapped row becomes its own added entry with origin 0; the mapped live rows that
        // are gone become deleted entries, all at one time.
        db.execute(QStringLiteral("INSERT INTO tlw_sync_out (hlc, tbl, kind, lo, hi, origin) SELECT ?1, ?2, %1, r.%2, r.%2, 0"
                                  " FROM %3 r WHERE NOT EXISTS (SELECT 1 FROM tlw_sync_row s WHERE s.tbl=?2 AND s.lid=r.%2)")
                       .arg(sokAdded)
                       .arg(quoted(t.id), quoted(t.name)),
                   {{QString(), time}, {QString(), t.name}});
        db.execute(QStringLiteral("INSERT INTO tlw_sync_out (hlc, tbl, kind, lo) SELECT ?1, ?2, %1, s.lid FROM tlw_sync_row s"
                                  " WHERE s.tbl=?2 AND s.alive<>0 AND s.lid IS NOT NULL"
                                  " AND NOT EXISTS (SELECT 1 FROM %3 r WHERE r.%2=s.lid)")
                       .arg(sokDeleted)
                       .arg(quoted(t.id), quoted(t.name)),
                   {{QString(), time}, {QString(), t.name}});
    }
}
