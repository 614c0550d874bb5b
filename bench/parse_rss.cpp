// parse_rss [--runs R] STATEMENT...: resident memory of reading a statement as
// `tallowby-cli parse` does (the accounts and the delivered list kept until the
// end). Each run is a process of its own, paired with an --empty run that does
// the same without reading; prints the medians of VmHWM (peak) and of VmRSS
// with the parsed model still held, and both per transaction above the empty run.
// Any statement the import reads: OFX, QIF, or CSV with the guessed columns;
// the file's own bytes per transaction are printed beside them.
//
// parse_rss --once STATEMENT | --once --empty: one run, one line of numbers.
#include "import/parsed_transaction.h"
#include "import/csv_reader.h"
#include "import/import_parser.h"
#include "process_stats.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <time.h>

namespace {

// Prints "count hwm_kB rss_kB cpu_ms".
int runOnce(const QString &file)
{
    TParsedAccountRegistry accounts;
    QList<TParsedTransaction *> delivered;
    const double start = cpuMs();
    if (!file.isEmpty()) {
        const TStatementRead read = ImportStatementFile(
            file, TDateOrderRequest(), accounts, [&] { delivered.clear(); }, [&](TParsedTransaction *t) { delivered << t; }, {},
            [](const QString &name) {
                // The guessed columns, as bench_import maps them.
                TCSVConfig config = GuessCSVConfig(name, QStringLiteral(","));
                if (config.CSVDataset)
                    config.Description2Field = int(config.CSVDataset->FieldNames().indexOf(QStringLiteral("Memo")));
                return config;
            });
        if (!read.Error.isEmpty()) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(file), qPrintable(read.Error));
            return 1;
        }
    }
    const double ms = cpuMs() - start;
    std::printf("%lld %lld %lld %.1f\n", qint64(delivered.size()), statusKb("VmHWM:"), statusKb("VmRSS:"), ms);
    return 0;
}

struct TRun
{
    qint64 count = 0, hwm = 0, rss = 0;
    double ms = 0;
};

bool spawn(const QString &self, const QString &arg, TRun &run)
{
    QProcess p;
    p.start(self, {QStringLiteral("--once"), arg});
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return false;
    const QList<QByteArray> f = p.readAllStandardOutput().simplified().split(' ');
    if (f.size() != 4)
        return false;
    run = {f[0].toLongLong(), f[1].toLongLong(), f[2].toLongLong(), f[3].toDouble()};
    return true;
}

template <typename T>
T median(std::vector<T> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("--once"))
        return runOnce(args[1] == QLatin1String("--empty") ? QString() : args[1]);
    int runs = 5;
    if (args.size() >= 2 && args[0] == QLatin1String("--runs")) {
        runs = std::max(1, args[1].toInt());
        args = args.mid(2);
    }
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: parse_rss [--runs R] STATEMENT...\n");
        return 2;
    }
    const QString self = app.applicationFilePath();
    std::printf("file\ttransactions\tMB\tfile B/tx\tVmHWM kB (empty)\tVmRSS kB (empty)\tpeak B/tx\theld B/tx\tparse CPU ms\n");
    for (const QString &file : std::as_const(args)) {
        std::vector<qint64> hwm, rss, emptyHwm, emptyRss, peakPer, heldPer;
        std::vector<double> ms;
        qint64 count = 0;
        for (int i = 0; i < runs; ++i) {
            // Alternated, so that a change of load hits both alike.
            TRun empty, full;
            if (!spawn(self, QStringLiteral("--empty"), empty) || !spawn(self, file, full) || full.count <= 0) {
                std::fprintf(stderr, "%s: run failed\n", qPrintable(file));
                return 1;
            }
            count = full.count;
            hwm.push_back(full.hwm);
            rss.push_back(full.rss);
            emptyHwm.push_back(empty.hwm);
            emptyRss.push_back(empty.rss);
            peakPer.push_back((full.hwm - empty.hwm) * 1024 / full.count);
            heldPer.push_back((full.rss - empty.rss) * 1024 / full.count);
            ms.push_back(full.ms);
        }
        std::printf("%s\t%lld\t%.1f\t%lld\t%lld (%lld)\t%lld (%lld)\t%lld\t%lld\t%.0f\n", qPrintable(QFileInfo(file).fileName()),
                    count, QFileInfo(file).size() / 1e6, QFileInfo(file).size() / count, median(hwm), median(emptyHwm), median(rss), median(emptyRss),
                    median(peakPer), median(heldPer), median(ms));
        std::fflush(stdout);
    }
    return 0;
}
