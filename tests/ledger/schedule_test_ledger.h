#pragma once
// A recurring layer of the data module on a fresh budget file, with a clock the
// test sets (today is 2024-03-15 unless changed) and two categories.
#include <gtest/gtest.h>

#include "ledger/dm_totals.h"
#include "ledger/money_print.h"
#include "support/recurring.h"
#include "support/test_env.h"

#include <QDir>

namespace {

// The data module up to its recurring layer (and the totals on it, which the
// approval's write layer needs) with a clock the test sets.
class TTestSchedule final : public TdmTotals
{
public:
    QDateTime Now{QDate(2024, 3, 15), QTime(10, 0)};

protected:
    QDateTime CurrentDateTime() const override { return Now; }
};

Money money(const char *text) { return *Money::parse(QString::fromLatin1(text)); }

class ScheduleDb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        file = QDir(freshTestDir()).filePath(QStringLiteral("ledger.tlwf"));
        ASSERT_TRUE(TDbConnection::createFile(file, {}));
        ASSERT_EQ(dm.OpenFile(file, {}), TOpenResult::Opened);
        dm.CheckDatabase();
        TCategory rent;
        rent.FName = QStringLiteral("Rent");
        rent.FCategoryType = ctExpense;
        rentId = dm.AddCategory(rent, false);
        TCategory salary;
        salary.FName = QStringLiteral("Salary");
        salary.FCategoryType = ctIncome;
        salaryId = dm.AddCategory(salary, true);
        dm.Dirty = false;
    }

    qint32 addSchedule(const QDate &next, int code, const QDate &end = {}, bool hold = false,
                       Money out = money("12.50"), const QString &notes = QStringLiteral("rent"))
    {
        return addRecurring(dm, {next, end, code, ttExpense, {}, out, rentId, hold, notes});
    }

    QDate storedNext(qint32 atid)
    {
        return dm.GetOneDate(QStringLiteral("SELECT tnext FROM schedule WHERE atid=%1").arg(atid)).date();
    }

    qint64 transactionCount()
    {
        return dm.GetOne(QStringLiteral("SELECT count(*) FROM transactions")).toLongLong();
    }

    QList<QDate> proposedDates(qint32 atid = 0)
    {
        QList<QDate> dates;
        for (const TTransaction &t : dm.ProposeDueOccurrences(atid))
            dates << t.FDate;
        return dates;
    }

    QString file;
    TTestSchedule dm;
    qint32 rentId = 0;
    qint32 salaryId = 0;
};

} // namespace
