// The File menu on a real budget file: backup, restore, compact, copies,
// passwords and switching budget files, with the answers a user would give.
#include "base/ini_constants.h"
#include "base/clock.h"
#include "base/settings_store.h"
#include "i18n/i18n_test_util.h"
#include "i18n/translator.h"
#include "import/data_module.h"
#include "store/file_ops.h"
#include "support/scripted_ui.h"
#include "support/test_env.h"
#include "support/scripted_questions.h"
#include "ui/main/fm_main.h"
#include "ui/main/file_commands.h"
#include "ui/widgets/data_grid.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// Fixture for File menu tests: each test gets its own folder holding ledger.tlwf registered as
// "Home", an INI settings file, a data module wired to the scripted UI, a Food category and two
// transactions; the main window is built only when a test calls open().
struct FileMenuTest : ::testing::Test
{
    void SetUp() override
    {
        // The clock is fixed so names made from the time are predictable, e.g. the backup prefix
        // ledger_backup_20240515_120000 and the kept file "ledger (before restore 2024-05-15
        // 12.00).tlwf".
        TClock::setFixed(QDateTime(QDate(2024, 5, 15), QTime(12, 0)));
        // Every path built by path() lands in this folder, so tests never see each other's files.
        dir = freshTestDir(QStringLiteral("files"));
        file = path(QStringLiteral("ledger.tlwf"));
        ASSERT_TRUE(TDbConnection::createFile(file, {}));
        settings = std::make_unique<TSettingsStore>(path(QStringLiteral("tallowby.ini")));
        settings->writeInteger(IniConstants::Netbook, 0);
        // The module keeps raw pointers to settings and ui; both fields are declared before dm, so
        // they are destroyed after it.
        dm = std::make_unique<Tdm>(settings.get(), &ui);
        // Saving the list and making Home the default lets a later Tdm built on the same settings
        // find ledger.tlwf through GetBudgetFileToLoad, as the password test relies on.
        dm->CurrentBudgetFile = dm->AddBudgetFile(file, QStringLiteral("Home"));
        dm->SaveBudgetFiles();
        dm->SetDefaultBudgetFileName(dm->CurrentBudgetFile);
        // InitData opens the connection that every test starts from; the assert stops the test if
        // it failed.
        dm->InitData();
        ASSERT_TRUE(dm->CheckConnection());
        TCategory c;
        c.FName = QStringLiteral("Food");
        c.FCategoryType = 1;
        // The returned id is kept in food so every added transaction, including the one written by
        // another module in the sync test, uses this category.
        food = dm->AddCategory(c, true);
        // Two rows, so most tests expect shownRows() to be 2 while the data is untouched.
        addTransaction("alpha");
        addTransaction("bravo");
    }
    void TearDown() override
    {
        // The window goes first because it holds a reference to *dm; then the copy hook and the
        // fixed clock, which live outside the fixture, are reset with empty values so they do not
        // carry into the next test.
        window.reset();
        FileOps::setCopyHook({});
        TClock::setFixed({});
    }
    QString path(const QString &name) const { return QDir(dir).filePath(name); }
    // Adds one 10.00 expense in Food dated 2024-05-03; only the notes differ, so rows stay
    // distinct.
    void addTransaction(const char *notes)
    {
        TTransaction t;
        t.FDate = QDate(2024, 5, 3);
        t.FTransactionType = 1;
        t.FAmountOut = *Money::parse(QStringLiteral("10.00"));
        t.FCategory = food;
        t.FNotes = QLatin1String(notes);
        dm->AddTransactionToDB(t);
    }
    // Builds a new window over the current dm and installs the scripted answers; handlers assigned
    // to ask after this call still take effect, as the tests rely on. Every file dialog request is
    // recorded in dialogs, and answers come from chosenFiles in order, with an empty string once
    // the queue is empty, which the command treats as a cancel.
    TfmMain &open()
    {
        window = std::make_unique<TfmMain>(*dm);
        ask.installIn(*window);
        ask.ChooseBudgetFile = [this](const TFileDialogRequest &r) {
            dialogs << r;
            return chosenFiles.isEmpty() ? QString() : chosenFiles.takeFirst();
        };
        window->show();
        // EXPECT rather than ASSERT, since gtest's ASSERT macros only compile in functions
        // returning void.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return *window;
    }
    // Triggers a QAction found by object name, synchronously; a failed ASSERT here returns only
    // from run, and the streamed name tells which action was missing.
    void run(const char *name)
    {
        QAction *a = window->findChild<QAction *>(QLatin1String(name));
        ASSERT_TRUE(a) << name;
        a->trigger();
    }
    // Counts rows in the transactions grid's model, so it shows what the window has loaded, not
    // what the file holds; after changing the file directly the views must be reloaded first.
    int shownRows() { return window->findChild<TDataGrid *>(QStringLiteral("grTransactions"))->model()->rowCount(); }
    // The 16 bytes compared are the standard SQLite header text plus its terminating zero, so a
    // file whose contents were rewritten by a password no longer matches.
    static bool isPlain(const QString &f)
    {
        QFile in(f);
        return in.open(QIODevice::ReadOnly) && in.read(16) == QByteArray("SQLite format 3", 16);
    }

    QString dir, file;
    TScriptedUi ui;
    std::unique_ptr<TSettingsStore> settings;
    std::unique_ptr<Tdm> dm;
    std::unique_ptr<TfmMain> window;
    TQuestionScript ask;
    // Id of the Food category, set in SetUp.
    qint32 food = 0;
    // Queue of answers for file dialogs; an empty entry means the user cancelled.
    QStringList chosenFiles;
    // Every file dialog request, in order, so tests can check whether it was a save dialog and its
    // starting folder.
    QList<TFileDialogRequest> dialogs;
};

TEST_F(FileMenuTest, FirstBackupAsksForAUsableFolderThenRestoreBringsTheDataBack)
{
    open();
    const QString backups = path(QStringLiteral("backups"));
    QList<QString> offered;
    QStringList typed{QStringLiteral("relative/folder"), backups};
    // The first location typed is relative and is refused, so the settings dialog comes back;
    // offered records what it showed each time, and returning false would mean a cancel.
    ask.EditBackupSettings = [&](TBackupSettings &s) {
        offered << s.Location;
        if (typed.isEmpty())
            return false;
        s.Location = typed.takeFirst();
        s.Histories = 2;
        return true;
    };
    run("Backup1");
    EXPECT_EQ(offered.size(), 2); // the relative folder was refused
    EXPECT_EQ(ui.messages, (QStringList{QStringLiteral("The backup location must be a full folder path that can be created."),
                                        QStringLiteral("The backup for your database is complete.")}));
    // Only the accepted absolute folder is written to the INI file.
    EXPECT_EQ(settings->readString(IniConstants::BackupLocation), backups);
    const QStringList made = QDir(backups).entryList(QDir::Files);
    ASSERT_EQ(made.size(), 1);
    // The name is built from the file's base name and the fixed clock; only the prefix is checked,
    // leaving the ending free.
    EXPECT_TRUE(made.first().startsWith(QStringLiteral("ledger_backup_20240515_120000")));

    // A third row added after the backup, so a restore must bring the count back to 2.
    addTransaction("charlie");
    window->ReloadDatabaseViews();
    EXPECT_EQ(shownRows(), 3);

    ui.messages.clear();
    chosenFiles << QString(); // cancelled: nothing said
    run("Restore1");
    EXPECT_TRUE(ui.messages.isEmpty());
    ASSERT_EQ(dialogs.size(), 1);
    // The restore dialog is an open dialog that starts in the backup folder.
    EXPECT_FALSE(dialogs.first().Save);
    EXPECT_EQ(dialogs.first().Folder, backups);

    chosenFiles << QDir(backups).filePath(made.first());
    run("Restore1");
    EXPECT_EQ(shownRows(), 2);
    EXPECT_TRUE(dm->CheckConnection());
    // The message depends on whether the previous file went to the trash or was kept next to it,
    // which differs between machines; LastRestoreKeptFile tells which happened.
    const QString expected =
        dm->LastRestoreKeptFile.isEmpty()
            ? QStringLiteral("The database was restored from selected source. Previous database is moved to the Recycle Bin.")
            : QStringLiteral("The database was restored from selected source. The previous database was kept as %1.")
                  .arg(QDir::toNativeSeparators(dm->LastRestoreKeptFile));
    EXPECT_EQ(ui.messages, QStringList{expected});
}

TEST_F(FileMenuTest, FailedBackupAndRestoreAreReported)
{
    // With a location already saved, Backup1 copies at once, without the settings dialog.
    settings->writeString(IniConstants::BackupLocation, path(QStringLiteral("backups")));
    open();
    // Every copy now fails, so the backup reports failure; the restore then names a file that does
    // not exist.
    FileOps::setCopyHook([](const QString &, const QString &) { return false; });
    run("Backup1");
    chosenFiles << path(QStringLiteral("no-such-backup.tlwf"));
    run("Restore1");
    // Each says why.
    EXPECT_EQ(ui.messages, (QStringList{QStringLiteral("The backup was not completed.\nNo space left on device"),
                                        QStringLiteral("The database was not restored.\nno such file: %1")
                                            .arg(path(QStringLiteral("no-such-backup.tlwf")))}));
    // Neither failure touches the open file: its two rows and its connection remain.
    EXPECT_EQ(shownRows(), 2);
    EXPECT_TRUE(dm->CheckConnection());
}

TEST_F(FileMenuTest, RestoreWithoutATrashSaysWhereThePreviousFileWasKept)
{
    const QString backup = path(QStringLiteral("older.tlwf"));
    // The backup is a new empty budget file, so after the restore the grid shows no rows.
    ASSERT_TRUE(TDbConnection::createFile(backup, {}));
    open();
    // XDG_DATA_HOME is pointed under /proc, where no trash folder can be created, so the restore
    // keeps the previous file in the budget folder; the variable is put back right after the
    // command.
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", "/proc/no-trash-here");
    chosenFiles << backup;
    run("Restore1");
    qputenv("XDG_DATA_HOME", dataHome);
    // Kept name: base name plus "(before restore" and the fixed time, with the extension
    // unchanged.
    const QString kept = path(QStringLiteral("ledger (before restore 2024-05-15 12.00).tlwf"));
    EXPECT_EQ(ui.messages,
              QStringList{QStringLiteral("The database was restored from selected source. The previous database was kept as %1.")
                              .arg(QDir::toNativeSeparators(kept))});
    EXPECT_TRUE(QFileInfo::exists(kept));
    EXPECT_EQ(shownRows(), 0);
}

TEST_F(FileMenuTest, SaveCopyNeverTakesTheOpenFile)
{
    open();
    const QString copy = path(QStringLiteral("copy.tlwf"));
    // Three answers: the open file itself, the same file spelled with "./", and a new name; the
    // first two are refused, so the third SaveAs1 is the one that writes.
    chosenFiles << file << path(QStringLiteral("./ledger.tlwf")) << copy;
    run("SaveAs1");
    run("SaveAs1");
    ASSERT_FALSE(dialogs.isEmpty());
    // The first dialog is a save dialog proposing the open file's own name in its folder.
    EXPECT_TRUE(dialogs.first().Save);
    EXPECT_EQ(dialogs.first().FileName, QStringLiteral("ledger.tlwf"));
    EXPECT_EQ(dialogs.first().Folder, dir);
    run("SaveAs1");
    const QString refused = QStringLiteral("This is the open budget file. Please choose another name for the copy.");
    EXPECT_EQ(ui.messages, (QStringList{refused, refused, QStringLiteral("The database copy was saved.")}));
    EXPECT_EQ(shownRows(), 2);
    // A separate module with no settings opens the copy and counts rows in SQL, independent of the
    // window.
    Tdm other(nullptr, &ui);
    ASSERT_EQ(other.OpenFile(copy, {}), TOpenResult::Opened);
    EXPECT_EQ(other.Connection().scalar(QStringLiteral("SELECT count(*) FROM transactions")).toInt(), 2);
}

TEST_F(FileMenuTest, CompactKeepsEveryRow)
{
    open();
    run("Compact1");
    EXPECT_EQ(ui.messages, QStringList{QStringLiteral("The database is compacted.")});
    EXPECT_EQ(shownRows(), 2);
    // Compacting must leave the grid with painting enabled again.
    EXPECT_TRUE(window->findChild<TDataGrid *>(QStringLiteral("grTransactions"))->updatesEnabled());
}

TEST_F(FileMenuTest, PasswordSetFromTheMenuIsAskedAtTheNextOpenAndCanBeRemoved)
{
    QStringList answers{QStringLiteral("s3cret")};
    // Feeds new-password answers in order; false once empty means a cancel. answers is captured by
    // reference, so entries appended later are seen.
    auto answer = [&](QString *p) {
        if (answers.isEmpty())
            return false;
        *p = answers.takeFirst();
        return true;
    };
    open();
    ask.AskNewPassword = answer;
    run("SetPassword1");
    EXPECT_EQ(ui.messages, QStringList{QStringLiteral("New password has been set for current database.")});
    EXPECT_TRUE(dm->CheckConnection());
    EXPECT_EQ(shownRows(), 2);
    // After a password is set the file no longer begins with the plain SQLite header.
    EXPECT_FALSE(isPlain(file));
    QStringList left = QDir(dir).entryList({QStringLiteral("ledger*")}, QDir::Files);
    left.removeAll(QStringLiteral("ledger.tlwf.lock")); // held while the file is open
    // Joined into one string so a failure prints every leftover file name.
    EXPECT_EQ(left.join(u' ').toStdString(), "ledger.tlwf") << "no plain copy stays behind";

    // A protected file prompts until the right password or a cancel.
    window.reset();
    dm.reset();
    // Answers for the password prompts at the next open: a wrong one, then an empty one; the
    // connection stays closed and promptsAgain records for each prompt whether it followed a
    // failure.
    ui.passwords = QStringList{QStringLiteral("wrong"), QStringLiteral("")};
    dm = std::make_unique<Tdm>(settings.get(), &ui);
    // A new module reloads the list and default file from the INI file, which must lead back to
    // ledger.tlwf.
    dm->LoadBudgetFiles();
    dm->CurrentBudgetFile = dm->GetBudgetFileToLoad();
    ASSERT_TRUE(dm->CurrentBudgetFile);
    EXPECT_EQ(dm->CurrentBudgetFile->FileName, file);
    dm->InitData();
    EXPECT_FALSE(dm->CheckConnection());
    EXPECT_EQ(ui.promptsAgain, (QList<bool>{false, true, true}));
    // A second InitData with the right password opens the file.
    ui.passwords = QStringList{QStringLiteral("s3cret")};
    dm->InitData();
    ASSERT_TRUE(dm->CheckConnection());

    open();
    ask.AskNewPassword = answer;
    ui.messages.clear();
    // An empty new password takes protection off: the file reads as plain SQLite again.
    answers << QString();
    run("SetPassword1");
    EXPECT_EQ(ui.messages, QStringList{QStringLiteral("New password has been set for current database.")});
    EXPECT_TRUE(dm->CheckConnection());
    EXPECT_TRUE(isPlain(file));
    EXPECT_EQ(shownRows(), 2);
}

TEST_F(FileMenuTest, ManagerSwitchesTheFileAndTheProgramEndsWithoutOne)
{
    const QString second = path(QStringLiteral("second.tlwf"));
    ASSERT_TRUE(TDbConnection::createFile(second, {}));
    // Office is registered before the window opens, so the manager can return it.
    TBudgetFile *office = dm->AddBudgetFile(second, QStringLiteral("Office"));
    TfmMain &w = open();
    TBudgetFile *offeredCurrent = nullptr;
    ask.PickBudgetFile = [&](TBudgetFile *current) {
        offeredCurrent = current;
        return office;
    };
    run("mnOpenManager");
    EXPECT_EQ(offeredCurrent, dm->GetBudgetFileByAlias(QStringLiteral("Home")));
    EXPECT_EQ(dm->CurrentBudgetFile, office);
    EXPECT_TRUE(dm->CheckConnection());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Office - Tallowby"));
    // Office is a new empty file, so no rows are shown.
    EXPECT_EQ(shownRows(), 0);

    // The open file was removed in the manager and nothing picked.
    ask.PickBudgetFile = [&](TBudgetFile *) {
        dm->RemoveBudgetFile(office);
        dm->DBConnectionClose();
        return nullptr;
    };
    run("mnOpenManager");
    EXPECT_FALSE(w.isVisible());
}

TEST_F(FileMenuTest, AFileOpenedFromOutsideJoinsTheListUnderItsNameAndABadOneChangesNothing)
{
    const QString second = path(QStringLiteral("Summer House.tlwf"));
    ASSERT_TRUE(TDbConnection::createFile(second, {}));
    TfmMain &w = open();
    // A file not in the list is added with its base name as alias, which becomes the window title.
    w.OpenBudgetFileByName(second);
    EXPECT_EQ(dm->CurrentBudgetFile->FileName, second);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Summer House - Tallowby"));
    EXPECT_EQ(shownRows(), 0);
    // Opened again, it is the same entry.
    w.OpenBudgetFileByName(file);
    w.OpenBudgetFileByName(second);
    EXPECT_EQ(dm->GetBudgetFileList().size(), 2u);

    const QString notABudget = path(QStringLiteral("notes.tlwf"));
    // 4096 bytes of 'x' with no SQLite header.
    QFile junk(notABudget);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    // Home is opened first so the failed open must leave Home in place.
    w.OpenBudgetFileByName(file);
    // Unreadable bytes look like a file with a password: the user is asked, and cancels.
    const int prompts = ui.passwordPrompts;
    w.OpenBudgetFileByName(notABudget);
    // Exactly one prompt; with no password to give, the open is cancelled.
    EXPECT_EQ(ui.passwordPrompts, prompts + 1);
    // After the failure, Home is still open with its rows, and the junk file was never added to
    // the list.
    EXPECT_EQ(dm->CurrentBudgetFile->FileName, file);
    EXPECT_TRUE(dm->CheckConnection());
    EXPECT_EQ(shownRows(), 2);
    EXPECT_EQ(dm->GetBudgetFileList().size(), 2u);
    EXPECT_FALSE(dm->GetBudgetFileByFileName(notABudget));
}

TEST_F(FileMenuTest, WithoutAConnectionOnlyRestoreAndOpenCurrentAreOffered)
{
    TfmMain &w = open();
    // The connection is closed behind the window; emitting aboutToShow makes the menu refresh its
    // items as if the user opened it.
    dm->DBConnectionClose();
    QMenu *file1 = w.findChild<QMenu *>(QStringLiteral("File1"));
    Q_EMIT file1->aboutToShow();
    auto item = [&](const char *name) { return w.findChild<QAction *>(QLatin1String(name)); };
    for (const char *name : {"Backup1", "Compact1", "SaveAs1", "SetPassword1"})
        EXPECT_FALSE(item(name)->isEnabled()) << name;
    EXPECT_TRUE(item("Restore1")->isEnabled());
    // Connect1 is shown only while there is no connection.
    EXPECT_TRUE(item("Connect1")->isVisible());
    run("Connect1");
    EXPECT_TRUE(dm->CheckConnection());
    // After reconnecting, a second refresh hides Connect1 and enables the commands again.
    Q_EMIT file1->aboutToShow();
    EXPECT_FALSE(item("Connect1")->isVisible());
    EXPECT_TRUE(item("SetPassword1")->isEnabled());
}

TEST_F(FileMenuTest, SwitchingTheLanguageRetranslatesTheMenuAndThePagesAndIsKept)
{
    const QString folder = freshTestDir(QStringLiteral("lng"));
    // Writes a language file for de-de with three numbered entries under [TfmMain], which give the
    // German texts checked below.
    writeLng(folder, QStringLiteral("de-de"),
             "[TfmMain]\n29031 = Datei\n29075 = Buchungen\n29138 = Sprache\n");
    TParlexTranslator &translator = TParlexTranslator::Instance();
    translator.InsertPath(folder);
    TfmMain &w = open();
    auto *mnLanguage = w.findChild<QMenu *>(QStringLiteral("mnLanguage"));
    Q_EMIT mnLanguage->aboutToShow();
    QAction *german = nullptr;
    // Language items carry their code in the tooltip, so that is how the German one is found.
    for (QAction *a : mnLanguage->actions())
        if (a->toolTip() == QStringLiteral("de-de"))
            german = a;
    ASSERT_TRUE(german) << "the language file is offered";
    // Not ticked yet, since German is not the active language.
    EXPECT_FALSE(german->isChecked());
    german->trigger();
    EXPECT_EQ(w.findChild<QMenu *>(QStringLiteral("File1"))->title(), QStringLiteral("Datei"));
    EXPECT_EQ(w.findChild<QTabWidget *>(QStringLiteral("pcMain"))->tabText(0), QStringLiteral("Buchungen"));
    // The choice is saved to the INI file.
    EXPECT_EQ(settings->readString(IniConstants::Language), QStringLiteral("de-de"));
    // After a refresh exactly one item is ticked, and it is German.
    Q_EMIT mnLanguage->aboutToShow();
    int ticked = 0;
    for (QAction *a : mnLanguage->actions())
        if (a->isChecked()) {
            ++ticked;
            EXPECT_EQ(a->toolTip(), QStringLiteral("de-de"));
        }
    EXPECT_EQ(ticked, 1);
    // The window is destroyed before the translator singleton is reset, so later tests start from
    // a fresh translator.
    window.reset();
    TParlexTranslator::ResetInstance();
}

} // namespace

// A budget file marked read-only is shown, says so in the caption and once when
// it opens, and the File menu refuses to replace it, saying why.
TEST_F(FileMenuTest, ReadOnlyFileIsViewedAndNeverReplaced)
{
    // The connection is closed so the next open meets the file with its new permissions.
    dm->DBConnectionClose();
    // Saved so the permissions can be put back later in the test.
    const QFile::Permissions perms = QFile::permissions(file);
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup));
    // Snapshot of the file's bytes, compared later to show the refused commands wrote nothing.
    const QByteArray before = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    open();
    window->ReloadDatabaseViews();
    EXPECT_TRUE(dm->IsReadOnly());
    EXPECT_TRUE(window->windowTitle().startsWith(QLatin1String("Home [read-only]"))) << window->windowTitle().toStdString();
    EXPECT_TRUE(ui.messages.contains(file + QStringLiteral(" is read-only; opened read-only"))) << ui.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(shownRows(), 2);

    // Every command that would change the file is greyed, wherever it is offered;
    // viewing, reports, charts, export and print stay.
    const char *greyed[] = {"New1", "Edit1", "Delete1", "Recur1", "mnChangeCategoryTo", "New3", "Edit4", "Delete4",
                            "Process1", "ProcessasToday1", "New2", "Edit3", "Delete3", "Edit2", "Delete2",
                            "mnChangeCategoryToTransCat", "Undo1", "Redo1", "ImportfromaBankStatement1",
                            "DeleteAllTransactions1", "Compact1", "Restore1", "SetPassword1", "mnCategoriesSetup", "mnRuleEditor",
                            "mnDelete", "mnAddNewCategory", "mnEditCategory", "mnDeleteCategory"};
    const char *offered[] = {"Transactions1", "Schedule1", "Categories1", "Overview1", "mnPrint", "Backup1", "SaveAs1",
                             "mnSearch", "mnPreviousMonth", "mnNextMonth", "GridColor1", "ChangeBackground1",
                             "About1", "Exit1"};
    // Looks up an action by name, falling back to a submenu's menuAction so whole submenus can be
    // checked too; a missing name fails the test and counts as disabled.
    auto actionEnabled = [this](const char *name) {
        QAction *a = window->findChild<QAction *>(QLatin1String(name));
        if (!a)
            if (auto *m = window->findChild<QMenu *>(QLatin1String(name)))
                a = m->menuAction();
        EXPECT_NE(a, nullptr) << name;
        return a && a->isEnabled();
    };
    // Every menu is refreshed first, since enabled states are updated when a menu is about to
    // show.
    for (QMenu *m : window->findChildren<QMenu *>())
        Q_EMIT m->aboutToShow();
    for (const char *name : greyed)
        EXPECT_FALSE(actionEnabled(name)) << name;
    for (const char *name : offered)
        EXPECT_TRUE(actionEnabled(name)) << name;
    const char *greyedWidgets[] = {"sbAddNewTransaction", "btTransactionEdit", "btTransactionDelete", "sbMakeRecurring",
                                   "sbImportTransactions", "sbAddNewSchedule", "sbEditSchedule", "sbDeleteSchedule",
                                   "sbScheduleProcess", "sbScheduleProcessToday", "sbNewCategory", "btCategoryEdit",
                                   "btCategoryDelete", "sbTransCatEdit", "sbTransCatSetCategory", "sbTransCatDelete",
                                   "btAddTransaction", "btAddSchedule"};
    for (const char *name : greyedWidgets)
        EXPECT_FALSE(window->findChild<QWidget *>(QLatin1String(name))->isEnabled()) << name;
    for (const char *name : {"sbPrintTransactions", "sbPrintCategories", "sbShowTransactionsThisMonth", "grTransactions"})
        EXPECT_TRUE(window->findChild<QWidget *>(QLatin1String(name))->isEnabled()) << name;

    // The commands themselves still refuse, saying why.
    ui.messages.clear();
    // Calling the commands directly gets past the greyed items: compact is refused with the
    // read-only message, and restoring the file onto itself is refused before anything is copied.
    window->FileCommands().CompactClick();
    chosenFiles << file; // restore the file onto itself: refused before anything
    window->FileCommands().RestoreClick();
    EXPECT_EQ(ui.messages, (QStringList{file + QStringLiteral(" is read-only; it was not compacted"),
                                        QStringLiteral("The database was not restored.\n%1 is the budget file itself").arg(file)}));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_EQ(shownRows(), 2);
    // Permissions are restored before the reload, which re-checks whether the file is read-only.
    QFile::setPermissions(file, perms);

    // Writable again: the same commands come back.
    window->ReloadDatabaseViews();
    ASSERT_FALSE(dm->IsReadOnly());
    for (const char *name : {"New1", "Edit1", "Delete1", "Compact1", "Restore1", "ImportfromaBankStatement1", "mnDelete"})
        EXPECT_TRUE(actionEnabled(name)) << name;
    EXPECT_TRUE(window->findChild<QWidget *>(QStringLiteral("btAddTransaction"))->isEnabled());
}

// A sync tool renames another computer's copy over the open file: the window says
// so in a strip without waiting for an answer, stands read-only, refuses a change
// with the same words, and Reopen shows the copy's rows.
TEST_F(FileMenuTest, AFileReplacedOnDiskIsToldRefusedAndReopened)
{
    // The other computer's copy sits in the same folder, so the rename below replaces the open
    // file in one step.
    const QString theirs = path(QStringLiteral(".ledger.tlwf.sync"));
    ASSERT_TRUE(QFile::copy(file, theirs));
    {
        TScriptedUi otherUi;
        Tdm other(nullptr, &otherUi);
        other.CurrentBudgetFile = other.AddBudgetFile(theirs, QStringLiteral("Theirs"));
        other.InitData();
        TTransaction t;
        t.FDate = QDate(2024, 5, 4);
        t.FTransactionType = 1;
        t.FAmountOut = *Money::parse(QStringLiteral("3.00"));
        t.FCategory = food;
        t.FNotes = QStringLiteral("theirs");
        ASSERT_GT(other.AddTransactionToDB(t), 0);
    }
    open();
    auto *notice = window->findChild<QWidget *>(QStringLiteral("paReplacedNotice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isVisible());

    // POSIX rename replaces the path the window has open with the copy.
    ASSERT_EQ(::rename(QFile::encodeName(theirs).constData(), QFile::encodeName(file).constData()), 0);
    // The change is noticed while events run, so the test waits up to 5000 ms for the notice
    // strip.
    EXPECT_TRUE(QTest::qWaitFor([&] { return notice->isVisible(); }, 5000));
    // The expected text is the module's own message template filled with the file path.
    const QString why = dm->msgReplacedOnDisk.format({file});
    EXPECT_EQ(window->findChild<QLabel *>(QStringLiteral("laReplacedNotice"))->text(), why);
    EXPECT_TRUE(window->windowTitle().contains(QLatin1String("[read-only]")));
    EXPECT_FALSE(window->findChild<QWidget *>(QStringLiteral("btAddTransaction"))->isEnabled());
    EXPECT_TRUE(ui.messages.isEmpty()); // nothing waits for an answer

    // A change that gets through anyway is refused with the same words.
    TTransaction t;
    t.FDate = QDate(2024, 5, 5);
    t.FTransactionType = 1;
    t.FAmountOut = *Money::parse(QStringLiteral("1.00"));
    t.FCategory = food;
    // An edit made through Edits() directly is refused, and the same words appear as a message.
    EXPECT_FALSE(window->changeMade(window->Edits().AddTransaction(t)));
    EXPECT_EQ(ui.messages, QStringList{why});

    // Reopen loads the copy: the two original rows plus the one the other module added make 3.
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("btReopenReplaced")), Qt::LeftButton);
    EXPECT_FALSE(notice->isVisible());
    EXPECT_FALSE(dm->IsReadOnly());
    EXPECT_EQ(shownRows(), 3);
    EXPECT_FALSE(window->windowTitle().contains(QLatin1String("[read-only]")));
    EXPECT_TRUE(window->findChild<QWidget *>(QStringLiteral("btAddTransaction"))->isEnabled());
}

// New, Open (Ctrl+O), Open Recent and the manager: budget files are made, opened
// and switched from the File menu.
TEST_F(FileMenuTest, NewOpenAndRecentBudgetFilesFromTheFileMenu)
{
    TfmMain &w = open();
    auto item = [&](const char *name) { return w.findChild<QAction *>(QLatin1String(name)); };
    // New, Open and the manager must be present, visible and enabled.
    for (const char *name : {"mnNewBudgetFile", "mnOpenBudgetFile", "mnOpenManager"}) {
        ASSERT_NE(item(name), nullptr) << name;
        EXPECT_TRUE(item(name)->isVisible()) << name;
        EXPECT_TRUE(item(name)->isEnabled()) << name;
    }
    // Open uses the platform's standard Open shortcut.
    EXPECT_EQ(item("mnOpenBudgetFile")->shortcut(), QKeySequence(QKeySequence::Open));
    auto *recent = w.findChild<QMenu *>(QStringLiteral("mnOpenRecent"));
    ASSERT_NE(recent, nullptr);
    EXPECT_TRUE(recent->menuAction()->isVisible());

    // New: the welcome dialog adds a file; it opens, empty, and offers the first categories.
    const QString holiday = path(QStringLiteral("holiday.tlwf"));
    int welcomeType = 0;
    ui.welcome = [&](TWelcomeRequest &r) {
        welcomeType = r.DialogType;
        EXPECT_TRUE(r.FileNameTaken(file));
        EXPECT_TRUE(r.AliasTaken(QStringLiteral("Home")));
        r.FileName = holiday;
        r.Alias = QStringLiteral("Holiday & Travel");
        return int(TWelcomeRequest::acCreate);
    };
    bool offered = false;
    // Records that the first categories were offered, then returns false.
    ui.initialCategories = [&](const auto &, const auto &, const QString &) { return offered = true, false; };
    run("mnNewBudgetFile");
    EXPECT_EQ(welcomeType, int(TWelcomeRequest::dtAdd));
    EXPECT_EQ(dm->GetDBFileName(), holiday);
    EXPECT_TRUE(dm->CheckConnection());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Holiday & Travel - Tallowby"));
    EXPECT_EQ(shownRows(), 0);
    EXPECT_TRUE(offered);
    // Left without a choice: nothing changes.
    ui.welcome = [](TWelcomeRequest &) { return int(TWelcomeRequest::acNone); };
    run("mnNewBudgetFile");
    EXPECT_EQ(dm->GetDBFileName(), holiday);
    EXPECT_EQ(dm->GetBudgetFileList().size(), 2u);

    // Open: the dialog starts in the open file's folder; a cancel changes nothing.
    const QString summer = path(QStringLiteral("Summer.tlwf"));
    ASSERT_TRUE(TDbConnection::createFile(summer, {}));
    // The first Open is cancelled and the second picks Summer; the dialog starts in the folder of
    // the file then open.
    chosenFiles << QString() << summer;
    run("mnOpenBudgetFile");
    EXPECT_EQ(dm->GetDBFileName(), holiday);
    run("mnOpenBudgetFile");
    ASSERT_EQ(dialogs.size(), 2);
    EXPECT_FALSE(dialogs.last().Save);
    EXPECT_EQ(dialogs.last().Folder, dir);
    EXPECT_EQ(dm->GetDBFileName(), summer);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Summer - Tallowby"));

    // Open Recent: the manager's list, the open file ticked, a missing one not offered.
    dm->AddBudgetFile(path(QStringLiteral("gone.tlwf")), QStringLiteral("Gone"));
    // Both menus are refreshed in the order a user opening them would cause.
    Q_EMIT w.findChild<QMenu *>(QStringLiteral("File1"))->aboutToShow();
    Q_EMIT recent->aboutToShow();
    QStringList captions, ticked, offeredFiles;
    for (QAction *a : recent->actions()) {
        captions << a->text();
        if (a->isChecked())
            ticked << a->text();
        if (a->isEnabled())
            offeredFiles << a->toolTip();
    }
    // Entries are numbered with '&' accelerators; the '&' in an alias is doubled so Qt shows it as
    // text, not as a mnemonic.
    EXPECT_EQ(captions, (QStringList{QStringLiteral("&1 Home"), QStringLiteral("&2 Holiday && Travel"),
                                     QStringLiteral("&3 Summer"), QStringLiteral("&4 Gone")}));
    EXPECT_EQ(ticked, QStringList{QStringLiteral("&3 Summer")});
    // Tooltips of enabled entries hold the file paths; Gone is left out.
    EXPECT_EQ(offeredFiles, (QStringList{file, holiday, summer}));
    // mnRecent1 is the first entry, Home, so its two rows come back.
    run("mnRecent1");
    EXPECT_EQ(dm->GetDBFileName(), file);
    EXPECT_EQ(shownRows(), 2);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Home - Tallowby"));
}
