#pragma once
// The period shown by the transaction view: half-open, from FromDate included
// to ToDate excluded ("tdate >= from and tdate < to").
#include <QDate>

struct TPeriod
{
    QDate FromDate;
    QDate ToDate;

    bool contains(const QDate &date) const { return date >= FromDate && date < ToDate; }
};

// UpdateMonth: the calendar month of aDate.
TPeriod MonthPeriod(const QDate &aDate);
// UpdateDays: aDate up to and including aDateEnd, or the one day aDate when
// aDateEnd is null.
TPeriod DaysPeriod(const QDate &aDate, const QDate &aDateEnd = QDate());
