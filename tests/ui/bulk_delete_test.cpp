/*
 * Tests the main window's bulk-delete command on a budget file that holds four transactions, dated
 * 1 March, 31 March, 1 April and 10 May 2024. The dialog is replaced by a script: it records the
 * earliest date it is offered and returns `range`, and the fixture's `ui` answers the questions in
 * the order they are asked. The tests cover the confirmation and backup questions, cancelling, an
 * empty range, a failed backup, and the dialog's proposed range under a fixed clock.
 */
#include "support/ui_budget_fixture.h"
#include "ui/fm_bulk_delete.h"
#include "support/scripted_questions.h"
#include "ui/main/fm_main.h"
#include "ui/widgets/data_grid.h"

#include <QDateEdit>
#include <QFile>
#include <QTest>

namespace {

struct BulkDeleteTest : TUiBudgetFixture
{
    void SetUp() override
    {
        TUiBudgetFixture::SetUp();
        addTransaction(QDate(2024, 3, 1), 1, "5.00", food);
        addTransaction(QDate(2024, 3, 31), 1, "6.00", food);
        addTransaction(QDate(2024, 4, 1), 1, "7.00", rent);
        addTransaction(QDate(2024, 5, 10), 2, "8.00", salary);
        window = std::make_unique<TfmMain>(*dm);
        ask.installIn(*window);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // The hook reads `range` when it is called, not when it is installed, so a test can change
        // `range` after SetUp and before triggering the command.
        ask.GetBulkDeleteRange = [this](const QDate &earliest) {
            proposedFrom = earliest;
            return range;
        };
    }
    void TearDown() override
    {
        // The window was built over `*dm`, so it is destroyed before the fixture's own teardown.
        window.reset();
        TUiBudgetFixture::TearDown();
    }
    // Spans every fixture date, so this counts the whole file, whereas shownRows counts only the
    // month the grid shows.
    int allTransactions() { return dm->GetTransactionCount(QDate(2000, 1, 1), QDate(2100, 1, 1)); }
    int shownRows() { return window->findChild<TDataGrid *>(QStringLiteral("grTransactions"))->model()->rowCount(); }
    void backupTo(const QString &folder)
    {
        dm->ReadBackupSettings(true);
        dm->BackupSettings.Location = folder;
        dm->WriteBackupSettings();
    }
    void deleteTransactions() { window->findChild<QAction *>(QStringLiteral("DeleteAllTransactions1"))->trigger(); }

    std::unique_ptr<TfmMain> window;
    TQuestionScript ask;
    // By default the range runs from 31 March to 10 May, both days included, and `ok` is true,
    // which stands for an accepted dialog. It covers three of the four transactions and leaves the
    // one on 1 March.
    TBulkDeleteRange range{true, QDate(2024, 3, 31), QDate(2024, 5, 10)};
    QDate proposedFrom;
};

TEST_F(BulkDeleteTest, DeletesBothEndDaysAndWhatLiesBetween)
{
    ASSERT_EQ(shownRows(), 1);
    // The answers are consumed in order: yes to the deletion, then no to the backup question.
    ui.answers = {TDataModuleUi::mrYes, TDataModuleUi::mrNo};
    deleteTransactions();
    EXPECT_EQ(proposedFrom, QDate(2024, 3, 1)) << "the dialog starts at the earliest transaction";
    ASSERT_EQ(ui.messages.size(), 2);
    // The count is 3 because 31 March, 1 April and 10 May all match: both end days are included.
    EXPECT_TRUE(ui.messages[0].startsWith(QStringLiteral("Delete 3 transactions between "))) << ui.messages[0].toStdString();
    EXPECT_EQ(ui.messages[1], QStringLiteral("Do the backup before deleting transactions?"));
    EXPECT_EQ(allTransactions(), 1);
    EXPECT_EQ(shownRows(), 0) << "the month shown follows";
}

TEST_F(BulkDeleteTest, NothingInTheRangeIsReportedAndNothingAsked)
{
    // The range from 2 April to 9 May falls between two fixture dates, so nothing matches. Only
    // the report is shown, and no confirmation is asked.
    range = {true, QDate(2024, 4, 2), QDate(2024, 5, 9)};
    ui.answer = TDataModuleUi::mrYes;
    deleteTransactions();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].startsWith(QStringLiteral("No transactions found between ")));
    EXPECT_EQ(allTransactions(), 4);
}

TEST_F(BulkDeleteTest, DecliningOrCancellingDeletesNothing)
{
    // With `ok` false the dialog counts as cancelled, so not even the confirmation is asked.
    range.ok = false;
    deleteTransactions();
    EXPECT_TRUE(ui.messages.isEmpty());
    range.ok = true;
    // Saying no to the confirmation stops the command before the backup question.
    ui.answers = {TDataModuleUi::mrNo};
    deleteTransactions();
    EXPECT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(allTransactions(), 4);
}

TEST_F(BulkDeleteTest, BackupFirstThenDeleteOnTheReopenedFile)
{
    const QString folder = QDir(dir).filePath(QStringLiteral("backups"));
    backupTo(folder);
    // Yes to the deletion, then yes to the backup, which is written before anything is deleted.
    ui.answers = {TDataModuleUi::mrYes, TDataModuleUi::mrYes};
    deleteTransactions();
    ASSERT_FALSE(dm->LastBackupFile.isEmpty());
    EXPECT_TRUE(dm->LastBackupFile.startsWith(folder));
    EXPECT_TRUE(QFile::exists(dm->LastBackupFile));
    EXPECT_TRUE(dm->CheckConnection());
    EXPECT_EQ(allTransactions(), 1);
    // The views are read afresh: May is empty now, so the window moves to the newest month left.
    ASSERT_EQ(shownRows(), 1);
    EXPECT_EQ(dm->tmTransactions().value(0, QStringLiteral("tdate")).toDate(), QDate(2024, 3, 1));
    EXPECT_EQ(ui.messages.size(), 2);

    // The backup still holds all four.
    TDbConnection copy;
    ASSERT_EQ(copy.open(dm->LastBackupFile, {}), TOpenResult::Opened);
    EXPECT_EQ(copy.scalar(QStringLiteral("SELECT count(*) FROM transactions")).toInt(), 4);
}

TEST_F(BulkDeleteTest, AFailedBackupStopsWithAMessage)
{
    // A folder below a plain file cannot be made.
    const QString blocker = QDir(dir).filePath(QStringLiteral("blocker"));
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The backup folder would lie beneath a plain file, so it cannot be created and the backup
    // fails.
    backupTo(blocker + QStringLiteral("/backups"));
    ui.answers = {TDataModuleUi::mrYes, TDataModuleUi::mrYes};
    deleteTransactions();
    // The three messages are the confirmation, the backup question and the failure report.
    ASSERT_EQ(ui.messages.size(), 3);
    EXPECT_EQ(ui.messages[2], QStringLiteral("The backup could not be written. No transactions were deleted."));
    EXPECT_TRUE(dm->CheckConnection()) << "the file is open again";
    EXPECT_EQ(allTransactions(), 4);
    EXPECT_EQ(shownRows(), 1);
}

TEST(BulkDeleteDialog, ProposesTheEarliestDayToTheEndOfItsYear)
{
    // Fixing the clock makes "today" known for the empty case; it is cleared at the end so that
    // later tests see the real clock.
    TClock::setFixed(QDateTime(QDate(2024, 5, 15), QTime(12, 0)));
    struct TCase { QDate earliest, from, to; };
    const TCase cases[] = {
        {QDate(2021, 7, 9), QDate(2021, 7, 9), QDate(2021, 12, 31)},
        {QDate(), QDate(2024, 5, 15), QDate(2024, 12, 31)}, // no transactions: today
    };
    for (const TCase &c : cases) {
        TfmBulkDelete dialog;
        dialog.LoadRange(c.earliest);
        const TBulkDeleteRange r = dialog.Range();
        // `ok` stays false because the dialog is loaded but never accepted.
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.fromDate, c.from);
        EXPECT_EQ(r.toDate, c.to);
    }
    TfmBulkDelete dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Delete Transactions"));
    EXPECT_EQ(dialog.edFromDate->accessibleName(), QStringLiteral("from"));
    TClock::setFixed({});
}

} // namespace
