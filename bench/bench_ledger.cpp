// Costs of the shown month at 10k, 100k and 1M transactions. The months switched
// to lie in the two most recent years, which hold the same rows per month in
// every file: a cost that grows from 10k to 1M grows with the file.
#include "bench_common.h"

#include "ledger/dm_totals_cache.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <map>
#include <sqlcipher/sqlite3.h>
#include <time.h>

namespace {

struct TOpenLedger
{
    TBenchUi ui;
    Tdm dm{nullptr, &ui};
    TMainViews views{dm};
};

// Closed before the application object goes.
std::map<qint64, std::unique_ptr<TOpenLedger>> &OpenLedgers()
{
    static std::map<qint64, std::unique_ptr<TOpenLedger>> open;
    return open;
}

TOpenLedger &Ledger(qint64 n)
{
    auto &slot = OpenLedgers()[n];
    if (!slot) {
        slot = std::make_unique<TOpenLedger>();
        OpenToFirstMonth(slot->dm, slot->views, BenchLedger(n), BenchLastMonth());
    }
    return *slot;
}

// The recent months in turn.
QDate RecentMonth(int i) { return BenchLastMonth().addMonths(-(i % 24)); }

// A calendar click on another month with the transactions page shown: period,
// totals, transactions and recurring rows, as the window refreshes them.
void BM_MonthSwitch(benchmark::State &state)
{
    TOpenLedger &l = Ledger(state.range(0));
    l.views.setShownPage(TMainViews::pgTransactions);
    int i = 0;
    for (auto _ : state)
        l.views.CalendarClick(RecentMonth(++i));
    state.counters["rows"] = l.dm.tmTransactions().recordCount();
}

// The same click with the categories page shown: the category summary instead
// of the transactions.
void BM_MonthSwitchCategoriesPage(benchmark::State &state)
{
    TOpenLedger &l = Ledger(state.range(0));
    l.views.setShownPage(TMainViews::pgCategories);
    int i = 0;
    for (auto _ : state)
        l.views.CalendarClick(RecentMonth(++i));
    l.views.setShownPage(TMainViews::pgTransactions);
    state.counters["rows"] = l.dm.quCategories().recordCount();
}

void BM_UpdateMonthRefreshTransactions(benchmark::State &state)
{
    Tdm &dm = Ledger(state.range(0)).dm;
    int i = 0;
    for (auto _ : state) {
        dm.UpdateMonth(RecentMonth(++i));
        dm.RefreshTransactions(0);
    }
}

void BM_RefreshActualTotals(benchmark::State &state)
{
    Tdm &dm = Ledger(state.range(0)).dm;
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        dm.UpdateMonth(RecentMonth(++i));
        state.ResumeTiming();
        dm.RefreshActualTotals();
    }
    benchmark::DoNotOptimize(dm.RunningTotal);
}

void BM_ExpectedTotals(benchmark::State &state)
{
    Tdm &dm = Ledger(state.range(0)).dm;
    int i = 0;
    for (auto _ : state) {
        Money in, out;
        dm.GetExpectedTotals(in, out, RecentMonth(++i));
        benchmark::DoNotOptimize(in);
    }
}

void BM_RefreshCategories(benchmark::State &state)
{
    Tdm &dm = Ledger(state.range(0)).dm;
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        dm.UpdateMonth(RecentMonth(++i));
        state.ResumeTiming();
        dm.RefreshCategories(-1);
    }
    state.counters["rows"] = dm.quCategories().recordCount();
}

void BM_GetInitialRunningTotal(benchmark::State &state)
{
    Tdm &dm = Ledger(state.range(0)).dm;
    int i = 0;
    for (auto _ : state) {
        // Any day, not only the first of a month.
        const Money m = dm.GetInitialRunningTotal(BenchLastMonth().addDays(-(++i * 37 % 7000)));
        benchmark::DoNotOptimize(m);
    }
}

void BM_FilterMonth(benchmark::State &state)
{
    Tdm &dm = Ledger(state.range(0)).dm;
    dm.UpdateMonth(BenchLastMonth());
    dm.RefreshTransactions(0);
    int i = 0;
    for (auto _ : state)
        dm.SetViewFilter(veTransactions, (++i % 2) ? QStringLiteral("market") : QStringLiteral("coffee"));
    dm.SetViewFilter(veTransactions, {});
}

void BM_OpenToFirstMonth(benchmark::State &state)
{
    const QString file = BenchLedger(state.range(0));
    for (auto _ : state) {
        TBenchUi ui;
        Tdm dm(nullptr, &ui);
        TMainViews views(dm);
        OpenToFirstMonth(dm, views, file, BenchLastMonth());
        benchmark::DoNotOptimize(dm.TotalIn);
    }
}

// A file whose recent months hold about 5,000 rows each (300k rows in all).
QString DenseLedger()
{
    const QString file = BenchCacheDir() + QStringLiteral("/ledger_dense5000.tlwf");
    if (!QFileInfo::exists(file)) {
        TLedgerShape shape;
        shape.transactions = 300000;
        shape.seed = 42;
        shape.lastMonth = BenchLastMonth();
        shape.recentPerMonth = 5000;
        const QString error = MakeLedger(file, shape);
        if (!error.isEmpty())
            qFatal("cannot make %s: %s", qPrintable(file), qPrintable(error));
    }
    return file;
}

// The floor of a dense month: plain SQLite reading the month's rows with their
// category names, every column stepped through once.
class TMonthFloor
{
public:
    explicit TMonthFloor(const QString &file)
    {
        sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_prepare_v2(m_db,
                           "SELECT t.tid, t.tdate, c.name, t.notes, t.inflow, t.outflow, t.atid, t.catid, t.typeid, "
                           "t.reference, t.account FROM transactions t LEFT JOIN categories c ON c.catid = t.catid "
                           "WHERE t.tdate >= ?1 AND t.tdate < ?2 ORDER BY t.tdate, t.tid",
                           -1, &m_stmt, nullptr);
    }
    ~TMonthFloor()
    {
        sqlite3_finalize(m_stmt);
        sqlite3_close(m_db);
    }
    int read(const QDate &month)
    {
        const QByteArray from = month.toString(Qt::ISODate).toLatin1();
        const QByteArray to = month.addMonths(1).toString(Qt::ISODate).toLatin1();
        sqlite3_bind_text(m_stmt, 1, from.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_text(m_stmt, 2, to.constData(), -1, SQLITE_STATIC);
        int rows = 0;
        qint64 sink = 0;
        while (sqlite3_step(m_stmt) == SQLITE_ROW) {
            for (int i = 0; i < 11; ++i)
                sink += (i == 1 || i == 2 || i == 3 || i >= 9) ? qint64(sqlite3_column_bytes(m_stmt, i))
                                                                + (sqlite3_column_text(m_stmt, i) != nullptr)
                                                          : sqlite3_column_int64(m_stmt, i);
            ++rows;
        }
        sqlite3_reset(m_stmt);
        benchmark::DoNotOptimize(sink);
        return rows;
    }

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
};

// CPU time of this thread, so that other programs on a shared machine do not count.
qint64 ThreadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// A calendar click into a month of 5,000 rows with the transactions page shown,
// each paired with the floor read of the same month: x_floor is the ratio of
// their CPU times, so it holds on a busy machine.
void BM_DenseMonthSwitch(benchmark::State &state)
{
    static TOpenLedger *dense = [] {
        auto l = std::make_unique<TOpenLedger>();
        OpenToFirstMonth(l->dm, l->views, DenseLedger(), BenchLastMonth());
        return (OpenLedgers()[-1] = std::move(l)).get();
    }();
    TMonthFloor floor(DenseLedger());
    dense->views.setShownPage(TMainViews::pgTransactions);
    qint64 clickNs = 0, floorNs = 0;
    int i = 0, floorRows = 0;
    for (auto _ : state) {
        const QDate month = RecentMonth(++i);
        qint64 t = ThreadCpuNs();
        dense->views.CalendarClick(month);
        clickNs += ThreadCpuNs() - t;
        state.PauseTiming();
        t = ThreadCpuNs();
        floorRows = floor.read(month);
        floorNs += ThreadCpuNs() - t;
        state.ResumeTiming();
    }
    state.counters["rows"] = dense->dm.tmTransactions().recordCount();
    state.counters["click_cpu_ms"] = double(clickNs) / 1e6 / double(state.iterations());
    state.counters["floor_rows"] = floorRows;
    state.counters["floor_ms"] = double(floorNs) / 1e6 / double(state.iterations());
    state.counters["x_floor"] = double(clickNs) / double(qMax<qint64>(floorNs, 1));
}

// For comparison: a month of the old years, whose rows grow with the file.
void BM_MonthSwitchOldYears(benchmark::State &state)
{
    TOpenLedger &l = Ledger(state.range(0));
    l.views.setShownPage(TMainViews::pgTransactions);
    int i = 0;
    for (auto _ : state)
        l.views.CalendarClick(QDate(2010, 1, 1).addMonths(++i % 24));
    state.counters["rows"] = l.dm.tmTransactions().recordCount();
}

// Worst case of the category summary: December, so the year columns read a
// whole year of the old, dense part of the file.
void BM_RefreshCategoriesDecember(benchmark::State &state)
{
    Tdm &dm = Ledger(state.range(0)).dm;
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        dm.UpdateMonth(QDate(2008 + (++i % 10), 12, 1));
        state.ResumeTiming();
        dm.RefreshCategories(-1);
    }
}

// The one-time work on the first look at a file without the month table and
// the covering index (a file from before them, or one whose table was rebuilt).
void BM_FirstLookBuild(benchmark::State &state)
{
    const QString source = BenchLedger(state.range(0));
    const QString copy = BenchCacheDir() + QStringLiteral("/first_look.tlwf");
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(copy);
        QFile::copy(source, copy);
        TDbConnection db;
        db.open(copy, {});
        for (const char *sql : {"DROP TRIGGER tlw_totals3_ai", "DROP TRIGGER tlw_totals3_ad",
                                "DROP TRIGGER tlw_totals3_au", "DROP TABLE tlw_month_totals", "DROP TABLE tlw_month_cat",
                                "DROP INDEX tlw_totals_cover"})
            db.execute(QLatin1String(sql));
        state.ResumeTiming();
        EnsureMonthTotalsCache(db);
    }
    QFile::remove(copy);
}

// What the month tables cost every write: 5000 inserts in one transaction into a
// copy of the 100k file, with the triggers (arg 1) or without them (arg 0).
void BM_InsertWithMonthTables(benchmark::State &state)
{
    const QString source = BenchLedger(100000);
    const QString copy = BenchCacheDir() + QStringLiteral("/insert.tlwf");
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(copy);
        QFile::copy(source, copy);
        TDbConnection db;
        db.open(copy, {});
        if (state.range(0) == 0)
            for (const char *sql : {"DROP TRIGGER tlw_totals3_ai", "DROP TRIGGER tlw_totals3_ad", "DROP TRIGGER tlw_totals3_au"})
                db.execute(QLatin1String(sql));
        state.ResumeTiming();
        TDbTransaction tr(db);
        for (int i = 0; i < 5000; ++i)
            db.execute(QStringLiteral("INSERT INTO transactions(tdate,inflow,outflow,catid,typeid,atid,notes,reference,stamp) "
                                      "VALUES(?,?,?,?,1,0,?,?,?)"),
                       {{{}, BenchLastMonth().addDays(i % 28)}, {{}, 0}, {{}, 10000 + i}, {{}, 1 + i % 100},
                        {{}, QStringLiteral("market coffee %1").arg(i)}, {{}, QStringLiteral("R%1").arg(i)},
                        {{}, QDateTime::currentDateTime()}});
        tr.commit();
    }
    QFile::remove(copy);
}

void Sizes(benchmark::internal::Benchmark *b)
{
    for (qint64 n : {10000LL, 100000LL, 1000000LL})
        b->Arg(n);
    b->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_MonthSwitch)->Apply(Sizes);
BENCHMARK(BM_MonthSwitchCategoriesPage)->Apply(Sizes);
BENCHMARK(BM_UpdateMonthRefreshTransactions)->Apply(Sizes);
BENCHMARK(BM_RefreshActualTotals)->Apply(Sizes);
BENCHMARK(BM_ExpectedTotals)->Apply(Sizes);
BENCHMARK(BM_RefreshCategories)->Apply(Sizes);
BENCHMARK(BM_GetInitialRunningTotal)->Apply(Sizes);
BENCHMARK(BM_FilterMonth)->Apply(Sizes);
BENCHMARK(BM_OpenToFirstMonth)->Apply(Sizes);
BENCHMARK(BM_MonthSwitchOldYears)->Apply(Sizes);
BENCHMARK(BM_DenseMonthSwitch)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RefreshCategoriesDecember)->Apply(Sizes);
BENCHMARK(BM_InsertWithMonthTables)->Arg(0)->Arg(1)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstLookBuild)->Arg(1000000)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    OpenLedgers().clear();
    return 0;
}
