#include "ledger/dm_totals_cache.h"

#include "ledger/account_balance_cache.h"

namespace {

// Month of a tdate value for the running balance: the first seven characters
// ("YYYY-MM") of a text, "" for a value that is not text (numbers sort before
// every text), null for null. A row is before a day D exactly when its key sorts
// before D's first seven characters, or the key equals them and tdate < D; so
// only the rows of one month are ever read from transactions.
QString balanceKey(const QString &row)
{
    return QStringLiteral("(CASE WHEN %1.tdate IS NULL THEN NULL WHEN typeof(%1.tdate)='text' THEN substr(%1.tdate,1,7) "
                          "ELSE '' END)")
        .arg(row);
}

// Month of a row for the category sums: "YYYY-MM" when the row is regular (an
// ISO-like date on or after the first of its month, integer or null category and
// amounts), so that it lies in [first of a month, first of the next) exactly when
// its key is that month; "" for every other row, whose presence sends the
// summaries back to the transactions; null without date and for a transfer
// between accounts, which is neither income nor expense.
QString categoryKey(const QString &row)
{
    return QStringLiteral(
               "(CASE WHEN %1.tdate IS NULL OR %1.typeid IS 4 THEN NULL"
               " WHEN typeof(%1.tdate)='text' AND substr(%1.tdate,1,7) GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]'"
               " AND %1.tdate >= substr(%1.tdate,1,7)||'-01' AND typeof(%1.catid) IN ('integer','null')"
               " AND typeof(%1.inflow) IN ('integer','null') AND typeof(%1.outflow) IN ('integer','null')"
               " THEN substr(%1.tdate,1,7) ELSE '' END)")
        .arg(row);
}

QString netOf(const QString &row)
{
    // sum() skips rows whose difference is null, so they add nothing here either.
    return QStringLiteral("coalesce(%1.inflow-%1.outflow,0)").arg(row);
}

QString categoryMatch(const QString &row)
{
    return QStringLiteral("ym=%1 AND cnull=(%2.catid IS NULL) AND catid=coalesce(%2.catid,0)").arg(categoryKey(row), row);
}

QString addRow(const QString &row)
{
    // One statement per table: read the month's row (if any) and write it back.
    return QStringLiteral(
               "INSERT OR REPLACE INTO tlw_month_totals(ym,net)"
               " SELECT k.ym, coalesce(m.net,0)+k.d FROM (SELECT %1 AS ym, %2 AS d) k"
               " LEFT JOIN tlw_month_totals m ON m.ym=k.ym WHERE k.ym IS NOT NULL;"
               "INSERT OR REPLACE INTO tlw_month_cat(ym,cnull,catid,tcount,insum,innn,outsum,outnn)"
               " SELECT k.ym, k.cn, k.ci, coalesce(m.tcount,0)+1, coalesce(m.insum,0)+k.i, coalesce(m.innn,0)+k.inn,"
               " coalesce(m.outsum,0)+k.o, coalesce(m.outnn,0)+k.onn"
               " FROM (SELECT %3 AS ym, (%4.catid IS NULL) AS cn, coalesce(%4.catid,0) AS ci,"
               " coalesce(%4.inflow,0) AS i, (%4.inflow IS NOT NULL) AS inn, coalesce(%4.outflow,0) AS o,"
               " (%4.outflow IS NOT NULL) AS onn) k"
               " LEFT JOIN tlw_month_cat m ON m.ym=k.ym AND m.cnull=k.cn AND m.catid=k.ci WHERE k.ym IS NOT NULL;")
        .arg(balanceKey(row), netOf(row), categoryKey(row), row);
}

QString removeRow(const QString &row)
{
    return QStringLiteral(
               "UPDATE tlw_month_totals SET net=net-%2 WHERE ym=%1;"
               "UPDATE tlw_month_cat SET tcount=tcount-1, insum=insum-coalesce(%3.inflow,0),"
               " innn=innn-(%3.inflow IS NOT NULL), outsum=outsum-coalesce(%3.outflow,0),"
               " outnn=outnn-(%3.outflow IS NOT NULL) WHERE %4;")
        .arg(balanceKey(row), netOf(row), row, categoryMatch(row));
}

const char *const kTriggers[] = {"tlw_totals3_ai", "tlw_totals3_ad", "tlw_totals3_au"};

QStringList triggerStatements()
{
    const QString n = QStringLiteral("new"), o = QStringLiteral("old");
    return {
        QStringLiteral("CREATE TRIGGER tlw_totals3_ai AFTER INSERT ON transactions BEGIN %1 END").arg(addRow(n)),
        QStringLiteral("CREATE TRIGGER tlw_totals3_ad AFTER DELETE ON transactions BEGIN %1 END").arg(removeRow(o)),
        QStringLiteral("CREATE TRIGGER tlw_totals3_au AFTER UPDATE OF tdate, catid, inflow, outflow, typeid ON transactions "
                       "BEGIN %1 %2 END")
            .arg(removeRow(o), addRow(n)),
    };
}

// 3 triggers and 2 tables: the month tables are exact; plus the index: nothing to do.
int objectsInPlace(TDbConnection &db, bool *indexInPlace)
{
    TDbQuery q = db.query(QStringLiteral(
        "SELECT type, count(*) FROM sqlite_master WHERE (type='trigger' AND tbl_name='transactions' AND name IN "
        "('tlw_totals3_ai','tlw_totals3_ad','tlw_totals3_au')) OR (type='table' AND "
        "name IN ('tlw_month_totals','tlw_month_cat')) OR (type='index' AND tbl_name='transactions' AND "
        "name='tlw_totals_cover') GROUP BY type"));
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
    const bool cacheInPlace = objectsInPlace(db, &indexInPlace) == 5;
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
        // The triggers of before transfers, which counted them as spending, go too.
        for (const char *name : kTriggers)
            db.execute(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(QLatin1String(name)));
        for (const char *name : {"tlw_totals2_ai", "tlw_totals2_ad", "tlw_totals2_au"})
            db.execute(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(QLatin1String(name)));
        db.execute(QStringLiteral("DROP TABLE IF EXISTS tlw_month_totals"));
        db.execute(QStringLiteral("DROP TABLE IF EXISTS tlw_month_cat"));
        db.execute(QStringLiteral("CREATE TABLE tlw_month_totals (ym TEXT PRIMARY KEY, net INTEGER NOT NULL) WITHOUT ROWID"));
        db.execute(QStringLiteral(
            "CREATE TABLE tlw_month_cat (ym TEXT NOT NULL, cnull INTEGER NOT NULL, catid INTEGER NOT NULL,"
            " tcount INTEGER NOT NULL, insum INTEGER NOT NULL, innn INTEGER NOT NULL, outsum INTEGER NOT NULL,"
            " outnn INTEGER NOT NULL, PRIMARY KEY (ym, cnull, catid)) WITHOUT ROWID"));
        const QString t = QStringLiteral("t");
        db.execute(QStringLiteral("INSERT INTO tlw_month_totals(ym,net) SELECT %1, sum(%2) FROM transactions t "
                                  "WHERE t.tdate IS NOT NULL GROUP BY 1")
                       .arg(balanceKey(t), netOf(t)));
        db.execute(QStringLiteral("INSERT INTO tlw_month_cat(ym,cnull,catid,tcount,insum,innn,outsum,outnn) "
                                  "SELECT %1, (t.catid IS NULL), coalesce(t.catid,0), count(*), sum(coalesce(t.inflow,0)),"
                                  " count(t.inflow), sum(coalesce(t.outflow,0)), count(t.outflow) FROM transactions t "
                                  "WHERE t.tdate IS NOT NULL AND t.typeid IS NOT 4 GROUP BY 1, 2, 3")
                       .arg(categoryKey(t)));
        for (const QString &sql : triggerStatements())
            db.execute(sql);
    }
    tr.commit();
    return !cacheInPlace;
}

TMonthTotalsBulkInsert::TMonthTotalsBulkInsert(TDbConnection &db) : m_db(db)
{
    bool indexInPlace = false;
    if (!db.inTransaction())
        return;
    m_active = objectsInPlace(db, &indexInPlace) == 5;
    m_accounts = AccountBalanceCacheInPlace(db);
    if (!m_active && !m_accounts)
        return;
    m_lastTidBefore = db.scalar(QStringLiteral("SELECT coalesce(max(tid),0) FROM transactions")).toLongLong();
    if (m_accounts)
        DropAccountBalanceTriggers(db);
    if (!m_active)
        return;
    for (const char *name : kTriggers)
        db.execute(QStringLiteral("DROP TRIGGER %1").arg(QLatin1String(name)));
}

void TMonthTotalsBulkInsert::inserted(const QDate &day, qint64 catid, qint64 inflow, qint64 outflow)
{
    if (!m_active || !m_toldUsable)
        return;
    // A date whose text is not "yyyy-MM-dd", or sums that leave 64 bits (where
    // SQLite's arithmetic would differ), are left to the read-back.
    if (!day.isValid() || day.year() < 1000 || day.year() > 9999) {
        m_toldUsable = false;
        return;
    }
    const int month = day.year() * 100 + day.month();
    qint64 net = 0;
    TCategorySums &c = m_toldCat[qMakePair(month, catid)];
    qint64 &monthNet = m_toldNet[month];
    if (__builtin_sub_overflow(inflow, outflow, &net) || __builtin_add_overflow(monthNet, net, &monthNet)
        || __builtin_add_overflow(c.in, inflow, &c.in) || __builtin_add_overflow(c.out, outflow, &c.out)) {
        m_toldUsable = false;
        return;
    }
    ++c.count;
    ++m_told;
}

namespace {
QString monthText(int month) { return QString::asprintf("%04d-%02d", month / 100, month % 100); }

// "(?,?),(?,?)..." for rows of width values.
QString valueRows(int rows, int width)
{
    QString one = QStringLiteral("(?");
    for (int i = 1; i < width; ++i)
        one += QStringLiteral(",?");
    one += QLatin1Char(')');
    QString all;
    all.reserve(rows * (one.size() + 1));
    for (int i = 0; i < rows; ++i) {
        if (i)
            all += QLatin1Char(',');
        all += one;
    }
    return all;
}
} // namespace

bool TMonthTotalsBulkInsert::addToldSums()
{
    // Told rows and new rows must be the same rows, or the told sums are not the whole story.
    const qint64 added = m_db.scalar(QStringLiteral("SELECT count(*) FROM transactions WHERE tid > :after"),
                                     {{QStringLiteral(":after"), m_lastTidBefore}})
                             .toLongLong();
    if (added != m_told)
        return false;
    // Many months per statement, each month's row read and written back once.
    constexpr int kNetRows = 400, kCatRows = 150; // at most 999 values in one statement
    for (auto it = m_toldNet.cbegin(); it != m_toldNet.cend();) {
        TDbParams p;
        int n = 0;
        for (; it != m_toldNet.cend() && n < kNetRows; ++it, ++n)
            p << qMakePair(QString(), QVariant(monthText(it.key()))) << qMakePair(QString(), QVariant(it.value()));
        m_db.execute(QStringLiteral("WITH k(ym,d) AS (VALUES %1) INSERT OR REPLACE INTO tlw_month_totals(ym,net) "
                                    "SELECT k.ym, coalesce(m.net,0)+k.d FROM k LEFT JOIN tlw_month_totals m ON m.ym=k.ym")
                         .arg(valueRows(n, 2)),
                     p);
    }
    // Told rows have a category (0 for none), an inflow and an outflow: cnull 0, innn = outnn = count.
    for (auto it = m_toldCat.cbegin(); it != m_toldCat.cend();) {
        TDbParams p;
        int n = 0;
        for (; it != m_toldCat.cend() && n < kCatRows; ++it, ++n)
            p << qMakePair(QString(), QVariant(monthText(it.key().first)))
              << qMakePair(QString(), QVariant(it.key().second)) << qMakePair(QString(), QVariant(it->count))
              << qMakePair(QString(), QVariant(it->in)) << qMakePair(QString(), QVariant(it->out));
        m_db.execute(QStringLiteral("WITH k(ym,ci,n,i,o) AS (VALUES %1)"
                                    " INSERT OR REPLACE INTO tlw_month_cat(ym,cnull,catid,tcount,insum,innn,outsum,outnn)"
                                    " SELECT k.ym, 0, k.ci, coalesce(m.tcount,0)+k.n, coalesce(m.insum,0)+k.i,"
                                    " coalesce(m.innn,0)+k.n, coalesce(m.outsum,0)+k.o, coalesce(m.outnn,0)+k.n"
                                    " FROM k LEFT JOIN tlw_month_cat m ON m.ym=k.ym AND m.cnull=0 AND m.catid=k.ci")
                         .arg(valueRows(n, 5)),
                     p);
    }
    return true;
}

void TMonthTotalsBulkInsert::finish()
{
    if (m_accounts) {
        m_accounts = false;
        AddAccountBalanceRows(m_db, QStringLiteral("t.tid > :after"), {{QStringLiteral(":after"), m_lastTidBefore}}, +1);
        CreateAccountBalanceTriggers(m_db);
    }
    if (!m_active)
        return;
    m_active = false;
    if (!m_toldUsable || m_told == 0 || !addToldSums())
        addScannedSums();
    for (const QString &sql : triggerStatements())
        m_db.execute(sql);
}

void TMonthTotalsBulkInsert::addScannedSums()
{
    // Row ids only grow, so the new rows are those above the largest one before.
    const QString t = QStringLiteral("t");
    const TDbParams after{{QStringLiteral(":after"), m_lastTidBefore}};
    // Each month's row read and written back once, as the row trigger does per row.
    m_db.execute(QStringLiteral("INSERT OR REPLACE INTO tlw_month_totals(ym,net) SELECT k.ym, coalesce(m.net,0)+k.d "
                                "FROM (SELECT %1 AS ym, sum(%2) AS d FROM transactions t "
                                "WHERE t.tid > :after AND t.tdate IS NOT NULL GROUP BY 1) k "
                                "LEFT JOIN tlw_month_totals m ON m.ym=k.ym")
                     .arg(balanceKey(t), netOf(t)),
                 after);
    m_db.execute(QStringLiteral(
                     "INSERT OR REPLACE INTO tlw_month_cat(ym,cnull,catid,tcount,insum,innn,outsum,outnn)"
                     " SELECT k.ym, k.cn, k.ci, coalesce(m.tcount,0)+k.n, coalesce(m.insum,0)+k.i, coalesce(m.innn,0)+k.inn,"
                     " coalesce(m.outsum,0)+k.o, coalesce(m.outnn,0)+k.onn"
                     " FROM (SELECT %1 AS ym, (t.catid IS NULL) AS cn, coalesce(t.catid,0) AS ci, count(*) AS n,"
                     " sum(coalesce(t.inflow,0)) AS i, count(t.inflow) AS inn, sum(coalesce(t.outflow,0)) AS o,"
                     " count(t.outflow) AS onn FROM transactions t WHERE t.tid > :after AND t.tdate IS NOT NULL AND t.typeid IS NOT 4"
                     " GROUP BY 1, 2, 3) k"
                     " LEFT JOIN tlw_month_cat m ON m.ym=k.ym AND m.cnull=k.cn AND m.catid=k.ci")
                     .arg(categoryKey(t)),
                 after);
}

void TMonthTotalsUndo::begin(TDbConnection &db)
{
    m_accounts = AccountBalanceCacheInPlace(db);
    if (m_accounts)
        DropAccountBalanceTriggers(db);
    bool indexInPlace = false;
    if (objectsInPlace(db, &indexInPlace) != 5)
        return;
    for (const char *name : kTriggers)
        db.execute(QStringLiteral("DROP TRIGGER %1").arg(QLatin1String(name)));
    m_active = true;
}

void TMonthTotalsUndo::rows(TDbConnection &db, const QString &table, const QString &where, const TDbParams &params,
                            int sign)
{
    if (table != QLatin1String("transactions"))
        return;
    if (m_accounts)
        AddAccountBalanceRows(db, where, params, sign);
    if (!m_active)
        return;
    // As the row triggers would, one set at a time: each month's row read and written back once.
    const QString t = QStringLiteral("t"), s = sign < 0 ? QStringLiteral("-") : QStringLiteral("+");
    db.execute(QStringLiteral("INSERT OR REPLACE INTO tlw_month_totals(ym,net) SELECT k.ym, coalesce(m.net,0)%3k.d "
                              "FROM (SELECT %1 AS ym, sum(%2) AS d FROM transactions t "
                              "WHERE (%4) AND t.tdate IS NOT NULL GROUP BY 1) k "
                              "LEFT JOIN tlw_month_totals m ON m.ym=k.ym")
                   .arg(balanceKey(t), netOf(t), s, where),
               params);
    db.execute(QStringLiteral(
                   "INSERT OR REPLACE INTO tlw_month_cat(ym,cnull,catid,tcount,insum,innn,outsum,outnn)"
                   " SELECT k.ym, k.cn, k.ci, coalesce(m.tcount,0)%2k.n, coalesce(m.insum,0)%2k.i,"
                   " coalesce(m.innn,0)%2k.inn, coalesce(m.outsum,0)%2k.o, coalesce(m.outnn,0)%2k.onn"
                   " FROM (SELECT %1 AS ym, (t.catid IS NULL) AS cn, coalesce(t.catid,0) AS ci, count(*) AS n,"
                   " sum(coalesce(t.inflow,0)) AS i, count(t.inflow) AS inn, sum(coalesce(t.outflow,0)) AS o,"
                   " count(t.outflow) AS onn FROM transactions t WHERE (%3) AND t.tdate IS NOT NULL AND t.typeid IS NOT 4"
                   " GROUP BY 1, 2, 3) k"
                   " LEFT JOIN tlw_month_cat m ON m.ym=k.ym AND m.cnull=k.cn AND m.catid=k.ci")
                   .arg(categoryKey(t), s, where),
               params);
}

void TMonthTotalsUndo::end(TDbConnection &db)
{
    if (m_accounts) {
        m_accounts = false;
        CreateAccountBalanceTriggers(db);
    }
    if (!m_active)
        return;
    m_active = false;
    for (const QString &sql : triggerStatements())
        db.execute(sql);
}

bool MonthCategoryTableUsable(TDbConnection &db)
{
    try {
        EnsureMonthTotalsCache(db);
    } catch (const TDbError &) {
        return false;
    }
    return db.scalar(QStringLiteral("SELECT count(*) FROM tlw_month_cat WHERE ym='' AND tcount>0")).toLongLong() == 0;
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
