/*
 * Paints a rounded rectangle in its fill colour, outlined in its outline colour, and repaints
 * whenever either colour or the hover state changes. While the mouse is over it, the outline is 2
 * pixels wide. A left-button release emits released.
 */
#include "color_shape.h"
#include "paint_color.h"

#include <QMouseEvent>
#include <QPainter>

TColorShape::TColorShape(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("shColor"));
    setCursor(Qt::PointingHandCursor);
}

void TColorShape::setFill(TColor value)
{
    m_fill = value;
    update();
}

void TColorShape::setOutline(TColor value)
{
    m_outline = value;
    update();
}

void TColorShape::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int w = outlineWidth();
    p.setPen(QPen(PaintColor(m_outline, palette()), w));
    p.setBrush(PaintColor(m_fill, palette()));
    // Inset by the pen width, so the thicker hover outline is not clipped at the widget's edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(w, w, -w, -w), 4, 4);
}

void TColorShape::enterEvent(QEnterEvent *)
{
    m_hover = true;
    update();
}

void TColorShape::leaveEvent(QEvent *)
{
    m_hover = false;
    update();
}

void TColorShape::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the widget emits nothing, so dragging off the swatch cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT released();
}
