/*
 * Tests the registry of budget files kept in the settings file. It covers which file opens at
 * start, and what happens when the default is missing, unlisted or cannot be created, or when
 * another file is named at start. It also covers how new file names and aliases are chosen, and
 * how entries survive a save and reload. Each test starts from an emptied data folder and a fresh
 * ini file. Every module comes from makeDm, so all of a test's modules share one settings store
 * and one set of scripted prompts.
 */
#include <gtest/gtest.h>

#include "base/ini_constants.h"
#include "import/data_module.h"
#include "base/settings_store.h"
#include "i18n/translator.h"
#include "support/scripted_ui.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

QString dataFolder()
{
    // The default budget file lives in a folder under the documents location; the trailing slash
    // lets tests append file names directly.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(QStringLiteral("Tallowby")) + QLatin1Char('/');
}

struct Registry : ::testing::Test
{
    void SetUp() override
    {
        // Emptying the data folder makes every test a first start as far as the default file is
        // concerned.
        QDir(dataFolder()).removeRecursively();
        ini = QDir(freshTestDir()).filePath(QStringLiteral("tallowby.ini"));
        settings = std::make_unique<TSettingsStore>(ini);
    }
    // Modules share the settings store and prompts, so a second module sees what the first one
    // wrote.
    std::unique_ptr<Tdm> makeDm() { return std::make_unique<Tdm>(settings.get(), &ui); }
    QString ini;
    std::unique_ptr<TSettingsStore> settings;
    TScriptedUi ui;
};

} // namespace

TEST_F(Registry, FirstStartCreatesDefaultFileAndCountsTheLaunch)
{
    {
        auto dm = makeDm();
        dm->DataModuleCreate();
        ASSERT_TRUE(dm->CurrentBudgetFile);
        EXPECT_EQ(dm->CurrentBudgetFile->Alias, QStringLiteral("My Finances"));
        EXPECT_EQ(dm->CurrentBudgetFile->FileName, dataFolder() + QStringLiteral("tallowby.tlwf"));
        EXPECT_TRUE(dm->CheckConnection());
        EXPECT_EQ(dm->Connection().tableNames().size(), 8); // the ledger's four, the CSV presets, the budget and the two of accounts
        EXPECT_TRUE(dm->IsBudgetFileDefault(dm->CurrentBudgetFile));
        dm->DataModuleDestroy();
    }
    TSettingsStore reread(ini);
    // One launch counted, the default file recorded, and a single registry entry.
    EXPECT_EQ(reread.readInteger(IniConstants::Launches, 0), 1);
    EXPECT_EQ(reread.readString(IniConstants::DB), dataFolder() + QStringLiteral("tallowby.tlwf"));
    EXPECT_EQ(reread.readInteger(IniConstants::DBFilesCount, 0), 1);
}

// A budget file named when the program starts opens instead of the default one:
// no welcome, no default file made, no password asked for another file. One
// that does not open leaves the list as it was, and the default opens.
TEST_F(Registry, AFileNamedAtStartOpensInsteadOfTheDefault)
{
    const QString folder = freshTestDir();
    const QString named = QDir(folder).filePath(QStringLiteral("named.tlwf"));
    ASSERT_TRUE(makeDm()->CreateDataBaseFile(named));
    int welcomes = 0;
    // Counts how often a welcome is requested; none is expected when a file is named at start.
    ui.welcome = [&welcomes](TWelcomeRequest &) {
        ++welcomes;
        return 0;
    };
    {
        auto dm = makeDm();
        dm->DataModuleCreate(named);
        ASSERT_TRUE(dm->CurrentBudgetFile);
        EXPECT_EQ(dm->CurrentBudgetFile->FileName, named);
        EXPECT_TRUE(dm->CheckConnection());
        EXPECT_EQ(welcomes, 0);
        // Opening the named file must not create the default file as a side effect.
        EXPECT_FALSE(QFile::exists(dataFolder() + QStringLiteral("tallowby.tlwf")));
        EXPECT_EQ(dm->GetBudgetFileList().size(), 1u);
        dm->DataModuleDestroy();
    }

    const QString broken = QDir(folder).filePath(QStringLiteral("broken.tlwf"));
    QFile junk(broken);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // 4096 filler bytes, which no database engine accepts as a file.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    // Drops the welcome counter and resets the prompt count, so only prompts for the broken file
    // are counted.
    ui.welcome = nullptr;
    ui.passwordPrompts = 0;
    auto dm = makeDm();
    dm->DataModuleCreate(broken);
    ASSERT_TRUE(dm->CurrentBudgetFile);
    EXPECT_EQ(dm->CurrentBudgetFile->FileName, dataFolder() + QStringLiteral("tallowby.tlwf"));
    EXPECT_TRUE(dm->CheckConnection());
    // What is no database may be encrypted: its password was asked, then cancelled.
    EXPECT_EQ(ui.passwordPrompts, 1);
    QStringList listed;
    for (const auto &b : dm->GetBudgetFileList())
        listed << b->FileName;
    // The broken file gets no entry: the list holds the named file from before, then the default
    // that opened instead.
    EXPECT_EQ(listed, (QStringList{named, dataFolder() + QStringLiteral("tallowby.tlwf")}));
}

TEST_F(Registry, MissingDefaultFallsBackToTheDataFolderFile)
{
    // Recreates what an earlier run could leave behind: the default and the only entry both name a
    // file that no longer exists.
    const QString gone = QDir(testHome()).filePath(QStringLiteral("gone.tlwf"));
    settings->writeString(IniConstants::DB, gone);
    settings->writeInteger(IniConstants::DBFilesCount, 1);
    settings->writeString(QStringLiteral("BudgetFile\\0\\FileName"), gone);
    settings->writeString(QStringLiteral("BudgetFile\\0\\Alias"), QStringLiteral("My Finances"));
    auto dm = makeDm();
    TBudgetFile *b = dm->GetBudgetFileToLoad();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->FileName, dataFolder() + QStringLiteral("tallowby.tlwf"));
    EXPECT_EQ(b->Alias, QStringLiteral("My Finances 2")); // never a taken alias
    EXPECT_TRUE(QFile::exists(b->FileName));
    EXPECT_EQ(dm->GetBudgetFileList().size(), 2u); // the deleted file's entry stays
    EXPECT_EQ(dm->GetDefaultBudgetFileName(), b->FileName);
}

TEST_F(Registry, UnlistedDefaultGetsAnEntryWithNewAlias)
{
    // The ini names a default file that has no registry entry. It is expected to be added as entry
    // 0 with the first free alias.
    const QString file = QDir(freshTestDir()).filePath(QStringLiteral("other.tlwf"));
    ASSERT_TRUE(TDbConnection::createFile(file, {}));
    settings->writeString(IniConstants::DB, file);
    auto dm = makeDm();
    TBudgetFile *b = dm->GetBudgetFileToLoad();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->FileName, file);
    EXPECT_EQ(b->Alias, QStringLiteral("My Finances"));
    EXPECT_EQ(TSettingsStore(ini).readString(QStringLiteral("BudgetFile\\0\\FileName")), file);
}

TEST_F(Registry, NewNamesAndAliases)
{
    auto dm = makeDm();
    QDir().mkpath(dataFolder());
    ASSERT_TRUE(TDbConnection::createFile(dataFolder() + QStringLiteral("tallowby.tlwf"), {}));
    // An existing .mdb with number 2 also counts as taken, so the next new name gets number 3.
    QFile f(dataFolder() + QStringLiteral("tallowby2.mdb"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(dm->GetNewBudgetFileName(false), dataFolder() + QStringLiteral("tallowby3.tlwf"));
    // With true the unnumbered name comes back even though that file already exists.
    EXPECT_EQ(dm->GetNewBudgetFileName(true), dataFolder() + QStringLiteral("tallowby.tlwf"));

    struct Case { QStringList aliases; const char *expected; };
    // The new alias is the first free one of My Finances, My Finances 2, My Finances 3 and so on,
    // whatever order the taken ones were added in; unrelated aliases do not count.
    const Case cases[] = {
        {{}, "My Finances"},
        {{QStringLiteral("My Finances"), QStringLiteral("My Finances 2")}, "My Finances 3"},
        {{QStringLiteral("My Finances 2"), QStringLiteral("My Finances")}, "My Finances 3"},
        {{QStringLiteral("Haushalt")}, "My Finances"},
    };
    for (const Case &c : cases) {
        // Reloading from the ini empties the list, so aliases added by the previous case do not
        // carry over.
        dm->LoadBudgetFiles();
        for (const QString &a : c.aliases)
            dm->AddBudgetFile(QStringLiteral("/x/") + a, a);
        EXPECT_EQ(dm->GetNewBudgetAlias(), QLatin1String(c.expected));
    }
}

TEST_F(Registry, RegistryRoundTripSkipsEmptyFileNamesAndNamesMissingAliases)
{
    // Entry 0 has no alias, entry 1 has no file name, and entry 2 has an alias with =, brackets
    // and a blank.
    settings->writeInteger(IniConstants::DBFilesCount, 3);
    settings->writeString(QStringLiteral("BudgetFile\\0\\FileName"), QStringLiteral("/a/Häushalt.tlwf"));
    settings->writeString(QStringLiteral("BudgetFile\\1\\Alias"), QStringLiteral("no file"));
    settings->writeString(QStringLiteral("BudgetFile\\2\\FileName"), QStringLiteral("/b.tlwf"));
    settings->writeString(QStringLiteral("BudgetFile\\2\\Alias"), QStringLiteral("A=B [x]"));
    auto dm = makeDm();
    dm->LoadBudgetFiles();
    ASSERT_EQ(dm->GetBudgetFileList().size(), 2u);
    // Entry 1 is skipped and entry 0 is named File0 after its index, leaving two entries.
    EXPECT_EQ(dm->GetBudgetFileByIndex(0)->Alias, QStringLiteral("File0"));
    EXPECT_EQ(dm->GetBudgetFileByIndex(0)->FileName, QStringLiteral("/a/Häushalt.tlwf"));
    EXPECT_EQ(dm->GetBudgetFileByAlias(QStringLiteral("A=B [x]"))->FileName, QStringLiteral("/b.tlwf"));
    EXPECT_FALSE(dm->GetBudgetFileByIndex(2));
    EXPECT_TRUE(dm->IsBudgetFileAliasExists(QStringLiteral("File0"), nullptr));
    // The second argument excludes that entry from the check, so an alias clashes only with
    // another entry.
    EXPECT_FALSE(dm->IsBudgetFileAliasExists(QStringLiteral("File0"), dm->GetBudgetFileByIndex(0)));
    dm->SaveBudgetFiles();
    auto again = makeDm();
    again->LoadBudgetFiles();
    EXPECT_EQ(again->GetBudgetFileList().size(), 2u);
    again->SetDefaultBudgetFileName(again->GetBudgetFileByIndex(1));
    EXPECT_TRUE(again->IsBudgetFileDefault(again->GetBudgetFileByIndex(1)));
    again->SetDefaultBudgetFileName(nullptr);
    // Setting no default removes the DB key altogether rather than writing an empty value.
    EXPECT_FALSE(TSettingsStore(ini).valueExists(IniConstants::DB));
}

TEST_F(Registry, CreatingOverAnExistingFileFails)
{
    const QString file = QDir(freshTestDir()).filePath(QStringLiteral("x.tlwf"));
    auto dm = makeDm();
    EXPECT_TRUE(dm->CreateDataBaseFile(file));
    // A second create on the same path fails and reports exactly once.
    EXPECT_FALSE(dm->CreateDataBaseFile(file));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages.first().startsWith(QLatin1String("The application has tried to create a database file")));
}

TEST_F(Registry, DefaultFileThatCannotBeMadeIsNeitherListedNorDefault)
{
    // The data folder's file points into a folder that cannot exist.
    QDir().mkpath(dataFolder());
    const QString blocker = QDir(testHome()).filePath(QStringLiteral("plain-file"));
    QFile(blocker).open(QIODevice::WriteOnly);
    // The link's target lies below a plain file, so the default's path exists as a name but can
    // never be created.
    ASSERT_TRUE(QFile::link(blocker + QStringLiteral("/x.tlwf"), dataFolder() + QStringLiteral("tallowby.tlwf")));
    auto dm = makeDm();
    // The failure leaves no entry, no DB key and a file count of 0, with one message shown.
    EXPECT_EQ(dm->GetBudgetFileToLoad(), nullptr);
    EXPECT_TRUE(dm->GetBudgetFileList().empty());
    EXPECT_FALSE(settings->valueExists(IniConstants::DB));
    EXPECT_EQ(settings->readInteger(IniConstants::DBFilesCount, 0), 0);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages.first().startsWith(QLatin1String("The application has tried to create a database file")));
    // Removes the link so the dangling name does not stay in the data folder.
    QFile::remove(dataFolder() + QStringLiteral("tallowby.tlwf"));
}
