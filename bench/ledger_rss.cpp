// ledger_rss FILE | --empty: resident memory after opening a budget file to the
// first month shown (VmRSS and the peak VmHWM, in kB), for comparing a large
// file with an empty one in separate processes.
#include "bench_common.h"
#include "process_stats.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>


int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: ledger_rss FILE | --empty | --transactions N (cached file)\n");
        return 2;
    }
    QTemporaryDir tmp;
    QString file = QString::fromLocal8Bit(argv[1]);
    if (file == QLatin1String("--empty")) {
        file = tmp.filePath(QStringLiteral("empty.tlwf"));
        TLedgerShape shape;
        shape.transactions = 0;
        shape.lastMonth = BenchLastMonth();
        MakeLedger(file, shape);
    }
    const qint64 before = statusKb("VmRSS:");
    TBenchUi ui;
    Tdm dm(nullptr, &ui);
    TMainViews views(dm);
    QElapsedTimer timer;
    timer.start();
    OpenToFirstMonth(dm, views, file, BenchLastMonth());
    const double ms = timer.nsecsElapsed() / 1e6;
    std::printf("%s\tstart %lld kB\tVmRSS %lld kB\tVmHWM %lld kB\trows %d\topen %.1f ms (first in this process)\n",
                qPrintable(QFileInfo(file).fileName()), before, statusKb("VmRSS:"), statusKb("VmHWM:"),
                dm.tmTransactions().recordCount(), ms);
    return 0;
}
