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

void EnsureDefaultAccount(TDbConnection &db, const QString &defaultName)
{
    if (db.scalar(QStringLiteral("SELECT count(*) FROM accounts")).toLongLong() > 0)
        return;
    // Its opening balance holds before the first row, so every balance stays what the ledger showed.
    db.execute(QStringLiteral("INSERT INTO accounts (name, kind, opening, openingdate, closed) "
                              "VALUES (?1, ?2, 0, (SELECT min(tdate) FROM transactions), 0)"),
               {{QString(), defaultName.left(63)}, {QString(), int(akCurrent)}});
}

qint64 MoveRowsWithoutAccount(TDbConnection &db)
{
    // Asked first: a write, even of no row, would lock out a reader of the file at every open.
    const TDbParams target{{QString(), db.scalar(FirstOpenAccountSql())}};
    qint64 moved = 0;
    for (const char *table : {"transactions", "schedule"}) {
        const QString name = QLatin1String(table);
        if (!db.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE acid IS NULL)").arg(name)).toBool())
            continue;
        // Every row of an older file: the index on the account is built once afterwards
        // instead of kept row by row (a third of the upgrade's time at a million rows).
        QStringList names, indexes;
        if (db.scalar(QStringLiteral("SELECT count(*) > 10000 FROM %1 WHERE acid IS NULL").arg(name)).toBool()) {
            TDbQuery q = db.query(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type='index' AND tbl_name=?1 "
                                                 "AND sql LIKE '%acid%'"),
                                  {{QString(), name}});
            while (q.next()) {
                names << q.text(0);
                indexes << q.text(1);
            }
            for (const QString &index : std::as_const(names))
                db.execute(QStringLiteral("DROP INDEX %1").arg(TDbConnection::quoteIdentifier(index)));
        }
        moved += db.execute(QStringLiteral("UPDATE %1 SET acid=?1 WHERE acid IS NULL").arg(name), target);
        for (const QString &sql : std::as_const(indexes))
            db.execute(sql);
    }
    return moved;
}
