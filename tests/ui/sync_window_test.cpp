// The window's sync (docs/sync.md, "The window"): File > Sync with a Folder
// sets a folder up off the window's thread, a second computer's records show
// in the window's views after a run, the window's changes go out after a pause,
// runs and the window's own writes never collide, a problem shows in the status
// line without a box, and a conflicted copy beside the file is offered once.
#include "support/main_window_fixture.h"

#include "store/file_ops.h"
#include "sync/sync_ids.h"
#include "sync/sync_run.h"
#include "ui/fm_sync_folder.h"
#include "ui/main/sync_commands.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QElapsedTimer>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>

namespace {

const QString kPassphrase = QStringLiteral("correct horse battery staple");

// Another computer: its own budget file, joined to the folder by the engine itself.
struct TOther
{
    QString file;
    TScriptedUi ui;
    Tdm dm{nullptr, &ui};
    TSyncReport sync(const QString &folder)
    {
        TSyncOptions o;
        o.Folder = folder;
        o.Secret = kPassphrase;
        return SyncRun(dm.Connection(), o);
    }
    qint64 count(const QString &sql)
    {
        return dm.Connection().scalar(sql).toLongLong();
    }
};

struct SyncWindowTest : MainWindowFixture
{
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        folder = QDir(dir).filePath(QStringLiteral("synced"));
        QDir().mkpath(folder);
    }
    TSyncCommands &sync() { return window->Sync(); }
    QAction *action(const char *name) { return window->findChild<QAction *>(QLatin1String(name)); }
    // Waits for the run in progress (or the next one) to end.
    bool waitRun(int ms = 20000)
    {
        QSignalSpy ended(&sync(), &TSyncCommands::runEnded);
        return ended.wait(ms);
    }
    void setUpFolder()
    {
        ask.EditSyncFolder = [this](TSyncFolderRequest &r) {
            EXPECT_FALSE(r.Syncing);
            EXPECT_FALSE(r.HasPassword);
            r.Action = TSyncFolderRequest::saSync;
            r.Folder = folder;
            r.Secret = kPassphrase;
            return true;
        };
        action("mnSyncFolder")->trigger();
        ASSERT_TRUE(sync().Running() || sync().LastReport().SetUp);
        ASSERT_TRUE(waitRun());
        ASSERT_TRUE(sync().LastReport().Ok) << sync().LastReport().Problems.join(QLatin1Char('\n')).toStdString();
    }
    std::unique_ptr<TOther> join()
    {
        auto other = std::make_unique<TOther>();
        other->file = QDir(dir).filePath(QStringLiteral("other.tlwf"));
        EXPECT_TRUE(TDbConnection::createFile(other->file, {}));
        other->dm.CurrentBudgetFile = other->dm.AddBudgetFile(other->file, QStringLiteral("Other"));
        other->dm.InitData();
        const TSyncReport r = other->sync(folder);
        EXPECT_TRUE(r.Joined) << r.Problems.join(QLatin1Char('\n')).toStdString();
        return other;
    }
    QString status() { return child<QLabel>("laSyncStatus")->text(); }

    QString folder;
};

} // namespace

TEST_F(SyncWindowTest, SettingUpRunsOffTheWindowThreadAndTheStatusLineSaysHowItWent)
{
    ASSERT_NE(action("mnSyncFolder"), nullptr);
    setUpFolder();
    EXPECT_TRUE(sync().LastReport().SetUp);
    EXPECT_EQ(SyncFolderOf(dm->Connection()), QDir(folder).absolutePath());
    EXPECT_FALSE(QDir(folder).entryList({QStringLiteral("*.tlwsync")}, QDir::Files).isEmpty());
    EXPECT_TRUE(status().startsWith(QStringLiteral("Synced at"))) << status().toStdString();
    EXPECT_TRUE(status().contains(QStringLiteral("other computers: 0"))) << status().toStdString();
    EXPECT_TRUE(child<QLabel>("laSyncStatus")->isVisible());
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(QLatin1Char('\n')).toStdString();
    // A change of language makes the line again from its texts (this fixture's data
    // module is not hooked to the translator: its texts stay English here).
    child<QLabel>("laSyncStatus")->clear();
    window->SwitchLanguage(QStringLiteral("de-de"));
    EXPECT_TRUE(status().startsWith(QStringLiteral("Synced at"))) << status().toStdString();
    window->SwitchLanguage(QStringLiteral("en"));
}

TEST_F(SyncWindowTest, AnotherComputersRecordsShowInTheViewsAndTheWindowsChangesGoOut)
{
    setUpFolder();
    auto other = join();
    EXPECT_EQ(other->count(QStringLiteral("SELECT count(*) FROM transactions")), 7);
    // The other computer adds a May row; the window's next run shows it in the grid.
    TLedgerEdits edits(other->dm);
    TTransaction t;
    t.FDate = QDate(2024, 5, 20);
    t.FTransactionType = 1;
    t.FAmountOut = money("4.20");
    t.FCategory = other->dm.Connection().scalar(QStringLiteral("SELECT catid FROM categories WHERE name='Food'")).toInt();
    t.FNotes = QStringLiteral("from the laptop");
    ASSERT_TRUE(edits.AddTransaction(t).Ok);
    ASSERT_TRUE(other->sync(folder).Ok);
    sync().Changed(); // as the folder watcher does
    EXPECT_TRUE(sync().FQuiet->isActive());
    ASSERT_TRUE(waitRun(sync().QuietMs + 20000));
    EXPECT_EQ(sync().LastReport().Applied, 1);
    EXPECT_GE(rowOf(QStringLiteral("from the laptop")), 0) << column(QStringLiteral("notes")).join(',').toStdString();
    EXPECT_TRUE(status().contains(QStringLiteral("other computers: 1"))) << status().toStdString();
    // A change in the window goes out after the pause, without anyone asking.
    enter(QStringLiteral("Food"), QStringLiteral("typed here"), "3.00");
    EXPECT_TRUE(sync().FQuiet->isActive());
    ASSERT_TRUE(waitRun(sync().QuietMs + 20000));
    EXPECT_EQ(sync().LastReport().Sent, 1);
    ASSERT_TRUE(other->sync(folder).Ok);
    EXPECT_EQ(other->count(QStringLiteral("SELECT count(*) FROM transactions WHERE notes='typed here'")), 1);
}

TEST_F(SyncWindowTest, TheWindowsWritesDuringARunWaitForItAndNothingIsLost)
{
    setUpFolder();
    auto other = join();
    // A large batch from the other computer, so the run's transaction takes a while.
    TLedgerEdits edits(other->dm);
    const qint32 cat = other->dm.Connection().scalar(QStringLiteral("SELECT catid FROM categories WHERE name='Food'")).toInt();
    for (int i = 0; i < 300; ++i) {
        TTransaction t;
        t.FDate = QDate(2024, 5, 1 + i % 28);
        t.FTransactionType = 1;
        t.FAmountOut = money("1.00");
        t.FCategory = cat;
        t.FNotes = QStringLiteral("batch %1").arg(i);
        ASSERT_TRUE(edits.AddTransaction(t).Ok);
    }
    ASSERT_TRUE(other->sync(folder).Ok);
    sync().FQuiet->setInterval(0);
    sync().Changed();
    // While the worker runs, the window keeps writing: each write waits for the
    // run's transaction, none fails.
    QElapsedTimer clock;
    clock.start();
    int typed = 0;
    while (clock.elapsed() < 3000 && (typed < 3 || sync().Running())) {
        enter(QStringLiteral("Food"), QStringLiteral("while syncing %1").arg(typed), "2.00");
        ++typed;
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(QLatin1Char('\n')).toStdString();
    // Settle: the window's rows go out, the other computer's came in.
    for (int i = 0; i < 3 && (sync().Running() || sync().FQuiet->isActive()); ++i)
        waitRun();
    sync().Changed();
    ASSERT_TRUE(waitRun());
    ASSERT_TRUE(other->sync(folder).Ok);
    EXPECT_EQ(stored(), 7 + 300 + typed);
    EXPECT_EQ(other->count(QStringLiteral("SELECT count(*) FROM transactions")), 7 + 300 + typed);
    EXPECT_EQ(other->count(QStringLiteral("SELECT count(*) FROM transactions WHERE notes LIKE 'while syncing %'")), typed);
}

TEST_F(SyncWindowTest, AProblemShowsInTheStatusLineAndNeverAsABox)
{
    setUpFolder();
    ASSERT_TRUE(QDir(folder).removeRecursively());
    sync().Changed();
    ASSERT_TRUE(waitRun(sync().QuietMs + 20000));
    EXPECT_FALSE(sync().LastReport().Ok);
    EXPECT_TRUE(status().startsWith(QStringLiteral("Sync: "))) << status().toStdString();
    EXPECT_TRUE(status().contains(QStringLiteral("does not exist"))) << status().toStdString();
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(QLatin1Char('\n')).toStdString();
    // A window change after that fails the same way, quietly again.
    enter(QStringLiteral("Food"), QStringLiteral("still offline"), "1.00");
    ASSERT_TRUE(waitRun(sync().QuietMs + 20000));
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(SyncWindowTest, APlainLedgerWaitsForThePassphraseInTheNextSession)
{
    setUpFolder();
    // The window closes and opens again: the passphrase is not kept.
    window.reset();
    dm->InitData();
    window = std::make_unique<TfmMain>(*dm);
    ask.installIn(*window);
    EXPECT_TRUE(sync().Syncing());
    EXPECT_FALSE(sync().Running());
    EXPECT_EQ(status(), QStringLiteral("Sync waits for the passphrase: File > Sync with a Folder."));
    ask.EditSyncFolder = [this](TSyncFolderRequest &r) {
        EXPECT_TRUE(r.Syncing);
        EXPECT_EQ(r.Folder, QDir(folder).absolutePath());
        r.Action = TSyncFolderRequest::saSync;
        r.Secret = QStringLiteral("not the passphrase");
        return true;
    };
    action("mnSyncFolder")->trigger();
    ASSERT_TRUE(waitRun());
    EXPECT_TRUE(status().contains(QStringLiteral("does not open the ledger"))) << status().toStdString();
}

TEST_F(SyncWindowTest, TheDialogAsksWhatTheChoiceNeeds)
{
    TfmSyncFolder dialog;
    QStringList told;
    dialog.Inform = [&](const QString &t) { told << t; };
    TSyncFolderRequest r;
    dialog.Load(r);
    dialog.edFolder->setText(folder);
    dialog.edSecret->setText(QStringLiteral("one"));
    dialog.edRepeat->setText(QStringLiteral("two"));
    EXPECT_FALSE(dialog.Store(r, TSyncFolderRequest::saSync));
    EXPECT_EQ(told.value(0), QStringLiteral("The passphrases do not match."));
    dialog.edRepeat->setText(QStringLiteral("one"));
    ASSERT_TRUE(dialog.Store(r, TSyncFolderRequest::saSync));
    EXPECT_EQ(r.Secret, QStringLiteral("one"));
    EXPECT_EQ(r.Folder, folder);
    // Joining: a new file and the ledger's secret, no repetition.
    dialog.rbJoin->setChecked(true);
    EXPECT_TRUE(dialog.edNewFile->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.edRepeat->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.Store(r, TSyncFolderRequest::saJoin));
    dialog.edNewFile->setText(QDir(dir).filePath(QStringLiteral("joined.tlwf")));
    dialog.ckProtect->setChecked(true);
    ASSERT_TRUE(dialog.Store(r, TSyncFolderRequest::saJoin));
    EXPECT_TRUE(r.Protect);
    // A file that syncs lists the other computers; Forget names the one chosen.
    TSyncFolderRequest syncing;
    syncing.Syncing = true;
    syncing.HasPassword = true;
    syncing.Folder = folder;
    syncing.Computers = {QStringLiteral("00000000000000aa")};
    dialog.Load(syncing);
    EXPECT_TRUE(dialog.lvComputers->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.btForget->isEnabled());
    dialog.lvComputers->setCurrentRow(0);
    EXPECT_TRUE(dialog.btForget->isEnabled());
    ASSERT_TRUE(dialog.Store(syncing, TSyncFolderRequest::saForget));
    EXPECT_EQ(syncing.Forget, QStringLiteral("00000000000000aa"));
}

TEST_F(SyncWindowTest, JoiningMakesANewBudgetFileAndOpensIt)
{
    setUpFolder();
    const QString joined = QDir(dir).filePath(QStringLiteral("joined.tlwf"));
    ask.EditSyncFolder = [&](TSyncFolderRequest &r) {
        r.Action = TSyncFolderRequest::saJoin;
        r.Folder = folder;
        r.Secret = kPassphrase;
        r.NewFile = joined;
        return true;
    };
    action("mnSyncFolder")->trigger();
    ASSERT_TRUE(waitRun());
    EXPECT_EQ(QFileInfo(dm->Connection().fileName()).fileName(), QStringLiteral("joined.tlwf"));
    EXPECT_EQ(stored(), 7);
    // The passphrase given at the join serves the new file's session.
    EXPECT_TRUE(sync().Syncing());
    ASSERT_TRUE(sync().Running() || waitRun());
    if (sync().Running())
        ASSERT_TRUE(waitRun());
    EXPECT_TRUE(sync().LastReport().Ok) << sync().LastReport().Problems.join(QLatin1Char('\n')).toStdString();
}

TEST_F(SyncWindowTest, AConflictedCopyIsOfferedOnceAndMergedWithTheRowsChangedOnBothListed)
{
    // A copy a sync tool left: one row more, and one row changed on both sides.
    const QString copy = QDir(dir).filePath(QStringLiteral("ledger.sync-conflict-20240515-120000-ABCDEFG.tlwf"));
    ASSERT_TRUE(QFile::copy(file, copy));
    {
        TScriptedUi otherUi;
        Tdm other(nullptr, &otherUi);
        other.CurrentBudgetFile = other.AddBudgetFile(copy, QStringLiteral("Copy"));
        other.InitData();
        TLedgerEdits edits(other);
        TTransaction t;
        t.FDate = QDate(2024, 5, 9);
        t.FTransactionType = 1;
        t.FAmountOut = money("5.00");
        t.FCategory = food;
        t.FNotes = QStringLiteral("only in the copy");
        ASSERT_TRUE(edits.AddTransaction(t).Ok);
        other.Connection().execute(QStringLiteral("UPDATE transactions SET notes='alpha on the copy' WHERE notes='alpha'"));
    }
    dm->Connection().execute(QStringLiteral("UPDATE transactions SET notes='alpha here' WHERE notes='alpha'"));
    window->ReloadDatabaseViews();
    QLabel *notice = child<QLabel>("laCopyNotice");
    EXPECT_TRUE(notice->isVisibleTo(window.get()));
    // The notice is all: no box at the open, and a reload brings nothing more.
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(QLatin1Char('\n')).toStdString();
    window->ReloadDatabaseViews();
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_TRUE(notice->isVisibleTo(window.get())); // still the one notice, not a second one
    notice->clear(); // made again at a change of language
    window->SwitchLanguage(QStringLiteral("de-de"));
    EXPECT_TRUE(notice->text().contains(QStringLiteral("conflicted copy"))) << notice->text().toStdString();
    window->SwitchLanguage(QStringLiteral("en"));
    QMenu *file = child<QMenu>("File1");
    Q_EMIT file->aboutToShow();
    ASSERT_TRUE(action("mnMergeCopy")->isEnabled());
    action("mnMergeCopy")->trigger();
    ASSERT_EQ(ui.messages.size(), 1);
    const QString said = ui.messages.first();
    EXPECT_TRUE(said.contains(QStringLiteral("Added 1 rows of the copy"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("changed on both sides"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("alpha here"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("alpha on the copy"))) << said.toStdString();
    EXPECT_GE(rowOf(QStringLiteral("only in the copy")), 0);
    EXPECT_FALSE(notice->isVisibleTo(window.get()));
    EXPECT_TRUE(window->actUndo->isEnabled());
}
