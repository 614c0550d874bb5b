// summary: the totals panel and the category summary of one month, as text or JSON.
#include "cli_ledger.h"

#include "ledger/main_views.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Column order of the text table, and the set of keys in each JSON category object.
const char *const kCategoryFields[] = {"catid", "name", "groupname", "ctypeid", "tcount",
                                       "inflow", "outflow", "inflowYTD", "outflowYTD", "YTDNet"};

bool isMoneyField(const QString &f)
{
    // This is a prefix test, so inflow and outflow also catch inflowYTD and outflowYTD; with
    // YTDNet that makes five money fields.
    return f.startsWith(QLatin1String("inflow")) || f.startsWith(QLatin1String("outflow")) || f == QLatin1String("YTDNet");
}

QString oneLine(QString text)
{
    // Tabs, newlines and other control characters become spaces, so a name cannot break a
    // tab-separated row or a line.
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    return text;
}

// Amounts as exact decimal text; counts and ids as numbers; null stays null.
QJsonValue jsonCell(const QString &field, const QVariant &v)
{
    if (v.isNull())
        return QJsonValue::Null;
    if (isMoneyField(field))
        return Money::fromRaw(v.toLongLong()).toString();
    // Only name and groupname stay strings; catid, ctypeid and tcount reach the integer case
    // below.
    if (field == QLatin1String("name") || field == QLatin1String("groupname"))
        return v.toString();
    return QJsonValue(qint64(v.toLongLong()));
}

// The year's net as the printed category reports show it: money in minus money
// out, for every kind of category alike (the categories page turns an expense
// category's sign to show its spending as a positive number).
QVariant reportYtdNet(const TMemoryTable &cats, int row)
{
    const QVariant in = cats.value(row, QStringLiteral("inflowYTD"));
    const QVariant out = cats.value(row, QStringLiteral("outflowYTD"));
    // A null inflowYTD or outflowYTD counts as 0, so YTDNet is never null. Example: raw 1000 in
    // and 2500 out give -1500.
    return (Money::fromRaw(in.toLongLong()) - Money::fromRaw(out.toLongLong())).raw();
}

// A cell of the category summary as the command shows it.
QVariant categoryCell(const TMemoryTable &cats, int row, const QString &field)
{
    // YTDNet is computed from the two YTD columns rather than read from the table.
    if (field == QLatin1String("YTDNet"))
        return reportYtdNet(cats, row);
    return cats.value(row, field);
}

QString textCell(const QString &field, const QVariant &v)
{
    if (v.isNull())
        return {};
    if (isMoneyField(field))
        return Money::fromRaw(v.toLongLong()).toString();
    return oneLine(v.toString());
}

int runSummary(const TCliArgs &args)
{
    // Both FILE and --month are required; if either is missing, the command returns the usage code
    // before the month is parsed.
    if (args.positional.size() != 1 || !args.has(QStringLiteral("--month")))
        return cliUsage;
    const QDate month = cliMonth(args);
    if (!month.isValid())
        return cliRefuse(QStringLiteral("--month wants YYYY-MM"));
    TCliUi ui;
    Tdm dm(nullptr, &ui);
    if (!cliOpenLedger(dm, args, args.positional.first(), false))
        return cliFailed;
    try {
        dm.LoadCategories();
        // The month as the categories page shows it: totals and category summary.
        TMainViews views(dm);
        // The page is set before the month is clicked. The totals, daily totals and category table
        // read below are all taken after this click.
        views.setShownPage(TMainViews::pgCategories);
        views.CalendarClick(month);
    } catch (const TDbError &e) {
        cliErr() << "error: " << e.message() << "\n";
        return cliFailed;
    }
    // The totals appear in this fixed order in both outputs, each written with Money::toString.
    const QList<QPair<QString, Money>> totals = {
        {QStringLiteral("TotalIn"), dm.TotalIn},         {QStringLiteral("TotalOut"), dm.TotalOut},
        {QStringLiteral("NetIncome"), dm.NetIncome},     {QStringLiteral("RunningTotal"), dm.RunningTotal},
        {QStringLiteral("ExpectedIn"), dm.ExpectedIn},   {QStringLiteral("ExpectedOut"), dm.ExpectedOut},
    };
    const TMemoryTable &cats = dm.quCategories().table();

    if (args.has(QStringLiteral("--json"))) {
        QJsonObject root;
        root.insert(QStringLiteral("month"), month.toString(QStringLiteral("yyyy-MM")));
        for (const auto &[name, value] : totals)
            root.insert(name, value.toString());
        QJsonArray days;
        for (const TDailyTotal &d : dm.DailyTotals.Items())
            days.append(QJsonObject{{QStringLiteral("day"), d.Day()},
                                    {QStringLiteral("income"), d.INCOME().toString()},
                                    {QStringLiteral("expense"), d.EXPENSE().toString()},
                                    {QStringLiteral("refund"), d.REFUND().toString()}});
        root.insert(QStringLiteral("days"), days);
        QJsonArray rows;
        for (int r = 0; r < cats.recordCount(); ++r) {
            QJsonObject o;
            for (const char *f : kCategoryFields)
                o.insert(QLatin1String(f), jsonCell(QLatin1String(f), categoryCell(cats, r, QLatin1String(f))));
            rows.append(o);
        }
        root.insert(QStringLiteral("categories"), rows);
        // Compact JSON has no line breaks, so the whole month is a single line of output.
        cliOut() << QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact)) << "\n";
        return cliOk;
    }

    // The text form has three sections. First come the month and the totals as name, tab, value
    // lines. Then a blank line and the days table, then a blank line and the category table with
    // its header.
    cliOut() << "month\t" << month.toString(QStringLiteral("yyyy-MM")) << "\n";
    for (const auto &[name, value] : totals)
        cliOut() << name << '\t' << value.toString() << "\n";
    cliOut() << "\ndays\nday\tincome\texpense\trefund\n";
    for (const TDailyTotal &d : dm.DailyTotals.Items())
        cliOut() << d.Day() << '\t' << d.INCOME().toString() << '\t' << d.EXPENSE().toString() << '\t'
                 << d.REFUND().toString() << "\n";
    cliOut() << "\ncategories\n";
    QStringList header;
    for (const char *f : kCategoryFields)
        header << QLatin1String(f);
    cliOut() << header.join(QLatin1Char('\t')) << "\n";
    for (int r = 0; r < cats.recordCount(); ++r) {
        QStringList cells;
        for (const char *f : kCategoryFields)
            cells << textCell(QLatin1String(f), categoryCell(cats, r, QLatin1String(f)));
        cliOut() << cells.join(QLatin1Char('\t')) << "\n";
    }
    return cliOk;
}

const TCliRegistration summary(QStringLiteral("summary"),
    {QStringLiteral("summary FILE --month YYYY-MM [--json] [--password-env VAR]  totals, daily sums and category summary of a month"),
     {QStringLiteral("--password-env"), QStringLiteral("--month")}, runSummary});

} // namespace
