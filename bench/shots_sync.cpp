// File > Sync with a Folder (setting up, and a file that syncs with the other
// computers listed), the status line after a run with the notice of a
// conflicted copy beside it, and both again in German.
#include "shots.h"
#include "i18n/translator.h"
#include "import/data_module.h"
#include "support/scripted_questions.h"
#include "ui/fm_sync_folder.h"
#include "ui/main/fm_main.h"
#include "ui/main/sync_commands.h"

#include <QAction>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QStatusBar>
#include <QTimer>

namespace {

bool dialogs(TShotSession &s, const QString &language)
{
    TSyncFolderRequest setUp;
    setUp.Folder = QStringLiteral("/home/ann/Sync/Household");
    bool ok = s.saveModal(QStringLiteral("sync-folder") + language, [&] { TfmSyncFolder::EditSyncFolder(setUp, &s.fmMain); });
    TSyncFolderRequest syncing;
    syncing.Syncing = true;
    syncing.Folder = setUp.Folder;
    syncing.Computers = {QStringLiteral("3f9a0c41d2b7e856"), QStringLiteral("b05e7d12aa6c9f30")};
    return s.saveModal(QStringLiteral("sync-folder-syncing") + language,
                       [&] { TfmSyncFolder::EditSyncFolder(syncing, &s.fmMain); })
        && ok;
}

// Waits for the run the window started.
bool waitRun(TSyncCommands &sync)
{
    if (!sync.Running())
        return true;
    QEventLoop loop;
    QObject::connect(&sync, &TSyncCommands::runEnded, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    return !sync.Running();
}

const TShotRegistration syncShots("sync", [](TShotSession &s) {
    bool ok = dialogs(s, QString());
    // A real run into a folder of its own: the status line says how it went.
    const QString folder = QDir::home().filePath(QStringLiteral("sync-shot"));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    TSyncFolderRequest::TAction action = TSyncFolderRequest::saSync;
    s.ask.EditSyncFolder = [&](TSyncFolderRequest &r) {
        r.Action = action;
        r.Folder = folder;
        r.Secret = QStringLiteral("a passphrase for the pictures");
        return true;
    };
    TSyncCommands &sync = s.fmMain.Sync();
    s.fmMain.findChild<QAction *>(QStringLiteral("mnSyncFolder"))->trigger();
    ok = waitRun(sync) && sync.LastReport().Ok && ok;
    // A conflicted copy a sync tool left beside the file: the notice beside the status.
    const QString file = s.dm.Connection().fileName();
    const QString copy = QFileInfo(file).dir().filePath(QFileInfo(file).completeBaseName()
                                                        + QStringLiteral(".sync-conflict-20240614-181502-K3XQ7PA.tlwf"));
    QFile::remove(copy);
    ok = QFile::copy(file, copy) && ok;
    s.fmMain.ReloadDatabaseViews();
    ok = waitRun(sync) && ok;
    ok = s.save(s.fmMain, QStringLiteral("main-sync-status")) && ok;
    ok = s.save(*s.fmMain.statusBar(), QStringLiteral("sync-status-line")) && ok;
    s.fmMain.SwitchLanguage(QStringLiteral("de-de"));
    ok = s.save(*s.fmMain.statusBar(), QStringLiteral("sync-status-line-de-de")) && ok;
    ok = dialogs(s, QStringLiteral("-de-de")) && ok;
    s.fmMain.SwitchLanguage(QStringLiteral("en"));
    // The pictures after these show the window as it was.
    QFile::remove(copy);
    action = TSyncFolderRequest::saStop;
    s.fmMain.findChild<QAction *>(QStringLiteral("mnSyncFolder"))->trigger();
    s.ask.EditSyncFolder = nullptr;
    s.fmMain.ReloadDatabaseViews();
    QDir(folder).removeRecursively();
    return ok;
});

} // namespace
