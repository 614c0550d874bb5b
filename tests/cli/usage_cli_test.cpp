/*
 * Checks how tallowby-cli answers calls it cannot carry out, and that help is printed normally. A
 * table of bad argument lists is run through runCli one at a time. Each must exit with code 2,
 * leave standard output empty, and write exactly one line to standard error. That line must
 * contain both the listed fault text and the listed usage hint. A second test expects help to exit
 * 0 on standard output, both as a command list and for one command.
 */
#include <gtest/gtest.h>

#include "cli/cli_support.h"
#include "support/test_env.h"

// Every refusal is one line on standard error that says what is wrong and how
// to call the command; nothing reaches standard output.
TEST(UsageCli, RefusalsSayWhatIsWrongAndHowToCall)
{
    // what and how are matched as substrings of the error line, so each holds only the part that
    // must appear.
    const struct
    {
        QStringList args;
        const char *what;
        const char *how;
    } cases[] = {
        {{}, "no command given", "tallowby-cli help"},
        {{"nosuch"}, "unknown command nosuch", "tallowby-cli help"},
        {{"due"}, "wants 1 argument (FILE), got 0", "usage: tallowby-cli due FILE"},
        {{"import", "x.tlwf"}, "wants 2 arguments (FILE STATEMENT), got 1", "usage: tallowby-cli import FILE STATEMENT"},
        {{"export", "x.tlwf", "--to", "2024-03-01"}, "--from is missing", "usage: tallowby-cli export FILE --from"},
        {{"export", "x.tlwf", "--from", "2024-03-31", "--to", "2024-03-01"}, "--from is after --to",
         "usage: tallowby-cli export FILE"},
        {{"summary", "x.tlwf", "--month", "2024-13"}, "--month wants YYYY-MM", "usage: tallowby-cli summary FILE"},
        {{"set-password", "x.tlwf"}, "--new-password-env is missing", "usage: tallowby-cli set-password FILE"},
        {{"check", "x.tlwf", "--bogus"}, "unknown option --bogus", "usage: tallowby-cli check FILE"},
        {{"parse", "x.qif", "--dates", "ymd"}, "--dates takes mdy or dmy", "usage: tallowby-cli parse STATEMENT"},
        {{"check", "x.tlwf", "--password-env", "TALLOWBY_TEST_UNSET"}, "TALLOWBY_TEST_UNSET", "usage: tallowby-cli check"},
        {{"summary", "x.tlwf", "--month", "2024-03", "--password-env", "TALLOWBY_TEST_UNSET"}, "TALLOWBY_TEST_UNSET",
         "usage: tallowby-cli summary"},
        {{"parse", fixturePath(QStringLiteral("pipeline/nodatecolumn.csv"))}, "no date column", "usage: tallowby-cli parse"},
    };
    // Each case starts its own process, so one case's failure cannot affect the next.
    for (const auto &c : cases) {
        const CliResult r = runCli(c.args);
        // The joined arguments label every failed expectation, telling which call went wrong.
        const std::string call = c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(r.code, 2) << call;
        EXPECT_TRUE(r.out.isEmpty()) << call;
        // Exactly one newline means a single line; a second line of detail or a stack of messages
        // fails here.
        EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << call << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.what))) << call << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.how))) << call << ": " << r.err.toStdString();
    }
}

TEST(UsageCli, HelpGoesToStandardOutput)
{
    const CliResult r = runCli({QStringLiteral("help")});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.err.isEmpty());
    // The general help must list export on its own indented line.
    EXPECT_TRUE(r.out.contains(QLatin1String("\n  export  "))) << r.out.toStdString();
    // Help for a single command starts with that command's full usage line.
    EXPECT_TRUE(runCli({QStringLiteral("help"), QStringLiteral("export")})
                    .out.startsWith(QLatin1String("usage: tallowby-cli export FILE --from YYYY-MM-DD")));
}
