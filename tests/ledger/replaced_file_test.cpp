// A budget file replaced on disk under the open program: a sync tool renames
// another computer's copy over it, or the file is moved away. Nothing is written
// to the copy still open; every change says why; reopening shows the file as it is.
#include "ledger/ledger_edits.h"
#include "ledger_fixture.h"
#include "store/budget_file_watch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <unistd.h>

namespace {

struct ReplacedFileTest : LedgerFixture
{
    void SetUp() override
    {
        LedgerFixture::SetUp();
        if (HasFatalFailure())
            return;
        food = addCategory(QStringLiteral("Food"), 1);
        addTransaction(QDate(2024, 5, 2), 1, "10.00", food, QStringLiteral("mine"));
    }
    // A copy of the ledger with one row more, as another computer made it.
    QString theirCopy()
    {
        const QString theirs = file + QStringLiteral(".sync-tmp");
        EXPECT_TRUE(QFile::copy(file, theirs));
        TScriptedUi otherUi;
        Tdm other(nullptr, &otherUi);
        other.CurrentBudgetFile = other.AddBudgetFile(theirs, QStringLiteral("Theirs"));
        other.InitData();
        TTransaction t;
        t.FDate = QDate(2024, 5, 3);
        t.FTransactionType = 1;
        t.FAmountOut = *Money::parse(QStringLiteral("20.00"));
        t.FCategory = food;
        t.FNotes = QStringLiteral("theirs");
        EXPECT_GT(other.AddTransactionToDB(t), 0);
        other.DBConnectionClose();
        return theirs;
    }
    TEditResult tryToAdd(const char *notes = "refused")
    {
        TTransaction t;
        t.FDate = QDate(2024, 5, 4);
        t.FTransactionType = 1;
        t.FAmountOut = *Money::parse(QStringLiteral("5.00"));
        t.FCategory = food;
        t.FNotes = QLatin1String(notes);
        return TLedgerEdits(*dm).AddTransaction(t);
    }
    static int rows(const QString &fileName, const char *notes)
    {
        TDbConnection db;
        if (db.open(fileName, {}) != TOpenResult::Opened)
            return -1;
        return db.scalar(QStringLiteral("SELECT count(*) FROM transactions WHERE notes = ?"),
                         {{QString(), QLatin1String(notes)}})
            .toInt();
    }
    static void waitFor(const std::function<bool()> &condition)
    {
        QElapsedTimer waited;
        waited.start();
        while (!condition() && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    qint32 food = 0;
};

} // namespace

TEST_F(ReplacedFileTest, ACopyRenamedOverTheOpenFileIsNoticedRefusedAndReopened)
{
    ASSERT_TRUE(tryToAdd("undoable").Ok);
    const QString theirs = theirCopy();
    // A second name of the file as it was opened, to look into it afterwards.
    const QString opened = file + QStringLiteral(".as-opened");
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(opened).constData()), 0);
    TBudgetFileWatch watch(*dm);
    QStringList told;
    watch.OnReplaced = [&told](const QString &name) { told << name; };
    watch.Follow();

    ASSERT_EQ(::rename(QFile::encodeName(theirs).constData(), QFile::encodeName(file).constData()), 0);
    waitFor([&] { return !told.isEmpty(); });
    EXPECT_EQ(told, QStringList{file});
    EXPECT_TRUE(dm->IsReplacedOnDisk());
    EXPECT_TRUE(dm->IsReadOnly());

    const QString why = dm->msgReplacedOnDisk.format({file});
    const TEditResult added = tryToAdd();
    EXPECT_FALSE(added.Ok);
    EXPECT_EQ(added.Message(), why);
    const TEditResult undone = TLedgerEdits(*dm).Undo();
    EXPECT_FALSE(undone.Ok);
    EXPECT_EQ(undone.Message(), why);
    EXPECT_EQ(rows(opened, "refused"), 0);
    EXPECT_EQ(rows(file, "refused"), 0);
    EXPECT_EQ(rows(opened, "undoable"), 1);

    // Reopened: their row is there, and changes go to the file on disk.
    dm->DBConnectionClose();
    dm->InitData();
    ASSERT_TRUE(dm->CheckConnection());
    EXPECT_FALSE(dm->IsReplacedOnDisk());
    EXPECT_FALSE(dm->IsReadOnly());
    EXPECT_EQ(rows(file, "theirs"), 1);
    EXPECT_TRUE(tryToAdd().Ok);
    EXPECT_EQ(rows(file, "refused"), 1);
    watch.Follow();
    QElapsedTimer settle;
    settle.start();
    waitFor([&] { return settle.elapsed() > 300; });
    EXPECT_EQ(told.size(), 1);
}

// The change is refused even before the watch has had a chance to notice.
TEST_F(ReplacedFileTest, AChangeRightAfterTheFileWasReplacedOrMovedAwayIsRefused)
{
    struct Case
    {
        const char *what;
        bool replaced; // else moved away
    } cases[] = {{"renamed over", true}, {"moved away", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        dm->InitData();
        ASSERT_TRUE(dm->CheckConnection());
        const QString moved = file + QStringLiteral(".moved");
        if (c.replaced) {
            const QString theirs = theirCopy();
            ASSERT_EQ(::rename(QFile::encodeName(theirs).constData(), QFile::encodeName(file).constData()), 0);
        } else {
            ASSERT_TRUE(QFile::rename(file, moved));
        }
        const TEditResult added = tryToAdd();
        EXPECT_FALSE(added.Ok);
        EXPECT_EQ(added.Message(), dm->msgReplacedOnDisk.format({file}));
        EXPECT_EQ(rows(c.replaced ? file : moved, "refused"), 0);
        dm->DBConnectionClose();
        if (!c.replaced)
            ASSERT_TRUE(QFile::rename(moved, file));
    }
}

// The program's own whole-file steps put a new file under the name too; after
// their reload that is the file open, not a replacement.
TEST_F(ReplacedFileTest, TheProgramsOwnCompactionIsNoReplacement)
{
    TBudgetFileWatch watch(*dm);
    QStringList told;
    watch.OnReplaced = [&told](const QString &name) { told << name; };
    watch.Follow();
    ASSERT_TRUE(dm->CompactDatabase());
    dm->InitData();
    watch.Follow();
    QElapsedTimer settle;
    settle.start();
    waitFor([&] { return settle.elapsed() > 300; });
    EXPECT_TRUE(told.isEmpty());
    EXPECT_FALSE(dm->IsReplacedOnDisk());
    EXPECT_TRUE(tryToAdd().Ok);
}
