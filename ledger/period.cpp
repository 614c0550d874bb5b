/*
 * Builds half-open periods: the calendar month of a date, or days with the end day included.
 */
#include "ledger/period.h"

TPeriod MonthPeriod(const QDate &aDate)
{
    const QDate first(aDate.year(), aDate.month(), 1);
    return {first, first.addMonths(1)};
}

TPeriod DaysPeriod(const QDate &aDate, const QDate &aDateEnd)
{
    return {aDate, (aDateEnd.isValid() ? aDateEnd : aDate).addDays(1)};
}
