/*
 * Exercises the due command. Schedules are written straight into a ledger through Tdm, and the CLI
 * lists which occurrences are due up to today, as JSON and as tab-separated text. With --approve
 * it enters them as transactions and moves each schedule's next date. The test also checks that
 * listing alone changes nothing, and checks the exit codes and messages for an encrypted file, a
 * missing password, a missing file and missing arguments.
 */
#include <gtest/gtest.h>

#include "import/data_module.h"
#include "cli/cli_support.h"
#include "support/recurring.h"
#include "support/test_env.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Puts the parsed amount into the inflow or the outflow field, depending on isInflowType(typeId),
// and returns the id from addRecurring. Money::parse is dereferenced without a check, so amount
// must be a valid amount.
qint32 addSchedule(Tdm &dm, const QDate &next, int code, bool hold, int typeId, const char *amount,
                   qint32 catid, const QString &notes)
{
    TRecurringRow r{next, {}, code, typeId, {}, {}, catid, hold, notes};
    (isInflowType(typeId) ? r.in : r.out) = *Money::parse(QString::fromLatin1(amount));
    return addRecurring(dm, r);
}

} // namespace

TEST(DueCli, ListsTodaysProposals)
{
    const QDir dir(freshTestDir());
    const QString file = dir.filePath(QStringLiteral("l.tlwf"));
    ASSERT_EQ(runCli({QStringLiteral("init"), file}).code, 0);
    const QDate today = QDate::currentDate();
    qint32 weekly = 0, monthly = 0;
    {
        Tdm dm;
        ASSERT_EQ(dm.OpenFile(file, {}), TOpenResult::Opened);
        dm.CheckDatabase();
        // Next date a week ago with a weekly step: both last week's and today's occurrences are
        // due, so this one schedule gives two proposals.
        weekly = addSchedule(dm, today.addDays(-7), stWeekly, false, ttExpense, "1234.5", 7,
                             QStringLiteral("rent \"flat\"\tA"));
        monthly = addSchedule(dm, today, stMonthly, false, ttIncome, "0.0001", 0, QStringLiteral("pay"));
        // The held, random-step and tomorrow's schedules must all stay out of the listing; that is
        // why exactly three proposals are expected.
        addSchedule(dm, today.addDays(-3), stDaily, true, ttExpense, "1", 0, QStringLiteral("held"));
        addSchedule(dm, today.addDays(-3), stRandom, false, ttExpense, "1", 0, QStringLiteral("random"));
        addSchedule(dm, today.addDays(1), stDaily, false, ttExpense, "1", 0, QStringLiteral("tomorrow"));
    }

    const CliResult json = runCli({QStringLiteral("due"), file, QStringLiteral("--json")});
    ASSERT_EQ(json.code, 0) << json.err.toStdString();
    const QJsonArray due = QJsonDocument::fromJson(json.out.toUtf8()).object().value(QStringLiteral("due")).toArray();
    ASSERT_EQ(due.size(), 3) << json.out.toStdString();
    QStringList seen;
    for (const QJsonValue &v : due) {
        const QJsonObject o = v.toObject();
        seen << QStringLiteral("%1|%2|%3|%4|%5|%6")
                    .arg(o.value(QStringLiteral("atid")).toInt())
                    .arg(o.value(QStringLiteral("date")).toString(), o.value(QStringLiteral("in")).toString(),
                         o.value(QStringLiteral("out")).toString())
                    .arg(o.value(QStringLiteral("catid")).toInt())
                    .arg(o.value(QStringLiteral("notes")).toString());
    }
    const QString iso = today.toString(Qt::ISODate);
    const QString lastWeek = today.addDays(-7).toString(Qt::ISODate);
    // 1234.5 is printed as 1234.50, and 0.0001 keeps its four places instead of being rounded to
    // two.
    EXPECT_EQ(seen, (QStringList{
                        QStringLiteral("%1|%2|0.00|1234.50|7|rent \"flat\"\tA").arg(weekly).arg(lastWeek),
                        QStringLiteral("%1|%2|0.00|1234.50|7|rent \"flat\"\tA").arg(weekly).arg(iso),
                        QStringLiteral("%1|%2|0.0001|0.00|0|pay").arg(monthly).arg(iso),
                    }));

    // Plain output: one tab-separated line each, the notes kept on their line.
    const CliResult text = runCli({QStringLiteral("due"), file});
    ASSERT_EQ(text.code, 0) << text.err.toStdString();
    const QStringList lines = text.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[2], QStringLiteral("%1\t%2\t0.0001\t0.00\t0\tpay").arg(monthly).arg(iso));
    // In text output the tab inside the notes becomes a space, so splitting the line on tabs still
    // gives six columns.
    EXPECT_EQ(lines[0], QStringLiteral("%1\t%2\t0.00\t1234.50\t7\trent \"flat\" A").arg(weekly).arg(lastWeek));

    // Listing proposes only: nothing is entered and nothing moves.
    TDbConnection db;
    ASSERT_EQ(db.open(file, {}), TOpenResult::Opened);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM transactions")).toLongLong(), 0);
    // Listing did not advance the weekly schedule: its next date is still last week.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT tnext FROM schedule WHERE atid=?1"), {{QString(), weekly}}).toString(),
              lastWeek);
}

TEST(DueCli, EncryptedFileEmptyListAndErrors)
{
    const QDir dir(freshTestDir());
    const QString file = dir.filePath(QStringLiteral("p.tlwf"));
    ASSERT_TRUE(TDbConnection::createFile(file, QStringLiteral("secret")));
    const QStringList env{QStringLiteral("PW=secret")};
    const CliResult ok = runCli({QStringLiteral("due"), file, QStringLiteral("--json"), QStringLiteral("--password-env"),
                                 QStringLiteral("PW")},
                                env);
    ASSERT_EQ(ok.code, 0) << ok.err.toStdString();
    // An empty result still prints the object with an empty due array.
    EXPECT_EQ(ok.out.trimmed(), QStringLiteral("{\"due\":[]}"));

    const CliResult wrong = runCli({QStringLiteral("due"), file});
    EXPECT_NE(wrong.code, 0);
    // Without a password on an encrypted file, the error points to --password-env.
    EXPECT_TRUE(wrong.err.contains(QLatin1String("--password-env"))) << wrong.err.toStdString();
    EXPECT_NE(runCli({QStringLiteral("due"), dir.filePath(QStringLiteral("missing.tlwf"))}).code, 0);
    // No file argument is a usage error, exit 2.
    EXPECT_EQ(runCli({QStringLiteral("due")}).code, 2);
}

TEST(DueCli, ApproveEntersEveryProposalAndMovesTheNextDates)
{
    const QDir dir(freshTestDir());
    const QString file = dir.filePath(QStringLiteral("a.tlwf"));
    ASSERT_EQ(runCli({QStringLiteral("init"), file}).code, 0);
    const QDate today = QDate::currentDate();
    qint32 weekly = 0, held = 0;
    {
        Tdm dm;
        ASSERT_EQ(dm.OpenFile(file, {}), TOpenResult::Opened);
        dm.CheckDatabase();
        weekly = addSchedule(dm, today.addDays(-7), stWeekly, false, ttExpense, "10", 0, QStringLiteral("w"));
        held = addSchedule(dm, today.addDays(-3), stDaily, true, ttExpense, "1", 0, QStringLiteral("held"));
    }
    const CliResult json = runCli({QStringLiteral("due"), file, QStringLiteral("--json"), QStringLiteral("--approve")});
    ASSERT_EQ(json.code, 0) << json.err.toStdString();
    const QJsonObject root = QJsonDocument::fromJson(json.out.toUtf8()).object();
    // Both weekly occurrences are entered; the held daily schedule is not.
    EXPECT_EQ(root.value(QStringLiteral("entered")).toInt(), 2);
    const QJsonArray due = root.value(QStringLiteral("due")).toArray();
    ASSERT_EQ(due.size(), 2);
    EXPECT_GT(due[0].toObject().value(QStringLiteral("tid")).toInt(), 0);
    // last_tid is the tid of the last proposal entered.
    EXPECT_EQ(root.value(QStringLiteral("last_tid")).toInt(), due[1].toObject().value(QStringLiteral("tid")).toInt());

    TDbConnection db;
    ASSERT_EQ(db.open(file, {}), TOpenResult::Opened);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM transactions WHERE atid=?1"), {{QString(), weekly}})
                  .toLongLong(),
              2);
    // Compares only the first ten characters of tnext, the yyyy-MM-dd part.
    auto next = [&db](qint32 atid) {
        return db.scalar(QStringLiteral("SELECT tnext FROM schedule WHERE atid=?1"), {{QString(), atid}})
            .toString()
            .left(10);
    };
    // Two weekly steps from last week put the next date one week after today.
    EXPECT_EQ(next(weekly), today.addDays(7).toString(Qt::ISODate));
    EXPECT_EQ(next(held), today.addDays(-3).toString(Qt::ISODate));
    db.close();

    // Nothing is due any more.
    const CliResult again = runCli({QStringLiteral("due"), file, QStringLiteral("--approve")});
    ASSERT_EQ(again.code, 0) << again.err.toStdString();
    // Text output of --approve gives the count and last tid, both 0 when nothing is due.
    EXPECT_EQ(again.out.trimmed(), QStringLiteral("entered 0, last tid 0"));
}
