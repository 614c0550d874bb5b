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
    auto flush = [&] {
        if (batch.isEmpty())
            return;
        const QByteArray plain = QCborValue(QCborArray{QStringLiteral("rows"), batchTable, batch}).toCbor();
        content += SyncSealFrame(key, header, frameIndex++, quint32(batch.size()), plain);
        batch = QCborArray();
    };
    QStringList tables;
    {
        TDbQuery q = db.query(QStringLiteral("SELECT DISTINCT tbl FROM tlw_sync_row ORDER BY tbl"));
        while (q.next())
            tables << q.text(0);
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
        while (q.next()) {
            QCborMap values;
            if (!q.isNull(8))
                values = QCborValue::fromCbor(q.value(8).toByteArray()).toMap();
            if (q.int64(9) != 0) {
                for (int i = 0; i < columns.size(); ++i) {
                    if (values.contains(columns[i]))
                        continue; // what the ledger row does not show as the record had it
                    const QVariant v = q.value(10 + i);
                    QCborValue c = TSyncRows::toCbor(v);
                    for (const TSyncReference &r : decl->references)
                        if (r.column == columns[i] && v.toLongLong() > 0) {
                            const QByteArray gid = referenced.value(r.table).value(v.toLongLong());
                            c = gid.isEmpty() ? QCborValue(QCborValue::Null) : QCborValue(gid);
                        }
                    values.insert(columns[i], c);
                }
            }
            batch << QCborArray{q.value(0).toByteArray(), q.int64(1) != 0, q.int64(2), q.int64(3),
                                q.isNull(4) ? QCborValue() : QCborValue::fromCbor(q.value(4).toByteArray()), q.int64(5),
                                q.int64(6), q.isNull(7) ? QCborValue(QCborValue::Null) : QCborValue(q.value(7).toByteArray()),
                                values};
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

TSyncSnapshotRead readSnapshot(const QString &path, const QByteArray &ledger, const TSyncKey &key, TSyncRows *rows)
{
    TSyncSnapshotRead out;
    const TSyncReadResult read = SyncReadFile(path, ledger, &key);
    out.Refused = read.Stop == TSyncReadStop::Refused;
    if (read.Stop != TSyncReadStop::End || read.Frames.isEmpty())
        return out;
    const QCborArray last = QCborValue::fromCbor(read.Frames.last().Plain).toArray();
    if (last.at(0).toString() != QLatin1String("end"))
        return out;
    out.Covers = coversOf(last.at(1).toMap());
    out.Complete = true;
    for (const TSyncFrame &f : read.Frames)
        out.Rows += f.Count;
    if (!rows)
        return out;
    for (qsizetype i = 0; i + 1 < read.Frames.size(); ++i) {
        const QCborArray frame = QCborValue::fromCbor(read.Frames[i].Plain).toArray();
        if (frame.at(0).toString() != QLatin1String("rows"))
            continue;
        const QString table = frame.at(1).toString();
        for (const QCborValue &v : frame.at(2).toArray()) {
            const QCborArray a = v.toArray();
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
            const QCborMap values = a.at(8).toMap();
            for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
                TSyncStamp stamp = base;
                const QCborValue own = stamps.value(it.key());
                if (own.isArray())
                    stamp = {own.toArray().at(0).toInteger(), quint64(own.toArray().at(1).toInteger())};
                s.Columns.insert(it.key().toString(), TSyncCell{stamp, it.value()});
            }
            if (s.Gid.size() == 16)
                rows->merge(s);
        }
    }
    return out;
}

} // namespace

TSyncSnapshotRead SyncSnapshotCovers(const QString &path, const QByteArray &ledger, const TSyncKey &key)
{
    return readSnapshot(path, ledger, key, nullptr);
}

TSyncSnapshotRead SyncApplySnapshot(TSyncRows &rows, const QString &path, const QByteArray &ledger, const TSyncKey &key)
{
    return readSnapshot(path, ledger, key, &rows);
}
