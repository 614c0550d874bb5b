#include "ledger/dm_totals_sql.h"

#include <QLocale>

namespace {

// Counts show "0;-0; ": no decimals, blank for zero.
QString countText(const QVariant &v)
{
    if (v.isNull() || v.toLongLong() == 0)
        return QStringLiteral(" ");
    return QLocale().toString(v.toLongLong());
}

TMemField field(const char *name, TFieldKind kind, int width = 10, bool visible = true)
{
    TMemField f;
    f.name = QLatin1String(name);
    f.kind = kind;
    f.displayWidth = width;
    f.visible = visible;
    return f;
}

} // namespace

namespace {

// Part 1 read from the transactions of the range.
QString transactionsPart()
{
    return QStringLiteral(
        "SELECT 1 AS part, t.catid AS catid, NULL AS typeid, NULL AS groupname, NULL AS name, NULL AS backcolor,"
        " sum(CASE WHEN t.tdate>=:from_date1 THEN 1 ELSE 0 END) AS tcount,"
        " sum(CASE WHEN t.tdate>=:from_date2 THEN t.inflow ELSE 0 END) AS inflow,"
        " sum(CASE WHEN t.tdate>=:from_date3 THEN t.outflow ELSE 0 END) AS outflow,"
        " sum(t.inflow) AS inflowYTD, sum(t.outflow) AS outflowYTD"
        " FROM transactions t WHERE t.tdate>=:from_date AND t.tdate<:to_date AND t.typeid IS NOT 4 GROUP BY t.catid\n");
}

// The same rows from the month table, when every bound is the first of a month.
// A sum stays null where the sum over the rows would: with no row that adds a
// 0 and no amount that is not null.
QString monthTablePart()
{
    return QStringLiteral(
        "SELECT 1 AS part, CASE WHEN m.cnull THEN NULL ELSE m.catid END AS catid, NULL AS typeid, NULL AS groupname,"
        " NULL AS name, NULL AS backcolor,"
        " sum(CASE WHEN m.ym>=substr(:from_date1,1,7) THEN m.tcount ELSE 0 END) AS tcount,"
        " CASE WHEN sum(CASE WHEN m.ym<substr(:from_date2,1,7) THEN m.tcount ELSE m.innn END)>0"
        " THEN sum(CASE WHEN m.ym>=substr(:from_date2,1,7) THEN m.insum ELSE 0 END) END AS inflow,"
        " CASE WHEN sum(CASE WHEN m.ym<substr(:from_date3,1,7) THEN m.tcount ELSE m.outnn END)>0"
        " THEN sum(CASE WHEN m.ym>=substr(:from_date3,1,7) THEN m.outsum ELSE 0 END) END AS outflow,"
        " CASE WHEN sum(m.innn)>0 THEN sum(m.insum) END AS inflowYTD,"
        " CASE WHEN sum(m.outnn)>0 THEN sum(m.outsum) END AS outflowYTD"
        " FROM tlw_month_cat m WHERE m.ym>=substr(:from_date,1,7) AND m.ym<substr(:to_date,1,7) AND m.ym<>''"
        " GROUP BY m.cnull, m.catid HAVING sum(m.tcount)>0\n");
}

} // namespace

QString CategorySummarySql(TCategorySummaryKind kind, bool fromMonthTable)
{
    // One pass over the transactions: their sums per category id (part 1) meet a
    // zero row of every category (part 2), which alone carries name, type, group
    // and colour. Each id has at most one row of part 1, so its year difference
    // is that row's; null when a year sum is null, which counts as nothing when
    // the category exists, as in a sum over both rows.
    const QString hasCategory = QStringLiteral("max(a.part)=2");
    const QString txDiff = QStringLiteral("max(CASE WHEN a.part=1 THEN a.inflowYTD-a.outflowYTD END)");
    QString ctype, group, sign;
    switch (kind) {
    case TCategorySummaryKind::Categories:
        ctype = QStringLiteral("max(a.typeid)");
        group = QStringLiteral("coalesce(max(a.groupname),'') AS groupname, ");
        sign = QStringLiteral("CASE WHEN max(a.typeid)=2 THEN 1 ELSE -1 END");
        break;
    case TCategorySummaryKind::CategoriesColor:
        ctype = QStringLiteral("max(a.typeid)");
        sign = QStringLiteral("CASE WHEN max(a.typeid)=2 THEN 1 ELSE -1 END");
        break;
    case TCategorySummaryKind::Report:
        // Report codes: categories 10 (income) or 20, transactions without one 2;
        // the year difference counts the other way round.
        ctype = QStringLiteral("CASE WHEN %1 THEN (CASE WHEN max(a.typeid)=2 THEN 10 ELSE 20 END) ELSE 2 END").arg(hasCategory);
        group = QStringLiteral("max(a.groupname) AS groupname, ");
        sign = QStringLiteral("CASE WHEN max(a.typeid)=2 THEN -1 ELSE 1 END");
        break;
    }
    const QString order = kind == TCategorySummaryKind::CategoriesColor ? QStringLiteral("backcolor, catid")
                                                                         : QStringLiteral("catid");
    return QStringLiteral(
               "SELECT a.catid AS catid, %1 AS ctypeid, %2max(a.name) AS name, max(a.backcolor) AS backcolor,"
               " sum(a.tcount) AS tcount, sum(a.inflow) AS inflow, sum(a.outflow) AS outflow,"
               " sum(a.inflowYTD) AS inflowYTD, sum(a.outflowYTD) AS outflowYTD,"
               " CASE WHEN %3 THEN coalesce(%4*%5,0) ELSE %4*%5 END AS YTDNet FROM (\n"
               "%7"
               "UNION ALL\n"
               "SELECT 2, catid, typeid, groupname, name, backcolor, 0, 0, 0, 0, 0 FROM categories\n"
               ") AS a GROUP BY a.catid ORDER BY %6")
        .arg(ctype, group, hasCategory, sign, txDiff, order, fromMonthTable ? monthTablePart() : transactionsPart());
}

QList<TMemField> CategorySummaryFields(TCategorySummaryKind kind)
{
    QList<TMemField> f;
    f << field("catid", TFieldKind::Integer, 10, false);
    f << field("name", TFieldKind::Text, 50);
    if (kind != TCategorySummaryKind::CategoriesColor)
        f << field("groupname", TFieldKind::Text, 50);
    f << field("ctypeid", TFieldKind::Integer);
    TMemField count = field("tcount", TFieldKind::Integer);
    count.display = countText;
    f << count;
    for (const char *m : {"inflow", "outflow", "inflowYTD", "outflowYTD", "YTDNet"})
        f << field(m, TFieldKind::Money);
    f << field("backcolor", TFieldKind::Text, 255, false);
    return f;
}

// Both category queries below read the month's rows by date and test the
// category in the covering index (tdate, catid, ...): through the catid index
// a large category costs a row look-up for each of its rows in every year.
QString TransCatSql()
{
    return QStringLiteral("select * from transactions where tid in (select tid from transactions where +catid= :catid"
                          " and tdate >= :from_date and tdate < :to_date)\norder by tdate, tid");
}

QList<TMemField> TransCatFields()
{
    QList<TMemField> f;
    f << field("tid", TFieldKind::Integer, 10, false) << field("tdate", TFieldKind::Date)
      << field("notes", TFieldKind::Text, 20) << field("inflow", TFieldKind::Money)
      << field("outflow", TFieldKind::Money) << field("atid", TFieldKind::Integer, 10, false)
      << field("catid", TFieldKind::Integer, 10, false) << field("typeid", TFieldKind::Integer, 10, false)
      << field("reference", TFieldKind::Text, 63, false);
    return f;
}

QString CategoriesReportSql()
{
    return QStringLiteral("SELECT year(tdate)*12+month(tdate)-1 as ym, sum(inflow-outflow) AS amount FROM transactions "
                          "where +catid= :catid and tdate >= :from_date and tdate < :to_date "
                          "group by year(tdate)*12+month(tdate)-1\nORDER BY ym");
}

QString RunTotalReportSql()
{
    return QStringLiteral("SELECT year(tdate)*12+month(tdate)-1 as ym, sum(inflow) AS inflow, sum(outflow) as outflow "
                          "FROM transactions where tdate >= :from_date and tdate < :to_date and typeid IS NOT 4 "
                          "group by year(tdate)*12+month(tdate)-1\nORDER BY ym");
}

QList<TMemField> MonthReportFields(bool inOut)
{
    QList<TMemField> f;
    f << field("ym", TFieldKind::Integer);
    if (inOut)
        f << field("inflow", TFieldKind::Money) << field("outflow", TFieldKind::Money);
    else
        f << field("amount", TFieldKind::Money);
    return f;
}

QString InitialRunningSql()
{
    return QStringLiteral("SELECT sum(inflow-outflow) as amount FROM transactions where tdate < :from_date");
}

QString IncomeRowCondition()
{
    return QStringLiteral("(t.typeid=2 OR (t.typeid=3 AND NOT EXISTS (SELECT 1 FROM categories rc "
                          "WHERE rc.catid=t.catid AND rc.typeid<>2)))");
}
