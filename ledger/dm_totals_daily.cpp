/*
 * Keeps per-day income, expense and refund totals in a list. Lookups scan the list in order and
 * return the first item with that day, and each getter returns a zero Money when no item has it.
 */
#include "ledger/dm_totals_daily.h"

TDailyTotal &TDailyTotals::Add(int aDay)
{
    FItems.append(TDailyTotal(aDay));
    // Returns the appended item so the caller can fill in its sums.
    return FItems.last();
}

TDailyTotal *TDailyTotals::GetTotal(int aDay)
{
    for (TDailyTotal &t : FItems)
        if (t.FDay == aDay)
            return &t;
    return nullptr;
}

const TDailyTotal *TDailyTotals::GetTotal(int aDay) const
{
    for (const TDailyTotal &t : FItems)
        if (t.FDay == aDay)
            return &t;
    return nullptr;
}

Money TDailyTotals::GetTotalIncome(int aDay) const
{
    const TDailyTotal *t = GetTotal(aDay);
    return t ? t->FIncome : Money();
}

Money TDailyTotals::GetTotalExpense(int aDay) const
{
    const TDailyTotal *t = GetTotal(aDay);
    return t ? t->FExpense : Money();
}

Money TDailyTotals::GetTotalRefund(int aDay) const
{
    const TDailyTotal *t = GetTotal(aDay);
    return t ? t->FRefund : Money();
}
