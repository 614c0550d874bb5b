/*
 * Tests TSettingsStore against real files in a fresh folder for each test. Values written through
 * one store are read back by a second store on the same path, and the exact bytes on disk are
 * compared to check layout, key order, line endings and what survives of hand edits. The fixture
 * sends every reportError call into a list, so each test can count how often the store reported a
 * problem. The writeBudgetFiles and readBudgetFiles helpers drive writeEntryList and readEntryList
 * over the budget-file sections. The failure tests cover blocked, read-only and unreadable paths,
 * where values stay in memory.
 */
#include <gtest/gtest.h>

#include "base/ini_constants.h"
#include "base/error_report.h"
#include "base/settings_store.h"
#include "support/test_env.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

// Returns empty bytes when the file cannot be opened, so a file that does not exist compares as
// empty.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// An ASSERT inside a void helper returns only from the helper; the calling test still runs to its
// end.
void writeAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(data), data.size());
}

class SettingsStoreTest : public ::testing::Test
{
protected:
    // Installs a handler that records each report as "message|details", so tests can count reports
    // and search their text.
    void SetUp() override
    {
        dir = freshTestDir(QStringLiteral("settings"));
        ini = QDir(dir).filePath(QStringLiteral("tallowby.ini"));
        setErrorReportHandler([this](const QString &message, const QString &details) {
            reports.append(message + QLatin1Char('|') + details);
        });
    }
    // Removes the handler so that no later report writes into the list of a fixture already
    // destroyed.
    void TearDown() override { setErrorReportHandler({}); }

    QString dir;
    QString ini;
    QStringList reports;
};

struct TEntry
{
    QString fileName;
    QString alias;
};

// The store calls the callback once for each index below the count it writes, passing that entry's
// section; FileName and Alias go under "section\key".
void writeBudgetFiles(TSettingsStore &s, const QList<TEntry> &entries)
{
    s.writeEntryList(IniConstants::DBFilesCount, IniConstants::BudgetFileSection,
                     int(entries.size()), [&](const QString &section, int n) {
                         s.writeString(section + "\\" + IniConstants::FileName, entries[n].fileName);
                         s.writeString(section + "\\" + IniConstants::Alias, entries[n].alias);
                     });
}

// What the budget file registry does with the list: empty FileName skipped.
QList<TEntry> readBudgetFiles(const TSettingsStore &s, QList<int> *offered = nullptr)
{
    QList<TEntry> entries;
    s.readEntryList(IniConstants::DBFilesCount, IniConstants::BudgetFileSection,
                    [&](const QString &section, int n) {
                        // Records every index the store offers, including those skipped for an
                        // empty FileName, so tests can check which numbers were visited apart from
                        // which entries were kept.
                        if (offered)
                            offered->append(n);
                        const QString file = s.readString(section + "\\" + IniConstants::FileName);
                        if (!file.isEmpty())
                            entries.append({file, s.readString(section + "\\" + IniConstants::Alias)});
                    });
    return entries;
}

} // namespace

TEST_F(SettingsStoreTest, DefaultFileIsInTheUserConfigFolder)
{
    // The default path is under the test home: its .config folder and tallowby.ini.
    EXPECT_EQ(TSettingsStore::defaultFileName(),
              QDir(testHome()).filePath(QStringLiteral(".config/tallowby.ini")));
}

TEST_F(SettingsStoreTest, MissingFileIsEmptyAndFolderIsCreatedOnWrite)
{
    const QString nested = QDir(dir).filePath(QStringLiteral("new/folder/tallowby.ini"));
    TSettingsStore s(nested);
    EXPECT_EQ(s.readInteger(IniConstants::Launches, 0), 0);
    EXPECT_EQ(s.readInteger(IniConstants::Netbook, -1), -1);
    EXPECT_TRUE(s.readBool(IniConstants::CheckUpdates, true));
    EXPECT_FALSE(s.valueExists(IniConstants::DB));
    EXPECT_EQ(s.readString(IniConstants::Language, QStringLiteral("en")), QStringLiteral("en"));
    // Reading alone creates neither the file nor its folders; the first write on the next line
    // creates new/folder.
    EXPECT_FALSE(QFileInfo::exists(nested));

    s.writeInteger(IniConstants::Launches, 1);
    // A key given without a section lands in [DM], and the file ends with one newline.
    EXPECT_EQ(readAll(nested), QByteArray("[DM]\nlaunches=1\n"));
    EXPECT_TRUE(s.isWritable());
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(SettingsStoreTest, RoundTripThroughSecondStore)
{
    // The path holds non-ASCII letters, so the test also checks UTF-8 on disk.
    const QString db = QStringLiteral("/home/jörg/Haushaltsbücher/Ærø 家計簿.tlwf");
    {
        TSettingsStore s(ini);
        s.writeInteger(IniConstants::Launches, 17);
        s.writeInteger(IniConstants::Netbook, -1);
        s.writeBool(IniConstants::Maximized, true);
        s.writeBool(IniConstants::CheckUpdates, false);
        s.writeString(IniConstants::DB, db);
        s.writeString(IniConstants::LastUpdate, QStringLiteral("46000"));
        s.writeInteger(IniConstants::ImportQIFDateFormat, 2);
        s.writeString(IniConstants::BackupLocation, QStringLiteral("/tmp/Sicherung €"));
        s.writeStringList(QStringLiteral("grTransactions_sort"),
                          {QStringLiteral("Dtdate"), QStringLiteral("Acatid")});
        writeBudgetFiles(s, {{db, QStringLiteral("Mein Haushalt")}});
    }
    TSettingsStore t(ini);
    EXPECT_EQ(t.readInteger(IniConstants::Launches, 0), 17);
    EXPECT_EQ(t.readInteger(IniConstants::Netbook, 0), -1);
    EXPECT_TRUE(t.readBool(IniConstants::Maximized, false));
    EXPECT_FALSE(t.readBool(IniConstants::CheckUpdates, true));
    EXPECT_EQ(t.readString(IniConstants::DB), db);
    // LastUpdate was written as the string "46000" and reads back as an integer, so a string value
    // parses as a number.
    EXPECT_EQ(t.readInteger(IniConstants::LastUpdate, 0), 46000);
    EXPECT_EQ(t.readInteger(IniConstants::ImportQIFDateFormat, 0), 2);
    EXPECT_EQ(t.readString(IniConstants::BackupLocation), QStringLiteral("/tmp/Sicherung €"));
    EXPECT_EQ(t.readStringList(QStringLiteral("grTransactions_sort")),
              QStringList({QStringLiteral("Dtdate"), QStringLiteral("Acatid")}));
    const QList<TEntry> files = readBudgetFiles(t);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].fileName, db);
    EXPECT_EQ(files[0].alias, QStringLiteral("Mein Haushalt"));

    // Plain UTF-8 without a byte-order mark, not encoded twice.
    const QByteArray bytes = readAll(ini);
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.contains("DB=" + db.toUtf8() + "\n"));
    // Entry 0 of the list goes into the section BudgetFile\0.
    EXPECT_TRUE(bytes.contains("[BudgetFile\\0]\nFileName=" + db.toUtf8() + "\nAlias=Mein Haushalt\n"));
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(SettingsStoreTest, LongValuesAreStoredWhole)
{
    QString longPath = QStringLiteral("/home/user");
    // Grows the path to at least 700 UTF-8 bytes, to show that no length limit cuts the value.
    while (longPath.toUtf8().size() < 700)
        longPath += QStringLiteral("/Ordner-äöü-");
    longPath += QStringLiteral("Budget.tlwf");
    {
        TSettingsStore s(ini);
        s.writeString(IniConstants::DB, longPath);
        writeBudgetFiles(s, {{longPath, QStringLiteral("Lang")}});
    }
    TSettingsStore t(ini);
    EXPECT_EQ(t.readString(IniConstants::DB), longPath);
    const QList<TEntry> files = readBudgetFiles(t);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].fileName, t.readString(IniConstants::DB));
}

TEST_F(SettingsStoreTest, PathsMapToSectionsAndKeys)
{
    TSettingsStore s(ini);
    s.writeInteger(IniConstants::Launches, 3);
    s.writeInteger(IniConstants::ImportQIFDateFormat, 1);
    s.writeInteger(IniConstants::BackupHistories, 3);
    s.writeInteger(IniConstants::lastTransactionKey(s, QStringLiteral("Haushalt 2")), 815);
    s.writeStringList(IniConstants::backupHistoryList(s, QStringLiteral("Haushalt 2")),
                      {QStringLiteral("/b/one.tlwf")});
    // The expected bytes show the mapping: Launches and Import/QIFDateFormat stay as keys in [DM],
    // BackupHistories becomes Histories in [Backup], a history list gets its own nested section,
    // and sections appear in the order they were first written, separated by one blank line.
    EXPECT_EQ(readAll(ini), QByteArray("[DM]\n"
                                       "launches=3\n"
                                       "Import/QIFDateFormat=1\n"
                                       "Haushalt 2_LastTransaction=815\n"
                                       "\n"
                                       "[Backup]\n"
                                       "Histories=3\n"
                                       "\n"
                                       "[Backup\\HistoryList\\Haushalt 2]\n"
                                       "Count=1\n"
                                       "Item0=/b/one.tlwf\n"));
}

TEST_F(SettingsStoreTest, BooleansReadInEverySpelling)
{
    const struct
    {
        const char *stored;
        bool expected;
    } cases[] = {
        {"TRUE", true}, {"true", true}, {"Yes", true}, {"yes", true}, {"y", true},
        {"1", true},    {"-7", true},   {"FALSE", false}, {"false", false}, {"No", false},
        {"N", false},   {"0", false},   {" yes ", true},
    };
    for (const auto &c : cases) {
        writeAll(ini, QByteArray("[DM]\nMaximized=") + c.stored + "\n");
        TSettingsStore s(ini);
        // The fallback is the opposite of the expected value, so returning the fallback cannot
        // pass by chance.
        EXPECT_EQ(s.readBool(IniConstants::Maximized, !c.expected), c.expected) << c.stored;
    }
    EXPECT_TRUE(reports.isEmpty());

    TSettingsStore s(ini);
    s.writeBool(IniConstants::Maximized, true);
    s.writeBool(IniConstants::CheckUpdatesQuietly, false);
    // Booleans are written as TRUE and FALSE.
    EXPECT_EQ(readAll(ini), QByteArray("[DM]\nMaximized=TRUE\ncheckupdatesquietly=FALSE\n"));
}

TEST_F(SettingsStoreTest, BadValueFallsBackAndIsReportedOncePerPath)
{
    writeAll(ini, "[DM]\nlaunches=12abc\nMaximized=maybe\nNetbook=\n"
                  "[fmMain]\nChart1_Width=99999999999999\n");
    TSettingsStore s(ini);
    for (int i = 0; i < 3; ++i) {
        // Each pass does five reads, and Maximized is read twice, yet only four reports are
        // expected. One report comes for each bad path: "12abc", "maybe", the empty Netbook and a
        // width too large for an int. Reading again adds none.
        EXPECT_EQ(s.readInteger(IniConstants::Launches, 0), 0);
        EXPECT_TRUE(s.readBool(IniConstants::Maximized, true));
        EXPECT_FALSE(s.readBool(IniConstants::Maximized, false));
        EXPECT_EQ(s.readInteger(IniConstants::Netbook, -1), -1);
        EXPECT_EQ(s.readInteger(IniConstants::Chart1Width, 250), 250);
    }
    ASSERT_EQ(reports.size(), 4) << reports.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(reports[0].contains(QStringLiteral("launches")));
    EXPECT_TRUE(reports[0].contains(QStringLiteral("12abc")));

    // The bad value is replaced by the next write; the store keeps working.
    s.writeInteger(IniConstants::Launches, 13);
    // A fresh store shows that the write replaced "12abc" on disk.
    EXPECT_EQ(TSettingsStore(ini).readInteger(IniConstants::Launches, 0), 13);
}

TEST_F(SettingsStoreTest, ToleratesHandEditsAndKeepsThemOnRewrite)
{
    // A hand-edited file: a byte-order mark, CRLF endings, blanks around key and value, a line
    // without '=', an unknown section and a section name with blanks inside its brackets.
    writeAll(ini, "\xEF\xBB\xBF; my settings\r\n"
                  "\r\n"
                  "[DM]\r\n"
                  "  launches = 41  \r\n"
                  "this line has no equals sign\r\n"
                  "language=de-de\r\n"
                  "\r\n"
                  "[SomethingElse]\r\n"
                  "keep=me\r\n"
                  "\r\n"
                  "[ Backup ]\r\n"
                  "Suffix = _sich \r\n");
    TSettingsStore s(ini);
    EXPECT_EQ(s.readInteger(IniConstants::Launches, 0), 41);
    EXPECT_EQ(s.readString(IniConstants::Language), QStringLiteral("de-de"));
    EXPECT_EQ(s.readString(IniConstants::BackupSuffix), QStringLiteral("_sich"));
    EXPECT_FALSE(s.valueExists(QStringLiteral("this line has no equals sign")));

    s.writeInteger(IniConstants::Launches, 42);
    s.writeBool(IniConstants::Maximized, false);
    s.writeInteger(IniConstants::BackupHistories, 5);
    // After the rewrite the byte-order mark is gone, CRLF is kept for every line, only the changed
    // line is rewritten in "key=value" form, and untouched lines keep their spacing. New keys go
    // to the end of their section before the blank line. Histories joins "[ Backup ]", so section
    // names are trimmed when matched.
    EXPECT_EQ(readAll(ini), QByteArray("; my settings\r\n"
                                       "\r\n"
                                       "[DM]\r\n"
                                       "launches=42\r\n"
                                       "this line has no equals sign\r\n"
                                       "language=de-de\r\n"
                                       "Maximized=FALSE\r\n"
                                       "\r\n"
                                       "[SomethingElse]\r\n"
                                       "keep=me\r\n"
                                       "\r\n"
                                       "[ Backup ]\r\n"
                                       "Suffix = _sich \r\n"
                                       "Histories=5\r\n"));
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(SettingsStoreTest, NamesCompareWithoutCaseAndFirstDuplicateWins)
{
    // Section and key names match without regard to case. The first of the two launches lines wins
    // (1), and netbook is still found in the second [DM] section.
    writeAll(ini, "[dm]\nMAXIMIZED=y\nlaunches=1\nlaunches=2\n[other]\nx=1\n[DM]\nnetbook=0\n");
    TSettingsStore s(ini);
    EXPECT_TRUE(s.readBool(IniConstants::Maximized, false));
    EXPECT_EQ(s.readInteger(IniConstants::Launches, 0), 1);
    EXPECT_EQ(s.readInteger(IniConstants::Netbook, -1), 0);

    s.deleteValue(IniConstants::Launches);
    EXPECT_FALSE(s.valueExists(IniConstants::Launches));
    // A fresh store also sees no launches, so the delete removed both the "1" line and the "2"
    // line; otherwise the second line would show through.
    EXPECT_FALSE(TSettingsStore(ini).valueExists(IniConstants::Launches));
}

TEST_F(SettingsStoreTest, ExistsAndDeleteTellEmptyFromMissing)
{
    TSettingsStore s(ini);
    s.writeString(IniConstants::BackupSuffix, QString());
    s.writeString(IniConstants::DB, QStringLiteral("/x/a.tlwf"));
    s.writeInteger(IniConstants::Launches, 2);
    EXPECT_TRUE(s.valueExists(IniConstants::BackupSuffix));
    // An empty string counts as present, so readString returns it and not the fallback.
    EXPECT_EQ(s.readString(IniConstants::BackupSuffix, QStringLiteral("_backup")), QString());

    s.deleteValue(IniConstants::DB);
    EXPECT_FALSE(s.valueExists(IniConstants::DB));
    TSettingsStore t(ini);
    EXPECT_FALSE(t.valueExists(IniConstants::DB));
    EXPECT_TRUE(t.valueExists(IniConstants::BackupSuffix));
    EXPECT_EQ(t.readString(IniConstants::BackupSuffix, QStringLiteral("_backup")), QString());
    EXPECT_EQ(t.readInteger(IniConstants::Launches, 0), 2);
}

TEST_F(SettingsStoreTest, StringListsUseCountAndItems)
{
    TSettingsStore s(ini);
    const QString path = IniConstants::backupHistoryList(s, QStringLiteral("Haushalt"));
    s.writeStringList(path, {QStringLiteral("/b/1"), QStringLiteral("/b/2"), QStringLiteral("/b/3")});
    s.writeStringList(path, {QStringLiteral("/b/2"), QStringLiteral("/b/3")});
    EXPECT_EQ(TSettingsStore(ini).readStringList(path),
              QStringList({QStringLiteral("/b/2"), QStringLiteral("/b/3")}));
    // Writing the shorter list removes the old Item2 line as well as changing Count.
    EXPECT_FALSE(readAll(ini).contains("Item2"));

    const QStringList fallback{QStringLiteral("fallback")};
    EXPECT_EQ(s.readStringList(QStringLiteral("grCategories_sort"), fallback), fallback);
    s.writeStringList(QStringLiteral("grCategories_sort"), {});
    // An empty list written with Count=0 reads back as an empty list and not as the fallback.
    EXPECT_EQ(s.readStringList(QStringLiteral("grCategories_sort"), fallback), QStringList());
}

TEST_F(SettingsStoreTest, StringListReadingFollowsCount)
{
    // Count=4 with Item1 empty and Item2 missing gives four items; Item4 lies at Count and is not
    // read.
    writeAll(ini, "[grSchedule_sort]\nItem0=Aa\nItem1=\nItem3=Dd\nItem4=Ee\nCount=4\n"
                  "[grTransCat_sort]\nCount=2000000000\nItem0=Dtdate\n"
                  "[grCategories_sort]\nItem0=Aname\n");
    TSettingsStore s(ini);
    // Missing items in between are empty; items at or past Count are not read.
    EXPECT_EQ(s.readStringList(QStringLiteral("grSchedule_sort")),
              QStringList({QStringLiteral("Aa"), QString(), QString(), QStringLiteral("Dd")}));
    // A damaged Count does not produce two billion empty items.
    EXPECT_EQ(s.readStringList(QStringLiteral("grTransCat_sort")),
              QStringList({QStringLiteral("Dtdate")}));
    // Without Count there is no list.
    EXPECT_EQ(s.readStringList(QStringLiteral("grCategories_sort")), QStringList());
}

TEST_F(SettingsStoreTest, BudgetFileListShortenedKeepsOldSectionsButIgnoresThem)
{
    {
        TSettingsStore s(ini);
        writeBudgetFiles(s, {{QStringLiteral("/d/a.tlwf"), QStringLiteral("A")},
                             {QStringLiteral("/d/b.tlwf"), QStringLiteral("B")},
                             {QStringLiteral("/d/c.tlwf"), QStringLiteral("C")}});
        // The second, one-entry write sets Count to 1 and writes c at index 0, but leaves the
        // sections from the first write in the file.
        writeBudgetFiles(s, {{QStringLiteral("/d/c.tlwf"), QStringLiteral("C")}});
    }
    const QByteArray bytes = readAll(ini);
    EXPECT_TRUE(bytes.contains("[DBFiles]\nCount=1\n"));
    EXPECT_TRUE(bytes.contains("[BudgetFile\\2]\nFileName=/d/c.tlwf\nAlias=C\n"));

    TSettingsStore t(ini);
    QList<int> offered;
    const QList<TEntry> files = readBudgetFiles(t, &offered);
    // Only index 0 is offered, so the leftover BudgetFile\1 and \2 are never read.
    EXPECT_EQ(offered, QList<int>({0}));
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].fileName, QStringLiteral("/d/c.tlwf"));
    EXPECT_EQ(files[0].alias, QStringLiteral("C"));
}

TEST_F(SettingsStoreTest, ReadEntryListOffersEveryNumberBelowCount)
{
    writeAll(ini, "[DBFiles]\nCount=4\n"
                  "[BudgetFile\\0]\nFileName=/d/a.tlwf\nAlias=A\n"
                  "[BudgetFile\\1]\nFileName=\nAlias=empty\n"
                  "[BudgetFile\\3]\nFileName=/d/d.tlwf\n"
                  "[BudgetFile\\4]\nFileName=/d/e.tlwf\n");
    TSettingsStore s(ini);
    QList<int> offered;
    const QList<TEntry> files = readBudgetFiles(s, &offered);
    // Every number below Count=4 is offered, even 2, which has no section. Index 1 is offered but
    // dropped by the helper for its empty FileName, and index 4 lies past Count.
    EXPECT_EQ(offered, QList<int>({0, 1, 2, 3}));
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0].fileName, QStringLiteral("/d/a.tlwf"));
    EXPECT_EQ(files[1].fileName, QStringLiteral("/d/d.tlwf"));
    EXPECT_EQ(files[1].alias, QString());
}

TEST_F(SettingsStoreTest, DamagedEntryCountDoesNotStallStartUp)
{
    writeAll(ini, "[DBFiles]\nCount=2000000000\n[BudgetFile\\0]\nFileName=/d/a.tlwf\n"
                  "[BudgetFile\\1]\nFileName=/d/b.tlwf\n");
    TSettingsStore s(ini);
    QElapsedTimer timer;
    timer.start();
    QList<int> offered;
    EXPECT_EQ(readBudgetFiles(s, &offered).size(), 2);
    // With a Count of two billion only 0 and 1 are offered, and the timer bounds the call below a
    // second.
    EXPECT_EQ(offered, QList<int>({0, 1}));
    EXPECT_LT(timer.elapsed(), 1000);

    writeAll(ini, "[DBFiles]\nCount=two\n[BudgetFile\\0]\nFileName=/d/a.tlwf\n");
    // A non-numeric Count gives no entries and exactly one report.
    EXPECT_TRUE(readBudgetFiles(TSettingsStore(ini)).isEmpty());
    EXPECT_EQ(reports.size(), 1);
}

TEST_F(SettingsStoreTest, AliasesWithSpecialCharactersSurviveARoundTrip)
{
    // Aliases with '=', brackets, a backslash and '%', which could clash with the file's syntax.
    const QStringList aliases{QStringLiteral("A=B [x]"), QStringLiteral("A=B [y]"),
                              QStringLiteral("Haushalt 2"), QStringLiteral("a\\b"),
                              QStringLiteral("]x["), QStringLiteral("50%")};
    {
        TSettingsStore s(ini);
        for (int i = 0; i < aliases.size(); ++i) {
            s.writeInteger(IniConstants::lastTransactionKey(s, aliases[i]), 100 + i);
            s.writeStringList(IniConstants::backupHistoryList(s, aliases[i]),
                              {QStringLiteral("/b/%1.tlwf").arg(i)});
        }
    }
    TSettingsStore t(ini);
    for (int i = 0; i < aliases.size(); ++i) {
        EXPECT_EQ(t.readInteger(IniConstants::lastTransactionKey(t, aliases[i]), 0), 100 + i)
            << aliases[i].toStdString();
        EXPECT_EQ(t.readStringList(IniConstants::backupHistoryList(t, aliases[i])),
                  QStringList(QStringLiteral("/b/%1.tlwf").arg(i)))
            << aliases[i].toStdString();
    }
    const QByteArray bytes = readAll(ini);
    EXPECT_TRUE(bytes.contains("[Backup\\HistoryList\\Haushalt 2]\n"));
    EXPECT_TRUE(bytes.contains("[Backup\\HistoryList\\A=B [x]]\n"));
    // In a key name '=' is written as %3D, since it would end the key, while the section name
    // keeps "A=B [x]" and "50%" as typed.
    EXPECT_TRUE(bytes.contains("\nA%3DB [x]_LastTransaction=100\n"));
    EXPECT_TRUE(bytes.contains("[Backup\\HistoryList\\50%]\n"));
    EXPECT_TRUE(bytes.contains("\nHaushalt 2_LastTransaction=102\n"));
}

TEST_F(SettingsStoreTest, AliasEntriesOfAnExistingFileAreFoundInEitherSpelling)
{
    const char *spellings[] = {"50% Budget", "50%25 Budget"}; // as typed; as earlier versions wrote it
    for (const char *spelling : spellings) {
        const QByteArray name(spelling);
        writeAll(ini, "[DM]\n" + name + "_LastTransaction=42\n\n[Backup\\HistoryList\\" + name
                          + "]\nCount=1\nItem0=/b/old.tlwf\n");
        const QString alias = QStringLiteral("50% Budget");
        TSettingsStore s(ini);
        EXPECT_EQ(s.readInteger(IniConstants::lastTransactionKey(s, alias), 0), 42) << spelling;
        const QString list = IniConstants::backupHistoryList(s, alias);
        EXPECT_EQ(s.readStringList(list), QStringList(QStringLiteral("/b/old.tlwf"))) << spelling;

        s.writeStringList(list, {QStringLiteral("/b/old.tlwf"), QStringLiteral("/b/new.tlwf")});
        s.writeInteger(IniConstants::lastTransactionKey(s, alias), 43);
        const QByteArray bytes = readAll(ini);
        // After the rewrite each entry exists once in the file, so the store wrote over the
        // spelling it found instead of adding the other one.
        EXPECT_EQ(bytes.count("HistoryList"), 1) << bytes.constData();
        EXPECT_EQ(bytes.count("_LastTransaction"), 1) << bytes.constData();
        TSettingsStore t(ini);
        EXPECT_EQ(t.readStringList(IniConstants::backupHistoryList(t, alias)).size(), 2) << spelling;
        EXPECT_EQ(t.readInteger(IniConstants::lastTransactionKey(t, alias), 0), 43) << spelling;
    }
}

TEST_F(SettingsStoreTest, LineBreaksInValuesBecomeBlanks)
{
    TSettingsStore s(ini);
    // The value holds CR, LF and a fake section header that must not become lines of their own.
    s.writeString(IniConstants::Language, QStringLiteral("de\r\n[DM]\nlaunches=999"));
    s.writeInteger(IniConstants::Launches, 5);
    const QString expected = QStringLiteral("de [DM] launches=999");
    EXPECT_EQ(s.readString(IniConstants::Language), expected);

    TSettingsStore t(ini);
    EXPECT_EQ(t.readString(IniConstants::Language), expected);
    EXPECT_EQ(t.readInteger(IniConstants::Launches, 0), 5);
    // Three newlines: the [DM] header, the language line and the launches line.
    EXPECT_EQ(readAll(ini).count('\n'), 3);
}

TEST_F(SettingsStoreTest, UnsafeRawNamesCannotBreakTheFile)
{
    // Callers encode user names; names that were not encoded still must not
    // turn into other lines, and must read back in this run and the next.
    const QStringList paths{QStringLiteral("Sec\nX\\k"), QStringLiteral("S\\a=b"),
                            QStringLiteral("S\\[k]"), QStringLiteral("S\\ padded "),
                            QStringLiteral("[T]\\k")};
    {
        TSettingsStore s(ini);
        for (int i = 0; i < paths.size(); ++i)
            s.writeInteger(paths[i], i + 1);
        // Written after the raw names, so a name that opened a new section would capture this line
        // and move it out of [DM].
        s.writeInteger(IniConstants::Launches, 77);
        for (int i = 0; i < paths.size(); ++i)
            EXPECT_EQ(s.readInteger(paths[i], 0), i + 1) << i;
    }
    TSettingsStore t(ini);
    for (int i = 0; i < paths.size(); ++i)
        EXPECT_EQ(t.readInteger(paths[i], 0), i + 1) << i;
    EXPECT_EQ(t.readInteger(IniConstants::Launches, 0), 77);
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(SettingsStoreTest, BlockedFolderKeepsValuesInMemoryAndReportsOnce)
{
    // A file where the folder should be: the folder can never be created.
    const QString blocker = QDir(dir).filePath(QStringLiteral("blocker"));
    // A plain file stands where the ini's folder would have to be.
    writeAll(blocker, "x");
    const QString unreachable = blocker + QStringLiteral("/tallowby.ini");

    TSettingsStore s(unreachable);
    // The store counts as writable until a write fails.
    EXPECT_TRUE(s.isWritable());
    s.writeInteger(IniConstants::Launches, 1);
    s.writeString(IniConstants::Language, QStringLiteral("fr"));
    s.writeStringList(QStringLiteral("grSchedule_sort"), {QStringLiteral("Atnext")});
    EXPECT_FALSE(s.isWritable());
    EXPECT_EQ(s.readInteger(IniConstants::Launches, 0), 1);
    EXPECT_EQ(s.readString(IniConstants::Language), QStringLiteral("fr"));
    EXPECT_EQ(s.readStringList(QStringLiteral("grSchedule_sort")), QStringList(QStringLiteral("Atnext")));
    // Three failed writes bring a single report, and the blocking file keeps its content.
    EXPECT_EQ(reports.size(), 1);
    EXPECT_EQ(readAll(blocker), QByteArray("x"));
}

TEST_F(SettingsStoreTest, ReadOnlyFileStaysUntouched)
{
    writeAll(ini, "[DM]\nlaunches=3\n");
    // The ini is made read-only for all; permissions are restored at the end so the test folder
    // can be cleaned up.
    ASSERT_TRUE(QFile::setPermissions(ini, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

    TSettingsStore s(ini);
    s.writeInteger(IniConstants::Launches, 4);
    s.writeBool(IniConstants::Maximized, true);
    EXPECT_FALSE(s.isWritable());
    EXPECT_EQ(s.readInteger(IniConstants::Launches, 0), 4);
    EXPECT_TRUE(s.readBool(IniConstants::Maximized, false));
    // The two failed writes bring one report, the values stay in memory, and the file keeps its
    // bytes.
    EXPECT_EQ(reports.size(), 1);
    EXPECT_EQ(readAll(ini), QByteArray("[DM]\nlaunches=3\n"));
    QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(SettingsStoreTest, UnreadableFileIsNeverOverwritten)
{
    // A folder by the file's name cannot be read as a file.
    ASSERT_TRUE(QDir().mkpath(ini));
    TSettingsStore s(ini);
    // The path is found unusable when the store opens it: one report then, and none for later
    // writes, which stay in memory.
    EXPECT_FALSE(s.isWritable());
    EXPECT_EQ(reports.size(), 1);
    s.writeInteger(IniConstants::Launches, 1);
    EXPECT_EQ(s.readInteger(IniConstants::Launches, 0), 1);
    EXPECT_EQ(reports.size(), 1);
    EXPECT_TRUE(QFileInfo(ini).isDir());
}

TEST_F(SettingsStoreTest, WriteReplacesTheWholeFileAtomically)
{
    writeAll(ini, "[DM]\nlaunches=1\n");
    // A second name for the old file shows whether it was changed in place.
    const QString oldLink = QDir(dir).filePath(QStringLiteral("old.ini"));
    // A hard link to the same file: if the store changed the file in place, this name would show
    // the new content too.
    ASSERT_EQ(::link(QFile::encodeName(ini).constData(), QFile::encodeName(oldLink).constData()), 0);

    TSettingsStore s(ini);
    s.writeInteger(IniConstants::Launches, 2);
    // The old link keeps "launches=1", so the write put a new file under the name instead of
    // rewriting the old one.
    EXPECT_EQ(readAll(oldLink), QByteArray("[DM]\nlaunches=1\n"));
    EXPECT_EQ(readAll(ini), QByteArray("[DM]\nlaunches=2\n"));
    // Hidden files are listed too, so a leftover temporary file from the write would fail the
    // test.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("old.ini"), QStringLiteral("tallowby.ini")}));
}

TEST_F(SettingsStoreTest, EveryWriteIsOnDiskWhenTheCallReturns)
{
    TSettingsStore s(ini);
    s.writeString(IniConstants::DB, QStringLiteral("/d/a.tlwf"));
    // Each change is checked through a new store right after the call, so no write may wait in a
    // buffer.
    EXPECT_EQ(TSettingsStore(ini).readString(IniConstants::DB), QStringLiteral("/d/a.tlwf"));
    s.deleteValue(IniConstants::DB);
    EXPECT_FALSE(TSettingsStore(ini).valueExists(IniConstants::DB));
    writeBudgetFiles(s, {{QStringLiteral("/d/b.tlwf"), QStringLiteral("B")}});
    EXPECT_EQ(readBudgetFiles(TSettingsStore(ini)).size(), 1);
    s.writeStringList(QStringLiteral("grTransactions_sort"), {QStringLiteral("Atdate")});
    EXPECT_EQ(TSettingsStore(ini).readStringList(QStringLiteral("grTransactions_sort")).size(), 1);
}

TEST_F(SettingsStoreTest, InvalidUtf8LinesAreReadAsLatin1)
{
    // The byte \xFC is not valid UTF-8, so that line is read as Latin-1, while the other lines
    // still read as UTF-8.
    writeAll(ini, "[DM]\nlanguage=de\nDB=C:\\Daten\\M\xFCller.mdb\n");
    TSettingsStore s(ini);
    EXPECT_EQ(s.readString(IniConstants::DB), QStringLiteral("C:\\Daten\\Müller.mdb"));
    EXPECT_EQ(s.readString(IniConstants::Language), QStringLiteral("de"));
}

TEST_F(SettingsStoreTest, ByteOrderMarksInsideTheFileAreText)
{
    const QString bom(QChar(0xFEFF));
    // The file starts with two byte-order marks before [DM]. launches is still found, and the
    // rewritten file starts with "[DM]", so neither mark survives there; a U+FEFF inside an alias
    // or a value is kept as text.
    writeAll(ini, "\xEF\xBB\xBF\xEF\xBB\xBF[DM]\nlaunches=2\n");
    {
        TSettingsStore s(ini);
        EXPECT_EQ(s.readInteger(IniConstants::Launches, 0), 2);
        s.writeInteger(IniConstants::lastTransactionKey(s, bom + QStringLiteral("x")), 9);
        s.writeString(IniConstants::Language, bom + QStringLiteral("de"));
    }
    TSettingsStore t(ini);
    EXPECT_EQ(t.readInteger(IniConstants::Launches, 0), 2);
    EXPECT_EQ(t.readInteger(IniConstants::lastTransactionKey(t, bom + QStringLiteral("x")), 0), 9);
    EXPECT_EQ(t.readString(IniConstants::Language), bom + QStringLiteral("de"));
    EXPECT_TRUE(readAll(ini).startsWith("[DM]\n"));
}

TEST_F(SettingsStoreTest, SymlinkedFileStaysALink)
{
    // Settings kept elsewhere and linked into the config folder stay there.
    const QString target = QDir(freshTestDir(QStringLiteral("dotfiles"))).filePath(QStringLiteral("t.ini"));
    writeAll(target, "[DM]\nlaunches=1\n");
    ASSERT_TRUE(QFile::link(target, ini));

    TSettingsStore s(ini);
    s.writeInteger(IniConstants::Launches, 2);
    // The name is still a link after the write, and the new content reached the file it points to.
    EXPECT_TRUE(QFileInfo(ini).isSymLink());
    EXPECT_EQ(readAll(target), QByteArray("[DM]\nlaunches=2\n"));
}
