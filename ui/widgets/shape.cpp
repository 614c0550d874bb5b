/*
 * Paints a rounded rectangle in the stored fill colour, outlined in the palette's mid colour. The
 * fill passes through MeaningBackground, so it adapts to a light or a dark palette.
 */
#include "shape.h"

#include "paint_color.h"
#include "theme_colors.h"

#include <QPainter>

TShape::TShape(const QString &name, QWidget *parent) : QWidget(parent)
{
    setObjectName(name);
}

void TShape::setFill(TColor value)
{
    // An unchanged value skips the repaint.
    if (m_fill == value)
        return;
    m_fill = value;
    update();
}

void TShape::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(palette().color(QPalette::Mid));
    p.setBrush(paintedFill());
    // The half-pixel inset keeps the 1-pixel outline inside the widget, so its edges are not
    // clipped.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

QColor TShape::paintedFill() const
{
    // The verdict's hue, deep enough under a dark theme's light text.
    return MeaningBackground(PaintColor(m_fill, palette()), palette());
}
