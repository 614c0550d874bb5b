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
#include <memory>

namespace {

constexpr int kRowsPerFrame = 20000;

QString quoted(const QString &name) { return TDbConnection::quoteIdentifier(name); }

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
    QByteArray content = header.bytes();
    qint64 frameIndex = 0;
    QCborArray batch;
    QString batchTable;
    QCborArray batchColumns;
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
        for (const TSyncTable &t : SyncTables())
            if (present.removeAll(t.name) > 0)
                tables << t.name;
        tables << present;
    }
    QHash<QString, QHash<qint64, QByteArray>> referenced;
    for (const TSyncTable &t : SyncTables())
        for (const TSyncReference &r : t.references)
            if (!referenced.contains(r.table))
                referenced.insert(r.table, gidsOf(db, r.table));
    for (const QString &table : tables) {
        flush();
        batchTable = table;
        const TSyncTable *decl = SyncTableNamed(table);
        QStringList columns;
        if (decl)
            for (const TDbColumnInfo &c : db.columns(decl->name))
                if (c.name.compare(decl->id, Qt::CaseInsensitive) != 0)
                    columns << c.name;
        QStringList selected;
        for (const QString &c : columns)
            selected << QStringLiteral("r.") + quoted(c);
        const QString join = columns.isEmpty()
            ? QString()
            : QStringLiteral(" LEFT JOIN %1 r ON r.%2 = s.lid AND s.alive<>0").arg(quoted(decl->name), quoted(decl->id));
        const QString present = columns.isEmpty() ? QStringLiteral("0") : QStringLiteral("r.%1 IS NOT NULL").arg(quoted(decl->id));
        TDbQuery q = db.query(QStringLiteral("SELECT s.gid, s.alive, s.at, s.an, s.repl, s.bt, s.bn, s.cst, s.vals, %1%2"
                                             " FROM tlw_sync_row s%3 WHERE s.tbl=?1")
                                  .arg(present, selected.isEmpty() ? QString() : QLatin1Char(',') + selected.join(QLatin1Char(',')), join),
                              {{QString(), table}});
        batchColumns = QCborArray();
        for (const QString &c : columns)
            batchColumns << c;
        while (q.next()) {
            QCborMap hidden;
            if (!q.isNull(8))
                hidden = QCborValue::fromCbor(q.value(8).toByteArray()).toMap();
            QCborArray row{q.value(0).toByteArray(), q.int64(1) != 0, q.int64(2), q.int64(3),
                           q.isNull(4) ? QCborValue() : QCborValue::fromCbor(q.value(4).toByteArray()), q.int64(5),
                           q.int64(6), q.isNull(7) ? QCborValue(QCborValue::Null) : QCborValue(q.value(7).toByteArray())};
            // Values in the order of the columns; what the ledger row does not show as the record had it.
            QCborMap extra;
            for (auto it = hidden.constBegin(); it != hidden.constEnd(); ++it)
                if (!columns.contains(it.key().toString()))
                    extra.insert(it.key(), it.value());
            row << (extra.isEmpty() ? QCborValue(QCborValue::Null) : QCborValue(extra));
            const bool shownRow = q.int64(9) != 0;
            for (int i = 0; i < columns.size(); ++i) {
                const QCborValue own = hidden.value(columns[i]);
                if (!own.isUndefined() || !shownRow) {
                    row << own;
                    continue;
                }
                const QVariant v = q.value(10 + i);
                QCborValue c = TSyncRows::toCbor(v);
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
    flush();
    const QByteArray end = QCborValue(QCborArray{QStringLiteral("end"), coversMap(covers)}).toCbor();
    content += SyncSealFrame(key, header, frameIndex, 0, end);
    return SyncWriteWholeFile(path, content, error);
}

namespace {

} // namespace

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
    TSyncSnapshotRead out;
    // First the frames are only checked; the last one, which says what is covered, is opened.
    const TSyncReadResult scan = SyncReadFile(path, ledger, nullptr);
    out.Refused = scan.Stop == TSyncReadStop::Refused;
    if (scan.Stop != TSyncReadStop::End || scan.Frames.isEmpty() || !scan.Header)
        return out;
    const qint64 start = scan.Frames.size() > 1 ? scan.Frames[scan.Frames.size() - 2].End : SyncFileHeaderSize;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(start))
        return out;
    const std::optional<QByteArray> last = SyncOpenFrame(key, *scan.Header, f.read(scan.Frames.last().End - start));
    if (!last) {
        out.Refused = true;
        return out;
    }
    const QCborArray end = QCborValue::fromCbor(*last).toArray();
    if (end.at(0).toString() != QLatin1String("end"))
        return out;
    out.Covers = coversOf(end.at(1).toMap());
    for (const TSyncFrame &frame : scan.Frames)
        out.Rows += frame.Count;
    if (!each) {
        out.Complete = true;
        return out;
    }
    const TSyncReadResult read = SyncReadFile(path, ledger, &key, 0, [&each](const TSyncFrame &frame) {
        const QCborArray items = QCborValue::fromCbor(frame.Plain).toArray();
        if (items.at(0).toString() == QLatin1String("rows"))
            each(items.at(1).toString(), items.at(2).toArray(), items.at(3).toArray());
    });
    // Checked whole before: a frame that fails now was changed meanwhile.
    if (read.Stop != TSyncReadStop::End) {
        out.Refused = read.Stop == TSyncReadStop::Refused;
        throw TDbError(QStringLiteral("%1 changed while it was read").arg(QFileInfo(path).fileName()));
    }
    out.Complete = true;
    return out;
}

} // namespace

TSyncSnapshotRead SyncSnapshotCovers(const QString &path, const QByteArray &ledger, const TSyncKey &key)
{
    return readSnapshot(path, ledger, key, {});
}

TSyncSnapshotRead SyncApplySnapshot(TSyncRows &rows, const QString &path, const QByteArray &ledger, const TSyncKey &key)
{
    return readSnapshot(path, ledger, key, [&rows](const QString &table, const QCborArray &columns, const QCborArray &list) {
        for (const QCborValue &v : list) {
            const TSyncRowState s = SyncSnapshotRow(table, columns, v.toArray());
            if (s.Gid.size() == SyncGidSize)
                rows.merge(s);
        }
    });
}

namespace {

struct TTarget
{
    qint64 lid = 0;
    bool alive = false;
    QCborValue replacement;
};

struct TShadowRow
{
    QByteArray gid;
    QString table;
    qint64 lid = 0;
    TSyncRowState state;
    QCborMap hidden;
};

} // namespace

TSyncSnapshotRead SyncJoinSnapshot(TDbConnection &db, const QString &path, const QByteArray &ledger, const TSyncKey &key)
{
    QHash<QByteArray, TTarget> targets; // rows of tables others point into
    QHash<QString, qint64> nextId;
    QList<TShadowRow> shadow;
    QList<QPair<QByteArray, QPair<QByteArray, QString>>> dangling; // target, (gid, column)
    std::unique_ptr<TMonthTotalsBulkInsert> totals;
    QSet<QString> referenced;
    for (const TSyncTable &t : SyncTables())
        for (const TSyncReference &r : t.references)
            referenced.insert(r.table);
    QString lastTable;
    QStringList columns;
    QString insertSql;
    const TSyncTable *decl = nullptr;
    const TSyncSnapshotRead read = readSnapshot(path, ledger, key, [&](const QString &table, const QCborArray &snapColumns,
                                                                       const QCborArray &list) {
        if (table != lastTable) {
            lastTable = table;
            decl = SyncTableNamed(table);
            columns.clear();
            if (decl)
                for (const TDbColumnInfo &c : db.columns(decl->name))
                    if (c.name.compare(decl->id, Qt::CaseInsensitive) != 0)
                        columns << c.name;
            QStringList quotedColumns{quoted(decl ? decl->id : QString())}, marks{QStringLiteral("?")};
            for (const QString &c : columns) {
                quotedColumns << quoted(c);
                marks << QStringLiteral("?");
            }
            if (decl && !columns.isEmpty())
                insertSql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(quoted(decl->name), quotedColumns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
            if (decl && decl->name == QLatin1String("transactions") && !totals)
                totals = std::make_unique<TMonthTotalsBulkInsert>(db);
        }
        for (const QCborValue &v : list) {
            TShadowRow row;
            row.state = SyncSnapshotRow(table, snapColumns, v.toArray());
            row.gid = row.state.Gid;
            row.table = table;
            if (row.gid.size() != SyncGidSize)
                continue;
            const bool shown = row.state.Alive && decl && !columns.isEmpty();
            if (shown) {
                row.lid = ++nextId[table];
                TDbParams params{{QString(), row.lid}};
                for (const QString &c : columns) {
                    const QCborValue value = row.state.Columns.value(c).Value;
                    QVariant local = TSyncRows::fromCbor(value);
                    bool isRef = false;
                    for (const TSyncReference &r : decl->references)
                        isRef = isRef || r.column == c;
                    if (isRef && value.isByteArray()) {
                        // Followed through deleted rows' replacements, as TSyncRows shows it.
                        QByteArray at = value.toByteArray();
                        qint64 lid = 0;
                        bool direct = false;
                        for (int depth = 0; depth < 16; ++depth) {
                            dangling << qMakePair(at, qMakePair(row.gid, c));
                            const auto t = targets.constFind(at);
                            if (t == targets.cend())
                                break;
                            if (t->alive && t->lid > 0) {
                                lid = t->lid;
                                direct = depth == 0;
                                break;
                            }
                            if (t->alive || !t->replacement.isByteArray())
                                break;
                            at = t->replacement.toByteArray();
                        }
                        if (direct)
                            dangling.removeLast();
                        else
                            row.hidden.insert(c, value);
                        local = QVariant(lid);
                    }
                    params << qMakePair(QString(), local);
                }
                db.execute(insertSql, params);
            }
            for (auto it = row.state.Columns.cbegin(); it != row.state.Columns.cend(); ++it)
                if (!shown || !columns.contains(it.key()))
                    row.hidden.insert(it.key(), it->Value);
            if (referenced.contains(table))
                targets.insert(row.gid, TTarget{row.lid, row.state.Alive, row.state.Replacement});
            shadow << row;
        }
    });
    if (totals)
        totals->finish();
    // In the order of the key: each insert goes at the end of the table's tree.
    std::sort(shadow.begin(), shadow.end(), [](const TShadowRow &a, const TShadowRow &b) { return a.gid < b.gid; });
    for (const TShadowRow &row : shadow) {
        QMap<TSyncStamp, int> counts;
        for (const TSyncCell &c : row.state.Columns)
            ++counts[c.Stamp];
        TSyncStamp base;
        int most = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > most) {
                most = it.value();
                base = it.key();
            }
        QCborMap stamps;
        for (auto it = row.state.Columns.cbegin(); it != row.state.Columns.cend(); ++it)
            if (it->Stamp != base)
                stamps.insert(it.key(), QCborArray{it->Stamp.Time, qint64(it->Stamp.Computer)});
        db.execute(QStringLiteral("INSERT OR REPLACE INTO tlw_sync_row (gid, tbl, lid, alive, at, an, repl, bt, bn, cst, vals)"
                                  " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)"),
                   {{QString(), row.gid},
                    {QString(), row.table},
                    {QString(), row.lid > 0 ? QVariant(row.lid) : QVariant()},
                    {QString(), row.state.Alive ? 1 : 0},
                    {QString(), row.state.AliveStamp.Time},
                    {QString(), qint64(row.state.AliveStamp.Computer)},
                    {QString(), row.state.Replacement.isUndefined() ? QVariant() : QVariant(row.state.Replacement.toCbor())},
                    {QString(), base.Time},
                    {QString(), qint64(base.Computer)},
                    {QString(), stamps.isEmpty() ? QVariant() : QVariant(QCborValue(stamps).toCbor())},
                    {QString(), row.hidden.isEmpty() ? QVariant() : QVariant(QCborValue(row.hidden).toCbor())}});
    }
    for (const auto &[target, where] : dangling)
        db.execute(QStringLiteral("INSERT OR IGNORE INTO tlw_sync_dangling (target, gid, col) VALUES (?1, ?2, ?3)"),
                   {{QString(), target}, {QString(), where.first}, {QString(), where.second}});
    return read;
}
