// The month labels of the totals overview stay whole and apart at every window size.
#include "support/main_window_fixture.h"

#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFontMetrics>

// Each case resizes the window, waits, then rereads the chart, because the category axis and its
// plot area are laid out anew after every resize.
TEST_F(MainWindowFixture, TotalsOverviewMonthLabelsStayWholeAndApart)
{
    window->ShowPage(3);
    auto *view = child<QChartView>("Chart2");
    ASSERT_NE(view, nullptr);
    const struct
    {
        QSize size;
        bool level;
    } cases[] = {{QSize(1024, 700), false}, {QSize(2400, 900), true}, {QSize(1024, 700), false}};
    for (const auto &c : cases) {
        window->resize(c.size);
        QTest::qWait(50);
        QChart *chart = view->chart();
        const QList<QAbstractAxis *> axes = chart->axes(Qt::Horizontal);
        ASSERT_EQ(axes.size(), 1);
        auto *months = qobject_cast<QBarCategoryAxis *>(axes.first());
        ASSERT_NE(months, nullptr);
        ASSERT_EQ(months->count(), 12);
        EXPECT_FALSE(months->truncateLabels());
        const QFontMetrics metrics(months->labelsFont());
        int widest = 0;
        for (const QString &label : months->categories())
            widest = std::max(widest, metrics.horizontalAdvance(label));
        // The space each label gets is the plot width shared among the twelve months; a 1200 px
        // plot gives 100 px per label.
        const double room = chart->plotArea().width() / 12;
        // Level labels only where each has its room; aslant otherwise.
        if (months->labelsAngle() == 0)
            EXPECT_LE(widest, room) << c.size.width();
        // Level labels are expected at the wide size and nowhere else.
        EXPECT_EQ(months->labelsAngle() == 0, c.level) << c.size.width() << ": widest " << widest << ", room " << room;
    }
}
