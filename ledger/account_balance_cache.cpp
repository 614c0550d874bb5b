/*
 * Keeps per-account, per-month sums of transactions (net flow, and the flow of rows whose cleared
 * value is at least 1 or at least 2) in the table tlw_month_acct. EnsureAccountBalanceCache builds
 * the table once from all rows. Three triggers then keep it current on insert, delete and update.
 * The SQL is assembled from small text helpers, each taking the alias of the row it reads.
 */
#include "ledger/account_balance_cache.h"

namespace {

// The month of a row as the month totals key it: "YYYY-MM" of a text date, ""
// for a date that is not text (it sorts before every month), null without date.
QString monthKey(const QString &row)
{
    // A row with a null date gets a null key, which the WHERE k.ym IS NOT NULL filters and the
    // equality in removeRow never matches, so such rows stay out of the totals.
    return QStringLiteral("(CASE WHEN %1.tdate IS NULL THEN NULL WHEN typeof(%1.tdate)='text' THEN substr(%1.tdate,1,7) "
                          "ELSE '' END)")
        .arg(row);
}

QString account(const QString &row) { return QStringLiteral("coalesce(%1.acid,0)").arg(row); }
QString net(const QString &row) { return QStringLiteral("coalesce(%1.inflow-%1.outflow,0)").arg(row); }
QString clearedNet(const QString &row, int from)
{
    // For example, cleared = 1 counts the net in cnet (from 1) but not in rnet (from 2).
    return QStringLiteral("(CASE WHEN coalesce(%1.cleared,0)>=%2 THEN %3 ELSE 0 END)").arg(row).arg(from).arg(net(row));
}

// "+" or "-" sums of a set of rows, grouped by account and month, added into the table.
QString addGrouped(const QString &from, const QString &sign)
{
    const QString t = QStringLiteral("t");
    // INSERT OR REPLACE on the key (acid, ym) together with the LEFT JOIN adds the group's sums to
    // an existing row or starts one from zero; the sign is placed between the old value and the
    // sum, so "-" subtracts.
    return QStringLiteral("INSERT OR REPLACE INTO tlw_month_acct(acid,ym,net,cnet,rnet)"
                          " SELECT k.a, k.ym, coalesce(m.net,0)%1k.d, coalesce(m.cnet,0)%1k.c, coalesce(m.rnet,0)%1k.r"
                          " FROM (SELECT %2 AS a, %3 AS ym, sum(%4) AS d, sum(%5) AS c, sum(%6) AS r %7 GROUP BY 1, 2) k"
                          " LEFT JOIN tlw_month_acct m ON m.acid=k.a AND m.ym=k.ym WHERE k.ym IS NOT NULL")
        .arg(sign, account(t), monthKey(t), net(t), clearedNet(t, 1), clearedNet(t, 2), from);
}

QString addRow(const QString &row)
{
    return QStringLiteral("INSERT OR REPLACE INTO tlw_month_acct(acid,ym,net,cnet,rnet)"
                          " SELECT k.a, k.ym, coalesce(m.net,0)+k.d, coalesce(m.cnet,0)+k.c, coalesce(m.rnet,0)+k.r"
                          " FROM (SELECT %1 AS a, %2 AS ym, %3 AS d, %4 AS c, %5 AS r) k"
                          " LEFT JOIN tlw_month_acct m ON m.acid=k.a AND m.ym=k.ym WHERE k.ym IS NOT NULL;")
        .arg(account(row), monthKey(row), net(row), clearedNet(row, 1), clearedNet(row, 2));
}

QString removeRow(const QString &row)
{
    // Subtracting leaves a month row in place even when its totals reach zero.
    return QStringLiteral("UPDATE tlw_month_acct SET net=net-%3, cnet=cnet-%4, rnet=rnet-%5 WHERE acid=%1 AND ym=%2;")
        .arg(account(row), monthKey(row), net(row), clearedNet(row, 1), clearedNet(row, 2));
}

const char *const kTriggers[] = {"tlw_acct_ai", "tlw_acct_ad", "tlw_acct_au"};

} // namespace

bool AccountBalanceCacheInPlace(TDbConnection &db)
{
    // The cache counts as present only with the table and all three triggers, 4 objects in all; a
    // partial set leads to a full rebuild.
    return db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE (type='table' AND name='tlw_month_acct')"
                                    " OR (type='trigger' AND tbl_name='transactions' AND name IN"
                                    " ('tlw_acct_ai','tlw_acct_ad','tlw_acct_au'))"))
               .toInt()
        == 4;
}

void DropAccountBalanceTriggers(TDbConnection &db)
{
    for (const char *name : kTriggers)
        db.execute(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(QLatin1String(name)));
}

void CreateAccountBalanceTriggers(TDbConnection &db)
{
    const QString n = QStringLiteral("new"), o = QStringLiteral("old");
    db.execute(QStringLiteral("CREATE TRIGGER tlw_acct_ai AFTER INSERT ON transactions BEGIN %1 END").arg(addRow(n)));
    db.execute(QStringLiteral("CREATE TRIGGER tlw_acct_ad AFTER DELETE ON transactions BEGIN %1 END").arg(removeRow(o)));
    // Only changes to the columns the totals read fire this trigger; it takes the old row out and
    // adds the new one, so moving a row to another account or month moves its amount.
    db.execute(QStringLiteral("CREATE TRIGGER tlw_acct_au AFTER UPDATE OF tdate, inflow, outflow, acid, cleared "
                              "ON transactions BEGIN %1 %2 END")
                   .arg(removeRow(o), addRow(n)));
}

void AddAccountBalanceRows(TDbConnection &db, const QString &where, const TDbParams &params, int sign)
{
    // The where text is put inside parentheses after the alias t, so it must refer to transaction
    // columns through t; params are bound to it.
    db.execute(addGrouped(QStringLiteral("FROM transactions t WHERE (%1)").arg(where),
                          sign < 0 ? QStringLiteral("-") : QStringLiteral("+")),
               params);
}

bool EnsureAccountBalanceCache(TDbConnection &db)
{
    if (AccountBalanceCacheInPlace(db))
        return false;
    // The whole rebuild runs in one transaction.
    TDbTransaction tr(db);
    DropAccountBalanceTriggers(db);
    db.execute(QStringLiteral("DROP TABLE IF EXISTS tlw_month_acct"));
    db.execute(QStringLiteral("CREATE TABLE tlw_month_acct (acid INTEGER NOT NULL, ym TEXT NOT NULL, net INTEGER NOT NULL,"
                              " cnet INTEGER NOT NULL, rnet INTEGER NOT NULL, PRIMARY KEY (acid, ym)) WITHOUT ROWID"));
    // The table is filled from every existing row before the triggers exist; from then on the
    // triggers count each change.
    AddAccountBalanceRows(db, QStringLiteral("1"), {}, +1);
    CreateAccountBalanceTriggers(db);
    tr.commit();
    return true;
}
