#pragma once
// The numbers behind the overview charts: twelve months of income, expenses, net
// income and running balance, and the expenses pie of a period. Each draw reads
// the ledger afresh; nothing here knows how a chart looks on screen beyond plain
// values, labels and colours.
#include "ledger/colors.h"
#include "ledger/money.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>
#include <memory>

class TdmTotals;
class TSummaryQuery;

enum class TChartKind { Bar, Line, Pie };
enum class TChartMarker { None, Circle, Square };

struct TChartPoint
{
    QString Label;
    Money Value;
    TColor Color = clDefault; // clDefault: the series' colour
};

struct TChartSeries
{
    TChartKind Kind = TChartKind::Line;
    QString Title;
    TColor Color = clDefault; // clDefault: the chart picks one
    TColor Outline = clDefault;
    int LineWidth = 1;
    TChartMarker Marker = TChartMarker::None;
    // Pies: radius = min(width, height) / RadiusDivisor; marks show the label with
    // the percentage, or with the value.
    int RadiusDivisor = 0;
    bool MarksShowPercent = false;
    QList<TChartPoint> Points;
};

struct TChartData
{
    QString Title;
    QList<TChartSeries> Series;
    // Pies only: the cursor of palette colours after the draw.
    int ColorCursor = -1;
};

// Month numbering of the charts: year * 12 + month - 1 (March 2024 is 24290).
int ChartMonthIndex(const QDate &date);
QDate ChartMonthFirstDay(int index);
// "mmm yy": short month name, a blank and the two-digit year ("Mar 24").
QString ChartMonthLabel(int index, const QLocale &locale);

// Words of the charts in the user's language; English until the window sets them.
struct TOverviewTexts
{
    QString TotalsTitle = QStringLiteral("Actual Plus Expected Overview");
    QString Income = QStringLiteral("Income");
    QString Expenses = QStringLiteral("Expenses");
    QString NetIncome = QStringLiteral("Net Income");
    QString RunningTotal = QStringLiteral("Running Total");
    QString ExpensesFor = QStringLiteral("Expenses for");
    QString YearToDate = QStringLiteral("Year To Date");
    QString Last12Months = QStringLiteral("Last 12 Months");
    QString ByGroups = QStringLiteral("by groups");
    QString ByCategories = QStringLiteral("by categories");
    QString CategoryNumber = QStringLiteral("Category #");
    QString Other = QStringLiteral("Other");
    QString Overspent = QStringLiteral("Overspent");
    QString Unassigned = QStringLiteral("Unassigned");
    QString Unknown = QStringLiteral("Unknown");
};

constexpr TColor ChartIncomeColor = 0x00008000;   // green
constexpr TColor ChartExpensesColor = 0x000000FF; // red

struct TTotalsChartOptions
{
    bool Income = true;
    bool Expenses = true;
    bool NetIncome = true;
    bool RunningTotal = true;
};

// The twelve months up to the calendar's month, actual plus still expected
// recurring amounts, and the running balance from before the first month.
// Empty data without a connection.
TChartData DrawTotalsOverviewChart(TdmTotals &dm, const QDate &calendarDate, const TTotalsChartOptions &options,
                                   const TOverviewTexts &texts, const QLocale &locale = QLocale());

enum class TPiePeriod { Month = 0, YearToDate = 1, Last12Months = 2 };

struct TPieChartOptions
{
    TPiePeriod Period = TPiePeriod::Month;
    bool Groups = false; // by category groups instead of categories
    bool All = false;    // every slice instead of the biggest ones and "Other"
};

struct TDateRange
{
    QDate From; // first day
    QDate To;   // the day after the last day
};
TDateRange PiePeriodRange(const QDate &date, TPiePeriod period);

// The expenses pie with its own result set, whose SQL follows the grouping.
class TExpensesPieChart
{
public:
    TExpensesPieChart();
    ~TExpensesPieChart();

    // Slices of spending (biggest first), "Other", and either "Net Income" or an
    // inner pie of income against the overspent part. Palette colours move the
    // data module's colour cursor on. Empty data without a connection.
    TChartData Draw(TdmTotals &dm, const QDate &date, const TPieChartOptions &options, const TOverviewTexts &texts,
                    const QLocale &locale = QLocale());

    TSummaryQuery &quExpensesPieChart() { return *FQuery; }

private:
    std::unique_ptr<TSummaryQuery> FQuery;
    bool FGroups = false;
};
