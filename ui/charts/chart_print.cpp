/*
 * Prints a chart view on a single page. PaintChartPage renders the view into the device, scaled to
 * the page with its aspect ratio kept and placed at the top left. PreviewChartPrint opens a modal
 * landscape preview that calls it for each paint request.
 */
#include "ui/charts/chart_print.h"

#include <QChartView>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

bool PaintChartPage(QWidget *chartView, QPagedPaintDevice *device)
{
    auto *view = qobject_cast<QChartView *>(chartView);
    // Widgets other than a QChartView are refused with false.
    if (!view)
        return false;
    QPainter painter;
    if (!painter.begin(device))
        return false;
    const QRectF page(0, 0, device->width(), device->height());
    QSizeF size = view->size();
    // A view without a size falls back to 800×600, so there is still an aspect to keep. For
    // example, 800×600 on a 1000×1000 page becomes 1000×750.
    if (size.isEmpty())
        size = QSizeF(800, 600);
    size.scale(page.size(), Qt::KeepAspectRatio);
    const QRectF target(page.topLeft(), size);
    view->render(&painter, target, view->rect());
    painter.end();
    return true;
}

void PreviewChartPrint(QWidget *chartView, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintPreviewDialog preview(&printer, parent);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [chartView](QPrinter *p) { PaintChartPage(chartView, p); });
    preview.exec();
    chartView->update();
}
