// The transaction editor on a large budget file, on the offscreen platform:
//   bench_editor FILE [--runs N]
// One opening: the newest transaction read by id, the editor built, loaded and
// painted once (what the user waits for after a double click).
#include "bench_common.h"
#include "support/private_home.h"
#include "base/settings_store.h"
#include "ui/fm_transaction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    UsePrivateHome(home.path());
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: bench_editor FILE [--runs N]\n");
        return 2;
    }
    const int at = int(args.indexOf(QStringLiteral("--runs")));
    const int runs = at > 0 && at + 1 < args.size() ? args[at + 1].toInt() : 21;
    TSettingsStore settings(home.filePath(QStringLiteral("tallowby.ini")));
    TBenchUi ui;
    Tdm dm(&settings, &ui);
    dm.CurrentBudgetFile = dm.AddBudgetFile(args[0], QStringLiteral("bench"));
    dm.InitData();
    if (!dm.CheckConnection())
        return 1;
    const qint32 tid = qint32(dm.GetOne(QStringLiteral("SELECT max(tid) FROM transactions")).toLongLong());
    std::printf("transactions: %lld, categories: %lld\n",
                dm.GetOne(QStringLiteral("SELECT count(*) FROM transactions")).toLongLong(),
                qlonglong(dm.Categories().size()));

    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        TTransaction record;
        dm.GetTransactionData(tid, record);
        TfmTransaction editor(dm);
        editor.LoadTransaction(record);
        editor.show();
        editor.grab();
        times << t.nsecsElapsed() / 1e6;
        editor.hide();
    }
    std::sort(times.begin(), times.end());
    std::printf("open editor: median %.2f ms, min %.2f ms, max %.2f ms over %d runs\n", times[times.size() / 2],
                times.first(), times.last(), runs);
    return 0;
}
