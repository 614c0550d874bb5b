// chart: the numbers of the overview charts for a month, as text or JSON.
#include "cli_ledger.h"

#include "ledger/overview_charts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The switch has no default, so a kind outside the three listed cases returns an empty string
// rather than failing.
QString kindName(TChartKind kind)
{
    switch (kind) {
    case TChartKind::Bar: return QStringLiteral("bar");
    case TChartKind::Line: return QStringLiteral("line");
    case TChartKind::Pie: return QStringLiteral("pie");
    }
    return {};
}

// Turns control characters into spaces so that titles and labels cannot break the tab-separated
// text form.
QString oneLine(QString text)
{
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    return text;
}

// clDefault becomes an empty field rather than a color name, so each point line still has three
// tab-separated columns.
QString colorText(TColor c)
{
    return c == clDefault ? QString() : colorToString(c);
}

// Builds {title, series: [{title, kind, points: [{label, value, color}]}]} with each value in its
// text form. The color key is left out for points whose color is clDefault.
QJsonObject chartJson(const TChartData &chart)
{
    QJsonArray series;
    for (const TChartSeries &s : chart.Series) {
        QJsonArray points;
        for (const TChartPoint &p : s.Points) {
            QJsonObject o{{QStringLiteral("label"), p.Label}, {QStringLiteral("value"), p.Value.toString()}};
            if (p.Color != clDefault)
                o.insert(QStringLiteral("color"), colorToString(p.Color));
            points.append(o);
        }
        series.append(QJsonObject{{QStringLiteral("title"), s.Title},
                                  {QStringLiteral("kind"), kindName(s.Kind)},
                                  {QStringLiteral("points"), points}});
    }
    return QJsonObject{{QStringLiteral("title"), chart.Title}, {QStringLiteral("series"), series}};
}

// Prints a title line, then for each series a blank line, a series line with its kind, and one
// label, value, color line per point.
void printChart(const TChartData &chart)
{
    cliOut() << "title\t" << oneLine(chart.Title) << "\n";
    for (const TChartSeries &s : chart.Series) {
        cliOut() << "\nseries\t" << oneLine(s.Title) << '\t' << kindName(s.Kind) << "\n";
        for (const TChartPoint &p : s.Points)
            cliOut() << oneLine(p.Label) << '\t' << p.Value.toString() << '\t' << colorText(p.Color) << "\n";
    }
}

int runChart(const TCliArgs &args)
{
    // The one positional is the file, and --month is required; anything else is a usage error
    // before any parsing.
    if (args.positional.size() != 1 || !args.has(QStringLiteral("--month")))
        return cliUsage;
    const QDate month = cliMonth(args);
    if (!month.isValid())
        return cliRefuse(QStringLiteral("--month wants YYYY-MM"));
    TPieChartOptions pie;
    // --period defaults to month, and only the three listed words are accepted. For example, "ytd"
    // gives YearToDate, while "year" is refused before the file is opened.
    const QString period = args.value(QStringLiteral("--period"), QStringLiteral("month"));
    if (period == QLatin1String("month"))
        pie.Period = TPiePeriod::Month;
    else if (period == QLatin1String("ytd"))
        pie.Period = TPiePeriod::YearToDate;
    else if (period == QLatin1String("12months"))
        pie.Period = TPiePeriod::Last12Months;
    else
        return cliRefuse(QStringLiteral("--period wants month, ytd or 12months"));
    // These two flags only fill the pie options.
    pie.Groups = args.has(QStringLiteral("--groups"));
    pie.All = args.has(QStringLiteral("--all"));

    TCliUi ui;
    Tdm dm(nullptr, &ui);
    if (!cliOpenLedger(dm, args, args.positional.first(), false))
        return cliFailed;
    // Every option is checked before the file is opened, so a bad argument never touches the file.
    TChartData chart;
    try {
        dm.LoadCategories();
        TOverviewTexts texts;
        // Runs after LoadCategories in the same try, so a database error from either step ends the
        // command with "error:" and a failure code.
        texts.Unknown = dm.GetUnknownCategory()->Name();
        // The pie options go only to the expenses pie. Without --pie, the totals chart gets empty
        // options, so --period, --groups and --all change nothing there.
        if (args.has(QStringLiteral("--pie"))) {
            TExpensesPieChart expenses;
            chart = expenses.Draw(dm, month, pie, texts);
        } else {
            chart = DrawTotalsOverviewChart(dm, month, {}, texts);
        }
    } catch (const TDbError &e) {
        cliErr() << "error: " << e.message() << "\n";
        return cliFailed;
    }
    // The compact JSON is one line, which a script can read as a single record.
    if (args.has(QStringLiteral("--json")))
        cliOut() << QString::fromUtf8(QJsonDocument(chartJson(chart)).toJson(QJsonDocument::Compact)) << "\n";
    else
        printChart(chart);
    return cliOk;
}

const TCliRegistration chart(QStringLiteral("chart"),
    {QStringLiteral("chart FILE --month YYYY-MM [--pie] [--period month|ytd|12months] [--groups] [--all] [--json] "
                    "[--password-env VAR]  the totals overview of the twelve months up to the month, or its expenses pie"),
     {QStringLiteral("--password-env"), QStringLiteral("--month"), QStringLiteral("--period")}, runChart,
     {QStringLiteral("--pie"), QStringLiteral("--groups"), QStringLiteral("--all")}});

} // namespace
