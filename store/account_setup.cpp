#include "account_setup.h"

#include "engine.h"

QString FirstOpenAccountSql()
{
    return QStringLiteral("SELECT acid FROM accounts ORDER BY coalesce(closed,0), acid LIMIT 1");
}

QString AccountOrFirstSql(int n, const QString &keep)
{
    const QString otherwise = keep.isEmpty()
        ? QLatin1Char('(') + FirstOpenAccountSql() + QLatin1Char(')')
        : keep;
    return QStringLiteral("(CASE WHEN ?%1>0 THEN ?%1 ELSE %2 END)").arg(n).arg(otherwise);
}

qint64 SettleAccounts(TDbConnection &db, const QString &defaultName)
{
    if (db.scalar(QStringLiteral("SELECT count(*) FROM accounts")).toLongLong() == 0) {
        // Its opening balance holds before the first row, so every balance stays what the ledger showed.
        db.execute(QStringLiteral("INSERT INTO accounts (name, kind, opening, openingdate, closed) "
                                  "VALUES (?1, ?2, 0, (SELECT min(tdate) FROM transactions), 0)"),
                   {{QString(), defaultName.left(63)}, {QString(), int(akCurrent)}});
    }
    const QVariant first = db.scalar(FirstOpenAccountSql());
    const TDbParams target{{QString(), first}};
    qint64 moved = db.execute(QStringLiteral("UPDATE transactions SET acid=?1 WHERE acid IS NULL"), target);
    moved += db.execute(QStringLiteral("UPDATE schedule SET acid=?1 WHERE acid IS NULL"), target);
    return moved;
}
