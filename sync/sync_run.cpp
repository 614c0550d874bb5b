/*
 * Runs one sync exchange between a budget database and a shared folder. TRun::run opens the
 * folder's ledger, or creates or joins it, and keeps the ledger and computer ids as sync settings.
 * It then checks that the file is still the same computer, writes owed frames to its own log, and
 * captures local changes as new frames. After that it reads the other computers' logs and
 * snapshots into rows, and may write a snapshot and delete old segments. Outgoing records first
 * become rows of tlw_sync_frame inside a transaction (queue) and reach the log file only
 * afterwards (settle), so a failed write leaves them owed for a later run. The settings "next",
 * "segment", "snapped" and "acked" carry state between these steps and between runs.
 */
#include "sync_run.h"

#include "base/hybrid_clock.h"
#include "i18n/message_format.h"
#include "ledger/dm_categories.h"
#include "store/engine.h"
#include "store/page_cache.h"
#include "store/sync_capture.h"
#include "store/sync_tables.h"
#include "sync_folder.h"
#include "sync_ids.h"
#include "sync_log_file.h"
#include "sync_rows.h"
#include "sync_send.h"
#include "sync_snapshot.h"
#include "sync_store.h"
#include "sync_texts.h"

#include <QCborArray>
#include <QCborMap>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <algorithm>
#include <numeric>

namespace {

// queue cuts records into frames of at most this many records. For example, 12000 records become
// frames of 5000, 5000 and 2000, whose first sequence numbers are next, next+5000 and next+10000.
constexpr int kRecordsPerFrame = 5000;

// State of a single run: run() calls open, checkIdentity, settle, send, receive and compact in
// that order, and each step relies on m_folder, m_ledger, m_key and m_me set by the earlier ones.
class TRun
{
public:
    TRun(TDbConnection &db, const TSyncOptions &o) : m_db(db), m_o(o) {}
    TSyncReport run();

private:
    bool open();
    void checkIdentity();
    bool settle();
    void send();
    void receive();
    void compact(bool force);

    void queue(const QList<TSyncRecord> &records);
    TSyncFileHeader logHeader(quint32 segment) const;
    // Gives the sequence number of the last record in one of this computer's own log segments, or
    // 0 when the segment has no readable frames; stop and goodEnd report how and where reading
    // ended.
    qint64 lastInLog(quint32 segment, TSyncReadStop *stop = nullptr, qint64 *goodEnd = nullptr);
    QList<TSyncFolderFile> ownSegments();
    void problem(const TDmText &text, const QVariantList &args = {});
    qint64 setting(const char *key) { return SyncSetting(m_db, QLatin1String(key)).toLongLong(); }
    void setSetting(const char *key, const QVariant &v) { SetSyncSetting(m_db, QLatin1String(key), v); }
    // bulk: into a budget file that holds no synced rows yet (a computer joining).
    bool applySnapshot(const TSyncFolderFile &file, TSyncRows &rows, QMap<quint64, TSyncPeer> &peers, bool bulk = false);

    TDbConnection &m_db;
    const TSyncOptions &m_o;
    // The outcome handed back to the caller; problem() also marks it failed.
    TSyncReport m_r;
    QString m_folder;
    // Ledger id, taken from the settings, or from the folder header when setting up or joining.
    QByteArray m_ledger;
    TSyncKey m_key;
    // This computer's id; 0 until open() sets it, and checkIdentity may replace it.
    quint64 m_me = 0;
    // Set only when this run created the folder, so compact writes a snapshot regardless of its
    // thresholds.
    bool m_forceSnapshot = false;
};

// Records a problem and marks the report failed, but does not stop the run; each caller decides
// whether to return.
void TRun::problem(const TDmText &text, const QVariantList &args)
{
    m_r.Ok = false;
    m_r.Problems << formatMessage(DmTextOf(text), args);
}

// The same header values go to SyncSealFrame, SyncOpenFrame and SyncAppendFrames, so a frame must
// be opened and appended with the segment it was sealed for.
TSyncFileHeader TRun::logHeader(quint32 segment) const
{
    TSyncFileHeader h;
    h.Kind = TSyncFileKind::Log;
    h.Ledger = m_ledger;
    h.Computer = m_me;
    h.Segment = segment;
    return h;
}

// Own log segments of this ledger in the folder, snapshots excluded.
QList<TSyncFolderFile> TRun::ownSegments()
{
    QList<TSyncFolderFile> own;
    for (const TSyncFolderFile &f : SyncFolderFiles(m_folder, m_ledger))
        if (!f.Snapshot && f.Computer == m_me)
            own << f;
    return own;
}

qint64 TRun::lastInLog(quint32 segment, TSyncReadStop *stop, qint64 *goodEnd)
{
    // No key is passed, because only frame positions and sequence numbers are used here.
    const TSyncReadResult read = SyncReadFile(SyncLogPath(m_folder, m_ledger, m_me, segment), m_ledger, nullptr);
    if (stop)
        *stop = read.Header ? read.Stop : TSyncReadStop::End;
    if (goodEnd)
        *goodEnd = read.Header ? read.Offset : 0;
    if (read.Frames.isEmpty())
        return 0;
    // For example, a last frame with First 101 and Count 50 gives 150.
    return read.Frames.last().First + read.Frames.last().Count - 1;
}

bool TRun::open()
{
    m_folder = QDir(m_o.Folder).absolutePath();
    // The path is made absolute before the checks, so the comparison below works on absolute
    // paths; an empty Folder is refused explicitly.
    if (m_o.Folder.isEmpty() || !QFileInfo(m_folder).isDir()) {
        problem(SyncTextNoFolder, {m_o.Folder});
        return false;
    }
    const QString budget = QFileInfo(m_db.fileName()).absoluteFilePath();
    const QString canonicalFolder = QFileInfo(m_folder).canonicalFilePath();
    const QString canonicalBudget = QFileInfo(budget).canonicalFilePath();
    // Refuses a budget file that lies inside the sync folder, compared both by absolute path and
    // by canonical path so that symbolic links are caught too.
    if (budget.startsWith(m_folder + QLatin1Char('/'))
        || (!canonicalFolder.isEmpty() && canonicalBudget.startsWith(canonicalFolder + QLatin1Char('/')))) {
        problem(SyncTextHoldsFile);
        return false;
    }
    if (m_o.Secret.isEmpty()) {
        problem(SyncTextNoSecret);
        return false;
    }
    // Already syncing: ledger and computer come from the settings, and the folder must still hold
    // that ledger's header and accept the secret.
    if (SyncEnabled(m_db)) {
        m_ledger = SyncSetting(m_db, QStringLiteral("ledger")).toByteArray();
        m_me = quint64(setting("computer"));
        const std::optional<TSyncLedgerHeader> header = SyncReadLedgerHeader(m_folder, m_ledger);
        if (!header) {
            // The message tells apart a folder with no ledger at all from one that holds only
            // other ledgers.
            problem(SyncFolderLedgers(m_folder).isEmpty() ? SyncTextNoHeader : SyncTextOtherLedger, {m_folder});
            return false;
        }
        m_key = header->deriveKey(m_o.Secret);
        if (!header->accepts(m_key)) {
            problem(SyncTextWrongSecret);
            return false;
        }
        return true;
    }
    const QList<QByteArray> ledgers = SyncFolderLedgers(m_folder);
    // Several ledgers in one folder leave no way to choose which to join.
    if (ledgers.size() > 1) {
        problem(SyncTextManyLedgers, {m_folder});
        return false;
    }
    // Setting up: the header is written to the folder before anything changes in the database, so
    // a failed write leaves the file not syncing.
    if (ledgers.isEmpty()) {
        // The first computer: the folder gets the ledger's header, the file its ids.
        const TSyncLedgerHeader header = TSyncLedgerHeader::create(m_o.Secret, &m_key);
        QString error;
        if (!SyncWriteWholeFile(SyncHeaderPath(m_folder, header.Ledger), header.bytes(), &error)) {
            problem(SyncTextCannotWrite, {error});
            return false;
        }
        m_ledger = header.Ledger;
        m_me = SyncNewComputerId();
        TDbTransaction tx(m_db);
        EnsureSyncTables(m_db);
        setSetting("ledger", m_ledger);
        setSetting("computer", qint64(m_me));
        setSetting("next", 1);
        setSetting("segment", 0);
        // Gives every existing row a global id stamped with this computer and the current time.
        SyncMapUnmapped(m_db, SyncNextTime(m_db), m_me);
        // What the history would send of actions before this moment is in the snapshot.
        m_db.execute(QStringLiteral("DELETE FROM tlw_sync_out"));
        tx.commit();
        m_r.SetUp = true;
        // The first snapshot must exist at once, because the history of rows before setup never
        // enters a log.
        m_forceSnapshot = true;
        return true;
    }
    // Joining a folder whose single ledger has a header: the secret must match before the file is
    // checked and changed.
    const std::optional<TSyncLedgerHeader> header = SyncReadLedgerHeader(m_folder, ledgers.first());
    if (!header) {
        problem(SyncTextNoHeader, {m_folder});
        return false;
    }
    m_key = header->deriveKey(m_o.Secret);
    if (!header->accepts(m_key)) {
        problem(SyncTextWrongSecret);
        return false;
    }
    // Every synced table present in the file must be empty, except accounts, which may hold one
    // row.
    for (const TSyncTable &t : SyncTables()) {
        if (m_db.columns(t.name).isEmpty())
            continue;
        // A new budget file starts with one account of its own; the ledger's come with the snapshot.
        const qint64 allowed = t.name == QLatin1String("accounts") ? 1 : 0;
        if (m_db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(TDbConnection::quoteIdentifier(t.name))).toLongLong() > allowed) {
            problem(SyncTextNotEmpty);
            return false;
        }
    }
    m_ledger = header->Ledger;
    m_me = SyncNewComputerId();
    TDbTransaction tx(m_db);
    if (!m_db.columns(QStringLiteral("accounts")).isEmpty())
        m_db.execute(QStringLiteral("DELETE FROM accounts"));
    EnsureSyncTables(m_db);
    setSetting("ledger", m_ledger);
    setSetting("computer", qint64(m_me));
    setSetting("next", 1);
    setSetting("segment", 0);
    SyncNextTime(m_db);
    tx.commit();
    // With tlw_sync_row still empty, receive() later treats this file as fresh and loads the best
    // snapshot in bulk.
    m_r.Joined = true;
    return true;
}

// A budget file copied to another machine, or put back from a backup, must not
// write its computer's log as well: it takes a new id and reads the old one's
// log like anybody else's.
void TRun::checkIdentity()
{
    // The identity is the hex machine id, a '|', then the file's absolute path.
    const QString machine = QString::fromLatin1(QSysInfo::machineUniqueId().toHex()) + QLatin1Char('|')
        + QFileInfo(m_db.fileName()).absoluteFilePath();
    const QString stored = SyncSetting(m_db, QStringLiteral("machine")).toString();
    const qint64 next = setting("next");
    qint64 logged = 0;
    // logged becomes the highest sequence number this computer id has in the folder.
    for (const TSyncFolderFile &f : ownSegments())
        logged = std::max(logged, lastInLog(f.Segment));
    // The file moved on this machine (its old name is gone): still the same computer.
    const QString storedPath = stored.section(QLatin1Char('|'), 1);
    const bool moved = !stored.isEmpty() && stored != machine
        && stored.section(QLatin1Char('|'), 0, 0) == machine.section(QLatin1Char('|'), 0, 0)
        && !QFileInfo::exists(storedPath);
    // The identity is kept when the machine string matches, or the file moved on the same machine,
    // and the logs hold nothing past next-1. For example, with next 201 and logged 250, another
    // copy wrote records 201 to 250 under this id, so this file takes a new one.
    if (!stored.isEmpty() && (stored == machine || moved) && logged <= next - 1) {
        if (moved)
            setSetting("machine", machine);
        return;
    }
    TDbTransaction tx(m_db);
    // On the first check there is no stored machine string, so only the string is stored below.
    if (!stored.isEmpty()) {
        const quint64 old = m_me;
        // Frames owed under the old id are sent again under the new one.
        QList<TSyncRecord> owed;
        // written ends as the lowest owed sequence number minus one, which is the last record the
        // log really holds. For example, with next 201 and owed frames starting at 181, written is
        // 180.
        qint64 written = next - 1;
        {
            TDbQuery q = m_db.query(QStringLiteral("SELECT seq, bytes, segment FROM tlw_sync_frame ORDER BY seq"));
            while (q.next()) {
                written = std::min(written, q.int64(0) - 1);
                const std::optional<QByteArray> plain
                    = SyncOpenFrame(m_key, logHeader(quint32(q.int64(2))), q.value(1).toByteArray());
                // Frames that fail to open are skipped, and their records are not re-sent.
                if (!plain)
                    continue;
                for (const QCborValue &v : QCborValue::fromCbor(*plain).toArray())
                    if (std::optional<TSyncRecord> r = SyncDecodeRecord(v))
                        owed << *r;
            }
        }
        m_db.execute(QStringLiteral("DELETE FROM tlw_sync_frame"));
        m_me = SyncNewComputerId();
        // The old id becomes an ordinary peer. Its records up to written count as applied here
        // already, and its log is read again from segment 0, offset 0.
        TSyncPeer peer = SyncPeer(m_db, old);
        peer.Applied = std::max<qint64>(peer.Applied, written);
        peer.Segment = 0;
        peer.Offset = 0;
        StoreSyncPeer(m_db, peer);
        setSetting("computer", qint64(m_me));
        setSetting("next", 1);
        setSetting("segment", 0);
        // Clears the snapshot mark and the last ack, so the new id starts compacting and
        // acknowledging from scratch.
        setSetting("snapped", 0);
        setSetting("acked", QByteArray());
        // The owed records are sealed again under the new id and start again at sequence 1.
        queue(owed);
    }
    setSetting("machine", machine);
    tx.commit();
}

// Seals records into frames stored in tlw_sync_frame and advances "next". Every caller here holds
// a transaction around it, so frames and the "next" setting commit together.
void TRun::queue(const QList<TSyncRecord> &records)
{
    // An empty list changes neither "next" nor the counts.
    if (records.isEmpty())
        return;
    qint64 next = setting("next");
    const quint32 segment = quint32(setting("segment"));
    for (qsizetype from = 0; from < records.size(); from += kRecordsPerFrame) {
        const qsizetype n = std::min<qsizetype>(kRecordsPerFrame, records.size() - from);
        QCborArray items;
        for (qsizetype i = 0; i < n; ++i)
            items << SyncEncodeRecord(records[from + i]);
        const QByteArray frame = SyncSealFrame(m_key, logHeader(segment), next, quint32(n), QCborValue(items).toCbor());
        m_db.execute(QStringLiteral("INSERT INTO tlw_sync_frame (seq, count, segment, bytes) VALUES (?1, ?2, ?3, ?4)"),
                     {{QString(), next}, {QString(), qint64(n)}, {QString(), qint64(segment)}, {QString(), frame}});
        next += n;
    }
    setSetting("next", next);
    // Counts every queued record, including re-sent ones and acks.
    m_r.Sent += int(records.size());
}

// Moves owed frames into the log files, one segment group at a time in sequence order. Each group
// is deleted from tlw_sync_frame only after its append succeeds.
bool TRun::settle()
{
    struct TOwed
    {
        qint64 seq, count;
        quint32 segment;
        QByteArray bytes;
    };
    QList<TOwed> owed;
    {
        TDbQuery q = m_db.query(QStringLiteral("SELECT seq, count, segment, bytes FROM tlw_sync_frame ORDER BY seq"));
        while (q.next())
            owed << TOwed{q.int64(0), q.int64(1), quint32(q.int64(2)), q.value(3).toByteArray()};
    }
    qsizetype i = 0;
    while (i < owed.size()) {
        const quint32 segment = owed[i].segment;
        const QString path = SyncLogPath(m_folder, m_ledger, m_me, segment);
        TSyncReadStop stop = TSyncReadStop::End;
        qint64 goodEnd = 0;
        const qint64 last = lastInLog(segment, &stop, &goodEnd);
        QString error;
        // Damage inside one's own log stops settling entirely; nothing is appended after it.
        if (stop == TSyncReadStop::Damaged || stop == TSyncReadStop::Refused) {
            problem(SyncTextDamaged, {QFileInfo(path).fileName()});
            return false;
        }
        // A torn tail of one's own log is one's own interrupted append.
        if (stop == TSyncReadStop::Torn && goodEnd > 0 && !SyncTruncateFile(path, goodEnd, &error)) {
            problem(SyncTextCannotWrite, {error});
            return false;
        }
        QList<QByteArray> frames;
        qint64 upTo = 0;
        qsizetype j = i;
        // Frames whose sequence number is at or below the log's last one are already in the file
        // from an earlier interrupted run and are not appended twice. For example, with owed
        // frames at 101 and 151 of 50 records each and a log ending at 150, only 151 is appended.
        for (; j < owed.size() && owed[j].segment == segment; ++j) {
            if (owed[j].seq > last)
                frames << owed[j].bytes;
            upTo = owed[j].seq;
        }
        if (!frames.isEmpty() && !SyncAppendFrames(path, logHeader(segment), frames, &error)) {
            problem(SyncTextCannotWrite, {error});
            // Waiting counts the records of this group and of every later group, all still owed.
            m_r.Waiting += int(std::accumulate(owed.begin() + i, owed.end(), qint64(0),
                                               [](qint64 s, const TOwed &o) { return s + o.count; }));
            return false;
        }
        // upTo is the first sequence number of the group's last frame, so the delete removes
        // exactly this group and earlier ones.
        m_db.execute(QStringLiteral("DELETE FROM tlw_sync_frame WHERE seq <= ?1"), {{QString(), upTo}});
        i = j;
    }
    return true;
}

void TRun::send()
{
    {
        // Capture, Forget records and queueing commit together; the file append in settle()
        // happens only after the commit.
        TDbTransaction tx(m_db);
        TSyncRows rows(m_db, m_me);
        QList<TSyncRecord> records = SyncTakeCaptured(m_db, rows);
        // Then what was written past the write layer (none, as a rule).
        SyncCaptureStrays(m_db);
        // A second take picks up the entries that SyncCaptureStrays just added.
        records += SyncTakeCaptured(m_db, rows);
        for (quint64 computer : m_o.Forget) {
            // This computer never forgets itself.
            if (computer == m_me)
                continue;
            TSyncRecord r;
            r.Kind = TSyncKind::Forget;
            r.Time = SyncNextTime(m_db);
            r.Computer = computer;
            records << r;
            TSyncPeer peer = SyncPeer(m_db, computer);
            // The peer is marked forgotten at the Forget record's own time, so compact stops
            // waiting for its acks.
            peer.Forgotten = r.Time;
            StoreSyncPeer(m_db, peer);
        }
        queue(records);
        m_r.ChangedTables += rows.changedTables();
        tx.commit();
    }
    settle();
}

bool TRun::applySnapshot(const TSyncFolderFile &file, TSyncRows &rows, QMap<quint64, TSyncPeer> &peers, bool bulk)
{
    // A bulk read writes the snapshot straight into an empty file; otherwise its rows merge
    // through rows like log records do.
    const TSyncSnapshotRead read = bulk ? SyncJoinSnapshot(m_db, file.Path, m_ledger, m_key)
                                        : SyncApplySnapshot(rows, file.Path, m_ledger, m_key);
    if (read.Refused)
        problem(SyncTextRefused, {QFileInfo(file.Path).fileName()});
    // A refused or incomplete snapshot raises no peer's Applied; refused also adds a problem.
    if (!read.Complete)
        return false;
    // For every other computer the snapshot covers, Applied rises to that coverage, so reading its
    // log skips what the snapshot already held.
    for (auto it = read.Covers.cbegin(); it != read.Covers.cend(); ++it) {
        if (it.key() == m_me)
            continue;
        if (!peers.contains(it.key()))
            peers.insert(it.key(), SyncPeer(m_db, it.key()));
        TSyncPeer &p = peers[it.key()];
        p.Applied = std::max(p.Applied, it.value());
    }
    return true;
}

void TRun::receive()
{
    // Other computers' files are grouped by computer. A computer with only a snapshot gets an
    // empty log list, so the loop below still reaches it.
    const QList<TSyncFolderFile> files = SyncFolderFiles(m_folder, m_ledger);
    QMap<quint64, QList<TSyncFolderFile>> logs;
    QList<TSyncFolderFile> snapshots;
    for (const TSyncFolderFile &f : files) {
        if (f.Computer == m_me)
            continue;
        if (f.Snapshot)
            snapshots << f;
        else
            logs[f.Computer] << f;
    }
    // A computer whose whole log was compacted away is read from its snapshot.
    for (const TSyncFolderFile &s : snapshots)
        if (!logs.contains(s.Computer))
            logs.insert(s.Computer, {});

    m_r.Computers = int(logs.size());
    TDbTransaction tx(m_db);
    TSyncRows rows(m_db, m_me);
    QMap<quint64, TSyncPeer> peers;
    for (const TSyncPeer &p : SyncPeers(m_db))
        peers.insert(p.Computer, p);
    const qint64 wall = HybridClock::wallMs();
    qint64 latest = 0;
    QSet<quint64> ahead;
    QSet<quint64> usedSnapshots;
    QMap<quint64, qint64> forgotten;
    // Acks are not acknowledged, or two computers would answer each other for ever.
    bool worthAck = false;

    // Joining: the snapshot that covers most first, then the logs from where it ends.
    const bool fresh = m_db.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM tlw_sync_row)")).toLongLong() == 0;
    // The snapshot chosen is the complete one with the largest sum of coverage. For example,
    // covers {A:100, B:40} (sum 140) beats {A:120} (sum 120).
    if (fresh && !snapshots.isEmpty()) {
        const TSyncFolderFile *best = nullptr;
        qint64 bestSum = -1;
        for (const TSyncFolderFile &s : snapshots) {
            const TSyncSnapshotRead covers = SyncSnapshotCovers(s.Path, m_ledger, m_key);
            qint64 sum = 0;
            for (qint64 n : covers.Covers)
                sum += n;
            if (covers.Complete && sum > bestSum) {
                best = &s;
                bestSum = sum;
            }
        }
        if (best && applySnapshot(*best, rows, peers, true)) {
            usedSnapshots.insert(best->Computer);
            worthAck = true;
        }
    }
    // After a join, which keeps the month tables by itself.
    rows.beginMonthTotals();
    // A table that gained columns since the last run shows what records kept for them.
    for (const TSyncTable &t : SyncTables()) {
        // Column names are stored as a comma-joined list under "columns.<table>"; any difference,
        // added columns included, makes rows show the table again.
        QStringList names;
        for (const TDbColumnInfo &c : m_db.columns(t.name))
            names << c.name;
        const QString key = QStringLiteral("columns.") + t.name;
        if (SyncSetting(m_db, key).toString() != names.join(QLatin1Char(','))) {
            rows.showTableAgain(t.name);
            SetSyncSetting(m_db, key, names.join(QLatin1Char(',')));
        }
    }

    // Each computer gets at most two passes. The first reads its logs from the stored segment and
    // offset. If records are missing at the start, one snapshot is applied and the logs are read
    // again.
    for (auto it = logs.begin(); it != logs.end(); ++it) {
        const quint64 computer = it.key();
        if (!peers.contains(computer))
            peers.insert(computer, SyncPeer(m_db, computer));
        for (int attempt = 0; attempt < 2; ++attempt) {
            TSyncPeer &p = peers[computer];
            qint64 gapFrom = 0;
            bool stopped = false;
            for (const TSyncFolderFile &file : *it) {
                // Earlier segments are fully read already; after a stop or a gap the rest of this
                // computer's files wait.
                if (file.Segment < p.Segment || stopped || gapFrom)
                    continue;
                // Only the stored segment resumes at the stored offset; later segments are read
                // from the start.
                const qint64 offset = file.Segment == p.Segment ? p.Offset : 0;
                const TSyncReadResult read = SyncReadFile(file.Path, m_ledger, &m_key, offset);
                // A file whose header names another computer, another segment or another kind is
                // refused, and the rest of this computer's files are not read.
                if (read.Header && (read.Header->Computer != computer || read.Header->Segment != file.Segment
                                    || read.Header->Kind != TSyncFileKind::Log)) {
                    problem(SyncTextRefused, {QFileInfo(file.Path).fileName()});
                    stopped = true;
                    break;
                }
                for (const TSyncFrame &frame : read.Frames) {
                    const qint64 last = frame.First + qint64(frame.Count) - 1;
                    // A frame already applied, for example through a snapshot, only advances the
                    // read position.
                    if (last <= p.Applied) {
                        p.Segment = file.Segment;
                        p.Offset = frame.End;
                        continue;
                    }
                    // A gap: for example, Applied 100 and a frame starting at 151 give gapFrom
                    // 101, and no later frame of this computer is applied before the gap is
                    // filled.
                    if (frame.First > p.Applied + 1) {
                        gapFrom = p.Applied + 1;
                        break;
                    }
                    const QCborArray items = QCborValue::fromCbor(frame.Plain).toArray();
                    for (qsizetype i = 0; i < items.size(); ++i) {
                        const qint64 seq = frame.First + i;
                        // A frame that overlaps what is applied skips its leading records one by
                        // one.
                        if (seq <= p.Applied)
                            continue;
                        std::optional<TSyncRecord> r = SyncDecodeRecord(items.at(i));
                        if (!r)
                            continue; // a kind a newer version writes
                        r->Origin = computer;
                        r->Seq = seq;
                        latest = std::max(latest, r->Time);
                        p.Latest = std::max(p.Latest, r->Time);
                        if (p.Forgotten && r->Time > p.Forgotten)
                            p.Forgotten = 0; // back: a member again
                        // A record more than MaxAheadMs past this machine's wall clock marks its
                        // computer for a note.
                        if (HybridClock::toMs(r->Time) > wall + HybridClock::MaxAheadMs)
                            ahead.insert(computer);
                        switch (r->Kind) {
                        case TSyncKind::Row:
                            rows.merge(SyncStateOf(*r));
                            ++m_r.Applied;
                            worthAck = true;
                            break;
                        // Acks only update the peer, and leave worthAck unchanged.
                        case TSyncKind::Ack: p.Acked = r->Applied; break;
                        case TSyncKind::Forget:
                            if (r->Computer != m_me)
                                forgotten[r->Computer] = std::max(forgotten.value(r->Computer), r->Time);
                            worthAck = true;
                            break;
                        }
                    }
                    // The position advances per frame, so an interrupted read resumes after the
                    // last whole frame.
                    p.Applied = last;
                    p.Segment = file.Segment;
                    p.Offset = frame.End;
                }
                if (gapFrom)
                    break;
                if (read.Stop == TSyncReadStop::Refused) {
                    problem(SyncTextRefused, {QFileInfo(file.Path).fileName()});
                    stopped = true;
                } else if (read.Stop == TSyncReadStop::Damaged) {
                    problem(SyncTextDamaged, {QFileInfo(file.Path).fileName()});
                    stopped = true;
                } else if (read.Stop == TSyncReadStop::Torn) {
                    // A torn tail is another computer's append still in progress: it counts as
                    // waiting, not as a problem.
                    ++m_r.Waiting;
                    stopped = true;
                }
            }
            // For a computer with no log file, a gap exists when its own snapshot covers more than
            // is applied.
            if (!gapFrom && it->isEmpty()) {
                // No log at all: what a snapshot holds of it beyond what is applied.
                for (const TSyncFolderFile &s : snapshots)
                    if (s.Computer == computer && !usedSnapshots.contains(s.Computer)
                        && SyncSnapshotCovers(s.Path, m_ledger, m_key).Covers.value(computer) > p.Applied)
                        gapFrom = p.Applied + 1;
            }
            if (!gapFrom)
                break;
            // The records before the log's first one were compacted away: a snapshot holds them.
            bool found = false;
            for (const TSyncFolderFile &s : snapshots) {
                // Each snapshot is used at most once per run, the bulk join's included.
                if (usedSnapshots.contains(s.Computer))
                    continue;
                const TSyncSnapshotRead covers = SyncSnapshotCovers(s.Path, m_ledger, m_key);
                // The snapshot must cover at least the first missing record; applying it raises
                // Applied, and the second pass skips what it covered.
                if (covers.Complete && covers.Covers.value(computer) >= gapFrom) {
                    usedSnapshots.insert(s.Computer);
                    found = applySnapshot(s, rows, peers);
                    break;
                }
            }
            if (!found) {
                // The snapshot is on its way (a sync tool delivers files in any order).
                m_r.Notes << formatMessage(DmTextOf(SyncTextMissing), {SyncComputerName(computer)});
                ++m_r.Waiting;
                break;
            }
        }
    }
    for (auto f = forgotten.cbegin(); f != forgotten.cend(); ++f) {
        if (!peers.contains(f.key()))
            peers.insert(f.key(), SyncPeer(m_db, f.key()));
        TSyncPeer &gone = peers[f.key()];
        // A Forget counts only when it is later than every record read from that computer; a
        // computer that wrote afterwards stays a member.
        if (f.value() > gone.Latest)
            gone.Forgotten = std::max(gone.Forgotten, f.value());
    }
    for (quint64 computer : ahead)
        m_r.Notes << formatMessage(DmTextOf(SyncTextAhead), {SyncComputerName(computer)});
    // Records that the repair produces are queued together with the ack.
    QList<TSyncRecord> out = rows.repair();
    rows.endMonthTotals();
    SyncReceiveTime(m_db, latest);
    // What this computer has applied, for the others' compaction.
    QMap<quint64, qint64> applied;
    // Every peer is stored; only peers with something applied go into the ack.
    for (const TSyncPeer &p : peers) {
        StoreSyncPeer(m_db, p);
        if (p.Applied > 0)
            applied.insert(p.Computer, p.Applied);
    }
    QCborMap ackMap;
    for (auto a = applied.cbegin(); a != applied.cend(); ++a)
        ackMap.insert(qint64(a.key()), a.value());
    const QByteArray ackBytes = QCborValue(ackMap).toCbor();
    // An ack is sent only after rows, Forget records or a snapshot arrived, only when the map
    // differs from the last one sent, and never empty.
    if (worthAck && ackBytes != SyncSetting(m_db, QStringLiteral("acked")).toByteArray() && !applied.isEmpty()) {
        TSyncRecord ack;
        ack.Kind = TSyncKind::Ack;
        ack.Time = SyncNextTime(m_db);
        ack.Applied = applied;
        out << ack;
        setSetting("acked", ackBytes);
    }
    // The queued records commit with the applied rows; settle() then writes them to the log after
    // the commit.
    queue(out);
    m_r.Waiting += rows.waiting();
    m_r.ChangedTables += rows.changedTables();
    tx.commit();
    settle();
}

void TRun::compact(bool force)
{
    // last is the sequence number of this computer's newest record.
    const qint64 last = setting("next") - 1;
    // A snapshot costs the whole ledger: written once the log since the last
    // one is a quarter of the ledger's size, its cost per record stays small.
    if (!force) {
        const qint64 since = last - setting("snapped");
        // Both thresholds must be passed. For example, with SnapshotEvery 10000 and 80000 rows, at
        // least 20000 own records are needed since the last snapshot.
        if (since < m_o.SnapshotEvery
            || since < m_db.scalar(QStringLiteral("SELECT count(*) FROM tlw_sync_row")).toLongLong() / 4)
            return;
    }
    if (m_db.scalar(QStringLiteral("SELECT count(*) FROM tlw_sync_frame")).toLongLong() > 0)
        return; // frames owed: the log must hold them before a new segment starts
    // The snapshot covers all own records and, for each peer, what was applied from it.
    QMap<quint64, qint64> covers;
    covers.insert(m_me, last);
    for (const TSyncPeer &p : SyncPeers(m_db))
        if (p.Applied > 0)
            covers.insert(p.Computer, p.Applied);
    QString error;
    if (!SyncWriteSnapshot(m_db, SyncSnapshotPath(m_folder, m_ledger, m_me), m_key, m_ledger, m_me, covers, &error)) {
        problem(SyncTextCannotWrite, {error});
        return;
    }
    const quint32 segment = quint32(setting("segment"));
    {
        TDbTransaction tx(m_db);
        setSetting("snapped", last);
        // A new segment starts only if the current one has a file, so records after the snapshot
        // go to a fresh segment.
        if (QFileInfo::exists(SyncLogPath(m_folder, m_ledger, m_me, segment)))
            setSetting("segment", qint64(segment) + 1);
        tx.commit();
    }
    // Own segments every member has applied go; the snapshot holds them for a computer that joins later.
    qint64 everyone = last;
    QSet<quint64> members;
    for (const TSyncFolderFile &f : SyncFolderFiles(m_folder, m_ledger))
        if (f.Computer != m_me)
            members.insert(f.Computer);
    for (const TSyncPeer &p : SyncPeers(m_db))
        if (members.contains(p.Computer) && p.Forgotten == 0)
            everyone = std::min(everyone, p.Acked.value(m_me));
    const quint32 current = quint32(setting("segment"));
    // Only segments before the current one go, and only when their last record is at or below
    // everyone.
    for (const TSyncFolderFile &f : ownSegments()) {
        if (f.Segment >= current)
            continue;
        const qint64 end = lastInLog(f.Segment);
        if (end <= everyone)
            QFile::remove(f.Path);
    }
}

TSyncReport TRun::run()
{
    try {
        // The page cache setting lasts for the whole run.
        const TPageCacheScope cache(m_db, 131072);
        if (!open())
            return m_r;
        // The folder setting is written only when it changes.
        if (SyncSetting(m_db, QStringLiteral("folder")).toString() != m_folder) {
            TDbTransaction tx(m_db);
            setSetting("folder", m_folder);
            tx.commit();
        }
        checkIdentity();
        m_r.Computer = m_me;
        settle();
        send();
        receive();
        compact(m_forceSnapshot);
    } catch (const TDbError &e) {
        m_r.Ok = false;
        m_r.Problems << e.message();
    } catch (const std::exception &e) {
        m_r.Ok = false;
        m_r.Problems << QString::fromLocal8Bit(e.what());
    }
    // Waiting also counts records still owed in tlw_sync_frame; database errors here are ignored,
    // so the report still goes back.
    try {
        if (SyncEnabled(m_db))
            m_r.Waiting += int(m_db.scalar(QStringLiteral("SELECT coalesce(sum(count),0) FROM tlw_sync_frame")).toLongLong());
    } catch (const TDbError &) {
    }
    return m_r;
}

} // namespace

TSyncReport SyncRun(TDbConnection &db, const TSyncOptions &options)
{
    TRun run(db, options);
    return run.run();
}

quint64 SyncComputerOf(TDbConnection &db)
{
    // Reads the stored id only when the file syncs.
    return SyncEnabled(db) ? quint64(SyncSetting(db, QStringLiteral("computer")).toLongLong()) : 0;
}

QString SyncFolderOf(TDbConnection &db)
{
    return SyncEnabled(db) ? SyncSetting(db, QStringLiteral("folder")).toString() : QString();
}

void SyncStopFolder(TDbConnection &db)
{
    if (!SyncEnabled(db))
        return;
    TDbTransaction tx(db);
    SetSyncSetting(db, QStringLiteral("folder"), QString());
    tx.commit();
}
