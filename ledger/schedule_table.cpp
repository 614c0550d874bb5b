/*
 * Backs the recurring page with an in-memory table whose columns come from scheduleFields. Type
 * and schedule names arrive as callbacks in TTexts, so the table keeps no translations of its own.
 * data() sends display requests for the typeid, stype, tnext, tend and hold columns to
 * displayText, which also reads other fields of the same row. Every other role and column goes to
 * TMemoryTable.
 */
#include "ledger/schedule_table.h"

#include "ledger/schedule_rules.h"
#include "ledger/schedule_types.h"

#include <QLocale>

namespace {
// A null or invalid value shows as empty; any other date uses the default locale's short format.
QString dateText(const QVariant &value)
{
    const QDate d = value.toDate();
    return d.isValid() ? QLocale().toString(d, QLocale::ShortFormat) : QString();
}
} // namespace

TScheduleTable::TScheduleTable(TTexts texts, QObject *parent)
    : TMemoryTable(scheduleFields(), parent), m_texts(std::move(texts))
{
}

QList<TMemField> TScheduleTable::scheduleFields()
{
    return {
        {QStringLiteral("atid"), TFieldKind::Integer, {}, 0, false, {}},
        {QStringLiteral("typeid"), TFieldKind::Integer, {}, 0, true, {}},
        {QStringLiteral("name"), TFieldKind::Text, {}, 15, true, {}},
        {QStringLiteral("stype"), TFieldKind::Integer, {}, 0, true, {}},
        {QStringLiteral("tnext"), TFieldKind::Date, {}, 10, true, {}},
        {QStringLiteral("tend"), TFieldKind::Date, {}, 10, true, {}},
        {QStringLiteral("notes"), TFieldKind::Text, {}, 15, true, {}},
        {QStringLiteral("inflow"), TFieldKind::Money, {}, 10, true, {}},
        {QStringLiteral("outflow"), TFieldKind::Money, {}, 10, true, {}},
        {QStringLiteral("catid"), TFieldKind::Integer, {}, 0, false, {}},
        {QStringLiteral("hold"), TFieldKind::Integer, {}, 0, true, {}},
    };
}

QString TScheduleTable::holdMark()
{
    return QStringLiteral("\u2713");
}

QString TScheduleTable::displayText(int viewRow, const QString &field) const
{
    const QVariant v = value(viewRow, field);
    // Each callback may be unset, and an unset one yields empty text instead of a call.
    if (field == QLatin1String("typeid"))
        return m_texts.typeName ? m_texts.typeName(v.toInt()) : QString();
    if (field == QLatin1String("stype")) {
        if (v.isNull())
            return {};
        const int code = v.toInt();
        // A negative code, or a row without a positive atid, shows nothing in the schedule column.
        if (code < 0 || value(viewRow, QStringLiteral("atid")).toLongLong() <= 0)
            return {};
        if (GetScheduleIndexById(code) >= 0 && m_texts.scheduleName)
            return m_texts.scheduleName(code);
        // A code that has a position but no scheduleName callback also ends here. The prefix comes
        // before the number: "Type #" and code 20 give "Type #20".
        return (m_texts.typeNoText ? m_texts.typeNoText() : QString()) + QString::number(code);
    }
    if (field == QLatin1String("tnext")) {
        // The next date is hidden for Random and for a finished schedule, judged by this row's own
        // stype and tend.
        const int code = value(viewRow, QStringLiteral("stype")).toInt();
        const QDate end = value(viewRow, QStringLiteral("tend")).toDate();
        return ScheduleNextDateShown(code, v.toDate(), end) ? dateText(v) : QString();
    }
    if (field == QLatin1String("tend"))
        return dateText(v);
    if (field == QLatin1String("hold"))
        return v.toLongLong() > 0 ? holdMark() : QString();
    const int f = fieldIndex(field);
    return f < 0 ? QString() : TMemoryTable::data(index(viewRow, f), Qt::DisplayRole).toString();
}

QVariant TScheduleTable::data(const QModelIndex &index, int role) const
{
    // Row and column are checked before fields().at, so an index past the data falls through to
    // the base class.
    if (role == Qt::DisplayRole && index.isValid() && index.row() < recordCount()
        && index.column() < fields().size()) {
        const QString &name = fields().at(index.column()).name;
        if (name == QLatin1String("typeid") || name == QLatin1String("stype") || name == QLatin1String("tnext")
            || name == QLatin1String("tend") || name == QLatin1String("hold"))
            return displayText(index.row(), name);
    }
    // Alignment is set only for the hold column, which centres the mark.
    if (role == Qt::TextAlignmentRole && index.isValid() && index.column() < fields().size()
        && fields().at(index.column()).name == QLatin1String("hold"))
        return int(Qt::AlignHCenter | Qt::AlignVCenter);
    return TMemoryTable::data(index, role);
}
