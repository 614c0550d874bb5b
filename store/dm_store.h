#pragma once
// The data module's base: settings, start-up and shutdown, the budget file
// registry, the connection and whole-file maintenance. The ledger layers build
// on it (ledger/dm_*.h); app/data_module.h puts them together as Tdm.
#include "base/dm_ui.h"
#include "i18n/message_text.h"
#include "i18n/translatable.h"
#include "store/dataset.h"
#include "store/engine.h"
#include "store/file_identity.h"
#include "store/schema_model.h"

#include <QDate>
#include <QDateTime>
#include <QLockFile>
#include <QVariant>
#include <memory>
#include <vector>

class TSettingsStore;

struct TBudgetFile
{
    QString FileName;
    QString Alias;
};

// One backup in the history of the current budget file, as found now.
struct TBackupInfo
{
    QString File;
    bool Exists = false;
    QDateTime Made;  // when the file was written
    qint64 Size = 0; // bytes
    qint64 Rows = -1; // rows of all tables; -1 when it does not open
    bool Checked = false; // opens with the ledger's password and passes the integrity check
    QString Problem;      // why not, when not checked
};

struct TBackupSettings
{
    QString Location;
    QString Suffix;
    int Histories = 3;
};

class TdmStore : public TTranslatableObject
{
public:
    // settings may be null for tools that never touch the user's settings;
    // ui may be null for no questions at all.
    explicit TdmStore(TSettingsStore *settings = nullptr, TDataModuleUi *ui = nullptr);
    ~TdmStore() override;
    TdmStore(const TdmStore &) = delete;
    TdmStore &operator=(const TdmStore &) = delete;

    // ---- lifecycle ---------------------------------------------------------
    // The start-up sequence after the single-instance check: settings, launch
    // counter, translator, budget file. Every step that fails is reported and
    // the later steps still run with what exists.
    // fileToOpen: a budget file named when the program was started; it opens
    // instead of the default one, which opens only when that file cannot.
    void DataModuleCreate(const QString &fileToOpen = QString());
    // Lists and opens fileName; false, with nothing open and the list as it was, when it will not open.
    bool OpenNamedBudgetFile(const QString &fileName);
    // Automatic backup when data changed, then the launch counter.
    void DataModuleDestroy();
    TSettingsStore *Storage() const { return FSettings; }
    TDataModuleUi &Ui() const { return *FUi; }
    int LaunchCounter = 0;
    // Documents/Tallowby/, created when missing; always ends with "/".
    QString GetDataFolder(const QString &programName = QStringLiteral("Tallowby"));
    // Documents/Tallowby/, computed without asking and without creating it.
    static QString GetDocumentsFolder(const QString &programName = QStringLiteral("Tallowby"));

    // ---- budget file registry -----------------------------------------------
    void LoadBudgetFiles();
    void SaveBudgetFiles();
    const std::vector<std::unique_ptr<TBudgetFile>> &GetBudgetFileList() const { return BudgetFiles; }
    TBudgetFile *GetBudgetFileByIndex(int index) const;
    TBudgetFile *GetBudgetFileByAlias(const QString &alias, const TBudgetFile *skip = nullptr) const;
    TBudgetFile *GetBudgetFileByFileName(const QString &fileName, const TBudgetFile *skip = nullptr) const;
    bool IsBudgetFileAliasExists(const QString &alias, const TBudgetFile *B) const;
    bool IsBudgetFileFileNameExists(const QString &fileName, const TBudgetFile *B) const;
    TBudgetFile *AddBudgetFile(const QString &fileName, const QString &alias);
    void RemoveBudgetFile(TBudgetFile *B);
    QString GetDefaultBudgetFileName() const;
    void SetDefaultBudgetFileName(const TBudgetFile *B);
    bool IsBudgetFileDefault(const TBudgetFile *B) const;
    QString GetNewBudgetAlias() const;
    // The list's entry of a file opened from outside (a double-click on it), added
    // under its base name (made unique) when the list does not have it yet.
    TBudgetFile *BudgetFileForOpening(const QString &fileName, bool *added);
    QString GetNewBudgetFileName(bool grabExistingOne);
    TBudgetFile *GetBudgetFileToLoad();
    QString GetDBFileName() const { return CurrentBudgetFile ? CurrentBudgetFile->FileName : QString(); }
    TBudgetFile *CurrentBudgetFile = nullptr;
    // The transaction selected when the current budget file was left; 0 when none.
    qint64 ReadLastTransactionId() const;
    void WriteLastTransactionId(qint64 tid);

    // ---- connection --------------------------------------------------------
    bool CreateDataBaseFile(const QString &fileName);
    // Puts back a budget file that an interrupted operation left under a staging
    // name and settles other leftovers; nothing while another process has it open.
    // notes gets a line for a person per thing done.
    static bool RecoverBudgetFile(const QString &fileName, QStringList *notes = nullptr);
    void LoadDatabase();
    // LoadDatabase, then the ledger's caches (LoadLedgerData of the upper layers).
    void InitData();
    bool CheckConnection() const { return FDB.isOpen(); }
    void DBConnectionClose();
    bool IsPasswordFailed() const { return FPasswordFailed; }
    bool SetDBPassword(const QString &newPassword);
    bool ChangeDatabaseTo(TBudgetFile *B);
    // Sets up B through the welcome dialog (TWelcomeRequest::dtAdd or dtEdit) and
    // performs the chosen action; true when B's file is there afterwards.
    bool AskForDatabase(TBudgetFile *B, int dialogType);
    TDbConnection &Connection() { return FDB; }
    // Opens fileName with pwd directly (no prompt); the engine's message on failure.
    TOpenResult OpenFile(const QString &fileName, const QString &pwd, QString *error = nullptr);
    // Brings the open file in line with the declared schema and marks it with the
    // format version; returns the statements run. Nothing for a read-only file.
    QStringList CheckDatabase();
    // The format of the files this version writes; a file marked with a higher
    // one opens read-only. 2: accounts (an older program would write rows
    // outside them and count transfers as spending).
    static constexpr int FormatVersion = 2;
    QString password;
    // True when another live process holds the budget file open.
    static bool IsFileInUse(const QString &fileName);
    // Who holds the budget file ("another Tallowby (process 4711)"), or empty
    // when nobody else does.
    static QString FileInUseBy(const QString &fileName);
    // Opened for viewing only (another program holds it, the file or its folder
    // is read-only, or a newer version made it); the reason says which.
    bool IsReadOnly() const { return FDB.isReadOnly(); }
    QString ReadOnlyReason() const { return FDB.readOnlyReason(); }
    // True when the open file's name now leads to another file or to none: a sync
    // tool renamed another computer's copy over it, or it was moved away. From then
    // on every write is refused with msgReplacedOnDisk (the copy open here is no
    // longer the budget file); reopening shows what the file holds now.
    bool CheckReplacedOnDisk();
    bool IsReplacedOnDisk() const { return FReplacedOnDisk; }
    // What the last open found and did that the user should hear about: leftovers
    // removed, a file put back, conflicting copies beside the file.
    QStringList OpenNotices;
    // Of OpenNotices, those about conflicting copies beside the file; a window that
    // offers the merge in a notice of its own sets CopiesNoticedElsewhere, and
    // LoadDatabase leaves them out of its box (the command line prints them all).
    QStringList CopyNotices;
    bool CopiesNoticedElsewhere = false;

    // ---- maintenance -------------------------------------------------------
    void ReadBackupSettings(bool forceRead);
    void WriteBackupSettings();
    bool DoBackup(bool mandatory);
    // The backups listed in the current budget file's history, oldest first, each
    // opened with the ledger's password and checked.
    QList<TBackupInfo> ListBackups();
    // The most older backups a budget file keeps besides its newest.
    static constexpr int MaxHistories = 20;
    bool RestoreDatabase(const QString &backupFile, const QString &databaseFile);
    bool CompactDatabase();
    bool BackupCompactDatabase(const QString &fromFile, const QString &toFile);
    // why: the reason when the copy was not made.
    bool SaveDatabaseCopyTo(const QString &fileName, QString *why = nullptr);
    TBackupSettings BackupSettings;
    bool BackupSettingsRead = false;
    bool BackupSettingsSet = false;
    // The last backup written by DoBackup, and where a restore left the previous file
    // when there was no trash to take it.
    QString LastBackupFile;
    QString LastRestoreKeptFile;
    // Why the last backup, restore, compaction, copy or password change failed.
    QString LastFileError;

    // ---- query helpers -----------------------------------------------------
    QVariant GetOne(const QString &sql, const QString &fieldName = {});
    QDateTime GetOneDate(const QString &sql, const QString &fieldName = {});
    std::unique_ptr<TDbRecord> GetOneForUpdate(const QString &table, const QString &idName, qint64 id);
    std::unique_ptr<TDataSet> GetTable(const QString &table);
    std::unique_ptr<TDataSet> GetDataSetPrepare(const QString &sql, const QDate &fromDate, const QDate &toDate);
    void RequeryDataset(TDataSet *dataset);
    QDate GetEarliestDate();

    TApplicationSchema FSchema;
    bool Dirty = false;

    // Message texts of the data module.
    TMessageText msgCreateFailed{u"TDM", 30002};
    TMessageText msgNewAlias{u"TDM", 30018};
    TMessageText msgPlainBackups{u"TDM", 30019};
    TMessageText msgReplacedOnDisk{u"TDM", 30210};
    TMessageText msgDefaultAccount{u"TDM", 30800};

    // Hooks of the ledger layers.
    virtual void LoadLedgerData() {}
    virtual void SaveCurrentTransactionId() {}

protected:
    TSettingsStore *FSettings;
    TDbConnection FDB;

private:
    // Takes the lock of the real file realFile; false when another process holds it.
    bool holdLock(const QString &realFile);
    // Why holdLock(realFile) failed, for a message about shown that ends in notDone.
    QString lockRefusal(const QString &realFile, const QString &shown, const QString &notDone);
    // Closes the connection but keeps the lock: whole-file steps run under it.
    void closeKeepingLock();
    bool failFile(const QString &why);
    void TellAboutPlainBackups();

    TDataModuleUi *FUi;
    std::unique_ptr<TDataModuleUi> FOwnUi;
    bool FPasswordFailed = false;
    std::unique_ptr<QLockFile> FLock;
    // The file the connection opened, and whether its name has since led elsewhere.
    TFileIdentity FOpenedAs;
    bool FReplacedOnDisk = false;
    // The notices already shown about the file FToldFor in this run.
    QString FToldFor;
    QStringList FTold;
    std::vector<std::unique_ptr<TBudgetFile>> BudgetFiles;
};
