/*
 * Keeps an undo history in the database and plays it back. A TUndoRecorder made at the start of an
 * action drops the undone actions, notes each history table's highest id and adds an action row.
 * keep and keepWhere copy rows as before-images into side 0 of that table's image table. finish
 * stores, per touched table, the range of added ids and a fingerprint of the touched rows, reports
 * the action to sync capture and trims the log. Undo and redo run apply, which refuses when
 * touched rows no longer match their fingerprint and otherwise swaps the live rows with the other
 * side's images.
 */
#include "store/undo_log.h"
#include "store/page_cache.h"

#include <QStringList>

namespace {

// A table the history covers, with its integer id column.
struct THistoryTable
{
    const char *name;
    const char *id;
};

// Every table a user's action writes; month tables and other caches follow
// from these through their own triggers.
const THistoryTable kTables[] = {{"transactions", "tid"}, {"schedule", "atid"}, {"categories", "catid"},
                                 {"catimle", "cilid"},      {"budget", "budid"},
                                 {"accounts", "acid"},      {"accountid", "aiid"}};

// tlw_undo_ followed by the table name, for example tlw_undo_budget; its columns are seq, side,
// then the ledger table's columns.
QString imageTable(const THistoryTable &t) { return QStringLiteral("tlw_undo_") + QLatin1String(t.name); }

// Matches names exactly, case included.
const THistoryTable *tableNamed(const QString &name)
{
    for (const THistoryTable &t : kTables)
        if (name == QLatin1String(t.name))
            return &t;
    return nullptr;
}

// A file opened read-only cannot gain a table added later; its history leaves it out.
bool tablePresent(TDbConnection &db, const QString &name)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?1"),
                     {{QString(), name}})
               .toLongLong()
        > 0;
}

// A year-first, fixed-width format sorts as text in time order, which the stamp comparison in trim
// depends on; entryOf parses the same format back.
QString stampText(const QDateTime &when) { return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// The columns of a ledger table, quoted and joined.
QStringList columnNames(TDbConnection &db, const THistoryTable &t)
{
    // Quoted names in the table's own column order; each INSERT ... SELECT uses this one list on
    // both sides, so values land in matching columns.
    QStringList names;
    for (const TDbColumnInfo &c : db.columns(QLatin1String(t.name)))
        names << TDbConnection::quoteIdentifier(c.name);
    return names;
}

// The log's tables, and an image table for every ledger table with all its
// columns (a column added to the ledger later is added here too).
void ensureLogTables(TDbConnection &db)
{
    // undone is 0 for an action in effect and 1 once undone; seq orders the actions.
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS tlw_undo_action (seq INTEGER PRIMARY KEY AUTOINCREMENT,"
                              " kind INTEGER NOT NULL, count INTEGER NOT NULL, mask INTEGER NOT NULL,"
                              " stamp TEXT NOT NULL, undone INTEGER NOT NULL DEFAULT 0)"));
    // One part per action and table: lo..hi are the ids the action added (empty when lo > hi), and
    // fcount and fhash fingerprint the touched rows as last left.
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS tlw_undo_part (seq INTEGER NOT NULL, tbl TEXT NOT NULL,"
                              " lo INTEGER NOT NULL, hi INTEGER NOT NULL, fcount INTEGER NOT NULL,"
                              " fhash INTEGER NOT NULL, PRIMARY KEY (seq, tbl)) WITHOUT ROWID"));
    for (const THistoryTable &t : kTables) {
        const QString image = imageTable(t);
        const QList<TDbColumnInfo> columns = db.columns(QLatin1String(t.name));
        // A ledger table missing from this file gets no image table.
        if (columns.isEmpty())
            continue;
        QList<TDbColumnInfo> present = db.columns(image);
        if (present.isEmpty()) {
            QStringList clauses{QStringLiteral("seq INTEGER NOT NULL"), QStringLiteral("side INTEGER NOT NULL")};
            for (const TDbColumnInfo &c : columns)
                clauses << TDbConnection::quoteIdentifier(c.name) + QLatin1Char(' ') + c.baseType;
            // The key allows one image per row, side and action, which keepWhere's INSERT OR
            // IGNORE relies on to keep the first image.
            clauses << QStringLiteral("PRIMARY KEY (seq, side, %1)").arg(QLatin1String(t.id));
            db.execute(QStringLiteral("CREATE TABLE %1 (%2) WITHOUT ROWID").arg(image, clauses.join(QLatin1Char(','))));
            continue;
        }
        // An existing image table gains each column the ledger table has and it lacks, compared
        // case-insensitively, so images copy every current column.
        for (const TDbColumnInfo &c : columns) {
            bool found = false;
            for (const TDbColumnInfo &p : present)
                found = found || p.name.compare(c.name, Qt::CaseInsensitive) == 0;
            if (!found)
                db.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                               .arg(image, TDbConnection::quoteIdentifier(c.name), c.baseType));
        }
    }
}

bool logExists(TDbConnection &db)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name='tlw_undo_action'"))
               .toLongLong()
        > 0;
}

qint64 sequenceOf(TDbConnection &db, const THistoryTable &t)
{
    // The highest id ever given; new rows get higher ones.
    QVariant seq;
    // sqlite_sequence exists only once some AUTOINCREMENT table has been created, hence the check
    // before reading it.
    if (db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name='sqlite_sequence'")).toLongLong() > 0)
        seq = db.scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name=?1"), {{QString(), QLatin1String(t.name)}});
    const qint64 max = db.scalar(QStringLiteral("SELECT coalesce(max(%1),0) FROM %2")
                                     .arg(QLatin1String(t.id), QLatin1String(t.name)))
                           .toLongLong();
    // sqlite_sequence keeps the highest id even after that row is deleted, and max() covers a
    // table with no entry there. Example: sequence 40 with rows up to 38 gives 40, so the next new
    // row, 41, counts as added.
    return qMax(seq.toLongLong(), max);
}

void dropActions(TDbConnection &db, const QString &condition, const TDbParams &params = {})
{
    // condition picks the actions. Their image and part rows go first and the action rows last,
    // because the subquery reads tlw_undo_action and would find nothing once those were gone.
    const QString seqs = QStringLiteral("(SELECT seq FROM tlw_undo_action WHERE %1)").arg(condition);
    // Image tables absent from the file are skipped.
    for (const THistoryTable &t : kTables)
        if (tablePresent(db, imageTable(t)))
            db.execute(QStringLiteral("DELETE FROM %1 WHERE seq IN %2").arg(imageTable(t), seqs), params);
    db.execute(QStringLiteral("DELETE FROM tlw_undo_part WHERE seq IN %1").arg(seqs), params);
    db.execute(QStringLiteral("DELETE FROM tlw_undo_action WHERE %1").arg(condition), params);
}

void trim(TDbConnection &db, const QDateTime &now)
{
    // The subquery yields the seq just older than the newest UndoMaxActions actions, so all older
    // ones go; with at most UndoMaxActions actions it yields no row, the comparison with NULL
    // fails, and nothing is dropped.
    dropActions(db, QStringLiteral("seq <= (SELECT seq FROM tlw_undo_action ORDER BY seq DESC LIMIT 1 OFFSET %1)")
                        .arg(UndoMaxActions));
    // Then actions stamped more than UndoMaxAgeDays before now.
    dropActions(db, QStringLiteral("stamp < ?1"), {{QString(), stampText(now.addDays(-UndoMaxAgeDays))}});
}

struct TPart
{
    const THistoryTable *table = nullptr;
    // Defaults lo 0, hi -1 mean no ids added.
    qint64 lo = 0, hi = -1;
};

// The rows an action touched as they are now: the ids it kept a before-image
// of, and the ids it added. Count and summed fingerprint.
QPair<qint64, qint64> fingerprint(TDbConnection &db, qint64 seq, const TPart &p, const QString &hash)
{
    // Rows both kept and in the added range are counted once, through the second query's NOT IN;
    // kept rows deleted since then drop out of the count.
    const QString id = QLatin1String(p.table->id), name = QLatin1String(p.table->name);
    const QString kept = QStringLiteral("SELECT %1 FROM %2 WHERE seq=?1 AND side=0").arg(id, imageTable(*p.table));
    qint64 count = 0, sum = 0;
    TDbQuery a = db.query(QStringLiteral("SELECT count(*), coalesce(sum(%1),0) FROM %2 WHERE %3 IN (%4)")
                              .arg(hash, name, id, kept),
                          {{QString(), seq}});
    if (a.next()) {
        count += a.int64(0);
        sum += a.int64(1);
    }
    if (p.lo <= p.hi) {
        TDbQuery b = db.query(QStringLiteral("SELECT count(*), coalesce(sum(%1),0) FROM %2 WHERE %3 BETWEEN ?2 AND ?3"
                                             " AND %3 NOT IN (%4)")
                                  .arg(hash, name, id, kept),
                              {{QString(), seq}, {QString(), p.lo}, {QString(), p.hi}});
        if (b.next()) {
            count += b.int64(0);
            sum += b.int64(1);
        }
    }
    return {count, sum};
}

QString hashOf(const QStringList &columns)
{
    // Builds a tlw_row_hash call with all the table's columns as arguments, so the hash covers
    // every column of a row.
    return QStringLiteral("tlw_row_hash(%1)").arg(columns.join(QLatin1Char(',')));
}

TUndoEntry entryOf(const TDbQuery &q)
{
    TUndoEntry e;
    // Columns are read in kEntryColumns order.
    e.Seq = q.int64(0);
    e.Kind = int(q.int64(1));
    e.Count = int(q.int64(2));
    e.Mask = int(q.int64(3));
    e.Stamp = QDateTime::fromString(q.text(4), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    e.Undone = q.int64(5) != 0;
    return e;
}

const QString kEntryColumns = QStringLiteral("seq, kind, count, mask, stamp, undone");

std::optional<TUndoEntry> oneEntry(TDbConnection &db, const QString &condition)
{
    if (!logExists(db))
        return std::nullopt;
    // condition may carry ORDER BY and LIMIT; only the first row is read.
    TDbQuery q = db.query(QStringLiteral("SELECT %1 FROM tlw_undo_action WHERE %2").arg(kEntryColumns, condition));
    if (!q.next())
        return std::nullopt;
    return entryOf(q);
}

// Puts the rows of side `to` in place of the touched rows, which are kept as
// side `from` first; refused when any table's touched rows differ from what
// the history left there.
TUndoApplied apply(TDbConnection &db, const TUndoEntry &entry, int from, int to, TUndoDerived *derived)
{
    TUndoApplied result;
    result.Entry = entry;
    const TPageCacheScope cache(db, 65536);
    // Image tables gain any columns added to the ledger since the action, so the column lists
    // below fit both sides.
    ensureLogTables(db);
    QList<TPart> parts;
    QList<QPair<qint64, qint64>> expected;
    {
        TDbQuery q = db.query(QStringLiteral("SELECT tbl, lo, hi, fcount, fhash FROM tlw_undo_part WHERE seq=?1"),
                              {{QString(), entry.Seq}});
        while (q.next()) {
            TPart p;
            p.table = tableNamed(q.text(0));
            // Parts naming a table outside kTables are skipped.
            if (!p.table)
                continue;
            p.lo = q.int64(1);
            p.hi = q.int64(2);
            parts << p;
            expected << qMakePair(q.int64(3), q.int64(4));
        }
    }
    // Every part is checked before anything is written, so a conflict returns with the database
    // untouched, naming the first table that differs.
    for (int i = 0; i < parts.size(); ++i) {
        if (fingerprint(db, entry.Seq, parts[i], hashOf(columnNames(db, *parts[i].table))) != expected[i]) {
            result.Outcome = TUndoOutcome::Conflict;
            result.ConflictTable = QLatin1String(parts[i].table->name);
            return result;
        }
    }
    const TDbParams seq{{QString(), entry.Seq}};
    // One capture for the whole undo or redo, so all its sync entries share one clock time.
    TSyncCapture capture(db);
    if (derived)
        derived->begin(db);
    for (const TPart &p : parts) {
        const QString id = QLatin1String(p.table->id), name = QLatin1String(p.table->name);
        const QString image = imageTable(*p.table);
        const QString cols = columnNames(db, *p.table).join(QLatin1Char(','));
        const QString kept = QStringLiteral("SELECT %1 FROM %2 WHERE seq=?1 AND side=0").arg(id, image);
        // The touched rows are the kept ids plus, when the action added ids, that range, with ?2
        // and ?3 binding lo and hi.
        const QString touched = p.lo <= p.hi ? QStringLiteral("(%1 IN (%2) OR %1 BETWEEN ?2 AND ?3)").arg(id, kept)
                                             : QStringLiteral("%1 IN (%2)").arg(id, kept);
        TDbParams range = seq;
        if (p.lo <= p.hi)
            range << qMakePair(QString(), QVariant(p.lo)) << qMakePair(QString(), QVariant(p.hi));
        // Side 0 stays for good: its ids say which rows the action touched.
        if (from != 0) {
            // Undo (from 1) saves the live touched rows as side 1, replacing any earlier side 1,
            // for a later redo to restore.
            db.execute(QStringLiteral("DELETE FROM %1 WHERE seq=?1 AND side=%2").arg(image).arg(from), seq);
            db.execute(QStringLiteral("INSERT INTO %1 (seq, side, %2) SELECT ?1, %3, %2 FROM %4 WHERE %5")
                           .arg(image, cols)
                           .arg(from)
                           .arg(name, touched),
                       range);
        }
        // Derived data sees the touched rows with -1 before they go and the new rows with +1 after
        // they come, so it can subtract and add them.
        if (derived)
            derived->rows(db, name, touched, range, -1);
        // Added ids are removed first, then the kept ids, then side to is inserted. Undo thus
        // drops rows the action added and restores before-images; redo puts back what side 1
        // saved.
        if (p.lo <= p.hi) {
            db.execute(QStringLiteral("DELETE FROM %1 WHERE %2 BETWEEN ?1 AND ?2").arg(name, id),
                       {{QString(), p.lo}, {QString(), p.hi}});
        }
        db.execute(QStringLiteral("DELETE FROM %1 WHERE %2 IN (%3)").arg(name, id, kept), seq);
        db.execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 WHERE seq=?1 AND side=%4 ORDER BY %5")
                       .arg(name, cols, image)
                       .arg(to)
                       .arg(id),
                   seq);
        if (derived)
            derived->rows(db, name,
                          QStringLiteral("%1 IN (SELECT %1 FROM %2 WHERE seq=?1 AND side=%3)").arg(id, image).arg(to),
                          seq, +1);
        // An undo or redo is a change like any other for the sync.
        capture.replaced(name, image, entry.Seq, from, to);
        // The capture above reads both sides and the live table, so side to is deleted only after
        // it. After a redo side 1 is live again and no longer needed, while side 0 stays.
        if (to != 0)
            db.execute(QStringLiteral("DELETE FROM %1 WHERE seq=?1 AND side=%2").arg(image).arg(to), seq);
        // The fingerprint is stored as the rows are now, so the next undo or redo of this action
        // checks against this state.
        const QPair<qint64, qint64> now = fingerprint(db, entry.Seq, p, hashOf(columnNames(db, *p.table)));
        db.execute(QStringLiteral("UPDATE tlw_undo_part SET fcount=?2, fhash=?3 WHERE seq=?1 AND tbl=?4"),
                   {{QString(), entry.Seq}, {QString(), now.first}, {QString(), now.second}, {QString(), name}});
    }
    if (derived)
        derived->end(db);
    // undone becomes 1 after an undo (to 0) and 0 after a redo.
    db.execute(QStringLiteral("UPDATE tlw_undo_action SET undone=?2 WHERE seq=?1"),
               {{QString(), entry.Seq}, {QString(), to == 0 ? 1 : 0}});
    result.Outcome = TUndoOutcome::Applied;
    result.Entry.Undone = to == 0;
    return result;
}

} // namespace

TUndoRecorder::TUndoRecorder(TDbConnection &db, int kind, int count, int mask, const QDateTime &now)
    : m_db(db), m_now(now)
{
    ensureLogTables(db);
    // A new action makes every undone action unreachable, so they and their images are dropped
    // before this one is added.
    dropActions(db, QStringLiteral("undone<>0"));
    for (const THistoryTable &t : kTables)
        m_sequenceBefore << (tablePresent(db, QLatin1String(t.name)) ? sequenceOf(db, t) : -1);
    db.execute(QStringLiteral("INSERT INTO tlw_undo_action (kind, count, mask, stamp) VALUES (?1, ?2, ?3, ?4)"),
               {{QString(), kind}, {QString(), count}, {QString(), mask}, {QString(), stampText(now)}});
    // m_seq ties this action's images and parts to its row.
    m_seq = db.lastInsertId();
}

void TUndoRecorder::keep(const QString &table, const QList<qint64> &ids)
{
    const THistoryTable *t = tableNamed(table);
    if (!t)
        throw TDbError(QStringLiteral("no history is kept for table %1").arg(table));
    // Example: 1200 ids run as three statements of 500, 500 and 200 named values, from :k0 upward.
    constexpr int kPerStatement = 500; // under SQLite's 999 values per statement
    for (qsizetype from = 0; from < ids.size(); from += kPerStatement) {
        const qsizetype n = qMin<qsizetype>(kPerStatement, ids.size() - from);
        TDbParams params;
        QStringList marks;
        for (qsizetype i = 0; i < n; ++i) {
            const QString name = QStringLiteral(":k%1").arg(i);
            marks << name;
            params << qMakePair(name, QVariant(ids.at(from + i)));
        }
        keepWhere(table, QStringLiteral("%1 IN (%2)").arg(QLatin1String(t->id), marks.join(QLatin1Char(','))), params);
    }
}

void TUndoRecorder::keepWhere(const QString &table, const QString &where, const TDbParams &params)
{
    const THistoryTable *t = tableNamed(table);
    if (!t)
        throw TDbError(QStringLiteral("no history is kept for table %1").arg(table));
    const QString cols = columnNames(m_db, *t).join(QLatin1Char(','));
    TDbParams all = params;
    all << qMakePair(QStringLiteral(":undo_seq"), QVariant(m_seq));
    // INSERT OR IGNORE keeps the first image of a row within one action, so a row kept twice still
    // shows its state before the action. where is pasted in as SQL and may use the names in
    // params.
    m_db.execute(QStringLiteral("INSERT OR IGNORE INTO %1 (seq, side, %2) SELECT :undo_seq, 0, %2 FROM %3 WHERE %4")
                     .arg(imageTable(*t), cols, QLatin1String(t->name), where),
                 all);
}

void TUndoRecorder::setKind(int kind)
{
    m_db.execute(QStringLiteral("UPDATE tlw_undo_action SET kind=?2 WHERE seq=?1"), {{QString(), m_seq}, {QString(), kind}});
}

void TUndoRecorder::noteReplacement(const QString &table, qint64 id, qint64 replacement)
{
    // Kept per table and handed to the sync capture in finish.
    m_replacements[table].insert(id, replacement);
}

void TUndoRecorder::finish(int count)
{
    TSyncCapture capture(m_db);
    for (int i = 0; i < int(std::size(kTables)); ++i) {
        if (m_sequenceBefore.at(i) < 0)
            continue;
        TPart p;
        p.table = &kTables[i];
        // Ids above the sequence noted at the start are the ones this action added. Example: 40
        // before and 43 now give lo 41, hi 43, while no new ids give lo 41, hi 40, an empty range.
        p.lo = m_sequenceBefore.at(i) + 1;
        p.hi = sequenceOf(m_db, kTables[i]);
        const QString name = QLatin1String(kTables[i].name);
        // Capture runs before the skip below and makes its own checks for rows to record.
        capture.action(name, imageTable(kTables[i]), m_seq, p.lo, p.hi, m_origin, m_replacements.value(name));
        const qint64 kept = m_db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE seq=?1 AND side=0")
                                            .arg(imageTable(kTables[i])),
                                        {{QString(), m_seq}})
                                .toLongLong();
        // A table with no images and no added ids gets no part, so apply leaves it alone.
        if (kept == 0 && p.lo > p.hi)
            continue;
        const QPair<qint64, qint64> fp = fingerprint(m_db, m_seq, p, hashOf(columnNames(m_db, kTables[i])));
        m_db.execute(QStringLiteral("INSERT INTO tlw_undo_part (seq, tbl, lo, hi, fcount, fhash) VALUES (?1,?2,?3,?4,?5,?6)"),
                     {{QString(), m_seq},
                      {QString(), QLatin1String(kTables[i].name)},
                      {QString(), p.lo},
                      {QString(), p.hi},
                      {QString(), fp.first},
                      {QString(), fp.second}});
    }
    m_db.execute(QStringLiteral("UPDATE tlw_undo_action SET count=?2 WHERE seq=?1"),
                 {{QString(), m_seq}, {QString(), count}});
    // Trims against the action's own time.
    trim(m_db, m_now);
}

std::optional<TUndoEntry> NextUndoAction(TDbConnection &db)
{
    // The newest action in effect.
    return oneEntry(db, QStringLiteral("undone=0 ORDER BY seq DESC LIMIT 1"));
}

std::optional<TUndoEntry> NextRedoAction(TDbConnection &db)
{
    // Undo takes the newest action in effect and a new action drops every undone one, so the
    // undone actions are the newest, and the oldest of them is the one undone last.
    return oneEntry(db, QStringLiteral("undone<>0 ORDER BY seq LIMIT 1"));
}

QList<TUndoEntry> UndoHistory(TDbConnection &db)
{
    QList<TUndoEntry> list;
    if (!logExists(db))
        return list;
    TDbQuery q = db.query(QStringLiteral("SELECT %1 FROM tlw_undo_action ORDER BY seq DESC").arg(kEntryColumns));
    while (q.next())
        list << entryOf(q);
    return list;
}

TUndoApplied UndoLastAction(TDbConnection &db, TUndoDerived *derived)
{
    const std::optional<TUndoEntry> entry = NextUndoAction(db);
    if (!entry)
        return {};
    // Undo saves the live rows as side 1 and restores side 0; with nothing to undo, a default
    // TUndoApplied is returned.
    return apply(db, *entry, 1, 0, derived);
}

TUndoApplied RedoNextAction(TDbConnection &db, TUndoDerived *derived)
{
    const std::optional<TUndoEntry> entry = NextRedoAction(db);
    if (!entry)
        return {};
    // Redo restores the side 1 that the undo saved.
    return apply(db, *entry, 0, 1, derived);
}

void TrimUndoLog(TDbConnection &db, const QDateTime &now)
{
    if (!logExists(db))
        return;
    // Trimming runs in its own transaction, so the deletions across all log tables commit
    // together.
    TDbTransaction tx(db);
    trim(db, now);
    tx.commit();
}
