/*
 * Reads accounts and computes their balances. LoadAccounts and accountOf turn the accounts table
 * into TAccount values. The balance functions add to each opening amount the per-month sums from
 * monthSums, then the current month's rows from rowsBetween. monthSums reads the per-account month
 * table when it can be built, else makes one grouped pass over transactions. Future balances also
 * add later rows and the recurring occurrences counted by plannedAfter.
 */
#include "ledger/accounts.h"

#include "ledger/account_balance_cache.h"
#include "ledger/expected_occurrences.h"
#include "store/engine.h"

#include <QHash>

namespace {

// Takes the first ten characters, so a stored "2024-05-14 10:00" gives 14 May 2024; null, or text
// that is no ISO date, gives an invalid date.
QDate dayOf(const QVariant &v) { return v.isNull() ? QDate() : QDate::fromString(v.toString().left(10), Qt::ISODate); }

bool hasAccounts(TDbConnection &db)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name='accounts'")).toInt() > 0;
}

// Per-account sums in raw money units: before is the net of the months before the asked month,
// while cleared and reconciled span every month, later ones included.
struct TSums
{
    qint64 before = 0, cleared = 0, reconciled = 0;
};

// Net sums per account of the months before month, and of all cleared and reconciled rows.
QHash<qint32, TSums> monthSums(TDbConnection &db, const QString &month)
{
    QHash<qint32, TSums> sums;
    const TDbParams p{{QStringLiteral(":ym"), month}};
    // Stays false when the cache cannot be made, which selects the row scan below.
    bool cached = false;
    try {
        EnsureAccountBalanceCache(db);
        cached = true;
    } catch (const TDbError &) {
        // Read-only or locked: the rows themselves, once.
    }
    // Both queries return acid and the three sums in the same column order, so the loop reads
    // either. In the scan, rows without an account sum under acid 0, cleared 1 or 2 counts as
    // cleared and only 2 as reconciled. A text date "2024-04-30" sorts before the month text
    // "2024-05", while "2024-05-01" does not.
    TDbQuery q = cached ? db.query(QStringLiteral("SELECT acid, sum(CASE WHEN ym < :ym THEN net ELSE 0 END), sum(cnet),"
                                                  " sum(rnet) FROM tlw_month_acct GROUP BY acid"),
                                   p)
                        : db.query(QStringLiteral(
                                       "SELECT coalesce(acid,0), sum(CASE WHEN typeof(tdate)<>'text' OR tdate < :ym"
                                       " THEN coalesce(inflow-outflow,0) ELSE 0 END),"
                                       " sum(CASE WHEN coalesce(cleared,0)>=1 THEN coalesce(inflow-outflow,0) ELSE 0 END),"
                                       " sum(CASE WHEN coalesce(cleared,0)=2 THEN coalesce(inflow-outflow,0) ELSE 0 END)"
                                       " FROM transactions WHERE tdate IS NOT NULL GROUP BY 1"),
                                   p);
    while (q.next())
        sums.insert(qint32(q.int64(0)), TSums{q.int64(1), q.int64(2), q.int64(3)});
    return sums;
}

// Net of one account's rows with from <= tdate < after; a range with no rows gives a null sum,
// read as 0.
qint64 rowsBetween(TDbConnection &db, qint32 acid, const QDate &from, const QDate &after)
{
    return db.scalar(QStringLiteral("SELECT sum(inflow-outflow) FROM transactions WHERE acid=:acid AND tdate>=:from"
                                    " AND tdate<:after"),
                     {{QStringLiteral(":acid"), acid}, {QStringLiteral(":from"), from}, {QStringLiteral(":after"), after}})
        .toLongLong();
}

// The recurring occurrences of an account still to come after today up to until.
qint64 plannedAfter(TDbConnection &db, qint32 acid, const QDate &today, const QDate &until)
{
    qint64 sum = 0;
    TDbQuery q = db.query(QStringLiteral("SELECT stype, tnext, tend, inflow, outflow FROM schedule WHERE acid=:acid"),
                          {{QStringLiteral(":acid"), acid}});
    // A schedule row's net is added once per occurrence expanded from the day after today through
    // until; two occurrences of a row with inflow 0 and outflow 500 give -1000.
    while (q.next()) {
        const qint64 net = q.int64(3) - q.int64(4);
        ForEachExpectedOccurrence(int(q.int64(0)), dayOf(q.value(1)), dayOf(q.value(2)), today.addDays(1), until,
                                  [&](const QDate &) { sum += net; });
    }
    return sum;
}

// Reads the columns in the order LoadAccounts selects them; a null stmtbal leaves StatementBalance
// empty.
TAccount accountOf(TDbQuery &q)
{
    TAccount a;
    a.Id = qint32(q.int64(0));
    a.Name = q.text(1);
    a.Kind = int(q.int64(2));
    a.Opening = Money::fromRaw(q.int64(3));
    a.OpeningDate = dayOf(q.value(4));
    a.Closed = q.int64(5) != 0;
    a.LastReconciled = dayOf(q.value(6));
    a.LastReconciledBalance = Money::fromRaw(q.int64(7));
    a.StatementDate = dayOf(q.value(8));
    if (!q.isNull(9))
        a.StatementBalance = Money::fromRaw(q.int64(9));
    return a;
}

// Indexed directly by kind value; AccountKindName and AccountKindNamed only read the slots from
// akCash to akSavings.
const char *const kKindNames[] = {"", "cash", "current", "card", "savings"};

} // namespace

QList<TAccount> LoadAccounts(TDbConnection &db)
{
    QList<TAccount> list;
    // Without the table there is nothing to read, and the query below would fail.
    if (!hasAccounts(db))
        return list;
    TDbQuery q = db.query(QStringLiteral("SELECT acid, name, kind, opening, openingdate, coalesce(closed,0), lastrecdate,"
                                         " lastrecbal, stmtdate, stmtbal FROM accounts ORDER BY coalesce(closed,0), acid"));
    while (q.next())
        list << accountOf(q);
    return list;
}

std::optional<TAccount> FindAccount(TDbConnection &db, const QString &nameOrId)
{
    const QList<TAccount> all = LoadAccounts(db);
    // Names are tried first across all accounts, so a name that reads as a number wins over an id.
    for (const TAccount &a : all)
        if (a.Name.compare(nameOrId.trimmed(), Qt::CaseInsensitive) == 0)
            return a;
    bool number = false;
    const int id = nameOrId.toInt(&number);
    for (const TAccount &a : all)
        if (number && a.Id == id)
            return a;
    return std::nullopt;
}

QList<TAccountBalance> AccountBalances(TDbConnection &db, const QDate &today, const QDate &until)
{
    QList<TAccountBalance> out;
    const QList<TAccount> accounts = LoadAccounts(db);
    if (accounts.isEmpty())
        return out;
    // For today 14 May 2024, monthStart is 1 May, the sums cover months before "2024-05", and
    // rowsBetween adds rows from 1 May up to but not including 15 May.
    const QDate monthStart(today.year(), today.month(), 1);
    const QHash<qint32, TSums> sums = monthSums(db, monthStart.toString(QStringLiteral("yyyy-MM")));
    for (const TAccount &a : accounts) {
        TAccountBalance b;
        b.Account = a;
        const TSums s = sums.value(a.Id);
        b.Today = a.Opening + Money::fromRaw(s.before + rowsBetween(db, a.Id, monthStart, today.addDays(1)));
        b.Cleared = a.Opening + Money::fromRaw(s.cleared);
        b.Reconciled = a.Opening + Money::fromRaw(s.reconciled);
        b.Future = b.Today;
        // With until 20 May, rows from 15 to 20 May inclusive and occurrences after today up to
        // until are added; until on or before today leaves Future equal to Today.
        if (until > today)
            b.Future += Money::fromRaw(rowsBetween(db, a.Id, today.addDays(1), until.addDays(1))
                                       + plannedAfter(db, a.Id, today, until));
        out << b;
    }
    return out;
}

Money AccountBalanceOn(TDbConnection &db, qint32 acid, const QDate &day)
{
    Money opening;
    // An acid not in the list leaves the opening at zero.
    for (const TAccount &a : LoadAccounts(db))
        if (a.Id == acid)
            opening = a.Opening;
    const QDate monthStart(day.year(), day.month(), 1);
    const TSums s = monthSums(db, monthStart.toString(QStringLiteral("yyyy-MM"))).value(acid);
    return opening + Money::fromRaw(s.before + rowsBetween(db, acid, monthStart, day.addDays(1)));
}

QString AccountKindName(int kind)
{
    if (kind >= akCash && kind <= akSavings)
        return QLatin1String(kKindNames[kind]);
    return QStringLiteral("other");
}

std::optional<int> AccountKindNamed(const QString &name)
{
    for (int k = akCash; k <= akSavings; ++k)
        if (name.compare(QLatin1String(kKindNames[k]), Qt::CaseInsensitive) == 0)
            return k;
    if (name.compare(QLatin1String("other"), Qt::CaseInsensitive) == 0)
        return int(akOther);
    return std::nullopt;
}
