// The File menu's commands on budget files: switch, back up, restore, compact,
// copy and protect. Each long operation shows the wait cursor, stops the grids
// from painting and reloads the views afterwards, also after an error.
#include "fm_main.h"

#include "budget_file_filter.h"
#include "fm_backup_setup.h"
#include "fm_budget_file_manager.h"
#include "fm_set_db_password.h"
#include "import/data_module.h"
#include "store/file_ops.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {
// A message with the reason (or note) on a line of its own; the text alone without one.
QString withReason(const QString &text, const QString &reason)
{
    return reason.isEmpty() ? text : text + QLatin1Char('\n') + reason;
}

// Where a replaced file stayed when there was no trash to take it.
QString keptNote(const QString &keptAt)
{
    return keptAt.isEmpty() ? QString() : QDir::toNativeSeparators(keptAt);
}
} // namespace

void TfmMain::initFileCommands()
{
    ChooseBudgetFile = [this](const TFileDialogRequest &request) {
        QFileDialog dialog(this, QString(), request.Folder, BudgetFileFilter());
        dialog.setObjectName(request.Save ? QStringLiteral("SaveDialog1") : QStringLiteral("OpenDialog1"));
        dialog.setAcceptMode(request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(request.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(QLatin1String(BudgetFileSuffix));
        if (!request.FileName.isEmpty())
            dialog.selectFile(request.FileName);
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    EditBackupSettings = [this](TBackupSettings &settings) { return TfmBackupSetup::GetSettings(settings, this); };
    AskNewPassword = [this](QString *password) { return TfmSetDBPassword::GetPassword(password, this); };
    PickBudgetFile = [this](TBudgetFile *current) { return TfmBudgetFileManager::GetBudgetFile(FDm, current, this); };
}

void TfmMain::buildFileTexts()
{
    Texts()
        .message(msgBackupDone)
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

void TfmMain::withDatabaseWork(const std::function<void()> &work)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    DisableDataControls();
    struct TRestore
    {
        TfmMain *w;
        ~TRestore()
        {
            QApplication::restoreOverrideCursor();
            w->ReloadDatabaseViews();
        }
    } restore{this};
    work();
}

void TfmMain::OpenManagerClick()
{
    TBudgetFile *picked = PickBudgetFile(FDm.CurrentBudgetFile);
    if (!picked) {
        // The open file was removed and none picked: nothing is left to show.
        if (!FDm.CurrentBudgetFile)
            close();
        return;
    }
    withDatabaseWork([this, picked] { FDm.ChangeDatabaseTo(picked); });
    CheckEmptyCategories();
}

void TfmMain::OpenBudgetFileByName(const QString &fileName)
{
    TBudgetFile *previous = FDm.CurrentBudgetFile;
    bool added = false;
    TBudgetFile *wanted = FDm.BudgetFileForOpening(fileName, &added);
    if (wanted == previous && FDm.CheckConnection())
        return;
    // The connection opens as the views reload.
    withDatabaseWork([this, wanted] { FDm.ChangeDatabaseTo(wanted); });
    if (FDm.CheckConnection()) {
        CheckEmptyCategories();
        return;
    }
    if (added) {
        FDm.RemoveBudgetFile(wanted);
        FDm.SaveBudgetFiles();
    }
    if (previous && previous != wanted)
        withDatabaseWork([this, previous] { FDm.ChangeDatabaseTo(previous); });
}

void TfmMain::BackupSettingsClick()
{
    FDm.ReadBackupSettings(false);
    TBackupSettings edited = FDm.BackupSettings;
    // A backup folder that cannot exist would only fail later, at a backup nobody watches.
    while (EditBackupSettings(edited)) {
        edited.Location = edited.Location.trimmed();
        if (TfmBackupSetup::IsUsableLocation(edited.Location)) {
            FDm.BackupSettings = edited;
            FDm.WriteBackupSettings();
            return;
        }
        FDm.Ui().MessageDlg(msgBadBackupLocation.text(), TDataModuleUi::mtError, TDataModuleUi::mbOK);
    }
}

void TfmMain::BackupClick()
{
    if (!FDm.CheckConnection())
        return;
    FDm.ReadBackupSettings(false);
    if (!FDm.BackupSettingsSet)
        BackupSettingsClick();
    if (!FDm.BackupSettingsSet)
        return;
    withDatabaseWork([this] {
        if (FDm.DoBackup(true))
            FDm.Ui().MessageDlg(msgBackupDone.text(), TDataModuleUi::mtInformation, TDataModuleUi::mbOK);
        else
            FDm.Ui().MessageDlg(withReason(msgBackupFailed.text(), FDm.LastFileError), TDataModuleUi::mtError,
                                TDataModuleUi::mbOK);
    });
}

void TfmMain::RestoreClick()
{
    FDm.ReadBackupSettings(false);
    QString folder = FDm.BackupSettings.Location;
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const QString chosen = ChooseBudgetFile({false, folder, QString()});
    if (chosen.isEmpty())
        return;
    const QString database = FDm.GetDBFileName();
    bool restored = false;
    FDm.LastFileError.clear();
    // The restore checks the chosen file itself and says what is wrong with it.
    if (!database.isEmpty())
        withDatabaseWork([&] { restored = FDm.RestoreDatabase(chosen, database); });
    if (!restored)
        FDm.Ui().MessageDlg(withReason(msgNotRestored.text(), FDm.LastFileError), TDataModuleUi::mtError,
                            TDataModuleUi::mbOK);
    else if (!FDm.LastRestoreKeptFile.isEmpty())
        FDm.Ui().MessageDlg(msgRestoredKept.format({QDir::toNativeSeparators(FDm.LastRestoreKeptFile)}),
                            TDataModuleUi::mtInformation, TDataModuleUi::mbOK);
    else
        FDm.Ui().MessageDlg(msgRestored.text(), TDataModuleUi::mtInformation, TDataModuleUi::mbOK);
}

void TfmMain::CompactClick()
{
    if (!FDm.CheckConnection())
        return;
    withDatabaseWork([this] {
        if (FDm.CompactDatabase())
            FDm.Ui().MessageDlg(withReason(msgCompacted.text(), keptNote(FDm.LastRestoreKeptFile)),
                                TDataModuleUi::mtInformation, TDataModuleUi::mbOK);
        else if (!FDm.LastFileError.isEmpty())
            FDm.Ui().MessageDlg(FDm.LastFileError, TDataModuleUi::mtError, TDataModuleUi::mbOK);
    });
}

void TfmMain::SaveCopyClick()
{
    if (!FDm.CheckConnection())
        return;
    const QFileInfo current(FDm.GetDBFileName());
    const QString chosen = ChooseBudgetFile({true, current.absolutePath(), current.fileName()});
    if (chosen.isEmpty())
        return;
    // The dialog has confirmed replacing an existing file, but never the ledger itself.
    if (FileOps::sameFile(chosen, current.absoluteFilePath())
        || QFileInfo(chosen).absoluteFilePath() == current.absoluteFilePath()) {
        FDm.Ui().MessageDlg(msgCopyIsOpenFile.text(), TDataModuleUi::mtError, TDataModuleUi::mbOK);
        return;
    }
    withDatabaseWork([&] {
        if (FDm.SaveDatabaseCopyTo(chosen))
            FDm.Ui().MessageDlg(withReason(msgCopySaved.text(), keptNote(FDm.LastRestoreKeptFile)),
                                TDataModuleUi::mtInformation, TDataModuleUi::mbOK);
        else
            FDm.Ui().MessageDlg(withReason(msgCopyFailed.text(), FDm.LastFileError), TDataModuleUi::mtError,
                                TDataModuleUi::mbOK);
    });
}

void TfmMain::SetPasswordClick()
{
    if (!FDm.CheckConnection())
        return;
    QString newPassword;
    if (AskNewPassword(&newPassword)) {
        if (FDm.SetDBPassword(newPassword))
            FDm.Ui().MessageDlg(withReason(msgPasswordSet.text(), keptNote(FDm.LastRestoreKeptFile)),
                                TDataModuleUi::mtInformation, TDataModuleUi::mbOK);
        // Refused before any step: the connection is still open and nobody has said why yet
        // (an engine error has been shown and closed the connection).
        else if (FDm.CheckConnection() && !FDm.LastFileError.isEmpty())
            FDm.Ui().MessageDlg(FDm.LastFileError, TDataModuleUi::mtError, TDataModuleUi::mbOK);
    }
    ReloadDatabaseViews();
}
