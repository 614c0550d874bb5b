#pragma once
// tmSchedule, the table of the recurring page: a TMemoryTable whose type,
// schedule, next-date and hold columns are shown by rules that read the whole row.
#include "ledger/memory_table.h"

#include <functional>

class TScheduleTable : public TMemoryTable
{
public:
    struct TTexts
    {
        // Display text of a typeid ("Expense", "Income", empty).
        std::function<QString(int typeId)> typeName;
        // Name of a schedule type code, or empty when it has no position.
        std::function<QString(int code)> scheduleName;
        // "Type #", shown before a code without a name.
        std::function<QString()> typeNoText;
    };

    explicit TScheduleTable(TTexts texts, QObject *parent = nullptr);

    // The fields in their order, with display widths and visibility; labels empty.
    static QList<TMemField> scheduleFields();
    // The text shown for a hold value greater than 0.
    static QString holdMark();

    // Display texts of one cell (DisplayRole).
    QString displayText(int viewRow, const QString &field) const;

    QVariant data(const QModelIndex &index, int role) const override;

private:
    TTexts m_texts;
};
