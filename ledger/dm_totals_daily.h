#pragma once
// Sums of the days of the shown months, keyed by the day of the month alone.
#include "ledger/money.h"

#include <QList>

class TDailyTotal
{
public:
    explicit TDailyTotal(int aDay = 0) : FDay(aDay) {}
    int FDay = 0;
    Money FIncome;
    Money FExpense;
    Money FRefund;

    int Day() const { return FDay; }
    Money INCOME() const { return FIncome; }
    Money EXPENSE() const { return FExpense; }
    Money REFUND() const { return FRefund; }
};

class TDailyTotals
{
public:
    // Appends an item for aDay with all three sums 0.
    TDailyTotal &Add(int aDay);
    // The first item of that day, or null.
    TDailyTotal *GetTotal(int aDay);
    const TDailyTotal *GetTotal(int aDay) const;
    Money GetTotalIncome(int aDay) const;
    Money GetTotalExpense(int aDay) const;
    Money GetTotalRefund(int aDay) const;

    void Clear() { FItems.clear(); }
    int Count() const { return int(FItems.size()); }
    const TDailyTotal &Item(int i) const { return FItems.at(i); }
    const QList<TDailyTotal> &Items() const { return FItems; }

private:
    QList<TDailyTotal> FItems;
};
