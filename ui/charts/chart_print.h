#pragma once
// Printing a chart: one page with the chart scaled to fit, kept in proportion.
class QPagedPaintDevice;
class QWidget;

// Paints the chart view on the first page of the device; false when the device
// cannot be painted on.
bool PaintChartPage(QWidget *chartView, QPagedPaintDevice *device);
// The print preview window of the chart (modal); the chart is repainted afterwards.
void PreviewChartPrint(QWidget *chartView, QWidget *parent);
