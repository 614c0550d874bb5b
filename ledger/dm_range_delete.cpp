// Counting and deleting the transactions of a range of whole days.
#include "ledger/dm_totals.h"

namespace {

// tdate >= the first day and < the day after the last day.
TDbParams dayRange(const QDate &from, const QDate &to)
{
    return {{QStringLiteral(":first"), from}, {QStringLiteral(":after"), to.addDays(1)}};
}

} // namespace

int TdmTotals::GetTransactionCount(const QDateTime &from, const QDateTime &to)
{
    return GetTransactionCount(from.date(), to.date());
}

int TdmTotals::GetTransactionCount(const QDate &from, const QDate &to)
{
    if (!CheckConnection())
        return 0;
    return int(FDB.scalar(QStringLiteral("SELECT count(*) FROM transactions WHERE tdate>=:first and tdate<:after"),
                          dayRange(from, to))
                   .toLongLong());
}

void TdmTotals::DeleleTransactionsInDateRange(const QDateTime &from, const QDateTime &to)
{
    DeleleTransactionsInDateRange(from.date(), to.date());
}

void TdmTotals::DeleleTransactionsInDateRange(const QDate &from, const QDate &to)
{
    if (!CheckConnection())
        return;
    TDbTransaction tr(FDB);
    FDB.execute(QStringLiteral("DELETE FROM transactions WHERE tdate>=:first and tdate<:after"), dayRange(from, to));
    tr.commit();
    Dirty = true;
}
