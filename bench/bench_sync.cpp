// What syncing costs (docs/sync.md), on copies of generated ledgers:
//   bench_sync [--transactions N] [--large M] [--runs R] [--large-only]
// Rows (medians over R runs; wall ms for the edits as before, CPU ms for the rest):
//   import_plain / import_synced   50k entries stored by an import, without and with sync on
//   delete_plain / delete_synced   a range of about 10k rows deleted, without and with sync on
//   send_import                    the next sync run after that import: 50k records written
//   setup_M                        setting up the folder from the M-row ledger (its rows mapped, its snapshot)
//   join_M                         a second computer joining from that snapshot
//   compact_M                      compacting the M-row file, as File > Compact copies it
//   apply_10k                      the M-row ledger applying 10k records of the other computer
#include "bench_common.h"
#include "import/import_rows_writer.h"
#include "ledger/dm_totals_cache.h"
#include "ledger/ledger_edits.h"
#include "process_stats.h"
#include "support/private_home.h"
#include "sync/sync_run.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>

namespace {

// Measures what sync adds to imports and range deletes on a cached ledger, and what setting up,
// joining, compacting and applying records cost on a large one. Every measurement works on a fresh
// copy of a cached ledger, opened through TOpen so the data module and its UI live together. The
// small ledger is copied plain and also copied and synced once into its own folder, so each import
// or delete can run with and without sync on. For the large ledger, two files share a folder by
// mirroring files between two directories. The second computer's import is sent, mirrored back and
// applied by the first. Medians of each named row are printed at the end. kImported is the number
// of generated rows in each import.
constexpr int kImported = 50000;
// The number of rows between the two dates that bound the deleted range.
constexpr int kDeleted = 10000;
// The number of rows the second computer imports and the first must then apply.
constexpr int kApplied = 10000;
// Every sync run uses this passphrase, so the two large-ledger files can read each other's
// records.
const QString kSecret = QStringLiteral("bench passphrase");

// Builds n expense rows from a seeded generator. Dates fall up to 3650 days before
// BenchLastMonth(), raw amounts run from 1 to 4,999,999, categories from 1 to 99, and notes repeat
// every 997 rows. The reference is unique per seed and index: seed 7, row 3 gives "BENCH-7-3".
// Seeds 7 and 9 keep the two computers' imports distinct.
std::vector<TTransaction> entries(int n, int seed)
{
    std::vector<TTransaction> rows(static_cast<size_t>(n));
    QRandomGenerator random{static_cast<quint32>(seed)};
    for (int i = 0; i < n; ++i) {
        TTransaction &t = rows[size_t(i)];
        t.FDate = BenchLastMonth().addDays(-int(random.bounded(3650)));
        t.FTransactionType = 1;
        t.FAmountOut = Money::fromRaw(qint64(random.bounded(1, 5000000)));
        t.FCategory = qint32(random.bounded(1, 100));
        t.FNotes = QStringLiteral("STATEMENT ENTRY %1").arg(i % 997);
        t.FReference = QStringLiteral("BENCH-%1-%2").arg(seed).arg(i);
    }
    return rows;
}

// ui is declared before dm, so it is constructed first and the pointer dm receives refers to a
// live object for dm's whole life.
struct TOpen
{
    TBenchUi ui;
    Tdm dm{nullptr, &ui};
    explicit TOpen(const QString &file)
    {
        dm.CurrentBudgetFile = dm.AddBudgetFile(file, QStringLiteral("bench"));
        dm.InitData();
    }
};

// rows is taken by value, so the shared imported vector given to each run stays unchanged even
// though writer.add takes each row by reference. The writer flushes before the month totals are
// finished, and the id returned by flush is the callback's result.
TEditResult import(Tdm &dm, std::vector<TTransaction> rows)
{
    TLedgerEdits edits(dm);
    return edits.StoreImport(int(rows.size()), [&] {
        TMonthTotalsBulkInsert totals(dm.Connection());
        TImportRowsWriter writer(dm.Connection(), &totals);
        for (TTransaction &t : rows)
            writer.add(t);
        const qint32 last = writer.flush();
        totals.finish();
        return last;
    });
}

// A failed sync ends the process with its problems joined on one line, so no timing is ever
// recorded from a failed run.
TSyncReport sync(Tdm &dm, const QString &folder)
{
    TSyncOptions o;
    o.Folder = folder;
    o.Secret = kSecret;
    const TSyncReport r = SyncRun(dm.Connection(), o);
    if (!r.Ok)
        qFatal("sync failed: %s", qPrintable(r.Problems.join(QLatin1Char(' '))));
    return r;
}

// Returns the upper middle for even sizes, for example {3,1,2,4} sorts to index 2, which is 3, and
// returns 0 when no samples were taken.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double msSince(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

void fresh(const QString &from, const QString &to)
{
    // QFile::copy does not overwrite an existing file, so the old copy is removed first.
    QFile::remove(to);
    QFile::copy(from, to);
}

// Copies a folder's files (what a sync tool does).
void mirror(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QString &f : QDir(from).entryList(QDir::Files)) {
        // The target file is removed for the same reason: QFile::copy will not overwrite. Only
        // top-level files are copied.
        QFile::remove(QDir(to).filePath(f));
        QFile::copy(QDir(from).filePath(f), QDir(to).filePath(f));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qint64 transactions = 100000, large = 1000000;
    int runs = 5;
    const QStringList args = app.arguments();
    const bool largeOnly = args.contains(QStringLiteral("--large-only"));
    // The bound i + 1 < size means an option counts only when a value follows it.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--transactions"))
            transactions = args[i + 1].toLongLong();
        else if (args[i] == QLatin1String("--large"))
            large = args[i + 1].toLongLong();
        else if (args[i] == QLatin1String("--runs"))
            runs = args[i + 1].toInt();
    }
    // The cached ledgers are only ever copied from, so the measurements never change them.
    const QString cached = BenchLedger(transactions);
    const QString cachedLarge = BenchLedger(large);
    QTemporaryDir dir;
    UsePrivateHome(dir.filePath(QStringLiteral("home")));
    auto path = [&dir](const char *name) { return dir.filePath(QLatin1String(name)); };
    const QString base = path("base.tlwf"), synced = path("synced.tlwf"), work = path("work.tlwf");
    QFile::copy(cached, base);
    QDate first, last;
    {
        TOpen open(base);
        TDbConnection &db = open.dm.Connection();
        EnsureMonthTotalsCache(db);
        // The delete range runs from the row at offset n/3 to the row kDeleted rows later, in date
        // order. With n = 100,000 those are offsets 33,333 and 43,333. The range holds about 10k
        // rows, or more when other rows share its end dates.
        const qint64 n = db.scalar(QStringLiteral("SELECT count(*) FROM transactions")).toLongLong();
        auto dayAt = [&db](qint64 offset) {
            return QDate::fromString(db.scalar(QStringLiteral("SELECT substr(tdate,1,10) FROM transactions ORDER BY tdate "
                                                              "LIMIT 1 OFFSET ?1"),
                                               {{QString(), offset}})
                                         .toString(),
                                     Qt::ISODate);
        };
        first = dayAt(n / 3);
        last = dayAt(n / 3 + kDeleted);
    }
    // The same file, syncing with a folder of its own.
    const QString folder = path("folder");
    QDir().mkpath(folder);
    // This copy syncs once into its own folder, which sets up the folder and leaves the file with
    // sync on for the "synced" measurements.
    QFile::copy(base, synced);
    {
        TOpen open(synced);
        sync(open.dm, folder);
    }
    const std::vector<TTransaction> imported = entries(kImported, 7);
    std::map<QString, std::vector<double>> ms;
    // With --large-only the loop runs zero times and none of the small-ledger rows are measured.
    for (int run = 0; run < (largeOnly ? 0 : runs); ++run) {
        for (const bool on : {false, true}) {
            // Each variant starts from a fresh copy, so an earlier import or delete never changes
            // what the next one measures.
            fresh(on ? synced : base, work);
            TOpen open(work);
            QElapsedTimer t;
            t.start();
            if (!import(open.dm, imported).Ok)
                qFatal("import failed");
            ms[on ? "import_synced" : "import_plain"].push_back(msSince(t));
            // Only the synced file has a folder to send to, and the sync right after its import is
            // timed in CPU ms as send_import.
            if (on) {
                const double cpu = cpuMs();
                sync(open.dm, folder);
                ms["send_import"].push_back(cpuMs() - cpu);
            }
        }
        for (const bool on : {false, true}) {
            fresh(on ? synced : base, work);
            TOpen open(work);
            TLedgerEdits edits(open.dm);
            QElapsedTimer t;
            t.start();
            if (!edits.DeleteRange(first, last).Ok)
                qFatal("delete failed");
            ms[on ? "delete_synced" : "delete_plain"].push_back(msSince(t));
        }
        // Keep the sync folder as it was set up: the next run sends again.
        for (const QString &f : QDir(folder).entryList({QStringLiteral("*.tlwlog")}, QDir::Files))
            QFile::remove(QDir(folder).filePath(f));
    }
    if (!largeOnly)
        std::printf("ledger of %lld transactions, %d runs\n", static_cast<long long>(transactions), runs);
    if (!largeOnly) {
        for (const char *name : {"import_plain", "import_synced", "delete_plain", "delete_synced", "send_import"})
            std::printf("%-16s median %9.1f ms\n", name, median(ms[name]));
        // Above 1, this ratio is how much slower storing the import is with sync on.
        std::printf("import ratio (synced / plain) %.3f\n", median(ms["import_synced"]) / median(ms["import_plain"]));
        std::printf("delete ratio (synced / plain) %.3f\n", median(ms["delete_synced"]) / median(ms["delete_plain"]));
    }

    // The large ledger: set up, joined, compacted, and 10k records applied.
    std::map<QString, std::vector<double>> large_ms;
    // Without --large-only the large ledger gets half the runs, at least one: 5 runs give 2.
    const int largeRuns = largeOnly ? runs : std::max(1, runs / 2);
    for (int run = 0; run < largeRuns; ++run) {
        const QString a = path("large_a.tlwf"), b = path("large_b.tlwf"), compacted = path("compacted.tlwf");
        const QString folderA = path("large_folder_a"), folderB = path("large_folder_b");
        // The folders and the second file are cleared so that the setup and the join start from
        // nothing in every run.
        QDir(folderA).removeRecursively();
        QDir(folderB).removeRecursively();
        QDir().mkpath(folderA);
        QFile::remove(b);
        QFile::remove(compacted);
        fresh(cachedLarge, a);
        TOpen openA(a);
        double cpu = cpuMs();
        // The first sync of the copied large ledger sets up folder A and is timed as setup.
        sync(openA.dm, folderA);
        large_ms["setup"].push_back(cpuMs() - cpu);
        cpu = cpuMs();
        // An export to a new file with an empty second argument is what is timed as compact.
        openA.dm.Connection().exportTo(compacted, QString());
        large_ms["compact"].push_back(cpuMs() - cpu);
        // Folder B receives A's files as a sync tool would deliver them, so the new empty file b
        // joins from A's snapshot.
        mirror(folderA, folderB);
        TDbConnection::createFile(b, QString());
        TOpen openB(b);
        cpu = cpuMs();
        sync(openB.dm, folderB);
        large_ms["join"].push_back(cpuMs() - cpu);
        // The second computer imports 10k new rows with seed 9 and sends them. Its folder is then
        // mirrored back, so A's next sync is the one that applies them.
        if (!import(openB.dm, entries(kApplied, 9)).Ok)
            qFatal("import on the second computer failed");
        sync(openB.dm, folderB);
        mirror(folderB, folderA);
        cpu = cpuMs();
        const TSyncReport r = sync(openA.dm, folderA);
        large_ms["apply_10k"].push_back(cpuMs() - cpu);
        // Fewer than kApplied applied records ends the run, so apply_10k times only syncs that
        // took in the whole import.
        if (r.Applied < kApplied)
            qFatal("applied %d records, %d waiting, %d computers", r.Applied, r.Waiting, r.Computers);
    }
    std::printf("ledger of %lld transactions, %d runs (CPU ms)\n", static_cast<long long>(large), largeRuns);
    for (const char *name : {"setup", "join", "compact", "apply_10k"})
        std::printf("%-16s median %9.1f ms\n", name, median(large_ms[name]));
    std::printf("join / compact %.2f\n", median(large_ms["join"]) / median(large_ms["compact"]));
    return 0;
}
