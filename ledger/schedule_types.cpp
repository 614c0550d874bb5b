/*
 * Holds the fixed table that ties each schedule type code to its translation key and English name,
 * in the order combo boxes list them. It converts between that list position and the stored code.
 * TScheduleTypeNames keeps one name per table row in the same order, so a position from
 * GetScheduleIndexById indexes its names directly.
 */
#include "ledger/schedule_types.h"

const QList<TScheduleTypeEntry> &scheduleTypeTable()
{
    // List order is not code order: Random, code 6, comes first, and the keys rise from 30021 to
    // 30035 with the position.
    static const QList<TScheduleTypeEntry> table = {
        {stRandom, 30021, "Random"},
        {stDaily, 30022, "Daily"},
        {stWeekly, 30023, "Weekly"},
        {stBiWeekly, 30024, "Bi-Weekly"},
        {stSemiMonthly, 30025, "Semi-Monthly"},
        {stThreeWeeks, 30026, "Every three weeks"},
        {stFourWeeks, 30027, "Every four weeks"},
        {stMonthly, 30028, "Monthly"},
        {stFiveWeeks, 30029, "Every five weeks"},
        {stSixWeeks, 30030, "Every six weeks"},
        {stYearly, 30031, "Yearly"},
        {stTwoMonths, 30032, "Every two months"},
        {stThreeMonths, 30033, "Every three months"},
        {stFourMonths, 30034, "Every four months"},
        {stHalfYear, 30035, "Every half-year"},
    };
    return table;
}

int GetScheduleIdByIndex(int position)
{
    // Position 0 is Random itself, so position 0 and any position out of range all give Random.
    if (position < 1 || position >= scheduleTypeTable().size())
        return stRandom;
    return scheduleTypeTable().at(position).Code;
}

int GetScheduleIndexById(int code)
{
    const QList<TScheduleTypeEntry> &table = scheduleTypeTable();
    // A linear search; a code missing from the table falls through to -1.
    for (int i = 0; i < table.size(); ++i) {
        if (table.at(i).Code == code)
            return i;
    }
    return -1;
}

TScheduleTypeNames::TScheduleTypeNames()
{
    load({});
}

void TScheduleTypeNames::load(const TTranslate &translate)
{
    m_names.clear();
    for (const TScheduleTypeEntry &entry : scheduleTypeTable()) {
        const QString english = QString::fromLatin1(entry.English);
        // With no translate function, every name stays English.
        m_names.append(translate ? translate(entry.Key, english) : english);
    }
}

QString TScheduleTypeNames::GetScheduleNameByIndex(int position) const
{
    if (position < 0 || position >= m_names.size())
        return QString();
    return m_names.at(position);
}

QString TScheduleTypeNames::GetScheduleNameById(int code) const
{
    const int position = GetScheduleIndexById(code);
    // A code without a position, such as 20, gives "#20".
    if (position < 0)
        return QStringLiteral("#") + QString::number(code);
    return GetScheduleNameByIndex(position);
}

QString TScheduleTypeNames::displayText(int code, int atid, const QString &typeNoText) const
{
    if (code < 0 || atid <= 0)
        return QString();
    // Same rules as the table's stype column, except that the prefix text is passed in rather than
    // taken from a callback.
    const int position = GetScheduleIndexById(code);
    if (position < 0)
        return typeNoText + QString::number(code);
    return GetScheduleNameByIndex(position);
}
