/*
 * Records which rows of synced tables an action, undo or redo added, changed or deleted, as
 * entries of tlw_sync_out written inside that write's transaction and stamped with a hybrid-clock
 * time kept in tlw_sync_state. Each entry comes from comparing an undo image table's rows for one
 * seq and side with the live table. Rows in both whose columns differ are changed, image rows gone
 * from the table are deleted and carry their packed values, and new ids present now are added. A
 * TSyncCapture reads once whether capture is on, and it takes one clock time on first need that
 * all entries of its action share. SyncUnpack reads back the values a deleted entry carries.
 */
#include "sync_capture.h"

#include "base/hybrid_clock.h"
#include "sync_tables.h"

#include <QStringList>
#include <cstring>

namespace {

QString quoted(const QString &name) { return TDbConnection::quoteIdentifier(name); }

// Makes an SQL string literal by doubling single quotes, so O'Hara becomes 'O''Hara'; it hands
// column names as text to tlw_sync_changed.
QString literal(const QString &text)
{
    QString q = text;
    q.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

// The synced columns of table: all but its integer id.
QStringList valueColumns(TDbConnection &db, const TSyncTable &t)
{
    // The id is matched case-insensitively, as SQLite matches identifiers, so a column declared as
    // CATID is still left out.
    QStringList names;
    for (const TDbColumnInfo &c : db.columns(t.name))
        if (c.name.compare(t.id, Qt::CaseInsensitive) != 0)
            names << c.name;
    return names;
}

qint64 storedTime(TDbConnection &db)
{
    // The clock lives as the single row keyed 'hlc' of tlw_sync_state.
    return db.scalar(QStringLiteral("SELECT value FROM tlw_sync_state WHERE key='hlc'")).toLongLong();
}

void storeTime(TDbConnection &db, qint64 time)
{
    // INSERT OR REPLACE on the primary key keeps one 'hlc' row and overwrites the previous time.
    db.execute(QStringLiteral("INSERT OR REPLACE INTO tlw_sync_state (key, value) VALUES ('hlc', ?1)"),
               {{QString(), time}});
}

} // namespace

void EnsureSyncCaptureTables(TDbConnection &db)
{
    // SyncCaptureOn only checks that tlw_sync_out exists, so creating these tables is what turns
    // capture on; value has no declared type so it can hold any kind of value.
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS tlw_sync_state (key TEXT PRIMARY KEY, value)"));
    // n, being AUTOINCREMENT, orders entries as written and is never reused, and changedAndDeleted
    // relies on it to find the entries it just wrote. hi is set for added ranges, cols for changed
    // and deleted entries, vals for deleted ones, origin for added ones.
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS tlw_sync_out (n INTEGER PRIMARY KEY AUTOINCREMENT,"
                              " hlc INTEGER NOT NULL, tbl TEXT NOT NULL, kind INTEGER NOT NULL, lo INTEGER NOT NULL,"
                              " hi INTEGER, cols TEXT, origin INTEGER, repl INTEGER, vals BLOB)"));
}

// Reads a run of tagged values: a type byte, then 0 is null, 1 an 8-byte little-endian integer, 2
// the 8 bytes of a double, 3 a 4-byte length and that many UTF-8 bytes, 4 a 4-byte length and that
// many raw bytes. A truncated value or unknown type byte empties the whole result, as does an
// empty input.
QList<QVariant> SyncUnpack(const QByteArray &packed)
{
    QList<QVariant> values;
    const char *p = packed.constData();
    const char *end = p + packed.size();
    // Reads bytes little-endian into v and advances p; it refuses without moving when fewer
    // remain. Example: bytes 2A 01 with bytes=2 give 0x012A = 298.
    auto take = [&p, end](int bytes, quint64 *v) {
        if (end - p < bytes)
            return false;
        *v = 0;
        for (int i = 0; i < bytes; ++i)
            *v |= quint64(quint8(p[i])) << (8 * i);
        p += bytes;
        return true;
    };
    while (p < end) {
        const char type = *p++;
        quint64 v = 0;
        switch (type) {
        case 0: values << QVariant(); break;
        case 1:
            if (!take(8, &v))
                return {};
            values << QVariant(qlonglong(v));
            break;
        case 2: {
            if (!take(8, &v))
                return {};
            double d = 0;
            // The 8 bytes are the double's bit pattern; memcpy reinterprets them without breaking
            // type aliasing rules.
            memcpy(&d, &v, sizeof d);
            values << QVariant(d);
            break;
        }
        case 3:
        case 4: {
            // The length check keeps the copy inside the buffer: a declared length of 10 with 6
            // bytes left fails the read.
            if (!take(4, &v) || end - p < qint64(v))
                return {};
            const QByteArray bytes(p, qsizetype(v));
            p += v;
            values << (type == 3 ? QVariant(QString::fromUtf8(bytes)) : QVariant(bytes));
            break;
        }
        default: return {};
        }
    }
    return values;
}

bool SyncCaptureOn(TDbConnection &db)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name='tlw_sync_out'"))
               .toLongLong()
        > 0;
}

qint64 SyncNextTime(TDbConnection &db)
{
    // Derives the next time from the stored one and the wall clock, and stores it at once so the
    // following call starts from it.
    const qint64 time = HybridClock::next(storedTime(db), HybridClock::wallMs());
    storeTime(db, time);
    return time;
}

void SyncReceiveTime(TDbConnection &db, qint64 time)
{
    const qint64 last = storedTime(db);
    const qint64 moved = HybridClock::receive(last, time, HybridClock::wallMs());
    // Writes only when receiving moved the clock, sparing a write for a received time that changes
    // nothing.
    if (moved != last)
        storeTime(db, moved);
}

// m_on is read once here and not rechecked by later calls.
TSyncCapture::TSyncCapture(TDbConnection &db) : m_db(db), m_on(SyncCaptureOn(db)) {}

// m_time of 0 means no time taken yet; the first call advances the stored clock, and every later
// call on this object returns that same time.
qint64 TSyncCapture::time()
{
    // One time for the whole action: its records are one event.
    if (m_time == 0)
        m_time = SyncNextTime(m_db);
    return m_time;
}

void TSyncCapture::changedAndDeleted(const QString &table, const QString &image, qint64 seq, int side,
                                     const QMap<qint64, qint64> &replacements)
{
    // Tables outside the sync list get no entries, and an image with no rows for this seq and side
    // returns before any clock time is taken.
    const TSyncTable *t = SyncTableNamed(table);
    if (!t)
        return;
    // Most actions keep rows of one table only.
    if (!m_db.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE seq=?1 AND side=?2)").arg(image),
                     {{QString(), seq}, {QString(), side}})
             .toLongLong())
        return;
    // Each value column becomes three arguments to tlw_sync_changed: its name as text, the live
    // value r.col and the imaged value i.col. Only rows where the result is not empty get an
    // entry, with that result stored as cols.
    const QString id = quoted(t->id);
    QStringList pairs;
    for (const QString &c : valueColumns(m_db, *t))
        pairs << QStringLiteral("%1, r.%2, i.%2").arg(literal(c), quoted(c));
    const TDbParams params{{QStringLiteral(":h"), time()},
                           {QStringLiteral(":t"), t->name},
                           {QStringLiteral(":s"), seq},
                           {QStringLiteral(":side"), side}};
    // The highest n before this call's inserts; the replacement update below touches only entries
    // above it, so older entries for the same row stay as they are.
    const qint64 before = m_db.scalar(QStringLiteral("SELECT coalesce(max(n),0) FROM tlw_sync_out")).toLongLong();
    // Changed: image rows whose id still has a live row, joined on the id, one entry per id in id
    // order.
    m_db.execute(QStringLiteral("INSERT INTO tlw_sync_out (hlc, tbl, kind, lo, cols) SELECT :h, :t, %1, id, c FROM"
                                " (SELECT i.%2 AS id, tlw_sync_changed(%3) AS c FROM %4 i JOIN %5 r ON r.%2 = i.%2"
                                " WHERE i.seq = :s AND i.side = :side) WHERE c <> '' ORDER BY id")
                     .arg(sokChanged)
                     .arg(id, pairs.join(QStringLiteral(", ")), image, quoted(t->name)),
                 params);
    // A deleted row's values go with the entry: the history that keeps them may be trimmed before it is sent.
    const QStringList columns = valueColumns(m_db, *t);
    QStringList packed;
    for (const QString &c : columns)
        packed << QStringLiteral("i.") + quoted(c);
    TDbParams withColumns = params;
    withColumns << qMakePair(QStringLiteral(":cols"), QVariant(columns.join(QLatin1Char(','))));
    // Deleted: image rows with no live row of the same id, one entry per id in id order, with all
    // value columns packed in the order :cols lists them.
    m_db.execute(QStringLiteral("INSERT INTO tlw_sync_out (hlc, tbl, kind, lo, cols, vals) SELECT :h, :t, %1, i.%2, :cols,"
                                " tlw_sync_pack(%5) FROM %3 i WHERE i.seq = :s AND i.side = :side AND NOT EXISTS"
                                " (SELECT 1 FROM %4 r WHERE r.%2 = i.%2) ORDER BY i.%2")
                     .arg(sokDeleted)
                     .arg(id, image, quoted(t->name), packed.join(QStringLiteral(", "))),
                 withColumns);
    // Example: replacements {7: 3} set repl=3 on this call's deleted entry for row 7; an id that
    // got no deleted entry here updates nothing.
    for (auto it = replacements.cbegin(); it != replacements.cend(); ++it)
        m_db.execute(QStringLiteral("UPDATE tlw_sync_out SET repl = ?1 WHERE n > ?2 AND tbl = ?3 AND kind = %1 AND lo = ?4")
                         .arg(sokDeleted),
                     {{QString(), it.value()}, {QString(), before}, {QString(), t->name}, {QString(), it.key()}});
}

void TSyncCapture::action(const QString &table, const QString &image, qint64 seq, qint64 lo, qint64 hi,
                          TSyncOrigin origin, const QMap<qint64, qint64> &replacements)
{
    const TSyncTable *t = SyncTableNamed(table);
    // Nothing is recorded while capture is off or for tables that do not sync.
    if (!m_on || !t)
        return;
    // Side 0 holds the before-images, so changes and deletions are measured from the state before
    // the action.
    changedAndDeleted(table, image, seq, 0, replacements);
    if (lo > hi)
        return;
    // An added range gets an entry only when some id in it still exists, so rows added and deleted
    // in the same action leave none. Example: lo 41, hi 43 with only 42 alive gives one entry for
    // 41..43.
    const bool any = m_db.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE %2 BETWEEN ?1 AND ?2)")
                                     .arg(quoted(t->name), quoted(t->id)),
                                 {{QString(), lo}, {QString(), hi}})
                         .toLongLong()
        != 0;
    if (any)
        m_db.execute(QStringLiteral("INSERT INTO tlw_sync_out (hlc, tbl, kind, lo, hi, origin) VALUES (?1, ?2, %1, ?3, ?4, ?5)")
                         .arg(sokAdded),
                     {{QString(), time()}, {QString(), t->name}, {QString(), lo}, {QString(), hi},
                      {QString(), int(origin)}});
}

void TSyncCapture::replaced(const QString &table, const QString &image, qint64 seq, int before, int after)
{
    const TSyncTable *t = SyncTableNamed(table);
    if (!m_on || !t)
        return;
    // Side before is compared with the live rows, which now hold side after; this gives the
    // columns that changed and the rows that went away.
    changedAndDeleted(table, image, seq, before, {});
    // Rows that come back (an undone deletion) or again (a redone addition) keep
    // their global ids: they are added one by one, each its own range.
    const QString id = quoted(t->id);
    // Ids in side after but not in side before that are live now each get their own one-id entry,
    // with origin 0.
    m_db.execute(QStringLiteral("INSERT INTO tlw_sync_out (hlc, tbl, kind, lo, hi, origin)"
                                " SELECT :h, :t, %1, a.%2, a.%2, 0 FROM %3 a WHERE a.seq = :s AND a.side = :after"
                                " AND NOT EXISTS (SELECT 1 FROM %3 b WHERE b.seq = :s AND b.side = :before AND b.%2 = a.%2)"
                                " AND EXISTS (SELECT 1 FROM %4 r WHERE r.%2 = a.%2) ORDER BY a.%2")
                     .arg(sokAdded)
                     .arg(id, image, quoted(t->name)),
                 {{QStringLiteral(":h"), time()},
                  {QStringLiteral(":t"), t->name},
                  {QStringLiteral(":s"), seq},
                  {QStringLiteral(":after"), after},
                  {QStringLiteral(":before"), before}});
}
