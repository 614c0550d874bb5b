// Costs of the shown month at 10k, 100k and 1M transactions. The months switched
// to lie in the two most recent years, which hold the same rows per month in
// every file: a cost that grows from 10k to 1M grows with the file.
#include "bench_common.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <map>

namespace {

struct TOpenLedger
{
    TBenchUi ui;
    Tdm dm{nullptr, &ui};
};

TOpenLedger &Ledger(qint64 n)
{
    static std::map<qint64, std::unique_ptr<TOpenLedger>> open;
    auto &slot = open[n];
    if (!slot) {
        slot = std::make_unique<TOpenLedger>();
        OpenToFirstMonth(slot->dm, BenchLedger(n), BenchLastMonth());
    }
    return *slot;
}

// The recent months in turn.
QDate RecentMonth(int i) { return BenchLastMonth().addMonths(-(i % 24)); }

void BM_MonthSwitch(benchmark::State &state)
{
    Tdm &dm = Ledger(state.range(0)).dm;
    int i = 0;
    for (auto _ : state) {
        dm.UpdateMonth(RecentMonth(++i));
        dm.RefreshTransactions(0);
        dm.RefreshActualTotals();
        dm.RefreshExpectedTotals();
    }
    state.counters["rows"] = dm.tmTransactions().recordCount();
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
        OpenToFirstMonth(dm, file, BenchLastMonth());
        benchmark::DoNotOptimize(dm.TotalIn);
    }
}

// For comparison: a month of the old years, whose rows grow with the file.
void BM_MonthSwitchOldYears(benchmark::State &state)
{
    Tdm &dm = Ledger(state.range(0)).dm;
    int i = 0;
    for (auto _ : state) {
        dm.UpdateMonth(QDate(2010, 1, 1).addMonths(++i % 24));
        dm.RefreshTransactions(0);
        dm.RefreshActualTotals();
        dm.RefreshExpectedTotals();
    }
    state.counters["rows"] = dm.tmTransactions().recordCount();
}

void Sizes(benchmark::internal::Benchmark *b)
{
    for (qint64 n : {10000LL, 100000LL, 1000000LL})
        b->Arg(n);
    b->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_MonthSwitch)->Apply(Sizes);
BENCHMARK(BM_UpdateMonthRefreshTransactions)->Apply(Sizes);
BENCHMARK(BM_RefreshActualTotals)->Apply(Sizes);
BENCHMARK(BM_ExpectedTotals)->Apply(Sizes);
BENCHMARK(BM_RefreshCategories)->Apply(Sizes);
BENCHMARK(BM_GetInitialRunningTotal)->Apply(Sizes);
BENCHMARK(BM_FilterMonth)->Apply(Sizes);
BENCHMARK(BM_OpenToFirstMonth)->Apply(Sizes);
BENCHMARK(BM_MonthSwitchOldYears)->Apply(Sizes);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
