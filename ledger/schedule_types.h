#pragma once
// Schedule types of recurring transactions (schedule.stype). The stored code and
// the position in the name list (what combo boxes show) differ.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

enum TScheduleTypeCode : int {
    stDaily = 0,
    stWeekly = 1,
    stBiWeekly = 2,
    stSemiMonthly = 3,
    stMonthly = 4,
    stYearly = 5,
    stRandom = 6,        // no schedule: no next date, never processed automatically
    stTwoMonths = 7,
    stThreeMonths = 8,
    stFourMonths = 9,
    stHalfYear = 10,
    stFourWeeks = 11,
    stThreeWeeks = 12,
    stFiveWeeks = 13,
    stSixWeeks = 14,
};

struct TScheduleTypeEntry
{
    int Code;
    int Key;              // text key in section "TDM"
    const char *English;
};

// The fifteen schedule types in list order (position 0 is Random, code 6).
const QList<TScheduleTypeEntry> &scheduleTypeTable();
inline constexpr int ScheduleTypeCount = 15;

// Code at a list position; every position outside 1..14 gives Random (6).
int GetScheduleIdByIndex(int position);
// List position of a code, or -1 when the code has none.
int GetScheduleIndexById(int code);

// The names of the schedule types in list order, in the current language.
class TScheduleTypeNames
{
public:
    // Text of a key in section "TDM", with the English text as default.
    using TTranslate = std::function<QString(int key, const QString &english)>;

    TScheduleTypeNames();  // English names
    // Fills the names from keys 30021..30035 in key order (LoadScheduleTypes).
    void load(const TTranslate &translate);
    const QStringList &names() const { return m_names; }

    // Name at a position, empty for a negative position or one past the end.
    QString GetScheduleNameByIndex(int position) const;
    // Name of a code's position, or "#" and the code in decimal without a position.
    QString GetScheduleNameById(int code) const;
    // Text of the stype column of the recurring page: the name when code >= 0 and
    // atid > 0; typeNoText ("Type #") and the code for a code without a position;
    // otherwise empty.
    QString displayText(int code, int atid, const QString &typeNoText) const;

private:
    QStringList m_names;
};
