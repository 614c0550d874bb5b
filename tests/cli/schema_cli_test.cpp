/*
 * Tests the init and check commands. init makes a new ledger silently and refuses an existing
 * file, and check lists the schema it finds. An encrypted ledger opens only when --password-env
 * names the environment variable holding its password.
 */
#include <gtest/gtest.h>

#include "cli/cli_support.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

TEST(SchemaCli, InitThenCheckIssuesNothing)
{
    const QString file = QDir(freshTestDir()).filePath(QStringLiteral("new.tlwf"));
    const CliResult init = runCli({QStringLiteral("init"), file});
    ASSERT_EQ(init.code, 0) << init.err.toStdString();
    // Quiet on success, as Unix tools are; check shows what it made.
    EXPECT_EQ(init.out, QString());
    EXPECT_EQ(init.err, QString());

    const CliResult check = runCli({QStringLiteral("check"), file});
    ASSERT_EQ(check.code, 0) << check.err.toStdString();
    EXPECT_FALSE(check.out.contains(QLatin1String("executed: ")));
    EXPECT_TRUE(check.out.contains(QLatin1String("  column notes text 200\n")));
    EXPECT_TRUE(check.out.contains(QLatin1String("  index reference (reference)\n")));
    // MultilineOption makes ^ match at each line start, so this counts the table lines: 8 tables.
    EXPECT_EQ(check.out.count(QRegularExpression(QStringLiteral("^table "), QRegularExpression::MultilineOption)), 8);
    EXPECT_EQ(check.out.count(QStringLiteral("  index ")), 17); // nine made by init, eight of the keys

    EXPECT_NE(runCli({QStringLiteral("init"), file}).code, 0); // never over an existing file
    // CLI commands must not write a settings file into the test home.
    EXPECT_FALSE(QFile::exists(QDir(testHome()).filePath(QStringLiteral(".config/tallowby.ini"))));
}

TEST(SchemaCli, EncryptedFileNeedsItsPassword)
{
    const QString file = QDir(freshTestDir()).filePath(QStringLiteral("secret.tlwf"));
    // The password holds spaces, quotes and a non-ASCII letter, so it must reach the program
    // through the environment unchanged.
    const QStringList env{QStringLiteral("TLW_PW=a \"quoted\" pässword")};
    ASSERT_EQ(runCli({QStringLiteral("init"), file, QStringLiteral("--password-env"), QStringLiteral("TLW_PW")}, env).code, 0);

    const CliResult without = runCli({QStringLiteral("check"), file});
    EXPECT_NE(without.code, 0);
    // Without the password, check fails with a message that covers both a protected file and a
    // file that is not a budget at all.
    EXPECT_TRUE(without.err.contains(QLatin1String("password-protected or not a budget file"))) << without.err.toStdString();

    const CliResult with = runCli({QStringLiteral("check"), file, QStringLiteral("--password-env"), QStringLiteral("TLW_PW")}, env);
    EXPECT_EQ(with.code, 0) << with.err.toStdString();
    EXPECT_TRUE(with.out.contains(QLatin1String("table transactions")));

    const CliResult missing = runCli({QStringLiteral("check"), QDir(testHome()).filePath(QStringLiteral("none.tlwf"))});
    EXPECT_NE(missing.code, 0);
    // A path that does not exist gets its own message, distinct from the password case.
    EXPECT_TRUE(missing.err.contains(QLatin1String("no such file")));
}
