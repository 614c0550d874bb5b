/*
 * Checks delete-range end to end. A new ledger gets four dated rows, then four runs follow in
 * turn: a range with no rows, a range with both ends matching, a run with --backup, and a bad
 * date. After each run the test reads the row count straight from the file.
 */
#include <gtest/gtest.h>

#include "cli/cli_support.h"
#include "import/data_module.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>

namespace {

// Counts transactions in an unencrypted file. It gives -1 if the file will not open, so a wrong
// backup path fails the count check.
int countOf(const QString &file)
{
    TDbConnection db;
    if (db.open(file, {}) != TOpenResult::Opened)
        return -1;
    return db.scalar(QStringLiteral("SELECT count(*) FROM transactions")).toInt();
}

TEST(DeleteRangeCli, DeletesTheDaysWithOrWithoutABackup)
{
    const QDir dir(freshTestDir());
    const QString file = dir.filePath(QStringLiteral("l.tlwf"));
    ASSERT_EQ(runCli({QStringLiteral("init"), file}).code, 0);
    {
        TDbConnection db;
        ASSERT_EQ(db.open(file, {}), TOpenResult::Opened);
        for (const char *day : {"2024-03-01", "2024-03-31", "2024-04-01", "2024-05-10"})
            db.execute(QStringLiteral("INSERT INTO transactions (tdate, notes) VALUES (:d, 'x')"),
                       {{QStringLiteral(":d"), QString::fromLatin1(day)}});
    }
    const CliResult none = runCli({QStringLiteral("delete-range"), file, QStringLiteral("2024-04-02"), QStringLiteral("2024-05-09")});
    EXPECT_EQ(none.code, 0);
    EXPECT_TRUE(none.out.startsWith(QStringLiteral("No transactions found between "))) << none.out.toStdString();
    EXPECT_EQ(countOf(file), 4);

    // Both 2024-03-31 and 2024-04-01 match, so both range ends are inclusive: 4 rows become 2.
    const CliResult plain = runCli({QStringLiteral("delete-range"), file, QStringLiteral("2024-03-31"), QStringLiteral("2024-04-01")});
    EXPECT_EQ(plain.code, 0) << plain.err.toStdString();
    EXPECT_EQ(plain.out, QStringLiteral("deleted 2 transactions\n"));
    EXPECT_EQ(countOf(file), 2);

    const CliResult backup = runCli({QStringLiteral("delete-range"), file, QStringLiteral("2024-01-01"),
                                     QStringLiteral("2024-03-01"), QStringLiteral("--backup")});
    ASSERT_EQ(backup.code, 0) << backup.err.toStdString();
    EXPECT_TRUE(backup.out.endsWith(QStringLiteral("deleted 1 transactions\n")));
    // The backup's path is the text after the first ': ' on the first output line.
    const QString written = backup.out.section(QLatin1Char('\n'), 0, 0).section(QStringLiteral(": "), 1);
    EXPECT_EQ(countOf(written), 2) << "the backup was taken before the deletion";
    EXPECT_EQ(countOf(file), 1);

    // A date not in ISO form is a usage error, exit code 2.
    EXPECT_EQ(runCli({QStringLiteral("delete-range"), file, QStringLiteral("March"), QStringLiteral("2024-04-01")}).code, 2);
}

} // namespace
