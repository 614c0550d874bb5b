/*
 * Builds Qt Charts content from TChartData. ClearChart empties a chart; FillTotalsChart draws bar
 * and line series over a category axis of the point labels; FillPieChart draws one pie per series
 * with its largest slice pulled out. FillPieChart stores each pie's radius divisor as a dynamic
 * property, so FitPieSizes can work out the pie's share of the plot again whenever the plot area
 * changes. FitMonthLabels likewise re-angles the category labels from the current plot width.
 * FitChartToPalette recolours only the axes and series already on the chart, so it runs after a
 * fill.
 */
#include "ui/charts/chart_fill.h"

#include "ui/widgets/paint_color.h"
#include "ui/widgets/theme_colors.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QFontMetrics>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QScatterSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace {

// Uses the default locale, so pie labels and legend entries read like the rest of the interface.
QString valueText(Money value)
{
    return value.formatLabel(QLocale());
}

// What FitPieSizes needs of a pie, kept on it.
constexpr const char *kRadiusDivisor = "tallowbyRadiusDivisor";
// The largest share of the plot a pie may take, so the pulled-out slice and the
// labels stay inside the plot.
constexpr double kLargestPie = 0.6;

} // namespace

// Series go first so no series is left attached to an axis being removed. removeAxis hands
// ownership back to the caller, and the delete keeps each refill from piling up the axes that the
// fill functions create.
void ClearChart(QChart *chart)
{
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
}

// Category labels come from the first series only, so every series is expected to list its points
// in the same month order. A blank in a label is swapped for a no-break space so it cannot wrap.
void FillTotalsChart(QChart *chart, const TChartData &data)
{
    ClearChart(chart);
    chart->setTitle(data.Title);
    if (data.Series.isEmpty())
        return;
    QStringList categories;
    // "Jun 24" stays on one line.
    for (const TChartPoint &p : data.Series.first().Points)
        categories << QString(p.Label).replace(QLatin1Char(' '), QChar::Nbsp);
    auto *axisX = new QBarCategoryAxis(chart);
    axisX->append(categories);
    // "Jun 24" cut to "Ju..." says nothing: the labels stay whole.
    axisX->setTruncateLabels(false);
    auto *axisY = new QValueAxis(chart);
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);

    // Both bounds start at 0, so zero is always on the value axis. With values 120 and 300, low
    // stays 0 and high becomes 300.
    double low = 0, high = 0;
    // Every bar-kind series shares one QBarSeries, created for the first such series, so its sets
    // stand side by side within each category.
    QBarSeries *bars = nullptr;
    for (const TChartSeries &s : data.Series) {
        for (const TChartPoint &p : s.Points) {
            low = std::min(low, p.Value.toDouble());
            high = std::max(high, p.Value.toDouble());
        }
        if (s.Kind == TChartKind::Bar) {
            if (!bars) {
                bars = new QBarSeries;
                chart->addSeries(bars);
                bars->attachAxis(axisX);
                bars->attachAxis(axisY);
            }
            auto *set = new QBarSet(s.Title);
            set->setColor(PaintColor(s.Color));
            // A default outline falls back to black, so bars always get a visible border.
            set->setBorderColor(PaintColor(s.Outline == clDefault ? clBlack : s.Outline));
            for (const TChartPoint &p : s.Points)
                set->append(p.Value.toDouble());
            bars->append(set);
            continue;
        }
        auto *line = new QLineSeries;
        line->setName(s.Title);
        // x is the point's index, which matches the positions 0, 1, 2, … of the bar category axis,
        // so lines and bars line up on the same months.
        for (int i = 0; i < s.Points.size(); ++i)
            line->append(i, s.Points[i].Value.toDouble());
        chart->addSeries(line);
        line->attachAxis(axisX);
        line->attachAxis(axisY);
        QPen pen = line->pen();
        pen.setWidth(s.LineWidth);
        if (s.Color != clDefault)
            pen.setColor(PaintColor(s.Color));
        line->setPen(pen);
        line->setPointsVisible(s.Marker != TChartMarker::None);
        // Line points are drawn only for round markers. The square case below turns them off again
        // and draws a rectangle scatter series instead.
        line->setMarkerSize(s.Marker == TChartMarker::Square ? 9 : 8);
        if (s.Marker == TChartMarker::Square) {
            // Square points: a scatter series over the line, in its colour, outside the legend.
            line->setPointsVisible(false);
            auto *points = new QScatterSeries;
            points->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
            points->setMarkerSize(9);
            for (int i = 0; i < s.Points.size(); ++i)
                points->append(i, s.Points[i].Value.toDouble());
            chart->addSeries(points);
            points->setColor(line->color());
            points->setBorderColor(line->color());
            points->attachAxis(axisX);
            points->attachAxis(axisY);
            for (QLegendMarker *m : chart->legend()->markers(points))
                m->setVisible(false);
        }
    }
    // A little room above and below the extremes.
    const double span = std::max(1.0, high - low);
    // Example: low 0 and high 300 give span 300 and a range of 0 to 315. Low -50 and high 200 give
    // span 250 and a range of -62.5 to 212.5. All zeros give span 1 and a range of 0 to 0.05.
    // applyNiceNumbers then rounds the ends.
    axisY->setRange(low < 0 ? low - span * 0.05 : 0, high + span * 0.05);
    axisY->applyNiceNumbers();
    axisY->setLabelFormat(QStringLiteral("%.0f"));
}

// side is the page's smaller side, at least 1, and radius = side / divisor, with 6 as the default
// divisor. A 900×600 page gives side 600 and radius 100; that radius is used only for the explode
// distance below.
void FillPieChart(QChart *chart, const TChartData &data, const QSize &page)
{
    ClearChart(chart);
    chart->setTitle(data.Title);
    const int side = std::max(1, std::min(page.width(), page.height()));
    for (const TChartSeries &s : data.Series) {
        auto *pie = new QPieSeries;
        pie->setName(s.Title);
        const int divisor = s.RadiusDivisor > 0 ? s.RadiusDivisor : 6;
        const int radius = side / divisor;
        pie->setProperty(kRadiusDivisor, divisor);
        // The comparison is strict, so on equal values the first slice stays the biggest. biggest
        // is compared only once biggestSlice is set, so its default value never decides.
        Money biggest;
        QPieSlice *biggestSlice = nullptr;
        for (const TChartPoint &p : s.Points) {
            auto *slice = new QPieSlice(p.Label, p.Value.toDouble());
            slice->setLabelArmLengthFactor(0.2);
            pie->append(slice);
            if (!biggestSlice || p.Value > biggest) {
                biggest = p.Value;
                biggestSlice = slice;
            }
        }
        // The sum of all points is the base of the percentages. A zero total shows 0% instead of
        // dividing by zero.
        double total = 0;
        for (const TChartPoint &p : s.Points)
            total += p.Value.toDouble();
        // Slices were appended one per point, in order, so slice i and s.Points[i] describe the
        // same point.
        for (int i = 0; i < pie->slices().size(); ++i) {
            QPieSlice *slice = pie->slices()[i];
            const TChartPoint &p = s.Points[i];
            // Example: values 50 and 150 give total 200, so the first mark reads "<label> 25%".
            // Without percentages the mark is the label and its formatted amount.
            const QString mark = s.MarksShowPercent
                                     ? QStringLiteral("%1 %2%").arg(p.Label).arg(total > 0 ? 100.0 * p.Value.toDouble() / total : 0.0, 0, 'f', 0)
                                     : QStringLiteral("%1 %2").arg(p.Label, valueText(p.Value));
            slice->setLabel(mark);
            slice->setLabelVisible(true);
        }
        if (biggestSlice) {
            biggestSlice->setExploded(true);
            // Example: radius 100 gives 30 / 100 = 0.3. A radius of 40 gives 0.75, which is capped
            // at 0.5, so the pulled-out slice stays near the pie.
            biggestSlice->setExplodeDistanceFactor(std::min(0.5, 30.0 / std::max(1, radius)));
        }
        chart->addSeries(pie);
        // After addSeries: adding applies the chart theme's colours to every slice.
        for (int i = 0; i < pie->slices().size(); ++i) {
            // Each point's own colour replaces the theme colour that addSeries just applied.
            QPieSlice *slice = pie->slices()[i];
            slice->setColor(PaintColor(s.Points[i].Color));
            slice->setBorderColor(Qt::black);
            slice->setBorderWidth(1);
            slice->setLabelColor(Qt::black);
        }
        // The legend lists each slice with its value.
        const QList<QLegendMarker *> markers = chart->legend()->markers(pie);
        // The legend markers follow slice order. The loop is bounded by both counts in case the
        // legend lists a different number.
        for (int i = 0; i < markers.size() && i < s.Points.size(); ++i)
            markers[i]->setLabel(QStringLiteral("%1 %2").arg(s.Points[i].Label, valueText(s.Points[i].Value)));
    }
    // Before the first layout this call returns early. The plotAreaChanged hook set up by the
    // caller sizes the pies once the plot area is known.
    FitPieSizes(chart, page);
}

// Example: page 900×600 with divisor 6 gives side 600 and floor(600 / 6) = 100. With a 400-pixel
// plot side, size = 200 / 400 = 0.5; with a 300-pixel plot side it would be 0.667, capped at 0.6.
// A series without the property reads as 0 and is skipped, so only pies from FillPieChart are
// resized.
void FitPieSizes(QChart *chart, const QSize &page)
{
    const QRectF plot = chart->plotArea();
    // Before the chart is laid out its plot area says nothing; the layout calls again.
    if (page.isEmpty() || !plot.isValid() || plot.width() < 1 || plot.height() < 1)
        return;
    const double side = std::max(1, std::min(page.width(), page.height()));
    const double plotSide = std::min(plot.width(), plot.height());
    for (QAbstractSeries *series : chart->series()) {
        auto *pie = qobject_cast<QPieSeries *>(series);
        const int divisor = pie ? pie->property(kRadiusDivisor).toInt() : 0;
        if (divisor <= 0)
            continue;
        // Qt Charts sizes a pie as a share of the plot's smaller side; the biggest slice
        // stands out from it, and the labels need room around it.
        const double size = std::min(kLargestPie, 2.0 * std::floor(side / divisor) / plotSide);
        // Sizes within 1e-6 of the current one are left alone, so a repeated call with the same
        // plot changes nothing.
        if (std::abs(pie->pieSize() - size) > 1e-6)
            pie->setPieSize(size);
    }
}

// Labels use ReadableOn over the base colour. Pie slice labels and borders take the palette's text
// colour, replacing the black that FillPieChart set.
void FitChartToPalette(QChart *chart, const QPalette &palette)
{
    const QColor text = palette.color(QPalette::WindowText);
    const QColor base = palette.color(QPalette::Base);
    chart->setTitleBrush(text);
    chart->legend()->setLabelColor(text);
    chart->setPlotAreaBackgroundBrush(base);
    // Grid lines are guides, not text: visible, a step quieter than the labels.
    const QColor grid = ReadableOn(palette.color(QPalette::Mid), base, 1.5);
    for (QAbstractAxis *axis : chart->axes()) {
        axis->setLabelsBrush(ReadableOn(text, base));
        axis->setTitleBrush(text);
        axis->setLinePenColor(text);
        axis->setGridLineColor(grid);
    }
    for (QAbstractSeries *series : chart->series())
        if (auto *pie = qobject_cast<QPieSeries *>(series))
            for (QPieSlice *slice : pie->slices()) {
                // This is the colour dark themes need; without this step, slice labels would stay
                // black on a dark plot.
                slice->setLabelColor(text);
                slice->setBorderColor(text);
            }
}

// Example: the widest label is 40 px and two blanks are 8 px, so 48 px are needed. On a 400 px
// plot, 12 months leave 33.3 px each, so the labels turn to -45°; 6 months leave 66.7 px each, so
// they stay level.
void FitMonthLabels(QChart *chart)
{
    for (QAbstractAxis *axis : chart->axes(Qt::Horizontal)) {
        auto *months = qobject_cast<QBarCategoryAxis *>(axis);
        if (!months || months->count() == 0)
            continue;
        const QFontMetrics metrics(months->labelsFont());
        int widest = 0;
        for (const QString &label : months->categories())
            widest = std::max(widest, metrics.horizontalAdvance(label));
        // A blank's width between neighbours, so "Oct 23Nov 23" never happens.
        const bool crowded = widest + metrics.horizontalAdvance(QStringLiteral("  "))
                             > chart->plotArea().width() / months->count();
        const int angle = crowded ? -45 : 0;
        // The angle is set only when it changes, so repeated calls from plotAreaChanged leave the
        // axis untouched.
        if (months->labelsAngle() != angle)
            months->setLabelsAngle(angle);
    }
}
