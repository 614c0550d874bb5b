/*
 * Tests opening, encrypting and locking a budget file. The fixture creates a file in a fresh
 * folder, registers it under the alias Ledger and opens it with InitData. It then stores one
 * transaction with a known note, which later tests read back to show the data survived password
 * changes. Prompts are scripted: tests queue password answers and check how many prompts came and
 * which were marked as repeats.
 */
#include <gtest/gtest.h>

#include "import/data_module.h"
#include "base/settings_store.h"
#include "support/scripted_ui.h"
#include "support/test_env.h"

#include <QDir>

namespace {
struct Connection : ::testing::Test
{
    void SetUp() override
    {
        folder = freshTestDir();
        settings = std::make_unique<TSettingsStore>(QDir(folder).filePath(QStringLiteral("tallowby.ini")));
        dm = std::make_unique<Tdm>(settings.get(), &ui);
        file = QDir(folder).filePath(QStringLiteral("ledger.tlwf"));
        ASSERT_TRUE(dm->CreateDataBaseFile(file));
        dm->CurrentBudgetFile = dm->AddBudgetFile(file, QStringLiteral("Ledger"));
        dm->InitData();
        ASSERT_TRUE(dm->CheckConnection());
        dm->Connection().execute(QStringLiteral("INSERT INTO transactions (notes) VALUES ('kept note')"));
    }
    QString notes() { return dm->GetOne(QStringLiteral("SELECT notes FROM transactions")).toString(); }
    QString folder, file;
    TScriptedUi ui;
    std::unique_ptr<TSettingsStore> settings;
    std::unique_ptr<Tdm> dm;
};
} // namespace

TEST_F(Connection, PasswordSetChangeRemoveKeepsDataAndDirty)
{
    // The password mixes quotes, a semicolon, blanks and non-ASCII letters.
    const QString first = QStringLiteral("a \"quoted\" pässwörd; with blanks");
    dm->Dirty = true;
    ASSERT_TRUE(dm->SetDBPassword(first));
    EXPECT_TRUE(dm->Dirty); // earlier changes still get their backup
    // After setting the password, the module's connection is expected closed and the file's header
    // no longer plain.
    EXPECT_FALSE(dm->CheckConnection());
    EXPECT_FALSE(TDbConnection::hasPlainHeader(file));

    dm->password.clear();
    // With no remembered password, the first answer fails, and the second prompt, marked as a
    // repeat, gets the right one.
    ui.passwords = {QStringLiteral("wrong"), first};
    dm->InitData();
    EXPECT_EQ(ui.promptsAgain, QList<bool>({false, true}));
    ASSERT_TRUE(dm->CheckConnection());
    EXPECT_EQ(notes(), QStringLiteral("kept note"));

    ASSERT_TRUE(dm->SetDBPassword(QStringLiteral("second")));
    // The remembered password is now out of date, so opening falls back to a prompt, which the
    // empty queue cancels.
    dm->password = first;
    ui.passwords.clear();
    dm->InitData();
    EXPECT_TRUE(dm->IsPasswordFailed());
    EXPECT_FALSE(dm->CheckConnection()); // prompt cancelled: stays closed

    ui.passwords = {QStringLiteral("second")};
    dm->InitData();
    ASSERT_TRUE(dm->CheckConnection());
    // An empty password removes the encryption and restores the plain header, with the note still
    // readable.
    ASSERT_TRUE(dm->SetDBPassword(QString()));
    EXPECT_TRUE(TDbConnection::hasPlainHeader(file));
    dm->InitData();
    ASSERT_TRUE(dm->CheckConnection());
    EXPECT_EQ(notes(), QStringLiteral("kept note"));
}

TEST_F(Connection, AForeignFileKeepsPromptingAndSaysWhyFromTheSecondPromptOn)
{
    dm->DBConnectionClose();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Every answer fails on this file, including the empty one. The queue's two answers are
    // followed by a cancelled third prompt, and all prompts but the first are marked as repeats,
    // with no message.
    f.write(QByteArray(4096, '\x5a'));
    f.close();
    ui.passwords = {QString(), QStringLiteral("secret")};
    dm->InitData();
    EXPECT_FALSE(dm->CheckConnection());
    EXPECT_EQ(ui.promptsAgain, QList<bool>({false, true, true}));
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(Connection, OtherFailuresShowTheEngineMessageAndStayClosed)
{
    dm->DBConnectionClose();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A file that starts with the SQLite header but holds filler after it. No password is asked,
    // and the engine's error is shown once.
    f.write(QByteArray("SQLite format 3\0", 16) + QByteArray(2048, '\x7f'));
    f.close();
    dm->InitData();
    EXPECT_FALSE(dm->CheckConnection());
    EXPECT_EQ(ui.passwordPrompts, 0);
    ASSERT_EQ(ui.messages.size(), 1);

    // A file that does not exist fails without any message.
    dm->CurrentBudgetFile->FileName = QDir(folder).filePath(QStringLiteral("missing.tlwf"));
    ui.messages.clear();
    dm->InitData();
    EXPECT_FALSE(dm->CheckConnection());
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(Connection, OpenFileIsLockedForOtherProcessesOnly)
{
    // The lock file sits beside the open file and goes away on close, after which IsFileInUse
    // reports false.
    EXPECT_TRUE(QFile::exists(file + QStringLiteral(".lock")));
    dm->DBConnectionClose();
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".lock")));
    EXPECT_FALSE(Tdm::IsFileInUse(file));
}

TEST_F(Connection, ChangeDatabaseToBacksUpTheFileItLeaves)
{
    const QString other = QDir(folder).filePath(QStringLiteral("other.tlwf"));
    ASSERT_TRUE(dm->CreateDataBaseFile(other));
    dm->BackupSettings.Location = QDir(folder).filePath(QStringLiteral("bk"));
    dm->BackupSettingsRead = true;
    dm->password = QStringLiteral("old");
    dm->Dirty = true;
    // Expected to return false yet still switch files. The file being left is backed up once
    // because it was Dirty, Dirty and the password are cleared, and the other file becomes
    // current.
    EXPECT_FALSE(dm->ChangeDatabaseTo(dm->AddBudgetFile(other, QStringLiteral("Other"))));
    EXPECT_FALSE(dm->Dirty);
    EXPECT_TRUE(dm->password.isEmpty());
    EXPECT_EQ(QDir(QDir(folder).filePath(QStringLiteral("bk"))).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(dm->GetDBFileName(), other);
}

// While another connection reads the file, a password change cannot take the
// file for itself: it is refused, and the file keeps its password.
TEST_F(Connection, PasswordChangeRefusedWhileAnotherConnectionReads)
{
    struct Row { const char *what; QString from, to; };
    // Runs once setting a password on a plain file and once changing an existing one.
    for (const Row &r : {Row{"set", {}, QStringLiteral("new")}, Row{"change", QStringLiteral("old"), QStringLiteral("new")}}) {
        SCOPED_TRACE(r.what);
        if (!r.from.isEmpty()) {
            ASSERT_TRUE(dm->SetDBPassword(r.from));
            dm->password = r.from;
            dm->InitData();
            ASSERT_TRUE(dm->CheckConnection());
        }
        TDbConnection reader;
        ASSERT_EQ(reader.open(file, r.from), TOpenResult::Opened);
        // The open transaction after a read keeps the reader's hold on the file until the
        // iteration ends.
        TDbTransaction readLock(reader);
        reader.scalar(QStringLiteral("SELECT count(*) FROM transactions"));
        ui.messages.clear();
        // Refused with one message; the remembered password and the file's encryption stay as they
        // were.
        EXPECT_FALSE(dm->SetDBPassword(r.to));
        EXPECT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(dm->password, r.from);
        TDbConnection check;
        EXPECT_EQ(check.open(file, r.from), TOpenResult::Opened);
        EXPECT_EQ(check.isEncrypted(), !r.from.isEmpty());
        // Reopens so the next iteration starts from a working connection.
        dm->InitData();
        ASSERT_TRUE(dm->CheckConnection());
    }
}

TEST_F(Connection, SettingAPasswordTellsWhereThePlainBackupsAre)
{
    const QString folderOfBackups = QDir(folder).filePath(QStringLiteral("bk"));
    dm->BackupSettings.Location = folderOfBackups;
    dm->BackupSettingsRead = true;
    // A backup made before encryption is plain. Setting a password must then name the backup
    // folder at the end of its message.
    ASSERT_TRUE(dm->DoBackup(true));
    dm->InitData();
    ui.messages.clear();
    ASSERT_TRUE(dm->SetDBPassword(QStringLiteral("pw")));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages.first().contains(QLatin1String("not encrypted"))) << ui.messages.first().toStdString();
    EXPECT_TRUE(ui.messages.first().endsWith(folderOfBackups)) << ui.messages.first().toStdString();

    // A new password of a protected file, or a file without backups, says nothing.
    dm->password = QStringLiteral("pw");
    dm->InitData();
    ui.messages.clear();
    ASSERT_TRUE(dm->SetDBPassword(QStringLiteral("pw2")));
    EXPECT_TRUE(ui.messages.isEmpty());
}
