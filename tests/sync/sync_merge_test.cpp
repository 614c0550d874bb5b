// The merge is a pure function with the laws that make sync converge: the
// same records in any order, any grouping, any number of times give the same
// row; a deletion is undone only by a later upsert, never by an update.
#include "sync/sync_merge.h"

#include <QCborArray>
#include <QCborMap>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

TSyncRecord record(TSyncOp op, qint64 time, quint64 computer, QMap<QString, QCborValue> values = {})
{
    TSyncRecord r;
    r.Table = QStringLiteral("transactions");
    r.Gid = QByteArray(16, 'g');
    r.Op = op;
    r.Time = time;
    r.Origin = computer;
    r.Values = std::move(values);
    return r;
}

TSyncRowState fold(const QList<TSyncRecord> &records)
{
    // Starts from a default state and merges each record's state in list order.
    TSyncRowState s;
    for (const TSyncRecord &r : records)
        SyncMerge(s, SyncStateOf(r));
    return s;
}

TSyncRecord randomRecord(QRandomGenerator &g)
{
    static const QStringList columns{QStringLiteral("notes"), QStringLiteral("inflow"), QStringLiteral("catid")};
    // Upserts always carry all three columns; other operations carry each one with probability one
    // half. Values range over 0 to 3.
    const TSyncOp op = TSyncOp(1 + g.bounded(3));
    QMap<QString, QCborValue> values;
    for (const QString &c : columns)
        if (op == TSyncOp::Upsert || g.bounded(2))
            values.insert(c, QCborValue(qint64(g.bounded(4))));
    // Few distinct times and computers, so that equal stamps occur too.
    TSyncRecord r = record(op, g.bounded(6), quint64(1 + g.bounded(3)), values);
    // Half of the deletions name one of three replacement gids.
    if (op == TSyncOp::Delete && g.bounded(2))
        r.Replacement = QCborValue(QByteArray(16, char('a' + g.bounded(3))));
    return r;
}

} // namespace

TEST(SyncMergeTest, AnyOrderAnyGroupingAnyRepetitionGivesTheSameRow)
{
    // A fixed seed makes every round reproducible.
    QRandomGenerator g(11);
    for (int round = 0; round < 500; ++round) {
        QList<TSyncRecord> records;
        for (int i = 0, n = 1 + int(g.bounded(7)); i < n; ++i)
            records << randomRecord(g);
        const TSyncRowState expected = fold(records);
        QList<TSyncRecord> shuffled = records;
        // A Fisher-Yates shuffle, after which one record is appended a second time.
        for (qsizetype i = shuffled.size() - 1; i > 0; --i)
            shuffled.swapItemsAt(i, qsizetype(g.bounded(int(i + 1))));
        shuffled << records.at(int(g.bounded(int(records.size())))); // one twice
        ASSERT_EQ(fold(shuffled), expected) << "round " << round;
        // Grouped: two halves merged separately, then together.
        const qsizetype half = qsizetype(g.bounded(int(records.size() + 1)));
        TSyncRowState left = fold(records.mid(0, half));
        const TSyncRowState right = fold(records.mid(half));
        SyncMerge(left, right);
        ASSERT_EQ(left, expected) << "round " << round;
        // Merging a state into itself changes nothing.
        TSyncRowState again = expected;
        // SyncMerge reports whether the state changed, and merging a state into itself must report
        // false.
        EXPECT_FALSE(SyncMerge(again, expected));
    }
}

TEST(SyncMergeTest, TheLaterWriteWinsPerColumn)
{
    // Per column: notes at time 12 beats 11 and 10, giving "milk"; inflow at 11 beats 10, giving
    // 7.
    const TSyncRowState s = fold({record(TSyncOp::Upsert, 10, 1, {{"notes", "bread"}, {"inflow", 5}}),
                                  record(TSyncOp::Update, 12, 2, {{"notes", "milk"}}),
                                  record(TSyncOp::Update, 11, 3, {{"notes", "eggs"}, {"inflow", 7}})});
    EXPECT_TRUE(s.Alive);
    EXPECT_EQ(s.Columns.value("notes").Value, QCborValue("milk"));
    EXPECT_EQ(s.Columns.value("inflow").Value, QCborValue(7));
    // One time on two computers: the greater computer id.
    const TSyncRowState tie = fold({record(TSyncOp::Update, 20, 9, {{"notes", "nine"}}),
                                    record(TSyncOp::Update, 20, 4, {{"notes", "four"}})});
    EXPECT_EQ(tie.Columns.value("notes").Value, QCborValue("nine"));
}

TEST(SyncMergeTest, AnUpdateNeverBringsADeletedRowBack)
{
    // The update at 15 comes after the delete at 11 but leaves the row dead.
    const TSyncRowState s = fold({record(TSyncOp::Upsert, 10, 1, {{"notes", "a"}}), record(TSyncOp::Delete, 11, 2),
                                  record(TSyncOp::Update, 15, 1, {{"notes", "edited offline"}})});
    EXPECT_FALSE(s.Alive);
    // The edit is kept: a later upsert (an undone deletion) shows it if it is newer.
    EXPECT_EQ(s.Columns.value("notes").Value, QCborValue("edited offline"));
    TSyncRowState back = s;
    // The upsert at 13 brings the row back, but notes keeps the value written at 15, since 15 is
    // later than 13.
    SyncMerge(back, SyncStateOf(record(TSyncOp::Upsert, 13, 2, {{"notes", "restored"}})));
    EXPECT_TRUE(back.Alive);
    EXPECT_EQ(back.Columns.value("notes").Value, QCborValue("edited offline"));
}

TEST(SyncMergeTest, ALocalEditIsStampedAboveWhatItOverwrites)
{
    const TSyncRowState s = fold({record(TSyncOp::Upsert, 10, 1, {{"notes", "a"}}),
                                  record(TSyncOp::Update, 500, 7, {{"notes", "from a clock far ahead"}})});
    const TSyncRecord edit = record(TSyncOp::Update, 20, 2, {{"notes", "typed later"}});
    // The edit writes notes, whose current stamp {500, 7} is the greatest it overwrites, even
    // though the edit itself is stamped at 20.
    EXPECT_EQ(SyncGreatestOverwritten(s, edit), (TSyncStamp{500, 7}));
    const TSyncRecord other = record(TSyncOp::Update, 20, 2, {{"inflow", 3}});
    // inflow has never been written, so nothing is overwritten and the default stamp is returned.
    EXPECT_EQ(SyncGreatestOverwritten(s, other), TSyncStamp{});
}

TEST(SyncMergeTest, RecordsSurviveTheirEncoding)
{
    TSyncRecord r = record(TSyncOp::Delete, 1234567890123, 0xFEDCBA9876543210ULL);
    // A null replacement and an undefined one must each survive the round trip as themselves.
    r.Replacement = QCborValue(QCborValue::Null);
    std::optional<TSyncRecord> back = SyncDecodeRecord(QCborValue::fromCbor(SyncEncodeRecord(r).toCbor()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Op, TSyncOp::Delete);
    EXPECT_EQ(back->Time, r.Time);
    EXPECT_TRUE(back->Replacement.isNull());
    r.Replacement = QCborValue();
    back = SyncDecodeRecord(QCborValue::fromCbor(SyncEncodeRecord(r).toCbor()));
    EXPECT_TRUE(back->Replacement.isUndefined());
    TSyncRecord ack;
    ack.Kind = TSyncKind::Ack;
    // An Ack record's Applied pairs must round-trip unchanged, including a full 64-bit value.
    ack.Applied = {{0xFEDCBA9876543210ULL, 42}, {3, 7}};
    back = SyncDecodeRecord(QCborValue::fromCbor(SyncEncodeRecord(ack).toCbor()));
    EXPECT_EQ(back->Applied, ack.Applied);
    EXPECT_FALSE(SyncDecodeRecord(QCborValue(QStringLiteral("not a record"))));
    // An array that does not have a record's shape decodes to nothing rather than to a partial
    // record.
    EXPECT_FALSE(SyncDecodeRecord(QCborArray{1, 5, "transactions", QByteArray(16, 'g'), 9, QCborMap(), QCborValue()}));
}
