#pragma once
// When the program looks for a newer version, and what it remembers about it.
#include <QDateTime>
#include <QString>

#include <functional>

class TSettingsStore;

// "lastupdate" holds a day number counted from 30 December 1899.
int DayNumber(const QDate &date);
QDate DateOfDayNumber(int day);

// Versions compare part by part as numbers: 1.10 is newer than 1.9.3.2.
// An empty or unreadable offer is never newer.
bool IsNewerVersion(const QString &offered, const QString &own);

struct TUpdateSettings
{
    bool DoChecks = true;   // "checkupdates"
    bool DoQuietly = false; // "checkupdatesquietly"
    static TUpdateSettings Read(const TSettingsStore &store);
    void Write(TSettingsStore &store) const;
};

enum class TCheckMode { None, WithDialog, Quiet };

// silent: at start (atStart) or at the end of a run; those two only after more
// than ten launches and more than 30 days after lastUpdateDay (-1 when none).
TCheckMode DecideUpdateCheck(bool silent, bool atStart, int launchCounter, int lastUpdateDay,
                             bool doQuietly, const QDateTime &now);

// What the check needs from the windows.
struct TUpdateCheckHooks
{
    // The check dialog: edits the settings when closed with one of its buttons;
    // true only for "Check".
    std::function<bool(TUpdateSettings &settings)> askToCheck;
    // TSelfUpdater::DoUpdate: 0 up to date, 1 update started, 2 failed, 3 nothing done.
    std::function<int()> doUpdate;
};

// The whole check on the clock of TClock. Returns the key of the message to show
// (31006 up to date, 31007 not available) or 0 for none.
int CheckForUpdate(TSettingsStore &store, bool silent, bool atStart, int launchCounter,
                   const TUpdateCheckHooks &hooks);
