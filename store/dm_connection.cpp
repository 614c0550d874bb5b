// The budget file connection of the data module: create, open with the
// password prompt, change the password, switch files.
#include "dm_store.h"
#include "base/error_report.h"
#include "base/settings_store.h"
#include "db_schema.h"
#include "file_ops.h"
#include "base/IniConstants.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>

bool TdmStore::RecoverBudgetFile(const QString &fileName)
{
    // A live process may be in the middle of its own file steps.
    if (fileName.isEmpty() || IsFileInUse(fileName))
        return false;
    return FileOps::recoverStaging(fileName);
}

bool TdmStore::CreateDataBaseFile(const QString &fileName)
{
    RecoverBudgetFile(fileName);
    QString error;
    if (TDbConnection::createFile(fileName, QString(), &error))
        return true;
    if (FUi->MessageDlg(msgCreateFailed.format({error}), TDataModuleUi::mtError, TDataModuleUi::mbYesNo)
        == TDataModuleUi::mrYes)
        reportError(error, fileName);
    return false;
}

TOpenResult TdmStore::OpenFile(const QString &fileName, const QString &pwd, QString *error)
{
    DBConnectionClose();
    RecoverBudgetFile(fileName);
    TOpenResult result = FDB.open(fileName, pwd, error);
    FPasswordFailed = result == TOpenResult::PasswordFailed;
    if (result != TOpenResult::Opened)
        return result;
    // Refused before anything is written: the schema check would add the ledger's tables.
    bool ours = false;
    try {
        ours = TADODBSchema(FDB).IsBudgetFile(FSchema);
    } catch (const TDbError &e) {
        if (error)
            *error = e.message();
        FDB.close();
        return TOpenResult::Failed;
    }
    if (!ours) {
        if (error)
            *error = QStringLiteral("not a budget file");
        FDB.close();
        return TOpenResult::Failed;
    }
    lockFile(fileName);
    return result;
}

void TdmStore::LoadDatabase()
{
    if (!CurrentBudgetFile)
        return;
    DBConnectionClose();
    const QString fileName = CurrentBudgetFile->FileName;
    RecoverBudgetFile(fileName);
    if (!QFileInfo(fileName).isFile())
        return;
    for (bool again = false;; again = true) {
        QString error;
        const TOpenResult result = OpenFile(fileName, password, &error);
        if (result == TOpenResult::Opened)
            break;
        if (result == TOpenResult::PasswordFailed) {
            QString entered;
            if (!FUi->GetPassword(&entered, again))
                break;
            password = entered;
            continue;
        }
        FUi->MessageDlg(error, TDataModuleUi::mtInformation, TDataModuleUi::mbOK);
        break;
    }
    CheckDatabase();
}

void TdmStore::InitData()
{
    LoadDatabase();
    LoadLedgerData();
}

void TdmStore::DBConnectionClose()
{
    FDB.close();
    FLock.reset();
}

void TdmStore::lockFile(const QString &fileName)
{
    FLock = std::make_unique<QLockFile>(fileName + QStringLiteral(".lock"));
    FLock->setStaleLockTime(0);
    // Another process may hold it: the file is still opened, shared as before.
    if (!FLock->tryLock(0))
        FLock.reset();
}

bool TdmStore::IsFileInUse(const QString &fileName)
{
    QLockFile lock(fileName + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    if (lock.tryLock(0)) {
        lock.unlock();
        return false;
    }
    return lock.error() == QLockFile::LockFailedError;
}

namespace {
// Whether fileName opens with pwd, in the expected form, and holds rows tables.
bool opensWith(const QString &fileName, const QString &pwd, const QMap<QString, qint64> &rows)
{
    TDbConnection check;
    if (check.open(fileName, pwd) != TOpenResult::Opened || check.isEncrypted() != !pwd.isEmpty())
        return false;
    for (auto it = rows.begin(); it != rows.end(); ++it)
        if (check.scalar(QStringLiteral("SELECT count(*) FROM ") + TDbConnection::quoteIdentifier(it.key())).toLongLong()
            != it.value())
            return false;
    return true;
}

QMap<QString, qint64> rowCounts(TDbConnection &db)
{
    QMap<QString, qint64> rows;
    for (const QString &table : db.tableNames())
        rows.insert(table, db.scalar(QStringLiteral("SELECT count(*) FROM ") + TDbConnection::quoteIdentifier(table)).toLongLong());
    return rows;
}
} // namespace

// A password is never part of SQL text. Plain <-> encrypted goes through an
// owner-only export that replaces the file in one rename; encrypted -> encrypted
// is a rekey in place. The file is held exclusively meanwhile, and success is
// only reported once the file opens with the new password and has every row.
// The changed flag stays as it was, so earlier changes still get their automatic backup.
bool TdmStore::SetDBPassword(const QString &newPassword)
{
    if (!CheckConnection())
        return false;
    const QString fileName = FDB.fileName();
    const bool wasEncrypted = FDB.isEncrypted();
    if (!wasEncrypted && newPassword.isEmpty()) {
        password.clear();
        return true;
    }
    const QString temp = FileOps::passwordStagingName(fileName);
    try {
        FDB.lockExclusive();
        const QMap<QString, qint64> rows = rowCounts(FDB);
        if (wasEncrypted && !newPassword.isEmpty()) {
            FDB.rekey(newPassword);
            DBConnectionClose();
        } else {
            const QFileDevice::Permissions perms = FileOps::permissionsOf(fileName);
            FileOps::removeFile(temp);
            FileOps::step("export");
            FDB.exportTo(temp, newPassword);
            if (!opensWith(temp, newPassword, rows)) {
                FileOps::removeFile(temp);
                throw TDbError(QStringLiteral("the re-encrypted copy of %1 is incomplete").arg(fileName));
            }
            // Still holding the old file: nobody writes to it between the export and the swap.
            if (!FileOps::moveFile(temp, fileName, true)) {
                FileOps::removeFile(temp);
                throw TDbError(QStringLiteral("could not replace %1").arg(fileName));
            }
            DBConnectionClose();
            FileOps::step("permissions");
            QFile::setPermissions(fileName, perms);
        }
        if (!opensWith(fileName, newPassword, rows))
            throw TDbError(QStringLiteral("the password of %1 was not changed").arg(fileName));
    } catch (const TDbError &e) {
        DBConnectionClose();
        FUi->MessageDlg(e.message(), TDataModuleUi::mtInformation, TDataModuleUi::mbOK);
        return false;
    }
    password = newPassword;
    if (!wasEncrypted)
        TellAboutPlainBackups();
    return true;
}

// Backups are copies of the file as it was: those made before a password stay readable.
void TdmStore::TellAboutPlainBackups()
{
    if (!FSettings || !CurrentBudgetFile)
        return;
    QStringList folders;
    for (const QString &backup : FSettings->readStringList(IniConstants::backupHistoryList(*FSettings, CurrentBudgetFile->Alias))) {
        const QFileInfo info(backup);
        if (info.isFile() && !folders.contains(info.absolutePath()))
            folders << info.absolutePath();
    }
    if (!folders.isEmpty())
        FUi->MessageDlg(msgPlainBackups.format({folders.join(QStringLiteral(", "))}), TDataModuleUi::mtInformation,
                        TDataModuleUi::mbOK);
}

bool TdmStore::ChangeDatabaseTo(TBudgetFile *B)
{
    SaveCurrentTransactionId();
    // The file being left gets its automatic backup now, not at the end of the run.
    if (Dirty && CurrentBudgetFile)
        DoBackup(false);
    CurrentBudgetFile = B;
    SaveBudgetFiles();
    DBConnectionClose();
    password.clear();
    return CheckConnection();
}
