#pragma once
// Date rules of recurring transactions, free of the database.
#include <QDate>
#include <QDateTime>
#include <QList>

// Next occurrence after date1 for a schedule type code; a null date for Random (6),
// for codes outside 0..14 and for an invalid date1.
// Month steps keep the last day of a month as the last day; a yearly step from
// 29 February goes to 28 February of the next year.
QDate GetNextScheduleDate(const QDate &date1, int scheduleType);

// Most occurrences proposed for one recurring transaction in one run.
inline constexpr int MaxProposedOccurrences = 1000;

// Dates of the due occurrences of one recurring transaction that is not on hold,
// starting at its next date, up to and including today and, when endDate is
// valid, the end date; at most MaxProposedOccurrences. Empty when next is null
// or the schedule type has no next date (Random, unknown codes).
QList<QDate> DueOccurrenceDates(const QDate &next, const QDate &endDate, const QDate &today,
                                int scheduleType);

// Whether the recurring page shows the next date: not for Random, and not once
// the end date lies before the next date (the recurring transaction is finished).
bool ScheduleNextDateShown(int scheduleType, const QDate &next, const QDate &endDate);

// A recurring transaction on hold that waits for the Process command: held,
// now later than the start of its next date, not finished, not Random.
bool IsDueHeldSchedule(bool hold, const QDate &next, const QDate &endDate, int scheduleType,
                       const QDateTime &now);
