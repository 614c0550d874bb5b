// A log file of the sync folder read as a sync tool may deliver it: whole, cut
// anywhere (the frames before the cut are read, the rest waits), damaged, with
// a frame changed or moved, or under another ledger's name.
#include "support/test_env.h"
#include "sync/sync_log_file.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

struct LogFileFixture : ::testing::Test
{
    // The key is derived from "secret" with a fixed salt. The log is written in two appends with
    // three frames: numbers 1 to 2 "first", 3 "second", and 4 to 8 "third".
    void SetUp() override
    {
        dir = freshTestDir();
        key = SyncDeriveKey(QStringLiteral("secret"), QByteArray(16, 's'), 10);
        header.Ledger = QByteArray(16, 'L');
        header.Computer = 0x1234;
        header.Segment = 0;
        path = QDir(dir).filePath(QStringLiteral("log"));
        ASSERT_TRUE(SyncAppendFrames(path, header, {frame(1, 2, "first"), frame(3, 1, "second")}, nullptr));
        ASSERT_TRUE(SyncAppendFrames(path, header, {frame(4, 5, "third")}, nullptr));
    }
    QByteArray frame(qint64 first, quint32 count, const QByteArray &text)
    {
        // Seals text under the fixture's key and header, with first as the frame's first record
        // number and count as its number of records.
        return SyncSealFrame(key, header, first, count, text);
    }
    QByteArray bytes() const
    {
        QFile f(path);
        // The open result is ignored; an unreadable file gives empty bytes.
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    void write(const QByteArray &content) const
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(content);
    }
    QString dir, path;
    TSyncKey key;
    TSyncFileHeader header;
};

QList<QByteArray> texts(const TSyncReadResult &r)
{
    // The plain texts of the frames that were read, in read order.
    QList<QByteArray> t;
    for (const TSyncFrame &f : r.Frames)
        t << f.Plain;
    return t;
}

} // namespace

TEST_F(LogFileFixture, ReadsWholeFramesInOrderAndGoesOnFromAnOffset)
{
    const TSyncReadResult r = SyncReadFile(path, header.Ledger, &key);
    EXPECT_EQ(r.Stop, TSyncReadStop::End);
    EXPECT_EQ(texts(r), (QList<QByteArray>{"first", "second", "third"}));
    EXPECT_EQ(r.Frames[1].First, 3);
    EXPECT_EQ(r.Frames[2].Count, 5u);
    EXPECT_EQ(r.Offset, bytes().size());
    // End is the offset just past a frame, so reading from the first frame's End yields only the
    // later frames.
    const TSyncReadResult rest = SyncReadFile(path, header.Ledger, &key, r.Frames[0].End);
    EXPECT_EQ(texts(rest), (QList<QByteArray>{"second", "third"}));
    // Without the key the frames are only counted.
    const TSyncReadResult counted = SyncReadFile(path, header.Ledger, nullptr);
    EXPECT_EQ(counted.Frames.size(), 3);
    EXPECT_TRUE(counted.Frames[0].Plain.isEmpty());
}

TEST_F(LogFileFixture, AFileCutAnywhereGivesTheWholeFramesBeforeTheCut)
{
    const QByteArray whole = bytes();
    const TSyncReadResult full = SyncReadFile(path, header.Ledger, &key);
    // complete counts the frames that end at or before the cut, and exactly those must be read.
    for (qsizetype cut = 0; cut < whole.size(); ++cut) {
        write(whole.left(cut));
        const TSyncReadResult r = SyncReadFile(path, header.Ledger, &key);
        int complete = 0;
        for (const TSyncFrame &f : full.Frames)
            complete += f.End <= cut ? 1 : 0;
        ASSERT_EQ(r.Frames.size(), complete) << "cut at " << cut;
        // Stop is End only when the cut falls exactly at the end of the header or of a frame. Any
        // other cut, including one inside the header such as a cut at 0, is Torn.
        const bool atBoundary = cut == SyncFileHeaderSize || (complete > 0 && full.Frames[complete - 1].End == cut);
        EXPECT_EQ(r.Stop, atBoundary ? TSyncReadStop::End : TSyncReadStop::Torn) << "cut at " << cut;
    }
    // The rest arrives: reading goes on from where it stopped.
    write(whole.left(full.Frames[1].End + 7));
    const TSyncReadResult first = SyncReadFile(path, header.Ledger, &key);
    write(whole);
    EXPECT_EQ(texts(SyncReadFile(path, header.Ledger, &key, first.Offset)), QList<QByteArray>{"third"});
}

TEST_F(LogFileFixture, ZerosWhereTheTailShouldBeWait)
{
    const QByteArray whole = bytes();
    const TSyncReadResult full = SyncReadFile(path, header.Ledger, &key);
    // A tool that makes room first and fills it later.
    write(whole.left(full.Frames[1].End) + QByteArray(whole.size() - full.Frames[1].End, '\0'));
    const TSyncReadResult r = SyncReadFile(path, header.Ledger, &key);
    EXPECT_EQ(r.Stop, TSyncReadStop::Torn);
    EXPECT_EQ(r.Frames.size(), 2);
}

TEST_F(LogFileFixture, ADamagedFrameBeforeTheEndStopsTheReading)
{
    QByteArray damaged = bytes();
    const TSyncReadResult full = SyncReadFile(path, header.Ledger, &key);
    // Flips bit 0x40 of the byte 30 past the first frame's end, inside the second frame; only the
    // first frame is returned.
    damaged[full.Frames[0].End + 30] = char(damaged[full.Frames[0].End + 30] ^ 0x40);
    write(damaged);
    const TSyncReadResult r = SyncReadFile(path, header.Ledger, &key);
    EXPECT_EQ(r.Stop, TSyncReadStop::Damaged);
    EXPECT_EQ(texts(r), QList<QByteArray>{"first"});
}

TEST_F(LogFileFixture, AFrameThatFailsAuthenticationIsRefused)
{
    const TSyncReadResult full = SyncReadFile(path, header.Ledger, &key);
    // Another key.
    const TSyncKey other = SyncDeriveKey(QStringLiteral("guess"), QByteArray(16, 's'), 10);
    // With the wrong key even the first frame is refused, so nothing at all is returned.
    TSyncReadResult r = SyncReadFile(path, header.Ledger, &other);
    EXPECT_EQ(r.Stop, TSyncReadStop::Refused);
    EXPECT_TRUE(r.Frames.isEmpty());
    // A frame of another computer's log, moved into this one (its checksum fine).
    TSyncFileHeader elsewhere = header;
    elsewhere.Computer = 0x9999;
    const QByteArray whole = bytes();
    // A frame sealed under another computer's header is appended after the three real ones: those
    // three are read, then reading stops with Refused.
    write(whole.left(full.Frames[2].End) + SyncSealFrame(key, elsewhere, 9, 1, "moved"));
    r = SyncReadFile(path, header.Ledger, &key);
    EXPECT_EQ(r.Stop, TSyncReadStop::Refused);
    EXPECT_EQ(r.Frames.size(), 3);
    // A frame renumbered (its clear number changed, the checksum made to match).
    QByteArray renumbered = whole;
    // As this test lays out a frame: a CRC32 of the bytes from offset 8 to the frame's end is
    // stored little-endian at offsets 4 to 7. The number is changed to 7 and the CRC is
    // recomputed, so only authentication can catch it, and reading stops after the first frame.
    const qsizetype at = full.Frames[0].End + 8; // the second frame's first record number
    renumbered[at] = char(7);
    QByteArray body = renumbered.mid(full.Frames[0].End + 8, full.Frames[1].End - full.Frames[0].End - 8);
    const quint32 crc = SyncCrc32(body.constData(), body.size());
    for (int i = 0; i < 4; ++i)
        renumbered[full.Frames[0].End + 4 + i] = char((crc >> (8 * i)) & 0xFF);
    write(renumbered);
    r = SyncReadFile(path, header.Ledger, &key);
    EXPECT_EQ(r.Stop, TSyncReadStop::Refused);
    EXPECT_EQ(r.Frames.size(), 1);
}

TEST_F(LogFileFixture, AFileOfAnotherLedgerIsRefused)
{
    // The ledger id passed does not match the file's, and no frame is returned.
    const TSyncReadResult r = SyncReadFile(path, QByteArray(16, 'M'), &key);
    EXPECT_EQ(r.Stop, TSyncReadStop::Refused);
    EXPECT_TRUE(r.Frames.isEmpty());
}

TEST_F(LogFileFixture, NothingInTheFileIsReadableWithoutTheKey)
{
    const QByteArray plain("amount 12.50 notes GROCER", 25);
    const QString other = QDir(dir).filePath(QStringLiteral("plain"));
    // Written with the fixture's key; the raw file must not contain the plain text, neither the
    // name nor the amount.
    ASSERT_TRUE(SyncAppendFrames(other, header, {frame(1, 1, plain)}, nullptr));
    QFile f(other);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray content = f.readAll();
    EXPECT_FALSE(content.contains("GROCER"));
    EXPECT_FALSE(content.contains("12.50"));
}
