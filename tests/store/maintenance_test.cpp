/*
 * Exercises Tdm's whole-file maintenance: making backups (names, rotation, the check before one
 * counts, reasons for failing), restoring (refusing damaged backups, asking for a backup's
 * password), listing backups, compacting, saving copies, staging names and the default backup
 * folder. The fixture builds a fresh folder with an ini file whose backup location is a subfolder.
 * It then creates a Tdm on a scripted UI and a ledger holding one row, 'original'. Failures are
 * injected through FileOps hooks: a copy hook that returns false, and a step hook called at named
 * file steps.
 */
#include <gtest/gtest.h>

#include "base/ini_constants.h"
#include "import/data_module.h"
#include "base/settings_store.h"
#include "store/file_ops.h"
#include "support/scripted_ui.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>

#include <functional>

namespace {
struct Maintenance : ::testing::Test
{
    void SetUp() override { open(QStringLiteral("ledger.tlwf")); }
    // The copy hook is set on FileOps, not on this fixture, so it is cleared after each test;
    // otherwise a failing copy would carry over into the next test.
    void TearDown() override { FileOps::setCopyHook({}); }
    // Each call starts in a new test folder with its own settings file, backups subfolder and Tdm,
    // leaving earlier files behind. Tests call it again to work on an encrypted or differently
    // named ledger. The single 'original' row is what backups and restores are later checked
    // against.
    void open(const QString &name, const QString &pwd = {})
    {
        folder = freshTestDir();
        ini = QDir(folder).filePath(QStringLiteral("tallowby.ini"));
        settings = std::make_unique<TSettingsStore>(ini);
        backups = QDir(folder).filePath(QStringLiteral("backups/"));
        settings->writeString(IniConstants::BackupLocation, backups);
        dm = std::make_unique<Tdm>(settings.get(), &ui);
        file = QDir(folder).filePath(name);
        ASSERT_TRUE(TDbConnection::createFile(file, pwd));
        // The alias is also the key under which history() reads the backup history list.
        dm->CurrentBudgetFile = dm->AddBudgetFile(file, QStringLiteral("Haushalt 2"));
        dm->password = pwd;
        dm->InitData();
        ASSERT_TRUE(dm->CheckConnection());
        dm->Connection().execute(QStringLiteral("INSERT INTO transactions (notes) VALUES ('original')"));
    }
    QString notesOf(const QString &f, const QString &pwd = {})
    {
        TDbConnection db;
        // The marker text tells a file that will not open with pwd apart from one whose
        // transactions are empty.
        if (db.open(f, pwd) != TOpenResult::Opened)
            return QStringLiteral("<cannot open>");
        return db.scalar(QStringLiteral("SELECT group_concat(notes) FROM transactions")).toString();
    }
    QStringList history()
    {
        TSettingsStore s(ini);
        return s.readStringList(IniConstants::backupHistoryList(s, QStringLiteral("Haushalt 2")));
    }
    QStringList backupFiles() { return QDir(backups).entryList(QDir::Files, QDir::Name); }
    // Rows enough for many pages, so a page in the middle holds some of them.
    void addRows(int count)
    {
        // One transaction for all inserts, so thousands of rows are committed once rather than row
        // by row.
        TDbTransaction tx(dm->Connection());
        for (int i = 0; i < count; ++i)
            dm->Connection().execute(QStringLiteral("INSERT INTO transactions (notes) VALUES (?1)"), {{QString(), QStringLiteral("row %1").arg(i)}});
        tx.commit();
    }

    QString folder, ini, file, backups;
    TScriptedUi ui;
    std::unique_ptr<TSettingsStore> settings;
    std::unique_ptr<Tdm> dm;
};
QByteArray bytesOf(const QString &file)
{
    QFile f(file);
    // A missing file reads as empty bytes, so a byte comparison also catches a ledger that was
    // removed.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void overwrite(const QString &file, qint64 at, const QByteArray &bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(at));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

void resize(const QString &file, qint64 size) { ASSERT_TRUE(QFile(file).resize(size)); }

QByteArray randomBytes(qint64 size)
{
    // The global generator is not seeded by the test, so the bytes differ from run to run.
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}
} // namespace

TEST_F(Maintenance, BackupNamesInTheSameSecondAndRotation)
{
    // DoBackup(false) is the automatic form: with nothing changed it makes no backup.
    EXPECT_FALSE(dm->DoBackup(false)); // nothing changed
    settings->writeInteger(IniConstants::BackupHistories, 2);
    QStringList made;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(dm->DoBackup(true));
        made << dm->LastBackupFile;
    }
    EXPECT_TRUE(made[0].endsWith(QLatin1String(".tlwf")));
    EXPECT_TRUE(QFileInfo(made[0]).fileName().startsWith(QLatin1String("ledger_backup_")));
    // Several backups in one second get _1, _2 ... (when the clock ticks the base changes).
    if (made[1].left(made[1].size() - 7) == made[0].left(made[0].size() - 5))
        EXPECT_TRUE(made[1].endsWith(QLatin1String("_1.tlwf")));
    // With Histories 2, five backups leave three, the newest and two earlier ones. The first two
    // are gone from both the history list and the folder.
    EXPECT_EQ(history(), made.mid(2));
    EXPECT_EQ(backupFiles().size(), 3);
    EXPECT_EQ(notesOf(made.last()), QStringLiteral("original"));

    // Histories 0 keeps only the newest backup: one entry in the history and one file.
    settings->writeInteger(IniConstants::BackupHistories, 0);
    dm->ReadBackupSettings(true);
    ASSERT_TRUE(dm->DoBackup(true));
    EXPECT_EQ(history(), QStringList{dm->LastBackupFile});
    EXPECT_EQ(backupFiles().size(), 1);
}

// A backup stopped half way where the folder holds it under its partial name
// goes at the next backup of the file; those of other files stay.
TEST_F(Maintenance, BackupRemovesItsOwnUnfinishedBackups)
{
    ASSERT_TRUE(QDir().mkpath(backups));
    // Leftovers end in .~part. The second carries the _2 suffix of a second backup in the same
    // second; the third belongs to another file's backups and must survive.
    const QString ours = writeTestFile(backups, QStringLiteral("ledger_backup_20240101_120000.tlwf.~part"), "half");
    const QString second = writeTestFile(backups, QStringLiteral("ledger_backup_20240101_120000_2.tlwf.~part"), "half");
    const QString other = writeTestFile(backups, QStringLiteral("other_backup_20240101_120000.tlwf.~part"), "half");
    ASSERT_TRUE(dm->DoBackup(true));
    EXPECT_FALSE(QFile::exists(ours));
    EXPECT_FALSE(QFile::exists(second));
    EXPECT_TRUE(QFile::exists(other));
}

TEST_F(Maintenance, HistoriesFromTheSettingsFileStayWithinTheRange)
{
    const struct
    {
        int stored;
        int read;
    } cases[] = {{-5, 0}, {0, 0}, {7, 7}, {20, 20}, {99, 20}};
    for (const auto &c : cases) {
        settings->writeInteger(IniConstants::BackupHistories, c.stored);
        dm->ReadBackupSettings(true);
        EXPECT_EQ(dm->BackupSettings.Histories, c.read) << c.stored;
    }
}

TEST_F(Maintenance, AskForDatabaseDoesWhatTheWelcomeChose)
{
    ASSERT_TRUE(dm->DoBackup(true));
    const QString backup = dm->LastBackupFile;
    const QString made = QDir(folder).filePath(QStringLiteral("made.tlwf"));
    const QString restored = QDir(folder).filePath(QStringLiteral("restored.tlwf"));
    const struct
    {
        int action;
        QString fileName;
        bool result;
        bool exists;
    } cases[] = {{TWelcomeRequest::acNone, made, false, false},
                 {TWelcomeRequest::acUse, made, false, false},
                 {TWelcomeRequest::acCreate, made, true, true},
                 {TWelcomeRequest::acUse, made, true, true},
                 {TWelcomeRequest::acRestore, restored, true, true}};
    for (const auto &c : cases) {
        ui.welcome = [&](TWelcomeRequest &r) {
            // The spaces around the name and after the alias are stripped: entry.FileName ends up
            // equal to c.fileName.
            r.FileName = QStringLiteral(" ") + c.fileName + QStringLiteral(" ");
            r.Alias = QStringLiteral("Alias ");
            r.BackupFile = backup;
            return c.action;
        };
        // A fresh entry each time, so a name set by one case cannot leak into the next.
        TBudgetFile entry{QStringLiteral("old.tlwf"), QStringLiteral("Old")};
        EXPECT_EQ(dm->AskForDatabase(&entry, TWelcomeRequest::dtEdit), c.result) << c.action;
        EXPECT_EQ(QFileInfo::exists(c.fileName), c.exists) << c.action;
        if (c.action != TWelcomeRequest::acNone)
            EXPECT_EQ(entry.FileName, c.fileName);
    }
    EXPECT_EQ(notesOf(restored), QStringLiteral("original"));
}

TEST_F(Maintenance, AutomaticBackupOnlyAfterChangesAndClearsDirty)
{
    dm->Dirty = true;
    ASSERT_TRUE(dm->DoBackup(false));
    EXPECT_FALSE(dm->Dirty);
    // After the automatic backup CheckConnection reports false. The next automatic backup is
    // refused because Dirty is now clear.
    EXPECT_FALSE(dm->CheckConnection());
    EXPECT_FALSE(dm->DoBackup(false));
}

TEST_F(Maintenance, FailedBackupDeletesNothingAndKeepsDirty)
{
    ASSERT_TRUE(dm->DoBackup(true));
    const QStringList before = history();
    // Histories 0 would drop the earlier backup. With every copy failing, the history and the one
    // file stay, so nothing is rotated out before a backup succeeds.
    settings->writeInteger(IniConstants::BackupHistories, 0);
    dm->ReadBackupSettings(true);
    dm->Dirty = true;
    FileOps::setCopyHook([](const QString &, const QString &) { return false; });
    EXPECT_FALSE(dm->DoBackup(true));
    EXPECT_TRUE(dm->Dirty);
    EXPECT_EQ(history(), before);
    EXPECT_EQ(backupFiles().size(), 1);
}

// A backup counts only once it opens with the ledger's password, passes the
// integrity check and has the ledger's rows; one damaged on its way to the disk
// is removed, and the history and the changed flag stay as they were.
TEST_F(Maintenance, BackupIsCheckedBeforeItCounts)
{
    open(QStringLiteral("secret.tlwf"), QStringLiteral("pw"));
    ASSERT_TRUE(dm->DoBackup(true));
    const QStringList before = history();
    ASSERT_EQ(before.size(), 1);
    EXPECT_EQ(notesOf(before.first(), QStringLiteral("pw")), QStringLiteral("original"));
    dm->InitData();
    dm->Dirty = true;
    // The copy is damaged after it was written, before it gets its name: it is
    // written without one, or under its partial name where it cannot be.
    int damaged = 0;
    // At the step "place copy" the new backup exists but has no name yet. It is either a *.~part
    // file in the backups folder, or an unlinked file that is still open, which Linux lists under
    // /proc/self/fd as a link ending in " (deleted)". Each one found gets 2048 bytes overwritten
    // at its middle.
    FileOps::setStepHook([this, &damaged](const QString &step) {
        if (step != QLatin1String("place copy"))
            return;
        QStringList unfinished;
        for (const QFileInfo &part : QDir(backups).entryInfoList({QStringLiteral("*.~part")}, QDir::Files | QDir::Hidden))
            unfinished << part.absoluteFilePath();
        for (const QFileInfo &fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files))
            if (fd.symLinkTarget().startsWith(QDir(backups).canonicalPath() + QLatin1Char('/')) && fd.symLinkTarget().endsWith(QLatin1String(" (deleted)")))
                unfinished << fd.absoluteFilePath();
        for (const QString &part : unfinished) {
            ++damaged;
            QFile f(part);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            f.seek(f.size() / 2);
            f.write(QByteArray(2048, '\x5a'));
        }
    });
    const bool made = dm->DoBackup(true);
    FileOps::setStepHook({});
    // Exactly one unfinished copy was found and damaged. The check then rejects it, and only the
    // earlier backup is left in the folder.
    EXPECT_EQ(damaged, 1);
    EXPECT_FALSE(made);
    EXPECT_TRUE(dm->LastFileError.startsWith(QLatin1String("the backup did not pass its check"))) << dm->LastFileError.toStdString();
    EXPECT_TRUE(dm->Dirty);
    EXPECT_EQ(history(), before);
    EXPECT_EQ(backupFiles().size(), 1);

    // The earlier backup still lists as checked, with its rows and its real size.
    const QList<TBackupInfo> listed = dm->ListBackups();
    ASSERT_EQ(listed.size(), 1);
    EXPECT_TRUE(listed.first().Checked) << listed.first().Problem.toStdString();
    EXPECT_GE(listed.first().Rows, 1);
    EXPECT_EQ(listed.first().Size, QFileInfo(before.first()).size());
}

// Why a backup was not made, in words a person can act on.
TEST_F(Maintenance, FailedBackupSaysWhy)
{
    dm->ReadBackupSettings(true);
    const QString folderFile = QDir(folder).filePath(QStringLiteral("plainfile"));
    // A plain file here makes plainfile/sub impossible to create as a folder.
    QFile(folderFile).open(QIODevice::WriteOnly);
    const QString readOnly = QDir(folder).filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(readOnly));
    // Owner read and execute only: the folder can be listed but not written to.
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner));
    const struct
    {
        QString location;
        QString reason;
    } cases[] = {
        {readOnly, QStringLiteral("the backup folder %1/ is read-only").arg(readOnly)},
        {folderFile + QStringLiteral("/sub"), QStringLiteral("the backup folder %1/sub/ cannot be created").arg(folderFile)},
    };
    for (const auto &c : cases) {
        dm->BackupSettings.Location = c.location;
        EXPECT_FALSE(dm->DoBackup(true));
        EXPECT_EQ(dm->LastFileError, c.reason);
    }
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    dm->BackupSettings.Location = backups;
    // A copy hook that returns false is reported with this text.
    FileOps::setCopyHook([](const QString &, const QString &) { return false; });
    EXPECT_FALSE(dm->DoBackup(true));
    EXPECT_EQ(dm->LastFileError, QStringLiteral("No space left on device"));
}

TEST_F(Maintenance, MdbFileIsBackedUpAsTlwf)
{
    open(QStringLiteral("old.mdb"));
    ASSERT_TRUE(dm->DoBackup(true));
    // The backup of an .mdb file gets the old name as its prefix and .tlwf as its extension.
    EXPECT_TRUE(QFileInfo(dm->LastBackupFile).fileName().startsWith(QLatin1String("old_backup_")));
    EXPECT_TRUE(dm->LastBackupFile.endsWith(QLatin1String(".tlwf")));
}

TEST_F(Maintenance, RestoreReplacesTheFileAndFailuresKeepIt)
{
    ASSERT_TRUE(dm->DoBackup(true));
    const QString backup = dm->LastBackupFile;
    dm->InitData();
    dm->Connection().execute(QStringLiteral("UPDATE transactions SET notes = 'changed'"));

    // A missing backup and a failing copy both leave the ledger with its changed row.
    EXPECT_FALSE(dm->RestoreDatabase(QDir(folder).filePath(QStringLiteral("no-such-backup.tlwf")), file));
    EXPECT_EQ(notesOf(file), QStringLiteral("changed"));
    FileOps::setCopyHook([](const QString &, const QString &) { return false; });
    EXPECT_FALSE(dm->RestoreDatabase(backup, file));
    EXPECT_EQ(notesOf(file), QStringLiteral("changed"));
    FileOps::setCopyHook({});

    ASSERT_TRUE(dm->RestoreDatabase(backup, file));
    EXPECT_EQ(notesOf(file), QStringLiteral("original"));
    EXPECT_FALSE(QFile::exists(FileOps::stagingName(file) + QLatin1Char('_')));
    // The previous ledger is in the trash, or kept beside the file and named.
    if (!dm->LastRestoreKeptFile.isEmpty())
        EXPECT_EQ(notesOf(dm->LastRestoreKeptFile), QStringLiteral("changed"));
    else
        EXPECT_FALSE(QFile::exists(FileOps::stagingName(file)));

    // Restoring also works when there is no ledger to replace.
    QFile::remove(file);
    ASSERT_TRUE(dm->RestoreDatabase(backup, file));
    EXPECT_EQ(notesOf(file), QStringLiteral("original"));
}

// A damaged backup never replaces a ledger: the check that finds the damage is
// named, and the ledger stays as it was to the byte.
TEST_F(Maintenance, RestoreRefusesADamagedBackup)
{
    // Runs once plain and once encrypted; open() makes a fresh folder each time.
    for (const QString &pwd : {QString(), QStringLiteral("pw")}) {
        SCOPED_TRACE(pwd.isEmpty() ? "plain" : "encrypted");
        open(QStringLiteral("ledger.tlwf"), pwd);
        addRows(3000);
        ASSERT_TRUE(dm->DoBackup(true));
        const QString good = dm->LastBackupFile;
        const qint64 size = QFileInfo(good).size();
        qint64 page = 0;
        {
            // Every page is in use, so damage to any of them is damage to data.
            TDbConnection db;
            ASSERT_EQ(db.open(good, pwd), TOpenResult::Opened);
            // No free pages, so every offset in the file lies in a page that holds data.
            ASSERT_EQ(db.scalar(QStringLiteral("PRAGMA freelist_count")).toInt(), 0);
            page = db.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
        }
        ASSERT_GT(page, 0);
        ASSERT_EQ(size % page, 0);
        // The start of the page nearest the middle: a file of 41 pages of 4096 bytes gives 41 / 2
        // = 20 pages, offset 81920.
        const qint64 middle = size / page / 2 * page;
        // A ruined header reads differently in the two modes: a plain backup no longer looks like
        // a plain database, while an encrypted one no longer opens with its password.
        const char *unreadable = pwd.isEmpty() ? "it is not a plain database" : "it does not open with the password given";
        const struct
        {
            const char *what;
            std::function<void(const QString &)> damage;
            const char *check;
        } cases[] = {
            {"16 bytes in the middle", [&](const QString &f) { overwrite(f, middle, QByteArray(16, '\x5a')); }, "the integrity check failed"},
            {"a page in the middle", [&](const QString &f) { overwrite(f, middle, QByteArray(page, '\x5a')); }, "the integrity check failed"},
            {"the header", [](const QString &f) { overwrite(f, 0, QByteArray(100, '\x5a')); }, unreadable},
            {"the second half cut off", [&](const QString &f) { resize(f, middle); }, "the integrity check failed|it does not open: "},
            {"random bytes", [&](const QString &f) { overwrite(f, 0, randomBytes(size)); }, unreadable},
            {"no bytes", [](const QString &f) { resize(f, 0); }, "it is empty \\(0 bytes\\)"},
        };
        dm->InitData();
        dm->Connection().execute(QStringLiteral("UPDATE transactions SET notes = 'changed'"));
        // The connection is closed so the bytes read are those on disk, compared to the byte after
        // each refused restore.
        dm->DBConnectionClose();
        const QByteArray ledger = bytesOf(file);
        const QString damaged = QDir(folder).filePath(QStringLiteral("damaged.tlwf"));
        for (const auto &c : cases) {
            SCOPED_TRACE(c.what);
            // QFile::copy will not overwrite an existing file, so the previous damaged copy is
            // removed first.
            QFile::remove(damaged);
            ASSERT_TRUE(QFile::copy(good, damaged));
            c.damage(damaged);
            // Reset before each restore, since a restore can change the password, as
            // RestoreAsksForTheBackupsPassword shows.
            dm->password = pwd;
            EXPECT_FALSE(dm->RestoreDatabase(damaged, file));
            // Where the file is cut decides whether opening or the integrity check finds it.
            EXPECT_TRUE(dm->LastFileError.startsWith(QStringLiteral("the backup %1 did not pass its check: ").arg(damaged))
                        && dm->LastFileError.contains(QRegularExpression(QLatin1String(c.check))))
                << dm->LastFileError.toStdString();
            EXPECT_EQ(bytesOf(file), ledger);
            for (const QString &s : FileOps::stagingFiles(file))
                EXPECT_FALSE(QFile::exists(s)) << s.toStdString();
        }
        // The backup itself still restores.
        ASSERT_TRUE(dm->RestoreDatabase(good, file)) << dm->LastFileError.toStdString();
        // The restored ledger holds the backup's rows, not the changed one.
        EXPECT_TRUE(notesOf(file, pwd).startsWith(QLatin1String("original,row 0")));
    }
}

// An encrypted backup that the ledger's password does not open is restored with
// the one the user gives; the ledger then opens with that one.
TEST_F(Maintenance, RestoreAsksForTheBackupsPassword)
{
    // The backup of an encrypted ledger keeps its absolute path after open() moves to a new folder
    // with a plain ledger.
    open(QStringLiteral("old.tlwf"), QStringLiteral("old pw"));
    ASSERT_TRUE(dm->DoBackup(true));
    const QString backup = dm->LastBackupFile;
    open(QStringLiteral("ledger.tlwf"));
    dm->DBConnectionClose();
    const QByteArray ledger = bytesOf(file);

    // The ledger is plain, so the backup is tried as a plain database first. With no answer to the
    // prompt, the restore fails and the ledger keeps its bytes.
    EXPECT_FALSE(dm->RestoreDatabase(backup, file)); // nobody answers the prompt
    EXPECT_TRUE(dm->LastFileError.contains(QLatin1String("it is not a plain database"))) << dm->LastFileError.toStdString();
    EXPECT_EQ(bytesOf(file), ledger);

    ui.passwordPrompts = 0;
    ui.promptsAgain.clear();
    // The first answer is wrong. The second prompt is marked as a retry (true), and after the
    // right answer dm->password takes the backup's password.
    ui.passwords = {QStringLiteral("wrong"), QStringLiteral("old pw")};
    ASSERT_TRUE(dm->RestoreDatabase(backup, file)) << dm->LastFileError.toStdString();
    EXPECT_EQ(ui.promptsAgain, (QList<bool>{false, true}));
    EXPECT_EQ(dm->password, QStringLiteral("old pw"));
    EXPECT_EQ(notesOf(file, QStringLiteral("old pw")), QStringLiteral("original"));
}

// Each backup is listed with its own check: one that is empty or cut short
// does not stop the others from being listed.
TEST_F(Maintenance, ListingNamesEachDamagedBackupAndGoesOn)
{
    addRows(500);
    QStringList made;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(dm->DoBackup(true));
        made << dm->LastBackupFile;
    }
    // Three backups are listed in the order made, each with its own check. The first is cut to
    // 4096 bytes and the second to nothing, yet the third still checks.
    resize(made[0], 4096); // the first page only: it opens, its tables are gone
    resize(made[1], 0);
    dm->InitData();
    const QList<TBackupInfo> listed = dm->ListBackups();
    ASSERT_EQ(listed.size(), 3);
    EXPECT_FALSE(listed[0].Checked);
    EXPECT_TRUE(listed[0].Problem.startsWith(QLatin1String("the integrity check failed"))
                || listed[0].Problem.startsWith(QLatin1String("it does not open: ")))
        << listed[0].Problem.toStdString();
    EXPECT_FALSE(listed[1].Checked);
    EXPECT_EQ(listed[1].Problem, QStringLiteral("it is empty (0 bytes)"));
    // An empty backup reports Rows as -1, as opposed to a count.
    EXPECT_EQ(listed[1].Rows, -1);
    EXPECT_TRUE(listed[2].Checked) << listed[2].Problem.toStdString();
    // 500 added rows, the 'original' row and the one account: 502.
    EXPECT_EQ(listed[2].Rows, 502); // the rows and the file's one account
}

TEST_F(Maintenance, CompactKeepsPasswordAndRows)
{
    // The password holds a double quote, so compaction must carry such a password over intact.
    open(QStringLiteral("secret.tlwf"), QStringLiteral("pa\"ss"));
    TDbTransaction tx(dm->Connection());
    // 200 long rows deleted again leave free space, so the compacted file must come out smaller.
    for (int i = 0; i < 200; ++i)
        dm->Connection().execute(QStringLiteral("INSERT INTO transactions (notes) VALUES (?1)"), {{QString(), QString(150, QLatin1Char('x'))}});
    dm->Connection().execute(QStringLiteral("DELETE FROM transactions WHERE notes <> 'original'"));
    tx.commit();
    const qint64 before = QFileInfo(file).size();
    ASSERT_TRUE(dm->CompactDatabase());
    EXPECT_LT(QFileInfo(file).size(), before);
    EXPECT_FALSE(QFile::exists(FileOps::stagingName(file)));
    // Without the password the compacted file does not open: it is still encrypted.
    EXPECT_EQ(notesOf(file), QStringLiteral("<cannot open>"));
    EXPECT_EQ(notesOf(file, QStringLiteral("pa\"ss")), QStringLiteral("original"));
}

TEST_F(Maintenance, CompactFailureLeavesTheFile)
{
    dm->password.clear();
    dm->DBConnectionClose();
    // The connection is closed and there is no password, so compaction fails at once.
    EXPECT_FALSE(dm->CompactDatabase()); // closed: nothing to do
    dm->InitData();
    // The name the compacted copy is written under cannot be created (a folder is in the way).
    QDir().mkpath(FileOps::partName(FileOps::stagingName(file)));
    EXPECT_FALSE(dm->CompactDatabase());
    EXPECT_EQ(notesOf(file), QStringLiteral("original"));
}

TEST_F(Maintenance, SaveCopyRefusesTheOpenFileAndReplacesOthers)
{
    EXPECT_FALSE(dm->SaveDatabaseCopyTo(file));
    // The open file is refused under another spelling of its path as well.
    EXPECT_FALSE(dm->SaveDatabaseCopyTo(QDir(folder).filePath(QStringLiteral("./ledger.tlwf"))));
    EXPECT_EQ(notesOf(file), QStringLiteral("original"));

    const QString target = QDir(folder).filePath(QStringLiteral("copy.tlwf"));
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old content");
    old.close();
    ASSERT_TRUE(dm->SaveDatabaseCopyTo(target));
    EXPECT_EQ(notesOf(target), QStringLiteral("original"));

    FileOps::setCopyHook([](const QString &, const QString &) { return false; });
    // A failed copy leaves the existing copy as it was.
    EXPECT_FALSE(dm->SaveDatabaseCopyTo(target));
    EXPECT_EQ(notesOf(target), QStringLiteral("original")); // the old copy is not lost
}

TEST(FileOpsNames, StagingNames)
{
    // A ~ is put before the last extension only: a.b.mdb becomes a.b.~mdb, and a name with no
    // extension gets .~ appended.
    EXPECT_EQ(FileOps::stagingName(QStringLiteral("/d/x.tlwf")), QStringLiteral("/d/x.~tlwf"));
    EXPECT_EQ(FileOps::stagingName(QStringLiteral("/d/x")), QStringLiteral("/d/x.~"));
    EXPECT_EQ(FileOps::stagingName(QStringLiteral("/d/a.b.mdb")), QStringLiteral("/d/a.b.~mdb"));
}

// The default backup folder is known without asking, even when the data folder
// would need the folder dialog (this runs at shutdown).
TEST(BackupFolder, DefaultIsDocumentsWithoutAnyDialog)
{
    // Counts folder prompts and declines each one, so any prompt shows in the count.
    struct FolderUi : TScriptedUi
    {
        int folderPrompts = 0;
        bool SelectFolder(const QString &, const QString &, QString *) override { return ++folderPrompts, false; }
    } ui;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir(documents).removeRecursively();
    QDir().mkpath(documents);
    // A plain file named Tallowby takes the data folder's place in Documents.
    QFile(QDir(documents).filePath(QStringLiteral("Tallowby"))).open(QIODevice::WriteOnly); // no data folder there
    TSettingsStore settings(QDir(freshTestDir()).filePath(QStringLiteral("tallowby.ini")));
    Tdm dm(&settings, &ui);
    dm.ReadBackupSettings(true);
    EXPECT_EQ(ui.folderPrompts, 0);
    // The default location is built from Documents alone, without a prompt and although Tallowby
    // there is a file. BackupSettingsSet stays false with a settings file that holds no backup
    // settings.
    EXPECT_EQ(dm.BackupSettings.Location, QDir(documents).filePath(QStringLiteral("Tallowby/Backup/")));
    EXPECT_FALSE(dm.BackupSettingsSet);
    // Documents lies outside the test folder, so it is emptied again here.
    QDir(documents).removeRecursively();
}
