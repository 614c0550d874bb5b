/*
 * Each TComputer owns one budget file, its data module and edit layer, and one sync folder; sync()
 * runs SyncRun on that folder and then reloads the ledger so later reads see what was applied.
 * deliver and deliverAll stand in for the sync tool by copying a computer's own files between
 * folders on disk. ledgerView renders a budget file, and referenceView renders the merged folder
 * records, as sorted rows keyed by global id, and sameRows compares the two lists. settleAll
 * alternates syncs and full deliveries until a round moves nothing. A TComputer must be opened
 * before db(), id() or any edit is used.
 */
#pragma once
// Computers that share one ledger through sync folders: each has its own budget
// file and its own copy of the folder, and a simulated sync tool copies each
// computer's files into the others' folders, whole, cut short, or not at all.
// What the ledgers show is compared as global ids and values, and against a
// reference: every record in the folders folded by the merge and shown by
// following references and replacements (independent of the budget files).
#include "base/clock.h"
#include "import/data_module.h"
#include "import/import_rows_writer.h"
#include "ledger/dm_totals_cache.h"
#include "ledger/ledger_edits.h"
#include "store/sync_tables.h"
#include "support/scripted_ui.h"
#include "support/test_env.h"
#include "sync/sync_folder.h"
#include "sync/sync_ids.h"
#include "sync/sync_log_file.h"
#include "sync/sync_merge.h"
#include "sync/sync_run.h"
#include "sync/sync_snapshot.h"

#include <QCborArray>
#include <QCborMap>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <memory>

namespace synctest {

// sync() uses this passphrase unless given another, and referenceView derives every folder's key
// from it.
inline const QString kSecret = QStringLiteral("a sync passphrase");

// The optional from Money::parse is dereferenced directly, so the text must be a valid amount.
inline Money M(const char *text) { return *Money::parse(QString::fromLatin1(text)); }

// One simulated computer, with its budget file and its sync folder both placed in the test
// directory.
struct TComputer
{
    QString name, file, folder;
    TScriptedUi ui;
    std::unique_ptr<Tdm> dm;
    std::unique_ptr<TLedgerEdits> edits;
    // Passed as SnapshotEvery on every sync(); callers may lower it before syncing.
    qint64 snapshotEvery = 10000;

    // Only works out the paths and creates the folder; the budget file itself is created by
    // open(). For dir "/t" and n "a": "/t/a.tlwf" and "/t/a-folder".
    TComputer(const QString &dir, const QString &n) : name(n)
    {
        file = QDir(dir).filePath(n + QStringLiteral(".tlwf"));
        folder = QDir(dir).filePath(n + QStringLiteral("-folder"));
        QDir().mkpath(folder);
    }
    void open()
    {
        // The file is created only when missing, so reopening after close() keeps the ledger that
        // was there.
        if (!QFileInfo::exists(file))
            EXPECT_TRUE(TDbConnection::createFile(file, {}));
        dm = std::make_unique<Tdm>(nullptr, &ui);
        // The budget file is added and made current before InitData runs.
        dm->CurrentBudgetFile = dm->AddBudgetFile(file, name);
        dm->InitData();
        EXPECT_TRUE(dm->CheckConnection());
        // The edit layer is built on the data module, so it is created after it here and released
        // before it in close().
        edits = std::make_unique<TLedgerEdits>(*dm);
    }
    void close()
    {
        // edits is reset first because it was constructed on *dm.
        edits.reset();
        dm.reset();
    }
    TDbConnection &db() { return dm->Connection(); }
    TSyncReport sync(const QString &secret = kSecret)
    {
        TSyncOptions o;
        o.Folder = folder;
        o.Secret = secret;
        o.SnapshotEvery = snapshotEvery;
        const TSyncReport r = SyncRun(db(), o);
        // Reloads after the run so that queries through dm reflect the rows the run applied.
        dm->LoadLedgerData();
        return r;
    }
    // The text form of this computer's sync id; ownFiles and deliver match file names against it.
    QString id() { return SyncComputerName(SyncComputerOf(db())); }

    // ---- edits, as a person makes them ----
    qint32 category(const QString &catName, int type = 1)
    {
        TCategory c;
        c.FName = catName;
        c.FCategoryType = type;
        const TEditResult r = edits->AddCategory(c);
        EXPECT_TRUE(r.Ok) << qPrintable(r.Message());
        return r.Id;
    }
    qint32 categoryId(const QString &catName)
    {
        // Callers treat 0 as meaning no category of that name.
        return qint32(db().scalar(QStringLiteral("SELECT catid FROM categories WHERE name=?1"), {{QString(), catName}})
                          .toLongLong());
    }
    qint32 add(const QDate &day, const char *amount, qint32 catid, const QString &notes, const QString &ref = {})
    {
        TTransaction t;
        t.FDate = day;
        t.FTransactionType = 1;
        t.FAmountOut = M(amount);
        t.FCategory = catid;
        t.FNotes = notes;
        t.FReference = ref;
        const TEditResult r = edits->AddTransaction(t);
        EXPECT_TRUE(r.Ok) << qPrintable(r.Message());
        return r.Id;
    }
    qint32 tidOf(const QString &notes)
    {
        // Relies on the notes being unique, since the query has no ordering when several rows
        // match.
        return qint32(db().scalar(QStringLiteral("SELECT tid FROM transactions WHERE notes=?1"), {{QString(), notes}})
                          .toLongLong());
    }
    TTransaction stored(qint32 tid)
    {
        TTransaction t;
        EXPECT_TRUE(dm->GetTransactionData(tid, t));
        return t;
    }
    // A statement's entries stored as an import stores them.
    TEditResult import(QList<TTransaction> entries)
    {
        // StoreImport receives the entry count and a callback; inside it each entry goes through
        // the rows writer, flush writes what is pending and gives the last id, then the totals
        // inserter is finished, and that last id is returned.
        return edits->StoreImport(int(entries.size()), [&] {
            TMonthTotalsBulkInsert totals(db());
            TImportRowsWriter writer(db(), &totals);
            for (TTransaction &t : entries)
                writer.add(t);
            const qint32 last = writer.flush();
            totals.finish();
            return last;
        });
    }
    qint32 recurring(const QDate &next, qint32 catid, const QString &notes, bool hold = false)
    {
        // A monthly outflow of 40 on the category, first due on next; hold is passed through
        // unchanged.
        TSchedule s;
        s.FDate = next;
        s.FTransactionType = 1;
        s.FAmountOut = M("40");
        s.FCategory = catid;
        s.FScheduleType = stMonthly;
        s.FHold = hold;
        s.FNotes = notes;
        const TEditResult r = edits->AddSchedule(s);
        EXPECT_TRUE(r.Ok) << qPrintable(r.Message());
        return r.Id;
    }
    TEditResult approveDue(qint32 atid = 0)
    {
        // Every proposed occurrence is approved; the pointers point into proposed, which stays
        // alive until Approve returns.
        QList<TTransaction> proposed = dm->ProposeDueOccurrences(atid);
        QList<TTransaction *> records;
        for (TTransaction &t : proposed)
            records << &t;
        return edits->Approve(records);
    }
    qint64 count(const QString &sql, const TDbParams &params = {})
    {
        return db().scalar(sql, params).toLongLong();
    }
};

// An outflow with no category set, used to build statements for import().
inline TTransaction entry(const QDate &day, const char *amount, const QString &notes, const QString &ref = {})
{
    TTransaction t;
    t.FDate = day;
    t.FTransactionType = 1;
    t.FAmountOut = M(amount);
    t.FNotes = notes;
    t.FReference = ref;
    return t;
}

// ---- the simulated sync tool --------------------------------------------------------

inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file reads as empty, which deliver's Cut case treats as nothing
    // delivered yet.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // ASSERT_TRUE in a void function returns from it, so nothing is written when the open fails.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The files of from's computer (its logs, its snapshot, and the ledger header
// when there is no other) as they are in its own folder.
inline QStringList ownFiles(TComputer &from)
{
    // Files ending in ".part" are skipped. Every ".tlwsync" file counts as own, and so does any
    // file containing the computer's id; before the computer has a sync id, only ".tlwsync" files
    // are returned.
    QStringList own;
    const QString id = SyncComputerOf(from.db()) ? from.id() : QString();
    for (const QString &f : QDir(from.folder).entryList(QDir::Files)) {
        if (f.endsWith(QLatin1String(".part")))
            continue;
        if (f.endsWith(QLatin1String(".tlwsync")) || (!id.isEmpty() && f.contains(id)))
            own << f;
    }
    return own;
}

// Whole copies a file in full, Cut writes a random prefix of it, and None delivers nothing.
enum class TDelivery { Whole, Cut, None };

// Brings from's files into to's folder; files from no longer has go too.
inline void deliver(TComputer &from, TComputer &to, TDelivery how = TDelivery::Whole, QRandomGenerator *random = nullptr)
{
    // Cut without a random generator falls through and behaves like Whole.
    if (&from == &to || how == TDelivery::None)
        return;
    const QStringList own = ownFiles(from);
    const QString id = SyncComputerOf(from.db()) ? from.id() : QString();
    // Files in the target folder that carry from's id but are no longer among from's own files are
    // removed, so deletions reach the other folders as well.
    if (!id.isEmpty())
        for (const QString &f : QDir(to.folder).entryList(QDir::Files))
            if (f.contains(id) && !own.contains(f))
                QFile::remove(QDir(to.folder).filePath(f));
    for (const QString &f : own) {
        const QString target = QDir(to.folder).filePath(f);
        // A ".tlwsync" file already present in the target folder is never overwritten; the first
        // copy delivered stays.
        if (f.endsWith(QLatin1String(".tlwsync")) && QFileInfo::exists(target))
            continue;
        QByteArray bytes = fileBytes(QDir(from.folder).filePath(f));
        if (how == TDelivery::Cut && random && !bytes.isEmpty()) {
            // Half a file: whatever the tool had when it stopped.
            const QByteArray before = fileBytes(target);
            // When the target already holds a prefix of the new bytes, the cut keeps at least that
            // prefix, so a file only grows across cut deliveries. For 100 bytes with a 40-byte
            // prefix already there, the length is 40 plus bounded(61), i.e. 40 to 100; with no
            // matching prefix it is 0 to 100.
            const qsizetype from0 = bytes.startsWith(before) ? before.size() : 0;
            bytes.truncate(from0 + qsizetype(random->bounded(int(bytes.size() - from0 + 1))));
        }
        writeBytes(target, bytes);
    }
}

// Every ordered pair of distinct computers gets a Whole delivery, n·(n−1) deliveries in all; pairs
// of a computer with itself return early in deliver.
inline void deliverAll(QList<TComputer *> computers)
{
    for (TComputer *a : computers)
        for (TComputer *b : computers)
            deliver(*a, *b);
}

// ---- what the ledgers show -----------------------------------------------------------

inline QString shown(const QCborValue &v)
{
    // The type tag keeps integer 5, double 5 and string "5" distinct. Byte arrays are shown as
    // hex, and anything else, null included, becomes "n".
    if (v.isInteger())
        return QStringLiteral("i:%1").arg(v.toInteger());
    if (v.isDouble())
        return QStringLiteral("d:%1").arg(v.toDouble());
    if (v.isString())
        return QStringLiteral("s:") + v.toString();
    if (v.isByteArray())
        return QStringLiteral("b:") + QString::fromLatin1(v.toByteArray().toHex());
    return QStringLiteral("n");
}

inline QCborValue cborOf(const QVariant &v)
{
    // Only LongLong counts as an integer here; any other non-null type that is not Double or
    // QByteArray is compared as its string form.
    if (v.isNull())
        return QCborValue(QCborValue::Null);
    if (v.typeId() == QMetaType::LongLong)
        return QCborValue(v.toLongLong());
    if (v.typeId() == QMetaType::Double)
        return QCborValue(v.toDouble());
    if (v.typeId() == QMetaType::QByteArray)
        return QCborValue(v.toByteArray());
    return QCborValue(v.toString());
}

// Every row of the synced tables as its global id and values, references as
// the global id of the row shown ("r:-" for none).
inline QStringList ledgerView(TDbConnection &db)
{
    QStringList rows;
    for (const TSyncTable &t : SyncTables()) {
        QStringList columns;
        for (const TDbColumnInfo &c : db.columns(t.name))
            if (c.name != t.id)
                columns << c.name;
        TDbQuery q = db.query(QStringLiteral("SELECT %1, %2 FROM %3").arg(t.id, columns.join(QLatin1Char(',')), t.name));
        while (q.next()) {
            // This lookup ignores alive; a row with no mapping gets an empty gid.
            const QByteArray gid = db.scalar(QStringLiteral("SELECT gid FROM tlw_sync_row WHERE tbl=?1 AND lid=?2"),
                                             {{QString(), t.name}, {QString(), q.int64(0)}})
                                       .toByteArray();
            QStringList values{t.name, QString::fromLatin1(gid.toHex())};
            for (int i = 0; i < columns.size(); ++i) {
                bool isRef = false;
                QString target;
                // When several references name the column, the last match decides the target
                // table.
                for (const TSyncReference &r : t.references)
                    if (r.column == columns[i]) {
                        isRef = true;
                        target = r.table;
                    }
                const QVariant v = q.value(1 + i);
                if (isRef) {
                    // A value of 0 or below shows "r:-". The lookup requires alive<>0, so a
                    // reference to a row whose sync entry is dead also shows "r:-".
                    const QByteArray to = v.toLongLong() > 0
                        ? db.scalar(QStringLiteral("SELECT gid FROM tlw_sync_row WHERE tbl=?1 AND lid=?2 AND alive<>0"),
                                    {{QString(), target}, {QString(), v.toLongLong()}})
                              .toByteArray()
                        : QByteArray();
                    values << columns[i] + QStringLiteral("=r:") + (to.isEmpty() ? QStringLiteral("-") : QString::fromLatin1(to.toHex()));
                } else {
                    values << columns[i] + QLatin1Char('=') + shown(cborOf(v));
                }
            }
            rows << values.join(QLatin1Char('|'));
        }
    }
    // Sorting makes the comparison independent of table and query order.
    rows.sort();
    return rows;
}

// The reference: every record and snapshot row of every computer's own
// folder, folded, and shown by following references and replacements.
inline QStringList referenceView(QList<TComputer *> computers, TDbConnection &columnsOf)
{
    QHash<QByteArray, TSyncRowState> states;
    for (TComputer *c : computers) {
        const QList<QByteArray> ledgers = SyncFolderLedgers(c->folder);
        if (ledgers.isEmpty())
            continue;
        const QByteArray ledger = ledgers.first();
        // Assumes the folder's ledger header can be read, because the result is dereferenced
        // directly.
        const TSyncKey key = SyncReadLedgerHeader(c->folder, ledger)->deriveKey(kSecret);
        for (const TSyncFolderFile &f : SyncFolderFiles(c->folder, ledger)) {
            if (f.Computer != SyncComputerOf(c->db()))
                continue;
            const TSyncReadResult read = SyncReadFile(f.Path, ledger, &key);
            for (const TSyncFrame &frame : read.Frames) {
                const QCborArray items = QCborValue::fromCbor(frame.Plain).toArray();
                if (f.Snapshot) {
                    // A snapshot frame that does not start with "rows" is skipped; otherwise items
                    // 1 and 2, together with each entry of item 3, are turned into a row state.
                    if (items.at(0).toString() != QLatin1String("rows"))
                        continue;
                    for (const QCborValue &v : items.at(3).toArray()) {
                        const TSyncRowState s = SyncSnapshotRow(items.at(1).toString(), items.at(2).toArray(), v.toArray());
                        SyncMerge(states[s.Gid], s);
                    }
                    continue;
                }
                for (const QCborValue &v : items) {
                    std::optional<TSyncRecord> r = SyncDecodeRecord(v);
                    // Records that fail to decode, and records of any kind other than Row, are
                    // skipped.
                    if (!r || r->Kind != TSyncKind::Row)
                        continue;
                    // The origin is taken from the file that holds the record before it is merged.
                    r->Origin = f.Computer;
                    SyncMerge(states[r->Gid], SyncStateOf(*r));
                }
            }
        }
    }
    // Follows Replacement links for at most 16 steps and returns the first live gid: if a is dead
    // and replaced by dead b, which is replaced by live c, it returns c. An unknown gid, a dead
    // row without a byte-array replacement, or a longer chain or cycle returns empty.
    auto resolve = [&](QByteArray gid) {
        for (int depth = 0; depth < 16; ++depth) {
            const auto it = states.constFind(gid);
            if (it == states.cend())
                return QByteArray();
            if (it->Alive)
                return gid;
            if (!it->Replacement.isByteArray())
                return QByteArray();
            gid = it->Replacement.toByteArray();
        }
        return QByteArray();
    };
    QStringList rows;
    // QHash order is arbitrary; the sort at the end makes the result comparable.
    for (const TSyncRowState &s : states) {
        const TSyncTable *t = SyncTableNamed(s.Table);
        if (!s.Alive || !t)
            continue;
        // A row with a required reference that is absent or resolves to nothing is left out. A
        // non-required reference in that state is shown as "r:-".
        bool waits = false;
        for (const TSyncReference &r : t->references) {
            const QCborValue v = s.Columns.value(r.column).Value;
            waits = waits || (r.required && (!v.isByteArray() || resolve(v.toByteArray()).isEmpty()));
        }
        if (waits)
            continue;
        QStringList values{t->name, QString::fromLatin1(s.Gid.toHex())};
        for (const TDbColumnInfo &c : columnsOf.columns(t->name)) {
            if (c.name == t->id)
                continue;
            // A column absent from the state is Undefined and is shown as null, the same as a NULL
            // that ledgerView renders through cborOf.
            const QCborValue v = s.Columns.value(c.name).Value;
            bool isRef = false;
            for (const TSyncReference &r : t->references)
                isRef = isRef || r.column == c.name;
            if (isRef) {
                // The reference is shown as the resolved gid, so it points at the live replacement
                // rather than at the deleted row.
                const QByteArray to = v.isByteArray() ? resolve(v.toByteArray()) : QByteArray();
                values << c.name + QStringLiteral("=r:") + (to.isEmpty() ? QStringLiteral("-") : QString::fromLatin1(to.toHex()));
            } else {
                values << c.name + QLatin1Char('=') + shown(v.isUndefined() ? QCborValue(QCborValue::Null) : v);
            }
        }
        rows << values.join(QLatin1Char('|'));
    }
    rows.sort();
    return rows;
}

// The month tables as kept, and as rebuilt from the transactions (rolled back).
inline QStringList monthRows(TDbConnection &db)
{
    QStringList rows;
    // Rows with zero net or a zero count are left out, so zero rows kept in a table do not count
    // as a difference.
    for (const char *sql : {"SELECT * FROM tlw_month_totals WHERE net<>0 ORDER BY 1",
                            "SELECT * FROM tlw_month_cat WHERE tcount<>0 ORDER BY 1, 2, 3"}) {
        TDbQuery q = db.query(QLatin1String(sql));
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.columnCount(); ++i)
                values << q.value(i).toString();
            rows << values.join(QLatin1Char('|'));
        }
    }
    return rows;
}

inline void expectMonthTablesExact(TDbConnection &db)
{
    const QStringList kept = monthRows(db);
    // The scratch transaction is never committed, so the drop and the rebuild stay inside it.
    TDbTransaction scratch(db);
    db.execute(QStringLiteral("DROP TABLE tlw_month_totals"));
    EXPECT_TRUE(EnsureMonthTotalsCache(db));
    EXPECT_EQ(kept, monthRows(db));
}

// Equal lists of rows, or the rows that differ.
inline ::testing::AssertionResult sameRows(const QStringList &actual, const QStringList &expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    int shownLines = 0;
    for (const QString &row : actual)
        if (!expected.contains(row) && shownLines++ < 12)
            failure << "\n  only here:     " << row.toStdString();
    for (const QString &row : expected)
        if (!actual.contains(row) && shownLines++ < 24)
            failure << "\n  only expected: " << row.toStdString();
    if (shownLines == 0)
        failure << "\n  the same rows, another count of them";
    return failure;
}

// Every computer syncs and every folder gets every file, until nothing changes.
inline void settleAll(QList<TComputer *> computers, int rounds = 6)
{
    for (int round = 0; round < rounds; ++round) {
        int moved = 0;
        for (TComputer *c : computers) {
            const TSyncReport r = c->sync();
            EXPECT_TRUE(r.Ok) << qPrintable(c->name) << ": " << qPrintable(r.Problems.join(QLatin1Char('\n')));
            moved += r.Sent + r.Applied;
            deliverAll(computers);
        }
        if (moved == 0)
            return;
    }
    ADD_FAILURE() << "the computers did not settle";
}

struct SyncFixture : ::testing::Test
{
    void SetUp() override
    {
        dir = freshTestDir();
        // Every test starts from an empty directory and a clock fixed at the same moment; TearDown
        // passes an invalid QDateTime.
        TClock::setFixed(QDateTime(QDate(2024, 5, 20), QTime(10, 0)));
    }
    void TearDown() override { TClock::setFixed(QDateTime()); }
    // A computer with a budget file of its own; with join, an empty one that joins.
    TComputer &computer(const QString &name)
    {
        // The TComputer lives on the heap, so the returned reference stays valid when the vector
        // grows.
        computers.push_back(std::make_unique<TComputer>(dir, name));
        computers.back()->open();
        return *computers.back();
    }
    QList<TComputer *> all()
    {
        // Raw pointers in the order the computers were created; the vector keeps ownership.
        QList<TComputer *> list;
        for (auto &c : computers)
            list << c.get();
        return list;
    }
    QString dir;
    std::vector<std::unique_ptr<TComputer>> computers;
};

} // namespace synctest
