/*
 * Checks the summary command of the command-line program against sums computed with SQL directly
 * on the same budget file. A generated ledger of random rows feeds the JSON test. That test
 * rebuilds every total, the day table and the category table with its own queries and compares
 * them field by field. A small hand-made file checks the tab-separated text form, password
 * handling and exit codes. A third test compares each category's year net with the last cell of
 * the printed simple category report. Each test works in a fresh directory from freshTestDir and
 * creates its file with init before writing rows through TDbConnection.
 */
#include <gtest/gtest.h>

#include "import/data_module.h"
#include "cli/cli_support.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

namespace {

// A budget file made by `init`, filled with random rows over three years.
QString generatedLedger(QList<qint64> *categoryIds)
{
    // The file lives in a fresh test directory, so rows left by an earlier run never mix into the
    // sums.
    const QString file = QDir(freshTestDir()).filePath(QStringLiteral("gen.tlwf"));
    EXPECT_EQ(runCli({QStringLiteral("init"), file}).code, 0);
    TDbConnection db;
    EXPECT_EQ(db.open(file, {}), TOpenResult::Opened);
    // A fixed seed makes the rows the same on every run. A failure can then be reproduced, and the
    // category count checked later keeps holding.
    QRandomGenerator rng(99);
    // All inserts run inside one transaction, which batch.commit() ends after the schedule row is
    // written.
    TDbTransaction batch(db);
    for (int i = 0; i < 12; ++i) {
        // Twelve categories are created. Their names hold a comma and double quotes to exercise
        // quoting in the output. Every fourth (i = 0, 4, 8) gets typeid 2 and the rest typeid 1.
        // groupname is NULL when i is a multiple of 3, otherwise G1 or G2. The new ids are
        // collected so rows can pick them below.
        db.execute(QStringLiteral("INSERT INTO categories(name,typeid,groupname) VALUES(?,?,?)"),
                   {{{}, QStringLiteral("Cat, \"%1\"").arg(i)}, {{}, i % 4 == 0 ? 2 : 1},
                    {{}, i % 3 ? QVariant(QStringLiteral("G%1").arg(i % 3)) : QVariant()}});
        *categoryIds << db.lastInsertId();
    }
    for (int i = 0; i < 2500; ++i) {
        // Dates are spread over 1095 days from 1 January 2022 into late 2024. May 2023 and its
        // year-to-date therefore have rows, and later rows exist that the month and running sums
        // must leave out.
        const QDate d = QDate(2022, 1, 1).addDays(int(rng.bounded(1095)));
        const qint64 amount = qint64(rng.bounded(2000000));
        const int pick = int(rng.bounded(15));
        // pick 0 to 11 chooses a real category, 12 leaves catid NULL, and 13 or 14 use 500, an id
        // with no category row. So about one row in fifteen has no category and two in fifteen
        // carry the dangling id.
        const QVariant catid = pick < 12 ? QVariant(categoryIds->at(pick)) : pick == 12 ? QVariant() : QVariant(500);
        // About one row in three is an inflow with typeid 2; the rest are outflows with typeid 1.
        // The unused amount column is 0.
        const bool in = rng.bounded(3) == 0;
        db.execute(QStringLiteral("INSERT INTO transactions(tdate,inflow,outflow,catid,typeid,notes) VALUES(?,?,?,?,?,?)"),
                   {{{}, d}, {{}, in ? amount : 0}, {{}, in ? 0 : amount}, {{}, catid}, {{}, in ? 2 : 1},
                    {{}, QStringLiteral("row %1").arg(i)}});
    }
    // This is one scheduled outflow of 125000 raw units on the second category, next due 2 May
    // 2023. The JSON test expects five occurrences of it in May.
    db.execute(QStringLiteral("INSERT INTO schedule(tnext,stype,inflow,outflow,catid,typeid,notes,hold) "
                              "VALUES('2023-05-02',1,0,125000,?,1,'weekly',0)"),
               {{{}, categoryIds->at(1)}});
    batch.commit();
    return file;
}

// Formats a raw integer amount as Money text, the form the summary output is compared against; a
// NULL sum becomes 0 through toLongLong. For example, 12345600 gives "1234.56", as the text test
// below shows.
QString money(const QVariant &raw)
{
    return Money::fromRaw(raw.toLongLong()).toString();
}

// Builds the JSON value a summary field should hold. SQL NULL stays JSON null, money columns go
// through money(), text stays a string, and anything else becomes a 64-bit integer. So the
// dangling catid 500 yields a numeric id with a null name.
QJsonValue nullable(const QVariant &v, bool isMoney)
{
    if (v.isNull())
        return QJsonValue::Null;
    if (isMoney)
        return money(v);
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    return QJsonValue(qint64(v.toLongLong()));
}

} // namespace

// The JSON summary of a generated file against sums taken straight from its tables.
TEST(SummaryCli, JsonMatchesPlainSums)
{
    QList<qint64> ids;
    const QString file = generatedLedger(&ids);
    // Asks for May 2023 as JSON; on failure the error stream is printed with the assertion.
    const CliResult r = runCli({QStringLiteral("summary"), file, QStringLiteral("--month"), QStringLiteral("2023-05"),
                                QStringLiteral("--json")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
    // An empty object means standard output did not parse as a JSON object; the raw output is
    // printed to show why.
    ASSERT_FALSE(o.isEmpty()) << r.out.toStdString();

    TDbConnection db;
    ASSERT_EQ(db.open(file, {}), TOpenResult::Opened);
    // The half-open range from :a up to but not including :b covers 1 to 31 May; dates compare as
    // ISO text.
    const TDbParams month{{QStringLiteral(":a"), QStringLiteral("2023-05-01")}, {QStringLiteral(":b"), QStringLiteral("2023-06-01")}};
    // Runs a single-value query and formats it like the summary does, so expected and actual
    // values are compared as the same text.
    auto one = [&](const char *sql, const TDbParams &p) { return money(db.scalar(QLatin1String(sql), p)); };
    EXPECT_EQ(o[QStringLiteral("TotalIn")].toString(), one("SELECT sum(inflow) FROM transactions WHERE tdate>=:a AND tdate<:b", month));
    EXPECT_EQ(o[QStringLiteral("TotalOut")].toString(), one("SELECT sum(outflow) FROM transactions WHERE tdate>=:a AND tdate<:b", month));
    // NetIncome is May's inflow minus outflow over all rows, whatever their category.
    EXPECT_EQ(o[QStringLiteral("NetIncome")].toString(), one("SELECT sum(inflow)-sum(outflow) FROM transactions WHERE tdate>=:a AND tdate<:b", month));
    // RunningTotal has no lower bound: it covers every row before June, back to the first row in
    // 2022.
    EXPECT_EQ(o[QStringLiteral("RunningTotal")].toString(),
              one("SELECT sum(inflow)-sum(outflow) FROM transactions WHERE tdate<:b", {{QStringLiteral(":b"), QStringLiteral("2023-06-01")}}));
    // Weekly from 2 May: 2, 9, 16, 23 and 30 May.
    EXPECT_EQ(o[QStringLiteral("ExpectedOut")].toString(), QStringLiteral("62.50"));
    // The ledger schedules no inflow, so the expected inflow is zero.
    EXPECT_EQ(o[QStringLiteral("ExpectedIn")].toString(), QStringLiteral("0.00"));

    // Daily sums: inflow is income unless an expense category makes it a refund;
    // outflow is expense unless it is an income category's.
    QJsonArray days;
    // day is characters 9 and 10 of the ISO date. A row whose catid matches no category (NULL or
    // 500) counts its inflow as income and its outflow as expense. A typeid 2 category turns all
    // its rows' inflow into income and its outflow into neither column. Each inflow therefore
    // lands in exactly one of income or refund.
    TDbQuery dq = db.query(QStringLiteral(
        "SELECT CAST(substr(t.tdate,9,2) AS INTEGER) AS day,"
        " sum(CASE WHEN c.catid IS NULL OR c.typeid=2 THEN t.inflow ELSE 0 END),"
        " sum(CASE WHEN c.typeid=2 THEN 0 ELSE t.outflow END),"
        " sum(CASE WHEN c.catid IS NOT NULL AND c.typeid<>2 THEN t.inflow ELSE 0 END)"
        " FROM transactions t LEFT JOIN categories c ON c.catid=t.catid"
        " WHERE t.tdate>=:a AND t.tdate<:b GROUP BY 1 ORDER BY 1"), month);
    // Grouping yields only days that have rows, in ascending order, so the summary must leave out
    // empty days too.
    while (dq.next())
        days.append(QJsonObject{{QStringLiteral("day"), qint64(dq.int64(0))}, {QStringLiteral("income"), money(dq.value(1))},
                                {QStringLiteral("expense"), money(dq.value(2))}, {QStringLiteral("refund"), money(dq.value(3))}});
    EXPECT_EQ(o[QStringLiteral("days")].toArray(), days);

    // Categories: each with the sums of May and of January to May, plus the rows without category.
    const TDbParams ytd{{QStringLiteral(":a"), QStringLiteral("2023-05-01")}, {QStringLiteral(":y"), QStringLiteral("2023-01-01")},
                        {QStringLiteral(":b"), QStringLiteral("2023-06-01")}};
    QJsonArray cats;
    // k holds every category plus every catid used by a row from January to May. UNION drops
    // duplicates but keeps one NULL key for uncategorised rows and one 500 key. The subqueries
    // compare with IS rather than =, so the NULL key matches rows whose catid is NULL. Rows sort
    // by catid, with NULL first in SQLite.
    TDbQuery cq = db.query(QStringLiteral(
        "SELECT k.catid, c.name, c.groupname, c.typeid,"
        " (SELECT count(*) FROM transactions t WHERE t.catid IS k.catid AND t.tdate>=:a AND t.tdate<:b),"
        " (SELECT sum(inflow) FROM transactions t WHERE t.catid IS k.catid AND t.tdate>=:a AND t.tdate<:b),"
        " (SELECT sum(outflow) FROM transactions t WHERE t.catid IS k.catid AND t.tdate>=:a AND t.tdate<:b),"
        " (SELECT sum(inflow) FROM transactions t WHERE t.catid IS k.catid AND t.tdate>=:y AND t.tdate<:b),"
        " (SELECT sum(outflow) FROM transactions t WHERE t.catid IS k.catid AND t.tdate>=:y AND t.tdate<:b)"
        " FROM (SELECT catid FROM categories UNION SELECT catid FROM transactions WHERE tdate>=:y AND tdate<:b) k"
        " LEFT JOIN categories c ON c.catid=k.catid ORDER BY k.catid"), ytd);
    while (cq.next()) {
        // A NULL name means the key has no category row: it is either NULL or the dangling 500.
        const bool known = !cq.isNull(1);
        // Columns 7 and 8 are the January-to-May sums; a NULL sum reads as 0.
        const qint64 in = cq.int64(7), out = cq.int64(8);
        // For example, outflow 1234.56 and inflow 0.0001 give -1234.5599, as the text test
        // expects.
        const qint64 net = in - out; // as the printed reports: money in minus money out
        // groupname becomes an empty string, not null, for keys with no category row. The other
        // fields stay null wherever SQL gives NULL.
        cats.append(QJsonObject{
            {QStringLiteral("catid"), nullable(cq.value(0), false)},
            {QStringLiteral("name"), nullable(cq.value(1), false)},
            {QStringLiteral("groupname"), known ? cq.text(2) : QString()},
            {QStringLiteral("ctypeid"), nullable(cq.value(3), false)},
            {QStringLiteral("tcount"), qint64(cq.int64(4))},
            {QStringLiteral("inflow"), money(cq.value(5))},
            {QStringLiteral("outflow"), money(cq.value(6))},
            {QStringLiteral("inflowYTD"), money(in)},
            {QStringLiteral("outflowYTD"), money(out)},
            {QStringLiteral("YTDNet"), money(net)},
        });
    }
    // The count is the 12 categories plus the NULL key and the 500 key. This holds because the
    // fixed seed places rows of both kinds between January and May 2023.
    EXPECT_EQ(cats.size(), ids.size() + 2);
    // QJsonArray equality also checks the order, so the summary must list categories by catid with
    // NULL first.
    EXPECT_EQ(o[QStringLiteral("categories")].toArray(), cats);
}

TEST(SummaryCli, TextOutputAndErrors)
{
    const QString file = QDir(freshTestDir()).filePath(QStringLiteral("t.tlwf"));
    ASSERT_EQ(runCli({QStringLiteral("init"), file}).code, 0);
    {
        TDbConnection db;
        ASSERT_EQ(db.open(file, {}), TOpenResult::Opened);
        // In a fresh file this category gets catid 1, which both transactions use and the expected
        // text line shows.
        db.execute(QStringLiteral("INSERT INTO categories(name,typeid) VALUES('Food',1)"));
        // An outflow of 12345600 raw units on 29 February prints as 1234.56.
        db.execute(QStringLiteral("INSERT INTO transactions(tdate,inflow,outflow,catid) VALUES('2024-02-29',0,12345600,1)"));
        // One raw unit of inflow in January falls outside February's sums but counts toward the
        // running total and year-to-date, printed as 0.0001.
        db.execute(QStringLiteral("INSERT INTO transactions(tdate,inflow,outflow,catid) VALUES('2024-01-31',1,0,1)"));
    }
    // Without --json the output is tab-separated name and value lines.
    const CliResult r = runCli({QStringLiteral("summary"), file, QStringLiteral("--month"), QStringLiteral("2024-02")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("TotalOut\t1234.56\n"))) << r.out.toStdString();
    // -1234.56 + 0.0001 = -1234.5599: the running total keeps all four decimals instead of
    // rounding to two.
    EXPECT_TRUE(r.out.contains(QStringLiteral("RunningTotal\t-1234.5599\n"))) << r.out.toStdString();
    // The day line gives day 29, income 0.00, expense 1234.56 and refund 0.00.
    EXPECT_TRUE(r.out.contains(QStringLiteral("29\t0.00\t1234.56\t0.00\n"))) << r.out.toStdString();
    // The fields follow the JSON order: catid, name, empty groupname, ctypeid, tcount, month
    // inflow, month outflow, year inflow, year outflow and year net.
    EXPECT_TRUE(r.out.contains(QStringLiteral("1\tFood\t\t1\t1\t0.00\t1234.56\t0.0001\t1234.56\t-1234.5599\n"))) << r.out.toStdString();

    // A protected file opens with the password from the environment only.
    const QStringList env{QStringLiteral("PW=s3cret")};
    // set-password reads the new password from the variable named after --new-password-env, here
    // PW from env.
    ASSERT_EQ(runCli({QStringLiteral("set-password"), file, QStringLiteral("--new-password-env"), QStringLiteral("PW")}, env).code, 0);
    // Without --password-env the protected file does not open, which gives exit code 1.
    EXPECT_EQ(runCli({QStringLiteral("summary"), file, QStringLiteral("--month"), QStringLiteral("2024-02")}).code, 1);
    const CliResult locked = runCli({QStringLiteral("summary"), file, QStringLiteral("--month"), QStringLiteral("2024-02"),
                                     QStringLiteral("--password-env"), QStringLiteral("PW"), QStringLiteral("--json")}, env);
    ASSERT_EQ(locked.code, 0) << locked.err.toStdString();
    // The JSON is compact, with no space between a key and its value.
    EXPECT_TRUE(locked.out.contains(QStringLiteral("\"TotalOut\":\"1234.56\""))) << locked.out.toStdString();

    // A month 13 and a missing --month are usage errors with code 2; a file that does not exist
    // fails with code 1.
    EXPECT_EQ(runCli({QStringLiteral("summary"), file, QStringLiteral("--month"), QStringLiteral("2024-13")}).code, 2);
    EXPECT_EQ(runCli({QStringLiteral("summary"), file}).code, 2);
    EXPECT_EQ(runCli({QStringLiteral("summary"), file + QStringLiteral(".none"), QStringLiteral("--month"), QStringLiteral("2024-02")}).code, 1);
}

// The year's net of each category is the one the printed category report shows:
// money in minus money out, negative for spending, positive for income.
TEST(SummaryCli, YearNetHasTheSignOfThePrintedReport)
{
    const QDir dir(freshTestDir());
    const QString file = dir.filePath(QStringLiteral("net.tlwf"));
    ASSERT_EQ(runCli({QStringLiteral("init"), file}).code, 0);
    {
        TDbConnection db;
        ASSERT_EQ(db.open(file, {}), TOpenResult::Opened);
        auto category = [&](const char *name, int type) {
            db.execute(QStringLiteral("INSERT INTO categories(name,typeid) VALUES(?,?)"), {{{}, QLatin1String(name)}, {{}, type}});
            // Returns the id of the category just inserted, used as catid by the rows below.
            return db.lastInsertId();
        };
        const qint64 food = category("Food", 1), salary = category("Salary", 2), car = category("Car", 1);
        // Amounts are multiplied by 100 into raw units, so 123456 becomes 12345600, printed as
        // 1234.56.
        auto tx = [&](const char *date, qint64 in, qint64 out, const QVariant &catid, int type) {
            db.execute(QStringLiteral("INSERT INTO transactions(tdate,inflow,outflow,catid,typeid) VALUES(?,?,?,?,?)"),
                       {{{}, QDate::fromString(QLatin1String(date), Qt::ISODate)}, {{}, in * 100}, {{}, out * 100},
                        {{}, catid}, {{}, type}});
        };
        // Food over January to March: -1234.56 - 200.00 + 5.00 = -1429.56.
        tx("2024-01-10", 0, 123456, food, 1);
        tx("2024-03-04", 0, 20000, food, 1);
        tx("2024-03-09", 500, 0, food, 3);
        // Salary: 2450.00 twice gives 4900.00.
        tx("2024-02-01", 245000, 0, salary, 2);
        tx("2024-03-01", 245000, 0, salary, 2);
        // Car has only an inflow of 3.00, so its net is positive.
        tx("2024-03-02", 300, 0, car, 3); // a category with more back than spent
        // This uncategorised 0.10 is not among the checked cases.
        tx("2024-03-05", 1000, 0, QVariant(), 2);
    }
    const QString html = dir.filePath(QStringLiteral("simple.html"));
    // The en_US locale fixes the number format. reportNet removes the thousands commas so report
    // cells compare with the summary's plain text.
    const QStringList env{QStringLiteral("LC_ALL=en_US.UTF-8")};
    const CliResult printed = runCli({QStringLiteral("report"), file, QStringLiteral("--template"),
                                      QStringLiteral("REP_CATEGORIES_SIMPLE"), QStringLiteral("--month"),
                                      QStringLiteral("2024-03"), QStringLiteral("--html"), html}, env);
    ASSERT_EQ(printed.code, 0) << printed.err.toStdString();
    QFile page(html);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString report = QString::fromUtf8(page.readAll());
    // The last cell of a category's row is its year net, as the report prints it.
    auto reportNet = [&](const QString &name) {
        // The patterns are built once. DotMatchesEverythingOption lets a row or cell span lines,
        // and the lazy .*? stops at the first closing tag.
        static const QRegularExpression rowPattern(QStringLiteral("<tr[^>]*>(.*?)</tr>"),
                                                   QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression cellPattern(QStringLiteral("<td[^>]*>(.*?)</td>"),
                                                    QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
        for (const QRegularExpressionMatch &row : rowPattern.globalMatch(report)) {
            QStringList cells;
            for (const QRegularExpressionMatch &cell : cellPattern.globalMatch(row.captured(1)))
                cells << cell.captured(1).remove(tag).trimmed();
            if (cells.size() > 1 && cells.first() == name)
                return cells.last().remove(QLatin1Char(','));
        }
        return QStringLiteral("(no row)");
    };

    const CliResult r = runCli({QStringLiteral("summary"), file, QStringLiteral("--month"), QStringLiteral("2024-03"),
                                QStringLiteral("--json")}, env);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QHash<QString, QString> summaryNet;
    // The uncategorised entry has a null name, which toString turns into an empty key that no case
    // reads.
    for (const QJsonValue &v : QJsonDocument::fromJson(r.out.toUtf8()).object()[QStringLiteral("categories")].toArray())
        summaryNet.insert(v[QStringLiteral("name")].toString(), v[QStringLiteral("YTDNet")].toString());

    struct Case { const char *name, *net; };
    const Case cases[] = {{"Food", "-1429.56"}, {"Salary", "4900.00"}, {"Car", "3.00"}};
    for (const Case &c : cases) {
        const QString name = QLatin1String(c.name);
        // Each case is checked against both the summary JSON and the printed report, so the two
        // must agree in sign and value.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(summaryNet.value(name), QLatin1String(c.net));
        EXPECT_EQ(reportNet(name), QLatin1String(c.net)) << report.toStdString();
    }
}
