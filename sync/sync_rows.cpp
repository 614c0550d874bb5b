/*
 * Applies merged sync states to the ledger's tables and keeps, in tlw_sync_row, each row's shadow:
 * its table, local id, alive register, base stamp, the column stamps that differ from the base,
 * and the values the ledger does not show. merge and mergeLocal build a row's state from its
 * shadow and the ledger row, merge a record into it, then write updates, inserts or deletes the
 * ledger row to match and rewrites the shadow. References travel as global ids and are resolved to
 * local ids, following deleted rows' replacements; one that does not resolve is noted in
 * tlw_sync_dangling, and the row waiting on it is written again through m_queue and showAgain when
 * its target changes. repair makes the records that restore a used deleted row and join rows of
 * one name or natural key.
 */
#include "sync_rows.h"

#include "ledger/dm_totals_cache.h"
#include "store/sync_capture.h"
#include "store/sync_tables.h"
#include "sync_ids.h"

#include <QCborArray>
#include <QCborMap>
#include <QStringList>
#include <algorithm>

namespace {

QString quoted(const QString &name) { return TDbConnection::quoteIdentifier(name); }

// A CBOR map from column to [time, computer], with the computer cast to signed; an empty map gives
// empty bytes, which writeShadow stores as NULL.
QByteArray stampsBytes(const QMap<QString, TSyncStamp> &stamps)
{
    if (stamps.isEmpty())
        return {};
    QCborMap m;
    for (auto it = stamps.cbegin(); it != stamps.cend(); ++it)
        m.insert(it.key(), QCborArray{it->Time, qint64(it->Computer)});
    return m.toCborValue().toCbor();
}

// Empty bytes give an empty map; entries are not checked, and a missing element reads as 0.
QMap<QString, TSyncStamp> stampsOf(const QByteArray &bytes)
{
    QMap<QString, TSyncStamp> stamps;
    if (bytes.isEmpty())
        return stamps;
    const QCborMap m = QCborValue::fromCbor(bytes).toMap();
    for (auto it = m.constBegin(); it != m.constEnd(); ++it) {
        const QCborArray a = it.value().toArray();
        stamps.insert(it.key().toString(), TSyncStamp{a.at(0).toInteger(), quint64(a.at(1).toInteger())});
    }
    return stamps;
}

// The same for hidden values: empty gives empty bytes, otherwise a CBOR map from column to value.
QByteArray valuesBytes(const QMap<QString, QCborValue> &values)
{
    if (values.isEmpty())
        return {};
    QCborMap m;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        m.insert(it.key(), it.value());
    return m.toCborValue().toCbor();
}

QMap<QString, QCborValue> valuesOf(const QByteArray &bytes)
{
    QMap<QString, QCborValue> values;
    if (bytes.isEmpty())
        return values;
    const QCborMap m = QCborValue::fromCbor(bytes).toMap();
    for (auto it = m.constBegin(); it != m.constEnd(); ++it)
        values.insert(it.key().toString(), it.value());
    return values;
}

// Replacement as stored: NULL for undefined (none chosen), else its CBOR.
QVariant replacementValue(const QCborValue &r)
{
    // NULL stands for undefined only; a replacement of null ("no category") is stored as its CBOR
    // encoding, so the two stay apart when read back through replacementOf.
    return r.isUndefined() ? QVariant() : QVariant(r.toCbor());
}

QCborValue replacementOf(const QVariant &v)
{
    return v.isNull() ? QCborValue() : QCborValue::fromCbor(v.toByteArray());
}

// Compared through toCbor, so an Int, a LongLong and a Bool of one value are equal, while an
// integer 1 and a double 1.0 are not.
bool sameValue(const QVariant &a, const QVariant &b)
{
    return TSyncRows::toCbor(a) == TSyncRows::toCbor(b);
}

} // namespace

// Every integer type and Bool become CBOR integers (true as 1), Double a double, byte arrays byte
// strings, and any other type its text; null or invalid values become CBOR null.
QCborValue TSyncRows::toCbor(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return QCborValue(QCborValue::Null);
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool: return QCborValue(v.toLongLong());
    case QMetaType::Double: return QCborValue(v.toDouble());
    case QMetaType::QByteArray: return QCborValue(v.toByteArray());
    default: return QCborValue(v.toString());
    }
}

// CBOR null, undefined, booleans and every other type come back as a null QVariant.
QVariant TSyncRows::fromCbor(const QCborValue &v)
{
    if (v.isInteger())
        return QVariant(qlonglong(v.toInteger()));
    if (v.isDouble())
        return QVariant(v.toDouble());
    if (v.isString())
        return QVariant(v.toString());
    if (v.isByteArray())
        return QVariant(v.toByteArray());
    return QVariant();
}

TSyncRows::TSyncRows(TDbConnection &db, quint64 me) : m_db(db), m_me(me) {}

TSyncRows::~TSyncRows() = default;

// Starts a batch: while m_months is set, each transaction touched for the first time has its month
// totals taken off by touchTransaction and its id kept in the temporary table tlw_sync_touched,
// emptied here.
void TSyncRows::beginMonthTotals()
{
    m_months = std::make_unique<TMonthTotalsUndo>();
    m_months->begin(m_db);
    m_db.execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS tlw_sync_touched (tid INTEGER PRIMARY KEY)"));
    m_db.execute(QStringLiteral("DELETE FROM tlw_sync_touched"));
    m_touched.clear();
}

// A call without beginMonthTotals does nothing.
void TSyncRows::endMonthTotals()
{
    if (!m_months)
        return;
    // The new values of every row changed, in one set.
    m_months->rows(m_db, QStringLiteral("transactions"), QStringLiteral("t.tid IN (SELECT tid FROM tlw_sync_touched)"), {},
                   +1);
    // A touched transaction deleted since has no row in transactions, so only its earlier -1 call
    // counts for it.
    m_months->end(m_db);
    // Dropping the table and resetting m_months makes later touchTransaction calls do nothing
    // until the next beginMonthTotals.
    m_db.execute(QStringLiteral("DROP TABLE tlw_sync_touched"));
    m_months.reset();
    m_touched.clear();
}

// Called before a transaction row changes. Only the first touch of an id in a batch takes its old
// values off, so they are counted out once; exists is false for a row just inserted, which has no
// old values.
void TSyncRows::touchTransaction(qint64 lid, bool exists)
{
    if (!m_months || lid <= 0 || m_touched.contains(lid))
        return;
    if (exists)
        m_months->rows(m_db, QStringLiteral("transactions"), QStringLiteral("t.tid=?1"), {{QString(), lid}}, -1);
    m_touched.insert(lid);
    m_db.execute(QStringLiteral("INSERT OR IGNORE INTO tlw_sync_touched (tid) VALUES (?1)"), {{QString(), lid}});
}

// Cached per table name until showTableAgain drops it. A table not in SyncTables has no decl and
// stays not existing; a declared table missing from the database has exists false. columns leaves
// out the id column, compared without case; refs maps each reference column to its table, and
// referencedBy lists every declared table and column that points at this one.
const TSyncRows::TTableInfo &TSyncRows::info(const QString &table)
{
    auto it = m_tables.find(table);
    if (it != m_tables.end())
        return *it;
    TTableInfo t;
    t.decl = SyncTableNamed(table);
    if (t.decl) {
        const QList<TDbColumnInfo> columns = m_db.columns(t.decl->name);
        t.exists = !columns.isEmpty();
        for (const TDbColumnInfo &c : columns)
            if (c.name.compare(t.decl->id, Qt::CaseInsensitive) != 0)
                t.columns << c.name;
        QStringList cols;
        for (const QString &c : t.columns)
            cols << quoted(c);
        t.selectSql = QStringLiteral("SELECT %1 FROM %2 WHERE %3=?1")
                          .arg(cols.join(QLatin1Char(',')), quoted(t.decl->name), quoted(t.decl->id));
        for (const TSyncReference &r : t.decl->references)
            t.refs.insert(r.column, r.table);
        for (const TSyncTable &other : SyncTables())
            for (const TSyncReference &r : other.references)
                if (r.table == t.decl->name)
                    t.referencedBy << qMakePair(other.name, r.column);
    }
    return *m_tables.insert(table, t);
}

// found stays false without a shadow; a NULL lid reads as 0 and empty blobs as empty maps.
TSyncRows::TShadow TSyncRows::readShadow(const QByteArray &gid)
{
    TShadow s;
    TDbQuery q = m_db.query(QStringLiteral("SELECT tbl, lid, alive, at, an, repl, bt, bn, cst, vals FROM tlw_sync_row"
                                           " WHERE gid=?1"),
                            {{QString(), gid}});
    if (!q.next())
        return s;
    s.found = true;
    s.table = q.text(0);
    s.lid = q.isNull(1) ? 0 : q.int64(1);
    s.alive = q.int64(2) != 0;
    s.aliveStamp = {q.int64(3), quint64(q.int64(4))};
    s.replacement = replacementOf(q.value(5));
    s.base = {q.int64(6), quint64(q.int64(7))};
    s.stamps = stampsOf(q.value(8).toByteArray());
    s.values = valuesOf(q.value(9).toByteArray());
    return s;
}

// The answer is cached also when there is no shadow, until writeShadow removes that global id;
// past 100000 entries the whole cache is emptied.
std::optional<TSyncMapped> TSyncRows::mapped(const QByteArray &gid)
{
    // References point at few rows (categories, recurring items) many times.
    const auto cached = m_mapped.constFind(gid);
    if (cached != m_mapped.cend())
        return *cached;
    std::optional<TSyncMapped> m;
    TDbQuery q = m_db.query(QStringLiteral("SELECT tbl, lid, alive, repl FROM tlw_sync_row WHERE gid=?1"),
                            {{QString(), gid}});
    if (q.next())
        m = TSyncMapped{q.text(0), q.isNull(1) ? 0 : q.int64(1), q.int64(2) != 0, replacementOf(q.value(3))};
    if (m_mapped.size() > 100000)
        m_mapped.clear();
    m_mapped.insert(gid, m);
    return m;
}

QByteArray TSyncRows::gidOf(const QString &table, qint64 lid)
{
    const QPair<QString, qint64> key(table, lid);
    const auto cached = m_gids.constFind(key);
    if (cached != m_gids.cend())
        return *cached;
    // Ordering by alive first prefers a living shadow when several global ids name one table and
    // local id; an empty answer is not cached, and write empties the cache whenever a row's local
    // id changes.
    const QByteArray gid = m_db
        .scalar(QStringLiteral("SELECT gid FROM tlw_sync_row WHERE tbl=?1 AND lid=?2 ORDER BY alive DESC LIMIT 1"),
                {{QString(), table}, {QString(), lid}})
        .toByteArray();
    if (!gid.isEmpty())
        m_gids.insert(key, gid);
    return gid;
}

// found is true only for a row in the ledger table. With orHistory a missing row falls back to
// values given by setGoneValues, then to the history table, and found stays false for both.
QMap<QString, QVariant> TSyncRows::ledgerRow(const TTableInfo &t, qint64 lid, bool *found, bool orHistory)
{
    QMap<QString, QVariant> row;
    *found = false;
    if (!t.exists || lid <= 0)
        return row;
    {
        TDbQuery q = m_db.query(t.selectSql, {{QString(), lid}});
        if (q.next()) {
            *found = true;
            for (int i = 0; i < t.columns.size(); ++i)
                row.insert(t.columns[i], q.value(i));
            return row;
        }
    }
    if (!orHistory)
        return row;
    const auto gone = m_gone.constFind(qMakePair(t.decl->name, lid));
    if (gone != m_gone.cend())
        return *gone;
    // A row this computer deleted before the deletion was sent: its values as
    // the history kept them, so that a deleted row's state stays whole.
    const QString image = QStringLiteral("tlw_undo_") + t.decl->name;
    // Without a history table for this table no values are found.
    if (m_db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?1"),
                    {{QString(), image}})
            .toLongLong()
        == 0)
        return row;
    const QList<TDbColumnInfo> present = m_db.columns(image);
    // Only columns both the table's declaration and the history table have are read; none gives an
    // empty row.
    QStringList have;
    for (const QString &c : t.columns)
        for (const TDbColumnInfo &p : present)
            if (p.name.compare(c, Qt::CaseInsensitive) == 0)
                have << c;
    QStringList quotedHave;
    for (const QString &c : have)
        quotedHave << quoted(c);
    if (have.isEmpty())
        return row;
    TDbQuery q = m_db.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3=?1 AND side=0 ORDER BY seq DESC LIMIT 1")
                                .arg(quotedHave.join(QLatin1Char(',')), image, quoted(t.decl->id)),
                            {{QString(), lid}});
    if (q.next())
        for (int i = 0; i < have.size(); ++i)
            row.insert(have[i], q.value(i));
    return row;
}

// The sync form of a ledger row: a reference with a positive local id becomes its target's global
// id, or null when the target has none; 0 or negative references and all other values go through
// toCbor. An empty only means every column.
QMap<QString, QCborValue> TSyncRows::canonicalRow(const QString &table, qint64 lid, const QStringList &only)
{
    QMap<QString, QCborValue> values;
    const TTableInfo &t = info(table);
    bool found = false;
    const QMap<QString, QVariant> row = ledgerRow(t, lid, &found, true);
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        if (!only.isEmpty() && !only.contains(it.key()))
            continue;
        const QString target = t.refs.value(it.key());
        if (!target.isEmpty() && it->toLongLong() > 0) {
            const QByteArray gid = gidOf(target, it->toLongLong());
            values.insert(it.key(), gid.isEmpty() ? QCborValue(QCborValue::Null) : QCborValue(gid));
        } else {
            values.insert(it.key(), toCbor(*it));
        }
    }
    return values;
}

// The same form for every row with an id from lo to hi inclusive, in id order, from one query
// whose first column is the id.
QList<QPair<qint64, QMap<QString, QCborValue>>> TSyncRows::canonicalRange(const QString &table, qint64 lo, qint64 hi)
{
    QList<QPair<qint64, QMap<QString, QCborValue>>> rows;
    const TTableInfo &t = info(table);
    if (!t.exists)
        return rows;
    QStringList cols{quoted(t.decl->id)};
    for (const QString &c : t.columns)
        cols << quoted(c);
    TDbQuery q = m_db.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 BETWEEN ?1 AND ?2 ORDER BY %3")
                                .arg(cols.join(QLatin1Char(',')), quoted(t.decl->name), quoted(t.decl->id)),
                            {{QString(), lo}, {QString(), hi}});
    // targets runs parallel to t.columns: the referenced table, or empty text for a plain column.
    QList<QString> targets;
    for (const QString &c : t.columns)
        targets << t.refs.value(c);
    while (q.next()) {
        QMap<QString, QCborValue> values;
        for (int i = 0; i < t.columns.size(); ++i) {
            const QVariant v = q.value(1 + i);
            if (!targets[i].isEmpty() && v.toLongLong() > 0) {
                const QByteArray gid = gidOf(targets[i], v.toLongLong());
                values.insert(t.columns[i], gid.isEmpty() ? QCborValue(QCborValue::Null) : QCborValue(gid));
            } else {
                values.insert(t.columns[i], toCbor(v));
            }
        }
        rows << qMakePair(q.int64(0), values);
    }
    return rows;
}

TSyncRowState TSyncRows::load(const QByteArray &gid) { return loadFrom(gid, readShadow(gid)); }

// Without a shadow the state is empty, with no table. Hidden values come first; only the columns
// missing from them are read from the ledger row or its history, and only for a row with a local
// id in an existing table. Each column takes its own stamp or the base: with base {100, A} and
// stamps {amount: {120, B}}, amount is stamped {120, B} and every other column {100, A}.
TSyncRowState TSyncRows::loadFrom(const QByteArray &gid, const TShadow &s)
{
    TSyncRowState state;
    if (!s.found)
        return state;
    state.Table = s.table;
    state.Gid = gid;
    state.AliveStamp = s.aliveStamp;
    state.Alive = s.alive;
    state.Replacement = s.replacement;
    QMap<QString, QCborValue> values = s.values;
    const TTableInfo &t = info(s.table);
    if (s.lid > 0 && t.exists) {
        QStringList missing;
        for (const QString &c : t.columns)
            if (!values.contains(c))
                missing << c;
        if (!missing.isEmpty()) {
            const QMap<QString, QCborValue> shown = canonicalRow(s.table, s.lid, missing);
            for (auto it = shown.cbegin(); it != shown.cend(); ++it)
                values.insert(it.key(), it.value());
        }
    }
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        state.Columns.insert(it.key(), TSyncCell{s.stamps.value(it.key(), s.base), it.value()});
    return state;
}

// chain receives every global id looked at, the first included, and direct is true only when gid
// itself names a shown row. An unknown id, a deleted row whose replacement is undefined or null, a
// living row with no ledger row, or 16 steps give 0. For example, A deleted with replacement B,
// and B shown at local id 7, gives 7 with direct false and chain [A, B].
qint64 TSyncRows::resolve(const QByteArray &gid, bool *direct, QList<QByteArray> *chain)
{
    *direct = false;
    QByteArray at = gid;
    for (int depth = 0; depth < 16; ++depth) {
        chain->append(at);
        const std::optional<TSyncMapped> m = mapped(at);
        if (!m)
            return 0; // not here yet
        if (m->Alive && m->LocalId > 0 && info(m->Table).exists) {
            *direct = depth == 0;
            return m->LocalId;
        }
        // A deleted row: its replacement, followed; none chosen or "no category": 0.
        if (m->Alive || !m->Replacement.isByteArray())
            return 0;
        at = m->Replacement.toByteArray();
    }
    return 0;
}

// given is the merged state, before the shadow as it was read before the merge, lid the local id
// to use. The row is shown or hidden, the ledger values are worked out, the ledger row is updated,
// inserted or deleted, the shadow and dangling references are rewritten, and rows referring to
// this one are queued when its visibility, local id, alive register or replacement changed.
void TSyncRows::write(const TSyncRowState &given, const TShadow &before, qint64 lid)
{
    const TTableInfo &t = info(given.Table);
    bool shown = given.Alive && t.exists;
    QList<QPair<QByteArray, QString>> dangling;
    // A row that means nothing without the row it needs (a budget without its
    // category) is not shown while that shows none; shown again when it does.
    bool waits = false;
    // Only shown rows check required references; one that is not a global id, or does not resolve,
    // hides the row and marks every id on its chain as dangling for that column.
    if (shown)
        for (const TSyncReference &r : t.decl->references) {
            if (!r.required)
                continue;
            const QCborValue v = given.Columns.value(r.column).Value;
            bool direct = false;
            QList<QByteArray> chain;
            if (!v.isByteArray() || resolve(v.toByteArray(), &direct, &chain) == 0) {
                shown = false;
                waits = true;
                for (const QByteArray &target : chain)
                    dangling << qMakePair(target, r.column);
            }
        }
    // A shown row has a value in every column: one no record wrote (an older
    // version's) is empty, with the lowest stamp, so that no real write loses to it.
    const TSyncRowState *use = &given;
    TSyncRowState completed;
    if (shown) {
        for (const QString &c : t.columns) {
            if (given.Columns.contains(c))
                continue;
            // completed is copied from given only at the first missing column, so a complete state
            // is used without a copy.
            if (use == &given) {
                completed = given;
                use = &completed;
            }
            completed.Columns.insert(c, TSyncCell{TSyncStamp{}, QCborValue(QCborValue::Null)});
        }
    }
    const TSyncRowState &state = *use;
    QMap<QString, QCborValue> hidden;
    QMap<QString, QVariant> desired;
    for (auto it = state.Columns.cbegin(); it != state.Columns.cend(); ++it) {
        // Every column of a hidden row, and columns the ledger table lacks, live only in the
        // shadow's hidden values.
        if (!shown || !t.columns.contains(it.key())) {
            hidden.insert(it.key(), it->Value);
            continue;
        }
        // A reference reached through a replacement, or not resolved (written as 0), also keeps
        // its global id among the hidden values, which loadFrom prefers to the ledger's column, so
        // the id as written survives later writes.
        if (t.refs.contains(it.key()) && it->Value.isByteArray()) {
            bool direct = false;
            QList<QByteArray> chain;
            desired.insert(it.key(), qlonglong(resolve(it->Value.toByteArray(), &direct, &chain)));
            if (!direct) {
                // Shown again when any row on the way to what it shows changes.
                hidden.insert(it.key(), it->Value);
                for (const QByteArray &target : chain)
                    dangling << qMakePair(target, it.key());
            }
        } else {
            desired.insert(it.key(), fromCbor(it->Value));
        }
    }
    bool had = false;
    // current holds only the row as the ledger has it, without history.
    const QMap<QString, QVariant> current = ledgerRow(t, lid, &had, false);
    qint64 newLid = lid;
    if (shown && had) {
        QStringList sets;
        TDbParams params;
        for (auto it = desired.cbegin(); it != desired.cend(); ++it) {
            if (sameValue(current.value(it.key()), *it))
                continue;
            // Only changed columns are set: for desired amount 5 and memo x against a current
            // amount of 5, the statement is memo=:v0 alone.
            params << qMakePair(QStringLiteral(":v%1").arg(sets.size()), *it);
            sets << QStringLiteral("%1=:v%2").arg(quoted(it.key())).arg(sets.size());
        }
        // A transaction is touched before its update so the month totals are counted out with its
        // old values.
        if (!sets.isEmpty()) {
            if (t.decl->name == QLatin1String("transactions"))
                touchTransaction(lid, true);
            params << qMakePair(QStringLiteral(":id"), QVariant(lid));
            m_db.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3=:id")
                             .arg(quoted(t.decl->name), sets.join(QLatin1Char(',')), quoted(t.decl->id)),
                         params);
            m_changedTables.insert(t.decl->name);
        }
    } else if (shown) {
        QStringList cols, marks;
        TDbParams params;
        // A row that comes back takes its old local id: the history and other rows know it by it.
        if (lid > 0) {
            cols << quoted(t.decl->id);
            marks << QStringLiteral(":id");
            params << qMakePair(QStringLiteral(":id"), QVariant(lid));
        }
        for (auto it = desired.cbegin(); it != desired.cend(); ++it) {
            // Parameter names follow marks.size(), so they continue after :id when it was added.
            params << qMakePair(QStringLiteral(":v%1").arg(marks.size()), *it);
            marks << QStringLiteral(":v%1").arg(marks.size());
            cols << quoted(it.key());
        }
        m_db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(quoted(t.decl->name), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                     params);
        // With no id given, the id the database chose becomes the row's local id.
        newLid = m_db.lastInsertId();
        if (t.decl->name == QLatin1String("transactions"))
            touchTransaction(newLid, false);
        m_changedTables.insert(t.decl->name);
    } else if (had) {
        if (t.decl->name == QLatin1String("transactions"))
            touchTransaction(lid, true);
        m_db.execute(QStringLiteral("DELETE FROM %1 WHERE %2=?1").arg(quoted(t.decl->name), quoted(t.decl->id)),
                     {{QString(), lid}});
        m_changedTables.insert(t.decl->name);
    }
    // Alive but not shown: no ledger row, or the next look for rows gone past
    // the write layer would take it for one deleted here.
    if (waits)
        newLid = 0;

    // Cached pairs of table and local id may no longer hold once a row's local id changed.
    if (newLid != lid)
        m_gids.clear();
    // The old base is the fallback for a state with no columns; a row new to the shadow gets the
    // null stamp.
    writeShadow(state.Gid, state.Table, newLid, state, hidden, before.found ? before.base : TSyncStamp{});
    // The row's old dangling entries go before its new ones are written; a row with no shadow has
    // none.
    if (before.found)
        m_db.execute(QStringLiteral("DELETE FROM tlw_sync_dangling WHERE gid=?1"), {{QString(), state.Gid}});
    for (const auto &[target, column] : dangling)
        m_db.execute(QStringLiteral("INSERT OR IGNORE INTO tlw_sync_dangling (target, gid, col) VALUES (?1, ?2, ?3)"),
                     {{QString(), target}, {QString(), state.Gid}, {QString(), column}});

    // Rows that point at this one are shown again when it came, went, moved or
    // was deleted with another replacement.
    const bool wasShown = had;
    const bool isShown = shown;
    // Nothing else is needed when no table refers to this one, or when its visibility, local id,
    // replacement and alive register are all unchanged.
    if (t.referencedBy.isEmpty()
        || (wasShown == isShown && lid == newLid && before.replacement == state.Replacement
            && before.alive == state.Alive))
        return;
    {
        // Rows waiting on this global id are queued to be written again.
        TDbQuery q = m_db.query(QStringLiteral("SELECT gid FROM tlw_sync_dangling WHERE target=?1"),
                                {{QString(), state.Gid}});
        while (q.next())
            m_queue << q.value(0).toByteArray();
    }
    // When a row that was in the ledger disappears or gets another local id, the rows that point
    // at its old id are queued by their global ids.
    if (wasShown && lid > 0 && (!isShown || newLid != lid)) {
        for (const auto &[table, column] : t.referencedBy) {
            const TTableInfo &other = info(table);
            if (!other.exists)
                continue;
            TDbQuery q = m_db.query(QStringLiteral("SELECT s.gid FROM %1 r JOIN tlw_sync_row s ON s.tbl=?2 AND s.lid=r.%2"
                                                   " WHERE r.%3=?1")
                                        .arg(quoted(table), quoted(other.decl->id), quoted(column)),
                                    {{QString(), lid}, {QString(), table}});
            while (q.next())
                m_queue << q.value(0).toByteArray();
        }
    }
}

// Rewrites the whole shadow and drops the mapped cache entry for gid. The base is the stamp most
// columns share, the smallest stamp on a tie since only a greater count replaces it, and
// fallbackBase when there are no columns; only other stamps are stored per column. For a and b at
// {100, A} and c at {120, B}, the base is {100, A} and stamps holds c alone. A local id of 0 or
// less is stored as NULL.
void TSyncRows::writeShadow(const QByteArray &gid, const QString &table, qint64 lid, const TSyncRowState &state,
                            const QMap<QString, QCborValue> &hidden, const TSyncStamp &fallbackBase)
{
    m_mapped.remove(gid);
    // Stamps: the most common one is the row's base, the others are kept per column.
    QMap<TSyncStamp, int> counts;
    for (const TSyncCell &c : state.Columns)
        ++counts[c.Stamp];
    TSyncStamp base = fallbackBase;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            base = it.key();
        }
    QMap<QString, TSyncStamp> stamps;
    for (auto it = state.Columns.cbegin(); it != state.Columns.cend(); ++it)
        if (it->Stamp != base)
            stamps.insert(it.key(), it->Stamp);
    m_db.execute(QStringLiteral("INSERT OR REPLACE INTO tlw_sync_row (gid, tbl, lid, alive, at, an, repl, bt, bn, cst,"
                                " vals) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)"),
                 {{QString(), gid},
                  {QString(), table},
                  {QString(), lid > 0 ? QVariant(lid) : QVariant()},
                  {QString(), state.Alive ? 1 : 0},
                  {QString(), state.AliveStamp.Time},
                  {QString(), qint64(state.AliveStamp.Computer)},
                  {QString(), replacementValue(state.Replacement)},
                  {QString(), base.Time},
                  {QString(), qint64(base.Computer)},
                  {QString(), stamps.isEmpty() ? QVariant() : QVariant(stampsBytes(stamps))},
                  {QString(), hidden.isEmpty() ? QVariant() : QVariant(valuesBytes(hidden))}});
}

// Writes each queued row again from its own shadow; those writes may queue more rows. Global ids
// without a shadow are skipped, and the queue is emptied once the bound of a million writes is
// reached.
void TSyncRows::showAgain()
{
    // Each pass can only reach rows of tables that refer to the one before:
    // a bound on passes keeps a damaged replacement chain from looping.
    int guard = 0;
    while (!m_queue.isEmpty() && guard++ < 1000000) {
        const QByteArray gid = m_queue.takeFirst();
        const TShadow before = readShadow(gid);
        if (!before.found)
            continue;
        write(load(gid), before, before.lid);
    }
    m_queue.clear();
}

// Returns false, writing nothing, when the merge changed nothing and localId does not bind the row
// to another ledger row; otherwise writes it and drains the queue of rows to show again.
bool TSyncRows::merge(const TSyncRowState &from, qint64 localId)
{
    const TShadow before = readShadow(from.Gid);
    TSyncRowState state = loadFrom(from.Gid, before);
    if (localId > 0 && state.Table.isEmpty()) {
        // A row made here: its values are the ledger row's.
        state.Table = from.Table;
        state.Gid = from.Gid;
    }
    // Moved: a local id was given that differs from the one the shadow holds.
    const bool moved = localId > 0 && before.lid != localId;
    const bool changed = SyncMerge(state, from);
    if (!changed && !moved)
        return false;
    write(state, before, localId > 0 ? localId : before.lid);
    showAgain();
    return true;
}

// Takes a record of an edit made on this computer, sets its origin to this computer, and skips the
// shadow read when knownNew. Two cases write only the shadow; every other record is merged into
// the ledger like a remote one after its time was raised to beat what it overwrites.
void TSyncRows::mergeLocal(TSyncRecord &record, qint64 localId, bool knownNew)
{
    record.Origin = m_me;
    const TShadow before = knownNew ? TShadow() : readShadow(record.Gid);
    const TTableInfo &t = info(record.Table);
    // The ledger row already shows what a record of this computer says: for a
    // new row and a change of a row shown as it is, only the sync table is written.
    if (record.Kind == TSyncKind::Row && t.exists && record.Op != TSyncOp::Delete) {
        // A new row made here with its local id: the shadow gets the record's registers and keeps
        // the values the ledger table has no column for.
        if (!before.found && record.Op == TSyncOp::Upsert && localId > 0) {
            const TSyncRowState state = SyncStateOf(record);
            QMap<QString, QCborValue> hidden;
            for (auto it = record.Values.cbegin(); it != record.Values.cend(); ++it)
                if (!t.columns.contains(it.key()))
                    hidden.insert(it.key(), it.value());
            writeShadow(record.Gid, record.Table, localId, state, hidden, {});
            return;
        }
        // A change to a row the ledger shows, with its local id known only from the shadow.
        if (before.found && before.alive && record.Op == TSyncOp::Update && localId == 0 && before.lid > 0) {
            TSyncStamp greatest;
            for (auto it = record.Values.cbegin(); it != record.Values.cend(); ++it)
                greatest = std::max(greatest, before.stamps.value(it.key(), before.base));
            // The stamp must beat every column it overwrites: against greatest {500, B}, a record
            // at 500 from this computer that does not beat it gets time 501, which wins whatever
            // the computer ids.
            if (!(TSyncStamp{record.Time, m_me} > greatest))
                record.Time = greatest.Time + 1;
            // The cells carry only stamps: writeShadow reads the stamps and alive register from
            // the state and the values from hidden.
            TSyncRowState stamps;
            stamps.Alive = before.alive;
            stamps.AliveStamp = before.aliveStamp;
            stamps.Replacement = before.replacement;
            // Every column's stamp, as the base and the stamps kept per column give it.
            QSet<QString> names(t.columns.cbegin(), t.columns.cend());
            for (auto it = before.values.cbegin(); it != before.values.cend(); ++it)
                names.insert(it.key());
            for (const QString &c : names)
                stamps.Columns.insert(c, TSyncCell{before.stamps.value(c, before.base), QCborValue()});
            // The edited columns the ledger shows leave the hidden values, as the ledger now holds
            // them; the others are kept there with their new values, and the column's dangling
            // entries are dropped.
            QMap<QString, QCborValue> hidden = before.values;
            for (auto it = record.Values.cbegin(); it != record.Values.cend(); ++it) {
                stamps.Columns[it.key()].Stamp = TSyncStamp{record.Time, m_me};
                // What the person chose is shown as it is.
                if (t.columns.contains(it.key()))
                    hidden.remove(it.key());
                else
                    hidden.insert(it.key(), it.value());
                m_db.execute(QStringLiteral("DELETE FROM tlw_sync_dangling WHERE gid=?1 AND col=?2"),
                             {{QString(), record.Gid}, {QString(), it.key()}});
            }
            writeShadow(record.Gid, record.Table, before.lid, stamps, hidden, before.base);
            return;
        }
    }
    // Any other record: its time is raised, if needed, past the greatest stamp it overwrites, then
    // it is merged with its local id.
    const TSyncRowState state = loadFrom(record.Gid, before);
    const TSyncStamp greatest = SyncGreatestOverwritten(state, record);
    if (!(TSyncStamp{record.Time, m_me} > greatest))
        record.Time = greatest.Time + 1;
    merge(SyncStateOf(record), localId);
}

// For records this computer makes itself, as repair does: the time is raised past what they
// overwrite, then they are merged with no local id.
void TSyncRows::mergeMade(TSyncRecord &record)
{
    record.Origin = m_me;
    const TSyncStamp greatest = SyncGreatestOverwritten(load(record.Gid), record);
    if (!(TSyncStamp{record.Time, m_me} > greatest))
        record.Time = greatest.Time + 1;
    merge(SyncStateOf(record));
}

// A global id derived from the table name and the row's natural key: a null column adds null, a
// reference adds its target's global id, and any other value adds = and its text. For one text key
// holding Food, the parts are key, the table name and =Food. A reference whose target has no
// global id gives empty bytes, as does an undeclared key or a missing row.
QByteArray TSyncRows::naturalGid(const TSyncTable &t, qint64 lid)
{
    if (t.naturalKey.isEmpty() || lid <= 0 || !info(t.name).exists)
        return {};
    TDbQuery q = m_db.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3=?1")
                                .arg(t.naturalKey.join(QLatin1Char(',')), quoted(t.name), quoted(t.id)),
                            {{QString(), lid}});
    if (!q.next())
        return {};
    QList<QByteArray> key{QByteArrayLiteral("key"), t.name.toUtf8()};
    for (int i = 0; i < t.naturalKey.size(); ++i) {
        const auto ref = std::find_if(t.references.cbegin(), t.references.cend(),
                                      [&](const TSyncReference &r) { return r.column == t.naturalKey.at(i); });
        if (q.isNull(i)) {
            key << QByteArrayLiteral("null");
        } else if (ref != t.references.cend()) {
            const QByteArray gid = gidOf(ref->table, q.int64(i));
            if (gid.isEmpty())
                return {};
            key << gid;
        } else {
            key << QByteArrayLiteral("=") + q.value(i).toString().toUtf8();
        }
    }
    return SyncDerivedGid(key);
}

// Runs the three rules up to 8 times, stopping at the first pass that makes nothing. Each record
// made is merged at once through mergeMade, so later rules and passes see its effect; every record
// made is returned in the order made.
QList<TSyncRecord> TSyncRows::repair()
{
    QList<TSyncRecord> made;
    for (int pass = 0; pass < 8; ++pass) {
        QList<TSyncRecord> now;
        // Rule 4: a category deleted without a replacement that a row still uses comes back.
        QList<QByteArray> targets;
        {
            TDbQuery q = m_db.query(QStringLiteral("SELECT DISTINCT target FROM tlw_sync_dangling"));
            while (q.next())
                targets << q.value(0).toByteArray();
        }
        for (const QByteArray &target : targets) {
            const TSyncRowState s = load(target);
            // Skipped: an unknown id, a living row, a deletion with a replacement chosen (null
            // included), or a table missing here. The rest come back with the columns last known.
            if (s.Table.isEmpty() || s.Alive || !s.Replacement.isUndefined() || !info(s.Table).exists)
                continue;
            TSyncRecord r;
            r.Time = SyncNextTime(m_db);
            r.Table = s.Table;
            r.Gid = target;
            r.Op = TSyncOp::Upsert;
            for (auto it = s.Columns.cbegin(); it != s.Columns.cend(); ++it)
                r.Values.insert(it.key(), it->Value);
            mergeMade(r);
            now << r;
        }
        // Rule 3: rows of one name are joined into the one with the smallest global id.
        for (const TSyncTable &decl : SyncTables()) {
            if (decl.joinByName.isEmpty() || !info(decl.name).exists)
                continue;
            QHash<QString, QList<QByteArray>> byName;
            {
                TDbQuery q = m_db.query(QStringLiteral("SELECT s.gid, r.%1 FROM %2 r JOIN tlw_sync_row s ON s.tbl=?1"
                                                       " AND s.lid=r.%3 WHERE s.alive<>0")
                                            .arg(quoted(decl.joinByName), quoted(decl.name), quoted(decl.id)),
                                        {{QString(), decl.name}});
                while (q.next()) {
                    // As the program compares names: trimmed, ASCII letters in upper case.
                    QByteArray key = q.text(1).trimmed().toUtf8();
                    for (char &c : key)
                        if (c >= 'a' && c <= 'z')
                            c = char(c - 'a' + 'A');
                    byName[QString::fromUtf8(key)] << q.value(0).toByteArray();
                }
            }
            for (auto it = byName.begin(); it != byName.end(); ++it) {
                if (it->size() < 2)
                    continue;
                // After sorting, the first is the smallest global id; each other row is deleted
                // with it as replacement, so references to them resolve to the row kept.
                std::sort(it->begin(), it->end());
                for (int i = 1; i < it->size(); ++i) {
                    TSyncRecord r;
                    r.Time = SyncNextTime(m_db);
                    r.Table = decl.name;
                    r.Gid = it->at(i);
                    r.Op = TSyncOp::Delete;
                    r.Replacement = QCborValue(it->first());
                    mergeMade(r);
                    now << r;
                }
            }
        }
        // Rule 7: alive rows of one natural key are joined into one; each of its
        // value columns takes the latest write among them.
        for (const TSyncTable &decl : SyncTables()) {
            if (decl.naturalKey.isEmpty() || !info(decl.name).exists)
                continue;
            QHash<QByteArray, QList<QByteArray>> byKey;
            {
                TDbQuery q = m_db.query(QStringLiteral("SELECT s.gid, %1 FROM %2 r JOIN tlw_sync_row s ON s.tbl=?1"
                                                       " AND s.lid=r.%3 WHERE s.alive<>0")
                                            .arg(decl.naturalKey.join(QLatin1Char(',')), quoted(decl.name), quoted(decl.id)),
                                        {{QString(), decl.name}});
                while (q.next()) {
                    QByteArray key;
                    for (int i = 0; i < decl.naturalKey.size(); ++i)
                        key += (q.isNull(i + 1) ? QByteArrayLiteral("null") : "=" + q.value(i + 1).toString().toUtf8()) + '|';
                    byKey[key] << q.value(0).toByteArray();
                }
            }
            for (auto it = byKey.begin(); it != byKey.end(); ++it) {
                if (it->size() < 2)
                    continue;
                std::sort(it->begin(), it->end());
                // The row a new one of this name would be stays (its id derived from the
                // name as it is now); without it, the smallest id.
                QByteArray keep = it->first();
                const std::optional<TSyncMapped> m = mapped(it->first());
                const QByteArray derived = m ? naturalGid(decl, m->LocalId) : QByteArray();
                if (!derived.isEmpty() && it->contains(derived))
                    keep = derived;
                const TSyncRowState keeper = load(keep);
                const QHash<QString, QString> refs = info(decl.name).refs;
                // Each value column takes the latest write among the rows: the write itself,
                // copied with its own time, so that no later edit of the kept row loses to it.
                QMap<QString, TSyncCell> latest;
                for (const QByteArray &gid : *it) {
                    if (gid == keep)
                        continue;
                    const TSyncRowState other = load(gid);
                    for (auto c = other.Columns.cbegin(); c != other.Columns.cend(); ++c) {
                        // Reference columns are not copied from the rows joined.
                        if (refs.contains(c.key()))
                            continue;
                        // A column starts from the kept row's cell, and only a strictly later
                        // stamp replaces it.
                        const TSyncCell have = latest.value(c.key(), keeper.Columns.value(c.key()));
                        if (have.Stamp < c->Stamp)
                            latest[c.key()] = *c;
                    }
                }
                // One update per copied time, each carrying that time: cells written at 300 and
                // 310 give two records; mergeMade raises a time only when it would not beat what
                // it overwrites.
                QMap<qint64, TSyncRecord> updates; // by the time of the writes copied
                for (auto c = latest.cbegin(); c != latest.cend(); ++c) {
                    // Columns where the kept row already has the latest value need no record.
                    if (keeper.Columns.value(c.key()).Value == c->Value)
                        continue;
                    TSyncRecord &update = updates[c->Stamp.Time];
                    update.Time = c->Stamp.Time;
                    update.Table = decl.name;
                    update.Gid = keep;
                    update.Op = TSyncOp::Update;
                    update.Values.insert(c.key(), c->Value);
                }
                for (TSyncRecord &update : updates) {
                    mergeMade(update);
                    now << update;
                }
                // The other rows of the group are deleted with no replacement chosen.
                for (const QByteArray &gid : *it) {
                    if (gid == keep)
                        continue;
                    TSyncRecord r;
                    r.Time = SyncNextTime(m_db);
                    r.Table = decl.name;
                    r.Gid = gid;
                    r.Op = TSyncOp::Delete;
                    mergeMade(r);
                    now << r;
                }
            }
        }
        if (now.isEmpty())
            break;
        made << now;
    }
    return made;
}

// Values ledgerRow gives for a row no longer in its table, looked at before the history tables.
void TSyncRows::setGoneValues(const QString &table, qint64 lid, const QMap<QString, QVariant> &values)
{
    m_gone.insert(qMakePair(table, lid), values);
}

// Forgets the table's cached columns, so they are read again, then writes again every row of it
// with hidden values or alive without a ledger row.
void TSyncRows::showTableAgain(const QString &table)
{
    m_tables.remove(table); // its columns are read again
    TDbQuery q = m_db.query(QStringLiteral("SELECT gid FROM tlw_sync_row WHERE tbl=?1 AND (vals IS NOT NULL"
                                           " OR (alive<>0 AND lid IS NULL))"),
                            {{QString(), table}});
    while (q.next())
        m_queue << q.value(0).toByteArray();
    showAgain();
}

// Targets that have a shadow, even a deleted or waiting one, are not counted.
int TSyncRows::waiting()
{
    // References to rows this file has not received: their records are on the way.
    return int(m_db.scalar(QStringLiteral("SELECT count(DISTINCT d.gid) FROM tlw_sync_dangling d"
                                          " WHERE NOT EXISTS (SELECT 1 FROM tlw_sync_row s WHERE s.gid=d.target)"))
                   .toLongLong());
}
