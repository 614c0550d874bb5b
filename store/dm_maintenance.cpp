// Whole-file maintenance of the budget file: backups, restore, compaction, copies.
// Every operation leaves the connection closed (the caller reopens) and leaves
// the user's current file in place when a step fails.
#include "base/ini_constants.h"
#include "dm_store.h"
#include "base/settings_store.h"
#include "file_ops.h"
#include "undo_log.h"
#include "base/clock.h"
#include "backup_check.h"
#include "db_schema.h"
#include "file_lock.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QMap>
#include <QRegularExpression>
#include <QStandardPaths>
#include <functional>

void TdmStore::ReadBackupSettings(bool forceRead)
{
    if (BackupSettingsRead && !forceRead)
        return;
    if (FSettings && FSettings->valueExists(IniConstants::BackupLocation)) {
        BackupSettings.Location = FSettings->readString(IniConstants::BackupLocation);
        BackupSettingsSet = !BackupSettings.Location.isEmpty();
    } else {
        // Never the data folder's dialog: this also runs at shutdown.
        BackupSettings.Location = GetDocumentsFolder() + QStringLiteral("Backup/");
        QDir().mkpath(BackupSettings.Location);
    }
    BackupSettings.Suffix = FSettings && FSettings->valueExists(IniConstants::BackupSuffix)
                                ? FSettings->readString(IniConstants::BackupSuffix)
                                : QStringLiteral("_backup");
    // A value typed into the settings file by hand: a negative count would delete
    // every older backup.
    BackupSettings.Histories =
        qBound(0, FSettings ? FSettings->readInteger(IniConstants::BackupHistories, 3) : 3, MaxHistories);
    BackupSettingsRead = true;
}

void TdmStore::WriteBackupSettings()
{
    if (FSettings) {
        FSettings->writeString(IniConstants::BackupLocation, BackupSettings.Location);
        FSettings->writeString(IniConstants::BackupSuffix, BackupSettings.Suffix);
        FSettings->writeInteger(IniConstants::BackupHistories, BackupSettings.Histories);
    }
    BackupSettingsSet = true;
}

// One backup that cannot be read never hides the others.
QList<TBackupInfo> TdmStore::ListBackups()
{
    QList<TBackupInfo> list;
    if (!CurrentBudgetFile || !FSettings)
        return list;
    const QString pwd = CheckConnection() && !FDB.isEncrypted() ? QString() : password;
    for (const QString &file : FSettings->readStringList(IniConstants::backupHistoryList(*FSettings, CurrentBudgetFile->Alias))) {
        TBackupInfo info;
        info.File = file;
        const QFileInfo fi(file);
        info.Exists = fi.isFile();
        if (!info.Exists) {
            info.Problem = QStringLiteral("missing");
            list << info;
            continue;
        }
        info.Made = fi.lastModified();
        info.Size = fi.size();
        // A plain backup of a ledger protected later opens without the password.
        const TBackupCheck check = CheckBackupFile(file, pwd, FSchema);
        if (check.Opened && !check.Rows.isEmpty())
            info.Rows = check.TotalRows();
        info.Problem = check.Problem;
        info.Checked = check.Problem.isEmpty();
        list << info;
    }
    return list;
}

namespace {
// Whole-file steps end with the connection closed and the lock given up.
struct TReleaseAtEnd
{
    std::function<void()> release;
    ~TReleaseAtEnd() { release(); }
};

QMap<QString, qint64> tableRows(TDbConnection &db)
{
    QMap<QString, qint64> rows;
    for (const QString &table : db.tableNames())
        rows.insert(table, db.scalar(QStringLiteral("SELECT count(*) FROM ") + TDbConnection::quoteIdentifier(table)).toLongLong());
    return rows;
}

// Backups of the file that a stop left half written under their partial names
// (where the backup folder's file system cannot write a file without a name).
void removeUnfinishedBackups(const QString &folder, const QString &prefix)
{
    const QRegularExpression unfinished(QLatin1Char('^') + QRegularExpression::escape(prefix)
                                        + QStringLiteral("\\d{8}_\\d{6}(_\\d+)?\\.tlwf\\.~part$"));
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
        if (unfinished.match(name).hasMatch())
            QFile::remove(dir.filePath(name));
}

// Why the backup file does not hold what the ledger holds; empty when it does:
// it passes the checks of a restore, is protected as the ledger is and has as
// many rows in every table.
QString backupProblem(const QString &file, const QString &pwd, const QMap<QString, qint64> &rows, const TSchema &schema)
{
    const TBackupCheck check = CheckBackupFile(file, pwd, schema);
    if (!check.Problem.isEmpty())
        return check.Problem;
    if (check.Encrypted != !pwd.isEmpty())
        return QStringLiteral("it is not protected as the budget file is");
    for (auto it = rows.begin(); it != rows.end(); ++it)
        if (check.Rows.value(it.key(), -1) != it.value())
            return QStringLiteral("table %1 has %2 rows instead of %3").arg(it.key()).arg(check.Rows.value(it.key(), -1)).arg(it.value());
    return {};
}
} // namespace

// The copy comes first: old backups are rotated away, the history written and
// the changed flag cleared only once the new backup exists and has been checked
// (opened with the ledger's password, integrity, every table's rows). A failed
// backup deletes nothing but its own unfinished file.
bool TdmStore::DoBackup(bool mandatory)
{
    LastBackupFile.clear();
    LastFileError.clear();
    if (!CurrentBudgetFile)
        return failFile(QStringLiteral("no budget file is open"));
    SaveCurrentTransactionId();
    if (!mandatory && !Dirty)
        return false;
    ReadBackupSettings(false);
    const QString historyPath = FSettings ? IniConstants::backupHistoryList(*FSettings, CurrentBudgetFile->Alias) : QString();
    QStringList history = FSettings ? FSettings->readStringList(historyPath) : QStringList();

    const QString source = CurrentBudgetFile->FileName;
    QString folder = BackupSettings.Location;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    if (!QDir().mkpath(folder))
        return failFile(QStringLiteral("the backup folder %1 cannot be created").arg(folder));
    const QString folderReadOnly = FileOps::readOnlyReason(folder + QStringLiteral("x.tlwf"));
    if (!folderReadOnly.isEmpty())
        return failFile(QStringLiteral("the backup folder %1 is read-only").arg(folder));
    const QString prefix = QFileInfo(source).completeBaseName() + BackupSettings.Suffix + QLatin1Char('_');
    const QString base = folder + prefix + TClock::now().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    QString name = base + QStringLiteral(".tlwf");
    for (int n = 1; QFileInfo::exists(name); ++n)
        name = base + QLatin1Char('_') + QString::number(n) + QStringLiteral(".tlwf");

    // The rows to expect, read from the file as it will be copied: under its lock,
    // nobody writes to it until the copy is checked.
    const QString real = FileOps::realFile(source);
    QMap<QString, qint64> rows;
    QString pwd = password;
    const bool wasOpen = CheckConnection();
    if (wasOpen) {
        pwd = FDB.isEncrypted() ? password : QString();
        rows = tableRows(FDB);
    }
    closeKeepingLock();
    TReleaseAtEnd release{[this] { DBConnectionClose(); }};
    holdLock(real);
    removeUnfinishedBackups(folder, prefix);
    if (!wasOpen) {
        TDbConnection db;
        QString error;
        if (db.open(real, password, &error, QStringLiteral("read for its backup")) != TOpenResult::Opened)
            return failFile(QStringLiteral("%1 does not open: %2").arg(source, error));
        pwd = db.isEncrypted() ? password : QString();
        rows = tableRows(db);
    }
    if (!FileOps::copyFile(real, name))
        return failFile(FileOps::lastError());
    const QString problem = backupProblem(name, pwd, rows, FSchema);
    if (!problem.isEmpty()) {
        FileOps::removeFile(name);
        return failFile(QStringLiteral("the backup did not pass its check (%1) and was removed").arg(problem));
    }

    history << name;
    while (history.size() > qMax(0, BackupSettings.Histories) + 1) {
        const QString old = history.takeFirst();
        if (old != name)
            QFile::remove(old);
    }
    if (FSettings)
        FSettings->writeStringList(historyPath, history);
    Dirty = false;
    LastBackupFile = name;
    return true;
}


// The backup is checked before anything is touched (see CheckBackupFile); an
// encrypted one with the password of the open ledger, or one asked for.
// The ledger's name always holds a complete file: the backup is staged as T_,
// the previous ledger gets a second name a person understands, and one rename
// puts the backup in place. A link is followed once and its target replaced in
// its own folder, so the link stays. The file's lock is held throughout: no
// other process opens, recovers or replaces the file meanwhile.
bool TdmStore::RestoreDatabase(const QString &backupFile, const QString &databaseFile)
{
    LastRestoreKeptFile.clear();
    LastFileError.clear();
    const QString F = FileOps::realFile(databaseFile);
    closeKeepingLock();
    TReleaseAtEnd release{[this] { DBConnectionClose(); }};
    if (QFileInfo(backupFile).isDir())
        return failFile(QStringLiteral("%1 is a directory").arg(backupFile));
    if (!QFileInfo(backupFile).isFile())
        return failFile(QStringLiteral("no such file: %1").arg(backupFile));
    if (FileOps::sameFile(backupFile, F))
        return failFile(QStringLiteral("%1 is the budget file itself").arg(backupFile));
    QString pwd = TDbConnection::hasPlainHeader(backupFile) ? QString() : password;
    TBackupCheck check = CheckBackupFile(backupFile, pwd, FSchema);
    for (bool again = false; check.PasswordFailed; again = true) {
        QString entered;
        if (!FUi || !FUi->GetPassword(&entered, again))
            break;
        pwd = entered;
        check = CheckBackupFile(backupFile, pwd, FSchema);
    }
    if (check.NotABudgetFile)
        return failFile(QStringLiteral("%1 is not a budget file").arg(backupFile));
    if (!check.Problem.isEmpty())
        return failFile(QStringLiteral("the backup %1 did not pass its check: %2").arg(backupFile, check.Problem));
    if (!holdLock(F))
        return failFile(lockRefusal(F, databaseFile, QStringLiteral("it was not replaced")));
    const QString readOnly = FileOps::readOnlyReason(databaseFile);
    if (!readOnly.isEmpty())
        return failFile(readOnly + QStringLiteral("; it was not replaced"));
    FileOps::recoverStaging(F);
    const QString T_ = FileOps::stagingName(F) + QLatin1Char('_');
    FileOps::removeFile(T_);
    const bool existed = QFileInfo::exists(F);
    const QFileDevice::Permissions perms = FileOps::permissionsOf(F);
    if (!FileOps::copyFile(backupFile, T_, true))
        return failFile(FileOps::lastError());
    const QString previous = FileOps::previousName(F, QStringLiteral("before restore"), TClock::now());
    if (existed && !FileOps::linkOrCopy(F, previous)) {
        const QString why = FileOps::lastError();
        FileOps::removeFile(T_);
        return failFile(why);
    }
    if (!FileOps::moveFile(T_, F, true)) {
        FileOps::removeFile(T_);
        if (existed)
            FileOps::removeFile(previous); // a second name of the unchanged ledger
        return failFile(QStringLiteral("cannot replace %1").arg(databaseFile));
    }
    FileOps::step("permissions");
    QFile::setPermissions(F, perms);
    // The previous ledger goes to the trash; without one it stays beside the file.
    if (existed)
        FileOps::keepPrevious(previous, &LastRestoreKeptFile);
    // The restored ledger opens with the backup's password.
    if (check.Encrypted)
        password = pwd;
    return true;
}

bool TdmStore::BackupCompactDatabase(const QString &fromFile, const QString &toFile)
{
    TDbConnection source;
    QString error;
    try {
        if (source.open(fromFile, password, &error) != TOpenResult::Opened)
            throw TDbError(error);
        QMap<QString, qint64> rows;
        for (const QString &table : source.tableNames())
            rows.insert(table, source.scalar(QStringLiteral("SELECT count(*) FROM ") + TDbConnection::quoteIdentifier(table)).toLongLong());
        const QString copyPassword = source.isEncrypted() ? password : QString();
        FileOps::step("export");
        source.exportTo(toFile, copyPassword);
        // The copy is about to replace the only ledger: every row must be there.
        TDbConnection copy;
        if (copy.open(toFile, copyPassword, &error) != TOpenResult::Opened)
            throw TDbError(error);
        for (auto it = rows.begin(); it != rows.end(); ++it)
            if (copy.scalar(QStringLiteral("SELECT count(*) FROM ") + TDbConnection::quoteIdentifier(it.key())).toLongLong() != it.value())
                throw TDbError(QStringLiteral("the compacted copy of %1 is incomplete").arg(fromFile));
    } catch (const TDbError &e) {
        // The caller reports it with what it was doing.
        LastFileError = e.message();
        return false;
    }
    return true;
}

// The undo history keeps its last actions and days only; compaction is when
// the room it gave up is handed back. A failure leaves it as it was.
static void trimHistory(TDbConnection &db)
{
    try {
        TrimUndoLog(db, TClock::now());
    } catch (const TDbError &) {
    }
}

// The compacted copy replaces the file in one rename; until then the file is
// untouched. The previous file is kept like that of a restore.
bool TdmStore::CompactDatabase()
{
    LastRestoreKeptFile.clear();
    LastFileError.clear();
    if (!CheckConnection())
        return failFile(QStringLiteral("no budget file is open"));
    const QString F = FDB.fileName();
    const QString shown = GetDBFileName().isEmpty() ? F : GetDBFileName();
    if (FDB.isReadOnly()) {
        const QString why = FDB.readOnlyReason().section(QLatin1Char(';'), 0, 0);
        DBConnectionClose();
        return failFile(why + QStringLiteral("; it was not compacted"));
    }
    trimHistory(FDB);
    closeKeepingLock();
    TReleaseAtEnd release{[this] { DBConnectionClose(); }};
    if (!holdLock(F))
        return failFile(lockRefusal(F, shown, QStringLiteral("it was not compacted")));
    const QString readOnly = FileOps::readOnlyReason(F);
    if (!readOnly.isEmpty())
        return failFile(readOnly + QStringLiteral("; it was not compacted"));
    FileOps::recoverStaging(F);
    // Under its partial name until it replaces the file: what a stop leaves is
    // known for unfinished and removed at the next open.
    const QString T = FileOps::partName(FileOps::stagingName(F));
    FileOps::removeFile(T);
    const QFileDevice::Permissions perms = FileOps::permissionsOf(F);
    if (!BackupCompactDatabase(F, T)) {
        // Also when only the copy's journal was left: on a full disk it holds the room.
        FileOps::removeFile(T);
        return failFile(QStringLiteral("the compacted copy could not be made: %1").arg(LastFileError));
    }
    if (QFileInfo(T).size() == 0) {
        FileOps::removeFile(T);
        return failFile(QStringLiteral("the compacted copy is empty"));
    }
    const QString previous = FileOps::previousName(F, QStringLiteral("before compact"), TClock::now());
    if (!FileOps::linkOrCopy(F, previous)) {
        const QString why = FileOps::lastError();
        FileOps::removeFile(T);
        return failFile(why);
    }
    if (!FileOps::moveFile(T, F, true)) {
        FileOps::removeFile(T);
        FileOps::removeFile(previous);
        return failFile(QStringLiteral("cannot replace %1").arg(shown));
    }
    FileOps::step("permissions");
    QFile::setPermissions(F, perms);
    FileOps::keepPrevious(previous, &LastRestoreKeptFile);
    return true;
}

// The open file itself is never a valid target: trashing it would take the
// live ledger. The copy goes to a temporary name first and then replaces the
// target (the target of a link, which stays) in one rename; a replaced file
// goes to the trash, or stays beside under a name a person understands.
bool TdmStore::SaveDatabaseCopyTo(const QString &fileName, QString *why)
{
    LastRestoreKeptFile.clear();
    LastFileError.clear();
    const auto fail = [this, why](const QString &reason) {
        if (why)
            *why = reason;
        return failFile(reason);
    };
    const QString current = GetDBFileName();
    if (current.isEmpty())
        return fail(QStringLiteral("no budget file is open"));
    const QString dest = FileOps::realFile(fileName);
    const QString source = CheckConnection() ? FDB.fileName() : FileOps::realFile(current);
    if (dest == source || FileOps::sameFile(dest, source))
        return fail(QStringLiteral("the copy cannot replace the budget file itself"));
    if (QFileInfo(dest).isDir())
        return fail(QStringLiteral("%1 is a directory").arg(fileName));
    // A budget file another program has open is never replaced under it; the
    // lock also keeps a second copy to the same name from taking this one's place.
    QLockFile destLock(FileLock::lockName(dest));
    const bool destLocked = FileLock::take(destLock);
    const bool replacing = QFileInfo::exists(dest);
    if (replacing && !destLocked) {
        const QString holder = FileInUseBy(dest);
        if (!holder.isEmpty())
            return fail(QStringLiteral("%1 is open in %2; close it there first").arg(fileName, holder));
    }
    if (!QFileInfo(dest).absoluteDir().exists())
        return fail(QStringLiteral("cannot write %1: no such folder").arg(fileName));
    const QString readOnly = FileOps::readOnlyReason(fileName);
    if (!readOnly.isEmpty())
        return fail(readOnly + QStringLiteral("; the copy was not saved"));
    closeKeepingLock();
    TReleaseAtEnd release{[this] { DBConnectionClose(); }};
    // What an interrupted copy or operation left beside the target goes first.
    if (destLocked)
        FileOps::recoverStaging(dest);
    // A new file is written in place: it gets its name only once complete.
    QString previous;
    if (!replacing) {
        if (!FileOps::copyFile(source, dest, true))
            return fail(FileOps::lastError());
    } else {
        const QString temp = FileOps::copyStagingName(dest);
        FileOps::removeFile(temp);
        if (!FileOps::copyFile(source, temp, true))
            return fail(FileOps::lastError());
        previous = FileOps::previousName(dest, QStringLiteral("before copy"), TClock::now());
        if (!FileOps::linkOrCopy(dest, previous)) {
            const QString reason = FileOps::lastError();
            FileOps::removeFile(temp);
            return fail(QStringLiteral("cannot move the existing %1 out of the way: %2").arg(fileName, reason));
        }
        if (!FileOps::moveFile(temp, dest, true)) {
            FileOps::removeFile(temp);
            FileOps::removeFile(previous);
            return fail(QStringLiteral("cannot write ") + fileName);
        }
    }
    FileOps::step("permissions");
    QFile::setPermissions(dest, FileOps::permissionsOf(QString()));
    if (replacing)
        FileOps::keepPrevious(previous, &LastRestoreKeptFile);
    return true;
}
