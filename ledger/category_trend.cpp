/*
 * Builds one category's series of six monthly net amounts, ending with the month of a given date.
 * Months are handled as a running index, year times 12 plus the zero-based month, which is easy to
 * step through and to turn back into a first day or a label. CategoryTrend opens the data module's
 * categories report for that window, then walks the report rows alongside the six months, so each
 * month gets exactly one point; a month without a row gets a default Money.
 */
#include "ledger/category_trend.h"

#include "ledger/dm_totals.h"
#include "ledger/overview_charts.h"

#include <QLocale>

int TrendMonthIndex(const QDate &date) { return date.year() * 12 + date.month() - 1; }

// Inverse of TrendMonthIndex, e.g. 24287 / 12 = 2023 and 24287 % 12 + 1 = 12, giving 1 December
// 2023.
QDate TrendMonthStart(int monthIndex) { return QDate(monthIndex / 12, monthIndex % 12 + 1, 1); }

QString TrendMonthLabel(int monthIndex)
{
    return ChartMonthLabel(monthIndex, QLocale());
}

TCategoryTrend CategoryTrend(TdmTotals &dm, qint32 catid, const QDate &calendarDate)
{
    TCategoryTrend trend;
    if (catid < 0 || !dm.CheckConnection() || !calendarDate.isValid())
        return trend;
    trend.empty = false;
    trend.expense = dm.GetCategoryTypeById(0, catid) != 2;
    trend.color = dm.GetCategoryBackColor(0, catid);

    const int last = TrendMonthIndex(calendarDate);
    const int first = last - 5;
    TSummaryQuery &q = dm.quCategoriesReport();
    dm.RefreshParameter(q, QStringLiteral("catid"), qlonglong(catid), QMetaType::LongLong);
    dm.PrepareDataSet(q, TrendMonthStart(first), TrendMonthStart(last + 1));
    q.Open(dm.Connection());

    TMemoryTable &rows = q.table();
    const QString ym = QStringLiteral("ym"), amount = QStringLiteral("amount");
    int row = 0;
    for (int k = first; k <= last; ++k) {
        // Months before the window (none, but the rows are sorted) are passed over.
        while (row < rows.recordCount() && rows.value(row, ym).toInt() < k)
            ++row;
        Money value;
        if (row < rows.recordCount() && rows.value(row, ym).toInt() == k) {
            value = Money::fromRaw(rows.value(row, amount).toLongLong());
            ++row;
        }
        // An expense category is every type except 2; its amounts are negated so that money going
        // out plots as a positive value.
        trend.points.append({k, TrendMonthLabel(k), trend.expense ? -value : value});
    }
    return trend;
}
