/*
 * Walks a recurring transaction's dates forward from its next date with GetNextScheduleDate. Each
 * date that falls inside from..to goes to the callback, and the walk stops after to or after the
 * end date.
 */
#include "ledger/expected_occurrences.h"

#include "ledger/schedule_rules.h"
#include "ledger/schedule_types.h"

void ForEachExpectedOccurrence(int scheduleType, const QDate &next, const QDate &endDate, const QDate &from,
                               const QDate &to, const std::function<void(const QDate &)> &each)
{
    if (scheduleType == stRandom || !next.isValid())
        return;
    QDate occurrence = next;
    for (;;) {
        if (occurrence > to || (endDate.isValid() && occurrence > endDate))
            break;
        if (occurrence >= from)
            each(occurrence);
        const QDate following = GetNextScheduleDate(occurrence, scheduleType);
        // The walk stops on an invalid or non-later step, so a rule that does not advance cannot
        // loop forever. It also stops once the end date itself has been reached.
        if (!following.isValid() || following <= occurrence || (endDate.isValid() && occurrence >= endDate))
            break;
        occurrence = following;
    }
}
