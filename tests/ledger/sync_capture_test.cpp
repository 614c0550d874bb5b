// The write layer tells the sync what each action changed, in the action's own
// transaction: the range of ids an action added, the columns of each row it
// changed, the rows it deleted with a category's replacement, and undo and redo
// as changes like any other. Nothing is written while the file does not sync.
#include "base/clock.h"
#include "ledger/ledger_edits.h"
#include "ledger_fixture.h"
#include "store/sync_capture.h"

namespace {

struct TEntry
{
    QString table;
    int kind = 0;
    qint64 lo = 0, hi = 0;
    QString cols;
    QVariant repl;
    int origin = 0;
    QByteArray vals;
    bool operator==(const TEntry &o) const
    {
        return table == o.table && kind == o.kind && lo == o.lo && hi == o.hi && cols == o.cols && repl == o.repl
            && origin == o.origin;
    }
};

void PrintTo(const TEntry &e, std::ostream *os)
{
    *os << e.table.toStdString() << " kind " << e.kind << " " << e.lo << ".." << e.hi << " [" << e.cols.toStdString()
        << "] repl " << e.repl.toString().toStdString() << " origin " << e.origin;
}

struct CaptureTest : LedgerFixture
{
    void SetUp() override
    {
        LedgerFixture::SetUp();
        TClock::setFixed(QDateTime(QDate(2024, 5, 20), QTime(10, 0)));
        food = addCategory(QStringLiteral("Food"), 1);
        rent = addCategory(QStringLiteral("Rent"), 1);
        bread = addTransaction(QDate(2024, 5, 1), 1, "2.50", food, QStringLiteral("bread"));
        milk = addTransaction(QDate(2024, 5, 2), 1, "1.10", food, QStringLiteral("milk"));
        EnsureSyncCaptureTables(db());
    }
    void TearDown() override { TClock::setFixed(QDateTime()); }
    TDbConnection &db() { return dm->Connection(); }
    // The entries written since the last call, in order.
    QList<TEntry> taken()
    {
        QList<TEntry> list;
        TDbQuery q = db().query(QStringLiteral("SELECT tbl, kind, lo, hi, cols, repl, origin, vals FROM tlw_sync_out ORDER BY n"));
        while (q.next())
            list << TEntry{q.text(0), int(q.int64(1)), q.int64(2), q.isNull(3) ? q.int64(2) : q.int64(3), q.text(4),
                           q.value(5), int(q.int64(6)), q.value(7).toByteArray()};
        db().execute(QStringLiteral("DELETE FROM tlw_sync_out"));
        return list;
    }
    TTransaction stored(qint32 tid)
    {
        TTransaction t;
        EXPECT_TRUE(dm->GetTransactionData(tid, t));
        return t;
    }
    qint32 food = 0, rent = 0, bread = 0, milk = 0;
};

} // namespace

TEST_F(CaptureTest, EachActionSaysWhatItChangedAndNoMore)
{
    TLedgerEdits edits(*dm);
    TTransaction t;
    t.FDate = QDate(2024, 5, 3);
    t.FTransactionType = 1;
    t.FAmountOut = *Money::parse(QStringLiteral("4"));
    ASSERT_TRUE(edits.AddTransaction(t).Ok);
    EXPECT_EQ(taken(), (QList<TEntry>{{QStringLiteral("transactions"), sokAdded, t.FId, t.FId, {}, {}, 0}}));

    // Only the columns that changed (the stamp of an edit changes with it).
    TTransaction b = stored(bread);
    b.FNotes = QStringLiteral("rye bread");
    ASSERT_TRUE(edits.UpdateTransactions({b}).Ok);
    const QList<TEntry> edit = taken();
    ASSERT_EQ(edit.size(), 1);
    EXPECT_EQ(edit[0].kind, sokChanged);
    EXPECT_EQ(edit[0].lo, bread);
    EXPECT_TRUE(edit[0].cols.split(QLatin1Char(',')).contains(QStringLiteral("notes"))) << edit[0].cols.toStdString();
    EXPECT_FALSE(edit[0].cols.contains(QStringLiteral("inflow")));

    // A category deleted with its replacement; its rows moved.
    ASSERT_TRUE(edits.DeleteCategory(food, rent).Ok);
    const QList<TEntry> deleted = taken();
    QList<TEntry> categories, moved;
    for (const TEntry &e : deleted)
        (e.table == QLatin1String("categories") ? categories : moved) << e;
    ASSERT_EQ(categories.size(), 1);
    EXPECT_EQ(categories[0].kind, sokDeleted);
    EXPECT_EQ(categories[0].lo, food);
    EXPECT_EQ(categories[0].repl, QVariant(qlonglong(rent)));
    // Its values go with it, for the history may be trimmed before the deletion is sent.
    const QStringList columns = categories[0].cols.split(QLatin1Char(','));
    const QList<QVariant> values = SyncUnpack(categories[0].vals);
    ASSERT_EQ(values.size(), columns.size());
    EXPECT_EQ(values[columns.indexOf(QStringLiteral("name"))].toString(), QStringLiteral("Food"));
    EXPECT_EQ(moved.size(), 2);
    for (const TEntry &e : moved)
        EXPECT_TRUE(e.kind == sokChanged && e.cols.contains(QStringLiteral("catid")));

    // Undone: the category comes back whole (added again, with its id), the rows change back.
    ASSERT_TRUE(edits.Undo().Ok);
    bool back = false;
    for (const TEntry &e : taken())
        back = back || (e.table == QLatin1String("categories") && e.kind == sokAdded && e.lo == food);
    EXPECT_TRUE(back);
}

TEST_F(CaptureTest, AnImportSaysItsRowsComeFromAStatement)
{
    TLedgerEdits edits(*dm);
    const TEditResult imported = edits.StoreImport(2, [this] {
        addTransaction(QDate(2024, 5, 5), 1, "3", food, QStringLiteral("one"));
        return addTransaction(QDate(2024, 5, 6), 1, "4", food, QStringLiteral("two"));
    });
    ASSERT_TRUE(imported.Ok);
    EXPECT_EQ(taken(), (QList<TEntry>{{QStringLiteral("transactions"), sokAdded, imported.Id - 1, imported.Id, {}, {},
                                       int(TSyncOrigin::Statement)}}));
}

TEST_F(CaptureTest, NothingIsWrittenWhileTheFileDoesNotSync)
{
    db().execute(QStringLiteral("DROP TABLE tlw_sync_out"));
    TLedgerEdits edits(*dm);
    ASSERT_TRUE(edits.DeleteTransactions({milk}).Ok);
    EXPECT_FALSE(SyncCaptureOn(db()));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name='tlw_sync_out'")).toLongLong(), 0);
}

TEST_F(CaptureTest, PackedValuesReadBackWithTheirTypes)
{
    const QByteArray packed =
        db().scalar(QStringLiteral("SELECT tlw_sync_pack(-5, 2.5, 'Grüße', x'00ff', NULL, '')")).toByteArray();
    const QList<QVariant> values = SyncUnpack(packed);
    ASSERT_EQ(values.size(), 6);
    EXPECT_EQ(values[0], QVariant(qlonglong(-5)));
    EXPECT_EQ(values[1], QVariant(2.5));
    EXPECT_EQ(values[2], QVariant(QStringLiteral("Grüße")));
    EXPECT_EQ(values[3], QVariant(QByteArray("\x00\xff", 2)));
    EXPECT_TRUE(values[4].isNull());
    EXPECT_EQ(values[5], QVariant(QString()));
    // Cut short, it reads as nothing rather than as wrong values.
    EXPECT_TRUE(SyncUnpack(packed.left(packed.size() - 3)).isEmpty());
}
