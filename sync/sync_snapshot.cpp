/*
 * Turns a ledger's synced state into a sealed snapshot file and loads one back. The writer puts
 * each synced table's rows into frames of at most 20000 rows, translating the local ids in
 * reference columns into global ids, and ends with an "end" frame holding the covered record
 * numbers. readSnapshot checks every frame, opens only the last one for the covers, and then,
 * given a callback, opens each "rows" frame with the key and hands on its rows. SyncApplySnapshot
 * merges each row through TSyncRows. SyncJoinSnapshot bulk-inserts ledger rows under new local
 * ids, resolving references through global ids seen in earlier frames, so it depends on the
 * writer's table order.
 */
#include "sync_snapshot.h"

#include "store/engine.h"
#include "store/sync_tables.h"
#include "sync_log_file.h"
#include "sync_merge.h"
#include "sync_rows.h"

#include <QCborArray>
#include <QCborMap>
#include <QHash>
#include <QSet>
#include <QFile>
#include <QFileInfo>
#include "ledger/dm_totals_cache.h"
#include "sync_ids.h"
#include <algorithm>
#include <list>
#include <memory>

namespace {

// A table of 45000 rows becomes frames of 20000, 20000 and 5000 rows.
constexpr int kRowsPerFrame = 20000;

QString quoted(const QString &name) { return TDbConnection::quoteIdentifier(name); }

// Computer numbers become signed CBOR integer keys; coversOf casts them back, so the bits
// round-trip even above the signed range.
QCborMap coversMap(const QMap<quint64, qint64> &covers)
{
    QCborMap m;
    for (auto it = covers.cbegin(); it != covers.cend(); ++it)
        m.insert(qint64(it.key()), it.value());
    return m;
}

QMap<quint64, qint64> coversOf(const QCborMap &m)
{
    QMap<quint64, qint64> covers;
    for (auto it = m.constBegin(); it != m.constEnd(); ++it)
        covers.insert(quint64(it.key().toInteger()), it.value().toInteger());
    return covers;
}

// Every lid -> gid of a table that others refer to, deleted rows included.
QHash<qint64, QByteArray> gidsOf(TDbConnection &db, const QString &table)
{
    // ORDER BY alive puts deleted rows first, and QHash::insert replaces, so when a deleted and an
    // alive shadow row share a lid, the alive row's gid is kept.
    QHash<qint64, QByteArray> map;
    TDbQuery q = db.query(QStringLiteral("SELECT lid, gid FROM tlw_sync_row WHERE tbl=?1 AND lid IS NOT NULL ORDER BY alive"),
                          {{QString(), table}});
    while (q.next())
        map.insert(q.int64(0), q.value(1).toByteArray());
    return map;
}

} // namespace

bool SyncWriteSnapshot(TDbConnection &db, const QString &path, const TSyncKey &key, const QByteArray &ledger,
                       quint64 me, const QMap<quint64, qint64> &covers, QString *error)
{
    TSyncFileHeader header;
    header.Kind = TSyncFileKind::Snapshot;
    header.Ledger = ledger;
    header.Computer = me;
    // The whole file is built in memory and written once at the end.
    QByteArray content = header.bytes();
    qint64 frameIndex = 0;
    QCborArray batch;
    QString batchTable;
    QCborArray batchColumns;
    // Seals the pending batch as one "rows" frame carrying its table and column names, and numbers
    // frames in order; an empty batch makes no frame.
    auto flush = [&] {
        if (batch.isEmpty())
            return;
        const QByteArray plain = QCborValue(QCborArray{QStringLiteral("rows"), batchTable, batchColumns, batch}).toCbor();
        content += SyncSealFrame(key, header, frameIndex++, quint32(batch.size()), plain);
        batch = QCborArray();
    };
    // Tables in the order rows refer to each other, so a joining computer finds what a row points at.
    QStringList tables;
    {
        QStringList present;
        TDbQuery q = db.query(QStringLiteral("SELECT DISTINCT tbl FROM tlw_sync_row ORDER BY tbl"));
        while (q.next())
            present << q.text(0);
        // Declared tables come first, in SyncTables order, and only if they have shadow rows;
        // tables present but undeclared follow alphabetically.
        for (const TSyncTable &t : SyncTables())
            if (present.removeAll(t.name) > 0)
                tables << t.name;
        tables << present;
    }
    // Each referenced table's lid-to-gid map is loaded once, however many tables point at it.
    QHash<QString, QHash<qint64, QByteArray>> referenced;
    for (const TSyncTable &t : SyncTables())
        for (const TSyncReference &r : t.references)
            if (!referenced.contains(r.table))
                referenced.insert(r.table, gidsOf(db, r.table));
    for (const QString &table : tables) {
        // Flushed before the table changes, so a frame never mixes tables.
        flush();
        batchTable = table;
        const TSyncTable *decl = SyncTableNamed(table);
        QStringList columns;
        // For an undeclared table, columns stays empty and only shadow rows are written.
        if (decl)
            for (const TDbColumnInfo &c : db.columns(decl->name))
                if (c.name.compare(decl->id, Qt::CaseInsensitive) != 0)
                    columns << c.name;
        QStringList selected, nulls;
        for (const QString &c : columns) {
            selected << QStringLiteral("r.") + quoted(c);
            nulls << QStringLiteral("NULL");
        }
        // These nine fields fill result slots 0 to 8, the shown flag is slot 9, and ledger values
        // start at slot 10.
        const QString shadowColumns = QStringLiteral("s.gid, s.alive, s.at, s.an, s.repl, s.bt, s.bn, s.cst, s.vals");
        batchColumns = QCborArray();
        for (const QString &c : columns)
            batchColumns << c;
        // Rows shown in the ledger in the order of their local ids, then the others.
        QStringList queries;
        // The first query takes alive shadow rows that have a ledger row, flagged 1, in local id
        // order. The second takes every other shadow row (deleted, or alive without a ledger row),
        // flagged 0, with NULL for each column, so both queries have the same shape.
        if (!columns.isEmpty()) {
            queries << QStringLiteral("SELECT %1, 1, %2 FROM %3 r JOIN tlw_sync_row s ON s.tbl=?1 AND s.lid=r.%4"
                                      " WHERE s.alive<>0 ORDER BY r.%4")
                           .arg(shadowColumns, selected.join(QLatin1Char(',')), quoted(decl->name), quoted(decl->id));
            queries << QStringLiteral("SELECT %1, 0, %2 FROM tlw_sync_row s WHERE s.tbl=?1 AND NOT (s.alive<>0"
                                      " AND EXISTS (SELECT 1 FROM %3 r WHERE r.%4=s.lid))")
                           .arg(shadowColumns, nulls.join(QLatin1Char(',')), quoted(decl->name), quoted(decl->id));
        } else {
            // Without columns there is no ledger table to join, so only the shadow fields and the
            // 0 flag are selected.
            queries << QStringLiteral("SELECT %1, 0 FROM tlw_sync_row s WHERE s.tbl=?1").arg(shadowColumns);
        }
        for (const QString &sql : queries) {
            TDbQuery q = db.query(sql, {{QString(), table}});
            while (q.next()) {
                // vals holds a CBOR map of the values the ledger row does not show; a NULL leaves
                // the map empty.
                QCborMap hidden;
                if (!q.isNull(8))
                    hidden = QCborValue::fromCbor(q.value(8).toByteArray()).toMap();
                // Slot layout: gid, alive, alive stamp (time, number), replacement (undefined when
                // NULL), base stamp (time, number), column stamps as raw bytes or null.
                // SyncSnapshotRow and the join read the same indexes.
                QCborArray row{q.value(0).toByteArray(), q.int64(1) != 0, q.int64(2), q.int64(3),
                               q.isNull(4) ? QCborValue() : QCborValue::fromCbor(q.value(4).toByteArray()), q.int64(5),
                               q.int64(6), q.isNull(7) ? QCborValue(QCborValue::Null) : QCborValue(q.value(7).toByteArray())};
                // Values in the order of the columns; what the ledger row does not show as the record had it.
                QCborMap extra;
                // Hidden values for names that are not columns of the local table go into slot 8.
                for (auto it = hidden.constBegin(); it != hidden.constEnd(); ++it)
                    if (!columns.contains(it.key().toString()))
                        extra.insert(it.key(), it.value());
                row << (extra.isEmpty() ? QCborValue(QCborValue::Null) : QCborValue(extra));
                const bool shownRow = q.int64(9) != 0;
                // A hidden value wins over the ledger row's value. For a row not shown, the hidden
                // value is written even when undefined, so the column stays absent on reading.
                for (int i = 0; i < columns.size(); ++i) {
                    const QCborValue own = hidden.value(columns[i]);
                    if (!own.isUndefined() || !shownRow) {
                        row << own;
                        continue;
                    }
                    // Slot 10+i is column i of the ledger row.
                    const QVariant v = q.value(10 + i);
                    QCborValue c = TSyncRows::toCbor(v);
                    // A positive value in a reference column becomes the target's gid, or null
                    // when no gid is known; zero and negative values pass as they are.
                    for (const TSyncReference &r : decl->references)
                        if (r.column == columns[i] && v.toLongLong() > 0) {
                            const QByteArray gid = referenced.value(r.table).value(v.toLongLong());
                            c = gid.isEmpty() ? QCborValue(QCborValue::Null) : QCborValue(gid);
                        }
                    row << c;
                }
                batch << row;
                if (batch.size() >= kRowsPerFrame)
                    flush();
            }
        }
    }
    // The last batch is flushed; the end frame continues the numbering with a row count of 0, and
    // a file without it reads as incomplete.
    flush();
    const QByteArray end = QCborValue(QCborArray{QStringLiteral("end"), coversMap(covers)}).toCbor();
    content += SyncSealFrame(key, header, frameIndex, 0, end);
    return SyncWriteWholeFile(path, content, error);
}

namespace {

} // namespace

// Rebuilds a row state from the layout the writer uses. Each column gets the base stamp from slots
// 5 and 6 unless the slot 7 map holds an array [time, number] under its name. Slot 8 values come
// first, then slots 9 onward, matched to columns by position. The size check tolerates rows
// shorter than the column list, and undefined slots are skipped, so such columns are left out of
// the state.
TSyncRowState SyncSnapshotRow(const QString &table, const QCborArray &columns, const QCborArray &a)
{
    TSyncRowState s;
    s.Table = table;
    s.Gid = a.at(0).toByteArray();
    s.Alive = a.at(1).toBool();
    s.AliveStamp = {a.at(2).toInteger(), quint64(a.at(3).toInteger())};
    s.Replacement = a.at(4);
    const TSyncStamp base{a.at(5).toInteger(), quint64(a.at(6).toInteger())};
    QCborMap stamps;
    if (a.at(7).isByteArray())
        stamps = QCborValue::fromCbor(a.at(7).toByteArray()).toMap();
    auto put = [&](const QString &column, const QCborValue &value) {
        TSyncStamp stamp = base;
        const QCborValue own = stamps.value(column);
        if (own.isArray())
            stamp = {own.toArray().at(0).toInteger(), quint64(own.toArray().at(1).toInteger())};
        s.Columns.insert(column, TSyncCell{stamp, value});
    };
    const QCborMap extra = a.at(8).toMap();
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
        put(it.key().toString(), it.value());
    for (qsizetype i = 0; i < columns.size() && 9 + i < a.size(); ++i)
        if (!a.at(9 + i).isUndefined())
            put(columns.at(i).toString(), a.at(9 + i));
    return s;
}

namespace {

// Each row of a complete snapshot, frame by frame; Complete false (and no row
// handed on) when its end is missing.
TSyncSnapshotRead readSnapshot(const QString &path, const QByteArray &ledger, const TSyncKey &key,
                               const std::function<void(const QString &table, const QCborArray &columns,
                                                        const QCborArray &rows)> &each)
{
    // Complete stays false on every early return, so callers see an unfinished or unreadable
    // snapshot as incomplete.
    TSyncSnapshotRead out;
    // First the frames are only checked; the last one, which says what is covered, is opened.
    const TSyncReadResult scan = SyncReadFile(path, ledger, nullptr);
    // A null key checks the frames without opening them; stopping as refused is reported even
    // though nothing is read.
    out.Refused = scan.Stop == TSyncReadStop::Refused;
    if (scan.Stop != TSyncReadStop::End || scan.Frames.isEmpty() || !scan.Header)
        return out;
    // The last frame starts where the one before it ends, or right after the header when there is
    // only one frame. With frames ending at 120, 5000 and 5080, the bytes read are 5000 to 5080.
    const qint64 start = scan.Frames.size() > 1 ? scan.Frames[scan.Frames.size() - 2].End : SyncFileHeaderSize;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(start))
        return out;
    // Only the last frame is opened with the key; if that fails, the snapshot is reported as
    // refused.
    const std::optional<QByteArray> last = SyncOpenFrame(key, *scan.Header, f.read(scan.Frames.last().End - start));
    if (!last) {
        out.Refused = true;
        return out;
    }
    const QCborArray end = QCborValue::fromCbor(*last).toArray();
    // A last frame that is not "end" means the writer did not finish, so the snapshot stays
    // incomplete.
    if (end.at(0).toString() != QLatin1String("end"))
        return out;
    out.Covers = coversOf(end.at(1).toMap());
    // The end frame's count is 0, so Rows counts only data rows.
    for (const TSyncFrame &frame : scan.Frames)
        out.Rows += frame.Count;
    // Without a callback the frames are not opened again; covers and the row count are enough.
    if (!each) {
        out.Complete = true;
        return out;
    }
    // The second pass opens every frame with the key and hands on only "rows" frames; the end
    // frame is ignored.
    const TSyncReadResult read = SyncReadFile(path, ledger, &key, 0, [&each](const TSyncFrame &frame) {
        const QCborArray items = QCborValue::fromCbor(frame.Plain).toArray();
        if (items.at(0).toString() == QLatin1String("rows"))
            each(items.at(1).toString(), items.at(2).toArray(), items.at(3).toArray());
    });
    // Checked whole before: a frame that fails now was changed meanwhile.
    if (read.Stop != TSyncReadStop::End) {
        // This throws instead of returning, because rows from earlier frames have already been
        // handed on.
        out.Refused = read.Stop == TSyncReadStop::Refused;
        throw TDbError(QStringLiteral("%1 changed while it was read").arg(QFileInfo(path).fileName()));
    }
    out.Complete = true;
    return out;
}

} // namespace

TSyncSnapshotRead SyncSnapshotCovers(const QString &path, const QByteArray &ledger, const TSyncKey &key)
{
    // An empty callback stops readSnapshot after reading the covers.
    return readSnapshot(path, ledger, key, {});
}

TSyncSnapshotRead SyncApplySnapshot(TSyncRows &rows, const QString &path, const QByteArray &ledger, const TSyncKey &key)
{
    return readSnapshot(path, ledger, key, [&rows](const QString &table, const QCborArray &columns, const QCborArray &list) {
        for (const QCborValue &v : list) {
            const TSyncRowState s = SyncSnapshotRow(table, columns, v.toArray());
            // A row whose gid is not SyncGidSize bytes is skipped, not merged.
            if (s.Gid.size() == SyncGidSize)
                rows.merge(s);
        }
    });
}

namespace {

// Stands for a row of a referenced table during a join; lid stays 0 when the row got no ledger
// row.
struct TTarget
{
    qint64 lid = 0;
    bool alive = false;
    QCborValue replacement;
};

// Rows inserted many to a statement: one statement's preparation and binding
// for fifty rows (and under SQLite's 999 values per statement).
class TBatchInsert
{
public:
    // m_row is one placeholder group. With 11 columns, a full statement binds 50 × 11 = 550
    // values.
    TBatchInsert(TDbConnection &db, QString head, int columns) : m_db(db), m_head(std::move(head)), m_columns(columns)
    {
        QStringList marks;
        for (int i = 0; i < columns; ++i)
            marks << QStringLiteral("?");
        m_row = QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    void add(const TDbParams &row)
    {
        m_params << row;
        // The 50th row triggers an insert; flush must still be called once more for the remainder.
        if (++m_rows == kRows)
            flush();
    }
    void flush()
    {
        if (m_rows == 0)
            return;
        // Only the 50-row statement text is cached; a shorter remainder builds its own text.
        if (m_rows == kRows && m_fullSql.isEmpty())
            m_fullSql = sql(kRows);
        m_db.execute(m_rows == kRows ? m_fullSql : sql(m_rows), m_params);
        m_params.clear();
        m_rows = 0;
    }

private:
    static constexpr int kRows = 50;
    QString sql(int rows) const
    {
        QStringList all;
        for (int i = 0; i < rows; ++i)
            all << m_row;
        return m_head + all.join(QLatin1Char(','));
    }
    TDbConnection &m_db;
    QString m_head, m_row, m_fullSql;
    int m_columns = 0;
    int m_rows = 0;
    TDbParams m_params;
};

// The indexes of a table dropped while it is filled and made again afterwards:
// one sort each instead of a random insert per row.
class TIndexesLater
{
public:
    // Indexes with NULL sql (those SQLite makes itself) are neither read nor dropped, so restore
    // can recreate every dropped index from its saved sql.
    TIndexesLater(TDbConnection &db, const QString &table) : m_db(db)
    {
        {
            TDbQuery q = db.query(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type='index' AND tbl_name=?1"
                                                 " AND sql IS NOT NULL"),
                                  {{QString(), table}});
            while (q.next())
                m_indexes << qMakePair(q.text(0), q.text(1));
        }
        for (const auto &[name, sql] : m_indexes)
            db.execute(QStringLiteral("DROP INDEX %1").arg(quoted(name)));
    }
    // Re-runs each saved CREATE statement and clears the list, so a second call does nothing.
    void restore()
    {
        for (const auto &[name, sql] : m_indexes)
            m_db.execute(sql);
        m_indexes.clear();
    }

private:
    TDbConnection &m_db;
    QList<QPair<QString, QString>> m_indexes;
};

} // namespace

TSyncSnapshotRead SyncJoinSnapshot(TDbConnection &db, const QString &path, const QByteArray &ledger, const TSyncKey &key)
{
    // Filled only for tables that others reference, and only after a row is processed, so a
    // reference resolves only to rows from earlier frames or earlier rows.
    QHash<QByteArray, TTarget> targets; // rows of tables others point into
    // Ids start at 1 per table because the tables are expected to be empty; the third row of a
    // table gets lid 3.
    QHash<QString, qint64> nextId;
    std::unique_ptr<TMonthTotalsBulkInsert> totals;
    QSet<QString> referenced;
    for (const TSyncTable &t : SyncTables())
        for (const TSyncReference &r : t.references)
            referenced.insert(r.table);
    // Per table of the snapshot: where each local column's value is in a row, and its reference.
    QString lastTable;
    QStringList columns;
    QList<int> at;           // index in the row, -1 when the snapshot lacks the column
    QList<QString> pointsTo; // the table a column refers to, or empty
    QList<bool> required;    // a row is not shown while this reference shows no row
    QSet<QString> local;
    std::unique_ptr<TBatchInsert> rowsOut;
    std::list<TIndexesLater> indexes;
    // The shadow table's indexes are dropped before any insert; the std::list keeps each later
    // TIndexesLater at a fixed address.
    indexes.emplace_back(db, QStringLiteral("tlw_sync_row"));
    // Eleven parameters per shadow row; OR REPLACE lets a repeated key overwrite instead of
    // failing.
    TBatchInsert shadowOut(db, QStringLiteral("INSERT OR REPLACE INTO tlw_sync_row (gid, tbl, lid, alive, at, an, repl, bt,"
                                              " bn, cst, vals) VALUES "),
                           11);
    const TSyncTable *decl = nullptr;
    const TSyncSnapshotRead read = readSnapshot(path, ledger, key, [&](const QString &table, const QCborArray &snapColumns,
                                                                       const QCborArray &list) {
        if (table != lastTable) {
            // Pending ledger rows of the previous table are written before its inserter is
            // replaced.
            if (rowsOut)
                rowsOut->flush();
            rowsOut.reset();
            lastTable = table;
            decl = SyncTableNamed(table);
            columns.clear();
            at.clear();
            pointsTo.clear();
            required.clear();
            if (decl)
                for (const TDbColumnInfo &c : db.columns(decl->name))
                    if (c.name.compare(decl->id, Qt::CaseInsensitive) != 0)
                        columns << c.name;
            local = QSet<QString>(columns.cbegin(), columns.cend());
            QStringList quotedColumns{quoted(decl ? decl->id : QString())}, marks{QStringLiteral("?")};
            for (const QString &c : columns) {
                quotedColumns << quoted(c);
                marks << QStringLiteral("?");
                int index = -1;
                // at holds 9 plus the snapshot column's position, the slot where its value sits,
                // or -1 when the snapshot lacks the column.
                for (qsizetype i = 0; i < snapColumns.size(); ++i)
                    if (snapColumns.at(i).toString() == c)
                        index = int(9 + i);
                at << index;
                QString target;
                bool needed = false;
                // This runs only when columns is non-empty, and that needs decl, so decl is never
                // null here.
                for (const TSyncReference &r : decl->references)
                    if (r.column == c) {
                        target = r.table;
                        needed = r.required;
                    }
                pointsTo << target;
                required << needed;
            }
            // The month tables' triggers go first (their covering index is one of those dropped).
            if (decl && decl->name == QLatin1String("transactions") && !totals)
                totals = std::make_unique<TMonthTotalsBulkInsert>(db);
            if (decl && !columns.isEmpty()) {
                // The first parameter is the new local id, then one for each column.
                rowsOut = std::make_unique<TBatchInsert>(
                    db, QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(quoted(decl->name), quotedColumns.join(QLatin1Char(','))),
                    int(columns.size()) + 1);
                indexes.emplace_back(db, decl->name);
            }
        }
        for (const QCborValue &v : list) {
            const QCborArray a = v.toArray();
            const QByteArray gid = a.at(0).toByteArray();
            if (gid.size() != SyncGidSize)
                continue;
            const bool alive = a.at(1).toBool();
            // Deleted rows, undeclared tables and tables without columns get only a shadow row.
            bool shown = alive && decl && !columns.isEmpty();
            // A reference followed through deleted rows' replacements, as TSyncRows shows it.
            const auto follow = [&](QByteArray to, bool *direct, QList<QByteArray> *chain) {
                *direct = false;
                for (int depth = 0; depth < 16; ++depth) {
                    *chain << to;
                    const auto t = targets.constFind(to);
                    if (t == targets.cend())
                        return qint64(0);
                    if (t->alive && t->lid > 0) {
                        *direct = depth == 0;
                        return t->lid;
                    }
                    if (t->alive || !t->replacement.isByteArray())
                        return qint64(0);
                    to = t->replacement.toByteArray();
                }
                return qint64(0);
            };
            // Records each gid on the chain as a target this row's column waits on; OR IGNORE
            // keeps repeats from failing.
            const auto dangle = [&](const QList<QByteArray> &chain, const QString &column) {
                for (const QByteArray &target : chain)
                    db.execute(QStringLiteral("INSERT OR IGNORE INTO tlw_sync_dangling (target, gid, col) VALUES (?1, ?2, ?3)"),
                               {{QString(), target}, {QString(), gid}, {QString(), column}});
            };
            // A row that needs a row its reference does not show waits, not shown.
            for (int i = 0; shown && i < columns.size(); ++i) {
                // Only required references can keep a row from being shown. A missing or non-bytes
                // value leaves the chain empty, so nothing is recorded as dangling.
                if (!required[i])
                    continue;
                const QCborValue value = at[i] >= 0 ? a.at(at[i]) : QCborValue();
                bool direct = false;
                QList<QByteArray> chain;
                if (!value.isByteArray() || follow(value.toByteArray(), &direct, &chain) == 0) {
                    shown = false;
                    dangle(chain, columns[i]);
                }
            }
            // What the ledger row will not show: columns this file lacks, and references
            // that do not lead to their own row; for a row not shown, everything.
            QCborMap hidden = a.at(8).toMap();
            qint64 lid = 0;
            if (shown) {
                // Ids are taken only for shown rows, so they stay dense.
                lid = ++nextId[table];
                TDbParams params{{QString(), lid}};
                for (int i = 0; i < columns.size(); ++i) {
                    const QCborValue value = at[i] >= 0 ? a.at(at[i]) : QCborValue();
                    QVariant shownValue = TSyncRows::fromCbor(value);
                    // A reference reached through a replacement, or not reached at all, is shown
                    // as the resolved lid (0 when unresolved), while its gid is kept hidden and
                    // the chain is recorded.
                    if (!pointsTo[i].isEmpty() && value.isByteArray()) {
                        bool direct = false;
                        QList<QByteArray> chain;
                        const qint64 resolved = follow(value.toByteArray(), &direct, &chain);
                        if (!direct) {
                            hidden.insert(columns[i], value);
                            dangle(chain, columns[i]);
                        }
                        shownValue = QVariant(resolved);
                    }
                    params << qMakePair(QString(), shownValue);
                }
                rowsOut->add(params);
            } else {
                for (qsizetype i = 0; i < snapColumns.size() && 9 + i < a.size(); ++i)
                    if (!a.at(9 + i).isUndefined())
                        hidden.insert(snapColumns.at(i).toString(), a.at(9 + i));
            }
            // Values of columns this file lacks are kept, as the snapshot had them.
            if (shown)
                for (qsizetype i = 0; i < snapColumns.size() && 9 + i < a.size(); ++i)
                    if (!local.contains(snapColumns.at(i).toString()) && !a.at(9 + i).isUndefined())
                        hidden.insert(snapColumns.at(i).toString(), a.at(9 + i));
            const QCborValue replacement = a.at(4);
            // A shadow row's lid is NULL when it was not shown; its replacement is stored as CBOR
            // bytes or NULL.
            shadowOut.add({{QString(), gid},
                        {QString(), table},
                        {QString(), lid > 0 ? QVariant(lid) : QVariant()},
                        {QString(), alive ? 1 : 0},
                        {QString(), a.at(2).toInteger()},
                        {QString(), a.at(3).toInteger()},
                        {QString(), replacement.isUndefined() ? QVariant() : QVariant(replacement.toCbor())},
                        {QString(), a.at(5).toInteger()},
                        {QString(), a.at(6).toInteger()},
                        {QString(), a.at(7).isByteArray() ? QVariant(a.at(7).toByteArray()) : QVariant()},
                        {QString(), hidden.isEmpty() ? QVariant() : QVariant(QCborValue(hidden).toCbor())}});
            // Recorded after the row is written, so rows in later frames can point at it.
            if (referenced.contains(table))
                targets.insert(gid, TTarget{lid, alive, replacement});
        }
    });
    // Remaining batches are written first, then the totals are finished, and indexes are rebuilt
    // last, after every insert.
    if (rowsOut)
        rowsOut->flush();
    shadowOut.flush();
    if (totals)
        totals->finish();
    for (TIndexesLater &i : indexes)
        i.restore();
    return read;
}
