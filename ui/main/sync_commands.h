#pragma once
// The window's side of the sync (docs/sync.md, "The window"): File > Sync with a
// Folder and Merge a Conflicted Copy, the runs at open, after changes, when the
// folder changes and on a timer (each on TSyncWorker's thread), and the line in
// the status bar that says how the last one went.
#include "main_questions.h"
#include "sync/sync_run.h"
#include "sync_worker.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>

class TfmMain;
class QFileSystemWatcher;
class QLabel;
class QTimer;

class TSyncCommands : public QObject
{
    Q_OBJECT
public:
    TSyncCommands(TfmMain &main, QWidget *statusParent);

    // A budget file was opened (or the same one afresh, or none is open now).
    void FileOpened();
    // The window changed the ledger: a run after a pause of quiet.
    void Changed();
    // File > Sync with a Folder.
    void SyncFolderClick();
    // File > Merge a Conflicted Copy: the first conflicted copy beside the file.
    void MergeCopyClick();
    // The conflicted copies beside the open budget file.
    QStringList ConflictCopies() const;
    // Blocks until a running run has ended, and holds new ones until Resume
    // (around file work that closes or replaces the budget file).
    void Pause();
    void Resume();
    // Before the ledger's password changes: the session goes on with the old one.
    void KeepSecret();
    // Stops every timer and waits for a running run (the window closes).
    void Stop();
    // The status line again, in the language now chosen.
    void Retranslate() { showStatus(); }

    bool Syncing() const { return !FFolder.isEmpty(); }
    bool Running() const { return FWorker.busy(); }
    QString Folder() const { return FFolder; }
    const TSyncReport &LastReport() const { return FLast; }

    QLabel *laSyncStatus = nullptr;
    QTimer *FQuiet = nullptr;    // after a change (and a folder change): one run after the pause
    QTimer *FPeriodic = nullptr; // what the file watcher misses
    QFileSystemWatcher *FWatch = nullptr;
    static constexpr int QuietMs = 2000;
    static constexpr int PeriodicMs = 5 * 60 * 1000;

Q_SIGNALS:
    // A run has ended and its report is shown; tests wait for it.
    void runEnded();

private:
    void runNow(const QList<quint64> &forget = {});
    void finished(const TSyncReport &report);
    void folderChanged();
    void watchFolder();
    void showStatus();
    bool canRun() const;
    QString secret() const;
    void join(const TSyncFolderRequest &request);

    TfmMain &FMain;
    TSyncWorker FWorker;
    QString FFile;       // the budget file the state below belongs to
    QString FFolder;     // empty: the file does not sync
    QString FPassphrase; // of a ledger without a password, for this session
    QList<quint64> FForget;
    TSyncReport FLast;
    QDateTime FLastTime;
    bool FAgain = false;
    bool FRan = false;
    bool FPaused = false;
    bool FCopyOffered = false;
    bool FCopyShown = false;
    QDateTime FIgnoreWatchUntil;
    QString FRunFile;     // the budget file the running job works on
    TSyncFolderRequest FJoin; // a join in progress (NewFile set)
    QLabel *laCopyNotice = nullptr;

public:
    QLabel *CopyNotice() const { return laCopyNotice; }
};
