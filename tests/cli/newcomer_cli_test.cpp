// tallowby-cli as someone new to it meets it: help, mistypes, the checks of
// add-transaction, categories by name, and the hints of its messages.
#include <gtest/gtest.h>

#include "cli/cli_support.h"
#include "import/data_module.h"
#include "support/test_env.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

struct NewcomerCli : ::testing::Test
{
    // Each test gets its own home.tlwf made by init. A failed ASSERT here stops the test before
    // its body runs.
    void SetUp() override
    {
        file = QDir(freshTestDir()).filePath(QStringLiteral("home.tlwf"));
        ASSERT_EQ(runCli({QStringLiteral("init"), file}).code, 0);
    }
    // The file is put in as the second argument, after the command. For example, {"summary",
    // "--month", "2024-03"} becomes {"summary", file, "--month", "2024-03"}.
    CliResult cli(QStringList args) const
    {
        args.insert(1, file);
        return runCli(args, {QStringLiteral("LC_ALL=en_US.UTF-8")});
    }
    // Opens without a password and gives -1 when the file does not open or the count yields no
    // row.
    int transactionCount() const
    {
        TDbConnection db;
        if (db.open(file, {}) != TOpenResult::Opened)
            return -1;
        TDbQuery q = db.query(QStringLiteral("SELECT count(*) FROM transactions"));
        return q.next() ? q.value(0).toInt() : -1;
    }
    // On failure it gives a text marker; its toLongLong is 0, so a comparison with a real id
    // fails.
    QVariant categoryOfTransaction(qint64 tid) const
    {
        TDbConnection db;
        if (db.open(file, {}) != TOpenResult::Opened)
            return QStringLiteral("<not open>");
        TDbQuery q = db.query(QStringLiteral("SELECT catid FROM transactions WHERE tid = :t"), {{QStringLiteral(":t"), tid}});
        return q.next() ? q.value(0) : QVariant(QStringLiteral("<no row>"));
    }
    QString file;
};

// The answer must be exactly two words, the kind and then the number: "tid 17" gives 17. Any other
// shape gives -1.
qint64 idOf(const CliResult &r, const QString &kind)
{
    const QStringList words = r.out.trimmed().split(QLatin1Char(' '));
    return words.size() == 2 && words.first() == kind ? words.last().toLongLong() : -1;
}

} // namespace

TEST(HelpCli, DashHAndHelpListTheCommandsGroupedAndWrapped)
{
    const CliResult help = runCli({QStringLiteral("help")});
    ASSERT_EQ(help.code, 0);
    // -h and --help must print exactly what help prints.
    EXPECT_EQ(runCli({QStringLiteral("-h")}).out, help.out);
    EXPECT_EQ(runCli({QStringLiteral("--help")}).out, help.out);
    // Every help line fits in 80 columns.
    for (const QString &line : help.out.split(QLatin1Char('\n')))
        EXPECT_LE(line.size(), 80) << line.toStdString();
    for (const char *heading : {"Budget files:", "Transactions and categories:", "Bank statements:",
                                "Totals, reports and exports:", "The program:"})
        EXPECT_TRUE(help.out.contains(QLatin1String(heading))) << heading;
    // Each command once, at the start of a line, as the shell completion reads it.
    for (const char *command : {"init", "summary", "categories", "add-transaction", "import", "report", "languages"})
        EXPECT_EQ(help.out.count(QRegularExpression(QStringLiteral("\n  %1 ").arg(QLatin1String(command)))), 1) << command;
    EXPECT_FALSE(help.out.contains(QLatin1String("Other commands"))) << "every command has its group";

    const CliResult one = runCli({QStringLiteral("report"), QStringLiteral("-h")});
    EXPECT_EQ(one.code, 0);
    EXPECT_TRUE(one.out.startsWith(QLatin1String("usage: tallowby-cli report FILE --template NAME"))) << one.out.toStdString();
    // Every command's own help fits 80 columns too.
    static const QRegularExpression commandLine(QStringLiteral("^  ([a-z-]+)"), QRegularExpression::MultilineOption);
    int commands = 0;
    // Each line starting with two spaces and a lowercase name counts as a command. The count grows
    // in the loop header, once per match.
    for (auto it = commandLine.globalMatch(help.out); it.hasNext(); ++commands) {
        const QString command = it.next().captured(1);
        const CliResult usage = runCli({QStringLiteral("help"), command});
        EXPECT_EQ(usage.code, 0) << command.toStdString();
        for (const QString &line : usage.out.split(QLatin1Char('\n')))
            EXPECT_LE(line.size(), 80) << command.toStdString() << ": " << line.toStdString();
    }
    // More than 25 commands must have been found and checked this way.
    EXPECT_GT(commands, 25);
}

TEST(HelpCli, AMistypeGetsTheClosestName)
{
    const struct
    {
        QStringList args;
        const char *said;
    } cases[] = {
        {{"sumary"}, "unknown command sumary (did you mean summary?)"},
        {{"reprot"}, "(did you mean report?)"},
        {{"categorie"}, "(did you mean categories?)"},
        {{"help", "imprt"}, "(did you mean import?)"},
        {{"summary", "x.tlwf", "--month", "2024-03", "--jsn"}, "unknown option --jsn (did you mean --json?)"},
        {{"report", "x.tlwf", "--templat", "x"}, "(did you mean --template?)"},
    };
    for (const auto &c : cases) {
        const CliResult r = runCli(c.args);
        // Both unknown commands and unknown options are usage errors and exit with 2, including a
        // mistyped name after help.
        EXPECT_EQ(r.code, 2) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.said))) << r.err.toStdString();
    }
    // Nothing near: no guess.
    const CliResult far = runCli({QStringLiteral("xylophone")});
    // A name with nothing close to it gets the unknown-command error with no suggestion.
    EXPECT_FALSE(far.err.contains(QLatin1String("did you mean"))) << far.err.toStdString();
}

TEST_F(NewcomerCli, AddTransactionRefusesASignAndAnotherDateForm)
{
    const struct
    {
        // A minus sign and an amount in parentheses are refused the same way. Slashes, a one-digit
        // month, a dotted date and the 30th of February all fail the yyyy-mm-dd check.
        const char *date, *amount, *said;
    } refused[] = {
        {"2024-01-01", "-5", "no minus sign"},
        {"2024-01-01", "(5.00)", "no minus sign"},
        {"2024/01/01", "5", "yyyy-mm-dd"},
        {"2024-1-01", "5", "yyyy-mm-dd"},
        {"01.01.2024", "5", "yyyy-mm-dd"},
        {"2024-02-30", "5", "yyyy-mm-dd"},
    };
    for (const auto &c : refused) {
        const CliResult r = cli({QStringLiteral("add-transaction"), QLatin1String(c.date), QLatin1String(c.amount)});
        EXPECT_EQ(r.code, 2) << c.date << " " << c.amount;
        EXPECT_TRUE(r.err.contains(QLatin1String(c.said))) << r.err.toStdString();
        // A refusal writes nothing to standard output, and no transaction is stored.
        EXPECT_TRUE(r.out.isEmpty());
    }
    EXPECT_EQ(transactionCount(), 0);

    // The answer is the id alone, one line a script reads.
    const CliResult added = cli({QStringLiteral("add-transaction"), QStringLiteral("2024-01-01"), QStringLiteral("+5")});
    ASSERT_EQ(added.code, 0) << added.err.toStdString();
    // Exactly one newline: the answer is a single line such as "tid 1".
    EXPECT_EQ(added.out.count(QLatin1Char('\n')), 1) << added.out.toStdString();
    EXPECT_GT(idOf(added, QStringLiteral("tid")), 0) << added.out.toStdString();
    EXPECT_EQ(transactionCount(), 1);
}

TEST_F(NewcomerCli, CategoriesAreListedAndTakenByName)
{
    const CliResult food = cli({QStringLiteral("add-category"), QStringLiteral("Food & Drink"), QStringLiteral("--group"),
                                QStringLiteral("Home")});
    ASSERT_EQ(food.code, 0) << food.err.toStdString();
    const qint64 foodId = idOf(food, QStringLiteral("catid"));
    ASSERT_GT(foodId, 0) << food.out.toStdString();
    const CliResult pay = cli({QStringLiteral("add-category"), QStringLiteral("Salary"), QStringLiteral("--income")});
    const qint64 payId = idOf(pay, QStringLiteral("catid"));
    ASSERT_GT(payId, 0) << pay.out.toStdString();

    const CliResult list = cli({QStringLiteral("categories")});
    ASSERT_EQ(list.code, 0) << list.err.toStdString();
    // The tab-separated listing starts with a header line of the four column names.
    EXPECT_TRUE(list.out.startsWith(QLatin1String("catid\tname\ttype\tgroupname\n"))) << list.out.toStdString();
    EXPECT_TRUE(list.out.contains(QStringLiteral("%1\tFood & Drink\texpense\tHome\n").arg(foodId))) << list.out.toStdString();
    // A category without a group leaves the fourth column empty before the newline.
    EXPECT_TRUE(list.out.contains(QStringLiteral("%1\tSalary\tincome\t\n").arg(payId))) << list.out.toStdString();
    const QJsonArray json = QJsonDocument::fromJson(cli({QStringLiteral("categories"), QStringLiteral("--json")}).out.toUtf8()).array();
    bool found = false;
    for (const QJsonValue &v : json) {
        const QJsonObject o = v.toObject();
        if (o.value(QStringLiteral("catid")).toInteger() == foodId) {
            found = true;
            EXPECT_EQ(o.value(QStringLiteral("name")).toString(), QStringLiteral("Food & Drink"));
            EXPECT_EQ(o.value(QStringLiteral("type")).toString(), QStringLiteral("expense"));
            EXPECT_EQ(o.value(QStringLiteral("groupname")).toString(), QStringLiteral("Home"));
        }
    }
    EXPECT_TRUE(found);

    // By name, letter case ignored, and by id.
    const CliResult byName = cli({QStringLiteral("add-transaction"), QStringLiteral("2024-01-02"), QStringLiteral("7"),
                                  QStringLiteral("--category"), QStringLiteral("food & drink")});
    ASSERT_EQ(byName.code, 0) << byName.err.toStdString();
    const qint64 tid = idOf(byName, QStringLiteral("tid"));
    EXPECT_EQ(categoryOfTransaction(tid).toLongLong(), foodId);
    const CliResult moved = cli({QStringLiteral("set-category"), QStringLiteral("Salary"), QStringLiteral("--ids"),
                                 QString::number(tid)});
    ASSERT_EQ(moved.code, 0) << moved.err.toStdString();
    EXPECT_EQ(categoryOfTransaction(tid).toLongLong(), payId);
    // The category can be given by its numeric id as well as by name.
    ASSERT_EQ(cli({QStringLiteral("set-category"), QString::number(foodId), QStringLiteral("--ids"), QString::number(tid)}).code, 0);
    EXPECT_EQ(categoryOfTransaction(tid).toLongLong(), foodId);

    // A name or id that is not there changes nothing and says where the list is.
    for (const char *unknown : {"Fuel", "999"}) {
        const CliResult r = cli({QStringLiteral("add-transaction"), QStringLiteral("2024-01-03"), QStringLiteral("1"),
                                 QStringLiteral("--category"), QLatin1String(unknown)});
        // An unknown category exits with 1, not the usage code 2. The message names the value and
        // the command that lists categories.
        EXPECT_EQ(r.code, 1) << unknown;
        EXPECT_TRUE(r.err.contains(QLatin1String(unknown))) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String("tallowby-cli categories FILE"))) << r.err.toStdString();
    }
    EXPECT_EQ(transactionCount(), 1);

    // delete-category by name, with the replacement by name.
    const CliResult inUse = cli({QStringLiteral("delete-category"), QStringLiteral("FOOD & DRINK")});
    EXPECT_EQ(inUse.code, 1);
    EXPECT_TRUE(inUse.err.contains(QLatin1String("--replace-with"))) << inUse.err.toStdString();
    const CliResult gone = cli({QStringLiteral("delete-category"), QStringLiteral("Food & Drink"), QStringLiteral("--replace-with"),
                                QStringLiteral("salary")});
    ASSERT_EQ(gone.code, 0) << gone.err.toStdString();
    // The transaction now carries the replacement Salary, which was found by its lowercase name.
    EXPECT_EQ(categoryOfTransaction(tid).toLongLong(), payId);
    EXPECT_FALSE(cli({QStringLiteral("categories")}).out.contains(QLatin1String("Food")));
}

TEST_F(NewcomerCli, AProtectedFileOpenedWithoutPasswordNamesTheOption)
{
    const QString locked = QDir(QFileInfo(file).path()).filePath(QStringLiteral("locked.tlwf"));
    // The protected file is made by init with its password taken from TLW_PW.
    ASSERT_EQ(runCli({QStringLiteral("init"), locked, QStringLiteral("--password-env"), QStringLiteral("TLW_PW")},
                     {QStringLiteral("TLW_PW=Sesam-42")})
                  .code,
              0);
    const CliResult without = runCli({QStringLiteral("categories"), locked});
    EXPECT_EQ(without.code, 1);
    EXPECT_TRUE(without.err.contains(QLatin1String("password-protected"))) << without.err.toStdString();
    EXPECT_TRUE(without.err.contains(QLatin1String("--password-env VAR"))) << without.err.toStdString();
    const CliResult wrong = runCli({QStringLiteral("categories"), locked, QStringLiteral("--password-env"), QStringLiteral("TLW_PW")},
                                   {QStringLiteral("TLW_PW=wrong")});
    EXPECT_EQ(wrong.code, 1);
    // A wrong password gets its own message, separate from the missing-password hint above.
    EXPECT_TRUE(wrong.err.contains(QLatin1String("wrong password"))) << wrong.err.toStdString();
    const CliResult right = runCli({QStringLiteral("categories"), locked, QStringLiteral("--password-env"), QStringLiteral("TLW_PW")},
                                   {QStringLiteral("TLW_PW=Sesam-42")});
    EXPECT_EQ(right.code, 0) << right.err.toStdString();
}

// Scripts keep the keys they read; the month the text form names is there too.
TEST_F(NewcomerCli, SummaryJsonKeepsItsKeys)
{
    ASSERT_EQ(cli({QStringLiteral("add-transaction"), QStringLiteral("2024-03-02"), QStringLiteral("5")}).code, 0);
    const CliResult r = cli({QStringLiteral("summary"), QStringLiteral("--month"), QStringLiteral("2024-03"), QStringLiteral("--json")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QJsonObject root = QJsonDocument::fromJson(r.out.toUtf8()).object();
    QStringList keys = root.keys();
    keys.sort();
    // Sorting makes the comparison ignore key order. The object must hold exactly these nine keys.
    EXPECT_EQ(keys, (QStringList{"ExpectedIn", "ExpectedOut", "NetIncome", "RunningTotal", "TotalIn", "TotalOut",
                                 "categories", "days", "month"}));
    EXPECT_EQ(root.value(QStringLiteral("month")).toString(), QStringLiteral("2024-03"));
    // The plain amount "5" counts as money out and is shown with two decimals.
    EXPECT_EQ(root.value(QStringLiteral("TotalOut")).toString(), QStringLiteral("5.00"));
}
