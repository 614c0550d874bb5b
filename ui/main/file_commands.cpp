/*
 * Runs the File menu's budget-file commands through the data module, with dialogs from the main
 * context's question object and results reported in message boxes. Work on the open database goes
 * through withDatabaseWork. It sets the wait cursor, pauses syncing and stops grid painting before
 * the work, then undoes all three and reloads the views in a destructor, so this happens even if
 * the work throws. Opening by name remembers the previous file. When the new file does not
 * connect, it removes a list entry that was added for this open and reopens the previous file.
 * Failure reasons and kept-file paths come from the data module's LastFileError and
 * LastRestoreKeptFile.
 */
#include "file_commands.h"
#include "main_context.h"

#include "base/dm_ui.h"
#include "i18n/translatable.h"
#include "import/data_module.h"
#include "store/file_ops.h"
#include "ui/budget_file_filter.h"
#include "ui/fm_backup_setup.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace {
// A message with the reason (or note) on a line of its own; the text alone without one.
QString withReason(const QString &text, const QString &reason)
{
    // For example, the text "Backup failed" with the reason "disk full" gives two lines; an empty
    // reason returns the text unchanged.
    return reason.isEmpty() ? text : text + QLatin1Char('\n') + reason;
}

// Where a replaced file stayed when there was no trash to take it.
QString keptNote(const QString &keptAt)
{
    // Converts the path to native separators for display; an empty path gives an empty note, which
    // withReason then leaves out.
    return keptAt.isEmpty() ? QString() : QDir::toNativeSeparators(keptAt);
}
} // namespace

TFileCommands::TFileCommands(TMainContext &main, TTranslationTable &texts, QObject *parent)
    : QObject(parent), FMain(main)
{
    texts.message(msgBackupDone)
        .message(msgCompacted)
        .message(msgBackupFailed)
        .message(msgBadBackupLocation)
        .message(msgRestored)
        .message(msgRestoredKept)
        .message(msgNotRestored)
        .message(msgCopySaved)
        .message(msgCopyFailed)
        .message(msgCopyIsOpenFile)
        .message(msgPasswordSet)
        .message(BudgetFilesText());
}

void TFileCommands::withDatabaseWork(const std::function<void()> &work)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FMain.PauseSync();
    FMain.DisableDataControls();
    // A local guard whose destructor runs both on normal return and when an exception leaves work,
    // so the cursor, sync and grid painting are restored either way.
    struct TRestore
    {
        TMainContext &main;
        ~TRestore()
        {
            QApplication::restoreOverrideCursor();
            main.ResumeSync();
            main.ReloadDatabaseViews();
        }
    } restore{FMain};
    work();
}

bool TFileCommands::OpenManagerClick()
{
    Tdm &dm = FMain.Dm();
    TBudgetFile *picked = FMain.Ask().PickBudgetFile(dm.CurrentBudgetFile);
    // Null means the manager was left without a choice; the result is then true only while a file
    // is still open.
    if (!picked)
        return dm.CurrentBudgetFile != nullptr; // the open file was removed and none picked: nothing is left
    withDatabaseWork([&dm, picked] { dm.ChangeDatabaseTo(picked); });
    // Runs after the reload, so a newly opened file with no categories gets the default set.
    FMain.CheckEmptyCategories();
    return true;
}

void TFileCommands::NewBudgetFileClick()
{
    Tdm &dm = FMain.Dm();
    TBudgetFile entry;
    // The dialog refuses a name or alias already in the list and says why.
    if (!dm.AskForDatabase(&entry, TWelcomeRequest::dtAdd) || entry.FileName.isEmpty()
        || !QFileInfo::exists(entry.FileName))
        return;
    // Only an entry the dialog accepted, with a file name that exists on disk, is added to the
    // list, saved and then opened.
    dm.AddBudgetFile(entry.FileName, entry.Alias);
    dm.SaveBudgetFiles();
    OpenBudgetFileByName(entry.FileName);
}

void TFileCommands::OpenBudgetFileClick()
{
    Tdm &dm = FMain.Dm();
    const QString current = dm.GetDBFileName();
    const QString folder = current.isEmpty() ? Tdm::GetDocumentsFolder() : QFileInfo(current).absolutePath();
    const QString chosen = FMain.Ask().ChooseBudgetFile({false, folder, QString()});
    if (!chosen.isEmpty())
        OpenBudgetFileByName(chosen);
}

void TFileCommands::OpenListedClick(const QString &fileName)
{
    OpenBudgetFileByName(fileName);
}

void TFileCommands::OpenBudgetFileByName(const QString &fileName)
{
    Tdm &dm = FMain.Dm();
    TBudgetFile *previous = dm.CurrentBudgetFile;
    bool added = false;
    // added reports whether the name had to join the list for this open, so a failed open can take
    // the entry out again.
    TBudgetFile *wanted = dm.BudgetFileForOpening(fileName, &added);
    // The file already open with a live connection is left alone; the same file with a dead
    // connection is reopened.
    if (wanted == previous && dm.CheckConnection())
        return;
    // The connection opens as the views reload.
    withDatabaseWork([&dm, wanted] { dm.ChangeDatabaseTo(wanted); });
    // The connection is checked after withDatabaseWork, because it opens during the reload of the
    // views.
    if (dm.CheckConnection()) {
        FMain.CheckEmptyCategories();
        return;
    }
    if (added) {
        dm.RemoveBudgetFile(wanted);
        dm.SaveBudgetFiles();
    }
    // Falls back to the file that was open before. With no previous file, nothing stays open.
    if (previous && previous != wanted)
        withDatabaseWork([&dm, previous] { dm.ChangeDatabaseTo(previous); });
}

void TFileCommands::BackupSettingsClick()
{
    Tdm &dm = FMain.Dm();
    dm.ReadBackupSettings(false);
    TBackupSettings edited = dm.BackupSettings;
    // A backup folder that cannot exist would only fail later, at a backup nobody watches.
    while (FMain.Ask().EditBackupSettings(edited)) {
        // Trimmed before the check, so the saved location is the trimmed one.
        edited.Location = edited.Location.trimmed();
        if (TfmBackupSetup::IsUsableLocation(edited.Location)) {
            dm.BackupSettings = edited;
            dm.WriteBackupSettings();
            return;
        }
        dm.Ui().MessageDlg(msgBadBackupLocation.text(), TDataModuleUi::mtError, TDataModuleUi::mbOK);
    }
}

void TFileCommands::BackupClick()
{
    Tdm &dm = FMain.Dm();
    if (!dm.CheckConnection())
        return;
    dm.ReadBackupSettings(false);
    // With no settings yet, the settings dialog opens first. If it is cancelled, BackupSettingsSet
    // stays false and no backup runs.
    if (!dm.BackupSettingsSet)
        BackupSettingsClick();
    if (!dm.BackupSettingsSet)
        return;
    withDatabaseWork([this, &dm] {
        if (dm.DoBackup(true))
            dm.Ui().MessageDlg(msgBackupDone.text(), TDataModuleUi::mtInformation, TDataModuleUi::mbOK);
        else
            dm.Ui().MessageDlg(withReason(msgBackupFailed.text(), dm.LastFileError), TDataModuleUi::mtError,
                               TDataModuleUi::mbOK);
    });
}

void TFileCommands::RestoreClick()
{
    Tdm &dm = FMain.Dm();
    dm.ReadBackupSettings(false);
    QString folder = dm.BackupSettings.Location;
    // Trailing slashes are removed, but a lone "/" is kept: "/backups//" becomes "/backups".
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const QString chosen = FMain.Ask().ChooseBudgetFile({false, folder, QString()});
    if (chosen.isEmpty())
        return;
    const QString database = dm.GetDBFileName();
    bool restored = false;
    // Cleared so that when no database is open and no restore runs, the failure message carries no
    // old reason.
    dm.LastFileError.clear();
    // The restore checks the chosen file itself and says what is wrong with it.
    if (!database.isEmpty())
        withDatabaseWork([&] { restored = dm.RestoreDatabase(chosen, database); });
    // Three outcomes: failure with its reason; success where the replaced file was kept elsewhere,
    // with its path; or plain success.
    if (!restored)
        dm.Ui().MessageDlg(withReason(msgNotRestored.text(), dm.LastFileError), TDataModuleUi::mtError,
                           TDataModuleUi::mbOK);
    else if (!dm.LastRestoreKeptFile.isEmpty())
        dm.Ui().MessageDlg(msgRestoredKept.format({QDir::toNativeSeparators(dm.LastRestoreKeptFile)}),
                           TDataModuleUi::mtInformation, TDataModuleUi::mbOK);
    else
        dm.Ui().MessageDlg(msgRestored.text(), TDataModuleUi::mtInformation, TDataModuleUi::mbOK);
}

void TFileCommands::CompactClick()
{
    Tdm &dm = FMain.Dm();
    if (!dm.CheckConnection())
        return;
    withDatabaseWork([this, &dm] {
        // A failed compact with no error text shows no message.
        if (dm.CompactDatabase())
            dm.Ui().MessageDlg(withReason(msgCompacted.text(), keptNote(dm.LastRestoreKeptFile)),
                               TDataModuleUi::mtInformation, TDataModuleUi::mbOK);
        else if (!dm.LastFileError.isEmpty())
            dm.Ui().MessageDlg(dm.LastFileError, TDataModuleUi::mtError, TDataModuleUi::mbOK);
    });
}

void TFileCommands::SaveCopyClick()
{
    Tdm &dm = FMain.Dm();
    if (!dm.CheckConnection())
        return;
    const QFileInfo current(dm.GetDBFileName());
    const QString chosen = FMain.Ask().ChooseBudgetFile({true, current.absolutePath(), current.fileName()});
    if (chosen.isEmpty())
        return;
    // The dialog has confirmed replacing an existing file, but never the ledger itself.
    if (FileOps::sameFile(chosen, current.absoluteFilePath())
        || QFileInfo(chosen).absoluteFilePath() == current.absoluteFilePath()) {
        // The copy is refused before any work if it names the open file, whether FileOps::sameFile
        // or a comparison of absolute paths detects it.
        dm.Ui().MessageDlg(msgCopyIsOpenFile.text(), TDataModuleUi::mtError, TDataModuleUi::mbOK);
        return;
    }
    withDatabaseWork([&] {
        if (dm.SaveDatabaseCopyTo(chosen))
            dm.Ui().MessageDlg(withReason(msgCopySaved.text(), keptNote(dm.LastRestoreKeptFile)),
                               TDataModuleUi::mtInformation, TDataModuleUi::mbOK);
        else
            dm.Ui().MessageDlg(withReason(msgCopyFailed.text(), dm.LastFileError), TDataModuleUi::mtError,
                               TDataModuleUi::mbOK);
    });
}

void TFileCommands::SetPasswordClick()
{
    Tdm &dm = FMain.Dm();
    if (!dm.CheckConnection())
        return;
    QString newPassword;
    if (FMain.Ask().AskNewPassword(&newPassword)) {
        // Only the password change pauses sync with keepSecret. Unlike withDatabaseWork, it sets
        // no wait cursor and leaves grid painting on.
        FMain.PauseSync(true);
        const bool set = dm.SetDBPassword(newPassword);
        FMain.ResumeSync();
        if (set)
            dm.Ui().MessageDlg(withReason(msgPasswordSet.text(), keptNote(dm.LastRestoreKeptFile)),
                               TDataModuleUi::mtInformation, TDataModuleUi::mbOK);
        // Refused before any step: the connection is still open and nobody has said why yet
        // (an engine error has been shown and closed the connection).
        else if (dm.CheckConnection() && !dm.LastFileError.isEmpty())
            dm.Ui().MessageDlg(dm.LastFileError, TDataModuleUi::mtError, TDataModuleUi::mbOK);
    }
    // The views reload whether the password was set, refused or never asked for.
    FMain.ReloadDatabaseViews();
}
