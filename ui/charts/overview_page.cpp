/*
 * Builds the two overview tabs: on each tab page, a tool row with a chart view below it. Check
 * boxes, radio groups and print buttons only emit signals; the caller then calls
 * DrawTotalsOverviewChart or DrawExpensesPieChart. Those read the options back from the widgets,
 * compute the data from FDm, keep it as the last drawn values and fill the chart with repaints
 * held off. Captions and message texts appear only once registerTexts has been called.
 */
#include "ui/charts/overview_page.h"

#include "i18n/translatable.h"
#include "ledger/dm_totals.h"
#include "ui/charts/chart_fill.h"
#include "ui/widgets/named.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The chart is created before its view, and the view takes it over. The page must already have a
// layout, since the view is added to page->layout(). On every plot area change, month labels and
// pie sizes are fitted again, with the page size as the pie's page.
QChartView *chartView(const char *name, QWidget *page)
{
    auto *chart = new QChart;
    chart->setBackgroundBrush(Qt::transparent);
    chart->setPlotAreaBackgroundVisible(true);
    // At this point the chart has no axes or series yet, so only the title, legend and plot
    // background take the palette. The draw methods apply it again after each fill.
    FitChartToPalette(chart, page->palette());
    QObject::connect(chart, &QChart::plotAreaChanged, chart, [chart, page] {
        FitMonthLabels(chart);
        FitPieSizes(chart, page->size());
    });
    chart->setTitle(QString());
    chart->legend()->setAlignment(Qt::AlignRight);
    auto *view = named(new QChartView(chart, page), name);
    view->setRenderHint(QPainter::Antialiasing);
    // Zoom by dragging a rectangle; no panning.
    view->setRubberBand(QChartView::RectangleRubberBand);
    view->setAccessibleName(QString::fromLatin1(name));
    page->layout()->addWidget(view);
    return view;
}

// Each box starts checked, so all four totals series show on the first draw. The group box must
// already have a layout.
QCheckBox *checkBox(const char *name, QGroupBox *box)
{
    auto *c = named(new QCheckBox(box), name);
    c->setChecked(true);
    box->layout()->addWidget(c);
    return c;
}

} // namespace

TOverviewChartsPage::TOverviewChartsPage(TdmTotals &dm, QWidget *tsRunningTotal, QWidget *tsExpenses, QObject *parent)
    : QObject(parent), FDm(dm)
{
    // Both pages get their column layout first, because the toolbar and chart are later added
    // through page->layout().
    for (QWidget *page : {tsRunningTotal, tsExpenses}) {
        auto *col = new QVBoxLayout(page);
        col->setContentsMargins(2, 2, 2, 2);
    }

    // Totals overview: print, then the boxes of the four series.
    paOverviewTotalsOverviewToolbar = named(new QWidget(tsRunningTotal), "paOverviewTotalsOverviewToolbar");
    paOverviewTotalsOverviewToolbar->setAccessibleName(QStringLiteral("Totals overview tools"));
    auto *bar = new QHBoxLayout(paOverviewTotalsOverviewToolbar);
    bar->setContentsMargins(0, 0, 0, 0);
    sbPrintOverview = named(new QToolButton(paOverviewTotalsOverviewToolbar), "sbPrintOverview");
    bar->addWidget(sbPrintOverview);
    grCheckBoxesChartBasic = named(new QGroupBox(paOverviewTotalsOverviewToolbar), "grCheckBoxesChartBasic");
    grCheckBoxesChartAdvanced = named(new QGroupBox(paOverviewTotalsOverviewToolbar), "grCheckBoxesChartAdvanced");
    grCheckBoxesChartBasic->setAccessibleName(QStringLiteral("Income and expenses"));
    grCheckBoxesChartAdvanced->setAccessibleName(QStringLiteral("Net income and running total"));
    // Each group box gets its row layout here, before checkBox adds boxes to it.
    for (QGroupBox *g : {grCheckBoxesChartBasic, grCheckBoxesChartAdvanced}) {
        new QHBoxLayout(g);
        bar->addWidget(g);
    }
    bar->addStretch(1);
    ckIncomeChart = checkBox("ckIncomeChart", grCheckBoxesChartBasic);
    ckExpensesChart = checkBox("ckExpensesChart", grCheckBoxesChartBasic);
    ckNetIncomeChart = checkBox("ckNetIncomeChart", grCheckBoxesChartAdvanced);
    ckRunningTotalChart = checkBox("ckRunningTotalChart", grCheckBoxesChartAdvanced);
    tsRunningTotal->layout()->addWidget(paOverviewTotalsOverviewToolbar);
    // The toolbar was added first, so it sits above the chart.
    Chart2 = chartView("Chart2", tsRunningTotal);

    // Expenses overview: print and the three choices of the pie.
    paExpensesOverviewToolbar = named(new QWidget(tsExpenses), "paExpensesOverviewToolbar");
    paExpensesOverviewToolbar->setAccessibleName(QStringLiteral("Expenses overview tools"));
    auto *pieBar = new QHBoxLayout(paExpensesOverviewToolbar);
    pieBar->setContentsMargins(0, 0, 0, 0);
    sbPrintExpensesOverview = named(new QToolButton(paExpensesOverviewToolbar), "sbPrintExpensesOverview");
    pieBar->addWidget(sbPrintExpensesOverview);
    // radioGroup writes the new QButtonGroup into the member through the pointer. FMonthOrYTD and
    // the other two groups therefore exist before the connections further down.
    rgMonthOrYTD = radioGroup("rgMonthOrYTD", paExpensesOverviewToolbar, {29018, 29078, 29094}, &FMonthOrYTD);
    rgCategoriesOrGroups = radioGroup("rgCategoriesOrGroups", paExpensesOverviewToolbar, {29012, 29035}, &FCategoriesOrGroups);
    rgTop10OrAll = radioGroup("rgTop10OrAll", paExpensesOverviewToolbar, {29073, 29008}, &FTop10OrAll);
    rgMonthOrYTD->setAccessibleName(QStringLiteral("Period"));
    rgCategoriesOrGroups->setAccessibleName(QStringLiteral("Categories or groups"));
    rgTop10OrAll->setAccessibleName(QStringLiteral("Top ten or all"));
    // The groups stay hidden, so their first buttons stay checked (id 0 each): the first period,
    // by categories, top ten.
    for (QGroupBox *g : {rgMonthOrYTD, rgCategoriesOrGroups, rgTop10OrAll}) {
        pieBar->addWidget(g);
        // The window shows the current month by categories, top ten.
        g->hide();
    }
    pieBar->addStretch(1);
    tsExpenses->layout()->addWidget(paExpensesOverviewToolbar);
    PieChartExpenses = chartView("PieChartExpenses", tsExpenses);

    // clicked is emitted for user clicks only, not for setChecked, so building the page emits no
    // option changes.
    for (QCheckBox *c : {ckIncomeChart, ckExpensesChart, ckNetIncomeChart, ckRunningTotalChart})
        connect(c, &QCheckBox::clicked, this, &TOverviewChartsPage::totalsOptionsChanged);
    for (QButtonGroup *g : {FMonthOrYTD, FCategoriesOrGroups, FTop10OrAll})
        connect(g, &QButtonGroup::idClicked, this, &TOverviewChartsPage::pieOptionsChanged);
    connect(sbPrintOverview, &QToolButton::clicked, this, &TOverviewChartsPage::printTotalsRequested);
    connect(sbPrintExpensesOverview, &QToolButton::clicked, this, &TOverviewChartsPage::printPieRequested);
}

TOverviewChartsPage::~TOverviewChartsPage() = default;

// Button ids are indexes from 0, and the first button starts checked. Object names are name_index,
// e.g. "rgTop10OrAll_1". Each key is paired with its button in FCaptions, for registerTexts to
// caption later.
QGroupBox *TOverviewChartsPage::radioGroup(const char *name, QWidget *parent, const QList<quint16> &keys,
                                           QButtonGroup **group)
{
    auto *box = named(new QGroupBox(parent), name);
    auto *col = new QVBoxLayout(box);
    *group = new QButtonGroup(box);
    for (int i = 0; i < keys.size(); ++i) {
        auto *b = new QRadioButton(box);
        b->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(i));
        b->setChecked(i == 0);
        col->addWidget(b);
        (*group)->addButton(b, i);
        FCaptions << qMakePair(keys[i], static_cast<QWidget *>(b));
    }
    return box;
}

void TOverviewChartsPage::registerTexts(TTranslationTable &texts)
{
    // Text goes on buttons only, while every widget gets the text without '&' as its accessible
    // name. For example, "&Print" becomes "Print".
    auto caption = [&texts](quint16 key, QWidget *w) {
        texts.text(key, [w](const QString &v) {
            if (auto *b = qobject_cast<QAbstractButton *>(w))
                b->setText(v);
            w->setAccessibleName(QString(v).remove(QLatin1Char('&')));
        });
    };
    caption(29052, sbPrintOverview);
    caption(29052, sbPrintExpensesOverview);
    caption(29174, ckIncomeChart); // its letter differs from the quick entry's Income
    caption(29126, ckExpensesChart);
    caption(29098, ckNetIncomeChart);
    caption(29109, ckRunningTotalChart);
    // The radio buttons are captioned from the pairs that radioGroup collected.
    for (const auto &[key, w] : FCaptions)
        caption(key, w);
    for (TMessageText *m : {&msgTotalsTitle, &msgIncome, &msgExpenses, &msgNetIncome, &msgRunningTotal,
                            &msgExpensesFor, &msgYearToDate, &msgLast12Months, &msgByGroups, &msgByCategories,
                            &msgCategoryNumber, &msgOther, &msgOverspent, &msgUnassigned})
        texts.message(*m);
}

// Income, expenses, net income and running total are stripped of '&' because they serve as series
// names. The unknown category's name comes from FDm at each call, not from the message table.
TOverviewTexts TOverviewChartsPage::texts() const
{
    // These texts are also captions with a mnemonic; a chart shows them plain.
    auto plain = [](const TMessageText &m) { return m.text().remove(QLatin1Char('&')); };
    TOverviewTexts t;
    t.TotalsTitle = msgTotalsTitle;
    t.Income = plain(msgIncome);
    t.Expenses = plain(msgExpenses);
    t.NetIncome = plain(msgNetIncome);
    t.RunningTotal = plain(msgRunningTotal);
    t.ExpensesFor = msgExpensesFor;
    t.YearToDate = msgYearToDate;
    t.Last12Months = msgLast12Months;
    t.ByGroups = msgByGroups;
    t.ByCategories = msgByCategories;
    t.CategoryNumber = msgCategoryNumber;
    t.Other = msgOther;
    t.Overspent = msgOverspent;
    t.Unassigned = msgUnassigned;
    t.Unknown = FDm.GetUnknownCategory()->Name();
    return t;
}

TTotalsChartOptions TOverviewChartsPage::totalsOptions() const
{
    return {ckIncomeChart->isChecked(), ckExpensesChart->isChecked(), ckNetIncomeChart->isChecked(),
            ckRunningTotalChart->isChecked()};
}

// checkedId is -1 when no button is checked, and that is clamped to the first period. Groups and
// All are true only when the second button is checked.
TPieChartOptions TOverviewChartsPage::pieOptions() const
{
    TPieChartOptions o;
    o.Period = TPiePeriod(std::max(0, FMonthOrYTD->checkedId()));
    o.Groups = FCategoriesOrGroups->checkedId() == 1;
    o.All = FTop10OrAll->checkedId() == 1;
    return o;
}

// When the connection check fails, the method returns at once, leaving the chart and FLastTotals
// as they were. Repaints stay off while the chart is cleared and refilled. Month labels are fitted
// here because the fill need not change the plot area, and the palette goes last because the fill
// creates new axes.
void TOverviewChartsPage::DrawTotalsOverviewChart(const QDate &calendarDate)
{
    if (!FDm.CheckConnection())
        return;
    FLastTotals = ::DrawTotalsOverviewChart(FDm, calendarDate, totalsOptions(), texts());
    Chart2->setUpdatesEnabled(false);
    FillTotalsChart(Chart2->chart(), FLastTotals);
    FitMonthLabels(Chart2->chart());
    FitChartToPalette(Chart2->chart(), Chart2->palette());
    Chart2->setUpdatesEnabled(true);
}

void TOverviewChartsPage::DrawExpensesPieChart(const QDate &calendarDate)
{
    if (!FDm.CheckConnection())
        return;
    // FPie is a member, so the same pie object does every draw.
    FLastPie = FPie.Draw(FDm, calendarDate, pieOptions(), texts());
    QWidget *page = PieChartExpenses->parentWidget();
    PieChartExpenses->setUpdatesEnabled(false);
    // The parent widget is the tab page, which is the same size chartView's hook passes to
    // FitPieSizes, so both size the pie from one page.
    FillPieChart(PieChartExpenses->chart(), FLastPie, page ? page->size() : PieChartExpenses->size());
    FitChartToPalette(PieChartExpenses->chart(), PieChartExpenses->palette());
    PieChartExpenses->setUpdatesEnabled(true);
}
