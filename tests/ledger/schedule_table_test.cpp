// tmSchedule, the table of the recurring page: what each column shows, labels,
// the current row across reloads, sort, search filter and change marking.
#include "schedule_test_ledger.h"

#include "ledger/schedule_table.h"

namespace {

class ScheduleTable : public ScheduleDb
{
protected:
    QString shown(qint32 atid, const char *field)
    {
        TMemoryTable &t = dm.tmSchedule();
        if (!t.Locate(QStringLiteral("atid"), qlonglong(atid)))
            return QStringLiteral("<no row>");
        const int column = t.fieldIndex(QLatin1String(field));
        return t.data(t.index(t.currentRow(), column), Qt::DisplayRole).toString();
    }

    QStringList column(const char *field)
    {
        QStringList values;
        TMemoryTable &t = dm.tmSchedule();
        for (int row = 0; row < t.recordCount(); ++row)
            values << t.value(row, QLatin1String(field)).toString();
        return values;
    }

    qint32 addRow(const QDate &next, const QDate &end, int code, int typeId, Money in, Money out, qint32 catid,
                  bool hold, const QString &notes)
    {
        return addRecurring(dm, {next, end, code, typeId, in, out, catid, hold, notes});
    }
};

QString date(int y, int m, int d) { return QLocale().toString(QDate(y, m, d), QLocale::ShortFormat); }

} // namespace

TEST_F(ScheduleTable, FieldsAndLabels)
{
    const TMemoryTable &t = dm.tmSchedule();
    QStringList names, labels, shownNames;
    for (const TMemField &f : t.fields()) {
        names << f.name;
        labels << f.label;
        if (f.visible)
            shownNames << f.name;
    }
    EXPECT_EQ(names.join(u','), QStringLiteral("atid,typeid,name,stype,tnext,tend,notes,inflow,outflow,catid,hold"));
    EXPECT_EQ(labels.join(u','), QStringLiteral(",Type,Category,Schedule,Next Date,End Date,Notes,In,Out,,Hold"));
    EXPECT_EQ(shownNames.join(u','), QStringLiteral("typeid,name,stype,tnext,tend,notes,inflow,outflow,hold"));

    // Labels follow the language.
    dm.Translate(30042, QStringLiteral("Zeitplan"));
    EXPECT_EQ(t.headerData(t.fieldIndex(QStringLiteral("stype")), Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Zeitplan"));
    dm.Translate(30042, QStringLiteral("Schedule"));
    EXPECT_EQ(t.headerData(t.fieldIndex(QStringLiteral("stype")), Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Schedule"));
}

TEST_F(ScheduleTable, WhatTheColumnsShow)
{
    const qint32 monthly = addRow(QDate(2024, 4, 1), QDate(2024, 12, 31), stMonthly, ttExpense, {}, money("1234.5"),
                                  rentId, true, QStringLiteral("flat"));
    const qint32 random = addRow(QDate(2024, 3, 2), QDate(2024, 5, 1), stRandom, ttIncome, money("50"), {}, salaryId,
                                 false, QStringLiteral("gift"));
    const qint32 unknown = addRow(QDate(2024, 3, 2), {}, 20, ttRefund, money("3"), {}, 999, false, {});
    const qint32 finished = addRow(QDate(2024, 3, 1), QDate(2024, 2, 1), stWeekly, ttExpense, {}, money("1"), rentId,
                                   false, {});
    const qint32 noNext = addRow({}, {}, stYearly, ttExpense, {}, money("1"), rentId, false, {});
    dm.LoadrecurringToMemoryTable(0);
    ASSERT_EQ(dm.tmSchedule().recordCount(), 5);

    struct Case
    {
        qint32 atid;
        const char *field;
        QString expected;
    };
    const QList<Case> cases = {
        {monthly, "typeid", QStringLiteral("Expense")},
        {monthly, "name", QStringLiteral("Rent")},
        {monthly, "stype", QStringLiteral("Monthly")},
        {monthly, "tnext", date(2024, 4, 1)},
        {monthly, "tend", date(2024, 12, 31)},
        {monthly, "outflow", TMemoryTable::moneyText(money("1234.5").raw())},
        {monthly, "inflow", QStringLiteral(" ")},
        {monthly, "hold", TScheduleTable::holdMark()},
        {monthly, "notes", QStringLiteral("flat")},
        {random, "typeid", QStringLiteral("Income")},
        {random, "stype", QStringLiteral("Random")},
        {random, "tnext", QString()},  // Random has no next date
        {random, "tend", QString()},   // nor an end date, even when one is stored
        {random, "hold", QString()},
        {unknown, "typeid", QString()},  // a refund shows no type text
        {unknown, "name", QString()},    // a category that is not cached
        {unknown, "stype", QStringLiteral("Type #20")},
        {finished, "tnext", QString()},  // end date before the next date
        {finished, "tend", date(2024, 2, 1)},
        {noNext, "tnext", date(2024, 3, 15)},  // no stored next date shows today
        {noNext, "tend", QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shown(c.atid, c.field), c.expected) << c.atid << " " << c.field;
    EXPECT_EQ(TScheduleTable::holdMark(), QString::fromUtf8("\u2713"));
}

TEST_F(ScheduleTable, CurrentRowRecordAndChanges)
{
    const qint32 a = addSchedule(QDate(2024, 4, 1), stMonthly);
    const qint32 b = addSchedule(QDate(2024, 4, 2), stWeekly);
    const qint32 c = addRow(QDate(2024, 4, 3), QDate(2024, 9, 1), stRandom, 0, money("10"), money("4"), rentId,
                            false, QStringLiteral("netted"));
    dm.Dirty = false;
    dm.LoadrecurringToMemoryTable(b);
    TMemoryTable &t = dm.tmSchedule();
    EXPECT_EQ(t.fieldByName(QStringLiteral("atid")).toInt(), b);
    EXPECT_FALSE(dm.Dirty);  // loading changes nothing

    // A reload keeps the current row, also when rows come and go around it.
    dm.DeleteSchedule(a);
    dm.RefreshRecurring(a);
    EXPECT_EQ(t.recordCount(), 2);
    EXPECT_EQ(t.fieldByName(QStringLiteral("atid")).toInt(), b);

    TSchedule s;
    ASSERT_TRUE(dm.FillSchedule(s));
    EXPECT_EQ(s.FId, b);
    EXPECT_EQ(s.FScheduleType, stWeekly);
    EXPECT_EQ(s.FDate, QDate(2024, 4, 2));
    EXPECT_FALSE(s.FEndDate.isValid());

    // An untyped row is normalised when read: an expense category with more in
    // than out is a refund of the difference.
    dm.LoadrecurringToMemoryTable(c);
    ASSERT_TRUE(dm.FillSchedule(s));
    EXPECT_EQ(s.FId, c);
    EXPECT_EQ(s.FTransactionType, ttRefund);
    EXPECT_EQ(s.FAmountIn, money("6"));
    EXPECT_EQ(s.FAmountOut, Money());
    EXPECT_FALSE(s.FEndDate.isValid());  // Random: the stored end date is not shown

    // Writing a record into the current row shows it at once and marks a change.
    dm.Dirty = false;
    s.FCategory = salaryId;
    s.FScheduleType = stMonthly;
    s.FEndDate = QDate(2024, 12, 1);
    s.FHold = true;
    ASSERT_TRUE(dm.FillScheduleDataset(s));
    EXPECT_TRUE(dm.Dirty);
    EXPECT_EQ(shown(c, "name"), QStringLiteral("Salary"));
    EXPECT_EQ(shown(c, "stype"), QStringLiteral("Monthly"));
    EXPECT_EQ(shown(c, "tend"), date(2024, 12, 1));
    EXPECT_EQ(shown(c, "hold"), TScheduleTable::holdMark());

    dm.Dirty = false;
    t.removeRow(t.currentRow());
    EXPECT_TRUE(dm.Dirty);
}

TEST_F(ScheduleTable, SortIsRememberedAcrossReloads)
{
    addSchedule(QDate(2024, 4, 1), stMonthly, {}, false, money("1"), QStringLiteral("b"));
    addSchedule(QDate(2024, 4, 1), stMonthly, {}, false, money("1"), QStringLiteral("c"));
    addSchedule(QDate(2024, 4, 1), stMonthly, {}, false, money("1"), QStringLiteral("a"));
    dm.LoadrecurringToMemoryTable(0);
    EXPECT_EQ(column("notes"), (QStringList{"b", "c", "a"}));
    dm.SortMemoryDatasetRecurring(QStringLiteral("notes"), true);
    EXPECT_EQ(column("notes"), (QStringList{"c", "b", "a"}));
    addSchedule(QDate(2024, 4, 1), stMonthly, {}, false, money("1"), QStringLiteral("d"));
    dm.RefreshRecurring(0);
    EXPECT_EQ(column("notes"), (QStringList{"d", "c", "b", "a"}));
    dm.SortMemoryDatasetRecurring(QStringLiteral("notes"), false);
    EXPECT_EQ(column("notes"), (QStringList{"a", "b", "c", "d"}));
    // Without a field the next load keeps the engine's order.
    dm.SortMemoryDatasetRecurring(QString(), false);
    dm.RefreshRecurring(0);
    EXPECT_EQ(column("notes"), (QStringList{"b", "c", "a", "d"}));
}

TEST_F(ScheduleTable, SearchFilter)
{
    addSchedule(QDate(2024, 4, 1), stMonthly, {}, false, money("12.50"), QStringLiteral("flat"));
    addSchedule(QDate(2024, 4, 1), stMonthly, {}, false, money("120"), QStringLiteral("garage"));
    addSchedule(QDate(2024, 4, 1), stMonthly, {}, false, money("112"), QStringLiteral("parking"));
    addSchedule(QDate(2024, 4, 1), stMonthly, {}, false, money("7"), QStringLiteral("room 12"));
    addRow(QDate(2024, 4, 1), {}, stMonthly, ttIncome, money("1000"), {}, salaryId, false, QStringLiteral("pay"));
    dm.LoadrecurringToMemoryTable(0);
    dm.SetViewFilter(veSchedule, QStringLiteral("12"));
    EXPECT_EQ(column("notes"), (QStringList{"flat", "garage", "room 12"}));
    // Category names count too; the text is trimmed and case is ignored.
    dm.SetViewFilter(veSchedule, QStringLiteral("  SALARY "));
    EXPECT_EQ(column("notes"), (QStringList{"pay"}));
    // The filter survives a reload.
    dm.RefreshRecurring(0);
    EXPECT_EQ(column("notes"), (QStringList{"pay"}));
    dm.SetViewFilter(veSchedule, QString());
    EXPECT_EQ(dm.tmSchedule().recordCount(), 5);
    // Other views are not touched by the recurring filter.
    EXPECT_FALSE(dm.tmTransactions().filtered());
}
