#include "ledger/dm_totals_cache.h"

namespace {

// Bucket of a tdate value: the first seven characters ("YYYY-MM") of a text, ""
// for a value that is not text (numbers sort before every text), null for null.
// A row is before a day D exactly when its bucket sorts before D's first seven
// characters, or the bucket equals them and tdate < D; so only the rows of one
// month are ever read from transactions.
QString bucketOf(const QString &v)
{
    return QStringLiteral("(CASE WHEN %1 IS NULL THEN NULL WHEN typeof(%1)='text' THEN substr(%1,1,7) ELSE '' END)")
        .arg(v);
}

QString netOf(const QString &row)
{
    // sum() skips rows whose difference is null, so they add nothing here either.
    return QStringLiteral("coalesce(%1.inflow-%1.outflow,0)").arg(row);
}

QStringList triggerStatements()
{
    const QString addNew = QStringLiteral(
        "INSERT OR IGNORE INTO tlw_month_totals(ym,net) SELECT %1,0 WHERE %1 IS NOT NULL;"
        "UPDATE tlw_month_totals SET net=net+%2 WHERE ym=%1;")
                               .arg(bucketOf(QStringLiteral("new.tdate")), netOf(QStringLiteral("new")));
    const QString subOld = QStringLiteral("UPDATE tlw_month_totals SET net=net-%2 WHERE ym=%1;")
                               .arg(bucketOf(QStringLiteral("old.tdate")), netOf(QStringLiteral("old")));
    return {
        QStringLiteral("CREATE TRIGGER tlw_month_totals_ai AFTER INSERT ON transactions BEGIN %1 END").arg(addNew),
        QStringLiteral("CREATE TRIGGER tlw_month_totals_ad AFTER DELETE ON transactions BEGIN %1 END").arg(subOld),
        QStringLiteral("CREATE TRIGGER tlw_month_totals_au AFTER UPDATE OF tdate, inflow, outflow ON transactions "
                       "BEGIN %1 %2 END")
            .arg(subOld, addNew),
    };
}

// 3 triggers and the table: the month table is exact; plus the index: nothing to do.
int objectsInPlace(TDbConnection &db, bool *indexInPlace)
{
    TDbQuery q = db.query(QStringLiteral(
        "SELECT type, count(*) FROM sqlite_master WHERE (type='trigger' AND tbl_name='transactions' AND name IN "
        "('tlw_month_totals_ai','tlw_month_totals_ad','tlw_month_totals_au')) OR (type='table' AND "
        "name='tlw_month_totals') OR (type='index' AND tbl_name='transactions' AND name='tlw_totals_cover') "
        "GROUP BY type"));
    int cache = 0;
    *indexInPlace = false;
    while (q.next()) {
        if (q.text(0) == QLatin1String("index"))
            *indexInPlace = true;
        else
            cache += int(q.int64(1));
    }
    return cache;
}

} // namespace

bool EnsureMonthTotalsCache(TDbConnection &db)
{
    bool indexInPlace = false;
    const bool cacheInPlace = objectsInPlace(db, &indexInPlace) == 4;
    if (cacheInPlace && indexInPlace)
        return false;
    TDbTransaction tr(db);
    if (!indexInPlace) {
        // The month's rows, a period's category sums and the days before a date
        // within its month are read from this index alone, never from the table.
        db.execute(QStringLiteral(
            "CREATE INDEX IF NOT EXISTS tlw_totals_cover ON transactions (tdate, catid, inflow, outflow)"));
    }
    if (!cacheInPlace) {
        for (const char *t : {"tlw_month_totals_ai", "tlw_month_totals_ad", "tlw_month_totals_au"})
            db.execute(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(QLatin1String(t)));
        db.execute(QStringLiteral("DROP TABLE IF EXISTS tlw_month_totals"));
        db.execute(QStringLiteral("CREATE TABLE tlw_month_totals (ym TEXT PRIMARY KEY, net INTEGER NOT NULL)"));
        db.execute(QStringLiteral("INSERT INTO tlw_month_totals(ym,net) SELECT %1, sum(%2) FROM transactions t "
                                  "WHERE t.tdate IS NOT NULL GROUP BY 1")
                       .arg(bucketOf(QStringLiteral("t.tdate")), netOf(QStringLiteral("t"))));
        for (const QString &sql : triggerStatements())
            db.execute(sql);
    }
    tr.commit();
    return !cacheInPlace;
}

Money BalanceBefore(TDbConnection &db, const QDate &before)
{
    const QString day = before.toString(Qt::ISODate);
    try {
        EnsureMonthTotalsCache(db);
    } catch (const TDbError &) {
        // A file that cannot be written now (locked, read-only): read every earlier row.
        return Money::fromRaw(db.scalar(QStringLiteral("SELECT sum(inflow-outflow) FROM transactions WHERE tdate < :before"),
                                        {{QStringLiteral(":before"), day}})
                                  .toLongLong());
    }
    const QString month = day.left(7);
    const QVariant earlier = db.scalar(QStringLiteral("SELECT sum(net) FROM tlw_month_totals WHERE ym < :ym"),
                                       {{QStringLiteral(":ym"), month}});
    const QVariant inMonth = db.scalar(
        QStringLiteral("SELECT sum(inflow-outflow) FROM transactions WHERE tdate >= :ym AND tdate < :before"),
        {{QStringLiteral(":ym"), month}, {QStringLiteral(":before"), day}});
    return Money::fromRaw(earlier.toLongLong()) + Money::fromRaw(inMonth.toLongLong());
}
