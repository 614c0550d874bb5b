// What goes wrong around a sync folder (docs/sync.md, "Faults"): a log cut in
// the middle of a frame, files delivered twice or late, a clock hours or a year
// wrong, a kill at every file step, a failure in the middle of applying, a
// read-only folder, a half-written frame of one's own, a wrong passphrase, a
// changed frame, another ledger's files. Nothing is lost, nothing is applied
// half, and the next run completes what was left.
#include "base/hybrid_clock.h"
#include "store/file_ops.h"
#include "sync_fixture.h"

#include <sys/stat.h>

using namespace synctest;

namespace {

struct FaultsTest : SyncFixture
{
    void SetUp() override
    {
        SyncFixture::SetUp();
        a = &computer(QStringLiteral("a"));
        food = a->category(QStringLiteral("Food"));
        a->add(QDate(2024, 5, 1), "12.50", food, QStringLiteral("bread"));
        ASSERT_TRUE(a->sync().Ok);
        b = &computer(QStringLiteral("b"));
        deliver(*a, *b);
        ASSERT_TRUE(b->sync().Ok);
        deliverAll(all());
        ASSERT_TRUE(a->sync().Ok);
    }
    void TearDown() override
    {
        FileOps::setStepHook({});
        SyncFixture::TearDown();
    }
    // Every file of a's own log in a's folder.
    QStringList logsOf(TComputer &c)
    {
        QStringList logs;
        for (const QString &f : QDir(c.folder).entryList({QStringLiteral("*.tlwlog")}, QDir::Files))
            if (f.contains(c.id()))
                logs << QDir(c.folder).filePath(f);
        return logs;
    }
    void expectSame()
    {
        const QStringList va = ledgerView(a->db());
        EXPECT_TRUE(sameRows(ledgerView(b->db()), va));
        EXPECT_TRUE(sameRows(va, referenceView(all(), a->db())));
    }
    TComputer *a = nullptr, *b = nullptr;
    qint32 food = 0;
};

} // namespace

TEST_F(FaultsTest, ALogCutInTheMiddleOfAFrameIsAppliedUpToTheCutAndTheRestLater)
{
    a->add(QDate(2024, 5, 2), "1", food, QStringLiteral("first"));
    ASSERT_TRUE(a->sync().Ok);
    a->add(QDate(2024, 5, 3), "2", food, QStringLiteral("second"));
    ASSERT_TRUE(a->sync().Ok);
    deliver(*a, *b);
    const QString log = logsOf(*a).last();
    const QString there = QDir(b->folder).filePath(QFileInfo(log).fileName());
    const QByteArray whole = fileBytes(log);
    writeBytes(there, whole.left(whole.size() - 10));
    const TSyncReport r = b->sync();
    EXPECT_TRUE(r.Ok) << qPrintable(r.Problems.join(QLatin1Char('\n')));
    EXPECT_GT(r.Waiting, 0);
    EXPECT_GT(b->tidOf(QStringLiteral("first")), 0);
    EXPECT_EQ(b->tidOf(QStringLiteral("second")), 0);
    writeBytes(there, whole);
    EXPECT_TRUE(b->sync().Ok);
    EXPECT_GT(b->tidOf(QStringLiteral("second")), 0);
    deliverAll(all());
    expectSame();
}

TEST_F(FaultsTest, FilesDeliveredTwiceOrOutOfOrderChangeNothingTwice)
{
    a->add(QDate(2024, 5, 2), "1", food, QStringLiteral("one"));
    ASSERT_TRUE(a->sync().Ok);
    deliver(*a, *b);
    const QStringList before = ledgerView(b->db());
    ASSERT_TRUE(b->sync().Ok);
    const QStringList after = ledgerView(b->db());
    EXPECT_NE(before, after);
    // The same file again, and again after the budget file forgot where it was.
    deliver(*a, *b);
    EXPECT_EQ(b->sync().Applied, 0);
    b->db().execute(QStringLiteral("UPDATE tlw_sync_peer SET applied=0, segment=0, offset=0"));
    const TSyncReport again = b->sync();
    EXPECT_TRUE(again.Ok);
    EXPECT_EQ(ledgerView(b->db()), after);
    deliverAll(all());
    expectSame();
}

TEST_F(FaultsTest, AClockHoursAheadIsMergedButDoesNotDragTheOthersClock)
{
    // B's clock is five hours ahead, then a year.
    TClock::setFixed(QDateTime(QDate(2024, 5, 20), QTime(15, 0)));
    b->add(QDate(2024, 5, 4), "3", b->categoryId(QStringLiteral("Food")), QStringLiteral("from the future"));
    ASSERT_TRUE(b->sync().Ok);
    TClock::setFixed(QDateTime(QDate(2025, 5, 20), QTime(10, 0)));
    b->add(QDate(2024, 5, 5), "4", b->categoryId(QStringLiteral("Food")), QStringLiteral("a year ahead"));
    ASSERT_TRUE(b->sync().Ok);
    deliver(*b, *a);
    TClock::setFixed(QDateTime(QDate(2024, 5, 20), QTime(10, 0)));
    const TSyncReport r = a->sync();
    EXPECT_TRUE(r.Ok);
    EXPECT_FALSE(r.Notes.isEmpty()); // the status names the computer ahead
    EXPECT_GT(a->tidOf(QStringLiteral("a year ahead")), 0);
    const qint64 clock = a->db().scalar(QStringLiteral("SELECT value FROM tlw_sync_state WHERE key='hlc'")).toLongLong();
    EXPECT_LE(HybridClock::toMs(clock), HybridClock::wallMs() + HybridClock::MaxAheadMs);
    // A's edit of the row it saw still wins over B's year-ahead stamp.
    TTransaction t = a->stored(a->tidOf(QStringLiteral("a year ahead")));
    t.FNotes = QStringLiteral("seen and corrected");
    ASSERT_TRUE(a->edits->UpdateTransactions({t}).Ok);
    settleAll(all());
    EXPECT_GT(b->tidOf(QStringLiteral("seen and corrected")), 0);
    expectSame();
}

TEST_F(FaultsTest, AKillAtAnyFileStepLosesNothingAndTheNextRunCompletes)
{
    QStringList steps;
    FileOps::setStepHook([&steps](const QString &s) { steps << s; });
    a->add(QDate(2024, 5, 2), "1", food, QStringLiteral("counted"));
    ASSERT_TRUE(a->sync().Ok);
    FileOps::setStepHook({});
    ASSERT_FALSE(steps.isEmpty());
    for (int kill = 0; kill < int(steps.size()) + 1; ++kill) {
        SCOPED_TRACE(testing::Message() << "killed before step " << kill);
        const QString notes = QStringLiteral("kill %1").arg(kill);
        a->add(QDate(2024, 5, 2), "1", food, notes);
        int seen = 0;
        FileOps::setStepHook([&seen, kill](const QString &) {
            if (seen++ == kill)
                throw std::runtime_error("killed");
        });
        a->sync();
        FileOps::setStepHook({});
        // The program starts again.
        a->close();
        a->open();
        const TSyncReport r = a->sync();
        EXPECT_TRUE(r.Ok) << qPrintable(r.Problems.join(QLatin1Char('\n')));
        deliverAll(all());
        ASSERT_TRUE(b->sync().Ok);
        EXPECT_EQ(b->count(QStringLiteral("SELECT count(*) FROM transactions WHERE notes=?1"), {{QString(), notes}}), 1);
    }
    deliverAll(all());
    settleAll(all());
    expectSame();
}

TEST_F(FaultsTest, AFailureInTheMiddleOfApplyingLeavesTheLedgerAsItWas)
{
    for (int i = 0; i < 5; ++i)
        a->add(QDate(2024, 5, 2 + i), "1", food, QStringLiteral("batch %1").arg(i));
    ASSERT_TRUE(a->sync().Ok);
    deliver(*a, *b);
    const QStringList before = ledgerView(b->db());
    // The third insert fails, as a full disk would make it.
    b->db().execute(QStringLiteral("CREATE TEMP TRIGGER fail_third AFTER INSERT ON transactions"
                                   " WHEN NEW.notes='batch 2' BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    const TSyncReport failed = b->sync();
    EXPECT_FALSE(failed.Ok);
    EXPECT_EQ(ledgerView(b->db()), before); // not one row of the five
    b->db().execute(QStringLiteral("DROP TRIGGER fail_third"));
    EXPECT_TRUE(b->sync().Ok);
    EXPECT_EQ(b->count(QStringLiteral("SELECT count(*) FROM transactions WHERE notes LIKE 'batch %'")), 5);
    deliverAll(all());
    expectSame();
}

TEST_F(FaultsTest, AReadOnlyFolderKeepsTheChangesInTheBudgetFileUntilItCanWrite)
{
    a->add(QDate(2024, 5, 2), "1", food, QStringLiteral("waits"));
    ::chmod(QFile::encodeName(a->folder).constData(), 0555);
    const TSyncReport r = a->sync();
    ::chmod(QFile::encodeName(a->folder).constData(), 0755);
    EXPECT_FALSE(r.Ok);
    EXPECT_GT(r.Waiting, 0);
    EXPECT_FALSE(r.Problems.isEmpty());
    deliver(*a, *b);
    ASSERT_TRUE(b->sync().Ok);
    EXPECT_EQ(b->tidOf(QStringLiteral("waits")), 0);
    ASSERT_TRUE(a->sync().Ok);
    deliver(*a, *b);
    ASSERT_TRUE(b->sync().Ok);
    EXPECT_GT(b->tidOf(QStringLiteral("waits")), 0);
}

TEST_F(FaultsTest, AHalfWrittenFrameOfOnesOwnLogIsCutBeforeTheNextAppend)
{
    a->add(QDate(2024, 5, 2), "1", food, QStringLiteral("before"));
    ASSERT_TRUE(a->sync().Ok);
    const QString log = logsOf(*a).last();
    // A crash (or a full disk) in the middle of an append left half a frame.
    writeBytes(log, fileBytes(log) + QByteArray("\x40\x00\x00\x00\x12\x34", 6));
    a->add(QDate(2024, 5, 3), "1", food, QStringLiteral("after"));
    ASSERT_TRUE(a->sync().Ok);
    deliver(*a, *b);
    const TSyncReport r = b->sync();
    EXPECT_TRUE(r.Ok) << qPrintable(r.Problems.join(QLatin1Char('\n')));
    EXPECT_GT(b->tidOf(QStringLiteral("before")), 0);
    EXPECT_GT(b->tidOf(QStringLiteral("after")), 0);
}

TEST_F(FaultsTest, AWrongPassphraseIsToldAndChangesNothing)
{
    b->add(QDate(2024, 5, 2), "1", b->categoryId(QStringLiteral("Food")), QStringLiteral("kept"));
    const QStringList before = ledgerView(b->db());
    const TSyncReport r = b->sync(QStringLiteral("not the passphrase"));
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Problems.size(), 1);
    EXPECT_EQ(ledgerView(b->db()), before);
    EXPECT_TRUE(b->sync().Ok);
    deliver(*b, *a);
    EXPECT_TRUE(a->sync().Ok);
    EXPECT_GT(a->tidOf(QStringLiteral("kept")), 0);
}

TEST_F(FaultsTest, AChangedFrameOrAnotherLedgersLogIsRefusedAndNeverApplied)
{
    b->add(QDate(2024, 5, 2), "1", b->categoryId(QStringLiteral("Food")), QStringLiteral("good"));
    ASSERT_TRUE(b->sync().Ok);
    b->add(QDate(2024, 5, 3), "1", b->categoryId(QStringLiteral("Food")), QStringLiteral("tampered"));
    ASSERT_TRUE(b->sync().Ok);
    deliver(*b, *a);
    // A byte of b's last frame changed on the way, its checksum made to match.
    const QString there = QDir(a->folder).filePath(QFileInfo(logsOf(*b).last()).fileName());
    QByteArray bytes = fileBytes(there);
    const TSyncReadResult frames = SyncReadFile(there, SyncFolderLedgers(a->folder).first(), nullptr);
    const qint64 start = frames.Frames[frames.Frames.size() - 2].End;
    bytes[bytes.size() - 20] = char(bytes[bytes.size() - 20] ^ 0x01);
    const QByteArray body = bytes.mid(start + 8);
    const quint32 crc = SyncCrc32(body.constData(), body.size());
    for (int i = 0; i < 4; ++i)
        bytes[start + 4 + i] = char((crc >> (8 * i)) & 0xFF);
    writeBytes(there, bytes);
    // And a log of another ledger under a name of this one.
    TComputer &other = computer(QStringLiteral("other"));
    ASSERT_TRUE(other.sync().Ok);
    other.add(QDate(2024, 5, 4), "1", 0, QStringLiteral("foreign"));
    ASSERT_TRUE(other.sync().Ok);
    ASSERT_FALSE(QDir(other.folder).entryList({QStringLiteral("*.tlwlog")}).isEmpty());
    const QString foreign = QDir(other.folder).filePath(QDir(other.folder).entryList({QStringLiteral("*.tlwlog")}).first());
    const QString ledger = SyncLedgerName(SyncFolderLedgers(a->folder).first());
    writeBytes(QDir(a->folder).filePath(ledger + QStringLiteral("-0123456789abcdef-0.tlwlog")), fileBytes(foreign));
    const TSyncReport r = a->sync();
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Problems.size(), 2) << qPrintable(r.Problems.join(QLatin1Char('\n')));
    EXPECT_GT(a->tidOf(QStringLiteral("good")), 0);
    EXPECT_EQ(a->tidOf(QStringLiteral("tampered")), 0);
    EXPECT_EQ(a->tidOf(QStringLiteral("foreign")), 0);
}

TEST_F(FaultsTest, ACopyOfABudgetFileTakesANewComputerIdAndAMovedOneKeepsItsOwn)
{
    const QString id = a->id();
    a->add(QDate(2024, 5, 2), "1", food, QStringLiteral("before the copy"));
    ASSERT_TRUE(a->sync().Ok);
    a->close();
    // A second file with the same content: it must not write a's log.
    const QString copy = QDir(dir).filePath(QStringLiteral("a-copy.tlwf"));
    ASSERT_TRUE(QFile::copy(a->file, copy));
    TComputer &c = computer(QStringLiteral("c"));
    c.close();
    QFile::remove(c.file);
    c.file = copy;
    c.folder = a->folder;
    c.open();
    c.add(QDate(2024, 5, 3), "1", c.categoryId(QStringLiteral("Food")), QStringLiteral("on the copy"));
    ASSERT_TRUE(c.sync().Ok);
    EXPECT_NE(c.id(), id);
    // The original, moved to another name, is still the same computer.
    const QString moved = QDir(dir).filePath(QStringLiteral("a-moved.tlwf"));
    ASSERT_TRUE(QFile::rename(a->file, moved));
    a->file = moved;
    a->open();
    ASSERT_TRUE(a->sync().Ok);
    EXPECT_EQ(a->id(), id);
    EXPECT_GT(a->tidOf(QStringLiteral("on the copy")), 0);
}
