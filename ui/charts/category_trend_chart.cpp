/*
 * Draws one line of a category's values over labelled points in a compact chart, coloured from the
 * palette. setTrend clears the old series and axes before building new ones, so each call replaces
 * the chart. seriesCount, values, labels and lineColor read back the first series and the
 * horizontal category axis.
 */
#include "category_trend_chart.h"

#include "ui/widgets/paint_color.h"

#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

TCategoryTrendChart::TCategoryTrendChart(QWidget *parent) : QChartView(parent)
{
    setObjectName(QStringLiteral("Chart1"));
    setAccessibleName(QStringLiteral("Six months of the category"));
    setRenderHint(QPainter::Antialiasing);
    setMinimumWidth(50);
    setRubberBand(QChartView::NoRubberBand);
    QChart *c = chart();
    c->legend()->hide();
    c->setBackgroundBrush(palette().color(QPalette::Base));
    c->setPlotAreaBackgroundBrush(palette().color(QPalette::Base));
    c->setPlotAreaBackgroundVisible(true);
    c->setBackgroundRoundness(0);
    c->setMargins(QMargins(2, 2, 2, 2));
    c->setAnimationOptions(QChart::NoAnimation);
}

// removeAllSeries deletes the series, but removeAxis gives each axis back to the caller, so it is
// deleted here; otherwise every setTrend would leak two axes.
void TCategoryTrendChart::clearSeries()
{
    QChart *c = chart();
    c->removeAllSeries();
    for (QAbstractAxis *axis : c->axes()) {
        c->removeAxis(axis);
        delete axis;
    }
}

void TCategoryTrendChart::setTrend(const TCategoryTrend &trend)
{
    clearSeries();
    // An empty trend leaves the chart blank: seriesCount gives 0, and values, labels and lineColor
    // give empty results.
    if (trend.empty)
        return;
    auto *series = new QLineSeries;
    // A category without its own colour draws in blue.
    const QColor color = trend.color == clWindow ? QColor(0, 0, 255) : PaintColor(trend.color, palette());
    QPen pen(color, 3);
    series->setPen(pen);
    series->setColor(color);
    series->setPointsVisible(true);
    series->setMarkerSize(7);
    QStringList labels;
    // Starting both bounds at 0 keeps zero on the y axis: values 5 and 8 span 0 to 8, values -3
    // and 4 span -3 to 4.
    double low = 0, high = 0;
    for (int i = 0; i < trend.points.size(); ++i) {
        const double v = double(trend.points[i].value.raw()) / double(Money::Scale);
        // Each point sits at its index, under the label at the same position on the category axis.
        series->append(i, v);
        labels << trend.points[i].label;
        low = qMin(low, v);
        high = qMax(high, v);
    }
    QChart *c = chart();
    c->addSeries(series);
    auto *x = new QBarCategoryAxis;
    x->append(labels);
    // Six month names side by side in a narrow chart: small and upright.
    QFont small = x->labelsFont();
    small.setPixelSize(8);
    x->setLabelsFont(small);
    x->setLabelsAngle(-90);
    x->setTruncateLabels(false);
    auto *y = new QValueAxis;
    y->setLabelsFont(small);
    // When every value is 0, high equals low, so the range becomes 0 to 1 instead of an empty
    // span.
    y->setRange(low, high > low ? high : low + 1);
    y->applyNiceNumbers();
    c->addAxis(x, Qt::AlignBottom);
    c->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    for (QAbstractAxis *axis : {static_cast<QAbstractAxis *>(x), static_cast<QAbstractAxis *>(y)}) {
        axis->setLabelsBrush(palette().color(QPalette::Text));
        axis->setLinePenColor(palette().color(QPalette::Text));
        axis->setGridLineColor(palette().color(QPalette::Mid));
    }
}

int TCategoryTrendChart::seriesCount() const { return int(chart()->series().size()); }

QList<double> TCategoryTrendChart::values() const
{
    QList<double> out;
    // Only the first series is read; no series gives an empty list.
    if (auto *s = chart()->series().isEmpty() ? nullptr : qobject_cast<QLineSeries *>(chart()->series().first()))
        for (const QPointF &p : s->points())
            out << p.y();
    return out;
}

QStringList TCategoryTrendChart::labels() const
{
    for (QAbstractAxis *axis : chart()->axes(Qt::Horizontal))
        if (auto *x = qobject_cast<QBarCategoryAxis *>(axis))
            return x->categories();
    return {};
}

QColor TCategoryTrendChart::lineColor() const
{
    if (auto *s = chart()->series().isEmpty() ? nullptr : qobject_cast<QLineSeries *>(chart()->series().first()))
        return s->pen().color();
    // With no series the result is an invalid QColor.
    return {};
}
