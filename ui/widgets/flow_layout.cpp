/*
 * Sets its items left to right in rows and starts a new row when the next item would pass the
 * right edge, mirroring the placement when the parent widget runs right to left. setGeometry and
 * heightForWidth both go through arrange, one placing the items and the other only measuring, so
 * the height reported for a width is the height that placement then uses. Added items belong to
 * the layout, and the destructor deletes them. sizeHint describes a single row and minimumSize the
 * largest item, so any wrapping comes from height-for-width.
 */
#include "flow_layout.h"

#include <QWidget>
#include <algorithm>

TFlowLayout::TFlowLayout(QWidget *parent, int hSpacing, int vSpacing)
    : QLayout(parent), FHSpacing(hSpacing), FVSpacing(vSpacing)
{
}

TFlowLayout::~TFlowLayout()
{
    // takeAt removes from the front and returns null once the list is empty, which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void TFlowLayout::addItem(QLayoutItem *item)
{
    FItems.append(item);
}

QLayoutItem *TFlowLayout::takeAt(int index)
{
    // An index out of range gives null instead of failing, and the destructor loop relies on that
    // to stop.
    return index >= 0 && index < FItems.size() ? FItems.takeAt(index) : nullptr;
}

int TFlowLayout::heightForWidth(int width) const
{
    // A zero-high rectangle at the origin: arrange only measures, and returns the height this
    // width needs.
    return arrange(QRect(0, 0, width, 0), false);
}

QSize TFlowLayout::minimumSize() const
{
    // The widest item alone in a row; each row as high as its highest item.
    QSize size;
    for (const QLayoutItem *item : FItems)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize TFlowLayout::sizeHint() const
{
    // Everything in one row.
    int width = 0, height = 0, shown = 0;
    for (const QLayoutItem *item : FItems) {
        if (item->isEmpty())
            continue;
        // Spacing goes before every shown item but the first: items 40, 50 and 60 wide with
        // spacing 12 give 174.
        width += item->sizeHint().width() + (shown++ > 0 ? FHSpacing : 0);
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void TFlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int TFlowLayout::arrange(const QRect &rect, bool place) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    // x counts from the leading edge, and that edge is the right one under a right-to-left parent.
    const bool rightToLeft = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
    int x = 0, y = area.y(), rowHeight = 0;
    for (QLayoutItem *item : FItems) {
        if (item->isEmpty())
            continue;
        // An item wider than the area is narrowed to it, so it sits alone in its row instead of
        // running past the edge.
        const QSize size = item->sizeHint().boundedTo(QSize(area.width(), QWIDGETSIZE_MAX));
        // With x > 0, the first item of a row never wraps, even when it fills the whole width.
        if (x > 0 && x + size.width() > area.width()) {
            x = 0;
            y += rowHeight + FVSpacing;
            rowHeight = 0;
        }
        if (place) {
            // Right to left, in an area from 0 to 199 with x = 0 and a width of 50, left is 150,
            // so the item ends at pixel 199.
            const int left = rightToLeft ? area.right() + 1 - x - size.width() : area.x() + x;
            item->setGeometry(QRect(QPoint(left, y), size));
        }
        x += size.width() + FHSpacing;
        rowHeight = std::max(rowHeight, size.height());
    }
    // Counts from rect's top, including both margins: rect.y 0, margins of 5 and one row 20 high
    // give 5 + 20 - 0 + 5 = 30.
    return y + rowHeight - rect.y() + m.bottom();
}
