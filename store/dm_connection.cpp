// The budget file connection of the data module: create, open with the
// password prompt, change the password, switch files.
#include "dm_store.h"
#include "base/error_report.h"
#include "base/settings_store.h"
#include "file_ops.h"

#include <QFileInfo>

bool TdmStore::CreateDataBaseFile(const QString &fileName)
{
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
    const TOpenResult result = FDB.open(fileName, pwd, error);
    FPasswordFailed = result == TOpenResult::PasswordFailed;
    if (result == TOpenResult::Opened)
        lockFile(fileName);
    return result;
}

void TdmStore::LoadDatabase()
{
    if (!CurrentBudgetFile)
        return;
    DBConnectionClose();
    const QString fileName = CurrentBudgetFile->FileName;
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

// A password is never part of SQL text. Plain <-> encrypted goes through an
// encrypted (or plain) copy that replaces the file; encrypted -> encrypted is
// a rekey in place. The changed flag stays as it was, so earlier changes
// still get their automatic backup.
bool TdmStore::SetDBPassword(const QString &newPassword)
{
    if (!CheckConnection())
        return false;
    const QString fileName = FDB.fileName();
    const QString temp = fileName + QStringLiteral(".~pw");
    try {
        if (!FDB.isEncrypted() && newPassword.isEmpty()) {
            password.clear();
            return true;
        }
        if (FDB.isEncrypted() && !newPassword.isEmpty()) {
            FDB.rekey(newPassword);
            DBConnectionClose();
        } else {
            FileOps::removeFile(temp);
            FDB.exportTo(temp, newPassword);
            DBConnectionClose();
            if (!FileOps::moveFile(temp, fileName, true)) {
                FileOps::removeFile(temp);
                throw TDbError(QStringLiteral("could not replace %1").arg(fileName));
            }
        }
    } catch (const TDbError &e) {
        DBConnectionClose();
        FUi->MessageDlg(e.message(), TDataModuleUi::mtInformation, TDataModuleUi::mbOK);
        return false;
    }
    password = newPassword;
    return true;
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
