// A conflicted copy a sync tool left beside a budget file, taken into it: the
// copy's new rows and categories come in (references to the file's own rows),
// rows changed on both sides are listed and the file's kept, the whole merge is
// one undoable action, and the copy goes to the trash.
#include "store/file_ops.h"
#include "sync/copy_merge.h"
#include "sync_fixture.h"

using namespace synctest;

namespace {

struct CopyMergeTest : SyncFixture
{
};

} // namespace

TEST_F(CopyMergeTest, RowsOnlyInTheCopyComeInAndRowsChangedOnBothAreListed)
{
    TComputer &c = computer(QStringLiteral("ledger"));
    const qint32 food = c.category(QStringLiteral("Food"));
    c.add(QDate(2024, 5, 1), "2.50", food, QStringLiteral("bread"));
    const qint32 milk = c.add(QDate(2024, 5, 2), "1.10", food, QStringLiteral("milk"));
    c.recurring(QDate(2024, 6, 1), food, QStringLiteral("box"));
    // The copy a sync tool made when both computers changed the file.
    const QString copy = QDir(dir).filePath(QStringLiteral("ledger (conflicted copy 2024-05-20).tlwf"));
    c.close();
    ASSERT_TRUE(QFile::copy(c.file, copy));
    {
        TComputer other(dir, QStringLiteral("unused"));
        other.file = copy;
        other.open();
        const qint32 travel = other.category(QStringLiteral("Travel"));
        other.add(QDate(2024, 5, 3), "40", travel, QStringLiteral("train"));
        other.add(QDate(2024, 5, 4), "3", other.categoryId(QStringLiteral("Food")), QStringLiteral("apples"));
        TTransaction m = other.stored(milk);
        m.FNotes = QStringLiteral("milk on the copy");
        ASSERT_TRUE(other.edits->UpdateTransactions({m}).Ok);
        other.close();
    }
    c.open();
    TTransaction m = c.stored(milk);
    m.FNotes = QStringLiteral("milk on the file");
    ASSERT_TRUE(c.edits->UpdateTransactions({m}).Ok);
    const int history = int(c.edits->History().size());

    const TCopyMergeResult r = MergeConflictedCopy(*c.dm, copy, QString());
    ASSERT_TRUE(r.Ok) << qPrintable(r.Error);
    EXPECT_EQ(r.Added, 3); // Travel, train, apples
    ASSERT_EQ(r.Differ.size(), 1);
    EXPECT_EQ(r.Differ[0].Id, milk);
    EXPECT_TRUE(r.Differ[0].Theirs.contains(QStringLiteral("milk on the copy")));
    EXPECT_TRUE(r.Differ[0].Ours.contains(QStringLiteral("milk on the file")));
    EXPECT_TRUE(r.Trashed);
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_EQ(c.count(QStringLiteral("SELECT count(*) FROM transactions t JOIN categories g ON g.catid=t.catid"
                                     " WHERE t.notes='train' AND g.name='Travel'")),
              1);
    EXPECT_EQ(c.count(QStringLiteral("SELECT count(*) FROM transactions t JOIN categories g ON g.catid=t.catid"
                                     " WHERE t.notes='apples' AND g.name='Food'")),
              1);
    // Nothing twice: bread and the recurring item were in both.
    EXPECT_EQ(c.count(QStringLiteral("SELECT count(*) FROM transactions WHERE notes='bread'")), 1);
    EXPECT_EQ(c.count(QStringLiteral("SELECT count(*) FROM schedule")), 1);
    EXPECT_GT(c.tidOf(QStringLiteral("milk on the file")), 0);
    // One action: one undo takes it all back.
    EXPECT_EQ(int(c.edits->History().size()), history + 1);
    ASSERT_TRUE(c.edits->Undo().Ok);
    EXPECT_EQ(c.tidOf(QStringLiteral("train")), 0);
    EXPECT_EQ(c.categoryId(QStringLiteral("Travel")), 0);
}

TEST_F(CopyMergeTest, TheBudgetFileItselfOrAnUnreadableCopyIsRefused)
{
    TComputer &c = computer(QStringLiteral("ledger"));
    EXPECT_FALSE(MergeConflictedCopy(*c.dm, c.file, QString()).Ok);
    const QString junk = QDir(dir).filePath(QStringLiteral("junk.tlwf"));
    writeBytes(junk, QByteArray(4096, 'x'));
    const TCopyMergeResult r = MergeConflictedCopy(*c.dm, junk, QString());
    EXPECT_FALSE(r.Ok);
    EXPECT_TRUE(QFile::exists(junk)); // what could not be read stays
}
