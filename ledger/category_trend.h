#pragma once
// The six-month trend of one category beside the Categories page's lower grid:
// one point per month ending with the calendar's month, spending plotted upwards.
#include "ledger/colors.h"
#include "ledger/money.h"

#include <QDate>
#include <QList>
#include <QString>

class TdmTotals;

struct TCategoryTrendPoint
{
    int monthIndex = 0;  // year * 12 + month - 1
    QString label;       // "Mar 24"
    Money value;
};

struct TCategoryTrend
{
    bool empty = true;    // no series: no category or no connection
    bool expense = true;
    TColor color = clWindow; // the category's colour; clWindow when it has none
    QList<TCategoryTrendPoint> points;
};

// Month index of a date and the first day of a month index.
int TrendMonthIndex(const QDate &date);
QDate TrendMonthStart(int monthIndex);
// "mmm,yy" of a month's first day.
QString TrendMonthLabel(int monthIndex);

// Reads the points of category catid (< 0: none) for the six months ending with
// the month of calendarDate. Net amounts (in minus out); negated for an expense
// category so that spending rises.
TCategoryTrend CategoryTrend(TdmTotals &dm, qint32 catid, const QDate &calendarDate);
