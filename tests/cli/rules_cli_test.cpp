// tallowby-cli rules: listing, trying, and changes that the history undoes.
#include <gtest/gtest.h>

#include "cli/cli_support.h"
#include "support/test_env.h"

#include <QDir>

namespace {

// Each test gets a fresh ledger with Food added before Rent. The steps therefore use 2 for Rent,
// and the JSON shows catid 1 for Food.
struct RulesCli : ::testing::Test
{
    void SetUp() override
    {
        file = QDir(freshTestDir()).filePath(QStringLiteral("l.tlwf"));
        ASSERT_EQ(runCli({QStringLiteral("init"), file}).code, 0);
        for (const char *name : {"Food", "Rent"})
            ASSERT_EQ(runCli({QStringLiteral("add-category"), file, QLatin1String(name)}).code, 0);
    }
    // Prefixes the rules command and the ledger, so each step passes only its options.
    CliResult rules(QStringList more) { return runCli(QStringList{QStringLiteral("rules"), file} + more); }
    QString file;
};

} // namespace

TEST_F(RulesCli, ChangesAreListedTriedAndUndone)
{
    struct Step
    {
        QStringList args;
        int code;
        const char *out;
    };
    // Steps share one ledger and compare the exit code and exact stdout. Categories are given by
    // name in any case or by id, and rule texts are listed in capitals. Rules 2 and 3 share SHOP
    // with different categories; the listing marks 2 as the one used, and --try picks rule 2.
    // After the edits, no text and category pair conflicts and the notes disappear. Deleting rule
    // 1 again and naming the unknown category Travel both fail with code 1 and print nothing.
    const Step steps[] = {
        {{QStringLiteral("--add"), QStringLiteral("shop x"), QStringLiteral("--category"), QStringLiteral("food")}, 0,
         "rule 1\nAdd Rule\n"},
        {{QStringLiteral("--add"), QStringLiteral("SHOP"), QStringLiteral("--category"), QStringLiteral("2")}, 0,
         "rule 2\nAdd Rule\n"},
        {{QStringLiteral("--add"), QStringLiteral("Shop"), QStringLiteral("--category"), QStringLiteral("Food")}, 0,
         "rule 3\nAdd Rule\n"},
        {{}, 0,
         "1\tSHOP X\tFood\t0\t-\t-\n"
         "2\tSHOP\tRent\t0\t-\tconflict with 3 (Food), this one is used\n"
         "3\tSHOP\tFood\t0\t-\tconflict with 2 (Rent)\n"},
        {{QStringLiteral("--try"), QStringLiteral("card shop 12")}, 0, "rule 2 (SHOP): Rent\n"},
        {{QStringLiteral("--try"), QStringLiteral("bakery")}, 0, "no rule matches\n"},
        {{QStringLiteral("--edit"), QStringLiteral("3"), QStringLiteral("--text"), QStringLiteral("shop online")}, 0,
         "Edit Rule\n"},
        {{QStringLiteral("--edit"), QStringLiteral("2"), QStringLiteral("--category"), QStringLiteral("Food")}, 0,
         "Edit Rule\n"},
        {{QStringLiteral("--delete"), QStringLiteral("1")}, 0, "Delete Rule\n"},
        {{}, 0, "2\tSHOP\tFood\t0\t-\t-\n3\tSHOP ONLINE\tFood\t0\t-\t-\n"},
        {{QStringLiteral("--delete"), QStringLiteral("1")}, 1, ""},
        {{QStringLiteral("--add"), QStringLiteral("x"), QStringLiteral("--category"), QStringLiteral("Travel")}, 1, ""},
    };
    for (const Step &s : steps) {
        const CliResult r = rules(s.args);
        EXPECT_EQ(r.code, s.code) << s.args.join(u' ').toStdString() << ": " << r.err.toStdString();
        EXPECT_EQ(r.out, QLatin1String(s.out)) << s.args.join(u' ').toStdString();
    }

    // undo reverts only the latest change, the deletion, so rule 1 returns and history marks that
    // entry as undone.
    const CliResult undo = runCli({QStringLiteral("undo"), file});
    EXPECT_EQ(undo.out, QStringLiteral("Undo Delete Rule\n"));
    EXPECT_TRUE(rules({}).out.startsWith(QStringLiteral("1\tSHOP X\tFood\t")));
    EXPECT_TRUE(runCli({QStringLiteral("history"), file}).out.contains(QStringLiteral("undone  Delete Rule")));
    // JSON keys come in alphabetical order; a rule that has never matched has 0 matches and an
    // empty lastused.
    const CliResult json = rules({QStringLiteral("--json")});
    EXPECT_TRUE(json.out.startsWith(QStringLiteral("[{\"category\":\"Food\",\"catid\":1,\"conflictwith\":0,\"id\":1,"
                                                   "\"lastused\":\"\",\"matches\":0,\"text\":\"SHOP X\"}")))
        << json.out.toStdString();
}

TEST_F(RulesCli, WrongCallsAreRefusedWithTheUsage)
{
    // Each call is malformed: --add without a category, an id that is not a number, --edit without
    // a change, two actions at once, --text without --edit, and a stray word. All must give code 2
    // and nothing on stdout.
    const QList<QStringList> calls = {
        {QStringLiteral("--add"), QStringLiteral("x")},
        {QStringLiteral("--delete"), QStringLiteral("one")},
        {QStringLiteral("--edit"), QStringLiteral("1")},
        {QStringLiteral("--try"), QStringLiteral("x"), QStringLiteral("--delete"), QStringLiteral("1")},
        {QStringLiteral("--text"), QStringLiteral("x")},
        {QStringLiteral("extra")},
    };
    for (const QStringList &call : calls) {
        const CliResult r = rules(call);
        EXPECT_EQ(r.code, 2) << call.join(u' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << call.join(u' ').toStdString();
    }
}
