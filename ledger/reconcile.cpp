/*
 * Gathers reconciliation figures for one account: the balance already reconciled as of the day,
 * the rows dated up to that day with cleared below 2, and the difference between the statement
 * balance and reconciled plus ticked amounts.
 */
#include "ledger/reconcile.h"

#include "ledger/accounts.h"
#include "store/engine.h"

#include <QSet>

TReconciliation ReconcileFigures(TDbConnection &db, qint32 acid, const QDate &day, Money balance,
                                 const QList<qint32> *ticked)
{
    TReconciliation r;
    // Reconciled stays zero if the account is not among the balances.
    for (const TAccountBalance &b : AccountBalances(db, day, day))
        if (b.Account.Id == acid)
            r.Reconciled = b.Reconciled;
    QSet<qint64> chosen;
    if (ticked)
        for (qint32 id : *ticked)
            chosen.insert(id);
    TDbQuery q = db.query(QStringLiteral("SELECT tid, tdate, coalesce(inflow,0)-coalesce(outflow,0), notes, coalesce(cleared,0)"
                                         " FROM transactions WHERE acid=:acid AND tdate<:after AND coalesce(cleared,0)<2"
                                         " ORDER BY tdate, tid"),
                          {{QStringLiteral(":acid"), acid}, {QStringLiteral(":after"), day.addDays(1)}});
    while (q.next()) {
        TReconcileRow row;
        row.Id = q.int64(0);
        row.Date = QDate::fromString(q.text(1).left(10), Qt::ISODate);
        row.Amount = Money::fromRaw(q.int64(2));
        row.Notes = q.text(3);
        row.Cleared = int(q.int64(4));
        // Given a list, only listed ids count, even uncleared ones; without it, cleared rows
        // count.
        row.Ticked = ticked ? chosen.contains(row.Id) : row.Cleared == 1;
        if (row.Ticked)
            r.Ticked += row.Amount;
        r.Rows << row;
    }
    r.Difference = balance - (r.Reconciled + r.Ticked);
    return r;
}
