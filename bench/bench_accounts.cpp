// Account balances (today, cleared, reconciled, future) of four accounts at
// 10k, 100k and 1M transactions; target 50 ms CPU at 1M. And the one-time cost
// of opening a file from before accounts, which gives every row its account.
#include "bench_common.h"

#include "ledger/accounts.h"
#include "ledger/ledger_edits.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <map>

namespace {

struct TAccountsLedger
{
    TBenchUi ui;
    Tdm dm{nullptr, &ui};
};

QTemporaryDir &CopyDir()
{
    static QTemporaryDir dir;
    return dir;
}

std::map<qint64, std::unique_ptr<TAccountsLedger>> &Ledgers()
{
    static std::map<qint64, std::unique_ptr<TAccountsLedger>> open;
    return open;
}

// A copy of the ledger of n rows spread over four accounts, every second row cleared.
Tdm &Ledger(qint64 n)
{
    auto &slot = Ledgers()[n];
    if (slot)
        return slot->dm;
    const QString copy = CopyDir().filePath(QStringLiteral("accounts_%1.tlwf").arg(n));
    if (!QFile::copy(BenchLedger(n), copy))
        qFatal("cannot copy the ledger");
    slot = std::make_unique<TAccountsLedger>();
    Tdm &dm = slot->dm;
    dm.CurrentBudgetFile = dm.AddBudgetFile(copy, QStringLiteral("bench"));
    dm.InitData();
    TLedgerEdits edits(dm);
    for (const char *name : {"Card", "Savings", "Cash"}) {
        TAccount a;
        a.Name = QLatin1String(name);
        edits.AddAccount(a);
    }
    TDbConnection &db = dm.Connection();
    db.execute(QStringLiteral("UPDATE transactions SET acid=1+tid%4, cleared=tid%2"));
    db.execute(QStringLiteral("UPDATE schedule SET acid=1+atid%4"));
    AccountBalances(db, BenchLastMonth().addDays(14), BenchLastMonth().addDays(29)); // the sums are in place
    return dm;
}

void BM_AccountBalances(benchmark::State &state)
{
    Tdm &dm = Ledger(state.range(0));
    int i = 0;
    Money total;
    for (auto _ : state) {
        const QDate today = BenchLastMonth().addDays(++i % 28);
        for (const TAccountBalance &b : AccountBalances(dm.Connection(), today, today.addMonths(1)))
            total += b.Future;
        benchmark::DoNotOptimize(total);
    }
}

// Opening a file from before accounts: the schema check adds the tables and
// columns and gives every row its one account.
void BM_OpenOlderFile(benchmark::State &state)
{
    const qint64 n = state.range(0);
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString copy = CopyDir().filePath(QStringLiteral("older_%1_%2.tlwf").arg(n).arg(++run));
        QFile::copy(BenchLedger(n), copy);
        {
            TDbConnection db;
            db.open(copy, {});
            db.execute(QStringLiteral("DROP TABLE IF EXISTS accounts"));
            db.execute(QStringLiteral("UPDATE transactions SET acid=NULL"));
            db.execute(QStringLiteral("UPDATE schedule SET acid=NULL"));
        }
        TAccountsLedger l;
        l.dm.CurrentBudgetFile = l.dm.AddBudgetFile(copy, QStringLiteral("bench"));
        state.ResumeTiming();
        l.dm.InitData();
        state.PauseTiming();
        l.dm.DBConnectionClose();
        QFile::remove(copy);
        state.ResumeTiming();
    }
}

BENCHMARK(BM_AccountBalances)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_OpenOlderFile)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Ledgers().clear();
    return 0;
}
