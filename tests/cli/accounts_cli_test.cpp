// tallowby-cli accounts, account, transfer and reconcile: accounts added and
// closed, a transfer that leaves the month's totals alone, balances as JSON,
// and a reconciliation shown, refused while it does not add up, then finished.
#include <gtest/gtest.h>

#include "cli/cli_support.h"
#include "support/test_env.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Passed as an extra environment entry to every command run through cli(), so date-dependent
// output is computed against this moment and not the real clock.
const QString kNow = QStringLiteral("TALLOWBY_NOW=2025-03-10 12:00:00");

// Each test starts from its own freshly initialised file, and cli() and the helpers below all run
// against it.
struct AccountsCli : ::testing::Test
{
    QString file;
    void SetUp() override
    {
        file = QDir(freshTestDir()).filePath(QStringLiteral("accounts.tlwf"));
        ASSERT_EQ(runCli({QStringLiteral("init"), file}).code, 0);
    }
    CliResult cli(const QStringList &words)
    {
        // Puts the file right after the command word, so {"transfer", date, ...} runs as transfer
        // FILE date ...; words must not be empty, since first() needs an element.
        QStringList args{words.first(), file};
        args += words.mid(1);
        return runCli(args, {kNow});
    }
    // Runs a command expected to succeed and parses its standard output; a failing call is
    // reported but the test goes on, and output that is not JSON yields an empty object whose
    // lookups then fail the later checks.
    QJsonObject json(const QStringList &words)
    {
        const CliResult r = cli(words);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        return QJsonDocument::fromJson(r.out.toUtf8()).object();
    }
    // Lists all accounts afresh on each call, so it reflects the file after the last command; the
    // name must match exactly, and an unknown name gives an empty object.
    QJsonObject account(const QString &name)
    {
        for (const QJsonValue &v : json({QStringLiteral("accounts"), QStringLiteral("--json")}).value(QStringLiteral("accounts")).toArray())
            if (v.toObject().value(QStringLiteral("name")).toString() == name)
                return v.toObject();
        return {};
    }
};

TEST_F(AccountsCli, TransferAndReconcileFromTheCommandLine)
{
    // A new file has its one account.
    EXPECT_EQ(account(QStringLiteral("Household")).value(QStringLiteral("today")).toString(), QStringLiteral("0.00"));
    // A second account, a card opened at -120.50; the transfer below moves money into it.
    ASSERT_EQ(cli({"account", "--add", "Visa", "--kind", "card", "--opening", "-120.50", "--date", "2025-01-01"}).code, 0);
    // This differs from Visa only in case and is still refused with exit code 1, so account names
    // clash regardless of case.
    const CliResult twin = cli({"account", "--add", "visa"});
    EXPECT_EQ(twin.code, 1);
    EXPECT_TRUE(twin.err.contains(QStringLiteral("already an account named visa"))) << twin.err.toStdString();

    // With no account given, both rows land in Household: 1500 in, 45.20 out.
    ASSERT_EQ(cli({"add-transaction", "2025-03-02", "1500", "--income"}).code, 0);
    ASSERT_EQ(cli({"add-transaction", "2025-03-03", "45.20"}).code, 0);
    const QJsonObject before = json({"summary", "--month", "2025-03", "--json"});
    const CliResult moved = cli({"transfer", "2025-03-05", "120.50", "--from", "household", "--to", "Visa"});
    ASSERT_EQ(moved.code, 0) << moved.err.toStdString();
    const QJsonObject after = json({"summary", "--month", "2025-03", "--json"});
    // A transfer between two of the file's own accounts is neither income nor expense, so each of
    // these summary figures must equal its value from before.
    for (const char *key : {"TotalIn", "TotalOut", "NetIncome", "RunningTotal"})
        EXPECT_EQ(after.value(QLatin1String(key)), before.value(QLatin1String(key))) << key;
    // 1500 - 45.20 - 120.50 = 1334.30 for Household, and Visa's -120.50 + 120.50 = 0.00; the
    // lower-case household above found Household.
    EXPECT_EQ(account(QStringLiteral("Household")).value(QStringLiteral("today")).toString(), QStringLiteral("1334.30"));
    EXPECT_EQ(account(QStringLiteral("Visa")).value(QStringLiteral("today")).toString(), QStringLiteral("0.00"));
    // An unknown destination is refused with 1, like other calls the data rejects.
    EXPECT_EQ(cli({"transfer", "2025-03-05", "5", "--from", "Visa", "--to", "Nowhere"}).code, 1);

    // Nothing cleared yet: the statement's 1500 - 45.20 does not add up, and --finish changes nothing.
    QJsonObject r = json({"reconcile", "Household", "--date", "2025-03-04", "--balance", "1454.80", "--json"});
    // With nothing cleared, the cleared balance counts as zero, so the whole 1454.80 remains as
    // the difference.
    EXPECT_EQ(r.value(QStringLiteral("difference")).toString(), QStringLiteral("1454.80"));
    // Two uncleared rows, matching the income and the expense dated before the statement date.
    EXPECT_EQ(r.value(QStringLiteral("uncleared")).toInt(), 2);
    const CliResult refused = cli({"reconcile", "Household", "--date", "2025-03-04", "--balance", "1454.80", "--finish"});
    EXPECT_EQ(refused.code, 1);
    // isNull() holds only for a JSON null, so the key must be present and empty; a missing account
    // or key would fail here.
    EXPECT_TRUE(account(QStringLiteral("Household")).value(QStringLiteral("last_reconciled")).isNull());
}

// A statement's rows go to the account its bank account was mapped to; the
// first time, with two accounts, the user names it; its closing balance waits
// for the reconciliation.
TEST_F(AccountsCli, StatementsFindTheirAccount)
{
    const QString statement = fixturePath(QStringLiteral("import/ofx_bank_sgml.ofx"));
    // With a second account in the file, the import cannot pick the account itself and must be
    // told which one.
    ASSERT_EQ(cli({"account", "--add", "Visa", "--kind", "card"}).code, 0);
    const CliResult unnamed = cli({QStringLiteral("import"), statement});
    EXPECT_EQ(unnamed.code, 1);
    // The error names the statement's bank account by number and type and points to the --account
    // option; nothing is imported, as the unchanged 0.00 shows.
    EXPECT_TRUE(unnamed.err.contains(QStringLiteral("000111222 (CHECKING)"))) << unnamed.err.toStdString();
    EXPECT_TRUE(unnamed.err.contains(QStringLiteral("--account"))) << unnamed.err.toStdString();
    EXPECT_EQ(account(QStringLiteral("Household")).value(QStringLiteral("today")).toString(), QStringLiteral("0.00"));

    // The lower-case household finds Household, and this maps the bank account to it for later
    // imports.
    const CliResult named = cli({QStringLiteral("import"), statement, QStringLiteral("--account"), QStringLiteral("household")});
    ASSERT_EQ(named.code, 0) << named.err.toStdString();
    const QJsonObject household = account(QStringLiteral("Household"));
    // Imported rows count as cleared, so the cleared balance equals the statement's closing
    // balance, which is stored with its date until reconciliation.
    EXPECT_EQ(household.value(QStringLiteral("cleared")).toString(), QStringLiteral("1442.66"));
    EXPECT_EQ(household.value(QStringLiteral("statement_balance")).toString(), QStringLiteral("1442.66"));
    EXPECT_EQ(household.value(QStringLiteral("statement_date")).toString(), QStringLiteral("2024-01-31"));
    // Known now: the same statement again needs no name (and stores nothing twice).
    const CliResult again = cli({QStringLiteral("import"), statement});
    EXPECT_EQ(again.code, 0) << again.err.toStdString();
    // Three bank accounts not known yet cannot all go to one.
    const CliResult multi = cli({QStringLiteral("import"), fixturePath(QStringLiteral("import/ofx_multi.qfx")),
                                 QStringLiteral("--account"), QStringLiteral("Visa")});
    // The import is refused with 1 and Visa stays at 0.00, so none of the three accounts' rows
    // were written.
    EXPECT_EQ(multi.code, 1);
    EXPECT_EQ(account(QStringLiteral("Visa")).value(QStringLiteral("today")).toString(), QStringLiteral("0.00"));

    QJsonObject r = json({"reconcile", "Household", "--date", "2024-01-31", "--balance", "1442.66", "--json"});
    // Cleared balance and statement balance are both 1442.66, so nothing is left to explain.
    EXPECT_EQ(r.value(QStringLiteral("difference")).toString(), QStringLiteral("0.00"));
    r = json({"reconcile", "Household", "--date", "2024-01-31", "--balance", "1442.66", "--finish", "--json"});
    EXPECT_TRUE(r.value(QStringLiteral("finished")).toBool());
    // Finishing records the statement date as the account's last reconciliation.
    EXPECT_EQ(account(QStringLiteral("Household")).value(QStringLiteral("last_reconciled")).toString(), QStringLiteral("2024-01-31"));
    // Undone as one.
    ASSERT_EQ(cli({"undo"}).code, 0);
    EXPECT_TRUE(account(QStringLiteral("Household")).value(QStringLiteral("last_reconciled")).isNull());
}

TEST_F(AccountsCli, ClosingAndRenaming)
{
    ASSERT_EQ(cli({"account", "--add", "Cash", "--kind", "cash"}).code, 0);
    ASSERT_EQ(cli({"account", "--rename", "cash", "Wallet"}).code, 0);
    ASSERT_EQ(cli({"account", "--close", "Wallet"}).code, 0);
    EXPECT_TRUE(account(QStringLiteral("Wallet")).value(QStringLiteral("closed")).toBool());
    EXPECT_EQ(cli({"account", "--close", "Household"}).code, 1); // the last open one
    // An unknown kind is a usage error with exit code 2, unlike refused changes, which end with 1.
    EXPECT_EQ(cli({"account", "--add", "X", "--kind", "gold"}).code, 2);
    EXPECT_EQ(cli({"account", "--close", "Nobody"}).code, 1);
    // Only the add, the rename and the close succeeded; the three refused calls leave no history
    // entry.
    EXPECT_EQ(cli({"history"}).out.count(QStringLiteral("Account")), 3);
}

} // namespace
