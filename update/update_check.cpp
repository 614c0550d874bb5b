/*
 * Decides whether and how to look for a newer version, then runs that check against a settings
 * store. CheckForUpdate reads the last check day and the update settings, lets DecideUpdateCheck
 * pick a mode, asks through askToCheck only in dialog mode, runs doUpdate, stores today and turns
 * the outcome into a message key.
 */
#include "update_check.h"

#include "base/ini_constants.h"
#include "base/clock.h"
#include "base/settings_store.h"

#include <QVersionNumber>

namespace {
const QDate kDayZero(1899, 12, 30);
constexpr int kMinLaunches = 10;
constexpr qint64 kMinSecondsBetweenChecks = 30LL * 24 * 60 * 60;
} // namespace

int DayNumber(const QDate &date) { return int(kDayZero.daysTo(date)); }

QDate DateOfDayNumber(int day) { return kDayZero.addDays(day); }

bool IsNewerVersion(const QString &offered, const QString &own)
{
    qsizetype rest = 0;
    // rest must reach the end of the text, so "1.9a" (rest 3 of 4) or an empty offer is never
    // newer.
    const QVersionNumber offer = QVersionNumber::fromString(offered.trimmed(), &rest);
    if (offer.isNull() || rest != offered.trimmed().size())
        return false;
    // Trailing zeros do not make a version newer: 1.9.3.2.0 is 1.9.3.2.
    return offer.normalized() > QVersionNumber::fromString(own).normalized();
}

TUpdateSettings TUpdateSettings::Read(const TSettingsStore &store)
{
    TUpdateSettings s;
    s.DoChecks = store.readBool(IniConstants::CheckUpdates, true);
    s.DoQuietly = store.readBool(IniConstants::CheckUpdatesQuietly, false);
    return s;
}

void TUpdateSettings::Write(TSettingsStore &store) const
{
    store.writeBool(IniConstants::CheckUpdates, DoChecks);
    store.writeBool(IniConstants::CheckUpdatesQuietly, DoQuietly);
}

TCheckMode DecideUpdateCheck(bool silent, bool atStart, int launchCounter, int lastUpdateDay,
                             bool doQuietly, const QDateTime &now)
{
    if (!silent)
        return TCheckMode::WithDialog;
    // More than ten launches are needed: 10 gives None, 11 goes on.
    if (launchCounter <= kMinLaunches)
        return TCheckMode::None;
    // No recorded check counts as 31 days ago, which always clears the 30-day gap.
    const int last = lastUpdateDay < 0 ? DayNumber(now.date()) - 31 : lastUpdateDay;
    // Counted from midnight: last day 100 and now day 130 at 00:00 is exactly 30 days, giving
    // None; at 10:00 it checks.
    const QDateTime lastCheck(DateOfDayNumber(last), QTime(0, 0));
    if (lastCheck.secsTo(now) <= kMinSecondsBetweenChecks)
        return TCheckMode::None;
    // Quiet checks happen only at start, and dialog checks only at the end of a run.
    if (atStart)
        return doQuietly ? TCheckMode::Quiet : TCheckMode::None;
    return doQuietly ? TCheckMode::None : TCheckMode::WithDialog;
}

int CheckForUpdate(TSettingsStore &store, bool silent, bool atStart, int launchCounter,
                   const TUpdateCheckHooks &hooks)
{
    const QDateTime now = TClock::now();
    const int lastUpdate = store.valueExists(IniConstants::LastUpdate)
                               ? store.readInteger(IniConstants::LastUpdate, -1)
                               : -1;
    TUpdateSettings settings = TUpdateSettings::Read(store);
    const TCheckMode mode = DecideUpdateCheck(silent, atStart, launchCounter, lastUpdate, settings.DoQuietly, now);
    if (mode == TCheckMode::None)
        return 0;
    const int today = DayNumber(now.date());
    if (mode == TCheckMode::WithDialog) {
        // The settings are written whatever the answer, so edits in a declined dialog are kept;
        // declining still records today.
        const bool check = hooks.askToCheck(settings);
        settings.Write(store);
        if (!check) {
            store.writeInteger(IniConstants::LastUpdate, today);
            return 0;
        }
    }
    const int result = hooks.doUpdate();
    // Today is stored whatever doUpdate returned, so the next silent check waits another 30 days.
    store.writeInteger(IniConstants::LastUpdate, today);
    if (mode == TCheckMode::Quiet)
        return 0;
    // Only results 0 and 2 get a message; 1 and 3 show none.
    if (result == 0)
        return 31006;
    if (result == 2)
        return 31007;
    return 0;
}
