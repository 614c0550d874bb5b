// Statement import benchmarks: each reader from file to delivered transactions,
// next to just reading the file's bytes, and a 50k-entry import stored into a
// 100k-transaction budget file through TImportSession.
//
// Run by hand (see bench/README.md); medians with
//   bench_import --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include "import/data_module.h"
#include "base/dm_ui.h"
#include "import/date_helper.h"
#include "import/parsed_transaction.h"
#include "import/csv_reader.h"
#include "import/import_parser.h"
#include "import/import_session.h"
#include "import/statement_file.h"
#include "ledger/dm_totals_cache.h"
#include "store/engine.h"
#include "support/private_home.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <sys/resource.h>
#include <time.h>

// From make_statement.cpp (built in with MAKE_STATEMENT_NO_MAIN).
enum class TStatementFormat { OfxSgml, OfxXml, Qif, Csv };
QByteArray MakeStatement(TStatementFormat format, int transactions, quint64 seed);
bool WriteStatement(const QString &fileName, TStatementFormat format, int transactions, quint64 seed,
                    QString *error);

namespace {

QTemporaryDir *g_work = nullptr; // the bench's HOME and its generated files

const char *extensionOf(TStatementFormat f)
{
    switch (f) {
    case TStatementFormat::OfxSgml: return "ofx";
    case TStatementFormat::OfxXml: return "qfx";
    case TStatementFormat::Qif: return "qif";
    case TStatementFormat::Csv: return "csv";
    }
    return "ofx";
}

const char *nameOf(TStatementFormat f)
{
    switch (f) {
    case TStatementFormat::OfxSgml: return "ofx_sgml";
    case TStatementFormat::OfxXml: return "ofx_xml";
    case TStatementFormat::Qif: return "qif";
    case TStatementFormat::Csv: return "csv";
    }
    return "?";
}

// The statement file of that format and size, written once per run.
QString statementFile(TStatementFormat f, int transactions, quint64 seed = 42)
{
    static QHash<QString, bool> made;
    const QString file = g_work->filePath(QStringLiteral("%1_%2_%3.%4")
                                              .arg(QLatin1String(nameOf(f)))
                                              .arg(transactions)
                                              .arg(seed)
                                              .arg(QLatin1String(extensionOf(f))));
    if (!made.contains(file)) {
        QString error;
        if (!WriteStatement(file, f, transactions, seed, &error)) {
            std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(file), qPrintable(error));
            std::exit(1);
        }
        made.insert(file, true);
    }
    return file;
}

qint64 fileSize(const QString &file)
{
    return QFile(file).size();
}

// The CSV mapping the dialog would propose, without the dialog, plus the memo
// column (which no name guess picks) as the second description.
TCSVConfig guessedCSV(const QString &fileName)
{
    TCSVConfig config = GuessCSVConfig(fileName, QStringLiteral(","));
    if (config.CSVDataset)
        config.Description2Field = int(config.CSVDataset->FieldNames().indexOf(QStringLiteral("Memo")));
    return config;
}

// The mapping dialog answered with the guessed columns.
class TGuessingUi : public TSilentUi
{
public:
    bool GetCSVConfig(const QString &fileName, TCSVConfig *config) override
    {
        *config = guessedCSV(fileName);
        return config->complete;
    }
};

// Reads one statement from file to delivered transactions, made in accounts;
// the count delivered.
int importFile(const QString &file, TParsedAccountRegistry &accounts)
{
    int delivered = 0;
    ImportStatementFile(
        file, TDateOrderRequest(), accounts, [&] { delivered = 0; }, [&](TParsedTransaction *) { ++delivered; }, TLoadCallback(),
        guessedCSV);
    return delivered;
}

// Process CPU time: on a shared machine it shows the readers' own cost, where
// wall time also counts the other programs running.
class TCpuTimer
{
public:
    void start() { m_start = now(); }
    double seconds() const { return now() - m_start; }

private:
    static double now()
    {
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
    }
    double m_start = 0;
};

double secondsOf(const TCpuTimer &t)
{
    return t.seconds();
}

// Best of a few plain reads of the file's bytes (the floor any reader stands on).
double readBytesSeconds(const QString &file)
{
    double best = 1e9;
    for (int k = 0; k < 5; ++k) {
        TCpuTimer t;
        t.start();
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        const QByteArray bytes = f.readAll();
        benchmark::DoNotOptimize(bytes.constData());
        best = std::min(best, secondsOf(t));
    }
    return best;
}

void setFileCounters(benchmark::State &state, qint64 bytes, double seconds, double readSeconds)
{
    const double perIteration = seconds / double(state.iterations());
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    state.counters["MB"] = double(bytes) / 1e6;
    state.counters["ms_per_MB"] = perIteration * 1e3 / (double(bytes) / 1e6);
    if (readSeconds > 0)
        state.counters["x_read_bytes"] = perIteration / readSeconds;
}

// ---------------------------------------------------------------- readers

void BM_ReadBytes(benchmark::State &state, TStatementFormat f)
{
    const QString file = statementFile(f, int(state.range(0)));
    const qint64 bytes = fileSize(file);
    TCpuTimer t;
    double seconds = 0;
    for (auto _ : state) {
        t.start();
        QFile in(file);
        in.open(QIODevice::ReadOnly);
        const QByteArray data = in.readAll();
        benchmark::DoNotOptimize(data.constData());
        seconds += secondsOf(t);
    }
    setFileCounters(state, bytes, seconds, 0);
}

long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void BM_Reader(benchmark::State &state, TStatementFormat f)
{
    const int n = int(state.range(0));
    const QString file = statementFile(f, n);
    const qint64 bytes = fileSize(file);
    const double readSeconds = readBytesSeconds(file);
    TCpuTimer t;
    double seconds = 0;
    long faults = 0;
    TParsedAccountRegistry accounts;
    for (auto _ : state) {
        const long faultsBefore = minorFaults();
        t.start();
        const int delivered = importFile(file, accounts);
        seconds += secondsOf(t);
        faults += minorFaults() - faultsBefore;
        if (delivered < n) {
            state.SkipWithError("fewer transactions delivered than written");
            break;
        }
        state.PauseTiming();
        accounts.Clear();
        state.ResumeTiming();
    }
    setFileCounters(state, bytes, seconds, readSeconds);
    state.counters["transactions"] = n;
    // Memory pages touched for the first time: a reader whose buffers grow with
    // the file gets fresh pages from the system on every read.
    state.counters["faults_per_MB"] = double(faults) / double(state.iterations()) / (double(bytes) / 1e6);
}

// Steps of the shared path, to see where reader time goes.
void BM_DecodeText(benchmark::State &state, TStatementFormat f)
{
    const QString file = statementFile(f, int(state.range(0)));
    const qint64 bytes = fileSize(file);
    TCpuTimer t;
    double seconds = 0;
    for (auto _ : state) {
        t.start();
        QString text;
        ReadStatementText(file, text);
        benchmark::DoNotOptimize(text.constData());
        seconds += secondsOf(t);
    }
    setFileCounters(state, bytes, seconds, readBytesSeconds(file));
}

void BM_SplitLines(benchmark::State &state, TStatementFormat f)
{
    const QString file = statementFile(f, int(state.range(0)));
    const qint64 bytes = fileSize(file);
    QString text;
    ReadStatementText(file, text);
    TCpuTimer t;
    double seconds = 0;
    for (auto _ : state) {
        t.start();
        const QStringList lines = SplitStatementLines(text);
        benchmark::DoNotOptimize(lines.constData());
        seconds += secondsOf(t);
    }
    setFileCounters(state, bytes, seconds, 0);
}

// The CSV file opened and split into cells (what the mapping dialog does), alone.
void BM_CSVOpen(benchmark::State &state)
{
    const QString file = statementFile(TStatementFormat::Csv, int(state.range(0)));
    const qint64 bytes = fileSize(file);
    TCpuTimer t;
    double seconds = 0;
    for (auto _ : state) {
        t.start();
        TCSVConfig config = guessedCSV(file);
        benchmark::DoNotOptimize(config.CSVDataset.get());
        config.CSVDataset.reset();
        seconds += secondsOf(t);
    }
    setFileCounters(state, bytes, seconds, readBytesSeconds(file));
}

// ---------------------------------------------------------------- storing

const char *const kCategoryNames[] = {
    "Groceries", "Dining", "Fuel", "Utilities", "Salary", "Rent", "Insurance", "Travel",
    "Entertainment", "Health", "Home", "Clothing", "Gifts", "Education", "Transport", "Phone",
};

// A budget file of `transactions` rows over twenty years, ~100 categories and
// ~100 learned patterns, as a long-used ledger has; its references come from
// earlier statement imports. Written once per run and copied for each store.
QString budgetFile(int transactions)
{
    static QHash<int, QString> made;
    if (made.contains(transactions))
        return made.value(transactions);
    const QString file = g_work->filePath(QStringLiteral("budget_%1.tlwf").arg(transactions));
    if (!TDbConnection::createFile(file, {})) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(file));
        std::exit(1);
    }
    TSilentUi ui;
    Tdm dm(nullptr, &ui);
    dm.CurrentBudgetFile = dm.AddBudgetFile(file, QStringLiteral("Bench"));
    dm.InitData();
    if (!dm.CheckConnection()) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(file));
        std::exit(1);
    }
    QList<qint32> categories;
    for (int i = 0; i < 100; ++i) {
        TCategory c;
        c.FName = i < int(std::size(kCategoryNames)) ? QString::fromLatin1(kCategoryNames[i])
                                                      : QStringLiteral("Category %1").arg(i);
        c.FCategoryType = i == 4 ? 2 : 1;
        categories << dm.AddCategory(c, false);
    }
    TDbConnection &db = dm.Connection();
    std::mt19937_64 rng(7);
    TDbTransaction tx(db);
    const QDate first = QDate::currentDate().addYears(-20);
    for (int i = 0; i < transactions; ++i) {
        const bool income = rng() % 10 == 0;
        const qint64 raw = qint64(100 + rng() % 200000) * 100; // Money counts 1/10000
        db.execute(QStringLiteral("INSERT INTO transactions (tdate, inflow, outflow, catid, notes, typeid, atid, "
                                  "reference, stamp) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 0, ?7, ?8)"),
                   {{QString(), first.addDays(qint64(i) * 7300 / transactions)},
                    {QString(), income ? raw : 0},
                    {QString(), income ? 0 : raw},
                    {QString(), categories.at(int(rng() % 100))},
                    {QString(), QStringLiteral("ENTRY %1 NOTES").arg(i)},
                    {QString(), income ? 2 : 1},
                    {QString(), QStringLiteral("7-%1").arg(100000000 + i)},
                    {QString(), QStringLiteral("2024-01-01 12:00:00")}});
    }
    for (int i = 0; i < 100; ++i)
        db.execute(QStringLiteral("INSERT INTO catimle (patterntype, pattern, catid) VALUES (0, ?1, ?2)"),
                   {{QString(), QStringLiteral("LEARNED SHOP %1").arg(i)}, {QString(), categories.at(i)}});
    tx.commit();
    // A used file: the month tables and their triggers are in place, as after the
    // first month shown.
    EnsureMonthTotalsCache(db);
    made.insert(transactions, file);
    return file;
}

// The entries stored one by one with the row triggers keeping the month tables,
// as before an import updated them once at its end: the pair of BM_StoreImport.
void storeByRow(TImportSession &session, Tdm &dm)
{
    TDbTransaction tx(dm.Connection());
    int stored = 0;
    for (auto &e : session.Entries())
        if (e.checked && e.record && e.record->FDate.isValid()) {
            dm.AddTransactionToDB(*e.record);
            ++stored;
        }
    tx.commit();
    session.CountStored = stored;
}

// The floor of a store: plain SQLite inserting the same rows into a copy of the
// same file, one prepared insert stepped per row, the values made before the clock
// starts, the month-table triggers dropped in the transaction and nothing else
// done; CPU seconds including the commit.
double plainStoreSeconds(const QString &base, const QString &file, const std::vector<TImportEntry> &entries)
{
    struct Row
    {
        QByteArray date, notes, reference;
        qint64 in, out, catid, type;
    };
    std::vector<Row> rows;
    for (const auto &e : entries)
        if (e.checked && e.record && e.record->FDate.isValid()) {
            const TTransaction &r = *e.record;
            rows.push_back({r.FDate.toString(Qt::ISODate).toUtf8(), r.FNotes.left(MaxNotesLength).toUtf8(),
                            r.FReference.trimmed().toUtf8(), r.FAmountIn.raw(), r.FAmountOut.raw(), r.FCategory,
                            r.FTransactionType});
        }
    QFile::remove(file);
    QFile::copy(base, file);
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return 0;
    sqlite3_exec(db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    const QByteArray stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
    TCpuTimer t;
    t.start();
    sqlite3_exec(db, "BEGIN; DROP TRIGGER tlw_totals3_ai; DROP TRIGGER tlw_totals3_ad; DROP TRIGGER tlw_totals3_au;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO transactions (tdate, inflow, outflow, catid, notes, typeid, atid, reference, stamp) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, 0, ?7, ?8)",
                       -1, &insert, nullptr);
    for (const Row &r : rows) {
        sqlite3_bind_text(insert, 1, r.date.constData(), int(r.date.size()), SQLITE_STATIC);
        sqlite3_bind_int64(insert, 2, r.in);
        sqlite3_bind_int64(insert, 3, r.out);
        sqlite3_bind_int64(insert, 4, r.catid);
        sqlite3_bind_text(insert, 5, r.notes.constData(), int(r.notes.size()), SQLITE_STATIC);
        sqlite3_bind_int64(insert, 6, r.type);
        sqlite3_bind_text(insert, 7, r.reference.constData(), int(r.reference.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 8, stamp.constData(), int(stamp.size()), SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double seconds = t.seconds();
    sqlite3_close(db);
    return seconds;
}

// Statement of `entries` stored into a copy of the budget file: ShowFile
// (read, map, look up references and patterns) and AddImportedTransactions
// (third argument 1), or the same entries stored row by row (0).
void BM_StoreImport(benchmark::State &state, TStatementFormat f)
{
    const int entries = int(state.range(0));
    const int ledgerRows = int(state.range(1));
    const QString statement = statementFile(f, entries, 8);
    const QString base = budgetFile(ledgerRows);
    const QString work = g_work->filePath(QStringLiteral("store_work.tlwf"));
    const QString floorWork = g_work->filePath(QStringLiteral("store_floor.tlwf"));
    double showSeconds = 0, storeSeconds = 0, floorSeconds = 0;
    int stored = 0, read = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(work);
        QFile::copy(base, work);
        auto ui = std::make_unique<TGuessingUi>();
        auto dm = std::make_unique<Tdm>(nullptr, ui.get());
        dm->CurrentBudgetFile = dm->AddBudgetFile(work, QStringLiteral("Work"));
        dm->InitData();
        auto owned = std::make_unique<TImportSession>(*dm);
        TImportSession &session = *owned;
        state.ResumeTiming();

        TCpuTimer t;
        t.start();
        if (!session.ShowFile(statement)) {
            state.SkipWithError("ShowFile failed");
            break;
        }
        showSeconds += secondsOf(t);
        t.start();
        if (state.range(2))
            session.AddImportedTransactions();
        else
            storeByRow(session, *dm);
        storeSeconds += secondsOf(t);
        stored = session.CountStored;
        read = session.CountRead;

        state.PauseTiming();
        floorSeconds += plainStoreSeconds(base, floorWork, session.Entries());
        owned.reset();
        dm.reset();
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["floor_ms"] = floorSeconds * 1e3 / n;
    if (floorSeconds > 0)
        state.counters["x_floor"] = storeSeconds / floorSeconds;
    state.counters["read"] = read;
    state.counters["stored"] = stored;
    state.counters["show_ms"] = showSeconds * 1e3 / n;
    state.counters["store_ms"] = storeSeconds * 1e3 / n;
    if (stored < entries)
        std::fprintf(stderr, "%s: %d read, %d stored of %d\n", nameOf(f), read, stored, entries);
}

// TImportSession's per-entry work without the reader: the same 50k entries
// once parsed, then mapped, looked up and stored (split for the report).
void BM_SessionSteps(benchmark::State &state)
{
    const int entries = int(state.range(0));
    const QString statement = statementFile(TStatementFormat::OfxSgml, entries, 8);
    const QString base = budgetFile(int(state.range(1)));
    const QString work = g_work->filePath(QStringLiteral("steps_work.tlwf"));
    double parse = 0, lookup = 0, insert = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(work);
        QFile::copy(base, work);
        auto ui = std::make_unique<TSilentUi>();
        auto dm = std::make_unique<Tdm>(nullptr, ui.get());
        dm->CurrentBudgetFile = dm->AddBudgetFile(work, QStringLiteral("Work"));
        dm->InitData();
        state.ResumeTiming();

        TCpuTimer t;
        t.start();
        QList<TParsedTransaction *> parsed;
        TParsedAccountRegistry accounts;
        ImportStatementFile(statement, TDateOrderRequest(), accounts, {}, [&](TParsedTransaction *p) { parsed << p; }, {}, {});
        parse += secondsOf(t);

        t.start();
        int known = 0;
        for (TParsedTransaction *p : std::as_const(parsed))
            known += dm->SearchTransactionReference(p->Reference()) != 0 ? 1 : 0;
        lookup += secondsOf(t);
        benchmark::DoNotOptimize(known);

        t.start();
        {
            TDbTransaction tx(dm->Connection());
            for (TParsedTransaction *p : std::as_const(parsed)) {
                TTransaction r;
                r.FDate = p->Date();
                r.FAmountIn = Money::fromRaw(p->AmountIn());
                r.FAmountOut = Money::fromRaw(p->AmountOut());
                r.FNotes = p->Notes();
                r.FReference = p->Reference();
                r.FTransactionType = p->AmountIn() > 0 ? 2 : 1;
                dm->AddTransactionToDB(r);
            }
            tx.commit();
        }
        insert += secondsOf(t);

        state.PauseTiming();
        dm.reset();
        accounts.Clear();
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["parse_ms"] = parse * 1e3 / n;
    state.counters["reference_lookup_ms"] = lookup * 1e3 / n;
    state.counters["insert_ms"] = insert * 1e3 / n;
}

void readerArgs(benchmark::internal::Benchmark *b)
{
    b->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
}

} // namespace

#define READER_BENCH(fn, fmt) \
    BENCHMARK_CAPTURE(fn, fmt, TStatementFormat::fmt)->Apply(readerArgs)

READER_BENCH(BM_ReadBytes, OfxSgml);
READER_BENCH(BM_ReadBytes, OfxXml);
READER_BENCH(BM_ReadBytes, Qif);
READER_BENCH(BM_ReadBytes, Csv);
READER_BENCH(BM_Reader, OfxSgml);
READER_BENCH(BM_Reader, OfxXml);
READER_BENCH(BM_Reader, Qif);
READER_BENCH(BM_Reader, Csv);
READER_BENCH(BM_DecodeText, OfxSgml);
READER_BENCH(BM_SplitLines, OfxSgml);
BENCHMARK(BM_CSVOpen)->Apply(readerArgs);

BENCHMARK_CAPTURE(BM_StoreImport, OfxSgml, TStatementFormat::OfxSgml)
    ->Args({50000, 100000, 1})->Args({50000, 100000, 0})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_StoreImport, Qif, TStatementFormat::Qif)
    ->Args({50000, 100000, 1})->Args({50000, 100000, 0})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_StoreImport, Csv, TStatementFormat::Csv)
    ->Args({50000, 100000, 1})->Args({50000, 100000, 0})->Unit(benchmark::kMillisecond)->Iterations(1);
// A small size for profiling under callgrind (--benchmark_filter=Small).
BENCHMARK_CAPTURE(BM_StoreImport, SmallCsv, TStatementFormat::Csv)
    ->Args({5000, 5000, 1})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_StoreImport, SmallOfx, TStatementFormat::OfxSgml)
    ->Args({5000, 5000, 1})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SessionSteps)->Args({50000, 100000})->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    // A private HOME, so the budget-file list and settings of the runs never
    // touch the user's own.
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/tallowby-bench-XXXXXX"));
    if (!work.isValid())
        return 2;
    g_work = &work;
    UsePrivateHome(work.path());
    QCoreApplication app(argc, argv);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_work = nullptr;
    return 0;
}
