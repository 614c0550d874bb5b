/*
 * Drives the window's sync: it decides when a run starts (a file opened, a quiet pause after a
 * change, a change the file watcher sees in the folder, the periodic timer, the menu commands) and
 * hands each run to TSyncWorker, whose report comes back in finished to reload the views and
 * refresh the status label. FFile and FFolder say which ledger syncs with which folder, FRunFile
 * says which file the running job opened, FAgain holds one extra run asked for while the worker is
 * busy, and FPaused holds runs back around file work. A join creates a new budget file, syncs the
 * folder into it on the worker and opens it only if the report says it joined. Merging a
 * conflicted copy runs on the window's thread while runs are paused.
 */
#include "sync_commands.h"
#include "fm_main.h"

#include "base/clock.h"
#include "base/log.h"
#include "i18n/message_format.h"
#include "import/data_module.h"
#include "ledger/main_views.h"
#include "store/db_schema.h"
#include "store/engine.h"
#include "store/file_ops.h"
#include "store/schema_model.h"
#include "sync/copy_merge.h"
#include "sync/sync_ids.h"
#include "sync/sync_store.h"
#include "ui/widgets/named.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLabel>
#include <QTimer>

namespace {
// Each text has its number in the message table and its default wording; the placeholders are
// filled in order from the list given to formatMessage, e.g. kStatus takes the time, then
// FLast.Computers, then FLast.Waiting.
constexpr TDmText kStatus{30720, "Synced at %s · other computers: %d · waiting: %d"};
constexpr TDmText kRunning{30721, "Syncing..."};
constexpr TDmText kProblem{30722, "Sync: %s"};
constexpr TDmText kNeedsPassphrase{30723, "Sync waits for the passphrase: File > Sync with a Folder."};
constexpr TDmText kCopyNotice{30724, "A conflicted copy of this budget file lies beside it: File > Merge a Conflicted Copy."};
constexpr TDmText kMergeAdded{30725, "Added %d rows of the copy %s."};
constexpr TDmText kMergeDiffer{30726, "%d rows were changed on both sides; the budget file's are kept:"};
constexpr TDmText kMergeTrashed{30727, "The copy went to the trash."};
constexpr TDmText kMergeKept{30728, "The copy stays where it is (there is no trash)."};
constexpr TDmText kMergeRow{30729, "%s %d – kept: %s – copy: %s"};
constexpr TDmText kJoinFailed{30730, "The new budget file could not join the sync folder: %s"};
constexpr TDmText kNoFile{30731, "Open a budget file first, or join the folder as a new budget file."};

// The new file of a join gets the program's tables before the folder's rows.
void makeBudgetTables(TDbConnection &db)
{
    // Runs on the worker's own connection before SyncRun, so the folder's rows land in tables that
    // already exist; the schema check and the version stamp commit together.
    TApplicationSchema schema;
    TDbTransaction tx(db);
    TADODBSchema(db).PerformCheck(schema);
    db.execute(QStringLiteral("PRAGMA user_version = %1").arg(TdmStore::FormatVersion));
    tx.commit();
}
} // namespace

TSyncCommands::TSyncCommands(TfmMain &main, QWidget *statusParent) : QObject(&main), FMain(main)
{
    // Both labels stay hidden until FileOpened or showStatus gives them something to say.
    laSyncStatus = named(new QLabel(statusParent), "laSyncStatus");
    laCopyNotice = named(new QLabel(statusParent), "laCopyNotice");
    laSyncStatus->setVisible(false);
    laCopyNotice->setVisible(false);
    // Plain text: problem messages and file names are shown as they are and never read as markup.
    laSyncStatus->setTextFormat(Qt::PlainText);
    laCopyNotice->setTextFormat(Qt::PlainText);
    FQuiet = new QTimer(this);
    FQuiet->setObjectName(QStringLiteral("tmSyncQuiet"));
    // Single shot: each Changed restarts it, so a burst of edits gives only one run, QuietMs after
    // the last one.
    FQuiet->setSingleShot(true);
    FPeriodic = new QTimer(this);
    FPeriodic->setObjectName(QStringLiteral("tmSyncPeriodic"));
    FWatch = new QFileSystemWatcher(this);
    connect(FQuiet, &QTimer::timeout, this, [this] { runNow(); });
    connect(FPeriodic, &QTimer::timeout, this, [this] { runNow(); });
    connect(FWatch, &QFileSystemWatcher::directoryChanged, this, &TSyncCommands::folderChanged);
    connect(FWatch, &QFileSystemWatcher::fileChanged, this, &TSyncCommands::folderChanged);
    // finished comes from the worker's deliver, which runs on this thread, so it may touch widgets
    // and views directly.
    connect(&FWorker, &TSyncWorker::finished, this, &TSyncCommands::finished);
    // The copy notice in the status bar offers the merge: no box at the open besides.
    main.Dm().CopiesNoticedElsewhere = true;
}

void TSyncCommands::FileOpened()
{
    Tdm &dm = FMain.Dm();
    // An empty name stands for "no ledger open"; it then differs from any open file's name.
    const QString file = dm.CheckConnection() ? dm.Connection().fileName() : QString();
    if (file != FFile) {
        // Another ledger: nothing of the last one's sync carries over.
        FPassphrase = FJoin.NewFile == file && !file.isEmpty() ? FJoin.Secret : QString();
        FLast = TSyncReport();
        FLastTime = {};
        FRan = false;
        FCopyOffered = false;
        FCopyShown = false;
        FFile = file;
    }
    // The folder is read again from the file at every open; if the sync state can't be read,
    // FFolder stays empty and the file counts as not syncing.
    FFolder.clear();
    try {
        if (!file.isEmpty())
            FFolder = SyncFolderOf(dm.Connection());
    } catch (const TDbError &e) {
        qCWarning(lcSync, "sync state unreadable (%d)", e.code());
    }
    // Called even when not syncing, so the watched paths of the last ledger are dropped.
    watchFolder();
    if (Syncing())
        FPeriodic->start(PeriodicMs);
    else
        FPeriodic->stop();
    // A conflicted copy is offered once per file opened, without a box.
    const bool copies = !file.isEmpty() && !ConflictCopies().isEmpty();
    laCopyNotice->setText(dm.DmText(kCopyNotice));
    // Shown once per file: it stays until the copy is merged or gone, and does not come back.
    FCopyShown = copies && (FCopyShown || !FCopyOffered);
    laCopyNotice->setVisible(FCopyShown);
    FCopyOffered = FCopyOffered || copies;
    showStatus();
    // Every open of a syncing file starts a run at once, without waiting for the quiet timer.
    if (Syncing())
        runNow();
}

void TSyncCommands::Changed()
{
    // Folder changes also reach this method, so a change on either side waits for the same quiet
    // pause.
    if (Syncing() && !FPaused)
        FQuiet->start(QuietMs);
}

bool TSyncCommands::canRun() const
{
    Tdm &dm = FMain.Dm();
    // A read-only or replaced file is never written by a run, and FFile must be set, because
    // finished compares it with FRunFile.
    if (FPaused || !Syncing() || FFile.isEmpty() || !dm.CheckConnection() || dm.IsReadOnly() || dm.IsReplacedOnDisk())
        return false;
    // No key means no run: the ledger has no password and no passphrase was given; showStatus then
    // asks for the passphrase.
    return !secret().isEmpty();
}

void TSyncCommands::runNow(const QList<quint64> &forget)
{
    // Computers to forget pile up even when no run can start, and they leave with the first run
    // that does.
    FForget += forget;
    if (FWorker.busy()) {
        // A flag, not a count: however many requests arrive during a run, only one more run
        // follows it.
        FAgain = true; // one more run when this one ends
        return;
    }
    if (!canRun()) {
        showStatus();
        return;
    }
    // This run covers any change still waiting for its quiet pause.
    FQuiet->stop();
    Tdm &dm = FMain.Dm();
    // From now on both connections write the file: each waits for the other's transaction.
    dm.Connection().shareFile(TSyncWorker::LockWaitMs);
    TSyncOptions options;
    options.Folder = FFolder;
    options.Secret = secret();
    options.Forget = FForget;
    // Once handed to a run, the ids are cleared, so each one is sent only once.
    FForget.clear();
    // Lets finished tell whether the report still belongs to the ledger open by then.
    FRunFile = FFile;
    // The worker opens its own connection and needs the password only if the ledger is encrypted;
    // options is copied into the job, so later changes to FFolder don't reach a running run.
    FWorker.start(FFile, dm.Connection().isEncrypted() ? dm.password : QString(),
                  [options](TDbConnection &db) { return SyncRun(db, options); });
    showStatus();
}

void TSyncCommands::finished(const TSyncReport &report)
{
    // For one second the watcher's events are ignored, because they come from the run's own writes
    // to the folder (see folderChanged).
    FIgnoreWatchUntil = QDateTime::currentDateTimeUtc().addMSecs(1000);
    if (!FJoin.NewFile.isEmpty() && FRunFile == FJoin.NewFile) {
        const TSyncFolderRequest join = FJoin;
        if (!report.Joined) {
            FJoin = TSyncFolderRequest();
            // A failed join leaves no half-filled budget file; the message lists the problems and
            // then the notes, separated by spaces.
            FileOps::removeFile(join.NewFile);
            qCWarning(lcSync, "join failed: %d problems", int(report.Problems.size()));
            FMain.Dm().Ui().MessageDlg(
                formatMessage(FMain.Dm().DmText(kJoinFailed), {(report.Problems + report.Notes).join(QLatin1Char(' '))}),
                TDataModuleUi::mtError, TDataModuleUi::mbOK);
        } else {
            qCInfo(lcSync, "joined: %d records applied", report.Applied);
            // FJoin is cleared only after the open, so FileOpened, if it runs during the open,
            // still finds FJoin.NewFile and keeps the join's secret.
            FMain.OpenBudgetFileByName(join.NewFile);
            FJoin = TSyncFolderRequest();
        }
        FRunFile.clear();
        Q_EMIT runEnded();
        return;
    }
    const bool sameFile = FRunFile == FFile;
    FRunFile.clear();
    // If another ledger was opened during the run, its report is dropped and FLast is kept, but
    // the status and any waiting run are still handled.
    if (sameFile) {
        FLast = report;
        FLastTime = TClock::now();
        FRan = true;
        if (report.Ok)
            qCInfo(lcSync, "sync run: sent %d, applied %d, other computers %d, waiting %d", report.Sent, report.Applied,
                   report.Computers, report.Waiting);
        else
            qCWarning(lcSync, "sync run failed: %d problems, %d records applied", int(report.Problems.size()),
                      report.Applied);
        // Views are reloaded only when the run wrote something into the ledger.
        if (report.Applied > 0 || !report.ChangedTables.isEmpty()) {
            // The worker's connection changed the file: every cache and view reads it again.
            try {
                FMain.Views().ReloadAfterOutsideChange();
            } catch (const TDbError &e) {
                qCWarning(lcSync, "views not reloaded after a sync run (%d)", e.code());
            }
            FMain.updateEditMenu();
        }
        // Watched again because the run may have added new log files to the folder.
        watchFolder();
    }
    showStatus();
    // A run asked for during this one starts now, unless runs are paused.
    if (FAgain && !FPaused) {
        FAgain = false;
        runNow();
    }
    // Emitted after the status has been shown, so a listener sees the finished state.
    Q_EMIT runEnded();
}

void TSyncCommands::folderChanged()
{
    // What the run itself wrote comes back as changes of the folder: not a reason to run again.
    if (FWorker.busy() || QDateTime::currentDateTimeUtc() < FIgnoreWatchUntil)
        return;
    Changed();
}

// Watches the folder itself and its .tlwlog files, at most 256 paths in all: with 300 logs, the
// folder and the first 255 logs by name are watched, and the periodic run catches the rest.
void TSyncCommands::watchFolder()
{
    const QStringList watched = FWatch->files() + FWatch->directories();
    if (!watched.isEmpty())
        FWatch->removePaths(watched);
    if (!Syncing() || !QFileInfo(FFolder).isDir())
        return;
    // The folder for files that come and go, its files for appends to a log.
    QStringList paths{FFolder};
    const QFileInfoList files = QDir(FFolder).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &f : files)
        if (f.fileName().endsWith(QLatin1String(".tlwlog")) && paths.size() < 256)
            paths << f.absoluteFilePath();
    FWatch->addPaths(paths);
}

void TSyncCommands::showStatus()
{
    Tdm &dm = FMain.Dm();
    QString text, tip;
    // "Syncing..." shows during a join, or while the file's first run is still going; once a run
    // has ended, later runs keep the last result on show.
    if (!FJoin.NewFile.isEmpty() || (Syncing() && FWorker.busy() && !FRan)) {
        text = dm.DmText(kRunning);
    } else if (Syncing()) {
        // Not reported while paused, because no run is due then.
        const bool secretMissing = !FPaused && !FFile.isEmpty() && secret().isEmpty();
        if (secretMissing)
            text = dm.DmText(kNeedsPassphrase);
        else if (!FRan)
            text = dm.DmText(kRunning);
        else if (!FLast.Ok && !FLast.Problems.isEmpty())
            text = formatMessage(dm.DmText(kProblem), {FLast.Problems.first()});
        else
            text = formatMessage(dm.DmText(kStatus), {QLocale().toString(FLastTime.time(), QLocale::ShortFormat),
                                                      FLast.Computers, FLast.Waiting});
        // The tooltip lists every problem and note of the last report, one per line; when no join
        // runs and the file doesn't sync, the text stays empty and the label is hidden.
        tip = (FLast.Problems + FLast.Notes).join(QLatin1Char('\n'));
    }
    laSyncStatus->setText(text);
    laSyncStatus->setToolTip(tip);
    laSyncStatus->setAccessibleName(text);
    laSyncStatus->setVisible(!text.isEmpty());
    if (FCopyShown)
        laCopyNotice->setText(dm.DmText(kCopyNotice));
}

QStringList TSyncCommands::ConflictCopies() const
{
    return FFile.isEmpty() ? QStringList() : FileOps::conflictCopyFiles(FFile);
}

// FPassphrase wins if set; otherwise an encrypted ledger syncs with its own password, and a ledger
// without one has no key.
QString TSyncCommands::secret() const
{
    // A ledger with a password syncs with it, unless the person gave the folder's (old) one.
    Tdm &dm = FMain.Dm();
    if (!FPassphrase.isEmpty() || !dm.CheckConnection())
        return FPassphrase;
    return dm.Connection().isEncrypted() ? dm.password : QString();
}

void TSyncCommands::KeepSecret()
{
    // The folder's key stays what it was when the ledger's password changes.
    if (Syncing() && FPassphrase.isEmpty())
        FPassphrase = secret();
}

void TSyncCommands::Pause()
{
    FPaused = true;
    FQuiet->stop();
    // wait delivers the report right away, so finished runs inside Pause with FPaused already set,
    // and a run queued in FAgain does not start.
    FWorker.wait();
}

void TSyncCommands::Resume()
{
    // Starts nothing: the next change, timer or command brings the next run.
    FPaused = false;
}

void TSyncCommands::Stop()
{
    FQuiet->stop();
    FPeriodic->stop();
    FPaused = true;
    FWorker.wait();
}

void TSyncCommands::SyncFolderClick()
{
    Tdm &dm = FMain.Dm();
    TSyncFolderRequest request;
    // Only an open, writable ledger that has not been replaced on disk can sync; the dialog is
    // told so.
    request.CanSync = dm.CheckConnection() && !dm.IsReadOnly() && !dm.IsReplacedOnDisk();
    request.Syncing = request.CanSync && Syncing();
    request.HasPassword = request.CanSync && dm.Connection().isEncrypted();
    request.Folder = FFolder;
    if (request.Syncing) {
        try {
            // Forgotten computers are left out of the list shown in the dialog.
            for (const TSyncPeer &p : SyncPeers(dm.Connection()))
                if (!p.Forgotten)
                    request.Computers << SyncComputerName(p.Computer);
        } catch (const TDbError &e) {
            qCWarning(lcSync, "computers unreadable (%d)", e.code());
        }
    }
    if (!FMain.Ask().EditSyncFolder(request))
        return;
    switch (request.Action) {
    case TSyncFolderRequest::saSync:
        if (!request.CanSync) {
            dm.Ui().MessageDlg(dm.DmText(kNoFile), TDataModuleUi::mtInformation, TDataModuleUi::mbOK);
            return;
        }
        // Waits for a running run with the old folder to end and report before the settings
        // change.
        Pause();
        Resume();
        FPassphrase = request.Secret;
        FFolder = request.Folder;
        // The status shows "Syncing..." until the first run with the new folder ends.
        FRan = false;
        watchFolder();
        FPeriodic->start(PeriodicMs);
        runNow();
        break;
    case TSyncFolderRequest::saJoin: join(request); break;
    case TSyncFolderRequest::saForget: {
        quint64 computer = 0;
        // Text that does not parse as a computer starts no run.
        if (SyncParseComputer(request.Forget, &computer))
            runNow({computer});
        break;
    }
    case TSyncFolderRequest::saStop:
        // No run writes while the file leaves the folder; the error is shown, but the window stops
        // syncing either way.
        Pause();
        try {
            SyncStopFolder(dm.Connection());
        } catch (const TDbError &e) {
            dm.Ui().MessageDlg(e.message(), TDataModuleUi::mtError, TDataModuleUi::mbOK);
        }
        Resume();
        FFolder.clear();
        FPassphrase.clear();
        FPeriodic->stop();
        watchFolder();
        showStatus();
        break;
    }
}

void TSyncCommands::join(const TSyncFolderRequest &request)
{
    Tdm &dm = FMain.Dm();
    // The worker runs one job at a time, and start returns false while one runs.
    if (FWorker.busy())
        FWorker.wait();
    // The new file gets the secret as its password only when the dialog asked for protection.
    const QString password = request.Protect ? request.Secret : QString();
    QString error;
    if (!TDbConnection::createFile(request.NewFile, password, &error)) {
        dm.Ui().MessageDlg(formatMessage(dm.DmText(kJoinFailed), {error}), TDataModuleUi::mtError, TDataModuleUi::mbOK);
        return;
    }
    FJoin = request;
    // An absolute path, so that finished and FileOpened compare it with other file names in the
    // same form.
    FJoin.NewFile = QFileInfo(request.NewFile).absoluteFilePath();
    TSyncOptions options;
    options.Folder = request.Folder;
    options.Secret = request.Secret;
    FRunFile = FJoin.NewFile;
    FWorker.start(FJoin.NewFile, password, [options](TDbConnection &db) {
        makeBudgetTables(db);
        return SyncRun(db, options);
    });
    // With FJoin.NewFile set, the status shows "Syncing..." until finished.
    showStatus();
}

void TSyncCommands::MergeCopyClick()
{
    Tdm &dm = FMain.Dm();
    // Only the first copy is merged per click; the rest stay for later clicks.
    const QStringList copies = ConflictCopies();
    if (copies.isEmpty() || !FMain.ChangesAllowed())
        return;
    const QString copy = copies.first();
    // The merge writes into the ledger on this thread, so no run may write during it.
    Pause();
    const TCopyMergeResult r = MergeConflictedCopy(dm, copy, dm.password);
    Resume();
    // Hidden whatever the result, and FCopyShown stays false, so FileOpened does not bring the
    // notice back for this file.
    FCopyShown = false;
    laCopyNotice->setVisible(false);
    if (!r.Ok) {
        dm.Ui().MessageDlg(r.Error, TDataModuleUi::mtError, TDataModuleUi::mbOK);
        return;
    }
    qCInfo(lcSync, "conflicted copy merged: %d rows added, %d differ", r.Added, int(r.Differ.size()));
    QStringList lines{formatMessage(dm.DmText(kMergeAdded), {r.Added, QFileInfo(copy).fileName()})};
    // E.g. two rows changed on both sides give the count line and then one line per row.
    if (!r.Differ.isEmpty()) {
        lines << formatMessage(dm.DmText(kMergeDiffer), {int(r.Differ.size())});
        for (const TCopyDifference &d : r.Differ)
            lines << formatMessage(dm.DmText(kMergeRow), {d.Table, d.Id, d.Ours, d.Theirs});
    }
    lines << dm.DmText(r.Trashed ? kMergeTrashed : kMergeKept);
    if (r.Added > 0) {
        FMain.Views().ReloadAfterOutsideChange();
        FMain.updateEditMenu();
        // Merged rows become a change of this ledger and reach the folder after the quiet pause.
        Changed();
    }
    dm.Ui().MessageDlg(lines.join(QLatin1Char('\n')), TDataModuleUi::mtInformation, TDataModuleUi::mbOK);
}
