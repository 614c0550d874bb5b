/*
 * Both watcher signals restart a 100 ms single-shot timer, so a burst of changes to the file or
 * its folder ends in a single check. check asks the data module whether the file was replaced, and
 * FTold makes sure OnReplaced fires at most once until Follow starts over.
 */
#include "budget_file_watch.h"
#include "dm_store.h"

#include <QFileInfo>

TBudgetFileWatch::TBudgetFileWatch(TdmStore &dm, QObject *parent) : QObject(parent), FDm(dm)
{
    FSettle.setSingleShot(true);
    FSettle.setInterval(100);
    connect(&FSettle, &QTimer::timeout, this, &TBudgetFileWatch::check);
    connect(&FWatcher, &QFileSystemWatcher::fileChanged, &FSettle, qOverload<>(&QTimer::start));
    connect(&FWatcher, &QFileSystemWatcher::directoryChanged, &FSettle, qOverload<>(&QTimer::start));
}

void TBudgetFileWatch::Follow()
{
    const QStringList watched = FWatcher.files() + FWatcher.directories();
    if (!watched.isEmpty())
        FWatcher.removePaths(watched);
    // Taken from the data module, so a file already known to be replaced is not reported a second
    // time.
    FTold = FDm.IsReplacedOnDisk();
    if (!FDm.CheckConnection())
        return;
    // The engine's name: the real file when the budget file is a link to it.
    const QString file = FDm.Connection().fileName();
    FWatcher.addPaths({file, QFileInfo(file).absolutePath()});
}

void TBudgetFileWatch::check()
{
    if (FTold || !FDm.CheckReplacedOnDisk())
        return;
    FTold = true;
    if (OnReplaced)
        OnReplaced(FDm.GetDBFileName());
}
