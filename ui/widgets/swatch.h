#pragma once
// The category colour swatch at the trailing end of a combo item or grid cell.
#include <QColor>
#include <QRect>

class QPainter;

struct TSwatchGeometry
{
    QRect rect;     // empty when the cell is too small to hold one
    int radius = 0; // corner radius
};

// Width: the smaller of cell height - 2 and cell width - 2, ending one pixel inside
// the right edge (the left one right to left, where the text starts at the right);
// one pixel inside top and bottom; radius: width / 3 kept within 1..4.
TSwatchGeometry SwatchGeometry(const QRect &cell, Qt::LayoutDirection direction = Qt::LeftToRight);
// Paints the swatch of a cell filled with fill and outlined in outline; returns its side.
int PaintSwatch(QPainter &painter, const QRect &cell, const QColor &fill, const QColor &outline,
                Qt::LayoutDirection direction = Qt::LeftToRight);
