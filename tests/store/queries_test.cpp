#include <gtest/gtest.h>

#include "import/data_module.h"
#include "support/test_env.h"

#include <QDir>

TEST(QueryHelpers, ClosedConnectionTouchesNothing)
{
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
    auto rec = dm.GetOneForUpdate(QStringLiteral("transactions"), QStringLiteral("tid"), 0);
    ASSERT_TRUE(rec);
    EXPECT_TRUE(rec->isEmpty());
    rec->setValue(QStringLiteral("tdate"), QDate(2024, 3, 5));
    rec->setValue(QStringLiteral("notes"), QStringLiteral("it's \"quoted\""));
    const qint64 id = rec->Post();
    EXPECT_GT(id, 0);
    EXPECT_EQ(dm.GetEarliestDate(), QDate(2024, 3, 5));
    EXPECT_EQ(dm.GetOne(QStringLiteral("SELECT notes, tid FROM transactions"), QStringLiteral("tid")).toLongLong(), id);

    auto again = dm.GetOneForUpdate(QStringLiteral("transactions"), QStringLiteral("tid"), id);
    EXPECT_EQ(again->value(QStringLiteral("notes")).toString(), QStringLiteral("it's \"quoted\""));
    again->setValue(QStringLiteral("notes"), QStringLiteral("changed"));
    again->Post();

    auto set = dm.GetDataSetPrepare(
        QStringLiteral("SELECT tid, notes FROM transactions WHERE tdate BETWEEN :from_date AND :to_date"),
        QDate(2024, 3, 1), QDate(2024, 3, 31));
    ASSERT_EQ(set->recordCount(), 1);
    EXPECT_EQ(set->fieldByName(QStringLiteral("notes")).toString(), QStringLiteral("changed"));
    dm.Connection().execute(QStringLiteral("DELETE FROM transactions"));
    dm.RequeryDataset(set.get());
    EXPECT_EQ(set->recordCount(), 0);

    EXPECT_THROW(dm.GetTable(QStringLiteral("transactions; DROP TABLE x")), TDbError);
    // A broken query reaches the caller, except in GetEarliestDate.
    EXPECT_THROW(dm.GetOne(QStringLiteral("SELECT nonsense FROM")), TDbError);
    dm.Connection().execute(QStringLiteral("DROP TABLE transactions"));
    EXPECT_EQ(dm.GetEarliestDate(), QDate::currentDate());
}
