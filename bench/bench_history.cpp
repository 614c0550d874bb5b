// What the undo history costs, paired in one run on copies of one generated ledger:
//   bench_history [--transactions N] [--runs R] [--cache-kib K] [--import-only]
// Rows (wall time including the commit and its sync, medians over R runs):
//   import_plain   50k entries stored as an import stored them before the history
//   import_logged  the same through TLedgerEdits::StoreImport (history written too)
//   undo_import    undoing that import (rows deleted, month tables kept exact)
//   delete_plain   a 10k-row range deleted by DeleleTransactionsInDateRange alone
//   delete_logged  the same range through TLedgerEdits::DeleteRange
//   undo_delete    undoing that deletion (rows back with their ids)
#include "bench_common.h"
#include "import/import_rows_writer.h"
#include "ledger/dm_totals_cache.h"
#include "ledger/ledger_edits.h"
#include "support/private_home.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>

namespace {

// The number of entries each import stores; it is also the count handed to StoreImport and printed
// in the summary.
constexpr int kImported = 50000;
// The span in rows of the deleted range: its ends are the dates of the rows n/3 and n/3 + kDeleted
// in date order. Rows sharing those days also fall inside, so the printed deleted count comes from
// the edit's result, not from this constant.
constexpr int kDeleted = 10000;

// The entries every import run stores, the same on each run and each program start because the
// generator's seed is fixed.
std::vector<TTransaction> importEntries()
{
    std::vector<TTransaction> rows(kImported);
    QRandomGenerator random(7);
    for (int i = 0; i < kImported; ++i) {
        TTransaction &t = rows[size_t(i)];
        // Days drawn from 0 to 3649 before the last month, so the entries spread over about ten
        // years back from it.
        t.FDate = BenchLastMonth().addDays(-int(random.bounded(3650)));
        t.FTransactionType = 1;
        // Raw money units from 1 up to 4999999, since the upper bound of bounded is excluded.
        t.FAmountOut = Money::fromRaw(qint64(random.bounded(1, 5000000)));
        t.FCategory = qint32(random.bounded(1, 100));
        // Notes repeat every 997 entries, while references stay unique per entry.
        t.FNotes = QStringLiteral("STATEMENT ENTRY %1").arg(i % 997);
        t.FReference = QStringLiteral("BENCH-%1").arg(i);
    }
    return rows;
}

// Set by --cache-kib before any ledger is opened, so every TOpen applies it.
int g_cacheKib = 0; // 0: the engine's page cache as the program leaves it

// One ledger opened for the length of a scope. ui is declared before dm because dm is built with
// its address, and members are built in declaration order.
struct TOpen
{
    TBenchUi ui;
    Tdm dm{nullptr, &ui};
    explicit TOpen(const QString &file)
    {
        dm.CurrentBudgetFile = dm.AddBudgetFile(file, QStringLiteral("bench"));
        dm.InitData();
        // A negative SQLite cache_size counts KiB, so --cache-kib 8192 gives a page cache of 8
        // MiB.
        if (g_cacheKib > 0)
            dm.Connection().execute(QStringLiteral("PRAGMA cache_size = -%1").arg(g_cacheKib));
    }
};

// Stores the entries through the import writer with month totals kept in bulk, opening no
// transaction itself. The totals are finished only after the writer's flush, so they get every
// row. The returned last id is what StoreImport's callback passes on.
qint32 storeRows(Tdm &dm, std::vector<TTransaction> &rows)
{
    TMonthTotalsBulkInsert totals(dm.Connection());
    TImportRowsWriter writer(dm.Connection(), &totals);
    for (TTransaction &t : rows)
        writer.add(t);
    const qint32 last = writer.flush();
    totals.finish();
    return last;
}

double msSince(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// Sorts a copy. For an even count it takes the upper middle: four values give index 2, the third
// smallest. An empty list gives 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The old work file is removed first because QFile::copy does not overwrite an existing file. Each
// case therefore starts from the same base.
void fresh(const QString &base, const QString &work)
{
    QFile::remove(work);
    QFile::copy(base, work);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qint64 transactions = 100000;
    int runs = 5;
    const bool importOnly = app.arguments().contains(QStringLiteral("--import-only"));
    const QStringList args = app.arguments();
    // i + 1 stops the loop short, so a flag given last, without its value, is ignored.
    // --import-only takes no value and is read above.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--transactions"))
            transactions = args[i + 1].toLongLong();
        else if (args[i] == QLatin1String("--runs"))
            runs = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--cache-kib"))
            g_cacheKib = args[i + 1].toInt();
    }
    const QString cached = BenchLedger(transactions);
    QTemporaryDir dir;
    UsePrivateHome(dir.filePath(QStringLiteral("home")));
    const QString base = dir.filePath(QStringLiteral("base.tlwf"));
    const QString work = dir.filePath(QStringLiteral("work.tlwf"));
    // The cached file is copied, so the month tables built below never change the shared cache.
    QFile::copy(cached, base);
    QDate first, last;
    {
        // A used file: month tables in place, as after the first month shown.
        TOpen open(base);
        // Done once on the base, so every work copy starts with month tables, and the plain and
        // logged cases meet the same file.
        EnsureMonthTotalsCache(open.dm.Connection());
        TDbConnection &db = open.dm.Connection();
        const qint64 n = db.scalar(QStringLiteral("SELECT count(*) FROM transactions")).toLongLong();
        // The day of the row at that offset in date order; substr keeps the first ten characters,
        // the ISO date.
        auto dayAt = [&db](qint64 offset) {
            return QDate::fromString(db.scalar(QStringLiteral("SELECT substr(tdate,1,10) FROM transactions ORDER BY tdate "
                                                              "LIMIT 1 OFFSET ?1"),
                                               {{QString(), offset}})
                                         .toString(),
                                     Qt::ISODate);
        };
        // With 100000 rows, the range runs from the date of row 33333 to that of row 43333.
        first = dayAt(n / 3);
        last = dayAt(n / 3 + kDeleted);
    }
    const std::vector<TTransaction> entries = importEntries();
    std::map<QString, std::vector<double>> ms;
    int deletedRows = 0;
    for (int run = 0; run < runs; ++run) {
        {
            fresh(base, work);
            TOpen open(work);
            // A fresh copy per case, since storeRows takes the rows by non-const reference and
            // entries must stay as generated for later runs.
            std::vector<TTransaction> rows = entries;
            QElapsedTimer t;
            t.start();
            TDbTransaction tx(open.dm.Connection());
            storeRows(open.dm, rows);
            tx.commit();
            ms["import_plain"].push_back(msSince(t));
        }
        {
            fresh(base, work);
            TOpen open(work);
            std::vector<TTransaction> rows = entries;
            TLedgerEdits edits(open.dm);
            QElapsedTimer t;
            t.start();
            // The same store as import_plain, run inside StoreImport, so the difference between
            // the two timings is what writing the history costs.
            const TEditResult r = edits.StoreImport(kImported, [&] { return storeRows(open.dm, rows); });
            ms["import_logged"].push_back(msSince(t));
            if (!r.Ok)
                qFatal("import failed: %s", qPrintable(r.Message()));
            t.start();
            if (!edits.Undo().Ok)
                qFatal("undo of the import failed");
            ms["undo_import"].push_back(msSince(t));
        }
        if (importOnly)
            continue;
        {
            fresh(base, work);
            TOpen open(work);
            QElapsedTimer t;
            t.start();
            open.dm.DeleleTransactionsInDateRange(first, last);
            ms["delete_plain"].push_back(msSince(t));
        }
        {
            fresh(base, work);
            TOpen open(work);
            TLedgerEdits edits(open.dm);
            QElapsedTimer t;
            t.start();
            const TEditResult r = edits.DeleteRange(first, last);
            ms["delete_logged"].push_back(msSince(t));
            // Overwritten on each run; the last run's count is printed.
            deletedRows = r.Done;
            t.start();
            if (!edits.Undo().Ok)
                qFatal("undo of the deletion failed");
            ms["undo_delete"].push_back(msSince(t));
        }
    }
    std::printf("ledger of %lld transactions, %d runs, %d entries imported, %d rows deleted\n",
                static_cast<long long>(transactions), runs, kImported, deletedRows);
    // std::map orders the names alphabetically, so the rows print in that order, not in the order
    // the header lists them.
    for (const auto &[name, values] : ms)
        std::printf("%-14s median %9.1f ms\n", qPrintable(name), median(values));
    std::printf("import ratio (logged / plain) %.2f\n", median(ms["import_logged"]) / median(ms["import_plain"]));
    if (!importOnly)
        std::printf("delete ratio (logged / plain) %.2f\n", median(ms["delete_logged"]) / median(ms["delete_plain"]));
    return 0;
}
