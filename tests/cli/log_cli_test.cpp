// --log FILE: what tallowby-cli does, for a bug report, and never the user's data.
#include <gtest/gtest.h>

#include "cli/cli_support.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>

namespace {

// Gives an empty string when the file cannot be opened, so a log that was never written fails the
// isEmpty check below.
QString readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    // An ASSERT in a void helper ends only the helper; the calling test goes on with whatever was
    // written.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

} // namespace

// A day of use with a protected file, each call with a log of its own: the logs
// tell what happened in every layer, and hold no amount, note, name, file name,
// statement text or password.
TEST(LogCli, ALogTellsWhatHappenedButNothingPrivate)
{
    const QDir dir(freshTestDir(QStringLiteral("log")));
    const QString file = dir.filePath(QStringLiteral("Haushalt Pomeranze.tlwf"));
    const QString statement = dir.filePath(QStringLiteral("Kontoauszug Pomeranze.qif"));
    // Two statement entries whose amounts, payee and memo must never reach a log. With --dates
    // mdy, 03/07/2024 reads as the 7th of March, inside the month the summary asks for.
    writeFile(statement, "!Type:Bank\nD03/07/2024\nT-7,777.55\nPQuokkastrasse Bakery\nMMemo Wombat\n^\n"
                         "D03/08/2024\nT1,234.56\nPLohn Nordlicht\n^\n");
    // The password reaches the CLI only through the environment variable named after
    // --password-env. The locale is fixed so every run starts from the same setting.
    const QStringList env{QStringLiteral("TLW_SECRET=Pw-Kiwi-8812"), QStringLiteral("LC_ALL=en_US.UTF-8")};
    const QStringList pw{QStringLiteral("--password-env"), QStringLiteral("TLW_SECRET")};
    const QList<QStringList> calls = {
        QStringList{QStringLiteral("init"), file} + pw,
        QStringList{QStringLiteral("add-category"), file, QStringLiteral("Zebrafinch Supplies"), QStringLiteral("--group"),
                    QStringLiteral("Aviary")} + pw,
        QStringList{QStringLiteral("add-transaction"), file, QStringLiteral("2024-03-05"), QStringLiteral("4321.98"),
                    QStringLiteral("--notes"), QStringLiteral("Marzipanbrot am Hafen"), QStringLiteral("--category"),
                    QStringLiteral("zebrafinch supplies")} + pw,
        QStringList{QStringLiteral("import"), file, statement, QStringLiteral("--dates"), QStringLiteral("mdy")} + pw,
        QStringList{QStringLiteral("summary"), file, QStringLiteral("--month"), QStringLiteral("2024-03"),
                    QStringLiteral("--json")} + pw,
        QStringList{QStringLiteral("undo"), file} + pw,
        QStringList{QStringLiteral("categories"), file}, // without the password: refused
    };
    QString logs;
    int n = 0;
    for (const QStringList &call : calls) {
        // n counts from 1, so the calls write run1.log through run7.log, one log per call.
        const QString log = dir.filePath(QStringLiteral("run%1.log").arg(++n));
        // --log stands before the command or among its options.
        QStringList args = call;
        // Odd calls put --log FILE before the command, and even calls append --log=FILE after
        // their options. For example, init (n=1) gets the leading form and add-category (n=2) the
        // trailing one.
        if (n % 2)
            args = QStringList{QStringLiteral("--log"), log} + args;
        else
            args << QStringLiteral("--log=") + log;
        const CliResult r = runCli(args, env);
        // Only the last call, where n equals calls.size() (7), is expected to exit with 1, because
        // it has no password.
        EXPECT_EQ(r.code, n == calls.size() ? 1 : 0) << call.first().toStdString() << ": " << r.err.toStdString();
        const QString text = readFile(log);
        // Even the refused call must leave a non-empty log.
        EXPECT_FALSE(text.isEmpty()) << call.first().toStdString();
        logs += text;
    }
    // The layer lines are looked for in all logs joined together. "budget file not opened" can
    // only come from the refused last call.
    for (const char *layer : {"tallowby.store: budget file opened", "tallowby.ledger: Add Transaction: 1 rows",
                              "tallowby.ledger: undo of Import", "tallowby.import: statement read: 2 entries",
                              "tallowby.import: stored 2 entries", "tallowby.store: budget file not opened",
                              "tallowby.ui: command \"summary\""})
        EXPECT_TRUE(logs.contains(QLatin1String(layer))) << layer << "\n" << logs.toStdString();
    // Amounts are checked with and without thousands separators, and the category name in both
    // letter cases it was given in. The test folder's path is included so that no file path leaks
    // into a log.
    for (const char *secret : {"Pw-Kiwi-8812", "Zebrafinch", "zebrafinch", "Aviary", "Marzipanbrot", "Quokkastrasse",
                               "Wombat", "Nordlicht", "Pomeranze", "4321", "7777", "7,777", "1234", "1,234", "Bakery",
                               qPrintable(dir.path())})
        EXPECT_FALSE(logs.contains(QLatin1String(secret))) << secret << "\n" << logs.toStdString();
}

TEST(LogCli, ALogThatCannotBeWrittenOrHasNoFileIsRefused)
{
    const QString dir = freshTestDir(QStringLiteral("log-refused"));
    // --log as the last argument, with no file after it, is a usage error and exits with 2.
    const CliResult noFile = runCli({QStringLiteral("languages"), QStringLiteral("--log")});
    EXPECT_EQ(noFile.code, 2);
    EXPECT_TRUE(noFile.err.contains(QLatin1String("--log needs a file"))) << noFile.err.toStdString();
    // A folder as the log path exits with 1 before the command runs: languages prints nothing to
    // standard output.
    const CliResult folder = runCli({QStringLiteral("--log"), dir, QStringLiteral("languages")});
    EXPECT_EQ(folder.code, 1);
    EXPECT_TRUE(folder.err.contains(QLatin1String("cannot write the log"))) << folder.err.toStdString();
    EXPECT_TRUE(folder.out.isEmpty());
    // Without --log nothing but warnings reaches standard error.
    const CliResult quiet = runCli({QStringLiteral("languages")});
    EXPECT_EQ(quiet.code, 0);
    EXPECT_TRUE(quiet.err.isEmpty()) << quiet.err.toStdString();
}
