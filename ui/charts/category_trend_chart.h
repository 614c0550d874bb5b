#pragma once
// Chart1: the selected category's last six months as one thick line.
#include "ledger/category_trend.h"

#include <QtCharts/QChartView>

class TCategoryTrendChart : public QChartView
{
    Q_OBJECT
public:
    explicit TCategoryTrendChart(QWidget *parent = nullptr);

    // Replaces the series; an empty trend leaves the chart without series.
    void setTrend(const TCategoryTrend &trend);
    void clearSeries();

    int seriesCount() const;
    // The shown values and labels, for tests and pictures.
    QList<double> values() const;
    QStringList labels() const;
    QColor lineColor() const;
};
