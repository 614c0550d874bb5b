// tallowby-cli budget: setting, showing and estimating budgets, each change one
// step of the history, and JSON figures equal to the shared computation's.
#include <gtest/gtest.h>

#include "cli/cli_support.h"
#include "import/data_module.h"
#include "ledger/budget_figures.h"
#include "support/scripted_ui.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Passed as extra environment to every budget() call; with it the current month is 2025-03, which
// the no-month and estimate checks rely on.
const QString kNow = QStringLiteral("TALLOWBY_NOW=2025-03-10 12:00:00");

struct BudgetCli : ::testing::Test
{
    QString file;
    // Category ids returned by the inserts in SetUp.
    qint64 food = 0, fuel = 0, pay = 0;

    void SetUp() override
    {
        file = QDir(freshTestDir()).filePath(QStringLiteral("budget.tlwf"));
        ASSERT_EQ(runCli({QStringLiteral("init"), file}).code, 0);
        // Seeds the file directly through the database rather than through commands, so none of it
        // becomes a step of the history, which WrongCallsAndRefusedChanges checks is empty.
        TDbConnection db;
        ASSERT_EQ(db.open(file, {}), TOpenResult::Opened);
        // All seed rows go in one transaction, committed only at the end of SetUp.
        TDbTransaction batch(db);
        const auto category = [&db](const char *name, int type, const char *group) {
            db.execute(QStringLiteral("INSERT INTO categories(name,typeid,groupname) VALUES(?,?,?)"),
                       {{{}, QLatin1String(name)}, {{}, type}, {{}, QLatin1String(group)}});
            // The new row's id is the category id that the tests look lines up by.
            return db.lastInsertId();
        };
        food = category("Food", 1, "Home");
        fuel = category("Fuel", 1, "Car");
        pay = category("Pay", 2, "");
        // Amounts are given in cents and multiplied by 100 for storage, where 10000 stands for one
        // unit: 31000 becomes 3100000 and is shown as 310.00.
        const auto row = [&db](const char *day, qint64 in, qint64 out, qint64 catid, int type) {
            db.execute(QStringLiteral("INSERT INTO transactions(tdate,inflow,outflow,catid,typeid,atid) VALUES(?,?,?,?,?,0)"),
                       {{{}, QDate::fromString(QLatin1String(day), Qt::ISODate)}, {{}, in * 100}, {{}, out * 100},
                        {{}, catid}, {{}, type}});
        };
        // Food in December 2024 is counted by the three-month estimate for March 2025 but falls
        // outside the 2025 year report.
        row("2024-12-03", 0, 9000, food, 1);
        row("2025-01-03", 0, 12000, food, 1);
        // An inflow of 10.00 on Food with type 3, which lowers Food's January spending from 120.00
        // to 110.00 in the estimate.
        row("2025-01-05", 1000, 0, food, 3);
        row("2025-02-03", 0, 31000, food, 1);
        row("2025-02-07", 0, 6000, fuel, 1);
        row("2025-02-25", 250000, 0, pay, 2);
        // A held scheduled payment of 40.00 on Fuel, due 2025-02-20; it appears as February's
        // planned amount for Fuel.
        db.execute(QStringLiteral("INSERT INTO schedule(tnext,stype,inflow,outflow,catid,typeid,notes,hold) "
                                  "VALUES('2025-02-20',4,0,400000,?,1,'fuel card',1)"),
                   {{{}, fuel}});
        batch.commit();
    }
    CliResult budget(QStringList args)
    {
        // Prepending the file first and then the command yields budget FILE args....
        args.prepend(file);
        args.prepend(QStringLiteral("budget"));
        return runCli(args, {kNow});
    }
    QJsonObject figures(const QString &month)
    {
        const CliResult r = budget({QStringLiteral("--month"), month, QStringLiteral("--json")});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        return QJsonDocument::fromJson(r.out.toUtf8()).object();
    }
    // Finds a category's line by id, or returns an empty object when the month has no such line.
    static QJsonObject line(const QJsonObject &f, qint64 catid)
    {
        for (const QJsonValue &v : f.value(QStringLiteral("categories")).toArray())
            if (v.toObject().value(QStringLiteral("catid")).toInteger() == catid)
                return v.toObject();
        return {};
    }
};

TEST_F(BudgetCli, SetShowUndoRoundTrip)
{
    // With neither --month nor --every-month, the amount becomes Food's every-month budget, and
    // the category name is matched regardless of case.
    CliResult r = budget({QStringLiteral("--set"), QStringLiteral("food"), QStringLiteral("300")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("Set Budget\n"));
    // The category may also be given by id, and a comma decimal is read as 250.50; this amount
    // holds for February only.
    r = budget({QStringLiteral("--set"), QString::number(food), QStringLiteral("250,50"), QStringLiteral("--month"),
                QStringLiteral("2025-02")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    r = budget({QStringLiteral("--set"), QStringLiteral("Fuel"), QStringLiteral("50"), QStringLiteral("--carry"),
                QStringLiteral("on"), QStringLiteral("--every-month")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // keep leaves the amount alone and only turns carry-over on for January, so the step is named
    // Change Carry-over.
    r = budget({QStringLiteral("--set"), QStringLiteral("Fuel"), QStringLiteral("keep"), QStringLiteral("--carry"),
                QStringLiteral("on"), QStringLiteral("--month"), QStringLiteral("2025-01")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("Change Carry-over\n"));

    const QJsonObject feb = figures(QStringLiteral("2025-02"));
    EXPECT_EQ(feb.value(QStringLiteral("month")).toString(), QStringLiteral("2025-02"));
    const QJsonObject f = line(feb, food);
    // February's own 250.50 wins over the every-month 300.00; spending of 310.00 leaves 250.50 -
    // 310.00 = -59.50, hence over.
    EXPECT_EQ(f.value(QStringLiteral("budget")).toString(), QStringLiteral("250.50"));
    EXPECT_EQ(f.value(QStringLiteral("every_month")).toString(), QStringLiteral("300.00"));
    EXPECT_EQ(f.value(QStringLiteral("this_month")).toString(), QStringLiteral("250.50"));
    EXPECT_EQ(f.value(QStringLiteral("spent")).toString(), QStringLiteral("310.00"));
    EXPECT_EQ(f.value(QStringLiteral("left")).toString(), QStringLiteral("-59.50"));
    EXPECT_TRUE(f.value(QStringLiteral("over")).toBool());
    const QJsonObject fu = line(feb, fuel);
    // January's 50.00 went unspent and carries in, so left is 50.00 + 50.00 - 60.00 spent - 40.00
    // planned = 0.00.
    EXPECT_EQ(fu.value(QStringLiteral("carry_from")).toString(), QStringLiteral("2025-01"));
    EXPECT_EQ(fu.value(QStringLiteral("carried_in")).toString(), QStringLiteral("50.00"));
    EXPECT_EQ(fu.value(QStringLiteral("spent")).toString(), QStringLiteral("60.00"));
    EXPECT_EQ(fu.value(QStringLiteral("planned")).toString(), QStringLiteral("40.00"));
    EXPECT_EQ(fu.value(QStringLiteral("left")).toString(), QStringLiteral("0.00"));
    EXPECT_FALSE(line(feb, pay).value(QStringLiteral("budgeted")).toBool());
    const QJsonObject expense = feb.value(QStringLiteral("totals")).toObject().value(QStringLiteral("expense")).toObject();
    // The expense totals add Food's 250.50 and Fuel's 50.00, and left adds -59.50 and 0.00.
    EXPECT_EQ(expense.value(QStringLiteral("budget")).toString(), QStringLiteral("300.50"));
    EXPECT_EQ(expense.value(QStringLiteral("left")).toString(), QStringLiteral("-59.50"));

    // The same figures as the computation the window shows, on the same file.
    {
        TScriptedUi ui;
        Tdm dm(nullptr, &ui);
        // Opens the same file through the data module the window uses, then computes each month
        // with the shared function.
        dm.CurrentBudgetFile = dm.AddBudgetFile(file, QStringLiteral("Budget"));
        dm.InitData();
        ASSERT_TRUE(dm.CheckConnection());
        for (const QDate &month : {QDate(2025, 1, 1), QDate(2025, 2, 1), QDate(2025, 3, 1)}) {
            const TBudgetFigures shared = ComputeBudgetMonth(dm, month);
            const QJsonObject json = figures(month.toString(QStringLiteral("yyyy-MM")));
            const QJsonArray lines = json.value(QStringLiteral("categories")).toArray();
            // Lines are compared by position, so the command must list the categories in the same
            // number and order as the shared figures.
            ASSERT_EQ(lines.size(), shared.Categories.size());
            for (int i = 0; i < lines.size(); ++i) {
                const QJsonObject o = lines.at(i).toObject();
                const TBudgetLine &l = shared.Categories.at(i);
                EXPECT_EQ(o.value(QStringLiteral("catid")).toInteger(), l.Category);
                EXPECT_EQ(o.value(QStringLiteral("budget")).toString(), l.Budget.toString());
                EXPECT_EQ(o.value(QStringLiteral("carried_in")).toString(), l.CarriedIn.toString());
                EXPECT_EQ(o.value(QStringLiteral("spent")).toString(), l.Spent.toString());
                EXPECT_EQ(o.value(QStringLiteral("planned")).toString(), l.Planned.toString());
                EXPECT_EQ(o.value(QStringLiteral("left")).toString(), l.Left.toString());
            }
            EXPECT_EQ(json.value(QStringLiteral("unbudgeted")).toString(), shared.Unbudgeted.toString());
        }
    }

    // Text: one line per category, group and type total.
    r = budget({QStringLiteral("--month"), QStringLiteral("2025-02")});
    ASSERT_EQ(r.code, 0);
    // Tab-separated fields: kind, type, group, category id, name, budget, carried in, spent,
    // planned, left and status.
    EXPECT_TRUE(r.out.contains(QStringLiteral("\ncategory\texpense\tHome\t%1\tFood\t250.50\t0.00\t310.00\t0.00\t-59.50\tover\n").arg(food)))
        << r.out.toStdString();
    // A group line leaves the id empty and names the group; its figures are Fuel's alone, the only
    // budgeted category in Car.
    EXPECT_TRUE(r.out.contains(QStringLiteral("\ngroup\texpense\tCar\t\tCar\t50.00\t50.00\t60.00\t40.00\t0.00\tok\n")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("\nunbudgeted\t0.00\n")));
    // Without --month: the current month.
    EXPECT_TRUE(budget({QStringLiteral("--json")}).out.contains(QStringLiteral("\"month\":\"2025-03\"")));

    // Each change was one step of the history.
    const CliResult undo = runCli({QStringLiteral("undo"), file});
    ASSERT_EQ(undo.code, 0) << undo.err.toStdString();
    // The first undo takes back January's carry change; Fuel's every-month carry remains and
    // reports 2025-03 as carry_from.
    EXPECT_EQ(line(figures(QStringLiteral("2025-02")), fuel).value(QStringLiteral("carry_from")).toString(),
              QStringLiteral("2025-03"));
    ASSERT_EQ(runCli({QStringLiteral("undo"), file}).code, 0);
    // The second undo removes Fuel's every-month budget and carry, so carry_from is null.
    EXPECT_TRUE(line(figures(QStringLiteral("2025-02")), fuel).value(QStringLiteral("carry_from")).isNull());
    ASSERT_EQ(runCli({QStringLiteral("undo"), file}).code, 0);
    // The third undo removes February's 250.50, leaving the every-month 300.00; redo brings it
    // back.
    EXPECT_EQ(line(figures(QStringLiteral("2025-02")), food).value(QStringLiteral("budget")).toString(), QStringLiteral("300.00"));
    ASSERT_EQ(runCli({QStringLiteral("redo"), file}).code, 0);
    EXPECT_EQ(line(figures(QStringLiteral("2025-02")), food).value(QStringLiteral("budget")).toString(), QStringLiteral("250.50"));

    // none removes the month's amount: back to every month.
    ASSERT_EQ(budget({QStringLiteral("--set"), QStringLiteral("Food"), QStringLiteral("none"), QStringLiteral("--month"),
                      QStringLiteral("2025-02")}).code, 0);
    EXPECT_EQ(line(figures(QStringLiteral("2025-02")), food).value(QStringLiteral("budget")).toString(), QStringLiteral("300.00"));
}

// Budget vs. actual of a month and of its year, as HTML on standard output.
TEST_F(BudgetCli, ReportOfTheMonthAndOfTheYear)
{
    // Only Food gets a budget: 300.00 every month and 250.50 in February, while Fuel stays without
    // one.
    ASSERT_EQ(budget({QStringLiteral("--set"), QStringLiteral("Food"), QStringLiteral("300")}).code, 0);
    ASSERT_EQ(budget({QStringLiteral("--set"), QStringLiteral("Food"), QStringLiteral("250.50"), QStringLiteral("--month"),
                      QStringLiteral("2025-02")}).code, 0);
    // --html - writes the report to standard output, and the en_US locale fixes the month name and
    // the thousands separator that the checks look for.
    const auto report = [this](const char *templ) {
        return runCli({QStringLiteral("report"), file, QStringLiteral("--template"), QLatin1String(templ),
                       QStringLiteral("--month"), QStringLiteral("2025-02"), QStringLiteral("--html"), QStringLiteral("-")},
                      {kNow, QStringLiteral("LC_ALL=en_US.UTF-8")});
    };
    const CliResult month = report("budget");
    ASSERT_EQ(month.code, 0) << month.err.toStdString();
    // For February: budget 250.50, actual 310.00, and 59.50 over.
    for (const char *expected : {"Budget vs. Actual", "February", "Food", "250.50", "310.00", "59.50"})
        EXPECT_TRUE(month.out.contains(QLatin1String(expected))) << expected;
    EXPECT_FALSE(month.out.contains(QStringLiteral("Fuel"))) << "no budget, so in no sum";
    // The year's budget is 11 × 300.00 + 250.50 = 3,550.50, the actual is (120.00 - 10.00) +
    // 310.00 = 420.00, and 3,550.50 - 420.00 = 3,130.50.
    const CliResult year = report("budget-year");
    ASSERT_EQ(year.code, 0) << year.err.toStdString();
    // Eleven months of 300.00 and February's 250.50; 90.00 of 2024 is not in 2025's year.
    for (const char *expected : {"2025", "3,550.50", "420.00", "3,130.50"})
        EXPECT_TRUE(year.out.contains(QLatin1String(expected))) << expected << "\n" << year.out.toStdString();
}

TEST_F(BudgetCli, EstimateShowsThenAppliesAsOneStep)
{
    // Shows estimates from the three months before March 2025, rounded to multiples of 10, without
    // writing them.
    CliResult r = budget({QStringLiteral("--estimate"), QStringLiteral("3"), QStringLiteral("--round"), QStringLiteral("10"),
                          QStringLiteral("--json")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QJsonObject shown = QJsonDocument::fromJson(r.out.toUtf8()).object();
    EXPECT_EQ(shown.value(QStringLiteral("month")).toString(), QStringLiteral("2025-03"));
    EXPECT_FALSE(shown.value(QStringLiteral("applied")).toBool());
    const QJsonArray rows = shown.value(QStringLiteral("estimates")).toArray();
    ASSERT_EQ(rows.size(), 3);
    // Fuel (group Car before Home), Food: 90 + (120 - 10) + 310 over three months, then Pay.
    EXPECT_EQ(rows[0].toObject().value(QStringLiteral("estimate")).toString(), QStringLiteral("20.00"));
    EXPECT_EQ(rows[1].toObject().value(QStringLiteral("catid")).toInteger(), food);
    // (90.00 + 110.00 + 310.00) / 3 = 170.00.
    EXPECT_EQ(rows[1].toObject().value(QStringLiteral("average")).toString(), QStringLiteral("170.00"));
    EXPECT_EQ(rows[1].toObject().value(QStringLiteral("estimate")).toString(), QStringLiteral("170.00"));
    // For Pay, 2500.00 / 3 = 833.3333 at four decimals, rounded to 830.00.
    EXPECT_EQ(rows[2].toObject().value(QStringLiteral("average")).toString(), QStringLiteral("833.3333"));
    EXPECT_EQ(rows[2].toObject().value(QStringLiteral("estimate")).toString(), QStringLiteral("830.00"));
    // Showing alone wrote nothing: Food still has no March budget.
    EXPECT_FALSE(line(figures(QStringLiteral("2025-03")), food).value(QStringLiteral("budgeted")).toBool());

    r = budget({QStringLiteral("--estimate"), QStringLiteral("3"), QStringLiteral("--round"), QStringLiteral("10"),
                QStringLiteral("--apply")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // All three estimates go in as one step, named after their count.
    EXPECT_TRUE(r.out.endsWith(QStringLiteral("Estimate 3 Budgets\n"))) << r.out.toStdString();
    // Applied estimates become every-month budgets.
    EXPECT_EQ(line(figures(QStringLiteral("2025-03")), pay).value(QStringLiteral("every_month")).toString(), QStringLiteral("830.00"));
    // One undo removes all three.
    ASSERT_EQ(runCli({QStringLiteral("undo"), file}).code, 0);
    EXPECT_FALSE(line(figures(QStringLiteral("2025-03")), pay).value(QStringLiteral("budgeted")).toBool());
}

TEST_F(BudgetCli, WrongCallsAndRefusedChanges)
{
    // One wrong call per case: its arguments, the exit code and a piece of the error text; 2 marks
    // a malformed call and 1 a call the data refuses.
    struct TCase
    {
        QStringList args;
        int code;
        const char *err;
    };
    const QList<TCase> cases = {
        {{QStringLiteral("--set"), QStringLiteral("Food")}, 2, "--set takes CATEGORY AMOUNT"},
        {{QStringLiteral("--estimate"), QStringLiteral("5")}, 2, "--estimate takes 3, 6 or 12"},
        {{QStringLiteral("--set"), QStringLiteral("Food"), QStringLiteral("5"), QStringLiteral("--every-month"),
          QStringLiteral("--month"), QStringLiteral("2025-01")},
         2, "--month and --every-month go one at a time"},
        {{QStringLiteral("--set"), QStringLiteral("Food"), QStringLiteral("5"), QStringLiteral("--carry"), QStringLiteral("yes")},
         2, "--carry takes on or off"},
        {{QStringLiteral("--set"), QStringLiteral("Food"), QStringLiteral("12x")}, 2, "is not an amount"},
        {{QStringLiteral("--apply")}, 2, "--round and --apply go with --estimate"},
        {{QStringLiteral("--month"), QStringLiteral("2025-13")}, 2, "--month wants YYYY-MM"},
        {{QStringLiteral("--set"), QStringLiteral("Travel"), QStringLiteral("5")}, 1, "no category Travel"},
        {{QStringLiteral("--set"), QStringLiteral("Food"), QStringLiteral("-5")}, 1, "A budget cannot be negative."},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const CliResult r = budget(c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_TRUE(r.err.contains(QLatin1String(c.err))) << r.err.toStdString();
    }
    // No call in the table changed the file, so the history is still empty.
    EXPECT_EQ(runCli({QStringLiteral("history"), file, QStringLiteral("--json")}).out.trimmed(), QStringLiteral("[]"));

    // A read-only file refuses the change and still shows the figures.
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner));
    const CliResult r = budget({QStringLiteral("--set"), QStringLiteral("Food"), QStringLiteral("5")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("nothing was changed"))) << r.err.toStdString();
    EXPECT_EQ(budget({QStringLiteral("--month"), QStringLiteral("2025-02")}).code, 0);
    // Gives write permission back so the file is writable again after the test.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace
