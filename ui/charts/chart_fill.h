#pragma once
// Turns chart values of the ledger into Qt Charts series.
#include "ledger/overview_charts.h"

#include <QPalette>
#include <QSize>

class QChart;

// Bars and lines over the month labels, with a value axis; an empty data set
// leaves the chart with its title alone.
void FillTotalsChart(QChart *chart, const TChartData &data);
// One pie per series, sized from the page (radius = min(width, height) / divisor),
// the biggest slice pulled out; the legend lists the values.
void FillPieChart(QChart *chart, const TChartData &data, const QSize &page);
// Sizes the pies of FillPieChart for the plot area as it is now; called again
// whenever the plot area changes, since it is known only once the chart is laid out.
void FitPieSizes(QChart *chart, const QSize &page);
// Month labels that would run into each other at the plot's width are turned aslant;
// level again when there is room. Called whenever the plot area changes.
void FitMonthLabels(QChart *chart);
// Removes every series and axis.
void ClearChart(QChart *chart);
// Title, legend, axes, grid lines, slice labels and the plot area in the palette's colours,
// so a dark theme's chart reads as well as a light one's. After filling: axes come with the series.
void FitChartToPalette(QChart *chart, const QPalette &palette);
