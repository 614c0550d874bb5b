/*
 * Runs the chart command on a small ledger written straight into the database and checks its JSON:
 * the twelve-month totals, the expenses pie by category or by group, and exit code 2 for a bad
 * month or period. chartLedger builds a new file for each test, and series and pointValues pick a
 * series by title and reduce its points to their value strings.
 */
#include <gtest/gtest.h>

#include "cli/cli_support.h"
#include "store/engine.h"
#include "support/test_env.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Food spending in May and June 2024, a salary in June, and spending before the year.
QString chartLedger()
{
    // EXPECT is used rather than ASSERT because gtest's ASSERT cannot be used in a function that
    // returns a value.
    const QString file = QDir(freshTestDir()).filePath(QStringLiteral("chart.tlwf"));
    EXPECT_EQ(runCli({QStringLiteral("init"), file}).code, 0);
    TDbConnection db;
    EXPECT_EQ(db.open(file, {}), TOpenResult::Opened);
    db.execute(QStringLiteral("INSERT INTO categories(name,typeid,groupname) VALUES('Food',1,'Home')"));
    const qint64 food = db.lastInsertId();
    // Amounts are in the store's scale, where 10000 stands for one unit: 200000 is 20.00, 455000
    // is 45.50 and 100000000 is 10000.00; every row uses the Food category.
    const struct
    {
        const char *date;
        qint64 in, out;
        int type;
    } rows[] = {{"2023-12-31", 100000000, 0, 2}, {"2024-05-10", 0, 200000, 1}, {"2024-06-03", 0, 455000, 1},
                {"2024-06-01", 10000000, 0, 2}};
    for (const auto &r : rows)
        db.execute(QStringLiteral("INSERT INTO transactions(tdate,inflow,outflow,catid,typeid,notes) VALUES(?,?,?,?,?,'')"),
                   {{{}, QString::fromLatin1(r.date)}, {{}, r.in}, {{}, r.out}, {{}, food}, {{}, r.type}});
    return file;
}

QJsonObject series(const QJsonObject &chart, const QString &title)
{
    // Returns the first series with that title, or an empty object, whose points list is then
    // empty.
    for (const QJsonValue &s : chart.value(QStringLiteral("series")).toArray())
        if (s.toObject().value(QStringLiteral("title")).toString() == title)
            return s.toObject();
    return {};
}

QStringList pointValues(const QJsonObject &series)
{
    QStringList out;
    for (const QJsonValue &p : series.value(QStringLiteral("points")).toArray())
        out << p.toObject().value(QStringLiteral("value")).toString();
    return out;
}

} // namespace

TEST(ChartCli, TotalsOverviewOfTwelveMonths)
{
    const QString file = chartLedger();
    const CliResult r = runCli({QStringLiteral("chart"), file, QStringLiteral("--month"), QStringLiteral("2024-06"),
                                QStringLiteral("--json")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QJsonObject chart = QJsonDocument::fromJson(r.out.toUtf8()).object();
    const QStringList expenses = pointValues(series(chart, QStringLiteral("Expenses")));
    ASSERT_EQ(expenses.size(), 12);
    // The twelve months end with June 2024, so the last two points are May's 20.00 and June's
    // 45.50.
    EXPECT_EQ(expenses.mid(10), (QStringList{"20.00", "45.50"}));
    const QStringList running = pointValues(series(chart, QStringLiteral("Running Total")));
    ASSERT_EQ(running.size(), 12);
    // 10000.00 from before the year + 1000.00 - 20.00 - 45.50 = 10934.50, so the running total
    // starts from all earlier rows.
    EXPECT_EQ(running.last(), QStringLiteral("10934.50"));
}

TEST(ChartCli, ExpensesPieByCategoryOrGroup)
{
    const QString file = chartLedger();
    // Without options the pie shows June's Food spending alone; with --groups and ytd it shows
    // group Home over January to June, 20.00 + 45.50 = 65.50.
    const struct
    {
        QStringList options;
        QString firstLabel, firstValue;
    } cases[] = {
        {{}, "Food", "45.50"},
        {{"--groups", "--period", "ytd"}, "Home", "65.50"},
    };
    for (const auto &c : cases) {
        const CliResult r = runCli(QStringList{QStringLiteral("chart"), file, QStringLiteral("--month"),
                                               QStringLiteral("2024-06"), QStringLiteral("--pie"), QStringLiteral("--json")}
                                   + c.options);
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        const QJsonObject chart = QJsonDocument::fromJson(r.out.toUtf8()).object();
        const QJsonArray points = series(chart, QStringLiteral("Expenses")).value(QStringLiteral("points")).toArray();
        ASSERT_EQ(points.size(), 2); // the category or group, then the net income
        EXPECT_EQ(points[0].toObject().value(QStringLiteral("label")).toString(), c.firstLabel);
        EXPECT_EQ(points[0].toObject().value(QStringLiteral("value")).toString(), c.firstValue);
        EXPECT_EQ(points[1].toObject().value(QStringLiteral("label")).toString(), QStringLiteral("Net Income"));
    }
}

TEST(ChartCli, RefusesBadMonthAndPeriod)
{
    const QString file = chartLedger();
    // Month 13 and an unknown period are both usage errors.
    EXPECT_EQ(runCli({QStringLiteral("chart"), file, QStringLiteral("--month"), QStringLiteral("2024-13")}).code, 2);
    EXPECT_EQ(runCli({QStringLiteral("chart"), file, QStringLiteral("--month"), QStringLiteral("2024-06"),
                      QStringLiteral("--pie"), QStringLiteral("--period"), QStringLiteral("week")})
                  .code,
              2);
}
