// Page 3 of the main window: the totals overview and the expenses pie on a real ledger.
#include "support/main_window_fixture.h"
#include "ui/charts/chart_print.h"
#include "ui/charts/overview_page.h"
#include "ui/widgets/paint_color.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QGroupBox>
#include <QLegendMarker>
#include <QLineSeries>
#include <QFile>
#include <QPdfWriter>
#include <QPieSeries>
#include <QPieSlice>
#include <QRadioButton>
#include <QToolButton>

namespace {

// Helpers that read page 3's two charts through their named chart views and list what the charts
// currently draw.
struct OverviewChartsTest : MainWindowFixture
{
    QChart *totals() { return child<QChartView>("Chart2")->chart(); }
    QChart *pie() { return child<QChartView>("PieChartExpenses")->chart(); }
    // Bar sets and line series by title, in drawing order.
    QStringList seriesTitles()
    {
        // Each bar set of a bar series adds its label and each line series adds its name, in the
        // chart's series order; series of any other type are left out.
        QStringList out;
        for (QAbstractSeries *s : totals()->series()) {
            if (auto *bars = qobject_cast<QBarSeries *>(s))
                for (QBarSet *set : bars->barSets())
                    out << set->label();
            else if (s->type() == QAbstractSeries::SeriesTypeLine)
                out << s->name();
        }
        return out;
    }
    // Searches every bar series for the first set with this label and gives nullptr when none has
    // it; several tests use the result without checking it.
    QBarSet *barSet(const QString &title)
    {
        for (QAbstractSeries *s : totals()->series())
            if (auto *bars = qobject_cast<QBarSeries *>(s))
                for (QBarSet *set : bars->barSets())
                    if (set->label() == title)
                        return set;
        return nullptr;
    }
    // Marker labels in legend order, for comparison with category names plus two-decimal values.
    QStringList legend(QChart *chart)
    {
        QStringList out;
        for (QLegendMarker *m : chart->legend()->markers())
            out << m->label();
        return out;
    }
    void showOverview() { window->ShowPage(TMainViews::pgOverview); }
};

} // namespace

TEST_F(OverviewChartsTest, ShowingThePageDrawsBothCharts)
{
    // The fixture opens on another page, so the charts stay empty until page 3 is shown.
    EXPECT_TRUE(totals()->series().isEmpty()); // nothing drawn while another page is shown
    showOverview();
    EXPECT_EQ(totals()->title(), QStringLiteral("Actual Plus Expected Overview"));
    EXPECT_EQ(seriesTitles(), (QStringList{"Income", "Expenses", "Net Income", "Running Total"}));
    QBarSet *income = barSet(QStringLiteral("Income"));
    ASSERT_TRUE(income);
    ASSERT_EQ(income->count(), 12);
    EXPECT_DOUBLE_EQ(income->at(11), 1000.0); // May 2024, the last month
    // Index 10 is the month before the last, April 2024.
    EXPECT_DOUBLE_EQ(barSet(QStringLiteral("Expenses"))->at(10), 7.0);
    EXPECT_DOUBLE_EQ(barSet(QStringLiteral("Expenses"))->at(11), 50.0);

    EXPECT_EQ(pie()->title(), QStringLiteral("Expenses for May, 2024, by categories"));
    ASSERT_EQ(pie()->series().size(), 1);
    auto *slices = qobject_cast<QPieSeries *>(pie()->series().first());
    ASSERT_TRUE(slices);
    ASSERT_EQ(slices->count(), 2);
    EXPECT_DOUBLE_EQ(slices->slices()[0]->value(), 50.0);
    // The second slice is the month's income less its expenses: 1000.00 - 50.00 = 950.00.
    EXPECT_DOUBLE_EQ(slices->slices()[1]->value(), 950.0);
    EXPECT_TRUE(slices->slices()[1]->isExploded()); // the biggest slice
    // Slice colours from the palette and the window colour, not from the chart's theme.
    EXPECT_EQ(slices->slices()[0]->color(), PaintColor(dm->GetColor(dm->MaxColorUsed)));
    // The window colour passes through PaintColor as well, so the check holds on any palette.
    EXPECT_EQ(slices->slices()[1]->color(), PaintColor(clWindow));
    EXPECT_EQ(slices->slices()[1]->borderColor(), QColor(Qt::black)); // a white slice keeps its outline
    EXPECT_EQ(barSet(QStringLiteral("Income"))->color(), QColor(0, 128, 0));
    EXPECT_EQ(barSet(QStringLiteral("Expenses"))->color(), QColor(255, 0, 0));
    // Each legend entry is the slice's name followed by its value with two decimals.
    EXPECT_EQ(legend(pie()), (QStringList{"Food 50.00", "Net Income 950.00"}));
}

TEST_F(OverviewChartsTest, CheckBoxesChooseTheSeries)
{
    showOverview();
    // The steps build on each other: each click toggles one box and lists what is still drawn, so
    // after all four boxes are cleared, checking Income again leaves only Income.
    const struct
    {
        const char *box;
        QStringList after;
    } steps[] = {
        {"ckIncomeChart", {"Expenses", "Net Income", "Running Total"}},
        {"ckRunningTotalChart", {"Expenses", "Net Income"}},
        {"ckExpensesChart", {"Net Income"}},
        {"ckNetIncomeChart", {}},
        {"ckIncomeChart", {"Income"}},
    };
    for (const auto &s : steps) {
        QTest::mouseClick(child<QCheckBox>(s.box), Qt::LeftButton);
        EXPECT_EQ(seriesTitles(), s.after) << s.box;
        EXPECT_EQ(totals()->title(), QStringLiteral("Actual Plus Expected Overview"));
    }
}

TEST_F(OverviewChartsTest, RadioGroupsAreHiddenButRedrawThePie)
{
    showOverview();
    // The groups are hidden, but clicking their buttons from code still redraws the pie.
    for (const char *name : {"rgMonthOrYTD", "rgCategoriesOrGroups", "rgTop10OrAll"})
        EXPECT_FALSE(child<QGroupBox>(name)->isVisible()) << name;
    child<QRadioButton>("rgMonthOrYTD_1")->click();
    EXPECT_EQ(pie()->title(), QStringLiteral("Expenses for May, 2024, Year To Date, by categories"));
    auto *slices = qobject_cast<QPieSeries *>(pie()->series().first());
    // Year to date adds April's expenses to May's: 7.00 + 50.00 = 57.00.
    EXPECT_DOUBLE_EQ(slices->slices()[0]->value(), 57.0); // April's 7.00 joins May's 50.00
    child<QRadioButton>("rgCategoriesOrGroups_1")->click();
    EXPECT_EQ(pie()->title(), QStringLiteral("Expenses for May, 2024, Year To Date, by groups"));
}

TEST_F(OverviewChartsTest, OverviewFlagRedrawsOnlyWhileThePageIsShown)
{
    showOverview();
    addTransaction(QDate(2024, 5, 20), 1, "25.00", food);
    // While the page is shown, marking the overview dirty redraws it at once: 50.00 + 25.00 =
    // 75.00 for May.
    window->MarkDirty(rfOverview, true, false);
    EXPECT_DOUBLE_EQ(barSet(QStringLiteral("Expenses"))->at(11), 75.0);

    // With another page shown, the same flag leaves the chart as it was; showing the page again
    // redraws it with 75.00 + 5.00 = 80.00.
    window->ShowPage(TMainViews::pgTransactions);
    addTransaction(QDate(2024, 5, 21), 1, "5.00", food);
    window->MarkDirty(rfOverview, true, false);
    EXPECT_DOUBLE_EQ(barSet(QStringLiteral("Expenses"))->at(11), 75.0); // not shown: not drawn
    showOverview();
    EXPECT_DOUBLE_EQ(barSet(QStringLiteral("Expenses"))->at(11), 80.0);
}

TEST_F(OverviewChartsTest, PrintButtonsPreviewTheirChart)
{
    showOverview();
    QList<QWidget *> previewed;
    // The preview hook only records which widget each Print button hands over, so no preview
    // window opens.
    ask.PreviewChart = [&previewed](QWidget *view) { previewed << view; };
    QTest::mouseClick(child<QToolButton>("sbPrintOverview"), Qt::LeftButton);
    QTest::mouseClick(child<QToolButton>("sbPrintExpensesOverview"), Qt::LeftButton);
    EXPECT_EQ(previewed, (QList<QWidget *>{child<QChartView>("Chart2"), child<QChartView>("PieChartExpenses")}));

    // What the preview prints: the chart on one page.
    const QString pdf = QDir(dir).filePath(QStringLiteral("chart.pdf"));
    {
        QPdfWriter writer(pdf);
        EXPECT_TRUE(PaintChartPage(child<QChartView>("Chart2"), &writer));
    }
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_GT(bytes.size(), 2000);
    QPdfWriter other(QDir(dir).filePath(QStringLiteral("other.pdf")));
    // PaintChartPage refuses a widget that is not a chart view and reports false.
    EXPECT_FALSE(PaintChartPage(child<QWidget>("paOverviewTotalsOverviewToolbar"), &other));
}

TEST_F(OverviewChartsTest, ControlsHaveNamesAndTexts)
{
    const struct
    {
        const char *name;
        const char *text;
    } controls[] = {{"sbPrintOverview", "Print"},         {"sbPrintExpensesOverview", "Print"},
                    {"ckIncomeChart", "Income"},          {"ckExpensesChart", "Expenses"},
                    {"ckNetIncomeChart", "Net Income"},   {"ckRunningTotalChart", "Running Total"},
                    {"rgMonthOrYTD_2", "Last 12 Months"}, {"rgTop10OrAll_0", "Top 10"}};
    for (const auto &c : controls) {
        auto *b = child<QAbstractButton>(c.name);
        ASSERT_TRUE(b) << c.name;
        EXPECT_EQ(QString(b->text()).remove(QLatin1Char('&')), QLatin1String(c.text)) << c.name; // less the mnemonic
        // Every button must also carry an accessible name.
        EXPECT_FALSE(b->accessibleName().isEmpty()) << c.name;
    }
    // All four series boxes start checked, which matches the four series drawn when the page is
    // first shown.
    for (const char *box : {"ckIncomeChart", "ckExpensesChart", "ckNetIncomeChart", "ckRunningTotalChart"})
        EXPECT_TRUE(child<QCheckBox>(box)->isChecked()) << box;
}

namespace {
// The pies' circles as drawn: the centre of the plot, a share of its smaller side.
struct TPieCircle
{
    // Centre in the chart's plot coordinates.
    QPointF centre;
    // Radius in the same units as the plot area.
    double radius = 0;
};
// Turns each pie series' relative position and size into plot coordinates: the centre is plot left
// plus horizontalPosition times width, and likewise for height, and the radius is pieSize times
// the smaller plot side over two. For example, a 400 x 300 plot with pieSize 0.7 gives a radius of
// 105.
QList<TPieCircle> pieCircles(QChart *chart)
{
    QList<TPieCircle> out;
    const QRectF plot = chart->plotArea();
    for (QAbstractSeries *s : chart->series())
        if (auto *pie = qobject_cast<QPieSeries *>(s))
            out << TPieCircle{QPointF(plot.left() + pie->horizontalPosition() * plot.width(),
                                      plot.top() + pie->verticalPosition() * plot.height()),
                              pie->pieSize() * std::min(plot.width(), plot.height()) / 2};
    return out;
}
} // namespace

// A month whose expenses exceed its income, the pie's tab shown for the first time:
// the pie and its exploded slice lie inside the plot, the inner Income/Overspent pie
// keeps its small size, and both are drawn as after a switch of the month.
TEST_F(OverviewChartsTest, ThePieFitsItsPlotAtItsFirstShowAsAfterAMonthSwitch)
{
    // 2000.00 more for food makes May's expenses, 2050.00, exceed its 1000.00 income.
    addTransaction(QDate(2024, 5, 20), 1, "2000.00", food, QStringLiteral("car"));
    window->ReloadDatabaseViews();
    showOverview();
    // Tab 1 shows the pie, here for the first time since the window opened.
    child<QTabWidget>("pcCharts")->setCurrentIndex(1);
    auto *view = child<QChartView>("PieChartExpenses");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    // Pending layout events must run before the plot area and the pie sizes are read.
    QApplication::processEvents();
    const QList<TPieCircle> first = pieCircles(pie());
    ASSERT_EQ(first.size(), 2);
    const QRectF plot = pie()->plotArea();
    ASSERT_TRUE(plot.isValid());
    // The biggest slice stands out by up to half the radius.
    const double outer = first[0].radius * 1.5;
    // A square of side three radii around the centre must lie within the plot; a radius of 100
    // needs a 300 x 300 area.
    EXPECT_TRUE(plot.contains(QRectF(first[0].centre - QPointF(outer, outer), QSizeF(2 * outer, 2 * outer))))
        << first[0].radius << " in " << plot.width() << "x" << plot.height();
    // The inner pie stays under seven tenths of the outer radius.
    EXPECT_LT(first[1].radius, first[0].radius * 0.7);

    // One month back and one forward redraws the same month, which must give the same radii to
    // within one unit.
    window->ShowOtherMonth(-1);
    window->ShowOtherMonth(1);
    QApplication::processEvents();
    const QList<TPieCircle> again = pieCircles(pie());
    ASSERT_EQ(again.size(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_NEAR(again[i].radius, first[i].radius, 1.0) << i;
}

// A category keeps its slice colour from one drawing to the next: over a switch of
// the month and back, and after the categories were read again.
TEST_F(OverviewChartsTest, ACategoryKeepsItsColourFromOneDrawingToTheNext)
{
    // A second expense category with spending in both April and May, so both months draw a Food
    // slice and a Car slice.
    const qint32 car = addCategory(QStringLiteral("Car"), 1);
    addTransaction(QDate(2024, 5, 20), 1, "20.00", car, QStringLiteral("fuel"));
    addTransaction(QDate(2024, 4, 20), 1, "30.00", car, QStringLiteral("fuel"));
    dm->LoadCategories();
    window->ReloadDatabaseViews();
    showOverview();
    auto colours = [this] {
        QMap<QString, QColor> out;
        for (QAbstractSeries *s : pie()->series())
            if (auto *p = qobject_cast<QPieSeries *>(s))
                for (QPieSlice *slice : p->slices())
                    out.insert(slice->label().section(QLatin1Char(' '), 0, 0), slice->color());
        return out;
    };
    const QMap<QString, QColor> may = colours();
    ASSERT_TRUE(may.contains(QStringLiteral("Food")) && may.contains(QStringLiteral("Car")));
    // Two categories in one pie must get different colours.
    EXPECT_NE(may[QStringLiteral("Food")], may[QStringLiteral("Car")]);
    window->ShowOtherMonth(-1);
    const QMap<QString, QColor> april = colours();
    for (const char *name : {"Food", "Car"})
        EXPECT_EQ(april.value(QLatin1String(name)), may[QLatin1String(name)]) << name;
    window->ShowOtherMonth(1);
    EXPECT_EQ(colours(), may);
    // Reading the categories again and forcing a redraw must still give each category the same
    // colour.
    dm->LoadCategories();
    window->MarkDirty(rfOverview, true, true);
    EXPECT_EQ(colours(), may);
}
