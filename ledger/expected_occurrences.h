#pragma once
// The occurrences of a recurring transaction that the expected totals count:
// from its next date on, not after its end date. The month's expected totals
// and the budget's planned amounts both walk them here, so they always agree.
#include <QDate>
#include <functional>

// Calls each(day) for every occurrence from next up to the end date (when
// valid) that lies within from..to (both included). None for Random, for a
// null next date, or once a step does not move forward.
void ForEachExpectedOccurrence(int scheduleType, const QDate &next, const QDate &endDate, const QDate &from,
                               const QDate &to, const std::function<void(const QDate &)> &each);
