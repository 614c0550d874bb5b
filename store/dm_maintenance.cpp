// Whole-file maintenance of the budget file: backups, restore, compaction, copies.
// Every operation leaves the connection closed (the caller reopens) and leaves
// the user's current file in place when a step fails.
#include "base/IniConstants.h"
#include "dm_store.h"
#include "base/settings_store.h"
#include "file_ops.h"
#include "undo_log.h"
#include "base/clock.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QStandardPaths>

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

// The copy comes first: old backups are rotated away, the history written and
// the changed flag cleared only once the new backup exists. A failed backup
// deletes nothing.
bool TdmStore::DoBackup(bool mandatory)
{
    LastBackupFile.clear();
    if (!CurrentBudgetFile)
        return false;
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
    QDir().mkpath(folder);
    const QString base = folder + QFileInfo(source).completeBaseName() + BackupSettings.Suffix + QLatin1Char('_')
                         + TClock::now().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    QString name = base + QStringLiteral(".tlwf");
    for (int n = 1; QFileInfo::exists(name); ++n)
        name = base + QLatin1Char('_') + QString::number(n) + QStringLiteral(".tlwf");

    DBConnectionClose();
    if (!FileOps::copyFile(source, name))
        return false;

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

// The ledger's name always holds a complete file: the backup is staged as
// T_, the previous ledger gets a second name T, and one rename puts the backup
// in place. What an interruption leaves is settled by RecoverBudgetFile.
bool TdmStore::RestoreDatabase(const QString &backupFile, const QString &databaseFile)
{
    LastRestoreKeptFile.clear();
    DBConnectionClose();
    RecoverBudgetFile(databaseFile);
    const QString T = FileOps::stagingName(databaseFile);
    const QString T_ = T + QLatin1Char('_');
    FileOps::removeFile(T);
    FileOps::removeFile(T_);
    const bool existed = QFileInfo::exists(databaseFile);
    const QFileDevice::Permissions perms = FileOps::permissionsOf(databaseFile);
    if (!FileOps::copyFile(backupFile, T_, true))
        return false;
    if (existed && !FileOps::linkOrCopy(databaseFile, T)) {
        FileOps::removeFile(T_);
        return false;
    }
    if (!FileOps::moveFile(T_, databaseFile, true)) {
        FileOps::removeFile(T_);
        if (existed)
            FileOps::removeFile(T); // a second name of the unchanged ledger
        return false;
    }
    FileOps::step("permissions");
    QFile::setPermissions(databaseFile, perms);
    // The previous ledger goes to the trash; without one it stays as T.
    if (QFileInfo::exists(T) && !FileOps::moveToTrash(T))
        LastRestoreKeptFile = T;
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
        FUi->MessageDlg(e.message(), TDataModuleUi::mtInformation, TDataModuleUi::mbOK);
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

// The compacted copy replaces the file in one rename; until then the file is untouched.
bool TdmStore::CompactDatabase()
{
    if (!CheckConnection())
        return false;
    const QString F = FDB.fileName();
    trimHistory(FDB);
    DBConnectionClose();
    RecoverBudgetFile(F);
    const QString T = FileOps::stagingName(F);
    FileOps::removeFile(T);
    const QFileDevice::Permissions perms = FileOps::permissionsOf(F);
    if (!BackupCompactDatabase(F, T)) {
        if (QFileInfo(T).isFile())
            FileOps::removeFile(T);
        return false;
    }
    if (QFileInfo(T).size() == 0) {
        FileOps::removeFile(T);
        return false;
    }
    if (!FileOps::moveFile(T, F, true)) {
        FileOps::removeFile(T);
        return false;
    }
    FileOps::step("permissions");
    QFile::setPermissions(F, perms);
    return true;
}

// The open file itself is never a valid target: trashing it would take the
// live ledger. The copy goes to a temporary name first and then replaces.
bool TdmStore::SaveDatabaseCopyTo(const QString &fileName, QString *why)
{
    const auto fail = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    const QString current = GetDBFileName();
    if (current.isEmpty())
        return fail(QStringLiteral("no budget file is open"));
    const QFileInfo target(fileName), source(current);
    if ((target.exists() && target.canonicalFilePath() == source.canonicalFilePath())
        || target.absoluteFilePath() == source.absoluteFilePath())
        return fail(QStringLiteral("the copy cannot replace the budget file itself"));
    DBConnectionClose();
    const QString temp = fileName + QStringLiteral(".~copy");
    FileOps::removeFile(temp);
    if (!FileOps::copyFile(current, temp, true))
        return fail(QStringLiteral("cannot write ") + temp);
    if (QFileInfo::exists(fileName) && !FileOps::moveToTrash(fileName) && !FileOps::removeFile(fileName)) {
        FileOps::removeFile(temp);
        return fail(QStringLiteral("cannot move the existing ") + fileName + QStringLiteral(" out of the way"));
    }
    if (!FileOps::moveFile(temp, fileName, true)) {
        FileOps::removeFile(temp);
        return fail(QStringLiteral("cannot write ") + fileName);
    }
    FileOps::step("permissions");
    QFile::setPermissions(fileName, FileOps::permissionsOf(QString()));
    return true;
}
