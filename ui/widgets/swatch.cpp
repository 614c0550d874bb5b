/*
 * Works out and paints a small rounded swatch at a cell's trailing edge. PaintSwatch takes its
 * rectangle from SwatchGeometry, so callers that lay out text by SwatchGeometry agree with what is
 * painted.
 */
#include "swatch.h"

#include <QPainter>
#include <algorithm>

TSwatchGeometry SwatchGeometry(const QRect &cell, Qt::LayoutDirection direction)
{
    // A cell 100 × 20 at x gives a side of 18 and a radius of 6 clamped to 4, with left = x + 100
    // - 18 - 1 = x + 81.
    const int side = std::min(cell.height() - 2, cell.width() - 2);
    // A cell two pixels or less in either direction gets empty geometry, and PaintSwatch then
    // draws nothing and returns 0.
    if (side <= 0)
        return {};
    const int radius = std::clamp(side / 3, 1, 4);
    const int right = cell.x() + cell.width(); // one past the last pixel
    const int left = direction == Qt::RightToLeft ? cell.x() + 1 : right - side - 1;
    // The height is cell height - 2, not side, so in a cell narrower than it is tall the swatch is
    // taller than it is wide.
    return {QRect(left, cell.y() + 1, side, cell.height() - 2), radius};
}

int PaintSwatch(QPainter &painter, const QRect &cell, const QColor &fill, const QColor &outline,
                Qt::LayoutDirection direction)
{
    const TSwatchGeometry g = SwatchGeometry(cell, direction);
    if (g.rect.isEmpty())
        return 0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(fill);
    // The pen straddles the outline; keep it inside the rectangle.
    painter.drawRoundedRect(QRectF(g.rect).adjusted(0.5, 0.5, -0.5, -0.5), g.radius, g.radius);
    painter.restore();
    // Returns the width so that the caller can keep that space free of text.
    return g.rect.width();
}
