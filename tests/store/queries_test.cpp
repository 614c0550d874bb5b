/*
 * Tests the Tdm query helpers in two settings: a connection that was never opened, and a freshly
 * created ledger file. On the open file it covers single-value reads, reading and saving a record
 * through GetOneForUpdate and Post, prepared date-range data sets with requery, and the
 * earliest-date lookup. The steps of the second test share one table and run in order: insert,
 * edit, range query, delete, then drop the table. Each step depends on the state the previous one
 * left.
 */
#include <gtest/gtest.h>

#include "import/data_module.h"
#include "support/test_env.h"

#include <QDir>

TEST(QueryHelpers, ClosedConnectionTouchesNothing)
{
    // The connection is never opened, so each helper must return an invalid value, a null pointer
    // or an empty list rather than throw.
    Tdm dm;
    EXPECT_FALSE(dm.GetOne(QStringLiteral("SELECT * FROM nowhere")).isValid());
    EXPECT_FALSE(dm.GetOneDate(QStringLiteral("SELECT * FROM nowhere")).isValid());
    EXPECT_EQ(dm.GetTable(QStringLiteral("transactions")), nullptr);
    EXPECT_EQ(dm.GetOneForUpdate(QStringLiteral("transactions"), QStringLiteral("tid"), 0), nullptr);
    EXPECT_EQ(dm.GetDataSetPrepare(QStringLiteral("SELECT 1"), QDate(2024, 1, 1), QDate(2024, 1, 31)), nullptr);
    EXPECT_TRUE(dm.CheckDatabase().isEmpty());
}

TEST(QueryHelpers, OpenLedger)
{
    const QString file = QDir(freshTestDir()).filePath(QStringLiteral("ledger.tlwf"));
    ASSERT_TRUE(TDbConnection::createFile(file, {}));
    Tdm dm;
    ASSERT_EQ(dm.Connection().open(file, {}), TOpenResult::Opened);
    dm.CheckDatabase();

    EXPECT_FALSE(dm.GetEarliestDate().isValid()); // empty table: 0, not today
    // Key 0 matches no row, so the record comes back empty and Post inserts it, returning the new
    // tid.
    auto rec = dm.GetOneForUpdate(QStringLiteral("transactions"), QStringLiteral("tid"), 0);
    ASSERT_TRUE(rec);
    EXPECT_TRUE(rec->isEmpty());
    rec->setValue(QStringLiteral("tdate"), QDate(2024, 3, 5));
    rec->setValue(QStringLiteral("notes"), QStringLiteral("it's \"quoted\""));
    const qint64 id = rec->Post();
    EXPECT_GT(id, 0);
    EXPECT_EQ(dm.GetEarliestDate(), QDate(2024, 3, 5));
    // The second argument names the column to return, so tid comes back even though notes is
    // listed first.
    EXPECT_EQ(dm.GetOne(QStringLiteral("SELECT notes, tid FROM transactions"), QStringLiteral("tid")).toLongLong(), id);

    auto again = dm.GetOneForUpdate(QStringLiteral("transactions"), QStringLiteral("tid"), id);
    EXPECT_EQ(again->value(QStringLiteral("notes")).toString(), QStringLiteral("it's \"quoted\""));
    again->setValue(QStringLiteral("notes"), QStringLiteral("changed"));
    again->Post();

    auto set = dm.GetDataSetPrepare(
        QStringLiteral("SELECT tid, notes FROM transactions WHERE tdate BETWEEN :from_date AND :to_date"),
        QDate(2024, 3, 1), QDate(2024, 3, 31));
    // The range 2024-03-01 to 2024-03-31 includes the row dated 2024-03-05; a count of one shows
    // the second Post updated the row rather than adding another.
    ASSERT_EQ(set->recordCount(), 1);
    EXPECT_EQ(set->fieldByName(QStringLiteral("notes")).toString(), QStringLiteral("changed"));
    dm.Connection().execute(QStringLiteral("DELETE FROM transactions"));
    // The same set is rerun in place after the delete, so its count drops to zero without
    // preparing a new set.
    dm.RequeryDataset(set.get());
    EXPECT_EQ(set->recordCount(), 0);

    // A table name carrying extra SQL must raise TDbError instead of being run.
    EXPECT_THROW(dm.GetTable(QStringLiteral("transactions; DROP TABLE x")), TDbError);
    // A broken query reaches the caller, except in GetEarliestDate.
    EXPECT_THROW(dm.GetOne(QStringLiteral("SELECT nonsense FROM")), TDbError);
    dm.Connection().execute(QStringLiteral("DROP TABLE transactions"));
    EXPECT_EQ(dm.GetEarliestDate(), QDate::currentDate());
}

// The quick day reader must read every stored form exactly as the full one does.
TEST(QueryHelpers, DayOfAStoredDateEqualsTheFullReading)
{
    // The inputs cover null, dates with and without a time, fractional seconds, a time in a
    // clock-change gap, a T separator, trailing junk, unpadded parts, a different field order,
    // impossible dates, empty and space-led strings, native date types and an integer; only
    // agreement between the two readers is required.
    const QVariant values[] = {
        QVariant(),
        QStringLiteral("2024-05-03"),
        QStringLiteral("2024-05-03 12:30:00"),
        QStringLiteral("2024-05-03 12:30:00.123"),
        QStringLiteral("2024-03-31 02:30:00"), // a lost hour in many zones
        QStringLiteral("2024-05-03T10:00:00"),
        QStringLiteral("2024-05-03x"),
        QStringLiteral("2024-5-3"),
        QStringLiteral("2024-5-3 1:2:3"),
        QStringLiteral("05/03/2024"),
        QStringLiteral("2024-02-30"),
        QStringLiteral("2024-13-01 00:00:00"),
        QStringLiteral(""),
        QStringLiteral(" 2024-05-03"),
        QDate(2024, 2, 29),
        QDateTime(QDate(2024, 2, 29), QTime(23, 59)),
        QVariant(qlonglong(20240503)),
    };
    for (const QVariant &v : values)
        EXPECT_EQ(dateFromDb(v), dateTimeFromDb(v).date()) << v.toString().toStdString();
    // One positive check, so the loop cannot pass merely because both readers return an invalid
    // date.
    EXPECT_EQ(dateFromDb(QStringLiteral("2024-05-03")), QDate(2024, 5, 3));
}
