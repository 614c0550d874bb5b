#pragma once
// Shared by the benchmark programs: the cached budget files and opening one the
// way the program does at start, up to the first month shown.
#include "import/data_module.h"
#include "ledger/main_views.h"
#include "ledger_generator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <map>
#include <memory>

class TBenchUi : public TDataModuleUi
{
public:
    int MessageDlg(const QString &, TMsgType, TMsgButtons) override { return mrNo; }
    bool GetPassword(QString *, bool) override { return false; }
    bool SelectFolder(const QString &, const QString &, QString *) override { return false; }
};

// The month the ledgers end with; fixed so cached files stay valid.
inline QDate BenchLastMonth() { return QDate(2026, 6, 1); }

// TALLOWBY_BENCH_CACHE, or ~/.cache/tallowby-bench.
inline QString BenchCacheDir()
{
    QString dir = qEnvironmentVariable("TALLOWBY_BENCH_CACHE");
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.cache/tallowby-bench");
    QDir().mkpath(dir);
    return dir;
}

// The file of n transactions, generated on first use.
inline QString BenchLedger(qint64 n)
{
    const QString file = BenchCacheDir() + QStringLiteral("/ledger_%1.tlwf").arg(n);
    if (!QFileInfo::exists(file)) {
        TLedgerShape shape;
        shape.transactions = n;
        shape.seed = 42;
        shape.lastMonth = BenchLastMonth();
        const QString error = MakeLedger(file, shape);
        if (!error.isEmpty())
            qFatal("cannot make %s: %s", qPrintable(file), qPrintable(error));
    }
    return file;
}

// Start-up with this file up to the first month shown: open and check the file,
// load the caches, then what the main window refreshes for its first view.
inline void OpenToFirstMonth(Tdm &dm, TMainViews &views, const QString &file, const QDate &month)
{
    dm.CurrentBudgetFile = dm.AddBudgetFile(file, QStringLiteral("bench"));
    dm.InitData();
    views.ShowFirstMonth(month);
}

// A ledger opened on a copy of the cached file of n transactions, which a
// benchmark may change; open until the copies are closed.
struct TBenchCopy
{
    TBenchUi ui;
    Tdm dm{nullptr, &ui};
};

inline std::map<QString, std::unique_ptr<TBenchCopy>> &BenchCopies()
{
    static std::map<QString, std::unique_ptr<TBenchCopy>> open;
    return open;
}

// The copy named name of the ledger of n transactions, made and opened on first
// use; prepare runs once on it then. Close them all (BenchCopies().clear()) before
// the application object goes.
template <typename Prepare>
Tdm &BenchCopy(const QString &name, qint64 n, Prepare prepare)
{
    static QTemporaryDir dir;
    auto &slot = BenchCopies()[name];
    if (slot)
        return slot->dm;
    const QString copy = dir.filePath(name + QStringLiteral(".tlwf"));
    if (!QFile::copy(BenchLedger(n), copy))
        qFatal("cannot copy the ledger");
    slot = std::make_unique<TBenchCopy>();
    slot->dm.CurrentBudgetFile = slot->dm.AddBudgetFile(copy, QStringLiteral("bench"));
    slot->dm.InitData();
    prepare(slot->dm);
    return slot->dm;
}
