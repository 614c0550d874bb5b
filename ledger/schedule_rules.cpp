/*
 * Computes the dates of recurring transactions from their schedule type code, without the
 * database. GetNextScheduleDate is the single step; DueOccurrenceDates repeats it from the stored
 * next date to collect what is due up to today. ScheduleNextDateShown and IsDueHeldSchedule judge
 * the same next and end dates to decide whether the recurring page shows a next date and whether a
 * held schedule waits.
 */
#include "ledger/schedule_rules.h"

#include "ledger/schedule_types.h"

#include <QTime>
#include <algorithm>

namespace {

// Month step of n: the last day of a month goes to the last day of the target
// month; other days keep their number, cut to the target month's length.
QDate addMonthsKeepingEnd(const QDate &date1, int months)
{
    // Counting months from year 0 lets the division carry the year: 15 December 2024 plus one
    // month is index 2024*12+11+1, giving year 2025, month 1. A last day stays a last day: 31
    // January goes to 28 or 29 February, and 28 February 2023 goes to 31 March.
    const int monthIndex = date1.year() * 12 + (date1.month() - 1) + months;
    const int year = monthIndex / 12;
    const int month = monthIndex % 12 + 1;
    const int targetDays = QDate(year, month, 1).daysInMonth();
    const bool lastDay = date1.day() == date1.daysInMonth();
    const int day = lastDay ? targetDays : std::min(date1.day(), targetDays);
    return QDate(year, month, day);
}

QDate semiMonthly(const QDate &date1)
{
    // Moves by half the month's length, rounded down. In a 31-day month half is 15, so day 10 goes
    // to 25 and day 20 to the 4th of the next month (20+15-31). Day 16 would give 0 and is lifted
    // to 1.
    const int length = date1.daysInMonth();
    const int half = length / 2;
    const int day = date1.day();
    if (day <= half)
        return QDate(date1.year(), date1.month(), day + half);
    const QDate nextMonth = QDate(date1.year(), date1.month(), 1).addMonths(1);
    return QDate(nextMonth.year(), nextMonth.month(), std::max(1, day + half - length));
}

QDate yearly(const QDate &date1)
{
    const QDate next(date1.year() + 1, date1.month(), date1.day());
    if (next.isValid())
        return next;
    // Only 29 February lacks its day next year: stay in February rather than
    // jumping to the end of the year.
    return QDate(date1.year() + 1, date1.month(), 1).addMonths(1).addDays(-1);
}

} // namespace

QDate GetNextScheduleDate(const QDate &date1, int scheduleType)
{
    if (!date1.isValid())
        return QDate();
    switch (scheduleType) {
    case stDaily:
        return date1.addDays(1);
    case stWeekly:
        return date1.addDays(7);
    case stBiWeekly:
        return date1.addDays(14);
    case stSemiMonthly:
        return semiMonthly(date1);
    case stMonthly:
        return addMonthsKeepingEnd(date1, 1);
    case stYearly:
        return yearly(date1);
    case stTwoMonths:
        return addMonthsKeepingEnd(date1, 2);
    case stThreeMonths:
        return addMonthsKeepingEnd(date1, 3);
    case stFourMonths:
        return addMonthsKeepingEnd(date1, 4);
    case stHalfYear:
        return addMonthsKeepingEnd(date1, 6);
    case stFourWeeks:
        return date1.addDays(28);
    case stThreeWeeks:
        return date1.addDays(21);
    case stFiveWeeks:
        return date1.addDays(35);
    case stSixWeeks:
        return date1.addDays(42);
    default:  // stRandom and unknown codes
        return QDate();
    }
}

QList<QDate> DueOccurrenceDates(const QDate &next, const QDate &endDate, const QDate &today,
                                int scheduleType)
{
    QList<QDate> dates;
    QDate current = next;
    // A date is taken only when its following date also exists, so a type without a next date
    // yields nothing. A step that does not advance ends the loop after one date.
    for (int i = 0; i < MaxProposedOccurrences; ++i) {
        if (!current.isValid() || current > today)
            break;
        if (endDate.isValid() && current > endDate)
            break;
        const QDate following = GetNextScheduleDate(current, scheduleType);
        if (!following.isValid())
            break;
        dates.append(current);
        if (following == current)
            break;
        current = following;
    }
    return dates;
}

bool ScheduleNextDateShown(int scheduleType, const QDate &next, const QDate &endDate)
{
    if (scheduleType == stRandom || !next.isValid())
        return false;
    return !(endDate.isValid() && endDate < next);
}

bool IsDueHeldSchedule(bool hold, const QDate &next, const QDate &endDate, int scheduleType,
                       const QDateTime &now)
{
    if (!hold || scheduleType == stRandom || !next.isValid())
        return false;
    // Due from the first moment after midnight of the next date. With next equal to today, now at
    // 00:00:00 exactly is not due; a second later it is.
    if (!(now > QDateTime(next, QTime(0, 0))))
        return false;
    return !endDate.isValid() || !(endDate < next);
}
