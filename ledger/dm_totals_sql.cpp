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

// The sums of one category id over the range; shared by both halves of the summary.
const char *kSums =
    "WITH s AS (SELECT t.catid AS catid,"
    " sum(CASE WHEN t.tdate>=:from_date1 THEN 1 ELSE 0 END) AS tcount,"
    " sum(CASE WHEN t.tdate>=:from_date2 THEN t.inflow ELSE 0 END) AS inflow,"
    " sum(CASE WHEN t.tdate>=:from_date3 THEN t.outflow ELSE 0 END) AS outflow,"
    " sum(t.inflow) AS inflowYTD, sum(t.outflow) AS outflowYTD"
    " FROM transactions t WHERE t.tdate>=:from_date AND t.tdate<:to_date GROUP BY t.catid)\n";

} // namespace

QString CategorySummarySql(TCategorySummaryKind kind)
{
    // A category's own row: its zero row plus the sums of its transactions. A
    // null difference of the year sums counts as nothing, as in a sum over rows.
    QString ctype, group, sign, missingType, missingGroup, missingSign, order;
    switch (kind) {
    case TCategorySummaryKind::Categories:
        ctype = QStringLiteral("c.typeid");
        group = QStringLiteral("coalesce(c.groupname,'') AS groupname, ");
        sign = QStringLiteral("CASE WHEN c.typeid=2 THEN 1 ELSE -1 END");
        missingType = QStringLiteral("NULL");
        missingGroup = QStringLiteral("'', ");
        missingSign = QStringLiteral("-1");
        order = QStringLiteral("catid");
        break;
    case TCategorySummaryKind::CategoriesColor:
        ctype = QStringLiteral("c.typeid");
        sign = QStringLiteral("CASE WHEN c.typeid=2 THEN 1 ELSE -1 END");
        missingType = QStringLiteral("NULL");
        missingSign = QStringLiteral("-1");
        order = QStringLiteral("backcolor, catid");
        break;
    case TCategorySummaryKind::Report:
        // Transactions carry 1 (income) or 2 (expense or none) there, categories 10 or 20.
        ctype = QStringLiteral("CASE WHEN c.typeid=2 THEN 10 ELSE 20 END");
        group = QStringLiteral("c.groupname AS groupname, ");
        sign = QStringLiteral("CASE WHEN c.typeid=2 THEN -1 ELSE 1 END");
        missingType = QStringLiteral("2");
        missingGroup = QStringLiteral("NULL, ");
        missingSign = QStringLiteral("1");
        order = QStringLiteral("catid");
        break;
    }
    return QLatin1String(kSums)
        + QStringLiteral("SELECT c.catid AS catid, %1 AS ctypeid, %2c.name AS name, c.backcolor AS backcolor,"
                         " coalesce(s.tcount,0) AS tcount, coalesce(s.inflow,0) AS inflow,"
                         " coalesce(s.outflow,0) AS outflow, coalesce(s.inflowYTD,0) AS inflowYTD,"
                         " coalesce(s.outflowYTD,0) AS outflowYTD,"
                         " coalesce(%3*(s.inflowYTD-s.outflowYTD),0) AS YTDNet"
                         " FROM categories c LEFT JOIN s ON s.catid=c.catid\n"
                         "UNION ALL\n"
                         "SELECT s.catid, %4, %5NULL, NULL, s.tcount, s.inflow, s.outflow, s.inflowYTD,"
                         " s.outflowYTD, %6*(s.inflowYTD-s.outflowYTD)"
                         " FROM s WHERE NOT EXISTS (SELECT 1 FROM categories c WHERE c.catid=s.catid)\n"
                         "ORDER BY %7")
              .arg(ctype, group, sign, missingType, missingGroup, missingSign, order);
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

QString TransCatSql()
{
    return QStringLiteral("select * from transactions where catid= :catid and tdate >= :from_date and tdate < :to_date\n"
                          "order by tdate");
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
                          "where catid= :catid and tdate >= :from_date and tdate < :to_date "
                          "group by year(tdate)*12+month(tdate)-1\nORDER BY ym");
}

QString RunTotalReportSql()
{
    return QStringLiteral("SELECT year(tdate)*12+month(tdate)-1 as ym, sum(inflow) AS inflow, sum(outflow) as outflow "
                          "FROM transactions where tdate >= :from_date and tdate < :to_date "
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
