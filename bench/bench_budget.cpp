// The budget figures of one month at 10k, 100k and 1M transactions, on a copy
// of the generated ledgers with a budget on every category: every-month
// amounts, amounts of single months and, in the /24 runs, carry-over chains
// begun two years before the months shown. Target: 50 ms CPU at 1M.
#include "bench_common.h"

#include "ledger/budget_figures.h"
#include "ledger/ledger_edits.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

// A copy of the ledger of n transactions with budgets; with carry, every third
// category carries over from carry months before the last month.
Tdm &Ledger(qint64 n, int carry)
{
    return BenchCopy(QStringLiteral("budget_%1_%2").arg(n).arg(carry), n, [carry](Tdm &dm) {
        TLedgerEdits edits(dm);
        int i = 0;
        for (const TCategory *c : dm.Categories()) {
            if (c->FId <= 0)
                continue;
            TBudgetChange every;
            every.Category = c->FId;
            every.SetAmount = true;
            every.Amount = Money::fromRaw(qint64(100 + 37 * i) * Money::Scale);
            if (carry > 0 && i % 3 == 0) {
                every.Carry = true;
                every.Month = BenchLastMonth().addMonths(-carry);
            }
            edits.ChangeBudget(every);
            if (i % 4 == 0) {
                TBudgetChange month;
                month.Category = c->FId;
                month.SetAmount = true;
                month.OneMonth = true;
                month.Month = BenchLastMonth().addMonths(-(i % 12));
                month.Amount = Money::fromRaw(qint64(50 + i) * Money::Scale);
                edits.ChangeBudget(month);
            }
            ++i;
        }
    });
}

QDate RecentMonth(int i) { return BenchLastMonth().addMonths(-(i % 12)); }

// One month's figures: categories, groups, totals, carried amounts and the planned recurring occurrences.
void BM_BudgetMonth(benchmark::State &state)
{
    Tdm &dm = Ledger(state.range(0), int(state.range(1)));
    int i = 0;
    TBudgetFigures f;
    for (auto _ : state) {
        f = ComputeBudgetMonth(dm, RecentMonth(++i));
        benchmark::DoNotOptimize(f.ExpenseTotal.Left);
    }
    state.counters["categories"] = double(f.Categories.size());
}

// The estimate of every category from the twelve months before.
void BM_BudgetEstimate12(benchmark::State &state)
{
    Tdm &dm = Ledger(state.range(0), 0);
    int i = 0;
    for (auto _ : state) {
        const QList<TBudgetEstimate> e = EstimateBudgets(dm, RecentMonth(++i), 12, Money::fromRaw(10 * Money::Scale));
        benchmark::DoNotOptimize(e.size());
    }
}

void Sizes(benchmark::internal::Benchmark *b)
{
    for (qint64 n : {10000LL, 100000LL, 1000000LL})
        for (int carry : {0, 24})
            b->Args({n, carry});
    b->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_BudgetMonth)->Apply(Sizes);
BENCHMARK(BM_BudgetEstimate12)->Arg(1000000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    BenchCopies().clear();
    return 0;
}
