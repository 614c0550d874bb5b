// Files that are not budget files are refused before anything is written.
#include <gtest/gtest.h>

#include "import/data_module.h"
#include "support/scripted_ui.h"
#include "support/test_env.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace {
QByteArray hashOf(const QString &file)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

void makeSqlite(const QString &file, const QString &sql)
{
    TDbConnection db;
    QFile(file).open(QIODevice::WriteOnly); // an empty file opens as a new database
    ASSERT_EQ(db.open(file, {}), TOpenResult::Opened);
    for (const QString &statement : sql.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        db.execute(statement);
}
} // namespace

TEST(ForeignFile, RefusedUnchanged)
{
    struct Row { const char *what; QString sql; };
    const QList<Row> rows{
        {"zero bytes", {}},
        {"other tables", QStringLiteral("CREATE TABLE photos (id INTEGER PRIMARY KEY, path TEXT)")},
        {"a transactions table of another shape",
         QStringLiteral("CREATE TABLE accounts (id INTEGER);CREATE TABLE transactions (id INTEGER PRIMARY KEY, amount REAL)")},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        const QString file = QDir(freshTestDir()).filePath(QStringLiteral("other.db"));
        makeSqlite(file, r.sql);
        const QByteArray before = hashOf(file);
        TScriptedUi ui;
        Tdm dm(nullptr, &ui);
        dm.CurrentBudgetFile = dm.AddBudgetFile(file, QStringLiteral("Other"));
        dm.InitData();
        EXPECT_FALSE(dm.CheckConnection());
        EXPECT_EQ(ui.messages, QStringList{QStringLiteral("not a budget file")});
        EXPECT_EQ(hashOf(file), before);
    }
}

// An older budget file is brought in line all at once or not at all.
TEST(ForeignFile, FailedUpgradeOfABudgetFileChangesNothing)
{
    const QString file = QDir(freshTestDir()).filePath(QStringLiteral("old.tlwf"));
    {
        Tdm dm;
        ASSERT_TRUE(dm.CreateDataBaseFile(file));
        ASSERT_EQ(dm.OpenFile(file, {}), TOpenResult::Opened);
        dm.CheckDatabase();
        // Lacks the recurring table, and the name of one index is taken by a view.
        dm.Connection().execute(QStringLiteral("DROP TABLE schedule"));
        dm.Connection().execute(QStringLiteral("DROP INDEX tdate"));
        dm.Connection().execute(QStringLiteral("CREATE VIEW tdate AS SELECT 1"));
    }
    Tdm dm;
    ASSERT_EQ(dm.OpenFile(file, {}), TOpenResult::Opened);
    const auto shape = [&] {
        return dm.Connection().scalar(QStringLiteral("SELECT group_concat(type || name, ' ') FROM sqlite_master")).toString();
    };
    const QString before = shape();
    EXPECT_THROW(dm.CheckDatabase(), TDbError);
    EXPECT_EQ(shape(), before);
}
