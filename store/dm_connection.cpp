// The budget file connection of the data module: create, open with the
// password prompt, change the password, switch files.
#include "dm_store.h"
#include "base/error_report.h"
#include "base/settings_store.h"
#include "db_schema.h"
#include "file_lock.h"
#include "file_ops.h"
#include "base/ini_constants.h"
#include "base/clock.h"
#include "base/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

using FileLock::lockName;

bool TdmStore::RecoverBudgetFile(const QString &fileName, QStringList *notes)
{
    if (fileName.isEmpty())
        return false;
    // Only under the lock: a live process may be in the middle of its own file steps.
    const QString real = FileOps::realFile(fileName);
    QLockFile lock(lockName(real));
    if (!FileLock::take(lock))
        return false;
    return FileOps::recoverStaging(real, notes);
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
    OpenNotices.clear();
    CopyNotices.clear();
    const auto failWith = [error](const QString &why) {
        if (error)
            *error = why;
        return TOpenResult::Failed;
    };
    // A link is followed once: the engine, the lock and every later file step
    // work on the file it points to.
    if (const QString why = FileOps::unreadableNameReason(fileName); !why.isEmpty())
        return failWith(why);
    const QString real = FileOps::realFile(fileName);
    if (QFileInfo(real).isDir())
        return failWith(QStringLiteral("%1 is a directory").arg(fileName));
    QString readOnly;
    if (holdLock(real)) {
        // Before anything else reads the file: what an interrupted operation left.
        FileOps::recoverStaging(real, &OpenNotices, pwd);
    } else {
        const QString holder = FileInUseBy(real);
        if (!holder.isEmpty())
            readOnly = QStringLiteral("%1 is open in %2; opened read-only").arg(fileName, holder);
    }
    if (readOnly.isEmpty()) {
        const QString why = FileOps::readOnlyReason(fileName);
        if (!why.isEmpty())
            readOnly = why + QStringLiteral("; opened read-only");
    }
    TOpenResult result = FDB.open(real, pwd, error, readOnly);
    FPasswordFailed = result == TOpenResult::PasswordFailed;
    if (result != TOpenResult::Opened) {
        qCInfo(lcStore, "budget file not opened: %s", FPasswordFailed ? "password needed, wrong, or not a budget file"
                                                                       : "the engine refused it");
        FLock.reset();
        return result;
    }
    // Refused before anything is written: the schema check would add the ledger's tables.
    bool ours = false;
    int format = 0;
    try {
        ours = TADODBSchema(FDB).IsBudgetFile(FSchema);
        format = FDB.scalar(QStringLiteral("PRAGMA user_version")).toInt();
    } catch (const TDbError &e) {
        DBConnectionClose();
        return failWith(e.message());
    }
    if (!ours) {
        qCInfo(lcStore, "budget file not opened: its tables are not a budget file's");
        DBConnectionClose();
        return failWith(QStringLiteral("not a budget file"));
    }
    if (format > FormatVersion && !FDB.isReadOnly()) {
        // Its tables may mean what this version cannot know: nothing here writes to it.
        FDB.close();
        result = FDB.open(real, pwd, error,
                          QStringLiteral("%1 was made by a newer Tallowby; opened read-only").arg(fileName));
        if (result != TOpenResult::Opened) {
            FLock.reset();
            return result;
        }
    }
    if (FDB.isReadOnly())
        OpenNotices.prepend(FDB.readOnlyReason());
    FOpenedAs = TFileIdentity::Of(real);
    FileOps::conflictCopies(real, &CopyNotices);
    OpenNotices += CopyNotices;
    qCInfo(lcStore, "budget file opened: format %d, %s%s, %d notices", format,
           pwd.isEmpty() ? "without password" : "with password", FDB.isReadOnly() ? ", read-only" : "",
           int(OpenNotices.size()));
    return result;
}

void TdmStore::LoadDatabase()
{
    if (!CurrentBudgetFile)
        return;
    DBConnectionClose();
    const QString fileName = CurrentBudgetFile->FileName;
    // A file an interrupted operation left under a staging name is put back;
    // other leftovers are settled by the open itself.
    QStringList putBack;
    if (!QFileInfo::exists(fileName))
        RecoverBudgetFile(fileName, &putBack);
    if (const QString why = FileOps::unreadableNameReason(fileName); !why.isEmpty()) {
        FUi->MessageDlg(why, TDataModuleUi::mtInformation, TDataModuleUi::mbOK);
        return;
    }
    if (!QFileInfo(fileName).isFile())
        return;
    for (bool again = false;; again = true) {
        QString error;
        const TOpenResult result = OpenFile(fileName, password, &error);
        if (result == TOpenResult::Opened)
            break;
        // What the first try settled is told once the file is open (or given up).
        putBack += OpenNotices;
        OpenNotices.clear();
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
    OpenNotices = putBack + OpenNotices;
    // Every reload after a command opens the file again: what was said about it stays said.
    if (FToldFor != fileName) {
        FToldFor = fileName;
        FTold.clear();
    }
    QStringList news;
    for (const QString &notice : std::as_const(OpenNotices))
        if (!FTold.contains(notice) && !(CopiesNoticedElsewhere && CopyNotices.contains(notice)))
            news << notice;
    FTold += news;
    if (!news.isEmpty())
        FUi->MessageDlg(news.join(QLatin1Char('\n')), TDataModuleUi::mtInformation, TDataModuleUi::mbOK);
    CheckDatabase();
}

void TdmStore::InitData()
{
    LoadDatabase();
    LoadLedgerData();
}

void TdmStore::DBConnectionClose()
{
    closeKeepingLock();
    FLock.reset();
}

void TdmStore::closeKeepingLock()
{
    FDB.close();
    FOpenedAs = {};
    FReplacedOnDisk = false;
}

bool TdmStore::CheckReplacedOnDisk()
{
    if (!FDB.isOpen() || !FOpenedAs.Exists)
        return false;
    if (FReplacedOnDisk)
        return true;
    if (TFileIdentity::Of(FDB.fileName()) == FOpenedAs)
        return false;
    FReplacedOnDisk = true;
    const QString name = GetDBFileName().isEmpty() ? FDB.fileName() : GetDBFileName();
    FDB.refuseWrites(msgReplacedOnDisk.format({QDir::toNativeSeparators(name)}));
    return true;
}

bool TdmStore::holdLock(const QString &realFile)
{
    if (FLock && FLock->fileName() == lockName(realFile))
        return true;
    FLock = std::make_unique<QLockFile>(lockName(realFile));
    if (!FileLock::take(*FLock))
        FLock.reset();
    return FLock != nullptr;
}

QString TdmStore::lockRefusal(const QString &realFile, const QString &shown, const QString &notDone)
{
    const QString holder = FileInUseBy(realFile);
    if (!holder.isEmpty())
        return QStringLiteral("%1 is open in %2; close it there first").arg(shown, holder);
    // Where the lock cannot even be made, nothing else can be written either.
    const QString readOnly = FileOps::readOnlyReason(shown);
    if (!readOnly.isEmpty())
        return readOnly + QStringLiteral("; ") + notDone;
    return QStringLiteral("the lock file %1 cannot be made; %2").arg(lockName(realFile), notDone);
}

bool TdmStore::failFile(const QString &why)
{
    LastFileError = why;
    return false;
}

bool TdmStore::IsFileInUse(const QString &fileName) { return !FileInUseBy(fileName).isEmpty(); }

QString TdmStore::FileInUseBy(const QString &fileName)
{
    QLockFile lock(lockName(FileOps::realFile(fileName)));
    if (FileLock::take(lock)) {
        lock.unlock();
        return {};
    }
    if (lock.error() != QLockFile::LockFailedError)
        return {};
    qint64 pid = 0;
    QString host, app;
    if (!lock.getLockInfo(&pid, &host, &app))
        return QStringLiteral("another program");
    const QString name = app.isEmpty() ? QStringLiteral("another program") : QFileInfo(app).fileName();
    return QStringLiteral("%1 (process %2%3)")
        .arg(name, QString::number(pid), host.isEmpty() ? QString() : QStringLiteral(" on ") + host);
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
// is a rekey in place. The file's lock and the engine's exclusive lock are held
// throughout, and success is only reported once the real file (the target of a
// link) opens with the new password and has every row. The changed flag stays
// as it was, so earlier changes still get their automatic backup.
bool TdmStore::SetDBPassword(const QString &newPassword)
{
    LastFileError.clear();
    if (!CheckConnection())
        return failFile(QStringLiteral("no budget file is open"));
    const QString shown = GetDBFileName().isEmpty() ? FDB.fileName() : GetDBFileName();
    if (FDB.isReadOnly())
        return failFile(FDB.readOnlyReason().section(QLatin1Char(';'), 0, 0) + QStringLiteral("; the password was not changed"));
    const QString fileName = FDB.fileName();
    if (!FLock || !holdLock(fileName))
        return failFile(QStringLiteral("%1 is in use by another program; the password was not changed").arg(shown));
    const QString why = FileOps::readOnlyReason(fileName);
    if (!why.isEmpty())
        return failFile(why + QStringLiteral("; the password was not changed"));
    const bool wasEncrypted = FDB.isEncrypted();
    if (!wasEncrypted && newPassword.isEmpty()) {
        password.clear();
        return true;
    }
    // Under its partial name until it replaces the file: a plain export left by a
    // stop is removed at the next open.
    const QString temp = FileOps::partName(FileOps::passwordStagingName(fileName));
    QString keptAt;
    try {
        FDB.lockExclusive();
        const QMap<QString, qint64> rows = rowCounts(FDB);
        if (wasEncrypted && !newPassword.isEmpty()) {
            FDB.rekey(newPassword);
            closeKeepingLock();
        } else {
            const QFileDevice::Permissions perms = FileOps::permissionsOf(fileName);
            FileOps::removeFile(temp);
            FileOps::step("export");
            FDB.exportTo(temp, newPassword);
            if (!opensWith(temp, newPassword, rows)) {
                FileOps::removeFile(temp);
                throw TDbError(QStringLiteral("the re-encrypted copy of %1 is incomplete").arg(shown));
            }
            // The protected previous file is kept like any replaced ledger; a plain
            // one is not, or the password would protect nothing.
            const QString previous = wasEncrypted
                ? FileOps::previousName(fileName, QStringLiteral("before password change"), TClock::now())
                : QString();
            if (!previous.isEmpty() && !FileOps::linkOrCopy(fileName, previous)) {
                FileOps::removeFile(temp);
                throw TDbError(QStringLiteral("could not keep the previous %1: %2").arg(shown, FileOps::lastError()));
            }
            // Still holding the old file: nobody writes to it between the export and the swap.
            if (!FileOps::moveFile(temp, fileName, true)) {
                FileOps::removeFile(temp);
                if (!previous.isEmpty())
                    FileOps::removeFile(previous);
                throw TDbError(QStringLiteral("could not replace %1").arg(shown));
            }
            closeKeepingLock();
            FileOps::step("permissions");
            QFile::setPermissions(fileName, perms);
            if (!previous.isEmpty())
                FileOps::keepPrevious(previous, &keptAt);
        }
        if (!opensWith(fileName, newPassword, rows))
            throw TDbError(QStringLiteral("the password of %1 was not changed").arg(shown));
    } catch (const TDbError &e) {
        DBConnectionClose();
        LastFileError = e.message();
        FUi->MessageDlg(e.message(), TDataModuleUi::mtInformation, TDataModuleUi::mbOK);
        return false;
    }
    DBConnectionClose();
    password = newPassword;
    LastRestoreKeptFile = keptAt;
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
